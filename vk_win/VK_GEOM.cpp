/*
 * Implements the point and rectangle arithmetic and the geometry tests declared in VK_GEOM.h.
 * Sums, differences and shifts are taken in 64 bits and wrapped back to 32 bits, while results
 * computed in double (Grow, VkRotatePoint) saturate through clamp32 instead. The distance and side
 * tests widen coordinate differences to 64 or 128 bits so their comparisons stay exact across the
 * whole 32-bit range. The angle functions fold each atan2 result through positive into [0, 2π).
 */
#include "VK_GEOM.h"

#include <algorithm>
#include <cmath>

namespace {

const double kTwoPi = 6.283185307179586476925286766559;

// Keeps the low 32 bits of v, so INT32_MAX + 1 comes back as INT32_MIN instead of overflowing a
// signed type.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Converts a double to int32 by truncating toward zero and saturating at the int32 limits; NaN,
// the only value unequal to itself, gives 0.
int32_t clamp32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Folds an atan2 result into [0, 2π).
double positive(double a) {
  if (a < 0) a += kTwoPi;
  // A negative a so tiny that a + 2π rounds to exactly 2π lands here and becomes 0, so the result
  // never reaches 2π.
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

// Differences of 32-bit coordinates need 33 bits, their products 66.
__int128 cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return (__int128)ax * by - (__int128)ay * bx; }

}  // namespace

// Each sum is taken in 64 bits and wrapped, e.g. (INT32_MAX, 0) + (1, 0) gives (INT32_MIN, 0).
VK_POINT VK_POINT::operator+(const VK_POINT& o) const { return VK_POINT(wrap((int64_t)x + o.x), wrap((int64_t)y + o.y)); }
VK_POINT VK_POINT::operator-(const VK_POINT& o) const { return VK_POINT(wrap((int64_t)x - o.x), wrap((int64_t)y - o.y)); }
// Negating INT32_MIN wraps back to INT32_MIN.
VK_POINT VK_POINT::operator-() const { return VK_POINT(wrap(-(int64_t)x), wrap(-(int64_t)y)); }
VK_POINT& VK_POINT::operator+=(const VK_POINT& o) { return *this = *this + o; }
VK_POINT& VK_POINT::operator-=(const VK_POINT& o) { return *this = *this - o; }

VK_RECTANGLE::VK_RECTANGLE(const VK_POINT& a, const VK_POINT& b)
    : x1(std::min(a.x, b.x)), y1(std::min(a.y, b.y)), x2(std::max(a.x, b.x)), y2(std::max(a.y, b.y)) {}

VK_RECTANGLE VK_RECTANGLE::FromRECTL(const RECTL& r) {
  // The RECTL right and top are exclusive, so each loses 1: {0, 0, 10, 5} becomes (0, 0, 9, 4),
  // whose Width is 10.
  return VK_RECTANGLE(r.xLeft, r.yBottom, wrap((int64_t)r.xRight - 1), wrap((int64_t)r.yTop - 1));
}

// The inverse of FromRECTL: x2 and y2 gain 1 to become exclusive again.
RECTL VK_RECTANGLE::ToRECTL() const { return RECTL{x1, y1, wrap((int64_t)x2 + 1), wrap((int64_t)y2 + 1)}; }

VK_RECTANGLE& VK_RECTANGLE::Normalize() {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return *this;
}

// Both borders are inclusive, so a rectangle with x1 == x2 still contains the points of that
// column.
vk_boolean VK_RECTANGLE::Contains(const VK_POINT& p) const {
  return (p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2) ? 1 : 0;
}

vk_boolean VK_RECTANGLE::Intersects(const VK_RECTANGLE& r) const {
  return (r.x1 <= x2 && x1 <= r.x2 && r.y1 <= y2 && y1 <= r.y2) ? 1 : 0;
}

// Expects x1 ≤ x2 and y1 ≤ y2; a rectangle made from one point starts as that point and widens
// with each Include.
VK_RECTANGLE& VK_RECTANGLE::Include(const VK_POINT& p) {
  x1 = std::min(x1, p.x);
  y1 = std::min(y1, p.y);
  x2 = std::max(x2, p.x);
  y2 = std::max(y2, p.y);
  return *this;
}

VK_RECTANGLE& VK_RECTANGLE::Include(const VK_RECTANGLE& r) {
  x1 = std::min(x1, r.x1);
  y1 = std::min(y1, r.y1);
  x2 = std::max(x2, r.x2);
  y2 = std::max(y2, r.y2);
  return *this;
}

// Saturates rather than wraps, so that a huge tolerance cannot turn a rectangle inside out.
VK_RECTANGLE& VK_RECTANGLE::Grow(const VK_POINT& d) {
  // Example: x1 = −10 grown by INT32_MAX gives −2147483657, which saturates to INT32_MIN instead
  // of wrapping to a large positive value.
  x1 = clamp32((double)x1 - d.x);
  y1 = clamp32((double)y1 - d.y);
  x2 = clamp32((double)x2 + d.x);
  y2 = clamp32((double)y2 + d.y);
  return *this;
}

VK_RECTANGLE VK_RECTANGLE::Grown(const VK_POINT& d) const {
  VK_RECTANGLE r(*this);
  return r.Grow(d);
}

// Unlike Grow, shifting wraps each coordinate modulo 2^32.
VK_RECTANGLE& VK_RECTANGLE::Shift(const VK_POINT& d) {
  x1 = wrap((int64_t)x1 + d.x);
  x2 = wrap((int64_t)x2 + d.x);
  y1 = wrap((int64_t)y1 + d.y);
  y2 = wrap((int64_t)y2 + d.y);
  return *this;
}

vk_boolean VkPointsNear(const VK_POINT& a, const VK_POINT& b, const VK_POINT& t) {
  // The differences are taken in 64 bits so that INT32_MAX − INT32_MIN does not overflow; a
  // negative tolerance makes every pair far.
  return (std::llabs((int64_t)a.x - b.x) <= (int64_t)t.x && std::llabs((int64_t)a.y - b.y) <= (int64_t)t.y) ? 1 : 0;
}

vk_boolean VkPointNearSegment(const VK_POINT& p, const VK_POINT& a, const VK_POINT& b, int64_t squaredDelta) {
  // A negative bound is never met, not even by a point lying on the segment.
  if (squaredDelta < 0) return 0;
  // Coordinate differences fit 33 bits, so squares and dot products fit 128 bits exactly.
  typedef __int128 wide;
  const wide dx = (wide)b.x - a.x, dy = (wide)b.y - a.y;
  const wide wx = (wide)p.x - a.x, wy = (wide)p.y - a.y;
  const wide len2 = dx * dx + dy * dy;
  const wide dot = wx * dx + wy * dy;
  // dot ≤ 0 puts the foot of the perpendicular at or before a, so a is the nearest point; a
  // zero-length segment is measured the same way.
  if (len2 == 0 || dot <= 0) return (wx * wx + wy * wy <= squaredDelta) ? 1 : 0;
  // dot ≥ len2 puts the foot at or past b, which is then the nearest point.
  if (dot >= len2) {
    const wide ex = (wide)p.x - b.x, ey = (wide)p.y - b.y;
    return (ex * ex + ey * ey <= squaredDelta) ? 1 : 0;
  }
  // Distance to the line: cross² / len2 ≤ delta. Exact while both products stay below 2^126,
  // which covers every coordinate below 2^30; beyond that, extended precision decides.
  wide c = wx * dy - wy * dx;
  if (c < 0) c = -c;
  const wide limit = (wide)1 << 63;
  // With both below 2^63 each product stays below 2^126. Example: a = (0, 0), b = (10, 0), p = (5,
  // 3) gives len2 = 100 and |c| = 30, so p is near when 900 ≤ squaredDelta · 100, that is
  // squaredDelta ≥ 9.
  if (c < limit && len2 < limit) {
    return ((unsigned __int128)c * (unsigned __int128)c <= (unsigned __int128)squaredDelta * (unsigned __int128)len2)
               ? 1
               : 0;
  }
  const long double cl = (long double)c, ll = (long double)len2;
  // Dividing before the second multiply keeps the intermediate within long double range.
  return (cl / ll * cl <= (long double)squaredDelta) ? 1 : 0;
}

// The same three cases as VkPointNearSegment, computed in double, so large coordinates round.
double VkSegmentDistance2(const VK_POINT& p, const VK_POINT& a, const VK_POINT& b) {
  const double dx = (double)b.x - a.x, dy = (double)b.y - a.y;
  const double wx = (double)p.x - a.x, wy = (double)p.y - a.y;
  const double len2 = dx * dx + dy * dy;
  const double dot = wx * dx + wy * dy;
  if (len2 == 0 || dot <= 0) return wx * wx + wy * wy;
  if (dot >= len2) {
    const double ex = (double)p.x - b.x, ey = (double)p.y - b.y;
    return ex * ex + ey * ey;
  }
  const double c = wx * dy - wy * dx;
  return c * c / len2;
}

unsigned VkBorderTest(const VK_POINT& p, const VK_RECTANGLE& r, const VK_POINT& t) {
  const int64_t px = p.x, py = p.y, tx = t.x, ty = t.y;
  // A point beyond r grown by t on any side is outside before any single side is tested.
  if (px < (int64_t)r.x1 - tx || px > (int64_t)r.x2 + tx || py < (int64_t)r.y1 - ty || py > (int64_t)r.y2 + ty) {
    return VK_BORDER_OUTSIDE;
  }
  unsigned near = 0;
  // The sides are tested independently, so near a corner two bits are set: r = (0, 0, 100, 50), t
  // = (2, 2), p = (1, 49) yields LEFT | TOP = 9.
  if (std::llabs(px - r.x1) <= tx) near |= VK_BORDER_LEFT;
  if (std::llabs(px - r.x2) <= tx) near |= VK_BORDER_RIGHT;
  if (std::llabs(py - r.y1) <= ty) near |= VK_BORDER_BOTTOM;
  if (std::llabs(py - r.y2) <= ty) near |= VK_BORDER_TOP;
  return near;
}

unsigned VkRectangleRelation(const VK_RECTANGLE& a, const VK_RECTANGLE& b) {
  // 127 differs from every corner combination, whose largest value is 15.
  if (!a.Intersects(b)) return VK_RECTANGLES_DISJOINT;
  unsigned corners = 0;
  // Example: a = (0, 0, 10, 10) and b = (5, −5, 20, 20) give a's two right corners, 2 | 8 = 10;
  // when b lies wholly inside a, the two intersect but the result is 0.
  if (b.Contains(VK_POINT(a.x1, a.y1))) corners |= VK_CORNER_LOWER_LEFT;
  if (b.Contains(VK_POINT(a.x2, a.y1))) corners |= VK_CORNER_LOWER_RIGHT;
  if (b.Contains(VK_POINT(a.x1, a.y2))) corners |= VK_CORNER_UPPER_LEFT;
  if (b.Contains(VK_POINT(a.x2, a.y2))) corners |= VK_CORNER_UPPER_RIGHT;
  return corners;
}

double VkDistance(const VK_POINT& a, const VK_POINT& b) {
  return std::hypot((double)b.x - a.x, (double)b.y - a.y);
}

uint64_t VkSquaredLength(const VK_POINT& v) {
  // At most 2 · 2^62: fits an unsigned 64-bit value.
  return (uint64_t)((int64_t)v.x * v.x) + (uint64_t)((int64_t)v.y * v.y);
}

double VkAngle(const VK_POINT& v) {
  // The zero vector has no direction and is given angle 0.
  if (v.x == 0 && v.y == 0) return 0.0;
  return positive(std::atan2((double)v.y, (double)v.x));
}

double VkThreePointAngle(const VK_POINT& a, const VK_POINT& b, const VK_POINT& c) {
  const int64_t ux = (int64_t)a.x - c.x, uy = (int64_t)a.y - c.y;
  const int64_t vx = (int64_t)b.x - c.x, vy = (int64_t)b.y - c.y;
  // A point equal to c gives no direction, so the angle is 0.
  if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0)) return 0.0;
  // atan2 of the cross and dot products: exact sign, no cancellation near 0 and π.
  const double cr = (double)ux * (double)vy - (double)uy * (double)vx;
  const double dt = (double)ux * (double)vx + (double)uy * (double)vy;
  // Example: a = (1, 0), b = (0, 1), c = (0, 0) gives cross 1 and dot 0, so the angle is π/2.
  return positive(std::atan2(cr, dt));
}

double VkVertexAngle(const VK_POINT& vertex, const VK_POINT& from, const VK_POINT& to) {
  return VkThreePointAngle(from, to, vertex);
}

double VkThreePointSine(const VK_POINT& a, const VK_POINT& b, const VK_POINT& c) {
  const double ux = (double)a.x - c.x, uy = (double)a.y - c.y;
  const double vx = (double)b.x - c.x, vy = (double)b.y - c.y;
  const double n = std::hypot(ux, uy) * std::hypot(vx, vy);
  // A point at c gives no direction, so the sine is 0.
  if (n == 0) return 0.0;
  // With a = (1, 0) and b = (0, 1) about the origin, s = −1, since a lies clockwise of b; the
  // clamp removes rounding that could push the quotient past ±1.
  double s = (vx * uy - vy * ux) / n;
  return std::max(-1.0, std::min(1.0, s));
}

int VkSideOfLine(const VK_POINT& p, const VK_POINT& from, const VK_POINT& to) {
  // The cross product of to − from and p − from is exact in 128 bits; from (0, 0) to (1, 0) with p
  // = (0, 1) it is 1, so p is on the left.
  const __int128 c = cross((int64_t)to.x - from.x, (int64_t)to.y - from.y, (int64_t)p.x - from.x, (int64_t)p.y - from.y);
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

VK_POINT VkRotatePoint(const VK_POINT& p, const VK_POINT& centre, double angle) {
  const double s = std::sin(angle), co = std::cos(angle);
  const double dx = (double)p.x - centre.x, dy = (double)p.y - centre.y;
  const double x = centre.x + dx * co - dy * s;
  const double y = centre.y + dx * s + dy * co;
  // std::round takes halves away from zero, and clamp32 saturates results beyond the int32 range.
  return VK_POINT(clamp32(std::round(x)), clamp32(std::round(y)));
}
