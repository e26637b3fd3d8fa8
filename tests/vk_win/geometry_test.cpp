// The geometry helpers, each with a table of cases, and the angle conventions as the editing
// commands that use them rely on.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "VK_GEOM.h"

namespace {

const double kPi = 3.14159265358979323846;
const int32_t kMin = INT32_MIN, kMax = INT32_MAX;

TEST(Geometry, PointsNear) {
  struct Case { VK_POINT a, b, tol; vk_boolean near; } cases[] = {
      {{5, 5}, {5, 5}, {0, 0}, 1},
      {{5, 5}, {9, 1}, {4, 4}, 1},     // both differences at the tolerance
      {{5, 5}, {10, 5}, {4, 4}, 0},    // x one beyond
      {{5, 5}, {5, 10}, {4, 4}, 0},    // y one beyond
      {{-3, -3}, {1, 0}, {4, 3}, 1},
      {{0, 0}, {3, 0}, {4, 0}, 1},     // a zero y tolerance still accepts the same y
      {{kMin, 0}, {kMax, 0}, {kMax, 0}, 0},  // no overflow in the difference
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VkPointsNear(c.a, c.b, c.tol), c.near) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
  }
}

TEST(Geometry, PointNearSegment) {
  struct Case { VK_POINT p, a, b; int64_t delta; vk_boolean near; } cases[] = {
      {{5, 3}, {0, 0}, {10, 0}, 9, 1},     // distance 3 above the middle
      {{5, 3}, {0, 0}, {10, 0}, 8, 0},
      {{13, 4}, {0, 0}, {10, 0}, 25, 1},   // beyond the end: distance to the end point, 5
      {{13, 4}, {0, 0}, {10, 0}, 24, 0},
      {{-3, 0}, {0, 0}, {10, 0}, 9, 1},    // before the start
      {{0, 2}, {0, 0}, {10, 10}, 2, 1},    // diagonal: squared distance 2
      {{0, 2}, {0, 0}, {10, 10}, 1, 0},
      {{3, 4}, {0, 0}, {0, 0}, 25, 1},     // a segment of one point
      {{3, 4}, {0, 0}, {0, 0}, 24, 0},
      {{5, 0}, {0, 0}, {10, 0}, 0, 1},     // on the segment, no tolerance
      {{5, 1}, {0, 0}, {10, 0}, -1, 0},
      // Far coordinates: exact, no overflow.
      {{0, kMax}, {kMin, kMin}, {kMax, kMin}, (int64_t)1 << 62, 0},
      {{1000000000, 1000000001}, {-1000000000, 1000000000}, {1000000000, 1000000000}, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VkPointNearSegment(c.p, c.a, c.b, c.delta), c.near)
        << "p " << c.p.x << "," << c.p.y << " delta " << c.delta;
  }
  EXPECT_DOUBLE_EQ(VkSegmentDistance2({0, 2}, {0, 0}, {10, 10}), 2.0);
}

TEST(Geometry, BorderTest) {
  const VK_RECTANGLE r(10, 10, 50, 30);
  const VK_POINT t(4, 4);
  struct Case { VK_POINT p; unsigned code; } cases[] = {
      {{30, 20}, VK_BORDER_INSIDE},
      {{8, 20}, VK_BORDER_LEFT},   {{14, 20}, VK_BORDER_LEFT},   {{15, 20}, VK_BORDER_INSIDE},
      {{52, 20}, VK_BORDER_RIGHT}, {{30, 12}, VK_BORDER_BOTTOM}, {{30, 26}, VK_BORDER_TOP},
      {{10, 10}, VK_BORDER_LEFT | VK_BORDER_BOTTOM},
      {{54, 34}, VK_BORDER_RIGHT | VK_BORDER_TOP},  // the grown rectangle's corner
      {{55, 20}, VK_BORDER_OUTSIDE}, {{30, 35}, VK_BORDER_OUTSIDE}, {{5, 5}, VK_BORDER_OUTSIDE},
  };
  for (const Case& c : cases) EXPECT_EQ(VkBorderTest(c.p, r, t), c.code) << c.p.x << "," << c.p.y;
  // A rectangle thinner than twice the tolerance: near both vertical sides at once.
  EXPECT_EQ(VkBorderTest({12, 20}, VK_RECTANGLE(10, 10, 14, 30), t), VK_BORDER_LEFT | VK_BORDER_RIGHT);
  // The tolerance reaching past the 32-bit range does not wrap.
  EXPECT_EQ(VkBorderTest({kMin, 0}, VK_RECTANGLE(kMin + 1, -5, 0, 5), {4, 4}), VK_BORDER_LEFT);
}

TEST(Geometry, RectangleRelation) {
  const VK_RECTANGLE node(0, 0, 10, 10);
  struct Case { VK_RECTANGLE cover; unsigned rel; } cases[] = {
      {{20, 20, 30, 30}, VK_RECTANGLES_DISJOINT},
      {{11, 0, 20, 10}, VK_RECTANGLES_DISJOINT},   // next to it, no shared point
      {{-5, -5, 15, 15}, 15},                      // covers the node
      {{2, 2, 8, 8}, 0},                           // inside it, no corner of the node covered
      {{-5, -5, 3, 3}, VK_CORNER_LOWER_LEFT},
      {{5, -5, 15, 3}, VK_CORNER_LOWER_RIGHT},
      {{-5, 5, 3, 15}, VK_CORNER_UPPER_LEFT},
      {{5, 5, 15, 15}, VK_CORNER_UPPER_RIGHT},
      {{10, 0, 20, 10}, VK_CORNER_LOWER_RIGHT | VK_CORNER_UPPER_RIGHT},  // borders are inside
      {{-5, 2, 15, 8}, 0},                         // a band across the middle
      {{-5, -5, 15, 5}, VK_CORNER_LOWER_LEFT | VK_CORNER_LOWER_RIGHT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VkRectangleRelation(node, c.cover), c.rel) << c.cover.x1 << "," << c.cover.y1 << "-" << c.cover.x2 << "," << c.cover.y2;
  }
}

TEST(Geometry, RectangleHelpers) {
  VK_RECTANGLE r(VK_POINT(5, 9), VK_POINT(1, 2));
  EXPECT_EQ(r, VK_RECTANGLE(1, 2, 5, 9));
  EXPECT_EQ(r.Width(), 5);
  EXPECT_EQ(r.Height(), 8);
  EXPECT_EQ(VK_RECTANGLE(r).Include(VK_POINT(-1, 20)), VK_RECTANGLE(-1, 2, 5, 20));
  EXPECT_EQ(VK_RECTANGLE(r).Include(VK_RECTANGLE(3, 0, 4, 1)), VK_RECTANGLE(1, 0, 5, 9));
  EXPECT_EQ(r.Grown(VK_POINT(2, 3)), VK_RECTANGLE(-1, -1, 7, 12));
  EXPECT_EQ(r.Grown(VK_POINT(1, 1)).Grown(VK_POINT(-1, -1)), r);
  EXPECT_EQ(VK_RECTANGLE(kMin, kMin, kMax, kMax).Grown(VK_POINT(5, 5)), VK_RECTANGLE(kMin, kMin, kMax, kMax));
  EXPECT_EQ(VK_RECTANGLE(9, 9, 1, 1).Normalize(), VK_RECTANGLE(1, 1, 9, 9));
  EXPECT_TRUE(r.Contains({1, 9}));
  EXPECT_FALSE(r.Contains({0, 9}));
  // The platform's rectangles leave the right and top out.
  RECTL rl = r.ToRECTL();
  EXPECT_EQ(rl.xRight, 6);
  EXPECT_EQ(rl.yTop, 10);
  EXPECT_EQ(VK_RECTANGLE::FromRECTL(rl), r);
}

TEST(Geometry, DistanceAndLength) {
  EXPECT_DOUBLE_EQ(VkDistance({1, 1}, {4, 5}), 5.0);
  EXPECT_EQ(VkSquaredLength({3, -4}), 25u);
  EXPECT_EQ(VkSquaredLength({kMin, kMin}), (uint64_t)1 << 63);
  EXPECT_DOUBLE_EQ(VkDistance({kMin, 0}, {kMax, 0}), 4294967295.0);
}

TEST(Geometry, AngleOfVector) {
  struct Case { VK_POINT v; double a; } cases[] = {
      {{1, 0}, 0}, {{0, 1}, kPi / 2}, {{-1, 0}, kPi}, {{0, -1}, 3 * kPi / 2},
      {{1, 1}, kPi / 4}, {{1, -1}, 7 * kPi / 4}, {{-1, -1}, 5 * kPi / 4}, {{0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(VkAngle(c.v), c.a, 1e-12) << c.v.x << "," << c.v.y;
  // Always in [0, 2π): just below the positive x axis is close to 2π, not negative.
  double a = VkAngle({1000000, -1});
  EXPECT_GT(a, 6.28);
  EXPECT_LT(a, 2 * kPi);
}

TEST(Geometry, ThreePointAngle) {
  const VK_POINT c(10, 10);
  struct Case { VK_POINT a, b; double angle; } cases[] = {
      {{20, 10}, {10, 20}, kPi / 2},      // from east to north: a quarter turn counter-clockwise
      {{10, 20}, {20, 10}, 3 * kPi / 2},  // from north to east
      {{20, 10}, {30, 10}, 0},            // the same direction
      {{20, 10}, {0, 10}, kPi},           // opposite directions
      {{20, 10}, {20, 0}, 7 * kPi / 4},   // an eighth clockwise
      {{10, 10}, {20, 10}, 0},            // a degenerate direction
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(VkThreePointAngle(k.a, k.b, c), k.angle, 1e-12) << k.a.x << "," << k.a.y << " " << k.b.x << "," << k.b.y;
    EXPECT_NEAR(VkVertexAngle(c, k.a, k.b), k.angle, 1e-12);
  }
  // Sine: of the turn from c→b to c→a.
  EXPECT_NEAR(VkThreePointSine({10, 20}, {20, 10}, c), 1.0, 1e-12);
  EXPECT_NEAR(VkThreePointSine({20, 10}, {10, 20}, c), -1.0, 1e-12);
  EXPECT_NEAR(VkThreePointSine({20, 10}, {0, 10}, c), 0.0, 1e-12);
  EXPECT_NEAR(VkThreePointSine({13, 14}, {20, 10}, c), 0.8, 1e-12);
  EXPECT_EQ(VkThreePointSine({10, 10}, {20, 10}, c), 0.0);
}

TEST(Geometry, SideOfLine) {
  struct Case { VK_POINT p, from, to; int side; } cases[] = {
      {{0, 5}, {0, 0}, {10, 0}, 1},    // left of a line going east
      {{0, -5}, {0, 0}, {10, 0}, -1},
      {{20, 0}, {0, 0}, {10, 0}, 0},   // on the line beyond the segment
      {{5, 5}, {10, 0}, {0, 0}, -1},   // the line's direction decides
      {{kMin, kMax}, {kMin, kMin}, {kMax, kMax}, 1},  // products beyond 64 bits
      {{kMax, kMin}, {kMin, kMin}, {kMax, kMax}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(VkSideOfLine(c.p, c.from, c.to), c.side) << c.p.x << "," << c.p.y;
}

TEST(Geometry, RotatePoint) {
  struct Case { VK_POINT p, centre; double angle; VK_POINT out; } cases[] = {
      {{10, 0}, {0, 0}, kPi / 2, {0, 10}},       // counter-clockwise
      {{10, 0}, {0, 0}, -kPi / 2, {0, -10}},
      {{15, 5}, {5, 5}, kPi, {-5, 5}},
      {{200, 0}, {0, 0}, kPi / 4, {141, 141}},   // 141.42 rounds down
      {{3, 0}, {0, 0}, kPi / 3, {2, 3}},         // (1.5, 2.598): halves away from zero
      {{-3, 0}, {0, 0}, kPi / 3, {-2, -3}},
      {{kMax, kMax}, {0, 0}, kPi / 4, {0, kMax}},  // beyond the range: held at its edge
  };
  for (const Case& c : cases) {
    VK_POINT r = VkRotatePoint(c.p, c.centre, c.angle);
    EXPECT_EQ(r, c.out) << c.p.x << "," << c.p.y << " -> " << r.x << "," << r.y;
  }
}

// The conventions as the commands read them: keeping a direction from the origin, rotating
// about a centre, and shearing. Each case checks that the transformation built from the
// angles moves the dragged point where the pointer is.

TEST(AngleConventions, KeepDirectionFromOrigin) {
  const VK_POINT start(100, 100), now(200, 0);
  VK_POINT kept = VkRotatePoint(now, VK_POINT(0, 0), VkAngle(start) - VkAngle(now));
  EXPECT_EQ(kept, VK_POINT(141, 141));
}

TEST(AngleConventions, RotationFollowsThePointer) {
  // Rotation about c by the change of angle(p, r, c), r above c, applied clockwise:
  // x' = x·cos + y·sin, y' = −x·sin + y·cos (about c).
  const VK_POINT c(500, 500), r(500, 530);
  for (double turn : {0.3, -0.5, 1.2}) {
    const VK_POINT p0(600, 540);
    const VK_POINT p1 = VkRotatePoint(p0, c, -turn);  // the pointer turned clockwise by `turn`
    double a = VkThreePointAngle(p1, r, c) - VkThreePointAngle(p0, r, c);
    double x = p0.x - c.x, y = p0.y - c.y;
    double xr = x * std::cos(a) + y * std::sin(a), yr = -x * std::sin(a) + y * std::cos(a);
    EXPECT_NEAR(xr + c.x, p1.x, 1.0) << turn;
    EXPECT_NEAR(yr + c.y, p1.y, 1.0) << turn;
  }
}

TEST(AngleConventions, ElementShearsFollowThePointer) {
  const VK_POINT c(1000, 1000);
  struct Case { VK_POINT start, p; } cases[] = {
      {{900, 800}, {960, 800}}, {{900, 800}, {850, 820}}, {{1100, 1300}, {1150, 1300}}, {{1100, 1300}, {1020, 1290}},
  };
  for (const Case& k : cases) {
    const VK_POINT o = c - k.start;
    // Horizontal: the shear x' = x − tan(a)·y about c must carry start.x to p.x.
    const VK_POINT A(k.p.x + o.x, c.y + o.y), B(c.x, c.y + o.y);
    double a = VkThreePointAngle(A, B, c);
    EXPECT_NEAR(k.start.x - std::tan(a) * (k.start.y - c.y), k.p.x, 1e-6);
    // Vertical: y' = y − tan(a)·x about c must carry start.y to p.y.
    const VK_POINT A2(c.x + o.x, c.y), B2(c.x + o.x, k.p.y + o.y);
    double v = VkThreePointAngle(A2, B2, c);
    EXPECT_NEAR(k.start.y - std::tan(v) * (k.start.x - c.x), k.p.y, 1e-6);
  }
}

TEST(AngleConventions, ContourShearsFollowThePointer) {
  const VK_POINT first(300, 200), r(300, 300);
  auto s = [&](const VK_POINT& q) { return VkThreePointSine(r, q, first); };
  // Horizontal, the point straight above the origin dragged 10 to the right:
  // a = asin(s(start)) − asin(s(p)), x' = x − tan(a)·y about the origin.
  VK_POINT start(300, 300), p(310, 300);
  double a = std::asin(s(start)) - std::asin(s(p));
  EXPECT_NEAR(start.x - std::tan(a) * (start.y - first.y), p.x, 1e-6);
  // Vertical, the point right of the origin dragged 10 up: a = asin(s(p)) − asin(s(start)),
  // y' = y − tan(a)·x about the origin.
  start = VK_POINT(400, 200);
  p = VK_POINT(400, 210);
  a = std::asin(s(p)) - std::asin(s(start));
  EXPECT_NEAR(start.y - std::tan(a) * (start.x - first.x), p.y, 1e-6);
}

TEST(Geometry, RgbLayout) {
  VK_RGB c(32, 64, 128);  // blue, green, red
  EXPECT_EQ(c.Value(), 0x804020u);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&c);
  EXPECT_EQ(b[0], 32);
  EXPECT_EQ(b[2], 128);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(VK_RGB(0xFF123456u), VK_RGB(0x56, 0x34, 0x12));
}

}  // namespace
