// The shared algorithms of the collection protocol, on a minimal ordered container.
#include <gtest/gtest.h>

#include <sstream>

#include "VK_FACT.h"
#include "VK_INT.h"
#include "VK_STOR.h"
#include "VK_STR.h"
#include "test_list.h"
#include "vk_test.h"

using vktest::hex;
using vktest::TEST_LIST;

namespace {

// Returns each element's Value() in list order, assuming every element is a VK_INT; the tests
// compare these vectors to check both contents and order.
std::vector<int> values(const TEST_LIST& l) {
  std::vector<int> v;
  for (VK_OBJECT* x : l.items) v.push_back(static_cast<VK_INT*>(x)->Value());
  return v;
}

// An element whose own store always fails.
class UNSTORABLE : public VK_INT {
 public:
  // Because this StoreTo returns 0, a list holding one must report a failed store, which
  // FailingElementFailsTheStore checks.
  vk_boolean StoreTo(VK_STORAGE*) const override { return 0; }
};

// An element that is not equal even to itself.
class NEVER_EQUAL : public VK_OBJECT {
 public:
  // ClearEndsEvenForAnElementUnequalToItself uses this to check that ClearAndDestroy still ends
  // with no entries when an element never matches anything, itself included.
  vk_boolean IsEqual(const VK_OBJECT*) const override { return 0; }
};

// Answers 2, which is nonzero but not 1; the searching test expects FindBy and OccurrencesOfBy to
// treat it as false.
vk_boolean answersTwo(const VK_OBJECT*, const void*) { return 2; }
// 4119 is the VK_INT class id, as the factory test's table shows; checking the kind before the
// cast makes a VK_STRING element give 0 instead of being read as an integer.
vk_boolean isEvenInt(const VK_OBJECT* x, const void*) {
  return x->IsKindOf(4119) && static_cast<const VK_INT*>(x)->Value() % 2 == 0 ? 1 : 0;
}
// A Select callback: returning the element keeps it, and returning null drops it.
VK_OBJECT* evenOnly(VK_OBJECT* x, void*) { return isEvenInt(x, nullptr) ? x : nullptr; }
// Shifts the running total one decimal place and adds the value, so single-digit values spell the
// visiting order: 4, 5, 4, 4 gives 4, 45, 454, 4544.
void sumInts(VK_OBJECT* x, void* sum) { *static_cast<int*>(sum) = *static_cast<int*>(sum) * 10 + static_cast<VK_INT*>(x)->Value(); }

// refCount counts the lists that hold an element; shared is held by both lists and own only by
// first, so first's destructor drops shared to 1 and leaves it in second.
TEST(Collection, HoldersAreCountedAndOnlyUnheldElementsDie) {
  VK_INT* shared = new VK_INT(1);
  VK_INT* own = new VK_INT(2);
  TEST_LIST second;
  second.Append(shared);
  {
    TEST_LIST first;
    first.Append(shared);
    first.Append(own);
    EXPECT_EQ(shared->refCount, 2);
    EXPECT_EQ(own->refCount, 1);
    EXPECT_EQ(first.Remove(own), own);  // handed back, not deleted
    EXPECT_EQ(own->refCount, 0);
    // Appending own again gives it a count of 1, so the end of first's scope is what destroys it.
    first.Append(own);
  }  // destroys own, keeps shared
  EXPECT_EQ(shared->refCount, 1);
  EXPECT_EQ(second.First(), shared);

  VK_INT* kept = new VK_INT(3);
  second.Append(kept);
  second.Clear();  // no deletion
  EXPECT_EQ(second.Entries(), 0u);
  EXPECT_EQ(kept->refCount, 0);
  EXPECT_EQ(shared->refCount, 0);
  // Clear left kept and shared with a count of zero, so the test frees them itself; SmartDestroy
  // is expected to return 1 for each.
  EXPECT_EQ(SmartDestroy(kept), 1);
  EXPECT_EQ(SmartDestroy(shared), 1);
}

// Find, Contains and OccurrencesOf match by IsEqual, and the Reference variants match by pointer;
// the list holds x twice plus a distinct but equal otherFour, so 4 matches three entries by value.
TEST(Collection, SearchingAndCounting) {
  TEST_LIST l;
  VK_INT* x = new VK_INT(4);
  VK_INT* five = new VK_INT(5);
  VK_INT* otherFour = new VK_INT(4);
  l.Append(x);
  l.Append(five);
  l.Append(x);
  l.Append(otherFour);
  // probe is never added, so FindReference misses it even though Find returns the first equal
  // entry, x.
  VK_INT probe(4);
  EXPECT_EQ(l.Find(&probe), x);
  EXPECT_EQ(l.FindReference(&probe), nullptr);
  EXPECT_EQ(l.FindReference(otherFour), otherFour);
  EXPECT_EQ(l.Contains(&probe), 1);
  EXPECT_EQ(l.OccurrencesOf(&probe), 3u);
  EXPECT_EQ(l.OccurrencesOfReference(x), 2u);  // first and third
  EXPECT_EQ(l.OccurrencesOfBy(isEvenInt, nullptr), 3u);
  EXPECT_EQ(l.FindBy(isEvenInt, nullptr), x);
  // Only an answer of exactly 1 counts as true.
  EXPECT_EQ(l.FindBy(answersTwo, nullptr), nullptr);
  EXPECT_EQ(l.OccurrencesOfBy(answersTwo, nullptr), 0u);
  VK_STRING text("4");
  // A VK_STRING "4" is not equal to the integer 4, and a null probe finds nothing.
  EXPECT_EQ(l.Find(&text), nullptr);
  EXPECT_EQ(l.Find(nullptr), nullptr);

  int digits = 0;
  l.Apply(sumInts, &digits);
  EXPECT_EQ(digits, 4544);  // iteration order

  TEST_LIST copy;
  l.AddContainsTo(&copy);
  EXPECT_EQ(values(copy), (std::vector<int>{4, 5, 4, 4}));
  // x appears twice in l and AddContainsTo adds both occurrences to copy, so its count is 2 + 2.
  EXPECT_EQ(x->refCount, 4);
  // Clear drops copy's holds without deleting anything, so l's destructor frees each element only
  // once.
  copy.Clear();
}

// Select builds a container of l's class holding the elements evenOnly kept; these are shared with
// l, so the element with value 2 has a count of 2 and the one with value 1 has 1 until r is
// deleted.
TEST(Collection, SelectFillsANewContainerOfTheSameClass) {
  TEST_LIST l;
  for (int v : {1, 2, 3, 4}) l.Append(new VK_INT(v));
  VK_COLLECTION* r = l.Select(evenOnly, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ClassId(), vktest::TEST_LIST_ID);
  EXPECT_EQ(values(*static_cast<TEST_LIST*>(r)), (std::vector<int>{2, 4}));
  EXPECT_EQ(values(l), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(l.items[1]->refCount, 2);
  EXPECT_EQ(l.items[0]->refCount, 1);
  delete r;
  EXPECT_EQ(l.items[1]->refCount, 1);
}

// Sort returns 1 and reorders in place without changing counts; an int beside a string makes it
// return 0 and keeps the order; an empty list, and SortedBy with a null comparer, also return 0.
TEST(Collection, SortOrdersOrRefusesUnrelatedElements) {
  TEST_LIST l;
  for (int v : {3, 1, 2}) l.Append(new VK_INT(v));
  EXPECT_EQ(l.Sort(), 1);
  EXPECT_EQ(values(l), (std::vector<int>{1, 2, 3}));
  for (VK_OBJECT* x : l.items) EXPECT_EQ(x->refCount, 1);

  TEST_LIST mixed;
  VK_INT* i = new VK_INT(1);
  VK_STRING* s = new VK_STRING("a");
  mixed.Append(i);
  mixed.Append(s);
  EXPECT_EQ(mixed.Sort(), 0);
  ASSERT_EQ(mixed.Entries(), 2u);
  EXPECT_EQ(mixed.items[0], i);
  EXPECT_EQ(mixed.items[1], s);

  TEST_LIST empty;
  EXPECT_EQ(empty.Sort(), 0);
  EXPECT_EQ(l.SortedBy(nullptr), 0);
}

TEST(Collection, ClearEndsEvenForAnElementUnequalToItself) {
  TEST_LIST l;
  l.Append(new NEVER_EQUAL);
  l.Append(new VK_INT(1));
  l.ClearAndDestroy();
  EXPECT_EQ(l.Entries(), 0u);
}

// The expected text is a header with the class name and entry count, one line per element, then a
// closing line.
TEST(Collection, PrintsItsEntries) {
  TEST_LIST l;
  l.Append(new VK_STRING("abc"));
  l.Append(new VK_INT(-7));
  std::ostringstream os;
  l.PrintTo(os);
  EXPECT_EQ(os.str(), "Collection TEST_LIST::entries = 2 Begin\nabc\n-7\nEnd of Collecion\n");

  // Numbers are printed in decimal whatever the stream's mode, which is left as it was.
  for (int i = 0; i < 10; ++i) l.Append(new VK_INT(i));
  // In hexadecimal, the count 12 would print as "c" and -7 would print differently, so the
  // searched substrings prove decimal output.
  std::ostringstream hex;
  hex << std::hex;
  l.PrintTo(hex);
  EXPECT_NE(hex.str().find("entries = 12 Begin\nabc\n-7\n0\n"), std::string::npos) << hex.str();
  EXPECT_NE(hex.str().find("\n9\nEnd of Collecion\n"), std::string::npos) << hex.str();
  // The hex flag is still set after PrintTo, so it restores the mode it found.
  EXPECT_TRUE(hex.flags() & std::ios::hex);
}

// IsEqual and CompareTo compare only entry counts: lists of 1 and 2 are equal despite their
// different values, and adding 3 makes a one-to-two comparison; a non-collection is unequal and
// unrelated.
TEST(Collection, EqualityAndOrderByEntries) {
  TEST_LIST a, b;
  a.Append(new VK_INT(1));
  b.Append(new VK_INT(2));
  EXPECT_EQ(a.IsEqual(&b), 1);
  EXPECT_EQ(a.CompareTo(&b), sorted_equal);
  b.Append(new VK_INT(3));
  EXPECT_EQ(a.IsEqual(&b), 0);
  EXPECT_EQ(a.CompareTo(&b), sorted_less);
  EXPECT_EQ(b.CompareTo(&a), sorted_greater);
  VK_INT i(1);
  EXPECT_EQ(a.IsEqual(&i), 0);
  EXPECT_EQ(a.CompareTo(&i), sorted_unrelated);
  EXPECT_EQ(a.IsKindOf(4097), 1);
}

// SetUp calls vktest::registerTestList before each test, and TempDir holds the files these tests
// write and read.
class CollectionStorage : public ::testing::Test {
 protected:
  void SetUp() override { vktest::registerTestList(); }
  vktest::TempDir dir;
};

// The exact bytes StoreTo must write for the list of "abc" and -2 in
// StoredFormAndLoadingByClassId.
const char* storedPair =
    "01 7F 00 00 AA AA 00 00  02 00 00 00"
    "  10 10 00 00 AA AA 00 00 03 00 00 00 61 62 63"
    "  17 10 00 00 AA AA 00 00 FE FF FF FF";

TEST_F(CollectionStorage, StoredFormAndLoadingByClassId) {
  TEST_LIST l;
  l.Append(new VK_STRING("abc"));
  l.Append(new VK_INT(-2));
  {
    VK_STORAGE s("c.dat");
    EXPECT_EQ(l.StoreTo(&s), 1);
  }
  auto bytes = vktest::readFile("c.dat");
  EXPECT_EQ(vktest::hexOf(bytes), vktest::hexOf(hex(storedPair)));
  // BinaryStoreSize must predict exactly the number of bytes written.
  EXPECT_EQ(l.BinaryStoreSize(), bytes.size());

  VK_STORAGE s("c.dat");
  TEST_LIST back;
  // ReadFrom appends, so the result is 9 followed by the loaded string (class 4112) and the loaded
  // integer, each held once.
  back.Append(new VK_INT(9));  // loading adds to what is there
  ASSERT_EQ(back.ReadFrom(&s), 1);
  ASSERT_EQ(back.Entries(), 3u);
  EXPECT_EQ(back.items[1]->ClassId(), 4112u);
  EXPECT_EQ(back.items[1]->IsEqual(l.items[0]), 1);
  EXPECT_EQ(back.items[2]->IsEqual(l.items[1]), 1);
  EXPECT_EQ(back.items[2]->refCount, 1);
}

TEST_F(CollectionStorage, EmptyListReadsTwelveBytes) {
  vktest::writeFile("e.dat", hex("01 7F 00 00 AA AA 00 00 00 00 00 00  17 10 00 00"));
  VK_STORAGE s("e.dat");
  TEST_LIST l;
  EXPECT_EQ(l.ReadFrom(&s), 1);
  EXPECT_EQ(l.Entries(), 0u);
  // Reading stops after the list's own 12 bytes, leaving the four bytes after them unread.
  EXPECT_EQ(s.CurrentAddr(), 12u);
}

// In every case ReadFrom returns 0, keeps the elements read before the fault, records the expected
// number of messages, and leaves the load depth back at 0.
TEST_F(CollectionStorage, DamagedFilesFailCleanly) {
  struct Case {
    const char* what;
    const char* bytes;
    size_t entriesAfter;
    size_t warnings;
  } cases[] = {
      {"unknown class of the second element",
       "01 7F 00 00 AA AA 00 00 02 00 00 00  17 10 00 00 AA AA 00 00 07 00 00 00  AD DE 00 00 AA AA 00 00", 1, 0},
      {"element id cut short", "01 7F 00 00 AA AA 00 00 02 00 00 00  17 10 00 00 AA AA 00 00 07 00 00 00  17 10", 1,
       1},
      {"count far beyond the file", "01 7F 00 00 AA AA 00 00 FF FF FF FF", 0, 1},
      {"element that fails to read", "01 7F 00 00 AA AA 00 00 01 00 00 00  10 10 00 00 AA AA 00 00 FF FF FF FF 61",
       0, 0},
      {"count cut short", "01 7F 00 00 AA AA 00 00 01 00", 0, 0},
      {"foreign header", "10 10 00 00 AA AA 00 00 00 00 00 00", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vktest::writeFile("d.dat", hex(c.bytes));
    vktest::MessageRecorder rec;
    VK_STORAGE s("d.dat");
    TEST_LIST l;
    EXPECT_EQ(l.ReadFrom(&s), 0);
    EXPECT_EQ(l.Entries(), c.entriesAfter);
    EXPECT_EQ(rec.messages.size(), c.warnings);
    EXPECT_EQ(VK_LOAD_DEPTH::Current(), 0u);
  }
}

// The first element loads and the second is missing: exactly one message of kind 2 that names the
// file, and the element already read stays in the list.
TEST_F(CollectionStorage, MissingElementIsReportedWithTheFileName) {
  vktest::writeFile("w.dat", hex("01 7F 00 00 AA AA 00 00 02 00 00 00  17 10 00 00 AA AA 00 00 07 00 00 00"));
  vktest::MessageRecorder rec;
  VK_STORAGE s("w.dat");
  TEST_LIST l;
  EXPECT_EQ(l.ReadFrom(&s), 0);
  ASSERT_EQ(rec.messages.size(), 1u);
  EXPECT_EQ(rec.messages[0].kind, 2);
  EXPECT_EQ(rec.messages[0].text,
            "File \"VK_OBJ\" String 246\n" + vktest::cp866("Чтение колекци из файла w.dat невозможна"));
  ASSERT_EQ(l.Entries(), 1u);
  EXPECT_EQ(static_cast<VK_INT*>(l.items[0])->Value(), 7);
}

// Lists nested n deep: each holds the next, the innermost is empty.
std::vector<uint8_t> nested(int n) {
  std::vector<uint8_t> b;
  for (int i = 0; i < n; ++i) {
    // Each level is written directly before the next, so the next level is read as that level's
    // one element.
    auto level = hex(i + 1 < n ? "01 7F 00 00 AA AA 00 00 01 00 00 00" : "01 7F 00 00 AA AA 00 00 00 00 00 00");
    b.insert(b.end(), level.begin(), level.end());
  }
  return b;
}

// 100 levels load, and following the first element counts 100 lists; a nesting of exactly Limit
// still loads, while Limit + 1 and 10000 fail, and each run resets the depth to 0.
TEST_F(CollectionStorage, NestingIsBounded) {
  vktest::writeFile("n.dat", nested(100));
  {
    VK_STORAGE s("n.dat");
    TEST_LIST l;
    EXPECT_EQ(l.ReadFrom(&s), 1);
    int depth = 1;
    for (TEST_LIST* p = &l; p->Entries() == 1; p = static_cast<TEST_LIST*>(p->items[0])) ++depth;
    EXPECT_EQ(depth, 100);
  }
  const int limit = static_cast<int>(VK_LOAD_DEPTH::Limit);
  for (int n : {limit, limit + 1, 10000}) {
    SCOPED_TRACE(n);
    vktest::writeFile("n.dat", nested(n));
    VK_STORAGE s("n.dat");
    TEST_LIST l;
    EXPECT_EQ(l.ReadFrom(&s), n <= limit ? 1 : 0);
    EXPECT_EQ(VK_LOAD_DEPTH::Current(), 0u);
  }
}

TEST_F(CollectionStorage, FailingElementFailsTheStore) {
  TEST_LIST l;
  l.Append(new VK_INT(1));
  l.Append(new UNSTORABLE);
  VK_STORAGE s("f.dat");
  // One failing element makes the whole list's store return 0.
  EXPECT_EQ(l.StoreTo(&s), 0);
}

}  // namespace
