// Figures, paths and areas: which pixels they light.
#include <cmath>
#include <set>
#include <vector>

#include "pm_test.h"

using namespace pmtest;

namespace {
void move(HPS ps, LONG x, LONG y) {
  POINTL p{x, y};
  GpiMove(ps, &p);
}
}  // namespace

TEST(Figures, LinesIncludeBothEndsAndMoveTheCurrentPosition) {
  Space ps(40, 40);
  GpiSetColor(ps, CLR_BLACK);
  move(ps, 5, 5);
  POINTL p{15, 5};
  ASSERT_EQ(GpiLine(ps, &p), GPI_OK);
  EXPECT_EQ(count(ps, 0, 0, 0, 39, 39), 11);
  EXPECT_EQ(count(ps, 0, 5, 5, 15, 5), 11);
  POINTL cur;
  GpiQueryCurrentPosition(ps, &cur);
  EXPECT_EQ(cur.x, 15);
  // A diagonal lights one pixel per column.
  move(ps, 0, 10);
  p = POINTL{20, 30};
  GpiLine(ps, &p);
  for (int x = 0; x <= 20; ++x) EXPECT_EQ(pixel(ps, x, 10 + x), 0u) << x;
  EXPECT_EQ(count(ps, 0, 0, 10, 39, 39), 21);
  // A polyline goes on from the current position.
  POINTL poly[3] = {{30, 30}, {30, 35}, {35, 35}};
  ASSERT_EQ(GpiPolyLine(ps, 3, poly), GPI_OK);
  EXPECT_EQ(pixel(ps, 25, 30), 0u);
  EXPECT_EQ(pixel(ps, 30, 33), 0u);
  EXPECT_EQ(pixel(ps, 35, 35), 0u);
  EXPECT_EQ(GpiPolyLine(ps, -1, poly), GPI_ERROR);
  EXPECT_EQ(GpiLine(ps, nullptr), GPI_ERROR);
}

TEST(Figures, BoxOutlineAndFillCoverBothCorners) {
  Space ps(30, 30);
  GpiSetColor(ps, CLR_BLACK);
  move(ps, 12, 14);
  POINTL p{3, 4};  // corners in either order
  ASSERT_EQ(GpiBox(ps, DRO_OUTLINE, &p, 0, 0), GPI_OK);
  EXPECT_EQ(count(ps, 0, 0, 0, 29, 29), 2 * 10 + 2 * 9);
  EXPECT_EQ(pixel(ps, 3, 4), 0u);
  EXPECT_EQ(pixel(ps, 12, 14), 0u);
  EXPECT_EQ(pixel(ps, 7, 9), 0xFFFFFFu);
  // The current position stays at the first corner.
  POINTL cur;
  GpiQueryCurrentPosition(ps, &cur);
  EXPECT_EQ(cur.x, 12);

  Space fill(30, 30);
  GpiSetColor(fill, CLR_BLUE);
  move(fill, 3, 4);
  p = POINTL{12, 14};
  ASSERT_EQ(GpiBox(fill, DRO_FILL, &p, 0, 0), GPI_OK);
  EXPECT_EQ(count(fill, 0x0000FF, 0, 0, 29, 29), 10 * 11);
  EXPECT_EQ(count(fill, 0x0000FF, 3, 4, 12, 14), 10 * 11);

  // Outline and fill in RGB colours: a 16 by 16 cell as the colour palette paints it.
  Space cell(30, 30);
  GpiCreateLogColorTable(cell, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  GpiSetColor(cell, 0x123456);
  move(cell, 4, 4);
  p = POINTL{19, 19};
  GpiBox(cell, DRO_OUTLINEFILL, &p, 0, 0);
  EXPECT_EQ(count(cell, 0x123456, 0, 0, 29, 29), 256);

  EXPECT_EQ(GpiBox(cell, 0, &p, 0, 0), GPI_ERROR);
  EXPECT_EQ(GpiBox(cell, 4, &p, 0, 0), GPI_ERROR);
}

TEST(Figures, RoundedBoxCutsItsCorners) {
  Space ps(40, 40);
  GpiSetColor(ps, CLR_BLACK);
  move(ps, 5, 5);
  POINTL p{34, 34};
  ASSERT_EQ(GpiBox(ps, DRO_OUTLINEFILL, &p, 12, 12), GPI_OK);
  EXPECT_EQ(pixel(ps, 5, 5), 0xFFFFFFu);
  EXPECT_EQ(pixel(ps, 34, 34), 0xFFFFFFu);
  EXPECT_EQ(pixel(ps, 20, 5), 0u);
  EXPECT_EQ(pixel(ps, 5, 20), 0u);
  EXPECT_EQ(pixel(ps, 20, 20), 0u);
  // Symmetric in x and y.
  for (int y = 5; y <= 34; ++y)
    for (int x = 5; x <= 34; ++x) ASSERT_EQ(pixel(ps, x, y), pixel(ps, 39 - x, y)) << x << "," << y;
}

TEST(Figures, LineTypesOfTheEditPaletteAreVisible) {
  // Solid (7) lights every pixel, dash-dot (3) a repeating dash and dot, alternate (8)
  // every other pixel.
  struct Case {
    LONG type;
    int lit;  // of 41 pixels
  } cases[] = {{LINETYPE_SOLID, 41}, {LINETYPE_DEFAULT, 41}, {LINETYPE_DASHDOT, 0}, {LINETYPE_ALTERNATE, 21}};
  for (const Case& c : cases) {
    Space ps(50, 5);
    ASSERT_TRUE(GpiSetLineType(ps, c.type));
    GpiSetColor(ps, CLR_BLACK);
    move(ps, 0, 2);
    POINTL p{40, 2};
    GpiLine(ps, &p);
    int lit = count(ps, 0, 0, 2, 40, 2);
    EXPECT_EQ(count(ps, 0, 0, 0, 49, 4), lit) << c.type;  // nothing off the line
    if (c.type == LINETYPE_DASHDOT) {
      // Dash of 6, gap 2, dot 1, gap 2: period 11.
      std::string seen;
      for (int x = 0; x < 22; ++x) seen += pixel(ps, x, 2) == 0 ? '#' : '.';
      EXPECT_EQ(seen, "######..#..######..#..");
    } else {
      EXPECT_EQ(lit, c.lit) << c.type;
    }
  }
  Space ps(4, 4);
  EXPECT_FALSE(GpiSetLineType(ps, 9));
}

TEST(Figures, PointArcPassesThroughItsThreePoints) {
  Space ps(100, 100);
  GpiSetColor(ps, CLR_BLACK);
  // Both arc parameter settings the arcs use give the circle through the points.
  const ARCPARAMS params[] = {{1, 1, 0, 0}, {0, 0, 1, 1}};
  for (const ARCPARAMS& ap : params) {
    Space s(100, 100);
    GpiSetColor(s, CLR_BLACK);
    GpiSetArcParams(s, &ap);
    move(s, 10, 50);
    POINTL arc[2] = {{50, 90}, {90, 50}};
    ASSERT_EQ(GpiPointArc(s, arc), GPI_OK);
    EXPECT_EQ(pixel(s, 10, 50), 0u);
    EXPECT_EQ(pixel(s, 50, 90), 0u);
    EXPECT_EQ(pixel(s, 90, 50), 0u);
    // The upper half of the circle of radius 40 about (50, 50), nothing below.
    int off = 0, below = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        if (pixel(s, x, y) != 0) continue;
        if (std::fabs(std::hypot(x - 50, y - 50) - 40) > 1.0) ++off;
        if (y < 49) ++below;
      }
    EXPECT_EQ(off, 0);
    EXPECT_EQ(below, 0);
    POINTL cur;
    GpiQueryCurrentPosition(s, &cur);
    EXPECT_EQ(cur.x, 90);
  }
  // Clockwise the other way round: from (90, 50) through (50, 10) to (10, 50) is the lower half.
  move(ps, 90, 50);
  POINTL arc[2] = {{50, 10}, {10, 50}};
  GpiPointArc(ps, arc);
  EXPECT_EQ(pixel(ps, 50, 10), 0u);
  EXPECT_EQ(count(ps, 0, 0, 52, 99, 99), 0);
  // Collinear points give the straight lines.
  Space line(100, 10);
  GpiSetColor(line, CLR_BLACK);
  move(line, 0, 5);
  POINTL straight[2] = {{40, 5}, {80, 5}};
  GpiPointArc(line, straight);
  EXPECT_EQ(count(line, 0, 0, 0, 99, 9), 81);
}

TEST(Figures, FilletStartsAtTheCurrentPositionAndEndsAtTheLastPoint) {
  Space ps(120, 120);
  GpiSetColor(ps, CLR_BLACK);
  move(ps, 10, 10);
  POINTL ctl[3] = {{10, 110}, {110, 110}, {110, 10}};
  ASSERT_EQ(GpiPolyFillet(ps, 3, ctl), GPI_OK);
  EXPECT_EQ(pixel(ps, 10, 10), 0u);
  EXPECT_EQ(pixel(ps, 110, 10), 0u);
  // The curve is the quadratic B-spline of the control polygon: (10,10)-(10,110)-(60,110)
  // and (60,110)-(110,110)-(110,10). Every lit pixel lies on it and it is drawn without gaps.
  std::vector<std::pair<double, double>> curve;
  auto quad = [&](double x0, double y0, double cx, double cy, double x1, double y1) {
    for (int i = 0; i <= 400; ++i) {
      double t = i / 400.0, u = 1 - t;
      curve.push_back({u * u * x0 + 2 * u * t * cx + t * t * x1, u * u * y0 + 2 * u * t * cy + t * t * y1});
    }
  };
  quad(10, 10, 10, 110, 60, 110);
  quad(60, 110, 110, 110, 110, 10);
  auto near = [&](double x, double y) {
    double best = 1e9;
    for (auto& c : curve) best = std::min(best, std::hypot(c.first - x, c.second - y));
    return best;
  };
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      if (pixel(ps, x, y) == 0) {
        EXPECT_LE(near(x, y), 1.0) << x << "," << y;
      }
    }
  for (size_t i = 0; i < curve.size(); i += 10) {
    int lit = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        lit += pixel(ps, (int)std::lround(curve[i].first) + dx, (int)std::lround(curve[i].second) + dy) == 0;
    EXPECT_GT(lit, 0) << curve[i].first << "," << curve[i].second;
  }
  EXPECT_EQ(pixel(ps, 60, 110), 0u);
  EXPECT_EQ(pixel(ps, 10, 110), 0xFFFFFFu);
  EXPECT_EQ(pixel(ps, 110, 110), 0xFFFFFFu);
  POINTL cur;
  GpiQueryCurrentPosition(ps, &cur);
  EXPECT_EQ(cur.x, 110);
  EXPECT_EQ(cur.y, 10);

  // With one point it is a straight line.
  Space one(30, 5);
  GpiSetColor(one, CLR_BLACK);
  move(one, 0, 2);
  POINTL end{20, 2};
  GpiPolyFillet(one, 1, &end);
  EXPECT_EQ(count(one, 0, 0, 0, 29, 4), 21);
}

TEST(Figures, MarkersKeepTheirPixelSizeUnderAnyView) {
  for (FIXED scale : {65536, 4 * 65536, 65536 / 4}) {
    Space ps(40, 40);
    MATRIXLF v{scale, 0, 0, 0, scale, 0, 0, 0, 1};
    GpiSetDefaultViewMatrix(ps, 9, &v, TRANSFORM_REPLACE);
    GpiSetColor(ps, CLR_BLACK);
    POINTL w{20, 20};
    GpiConvert(ps, CVTC_DEVICE, CVTC_WORLD, 1, &w);
    ASSERT_TRUE(GpiSetMarker(ps, MARKSYM_SOLIDSQUARE));
    ASSERT_EQ(GpiMarker(ps, &w), GPI_OK);
    RECTL e;
    ASSERT_TRUE(extent(ps, 0xFFFFFF, &e));
    EXPECT_EQ(e.xLeft, 17) << scale;
    EXPECT_EQ(e.xRight, 23) << scale;
    EXPECT_EQ(e.yBottom, 17) << scale;
    EXPECT_EQ(e.yTop, 23) << scale;
    EXPECT_EQ(count(ps, 0, 17, 17, 23, 23), 49);
  }
  Space ps(40, 40);
  GpiSetColor(ps, CLR_BLACK);
  POINTL pts[2] = {{10, 10}, {30, 30}};
  GpiSetLineType(ps, LINETYPE_ALTERNATE);  // markers are solid whatever the line type
  ASSERT_EQ(GpiPolyMarker(ps, 2, pts), GPI_OK);  // default: a cross
  EXPECT_EQ(count(ps, 0, 0, 0, 39, 39), 2 * 13);
  EXPECT_EQ(pixel(ps, 7, 7), 0u);
  EXPECT_EQ(pixel(ps, 33, 27), 0u);
  POINTL cur;
  GpiQueryCurrentPosition(ps, &cur);
  EXPECT_EQ(cur.x, 30);
}

TEST(Figures, PathsFillAlternateAndStrokeGeometric) {
  Space ps(60, 60);
  GpiSetColor(ps, CLR_BLACK);
  // A square with a square hole: alternate filling leaves the hole.
  ASSERT_TRUE(GpiBeginPath(ps, 1));
  move(ps, 10, 10);
  POINTL outer[3] = {{50, 10}, {50, 50}, {10, 50}};
  GpiPolyLine(ps, 3, outer);
  GpiCloseFigure(ps);
  move(ps, 20, 20);
  POINTL inner[3] = {{40, 20}, {40, 40}, {20, 40}};
  GpiPolyLine(ps, 3, inner);
  GpiCloseFigure(ps);
  ASSERT_TRUE(GpiEndPath(ps));
  EXPECT_EQ(count(ps, 0, 0, 0, 59, 59), 0);  // nothing drawn while building
  ASSERT_EQ(GpiFillPath(ps, 1, FPATH_ALTERNATE), GPI_OK);
  EXPECT_EQ(pixel(ps, 15, 15), 0u);
  EXPECT_EQ(pixel(ps, 30, 30), 0xFFFFFFu);
  EXPECT_EQ(pixel(ps, 5, 5), 0xFFFFFFu);
  // The path is used up.
  EXPECT_EQ(GpiFillPath(ps, 1, FPATH_ALTERNATE), GPI_ERROR);

  // The same with winding filling fills the hole.
  Space w(60, 60);
  GpiSetColor(w, CLR_BLACK);
  GpiBeginPath(w, 1);
  move(w, 10, 10);
  GpiPolyLine(w, 3, outer);
  GpiCloseFigure(w);
  move(w, 20, 20);
  GpiPolyLine(w, 3, inner);
  GpiCloseFigure(w);
  GpiEndPath(w);
  GpiFillPath(w, 1, FPATH_WINDING);
  EXPECT_EQ(pixel(w, 30, 30), 0u);

  // Stroking uses the geometric width in world units, scaled by the view.
  Space s(60, 60);
  MATRIXLF v{2 * 65536, 0, 0, 0, 2 * 65536, 0, 0, 0, 1};
  GpiSetDefaultViewMatrix(s, 9, &v, TRANSFORM_REPLACE);
  GpiSetColor(s, CLR_BLACK);
  ASSERT_TRUE(GpiSetLineWidthGeom(s, 5));  // 10 pixels
  ASSERT_TRUE(GpiSetLineEnd(s, LINEEND_FLAT));
  GpiBeginPath(s, 1);
  move(s, 5, 15);
  POINTL e{25, 15};
  GpiLine(s, &e);
  GpiEndPath(s);
  ASSERT_EQ(GpiStrokePath(s, 1, 0), GPI_OK);
  RECTL ext{};
  ASSERT_TRUE(extent(s, 0xFFFFFF, &ext));
  EXPECT_EQ(ext.yTop - ext.yBottom + 1, 10);
  EXPECT_EQ(ext.xRight - ext.xLeft + 1, 40);

  // Misuse fails cleanly.
  EXPECT_FALSE(GpiEndPath(s));
  EXPECT_FALSE(GpiCloseFigure(s));
  EXPECT_FALSE(GpiBeginPath(s, 2));
  EXPECT_EQ(GpiStrokePath(s, 1, 0), GPI_ERROR);
  EXPECT_FALSE(GpiSetLineEnd(s, 9));
  EXPECT_FALSE(GpiSetLineJoin(s, -1));
}

TEST(Figures, AFinishedPathOutlivesTheCallsBetweenItsEndAndItsUse) {
  // The path filled at once and the same path filled after other drawing, text, queries and a
  // refused fill give the same picture beside what the other calls drew.
  auto build = [](HPS ps) {
    GpiBeginPath(ps, 1);
    move(ps, 10, 10);
    POINTL tri[2] = {{50, 10}, {30, 45}};
    GpiPolyLine(ps, 2, tri);
    GpiCloseFigure(ps);
    return GpiEndPath(ps);
  };
  Space direct(60, 60), later(60, 60);
  for (HPS ps : {direct.hps, later.hps}) GpiSetColor(ps, CLR_BLUE);
  ASSERT_TRUE(build(direct));
  ASSERT_EQ(GpiFillPath(direct, 1, FPATH_ALTERNATE), GPI_OK);
  ASSERT_TRUE(build(later));
  EXPECT_EQ(GpiFillPath(later, 1, 7), GPI_ERROR);  // bad options: refused, the path kept
  POINTL at{2, 55}, to{58, 55};
  GpiMove(later, &at);
  GpiLine(later, &to);
  GpiCharStringAt(later, &at, 2, "ab");
  EXPECT_EQ(GpiQueryColor(later), CLR_BLUE);
  ASSERT_EQ(GpiFillPath(later, 1, FPATH_ALTERNATE), GPI_OK);
  EXPECT_EQ(GpiFillPath(later, 1, FPATH_ALTERNATE), GPI_ERROR);  // used up
  int differ = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 60; ++x) differ += pixel(direct, x, y) != pixel(later, x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(pixel(later, 30, 20), 0x0000FFu);
  EXPECT_EQ(pixel(later, 30, 55), 0x0000FFu);  // the line, not part of the path
}

TEST(Figures, TexturePhasesFillThenOutline) {
  // The element painting protocol: pattern fill of the path, then the outline again in
  // the foreground colour, solid.
  Space ps(60, 60);
  GpiCreateLogColorTable(ps, LCOL_PURECOLOR, LCOLF_RGB, 0, 0, nullptr);
  auto outline = [&] {
    move(ps, 10, 10);
    POINTL pts[3] = {{50, 10}, {50, 50}, {10, 50}};
    GpiPolyLine(ps, 3, pts);
  };
  GpiSetPatternSet(ps, 0);
  GpiSetLineWidthGeom(ps, 1);
  GpiSetPattern(ps, PATSYM_SOLID);
  GpiSetColor(ps, 0x0000A0);  // pattern 16: the back colour fills
  GpiBeginPath(ps, 1);
  outline();
  GpiCloseFigure(ps);
  GpiEndPath(ps);
  GpiFillPath(ps, 1, FPATH_ALTERNATE);
  GpiSetPattern(ps, PATSYM_SOLID);
  GpiSetColor(ps, 0x00FF00);
  GpiBeginPath(ps, 1);
  outline();
  GpiCloseFigure(ps);
  GpiEndPath(ps);
  GpiStrokePath(ps, 1, 0);
  EXPECT_EQ(pixel(ps, 30, 30), 0x0000A0u);
  EXPECT_EQ(pixel(ps, 10, 30), 0x00FF00u);
  EXPECT_EQ(pixel(ps, 30, 50), 0x00FF00u);
  EXPECT_EQ(pixel(ps, 50, 50), 0x00FF00u);
  EXPECT_EQ(pixel(ps, 5, 5), 0xFFFFFFu);
}

// One call that fills a path and strokes it lights exactly the pixels of the fill followed by
// the stroke of the same path built again, whatever the pattern, line, fill rule and mix, and
// whether or not the finished path was set aside by a call before it was used; afterwards the
// pattern is solid and the colour the stroke's.
TEST(Figures, FillStrokePathPaintsAsFillThenStroke) {
  struct Case {
    const char* name;
    LONG pattern, lineWidth, lineJoin, mix, options;
    bool callBetween;
  };
  const Case cases[] = {
      {"solid", PATSYM_SOLID, 1, LINEJOIN_DEFAULT, FM_OVERPAINT, FPATH_ALTERNATE, false},
      {"hatched, wide round line", PATSYM_HATCH, 5, LINEJOIN_ROUND, FM_OVERPAINT, FPATH_ALTERNATE, false},
      {"winding, mitred", PATSYM_DENSE2, 3, LINEJOIN_MITRE, FM_OVERPAINT, FPATH_WINDING, false},
      {"blank pattern", PATSYM_BLANK, 2, LINEJOIN_DEFAULT, FM_OVERPAINT, FPATH_ALTERNATE, false},
      {"path set aside", PATSYM_DIAG1, 1, LINEJOIN_DEFAULT, FM_OVERPAINT, FPATH_ALTERNATE, true},
      {"exclusive-or", PATSYM_SOLID, 3, LINEJOIN_DEFAULT, FM_XOR, FPATH_ALTERNATE, false},
      {"leave alone", PATSYM_SOLID, 1, LINEJOIN_DEFAULT, FM_LEAVEALONE, FPATH_ALTERNATE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Space once(80, 70), twice(80, 70);
    for (HPS ps : {once.hps, twice.hps}) {
      GpiCreateLogColorTable(ps, LCOL_PURECOLOR, LCOLF_RGB, 0, 0, nullptr);
      // Something under the figure, for the mixes to meet.
      const RECTL under{20, 20, 60, 40};
      WinFillRect(ps, &under, 0x808080);
      GpiSetLineWidthGeom(ps, c.lineWidth);
      GpiSetLineJoin(ps, c.lineJoin);
      GpiSetMix(ps, c.mix);
    }
    // A self-crossing figure, so that the fill rule shows.
    auto figure = [](HPS ps) {
      move(ps, 10, 10);
      POINTL pts[4] = {{70, 10}, {20, 60}, {40, 0}, {60, 60}};
      GpiPolyLine(ps, 4, pts);
    };
    auto start = [&](HPS ps) {
      GpiSetPattern(ps, c.pattern);
      GpiSetColor(ps, 0x0000A0);
      GpiBeginPath(ps, 1);
      figure(ps);
      GpiCloseFigure(ps);
      GpiEndPath(ps);
    };
    start(once);
    if (c.callBetween) GpiQueryColor(once);
    ASSERT_EQ(GpiFillStrokePath(once, 1, c.options, 0x00C000), GPI_OK);
    EXPECT_EQ(GpiQueryPattern(once), PATSYM_SOLID);
    EXPECT_EQ(GpiQueryColor(once), 0x00C000);
    EXPECT_EQ(GpiFillStrokePath(once, 1, c.options, 0x00C000), GPI_ERROR);  // the path is used up

    start(twice);
    ASSERT_EQ(GpiFillPath(twice, 1, c.options), GPI_OK);
    GpiSetPattern(twice, PATSYM_SOLID);
    GpiSetColor(twice, 0x00C000);
    GpiBeginPath(twice, 1);
    figure(twice);
    GpiCloseFigure(twice);
    GpiEndPath(twice);
    ASSERT_EQ(GpiStrokePath(twice, 1, 0), GPI_OK);

    EXPECT_TRUE(pixels(once) == pixels(twice));
  }
}

TEST(Figures, AreasAndFullArcs) {
  Space ps(60, 60);
  GpiSetColor(ps, CLR_RED);
  ASSERT_TRUE(GpiBeginArea(ps, BA_BOUNDARY));
  move(ps, 10, 10);
  POINTL tri[2] = {{50, 10}, {30, 50}};
  GpiPolyLine(ps, 2, tri);
  ASSERT_EQ(GpiEndArea(ps), GPI_OK);
  EXPECT_EQ(pixel(ps, 30, 25), 0xFF0000u);
  EXPECT_EQ(pixel(ps, 10, 10), 0xFF0000u);
  EXPECT_EQ(pixel(ps, 10, 40), 0xFFFFFFu);
  EXPECT_EQ(GpiEndArea(ps), GPI_ERROR);

  Space c(60, 60);
  GpiSetColor(c, CLR_BLACK);
  move(c, 30, 30);
  ARCPARAMS ap{10, 10, 0, 0};
  GpiSetArcParams(c, &ap);
  ASSERT_EQ(GpiFullArc(c, DRO_OUTLINEFILL, 2 * 65536), GPI_OK);  // radius 20
  RECTL e;
  ASSERT_TRUE(extent(c, 0xFFFFFF, &e));
  EXPECT_EQ(e.xLeft, 10);
  EXPECT_EQ(e.xRight, 50);
  EXPECT_EQ(e.yBottom, 10);
  EXPECT_EQ(e.yTop, 50);
  EXPECT_TRUE(GpiDrawChain(c));
}

TEST(Figures, FarCoordinatesAreRefusedAndHugeFiguresStayCheap) {
  Space ps(50, 50);
  GpiSetColor(ps, CLR_BLACK);
  // Beyond the device range (four million pixels): an overflow, nothing drawn.
  move(ps, 0, 0);
  POINTL far{1 << 23, 10};
  EXPECT_EQ(GpiLine(ps, &far), GPI_ERROR);
  EXPECT_EQ(GpiBox(ps, DRO_FILL, &far, 0, 0), GPI_ERROR);
  EXPECT_EQ(GpiMarker(ps, &far), GPI_ERROR);
  MATRIXLF zoom{65536 * 1000, 0, 0, 0, 65536 * 1000, 0, 0, 0, 1};
  GpiSetDefaultViewMatrix(ps, 9, &zoom, TRANSFORM_REPLACE);
  POINTL p{5000, 5000};
  EXPECT_EQ(GpiLine(ps, &p), GPI_ERROR);
  EXPECT_EQ(count(ps, 0, 0, 0, 49, 49), 0);
  // Within the range but far larger than the surface: dashed arcs of a huge circle,
  // huge characters and boxes draw only what shows, quickly.
  POINTL o{0, 0};
  GpiMove(ps, &o);
  GpiSetLineType(ps, LINETYPE_DOT);
  POINTL arc[2] = {{2000, 2000}, {4000, 0}};
  EXPECT_EQ(GpiPointArc(ps, arc), GPI_OK);
  SIZEF big{3000 * 65536, 3000 * 65536};
  GpiSetCharBox(ps, &big);
  POINTL t{-1000, -1000};
  EXPECT_EQ(GpiCharStringAt(ps, &t, 2, "Wg"), GPI_OK);
  GpiSetMix(ps, FM_XOR);
  EXPECT_EQ(GpiCharStringAt(ps, &t, 2, "Wg"), GPI_OK);
  GpiMove(ps, &t);
  POINTL corner{4000, 4000};
  EXPECT_EQ(GpiBox(ps, DRO_OUTLINEFILL, &corner, 0, 0), GPI_OK);
}

TEST(Figures, AClipOneColumnWideGetsThatColumnOfTheWholeFigure) {
  // A partial repaint may be clipped to a single column, beside a child window say. The column
  // must come out as it does when the whole figure is painted: no hole or inside of a closed
  // figure filled in, and nothing outside the column touched.
  const int W = 70, H = 60;
  struct Case {
    const char* name;
    void (*draw)(HPS);
  };
  static const POINTL triangle[3] = {{60, 8}, {35, 55}, {8, 8}};
  static const auto closedOutline = [](HPS ps) {
    GpiBeginPath(ps, 1);
    move(ps, 8, 8);
    GpiPolyLine(ps, 3, triangle);
    GpiCloseFigure(ps);
    GpiEndPath(ps);
  };
  const Case cases[] = {
      {"stroked outline", [](HPS ps) {
         GpiSetColor(ps, 0x00FF00);
         closedOutline(ps);
         GpiStrokePath(ps, 1, 0);
       }},
      {"hatched fill, then stroke", [](HPS ps) {
         GpiSetColor(ps, 0x00FF00);
         GpiSetBackMix(ps, BM_LEAVEALONE);
         GpiSetPattern(ps, PATSYM_DIAG1);
         closedOutline(ps);
         GpiFillStrokePath(ps, 1, FPATH_ALTERNATE, 0x0000FF);
       }},
      {"ring filled alternate", [](HPS ps) {
         GpiSetColor(ps, 0x00FF00);
         GpiBeginPath(ps, 1);
         move(ps, 8, 8);
         GpiPolyLine(ps, 3, triangle);
         GpiCloseFigure(ps);
         move(ps, 16, 12);
         const POINTL hole[3] = {{52, 12}, {35, 45}, {16, 12}};
         GpiPolyLine(ps, 3, hole);
         GpiCloseFigure(ps);
         GpiEndPath(ps);
         GpiFillPath(ps, 1, FPATH_ALTERNATE);
       }},
      {"exclusive-or outline", [](HPS ps) {
         GpiSetColor(ps, 0x00FF00);
         GpiSetMix(ps, FM_XOR);
         GpiBeginArea(ps, BA_BOUNDARY);
         move(ps, 8, 8);
         GpiPolyLine(ps, 3, triangle);
         GpiEndArea(ps);
         GpiSetMix(ps, FM_OVERPAINT);
         GpiSetPattern(ps, PATSYM_BLANK);
       }},
  };
  auto space = [&](cairo_surface_t* s, const RECTL* clip, ULONG n) {
    HPS ps = pmCreateSurfacePS(s);
    EXPECT_TRUE(pmSetPSWindowArea(ps, POINTL{0, 0}, clip, n));
    GpiCreateLogColorTable(ps, LCOL_PURECOLOR, LCOLF_RGB, 0, 0, nullptr);
    return ps;
  };
  auto white = [&] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cairo_surface_t* whole = white();
    HPS all = space(whole, nullptr, 0);
    c.draw(all);
    pmDestroySurfacePS(all);
    // Each column alone, through the window's clip or through viewing limits.
    for (bool limits : {false, true}) {
      for (int x = 4; x < W - 4; ++x) {
        SCOPED_TRACE(x);
        cairo_surface_t* part = white();
        const RECTL column{x, 0, x + 1, H};
        HPS ps = limits ? space(part, nullptr, 0) : space(part, &column, 1);
        if (limits) {
          const RECTL lim{x, 0, x, H - 1};
          GpiSetViewingLimits(ps, &lim);
        }
        c.draw(ps);
        pmDestroySurfacePS(ps);
        int wrong = 0, outside = 0;
        for (int y = 0; y < H; ++y) {
          wrong += pixel(part, x, y) != pixel(whole, x, y);
          for (int other : {x - 1, x + 1}) outside += pixel(part, other, y) != 0xFFFFFFu;
        }
        EXPECT_EQ(wrong, 0) << (limits ? "limits" : "clip");
        EXPECT_EQ(outside, 0) << (limits ? "limits" : "clip");
        cairo_surface_destroy(part);
        if (wrong || outside) break;
      }
    }
    cairo_surface_destroy(whole);
  }
}

TEST(Figures, FiguresDrawnOneAfterAnotherLandWhereEachLandsAlone) {
  // Under a scaled and shifted view, figures of every kind drawn back to back in one space (the
  // way a picture is painted: paths filled and stroked, then boxes, arcs, lines, markers and
  // text right after them) light exactly the pixels each lights drawn alone in a fresh space.
  // They lie apart, so each pixel of the run belongs to one of them.
  auto setUp = [](HPS ps) {
    GpiCreateLogColorTable(ps, LCOL_PURECOLOR, LCOLF_RGB, 0, 0, nullptr);
    MATRIXLF v{};
    v.fxM11 = v.fxM22 = 3 * 65536 / 2;
    v.lM31 = 7;
    v.lM32 = -4;
    v.lM33 = 1;
    GpiSetDefaultViewMatrix(ps, 9, &v, TRANSFORM_REPLACE);
  };
  static const auto path = [](HPS ps, LONG x, LONG y, bool withArc) {
    GpiBeginPath(ps, 1);
    move(ps, x, y);
    POINTL pts[3] = {{x + 20, y}, {x + 20, y + 14}, {x + 6, y + 18}};
    GpiPolyLine(ps, 3, pts);
    if (withArc) {
      POINTL arc[2] = {{x + 2, y + 12}, {x, y + 6}};
      GpiPointArc(ps, arc);
    }
    GpiCloseFigure(ps);
    GpiEndPath(ps);
  };
  using Step = void (*)(HPS);
  const Step steps[] = {
      [](HPS ps) {
        GpiSetColor(ps, 0xC04040);
        path(ps, 2, 4, false);
        GpiFillStrokePath(ps, 1, FPATH_ALTERNATE, 0x000000);
      },
      [](HPS ps) {
        GpiSetColor(ps, 0x4040C0);
        move(ps, 30, 4);
        POINTL corner{44, 20};
        GpiBox(ps, DRO_OUTLINEFILL, &corner, 0, 0);
      },
      [](HPS ps) {
        GpiSetColor(ps, 0x40A040);
        GpiSetPattern(ps, PATSYM_HATCH);
        GpiSetLineWidthGeom(ps, 3);
        path(ps, 52, 4, true);
        GpiFillStrokePath(ps, 1, FPATH_WINDING, 0x800080);
      },
      [](HPS ps) {
        GpiSetColor(ps, 0x202020);
        move(ps, 2, 30);
        POINTL pts[3] = {{20, 44}, {30, 30}, {40, 44}};
        GpiPolyLine(ps, 3, pts);
        POINTL arc[2] = {{50, 40}, {56, 30}};
        GpiPointArc(ps, arc);
      },
      [](HPS ps) {
        GpiSetColor(ps, 0x0080C0);
        path(ps, 60, 30, false);
        GpiFillPath(ps, 1, FPATH_ALTERNATE);
        POINTL at{10, 50};
        GpiMarker(ps, &at);
      },
      [](HPS ps) {
        GpiSetColor(ps, 0x000000);
        POINTL at{24, 48};
        GpiCharStringAt(ps, &at, 2, "ab");
      },
  };
  Space run(130, 110);
  setUp(run);
  std::vector<std::vector<uint32_t>> alone;
  for (Step s : steps) {
    s(run);
    Space one(130, 110);
    setUp(one);
    s(one);
    alone.push_back(pixels(one));
  }
  const std::vector<uint32_t> all = pixels(run);
  int wrong = 0, lit = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    uint32_t expected = 0xFFFFFF;
    for (const auto& a : alone)
      if (a[i] != 0xFFFFFF) expected = a[i];
    lit += expected != 0xFFFFFF;
    wrong += all[i] != expected;
  }
  EXPECT_GT(lit, 1000);
  EXPECT_EQ(wrong, 0);
}
