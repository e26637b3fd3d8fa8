// Colours, mixes, patterns and bitmaps as area patterns.
#include "pm_test.h"

using namespace pmtest;

namespace {
void fillBox(HPS ps, LONG x0, LONG y0, LONG x1, LONG y1) {
  POINTL a{x0, y0}, b{x1, y1};
  GpiMove(ps, &a);
  GpiBox(ps, DRO_FILL, &b, 0, 0);
}
}  // namespace

TEST(Attributes, IndexColoursAndRgbMode) {
  Space ps(4, 4);
  struct Case {
    LONG index;
    uint32_t rgb;
  } table[] = {{CLR_BLACK, 0x000000}, {CLR_WHITE, 0xFFFFFF}, {CLR_BLUE, 0x0000FF},   {CLR_DARKGRAY, 0x808080},
               {CLR_DARKBLUE, 0x000080}, {CLR_DARKCYAN, 0x008080}, {CLR_PALEGRAY, 0xCCCCCC}, {CLR_DEFAULT, 0x000000}};
  for (const Case& c : table) {
    EXPECT_EQ(GpiQueryRGBColor(ps, 0, c.index), (LONG)c.rgb) << c.index;
    RECTL r{0, 0, 1, 1};
    ASSERT_TRUE(WinFillRect(ps, &r, c.index));
    EXPECT_EQ(pixel(ps, 0, 0), c.rgb) << c.index;
  }
  // Index mode knows sixteen colours.
  EXPECT_FALSE(GpiSetColor(ps, 16));
  EXPECT_FALSE(GpiSetColor(ps, 0x123456));
  EXPECT_FALSE(GpiSetColor(ps, -6));
  // RGB mode takes 0x00RRGGBB and keeps the negative indexes.
  ASSERT_TRUE(GpiCreateLogColorTable(ps, LCOL_PURECOLOR, LCOLF_RGB, 0, 0, nullptr));
  ASSERT_TRUE(GpiSetColor(ps, 0x123456));
  EXPECT_EQ(GpiQueryColor(ps), 0x123456);
  EXPECT_TRUE(GpiSetBackColor(ps, CLR_WHITE));
  EXPECT_FALSE(GpiSetColor(ps, 0x1000000));
  RECTL r{1, 1, 3, 3};
  WinFillRect(ps, &r, 0x00ACAC);
  EXPECT_EQ(pixel(ps, 2, 2), 0x00ACACu);
  WinFillRect(ps, &r, CLR_BLACK);
  EXPECT_EQ(pixel(ps, 2, 2), 0x000000u);
  // A table of our own, then back to the default.
  LONG mine[2] = {0x112233, 0x445566};
  ASSERT_TRUE(GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_CONSECRGB, 16, 2, mine));
  EXPECT_EQ(GpiQueryRGBColor(ps, 0, 17), 0x445566);
  EXPECT_EQ(GpiQueryRGBColor(ps, 0, CLR_BLUE), 0x0000FF);
  ASSERT_TRUE(GpiCreateLogColorTable(ps, 0, LCOLF_DEFAULT, 0, 0, nullptr));
  EXPECT_FALSE(GpiSetColor(ps, 17));
  EXPECT_FALSE(GpiCreateLogColorTable(ps, 0x100, LCOLF_RGB, 0, 0, nullptr));
  EXPECT_FALSE(GpiCreateLogColorTable(ps, 0, 9, 0, 0, nullptr));
}

TEST(Attributes, PatternCellsAlignToTheDeviceOrigin) {
  // bit (x, y) of a cell: y counted from the bottom row of the cell.
  struct Case {
    LONG symbol;
    int lit;  // of 64
  } cases[] = {{PATSYM_DENSE2, 48}, {PATSYM_DIAG1, 16}, {PATSYM_DIAG2, 32}, {PATSYM_HORIZ, 16},
               {PATSYM_VERT, 16},   {PATSYM_DENSE4, 32}, {PATSYM_HATCH, 28}, {PATSYM_SOLID, 64}};
  for (const Case& c : cases) {
    Space ps(32, 32);
    GpiSetColor(ps, CLR_BLUE);
    GpiSetBackColor(ps, CLR_RED);
    ASSERT_TRUE(GpiSetPattern(ps, c.symbol));
    fillBox(ps, 0, 0, 31, 31);
    // Left alone (the default background mix): the background stays white.
    EXPECT_EQ(count(ps, 0x0000FF, 0, 0, 7, 7), c.lit) << c.symbol;
    EXPECT_EQ(count(ps, 0xFFFFFF, 0, 0, 7, 7), 64 - c.lit) << c.symbol;
    // Every 8 by 8 cell is the same.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(pixel(ps, x, y), pixel(ps, x % 8, y % 8)) << c.symbol;
    if (c.symbol == PATSYM_DIAG1) {
      // Lines rising to the right.
      for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 31; ++x)
          if (pixel(ps, x, y) == 0x0000FF) {
            ASSERT_EQ(pixel(ps, x + 1, y + 1), 0x0000FFu) << x << "," << y;
          }
    }
  }
  // The cell stays put when the box starts elsewhere.
  Space a(32, 32), b(32, 32);
  for (HPS ps : {a.hps, b.hps}) {
    GpiSetColor(ps, CLR_BLACK);
    GpiSetPattern(ps, PATSYM_DIAG1);
  }
  fillBox(a, 0, 0, 31, 31);
  fillBox(b, 3, 5, 20, 20);
  for (int y = 5; y <= 20; ++y)
    for (int x = 3; x <= 20; ++x) ASSERT_EQ(pixel(a, x, y), pixel(b, x, y));
  EXPECT_FALSE(GpiSetPattern(a, 20));
  EXPECT_TRUE(GpiSetPattern(a, PATSYM_BLANK));
}

TEST(Attributes, BackgroundMixOfPatterns) {
  Space ps(16, 16);
  GpiSetColor(ps, CLR_BLUE);
  GpiSetBackColor(ps, CLR_RED);
  GpiSetPattern(ps, PATSYM_DENSE4);
  EXPECT_EQ(GpiQueryBackMix(ps), BM_DEFAULT);
  ASSERT_TRUE(GpiSetBackMix(ps, BM_OVERPAINT));
  fillBox(ps, 0, 0, 7, 7);
  EXPECT_EQ(count(ps, 0x0000FF, 0, 0, 7, 7), 32);
  EXPECT_EQ(count(ps, 0xFF0000, 0, 0, 7, 7), 32);
  ASSERT_TRUE(GpiSetBackMix(ps, BM_LEAVEALONE));
  fillBox(ps, 8, 8, 15, 15);
  EXPECT_EQ(count(ps, 0x0000FF, 8, 8, 15, 15), 32);
  EXPECT_EQ(count(ps, 0xFFFFFF, 8, 8, 15, 15), 32);
  // An empty pattern over a left-alone background draws nothing; overpainted, the background.
  GpiSetPattern(ps, PATSYM_NOSHADE);
  fillBox(ps, 8, 0, 15, 7);
  EXPECT_EQ(count(ps, 0xFFFFFF, 8, 0, 15, 7), 64);
  GpiSetBackMix(ps, BM_OVERPAINT);
  fillBox(ps, 8, 0, 15, 7);
  EXPECT_EQ(count(ps, 0xFF0000, 8, 0, 15, 7), 64);
  EXPECT_FALSE(GpiSetBackMix(ps, 4));
}

TEST(Attributes, SolidPatternFillsWithTheColour) {
  for (LONG sym : {PATSYM_DEFAULT, PATSYM_SOLID}) {
    Space ps(8, 8);
    GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(ps, 0x0000A0);
    GpiSetBackColor(ps, 0x00FF00);
    GpiSetPattern(ps, sym);
    fillBox(ps, 0, 0, 7, 7);
    EXPECT_EQ(count(ps, 0x0000A0, 0, 0, 7, 7), 64);
  }
}

TEST(Attributes, BitmapAsAreaPattern) {
  Space ps(12, 12);
  // A 3 by 2 bitmap, rows from the top.
  const ULONG px[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFFFFFF, 0xFF808080};
  HBITMAP bm = pmCreateBitmap(3, 2, px);
  ASSERT_NE(bm, 0u);
  EXPECT_FALSE(GpiSetPatternSet(ps, 5));  // no such id yet
  ASSERT_TRUE(GpiSetBitmapId(ps, bm, 5));
  EXPECT_FALSE(GpiSetBitmapId(ps, bm, 5));  // taken
  ASSERT_TRUE(GpiSetPatternSet(ps, 5));
  EXPECT_EQ(GpiQueryPatternSet(ps), 5);
  fillBox(ps, 0, 0, 11, 11);
  // The bitmap's bottom-left pixel lies on device (0, 0) and the tile repeats.
  EXPECT_EQ(pixel(ps, 0, 0), 0x000000u);
  EXPECT_EQ(pixel(ps, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(ps, 2, 1), 0x0000FFu);
  EXPECT_EQ(pixel(ps, 0, 1), 0xFF0000u);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(pixel(ps, x, y), pixel(ps, x % 3, y % 2));
  // Deleting the id returns to the pattern symbols.
  ASSERT_TRUE(GpiDeleteSetId(ps, 5));
  EXPECT_EQ(GpiQueryPatternSet(ps), LCID_DEFAULT);
  EXPECT_FALSE(GpiDeleteSetId(ps, 5));
  ASSERT_TRUE(GpiDeleteBitmap(bm));
  EXPECT_FALSE(GpiDeleteBitmap(bm));
  EXPECT_FALSE(GpiSetBitmapId(ps, bm, 6));
}
