// The hash table: sizes, probing, slot states, resizing, iteration and persistence; and the
// boxed integer it is most often filled with.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "VK_HASH.h"
#include "VK_INT.h"
#include "VK_STOR.h"
#include "VK_STR.h"
#include "vk_test.h"

using vktest::hex;

namespace {

// The slots holding elements, as "slot:value" pairs in slot order.
std::string layout(const VK_HASH_TABLE& t) {
  std::ostringstream os;
  for (unsigned i = 0; i < t.Size(); ++i)
    if (VK_OBJECT* x = t.ItemAt(i)) os << i << ":" << static_cast<VK_INT*>(x)->Value() << " ";
  return os.str();
}

TEST(HashTable, SizesAreOddAndFreeOfThreeFiveAndSeven) {
  struct Case {
    unsigned n, size, limit;
  } cases[] = {{30, 31, 20}, {10, 11, 7}, {20, 23, 15}, {0, 1, 0}, {1, 1, 0}, {62, 67, 44}};
  for (const Case& c : cases) {
    VK_HASH_TABLE t(c.n);
    EXPECT_EQ(t.Size(), c.size) << c.n;
    EXPECT_EQ(t.Limit(), c.limit) << c.n;
  }
  EXPECT_EQ(VK_HASH_TABLE().Size(), 31u);
}

TEST(HashTable, ProbesWithTheStepOfItsStartSlot) {
  VK_HASH_TABLE t(10);  // 11 slots
  // 3, 14 and 25 all start at slot 3; the step is 8 - 3 = 5: slots 3, 8, 2.
  for (int v : {3, 14, 25}) t.Insert(new VK_INT(v));
  EXPECT_EQ(layout(t), "2:25 3:3 8:14 ");
  // 10 starts at the last slot with the step 8 - 2 = 6.
  t.Insert(new VK_INT(21));  // 21 mod 11 = 10
  t.Insert(new VK_INT(32));  // 10, then (10 + 6) mod 11 = 5
  EXPECT_EQ(layout(t), "2:25 3:3 5:32 8:14 10:21 ");
  EXPECT_EQ(t.Entries(), 5u);
}

TEST(HashTable, EqualElementsAreKeptOnce) {
  VK_HASH_TABLE t;
  VK_INT* first = new VK_INT(5);
  VK_INT second(5);
  EXPECT_EQ(t.Insert(first), first);
  EXPECT_EQ(t.Insert(&second), first);
  EXPECT_EQ(t.Entries(), 1u);
  EXPECT_EQ(second.refCount, 0);
  EXPECT_EQ(t.Insert(nullptr), nullptr);
  EXPECT_EQ(t.Append(new VK_INT(6))->refCount, 1);
  EXPECT_EQ(t.Entries(), 2u);
}

TEST(HashTable, DeletedSlotsAreReusedAndStopTheFreeSearch) {
  VK_HASH_TABLE t(10);
  VK_INT* three = new VK_INT(3);
  VK_INT* fourteen = new VK_INT(14);
  t.Insert(three);
  t.Insert(fourteen);
  VK_INT probe(3);
  EXPECT_EQ(t.Remove(&probe), three);
  EXPECT_EQ(three->refCount, 0);
  EXPECT_EQ(t.StateAt(3), VK_HASH_TABLE::SLOT_DELETED);
  EXPECT_EQ(t.Find(fourteen), fourteen);  // the search goes on past the deleted slot
  // An equal element further along the path, behind the deleted slot, is not noticed.
  VK_INT* again = new VK_INT(14);
  EXPECT_EQ(t.Insert(again), again);
  EXPECT_EQ(layout(t), "3:14 8:14 ");
  EXPECT_EQ(t.Entries(), 2u);
  // Removing and inserting an equal element reuses the slot.
  EXPECT_EQ(t.RemoveReference(again), again);
  VK_INT* back = new VK_INT(3);
  t.Insert(back);
  EXPECT_EQ(t.ItemAt(3), back);
  delete three;
  delete again;
}

TEST(HashTable, SearchesEndWhenEverySlotIsDeleted) {
  VK_HASH_TABLE t(10);
  for (int v = 0; v < 11; ++v) {
    VK_INT x(v);
    t.Insert(&x);
    t.Remove(&x);
  }
  for (unsigned i = 0; i < t.Size(); ++i) ASSERT_EQ(t.StateAt(i), VK_HASH_TABLE::SLOT_DELETED);
  VK_INT missing(99);
  EXPECT_EQ(t.Find(&missing), nullptr);
  EXPECT_EQ(t.Remove(&missing), nullptr);
  EXPECT_EQ(t.FindByHash(99), nullptr);
  EXPECT_EQ(t.FindOccupiedIndex(&missing), t.Size());
  VK_INT* x = new VK_INT(4);
  EXPECT_EQ(t.Insert(x), x);
  EXPECT_EQ(t.Find(x), x);
}

TEST(HashTable, GrowsPastTwoThirdsAndFindsEverything) {
  VK_HASH_TABLE t;
  for (int v = 0; v < 20; ++v) t.Insert(new VK_INT(v * 31));
  EXPECT_EQ(t.Size(), 31u);
  t.Insert(new VK_INT(1000));
  EXPECT_EQ(t.Size(), 67u);  // 63 and 65 are not free of 3, 5, 7
  EXPECT_EQ(t.Entries(), 21u);
  for (int v = 0; v < 20; ++v) {
    VK_INT probe(v * 31);
    ASSERT_NE(t.Find(&probe), nullptr) << v;
    EXPECT_EQ(t.Find(&probe)->refCount, 1);
  }
  // Small tables restart from 17 slots.
  VK_HASH_TABLE small(0);
  small.Insert(new VK_INT(1));
  EXPECT_EQ(small.Size(), 17u);
  EXPECT_EQ(small.Entries(), 1u);
}

// A table that counts its live instances and hashes to one fixed value, so that every one of
// them lies on the same probe path. Its equality is the table's own: "holds every element of
// the other", which is not symmetric.
class CountedTable : public VK_HASH_TABLE {
 public:
  static int live;
  CountedTable() { ++live; }
  ~CountedTable() override { --live; }
  unsigned Hash() const override { return 7; }
};
int CountedTable::live = 0;

// Growing moves every element held, also elements equal to each other: one inserted behind a
// deleted slot, or a set held together with a subset of it (a larger set inserted first is not
// equal to the smaller one that follows, but the smaller one, moved first, equals the larger).
TEST(HashTable, GrowingKeepsElementsEqualToEachOther) {
  {
    VK_HASH_TABLE t(10);  // 11 slots, grows past 7 elements
    VK_INT three(3);
    t.Insert(new VK_INT(3));
    t.Insert(new VK_INT(14));
    SmartDestroy(t.Remove(&three));
    VK_INT* twin = new VK_INT(14);
    ASSERT_EQ(t.Insert(twin), twin);
    std::vector<VK_OBJECT*> held;
    for (unsigned i = 0; i < t.Size(); ++i)
      if (t.ItemAt(i)) held.push_back(t.ItemAt(i));
    for (int v = 100; v < 106; ++v) t.Insert(new VK_INT(v));
    ASSERT_GT(t.Size(), 11u);
    EXPECT_EQ(t.Entries(), 8u);
    for (VK_OBJECT* x : held) EXPECT_EQ(t.FindReference(x), x);
    for (VK_OBJECT* x : held) EXPECT_EQ(x->refCount, 1);
  }
  {
    VK_HASH_TABLE members;  // the elements of the sets, held here
    std::vector<VK_INT*> ints;
    for (int v = 0; v < 20; ++v) ints.push_back(static_cast<VK_INT*>(members.Insert(new VK_INT(v))));
    {
      VK_HASH_TABLE outer(0);  // 1 slot: it grows at the first element and then again
      unsigned accepted = 0;
      for (int n = 20; n > 0; --n) {  // {0..19}, {0..18}, ..., {0}
        CountedTable* set = new CountedTable;
        for (int v = 0; v < n; ++v) set->Insert(ints[v]);
        if (outer.Insert(set) == set) ++accepted;
        else delete set;
      }
      EXPECT_EQ(accepted, 20u);
      EXPECT_EQ(outer.Entries(), accepted);
      unsigned walked = 0;
      for (unsigned i = 0; i < outer.Size(); ++i) walked += outer.ItemAt(i) ? 1 : 0;
      EXPECT_EQ(walked, accepted);
      EXPECT_EQ(CountedTable::live, 20);
    }  // the outer table destroys the sets; their members stay with their own table
    EXPECT_EQ(CountedTable::live, 0);
  }
}

TEST(HashTable, OrderIsSlotOrder) {
  VK_HASH_TABLE t(10);
  for (int v : {9, 1, 5}) t.Insert(new VK_INT(v));
  EXPECT_EQ(static_cast<VK_INT*>(t.First())->Value(), 1);
  EXPECT_EQ(static_cast<VK_INT*>(t.Last())->Value(), 9);
  EXPECT_EQ(static_cast<VK_INT*>(t.At(1))->Value(), 5);
  EXPECT_EQ(t.At(3), nullptr);
  EXPECT_EQ(t.At(4), nullptr);
  std::ostringstream os;
  t.PrintTo(os);
  EXPECT_EQ(os.str(), "Collection VK_HASH_TABLE::entries = 3 Begin\n1\n5\n9\nEnd of Collecion\n");
  EXPECT_EQ(t.Sort(), 0);
  EXPECT_EQ(t.SortedBy([](const VK_OBJECT*, const VK_OBJECT*) { return sorted_equal; }), 0);
  VK_OBJECT* x = t.GetFirst();
  EXPECT_EQ(static_cast<VK_INT*>(x)->Value(), 1);
  EXPECT_EQ(x->refCount, 0);
  delete x;
}

TEST(HashTable, IteratorWalksOccupiedSlots) {
  VK_HASH_TABLE t(10);
  VK_INT* a = new VK_INT(2);
  VK_INT* b = new VK_INT(6);
  VK_INT* last = new VK_INT(10);  // the table's last slot
  for (VK_INT* x : {last, b, a}) t.Insert(x);
  std::unique_ptr<VK_COLLECTION_ITERATOR> it(t.Iterator());
  EXPECT_STREQ(it->ClassName(), "VK_HASH_TABLE_ITERATOR");
  EXPECT_EQ(it->IsKindOf(4098), 1);
  EXPECT_EQ(it->AtFirst(), 1);
  EXPECT_EQ(it->Current(), a);  // a fresh iterator steps onto the first element
  EXPECT_EQ((*it)(), b);
  EXPECT_EQ(it->Current(), b);
  EXPECT_EQ((*it)(), last);
  EXPECT_EQ(it->AtLast(), 1);
  EXPECT_EQ((*it)(), nullptr);
  EXPECT_EQ(it->Current(), nullptr);
  EXPECT_EQ(it->Decrement(), 1);
  EXPECT_EQ(it->Current(), last);
  EXPECT_EQ(it->ToFirst(), a);
  EXPECT_EQ(it->AtFirst(), 1);
  EXPECT_EQ(it->ToLast(), last);
  it->Reset();
  EXPECT_EQ((*it)(), a);

  std::unique_ptr<VK_OBJECT> copy(it->Duplicate());
  EXPECT_EQ(copy->IsEqual(it.get()), 1);
  it->Increment();
  EXPECT_EQ(copy->IsEqual(it.get()), 0);
  EXPECT_EQ(copy->CompareTo(it.get()), sorted_less);

  VK_INT probe(6);
  EXPECT_EQ(it->FindFirst(&probe), b);
  VK_INT seven(7);
  EXPECT_EQ(it->InsertAfter(&seven), nullptr);
  EXPECT_EQ(it->InsertBefore(nullptr), nullptr);
  EXPECT_EQ(it->Remove(), b);
  EXPECT_EQ(b->refCount, 0);
  EXPECT_EQ(it->RemoveNext(&probe), nullptr);
  VK_INT ten(10);
  EXPECT_EQ(it->RemoveNext(&ten), last);
  EXPECT_EQ(t.Entries(), 1u);
  delete b;
  delete last;

  VK_HASH_TABLE empty;
  std::unique_ptr<VK_COLLECTION_ITERATOR> none(empty.Iterator());
  EXPECT_EQ(none->ToLast(), nullptr);
  EXPECT_EQ(none->ToFirst(), nullptr);
  EXPECT_EQ(none->Current(), nullptr);
  EXPECT_EQ(none->Remove(), nullptr);
}

TEST(HashTable, CopiesShareTheElements) {
  VK_HASH_TABLE t;
  for (int v : {1, 2, 3}) t.Insert(new VK_INT(v));
  VK_OBJECT* one = t.First();
  {
    std::unique_ptr<VK_OBJECT> copy(t.Duplicate());
    auto* c = static_cast<VK_HASH_TABLE*>(copy.get());
    EXPECT_EQ(c->Entries(), 3u);
    EXPECT_EQ(c->First(), one);
    EXPECT_EQ(one->refCount, 2);
    EXPECT_EQ(c->IsEqual(&t), 1);
  }
  EXPECT_EQ(one->refCount, 1);
  std::unique_ptr<VK_OBJECT> species(t.NewSpecies());
  EXPECT_EQ(static_cast<VK_HASH_TABLE*>(species.get())->Entries(), 0u);
}

TEST(HashTable, EqualWhenEveryElementOfTheOtherIsFound) {
  VK_HASH_TABLE big, small;
  for (int v : {1, 2, 3}) big.Insert(new VK_INT(v));
  for (int v : {1, 2}) small.Insert(new VK_INT(v));
  EXPECT_EQ(big.IsEqual(&small), 1);  // counts are not compared
  EXPECT_EQ(small.IsEqual(&big), 0);
  EXPECT_EQ(big.CompareTo(&small), sorted_greater);
  EXPECT_EQ(small.CompareTo(&big), sorted_less);
  VK_INT i(1);
  EXPECT_EQ(big.IsEqual(&i), 0);
  EXPECT_EQ(big.CompareTo(&i), sorted_unrelated);
}

TEST(HashTable, ClearingDestroysOnlyWhatNobodyElseHolds) {
  VK_HASH_TABLE other;
  VK_INT* shared = new VK_INT(1);
  other.Insert(shared);
  {
    VK_HASH_TABLE t;
    t.Insert(shared);
    VK_INT* loose = new VK_INT(3);
    t.Insert(loose);
    t.Clear();
    EXPECT_EQ(t.Entries(), 0u);
    EXPECT_EQ(loose->refCount, 0);
    EXPECT_EQ(shared->refCount, 1);
    delete loose;  // Clear handed it back
    t.Insert(shared);
    t.Insert(new VK_INT(2));
    t.ClearAndDestroy();  // deletes 2, not the shared element
    EXPECT_EQ(t.StateAt(0), VK_HASH_TABLE::SLOT_EMPTY);
  }
  EXPECT_EQ(shared->refCount, 1);
  EXPECT_EQ(other.First(), shared);
}

TEST(HashTable, FindsByHash) {
  VK_HASH_TABLE t;
  VK_STRING* s = new VK_STRING("ab");
  t.Insert(s);
  EXPECT_EQ(t.FindByHash(2 ^ 0x6261), s);
  EXPECT_EQ(t.FindByHash(7), nullptr);
}

class HashTableStorage : public ::testing::Test {
 protected:
  vktest::TempDir dir;
};

TEST_F(HashTableStorage, LoadingCollapsesEqualElements) {
  vktest::writeFile("t.dat", hex("04 10 00 00 AA AA 00 00 03 00 00 00"
                                 "  17 10 00 00 AA AA 00 00 05 00 00 00"
                                 "  17 10 00 00 AA AA 00 00 05 00 00 00"
                                 "  17 10 00 00 AA AA 00 00 06 00 00 00"));
  VK_STORAGE s("t.dat");
  VK_HASH_TABLE t;
  ASSERT_EQ(t.ReadFrom(&s), 1);
  EXPECT_EQ(t.Entries(), 2u);
  EXPECT_EQ(layout(t), "5:5 6:6 ");
}

TEST_F(HashTableStorage, StoresInSlotOrder) {
  VK_HASH_TABLE t;
  t.Insert(new VK_INT(7));
  t.Insert(new VK_INT(2));
  {
    VK_STORAGE s("t.dat");
    EXPECT_EQ(t.StoreTo(&s), 1);
  }
  EXPECT_EQ(vktest::hexOf(vktest::readFile("t.dat")),
            vktest::hexOf(hex("04 10 00 00 AA AA 00 00 02 00 00 00"
                              "17 10 00 00 AA AA 00 00 02 00 00 00  17 10 00 00 AA AA 00 00 07 00 00 00")));
  EXPECT_EQ(t.BinaryStoreSize(), 36u);
}

// ---------------------------------------------------------------------------------------------

TEST(Int, IdentityComparisonAndHash) {
  VK_INT a(5), b(5), big(2147483647), small(-2147483647 - 1);
  VK_STRING s("5");
  EXPECT_STREQ(a.ClassName(), "VK_INT::");
  EXPECT_EQ(a.IsKindOf(4119), 1);
  EXPECT_EQ(a.IsEqual(&b), 1);
  EXPECT_EQ(a.Hash(), b.Hash());
  EXPECT_EQ(small.Hash(), 0x80000000u);
  EXPECT_EQ(big.CompareTo(&small), sorted_greater);
  EXPECT_EQ(small.CompareTo(&big), sorted_less);
  EXPECT_EQ(a.CompareTo(&b), sorted_equal);
  EXPECT_EQ(a.IsEqual(&s), 0);
  EXPECT_EQ(a.CompareTo(&s), sorted_unrelated);

  VK_HASH_TABLE t;
  t.Insert(new VK_INT(5));
  EXPECT_NE(t.Find(&b), nullptr);

  a.refCount = 2;
  VK_INT copy(a);
  EXPECT_EQ(copy.refCount, 0);
  EXPECT_EQ(copy.Value(), 5);
  std::unique_ptr<VK_OBJECT> dup(a.Duplicate()), species(a.NewSpecies());
  EXPECT_EQ(static_cast<VK_INT*>(dup.get())->Value(), 5);
  EXPECT_EQ(static_cast<VK_INT*>(species.get())->Value(), 0);
  a.refCount = 0;
  std::ostringstream os;
  small.PrintTo(os);
  EXPECT_EQ(os.str(), "-2147483648");
}

TEST(Int, StoredForm) {
  vktest::TempDir dir;
  VK_INT v(-2);
  EXPECT_EQ(v.BinaryStoreSize(), 12u);
  {
    VK_STORAGE s("i.dat");
    EXPECT_EQ(v.StoreTo(&s), 1);
  }
  EXPECT_EQ(vktest::hexOf(vktest::readFile("i.dat")), "17 10 00 00 AA AA 00 00 FE FF FF FF");
  VK_STORAGE s("i.dat");
  VK_INT back;
  EXPECT_EQ(back.ReadFrom(&s), 1);
  EXPECT_EQ(back.Value(), -2);
  // A value cut short fails and keeps the old one.
  vktest::writeFile("i.dat", hex("17 10 00 00 AA AA 00 00 FE FF"));
  VK_STORAGE cut("i.dat");
  EXPECT_EQ(back.ReadFrom(&cut), 0);
  EXPECT_EQ(back.Value(), -2);
}

}  // namespace
