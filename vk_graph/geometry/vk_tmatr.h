// Affine transformations of the picture in the platform's matrix layout, so that one matrix goes
// unchanged to GpiConvertWithMatrix and GpiSetDefaultViewMatrix.
//
// Points are row vectors: x' = x·M11 + y·M21 + M31, y' = x·M12 + y·M22 + M32, so A × B means
// "first A, then B". The 2×2 part is 16.16 fixed point, the rest plain integers.
#pragma once

#include <cstdint>

#include "VK_GEOM.h"
#include "pmgpi.h"
#include "vk_graph_export.h"

// Truncation toward zero, as every double-to-integer conversion of the geometry does. Values
// beyond the 32-bit range saturate and NaN becomes 0, instead of the undefined conversion.
inline int32_t VkTruncate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

class VK_GRAPH_API VK_TRANSFORM_MATRIX : public MATRIXLF {
 public:
  // The identity.
  VK_TRANSFORM_MATRIX() { Reset(); }
  VK_TRANSFORM_MATRIX(const VK_TRANSFORM_MATRIX& other) = default;
  VK_TRANSFORM_MATRIX& operator=(const VK_TRANSFORM_MATRIX& other) = default;

  void Reset();

  // The raw value at row·3 + col. Rows and columns are 0..2; a position outside reads 0 and
  // writes go to a scratch value that nothing reads, instead of beyond the matrix.
  LONG operator()(unsigned char row, unsigned char col) const;
  LONG& operator()(unsigned char row, unsigned char col);
  // Real values: the four fixed-point elements divided by 65536, the others as they are.
  double GetValue(unsigned char row, unsigned char col) const;
  void SetValue(unsigned char row, unsigned char col, double v);

  // Each setter writes only the elements it names; callers start from the identity and combine
  // matrices with operator*.
  void Transpose(const VK_POINT& shift);
  void HorizontalScaling(double s);
  void VerticalScaling(double s);
  void HorizontalShearing(double angle);
  void VerticalShearing(double angle);
  void CounterClockWiseRotation(double angle);
  void ClockWiseRotation(double angle);

  // this := this × b.
  void AddTransformation(const VK_TRANSFORM_MATRIX& b);

  // Maps points in place, without a presentation space, exactly as GpiConvertWithMatrix does
  // with this matrix: x' = x·M11 + y·M21 + M31 and y' = x·M12 + y·M22 + M32 in double precision
  // (the fixed elements as raw / 65536), each rounded to the nearest integer, halves away from
  // zero. False when a result falls outside the 32-bit range; then no point changes. Null
  // points with a count are refused; a count of 0 maps nothing and is true.
  vk_boolean Map(VK_POINT* points, unsigned long count) const;
  vk_boolean Map(POINTL* points, unsigned long count) const;
  // One point; false (and p unchanged) when out of range.
  vk_boolean Map(VK_POINT& p) const { return Map(&p, 1); }

  // Nine elements for the Gpi calls.
  const MATRIXLF* Matrix() const { return this; }
};
static_assert(sizeof(VK_TRANSFORM_MATRIX) == 36, "a transform matrix is exactly the platform's nine values");

// a × b: every element is the double sum 0.0 + a(i,0)·b(0,j) + a(i,1)·b(1,j) + a(i,2)·b(2,j) of
// the real values, stored with SetValue (truncated toward zero).
VK_GRAPH_API VK_TRANSFORM_MATRIX operator*(const VK_TRANSFORM_MATRIX& a, const VK_TRANSFORM_MATRIX& b);

// The transformation m about a fixed centre: (shift by −centre × m) × shift by centre.
VK_GRAPH_API VK_TRANSFORM_MATRIX VkTransformAbout(const VK_POINT& centre, const VK_TRANSFORM_MATRIX& m);

// The same matrix in doubles, without fixed-point scaling.
class VK_GRAPH_API VK_CALC_MATRIX {
 public:
  VK_CALC_MATRIX();
  VK_CALC_MATRIX(const VK_CALC_MATRIX& other) = default;
  VK_CALC_MATRIX& operator=(const VK_CALC_MATRIX& other) = default;
  explicit VK_CALC_MATRIX(const VK_TRANSFORM_MATRIX& t);

  void Scaling(double s);
  void Transpose(const VK_POINT& shift);
  // Each element through VK_TRANSFORM_MATRIX::SetValue.
  operator VK_TRANSFORM_MATRIX() const;

  double m[3][3];
};

VK_GRAPH_API VK_CALC_MATRIX operator*(const VK_CALC_MATRIX& a, const VK_CALC_MATRIX& b);
