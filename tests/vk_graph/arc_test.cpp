/*
 * Tests VK_ARC, an edge that runs as a circular arc from a start point through a stored middle
 * point to a stored last point. The start point is not stored in the arc: every query and drawing
 * call is handed it, usually the previous vertex. Each test builds its arcs with arcThrough and
 * checks one area against fixed cases: identity and copying, the integer circle centre, the
 * angular span, hit codes, ray crossings, covers and transformations, drawing and XOR marks, and
 * the stored form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "VK_EDEDT.h"
#include "VK_FACT.h"
#include "VK_POLYL.h"
#include "graph_test.h"
#include "vk_arc.h"

namespace {

using graphtest::Canvas;
using vktest::hex;
using vktest::hexOf;

// Count 2 is the value at which IsEmpty turns false. Passing 1 gives the degenerate arcs below: a
// straight segment when drawn, no crossings and no inside cover.
VK_ARC arcThrough(VK_POINT middle, VK_POINT end, unsigned char count = 2) {
  VK_ARC a;
  a.SetMiddlePoint(middle);
  a.SetLastPoint(end);
  a.SetCount(count);
  return a;
}

// dir is a vktest::TempDir that lives as long as each test does.
class Arc : public ::testing::Test, graphtest::DefaultTolerances {
 protected:
  vktest::TempDir dir;
};

TEST_F(Arc, NewArcAndIdentity) {
  VK_ARC a;
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.GetMiddlePoint(), VK_POINT(0, 0));
  EXPECT_EQ(a.LastPoint(), VK_POINT(0, 0));
  EXPECT_EQ(a.GetAxisU(), VK_POINT(1, 0));
  EXPECT_EQ(a.GetAxisV(), VK_POINT(0, 1));
  EXPECT_EQ(a.ClassId(), 4620u);
  EXPECT_STREQ(a.ClassName(), "VK_ARC::");
  EXPECT_TRUE(a.IsKindOf(4608));
  EXPECT_FALSE(a.IsKindOf(4618));
  {
    // The caller owns the editor, which unique_ptr deletes. The editor works on the arc in place:
    // its current data is this arc's address.
    std::unique_ptr<VK_EDGE_EDITOR> editor(a.Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ClassId(), 4621u);
    EXPECT_EQ(editor->GetCurrentData(), &a);
  }
  // IsEmpty goes by count alone, so an arc with a single point is still empty.
  a.SetCount(1);
  EXPECT_TRUE(a.IsEmpty());
  a.SetCount(2);
  EXPECT_FALSE(a.IsEmpty());

  std::unique_ptr<VK_OBJECT> built(BuildObject(4620)), byName(BuildObject("VK_ARC::"));
  ASSERT_TRUE(built && byName);
  EXPECT_EQ(built->ClassId(), 4620u);
  EXPECT_EQ(byName->ClassId(), 4620u);

  // Points, count and axes travel with copies; FastCopy takes arcs only and not the edge part.
  VK_ARC b = arcThrough(VK_POINT(1, 2), VK_POINT(3, 4));
  b.SetAxes(VK_POINT(7, 0), VK_POINT(0, 7));
  // Collapsing to one point gives the zero-size inside cover (9, 9, 9, 9) that the duplicate must
  // carry.
  b.CollapseInsideCover(VK_POINT(9, 9));
  std::unique_ptr<VK_OBJECT> dup(b.Duplicate());
  const VK_ARC& d = static_cast<const VK_ARC&>(*dup);
  EXPECT_EQ(d.GetMiddlePoint(), VK_POINT(1, 2));
  EXPECT_EQ(d.GetAxisU(), VK_POINT(7, 0));
  EXPECT_EQ(d.GetInsideCover(), VK_RECTANGLE(9, 9, 9, 9));
  // FastCopy takes the points, count and axes but not the inside cover, which stays the default
  // rectangle. Duplicate, by contrast, keeps the cover.
  VK_ARC fast;
  EXPECT_TRUE(fast.FastCopy(b));
  EXPECT_EQ(fast.LastPoint(), VK_POINT(3, 4));
  EXPECT_EQ(fast.GetAxisV(), VK_POINT(0, 7));
  EXPECT_EQ(fast.GetCount(), 2);
  EXPECT_EQ(fast.GetInsideCover(), VK_RECTANGLE());
  VK_POLYLINE line(VK_POINT(5, 5));
  // FastCopy refuses a source that is not an arc and returns false.
  EXPECT_FALSE(fast.FastCopy(line));
  std::unique_ptr<VK_OBJECT> species(b.NewSpecies());
  EXPECT_EQ(static_cast<VK_ARC&>(*species).GetCount(), 0);

  // Point-array operations are not supported.
  unsigned char buf[16] = {};
  VK_POINT pts[2];
  // All three array calls return 0 and leave the middle point where it was.
  EXPECT_EQ(b.FillDataArray(buf, sizeof buf), 0u);
  EXPECT_EQ(b.CopyFrom(buf, sizeof buf), 0);
  EXPECT_EQ(b.SetData(pts, 2), 0);
  EXPECT_EQ(b.GetMiddlePoint(), VK_POINT(1, 2));
}

TEST_F(Arc, CentreInIntegers) {
  struct Case {
    VK_POINT first, middle, end;
    vk_boolean found;
    VK_POINT centre;
  } cases[] = {
      {{-1, 0}, {0, 1}, {1, 0}, 1, {0, 0}},
      // (1.5, −0.5), each truncated toward zero.
      {{0, 0}, {1, 1}, {3, 0}, 1, {1, 0}},
      {{0, 0}, {-1, -1}, {-3, 0}, 1, {-1, 0}},
      // Squares beyond 32 bits.
      {{950000, -2000000}, {1000000, -1950000}, {1050000, -2000000}, 1, {1000000, -2000000}},
      // Products beyond 64 bits.
      {{999950000, 1000000000}, {1000030000, 1000040000}, {1000050000, 1000000000}, 1, {1000000000, 1000000000}},
      {{0, 0}, {50, 0}, {100, 0}, 0, {}},         // collinear
      {{0, 0}, {10, 10}, {10, 10}, 0, {}},        // middle and end coincide
      {{0, 0}, {1000000000, 1}, {2000000000, 0}, 0, {}},  // centre beyond the coordinate range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.middle.x << "," << c.middle.y);
    const VK_ARC a = arcThrough(c.middle, c.end);
    // These sentinels show that a failed call writes neither the centre nor the radius.
    VK_POINT centre(-7, -7);
    double r = -1;
    // Center and FindCircleParametres must agree on every case, including the failing ones.
    EXPECT_EQ(a.Center(c.first, centre), c.found);
    EXPECT_EQ(a.FindCircleParametres(c.first, centre, r), c.found);
    if (c.found) {
      EXPECT_EQ(centre, c.centre);
      // r is the distance from first to the truncated centre, not the true radius. For the case
      // (0,0),(1,1),(3,0), the exact centre (1.5, −0.5) truncates to (1, 0), so r is 1 rather than
      // √2.5 ≈ 1.58.
      EXPECT_DOUBLE_EQ(r, VkDistance(c.first, c.centre));
    } else {
      EXPECT_EQ(centre, VK_POINT(-7, -7));
      EXPECT_EQ(r, -1);
    }
  }
}

// IsInternalAngle(q, first) asks whether q's direction from the centre falls inside the sweep from
// first through the middle point to the end. First take the case with start (60, 80) at about 53°,
// middle (−100, 0) and end at about −53°: the sweep runs the long way through 180°. With middle
// (100, 0) instead, only the short right arc counts, so (0, 100) at 90° lies outside it.
TEST_F(Arc, AngularSpan) {
  struct Case {
    VK_POINT first, middle, end, q;
    vk_boolean inside;
  } cases[] = {
      // Upper half circle from the left.
      {{-100, 0}, {0, 100}, {100, 0}, {0, 50}, 1},
      {{-100, 0}, {0, 100}, {100, 0}, {-50, 50}, 1},
      {{-100, 0}, {0, 100}, {100, 0}, {100, 0}, 1},
      {{-100, 0}, {0, 100}, {100, 0}, {0, -100}, 0},
      // Three quarters through the left, and the quarter on the right.
      {{60, 80}, {-100, 0}, {60, -80}, {-100, 0}, 1},
      {{60, 80}, {-100, 0}, {60, -80}, {100, 0}, 0},
      {{60, 80}, {100, 0}, {60, -80}, {100, 0}, 1},
      {{60, 80}, {100, 0}, {60, -80}, {-100, 0}, 0},
      {{60, 80}, {100, 0}, {60, -80}, {0, 100}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.middle.x << "," << c.middle.y << " q " << c.q.x << "," << c.q.y);
    EXPECT_EQ(arcThrough(c.middle, c.end).IsInternalAngle(c.q, c.first), c.inside);
  }
  // With a count of 1, or with collinear points and so no circle, every direction is outside.
  EXPECT_EQ(arcThrough({0, 100}, {100, 0}, 1).IsInternalAngle({0, 50}, {-100, 0}), 0);
  EXPECT_EQ(arcThrough({50, 0}, {100, 0}).IsInternalAngle({0, 50}, {0, 0}), 0);
}

// The arc's own codes (middle, end, centre, line) win over the base edge test. That test reports
// the start point and the cover border only when strategic is 0: with 1, those cases miss. A point
// hits the line when its distance from the centre lies within tolerance of the radius; (71, 71) is
// about 100.4 away.
TEST_F(Arc, HitCodes) {
  // Upper half circle round (0, 0), radius 100, from first (−100, 0).
  const VK_ARC a = arcThrough({0, 100}, {100, 0});
  const VK_POINT first(-100, 0);
  struct Case {
    VK_POINT p;
    uint32_t strategic;
    vk_boolean hit;
    uint32_t code;
  } cases[] = {
      {{1, 99}, 0, 1, VK_HIT_ARC_MIDDLE},
      {{99, 2}, 0, 1, VK_HIT_ARC_END},
      {{2, -3}, 0, 1, VK_HIT_ARC_CENTRE},
      {{71, 71}, 0, 1, VK_HIT_ARC_LINE},
      {{-71, 71}, 1, 1, VK_HIT_ARC_LINE},  // between first and the middle point: on the arc
      {{-95, 31}, 1, 1, VK_HIT_ARC_LINE},
      {{-100, 1}, 0, 1, VK_HIT_ARC_LINE},     // the arc's own hit replaces the base test's
      {{-100, -3}, 0, 1, VK_HIT_START_POINT},
      {{-100, -3}, 1, 0, 0x99},
      {{0, -100}, 1, 0, 0x99},    // the rest of the circle is not the arc
      {{-71, -71}, 1, 0, 0x99},
      {{71, -71}, 1, 0, 0x99},
      {{0, 50}, 0, 0, 0x99},      // inside, away from everything
      {{104, 50}, 0, 1, VK_HIT_VERTICAL_SIDE},  // the base test's cover border
      {{104, 50}, 1, 0, 0x99},
      {{0, 112}, 0, 0, 0x99},     // |d − r| = 12: beyond the line tolerance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " flags " << c.strategic);
    HIT_RESULT hit;
    // 0x99 marks a miss: a failed test leaves the code as it found it.
    hit.code = 0x99;
    hit.strategic = static_cast<hit_strategic>(c.strategic);
    EXPECT_EQ(a.HitTest(c.p, first, hit), c.hit);
    EXPECT_EQ(hit.code, c.code);
    if (c.hit) {
      EXPECT_EQ(hit.edge, &a);
      EXPECT_EQ(hit.level, VK_HIT_LEVEL_EDGE);
      EXPECT_EQ(hit.valid, 1);
    }
  }
  // Collinear points: only the two points and the base test.
  const VK_ARC flat = arcThrough({50, 0}, {100, 0});
  HIT_RESULT h;
  EXPECT_EQ(flat.HitTest({50, 2}, {0, 0}, h), 1);
  EXPECT_EQ(h.code, VK_HIT_ARC_MIDDLE);
  EXPECT_EQ(flat.HitTest({101, 0}, {0, 0}, h), 1);
  EXPECT_EQ(h.code, VK_HIT_ARC_END);
  HIT_RESULT base;
  // The flat cover has zero height, so (75, 0) lies on its border. The base test reports this hit
  // with code 0, and setting hit_vertices_and_lines drops it.
  EXPECT_EQ(flat.HitTest({75, 0}, {0, 0}, base), 1);  // near both sides of a flat cover
  EXPECT_EQ(base.code, 0u);
  HIT_RESULT only;
  only.SetFlag(hit_vertices_and_lines);
  EXPECT_EQ(flat.HitTest({75, 0}, {0, 0}, only), 0);
}

// The counts fit a horizontal ray from p toward smaller x. Take (150, 50): the circle at y = 50
// has x = ±86.6, both points on the upper half and both left of p, giving 2. For (99, 5) the only
// crossing is at x ≈ −99.9, giving 1.
TEST_F(Arc, CrossingCounts) {
  const VK_ARC a = arcThrough({0, 100}, {100, 0});
  const VK_POINT first(-100, 0);
  struct Case {
    VK_POINT p;
    long count;
  } cases[] = {
      {{0, 50}, 1},  {{150, 50}, 2}, {{-150, 50}, 0}, {{0, 150}, 0},
      {{0, -50}, 0}, {{150, -50}, 0}, {{-50, -50}, 0}, {{99, 5}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(a.CrossCheckSumm(c.p, first), c.count);
  }
  EXPECT_EQ(arcThrough({50, 0}, {100, 0}).CrossCheckSumm({150, 0}, {0, 0}), 0);
  EXPECT_EQ(arcThrough({0, 100}, {100, 0}, 1).CrossCheckSumm({150, 50}, first), 0);
  // An arc bulging left of the box of its three points: (−90, 0) lies between the box and the
  // arc, inside the figure the arc makes with its chord.
  const VK_ARC bulge = arcThrough({-80, -60}, {0, -100});
  EXPECT_EQ(bulge.Cover({-60, 80}).x1, -80);
  EXPECT_EQ(bulge.CrossCheckSumm({-90, 0}, {-60, 80}), 1);
}

// Closed figures of an arc and the chord back to its start: the parity of the crossings of both
// tells inside from outside, as the circle and the chord say.
TEST_F(Arc, CrossingParityOfArcAndChord) {
  struct Figure {
    VK_POINT first, middle, end;
  } figures[] = {
      {{-100, 0}, {0, 100}, {100, 0}},
      {{60, 80}, {-100, 0}, {60, -80}},
      {{60, 80}, {100, 0}, {60, -80}},
      {{-60, 80}, {-80, -60}, {0, -100}},
      {{-80, -60}, {100, 0}, {-80, 60}},
  };
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-130, 130);
  for (const Figure& f : figures) {
    SCOPED_TRACE(testing::Message() << "middle " << f.middle.x << "," << f.middle.y);
    const VK_ARC arc = arcThrough(f.middle, f.end);
    const VK_POLYLINE chord(f.first);
    int compared = 0;
    for (int k = 0; k < 3000; ++k) {
      const VK_POINT p(coord(rng), coord(rng));
      const double d = VkDistance(p, VK_POINT(0, 0));
      // Points close to the circle or the chord are skipped, and so are rows through either end,
      // where the ray would graze an endpoint and the parity would be ambiguous.
      if (std::fabs(d - 100) < 2 || VkSegmentDistance2(p, f.end, f.first) < 4) continue;
      if (std::abs(p.y - f.first.y) <= 2 || std::abs(p.y - f.end.y) <= 2) continue;  // rows through the ends
      const bool inside = d < 100 && VkSideOfLine(p, f.first, f.end) == VkSideOfLine(f.middle, f.first, f.end);
      const long n = arc.CrossCheckSumm(p, f.first) + chord.CrossCheckSumm(p, f.end);
      ASSERT_EQ(n % 2 == 1, inside) << p.x << "," << p.y;
      ++compared;
    }
    // At least 2000 of the 3000 samples must survive the skips, so the check covers most of the
    // square.
    EXPECT_GT(compared, 2000);
  }
}

TEST_F(Arc, PointsCoverAndTransformations) {
  VK_ARC a = arcThrough({10, 30}, {40, 0});
  // Cover spans the given start plus both stored points. The inside cover from RecalcInsideCover
  // spans the stored points only: (10, 0, 40, 30).
  EXPECT_EQ(a.Cover({0, 0}), VK_RECTANGLE(0, 0, 40, 30));
  EXPECT_TRUE(a.Contains({40, 30}, {0, 0}));
  EXPECT_TRUE(a.RecalcInsideCover());
  EXPECT_EQ(a.GetInsideCover(), VK_RECTANGLE(10, 0, 40, 30));
  EXPECT_FALSE(arcThrough({10, 30}, {40, 0}, 1).RecalcInsideCover());
  // Without points an arc covers its start alone.
  EXPECT_EQ(VK_ARC().Cover({300, 200}), VK_RECTANGLE(300, 200, 300, 200));
  EXPECT_EQ(arcThrough({310, 230}, {310, 230}, 1).Cover({300, 200}), VK_RECTANGLE(300, 200, 310, 230));

  EXPECT_TRUE(a.Transpose({5, -5}));
  EXPECT_EQ(a.GetMiddlePoint(), VK_POINT(15, 25));
  EXPECT_EQ(a.LastPoint(), VK_POINT(45, -5));
  // The rotation by π/2 is about the middle point. The last point's offset from it, (30, −30),
  // turns to (30, 30), which gives (45, 55).
  EXPECT_TRUE(a.Rote({15, 25}, M_PI / 2));
  EXPECT_EQ(a.GetMiddlePoint(), VK_POINT(15, 25));
  EXPECT_EQ(a.LastPoint(), VK_POINT(45, 55));
  // Assigning to the VK_POINT base sets the last point.
  static_cast<VK_POINT&>(a) = VK_POINT(1, 1);
  EXPECT_EQ(a.LastPoint(), VK_POINT(1, 1));

  Canvas canvas(8, 8);
  VK_ARC t = arcThrough({1, 2}, {3, 0});
  t.CollapseInsideCover({1, 0});
  t.IncludeInside({3, 2});
  // The matrix scales x by 2 and y by 3, then shifts by (10, 20). The middle point (1, 2) goes to
  // (12, 26), the last point (3, 0) to (16, 20), and the inside cover (1,0,3,2) to (12,20,16,26).
  VK_TRANSFORM_MATRIX m;
  m.HorizontalScaling(2);
  m.VerticalScaling(3);
  m.Transpose({10, 20});
  EXPECT_TRUE(t.ApplyTransformation(canvas.ps, m));
  EXPECT_EQ(t.GetMiddlePoint(), VK_POINT(12, 26));
  EXPECT_EQ(t.LastPoint(), VK_POINT(16, 20));
  EXPECT_EQ(t.GetInsideCover(), VK_RECTANGLE(12, 20, 16, 26));
  // The axes are vectors: scaled, not shifted.
  EXPECT_EQ(t.GetAxisU(), VK_POINT(2, 0));
  EXPECT_EQ(t.GetAxisV(), VK_POINT(0, 3));
}

TEST_F(Arc, Drawing) {
  // Centre (150, 100), radius 60; the upper half from the left.
  const VK_POINT first(90, 100);
  Canvas none;
  none.ps.Move(first);
  EXPECT_EQ(VK_ARC().Draw(none.ps), 0);

  Canvas line;
  line.ps.Move(first);
  // With a count of 1 the arc draws the straight segment from first to the middle point; (120,
  // 130) lies on that line of slope 1.
  EXPECT_EQ(arcThrough({150, 160}, {210, 100}, 1).Draw(line.ps), 1);
  EXPECT_TRUE(line.painted(120, 130));  // the straight segment first → middle
  EXPECT_FALSE(line.painted(192, 142));

  Canvas arc;
  arc.ps.Move(first);
  // After drawing, the current position is the last point. The probe near (107.6, 142.4) is the
  // point at 135° on the circle round (150, 100) with radius 60.
  EXPECT_EQ(arcThrough({150, 160}, {210, 100}).Draw(arc.ps), 1);
  EXPECT_EQ(arc.ps.CurrentPosition(), VK_POINT(210, 100));
  int onArc = 0;
  for (int x = 107; x <= 110; ++x)
    for (int y = 140; y <= 145; ++y) onArc += arc.painted(x, y);  // near (107.6, 142.4)
  EXPECT_GT(onArc, 0);
  EXPECT_FALSE(arc.painted(120, 130));  // not the chord to the middle point
  EXPECT_FALSE(arc.painted(150, 40));   // nor the lower half
  // Drawn with the arc's own parameters (0, 0, 1, 1 for the initial axes), and the space's
  // given back: only the current position moved on.
  const ARCPARAMS mine{7, 5, 2, 1};
  Canvas kept;
  ASSERT_TRUE(GpiSetArcParams(kept.ps.GetHandle(), &mine));
  kept.ps.Move(first);
  EXPECT_EQ(arcThrough({150, 160}, {210, 100}).Draw(kept.ps), 1);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 250; x += 3) ASSERT_EQ(kept.painted(x, y), arc.painted(x, y)) << x << "," << y;
  ARCPARAMS params{};
  ASSERT_TRUE(GpiQueryArcParams(kept.ps.GetHandle(), &params));
  EXPECT_EQ(params.lP, 7);
  EXPECT_EQ(params.lQ, 5);
  EXPECT_EQ(params.lR, 2);
  EXPECT_EQ(params.lS, 1);

  Canvas marks;
  // MarkEdge marks the middle point, the last point and the centre. A pixel 3 right and 3 up of
  // the middle mark reads 0x0000FF.
  EXPECT_EQ(arcThrough({150, 160}, {210, 100}).MarkEdge(marks.ps, first), 1);
  EXPECT_TRUE(marks.marker({150, 160}));
  EXPECT_TRUE(marks.marker({210, 100}));
  EXPECT_TRUE(marks.marker({150, 100}));  // the centre
  EXPECT_EQ(marks.pixel(153, 163), 0x0000FFu);
  Canvas noMarks;
  EXPECT_EQ(VK_ARC().MarkEdge(noMarks.ps, first), 0);
}

// In XOR mode, each mark or drawing repeated must restore the surface exactly. The filled box
// beforehand puts coloured pixels under the marks. whole is chained to next for MarkChain, half
// has a count of 1, and flat has collinear points, so it has no centre mark.
TEST_F(Arc, MarksDrawnTwiceInExclusiveOrRestoreTheSurface) {
  Canvas canvas;
  canvas.ps.SetColor(0x808000);
  canvas.ps.Box(VK_RECTANGLE(100, 60, 250, 190), DRO_FILL);
  ASSERT_TRUE(canvas.ps.XORDrawingOn());
  const VK_POINT first(90, 100);
  VK_POLYLINE next(VK_POINT(300, 20));
  VK_ARC whole = arcThrough({150, 160}, {210, 100});
  whole.RecalcInsideCover();
  whole.SetChain(&next);
  const VK_ARC half = arcThrough({150, 160}, {150, 160}, 1);
  const VK_ARC flat = arcThrough({120, 100}, {160, 100});
  struct Case {
    const char* what;
    std::function<vk_boolean(VK_PSPACE&)> draw;
  } cases[] = {
      {"MarkEdge", [&](VK_PSPACE& ps) { return whole.MarkEdge(ps, first); }},
      {"MarkEdge, middle only", [&](VK_PSPACE& ps) { return half.MarkEdge(ps, first); }},
      {"MarkEdge, no centre", [&](VK_PSPACE& ps) { return flat.MarkEdge(ps, first); }},
      {"SpecialMark", [&](VK_PSPACE& ps) { return whole.SpecialMark(ps, first); }},
      {"MarkChain", [&](VK_PSPACE& ps) { return whole.MarkChain(ps); }},
      {"DrawAndMarkDifferent", [&](VK_PSPACE& ps) { return whole.DrawAndMarkDifferent(ps, first, half); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto under = canvas.snapshot();
    EXPECT_EQ(c.draw(canvas.ps), 1);
    EXPECT_FALSE(canvas.snapshot() == under);
    EXPECT_EQ(c.draw(canvas.ps), 1);
    EXPECT_TRUE(canvas.snapshot() == under);
  }
}

TEST_F(Arc, StoredFormAndReadingBack) {
  VK_ARC a = arcThrough({1, -2}, {0x10000, 3});
  a.CollapseInsideCover({1, -2});
  a.IncludeInside({0x10000, 3});
  a.SetAxes({9, 0}, {0, 9});
  const auto bytes = graphtest::storedForm(a);
  // The bytes are compared in hex so that a mismatch shows where they differ.
  EXPECT_EQ(hexOf(bytes), hexOf(hex("0C 12 00 00 AA AA 00 00"
                                    "  01 00 00 00 FE FF FF FF 00 00 01 00 03 00 00 00"
                                    "  01 00 00 00 FE FF FF FF  00 00 01 00 03 00 00 00")));
  // BinaryStoreSize must equal the number of bytes actually written.
  EXPECT_EQ(a.BinaryStoreSize(), bytes.size());

  // A new arc reads back complete, with the initial axes.
  std::unique_ptr<VK_OBJECT> built(BuildObject(4620));
  ASSERT_TRUE(built);
  VK_ARC& back = static_cast<VK_ARC&>(*built);
  ASSERT_EQ(graphtest::readForm(back, bytes), 1);
  EXPECT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetMiddlePoint(), VK_POINT(1, -2));
  EXPECT_EQ(back.LastPoint(), VK_POINT(0x10000, 3));
  EXPECT_EQ(back.GetInsideCover(), a.GetInsideCover());
  // The axes set to (9, 0) and (0, 9) are not stored, so a new arc reads back with its initial
  // axes.
  EXPECT_EQ(back.GetAxisU(), VK_POINT(1, 0));
  EXPECT_EQ(back.GetAxisV(), VK_POINT(0, 1));
  // An arc with other axes keeps them.
  VK_ARC other;
  other.SetAxes({5, 0}, {0, 5});
  ASSERT_EQ(graphtest::readForm(other, bytes), 1);
  EXPECT_EQ(other.GetAxisU(), VK_POINT(5, 0));

  VK_ARC cut = arcThrough({7, 7}, {8, 8}, 1);
  // Four bytes short, reading fails with 0 and leaves the arc's count and middle point untouched.
  EXPECT_EQ(graphtest::readForm(cut, std::vector<uint8_t>(bytes.begin(), bytes.end() - 4)), 0);
  EXPECT_EQ(cut.GetCount(), 1);
  EXPECT_EQ(cut.GetMiddlePoint(), VK_POINT(7, 7));
}

}  // namespace
