// Text: boxes and positions agree with what is drawn; character box, angle and shear;
// fonts by family and weight; the font list.
#include <cmath>
#include <string>

#include "pm_test.h"

using namespace pmtest;

namespace {

SIZEF box(double cx, double cy) { return SIZEF{(FIXED)std::lround(cx * 65536), (FIXED)std::lround(cy * 65536)}; }

struct TextBox {
  POINTL p[TXTBOX_COUNT];
};

TextBox query(HPS ps, const std::string& s) {
  TextBox b{};
  EXPECT_TRUE(GpiQueryTextBox(ps, (LONG)s.size(), s.data(), TXTBOX_COUNT, b.p));
  return b;
}

}  // namespace

TEST(Text, TextBoxEnclosesWhatIsDrawn) {
  for (double size : {12.0, 20.0, 37.5}) {
    Space ps(400, 100);
    SIZEF b = box(size, size);
    ASSERT_TRUE(GpiSetCharBox(ps, &b));
    const std::string s = "HgHjHqH";
    TextBox t = query(ps, s);
    // Upright text: left side on the start, baseline at 0, concatenation point at the end.
    EXPECT_EQ(t.p[TXTBOX_TOPLEFT].x, 0);
    EXPECT_EQ(t.p[TXTBOX_BOTTOMLEFT].x, 0);
    EXPECT_GT(t.p[TXTBOX_TOPLEFT].y, 0);
    EXPECT_LT(t.p[TXTBOX_BOTTOMLEFT].y, 0);
    EXPECT_EQ(t.p[TXTBOX_TOPRIGHT].x, t.p[TXTBOX_CONCAT].x);
    EXPECT_EQ(t.p[TXTBOX_BOTTOMRIGHT].y, t.p[TXTBOX_BOTTOMLEFT].y);
    EXPECT_EQ(t.p[TXTBOX_CONCAT].y, 0);

    GpiSetColor(ps, CLR_BLACK);
    POINTL at{10, 40};
    ASSERT_EQ(GpiCharStringAt(ps, &at, (LONG)s.size(), s.data()), GPI_OK);
    RECTL ink;
    ASSERT_TRUE(extent(ps, 0xFFFFFF, &ink));
    EXPECT_GE(ink.xLeft, at.x + t.p[TXTBOX_BOTTOMLEFT].x - 1) << size;
    EXPECT_LE(ink.xRight, at.x + t.p[TXTBOX_BOTTOMRIGHT].x + 1) << size;
    EXPECT_GE(ink.yBottom, at.y + t.p[TXTBOX_BOTTOMLEFT].y - 1) << size;
    EXPECT_LE(ink.yTop, at.y + t.p[TXTBOX_TOPLEFT].y + 1) << size;
    // The ink fills the box's width and reaches well below the baseline (g, j, q).
    EXPECT_GE(ink.xRight - ink.xLeft + 1, 0.9 * t.p[TXTBOX_CONCAT].x) << size;
    EXPECT_LT(ink.yBottom, at.y - size / 8) << size;
    // The current position moved to the concatenation point.
    POINTL cur;
    GpiQueryCurrentPosition(ps, &cur);
    EXPECT_EQ(cur.x, at.x + t.p[TXTBOX_CONCAT].x);
    EXPECT_EQ(cur.y, at.y);
  }
}

TEST(Text, CharacterPositionsMatchTheDrawnPrefixes) {
  const std::string s = "Wide iii MMM";
  Space probe(10, 10);
  SIZEF b = box(18, 18);
  GpiSetCharBox(probe, &b);
  std::vector<POINTL> pos(s.size() + 1);
  POINTL start{5, 20};
  ASSERT_TRUE(GpiQueryCharStringPosAt(probe, &start, 0, (LONG)s.size(), s.data(), nullptr, pos.data()));
  EXPECT_EQ(pos.front().x, 5);
  TextBox t = query(probe, s);
  EXPECT_EQ(pos.back().x, 5 + t.p[TXTBOX_CONCAT].x);
  for (size_t i = 1; i < pos.size(); ++i) {
    EXPECT_GT(pos[i].x, pos[i - 1].x);
    EXPECT_EQ(pos[i].y, 20);
  }
  // GpiQueryCharStringPos starts at the current position.
  GpiMove(probe, &start);
  std::vector<POINTL> same(s.size() + 1);
  ASSERT_TRUE(GpiQueryCharStringPos(probe, 0, (LONG)s.size(), s.data(), nullptr, same.data()));
  EXPECT_EQ(same.back().x, pos.back().x);
  // The ink of each prefix ends before the next character starts.
  for (size_t k = 1; k <= s.size(); ++k) {
    if (s[k - 1] == ' ') continue;
    Space ps(300, 50);
    GpiSetCharBox(ps, &b);
    GpiSetColor(ps, CLR_BLACK);
    GpiCharStringAt(ps, &start, (LONG)k, s.data());
    RECTL ink;
    ASSERT_TRUE(extent(ps, 0xFFFFFF, &ink));
    EXPECT_LE(ink.xRight, pos[k].x + 1) << k;
    EXPECT_GE(ink.xRight, pos[k - 1].x) << k;
  }
  // Given increments replace the font's advances.
  LONG inc[3] = {10, 20, 30};
  std::vector<POINTL> v(4);
  ASSERT_TRUE(GpiQueryCharStringPosAt(probe, &start, CHS_VECTOR, 3, "abc", inc, v.data()));
  EXPECT_EQ(v[1].x, 15);
  EXPECT_EQ(v[2].x, 35);
  EXPECT_EQ(v[3].x, 65);
  EXPECT_FALSE(GpiQueryCharStringPosAt(probe, &start, CHS_VECTOR, 3, "abc", nullptr, v.data()));
}

TEST(Text, CharBoxScalesLinearly) {
  Space ps(10, 10);
  const std::string s = "Scaling text";
  SIZEF b = box(10, 10);
  GpiSetCharBox(ps, &b);
  TextBox small = query(ps, s);
  b = box(40, 20);  // four times as wide, twice as high
  GpiSetCharBox(ps, &b);
  SIZEF q;
  ASSERT_TRUE(GpiQueryCharBox(ps, &q));
  EXPECT_EQ(q.cx, 40 * 65536);
  TextBox big = query(ps, s);
  EXPECT_NEAR(big.p[TXTBOX_CONCAT].x, 4.0 * small.p[TXTBOX_CONCAT].x, 2);
  EXPECT_NEAR(big.p[TXTBOX_TOPLEFT].y, 2.0 * small.p[TXTBOX_TOPLEFT].y, 1);
  EXPECT_NEAR(big.p[TXTBOX_BOTTOMLEFT].y, 2.0 * small.p[TXTBOX_BOTTOMLEFT].y, 1);
  // The text element's fitting loop converges on such a font within a few passes.
  LONG w = 300, h = 60, n = (LONG)s.size();
  SIZEF fit{w * 65536 / n, h * 65536};
  int passes = 0;
  for (;; ++passes) {
    ASSERT_LT(passes, 20);
    GpiSetCharBox(ps, &fit);
    TextBox t = query(ps, s);
    LONG x1 = std::min(t.p[0].x, t.p[1].x), x2 = std::max(t.p[2].x, t.p[3].x);
    LONG y1 = std::min(t.p[1].y, t.p[3].y), y2 = std::max(t.p[0].y, t.p[2].y);
    LONG ew = w - (x2 - x1 + 1), eh = h - (y2 - y1 + 1);
    fit.cx += ew * 65536 / n;
    fit.cy += eh * 65536;
    if (std::abs(ew) <= 4) break;
  }
  EXPECT_LE(passes, 6);
}

TEST(Text, AngleAndShearTurnTheBox) {
  Space ps(10, 10);
  SIZEF b = box(20, 20);
  GpiSetCharBox(ps, &b);
  const std::string s = "Turn";
  TextBox up = query(ps, s);
  LONG w = up.p[TXTBOX_CONCAT].x, asc = up.p[TXTBOX_TOPLEFT].y;

  // Baseline straight up: the string advances along y, its top points to -x.
  GRADIENTL g{0, 5};
  ASSERT_TRUE(GpiSetCharAngle(ps, &g));
  TextBox turned = query(ps, s);
  EXPECT_NEAR(turned.p[TXTBOX_CONCAT].x, 0, 1);
  EXPECT_NEAR(turned.p[TXTBOX_CONCAT].y, w, 1);
  EXPECT_NEAR(turned.p[TXTBOX_TOPLEFT].x, -asc, 1);
  g = GRADIENTL{1, 0};
  GpiSetCharAngle(ps, &g);

  // Shear (1, 1): upright strokes lean right by 45 degrees.
  POINTL sh{1, 1};
  ASSERT_TRUE(GpiSetCharShear(ps, &sh));
  TextBox leaning = query(ps, s);
  EXPECT_NEAR(leaning.p[TXTBOX_TOPLEFT].x, asc, 1);
  EXPECT_EQ(leaning.p[TXTBOX_TOPLEFT].y, asc);
  EXPECT_EQ(leaning.p[TXTBOX_CONCAT].x, w);

  // A negative height turns the characters upside down.
  sh = POINTL{0, 1};
  GpiSetCharShear(ps, &sh);
  b = box(20, -20);
  GpiSetCharBox(ps, &b);
  TextBox mirrored = query(ps, s);
  EXPECT_EQ(mirrored.p[TXTBOX_TOPLEFT].y, -asc);

  // Drawn turned text lies inside its (turned) box.
  Space d(100, 100);
  b = box(20, 20);
  GpiSetCharBox(d, &b);
  g = GRADIENTL{0, 1};
  GpiSetCharAngle(d, &g);
  GpiSetColor(d, CLR_BLACK);
  POINTL at{60, 10};
  GpiCharStringAt(d, &at, 4, "Turn");
  RECTL ink;
  ASSERT_TRUE(extent(d, 0xFFFFFF, &ink));
  EXPECT_GE(ink.xLeft, at.x - asc - 1);
  EXPECT_LE(ink.xRight, at.x - up.p[TXTBOX_BOTTOMLEFT].y + 1);
  EXPECT_GE(ink.yBottom, at.y - 1);
  EXPECT_LE(ink.yTop, at.y + w + 1);
  EXPECT_GT(ink.yTop - ink.yBottom, w * 3 / 4);
}

TEST(Text, FontsByFamilyAndWeight) {
  Space ps(300, 60);
  FATTRS fa{};
  fa.usRecordLength = sizeof fa;
  std::strcpy(fa.szFacename, "DejaVu Sans");
  EXPECT_EQ(GpiCreateLogFont(ps, nullptr, 1, &fa), FONT_MATCH);
  fa.fsSelection = FATTR_SEL_BOLD;
  EXPECT_EQ(GpiCreateLogFont(ps, nullptr, 2, &fa), FONT_MATCH);
  std::strcpy(fa.szFacename, "No Such Family");
  EXPECT_EQ(GpiCreateLogFont(ps, nullptr, 3, &fa), FONT_DEFAULT);
  EXPECT_EQ(GpiCreateLogFont(ps, nullptr, 0, &fa), GPI_ERROR);
  EXPECT_EQ(GpiCreateLogFont(ps, nullptr, 255, &fa), GPI_ERROR);
  EXPECT_FALSE(GpiSetCharSet(ps, 9));

  auto inkOf = [&](LONG lcid) {
    Space d(300, 60);
    FATTRS f{};
    std::strcpy(f.szFacename, "DejaVu Sans");
    f.fsSelection = lcid == 2 ? FATTR_SEL_BOLD : 0;
    GpiCreateLogFont(d, nullptr, lcid, &f);
    EXPECT_TRUE(GpiSetCharSet(d, lcid));
    SIZEF b = box(24, 24);
    GpiSetCharBox(d, &b);
    GpiSetColor(d, CLR_BLACK);
    POINTL at{5, 20};
    GpiCharStringAt(d, &at, 8, "Weighted");
    return count(d, 0, 0, 0, 299, 59);
  };
  int regular = inkOf(1), bold = inkOf(2);
  EXPECT_GT(bold, regular * 5 / 4);

  ASSERT_TRUE(GpiSetCharSet(ps, 2));
  FONTMETRICS fm;
  ASSERT_TRUE(GpiQueryFontMetrics(ps, sizeof fm, &fm));
  EXPECT_STREQ(fm.szFamilyname, "DejaVu Sans");
  EXPECT_EQ(fm.usWeightClass, 7);
  EXPECT_TRUE(fm.fsSelection & FM_SEL_BOLD);
  // Deleting the font in use returns to the default font.
  ASSERT_TRUE(GpiDeleteSetId(ps, 2));
  EXPECT_EQ(GpiQueryCharSet(ps), LCID_DEFAULT);
}

TEST(Text, QueryFontsListsOutlineFonts) {
  Space ps(4, 4);
  LONG want = 0;
  LONG total = GpiQueryFonts(ps, QF_PUBLIC, nullptr, &want, sizeof(FONTMETRICS), nullptr);
  EXPECT_EQ(want, 0);
  ASSERT_GT(total, 0);
  std::vector<FONTMETRICS> fms((size_t)total);
  LONG got = total;
  EXPECT_EQ(GpiQueryFonts(ps, QF_PUBLIC, nullptr, &got, sizeof(FONTMETRICS), fms.data()), 0);
  EXPECT_EQ(got, total);
  bool dejavu = false, dejavuBold = false;
  for (const FONTMETRICS& fm : fms) {
    EXPECT_TRUE(fm.fsDefn & FM_DEFN_OUTLINE);
    EXPECT_GT(fm.lMaxAscender, 0);
    EXPECT_LT(std::strlen(fm.szFamilyname), (size_t)FACESIZE);
    if (std::string(fm.szFamilyname) == "DejaVu Sans") {
      dejavu = true;
      dejavuBold = dejavuBold || fm.usWeightClass == 7;
    }
  }
  EXPECT_TRUE(dejavu);
  EXPECT_TRUE(dejavuBold);
  // The family name is the first 32 bytes of each 228-byte record.
  const char* raw = reinterpret_cast<const char*>(fms.data());
  EXPECT_STREQ(raw + 228, fms[1].szFamilyname);

  // One family only; fewer records than there are fonts.
  LONG one = 1;
  FONTMETRICS first;
  LONG rest = GpiQueryFonts(ps, QF_PUBLIC, "DejaVu Sans", &one, sizeof first, &first);
  EXPECT_EQ(one, 1);
  EXPECT_GE(rest, 1);
  EXPECT_STREQ(first.szFamilyname, "DejaVu Sans");
  // Private fonts: none.
  LONG none = 0;
  EXPECT_EQ(GpiQueryFonts(ps, QF_PRIVATE, nullptr, &none, sizeof first, nullptr), 0);
  EXPECT_EQ(GpiQueryFonts(ps, QF_PUBLIC, nullptr, nullptr, sizeof first, nullptr), GPI_ALTERROR);
}

TEST(Text, CodePage866TextAndPaths) {
  Space ps(300, 60);
  SIZEF b = box(24, 24);
  GpiSetCharBox(ps, &b);
  GpiSetColor(ps, CLR_BLACK);
  // "Привет" in code page 866 draws real glyphs, not the missing-glyph box.
  const char cyr[] = "\x8f\xe0\xa8\xa2\xa5\xe2";
  POINTL at{5, 20};
  GpiCharStringAt(ps, &at, 6, cyr);
  int ink = count(ps, 0, 0, 0, 299, 59);
  EXPECT_GT(ink, 100);
  Space q(300, 60);
  GpiSetCharBox(q, &b);
  GpiSetColor(q, CLR_BLACK);
  GpiCharStringAt(q, &at, 6, "\x01\x02\x03\x04\x05\x06");
  EXPECT_NE(count(q, 0, 0, 0, 299, 59), ink);

  // Characters in a path become part of it: filled with a pattern.
  Space p(300, 60);
  GpiSetCharBox(p, &b);
  GpiSetColor(p, CLR_BLUE);
  GpiSetPattern(p, PATSYM_DENSE4);
  ASSERT_TRUE(GpiBeginPath(p, 1));
  GpiCharStringAt(p, &at, 6, "Filled");
  ASSERT_TRUE(GpiEndPath(p));
  EXPECT_EQ(count(p, 0x0000FF, 0, 0, 299, 59), 0);
  ASSERT_EQ(GpiFillPath(p, 1, FPATH_WINDING), GPI_OK);
  int blue = count(p, 0x0000FF, 0, 0, 299, 59);
  EXPECT_GT(blue, 50);

  // An empty string draws nothing and stays put.
  Space e(20, 20);
  POINTL o{3, 3};
  EXPECT_EQ(GpiCharStringAt(e, &o, 0, ""), GPI_OK);
  POINTL cur;
  GpiQueryCurrentPosition(e, &cur);
  EXPECT_EQ(cur.x, 3);
  EXPECT_EQ(count(e, 0xFFFFFF, 0, 0, 19, 19), 400);
  EXPECT_EQ(GpiCharString(e, -1, "x"), GPI_ERROR);
  EXPECT_EQ(GpiCharString(e, 3, nullptr), GPI_ERROR);

  // A zero character box draws nothing (and does not break the space).
  SIZEF zero{0, 0};
  GpiSetCharBox(e, &zero);
  EXPECT_EQ(GpiCharStringAt(e, &o, 3, "abc"), GPI_OK);
  RECTL r{0, 0, 2, 2};
  EXPECT_TRUE(WinFillRect(e, &r, CLR_BLACK));
  EXPECT_EQ(pixel(e, 1, 1), 0u);
}

TEST(Text, OverpaintedBackgroundFillsTheCharacterCells) {
  Space ps(200, 40);
  SIZEF b = box(20, 20);
  GpiSetCharBox(ps, &b);
  GpiSetColor(ps, CLR_BLACK);
  GpiSetBackColor(ps, CLR_YELLOW);
  GpiSetBackMix(ps, BM_OVERPAINT);
  POINTL at{10, 15};
  GpiCharStringAt(ps, &at, 3, "a b");
  TextBox t = query(ps, "a b");
  int yellow = count(ps, 0xFFFF00, 0, 0, 199, 39);
  int area = (t.p[TXTBOX_CONCAT].x) * (t.p[TXTBOX_TOPLEFT].y - t.p[TXTBOX_BOTTOMLEFT].y);
  EXPECT_GT(yellow, area * 6 / 10);
  EXPECT_LE(yellow, area + 2 * (t.p[TXTBOX_CONCAT].x + t.p[TXTBOX_TOPLEFT].y - t.p[TXTBOX_BOTTOMLEFT].y) + 4);
}
