// The vector: stable slots, growth by a third, positional access, and an iterator that steps
// over empty slots.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <string>

#include "VK_FACT.h"
#include "VK_INT.h"
#include "VK_STOR.h"
#include "VK_STR.h"
#include "VK_VECT.h"
#include "vk_test.h"

using vktest::hex;

namespace {

std::string show(const VK_OBJECT* x) {
  if (!x) return "-";
  if (x->IsKindOf(4119)) return std::to_string(static_cast<const VK_INT*>(x)->Value());
  std::ostringstream os;
  x->PrintTo(os);
  return os.str();
}

// Slots below the append position, "_" for an empty one.
std::string slots(VK_VECTOR& v) {
  std::string s;
  for (unsigned i = 0; i < v.Top(); ++i) {
    VK_OBJECT* x = v.At(i);
    s += (i ? " " : "") + (x ? show(x) : std::string("_"));
  }
  return s;
}

// What a fresh iterator yields.
std::string yields(VK_VECTOR& v) {
  VK_VECTOR_ITERATOR it(v);
  std::string s;
  while (VK_OBJECT* x = it()) s += (s.empty() ? "" : " ") + show(x);
  return s;
}

// "1 _ 2 N": numbers are appended, "_" leaves an empty slot (appended, then removed by
// index), "N" appends a null.
std::unique_ptr<VK_VECTOR> vec(const std::string& spec, unsigned capacity = 0) {
  std::unique_ptr<VK_VECTOR> v(new VK_VECTOR(capacity));
  std::istringstream in(spec);
  for (std::string t; in >> t;) {
    if (t == "N") {
      v->Append(nullptr);
    } else if (t == "_") {
      v->Append(new VK_INT(0));
      delete v->Remove(v->Top() - 1);
    } else {
      v->Append(new VK_INT(std::stoi(t)));
    }
  }
  return v;
}

const char* yes(vk_boolean b) { return b == 1 ? "T" : b == 0 ? "F" : "?"; }

// Iterator script, as for the lists:
//   n operator()  c Current  i Increment  d Decrement  r Reset  f ToFirst  l ToLast
//   F AtFirst  L AtLast  x Remove  sV FindFirst(V)  tV FindNext(V)  mV RemoveNext(V)
//   bV InsertBefore(V)  aV InsertAfter(V)  AV the vector's Append(V)  p the cursor index
std::string run(VK_VECTOR& v, const std::string& script) {
  VK_VECTOR_ITERATOR it(v);
  std::istringstream in(script);
  std::string op, out;
  auto put = [&](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
  auto taken = [&](VK_OBJECT* x) {
    put(show(x));
    if (x) {
      EXPECT_EQ(x->refCount, 0) << script;
      delete x;
    }
  };
  while (in >> op) {
    int n = op.size() > 1 ? std::stoi(op.substr(1)) : 0;
    VK_INT probe(n);
    switch (op[0]) {
      case 'n': put(show(it())); break;
      case 'c': put(show(it.Current())); break;
      case 'i': put(yes(it.Increment())); break;
      case 'd': put(yes(it.Decrement())); break;
      case 'r': it.Reset(); break;
      case 'f': put(show(it.ToFirst())); break;
      case 'l': put(show(it.ToLast())); break;
      case 'F': put(yes(it.AtFirst())); break;
      case 'L': put(yes(it.AtLast())); break;
      case 'x': taken(it.Remove()); break;
      case 'm': taken(it.RemoveNext(&probe)); break;
      case 's': put(show(it.FindFirst(&probe))); break;
      case 't': put(show(it.FindNext(&probe))); break;
      case 'b': put(show(it.InsertBefore(&probe))); break;
      case 'a': put(show(it.InsertAfter(&probe))); break;
      case 'A': v.Append(new VK_INT(n)); break;
      case 'p': put("@" + std::to_string(it.Index())); break;
      default: ADD_FAILURE() << "unknown op " << op;
    }
  }
  return out;
}

TEST(Vector, IteratorScripts) {
  struct Case {
    const char* init;
    const char* script;
    const char* expected;
    const char* after;  // the slots afterwards
  } cases[] = {
      // empty slots are stepped over, the end is final
      {"1 _ 2 _", "c n p n n c", "1 1 @2 2 - -", "1 _ 2 _"},
      {"_ 1 2", "p c F L n L n L", "@1 1 T F 1 T 2 F", "_ 1 2"},
      {"1 _ 2", "c i c i c r c", "1 T 2 F - 1", "1 _ 2"},
      // back over empty slots; the start is slot 0
      {"1 _ 2", "n n d c d p d p c", "1 2 T 2 T @0 F @0 1", "1 _ 2"},
      {"_ 1 _ 2 _", "l p c f p c", "2 @3 2 1 @1 1", "_ 1 _ 2 _"},
      {"_ _", "f l c", "- - -", "_ _"},
      // removal through the iterator moves on to the next element
      {"1 2 3", "x c x x x c", "1 2 2 3 - -", "_ _ _"},
      {"1 _ 3", "n x c", "1 3 -", "1 _ _"},
      // searches start at the cursor slot itself, not at slot 0
      {"1 2 1", "n p s1 p c t1 p", "1 @1 1 @2 1 - @2", "1 2 1"},
      {"1 2 1", "s1 p t1 p t1", "1 @0 1 @2 -", "1 2 1"},
      {"1 2 1", "m1 m1 m1", "1 1 -", "_ 2 _"},
      // inserting through the iterator is not supported
      {"1 2", "b5 a5 n", "- - 1", "1 2"},
      // an empty vector; appends later are seen
      {"", "n c i d f l F L x s1", "- - F F - - T T - -", ""},
      {"", "A4 A5 c n n n", "4 4 5 -", "4 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.init + "] " + c.script);
    auto v = vec(c.init);
    EXPECT_EQ(run(*v, c.script), c.expected);
    EXPECT_EQ(slots(*v), c.after);
  }
}

TEST(Vector, IdentityAndFactory) {
  std::unique_ptr<VK_OBJECT> o(BuildObject(4125));
  ASSERT_NE(o, nullptr);
  VK_VECTOR* v = static_cast<VK_VECTOR*>(o.get());
  EXPECT_EQ(std::string(v->ClassName()), "VK_VECTOR::");
  EXPECT_EQ(v->Capacity(), 100u);
  EXPECT_EQ(v->IsKindOf(4096) + v->IsKindOf(4097) + v->IsKindOf(4125) + v->IsKindOf(4103), 3);
  std::unique_ptr<VK_OBJECT> byName(BuildObject("VK_VECTOR::"));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->ClassId(), 4125u);
  std::unique_ptr<VK_COLLECTION_ITERATOR> it(v->Iterator());
  EXPECT_EQ(std::string(it->ClassName()), "VK_VECTOR_ITERATOR::");
  EXPECT_EQ(it->ClassId(), 4126u);
  EXPECT_EQ(it->IsKindOf(4096) + it->IsKindOf(4098) + it->IsKindOf(4126), 3);
  std::unique_ptr<VK_OBJECT> species(VK_VECTOR(7).NewSpecies());
  EXPECT_EQ(static_cast<VK_VECTOR*>(species.get())->Capacity(), 100u);
}

TEST(Vector, GrowsByAThird) {
  EXPECT_EQ(VK_VECTOR(0).Capacity(), 100u);
  VK_VECTOR v(3);
  unsigned expected[] = {3, 3, 3, 4, 5, 6, 8, 8, 10};
  for (unsigned i = 0; i < 9; ++i) {
    v.Append(new VK_INT(static_cast<int>(i)));
    EXPECT_EQ(v.Capacity(), expected[i]) << "after append " << i + 1;
  }
  EXPECT_EQ(v.Entries(), 9u);
  EXPECT_EQ(yields(v), "0 1 2 3 4 5 6 7 8");  // slots keep their contents
  VK_VECTOR one(1);
  one.Append(new VK_INT(1));
  one.Append(new VK_INT(2));  // a third of 1 is 0: grows by one
  EXPECT_EQ(one.Capacity(), 2u);
  one.Resize(5);
  EXPECT_EQ(one.Capacity(), 7u);
  EXPECT_EQ(slots(one), "1 2");
}

TEST(Vector, AtGrowsTheVector) {
  VK_VECTOR v;
  EXPECT_EQ(v.At(150), nullptr);
  EXPECT_EQ(v.Capacity(), 151u);
  EXPECT_EQ(v.At(150), nullptr);
  EXPECT_EQ(v.Capacity(), 151u);
  // A slot count beyond 32 bits cannot be had: null, and the vector stays as it is.
  EXPECT_EQ(v.At(UINT_MAX), nullptr);
  EXPECT_EQ(v.Capacity(), 151u);
  VK_INT x(1);
  EXPECT_EQ(v.Insert(UINT_MAX, &x), nullptr);
  EXPECT_EQ(x.refCount, 0);
  EXPECT_EQ(v.Entries(), 0u);
}

TEST(Vector, RemovalLeavesStableSlots) {
  VK_VECTOR v;
  VK_INT* a = new VK_INT(1);
  VK_INT* b = new VK_INT(2);
  v.Append(a);
  v.Append(b);
  EXPECT_EQ(v.Remove(0), a);
  EXPECT_EQ(a->refCount, 0);
  delete a;
  EXPECT_EQ(v.Entries(), 1u);
  EXPECT_EQ(v.First(), nullptr);  // slot 0 is empty
  EXPECT_EQ(v.Last(), b);
  EXPECT_EQ(v.At(1), b);  // b keeps its index
  EXPECT_EQ(yields(v), "2");
  EXPECT_EQ(v.Remove(0), nullptr);
  EXPECT_EQ(v.Remove(100), nullptr);
  EXPECT_EQ(v.Remove(5000u), nullptr);
  EXPECT_EQ(v.Capacity(), 100u);  // removal never grows

  // By value: the lowest slot holding an equal element; by reference: that very element.
  auto w = vec("5 6 5 6");
  VK_INT five(5);
  VK_OBJECT* third = w->At(2);
  EXPECT_EQ(w->RemoveReference(&five), nullptr);
  EXPECT_EQ(w->RemoveReference(third), third);
  delete third;
  VK_OBJECT* first = w->Remove(&five);
  EXPECT_EQ(show(first), "5");
  delete first;
  EXPECT_EQ(w->Remove(&five), nullptr);
  EXPECT_EQ(w->Remove(nullptr), nullptr);
  EXPECT_EQ(w->RemoveReference(nullptr), nullptr);
  EXPECT_EQ(slots(*w), "_ 6 _ 6");
  VK_OBJECT* got = w->GetFirst();  // the lowest non-empty slot
  EXPECT_EQ(show(got), "6");
  EXPECT_EQ(got->refCount, 0);
  delete got;
  EXPECT_EQ(slots(*w), "_ _ _ 6");
  EXPECT_EQ(w->Entries(), 1u);
}

TEST(Vector, ClearCountsTheAppendedNull) {
  VK_VECTOR v;
  VK_INT* a = new VK_INT(1);
  VK_INT* b = new VK_INT(2);
  v.Append(a);
  v.Append(nullptr);
  v.Append(b);
  EXPECT_EQ(v.Entries(), 3u);
  EXPECT_EQ(yields(v), "1 2");
  v.Clear();
  EXPECT_EQ(v.Entries(), 1u);  // the null is still counted
  EXPECT_EQ(a->refCount + b->refCount, 0);
  EXPECT_EQ(v.GetFirst(), nullptr);  // no slot holds an element
  EXPECT_EQ(v.First(), nullptr);
  EXPECT_EQ(yields(v), "");
  delete a;
  delete b;
  // Prepend appends at the end.
  VK_VECTOR p;
  p.Append(new VK_INT(1));
  p.Prepend(new VK_INT(9));
  p.Insert(new VK_INT(8));
  EXPECT_EQ(slots(p), "1 9 8");
}

TEST(Vector, PositionalInsert) {
  auto v = vec("1 _ 3");
  VK_INT* two = new VK_INT(2);
  EXPECT_EQ(v->Insert(1, two), two);  // into an empty slot: one more entry
  EXPECT_EQ(v->Entries(), 3u);
  EXPECT_EQ(two->refCount, 1);
  VK_INT* seven = new VK_INT(7);
  VK_OBJECT* replaced = v->At(2);
  EXPECT_EQ(v->Insert(2, seven), seven);  // over an element: it is let go, not deleted
  EXPECT_EQ(replaced->refCount, 0);
  delete replaced;
  EXPECT_EQ(v->Entries(), 3u);
  EXPECT_EQ(slots(*v), "1 2 7");
  EXPECT_EQ(v->Top(), 3u);

  // Beyond the append position (and beyond the capacity): the append position moves behind
  // it, so that iteration and Last see it and the next Append does not overwrite it.
  VK_INT* far = new VK_INT(9);
  EXPECT_EQ(v->Insert(120, far), far);
  EXPECT_EQ(v->Capacity(), 121u);
  EXPECT_EQ(v->Top(), 121u);
  EXPECT_EQ(v->Last(), far);
  EXPECT_EQ(yields(*v), "1 2 7 9");
  VK_INT* next = new VK_INT(10);
  v->Append(next);
  EXPECT_EQ(v->At(120), far);
  EXPECT_EQ(v->At(121), next);
  EXPECT_EQ(far->refCount, 1);
  EXPECT_EQ(v->Entries(), 5u);
  std::unique_ptr<VK_VECTOR> copy(static_cast<VK_VECTOR*>(v->Duplicate()));
  EXPECT_EQ(yields(*copy), "1 2 7 9 10");
  EXPECT_EQ(far->refCount, 2);
}

TEST(Vector, CopiesShareTheElements) {
  auto v = vec("1 _ 2", 5);
  v->Append(nullptr);
  std::unique_ptr<VK_VECTOR> copy(new VK_VECTOR(*v));
  EXPECT_EQ(copy->refCount, 0);
  EXPECT_EQ(copy->Capacity(), 5u);
  EXPECT_EQ(copy->Top(), v->Top());
  EXPECT_EQ(copy->Entries(), v->Entries());
  EXPECT_EQ(slots(*copy), "1 _ 2 _");
  EXPECT_EQ(copy->At(0), v->At(0));
  EXPECT_EQ(v->At(0)->refCount, 2);
  EXPECT_EQ(copy->IsEqual(v.get()), 1);  // equality of vectors compares the entries only
  copy.reset();
  EXPECT_EQ(v->At(0)->refCount, 1);
  // Destruction spares what another container holds.
  VK_INT* shared = new VK_INT(5);
  VK_VECTOR keeper;
  keeper.Append(shared);
  { vec("1 2")->Append(shared); }
  EXPECT_EQ(shared->refCount, 1);
  EXPECT_EQ(keeper.First(), shared);
}

TEST(Vector, EqualityAndIterators) {
  auto a = vec("1 2");
  auto b = vec("7 8");
  auto c = vec("1 2 3");
  EXPECT_EQ(a->IsEqual(b.get()), 1);
  EXPECT_EQ(a->CompareTo(c.get()), sorted_less);
  EXPECT_EQ(c->CompareTo(a.get()), sorted_greater);
  VK_INT one(1);
  EXPECT_EQ(a->CompareTo(&one), sorted_unrelated);

  VK_VECTOR_ITERATOR i(*c), j(*c), k(*a);
  j();
  EXPECT_EQ(i.IsEqual(&j), 1);  // the same vector, whatever the index
  EXPECT_EQ(i.CompareTo(&j), sorted_less);
  EXPECT_EQ(j.CompareTo(&i), sorted_greater);
  EXPECT_EQ(i.IsEqual(&k), 0);
  EXPECT_EQ(i.CompareTo(&k), sorted_unrelated);
  EXPECT_EQ(i.CompareTo(&one), sorted_unrelated);
  std::unique_ptr<VK_VECTOR_ITERATOR> dup(static_cast<VK_VECTOR_ITERATOR*>(j.Duplicate()));
  std::unique_ptr<VK_VECTOR_ITERATOR> fresh(static_cast<VK_VECTOR_ITERATOR*>(j.NewSpecies()));
  EXPECT_EQ(dup->Index(), 1u);
  EXPECT_EQ(fresh->Index(), 0u);
  EXPECT_EQ(dup->CompareTo(&j), sorted_equal);
}

vk_boolean isEven(const VK_OBJECT* x, const void*) { return static_cast<const VK_INT*>(x)->Value() % 2 == 0 ? 1 : 0; }
VK_OBJECT* evenOnly(VK_OBJECT* x, void*) { return isEven(x, nullptr) ? x : nullptr; }

TEST(Vector, SharedAlgorithmsSkipEmptySlots) {
  auto v = vec("3 _ 4 _ 1 2");
  VK_INT four(4);
  EXPECT_EQ(show(v->Find(&four)), "4");
  EXPECT_EQ(v->OccurrencesOfBy(isEven, nullptr), 2u);
  std::unique_ptr<VK_COLLECTION> even(v->Select(evenOnly, nullptr));
  ASSERT_NE(even, nullptr);
  EXPECT_EQ(even->ClassId(), 4125u);
  EXPECT_EQ(yields(*static_cast<VK_VECTOR*>(even.get())), "4 2");
  even.reset();
  EXPECT_EQ(v->Sort(), 1);
  EXPECT_EQ(yields(*v), "1 2 3 4");
  std::ostringstream os;
  v->PrintTo(os);
  EXPECT_EQ(os.str(), "Collection VK_VECTOR::entries = 4 Begin\n1\n2\n3\n4\nEnd of Collecion\n");
}

TEST(Vector, StoredFormHoldsTheElementsInOrder) {
  vktest::TempDir dir;
  auto v = vec("_ 5 _ 6");
  {
    VK_STORAGE s("v.dat");
    ASSERT_EQ(v->StoreTo(&s), 1);
  }
  auto bytes = vktest::readFile("v.dat");
  EXPECT_EQ(vktest::hexOf(bytes), vktest::hexOf(hex("1D 10 00 00 AA AA 00 00 02 00 00 00"
                                                    "  17 10 00 00 AA AA 00 00 05 00 00 00"
                                                    "  17 10 00 00 AA AA 00 00 06 00 00 00")));
  EXPECT_EQ(v->BinaryStoreSize(), bytes.size());
  VK_STORAGE in("v.dat");
  unsigned long id = 0;
  in.Read(id);
  std::unique_ptr<VK_OBJECT> back(BuildObject(id));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->ReadFrom(&in), 1);
  EXPECT_EQ(slots(*static_cast<VK_VECTOR*>(back.get())), "5 6");
}

}  // namespace
