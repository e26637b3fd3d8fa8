/*
 * Implements the fixed-point transformation matrix and its double counterpart. Elements are
 * reached through a table of member pointers in row-major order. That lets GetValue and SetValue
 * scale the four 16.16 elements by 65536 and leave the shifts and the third column as raw
 * integers. Every setter and the matrix product store through truncation toward zero. Points are
 * mapped with the graphics interface's arithmetic, and the range of every point is checked before
 * any point is written.
 */
#include "vk_tmatr.h"

#include <cmath>

namespace {

// The nine elements in row-major order.
LONG MATRIXLF::* const fields[9] = {&MATRIXLF::fxM11, &MATRIXLF::fxM12, &MATRIXLF::lM13,
                                     &MATRIXLF::fxM21, &MATRIXLF::fxM22, &MATRIXLF::lM23,
                                     &MATRIXLF::lM31,  &MATRIXLF::lM32,  &MATRIXLF::lM33};

// 1.0 in 16.16 fixed point.
const double kOne = 65536.0;

// Only the top-left 2×2 block is fixed point; the shift row and the third column hold raw
// integers.
bool isFixed(unsigned char row, unsigned char col) { return row < 2 && col < 2; }

// For example, (2, 1) gives 7, which is lM32, the vertical shift.
unsigned slot(unsigned char row, unsigned char col) { return (unsigned)row * 3u + col; }

// −trunc(v), without overflowing at the bottom of the range.
LONG negated(int32_t v) { return v == INT32_MIN ? INT32_MAX : -v; }

}  // namespace

void VK_TRANSFORM_MATRIX::Reset() {
  // 65536 is 1.0 in the fixed elements; lM33 is raw, so it holds 1.
  fxM11 = 65536;
  fxM12 = 0;
  lM13 = 0;
  fxM21 = 0;
  fxM22 = 65536;
  lM23 = 0;
  lM31 = 0;
  lM32 = 0;
  lM33 = 1;
}

LONG VK_TRANSFORM_MATRIX::operator()(unsigned char row, unsigned char col) const {
  unsigned i = slot(row, col);
  // A computed index of 9 or more reads 0.
  return i < 9 ? this->*fields[i] : 0;
}

LONG& VK_TRANSFORM_MATRIX::operator()(unsigned char row, unsigned char col) {
  unsigned i = slot(row, col);
  if (i < 9) return this->*fields[i];
  // One scratch value is shared by all matrices; it is reset to 0 on each call, so a stray write
  // leaves nothing behind.
  static LONG scratch;
  scratch = 0;
  return scratch;
}

double VK_TRANSFORM_MATRIX::GetValue(unsigned char row, unsigned char col) const {
  double v = (*this)(row, col);
  // For example, a raw fxM11 of 98304 reads as 1.5, while a raw lM31 of 98304 reads as 98304.
  return isFixed(row, col) ? v / kOne : v;
}

void VK_TRANSFORM_MATRIX::SetValue(unsigned char row, unsigned char col, double v) {
  (*this)(row, col) = VkTruncate(isFixed(row, col) ? v * kOne : v);
}

void VK_TRANSFORM_MATRIX::Transpose(const VK_POINT& shift) {
  // Only the shift row changes; any scaling or rotation already set stays.
  lM31 = shift.x;
  lM32 = shift.y;
}

void VK_TRANSFORM_MATRIX::HorizontalScaling(double s) { fxM11 = VkTruncate(s * kOne); }
void VK_TRANSFORM_MATRIX::VerticalScaling(double s) { fxM22 = VkTruncate(s * kOne); }
// Starting from the identity, x' = x - y·tan(a). For a = π/4, fxM21 becomes -65536.
void VK_TRANSFORM_MATRIX::HorizontalShearing(double a) { fxM21 = negated(VkTruncate(std::tan(a) * kOne)); }
void VK_TRANSFORM_MATRIX::VerticalShearing(double a) { fxM12 = negated(VkTruncate(std::tan(a) * kOne)); }

void VK_TRANSFORM_MATRIX::CounterClockWiseRotation(double a) {
  // For 90°, cos·65536 is about 4e-12 and truncates to 0, and sin gives 65536. So M11 = 0, M12 =
  // 65536, M21 = -65536, M22 = 0, and (1, 0) maps to (0, 1).
  const int32_t c = VkTruncate(std::cos(a) * kOne), s = VkTruncate(std::sin(a) * kOne);
  fxM11 = c;
  fxM12 = s;
  fxM21 = negated(s);
  fxM22 = c;
}

void VK_TRANSFORM_MATRIX::ClockWiseRotation(double a) {
  const int32_t c = VkTruncate(std::cos(a) * kOne), s = VkTruncate(std::sin(a) * kOne);
  fxM11 = c;
  // The mirror of the counter-clockwise case: at 90°, (1, 0) maps to (0, -1).
  fxM12 = negated(s);
  fxM21 = s;
  fxM22 = c;
}

// This matrix acts first, then b.
void VK_TRANSFORM_MATRIX::AddTransformation(const VK_TRANSFORM_MATRIX& b) { *this = *this * b; }

VK_TRANSFORM_MATRIX operator*(const VK_TRANSFORM_MATRIX& a, const VK_TRANSFORM_MATRIX& b) {
  VK_TRANSFORM_MATRIX r;
  for (unsigned char i = 0; i < 3; ++i) {
    for (unsigned char j = 0; j < 3; ++j) {
      // Left to right in this order: the same terms in another order can round differently.
      double sum = 0.0;
      // For example, scaling by 2 times a shift of (10, 5) gives r(0,0) = 2 and r(2,0) = 1·10 =
      // 10, so (3, 0) maps to (16, 5).
      sum += a.GetValue(i, 0) * b.GetValue(0, j);
      sum += a.GetValue(i, 1) * b.GetValue(1, j);
      sum += a.GetValue(i, 2) * b.GetValue(2, j);
      r.SetValue(i, j, sum);
    }
  }
  return r;
}

VK_TRANSFORM_MATRIX VkTransformAbout(const VK_POINT& centre, const VK_TRANSFORM_MATRIX& m) {
  VK_TRANSFORM_MATRIX toOrigin, back;
  toOrigin.Transpose(-centre);
  // To rotate 90° counter-clockwise about (10, 0), the point (11, 0) goes to (1, 0), then to (0,
  // 1), then to (10, 1).
  back.Transpose(centre);
  return (toOrigin * m) * back;
}

VK_CALC_MATRIX::VK_CALC_MATRIX() {
  // The identity in doubles.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

VK_CALC_MATRIX::VK_CALC_MATRIX(const VK_TRANSFORM_MATRIX& t) {
  // Real values, so the fixed elements arrive already divided by 65536.
  for (unsigned char r = 0; r < 3; ++r)
    for (unsigned char c = 0; c < 3; ++c) m[r][c] = t.GetValue(r, c);
}

// Writes the diagonal only; shear and shift stay.
void VK_CALC_MATRIX::Scaling(double s) { m[0][0] = m[1][1] = s; }

void VK_CALC_MATRIX::Transpose(const VK_POINT& shift) {
  m[2][0] = shift.x;
  m[2][1] = shift.y;
}

// Truncation happens here. A fixed 1.99999 becomes raw 131071, and a shift of 10.7 becomes 10.
VK_CALC_MATRIX::operator VK_TRANSFORM_MATRIX() const {
  VK_TRANSFORM_MATRIX t;
  for (unsigned char r = 0; r < 3; ++r)
    for (unsigned char c = 0; c < 3; ++c) t.SetValue(r, c, m[r][c]);
  return t;
}

// No truncation between products, so chained double matrices keep fractions that the fixed-point
// product would drop.
VK_CALC_MATRIX operator*(const VK_CALC_MATRIX& a, const VK_CALC_MATRIX& b) {
  VK_CALC_MATRIX r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      sum += a.m[i][0] * b.m[0][j];
      sum += a.m[i][1] * b.m[1][j];
      sum += a.m[i][2] * b.m[2][j];
      r.m[i][j] = sum;
    }
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// Mapping points

namespace {

// The same expression, in the same order, as the graphics interface's conversion.
bool mapOne(const MATRIXLF& m, double x, double y, int32_t* ox, int32_t* oy) {
  const double m11 = m.fxM11 / 65536.0, m12 = m.fxM12 / 65536.0, m21 = m.fxM21 / 65536.0, m22 = m.fxM22 / 65536.0;
  // std::round sends halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  const double rx = std::round(x * m11 + y * m21 + (double)m.lM31);
  const double ry = std::round(x * m12 + y * m22 + (double)m.lM32);
  // The negated comparisons also reject NaN, since every comparison with NaN is false.
  if (!(rx >= -2147483648.0 && rx <= 2147483647.0) || !(ry >= -2147483648.0 && ry <= 2147483647.0)) return false;
  *ox = (int32_t)rx;
  *oy = (int32_t)ry;
  return true;
}

template <typename P>
vk_boolean mapAll(const MATRIXLF& m, P* points, unsigned long count) {
  // A zero count succeeds even with a null array.
  if (count == 0) return 1;
  if (!points) return 0;
  int32_t x, y;
  // All or nothing: every result is checked before the first point changes.
  for (unsigned long i = 0; i < count; ++i)
    if (!mapOne(m, points[i].x, points[i].y, &x, &y)) return 0;
  // The second pass recomputes the same values from unchanged inputs, so every result matches what
  // the first pass checked.
  for (unsigned long i = 0; i < count; ++i) {
    mapOne(m, points[i].x, points[i].y, &x, &y);
    points[i].x = x;
    points[i].y = y;
  }
  return 1;
}

}  // namespace

// Both point types go through the same template, which reads and writes their x and y fields.
vk_boolean VK_TRANSFORM_MATRIX::Map(VK_POINT* points, unsigned long count) const { return mapAll(*this, points, count); }
vk_boolean VK_TRANSFORM_MATRIX::Map(POINTL* points, unsigned long count) const { return mapAll(*this, points, count); }
