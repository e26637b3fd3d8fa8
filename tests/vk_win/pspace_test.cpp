// Drawing through VK_PSPACE, checked by pixels of a memory space: styles, figures, the
// exclusive-or switch, bevelled frames, text, bitmaps and area bitmaps.
#include <vector>

#include "VK_BITMAP.h"
#include "VK_FONT.h"
#include "VK_STR.h"
#include "vk_win_test.h"

using vkwintest::Canvas;

namespace {

const uint32_t kWhite = 0xFFFFFF;

TEST(PSpace, EmptySpaceRefusesDrawing) {
  VK_PSPACE ps;
  EXPECT_FALSE(ps.IsValid());
  EXPECT_FALSE(ps.Line(VK_POINT(3, 3)));
  EXPECT_FALSE(ps.SelectFont(VK_FONT()));
  EXPECT_FALSE(ps.BevelFrame(VK_RECTANGLE(0, 0, 5, 5), 0, 0));
  EXPECT_FALSE(ps.CreateMemory(0, 10));
}

TEST(PSpace, StyleRowAndFigures) {
  Canvas c(60, 40);
  const int32_t row[3] = {0xFF0000, 0xFFFFFF, LINETYPE_SOLID};  // as a palette row
  ASSERT_TRUE(c.ps.SetStyle(row));
  EXPECT_EQ(GpiQueryColor(c.ps), 0xFF0000);
  EXPECT_EQ(GpiQueryLineType(c.ps), LINETYPE_SOLID);
  ASSERT_TRUE(c.ps.Move(VK_POINT(5, 5)));
  ASSERT_TRUE(c.ps.Line(VK_POINT(30, 5)));
  EXPECT_EQ(c.ps.CurrentPosition(), VK_POINT(30, 5));
  for (int x = 5; x <= 30; ++x) EXPECT_EQ(c.at(x, 5), 0xFF0000u) << x;
  EXPECT_EQ(c.at(31, 5), kWhite);

  const VK_POINT poly[3] = {{40, 10}, {40, 30}, {50, 30}};
  ASSERT_TRUE(c.ps.SetColor(0x0000FF));
  ASSERT_TRUE(c.ps.PolyLine(poly, 3));
  EXPECT_EQ(c.at(35, 7), 0x0000FFu);  // on the first segment from (30, 5)
  EXPECT_EQ(c.at(40, 20), 0x0000FFu);
  EXPECT_EQ(c.at(45, 30), 0x0000FFu);
  EXPECT_FALSE(c.ps.PolyLine(poly, 0));

  // A filled box, both corners inside.
  ASSERT_TRUE(c.ps.SetColor(0x00FF00));
  ASSERT_TRUE(c.ps.Box(VK_RECTANGLE(10, 20, 14, 23), DRO_FILL));
  EXPECT_EQ(vkwintest::count(c.ps, 0x00FF00, 10, 20, 14, 23), 20);
  EXPECT_EQ(c.count(0x00FF00), 20);
}

TEST(PSpace, ArcFilletAndMarkers) {
  Canvas c(100, 100);
  c.ps.SetColor(0x000000);
  // The arc through three points of the circle of radius 40 about (50, 50).
  c.ps.Move(VK_POINT(10, 50));
  ASSERT_TRUE(c.ps.PointArc(VK_POINT(50, 90), VK_POINT(90, 50)));
  EXPECT_EQ(c.ps.CurrentPosition(), VK_POINT(90, 50));
  EXPECT_GT(vkwintest::count(c.ps, 0, 48, 88, 52, 91), 0);  // through the top
  EXPECT_EQ(vkwintest::count(c.ps, 0, 40, 5, 60, 15), 0);   // not the lower half
  // The fillet starts at the current position and ends at its last point.
  c.ps.SetColor(0xFF0000);
  c.ps.Move(VK_POINT(10, 10));
  const VK_POINT f[3] = {{50, 40}, {90, 10}, {90, 30}};
  ASSERT_TRUE(c.ps.PolyFillet(f, 3));
  EXPECT_EQ(c.ps.CurrentPosition(), VK_POINT(90, 30));
  EXPECT_EQ(c.at(10, 10), 0xFF0000u);
  EXPECT_EQ(c.at(50, 40), kWhite);  // the curve does not pass through the control point
  // Markers: a small square at each point unless another symbol is chosen.
  c.ps.SetColor(0x0000FF);
  const VK_POINT m[2] = {{20, 80}, {80, 80}};
  ASSERT_TRUE(c.ps.PolyMarker(m, 2));
  EXPECT_GT(vkwintest::count(c.ps, 0x0000FF, 16, 76, 24, 84), 4);
  EXPECT_GT(vkwintest::count(c.ps, 0x0000FF, 76, 76, 84, 84), 4);
  EXPECT_EQ(GpiQueryMarker(c.ps), MARKSYM_SQUARE);
}

TEST(PSpace, ExclusiveOrSwitch) {
  Canvas c(40, 40);
  c.ps.SetColor(0xFF00FF);
  ASSERT_TRUE(c.ps.XORDrawingOn());
  EXPECT_TRUE(c.ps.IsXORDrawing());
  c.ps.Box(VK_RECTANGLE(5, 5, 30, 25), DRO_OUTLINE);
  EXPECT_EQ(c.at(5, 5), 0x00FF00u);  // white inverted in the colour's bits
  EXPECT_EQ(c.at(17, 15), kWhite);
  c.ps.Box(VK_RECTANGLE(5, 5, 30, 25), DRO_OUTLINE);  // the same figure again removes it
  EXPECT_EQ(c.count(kWhite), 40 * 40);
  ASSERT_TRUE(c.ps.XORDrawingOff());
  EXPECT_FALSE(c.ps.IsXORDrawing());
  c.ps.Box(VK_RECTANGLE(5, 5, 30, 25), DRO_OUTLINE);
  c.ps.Box(VK_RECTANGLE(5, 5, 30, 25), DRO_OUTLINE);
  EXPECT_EQ(c.at(5, 5), 0xFF00FFu);  // normal drawing overpaints
}

TEST(PSpace, BevelledFrame) {
  Canvas c(30, 30);
  c.ps.SetColor(0x123456);
  c.ps.Move(VK_POINT(1, 1));
  ASSERT_TRUE(c.ps.BevelFrame(VK_RECTANGLE(5, 5, 20, 15), 0x808080, 0xFFFF00));
  EXPECT_EQ(c.at(5, 10), 0x808080u);   // left
  EXPECT_EQ(c.at(12, 15), 0x808080u);  // top
  EXPECT_EQ(c.at(5, 15), 0x808080u);   // upper-left corner
  EXPECT_EQ(c.at(20, 15), 0x808080u);  // upper-right corner: the top side's
  EXPECT_EQ(c.at(20, 10), 0xFFFF00u);  // right
  EXPECT_EQ(c.at(12, 5), 0xFFFF00u);   // bottom
  EXPECT_EQ(c.at(20, 5), 0xFFFF00u);   // lower-right corner
  EXPECT_EQ(c.at(5, 5), 0x808080u);    // lower-left corner: the left side's
  EXPECT_EQ(c.at(12, 10), kWhite);     // inside untouched
  EXPECT_EQ(c.count(0x808080) + c.count(0xFFFF00), 2 * 16 + 2 * 11 - 4);
  // Colour and position are kept.
  EXPECT_EQ(GpiQueryColor(c.ps), 0x123456);
  EXPECT_EQ(c.ps.CurrentPosition(), VK_POINT(1, 1));
  // No pixel belongs to two sides: in exclusive-or drawing a second frame removes the first.
  c.ps.XORDrawingOn();
  c.ps.BevelFrame(VK_RECTANGLE(5, 5, 20, 15), 0x808080, 0xFFFF00);
  c.ps.BevelFrame(VK_RECTANGLE(5, 5, 20, 15), 0x808080, 0xFFFF00);
  EXPECT_EQ(c.count(0x808080) + c.count(0xFFFF00), 2 * 16 + 2 * 11 - 4);
  // Once more: each frame pixel was its side's colour, so now every one is black.
  c.ps.BevelFrame(VK_RECTANGLE(5, 5, 20, 15), 0x808080, 0xFFFF00);
  EXPECT_EQ(c.count(0), 2 * 16 + 2 * 11 - 4);
  EXPECT_EQ(c.count(kWhite), 30 * 30 - (2 * 16 + 2 * 11 - 4));
}

TEST(PSpace, TextInTheSelectedFont) {
  Canvas c(200, 60);
  VK_FONT font("DejaVu Sans", VK_FONT_BOLD);
  ASSERT_TRUE(c.ps.SelectFont(font));
  EXPECT_EQ(GpiQueryCharSet(c.ps), VK_PSPACE::FontId);
  SIZEF box{MAKEFIXED(30, 0), MAKEFIXED(30, 0)};
  GpiSetCharBox(c.ps, &box);
  c.ps.SetColor(0x000080);
  c.ps.Move(VK_POINT(10, 20));
  ASSERT_TRUE(c.ps.CharString(VK_STRING("Hello")));
  EXPECT_GT(c.ps.CurrentPosition().x, 80);  // moved to the end of the string
  EXPECT_EQ(c.ps.CurrentPosition().y, 20);
  int ink = vkwintest::count(c.ps, 0x000080, 10, 20, 199, 59);
  EXPECT_GT(ink, 200);
  EXPECT_EQ(vkwintest::count(c.ps, 0x000080, 0, 0, 9, 59), 0);  // nothing left of the start
  // Bold is heavier than normal weight for the same text.
  Canvas n(200, 60);
  ASSERT_TRUE(n.ps.SelectFont(VK_FONT("DejaVu Sans")));
  GpiSetCharBox(n.ps, &box);
  n.ps.SetColor(0x000080);
  n.ps.Move(VK_POINT(10, 20));
  n.ps.CharString("Hello");
  EXPECT_LT(n.count(0x000080), ink);
  // An unknown family is stood in for; the text is still drawn.
  Canvas u(200, 60);
  ASSERT_TRUE(u.ps.SelectFont(VK_FONT("No Such Family")));
  GpiSetCharBox(u.ps, &box);
  u.ps.SetColor(0);
  u.ps.Move(VK_POINT(10, 20));
  u.ps.CharString("Hello", 2);
  EXPECT_GT(u.count(0), 50);
}

TEST(PSpace, BitmapAtAPointAndAsAreaPattern) {
  // 3 x 2: bottom row red, green, blue; top row white, black, grey.
  const uint32_t px[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
  VK_BITMAP bm(3, 2, px);
  Canvas c(40, 40);
  ASSERT_TRUE(c.ps.DrawBitmap(bm, VK_POINT(10, 20)));
  EXPECT_EQ(c.at(10, 20), 0xFF0000u);
  EXPECT_EQ(c.at(12, 20), 0x0000FFu);
  EXPECT_EQ(c.at(11, 21), 0x000000u);
  EXPECT_EQ(c.at(12, 21), 0x808080u);
  EXPECT_EQ(c.at(13, 20), kWhite);
  EXPECT_FALSE(c.ps.DrawBitmap(VK_BITMAP(), VK_POINT(0, 0)));

  // As the area pattern, the bitmap tiles a filled box with its own colours only.
  ASSERT_TRUE(c.ps.SetAreaBitmap(&bm));
  EXPECT_EQ(GpiQueryPatternSet(c.ps), VK_PSPACE::AreaBitmapId);
  c.ps.Box(VK_RECTANGLE(0, 0, 8, 7), DRO_FILL);
  // 9 x 8 is three tiles across and four up: each pixel of the bitmap shows 12 times,
  // wherever the tiling starts.
  for (uint32_t colour : px) EXPECT_EQ(vkwintest::count(c.ps, colour, 0, 0, 8, 7), 12) << std::hex << colour;
  ASSERT_TRUE(c.ps.SetAreaBitmap(nullptr));
  EXPECT_EQ(GpiQueryPatternSet(c.ps), LCID_DEFAULT);
  VK_BITMAP empty;
  EXPECT_FALSE(c.ps.SetAreaBitmap(&empty));
}

}  // namespace
