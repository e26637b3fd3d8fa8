/*
 * Tests for VK_GOBJECT, a node that keeps a list of graphic elements and a list of sub-objects,
 * each with an owner link back to the node. The tests cover which members the lists accept,
 * ownership, drawing order, covers, hit tests, the exact stored bytes, reading back and copying.
 * Each test runs in the Object fixture with default tolerances and a temporary directory. A helper
 * reads sub-objects by index. Anything a test removes, or that a list refused, stays the test's to
 * delete; the rest is freed with its owning object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VK_FACT.h"
#include "VK_GOBJ.h"
#include "graph_test.h"
#include "model_test.h"

namespace {

using graphtest::Canvas;
using modeltest::object;
using modeltest::rectangle;
using modeltest::solid;
using vktest::hex;
using vktest::hexOf;

// Sub-object i of o.
VK_GOBJECT* sub(const VK_GOBJECT& o, unsigned i) {
  // The const is cast away from the returned list so it can be indexed, and the entry is taken to
  // be a VK_GOBJECT; i must be below the list's Entries().
  return static_cast<VK_GOBJECT*>(const_cast<VK_SLIST&>(o.GetSubObjects()).At(i));
}

class Object : public ::testing::Test, graphtest::DefaultTolerances {
 protected:
  vktest::TempDir dir;
};

TEST_F(Object, ElementListTakesElementsOnly) {
  VK_GOBJECT o;
  // A polyline is not an element, so all three insert calls refuse it and return nullptr. The list
  // stays empty, and refCount 0 shows no reference was kept.
  std::unique_ptr<VK_POLYLINE> edge(modeltest::polyline({{1, 1}}));
  EXPECT_EQ(o.Append(edge.get()), nullptr);
  EXPECT_EQ(o.Prepend(edge.get()), nullptr);
  EXPECT_EQ(o.Insert(edge.get()), nullptr);
  EXPECT_EQ(o.Entries(), 0u);
  EXPECT_EQ(edge->refCount, 0);
  VK_GELEMENT* e = rectangle(10, 10, 20, 20);
  EXPECT_EQ(o.Append(e), e);
  EXPECT_EQ(e->GetOwner(), &o);
  // The element spans 10..20, but the cover still reaches the initial anchor at the origin, giving
  // 0..20 on both axes.
  EXPECT_EQ(o.GetCover(), VK_RECTANGLE(0, 0, 20, 20));  // the anchor (0, 0) stays in until corrected
  EXPECT_EQ(o.Contains(e), 1);
  EXPECT_EQ(o.Contains(edge.get()), 0);
  EXPECT_EQ(o.Remove(e), e);
  EXPECT_EQ(e->GetOwner(), nullptr);
  // Remove cleared the owner, so the object no longer frees e and the test must.
  delete e;
}

// Two elements without edges compare equal as lists; removal takes out the very one asked for.
TEST_F(Object, RemoveTakesThatVeryElement) {
  VK_GOBJECT o;
  VK_GELEMENT* a = new VK_GELEMENT(VK_POINT(1, 1));
  VK_GELEMENT* b = new VK_GELEMENT(VK_POINT(2, 2));
  o.Append(a);
  o.Append(b);
  EXPECT_EQ(o.Remove(b), b);
  EXPECT_EQ(o.First(), a);
  EXPECT_EQ(o.Entries(), 1u);
  // Removing b recomputes the anchor from what is left, which is a's point (1, 1).
  EXPECT_EQ(o.GetAnchor(), VK_POINT(1, 1));  // corrected after the removal
  delete b;
}

// Elements overlapping to the right: the first one of the list ends on top.
TEST_F(Object, DrawsLastElementFirst) {
  std::unique_ptr<VK_GOBJECT> o(object({rectangle(10, 10, 100, 100, solid(0xFF0000)),
                                        rectangle(50, 10, 150, 100, solid(0x00FF00)),
                                        rectangle(120, 10, 200, 100, solid(0x0000FF))}));
  // The yellow sub-object overlaps only B at (110, 50), since A ends at x 100 and C starts at 120.
  o->AppendSubObject(object({rectangle(90, 40, 130, 60, solid(0xFFFF00))}));
  Canvas canvas(220, 120);
  // Draw reports success with 1.
  EXPECT_EQ(o->Draw(canvas.ps), 1);
  EXPECT_EQ(canvas.pixel(75, 80), 0xFF0000u);   // A over B
  EXPECT_EQ(canvas.pixel(135, 80), 0x00FF00u);  // B over C
  EXPECT_EQ(canvas.pixel(180, 80), 0x0000FFu);
  EXPECT_EQ(canvas.pixel(110, 50), 0xFFFF00u);  // the sub-object above its owner's elements
}

// More elements than the class-wide buffer starts with are drawn in the same order: element 0
// on top, and among the ones reaching further right each lower one under the higher.
TEST_F(Object, DrawsLargeObjectsInOrder) {
  VK_GOBJECT o;
  for (int i = 0; i < 250; ++i) {
    int32_t right = 60;
    uint32_t colour = 0x808080;
    if (i == 0) colour = 0xFF0000;
    if (i == 100) right = 70, colour = 0xFFFF00;
    if (i == 248) right = 80, colour = 0x0000FF;
    if (i == 249) right = 90, colour = 0x00FF00;
    // All rectangles start at x 10. Grey ones end at 60, so (30, 30) lies under all of them and
    // element 0's red must win. At x 65 only elements 100, 248 and 249 reach, and the lowest
    // index, 100, shows yellow. At x 75 only 248 and 249 reach, and 248 shows blue. At x 85 only
    // 249 reaches.
    o.Append(rectangle(10, 10, right, 60, solid(colour)));
  }
  Canvas canvas(100, 80);
  o.Draw(canvas.ps);
  EXPECT_EQ(canvas.pixel(30, 30), 0xFF0000u);
  EXPECT_EQ(canvas.pixel(65, 30), 0xFFFF00u);
  EXPECT_EQ(canvas.pixel(75, 30), 0x0000FFu);
  EXPECT_EQ(canvas.pixel(85, 30), 0x00FF00u);
}

TEST_F(Object, SubObjects) {
  VK_GOBJECT o;
  VK_GOBJECT* a = new VK_GOBJECT();
  VK_GOBJECT* b = new VK_GOBJECT();
  VK_GOBJECT* c = new VK_GOBJECT();
  o.AppendSubObject(a);
  EXPECT_EQ(o.InsertAfter(nullptr, b), b);  // first
  EXPECT_EQ(sub(o, 0), b);
  EXPECT_EQ(o.InsertAfter(b, c), c);  // b, c, a: told apart by identity, not by (empty) contents
  EXPECT_EQ(sub(o, 1), c);
  VK_GOBJECT stranger;
  VK_GOBJECT* d = new VK_GOBJECT();
  // A reference that is not one of o's sub-objects makes the insert fail and leaves d unowned, so
  // d stays with the test.
  EXPECT_EQ(o.InsertAfter(&stranger, d), nullptr);
  EXPECT_EQ(d->GetOwner(), nullptr);
  EXPECT_EQ(o.GetSubObjects().Entries(), 3u);
  for (VK_GOBJECT* x : {a, b, c}) EXPECT_EQ(x->GetOwner(), &o);

  VK_GOBJECT* deep = new VK_GOBJECT();
  a->AppendSubObject(deep);
  // Goes down through the last sub-objects: o's last is a, and a's last is deep, which has none.
  EXPECT_EQ(o.LastSubObject(), deep);
  // The first sub-object b has no sub-objects of its own, so b itself is returned.
  EXPECT_EQ(o.LastOfFirstSubObject(), b);
  EXPECT_EQ(deep->LastSubObject(), deep);
  // The second argument decides whether an object counts as containing itself: 0 excludes o, 1
  // includes it.
  EXPECT_EQ(o.IsContains(deep, 0), 1);
  EXPECT_EQ(o.IsContains(&o, 0), 0);
  EXPECT_EQ(o.IsContains(&o, 1), 1);
  // b is a's sibling under o, not inside a, so this is 0 even with self-inclusion on.
  EXPECT_EQ(a->IsContains(b, 1), 0);

  EXPECT_EQ(deep->GetCollapseOwner(), nullptr);
  a->SetCollapsed(1);
  EXPECT_EQ(deep->GetCollapseOwner(), a);
  o.SetCollapsed(1);
  EXPECT_EQ(deep->GetCollapseOwner(), &o);  // the outermost of the collapsed run

  // After removal c has no owner and only two sub-objects remain, so the test deletes c.
  o.RemoveSubObject(c);
  EXPECT_EQ(c->GetOwner(), nullptr);
  EXPECT_EQ(o.GetSubObjects().Entries(), 2u);
  delete c;
  delete d;
}

TEST_F(Object, Covers) {
  VK_GOBJECT o;  // no elements: its cover is the single point (0, 0)
  VK_GOBJECT* a = object({rectangle(10, 10, 20, 20)});
  VK_GOBJECT* b = object({rectangle(30, 5, 40, 15)});
  VK_GOBJECT* c = object({rectangle(35, 30, 45, 50)});
  o.AppendSubObject(a);
  o.AppendSubObject(b);
  b->AppendSubObject(c);
  // The union of the three descendant covers is x from 10 to 45 and y from 5 to 50. o's own point
  // at the origin is left out.
  EXPECT_EQ(o.FullCover(), VK_RECTANGLE(10, 5, 45, 50));  // exactly the descendants
  EXPECT_EQ(b->FullCover(), VK_RECTANGLE(30, 5, 45, 50));
  EXPECT_EQ(c->FullCover(), c->GetCover());

  o.Append(rectangle(-5, 0, 0, 2));
  // CorrectCover rebuilds the cover from o's own elements only, and the anchor follows to its
  // lower-left corner (-5, 0).
  o.CorrectCover();
  EXPECT_EQ(o.GetAnchor(), VK_POINT(-5, 0));
  EXPECT_EQ(o.GetCover(), VK_RECTANGLE(-5, 0, 0, 2));
  EXPECT_EQ(o.FullCover(), VK_RECTANGLE(-5, 0, 45, 50));
  // The given rectangle is joined to the current cover: (-9, -9) extends the lower left while (0,
  // 2) stays the upper right.
  o.CorrectCover(VK_RECTANGLE(-9, -9, -9, -9));
  EXPECT_EQ(o.GetCover(), VK_RECTANGLE(-9, -9, 0, 2));
}

TEST_F(Object, HitTestsItsOwnElementsOnly) {
  VK_GOBJECT o;
  VK_GOBJECT* inner = object({rectangle(10, 10, 100, 100)});
  o.AppendSubObject(inner);
  HIT_RESULT miss;
  // o has no elements of its own, so the point misses even though inner covers it.
  EXPECT_EQ(o.HitTest(VK_POINT(50, 50), miss), 0);
  HIT_RESULT hit;
  EXPECT_EQ(inner->HitTest(VK_POINT(50, 50), hit), 1);
  EXPECT_EQ(hit.object, inner);
  EXPECT_EQ(hit.code, 0x030200u);
  EXPECT_EQ(hit.level & (VK_HIT_LEVEL_ELEMENT | VK_HIT_LEVEL_OBJECT), VK_HIT_LEVEL_ELEMENT | VK_HIT_LEVEL_OBJECT);
  HIT_RESULT outside;
  EXPECT_EQ(inner->HitTest(VK_POINT(200, 50), outside), 0);
}

TEST_F(Object, StoredFormIsExact) {
  VK_GOBJECT o(VK_POINT(5, 6));
  o.SetName("o");
  const auto bytes = graphtest::storedForm(o);
  EXPECT_EQ(hexOf(bytes), hexOf(hex("02 12 00 00 AA AA 00 00  00 00 00 00"               // no elements
                                    "07 10 00 00 AA AA 00 00  00 00 00 00"               // no sub-objects
                                    "10 10 00 00 AA AA 00 00  01 00 00 00 6F"            // name "o"
                                    "05 00 00 00 06 00 00 00  05 00 00 00 06 00 00 00"   // cover
                                    "05 00 00 00 06 00 00 00")));                        // anchor
  // The bytes written must match the size the object predicts for itself.
  EXPECT_EQ(bytes.size(), o.BinaryStoreSize());
}

TEST_F(Object, ReadRestoresOwnersAndUnfolds) {
  VK_GOBJECT o;
  o.Append(rectangle(0, 0, 10, 10));
  o.Append(rectangle(5, 5, 20, 20));
  VK_GOBJECT* a = object({rectangle(30, 30, 40, 40)});
  a->SetCollapsed(1);
  a->AppendSubObject(object({rectangle(50, 50, 60, 60)}));
  o.AppendSubObject(a);
  o.SetCollapsed(1);
  o.SetName("top");
  o.CorrectCover();
  const auto bytes = graphtest::storedForm(o);
  ASSERT_EQ(bytes.size(), o.BinaryStoreSize());

  std::unique_ptr<VK_OBJECT> built(BuildObject(VK_GOBJECT::Id));
  ASSERT_TRUE(built);
  VK_GOBJECT& back = static_cast<VK_GOBJECT&>(*built);
  back.AppendSubObject(new VK_GOBJECT());  // replaced by the read
  ASSERT_EQ(graphtest::readForm(back, bytes), 1);
  EXPECT_EQ(back.GetName(), VK_STRING("top"));
  EXPECT_EQ(back.GetCover(), o.GetCover());
  EXPECT_EQ(back.GetAnchor(), o.GetAnchor());
  // Both o and a were stored while collapsed, yet the read objects are not. Step 218 shows the
  // written bytes are the same either way.
  EXPECT_EQ(back.IsCollapsed(), 0);
  ASSERT_EQ(back.Entries(), 2u);
  // Every element read back points to the new object as its owner.
  for (unsigned i = 0; i < 2; ++i) EXPECT_EQ(static_cast<VK_GELEMENT*>(back.At(i))->GetOwner(), &back);
  ASSERT_EQ(back.GetSubObjects().Entries(), 1u);
  VK_GOBJECT* ba = sub(back, 0);
  EXPECT_EQ(ba->GetOwner(), &back);
  EXPECT_EQ(ba->IsCollapsed(), 0);
  VK_GOBJECT* bb = sub(*ba, 0);
  EXPECT_EQ(bb->GetOwner(), ba);
  EXPECT_EQ(hexOf(graphtest::storedForm(back, "again.dat")), hexOf(bytes));
}

// Members of the wrong kind in either list fail the read instead of being dropped.
TEST_F(Object, ListsOfTheWrongKindFailTheRead) {
  VK_GOBJECT withElement;
  withElement.Append(new VK_GELEMENT());
  VK_GOBJECT withSub;
  withSub.AppendSubObject(new VK_GOBJECT());
  auto elementInSubs = graphtest::storedForm(withSub);
  auto objectInElements = graphtest::storedForm(withElement, "e.dat");
  // Swap the member's class id: an element where a sub-object belongs and the reverse.
  ASSERT_EQ(elementInSubs[24], 0x02);  // after object header, count 0, list header and count 1
  elementInSubs[24] = 0x07;
  ASSERT_EQ(objectInElements[12], 0x07);
  objectInElements[12] = 0x02;
  VK_GOBJECT a, b;
  // Both reads report failure with 0.
  EXPECT_EQ(graphtest::readForm(a, elementInSubs), 0);
  EXPECT_EQ(graphtest::readForm(b, objectInElements), 0);
}

TEST_F(Object, CopiesAndTransformations) {
  VK_GOBJECT o;
  o.Append(rectangle(10, 10, 20, 20));
  VK_GOBJECT* child = object({rectangle(30, 30, 40, 40)});
  o.AppendSubObject(child);
  o.SetName("n");
  o.CorrectCover();
  o.SetCollapsed(1);
  std::unique_ptr<VK_GOBJECT> copy(static_cast<VK_GOBJECT*>(o.Duplicate()));
  EXPECT_EQ(copy->GetName(), VK_STRING("n"));
  // A duplicate starts unfolded and without an owner. Its anchor is at the origin, but its cover
  // and its fresh elements and sub-objects carry over.
  EXPECT_EQ(copy->IsCollapsed(), 0);
  EXPECT_EQ(copy->GetOwner(), nullptr);
  EXPECT_EQ(copy->GetAnchor(), VK_POINT(0, 0));
  EXPECT_EQ(copy->GetCover(), o.GetCover());
  ASSERT_EQ(copy->Entries(), 1u);
  EXPECT_NE(copy->First(), o.First());
  EXPECT_EQ(static_cast<VK_GELEMENT*>(copy->First())->GetOwner(), copy.get());
  VK_GOBJECT* copySub = sub(*copy, 0);
  EXPECT_NE(copySub, child);
  EXPECT_EQ(copySub->GetOwner(), copy.get());

  copy->Transpose(VK_POINT(100, 0));
  // After the move the anchor is the lower-left corner of the moved cover, (110, 10), not the old
  // origin anchor shifted by 100.
  EXPECT_EQ(copy->GetAnchor(), VK_POINT(110, 10));
  EXPECT_EQ(copy->GetCover(), VK_RECTANGLE(110, 10, 120, 20));
  // The shift also reaches the sub-object: 30 + 100 = 130.
  EXPECT_EQ(copySub->GetCover(), VK_RECTANGLE(130, 30, 140, 40));

  Canvas canvas;
  VK_TRANSFORM_MATRIX m;
  m.VerticalScaling(2);
  // Scaling doubles y only: 10..20 becomes 20..40 and 30..40 becomes 60..80, while x is unchanged.
  copy->ApplyTransformation(canvas.ps, m);
  EXPECT_EQ(copy->GetCover(), VK_RECTANGLE(110, 20, 120, 40));
  EXPECT_EQ(copySub->GetCover(), VK_RECTANGLE(130, 60, 140, 80));

  copy->FastCopy(o);  // back to the original's geometry, the same shape
  EXPECT_EQ(copy->GetCover(), o.GetCover());
  EXPECT_EQ(static_cast<VK_GELEMENT*>(copy->First())->GetCover(), VK_RECTANGLE(10, 10, 20, 20));
  // The sub-object's element is back at its original place as well.
  EXPECT_EQ(static_cast<VK_GELEMENT*>(copySub->First())->GetCover(), VK_RECTANGLE(30, 30, 40, 40));
}

TEST_F(Object, DragFeedbackOutlinesTheTree) {
  VK_GOBJECT o;
  o.Append(rectangle(10, 10, 50, 50));
  o.AppendSubObject(object({rectangle(60, 10, 90, 50)}));
  Canvas canvas;
  // With XOR on, a second identical drawing restores the pixels underneath.
  canvas.ps.XORDrawingOn();
  EXPECT_EQ(o.DrawContains(canvas.ps), 1);
  EXPECT_TRUE(canvas.painted(10, 30));
  EXPECT_TRUE(canvas.painted(90, 30));
  // Only outlines are drawn: the left edge of o's rectangle and the right edge of the sub-object's
  // rectangle are set, but the interior at x 30 is not.
  EXPECT_FALSE(canvas.painted(30, 30));
  o.DrawContains(canvas.ps);  // drawn again, it is gone
  EXPECT_FALSE(canvas.painted(10, 30));
}

}  // namespace
