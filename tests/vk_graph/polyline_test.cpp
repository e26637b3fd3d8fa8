/*
 * Tests for VK_POLYLINE, an edge that stores a growable array of points after a start point passed
 * in separately as `first`, together with an inside cover rectangle. The tests check capacity
 * growth, range-checked edits and how they move the cover, hit codes against a plain reference
 * walk, and leftward crossing counts against a double-precision even-odd test. They also check the
 * drawing-order byte array, the stored binary form and its failed reads, and drawing on a test
 * canvas. pointsOf and make convert between vectors and polylines, and PolylineDrawing adds a
 * canvas and a marker counter. Most expectations are exact numbers, so a change in growth step,
 * cover handling or rounding shows up directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "VK_EDEDT.h"
#include "VK_FACT.h"
#include "VK_POLYL.h"
#include "graph_test.h"
#include "vk_arc.h"
#include "vk_plfil.h"

namespace {

using graphtest::Canvas;
using vktest::hex;
using vktest::hexOf;

// Copies only the first GetCount points, so spare slots are left out; tests that inspect a spare
// slot index GetPoints directly.
std::vector<VK_POINT> pointsOf(const VK_POLYLINE& p) {
  return std::vector<VK_POINT>(p.GetPoints(), p.GetPoints() + p.GetCount());
}

// Builds through Increase, so capacity follows the growth rule (65 for up to 64 points) and the
// cover grows point by point, unlike the array constructor.
VK_POLYLINE make(std::initializer_list<VK_POINT> pts) {
  VK_POLYLINE p;
  for (const VK_POINT& q : pts) p.Increase(q);
  return p;
}

// Every polyline test gets the graphtest::DefaultTolerances base and a vktest::TempDir that lives
// as long as the test.
class Polyline : public ::testing::Test, graphtest::DefaultTolerances {
 protected:
  vktest::TempDir dir;
};

TEST_F(Polyline, ConstructionAndIdentity) {
  VK_POLYLINE empty;
  // A default polyline holds 65 slots, which is 64 usable plus the one that must stay spare (see
  // the growth test).
  EXPECT_EQ(empty.GetCapacity(), 65u);
  EXPECT_EQ(empty.GetCount(), 0u);
  EXPECT_TRUE(empty.IsEmpty());
  ASSERT_GT(empty.GetRoom(), 1u);
  // Every allocated slot reads as (0, 0), so reads past the count see a zero point.
  for (uint32_t i = 0; i < empty.GetRoom(); ++i) EXPECT_EQ(empty.GetPoints()[i], VK_POINT(0, 0));
  // The same id and name are handed to BuildObject below, so both lookups must produce this class.
  EXPECT_EQ(empty.ClassId(), 4618u);
  EXPECT_STREQ(empty.ClassName(), "VK_POLYLINE::");
  EXPECT_TRUE(empty.IsKindOf(4608));
  {
    // The editor is returned as an owned object and must point back at the polyline it was made
    // from.
    std::unique_ptr<VK_EDGE_EDITOR> editor(empty.Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ClassId(), 4619u);
    EXPECT_EQ(editor->GetCurrentData(), &empty);
  }

  VK_POLYLINE one(VK_POINT(3, -4));
  EXPECT_EQ(pointsOf(one), (std::vector<VK_POINT>{{3, -4}}));
  // The single-point constructor sets the cover to the degenerate rectangle at that point.
  EXPECT_EQ(one.GetInsideCover(), VK_RECTANGLE(3, -4, 3, -4));

  const VK_POINT arr[] = {{1, 2}, {5, 6}, {-1, 9}};
  // The array constructor sizes capacity to exactly n, leaving no spare slot, and does not compute
  // the cover.
  VK_POLYLINE fromArray(arr, 3);
  EXPECT_EQ(fromArray.GetCapacity(), 3u);
  EXPECT_EQ(pointsOf(fromArray), std::vector<VK_POINT>(arr, arr + 3));
  EXPECT_EQ(fromArray.GetInsideCover(), VK_RECTANGLE());  // not computed

  VK_POLYLINE big = make({{0, 0}, {10, 0}, {10, 10}});
  // Raising capacity to 300 lets the copy check below show that the copy constructor keeps
  // capacity and cover and allocates its own storage.
  big.Resize(300);
  VK_POLYLINE copy(big);
  EXPECT_EQ(copy.GetCapacity(), 300u);
  EXPECT_EQ(pointsOf(copy), pointsOf(big));
  EXPECT_EQ(copy.GetInsideCover(), big.GetInsideCover());
  EXPECT_NE(copy.GetPoints(), big.GetPoints());
  VK_POLYLINE cleared;
  cleared.Clear();
  // Clear leaves capacity 0, yet a copy of it comes back with the default 65.
  VK_POLYLINE copyOfEmpty(cleared);
  EXPECT_EQ(copyOfEmpty.GetCapacity(), 65u);

  // Duplicate copies the points, NewSpecies gives an empty object of the same class, and
  // BuildObject builds from the class id; the caller owns all three.
  std::unique_ptr<VK_OBJECT> dup(big.Duplicate()), species(big.NewSpecies()), built(BuildObject(4618));
  ASSERT_TRUE(dup && species && built);
  EXPECT_EQ(pointsOf(static_cast<VK_POLYLINE&>(*dup)), pointsOf(big));
  EXPECT_TRUE(static_cast<VK_POLYLINE&>(*species).IsEmpty());
  EXPECT_EQ(built->ClassId(), 4618u);
  std::unique_ptr<VK_OBJECT> byName(BuildObject("VK_POLYLINE::"));
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->ClassId(), 4618u);
}

TEST_F(Polyline, GrowsBy64AndKeepsASpareSlot) {
  VK_POLYLINE p;
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(p.Increase(VK_POINT(i, -i)));
    // After every Increase the count stays strictly below both capacity and room, so one slot is
    // always spare.
    EXPECT_LT(p.GetCount(), p.GetCapacity());
    EXPECT_LT(p.GetCount(), p.GetRoom());  // the spare slot is there in memory too
    EXPECT_LE(p.GetRoom(), p.GetCapacity());
    if (capacities.empty() || capacities.back() != p.GetCapacity()) capacities.push_back(p.GetCapacity());
  }
  // Capacity steps by 64. 65 slots hold 64 points, so the 65th point grows the array to 129, and
  // so on; 300 points exceed the 256 that 257 slots hold, so the last capacity is 321.
  EXPECT_EQ(capacities, (std::vector<uint32_t>{65, 129, 193, 257, 321}));
  // The points (i, -i) for i from 0 to 299 span x 0..299 and y -299..0.
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(0, -299, 299, 0));
  // Inserting into an array with no spare slot grows it first.
  const VK_POINT arr[] = {{1, 1}, {2, 2}};
  VK_POLYLINE tight(arr, 2);
  // The tight array has capacity 2 with no spare slot, so insertion first grows it by 64 to 66 and
  // then shifts the points up.
  EXPECT_TRUE(tight.InsertBefore(VK_POINT(0, 0), 0));
  EXPECT_EQ(tight.GetCapacity(), 66u);
  EXPECT_EQ(pointsOf(tight), (std::vector<VK_POINT>{{0, 0}, {1, 1}, {2, 2}}));
}

TEST_F(Polyline, ResizeAndClear) {
  VK_POLYLINE p = make({{1, 1}, {2, 2}});
  // Resize only grows. A request below the current 65 returns true and changes nothing.
  EXPECT_TRUE(p.Resize(10));  // below the capacity: nothing changes
  EXPECT_EQ(p.GetCapacity(), 65u);
  EXPECT_TRUE(p.Resize(100));
  EXPECT_EQ(p.GetCapacity(), 100u);
  EXPECT_EQ(pointsOf(p), (std::vector<VK_POINT>{{1, 1}, {2, 2}}));
  // The 100 slots take points up to the last spare one without growing again.
  std::vector<VK_POINT> want{{1, 1}, {2, 2}};
  // Adds 97 points for 99 in total, filling slots 0..98 and leaving slot 99 as the spare, which
  // stays zero.
  for (int i = 2; i < 99; ++i) {
    ASSERT_TRUE(p.Increase(VK_POINT(i, i)));
    want.push_back(VK_POINT(i, i));
  }
  EXPECT_EQ(p.GetCapacity(), 100u);
  EXPECT_EQ(p.GetRoom(), 100u);
  EXPECT_EQ(pointsOf(p), want);
  EXPECT_EQ(p.GetPoints()[99], VK_POINT(0, 0));
  p.Clear();
  // Clear frees the storage: null pointer and zero capacity. The next Increase allocates 64 slots,
  // while Init restores the default 65.
  EXPECT_EQ(p.GetPoints(), nullptr);
  EXPECT_EQ(p.GetCapacity(), 0u);
  EXPECT_TRUE(p.IsEmpty());
  // The next insertion allocates 64 slots.
  EXPECT_TRUE(p.Increase(VK_POINT(7, 7)));
  EXPECT_EQ(p.GetCapacity(), 64u);
  p.Init();
  EXPECT_EQ(p.GetCapacity(), 65u);
  EXPECT_TRUE(p.IsEmpty());
}

TEST_F(Polyline, InsertionAtTheEnds) {
  VK_POLYLINE p;
  // With no points, index 0 is out of range for both insertions; only BeforeFirst can add the
  // first point.
  EXPECT_FALSE(p.InsertBefore(VK_POINT(1, 1), 0));
  EXPECT_FALSE(p.InsertAfter(VK_POINT(1, 1), 0));
  EXPECT_TRUE(p.IsEmpty());
  // The cover of an empty polyline is replaced, not grown from (0, 0).
  EXPECT_TRUE(p.InsertAfter(VK_POINT(50, 60), VK_POLYLINE::BeforeFirst));
  EXPECT_EQ(pointsOf(p), (std::vector<VK_POINT>{{50, 60}}));
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(50, 60, 50, 60));
  // Traced: (40,70) goes before (50,60). (90,10) goes after index 1, then (70,30) after index 1
  // ahead of it. (0,0) goes before index 0, and (80,20) before index 4, which by then is (90,10).
  // That makes six points.
  EXPECT_TRUE(p.InsertAfter(VK_POINT(40, 70), VK_POLYLINE::BeforeFirst));
  EXPECT_TRUE(p.InsertAfter(VK_POINT(90, 10), 1));
  EXPECT_TRUE(p.InsertAfter(VK_POINT(70, 30), 1));
  EXPECT_TRUE(p.InsertBefore(VK_POINT(0, 0), 0));
  EXPECT_TRUE(p.InsertBefore(VK_POINT(80, 20), 4));
  // Indices must be below the count, so with six points index 6 fails for both insertions.
  EXPECT_FALSE(p.InsertAfter(VK_POINT(1, 1), 6));
  EXPECT_FALSE(p.InsertBefore(VK_POINT(1, 1), 6));
  EXPECT_EQ(pointsOf(p), (std::vector<VK_POINT>{{0, 0}, {40, 70}, {50, 60}, {70, 30}, {80, 20}, {90, 10}}));
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(0, 0, 90, 70));
  EXPECT_EQ(p.LastPoint(), VK_POINT(90, 10));
  // operator[] returns the point for an index below the count and a zero point otherwise.
  EXPECT_EQ(p[2], VK_POINT(50, 60));
  EXPECT_EQ(p[6], VK_POINT(0, 0));  // out of range reads a zero point
}

TEST_F(Polyline, RangeOperationsCheckTheirRange) {
  const VK_POLYLINE base = make({{0, 0}, {10, 0}, {20, 0}});
  // A range a..b is inclusive and valid only when a <= b < count. With three points, 0..3 and
  // anything starting past 2 fail, and so does the largest uint32_t.
  struct Range {
    uint32_t a, b;
    bool valid;
  } ranges[] = {{0, 0, true},  {0, 2, true},  {2, 2, true},  {1, 2, true},        {2, 1, false},
                {0, 3, false}, {3, 3, false}, {5, 9, false}, {0, 0xFFFFFFFF, false}};
  struct Op {
    const char* what;
    std::function<vk_boolean(VK_POLYLINE&, uint32_t, uint32_t)> run;
  } ops[] = {
      {"Remove", [](VK_POLYLINE& p, uint32_t a, uint32_t b) { return p.Remove(a, b); }},
      {"Transpose", [](VK_POLYLINE& p, uint32_t a, uint32_t b) { return p.Transpose(a, b, VK_POINT(1, 5)); }},
      {"Rote", [](VK_POLYLINE& p, uint32_t a, uint32_t b) { return p.Rote(a, b, VK_POINT(0, 0), 1.0); }},
  };
  // Every operation meets every range. A rejected range must return 0 and leave points and cover
  // exactly as they were.
  for (const Op& op : ops) {
    for (const Range& r : ranges) {
      SCOPED_TRACE(testing::Message() << op.what << " " << r.a << ".." << r.b);
      // Each case starts from a fresh copy, so earlier edits cannot leak into later cases.
      VK_POLYLINE p(base);
      EXPECT_EQ(op.run(p, r.a, r.b), r.valid ? 1 : 0);
      if (!r.valid) {
        EXPECT_EQ(pointsOf(p), pointsOf(base));
        EXPECT_EQ(p.GetInsideCover(), base.GetInsideCover());
      }
    }
  }
  VK_POLYLINE p(base);
  // Only points 1..2 move by (1, 5): (10,0) becomes (11,5) and (20,0) becomes (21,5). The cover
  // still includes the untouched (0,0).
  EXPECT_TRUE(p.Transpose(1, 2, VK_POINT(1, 5)));
  EXPECT_EQ(pointsOf(p), (std::vector<VK_POINT>{{0, 0}, {11, 5}, {21, 5}}));
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(0, 0, 21, 5));
  // Rotating (21,5) by π/2 counterclockwise about (21,0) turns its offset (0,5) into (-5,0),
  // giving (16,0). The cover narrows to x 0..16 and keeps y up to 5 for point 1.
  EXPECT_TRUE(p.Rote(2, 2, VK_POINT(21, 0), M_PI / 2));
  EXPECT_EQ(p[2], VK_POINT(16, 0));
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(0, 0, 16, 5));
  // Removing (11,5) leaves (0,0) and (16,0). The vacated slot is zeroed and the cover is
  // recomputed to height zero.
  EXPECT_TRUE(p.Remove(1, 1));
  EXPECT_EQ(pointsOf(p), (std::vector<VK_POINT>{{0, 0}, {16, 0}}));
  EXPECT_EQ(p.GetPoints()[2], VK_POINT(0, 0));
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(0, 0, 16, 0));
  // Removing everything keeps the cover.
  EXPECT_TRUE(p.Remove(0, p.GetCount() - 1));
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(0, 0, 16, 0));
}

TEST_F(Polyline, WholeEdgeOperations) {
  VK_POLYLINE p = make({{10, 10}, {30, 10}, {30, 40}});
  // Replaces (30,40) with (50,60) and grows the cover to include it; with no points there is
  // nothing to replace, so it fails.
  EXPECT_TRUE(p.SetLastPoint(VK_POINT(50, 60)));
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(10, 10, 50, 60));
  VK_POLYLINE none;
  EXPECT_FALSE(none.SetLastPoint(VK_POINT(1, 1)));

  // The whole-edge Transpose moves every point by (-10, 5); for example (50,60) becomes (40,65).
  EXPECT_TRUE(p.Transpose(VK_POINT(-10, 5)));
  EXPECT_EQ(pointsOf(p), (std::vector<VK_POINT>{{0, 15}, {20, 15}, {40, 65}}));
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(0, 15, 40, 65));
  // A half turn about (0,15) negates each offset: (20,15) becomes (-20,15), and (40,65), offset
  // (40,50), becomes (-40,-35).
  EXPECT_TRUE(p.Rote(VK_POINT(0, 15), M_PI));
  EXPECT_EQ(pointsOf(p), (std::vector<VK_POINT>{{0, 15}, {-20, 15}, {-40, -35}}));
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(-40, -35, 0, 15));
  // RecalcInsideCover returns false when the recomputed cover equals the stored one and true when
  // it changed, as further down.
  EXPECT_FALSE(p.RecalcInsideCover());  // already right

  // SetData: capacity n + 100 when it has to grow; the cover is left to the caller.
  std::vector<VK_POINT> many(80, VK_POINT(3, 3));
  // 80 points exceed the current capacity of 65, so SetData reallocates to 80 + 100 = 180. The
  // later two-point SetData fits and keeps 180.
  EXPECT_TRUE(p.SetData(many.data(), many.size()));
  EXPECT_EQ(p.GetCapacity(), 180u);
  EXPECT_EQ(p.GetCount(), 80u);
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(-40, -35, 0, 15));
  EXPECT_TRUE(p.RecalcInsideCover());
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(3, 3, 3, 3));
  VK_POINT two[] = {{1, 2}, {3, 4}};
  EXPECT_TRUE(p.SetData(two, 2));
  EXPECT_EQ(p.GetCapacity(), 180u);
  // A null source fails and CopyFrom(nullptr, 0) returns 0; neither disturbs the two points
  // already set.
  EXPECT_FALSE(p.SetData(nullptr, 2));
  EXPECT_EQ(p.CopyFrom(nullptr, 0), 0);
  EXPECT_EQ(pointsOf(p), (std::vector<VK_POINT>{{1, 2}, {3, 4}}));

  // FastCopy: polylines only; grows to the source's capacity + 100.
  VK_POLYLINE chained;
  VK_POLYLINE src = make({{5, 5}, {6, 6}, {7, 8}});
  src.Resize(200);
  // The chain pointer is set on the source so the FastCopy check can show that it is copied along
  // with points and cover.
  src.SetChain(&chained);
  VK_POLYLINE dst;
  EXPECT_TRUE(dst.FastCopy(src));
  // The source capacity is 200, so the destination grows to 200 + 100.
  EXPECT_EQ(dst.GetCapacity(), 300u);
  EXPECT_EQ(pointsOf(dst), pointsOf(src));
  EXPECT_EQ(dst.GetInsideCover(), src.GetInsideCover());
  EXPECT_EQ(dst.GetChain(), &chained);
  VK_ARC arc;
  // An arc is refused and the destination keeps its points, while a VK_POLYFILLET is accepted and
  // its single point replaces them.
  EXPECT_FALSE(dst.FastCopy(arc));
  EXPECT_EQ(pointsOf(dst), pointsOf(src));
  VK_POLYFILLET fillet(VK_POINT(9, 9));
  EXPECT_TRUE(dst.FastCopy(fillet));
  EXPECT_EQ(pointsOf(dst), (std::vector<VK_POINT>{{9, 9}}));
}

TEST_F(Polyline, TransformationMapsPointsAndCover) {
  Canvas canvas(8, 8);
  VK_POLYLINE p = make({{10, 0}, {10, 20}});
  VK_TRANSFORM_MATRIX m;
  // Rotate by π/2 counterclockwise, then translate by (100,0). (10,0) goes to (0,10) and then
  // (100,10); (10,20) goes to (-20,10) and then (80,10).
  m.CounterClockWiseRotation(M_PI / 2);
  m.Transpose(VK_POINT(100, 0));
  EXPECT_TRUE(p.ApplyTransformation(canvas.ps, m));
  EXPECT_EQ(pointsOf(p), (std::vector<VK_POINT>{{100, 10}, {80, 10}}));
  // The cover's two corners are mapped the same way, leaving left greater than right until
  // RecalcInsideCover sorts them.
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(100, 10, 80, 10));  // corners mapped, not normalised
  EXPECT_TRUE(p.RecalcInsideCover());
  EXPECT_EQ(p.GetInsideCover(), VK_RECTANGLE(80, 10, 100, 10));
}

TEST_F(Polyline, HitCodes) {
  // From first (0, 0) along the bottom to (100, 0), up to (100, 50), back to (0, 50).
  const VK_POLYLINE p = make({{100, 0}, {100, 50}, {0, 50}});
  const VK_POINT first(0, 0);
  // strategic carries the hit flags passed in, hit tells whether HitTest reports a hit, and code,
  // a and b are the expected code, first and second after the call. For misses these stay at the
  // preset sentinels.
  struct Case {
    VK_POINT p;
    uint32_t strategic;
    vk_boolean hit;
    uint32_t code;
    int32_t a, b;
  } cases[] = {
      {{100, 0}, 0, 1, VK_HIT_VERTEX, 0, 0},      // on two segments, but a vertex first
      {{102, 52}, 0, 1, VK_HIT_VERTEX, 1, 1},
      {{0, 50}, 0, 1, VK_HIT_VERTEX, 2, 2},
      {{50, 2}, 0, 1, VK_HIT_SEGMENT, -1, 0},     // the segment from first
      {{98, 25}, 0, 1, VK_HIT_SEGMENT, 0, 1},
      {{50, 48}, 0, 1, VK_HIT_SEGMENT, 1, 2},
      // The start point is found by the base test, then the segment from it takes over.
      {{0, 0}, 0, 1, VK_HIT_SEGMENT, -1, 0},
      {{0, 0}, 1, 1, VK_HIT_SEGMENT, -1, 0},
      {{3, 25}, 0, 1, VK_HIT_VERTICAL_SIDE, 0x55, 0x55}, // cover border, no segment there
      {{3, 25}, 1, 0, 0x99, 0x55, 0x55},
      {{50, 25}, 0, 0, 0x99, 0x55, 0x55},   // inside, away from everything
      {{50, 55}, 0, 0, 0x99, 0x55, 0x55},   // outside the grown cover
      {{50, 52}, 0, 1, VK_HIT_SEGMENT, 1, 2},  // within √8 of the line
      {{50, 53}, 0, 1, VK_HIT_HORIZONTAL_SIDE, 0x55, 0x55},
      {{50, 53}, 1, 0, 0x99, 0x55, 0x55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " flags " << c.strategic);
    HIT_RESULT hit;
    // Sentinel values show which fields HitTest leaves untouched: on a miss, and on a cover-side
    // hit, first and second stay at 0x55.
    hit.code = 0x99;
    hit.first = hit.second = 0x55;
    hit.strategic = static_cast<hit_strategic>(c.strategic);
    EXPECT_EQ(p.HitTest(c.p, first, hit), c.hit);
    EXPECT_EQ(hit.code, c.code);
    EXPECT_EQ(hit.first, c.a);
    EXPECT_EQ(hit.second, c.b);
    // Every hit also records the edge itself, the edge hit level and a valid flag.
    if (c.hit) {
      EXPECT_EQ(hit.edge, &p);
      EXPECT_EQ(hit.level, VK_HIT_LEVEL_EDGE);
      EXPECT_EQ(hit.valid, 1);
    }
  }
}

// The walk as written plainly, vertex then segment from first, with the window layer's tests.
int plainHit(const VK_POLYLINE& p, VK_POINT q, VK_POINT first, int32_t* a) {
  // Reference walk. For each vertex it tests the vertex first and then the segment ending there,
  // which starts at first for index 0. It returns 11 or 12, compared directly with hit.code, and
  // the segment index is i - 1, so -1 marks the segment from first.
  VK_POINT prev = first;
  for (uint32_t i = 0; i < p.GetCount(); ++i) {
    if (VkPointsNear(q, p[i], VK_EDGE::GetVertexHitCover())) return *a = (int32_t)i, 11;
    if (VkPointNearSegment(q, prev, p[i], VK_EDGE::GetLineHitDelta())) return *a = (int32_t)i - 1, 12;
    prev = p[i];
  }
  return 0;
}

TEST_F(Polyline, HitTestAgreesWithThePlainWalk) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> coord(0, 400), tol(0, 12), delta(-1, 200);
  int hits = 0;
  for (int n = 0; n < 200; ++n) {
    // Each polyline gets a random vertex cover of 0..12 per axis and a line delta from -1 to 200,
    // installed by a scope object for that polyline's probes.
    const VK_POINT vertex(tol(rng), tol(rng));
    VK_HIT_TOLERANCE_SCOPE random(VK_HIT_TOLERANCE{vertex, (long)delta(rng)});
    VK_POLYLINE p;
    for (int i = 0; i < 20; ++i) p.Increase(VK_POINT(coord(rng), coord(rng)));
    const VK_POINT first(coord(rng), coord(rng));
    for (int k = 0; k < 200; ++k) {
      const VK_POINT q(coord(rng), coord(rng));
      HIT_RESULT hit;
      hit.SetFlag(hit_vertices_and_lines);
      int32_t a = 0;
      const int code = plainHit(p, q, first, &a);
      SCOPED_TRACE(testing::Message() << "polyline " << n << " point " << q.x << "," << q.y);
      // Outside the cover (including first) grown by the vertex hit cover, HitTest must miss
      // whatever the plain walk says; only points inside are compared.
      if (!p.Cover(first).Grown(VK_EDGE::GetVertexHitCover()).Contains(q)) {
        ASSERT_EQ(p.HitTest(q, first, hit), 0);
        continue;
      }
      // Only the hit result, code and first index are compared, not second.
      ASSERT_EQ(p.HitTest(q, first, hit), code ? 1 : 0);
      if (code) {
        ASSERT_EQ(hit.code, (uint32_t)code);
        ASSERT_EQ(hit.first, a);
        ++hits;
      }
    }
  }
  // Makes sure the random cases produced real hits and not only misses.
  EXPECT_GT(hits, 1000);
}

TEST_F(Polyline, CrossingCounts) {
  // A closed square: first at (0, 0), round through the corners and back.
  const VK_POLYLINE square = make({{10, 0}, {10, 10}, {0, 10}, {0, 0}});
  const VK_POINT first(0, 0);
  struct Case {
    VK_POINT p;
    long count;
  } cases[] = {
      {{5, 5}, 1},  {{-5, 5}, 0}, {{15, 5}, 2},   // inside, left, right
      {{5, 15}, 0}, {{5, -5}, 0},                 // above, below
      // Upper ends count: the sides span y in (0, 10].
      {{15, 0}, 0}, {{5, 0}, 0},                  // at the bottom: every end at or above
      {{15, 10}, 2}, {{5, 10}, 1},                // at the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(square.CrossCheckSumm(c.p, first), c.count);
  }
  // A vertex exactly at the ray's height counts for the segment whose other end lies below:
  // a peak counts twice, a valley not at all, a pass once.
  const VK_POLYLINE peak = make({{10, 10}, {20, 0}});     // (0,0) → (10,10) → (20,0)
  EXPECT_EQ(peak.CrossCheckSumm(VK_POINT(30, 10), VK_POINT(0, 0)), 2);
  const VK_POLYLINE valley = make({{10, 0}, {20, 10}});   // (0,10) → (10,0) → (20,10)
  EXPECT_EQ(valley.CrossCheckSumm(VK_POINT(30, 0), VK_POINT(0, 10)), 0);
  const VK_POLYLINE pass = make({{10, 5}, {20, 10}});     // (0,0) → (10,5) → (20,10)
  EXPECT_EQ(pass.CrossCheckSumm(VK_POINT(30, 5), VK_POINT(0, 0)), 1);
  EXPECT_EQ(pass.CrossCheckSumm(VK_POINT(10, 5), VK_POINT(0, 0)), 0);  // the vertex itself is not left of p
  // An empty polyline has no segments, not even one from first, so it counts 0.
  EXPECT_EQ(VK_POLYLINE().CrossCheckSumm(VK_POINT(1, 1), VK_POINT(0, 0)), 0);
  // The crossing abscissa is truncated toward zero: (0,0) → (3,2) meets y = 1 at x = 1.5.
  const VK_POLYLINE slant = make({{3, 2}});
  EXPECT_EQ(slant.CrossCheckSumm(VK_POINT(2, 1), VK_POINT(0, 0)), 1);
  // The crossing at 1.5 is truncated to 1: it is left of x = 2 and counts, but not left of x = 1.
  EXPECT_EQ(slant.CrossCheckSumm(VK_POINT(1, 1), VK_POINT(0, 0)), 0);
}

// Classic even-odd test with a rightward ray, in doubles: independent of the crossing count.
bool insideEvenOdd(const std::vector<VK_POINT>& poly, double px, double py) {
  bool in = false;
  // j trails i, so each pair is one side, the closing side included. The half-open test (yi > py)
  // != (yj > py) counts a vertex at the probe height once and also guarantees yj != yi before the
  // division. poly must be non-empty.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

TEST_F(Polyline, CrossingParityAgreesWithEvenOdd) {
  // A fixed seed keeps the random polygons and probes the same on every run.
  std::mt19937 rng(20240611);
  // A coarse grid, so that many vertices lie exactly at the probes' heights.
  std::uniform_int_distribution<int> coord(0, 40), size(3, 12);
  long compared = 0, onRay = 0;
  for (int n = 0; n < 400; ++n) {
    std::vector<VK_POINT> poly(size(rng));
    // Coordinates are multiples of 25 from 0 to 1000, so vertices often share heights with probes.
    for (VK_POINT& v : poly) v = VK_POINT(coord(rng) * 25, coord(rng) * 25);
    VK_POLYLINE edge;
    // poly[0] is passed as first and stored again as the last point, so the edge closes the
    // polygon.
    for (size_t i = 1; i < poly.size(); ++i) edge.Increase(poly[i]);
    edge.Increase(poly[0]);  // closed back to first
    for (int k = 0; k < 60; ++k) {
      // Probes sit at x = 25k + 12, never on a vertex column. Odd k keeps y on the grid, at vertex
      // heights, and even k moves it 7 below.
      const VK_POINT p(coord(rng) * 25 + 12, coord(rng) * 25 - (k % 2 ? 0 : 7));
      // Near the outline a truncated abscissa may fall on either side: not a parity question.
      bool near = false;
      for (size_t i = 0; i < poly.size(); ++i)
        near = near || VkSegmentDistance2(p, poly[i], poly[(i + 1) % poly.size()]) < 2.25;
      if (near) continue;
      // Counts vertices at the probe's exact height, to prove the vertex-height rule was reached.
      for (const VK_POINT& v : poly) onRay += v.y == p.y;
      SCOPED_TRACE(testing::Message() << "polygon " << n << " point " << p.x << "," << p.y);
      // An odd crossing count must agree with the even-odd result for every probe kept.
      ASSERT_EQ(edge.CrossCheckSumm(p, poly[0]) % 2 == 1, insideEvenOdd(poly, p.x, p.y));
      ++compared;
    }
  }
  EXPECT_GT(compared, 10000);
  EXPECT_GT(onRay, 1000);  // the vertex-height rule was exercised
}

TEST_F(Polyline, FillDataArrayInDrawingOrders) {
  VK_POLYLINE two = make({{1, -2}, {0x01020304, 5}});
  std::vector<uint8_t> b(32, 0xEE);
  // Two points need 18 bytes, a 2-byte header plus 8 per point; the 19th byte keeps its 0xEE fill,
  // so nothing is written past the answer.
  EXPECT_EQ(two.FillDataArray(b.data(), b.size()), 18u);
  EXPECT_EQ(hexOf(std::vector<uint8_t>(b.begin(), b.begin() + 19)),
            hexOf(hex("81 10  01 00 00 00 FE FF FF FF  04 03 02 01 05 00 00 00  EE")));

  struct Case {
    uint32_t count;
    unsigned long size;
  } cases[] = {{0, 2}, {1, 10}, {30, 242}, {31, 252}, {32, 260}, {62, 502}, {100, 808}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    VK_POLYLINE p;
    for (uint32_t i = 0; i < c.count; ++i) p.Increase(VK_POINT(i, 1000 + i));
    // Too small a buffer: nothing written, the size needed answered.
    std::vector<uint8_t> small(c.size - 1, 0xEE);
    EXPECT_EQ(p.FillDataArray(small.data(), small.size()), c.size);
    EXPECT_EQ(small, std::vector<uint8_t>(c.size - 1, 0xEE));
    EXPECT_EQ(p.FillDataArray(nullptr, 0), c.size);
    std::vector<uint8_t> out(c.size);
    ASSERT_EQ(p.FillDataArray(out.data(), out.size()), c.size);
    // Walk the orders: 31 points each, then the rest (an empty final order included).
    size_t at = 0;
    uint32_t seen = 0;
    for (;;) {
      ASSERT_LT(at + 1, out.size());
      EXPECT_EQ(out[at], 0x81);
      // The second byte of each order holds the point count times 8.
      const unsigned n = out[at + 1] / 8;
      // An order with fewer than 31 points ends the data, so exactly 31 remaining points are
      // followed by an empty order.
      const bool last = seen + 31 > c.count;
      EXPECT_EQ(n, last ? c.count - seen : 31u);
      for (unsigned k = 0; k < n; ++k, ++seen) {
        int32_t x, y;
        std::memcpy(&x, &out[at + 2 + 8 * k], 4);
        std::memcpy(&y, &out[at + 6 + 8 * k], 4);
        EXPECT_EQ(VK_POINT(x, y), VK_POINT(seen, 1000 + seen));
      }
      at += 2 + 8 * n;
      if (last) break;
    }
    EXPECT_EQ(at, out.size());
    EXPECT_EQ(seen, c.count);
  }
}

TEST_F(Polyline, StoredFormIsByteExact) {
  VK_POLYLINE p = make({{1, 2}, {-3, 0x100}});
  const auto bytes = graphtest::storedForm(p);
  EXPECT_EQ(hexOf(bytes), hexOf(hex("0A 12 00 00 AA AA 00 00"
                                    "  FD FF FF FF 02 00 00 00 01 00 00 00 00 01 00 00"
                                    "  02 00 00 00"
                                    "  01 00 00 00 02 00 00 00  FD FF FF FF 00 01 00 00")));
  // BinaryStoreSize must equal the number of bytes the store actually wrote.
  EXPECT_EQ(p.BinaryStoreSize(), bytes.size());

  VK_POLYLINE back = make({{9, 9}, {8, 8}, {7, 7}});
  // Reading replaces the three existing points, restores the stored cover and sets capacity to
  // count + 4.
  ASSERT_EQ(graphtest::readForm(back, bytes), 1);
  EXPECT_EQ(pointsOf(back), pointsOf(p));
  EXPECT_EQ(back.GetInsideCover(), p.GetInsideCover());
  EXPECT_EQ(back.GetCapacity(), 6u);  // count + 4
  // With two points in 6 slots, two more fit without growing, while one slot stays spare.
  ASSERT_TRUE(back.Increase(VK_POINT(5, 5)));
  ASSERT_TRUE(back.InsertBefore(VK_POINT(4, 4), 0));
  EXPECT_EQ(pointsOf(back), (std::vector<VK_POINT>{{4, 4}, {1, 2}, {-3, 0x100}, {5, 5}}));
  EXPECT_EQ(back.GetCapacity(), 6u);

  const auto none = graphtest::storedForm(VK_POLYLINE());
  // Even an empty polyline stores 28 bytes; reading it back gives no points and capacity 0 + 4.
  EXPECT_EQ(none.size(), 28u);
  VK_POLYLINE emptyBack = make({{1, 1}});
  ASSERT_EQ(graphtest::readForm(emptyBack, none), 1);
  EXPECT_TRUE(emptyBack.IsEmpty());
  EXPECT_EQ(emptyBack.GetCapacity(), 4u);
}

TEST_F(Polyline, FailedReadsLeaveAnEmptyPolyline) {
  const VK_POLYLINE p = make({{1, 2}, {3, 4}, {5, 6}});
  const auto bytes = graphtest::storedForm(p);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // The first two cases break the bytes before offset 24, where the point count starts; the rest
    // break the count or the points.
    bool cleared;  // false: the edge part failed and nothing was touched
  } cases[] = {
      {"foreign header", [&] { auto b = bytes; b[0] = 0x0B; return b; }(), false},
      {"cover cut", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), false},
      {"count cut", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 26), true},
      {"points cut", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), true},
      {"count beyond the file", [&] { auto b = bytes; b[24] = 0xFF; b[25] = 0xFF; b[26] = 0xFF; b[27] = 0x0F; return b; }(), true},
      {"count at the limit", [&] { auto b = bytes; b[24] = b[25] = b[26] = b[27] = 0xFF; return b; }(), true},
  };
  vktest::MessageRecorder quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VK_POLYLINE target = make({{7, 7}, {8, 8}});
    // Every damaged input makes readForm return 0.
    EXPECT_EQ(graphtest::readForm(target, c.bytes), 0);
    if (c.cleared) {
      EXPECT_EQ(target.GetCount(), 0u);
      EXPECT_EQ(target.GetCapacity(), 0u);
      EXPECT_EQ(target.GetPoints(), nullptr);
      // A cleared target is still usable: its first Increase allocates 64 slots, as after Clear.
      EXPECT_TRUE(target.Increase(VK_POINT(1, 1)));
      EXPECT_EQ(target.GetCapacity(), 64u);
    } else {
      EXPECT_EQ(pointsOf(target), (std::vector<VK_POINT>{{7, 7}, {8, 8}}));
    }
  }
}

// Polylines along y = 50 with vertices 20 apart: each marker's four corners stand clear of the
// lines, so markers can be counted.
class PolylineDrawing : public Polyline {
 protected:
  // Vertices at x0, x0 + 20, ... on y = 50; with the defaults, row(10) spans x 30..210.
  static VK_POLYLINE row(int n, int x0 = 30) {
    VK_POLYLINE p;
    for (int i = 0; i < n; ++i) p.Increase(VK_POINT(x0 + 20 * i, 50));
    return p;
  }
  // Indices of the vertices where the canvas shows a marker.
  std::vector<int> markers(const VK_POLYLINE& p) {
    std::vector<int> at;
    for (uint32_t i = 0; i < p.GetCount(); ++i)
      if (canvas.marker(p[i])) at.push_back((int)i);
    return at;
  }
  // first sits 20 left of the row's first vertex, continuing the same spacing.
  const VK_POINT first{10, 50};
  Canvas canvas{320, 200};
};

TEST_F(PolylineDrawing, DrawAndMarkDifferentRedrawsOnlyTheChangedRun) {
  const VK_POLYLINE before = row(10);
  struct Case {
    const char* what;
    std::function<void(VK_POLYLINE&)> edit;
    std::vector<int> marked;
  } cases[] = {
      {"vertex moved", [](VK_POLYLINE& p) { p.Transpose(4, 4, VK_POINT(0, 30)); }, {4, 5}},
      {"last vertex moved", [](VK_POLYLINE& p) { p.SetLastPoint(VK_POINT(210, 90)); }, {9}},
      {"first vertex moved", [](VK_POLYLINE& p) { p.Transpose(0, 0, VK_POINT(0, 30)); }, {0, 1}},
      {"vertex inserted", [](VK_POLYLINE& p) { p.InsertAfter(VK_POINT(120, 100), 3); }, {4, 5}},
      {"vertex removed", [](VK_POLYLINE& p) { p.Remove(6, 6); }, {6}},
      {"vertex added at the end", [](VK_POLYLINE& p) { p.Increase(VK_POINT(250, 90)); }, {10}},
      {"two vertices moved", [](VK_POLYLINE& p) { p.Transpose(2, 3, VK_POINT(0, -25)); }, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts on a white canvas with XOR off, so only markers from this call are counted.
    canvas.ps.XORDrawingOff();
    canvas.ps.SetColor(0xFFFFFF);
    canvas.ps.Box(VK_RECTANGLE(0, 0, canvas.w - 1, canvas.h - 1), DRO_FILL);
    VK_POLYLINE after(before);
    c.edit(after);
    // Markers land on the changed run: moving vertex 4 marks 4 and 5, removing vertex 6 marks the
    // point now at index 6, and moving 2..3 marks 2, 3 and 4.
    EXPECT_EQ(after.DrawAndMarkDifferent(canvas.ps, first, before), 1);
    EXPECT_EQ(markers(after), c.marked);
  }
  // Nothing changed, another kind of edge, or an empty polyline: only the cover frame.
  EXPECT_EQ(before.DrawAndMarkDifferent(canvas.ps, first, before), 0);
  VK_ARC arc;
  EXPECT_EQ(before.DrawAndMarkDifferent(canvas.ps, first, arc), 0);
  EXPECT_EQ(VK_POLYLINE().DrawAndMarkDifferent(canvas.ps, first, before), 0);
}

TEST_F(PolylineDrawing, ALongerPolylineRedrawsTheFollowingEdgeStart) {
  VK_POLYLINE next = make({{250, 150}});
  const VK_POLYLINE before = row(3);
  VK_POLYLINE after(before);
  // The new last point (100,50) is the start of the chained edge, so that edge's first segment
  // must be redrawn too; its midpoint is (175,100).
  after.Increase(VK_POINT(100, 50));
  after.SetChain(&next);
  EXPECT_EQ(after.DrawAndMarkDifferent(canvas.ps, first, before), 1);
  EXPECT_EQ(markers(after), (std::vector<int>{3}));
  // The following edge's first segment from the new last point (100, 50) to (250, 150).
  EXPECT_TRUE(canvas.painted(175, 100));
}

TEST_F(PolylineDrawing, SectionsAndRubberBand) {
  const VK_POLYLINE p = row(6);
  // 2..1 is reversed, index 6 is past the last point, and a default VK_PSPACE cannot draw. All
  // return 0 and the canvas stays blank.
  EXPECT_EQ(p.DrawSection(canvas.ps, first, 2, 1), 0);
  EXPECT_EQ(p.DrawSection(canvas.ps, first, 0, 6), 0);
  VK_PSPACE none;
  EXPECT_EQ(p.DrawSection(none, first, 0, 1), 0);
  EXPECT_EQ(p.DrawIncreasedSection(none, first, VK_POINT(1, 1)), 0);
  EXPECT_TRUE(canvas.snapshot() == Canvas(320, 200).snapshot());

  EXPECT_EQ(p.DrawSection(canvas.ps, first, 1, 2), 1);
  EXPECT_EQ(markers(p), (std::vector<int>{1, 2, 3}));  // b + 1 as well
  // Section 1..2 draws from point 0 at x 30 to point 2 at x 70, so (40,50) is inked. Neither the
  // segment from first nor the one from point 3 is drawn.
  EXPECT_TRUE(canvas.painted(40, 50));                 // from point 0
  EXPECT_FALSE(canvas.painted(20, 50));
  EXPECT_FALSE(canvas.painted(100, 50));

  Canvas last;
  // A section starting at 0 begins at first, so the gap between x 10 and 30 is inked.
  EXPECT_EQ(p.DrawSection(last.ps, first, 0, 5), 1);
  EXPECT_TRUE(last.painted(20, 50));  // from first

  // The rubber band: from the last point to p, a marker at p, a frame round it all.
  Canvas band;
  // The last point of row(6) is (130,50), so the band to (200,120) passes through (165,85).
  EXPECT_EQ(p.DrawIncreasedSection(band.ps, first, VK_POINT(200, 120)), 1);
  EXPECT_TRUE(band.painted(165, 85));   // on the band
  EXPECT_TRUE(band.marker(VK_POINT(200, 120)));
  EXPECT_EQ(band.pixel(10, 120), 0xFFFF00u);  // frame corner (first.x, p.y)
  EXPECT_FALSE(band.marker(p[2]));            // the polyline's own marks are not drawn
  Canvas fromFirst;
  // With no points the band starts at first (10,50); toward (60,90) it passes (35,70).
  EXPECT_EQ(VK_POLYLINE().DrawIncreasedSection(fromFirst.ps, first, VK_POINT(60, 90)), 1);
  EXPECT_TRUE(fromFirst.painted(35, 70));
}

TEST_F(PolylineDrawing, MarksDrawnTwiceInExclusiveOrRestoreTheSurface) {
  VK_POLYLINE next = make({{250, 150}});
  VK_POLYLINE p = row(8);
  p.Transpose(3, 3, VK_POINT(0, 40));
  p.SetChain(&next);
  const VK_POLYLINE before = row(8);
  canvas.ps.SetColor(0x2040C0);
  // A filled box under the lines ensures the XOR drawing is checked over coloured pixels, not only
  // white ones.
  canvas.ps.Box(VK_RECTANGLE(40, 30, 200, 120), DRO_FILL);
  ASSERT_TRUE(canvas.ps.XORDrawingOn());
  struct Case {
    const char* what;
    std::function<vk_boolean(VK_PSPACE&)> draw;
  } cases[] = {
      {"Draw", [&](VK_PSPACE& ps) { ps.Move(first); return p.Draw(ps); }},
      {"MarkEdge", [&](VK_PSPACE& ps) { return p.MarkEdge(ps, first); }},
      {"RedrawFirstPoint", [&](VK_PSPACE& ps) { return p.RedrawFirstPoint(ps, first); }},
      {"DrawSection", [&](VK_PSPACE& ps) { return p.DrawSection(ps, first, 2, 4); }},
      {"DrawIncreasedSection", [&](VK_PSPACE& ps) { return p.DrawIncreasedSection(ps, first, VK_POINT(280, 20)); }},
      {"DrawAndMarkDifferent", [&](VK_PSPACE& ps) { return p.DrawAndMarkDifferent(ps, first, before); }},
      {"SpecialMark", [&](VK_PSPACE& ps) { return p.SpecialMark(ps, first); }},
      {"MarkChain", [&](VK_PSPACE& ps) { return p.MarkChain(ps); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto under = canvas.snapshot();
    // Each call must change the surface and a second identical call must restore it, so each
    // method draws the same pixels every time it runs in XOR mode.
    EXPECT_EQ(c.draw(canvas.ps), 1);
    EXPECT_FALSE(canvas.snapshot() == under);
    EXPECT_EQ(c.draw(canvas.ps), 1);
    EXPECT_TRUE(canvas.snapshot() == under);
  }
}

}  // namespace
