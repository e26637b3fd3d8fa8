/*
 * Tests the 3×3 transform matrix whose upper-left four slots are 16.16 fixed point (65536 is 1.0)
 * while the third column and the shift row hold plain integers, and the double-valued calc matrix
 * that converts to and from it. Setters write only their own slots, products compose as first the
 * left matrix and then the right one with truncation toward zero, and points map as row vectors.
 * The helper raw flattens a matrix row by row, map sends one point through the drawing engine's
 * conversion, and the last tests check that the matrix's own Map agrees with that conversion point
 * for point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "graph_test.h"
#include "model_test.h"
#include "vk_tmatr.h"

namespace {

const double kPi = 3.14159265358979323846;

// Reads through operator() in row-major order, so each expected vector below lists M11, M12, M13,
// M21 and so on, with the shift row (M31, M32) at positions 6 and 7.
std::vector<LONG> raw(const VK_TRANSFORM_MATRIX& m) {
  std::vector<LONG> v;
  for (unsigned char r = 0; r < 3; ++r)
    for (unsigned char c = 0; c < 3; ++c) v.push_back(m(r, c));
  return v;
}

// Maps a point through the matrix the way the drawing engine does.
VK_POINT map(const VK_TRANSFORM_MATRIX& m, VK_POINT p) {
  // The 4×4 canvas exists only to supply a presentation space handle; 9 tells the engine how many
  // matrix elements to read.
  graphtest::Canvas canvas(4, 4);
  POINTL q = p;
  EXPECT_TRUE(GpiConvertWithMatrix(canvas.ps.GetHandle(), 1, &q, 9, m.Matrix()));
  return VK_POINT(q);
}

TEST(TransformMatrix, IdentityAndLayout) {
  VK_TRANSFORM_MATRIX m;
  // The two diagonal fixed-point slots hold 65536 for 1.0, but M33 lies outside the fixed part and
  // holds a plain 1.
  EXPECT_EQ(raw(m), (std::vector<LONG>{65536, 0, 0, 0, 65536, 0, 0, 0, 1}));
  EXPECT_EQ(m.GetValue(0, 0), 1.0);
  EXPECT_EQ(m.GetValue(2, 2), 1.0);
  EXPECT_EQ(raw(m * m), raw(m));
  // The named fields are the row-major slots.
  m(2, 0) = 7;
  m(1, 2) = 9;
  EXPECT_EQ(m.lM31, 7);
  EXPECT_EQ(m.lM23, 9);
  EXPECT_EQ(m.Matrix()->lM31, 7);
  m.Reset();
  EXPECT_EQ(raw(m), raw(VK_TRANSFORM_MATRIX()));
  // A position outside the matrix touches nothing.
  m(3, 0) = 5;
  EXPECT_EQ(m(3, 0), 0);
  EXPECT_EQ(raw(m), raw(VK_TRANSFORM_MATRIX()));
}

TEST(TransformMatrix, ValuesAreFixedOnlyInTheUpperLeft) {
  // Upper-left slots store value·65536 truncated toward zero, so −0.25 gives −16384 and −1e-5
  // gives 0 (−0.655 truncated). The other slots truncate the value itself, so −3.7 gives −3.
  // Results beyond 32 bits clamp to INT32_MAX or INT32_MIN, and NaN stores 0.
  struct Case {
    unsigned char row, col;
    double v;
    LONG stored;
    double read;
  } cases[] = {
      {2, 0, -3.7, -3, -3.0},        {0, 0, -0.25, -16384, -0.25}, {0, 1, 1.5, 98304, 1.5},
      {1, 2, 2.9, 2, 2.0},           {2, 2, 1.0, 1, 1.0},          {1, 1, 1e-6, 0, 0.0},
      {0, 0, -1e-5, 0, 0.0},         {2, 1, 1e12, INT32_MAX, (double)INT32_MAX},
      {0, 2, -1e12, INT32_MIN, (double)INT32_MIN}, {1, 0, NAN, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.row) << "," << int(c.col) << " " << c.v);
    VK_TRANSFORM_MATRIX m;
    m.SetValue(c.row, c.col, c.v);
    EXPECT_EQ(m(c.row, c.col), c.stored);
    EXPECT_EQ(m.GetValue(c.row, c.col), c.read);
  }
}

TEST(TransformMatrix, SettersWriteOnlyTheirElements) {
  struct Case {
    const char* what;
    std::function<void(VK_TRANSFORM_MATRIX&)> set;
    std::vector<LONG> expected;
  } cases[] = {
      {"transpose", [](VK_TRANSFORM_MATRIX& m) { m.Transpose(VK_POINT(-5, 12)); },
       {65536, 0, 0, 0, 65536, 0, -5, 12, 1}},
      {"h scale 0.5", [](VK_TRANSFORM_MATRIX& m) { m.HorizontalScaling(0.5); }, {32768, 0, 0, 0, 65536, 0, 0, 0, 1}},
      {"v scale -1/3", [](VK_TRANSFORM_MATRIX& m) { m.VerticalScaling(-1.0 / 3); },
       {65536, 0, 0, 0, -21845, 0, 0, 0, 1}},
      // tan(π/4) is just below 1 in doubles: truncation gives 65535.
      {"h shear π/4", [](VK_TRANSFORM_MATRIX& m) { m.HorizontalShearing(kPi / 4); },
       {65536, 0, 0, -65535, 65536, 0, 0, 0, 1}},
      {"v shear -π/6", [](VK_TRANSFORM_MATRIX& m) { m.VerticalShearing(-kPi / 6); },
       {65536, 37837, 0, 0, 65536, 0, 0, 0, 1}},
      {"ccw π/6", [](VK_TRANSFORM_MATRIX& m) { m.CounterClockWiseRotation(kPi / 6); },
       {56755, 32767, 0, -32767, 56755, 0, 0, 0, 1}},
      {"cw π/2", [](VK_TRANSFORM_MATRIX& m) { m.ClockWiseRotation(kPi / 2); }, {0, -65536, 0, 65536, 0, 0, 0, 0, 1}},
      {"cw then shift", [](VK_TRANSFORM_MATRIX& m) {
         m.ClockWiseRotation(kPi / 2);
         m.Transpose(VK_POINT(3, 4));
       },
       {0, -65536, 0, 65536, 0, 0, 3, 4, 1}},
  };
  // Both shears store the negated tangent: −π/6 gives +0.577·65536 = 37837 in M12. The π/6
  // rotation gives 0.866·65536 = 56755, and its sine, just under 0.5 in doubles, truncates to
  // 32767. Transpose writes only M31 and M32, so it leaves an earlier rotation in place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VK_TRANSFORM_MATRIX m;
    c.set(m);
    EXPECT_EQ(raw(m), c.expected);
  }
}

TEST(TransformMatrix, MappingFollowsRowVectors) {
  VK_TRANSFORM_MATRIX cw;
  cw.ClockWiseRotation(kPi / 2);
  // As a row vector, x' = x·M11 + y·M21 and y' = x·M12 + y·M22. With M12 = −65536, (1000, 0)
  // becomes (0, −1000).
  EXPECT_EQ(map(cw, VK_POINT(1000, 0)), VK_POINT(0, -1000));
  VK_TRANSFORM_MATRIX ccw;
  ccw.CounterClockWiseRotation(kPi / 2);
  EXPECT_EQ(map(ccw, VK_POINT(1000, 0)), VK_POINT(0, 1000));
  // Rotation followed by the shift, not the other way round.
  cw.Transpose(VK_POINT(10, 20));
  // (1000, 0) rotates to (0, −1000), and the shift then adds (10, 20), giving (10, −980).
  EXPECT_EQ(map(cw, VK_POINT(1000, 0)), VK_POINT(10, -980));
}

TEST(TransformMatrix, ProductIsFirstAThenB) {
  VK_TRANSFORM_MATRIX scale, shift;
  scale.HorizontalScaling(2.0);
  shift.Transpose(VK_POINT(100, 0));
  // Scale first: (10, 5) becomes (20, 5), then +100 gives 120. Shift first: 110, then ×2 gives
  // 220.
  EXPECT_EQ(map(scale * shift, VK_POINT(10, 5)), VK_POINT(120, 5));
  EXPECT_EQ(map(shift * scale, VK_POINT(10, 5)), VK_POINT(220, 5));
  VK_TRANSFORM_MATRIX acc(scale);
  // AddTransformation appends on the right, so the accumulated matrix equals scale * shift.
  acc.AddTransformation(shift);
  EXPECT_EQ(raw(acc), raw(scale * shift));
}

TEST(TransformMatrix, ProductTruncatesTowardZero) {
  struct Case {
    double a, b;
    LONG m11;
  } cases[] = {
      // 6553 · 19660 / 65536 = 1965.82, stored as 1965.
      {0.1, 0.3, 1965},
      // The same below zero: −1965, not −1966.
      {-0.1, 0.3, -1965},
      {0.5, 0.5, 16384},
      {1.0 / 3, 3.0, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " x " << c.b);
    VK_TRANSFORM_MATRIX a, b;
    a.HorizontalScaling(c.a);
    b.HorizontalScaling(c.b);
    EXPECT_EQ((a * b).fxM11, c.m11);
  }
  // Shifts pass through the fixed part with the same truncation.
  VK_TRANSFORM_MATRIX shift, third;
  shift.Transpose(VK_POINT(-7, 7));
  third.HorizontalScaling(1.0 / 3);
  third.VerticalScaling(1.0 / 3);
  // The shift row passes through the product as well: −7·21845/65536 = −2.33 truncates to −2, and
  // 7 gives +2.
  const VK_TRANSFORM_MATRIX p = shift * third;
  EXPECT_EQ(p.lM31, -2);  // −7 · 21845/65536 = −2.33
  EXPECT_EQ(p.lM32, 2);
}

TEST(TransformMatrix, CompositionAboutAFixedPoint) {
  const VK_POINT c(100, 50);
  struct Case {
    const char* what;
    std::function<void(VK_TRANSFORM_MATRIX&)> set;
    VK_POINT in, out;
  } cases[] = {
      {"ccw π/2", [](VK_TRANSFORM_MATRIX& m) { m.CounterClockWiseRotation(kPi / 2); }, {200, 50}, {100, 150}},
      {"cw π/2", [](VK_TRANSFORM_MATRIX& m) { m.ClockWiseRotation(kPi / 2); }, {200, 50}, {100, -50}},
      {"scale 3", [](VK_TRANSFORM_MATRIX& m) {
         m.HorizontalScaling(3);
         m.VerticalScaling(3);
       },
       {110, 40}, {130, 20}},
      {"h shear π/4", [](VK_TRANSFORM_MATRIX& m) { m.HorizontalShearing(kPi / 4); }, {100, 150}, {0, 150}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    VK_TRANSFORM_MATRIX m;
    k.set(m);
    VK_TRANSFORM_MATRIX t1, t2;
    t1.Transpose(VK_POINT(-c.x, -c.y));
    t2.Transpose(c);
    // Moves c to the origin, applies m, then moves back. For ccw π/2, (200, 50) becomes (100, 0),
    // rotates to (0, 100), and returns to (100, 150). For scale 3, (110, 40) becomes (10, −10),
    // scales to (30, −30), and returns to (130, 20).
    const VK_TRANSFORM_MATRIX byHand = (t1 * m) * t2;
    EXPECT_EQ(raw(VkTransformAbout(c, m)), raw(byHand));
    EXPECT_EQ(map(byHand, k.in), k.out);
    // The fixed point maps to itself under every composition.
    EXPECT_EQ(map(byHand, c), c);
  }
}

TEST(CalcMatrix, ConversionsAndProduct) {
  VK_CALC_MATRIX id;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(id.m[r][c], r == c ? 1.0 : 0.0);

  VK_TRANSFORM_MATRIX t;
  t.HorizontalScaling(-0.25);
  t.Transpose(VK_POINT(-3, 8));
  // Going to doubles divides the upper-left slots by 65536 and copies the shifts. These values are
  // exact, so converting back reproduces the same raw slots.
  VK_CALC_MATRIX fromT(t);
  EXPECT_EQ(fromT.m[0][0], -0.25);
  EXPECT_EQ(fromT.m[2][0], -3.0);
  EXPECT_EQ(fromT.m[2][1], 8.0);
  EXPECT_EQ(raw(static_cast<VK_TRANSFORM_MATRIX>(fromT)), raw(t));

  VK_CALC_MATRIX s, shift;
  s.Scaling(0.1);
  shift.Transpose(VK_POINT(5, -5));
  VK_CALC_MATRIX p = s * shift;
  EXPECT_DOUBLE_EQ(p.m[0][0], 0.1);
  EXPECT_EQ(p.m[2][0], 5.0);
  // With the shift on the left, the scaling also multiplies the shift row: 5·0.1 = 0.5.
  VK_CALC_MATRIX q = shift * s;
  EXPECT_DOUBLE_EQ(q.m[2][0], 0.5);
  EXPECT_DOUBLE_EQ(q.m[2][1], -0.5);
  // Back to fixed point: 0.1 · 65536 = 6553.6 → 6553; shifts ±0.5 → 0.
  const VK_TRANSFORM_MATRIX back = q;
  EXPECT_EQ(raw(back), (std::vector<LONG>{6553, 0, 0, 0, 6553, 0, 0, 0, 1}));
}

}  // namespace

namespace {

// Covers single points and arrays. For every matrix and point, Map must succeed exactly when the
// engine's conversion does. When it refuses, the point must stay unchanged. Points near the 32-bit
// limits make some combinations refuse, which the test requires at least once.
TEST(TransformMatrix, PlainMappingEqualsTheEnginesConversion) {
  // Rotations, shears and scalings whose products are not whole, shifts, a mirror, and
  // matrices whose results round at halves and land near the 32-bit limits.
  std::vector<VK_TRANSFORM_MATRIX> table;
  auto add = [&](const std::function<void(VK_TRANSFORM_MATRIX&)>& f) {
    VK_TRANSFORM_MATRIX m;
    f(m);
    table.push_back(m);
  };
  add([](VK_TRANSFORM_MATRIX&) {});
  add([](VK_TRANSFORM_MATRIX& m) { m.CounterClockWiseRotation(0.3); });
  add([](VK_TRANSFORM_MATRIX& m) { m.ClockWiseRotation(kPi / 2); });
  add([](VK_TRANSFORM_MATRIX& m) { m.HorizontalShearing(0.7); });
  add([](VK_TRANSFORM_MATRIX& m) { m.VerticalShearing(-0.4); });
  add([](VK_TRANSFORM_MATRIX& m) { m.HorizontalScaling(0.5); });  // x / 2: halves everywhere
  add([](VK_TRANSFORM_MATRIX& m) {
    m.HorizontalScaling(-1.5);
    m.VerticalScaling(1.0 / 3);
    m.Transpose(VK_POINT(-7, 11));
  });
  add([](VK_TRANSFORM_MATRIX& m) { m = VkTransformAbout(VK_POINT(1300, 1100), [] {
                                      VK_TRANSFORM_MATRIX r;
                                      r.CounterClockWiseRotation(2.1);
                                      return r;
                                    }()); });
  add([](VK_TRANSFORM_MATRIX& m) { m.Transpose(VK_POINT(INT32_MAX - 5, INT32_MIN + 5)); });
  add([](VK_TRANSFORM_MATRIX& m) { m.HorizontalScaling(3000.25); });
  const std::vector<VK_POINT> points = {{0, 0},   {1, 1},       {-1, 3},          {1000, 0},        {2599, 2199},
                                        {-3, -5}, {12345, -678}, {1 << 20, 1 << 19}, {INT32_MAX, 0}, {0, INT32_MIN}};
  graphtest::Canvas canvas(4, 4);
  int checked = 0, refused = 0;
  for (size_t k = 0; k < table.size(); ++k) {
    const VK_TRANSFORM_MATRIX& m = table[k];
    for (const VK_POINT& p : points) {
      POINTL engine = p;
      const bool engineOk = GpiConvertWithMatrix(canvas.ps.GetHandle(), 1, &engine, 9, m.Matrix());
      VK_POINT plain = p;
      EXPECT_EQ(m.Map(plain) != 0, engineOk) << "matrix " << k << " point " << p.x << "," << p.y;
      if (engineOk) {
        EXPECT_EQ(plain, VK_POINT(engine)) << "matrix " << k << " point " << p.x << "," << p.y;
        ++checked;
      } else {
        EXPECT_EQ(plain, p) << "refused points stay";
        ++refused;
      }
    }
    // Arrays: the same, all at once, and all or nothing.
    std::vector<VK_POINT> plain(points);
    std::vector<POINTL> engine(points.begin(), points.end());
    // The engine converts the whole array in one call. Map on the array must succeed or fail
    // together with it, leaving every point as it was on failure.
    const bool engineOk = GpiConvertWithMatrix(canvas.ps.GetHandle(), (LONG)engine.size(), engine.data(), 9, m.Matrix());
    ASSERT_EQ(m.Map(plain.data(), plain.size()) != 0, engineOk) << k;
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(plain[i], engineOk ? VK_POINT(engine[i]) : points[i]) << k;
  }
  EXPECT_GT(checked, 60);
  EXPECT_GT(refused, 0);
  // Nothing to map is no failure; points missing are.
  VK_TRANSFORM_MATRIX id;
  EXPECT_EQ(id.Map(static_cast<VK_POINT*>(nullptr), 0), 1);
  EXPECT_EQ(id.Map(static_cast<VK_POINT*>(nullptr), 2), 0);
}

// Transforms model shapes through an empty space, so no window or presentation space is needed.
TEST(TransformMatrix, ModelTransformsWithoutAnySpace) {
  // Commands and undo transform with no window: every kind of contour through an empty space.
  VK_TRANSFORM_MATRIX m;
  m.ClockWiseRotation(kPi / 2);
  VK_PSPACE none;
  VK_POLYLINE p;
  p.Increase(VK_POINT(1000, 0));
  p.Increase(VK_POINT(1000, 500));
  p.RecalcInsideCover();
  ASSERT_EQ(p.ApplyTransformation(none, m), 1);
  // Under the clockwise quarter turn, (x, y) becomes (y, −x), so (1000, 500) goes to (500, −1000).
  EXPECT_EQ(p[0], VK_POINT(0, -1000));
  EXPECT_EQ(p[1], VK_POINT(500, -1000));
  // A whole object: anchor, element first points, edges and covers.
  VK_GOBJECT* o = modeltest::object({modeltest::rectangle(10, 20, 110, 70)});
  o->ApplyTransformation(none, m);
  const VK_GELEMENT* e = static_cast<const VK_GELEMENT*>(o->First());
  // The rectangle's first point (10, 20) goes to (20, −10). The cover spans x in [10, 110] and y
  // in [20, 70], so it becomes x in [20, 70] and y in [−110, −10].
  EXPECT_EQ(e->GetFirstPoint(), VK_POINT(20, -10));
  EXPECT_EQ(e->GetCover(), VK_RECTANGLE(20, -110, 70, -10));
  delete o;
}

}  // namespace
