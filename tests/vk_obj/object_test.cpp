#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "VK_CLIST.h"
#include "VK_DLIST.h"
#include "VK_FACT.h"
#include "VK_HASH.h"
#include "VK_INT.h"
#include "VK_OBJ.h"
#include "VK_SLIST.h"
#include "VK_SMGR.h"
#include "VK_STOR.h"
#include "VK_STR.h"
#include "VK_VECT.h"
#include "vk_test.h"

using vktest::hex;

namespace {

// A class of its own identity, the way every derived class declares it.
class DERIVED : public VK_OBJECT {
 public:
  const char* ClassName() const override { return "DERIVED::"; }
  unsigned long ClassId() const override { return 9999; }
  const unsigned long* IdArray() const override {
    static const unsigned long ids[] = {4096, 9999, 0};
    return ids;
  }
};

TEST(Object, IdentityOfTheRoot) {
  VK_OBJECT o;
  EXPECT_STREQ(o.ClassName(), "VK_OBJECT::");
  EXPECT_EQ(o.ClassId(), 4096u);
  EXPECT_EQ(o.IdArray()[0], 4096u);
  EXPECT_EQ(o.IdArray()[1], 0u);
  EXPECT_EQ(o.refCount, 0);
  EXPECT_EQ(o.NewSpecies(), nullptr);
  EXPECT_EQ(o.Duplicate(), nullptr);
  EXPECT_EQ(o.BinaryStoreSize(), 8u);
  EXPECT_EQ(BIT_IN_BYTE, 8);
  EXPECT_EQ(BYTE_IN_WORD, 2);
}

// The library's id table: every class answers its id, its name and its id list, written here
// as plain numbers so that a mistyped named id shows.
TEST(Object, IdentityOfEveryLibraryClass) {
  VK_SLIST sl;
  VK_DLIST dl;
  VK_CLIST cl;
  VK_HASH_TABLE ht;
  VK_VECTOR v(4);
  std::unique_ptr<VK_COLLECTION_ITERATOR> slIt(sl.Iterator()), dlIt(dl.Iterator()), clIt(cl.Iterator()),
      htIt(ht.Iterator()), vIt(v.Iterator());
  VK_STRING str;
  VK_INT i;
  VK_STORAGE st;
  VK_STORAGE_MANAGER sm;
  struct Case {
    const VK_OBJECT* o;
    const char* name;
    std::vector<unsigned long> ids;  // own id last
  } cases[] = {
      {&ht, "VK_HASH_TABLE::", {4096, 4097, 4100}},
      {htIt.get(), "VK_HASH_TABLE_ITERATOR", {4096, 4098, 4099}},
      {&sl, "VK_SLIST::", {4096, 4097, 4103}},
      {&dl, "VK_DLIST::", {4096, 4097, 4104}},
      {&cl, "VK_CLIST::", {4096, 4097, 4105}},
      {slIt.get(), "VK_SLIST_ITERATOR::", {4096, 4098, 4106}},
      {dlIt.get(), "VK_DLIST_ITERATOR::", {4096, 4098, 4107}},
      {clIt.get(), "VK_CLIST_ITERATOR::", {4096, 4098, 4108}},
      {&str, "VK_STRING::", {4096, 4112}},
      {VkGlobalFactory(), "VK_FACTORY::", {4096, 4097, 4100, 4115}},
      {&st, "VK_STORAGE::", {4096, 4116}},
      {&sm, "VK_STORAGE_MANAGER::", {4096, 4116, 4117}},
      {&i, "VK_INT::", {4096, 4119}},
      {&v, "VK_VECTOR::", {4096, 4097, 4125}},
      {vIt.get(), "VK_VECTOR_ITERATOR::", {4096, 4098, 4126}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.o->ClassName(), c.name);
    EXPECT_EQ(c.o->ClassId(), c.ids.back());
    std::vector<unsigned long> listed;
    for (const unsigned long* p = c.o->IdArray(); *p; ++p) listed.push_back(*p);
    EXPECT_EQ(listed, c.ids);
    EXPECT_EQ(c.o->IsKindOf(c.ids.back()), 1);
  }
}

TEST(Object, IsKindOf) {
  VK_OBJECT o;
  DERIVED d;
  EXPECT_EQ(o.IsKindOf(4096), 1);
  EXPECT_EQ(d.IsKindOf(4096), 1);
  EXPECT_EQ(d.IsKindOf(9999), 1);
  EXPECT_EQ(o.IsKindOf(9999), 0);
  EXPECT_EQ(o.IsKindOf(0), 0);
  EXPECT_EQ(d.IsKindOf(0), 0);
  EXPECT_EQ(d.IsKindOf(o), 1);  // derived is a kind of the root
  EXPECT_EQ(o.IsKindOf(d), 0);
}

TEST(Object, EqualityIsIdentityAndOrderIsAddressOrder) {
  VK_OBJECT a, b;
  DERIVED d;
  EXPECT_EQ(a.IsEqual(&a), 1);
  EXPECT_EQ(a.IsEqual(&b), 0);
  EXPECT_EQ(a.IsEqual(nullptr), 0);
  EXPECT_EQ(a.CompareTo(&a), sorted_equal);
  sorted_status ab = a.CompareTo(&b), ba = b.CompareTo(&a);
  EXPECT_EQ(ab, &a < &b ? sorted_less : sorted_greater);
  EXPECT_EQ(ba, &b < &a ? sorted_less : sorted_greater);
  // A derived object is of the root's class; the root is not of the derived class.
  EXPECT_NE(a.CompareTo(&d), sorted_unrelated);
  EXPECT_EQ(d.CompareTo(&a), sorted_unrelated);
  EXPECT_EQ(a.Hash(), static_cast<unsigned>(reinterpret_cast<uintptr_t>(&a)));
}

TEST(Object, CopyIsHeldByNobody) {
  VK_OBJECT a;
  a.refCount = 3;
  VK_OBJECT b(a);
  EXPECT_EQ(b.refCount, 0);
}

TEST(Object, SmartDestroy) {
  EXPECT_EQ(SmartDestroy(nullptr), 0);
  VK_OBJECT* o = new VK_OBJECT;
  VkHold(o);
  EXPECT_EQ(SmartDestroy(o), 0);  // still held: intact
  EXPECT_EQ(o->ClassId(), 4096u);
  VkRelease(o);
  VkRelease(o);  // never below 0
  EXPECT_EQ(o->refCount, 0);
  EXPECT_EQ(SmartDestroy(o), 1);
}

TEST(Object, PrintTo) {
  VK_OBJECT o;
  std::ostringstream s;
  o.PrintTo(s);
  EXPECT_EQ(s.str(), vktest::cp866(" Пустой объект "));
}

TEST(Object, StoredHeaderIsByteExact) {
  vktest::TempDir dir;
  {
    VK_STORAGE s("o.dat");
    VK_OBJECT o;
    ASSERT_EQ(o.StoreTo(&s), 1);
  }
  EXPECT_EQ(vktest::readFile("o.dat"), hex("00 10 00 00 AA AA 00 00"));
}

// ReadFrom accepts a header whose id was consumed already, or a whole header.
TEST(Object, ReadFromHeaderForms) {
  vktest::TempDir dir;
  struct Case {
    const char* bytes;
    unsigned long offset;
    vk_boolean ok;
    unsigned long after;
    size_t warnings;
  } cases[] = {
      {"00 10 00 00 AA AA 00 00", 4, 1, 8, 0},  // behind the id: reads the marker only
      {"00 10 00 00 AA AA 00 00", 0, 1, 8, 0},  // full header
      {"00 10 00 00 12 34 00 00", 0, 1, 8, 0},  // the marker after a matching id is not checked
      {"0F 27 00 00 AA AA 00 00", 0, 0, 4, 1},  // foreign class id: warning, behind the value
      {"00 10", 0, 0, 2, 0},                    // truncated: false, silent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    vktest::writeFile("h.dat", hex(c.bytes));
    vktest::MessageRecorder rec;
    VK_STORAGE s("h.dat");
    ASSERT_EQ(s.SeekTo(c.offset), 1);
    VK_OBJECT o;
    EXPECT_EQ(o.ReadFrom(&s), c.ok);
    if (c.ok || c.warnings) {
      EXPECT_EQ(s.CurrentAddr(), c.after);
    }
    ASSERT_EQ(rec.messages.size(), c.warnings);
    if (c.warnings) {
      EXPECT_EQ(rec.messages[0].kind, VK_MSG_WARNING);
      EXPECT_EQ(rec.messages[0].text,
                "File \"VK_OBJ\" String 113\n" +
                    vktest::cp866("Чтение pесуpса из файла h.dat в объект типа VK_OBJECT:: невозможно"));
    }
  }
}

}  // namespace
