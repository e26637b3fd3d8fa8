// The window layer's value types (points, rectangles, colours) and the geometry helpers that
// contours, elements, correctors and visualizers share.
//
// Coordinates are signed 32-bit, y growing upwards. Angles are radians in double precision and
// follow one convention everywhere:
//  - VkAngle(v): the polar angle of the vector v, counter-clockwise from the positive x axis,
//    in [0, 2π); the zero vector has angle 0.
//  - VkThreePointAngle(a, b, c): the angle at c turning counter-clockwise from the direction
//    c→a to the direction c→b, in [0, 2π). A pointer that turns clockwise about c (with a the
//    pointer and b a fixed reference) makes it grow, so a clockwise rotation by its change
//    follows the pointer.
//  - VkThreePointSine(a, b, c): sin of VkThreePointAngle(b, a, c), i.e. of the turn from c→b
//    to c→a; positive when a lies counter-clockwise of b as seen from c. A point dragged to
//    the right of a reference straight above c gives a negative sine of its turn from the
//    reference, which is what the shearing commands expect.
//  - VkRotatePoint: counter-clockwise for a positive angle, rounded to the nearest integer
//    (halves away from zero).
#pragma once

#include <cstdint>

#include "VK_OBJ.h"
#include "pmdef.h"
#include "vk_win_export.h"

struct VK_WIN_API VK_POINT {
  int32_t x;
  int32_t y;

  VK_POINT() : x(0), y(0) {}
  VK_POINT(int32_t x, int32_t y) : x(x), y(y) {}
  VK_POINT(const POINTL& p) : x(p.x), y(p.y) {}
  operator POINTL() const { return POINTL{x, y}; }

  bool operator==(const VK_POINT& o) const { return x == o.x && y == o.y; }
  bool operator!=(const VK_POINT& o) const { return !(*this == o); }
  // Sums and differences wrap like the 32-bit values they are.
  VK_POINT operator+(const VK_POINT& o) const;
  VK_POINT operator-(const VK_POINT& o) const;
  VK_POINT operator-() const;
  VK_POINT& operator+=(const VK_POINT& o);
  VK_POINT& operator-=(const VK_POINT& o);
};

// Lower-left (x1, y1) and upper-right (x2, y2) corners, both inside the rectangle.
struct VK_WIN_API VK_RECTANGLE {
  int32_t x1;
  int32_t y1;
  int32_t x2;
  int32_t y2;

  VK_RECTANGLE() : x1(0), y1(0), x2(0), y2(0) {}
  VK_RECTANGLE(int32_t x1, int32_t y1, int32_t x2, int32_t y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}
  // Both corners at p.
  explicit VK_RECTANGLE(const VK_POINT& p) : x1(p.x), y1(p.y), x2(p.x), y2(p.y) {}
  // The rectangle spanned by two opposite corners, in any order.
  VK_RECTANGLE(const VK_POINT& a, const VK_POINT& b);
  // From the platform's form, whose right and top are outside.
  static VK_RECTANGLE FromRECTL(const RECTL& r);
  RECTL ToRECTL() const;

  bool operator==(const VK_RECTANGLE& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
  bool operator!=(const VK_RECTANGLE& o) const { return !(*this == o); }

  VK_POINT LowerLeft() const { return VK_POINT(x1, y1); }
  VK_POINT UpperRight() const { return VK_POINT(x2, y2); }
  // right − left + 1 and top − bottom + 1.
  int32_t Width() const { return x2 - x1 + 1; }
  int32_t Height() const { return y2 - y1 + 1; }
  // Swaps coordinates so that (x1, y1) is the lower-left corner.
  VK_RECTANGLE& Normalize();
  vk_boolean Contains(const VK_POINT& p) const;
  // Whether the two share at least one point (borders included).
  vk_boolean Intersects(const VK_RECTANGLE& r) const;
  // Grows the rectangle to take in a point or another rectangle.
  VK_RECTANGLE& Include(const VK_POINT& p);
  VK_RECTANGLE& Include(const VK_RECTANGLE& r);
  // Moves every side outwards by d.x (left, right) and d.y (bottom, top); negative shrinks.
  VK_RECTANGLE& Grow(const VK_POINT& d);
  VK_RECTANGLE Grown(const VK_POINT& d) const;
  VK_RECTANGLE& Shift(const VK_POINT& d);
};

// Four bytes blue, green, red, 0: read as a little-endian 32-bit value it is 0x00RRGGBB, the
// colour an RGB-mode presentation space takes.
struct VK_WIN_API VK_RGB {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t zero;

  VK_RGB() : blue(0), green(0), red(0), zero(0) {}
  // In the order the bytes are stored.
  VK_RGB(uint8_t blue, uint8_t green, uint8_t red) : blue(blue), green(green), red(red), zero(0) {}
  // From 0x00RRGGBB (the top byte is dropped).
  explicit VK_RGB(uint32_t rgb)
      : blue(rgb & 0xFF), green((rgb >> 8) & 0xFF), red((rgb >> 16) & 0xFF), zero(0) {}
  uint32_t Value() const { return (uint32_t)blue | (uint32_t)green << 8 | (uint32_t)red << 16; }
  operator LONG() const { return static_cast<LONG>(Value()); }
  bool operator==(const VK_RGB& o) const { return Value() == o.Value(); }
  bool operator!=(const VK_RGB& o) const { return Value() != o.Value(); }
};
static_assert(sizeof(VK_POINT) == 8 && sizeof(VK_RECTANGLE) == 16 && sizeof(VK_RGB) == 4,
              "value types keep their stored sizes");

// Results of VkBorderTest: 0 inside away from every side, 16 outside the grown rectangle,
// otherwise a set of the sides the point is near.
enum : unsigned {
  VK_BORDER_INSIDE = 0,
  VK_BORDER_LEFT = 1,
  VK_BORDER_RIGHT = 2,
  VK_BORDER_BOTTOM = 4,
  VK_BORDER_TOP = 8,
  VK_BORDER_OUTSIDE = 16
};

// Results of VkRectangleRelation: 127 when disjoint, otherwise the corners of the first
// rectangle that lie inside the second.
enum : unsigned {
  VK_CORNER_LOWER_LEFT = 1,
  VK_CORNER_LOWER_RIGHT = 2,
  VK_CORNER_UPPER_LEFT = 4,
  VK_CORNER_UPPER_RIGHT = 8,
  VK_RECTANGLES_DISJOINT = 127
};

// |a.x − b.x| ≤ tolerance.x and |a.y − b.y| ≤ tolerance.y.
VK_WIN_API vk_boolean VkPointsNear(const VK_POINT& a, const VK_POINT& b, const VK_POINT& tolerance);
// The squared distance from p to the segment a–b is at most squaredDelta (exact; a segment
// of one point is that point).
VK_WIN_API vk_boolean VkPointNearSegment(const VK_POINT& p, const VK_POINT& a, const VK_POINT& b,
                                         int64_t squaredDelta);
// Squared distance from p to the segment a–b.
VK_WIN_API double VkSegmentDistance2(const VK_POINT& p, const VK_POINT& a, const VK_POINT& b);
// p against the border of r with tolerance t (dx, dy): 16 when p lies outside r grown by t;
// otherwise the sides within the tolerance (|p.x − x1| ≤ dx: 1, |p.x − x2| ≤ dx: 2,
// |p.y − y1| ≤ dy: 4, |p.y − y2| ≤ dy: 8), 0 when none is.
VK_WIN_API unsigned VkBorderTest(const VK_POINT& p, const VK_RECTANGLE& r, const VK_POINT& t);
// 127 when a and b share no point; otherwise the corners of a inside b (borders included):
// 1 lower left, 2 lower right, 4 upper left, 8 upper right; 15 when b covers a.
VK_WIN_API unsigned VkRectangleRelation(const VK_RECTANGLE& a, const VK_RECTANGLE& b);

VK_WIN_API double VkDistance(const VK_POINT& a, const VK_POINT& b);
// x² + y², exact (up to 2^63).
VK_WIN_API uint64_t VkSquaredLength(const VK_POINT& v);
VK_WIN_API double VkAngle(const VK_POINT& v);
VK_WIN_API double VkThreePointAngle(const VK_POINT& a, const VK_POINT& b, const VK_POINT& c);
// The angle at `vertex` from the direction to `from` to the direction to `to`:
// VkThreePointAngle(from, to, vertex).
VK_WIN_API double VkVertexAngle(const VK_POINT& vertex, const VK_POINT& from, const VK_POINT& to);
VK_WIN_API double VkThreePointSine(const VK_POINT& a, const VK_POINT& b, const VK_POINT& c);
// Side of p relative to the directed line from `from` to `to`: 1 left, -1 right, 0 on it.
VK_WIN_API int VkSideOfLine(const VK_POINT& p, const VK_POINT& from, const VK_POINT& to);
// p rotated about centre by angle radians (counter-clockwise when positive).
VK_WIN_API VK_POINT VkRotatePoint(const VK_POINT& p, const VK_POINT& centre, double angle);
