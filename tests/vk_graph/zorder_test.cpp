#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "graph_test.h"
#include "model_test.h"
#include "vk_zord.h"

namespace {

using graphtest::Canvas;
using modeltest::object;
using modeltest::rectangle;
using modeltest::solid;

const VK_RECTANGLE kPaper(0, 0, 2599, 2199);

std::vector<VK_GELEMENT*> bottomFirst(const VK_ZSELECT_TREE& t) {
  std::vector<VK_GELEMENT*> v;
  t.ApplyDec([](VK_GELEMENT* e, void* d) { static_cast<std::vector<VK_GELEMENT*>*>(d)->push_back(e); }, &v);
  return v;
}

std::vector<VK_GELEMENT*> topFirst(const VK_ZSELECT_TREE& t) {
  std::vector<VK_GELEMENT*> v;
  t.ApplyInc([](VK_GELEMENT* e, void* d) { static_cast<std::vector<VK_GELEMENT*>*>(d)->push_back(e); }, &v);
  return v;
}

std::vector<VK_GELEMENT*> at(const VK_QTREE& index, VK_POINT p) {
  VK_ZSELECT_TREE t;
  index.Select(p, t);
  return bottomFirst(t);
}

std::vector<VK_GELEMENT*> in(const VK_QTREE& index, VK_RECTANGLE r) {
  VK_ZSELECT_TREE t;
  index.Select(r, t);
  return bottomFirst(t);
}

VK_ZINDEX keyOf(const VK_QTREE& index, const VK_GELEMENT* e) {
  VK_ZINDEX k(0xDEAD, 0xDEAD);
  EXPECT_EQ(index.GetOrder(e, k), 1);
  return k;
}

// The objects of the z-order, bottom first.
std::vector<VK_GOBJECT*> order(const VK_QTREE& index) {
  std::vector<VK_GOBJECT*> v;
  for (uint32_t k = 0; k < index.Objects(); ++k) v.push_back(index.GetObject(k));
  return v;
}

// A picture owning its top-level objects, indexed like the editor window indexes its paper.
struct ZOrder : ::testing::Test, graphtest::DefaultTolerances {
  VK_GOBJECT* add(VK_GOBJECT* o) {
    picture.Append(o);
    return o;
  }
  VK_SLIST picture;
  VK_QTREE index{kPaper, 4};
};

TEST_F(ZOrder, ObjectsAndTheirSubtreesInPreorder) {
  VK_GOBJECT* a = add(object({rectangle(0, 0, 10, 10)}));
  VK_GOBJECT* a1 = object({});
  VK_GOBJECT* a2 = object({});
  VK_GOBJECT* a21 = object({});
  a->AppendSubObject(a1);
  a->AppendSubObject(a2);
  a2->AppendSubObject(a21);
  VK_GOBJECT* b = add(object({}));
  EXPECT_EQ(index.InsertAfter(nullptr, a, 0), a21);  // the top of a's subtree
  EXPECT_EQ(index.InsertAfter(nullptr, b, 0), b);
  EXPECT_EQ(order(index), (std::vector<VK_GOBJECT*>{a, a1, a2, a21, b}));

  // Not exact: above the whole subtree of a; exact: right above a.
  VK_GOBJECT* c = add(object({}));
  VK_GOBJECT* d = add(object({}));
  EXPECT_EQ(index.InsertAfter(a, c, 0), c);
  EXPECT_EQ(index.InsertAfter(a, d, 1), d);
  EXPECT_EQ(order(index), (std::vector<VK_GOBJECT*>{a, d, a1, a2, a21, c, b}));
  EXPECT_EQ(keyOf(index, static_cast<VK_GELEMENT*>(a->First())), VK_ZINDEX(0, 0));

  // Already indexed, or after unknown: nothing happens.
  VK_GOBJECT stranger;
  EXPECT_EQ(index.InsertAfter(nullptr, a, 0), nullptr);
  EXPECT_EQ(index.InsertAfter(&stranger, add(object({})), 0), nullptr);
  EXPECT_EQ(index.Objects(), 7u);

  // Removing an object takes its subtree along; the slots above move down.
  EXPECT_EQ(index.Remove(a2), a2);
  EXPECT_EQ(order(index), (std::vector<VK_GOBJECT*>{a, d, a1, c, b}));
  EXPECT_EQ(index.Remove(a2), nullptr);
  EXPECT_EQ(index.Records(), 5u + 1u);  // five objects and a's element
}

TEST_F(ZOrder, ElementsInsideTheirObjectsSlot) {
  VK_GELEMENT* e[4];
  for (int i = 0; i < 4; ++i) e[i] = rectangle(10 * i, 0, 10 * i + 5, 5);
  VK_GOBJECT* o = add(object({e[0], e[1], e[2], e[3]}));
  index.InsertAfter(nullptr, add(object({})), 0);
  index.InsertAfter(nullptr, o, 0);
  // The last element of the list at the bottom, matching the painting order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(keyOf(index, e[i]), VK_ZINDEX(1, 3 - i)) << i;
  EXPECT_EQ(index.GetElement(VK_ZINDEX(1, 0)), e[3]);
  EXPECT_EQ(index.GetElement(VK_ZINDEX(1, 4)), nullptr);
  EXPECT_EQ(index.GetElement(VK_ZINDEX(2, 0)), nullptr);
  EXPECT_EQ(index.GetElement(VK_ZINDEX(0, 0)), nullptr);

  // Removing the second of four: the keys are 0, 1, 2 again.
  EXPECT_EQ(index.Remove(e[1]), e[1]);
  EXPECT_EQ(index.Remove(e[1]), nullptr);
  EXPECT_EQ(keyOf(index, e[3]), VK_ZINDEX(1, 0));
  EXPECT_EQ(keyOf(index, e[2]), VK_ZINDEX(1, 1));
  EXPECT_EQ(keyOf(index, e[0]), VK_ZINDEX(1, 2));
  EXPECT_TRUE(at(index, VK_POINT(12, 2)).empty());

  // Back in, right above e[2]; then reordered.
  index.InsertAfter(o, e[2], e[1]);
  EXPECT_EQ(keyOf(index, e[1]), VK_ZINDEX(1, 2));
  EXPECT_EQ(keyOf(index, e[0]), VK_ZINDEX(1, 3));
  EXPECT_EQ(at(index, VK_POINT(12, 2)), std::vector<VK_GELEMENT*>{e[1]});
  index.ChangeOrder(nullptr, e[3]);  // to the top
  EXPECT_EQ(keyOf(index, e[3]), VK_ZINDEX(1, 3));
  EXPECT_EQ(keyOf(index, e[2]), VK_ZINDEX(1, 0));
  index.ChangeOrder(e[2], e[0]);  // right above e[2]
  EXPECT_EQ(keyOf(index, e[0]), VK_ZINDEX(1, 1));
  EXPECT_EQ(keyOf(index, e[1]), VK_ZINDEX(1, 2));
  index.ChangeOrder(e[2], e[0]);  // already there
  EXPECT_EQ(keyOf(index, e[0]), VK_ZINDEX(1, 1));
}

TEST_F(ZOrder, OwnerWithoutRecordIsReported) {
  vktest::MessageRecorder messages;
  VK_GOBJECT stranger;
  std::unique_ptr<VK_GELEMENT> e(rectangle(0, 0, 5, 5));
  index.InsertAfter(&stranger, nullptr, e.get());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].kind, VK_MSG_SERIOUS);
  EXPECT_NE(messages.messages[0].text.find("zkey of owner of element is nil"), std::string::npos);
  VK_ZINDEX k;
  EXPECT_EQ(index.GetOrder(e.get(), k), 0);
  EXPECT_EQ(index.Records(), 0u);
}

TEST_F(ZOrder, ObjectsChangeOrderWithTheirSubtrees) {
  VK_GOBJECT* a = add(object({}));
  VK_GOBJECT* b = add(object({}));
  VK_GOBJECT* b1 = object({});
  b->AppendSubObject(b1);
  VK_GOBJECT* c = add(object({}));
  for (VK_GOBJECT* o : {a, b, c}) index.InsertAfter(nullptr, o, 0);
  EXPECT_EQ(order(index), (std::vector<VK_GOBJECT*>{a, b, b1, c}));
  EXPECT_EQ(index.ChangeOrder(c, b, 0), b1);  // b and its child to the top
  EXPECT_EQ(order(index), (std::vector<VK_GOBJECT*>{a, c, b, b1}));
  EXPECT_EQ(index.ChangeOrder(nullptr, a, 0), a);
  EXPECT_EQ(order(index), (std::vector<VK_GOBJECT*>{c, b, b1, a}));
  index.ChangeOrder(b, c, 0);  // above b's subtree
  EXPECT_EQ(order(index), (std::vector<VK_GOBJECT*>{b, b1, c, a}));
  index.ChangeOrder(b1, c, 1);  // already directly above
  EXPECT_EQ(order(index), (std::vector<VK_GOBJECT*>{b, b1, c, a}));
  VK_GOBJECT stranger;
  EXPECT_EQ(index.ChangeOrder(a, &stranger, 0), nullptr);
}

TEST_F(ZOrder, PointSelectionWithTolerance) {
  VK_GELEMENT* e = rectangle(100, 100, 200, 200);
  // Just left of a node border (x = 1300 | 1301): a point across it, within the tolerance of the
  // cover, still selects the element.
  VK_GELEMENT* border = rectangle(1290, 500, 1299, 510);
  index.InsertAfter(nullptr, add(object({e, border})), 0);
  EXPECT_EQ(at(index, VK_POINT(204, 150)), std::vector<VK_GELEMENT*>{e});
  EXPECT_EQ(at(index, VK_POINT(96, 96)), std::vector<VK_GELEMENT*>{e});
  EXPECT_TRUE(at(index, VK_POINT(205, 150)).empty());
  EXPECT_EQ(at(index, VK_POINT(1303, 505)), std::vector<VK_GELEMENT*>{border});
  EXPECT_TRUE(at(index, VK_POINT(1304, 505)).empty());
  EXPECT_EQ(in(index, VK_RECTANGLE(200, 200, 300, 300)), std::vector<VK_GELEMENT*>{e});
  EXPECT_TRUE(in(index, VK_RECTANGLE(201, 150, 300, 300)).empty());
}

// A cover that holds a whole node is filed neither there nor below, but by the ancestor it only
// partly covers.
TEST_F(ZOrder, FilingByTheRectangleRelation) {
  VK_GELEMENT* e = rectangle(-10, -10, 700, 600);
  index.InsertAfter(nullptr, add(object({e})), 0);
  const VK_QTREE_SLOT* root = index.GetRoot();
  const VK_QTREE_SLOT* quarter = root->Child(0);
  const VK_QTREE_SLOT* covered = quarter->Child(0);
  ASSERT_EQ(quarter->GetBounds(), VK_RECTANGLE(0, 0, 1300, 1100));
  ASSERT_EQ(covered->GetBounds(), VK_RECTANGLE(0, 0, 650, 550));
  EXPECT_EQ(root->Holds(e), 1);
  EXPECT_EQ(quarter->Holds(e), 1);
  EXPECT_EQ(covered->FiledEntries(), 0u);
  EXPECT_EQ(quarter->Child(1)->Holds(e), 1);  // holds its corner (651, 0)
  EXPECT_EQ(at(index, VK_POINT(300, 300)), std::vector<VK_GELEMENT*>{e});
  EXPECT_EQ(index.Unfiled(), 0u);
}

// An element that no node can hold (covering the whole area, or lying outside it) is kept aside
// and still found, so that it is painted and picked like any other.
TEST_F(ZOrder, ElementsNoNodeHolds) {
  VK_GELEMENT* all = rectangle(-5, -5, 3000, 3000);
  VK_GELEMENT* outside = rectangle(5000, 5000, 5100, 5100);
  VK_GELEMENT* normal = rectangle(10, 10, 20, 20);
  index.InsertAfter(nullptr, add(object({normal, outside, all})), 0);
  EXPECT_EQ(index.Unfiled(), 2u);
  EXPECT_EQ(index.GetRoot()->Holds(all), 0);
  EXPECT_EQ(at(index, VK_POINT(15, 15)), (std::vector<VK_GELEMENT*>{all, normal}));
  EXPECT_EQ(at(index, VK_POINT(5050, 5050)), std::vector<VK_GELEMENT*>{outside});
  // Moved into the area, the element is filed in the tree.
  outside->Transpose(VK_POINT(-4900, -4900));
  index.ChangeCover(outside);
  EXPECT_EQ(index.Unfiled(), 1u);
  EXPECT_EQ(at(index, VK_POINT(150, 150)), (std::vector<VK_GELEMENT*>{all, outside}));
  EXPECT_EQ(index.Remove(all), all);
  EXPECT_EQ(index.Unfiled(), 0u);
}

TEST_F(ZOrder, ChangeCoverRefilesElementsAndObjects) {
  VK_GELEMENT* e = rectangle(100, 100, 110, 110);
  VK_GOBJECT* o = add(object({e}));
  VK_GOBJECT* child = object({rectangle(120, 100, 130, 110)});
  o->AppendSubObject(child);
  index.InsertAfter(nullptr, o, 0);
  e->Transpose(VK_POINT(1500, 1000));
  EXPECT_TRUE(at(index, VK_POINT(1605, 1105)).empty());  // not yet told
  index.ChangeCover(e);
  EXPECT_EQ(at(index, VK_POINT(1605, 1105)), std::vector<VK_GELEMENT*>{e});
  EXPECT_TRUE(at(index, VK_POINT(105, 105)).empty());
  o->Transpose(VK_POINT(-1000, 0));
  index.ChangeCover(o);
  EXPECT_EQ(at(index, VK_POINT(605, 1105)), std::vector<VK_GELEMENT*>{e});
  EXPECT_EQ(at(index, VK_POINT(-875, 105)).size(), 1u);  // the child, now off the paper
}

TEST_F(ZOrder, SelectionIsInZOrder) {
  VK_GELEMENT* low = rectangle(0, 0, 50, 50);
  VK_GELEMENT* lowTop = rectangle(10, 10, 40, 40);
  VK_GELEMENT* middle = rectangle(500, 500, 600, 600);
  VK_GELEMENT* high = rectangle(20, 20, 60, 60);
  index.InsertAfter(nullptr, add(object({lowTop, low})), 0);
  index.InsertAfter(nullptr, add(object({middle})), 0);
  index.InsertAfter(nullptr, add(object({high})), 0);
  VK_ZSELECT_TREE t;
  index.Select(VK_RECTANGLE(0, 0, 100, 100), t);
  // Objects 0 and 2: every element of object 0 before those of object 2.
  EXPECT_EQ(bottomFirst(t), (std::vector<VK_GELEMENT*>{low, lowTop, high}));
  EXPECT_EQ(topFirst(t), (std::vector<VK_GELEMENT*>{high, lowTop, low}));
}

// A query's finds, many of them filed in several nodes, make a balanced tree in key order that
// still takes insertions.
TEST_F(ZOrder, QueryResultIsBalancedAndTakesMore) {
  VK_GOBJECT* o = add(object({}));
  for (int i = 0; i < 300; ++i) o->Append(rectangle(8 * (i % 20), 8 * (i / 20), 8 * (i % 20) + 12, 8 * (i / 20) + 12));
  index.InsertAfter(nullptr, o, 0);
  VK_ZSELECT_TREE t;
  index.Select(VK_RECTANGLE(0, 0, 2599, 2199), t);
  EXPECT_EQ(t.Entries(), 300u);
  EXPECT_LE(t.Height(), 1.45 * std::log2(302.0));
  VK_GELEMENT extra;
  EXPECT_EQ(t.Insert(VK_ZINDEX(0, 150), &extra), 0);  // a key taken already
  EXPECT_EQ(t.Insert(VK_ZINDEX(1, 0), &extra), 1);
  std::vector<VK_GELEMENT*> want;
  for (uint32_t j = 0; j < 300; ++j) want.push_back(index.GetElement(VK_ZINDEX(0, j)));
  want.push_back(&extra);
  EXPECT_EQ(bottomFirst(t), want);
  EXPECT_LE(t.Height(), 1.45 * std::log2(303.0));
}

TEST(ZSelectTree, DuplicatesAndBalance) {
  std::unique_ptr<VK_GELEMENT> a(new VK_GELEMENT()), b(new VK_GELEMENT());
  VK_ZSELECT_TREE t;
  EXPECT_EQ(t.Insert(VK_ZINDEX(3, 1), a.get()), 1);
  EXPECT_EQ(t.Insert(VK_ZINDEX(3, 1), b.get()), 0);  // same key: the first one stays
  EXPECT_EQ(t.Insert(VK_ZINDEX(3, 1), a.get()), 0);  // same element
  EXPECT_EQ(bottomFirst(t), std::vector<VK_GELEMENT*>{a.get()});

  // Keys arriving in order (as quadtree nodes deliver them) keep the tree balanced.
  std::vector<VK_GELEMENT> elements(20000);
  VK_ZSELECT_TREE big;
  for (size_t i = 0; i < elements.size(); ++i) big.Insert(VK_ZINDEX((uint32_t)(i / 100), (uint32_t)(i % 100)), &elements[i]);
  EXPECT_EQ(big.Entries(), 20000u);
  EXPECT_LE(big.Height(), 1.45 * std::log2(20000.0) + 2);
  std::vector<VK_GELEMENT*> seen = bottomFirst(big);
  ASSERT_EQ(seen.size(), elements.size());
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], &elements[i]);
  big.Clear();
  EXPECT_EQ(VK_ZSELECT_SLOT::PooledBlocks(), VK_ZSELECT_SLOT::PoolLimit);
  EXPECT_TRUE(big.IsEmpty());
}

TEST_F(ZOrder, PaintsInZOrderAndDebugPaint) {
  VK_GELEMENT* red = rectangle(10, 10, 60, 60, solid(0xFF0000));
  VK_GELEMENT* blue = rectangle(40, 40, 90, 90, solid(0x0000FF));
  index.InsertAfter(nullptr, add(object({red})), 0);
  index.InsertAfter(nullptr, add(object({blue})), 0);
  Canvas canvas(120, 120);
  VK_ZSELECT_TREE t;
  index.Select(VK_RECTANGLE(0, 0, 100, 100), t);
  t.PaintContains(canvas.ps);
  EXPECT_EQ(canvas.pixel(50, 50), 0x0000FFu);
  EXPECT_EQ(canvas.pixel(20, 20), 0xFF0000u);

  VK_QTREE small(VK_RECTANGLE(5, 5, 100, 100), 2);
  Canvas debug(120, 120);
  small.DebugPaint(debug.ps);
  EXPECT_EQ(debug.pixel(5, 50), 0xFF00FFu);  // empty root: magenta
  VK_GOBJECT holder;
  holder.Append(rectangle(0, 0, 50, 50));  // holds the root's lower-left corner
  small.InsertAfter(nullptr, &holder, 0);
  debug.ps.SetColor(0x123456);
  small.DebugPaint(debug.ps);
  EXPECT_EQ(debug.pixel(5, 50), 0x00FFFFu);
  EXPECT_EQ(GpiQueryColor(debug.ps.GetHandle()), 0x123456);  // the space's colour given back
  small.Remove(&holder);
}

// Many small elements in one corner: full leaves split, so that no node is left holding most
// of them, and queries read few entries.
TEST_F(ZOrder, CrowdedLeavesSplit) {
  std::mt19937 rng(7);
  VK_GOBJECT* o = add(object({}));
  for (int i = 0; i < 5000; ++i) {
    const int32_t x = (int32_t)(rng() % 600), y = (int32_t)(rng() % 500);
    o->Append(rectangle(x, y, x + 4 + (int32_t)(rng() % 6), y + 4 + (int32_t)(rng() % 6)));
  }
  index.InsertAfter(nullptr, o, 0);
  std::function<uint32_t(const VK_QTREE_SLOT*)> fullest = [&](const VK_QTREE_SLOT* n) {
    uint32_t m = n->Entries();
    for (unsigned i = 0; i < 4; ++i)
      if (n->Child(i)) m = std::max(m, fullest(n->Child(i)));
    return m;
  };
  EXPECT_LT(fullest(index.GetRoot()), 200u);
  EXPECT_GT(index.GetRoot()->Nodes(), 341u);
  EXPECT_LT(index.GetRoot()->FiledEntries(), 5000u * 3);
}

// Random edits against a plain reading of the index's own slots: every query answers exactly
// the elements whose covers match, in key order. Once on a small area, and once on one so large
// that its upper nodes are wider than 16-bit coordinates reach.
TEST_F(ZOrder, RandomEditsAgreeWithBruteForce) {
  for (const int32_t scale : {1, 200}) {
    SCOPED_TRACE(scale);
    std::mt19937 rng(12345);
    auto rnd = [&](int n) { return (int32_t)(rng() % (uint32_t)n); };
    // Off the scaled grid by up to a unit of it, so that queries meet covers and node borders
    // anywhere.
    auto jitter = [&]() { return scale > 1 ? rnd(2 * scale) - scale : 0; };
    auto randomRect = [&]() {
      const int kind = rnd(20);
      int32_t x = rnd(900) - 50, y = rnd(800) - 50, w = 2 + rnd(30), h = 2 + rnd(30);
      if (kind == 0) w = 300 + rnd(2800), h = 300 + rnd(2400), x = rnd(400) - 300, y = rnd(400) - 300;
      if (kind == 1) x = 2700 + rnd(100);
      if (kind >= 10) x = 100 + rnd(100), y = 100 + rnd(100), w = 2 + rnd(8), h = 2 + rnd(8);  // a crowd
      x = x * scale + jitter(), y = y * scale + jitter();
      return VK_RECTANGLE(x, y, x + w * scale + jitter(), y + h * scale + jitter());
    };
    auto newElement = [&]() {
      const VK_RECTANGLE r = randomRect();
      return rectangle(r.x1, r.y1, r.x2, r.y2);
    };
    VK_QTREE idx(VK_RECTANGLE(0, 0, 800 * scale - 1, 700 * scale - 1), 3);
    std::vector<VK_GOBJECT*> objects;
    for (int step = 0; step < 3000; ++step) {
      const int op = objects.empty() ? 0 : rnd(10);
      if (op == 0) {
        VK_GOBJECT* o = add(object({}));
        for (int i = rnd(40); i > 0; --i) o->Append(newElement());
        VK_GOBJECT* after = objects.empty() || rnd(3) == 0 ? nullptr : objects[(size_t)rnd((int)objects.size())];
        ASSERT_TRUE(idx.InsertAfter(after, o, 1));
        objects.push_back(o);
      } else if (op == 1) {
        const size_t k = (size_t)rnd((int)objects.size());
        ASSERT_EQ(idx.Remove(objects[k]), objects[k]);
        objects.erase(objects.begin() + (long)k);
      } else {
        VK_GOBJECT* o = objects[(size_t)rnd((int)objects.size())];
        if (op <= 4 || o->IsEmpty()) {
          VK_GELEMENT* e = newElement();
          o->Append(e);
          idx.InsertAfter(o, o->IsEmpty() || rnd(2) ? nullptr : static_cast<VK_GELEMENT*>(o->First()), e);
        } else if (op <= 6) {
          VK_GELEMENT* e = static_cast<VK_GELEMENT*>(o->At((unsigned)rnd((int)o->Entries())));
          const VK_RECTANGLE r = randomRect();
          e->Transpose(VK_POINT(r.x1 - e->GetCover().x1, r.y1 - e->GetCover().y1));
          idx.ChangeCover(e);
        } else if (op == 7) {
          VK_GELEMENT* e = static_cast<VK_GELEMENT*>(o->At((unsigned)rnd((int)o->Entries())));
          ASSERT_EQ(idx.Remove(e), e);
          o->Remove(e);
          delete e;
        } else {
          VK_GELEMENT* e = static_cast<VK_GELEMENT*>(o->At((unsigned)rnd((int)o->Entries())));
          VK_GELEMENT* after = rnd(3) == 0 ? nullptr : static_cast<VK_GELEMENT*>(o->At((unsigned)rnd((int)o->Entries())));
          idx.ChangeOrder(after == e ? nullptr : after, e);
        }
      }
      if (step % 50 != 49) continue;
      // Consistency of keys and records.
      size_t elements = 0;
      for (uint32_t k = 0; k < idx.Objects(); ++k) {
        const VK_ZOBJECT_SLOT* s = idx.GetSlot(k);
        elements += s->count;
        for (uint32_t j = 0; j < s->count; ++j) ASSERT_EQ(keyOf(idx, s->elements[j]), VK_ZINDEX(k, j));
      }
      ASSERT_EQ(idx.Records(), idx.Objects() + elements);
      // Queries against every element's cover.
      for (int q = 0; q < 40; ++q) {
        const VK_POINT p((rnd(1000) - 100) * scale + jitter(), (rnd(900) - 100) * scale + jitter());
        VK_RECTANGLE r = randomRect();
        std::vector<VK_GELEMENT*> wantAt, wantIn;
        for (uint32_t k = 0; k < idx.Objects(); ++k) {
          const VK_ZOBJECT_SLOT* s = idx.GetSlot(k);
          for (uint32_t j = 0; j < s->count; ++j) {
            const VK_RECTANGLE& c = s->elements[j]->GetCover();
            if (c.Grown(VK_POINT(4, 4)).Contains(p)) wantAt.push_back(s->elements[j]);
            if (c.Intersects(r)) wantIn.push_back(s->elements[j]);
          }
        }
        ASSERT_EQ(at(idx, p), wantAt) << "step " << step << " point " << p.x << ", " << p.y;
        ASSERT_EQ(in(idx, r), wantIn) << "step " << step;
      }
    }
    EXPECT_GT(idx.GetRoot()->Nodes(), 85u);  // leaves split beyond the three levels built
    for (VK_GOBJECT* o : objects) idx.Remove(o);
    EXPECT_EQ(idx.Records(), 0u);
    EXPECT_EQ(idx.Unfiled(), 0u);
    EXPECT_EQ(idx.GetRoot()->FiledEntries(), 0u);
  }
}

// Thousands of records through growing and through room made up front, many taken out and put
// back: every record taken out is gone, every other one still found, and both indexes answer
// alike.
TEST_F(ZOrder, RecordsFoundAfterGrowingReservingAndTakingOut) {
  VK_GOBJECT* o = add(object({}));
  std::vector<VK_GELEMENT*> elements;
  for (int i = 0; i < 3000; ++i) {
    const int x = (i % 60) * 40, y = (i / 60) * 40;
    elements.push_back(rectangle(x, y, x + 30 + i % 50, y + 30));
    o->Append(elements.back());
  }
  VK_QTREE sized(kPaper, 4);
  sized.Reserve(3001);
  ASSERT_EQ(index.InsertAfter(nullptr, o, 0), o);
  ASSERT_EQ(sized.InsertAfter(nullptr, o, 0), o);
  for (VK_QTREE* idx : {&index, &sized}) {
    for (size_t i = 0; i < elements.size(); i += 3) ASSERT_EQ(idx->Remove(elements[i]), elements[i]);
    EXPECT_EQ(idx->Records(), 1u + 2000u);
  }
  for (size_t i = 0; i < elements.size(); ++i) {
    VK_ZINDEX a, b;
    const vk_boolean kept = i % 3 != 0;
    ASSERT_EQ(index.GetOrder(elements[i], a), kept) << i;
    ASSERT_EQ(sized.GetOrder(elements[i], b), kept) << i;
    EXPECT_EQ(a, b) << i;
  }
  for (int y = -10; y < 2200; y += 97)
    for (int x = -10; x < 2500; x += 89) {
      ASSERT_EQ(at(index, VK_POINT(x, y)), at(sized, VK_POINT(x, y)));
      ASSERT_EQ(in(index, VK_RECTANGLE(x, y, x + 150, y + 60)), in(sized, VK_RECTANGLE(x, y, x + 150, y + 60)));
    }
  // Put back at the bottom: found again, below the rest.
  for (size_t i = 0; i < elements.size(); i += 3) index.InsertAt(o, 0, elements[i]);
  EXPECT_EQ(index.Records(), 1u + 3000u);
  EXPECT_EQ(keyOf(index, elements[elements.size() - 3]), VK_ZINDEX(0, 0));
  EXPECT_EQ(keyOf(index, elements[0]), VK_ZINDEX(0, 999));
}

}  // namespace
