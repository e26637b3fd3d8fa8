// The stack of saved attribute states of a presentation space.
#include "pm_test.h"

using namespace pmtest;

namespace {

// Every attribute the stack keeps, as one comparable record.
struct Attrs {
  LONG color, backColor, mix, backMix, lineType, width, end, join, pattern, patternSet, marker, charSet;
  ARCPARAMS arc;
  POINTL cur;
  SIZEF box;
  GRADIENTL angle;
  POINTL shear;
  MATRIXLF view;
  RECTL limits;
  LONG rgbOf5;

  static Attrs of(HPS ps) {
    Attrs a{};
    a.color = GpiQueryColor(ps);
    a.backColor = GpiQueryBackColor(ps);
    a.mix = GpiQueryMix(ps);
    a.backMix = GpiQueryBackMix(ps);
    a.lineType = GpiQueryLineType(ps);
    a.width = GpiQueryLineWidthGeom(ps);
    a.end = GpiQueryLineEnd(ps);
    a.join = GpiQueryLineJoin(ps);
    a.pattern = GpiQueryPattern(ps);
    a.patternSet = GpiQueryPatternSet(ps);
    a.marker = GpiQueryMarker(ps);
    a.charSet = GpiQueryCharSet(ps);
    GpiQueryArcParams(ps, &a.arc);
    GpiQueryCurrentPosition(ps, &a.cur);
    GpiQueryCharBox(ps, &a.box);
    GpiQueryCharAngle(ps, &a.angle);
    GpiQueryCharShear(ps, &a.shear);
    GpiQueryDefaultViewMatrix(ps, 9, &a.view);
    GpiQueryViewingLimits(ps, &a.limits);
    a.rgbOf5 = GpiQueryRGBColor(ps, 0, 5);
    return a;
  }
  bool operator==(const Attrs& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

// Changes every attribute the stack keeps, differently for each k.
void changeAll(HPS ps, LONG k) {
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  GpiSetColor(ps, 0x010203 * k);
  GpiSetBackColor(ps, 0x030201 * k);
  GpiSetMix(ps, FM_XOR);
  GpiSetBackMix(ps, BM_OVERPAINT);
  GpiSetLineType(ps, LINETYPE_DOT + k % 6);
  GpiSetLineWidthGeom(ps, 3 + k);
  GpiSetLineEnd(ps, LINEEND_ROUND);
  GpiSetLineJoin(ps, LINEJOIN_MITRE);
  GpiSetPattern(ps, PATSYM_DIAG1 + k % 3);
  GpiSetMarker(ps, MARKSYM_DIAMOND);
  ARCPARAMS arc{2 * k, 3 * k, 1, 0};
  GpiSetArcParams(ps, &arc);
  POINTL at{7 * k, 9 * k};
  GpiMove(ps, &at);
  SIZEF box{(k + 20) * 65536, (k + 30) * 65536};
  GpiSetCharBox(ps, &box);
  GRADIENTL angle{1, k};
  GpiSetCharAngle(ps, &angle);
  POINTL shear{k, 1};
  GpiSetCharShear(ps, &shear);
  MATRIXLF view{65536 * 2, 0, 0, 0, 65536 * 2, 0, k, k, 1};
  GpiSetDefaultViewMatrix(ps, 9, &view, TRANSFORM_REPLACE);
  RECTL limits{k, k, 10 * k, 10 * k};
  GpiSetViewingLimits(ps, &limits);
}

}  // namespace

TEST(SavedStates, EveryAttributeComesBackAndIdsCountTheDepth) {
  Space ps(40, 40);
  const Attrs fresh = Attrs::of(ps);
  ASSERT_EQ(GpiSavePS(ps), 1);
  changeAll(ps, 1);
  const Attrs first = Attrs::of(ps);
  ASSERT_FALSE(first == fresh);
  ASSERT_EQ(GpiSavePS(ps), 2);
  changeAll(ps, 2);
  ASSERT_EQ(GpiSavePS(ps), 3);
  changeAll(ps, 3);
  // -1 is the latest; the state of id 2 is what held when it was saved.
  ASSERT_TRUE(GpiRestorePS(ps, -1));
  EXPECT_FALSE(Attrs::of(ps) == first);
  ASSERT_TRUE(GpiRestorePS(ps, 2));
  EXPECT_TRUE(Attrs::of(ps) == first);
  // Id 2 and everything above it left the stack: the next save is 2 again.
  EXPECT_FALSE(GpiRestorePS(ps, 2));
  EXPECT_EQ(GpiSavePS(ps), 2);
  // Restoring an older id drops the later ones too.
  ASSERT_TRUE(GpiRestorePS(ps, 1));
  EXPECT_TRUE(Attrs::of(ps) == fresh);
  EXPECT_FALSE(GpiRestorePS(ps, -1));
}

TEST(SavedStates, RefusalsChangeNothing) {
  Space ps(20, 20);
  EXPECT_EQ(GpiSavePS(0), GPI_ERROR);
  EXPECT_FALSE(GpiRestorePS(0, -1));
  ASSERT_EQ(GpiSavePS(ps), 1);
  changeAll(ps, 4);
  const Attrs now = Attrs::of(ps);
  for (LONG id : {0L, 2L, -2L, 99L}) {
    EXPECT_FALSE(GpiRestorePS(ps, id)) << id;
    EXPECT_TRUE(Attrs::of(ps) == now) << id;
  }
  // Not inside a path: the path is no state, and a restore would cut it.
  ASSERT_TRUE(GpiBeginPath(ps, 1));
  EXPECT_EQ(GpiSavePS(ps), GPI_ERROR);
  EXPECT_FALSE(GpiRestorePS(ps, -1));
  ASSERT_TRUE(GpiEndPath(ps));
  EXPECT_TRUE(GpiRestorePS(ps, -1));
}

TEST(SavedStates, DeletedSetsRestoreAsTheDefault) {
  Space ps(20, 20);
  const ULONG argb[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
  HBITMAP bm = pmCreateBitmap(2, 2, argb);
  ASSERT_TRUE(GpiSetBitmapId(ps, bm, 5));
  ASSERT_TRUE(GpiSetPatternSet(ps, 5));
  ASSERT_EQ(GpiSavePS(ps), 1);
  ASSERT_TRUE(GpiDeleteSetId(ps, 5));
  ASSERT_TRUE(GpiRestorePS(ps, 1));
  EXPECT_EQ(GpiQueryPatternSet(ps), LCID_DEFAULT);
  // A set that is still there comes back.
  ASSERT_TRUE(GpiSetBitmapId(ps, bm, 5));
  ASSERT_TRUE(GpiSetPatternSet(ps, 5));
  ASSERT_EQ(GpiSavePS(ps), 1);
  ASSERT_TRUE(GpiSetPatternSet(ps, LCID_DEFAULT));
  ASSERT_TRUE(GpiRestorePS(ps, -1));
  EXPECT_EQ(GpiQueryPatternSet(ps), 5);
  GpiDeleteSetId(ps, 5);
  GpiDeleteBitmap(bm);
}

TEST(SavedStates, DrawingAfterARestoreUsesTheRestoredView) {
  // The view and limits come back into the drawing, not only into the queries.
  Space a(30, 30), b(30, 30);
  auto box = [](HPS ps) {
    POINTL p{2, 2}, q{5, 5};
    GpiMove(ps, &p);
    GpiBox(ps, DRO_FILL, &q, 0, 0);
  };
  ASSERT_EQ(GpiSavePS(a), 1);
  changeAll(a, 2);
  ASSERT_TRUE(GpiRestorePS(a, 1));
  box(a);
  box(b);
  EXPECT_EQ(pixels(a), pixels(b));
}
