// What drawings share: the presentation space they draw into (every drawing of the model
// leaves it as it found it), the class-wide hit tolerances (each view establishes its own),
// and the buffer objects paint their elements from (re-entrant).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VK_BITMAP.h"
#include "VK_FONT.h"
#include "graph_test.h"
#include "model_test.h"
#include "vk_arc.h"
#include "vk_gtext.h"
#include "vk_plfil.h"

namespace {

using graphtest::Canvas;

// Everything a drawing could leave behind in a space, as the platform and the layer report it.
struct State {
  LONG color, backColor, mix, backMix, lineType, width, end, join, pattern, patternSet, marker, charSet;
  ARCPARAMS arc;
  POINTL cur;
  SIZEF box;
  GRADIENTL angle;
  POINTL shear;
  vk_boolean xorDrawing;

  static State of(VK_PSPACE& ps) {
    const HPS h = ps.GetHandle();
    State s{};
    s.color = GpiQueryColor(h);
    s.backColor = GpiQueryBackColor(h);
    s.mix = GpiQueryMix(h);
    s.backMix = GpiQueryBackMix(h);
    s.lineType = GpiQueryLineType(h);
    s.width = GpiQueryLineWidthGeom(h);
    s.end = GpiQueryLineEnd(h);
    s.join = GpiQueryLineJoin(h);
    s.pattern = GpiQueryPattern(h);
    s.patternSet = GpiQueryPatternSet(h);
    s.marker = GpiQueryMarker(h);
    s.charSet = GpiQueryCharSet(h);
    GpiQueryArcParams(h, &s.arc);
    GpiQueryCurrentPosition(h, &s.cur);
    GpiQueryCharBox(h, &s.box);
    GpiQueryCharAngle(h, &s.angle);
    GpiQueryCharShear(h, &s.shear);
    s.xorDrawing = ps.IsXORDrawing();
    return s;
  }
  bool operator==(const State& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

const uint32_t kPaper = 0x808080;

// The state the second figure is drawn in: nothing at its default.
// What the state refers to; made before the spaces that use it, gone after them.
struct Resources {
  const uint32_t tile[4] = {0x00FF00, 0x0000FF, 0xFF00FF, 0x00FF00};
  VK_BITMAP areaBitmap{2, 2, tile};
  VK_FONT font;
};

void setUp(VK_PSPACE& ps, bool exclusiveOr, const Resources& r) {
  const HPS h = ps.GetHandle();
  // Grey paper, so that white feedback shows too.
  const RECTL all{0, 0, 320, 200};
  WinFillRect(h, &all, kPaper);
  const VK_BITMAP& areaBitmap = r.areaBitmap;
  const VK_FONT& font = r.font;
  ps.SetStyle(VK_STYLE{0x2040C0, 0xC04020, LINETYPE_SHORTDASH});
  GpiSetBackMix(h, BM_OVERPAINT);
  GpiSetLineWidthGeom(h, 4);
  GpiSetLineEnd(h, LINEEND_ROUND);
  GpiSetLineJoin(h, LINEJOIN_ROUND);
  ps.SetAreaBitmap(&areaBitmap);  // areas in the tile ...
  GpiSetPattern(h, PATSYM_DENSE2);
  ps.SetMarkerSymbol(MARKSYM_PLUS);
  const ARCPARAMS arc{2, 1, 0, 0};
  GpiSetArcParams(h, &arc);
  ps.SelectFont(font);
  const SIZEF box{20 * 65536, 26 * 65536};
  GpiSetCharBox(h, &box);
  const GRADIENTL angle{6, 1};
  GpiSetCharAngle(h, &angle);
  const POINTL shear{1, 3};
  GpiSetCharShear(h, &shear);
  if (exclusiveOr) ps.XORDrawingOn();
  ps.Move(VK_POINT(210, 10));
}

// The second figure, right of x = 200: every attribute above shows in it.
void secondFigure(VK_PSPACE& ps) {
  const HPS h = ps.GetHandle();
  ps.Line(VK_POINT(310, 25));  // from the current position, dashed
  ps.Box(VK_RECTANGLE(210, 40, 250, 80), DRO_OUTLINEFILL);
  GpiBeginPath(h, 1);
  ps.Move(VK_POINT(265, 40));
  ps.Line(VK_POINT(310, 85));
  GpiEndPath(h);
  GpiStrokePath(h, 1, 0);  // width, end and join
  ps.Marker(VK_POINT(300, 110));
  ps.Move(VK_POINT(240, 110));
  GpiFullArc(h, DRO_OUTLINE, MAKEFIXED(12, 0));  // arc parameters
  GpiSetPatternSet(h, LCID_DEFAULT);
  ps.Move(VK_POINT(210, 140));
  ps.CharString("Ab");  // font, box, angle, shear, background mix
}

bool sameRight(Canvas& a, Canvas& b) {
  for (int y = 0; y < a.h; ++y)
    for (int x = 200; x < a.w; ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

int paintedLeft(Canvas& c) {
  int n = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < 195; ++x) n += c.pixel(x, y) != kPaper ? 1 : 0;
  return n;
}

class SharedSpace : public ::testing::Test, public graphtest::DefaultTolerances {};

TEST_F(SharedSpace, ModelDrawingsLeaveTheSpaceAsTheyFoundIt) {
  const Resources resources;
  // A texture of every kind of attribute, an outline texture, texts in another font.
  VK_TEXTURE* heavy = modeltest::solid(0xFF8000, VK_TEXTURE::FillAndStroke, 0x008000);
  heavy->SetLineWidth(7);
  heavy->SetLineEnd(LINEEND_SQUARE);
  heavy->SetLineJoin(LINEJOIN_MITRE);
  heavy->SetPattern(PATSYM_DIAG1);
  const uint32_t px[4] = {0xFF0000, 0x00FFFF, 0x00FFFF, 0xFF0000};
  VK_TEXTURE* tiled = modeltest::solid(0x808000, VK_TEXTURE::FillAndStroke);
  tiled->SetBitmap(new VK_BITMAP(2, 2, px));
  VK_TEXTURE* outlined = modeltest::solid(0x400080, VK_TEXTURE::StrokeOnly);
  outlined->SetOutline(1);
  std::unique_ptr<VK_GOBJECT> object(modeltest::object({modeltest::rectangle(10, 10, 60, 50, heavy),
                                                        modeltest::rectangle(70, 10, 120, 50, tiled),
                                                        modeltest::rectangle(130, 10, 180, 50, outlined)}));
  const VK_GELEMENT* first = static_cast<const VK_GELEMENT*>(object->First());
  VK_GTEXT text;
  text.SetName("Mix");
  text.SetFont(new VK_FONT("Serif", VK_FONT_BOLD));
  text.SetTexture(modeltest::solid(0x800000));
  {
    Canvas measure;
    text.SetSize(VK_RECTANGLE(20, 80, 170, 130), measure.ps);
  }
  VK_TRANSFORM_MATRIX turn = VkTransformAbout(VK_POINT(95, 105), [] {
    VK_TRANSFORM_MATRIX r;
    r.CounterClockWiseRotation(0.4);
    return r;
  }());
  VK_POLYLINE line(VK_POINT(20, 150));
  line.Increase(VK_POINT(60, 190));
  line.Increase(VK_POINT(100, 150));
  line.RecalcInsideCover();
  VK_POLYFILLET fillet(VK_POINT(110, 150));
  fillet.Increase(VK_POINT(140, 190));
  fillet.Increase(VK_POINT(170, 150));
  fillet.RecalcInsideCover();
  VK_ARC arc;
  arc.SetMiddlePoint(VK_POINT(60, 100));
  arc.SetLastPoint(VK_POINT(100, 60));
  arc.SetCount(2);
  arc.RecalcInsideCover();

  const std::vector<std::pair<std::string, std::function<void(VK_PSPACE&)>>> drawings = {
      {"object", [&](VK_PSPACE& ps) { object->Draw(ps); }},
      {"texture phases of an element", [&](VK_PSPACE& ps) { first->Paint(ps); }},
      {"object outlines", [&](VK_PSPACE& ps) { object->DrawContains(ps); }},
      {"element marks",
       [&](VK_PSPACE& ps) {
         first->DrawContains(ps);
         first->MarkEdges(ps);
         first->MarkElement(ps);
       }},
      {"text painted", [&](VK_PSPACE& ps) { text.Paint(ps); }},
      {"text drawn", [&](VK_PSPACE& ps) { text.Draw(ps); }},
      {"text fitted",
       [&](VK_PSPACE& ps) {
         text.SetSize(VK_RECTANGLE(20, 80, 170, 130), ps);
         text.Paint(ps);
       }},
      {"text transformed",
       [&](VK_PSPACE& ps) {
         VK_GTEXT turned(text);
         turned.ApplyTransformation(ps, turn);
         turned.Paint(ps);
       }},
      {"contour marks",
       [&](VK_PSPACE& ps) {
         line.MarkEdge(ps, VK_POINT(20, 150));
         line.DrawSection(ps, VK_POINT(20, 150), 0, 1);
         line.DrawIncreasedSection(ps, VK_POINT(20, 150), VK_POINT(90, 170));
         line.RedrawFirstPoint(ps, VK_POINT(20, 150));
         line.SpecialMark(ps, VK_POINT(20, 150));
         fillet.MarkEdge(ps, VK_POINT(110, 150));
         fillet.DrawSection(ps, VK_POINT(110, 150), 0, 1);
         fillet.DrawIncreasedSection(ps, VK_POINT(110, 150), VK_POINT(180, 170));
         arc.MarkEdge(ps, VK_POINT(20, 60));
         DrawCoverDifferent(ps, VK_RECTANGLE(5, 5, 50, 50), VK_RECTANGLE(6, 6, 60, 60));
       }},
  };
  for (bool exclusiveOr : {false, true}) {
    Canvas alone;
    setUp(alone.ps, exclusiveOr, resources);
    secondFigure(alone.ps);
    for (const auto& d : drawings) {
      const std::string what = d.first + (exclusiveOr ? " (exclusive-or)" : "");
      Canvas between;
      setUp(between.ps, exclusiveOr, resources);
      const State before = State::of(between.ps);
      d.second(between.ps);
      EXPECT_TRUE(State::of(between.ps) == before) << what;
      EXPECT_GT(paintedLeft(between), 0) << what << " drew nothing";
      secondFigure(between.ps);
      EXPECT_TRUE(sameRight(between, alone)) << what;
    }
  }
}

TEST_F(SharedSpace, AStateKeptWhileNestedDrawingsKeepTheirsComesBackLast) {
  // Nested editors: an outer drawing keeps its state, an inner one keeps its own inside it.
  const Resources resources;
  Canvas c;
  setUp(c.ps, true, resources);
  const State outer = State::of(c.ps);
  {
    VK_PSPACE_STATE_GUARD keepOuter(c.ps);
    EXPECT_TRUE(keepOuter.IsKept());
    c.ps.XORDrawingOff();
    c.ps.SetMarkerSymbol(MARKSYM_SOLIDSQUARE);
    c.ps.SelectFont(VK_FONT("Serif", VK_FONT_BOLD));
    c.ps.SetAreaBitmap(nullptr);
    const State inner = State::of(c.ps);
    {
      VK_PSPACE_STATE_GUARD keepInner(c.ps);
      c.ps.XORDrawingOn();
      c.ps.SetColor(0x123456);
      c.ps.SelectFont(VK_FONT());
    }
    EXPECT_TRUE(State::of(c.ps) == inner);
  }
  EXPECT_TRUE(State::of(c.ps) == outer);
  // The font, marker and area bitmap of the outer state draw again, not only read back.
  Canvas alone;
  setUp(alone.ps, true, resources);
  secondFigure(alone.ps);
  secondFigure(c.ps);
  EXPECT_TRUE(sameRight(c, alone));
  // No handle: nothing kept, nothing restored.
  VK_PSPACE none;
  VK_PSPACE_STATE_GUARD nothing(none);
  EXPECT_FALSE(nothing.IsKept());
}

// ---------------------------------------------------------------------------------------------
// Hit tolerances per view

// What an editor window keeps for picking: its view (paper to pixels) and the tolerances of it.
struct View {
  double zoom;
  VK_TRANSFORM_MATRIX matrix;
  VK_HIT_TOLERANCE tolerance;
  explicit View(double z) : zoom(z) {
    matrix.HorizontalScaling(z);
    matrix.VerticalScaling(z);
    tolerance = VK_HIT_TOLERANCE::ForView(matrix);
  }
  VK_POINT toPaper(const VK_POINT& pixel) const {
    VK_TRANSFORM_MATRIX back;
    back.HorizontalScaling(1 / zoom);
    back.VerticalScaling(1 / zoom);
    VK_POINT p = pixel;
    back.Map(p);
    return p;
  }
  VK_POINT toPixels(const VK_POINT& paper) const {
    VK_POINT p = paper;
    matrix.Map(p);
    return p;
  }
  // A hit test as the window makes it: with its own tolerances, the others' given back after.
  bool picks(const VK_GELEMENT& e, const VK_POINT& pixel) const {
    VK_HIT_TOLERANCE_SCOPE mine(tolerance);
    HIT_RESULT hit;
    return e.HitTest(toPaper(pixel), hit) != 0;
  }
};

TEST_F(SharedSpace, TwoViewsAtDifferentZoomsEachPickFourPixelsWide) {
  std::unique_ptr<VK_GELEMENT> e(modeltest::rectangle(100, 100, 200, 200));
  const View near(2.0), far(0.5);
  EXPECT_EQ(near.tolerance, (VK_HIT_TOLERANCE{VK_POINT(2, 2), 4}));
  EXPECT_EQ(far.tolerance, (VK_HIT_TOLERANCE{VK_POINT(8, 8), 64}));
  const VK_HIT_TOLERANCE global = VK_HIT_TOLERANCE::Current();
  // Off the lower-left corner, diagonally outwards: 3 pixels away picks, 6 do not, in both.
  for (int round = 0; round < 2; ++round) {
    for (const View* v : {&near, &far}) {
      const VK_POINT corner = v->toPixels(VK_POINT(100, 100));
      EXPECT_TRUE(v->picks(*e, corner - VK_POINT(3, 3))) << "zoom " << v->zoom;
      EXPECT_FALSE(v->picks(*e, corner - VK_POINT(6, 6))) << "zoom " << v->zoom;
      EXPECT_EQ(VK_HIT_TOLERANCE::Current(), global);
    }
  }
  // The class-wide setting alone follows whichever window zoomed last: the far one's values
  // make the near view pick 12 pixels wide.
  VK_HIT_TOLERANCE_SCOPE lastZoomed(far.tolerance);
  HIT_RESULT hit;
  EXPECT_TRUE(e->HitTest(near.toPaper(near.toPixels(VK_POINT(100, 100)) - VK_POINT(12, 12)), hit));
  EXPECT_FALSE(near.picks(*e, near.toPixels(VK_POINT(100, 100)) - VK_POINT(12, 12)));
  EXPECT_EQ(VK_HIT_TOLERANCE::Current(), far.tolerance);
}

TEST(HitTolerance, ScopesNestAndAViewWithoutWidthGetsTheDefaults) {
  const VK_HIT_TOLERANCE before = VK_HIT_TOLERANCE::Current();
  {
    VK_HIT_TOLERANCE_SCOPE a(VK_HIT_TOLERANCE{VK_POINT(1, 2), 3});
    {
      VK_HIT_TOLERANCE_SCOPE b(VK_HIT_TOLERANCE{VK_POINT(10, 10), 100});
      EXPECT_EQ(VK_EDGE::GetVertexHitCover(), VK_POINT(10, 10));
      EXPECT_EQ(VK_EDGE::GetLineHitDelta(), 100);
    }
    EXPECT_EQ(VK_HIT_TOLERANCE::Current(), (VK_HIT_TOLERANCE{VK_POINT(1, 2), 3}));
  }
  EXPECT_EQ(VK_HIT_TOLERANCE::Current(), before);
  VK_TRANSFORM_MATRIX mirror;
  mirror.HorizontalScaling(-1);
  EXPECT_EQ(VK_HIT_TOLERANCE::ForView(mirror), (VK_HIT_TOLERANCE{VK_POINT(4, 4), 8}));
  // Zoomed far out: 4 · 65536 / 6553 = 40 paper units.
  VK_TRANSFORM_MATRIX tiny;
  tiny.HorizontalScaling(0.1);
  EXPECT_EQ(VK_HIT_TOLERANCE::ForView(tiny), (VK_HIT_TOLERANCE{VK_POINT(40, 40), 1600}));
}

// ---------------------------------------------------------------------------------------------
// Objects drawn from inside another object's drawing

// An element that, whenever it is drawn, also paints a preview object into another space (as
// a palette or a library preview refreshing while the picture paints).
class PreviewElement : public VK_GELEMENT {
 public:
  explicit PreviewElement(const VK_GELEMENT& shape) : VK_GELEMENT(shape) {}
  vk_boolean Draw(VK_PSPACE& ps) const override {
    vk_boolean ok = VK_GELEMENT::Draw(ps);
    if (preview && previewSpace) preview->Draw(*previewSpace);
    return ok;
  }
  const VK_GOBJECT* preview = nullptr;
  VK_PSPACE* previewSpace = nullptr;
};

// n small squares in rows, each its own colour.
VK_GOBJECT* grid(int n, int columns, int step, int size, uint32_t seed) {
  VK_GOBJECT* o = new VK_GOBJECT();
  for (int i = 0; i < n; ++i) {
    const int32_t x = 2 + (i % columns) * step, y = 2 + (i / columns) * step;
    const uint32_t colour = (seed * 2654435761u + (uint32_t)i * 40503u) & 0xFFFFFF;
    o->Append(modeltest::rectangle(x, y, x + size, y + size, modeltest::solid(colour == 0xFFFFFF ? 1 : colour)));
  }
  o->CorrectCover();
  return o;
}

TEST(ObjectDrawing, AnObjectPaintedFromInsideAnotherIsPaintedWhole) {
  // Both above the 200 elements the shared buffer starts with; the inner one larger still.
  std::unique_ptr<VK_GOBJECT> outer(grid(250, 25, 12, 8, 1)), inner(grid(300, 30, 10, 6, 2));
  // The outer object's last element is painted first; it paints the preview each time.
  VK_GELEMENT* last = static_cast<VK_GELEMENT*>(outer->Last());
  PreviewElement* previewing = new PreviewElement(*last);
  outer->Remove(last);
  delete last;
  outer->Append(previewing);
  previewing->SetOwner(outer.get());
  Canvas picture(320, 200), preview(320, 200);
  previewing->preview = inner.get();
  previewing->previewSpace = &preview.ps;
  outer->Draw(picture.ps);

  // What each looks like drawn alone.
  previewing->preview = nullptr;
  Canvas pictureAlone(320, 200), previewAlone(320, 200);
  outer->Draw(pictureAlone.ps);
  inner->Draw(previewAlone.ps);
  int differ = 0, painted = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      differ += picture.pixel(x, y) != pictureAlone.pixel(x, y);
      differ += preview.pixel(x, y) != previewAlone.pixel(x, y);
      painted += pictureAlone.painted(x, y);
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(painted, 250 * 60);
}

}  // namespace
