/*
 * Tests how an event shares its data object through reference counts. Constructing, SetData,
 * Clear, copying and reading each take or release references, and a TRACKED integer reports when
 * its last holder lets it go. The storage tests compare stored bytes with exact expected forms and
 * load them back through the class-id factory of frcl_test.h. Further cases check how unknown
 * classes, truncated input, a foreign header and 500-deep nesting are handled.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "VK_EVENT.h"
#include "VK_FRCL.h"
#include "VK_HASH.h"
#include "VK_INT.h"
#include "VK_STR.h"
#include "frcl_test.h"

namespace {

using frcltest::load;
using frcltest::stored;
using vktest::hex;
using vktest::hexOf;

// An integer that tells when it is deleted.
class TRACKED : public VK_INT {
 public:
  // Clears the flag on construction so the same flag can watch several objects in turn; the flag
  // must outlive the object.
  TRACKED(int v, bool* gone) : VK_INT(v), gone_(gone) { *gone_ = false; }
  ~TRACKED() override { *gone_ = true; }

 private:
  bool* gone_;
};

TEST(Event, HoldsItsDataLikeACollection) {
  bool gone;
  VK_HASH_TABLE list;
  TRACKED* shared = new TRACKED(3, &gone);
  list.Insert(shared);
  {
    // The event takes its own reference on top of the list's, 2 in all, and gives it back when it
    // goes out of scope.
    VK_EVENT e(1, shared);
    EXPECT_EQ(e.data, shared);
    EXPECT_EQ(shared->refCount, 2);
  }
  EXPECT_FALSE(gone);  // the list still holds it
  EXPECT_EQ(shared->refCount, 1);

  bool freshGone;
  { VK_EVENT e(2, new TRACKED(4, &freshGone)); }
  EXPECT_TRUE(freshGone);

  // The cast selects the constructor taking a data pointer; with no data, DataID answers 0 and
  // DataClassName null.
  VK_EVENT empty(5, static_cast<VK_OBJECT*>(nullptr));
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.DataID(), 0u);
  EXPECT_EQ(empty.DataClassName(), nullptr);
  EXPECT_EQ(empty.sender, nullptr);
}

TEST(Event, SetDataAndClearLetTheOldDataGo) {
  bool firstGone, secondGone;
  VK_EVENT e(9, new TRACKED(1, &firstGone));
  TRACKED* second = new TRACKED(2, &secondGone);
  // The pointer form of SetData returns the event itself, while the reference form used below
  // returns the new copy.
  EXPECT_EQ(e.SetData(second), &e);
  EXPECT_TRUE(firstGone);
  EXPECT_EQ(second->refCount, 1);

  // The object already held, given again, must not be let go (and destroyed) first.
  e.SetData(second);
  EXPECT_FALSE(secondGone);
  EXPECT_EQ(second->refCount, 1);

  // A copy of the event's own data: copied before the original goes.
  VK_OBJECT* copy = e.SetData(*second);
  EXPECT_TRUE(secondGone);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(e.data, copy);
  EXPECT_EQ(static_cast<VK_INT*>(copy)->Value(), 2);
  EXPECT_EQ(copy->refCount, 1);

  e.Clear();
  EXPECT_EQ(e.id, 0);
  EXPECT_EQ(e.data, nullptr);

  // The temporary VK_STRING is copied into the event, so the data outlives the full expression.
  VK_EVENT byValue(3, VK_STRING("abc"));
  ASSERT_NE(byValue.data, nullptr);
  EXPECT_STREQ(byValue.DataClassName(), "VK_STRING::");
  EXPECT_EQ(byValue.DataID(), 4112u);
}

TEST(Event, CopiesDuplicateTheData) {
  VK_EVENT a(6, new VK_INT(11));
  // A nonzero refCount and a sender on the source show that neither is copied: the copy starts at
  // 0 with no sender.
  a.refCount = 3;
  VK_FROZEN_CALL someone;
  a.sender = &someone;  // copies are not sent
  VK_EVENT b(a);
  EXPECT_EQ(b.id, 6);
  ASSERT_NE(b.data, nullptr);
  // The copy holds its own equal data object, not a second reference to a's.
  EXPECT_NE(b.data, a.data);
  EXPECT_EQ(b.data->IsEqual(a.data), 1);
  EXPECT_EQ(b.data->refCount, 1);
  EXPECT_EQ(b.refCount, 0);
  EXPECT_EQ(b.sender, nullptr);
  // Back to 0 before a is used further and destroyed at the end of the test.
  a.refCount = 0;

  VK_OBJECT* d = a.Duplicate();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->ClassId(), 4865u);
  EXPECT_NE(static_cast<VK_EVENT*>(d)->data, a.data);
  delete d;

  // NewSpecies yields an event of the same class with no id and no data, unlike Duplicate.
  VK_OBJECT* n = a.NewSpecies();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(static_cast<VK_EVENT*>(n)->id, 0);
  EXPECT_EQ(static_cast<VK_EVENT*>(n)->data, nullptr);
  delete n;

  VK_EVENT c(1);
  c = a;
  EXPECT_EQ(c.id, 6);
  ASSERT_NE(c.data, nullptr);
  EXPECT_NE(c.data, a.data);
  // Assigning an event without data releases the data copied in by the previous assignment.
  c = VK_EVENT(2);
  EXPECT_EQ(c.data, nullptr);
}

TEST(Event, IdentityAndFactory) {
  VK_EVENT e;
  EXPECT_STREQ(e.ClassName(), "VK_EVENT::");
  EXPECT_EQ(e.ClassId(), 4865u);
  EXPECT_EQ(e.IsKindOf(4096), 1);
  EXPECT_EQ(e.IsKindOf(4864), 0);
  // The factory also builds by class name, giving the same class id as construction.
  VK_OBJECT* built = BuildObject("VK_EVENT::");
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->ClassId(), 4865u);
  delete built;
}

class EventStorage : public ::testing::Test {
 protected:
  // Alive for each test's duration; the relative file names used by the helpers are meant to land
  // inside it, as the helper header says.
  vktest::TempDir dir;
};

TEST_F(EventStorage, StoredFormsAreByteExact) {
  struct Case {
    const char* what;
    VK_EVENT event;
    const char* bytes;
  } cases[] = {
      {"no data", VK_EVENT(5), "01 13 00 00 AA AA 00 00  05 00  00 00 00 00"},
      {"VK_INT 7", VK_EVENT(0x102, new VK_INT(7)), "01 13 00 00 AA AA 00 00  02 01  17 10 00 00 AA AA 00 00 07 00 00 00"},
      {"nested event",
       VK_EVENT(1, new VK_EVENT(2)),
       "01 13 00 00 AA AA 00 00  01 00  01 13 00 00 AA AA 00 00 02 00 00 00 00 00"},
  };
  // These sizes equal the byte counts of the first two expected strings, and stored() also checks
  // each size against the bytes actually written.
  EXPECT_EQ(cases[0].event.BinaryStoreSize(), 14u);
  EXPECT_EQ(cases[1].event.BinaryStoreSize(), 22u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hexOf(stored(c.event)), hexOf(hex(c.bytes)));
  }
}

TEST_F(EventStorage, LoadsBackThroughTheFactory) {
  frcltest::Loaded r = load(stored(VK_EVENT(0x102, new VK_INT(7))));
  ASSERT_NE(r.object, nullptr);
  EXPECT_EQ(r.result, 1);
  // No bytes left over: ReadFrom consumed exactly the stored form.
  EXPECT_EQ(r.left, 0u);
  VK_EVENT* e = static_cast<VK_EVENT*>(r.object);
  EXPECT_EQ(e->id, 0x102);
  ASSERT_NE(e->data, nullptr);
  EXPECT_EQ(static_cast<VK_INT*>(e->data)->Value(), 7);
  EXPECT_EQ(e->data->refCount, 1);
  EXPECT_EQ(e->DataID(), 4119u);
  EXPECT_STREQ(e->DataClassName(), "VK_INT::");

  // Reading into an event that holds data lets that data go first.
  bool gone;
  // Replaces the loaded VK_INT, which is destroyed here, so that the re-read starts from tracked
  // data.
  e->SetData(new TRACKED(1, &gone));
  vktest::writeFile("again.dat", hex("01 13 00 00 AA AA 00 00  09 00  00 00 00 00"));
  VK_STORAGE s("again.dat");
  // The file holds an event without data, in the form of the no-data case above; reading it must
  // release the tracked object.
  EXPECT_EQ(e->ReadFrom(&s), 1);
  EXPECT_TRUE(gone);
  EXPECT_EQ(e->id, 9);
  EXPECT_EQ(e->data, nullptr);
  delete e;

  // Three levels, a string inside an event inside an event; deleting outer releases the whole
  // chain.
  r = load(stored(VK_EVENT(1, new VK_EVENT(2, new VK_STRING("x")))));
  ASSERT_NE(r.object, nullptr);
  EXPECT_EQ(r.result, 1);
  VK_EVENT* outer = static_cast<VK_EVENT*>(r.object);
  ASSERT_EQ(outer->DataID(), 4865u);
  VK_EVENT* inner = static_cast<VK_EVENT*>(outer->data);
  EXPECT_EQ(inner->id, 2);
  ASSERT_EQ(inner->DataID(), 4112u);
  EXPECT_STREQ(static_cast<VK_STRING*>(inner->data)->Data(), "x");
  delete outer;
}

TEST_F(EventStorage, UnknownDataAndDamage) {
  // Records the messages produced by the damaged inputs, for the rest of the test.
  vktest::MessageRecorder quiet;
  struct Case {
    const char* what;
    const char* bytes;
    vk_boolean result;
    unsigned short id;
    long left;  // -1: not checked
  } cases[] = {
      // An unknown class leaves the event without data; its bytes stay unread.
      {"unknown class", "01 13 00 00 AA AA 00 00  03 00  EF BE 00 00 AA AA 00 00 01", 1, 3, 5},
      {"no id", "01 13 00 00 AA AA 00 00  03", 0, 0, -1},
      {"no class id", "01 13 00 00 AA AA 00 00  03 00 00 00", 0, 3, -1},
      {"truncated data", "01 13 00 00 AA AA 00 00  03 00  17 10 00 00 AA AA 00 00 07", 0, 3, -1},
      {"foreign header", "01 13 00 00 17 10 00 00 03 00", 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frcltest::Loaded r = load(hex(c.bytes));
    // Even damaged input yields a built object, because the factory needs only the class id; the
    // result tells whether reading succeeded.
    ASSERT_NE(r.object, nullptr);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(static_cast<VK_EVENT*>(r.object)->id, c.id);
    if (c.left >= 0) {
      EXPECT_EQ(r.left, static_cast<unsigned long>(c.left));
    }
    // Only successful reads, such as the unknown class, must leave the event without data.
    if (c.result) {
      EXPECT_EQ(static_cast<VK_EVENT*>(r.object)->data, nullptr);
    }
    delete r.object;
  }
}

// Events nested inside events end at the loader's depth limit instead of exhausting the stack.
TEST_F(EventStorage, DeepNestingFails) {
  std::vector<uint8_t> bytes;
  // Each repeat adds one more level of nesting, 500 in all, and four zero bytes follow; the load
  // must fail with result 0 and still give a deletable object.
  for (int i = 0; i < 500; ++i) {
    std::vector<uint8_t> level = hex("01 13 00 00 AA AA 00 00 01 00");
    bytes.insert(bytes.end(), level.begin(), level.end());
  }
  std::vector<uint8_t> end = hex("00 00 00 00");
  bytes.insert(bytes.end(), end.begin(), end.end());
  frcltest::Loaded r = load(bytes);
  ASSERT_NE(r.object, nullptr);
  EXPECT_EQ(r.result, 0);
  delete r.object;
}

}  // namespace
