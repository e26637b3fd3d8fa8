/*
 * Tests the base edge class through LineEdge, a subclass whose own methods are stubs or a plain
 * line to `end`, so every result comes from the base code. Most tests start from coveredEdge,
 * whose inside cover is (20, 20)–(120, 70), and pass (20, 20) as the start point. They check how
 * the cover grows and is hit-tested, the class-wide tolerances, the stored byte form, copies,
 * exclusive-or marks that undo themselves, and cover mapping. The last tests cover the hit
 * record's fields, flags and block pool, and the edit palette rows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "VK_EDGE.h"
#include "VK_POLYL.h"
#include "graph_test.h"
#include "vk_epal.h"

namespace {

using graphtest::Canvas;
using vktest::hex;
using vktest::hexOf;

// The base class alone: a straight line to one end point, the base's own hit test and marks.
class LineEdge : public VK_EDGE {
 public:
  // `end` is the only state the subclass adds. The stubs answer fixed 0 or 1, so a failure points
  // at the base class.
  explicit LineEdge(VK_POINT end = VK_POINT()) : end(end) {}
  unsigned long FillDataArray(unsigned char*, unsigned long) const override { return 0; }
  vk_boolean CopyFrom(unsigned char*, unsigned long) override { return 0; }
  // Base code that asks for the last point reads `end` through this conversion, which is why a
  // default LineEdge reports (0, 0).
  operator VK_POINT&() override { return end; }
  vk_boolean SetLastPoint(const VK_POINT& p) override {
    end = p;
    return 1;
  }
  vk_boolean SetData(VK_POINT*, unsigned long) override { return 0; }
  vk_boolean Transpose(const VK_POINT&) override { return 1; }
  vk_boolean Rote(const VK_POINT&, double) override { return 1; }
  long CrossCheckSumm(const VK_POINT&, const VK_POINT&) const override { return 0; }
  vk_boolean RecalcInsideCover() override { return 0; }
  // Draws from wherever the caller left the pen to `end`; the base's mark and chain drawing supply
  // that position.
  vk_boolean Draw(VK_PSPACE& ps) const override { return ps.Line(end); }
  VK_EDGE_EDITOR* Editor() const override { return nullptr; }
  VK_POINT end;
};

// Inside cover (20, 20)–(120, 70); the start point lies on its lower-left corner.
LineEdge coveredEdge() {
  // Collapsing on (120, 70) and then including (20, 20) gives the cover (20, 20)–(120, 70). It is
  // returned by value, so tests work on copies.
  LineEdge e(VK_POINT(120, 70));
  e.CollapseInsideCover(VK_POINT(120, 70));
  e.IncludeInside(VK_POINT(20, 20));
  return e;
}

class Edge : public ::testing::Test, graphtest::DefaultTolerances {
 protected:
  vktest::TempDir dir;
};

TEST_F(Edge, NewEdgeAndCover) {
  LineEdge e;
  EXPECT_EQ(e.GetInsideCover(), VK_RECTANGLE(0, 0, 0, 0));
  EXPECT_EQ(e.GetChain(), nullptr);
  EXPECT_EQ(e.ClassId(), 4608u);
  EXPECT_STREQ(e.ClassName(), "VK_EDGE::");
  EXPECT_TRUE(e.IsKindOf(4608));
  EXPECT_TRUE(e.IsEmpty());

  // Collapsing makes the cover a single point. IncludeInside answers true only if the cover grows:
  // (-10, 20) widens it left and up, while (0, 0) is already inside, so it answers false.
  e.CollapseInsideCover(VK_POINT(5, -5));
  EXPECT_EQ(e.GetInsideCover(), VK_RECTANGLE(5, -5, 5, -5));
  EXPECT_TRUE(e.IncludeInside(VK_POINT(-10, 20)));
  EXPECT_FALSE(e.IncludeInside(VK_POINT(0, 0)));
  EXPECT_EQ(e.GetInsideCover(), VK_RECTANGLE(-10, -5, 5, 20));
  // Cover takes the start point in; Contains tests that rectangle with its borders.
  EXPECT_EQ(e.Cover(VK_POINT(30, 0)), VK_RECTANGLE(-10, -5, 30, 20));
  // With start point (30, 0) the cover is (-10, -5)–(30, 20) and its borders count, so x = 30 is
  // in and x = 31 is out. With start point (0, 0) the right border is back at 5, so (30, 20) is
  // out.
  EXPECT_TRUE(e.Contains(VK_POINT(30, 20), VK_POINT(30, 0)));
  EXPECT_FALSE(e.Contains(VK_POINT(31, 20), VK_POINT(30, 0)));
  EXPECT_FALSE(e.Contains(VK_POINT(30, 20), VK_POINT(0, 0)));
  EXPECT_EQ(e.LastPoint(), VK_POINT(0, 0));
}

// The table's hits and misses show the cover grown by 4 on each side. (16, 45) and (124, 45) hit
// the vertical sides, while (125, 45) and (70, 75) miss. A point within 4 of both a side and the
// start point reports the start point.
TEST_F(Edge, BaseHitTestCodes) {
  const LineEdge e = coveredEdge();
  const VK_POINT first(20, 20);
  struct Case {
    VK_POINT p;
    vk_boolean hit;
    uint32_t code;
  } cases[] = {
      {{20, 20}, 1, VK_HIT_START_POINT},  // also a corner: the start point wins
      {{24, 16}, 1, VK_HIT_START_POINT},
      {{70, 45}, 0, 0x77},                // inside, away from every side
      {{16, 45}, 1, VK_HIT_VERTICAL_SIDE},
      {{124, 45}, 1, VK_HIT_VERTICAL_SIDE},
      {{70, 17}, 1, VK_HIT_HORIZONTAL_SIDE},
      {{70, 74}, 1, VK_HIT_HORIZONTAL_SIDE},
      {{118, 73}, 1, VK_HIT_CORNER},
      {{17, 72}, 1, VK_HIT_CORNER},
      {{123, 17}, 1, VK_HIT_CORNER},
      {{70, 75}, 0, 0x77},  // outside the grown cover
      {{125, 45}, 0, 0x77},
      {{300, 300}, 0, 0x77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    HIT_RESULT hit;
    // Preset code and level must come through a miss unchanged. On a start-point hit the level is
    // overwritten; on other hits the edge level is ORed in.
    hit.code = 0x77;
    hit.level = VK_HIT_LEVEL_OBJECT;
    EXPECT_EQ(e.HitTest(c.p, first, hit), c.hit);
    EXPECT_EQ(hit.code, c.code);
    EXPECT_EQ(hit.valid, c.hit);
    EXPECT_EQ(hit.edge, c.hit ? &e : nullptr);
    if (!c.hit) {
      EXPECT_EQ(hit.level, VK_HIT_LEVEL_OBJECT);
    } else if (c.code == VK_HIT_START_POINT) {
      EXPECT_EQ(hit.level, VK_HIT_LEVEL_EDGE);  // assigned
    } else {
      EXPECT_EQ(hit.level, VK_HIT_LEVEL_OBJECT | VK_HIT_LEVEL_EDGE);  // combined
    }
  }
}

// The cover is only 4 wide (x 10..14), so (12, 35) lies within tolerance of both vertical sides.
// The test expects a valid edge-level hit with code left at 0.
TEST_F(Edge, ThinCoverNearBothSidesKeepsTheCode) {
  LineEdge e(VK_POINT(14, 60));
  e.CollapseInsideCover(VK_POINT(14, 60));
  e.IncludeInside(VK_POINT(10, 10));
  HIT_RESULT hit;
  EXPECT_EQ(e.HitTest(VK_POINT(12, 35), VK_POINT(10, 10), hit), 1);
  EXPECT_EQ(hit.code, 0u);
  EXPECT_EQ(hit.valid, 1);
  EXPECT_EQ(hit.level, VK_HIT_LEVEL_EDGE);
  EXPECT_EQ(hit.edge, &e);
}

// (10, 45) is 10 left of the side at x = 20, beyond the default 4. Inside the scope the vertex
// cover is (10, 10), so it hits. SetLineHitDelta(25), called inside the scope, is also undone when
// the scope ends.
TEST_F(Edge, TolerancesAreClassWide) {
  const LineEdge e = coveredEdge();
  HIT_RESULT hit;
  EXPECT_EQ(e.HitTest(VK_POINT(10, 45), VK_POINT(20, 20), hit), 0);
  {
    VK_HIT_TOLERANCE_SCOPE wider(VK_HIT_TOLERANCE{VK_POINT(10, 10), 8});
    EXPECT_EQ(VK_EDGE::GetVertexHitCover(), VK_POINT(10, 10));
    EXPECT_EQ(e.HitTest(VK_POINT(10, 45), VK_POINT(20, 20), hit), 1);
    EXPECT_EQ(hit.code, VK_HIT_VERTICAL_SIDE);
    VK_EDGE::SetLineHitDelta(25);
    EXPECT_EQ(VK_EDGE::GetLineHitDelta(), 25);
  }
  // Both given back when the scope ends.
  EXPECT_EQ(VK_EDGE::GetVertexHitCover(), VK_POINT(4, 4));
  EXPECT_EQ(VK_EDGE::GetLineHitDelta(), 8);
}

// Adding (-2, -3) makes the cover (-2, -3)–(120, 70). Comparing hex text shows both byte runs on a
// mismatch, and BinaryStoreSize must equal the bytes actually written.
TEST_F(Edge, StoredCoverIsByteExact) {
  LineEdge e = coveredEdge();
  e.IncludeInside(VK_POINT(-2, -3));
  const auto bytes = graphtest::storedForm(e);
  EXPECT_EQ(hexOf(bytes), hexOf(hex("00 12 00 00 AA AA 00 00  FE FF FF FF FD FF FF FF  78 00 00 00 46 00 00 00")));
  EXPECT_EQ(e.BinaryStoreSize(), bytes.size());

  LineEdge back;
  // The chain is set before reading to show that reading leaves it alone.
  back.SetChain(&e);
  EXPECT_EQ(graphtest::readForm(back, bytes), 1);
  EXPECT_EQ(back.GetInsideCover(), VK_RECTANGLE(-2, -3, 120, 70));
  EXPECT_EQ(back.GetChain(), &e);  // not stored, left alone

  // A header that fails stops before the cover is read.
  LineEdge untouched = coveredEdge();
  std::vector<uint8_t> foreign = bytes;
  // A changed first byte makes the header check fail, so the cover stays as coveredEdge built it.
  foreign[0] = 0x13;
  vktest::MessageRecorder quiet;
  EXPECT_EQ(graphtest::readForm(untouched, foreign), 0);
  EXPECT_EQ(untouched.GetInsideCover(), VK_RECTANGLE(20, 20, 120, 70));
  // A cover cut short leaves the old one.
  EXPECT_EQ(graphtest::readForm(untouched, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)), 0);
  EXPECT_EQ(untouched.GetInsideCover(), VK_RECTANGLE(20, 20, 120, 70));
}

TEST_F(Edge, CopiesKeepCoverAndChain) {
  LineEdge next;
  LineEdge e = coveredEdge();
  e.SetChain(&next);
  // The copy constructor and FastCopy both keep the chain pointer, so the copy points at the same
  // `next`.
  LineEdge copy(e);
  EXPECT_EQ(copy.GetInsideCover(), e.GetInsideCover());
  EXPECT_EQ(copy.GetChain(), &next);
  LineEdge fast;
  EXPECT_EQ(fast.FastCopy(e), 1);
  EXPECT_EQ(fast.GetInsideCover(), e.GetInsideCover());
  EXPECT_EQ(fast.GetChain(), &next);
}

// Each mark is drawn twice in exclusive-or mode over a filled box. The first pass must change the
// surface and the second must restore it exactly.
TEST_F(Edge, MarksDrawnTwiceInExclusiveOrRestoreTheSurface) {
  Canvas canvas;
  canvas.ps.SetColor(0x336699);
  canvas.ps.Box(VK_RECTANGLE(0, 0, 150, 100), DRO_FILL);  // something underneath to restore
  ASSERT_TRUE(canvas.ps.XORDrawingOn());
  // Without a chained edge, MarkChain has nothing to draw (see NothingToDrawAnswersFalse), so
  // `next` gives it an end point.
  LineEdge next(VK_POINT(200, 150));
  LineEdge e = coveredEdge();
  e.SetChain(&next);
  const VK_POINT first(20, 20);
  struct Case {
    const char* what;
    std::function<vk_boolean(VK_PSPACE&)> draw;
  } cases[] = {
      {"MarkEdge", [&](VK_PSPACE& ps) { return e.MarkEdge(ps, first); }},
      {"RedrawFirstPoint", [&](VK_PSPACE& ps) { return e.RedrawFirstPoint(ps, first); }},
      {"DrawAndMarkDifferent", [&](VK_PSPACE& ps) { return e.DrawAndMarkDifferent(ps, first, e); }},
      {"SpecialMark", [&](VK_PSPACE& ps) { return e.SpecialMark(ps, VK_POINT(0, 0)); }},
      {"MarkChain from", [&](VK_PSPACE& ps) { return e.MarkChain(ps, VK_POINT(200, 10)); }},
      {"MarkChain", [&](VK_PSPACE& ps) { return e.MarkChain(ps); }},
      {"DrawCoverDifferent",
       [&](VK_PSPACE& ps) { return DrawCoverDifferent(ps, VK_RECTANGLE(5, 5, 50, 50), VK_RECTANGLE(30, 30, 90, 90)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = canvas.snapshot();
    EXPECT_EQ(c.draw(canvas.ps), 1);
    EXPECT_FALSE(canvas.snapshot() == before);
    EXPECT_EQ(c.draw(canvas.ps), 1);
    EXPECT_TRUE(canvas.snapshot() == before);
  }
}

TEST_F(Edge, NothingToDrawAnswersFalse) {
  Canvas canvas;
  const auto blank = canvas.snapshot();
  LineEdge e = coveredEdge();
  // No chain is set here, so both MarkChain forms answer 0. Equal rectangles give
  // DrawCoverDifferent nothing to draw, so the surface stays blank.
  EXPECT_EQ(e.MarkChain(canvas.ps), 0);
  EXPECT_EQ(e.MarkChain(canvas.ps, VK_POINT(5, 5)), 0);
  EXPECT_EQ(DrawCoverDifferent(canvas.ps, VK_RECTANGLE(1, 2, 30, 40), VK_RECTANGLE(1, 2, 30, 40)), 0);
  EXPECT_TRUE(canvas.snapshot() == blank);
}

TEST_F(Edge, CoverFrameIsTheOutlineOfCover) {
  Canvas canvas;
  LineEdge e = coveredEdge();
  EXPECT_EQ(e.MarkEdge(canvas.ps, VK_POINT(10, 90)), 1);
  // Cover(first) = (10, 20)–(120, 90), outlined in edit colour 1 (every other pixel lit).
  int left = 0, top = 0;
  for (int y = 0; y < canvas.h; ++y)
    for (int x = 0; x < canvas.w; ++x) {
      if (!canvas.painted(x, y)) continue;
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(canvas.pixel(x, y), 0xFF00FFu);
      const bool onSide = ((x == 10 || x == 120) && y >= 20 && y <= 90) || ((y == 20 || y == 90) && x >= 10 && x <= 120);
      EXPECT_TRUE(onSide);
      left += x == 10;
      top += y == 90;
    }
  EXPECT_GT(left, 20);
  EXPECT_GT(top, 40);
}

TEST_F(Edge, TransformationMapsTheCoverCorners) {
  Canvas canvas;
  LineEdge e = coveredEdge();
  VK_TRANSFORM_MATRIX m;
  // Mirroring x and then shifting by (5, 5) maps (20, 20) to (-15, 25) and (120, 70) to (-115,
  // 75). A second pass maps those to (20, 30) and (120, 80).
  m.HorizontalScaling(-1);
  m.Transpose(VK_POINT(5, 5));
  EXPECT_EQ(e.ApplyTransformation(canvas.ps, m), 1);
  // Mapped in place, not re-normalised.
  EXPECT_EQ(e.GetInsideCover(), VK_RECTANGLE(-15, 25, -115, 75));
  // The space is not needed: an empty one maps the same.
  VK_PSPACE none;
  EXPECT_EQ(e.ApplyTransformation(none, m), 1);
  EXPECT_EQ(e.GetInsideCover(), VK_RECTANGLE(20, 30, 120, 80));
  // A result beyond 32 bits changes nothing.
  VK_TRANSFORM_MATRIX far;
  // Shifting by INT32_MAX pushes x past 32 bits, so the call answers 0 and the cover keeps (20,
  // 30)–(120, 80).
  far.Transpose(VK_POINT(INT32_MAX, 0));
  EXPECT_EQ(e.ApplyTransformation(none, far), 0);
  EXPECT_EQ(e.GetInsideCover(), VK_RECTANGLE(20, 30, 120, 80));
}

// A new record is all zero. Once hit_skip_edges is set, the test expects hit_inside_only to report
// present too. Clearing hit_vertices_and_lines leaves strategic equal to hit_skip_edges alone.
TEST(HitResult, FieldsAndFlags) {
  HIT_RESULT h;
  EXPECT_EQ(h.edge, nullptr);
  EXPECT_EQ(h.element, nullptr);
  EXPECT_EQ(h.object, nullptr);
  EXPECT_EQ(h.code, 0u);
  EXPECT_EQ(h.level, 0);
  EXPECT_EQ(h.first, 0);
  EXPECT_EQ(h.second, 0);
  EXPECT_EQ(h.valid, 0);
  EXPECT_EQ(h.strategic, 0u);

  h.SetFlag(hit_vertices_and_lines);
  EXPECT_EQ(h.IsFlagPresent(hit_vertices_and_lines), 1);
  EXPECT_EQ(h.IsFlagPresent(hit_inside_only), 0);
  EXPECT_EQ(h.IsFlagPresent(hit_skip_edges), 0);
  h.SetFlag(hit_skip_edges);
  EXPECT_EQ(h.IsFlagPresent(hit_inside_only), 1);
  h.ClearFlag(hit_vertices_and_lines);
  EXPECT_EQ(h.strategic, hit_skip_edges);

  h.code = 0x030211;
  h.first = -1;
  h.second = 4;
  HIT_RESULT copy;
  // Assignment carries the code, a negative first index and the flags.
  copy = h;
  EXPECT_EQ(copy.code, 0x030211u);
  EXPECT_EQ(copy.first, -1);
  EXPECT_EQ(copy.second, 4);
  EXPECT_EQ(copy.strategic, hit_skip_edges);
}

TEST(HitResult, PoolKeepsAtMost101FreedBlocks) {
  // Drain what earlier tests left, then free 150 records.
  std::vector<HIT_RESULT*> drain;
  while (HIT_RESULT::PooledBlocks() > 0) drain.push_back(new HIT_RESULT);
  std::vector<HIT_RESULT*> records;
  for (int i = 0; i < 150; ++i) records.push_back(new HIT_RESULT);
  for (HIT_RESULT* r : records) delete r;
  // Of 150 freed records the pool keeps 101. The 101st one freed, records[100], is the last
  // pooled, so it is the first handed out.
  EXPECT_EQ(HIT_RESULT::PooledBlocks(), 101u);
  // The most recently pooled block (the 101st freed) comes back first, and a new record is zeroed.
  HIT_RESULT* again = new HIT_RESULT;
  EXPECT_EQ(again, records[100]);
  EXPECT_EQ(again->code, 0u);
  EXPECT_EQ(HIT_RESULT::PooledBlocks(), 100u);
  delete again;
  for (HIT_RESULT* r : drain) delete r;
  EXPECT_EQ(HIT_RESULT::PooledBlocks(), 101u);
}

TEST(EditPalette, ThirteenRows) {
  // Each of the 13 rows holds three 32-bit values. GetEditPalette must return the same row pointer
  // on every call, and null past the last row.
  const int32_t rows[13][3] = {
      {0xFFFFFF, 0xFFFFFF, 7}, {0xFF00FF, 0xFFFFFF, 8}, {0xFFFF00, 0xFFFFFF, 7}, {0x00FFFF, 0xFFFFFF, 7},
      {0xFFF0F0, 0xFFFFFF, 7}, {0xFF0000, 0xFFFFFF, 7}, {0x00FF00, 0xFFFFFF, 7}, {0x0000FF, 0xFFFFFF, 7},
      {0xFFF0FF, 0xFFFFFF, 7}, {0xFF0FF0, 0xFFFFFF, 3}, {0xF0F0F0, 0xFFFFFF, 3}, {-2, -1, 3},
      {-2, -1, 3},
  };
  for (unsigned long n = 0; n < 13; ++n) {
    SCOPED_TRACE(n);
    const int32_t* row = GetEditPalette(n);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], rows[n][0]);
    EXPECT_EQ(row[1], rows[n][1]);
    EXPECT_EQ(row[2], rows[n][2]);
    EXPECT_EQ(GetEditPalette(n), row);  // the same row for the whole run
  }
  EXPECT_EQ(GetEditPalette(13), nullptr);
  // A row is what the presentation space takes as its pen.
  Canvas canvas;
  // SetStyle accepts a palette row as the pen and answers 0 for the null row past the end.
  EXPECT_EQ(canvas.ps.SetStyle(GetEditPalette(11)), 1);
  EXPECT_EQ(canvas.ps.SetStyle(GetEditPalette(13)), 0);
}

}  // namespace
