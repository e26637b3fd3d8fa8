/*
 * Tests the fillet contour: its class identity and copies, drawing a curve from a separate first
 * point through its control points, hit tests against the control polygon, a stored form shared
 * with the polyline, rubber-band drawing and sections. The fillet never holds the first point;
 * each draw or test gets it as an argument, or as the space's current position for Draw. The
 * fixture fixes the hit tolerances for every test and gives the first point (20, 20).
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "VK_EDEDT.h"
#include "VK_FACT.h"
#include "graph_test.h"
#include "vk_plfil.h"

namespace {

using graphtest::Canvas;

// Builds a fillet through Increase, one point at a time and in order. Grown this way it can keep
// room past its count, which the rubber-band test relies on.
VK_POLYFILLET make(std::initializer_list<VK_POINT> pts) {
  VK_POLYFILLET f;
  for (const VK_POINT& q : pts) f.Increase(q);
  return f;
}

class Fillet : public ::testing::Test, graphtest::DefaultTolerances {
 protected:
  vktest::TempDir dir;
  // A wide corner: first (20, 20), control points (160, 180) and (300, 20).
  const VK_POINT first{20, 20};
};

TEST_F(Fillet, IdentityAndCopies) {
  VK_POLYFILLET f = make({{1, 1}, {2, 3}});
  EXPECT_EQ(f.ClassId(), 4622u);
  EXPECT_STREQ(f.ClassName(), "VK_POLYFILLET::");
  EXPECT_TRUE(f.IsKindOf(4618));
  EXPECT_TRUE(f.IsKindOf(4608));
  {
    std::unique_ptr<VK_EDGE_EDITOR> editor(f.Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ClassId(), 4619u);
    EXPECT_EQ(editor->GetCurrentData(), &f);
  }
  // Three ways to a new object: Duplicate keeps both points, NewSpecies gives an empty fillet of
  // the same class, and BuildObject makes one from the class name alone.
  std::unique_ptr<VK_OBJECT> dup(f.Duplicate()), species(f.NewSpecies()), built(BuildObject("VK_POLYFILLET::"));
  ASSERT_TRUE(dup && species && built);
  EXPECT_EQ(dup->ClassId(), 4622u);
  EXPECT_EQ(static_cast<VK_POLYFILLET&>(*dup).GetCount(), 2u);
  EXPECT_EQ(species->ClassId(), 4622u);
  EXPECT_TRUE(static_cast<VK_POLYFILLET&>(*species).IsEmpty());
  EXPECT_EQ(built->ClassId(), 4622u);
  const VK_POINT arr[] = {{5, 5}, {6, 6}};
  VK_POLYFILLET fromArray(arr, 2);
  // Built from an array, the capacity is exactly the array's length, with no spare slot.
  EXPECT_EQ(fromArray.GetCapacity(), 2u);
  VK_POLYFILLET one(VK_POINT(4, 4));
  EXPECT_EQ(one.GetCount(), 1u);
}

TEST_F(Fillet, DrawsACurveTangentToTheControlPolygon) {
  const VK_POLYFILLET f = make({{160, 180}, {300, 20}});
  Canvas curve;
  curve.ps.Move(first);
  // Draw starts from the space's current position, which is why Move(first) comes first, and
  // leaves the pen on the last control point.
  EXPECT_EQ(f.Draw(curve.ps), 1);
  EXPECT_EQ(curve.ps.CurrentPosition(), VK_POINT(300, 20));
  // The quadratic through the corner's control point peaks at (160, 100), far below the corner.
  int near = 0;
  // At t = 0.5 the quadratic gives x = 0.25·20 + 0.5·160 + 0.25·300 = 160 and y = 0.25·20 +
  // 0.5·180 + 0.25·20 = 100. A few rows either side allow for rasterisation.
  for (int y = 97; y <= 103; ++y) near += curve.painted(160, y);
  EXPECT_GT(near, 0);
  EXPECT_FALSE(curve.painted(160, 179));
  // (90, 100) is the midpoint of (20, 20) and (160, 180).
  EXPECT_FALSE(curve.painted(90, 100));  // on the control polygon, off the curve

  // One control point: a straight segment from first.
  Canvas line;
  line.ps.Move(first);
  EXPECT_EQ(make({{120, 120}}).Draw(line.ps), 1);
  EXPECT_TRUE(line.painted(70, 70));
  VK_POLYFILLET none;
  none.Clear();
  EXPECT_EQ(none.Draw(line.ps), 0);
}

TEST_F(Fillet, HitTestsTheControlPolygon) {
  const VK_POLYFILLET f = make({{160, 180}, {300, 20}});
  // a and b are the indices of the hit. -1 stands for the first point, so "-1, 0" is the segment
  // from first to control point 0. (161, 178) falls within the (4, 4) tolerance of vertex (160,
  // 180).
  struct Case {
    VK_POINT p;
    vk_boolean hit;
    uint32_t code;
    int32_t a, b;
  } cases[] = {
      {{90, 100}, 1, VK_HIT_SEGMENT, -1, 0},  // on the control polygon
      {{161, 178}, 1, VK_HIT_VERTEX, 0, 0},
      {{230, 100}, 1, VK_HIT_SEGMENT, 0, 1},
      {{160, 100}, 0, 0, 0, 0},               // on the curve only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    HIT_RESULT hit;
    EXPECT_EQ(f.HitTest(c.p, first, hit), c.hit);
    EXPECT_EQ(hit.code, c.code);
    EXPECT_EQ(hit.first, c.a);
    EXPECT_EQ(hit.second, c.b);
  }
}

TEST_F(Fillet, StoredAndReadBackAsAFillet) {
  const VK_POLYFILLET f = make({{160, 180}, {300, 20}});
  const auto bytes = graphtest::storedForm(f);
  VK_POLYLINE asLine = VK_POLYLINE(VK_POINT(160, 180));
  asLine.Increase(VK_POINT(300, 20));
  auto lineBytes = graphtest::storedForm(asLine, "line.dat");
  // The polyline over the same points writes the same number of bytes. Once its first byte is
  // patched, the two forms must match exactly.
  ASSERT_EQ(bytes.size(), lineBytes.size());
  EXPECT_EQ(bytes[0], 0x0E);  // 4622
  lineBytes[0] = 0x0E;
  EXPECT_EQ(bytes, lineBytes);  // only the class id differs

  vktest::writeFile("f.dat", bytes);
  VK_STORAGE s("f.dat");
  unsigned long id = 0;
  // Read back the way a loader would: the class id first, an object built from it, then ReadFrom
  // for the rest.
  ASSERT_TRUE(s.Read(id));
  std::unique_ptr<VK_OBJECT> o(BuildObject(id));
  ASSERT_TRUE(o);
  ASSERT_EQ(o->ReadFrom(&s), 1);
  ASSERT_EQ(o->ClassId(), 4622u);
  const VK_POLYFILLET& back = static_cast<const VK_POLYFILLET&>(*o);
  EXPECT_EQ(back.GetCount(), 2u);
  EXPECT_EQ(back[0], VK_POINT(160, 180));
  EXPECT_EQ(back[1], VK_POINT(300, 20));
}

TEST_F(Fillet, RubberBandUsesTheSpareSlotOrACopy) {
  // With the spare slot: p is written there, the count stays.
  VK_POLYFILLET grown = make({{160, 180}});
  Canvas a;
  // The extra point goes into the slot just past the count and is drawn, but the count does not
  // change.
  EXPECT_EQ(grown.DrawIncreasedSection(a.ps, first, VK_POINT(300, 20)), 1);
  EXPECT_EQ(grown.GetCount(), 1u);
  EXPECT_EQ(grown.GetPoints()[1], VK_POINT(300, 20));
  // Made from an array there is no such slot: the same picture from a copy.
  const VK_POINT arr[] = {{160, 180}};
  VK_POLYFILLET tight(arr, 1);
  ASSERT_EQ(tight.GetCapacity(), 1u);
  tight.RecalcInsideCover();  // the array constructor leaves the cover to the caller
  Canvas b;
  EXPECT_EQ(tight.DrawIncreasedSection(b.ps, first, VK_POINT(300, 20)), 1);
  EXPECT_EQ(tight.GetCount(), 1u);
  EXPECT_TRUE(a.snapshot() == b.snapshot());
  // The curve through the control point and p, in edit colour 5.
  int curve = 0;
  for (int y = 97; y <= 103; ++y) curve += b.pixel(160, y) == 0xFF0000u;
  EXPECT_GT(curve, 0);
  // No control points: the polyline's band only.
  Canvas c;
  EXPECT_EQ(VK_POLYFILLET().DrawIncreasedSection(c.ps, first, VK_POINT(100, 100)), 1);
}

TEST_F(Fillet, SectionNeedsAValidRange) {
  const VK_POLYFILLET f = make({{160, 180}, {300, 20}});
  Canvas canvas;
  // A reversed range (1, 0) and a range past the last index (0, 2) both answer 0 and leave the
  // canvas white.
  EXPECT_EQ(f.DrawSection(canvas.ps, first, 1, 0), 0);
  EXPECT_EQ(f.DrawSection(canvas.ps, first, 0, 2), 0);
  EXPECT_TRUE(canvas.snapshot() == Canvas().snapshot());
  EXPECT_EQ(f.DrawSection(canvas.ps, first, 0, 0), 1);
  EXPECT_TRUE(canvas.marker({160, 180}));
  EXPECT_EQ(canvas.pixel(160, 100), 0xFF0000u);  // the curve over it
  Canvas single;
  EXPECT_EQ(make({{160, 180}}).DrawSection(single.ps, first, 0, 0), 1);
  EXPECT_FALSE(single.painted(160, 100));
}

TEST_F(Fillet, MarksDrawnTwiceInExclusiveOrRestoreTheSurface) {
  Canvas canvas;
  canvas.ps.SetColor(0x20A040);
  canvas.ps.Box(VK_RECTANGLE(60, 40, 260, 160), DRO_FILL);
  // Exclusive-or over a filled box, so a second identical draw must give back every pixel under
  // it.
  ASSERT_TRUE(canvas.ps.XORDrawingOn());
  VK_POLYFILLET f = make({{160, 180}, {300, 20}});
  VK_POLYFILLET before = make({{160, 150}, {300, 20}});
  struct Case {
    const char* what;
    std::function<vk_boolean(VK_PSPACE&)> draw;
  } cases[] = {
      {"Draw", [&](VK_PSPACE& ps) { ps.Move(first); return f.Draw(ps); }},
      {"MarkEdge", [&](VK_PSPACE& ps) { return f.MarkEdge(ps, first); }},
      {"RedrawFirstPoint", [&](VK_PSPACE& ps) { return f.RedrawFirstPoint(ps, first); }},
      {"DrawAndMarkDifferent", [&](VK_PSPACE& ps) { return f.DrawAndMarkDifferent(ps, first, before); }},
      {"DrawSection", [&](VK_PSPACE& ps) { return f.DrawSection(ps, first, 0, 0); }},
      {"DrawIncreasedSection", [&](VK_PSPACE& ps) { return f.DrawIncreasedSection(ps, first, VK_POINT(310, 150)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto under = canvas.snapshot();
    // Each drawing is done twice. The first must change the surface and the second must restore
    // the snapshot exactly.
    EXPECT_EQ(c.draw(canvas.ps), 1);
    EXPECT_FALSE(canvas.snapshot() == under);
    EXPECT_EQ(c.draw(canvas.ps), 1);
    EXPECT_TRUE(canvas.snapshot() == under);
  }
}

}  // namespace
