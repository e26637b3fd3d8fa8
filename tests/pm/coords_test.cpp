// Coordinates: the default view matrix, conversions, matrices built by the Gpi calls and
// viewing limits.
#include "pm_test.h"

using namespace pmtest;

namespace {
MATRIXLF matrix(FIXED m11, FIXED m12, FIXED m21, FIXED m22, LONG m31, LONG m32) {
  return MATRIXLF{m11, m12, 0, m21, m22, 0, m31, m32, 1};
}
}  // namespace

TEST(Coords, ConvertWithMatrixRoundsToNearest) {
  Space ps(8, 8);
  struct Case {
    MATRIXLF m;
    POINTL in, out;
  } cases[] = {
      // Clockwise quarter turn as the transform matrices build it: (1000, 0) -> (0, -1000).
      {matrix(0, -65536, 65536, 0, 0, 0), {1000, 0}, {0, -1000}},
      // Half scale: 3 * 0.5 = 1.5 rounds away from zero, -3 * 0.5 = -1.5 too.
      {matrix(32768, 0, 0, 32768, 0, 0), {3, -3}, {2, -2}},
      {matrix(32768, 0, 0, 32768, 0, 0), {5, 7}, {3, 4}},
      // 1/3 scale and a shift.
      {matrix(21845, 0, 0, 21845, 10, -10), {100, 200}, {43, 57}},
      // Shear: x' = x + y.
      {matrix(65536, 0, 65536, 65536, 0, 0), {2, 5}, {7, 5}},
  };
  for (const Case& c : cases) {
    POINTL p = c.in;
    ASSERT_TRUE(GpiConvertWithMatrix(ps, 1, &p, 9, &c.m));
    EXPECT_EQ(p.x, c.out.x) << c.in.x << "," << c.in.y;
    EXPECT_EQ(p.y, c.out.y) << c.in.x << "," << c.in.y;
  }
  // Fewer than nine elements: the rest come from the identity (only M11 given here).
  MATRIXLF twice = matrix(2 * 65536, 0, 0, 0, 0, 0);
  POINTL p{10, 10};
  ASSERT_TRUE(GpiConvertWithMatrix(ps, 1, &p, 1, &twice));
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, 10);
  // Bad arguments and overflow leave the points alone.
  EXPECT_FALSE(GpiConvertWithMatrix(ps, 1, &p, 10, &twice));
  EXPECT_FALSE(GpiConvertWithMatrix(0, 1, &p, 9, &twice));
  MATRIXLF huge = matrix(65536 * 30000, 0, 0, 65536, 0, 0);
  POINTL big{1000000, 1};
  EXPECT_FALSE(GpiConvertWithMatrix(ps, 1, &big, 9, &huge));
  EXPECT_EQ(big.x, 1000000);
}

TEST(Coords, DefaultViewMatrixScalesAndShiftsDrawing) {
  Space ps(100, 100);
  // Paper to pixels: half size, shifted by (10, 20).
  MATRIXLF v = matrix(32768, 0, 0, 32768, 10, 20);
  ASSERT_TRUE(GpiSetDefaultViewMatrix(ps, 9, &v, TRANSFORM_REPLACE));
  MATRIXLF q{};
  ASSERT_TRUE(GpiQueryDefaultViewMatrix(ps, 9, &q));
  EXPECT_EQ(std::memcmp(&q, &v, sizeof v), 0);

  POINTL pts[2] = {{0, 0}, {40, 60}};
  ASSERT_TRUE(GpiConvert(ps, CVTC_WORLD, CVTC_DEVICE, 2, pts));
  EXPECT_EQ(pts[0].x, 10);
  EXPECT_EQ(pts[0].y, 20);
  EXPECT_EQ(pts[1].x, 30);
  EXPECT_EQ(pts[1].y, 50);
  ASSERT_TRUE(GpiConvert(ps, CVTC_DEVICE, CVTC_WORLD, 2, pts));
  EXPECT_EQ(pts[1].x, 40);
  EXPECT_EQ(pts[1].y, 60);

  // A filled box from world (0, 0) to (40, 60) covers device (10, 20)..(30, 50).
  GpiSetColor(ps, CLR_BLACK);
  POINTL a{0, 0}, b{40, 60};
  GpiMove(ps, &a);
  ASSERT_EQ(GpiBox(ps, DRO_FILL, &b, 0, 0), GPI_OK);
  RECTL e;
  ASSERT_TRUE(extent(ps, 0xFFFFFF, &e));
  EXPECT_EQ(e.xLeft, 10);
  EXPECT_EQ(e.yBottom, 20);
  EXPECT_EQ(e.xRight, 30);
  EXPECT_EQ(e.yTop, 50);
  EXPECT_EQ(count(ps, 0, 10, 20, 30, 50), 21 * 31);

  // Add a further shift after the view; preempting puts it before (in world units).
  MATRIXLF shift = matrix(65536, 0, 0, 65536, 4, 0);
  ASSERT_TRUE(GpiSetDefaultViewMatrix(ps, 9, &shift, TRANSFORM_ADD));
  POINTL o{0, 0};
  GpiConvert(ps, CVTC_WORLD, CVTC_DEVICE, 1, &o);
  EXPECT_EQ(o.x, 14);
  ASSERT_TRUE(GpiSetDefaultViewMatrix(ps, 9, &shift, TRANSFORM_PREEMPT));
  o = POINTL{0, 0};
  GpiConvert(ps, CVTC_WORLD, CVTC_DEVICE, 1, &o);
  EXPECT_EQ(o.x, 16);  // 4 world units are 2 pixels

  // A view without an inverse is refused and the old one stays.
  MATRIXLF flat = matrix(0, 0, 0, 65536, 0, 0);
  EXPECT_FALSE(GpiSetDefaultViewMatrix(ps, 9, &flat, TRANSFORM_REPLACE));
  o = POINTL{0, 0};
  GpiConvert(ps, CVTC_WORLD, CVTC_DEVICE, 1, &o);
  EXPECT_EQ(o.x, 16);
  EXPECT_FALSE(GpiConvert(ps, CVTC_WORLD, 99, 1, &o));
}

TEST(Coords, ConversionsRoundTrip) {
  Space ps(10, 10);
  // Views of the editor: zoom steps of 0.9 and 1.1 about a centre, and scrolling.
  const FIXED scales[] = {65536, 58982, 72089, 47775, 131072, 6554};
  for (FIXED s : scales) {
    MATRIXLF v = matrix(s, 0, 0, s, -37, 251);
    ASSERT_TRUE(GpiSetDefaultViewMatrix(ps, 9, &v, TRANSFORM_REPLACE));
    for (LONG x = -50; x <= 2600; x += 173) {
      for (LONG y = -20; y <= 2200; y += 211) {
        // Device -> world -> device is exact whenever a world unit is at most a pixel.
        POINTL d{x % 700, y % 500};
        POINTL p = d;
        ASSERT_TRUE(GpiConvert(ps, CVTC_DEVICE, CVTC_WORLD, 1, &p));
        ASSERT_TRUE(GpiConvert(ps, CVTC_WORLD, CVTC_DEVICE, 1, &p));
        if (s <= 65536) {
          EXPECT_EQ(p.x, d.x);
          EXPECT_EQ(p.y, d.y);
        } else {
          EXPECT_LE(std::abs(p.x - d.x), 1);
          EXPECT_LE(std::abs(p.y - d.y), 1);
        }
        // World -> device -> world is within half a pixel's worth of world units.
        POINTL w{x, y};
        p = w;
        GpiConvert(ps, CVTC_WORLD, CVTC_DEVICE, 1, &p);
        GpiConvert(ps, CVTC_DEVICE, CVTC_WORLD, 1, &p);
        double tol = 0.5 * 65536.0 / s + 1;
        EXPECT_LE(std::abs(p.x - w.x), tol);
        EXPECT_LE(std::abs(p.y - w.y), tol);
      }
    }
  }
}

TEST(Coords, ScaleTranslateRotateIntoMatrix) {
  Space ps(10, 10);
  MATRIXLF m{};
  FIXED f[2] = {65536, 3 * 65536 / 2};
  POINTL c{100, 200};
  ASSERT_TRUE(GpiScale(ps, &m, TRANSFORM_REPLACE, f, &c));
  EXPECT_EQ(m.fxM11, 65536);
  EXPECT_EQ(m.fxM22, 98304);
  EXPECT_EQ(m.fxM12, 0);
  EXPECT_EQ(m.lM33, 1);
  // The centre stays where it is; other points move away from it.
  POINTL p[2] = {{100, 200}, {110, 210}};
  ASSERT_TRUE(GpiConvertWithMatrix(ps, 2, p, 9, &m));
  EXPECT_EQ(p[0].x, 100);
  EXPECT_EQ(p[0].y, 200);
  EXPECT_EQ(p[1].x, 110);
  EXPECT_EQ(p[1].y, 215);

  POINTL t{5, -5};
  ASSERT_TRUE(GpiTranslate(ps, &m, TRANSFORM_ADD, &t));
  p[0] = POINTL{100, 200};
  GpiConvertWithMatrix(ps, 1, p, 9, &m);
  EXPECT_EQ(p[0].x, 105);
  EXPECT_EQ(p[0].y, 195);

  MATRIXLF r{};
  POINTL origin{0, 0};
  ASSERT_TRUE(GpiRotate(ps, &r, TRANSFORM_REPLACE, 90 * 65536, &origin));
  p[0] = POINTL{10, 0};
  GpiConvertWithMatrix(ps, 1, p, 9, &r);
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[0].y, 10);

  EXPECT_FALSE(GpiScale(ps, nullptr, TRANSFORM_REPLACE, f, &c));
  EXPECT_FALSE(GpiScale(ps, &m, 7, f, &c));
}

TEST(Coords, ViewingLimitsClipInWorldUnits) {
  Space ps(60, 60);
  MATRIXLF v = matrix(2 * 65536, 0, 0, 2 * 65536, 0, 0);  // a world unit is two pixels
  GpiSetDefaultViewMatrix(ps, 9, &v, TRANSFORM_REPLACE);
  RECTL lim{5, 5, 14, 9};  // inclusive world corners: device 10..28 by 10..18
  ASSERT_TRUE(GpiSetViewingLimits(ps, &lim));
  RECTL q;
  ASSERT_TRUE(GpiQueryViewingLimits(ps, &q));
  EXPECT_EQ(q.xRight, 14);
  GpiSetColor(ps, CLR_RED);
  POINTL a{0, 0}, b{29, 29};
  GpiMove(ps, &a);
  GpiBox(ps, DRO_FILL, &b, 0, 0);
  RECTL e;
  ASSERT_TRUE(extent(ps, 0xFFFFFF, &e));
  EXPECT_EQ(e.xLeft, 10);
  EXPECT_EQ(e.yBottom, 10);
  EXPECT_EQ(e.xRight, 28);
  EXPECT_EQ(e.yTop, 18);
  EXPECT_EQ(count(ps, 0xFF0000, 10, 10, 28, 18), 19 * 9);

  // Without limits the whole box is drawn.
  ASSERT_TRUE(GpiSetViewingLimits(ps, nullptr));
  GpiSetColor(ps, CLR_BLUE);
  GpiMove(ps, &a);
  GpiBox(ps, DRO_FILL, &b, 0, 0);
  EXPECT_EQ(count(ps, 0x0000FF, 0, 0, 59, 59), 59 * 59);
}
