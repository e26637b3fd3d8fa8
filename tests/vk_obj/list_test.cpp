// The three linked lists and their iterators. Behaviour they share is one table run against
// each kind; where the kinds differ, the table gives each kind's answer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VK_CLIST.h"
#include "VK_DLIST.h"
#include "VK_FACT.h"
#include "VK_INT.h"
#include "VK_SLIST.h"
#include "VK_STOR.h"
#include "VK_STR.h"
#include "vk_test.h"

using vktest::cp866;
using vktest::hex;

namespace {

enum Kind { SLIST, DLIST, CLIST };
const Kind kinds[] = {SLIST, DLIST, CLIST};
const char* const kindNames[] = {"VK_SLIST", "VK_DLIST", "VK_CLIST"};

VK_COLLECTION* make(Kind k) {
  switch (k) {
    case SLIST:
      return new VK_SLIST();
    case DLIST:
      return new VK_DLIST();
    default:
      return new VK_CLIST();
  }
}

std::unique_ptr<VK_COLLECTION> list(Kind k, const std::vector<int>& values) {
  std::unique_ptr<VK_COLLECTION> l(make(k));
  for (int v : values) l->Append(new VK_INT(v));
  return l;
}

std::string show(const VK_OBJECT* x) {
  if (!x) return "-";
  if (x->IsKindOf(4119)) return std::to_string(static_cast<const VK_INT*>(x)->Value());
  std::ostringstream os;
  x->PrintTo(os);
  return os.str();
}

// The elements in order, read by position (At warns only beyond the end).
std::string contents(VK_COLLECTION& l) {
  std::string s;
  for (unsigned i = 0; i < l.Entries(); ++i) s += (i ? " " : "") + show(l.At(i));
  return s;
}

// The same elements read backwards through the iterator: the back links of the doubly linked
// kinds must agree with the forward chain.
std::string backwards(VK_COLLECTION& l) {
  std::unique_ptr<VK_COLLECTION_ITERATOR> it(l.Iterator());
  std::vector<std::string> parts;
  if (!l.IsEmpty()) {
    parts.push_back(show(it->ToLast()));
    for (unsigned i = 1; i < l.Entries(); ++i) {
      it->Decrement();
      parts.push_back(show(it->Current()));
    }
  }
  std::string s;
  for (size_t i = parts.size(); i-- > 0;) s += parts[i] + (i ? " " : "");
  return s;
}

const char* yes(vk_boolean b) { return b == 1 ? "T" : b == 0 ? "F" : "?"; }

// Runs a script of iterator operations on a fresh iterator and answers what each one gave:
//   n operator()   c Current     i Increment   d Decrement   r Reset
//   f ToFirst      l ToLast      F AtFirst     L AtLast      x Remove
//   bV InsertBefore(V)   aV InsertAfter(V)   sV FindFirst(V)   tV FindNext(V)
//   mV RemoveNext(V)     AV the list's own Append(V), no output
// Elements handed back are checked to have been let go and are deleted.
std::string run(VK_COLLECTION& l, const std::string& script) {
  std::unique_ptr<VK_COLLECTION_ITERATOR> it(l.Iterator());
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
    int v = op.size() > 1 ? std::stoi(op.substr(1)) : 0;
    switch (op[0]) {
      case 'n': put(show((*it)())); break;
      case 'c': put(show(it->Current())); break;
      case 'i': put(yes(it->Increment())); break;
      case 'd': put(yes(it->Decrement())); break;
      case 'r': it->Reset(); break;
      case 'f': put(show(it->ToFirst())); break;
      case 'l': put(show(it->ToLast())); break;
      case 'F': put(yes(it->AtFirst())); break;
      case 'L': put(yes(it->AtLast())); break;
      case 'x': taken(it->Remove()); break;
      case 'm': {
        VK_INT probe(v);
        taken(it->RemoveNext(&probe));
        break;
      }
      case 's':
      case 't': {
        VK_INT probe(v);
        put(show(op[0] == 's' ? it->FindFirst(&probe) : it->FindNext(&probe)));
        break;
      }
      case 'b':
      case 'a': {
        VK_INT* x = new VK_INT(v);
        VK_OBJECT* r = op[0] == 'b' ? it->InsertBefore(x) : it->InsertAfter(x);
        put(show(r));
        if (r) {
          EXPECT_EQ(x->refCount, 1) << script;
        } else {
          delete x;
        }
        break;
      }
      case 'A': l.Append(new VK_INT(v)); break;
      default: ADD_FAILURE() << "unknown op " << op;
    }
  }
  return out;
}

std::vector<int> ints(const char* text) {
  std::vector<int> v;
  std::istringstream in(text);
  for (int x; in >> x;) v.push_back(x);
  return v;
}

TEST(Lists, IteratorScripts) {
  // Expected answers per kind, then the list afterwards; null means "as the singly linked".
  struct Case {
    const char* init;
    const char* script;
    const char* slist;
    const char* dlist;
    const char* clist;
    const char* after;       // contents afterwards (all kinds unless afterC is given)
    const char* afterC;
  } cases[] = {
      // stepping: first to last, then null for good (the circular one goes round)
      {"1 2 3", "c n c n n n n", "1 1 2 2 3 - -", nullptr, "1 1 2 2 3 1 2", "1 2 3", nullptr},
      {"1 2 3", "c i c i c i c", "1 T 2 T 3 F -", nullptr, "1 T 2 T 3 T 1", "1 2 3", nullptr},
      {"1 2 3", "n n n n r c n", "1 2 3 - 1 1", nullptr, "1 2 3 1 1 1", "1 2 3", nullptr},
      // stepping back: only the doubly linked kinds; the doubly linked one stops at the start
      {"1 2 3", "d i i d c d c d", "F T T F 3 F 3 F", "F T T T 2 T 1 F", "T T T T 1 T 3 T", "1 2 3", nullptr},
      {"1 2 3", "n n n n d c", "1 2 3 - F -", "1 2 3 - T 3", "1 2 3 1 T 1", "1 2 3", nullptr},
      // ends and positions
      {"1 2 3", "F L l F L c f F c", "T F 3 F T 3 1 T 1", nullptr, nullptr, "1 2 3", nullptr},
      {"1 2 3", "n n n L F c l c", "1 2 3 F F - 3 3", nullptr, "1 2 3 F T 1 3 3", "1 2 3", nullptr},
      {"7", "l F L c n n", "7 T T 7 7 -", nullptr, "7 T T 7 7 7", "7", nullptr},
      {"7", "n L F c", "7 F F -", nullptr, "7 T T 7", "7", nullptr},
      // removal through the iterator: the cursor goes on to the element that followed
      {"1 2 3", "x c x c x c x", "1 2 2 3 3 - -", nullptr, nullptr, "", nullptr},
      {"1 2 3", "n x c", "1 2 3", nullptr, nullptr, "1 3", nullptr},
      {"1 2 3", "n n x c n", "1 2 3 - -", nullptr, "1 2 3 1 1", "1 2", nullptr},
      {"1 2 3", "n n n x", "1 2 3 -", nullptr, "1 2 3 1", "1 2 3", "2 3"},
      // insertion: before puts the new element under the cursor, after moves onto it
      {"1 2 3", "b9 c F", "9 9 T", nullptr, nullptr, "9 1 2 3", nullptr},
      {"1 2 3", "n b9 c", "1 9 9", nullptr, nullptr, "1 9 2 3", nullptr},
      {"1 2 3", "n n n b9 c L", "1 2 3 9 9 T", nullptr, "1 2 3 9 9 F", "1 2 3 9", "9 1 2 3"},
      {"1 2 3", "a9 c F", "9 9 F", nullptr, nullptr, "1 9 2 3", nullptr},
      {"1 2 3", "n n a9 c L", "1 2 9 9 T", nullptr, nullptr, "1 2 3 9", nullptr},
      {"1 2 3", "n n n a9 c", "1 2 3 - -", nullptr, "1 2 3 9 9", "1 2 3", "1 9 2 3"},
      // searching; the circular one looks at each element once per search
      {"1 2 1 3", "s1 t1 n t1 n n", "1 1 1 - - -", nullptr, "1 1 1 1 1 2", "1 2 1 3", nullptr},
      {"1 2 3", "s5 c", "- -", nullptr, "- 1", "1 2 3", nullptr},
      {"1 2 3", "n t5 c", "1 - -", nullptr, "1 - 2", "1 2 3", nullptr},
      {"1 2 1 3", "m1 m1 m1", "1 1 -", nullptr, nullptr, "2 3", nullptr},
      {"1 2 1 3", "n m1 c", "1 1 3", nullptr, nullptr, "1 2 3", nullptr},
      {"1 2 1 3", "n n m1 c", "1 2 - -", nullptr, "1 2 1 2", "1 2 1 3", "2 1 3"},
      // an iterator made on an empty list is inert until something is inserted through it
      {"", "n c i d f l F L x s1 t1 r n", "- - F F - - F F - - - -", nullptr, nullptr, "", nullptr},
      {"", "b9 c n n", "9 9 9 -", nullptr, "9 9 9 9", "9", nullptr},
      {"", "a9 c F", "9 9 T", nullptr, nullptr, "9", nullptr},
      {"", "A5 n c b9 c n n", "- - 9 9 9 5", nullptr, nullptr, "9 5", nullptr},
      {"", "A5 A6 a9 n n n", "9 9 6 -", nullptr, "9 9 6 5", "5 9 6", nullptr},
  };
  for (Kind k : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kindNames[k]) + " [" + c.init + "] " + c.script);
      vktest::MessageRecorder quiet;
      auto l = list(k, ints(c.init));
      const char* expected = k == SLIST ? c.slist : k == DLIST ? (c.dlist ? c.dlist : c.slist)
                                                              : (c.clist ? c.clist : (c.dlist ? c.dlist : c.slist));
      EXPECT_EQ(run(*l, c.script), expected);
      EXPECT_EQ(contents(*l), k == CLIST && c.afterC ? c.afterC : c.after);
      EXPECT_EQ(l->Entries(), ints(contents(*l).c_str()).size());
      if (k != SLIST) {
        EXPECT_EQ(backwards(*l), contents(*l));
      }
      EXPECT_TRUE(quiet.messages.empty());
    }
  }
}

TEST(Lists, IdentityAndFactory) {
  const char* iteratorNames[] = {"VK_SLIST_ITERATOR::", "VK_DLIST_ITERATOR::", "VK_CLIST_ITERATOR::"};
  for (Kind k : kinds) {
    SCOPED_TRACE(kindNames[k]);
    unsigned long id = 4103 + k, iteratorId = 4106 + k;
    std::unique_ptr<VK_COLLECTION> l(make(k));
    EXPECT_EQ(l->ClassName(), std::string(kindNames[k]) + "::");
    EXPECT_EQ(l->ClassId(), id);
    EXPECT_EQ(l->IsKindOf(4096) + l->IsKindOf(4097) + l->IsKindOf(id), 3);
    for (unsigned long other : {4098ul, 4100ul, 4103ul, 4104ul, 4105ul})
      if (other != id) {
        EXPECT_EQ(l->IsKindOf(other), 0) << other;
      }
    std::unique_ptr<VK_COLLECTION_ITERATOR> it(l->Iterator());
    EXPECT_EQ(std::string(it->ClassName()), iteratorNames[k]);
    EXPECT_EQ(it->ClassId(), iteratorId);
    EXPECT_EQ(it->IsKindOf(4096) + it->IsKindOf(4098) + it->IsKindOf(iteratorId) + it->IsKindOf(4097), 3);

    std::unique_ptr<VK_OBJECT> built(BuildObject(id));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->ClassId(), id);
    EXPECT_EQ(static_cast<VK_COLLECTION*>(built.get())->Entries(), 0u);
    std::unique_ptr<VK_OBJECT> byName(BuildObject((std::string(kindNames[k]) + "::").c_str()));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->ClassId(), id);
    std::unique_ptr<VK_OBJECT> species(l->NewSpecies());
    EXPECT_EQ(species->ClassId(), id);
  }
}

TEST(Lists, EndsInsertionAndTaking) {
  for (Kind k : kinds) {
    SCOPED_TRACE(kindNames[k]);
    std::unique_ptr<VK_COLLECTION> l(make(k));
    EXPECT_EQ(l->IsEmpty(), 1);
    EXPECT_EQ(l->First(), nullptr);
    EXPECT_EQ(l->Last(), nullptr);
    EXPECT_EQ(l->GetFirst(), nullptr);
    VK_INT* a = new VK_INT(1);
    VK_INT* b = new VK_INT(2);
    VK_INT* x = new VK_INT(0);
    EXPECT_EQ(l->Append(a), a);
    EXPECT_EQ(l->Insert(b), b);  // appends
    EXPECT_EQ(l->Prepend(x), x);
    EXPECT_EQ(contents(*l), "0 1 2");
    EXPECT_EQ(l->First(), x);
    EXPECT_EQ(l->Last(), b);  // stays last
    EXPECT_EQ(l->IsEmpty(), 0);
    EXPECT_EQ(a->refCount + b->refCount + x->refCount, 3);
    EXPECT_EQ(l->Append(nullptr), nullptr);  // a null element is held like any other
    EXPECT_EQ(l->Entries(), 4u);
    EXPECT_EQ(l->Last(), nullptr);

    EXPECT_EQ(l->GetFirst(), x);
    EXPECT_EQ(x->refCount, 0);
    delete x;
    EXPECT_EQ(contents(*l), "1 2 -");
    EXPECT_EQ(l->GetFirst(), a);
    EXPECT_EQ(l->GetFirst(), b);
    EXPECT_EQ(l->GetFirst(), nullptr);  // the null element
    EXPECT_EQ(l->IsEmpty(), 1);
    EXPECT_EQ(l->Entries(), 0u);
    l->Prepend(a);  // prepending to an empty list makes the only node
    EXPECT_EQ(l->Last(), a);
    l->Append(b);
    EXPECT_EQ(contents(*l), "1 2");
  }
}

TEST(Lists, RemoveByValueAndByReference) {
  struct Case {
    const char* init;
    int value;
    bool byReference;  // remove the element at position `value` itself
    const char* removed;
    const char* after;
  } cases[] = {
      {"1 2 3", 1, false, "1", "2 3 4"},  // "after": the contents once 4 was appended
      {"1 2 3", 2, false, "2", "1 3 4"},
      {"1 2 3", 3, false, "3", "1 2 4"},  // the predecessor of the last becomes the last
      {"5", 5, false, "5", "4"},
      {"1 2 3", 7, false, "-", "1 2 3 4"},
      {"2 1 2", 2, false, "2", "1 2 4"},  // the first equal one
      {"2 1 2", 2, true, "2", "2 1 4"},  // position 2: that very element, not the equal first
  };
  for (Kind k : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kindNames[k]) + " [" + c.init + "] " + std::to_string(c.value));
      auto l = list(k, ints(c.init));
      VK_OBJECT* x;
      if (c.byReference) {
        VK_INT probe(c.value);
        EXPECT_EQ(l->RemoveReference(&probe), nullptr);  // an equal object is not the element
        x = l->RemoveReference(l->At(c.value));
      } else {
        VK_INT probe(c.value);
        x = l->Remove(&probe);
      }
      EXPECT_EQ(show(x), c.removed);
      if (x) {
        EXPECT_EQ(x->refCount, 0);
        delete x;
      }
      l->Append(new VK_INT(4));
      EXPECT_EQ(contents(*l), c.after);
      if (k != SLIST) {
        EXPECT_EQ(backwards(*l), c.after);
      }
    }
    auto l = list(k, {1});
    EXPECT_EQ(l->Remove(nullptr), nullptr);
    EXPECT_EQ(l->RemoveReference(nullptr), nullptr);
  }
}

TEST(Lists, AtWarnsBeyondTheEnd) {
  const unsigned short lines[] = {220, 232, 201};
  for (Kind k : kinds) {
    SCOPED_TRACE(kindNames[k]);
    vktest::MessageRecorder rec;
    auto l = list(k, {1, 2, 3});
    EXPECT_EQ(show(l->At(0)), "1");
    EXPECT_EQ(show(l->At(2)), "3");
    EXPECT_TRUE(rec.messages.empty());
    for (unsigned i : {3u, 4u, 0xFFFFFFFFu}) EXPECT_EQ(l->At(i), nullptr) << i;
    ASSERT_EQ(rec.messages.size(), 3u);
    EXPECT_EQ(rec.messages[0].kind, 2);
    EXPECT_EQ(rec.messages[0].text, std::string("File \"") + kindNames[k] + "\" String " + std::to_string(lines[k]) +
                                        "\n" + kindNames[k] + ": Index out of range");
    std::unique_ptr<VK_COLLECTION> empty(make(k));
    EXPECT_EQ(empty->At(0), nullptr);
    EXPECT_EQ(empty->At(5), nullptr);
    EXPECT_EQ(rec.messages.size(), 3u);  // an empty list answers null without a word
  }
}

// An element that cannot copy itself.
class NO_COPY : public VK_INT {
 public:
  NO_COPY() : VK_INT(8) {}
  VK_OBJECT* Duplicate() const override { return nullptr; }
};

TEST(Lists, CopiesDuplicateOrShare) {
  for (Kind k : kinds) {
    SCOPED_TRACE(kindNames[k]);
    std::unique_ptr<VK_COLLECTION> l(make(k));
    VK_STRING* s1 = new VK_STRING("one");
    VK_STRING* s2 = new VK_STRING("two");
    l->Append(s1);
    l->Append(nullptr);  // does not cut the copy short
    l->Append(s2);
    {
      std::unique_ptr<VK_COLLECTION> copy(static_cast<VK_COLLECTION*>(l->Duplicate()));
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->ClassId(), l->ClassId());
      EXPECT_EQ(copy->refCount, 0);
      ASSERT_EQ(copy->Entries(), 3u);
      EXPECT_EQ(copy->At(1), nullptr);
      EXPECT_EQ(copy->IsEqual(l.get()), 1);
      if (k == SLIST) {  // copies of the elements: equal, not identical
        EXPECT_NE(copy->At(0), s1);
        EXPECT_NE(copy->At(2), s2);
        EXPECT_EQ(s1->IsEqual(copy->At(0)), 1);
        EXPECT_EQ(s2->IsEqual(copy->At(2)), 1);
        EXPECT_EQ(s1->refCount, 1);
        EXPECT_EQ(copy->At(0)->refCount, 1);
      } else {  // the very elements, held twice
        EXPECT_EQ(copy->At(0), s1);
        EXPECT_EQ(copy->At(2), s2);
        EXPECT_EQ(s1->refCount, 2);
        EXPECT_EQ(s2->refCount, 2);
      }
    }
    EXPECT_EQ(s1->refCount, 1);  // the copy let go (and destroyed only its own copies)
    EXPECT_EQ(show(l->At(0)), "one");
  }
  // The singly linked list shares what cannot be copied rather than dropping it.
  VK_SLIST l;
  NO_COPY* n = new NO_COPY;
  l.Append(n);
  {
    VK_SLIST copy(l);
    ASSERT_EQ(copy.Entries(), 1u);
    EXPECT_EQ(copy.First(), n);
    EXPECT_EQ(n->refCount, 2);
  }
  EXPECT_EQ(n->refCount, 1);
}

TEST(Lists, EqualityAndOrderPairwise) {
  struct Case {
    const char* a;
    const char* b;
    vk_boolean equal;
    sorted_status order;
  } cases[] = {
      {"1 2 3", "1 2 3", 1, sorted_equal},  {"", "", 1, sorted_equal},
      {"1 2", "1 2 3", 0, sorted_less},      {"1 2 3", "9 9", 0, sorted_greater},
      {"1 5 3", "1 2 9", 0, sorted_greater},  // the first differing pair decides
      {"1 2 9", "1 5 3", 0, sorted_less},
  };
  for (Kind k : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kindNames[k]) + " [" + c.a + "] [" + c.b + "]");
      auto a = list(k, ints(c.a));
      auto b = list(k, ints(c.b));
      EXPECT_EQ(a->IsEqual(b.get()), c.equal);
      EXPECT_EQ(a->CompareTo(b.get()), c.order);
    }
    SCOPED_TRACE(kindNames[k]);
    auto ints3 = list(k, {1, 2, 3});
    // Unrelated pairs: a string against a number decides as unrelated.
    std::unique_ptr<VK_COLLECTION> mixed(make(k));
    mixed->Append(new VK_INT(1));
    mixed->Append(new VK_STRING("x"));
    mixed->Append(new VK_INT(3));
    EXPECT_EQ(ints3->IsEqual(mixed.get()), 0);
    EXPECT_EQ(ints3->CompareTo(mixed.get()), sorted_unrelated);
    // Null elements compare equal to null only.
    std::unique_ptr<VK_COLLECTION> n1(make(k)), n2(make(k));
    for (VK_COLLECTION* n : {n1.get(), n2.get()}) {
      n->Append(new VK_INT(1));
      n->Append(nullptr);
    }
    EXPECT_EQ(n1->IsEqual(n2.get()), 1);
    EXPECT_EQ(n1->CompareTo(n2.get()), sorted_equal);
    auto twoInts = list(k, {1, 2});
    EXPECT_EQ(n1->IsEqual(twoInts.get()), 0);
    EXPECT_EQ(n1->CompareTo(twoInts.get()), sorted_unrelated);
    EXPECT_EQ(twoInts->CompareTo(n1.get()), sorted_unrelated);
    // Another kind of list, or no list at all, is unrelated.
    auto other = list(k == SLIST ? DLIST : SLIST, {1, 2, 3});
    EXPECT_EQ(ints3->IsEqual(other.get()), 0);
    EXPECT_EQ(ints3->CompareTo(other.get()), sorted_unrelated);
    VK_INT one(1);
    EXPECT_EQ(ints3->IsEqual(&one), 0);
    EXPECT_EQ(ints3->CompareTo(nullptr), sorted_unrelated);
  }
}

TEST(Lists, IteratorsCompareByList) {
  for (Kind k : kinds) {
    SCOPED_TRACE(kindNames[k]);
    auto a = list(k, {1, 2});
    auto b = list(k, {1, 2});
    std::unique_ptr<VK_COLLECTION_ITERATOR> i1(a->Iterator()), i2(a->Iterator()), j(b->Iterator());
    (*i1)();
    EXPECT_EQ(i1->IsEqual(i2.get()), 1);  // positions do not matter
    EXPECT_EQ(i1->CompareTo(i2.get()), sorted_equal);
    EXPECT_EQ(i1->IsEqual(j.get()), 0);
    EXPECT_EQ(i1->CompareTo(j.get()), sorted_unrelated);
    EXPECT_EQ(i1->IsEqual(a.get()), 0);
    auto other = list(k == SLIST ? DLIST : SLIST, {1});
    std::unique_ptr<VK_COLLECTION_ITERATOR> o(other->Iterator());
    EXPECT_EQ(i1->IsEqual(o.get()), 0);
    // Copies of an iterator start afresh on the same list.
    for (VK_OBJECT* copy : {i1->Duplicate(), i1->NewSpecies()}) {
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->ClassId(), i1->ClassId());
      EXPECT_EQ(copy->IsEqual(i1.get()), 1);
      EXPECT_EQ(show(static_cast<VK_COLLECTION_ITERATOR*>(copy)->Current()), "1");
      delete copy;
    }
  }
}

vk_boolean answersTwo(const VK_OBJECT*, const void*) { return 2; }
vk_boolean isEven(const VK_OBJECT* x, const void*) {
  return x->IsKindOf(4119) && static_cast<const VK_INT*>(x)->Value() % 2 == 0 ? 1 : 0;
}
VK_OBJECT* evenOnly(VK_OBJECT* x, void*) { return isEven(x, nullptr) ? x : nullptr; }
void digits(VK_OBJECT* x, void* acc) { *static_cast<int*>(acc) = *static_cast<int*>(acc) * 10 + static_cast<VK_INT*>(x)->Value(); }

// The shared algorithms on every kind, the circular one included (its iterator never ends, so
// it walks its nodes itself).
TEST(Lists, SearchCountSelectApplySort) {
  for (Kind k : kinds) {
    SCOPED_TRACE(kindNames[k]);
    std::unique_ptr<VK_COLLECTION> l(make(k));
    VK_INT* x = new VK_INT(4);
    VK_INT* other4 = new VK_INT(4);
    l->Append(x);
    l->Append(new VK_INT(3));
    l->Append(x);
    l->Append(other4);
    l->Append(new VK_INT(1));
    VK_INT four(4), nine(9);
    EXPECT_EQ(l->Find(&four), x);
    EXPECT_EQ(l->Find(&nine), nullptr);
    EXPECT_EQ(l->FindReference(other4), other4);
    EXPECT_EQ(l->FindReference(&four), nullptr);
    EXPECT_EQ(l->Contains(&four), 1);
    EXPECT_EQ(l->Contains(&nine), 0);
    EXPECT_EQ(l->OccurrencesOf(&four), 3u);
    EXPECT_EQ(l->OccurrencesOfReference(x), 2u);
    EXPECT_EQ(l->FindBy(isEven, nullptr), x);
    EXPECT_EQ(l->OccurrencesOfBy(isEven, nullptr), 3u);
    // Only the circular list takes any non-zero answer as true.
    EXPECT_EQ(l->FindBy(answersTwo, nullptr), k == CLIST ? x : nullptr);
    EXPECT_EQ(l->OccurrencesOfBy(answersTwo, nullptr), k == CLIST ? 5u : 0u);

    int acc = 0;
    l->Apply(digits, &acc);
    EXPECT_EQ(acc, 43441);

    std::unique_ptr<VK_COLLECTION> even(l->Select(evenOnly, nullptr));
    ASSERT_NE(even, nullptr);
    EXPECT_EQ(even->ClassId(), l->ClassId());
    EXPECT_EQ(contents(*even), "4 4 4");
    EXPECT_EQ(x->refCount, 4);
    even.reset();
    EXPECT_EQ(x->refCount, 2);

    VK_SLIST into;
    l->AddContainsTo(&into);
    EXPECT_EQ(contents(into), "4 3 4 4 1");
    into.Clear();

    EXPECT_EQ(l->Sort(), 1);
    EXPECT_EQ(contents(*l), "1 3 4 4 4");
    if (k != SLIST) {
      EXPECT_EQ(backwards(*l), "1 3 4 4 4");
    }
    EXPECT_EQ(x->refCount, 2);
    l->Append(new VK_STRING("s"));
    EXPECT_EQ(l->Sort(), 0);  // unrelated elements: unchanged
    EXPECT_EQ(contents(*l), "1 3 4 4 4 s");
    l->Append(nullptr);
    EXPECT_EQ(l->SortedBy([](const VK_OBJECT*, const VK_OBJECT*) { return sorted_equal; }), 0);
    EXPECT_EQ(l->Entries(), 7u);  // a null element cannot be sorted, and nothing was lost
    std::unique_ptr<VK_COLLECTION> empty(make(k));
    EXPECT_EQ(empty->Sort(), 0);
  }
}

TEST(Lists, DestructionSparesSharedElementsAndClearsPastNulls) {
  for (Kind k : kinds) {
    SCOPED_TRACE(kindNames[k]);
    VK_INT* shared = new VK_INT(1);
    std::unique_ptr<VK_COLLECTION> keeper(make(k));
    keeper->Append(shared);
    {
      std::unique_ptr<VK_COLLECTION> l(make(k));
      l->Append(new VK_INT(0));
      l->Append(nullptr);
      l->Append(shared);
      l->Append(new VK_INT(2));
      EXPECT_EQ(shared->refCount, 2);
    }  // the leak checker of the sanitizer build sees the others go
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(keeper->First(), shared);
    VK_INT* three = new VK_INT(3);
    keeper->Append(nullptr);
    keeper->Append(three);
    keeper->Clear();  // a null element does not stop the clearing
    EXPECT_EQ(keeper->Entries(), 0u);
    EXPECT_EQ(shared->refCount, 0);
    EXPECT_EQ(three->refCount, 0);
    delete three;
    keeper->Append(shared);
    keeper->Append(nullptr);
    keeper->Append(new VK_INT(4));
    keeper->ClearAndDestroy();
    EXPECT_EQ(keeper->IsEmpty(), 1);
  }
}

TEST(Lists, PrintedForm) {
  for (Kind k : kinds) {
    SCOPED_TRACE(kindNames[k]);
    std::unique_ptr<VK_COLLECTION> l(make(k));
    l->Append(new VK_STRING("abc"));
    l->Append(new VK_INT(-7));
    std::ostringstream os;
    l->PrintTo(os);
    EXPECT_EQ(os.str(), std::string("Collection ") + kindNames[k] + "::entries = 2 Begin\nabc\n-7\nEnd of Collecion\n");
  }
}

class ListStorage : public ::testing::Test {
 protected:
  vktest::TempDir dir;
};

TEST_F(ListStorage, StoredFormAndLoading) {
  for (Kind k : kinds) {
    SCOPED_TRACE(kindNames[k]);
    std::unique_ptr<VK_COLLECTION> l(make(k));
    l->Append(new VK_STRING("abc"));
    l->Append(new VK_INT(-2));
    {
      VK_STORAGE s("l.dat");
      ASSERT_EQ(l->StoreTo(&s), 1);
    }
    auto bytes = vktest::readFile("l.dat");
    std::string id = k == SLIST ? "07" : k == DLIST ? "08" : "09";
    EXPECT_EQ(vktest::hexOf(bytes), vktest::hexOf(hex(id + " 10 00 00 AA AA 00 00  02 00 00 00"
                                                          "  10 10 00 00 AA AA 00 00 03 00 00 00 61 62 63"
                                                          "  17 10 00 00 AA AA 00 00 FE FF FF FF")));
    EXPECT_EQ(l->BinaryStoreSize(), bytes.size());

    VK_STORAGE in("l.dat");
    unsigned long classId = 0;
    ASSERT_EQ(in.Read(classId), 1);
    std::unique_ptr<VK_OBJECT> back(BuildObject(classId));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->ReadFrom(&in), 1);
    EXPECT_EQ(back->ClassId(), l->ClassId());
    EXPECT_EQ(back->IsEqual(l.get()), 1);
    EXPECT_EQ(static_cast<VK_COLLECTION*>(back.get())->First()->refCount, 1);
    EXPECT_EQ(in.Remaining(), 0u);
  }
}

TEST_F(ListStorage, EmptyListReadsTwelveBytesAndDamageKeepsWhatWasRead) {
  for (Kind k : kinds) {
    SCOPED_TRACE(kindNames[k]);
    std::string id = k == SLIST ? "07" : k == DLIST ? "08" : "09";
    vktest::writeFile("e.dat", hex(id + " 10 00 00 AA AA 00 00 00 00 00 00  17 10 00 00"));
    {
      VK_STORAGE s("e.dat");
      std::unique_ptr<VK_COLLECTION> l(make(k));
      EXPECT_EQ(l->ReadFrom(&s), 1);
      EXPECT_EQ(l->Entries(), 0u);
      EXPECT_EQ(s.CurrentAddr(), 12u);
    }
    // The second element's class is unknown: the first stays.
    vktest::writeFile("d.dat", hex(id + " 10 00 00 AA AA 00 00 02 00 00 00  17 10 00 00 AA AA 00 00 07 00 00 00"
                                        "  AD DE 00 00 AA AA 00 00"));
    vktest::MessageRecorder rec;
    VK_STORAGE s("d.dat");
    std::unique_ptr<VK_COLLECTION> l(make(k));
    EXPECT_EQ(l->ReadFrom(&s), 0);
    EXPECT_EQ(contents(*l), "7");
  }
}

// The editor's loop: a VK_SLIST_ITERATOR on the stack, stepped until it yields null.
TEST(Lists, SinglyLinkedIteratorByValue) {
  VK_SLIST l;
  for (int v = 0; v < 1000; ++v) l.Append(new VK_INT(v));
  VK_SLIST_ITERATOR it(l);
  long sum = 0;
  int n = 0;
  while (VK_OBJECT* x = it()) {
    sum += static_cast<VK_INT*>(x)->Value();
    ++n;
  }
  EXPECT_EQ(n, 1000);
  EXPECT_EQ(sum, 999 * 1000 / 2);
  EXPECT_EQ(it.AtEnd(), 1);
  EXPECT_EQ(it(), nullptr);
  it.Reset();
  EXPECT_EQ(show(it()), "0");
}

}  // namespace
