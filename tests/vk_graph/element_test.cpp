#include <gtest/gtest.h>

#include <memory>

#include "VK_FACT.h"
#include "VK_GELMN.h"
#include "graph_test.h"
#include "model_test.h"
#include "vk_arc.h"

namespace {

using graphtest::Canvas;
using modeltest::polyline;
using vktest::hex;
using vktest::hexOf;

class Element : public ::testing::Test, graphtest::DefaultTolerances {
 protected:
  vktest::TempDir dir;
};

TEST_F(Element, EdgeListTakesEdgesOnly) {
  VK_GELEMENT e(VK_POINT(10, 10));
  VK_STRING* text = new VK_STRING("not an edge");
  EXPECT_EQ(e.Append(text), nullptr);
  EXPECT_EQ(e.Insert(text), nullptr);
  EXPECT_EQ(e.Prepend(text), nullptr);
  EXPECT_EQ(e.Entries(), 0u);
  EXPECT_EQ(e.Find(text), nullptr);
  EXPECT_EQ(e.Contains(text), 0);
  EXPECT_EQ(e.OccurrencesOf(text), 0u);
  EXPECT_EQ(e.Remove(text), nullptr);
  delete text;
  VK_POLYLINE* p = polyline({{50, 5}, {60, 40}});
  EXPECT_EQ(e.Append(p), p);
  EXPECT_EQ(e.GetCover(), VK_RECTANGLE(10, 5, 60, 40));  // grown by the edge's inside cover
  EXPECT_EQ(e.Contains(p), 1);
  EXPECT_EQ(e.Remove(p), p);
  delete p;
}

// One square (100, 100)–(200, 200), drawn from its lower-left corner.
struct Square : Element {
  std::unique_ptr<VK_GELEMENT> e{modeltest::rectangle(100, 100, 200, 200)};
};

TEST_F(Square, HitCodes) {
  struct Case {
    const char* what;
    VK_POINT p;
    uint32_t strategic;
    vk_boolean hit;
    uint32_t code;  // whole code word
  };
  const Case cases[] = {
      {"inside, away from the border", {150, 150}, 0, 1, 0x0200},
      {"inside, edges skipped", {150, 150}, 2, 1, 0x0200},
      {"near the left side and on the outline", {102, 150}, 0, 1, 0x030C},
      {"near the left side, inside, edges skipped", {102, 150}, 2, 1, 0x0300},
      {"near the top side, outside, edges skipped", {150, 203}, 2, 1, 0x0400},
      {"near a corner, inside, edges skipped", {101, 101}, 2, 1, 0x0500},
      {"near the border but outside the outline, inside only", {98, 150}, 3, 0, 0},
      {"at a vertex, near a corner of the cover", {200, 200}, 0, 1, 0x050B},
      {"far away", {300, 150}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    HIT_RESULT hit;
    hit.strategic = static_cast<hit_strategic>(c.strategic);
    EXPECT_EQ(e->HitTest(c.p, hit), c.hit) << c.what;
    EXPECT_EQ(hit.code, c.code) << c.what;
    if (c.hit) {
      EXPECT_EQ(hit.element, e.get()) << c.what;
      EXPECT_EQ(hit.valid, 1) << c.what;
      EXPECT_TRUE(hit.level & VK_HIT_LEVEL_ELEMENT) << c.what;
    }
  }
}

TEST_F(Element, ElementWithoutEdgesIsHitOnlyAtItsBorder) {
  VK_GELEMENT e(VK_POINT(100, 100));
  e.SetCover(VK_RECTANGLE(100, 100, 200, 200));
  HIT_RESULT inside, border;
  EXPECT_EQ(e.HitTest(VK_POINT(150, 150), inside), 0);
  EXPECT_EQ(e.HitTest(VK_POINT(100, 150), border), 1);
  EXPECT_EQ(border.code, 0x0300u);
}

// The inside test closes the outline back to the first point and counts a vertex at the ray's
// height once when its neighbours lie on either side, twice when both lie below.
TEST_F(Element, CrossingRule) {
  HIT_RESULT hit;
  hit.strategic = hit_skip_edges;
  // Three sides only; the closing side (100, 300)–(100, 100) makes it a square.
  VK_GELEMENT open(VK_POINT(100, 100));
  open.Append(polyline({{300, 100}, {300, 300}, {100, 300}}));
  EXPECT_EQ(open.HitTest(VK_POINT(200, 200), hit), 1);
  EXPECT_EQ(hit.code, 0x0200u);

  // A spike whose tip lies exactly at the height of p, left of it: once with one neighbour
  // above (the point is inside the region it belongs to), twice with both below.
  for (int32_t tipNeighbourY : {200, 140}) {
    VK_GELEMENT shape(VK_POINT(100, 100));
    shape.Append(polyline({{50, 150}, {100, tipNeighbourY}, {300, tipNeighbourY}, {300, 400}, {10, 400}, {10, 100}}));
    HIT_RESULT h;
    h.strategic = hit_skip_edges;
    const vk_boolean in = shape.HitTest(VK_POINT(200, 150), h);
    // Above the ledge at 140 the point is inside the big region; below a ledge at 200 it lies
    // in the notch, outside.
    EXPECT_EQ(in, tipNeighbourY == 140 ? 1 : 0) << tipNeighbourY;
  }
}

TEST_F(Element, EdgeWalk) {
  VK_GELEMENT e(VK_POINT(0, 0));
  VK_POLYLINE* a = polyline({{100, 0}});
  VK_POLYLINE* b = polyline({{100, 100}, {0, 100}});
  e.Append(a);
  e.Append(b);
  VK_POINT out;
  EXPECT_EQ(e.FirstPoint(*a, out), 1);
  EXPECT_EQ(out, VK_POINT(0, 0));
  EXPECT_EQ(e.FirstPoint(*b, out), 1);
  EXPECT_EQ(out, VK_POINT(100, 0));
  std::unique_ptr<VK_POLYLINE> stranger(polyline({{5, 5}}));
  EXPECT_EQ(e.FirstPoint(*stranger, out), 0);
  EXPECT_EQ(out, VK_POINT(0, 100));  // the last point of the outline
  EXPECT_EQ(e.GetPreviosEdge(b), a);
  EXPECT_EQ(e.GetPreviosEdge(a), nullptr);
  EXPECT_EQ(e.GetPreviosEdge(stranger.get()), nullptr);
  EXPECT_EQ(e.FindEdge(VK_POINT(100, 50), out), b);
  EXPECT_EQ(out, VK_POINT(100, 0));
  EXPECT_EQ(e.FindEdge(VK_POINT(50, 0), out), a);
  EXPECT_EQ(out, VK_POINT(0, 0));
  EXPECT_EQ(e.FindEdge(VK_POINT(500, 50), out), nullptr);
  EXPECT_EQ(out, VK_POINT(0, 0));
}

TEST_F(Element, StoredFormIsExact) {
  VK_GELEMENT e(VK_POINT(1, 2));
  e.Append(polyline({{3, 4}}));
  e.SetName("e");
  const auto bytes = graphtest::storedForm(e);
  EXPECT_EQ(hexOf(bytes), hexOf(hex("07 12 00 00 AA AA 00 00  01 00 00 00"                 // edge list, 1 edge
                                    "0A 12 00 00 AA AA 00 00  03 00 00 00 04 00 00 00"     // polyline, cover
                                    "03 00 00 00 04 00 00 00  01 00 00 00 03 00 00 00"     //   count 1
                                    "04 00 00 00"                                          //   point (3, 4)
                                    "01 00 00 00 02 00 00 00"                              // first point
                                    "01 00 00 00 02 00 00 00  03 00 00 00 04 00 00 00"     // cover
                                    "18 12 00 00 AA AA 00 00  00 FF 00 00 A0 00 00 00"     // texture
                                    "03 00 00 00 01 00 00 00  00 00 00 00 00 00 00 00 01 00 0B 00"
                                    "10 10 00 00 AA AA 00 00  01 00 00 00 65")));          // name "e"
  EXPECT_EQ(bytes.size(), e.BinaryStoreSize());
}

TEST_F(Element, ReadAndCopyRebuildTheChain) {
  VK_GELEMENT e(VK_POINT(0, 0));
  e.Append(polyline({{10, 0}}));
  VK_ARC* arc = new VK_ARC();
  VK_POINT arcPoints[2] = {VK_POINT(20, 10), VK_POINT(10, 20)};
  arc->SetData(arcPoints, 2);
  arc->RecalcInsideCover();
  e.Append(arc);
  e.Append(polyline({{0, 20}, {0, 0}}));
  e.SetName("chain");
  e.GetTexture()->SetForeColor(0x445566);

  std::unique_ptr<VK_OBJECT> built(BuildObject(VK_GELEMENT::Id));
  ASSERT_TRUE(built);
  VK_GELEMENT& back = static_cast<VK_GELEMENT&>(*built);
  back.Append(polyline({{99, 99}}));  // replaced by the read
  ASSERT_EQ(graphtest::readForm(back, graphtest::storedForm(e)), 1);
  std::unique_ptr<VK_GELEMENT> copy(static_cast<VK_GELEMENT*>(e.Duplicate()));
  for (VK_GELEMENT* x : {&back, copy.get()}) {
    ASSERT_EQ(x->Entries(), 3u);
    EXPECT_EQ(x->GetName(), VK_STRING("chain"));
    EXPECT_EQ(x->GetTexture()->GetForeColor(), 0x445566u);
    EXPECT_NE(x->GetTexture(), e.GetTexture());
    EXPECT_EQ(x->GetOwner(), nullptr);
    VK_EDGE* k0 = static_cast<VK_EDGE*>(x->At(0));
    VK_EDGE* k1 = static_cast<VK_EDGE*>(x->At(1));
    VK_EDGE* k2 = static_cast<VK_EDGE*>(x->At(2));
    EXPECT_EQ(k0->GetChain(), k1);
    EXPECT_EQ(k1->GetChain(), k2);
    EXPECT_EQ(k2->GetChain(), nullptr);
    EXPECT_EQ(k1->ClassId(), VK_ARC::Id);
    EXPECT_NE(k0, e.At(0));
  }
}

TEST_F(Element, EdgeListOfTheWrongKindFailsTheRead) {
  VK_GELEMENT e(VK_POINT(1, 2));
  e.Append(polyline({{3, 4}}));
  auto bytes = graphtest::storedForm(e);
  bytes[12] = 0x10;  // the edge's class id becomes a string's (4112)
  bytes[13] = 0x10;
  VK_GELEMENT back;
  EXPECT_EQ(graphtest::readForm(back, bytes), 0);
}

TEST_F(Element, TexturesAreCountedReferences) {
  VK_GELEMENT a, b;
  VK_TEXTURE* shared = new VK_TEXTURE();
  a.SetTexture(shared);
  b.SetTexture(shared);
  EXPECT_EQ(shared->refCount, 2);
  a.SetTexture(shared);  // the same texture again: nothing changes
  EXPECT_EQ(shared->refCount, 2);
  a.SetTexture(new VK_TEXTURE());
  EXPECT_EQ(shared->refCount, 1);
  EXPECT_EQ(b.GetTexture(), shared);
  a.SetTexture(nullptr);  // refused: an element always has a texture
  EXPECT_NE(a.GetTexture(), nullptr);
}

TEST_F(Element, ClassWideDefaults) {
  const VK_TEXTURE saved(VK_GELEMENT::GetDefaultTexture());
  VK_GELEMENT::SetDefaultForeColor(VK_RGB(0x010203u));
  VK_GELEMENT::SetDefaultBackColor(VK_RGB(0x040506u));
  EXPECT_EQ(VK_GELEMENT::GetDefaultForeColor().Value(), 0x010203u);
  EXPECT_EQ(VK_GELEMENT::GetDefaultTexture().GetBackColor(), 0x040506u);
  VK_GELEMENT fresh;
  EXPECT_EQ(fresh.GetTexture()->GetForeColor(), 0x010203u);
  EXPECT_NE(fresh.GetTexture(), &VK_GELEMENT::GetDefaultTexture());  // a copy of its own
  VK_TEXTURE t;
  t.SetMode(2);
  t.SetPattern(PATSYM_SOLID);
  VK_GELEMENT::SetDefaultTexture(t);
  EXPECT_EQ(VK_GELEMENT::GetDefaultTexture().IsEqual(&t), 1);
  VK_GELEMENT::SetDefaultTexture(saved);
  VK_GELEMENT::SetDefaultForeColor(VK_RGB());
  VK_GELEMENT::SetDefaultBackColor(VK_RGB());
}

// Elements made with the default texture, copied, or read with the same texture share it
// inside, yet every caller sees a texture of the element's own: a change through one element
// reaches no other, and a later change of the default reaches no element made before it.
TEST_F(Element, TexturesLookOwnedWhereverTheyAreShared) {
  VK_GELEMENT made1, made2;
  std::unique_ptr<VK_GELEMENT> copied(static_cast<VK_GELEMENT*>(made1.Duplicate()));
  VK_GELEMENT stored(VK_POINT(1, 2));
  stored.Append(polyline({{3, 4}}));
  stored.GetTexture()->SetBackColor(0x112233);
  const auto bytes = graphtest::storedForm(stored);
  VK_GELEMENT read1, read2;
  ASSERT_EQ(graphtest::readForm(read1, bytes), 1);
  ASSERT_EQ(graphtest::readForm(read2, bytes), 1);
  const uint32_t defaultBack = VK_GELEMENT::GetDefaultTexture().GetBackColor();

  VK_GELEMENT::SetDefaultBackColor(VK_RGB(0x0A0B0Cu));
  VK_GELEMENT later, untouched;
  EXPECT_EQ(later.GetTexture()->GetBackColor(), 0x0A0B0Cu);
  // Colours picked in turn: the elements made under the first colour again share the texture
  // kept for it, and still see one of their own.
  VK_GELEMENT::SetDefaultBackColor(VK_RGB(0x0D0E0Fu));
  VK_GELEMENT between;
  VK_GELEMENT::SetDefaultBackColor(VK_RGB(0x0A0B0Cu));
  VK_GELEMENT again;
  again.GetTexture()->SetBackColor(0x123456);
  EXPECT_EQ(untouched.GetTexture()->GetBackColor(), 0x0A0B0Cu);
  EXPECT_EQ(between.GetTexture()->GetBackColor(), 0x0D0E0Fu);
  EXPECT_EQ(again.GetTexture()->GetBackColor(), 0x123456u);
  // A recoloured element that looks like a common texture again takes it; what it hands out
  // afterwards is still its own.
  VK_TEXTURE* own = again.GetTexture();
  own->SetBackColor(0x0D0E0F);
  again.ShareTexture();
  EXPECT_EQ(again.GetTexture()->GetBackColor(), 0x0D0E0Fu);
  again.GetTexture()->SetBackColor(0x654321);
  EXPECT_EQ(between.GetTexture()->GetBackColor(), 0x0D0E0Fu);
  VK_GELEMENT::SetDefaultBackColor(VK_RGB(defaultBack));

  made1.GetTexture()->SetBackColor(0x445566);
  read1.GetTexture()->SetBackColor(0x778899);
  EXPECT_EQ(made2.GetTexture()->GetBackColor(), defaultBack);
  EXPECT_EQ(copied->GetTexture()->GetBackColor(), defaultBack);
  EXPECT_EQ(read2.GetTexture()->GetBackColor(), 0x112233u);
  EXPECT_EQ(made1.GetTexture()->GetBackColor(), 0x445566u);
  EXPECT_EQ(read1.GetTexture()->GetBackColor(), 0x778899u);
  for (VK_GELEMENT* e : {&made1, &made2, copied.get(), &read1, &read2, &later, &untouched, &between, &again}) {
    EXPECT_EQ(e->GetTexture(), e->GetTexture());  // the same one, once handed out
    EXPECT_EQ(e->GetTexture()->refCount, 1);
  }
  EXPECT_NE(made2.GetTexture(), copied->GetTexture());
  EXPECT_NE(read2.GetTexture(), stored.GetTexture());
  // The stored forms are those of independent textures.
  EXPECT_EQ(graphtest::storedForm(read2), bytes);
}

// A texture that fills and strokes paints from one path exactly what its three phases paint
// with the path built twice: patterns, wide lines and their joins, dashes and mixes.
TEST_F(Element, FillAndStrokeFromOnePathPaintsAsTheThreePhases) {
  struct Case {
    const char* what;
    uint16_t pattern;
    int32_t width, join;
    vk_boolean outline;
    LONG lineType, mix;
  } cases[] = {
      {"solid", PATSYM_SOLID, 1, LINEJOIN_DEFAULT, 1, 0, 0},
      {"pattern", PATSYM_DIAG1, 1, LINEJOIN_DEFAULT, 1, 0, 0},
      {"wide mitred", PATSYM_SOLID, 9, LINEJOIN_MITRE, 1, 0, 0},
      {"wide round, no outline settings", PATSYM_HALFTONE, 7, LINEJOIN_ROUND, 0, 0, 0},
      {"dotted", PATSYM_SOLID, 1, LINEJOIN_DEFAULT, 1, LINETYPE_DOT, 0},
      {"xor", PATSYM_DIAG1, 3, LINEJOIN_DEFAULT, 1, 0, FM_XOR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<VK_GELEMENT> e(modeltest::rectangle(30, 25, 150, 110, modeltest::solid(0x3060C0, VK_TEXTURE::FillAndStroke, 0xC02010)));
    e->Append(polyline({{100, 170}, {40, 60}}));  // an open tail crossing the rectangle
    VK_TEXTURE* t = e->GetTexture();
    t->SetPattern(c.pattern);
    t->SetLineWidth(c.width);
    t->SetLineJoin(c.join);
    t->SetOutline(c.outline);
    ASSERT_TRUE(t->OnePath());
    Canvas one, three;
    for (Canvas* k : {&one, &three}) {
      GpiSetColor(k->ps.GetHandle(), 0x20A040);
      const RECTL all{0, 0, k->w, k->h};
      WinFillRect(k->ps.GetHandle(), &all, 0x20A040);
      if (c.lineType) GpiSetLineType(k->ps.GetHandle(), c.lineType);
      if (c.mix) GpiSetMix(k->ps.GetHandle(), c.mix);
    }
    EXPECT_EQ(e->Paint(one.ps), 1);
    {
      VK_PSPACE_STATE_GUARD keep(three.ps);
      t->FirstPhase(three.ps);
      EXPECT_EQ(e->Draw(three.ps), 1);
      ASSERT_EQ(t->NextPhase(three.ps), 1);
      EXPECT_EQ(e->Draw(three.ps), 1);
      t->LastPhase(three.ps);
    }
    EXPECT_TRUE(one.snapshot() == three.snapshot());
    EXPECT_TRUE(one.painted(90, 60));
  }
}

TEST_F(Element, Geometry) {
  std::unique_ptr<VK_GELEMENT> e(modeltest::rectangle(10, 20, 30, 60));
  e->Transpose(VK_POINT(5, -5));
  EXPECT_EQ(e->GetFirstPoint(), VK_POINT(15, 15));
  EXPECT_EQ(e->GetCover(), VK_RECTANGLE(15, 15, 35, 55));
  const VK_POLYLINE* p = static_cast<VK_POLYLINE*>(e->First());
  EXPECT_EQ((*p)[1], VK_POINT(35, 55));

  Canvas canvas;
  VK_TRANSFORM_MATRIX m;
  m.HorizontalScaling(2);
  e->ApplyTransformation(canvas.ps, m);
  EXPECT_EQ(e->GetFirstPoint(), VK_POINT(30, 15));
  EXPECT_EQ(e->GetCover(), VK_RECTANGLE(30, 15, 70, 55));

  e->SetCover(VK_RECTANGLE());
  e->CorrectCover();
  EXPECT_EQ(e->GetCover(), VK_RECTANGLE(30, 15, 70, 55));

  std::unique_ptr<VK_GELEMENT> other(modeltest::rectangle(0, 0, 1, 1));
  other->FastCopy(*e);
  EXPECT_EQ(other->GetFirstPoint(), VK_POINT(30, 15));
  EXPECT_EQ(other->GetCover(), e->GetCover());
  EXPECT_EQ((*static_cast<VK_POLYLINE*>(other->First()))[1], VK_POINT(70, 55));
}

TEST_F(Element, DrawingAndMarks) {
  Canvas canvas;
  std::unique_ptr<VK_GELEMENT> e(modeltest::rectangle(20, 20, 120, 100, modeltest::solid(0x0000FF)));
  EXPECT_EQ(e->Paint(canvas.ps), 1);
  EXPECT_EQ(canvas.pixel(70, 60), 0x0000FFu);
  EXPECT_EQ(canvas.painted(150, 60), false);

  Canvas marks;
  EXPECT_EQ(e->MarkElement(marks.ps), 1);
  EXPECT_TRUE(marks.painted(20, 60));   // the cover's outline
  EXPECT_FALSE(marks.painted(70, 60));  // not its inside
  Canvas outline;
  EXPECT_EQ(e->DrawContains(outline.ps), 1);
  EXPECT_TRUE(outline.painted(120, 60));
  EXPECT_EQ(e->MarkEdges(outline.ps), 1);
}

}  // namespace
