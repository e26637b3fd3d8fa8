// The class factory: registration at library load, building by id and by name, duplicate
// registrations, removal, growth, and the build restrictions that loaders install.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "VK_FACT.h"
#include "VK_INT.h"
#include "VK_STOR.h"
#include "VK_STR.h"
#include "vk_test.h"

using vktest::hex;

namespace {

// makeInt and makeString are the creators used by the local factories; the class each builds shows
// which slot a lookup returned.
VK_OBJECT* makeInt() { return new VK_INT(); }
VK_OBJECT* makeString() { return new VK_STRING(); }

// Each library id builds by id and by name an object whose ClassId and ClassName match the
// registration; new objects have refCount 0, and names must include the trailing "::".
TEST(Factory, LibraryClassesAreRegisteredAtLoad) {
  ASSERT_NE(VkGlobalFactory(), nullptr);
  struct Case {
    unsigned long id;
    const char* name;
  } cases[] = {{4100, "VK_HASH_TABLE::"}, {4112, "VK_STRING::"}, {4116, "VK_STORAGE::"}, {4119, "VK_INT::"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<VK_OBJECT> byId(BuildObject(c.id)), byName(BuildObject(c.name));
    ASSERT_NE(byId, nullptr);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byId->ClassId(), c.id);
    EXPECT_STREQ(byId->ClassName(), c.name);
    EXPECT_EQ(byName->ClassId(), c.id);
    EXPECT_EQ(byId->refCount, 0);
  }
  std::unique_ptr<VK_OBJECT> s(BuildObject(4112));
  EXPECT_EQ(static_cast<VK_STRING*>(s.get())->Length(), 0u);
  std::unique_ptr<VK_OBJECT> t(BuildObject(4100));
  EXPECT_EQ(static_cast<VK_HASH_TABLE*>(t.get())->Size(), 31u);
  std::unique_ptr<VK_OBJECT> st(BuildObject(4116));
  EXPECT_EQ(static_cast<VK_STORAGE*>(st.get())->GetName(), nullptr);
  std::unique_ptr<VK_OBJECT> i(BuildObject("VK_INT::"));
  EXPECT_EQ(static_cast<VK_INT*>(i.get())->Value(), 0);

  // Not registered: the factory itself, the abstract bases, names without their colons.
  for (unsigned long id : {4115ul, 4096ul, 4097ul, 4099ul, 0ul, 0xFFFFFFFFul}) EXPECT_EQ(BuildObject(id), nullptr) << id;
  EXPECT_EQ(BuildObject("VK_INT"), nullptr);
  EXPECT_EQ(BuildObject(static_cast<const char*>(nullptr)), nullptr);

  // Every registration builds an object of the class it names.
  VK_FACTORY* f = VkGlobalFactory();
  // 4100 is VK_HASH_TABLE's id in the table above, so the factory itself is a kind of hash table.
  EXPECT_EQ(f->IsKindOf(4100), 1);
  EXPECT_EQ(f->IsKindOf(4103), 0);
  // Iterating the factory yields FACTORY_SLOT entries; each slot's creator must build an object
  // with that slot's id and name.
  std::unique_ptr<VK_COLLECTION_ITERATOR> it(f->Iterator());
  while (VK_OBJECT* x = (*it)()) {
    FACTORY_SLOT* slot = static_cast<FACTORY_SLOT*>(x);
    std::unique_ptr<VK_OBJECT> o(slot->creator());
    EXPECT_EQ(o->ClassId(), slot->id);
    EXPECT_STREQ(o->ClassName(), slot->name);
  }
}

// A new factory has 31 slots; registering the same id and name twice keeps one slot; the same id
// under "OTHER::" adds a slot that only name lookup reaches, and it builds class 4112 through
// makeString.
TEST(Factory, DuplicateRegistrations) {
  VK_FACTORY f;
  EXPECT_EQ(f.Size(), 31u);
  EXPECT_EQ(f.AddCreator(4119, "VK_INT::", makeInt), 1);
  EXPECT_EQ(f.AddCreator(4119, "VK_INT::", makeInt), 1);
  EXPECT_EQ(f.Entries(), 1u);
  // The same id under another name is a further slot; lookups by id find the first one.
  EXPECT_EQ(f.AddCreator(4119, "OTHER::", makeString), 1);
  EXPECT_EQ(f.Entries(), 2u);
  EXPECT_STREQ(f.FindSlot(4119)->name, "VK_INT::");
  EXPECT_EQ(f.GetFunction(4119), makeInt);
  EXPECT_EQ(f.GetFunction("OTHER::"), makeString);
  std::unique_ptr<VK_OBJECT> o(f.Build("OTHER::"));
  EXPECT_EQ(o->ClassId(), 4112u);
  EXPECT_EQ(f.GetFunction(4120), nullptr);
  EXPECT_EQ(f.Build(4120), nullptr);
}

// RemoveCreator succeeds once and then returns 0, by id or by name; after removal, Build returns
// null.
TEST(Factory, RemovingACreator) {
  VK_FACTORY f;
  f.AddCreator(4119, "VK_INT::", makeInt);
  f.AddCreator(4112, "VK_STRING::", makeString);
  EXPECT_EQ(f.RemoveCreator(4119), 1);
  EXPECT_EQ(f.RemoveCreator(4119), 0);
  EXPECT_EQ(f.Build(4119), nullptr);
  EXPECT_EQ(f.RemoveCreator("VK_STRING::"), 1);
  EXPECT_EQ(f.RemoveCreator("VK_STRING::"), 0);
  EXPECT_EQ(f.Entries(), 0u);

  // On the global factory, and back again.
  EXPECT_EQ(VkGlobalFactory()->RemoveCreator(4119), 1);
  EXPECT_EQ(VkGlobalFactory()->RemoveCreator(4119), 0);
  EXPECT_EQ(BuildObject(4119), nullptr);
  // The global factory lives on for later tests, so VK_INT is registered again here.
  EXPECT_EQ(AddCreatorToFactory(4119, "VK_INT::", makeInt), 1);
  std::unique_ptr<VK_OBJECT> back(BuildObject(4119));
  EXPECT_NE(back, nullptr);
}

// Duplicate shares slot objects: FindSlot returns the same pointer in both factories, and the copy
// can still build after the original removes the slot; NewSpecies gives an object of class 4115.
TEST(Factory, CopiesShareSlotsSafely) {
  VK_FACTORY f;
  f.AddCreator(4119, "VK_INT::", makeInt);
  std::unique_ptr<VK_OBJECT> copy(f.Duplicate());
  VK_FACTORY* c = static_cast<VK_FACTORY*>(copy.get());
  EXPECT_STREQ(c->ClassName(), "VK_FACTORY::");
  EXPECT_EQ(c->FindSlot(4119), f.FindSlot(4119));
  // The slot stays alive for the copy after the original lets it go.
  EXPECT_EQ(f.RemoveCreator(4119), 1);
  std::unique_ptr<VK_OBJECT> o(c->Build(4119));
  EXPECT_NE(o, nullptr);
  std::unique_ptr<VK_OBJECT> species(f.NewSpecies());
  EXPECT_EQ(species->ClassId(), 4115u);
}

// Adding 25 creators grows the 31-slot table to 67 slots, and every slot is still found by both id
// and name.
TEST(Factory, GrowsLikeAnyTable) {
  VK_FACTORY f;
  for (unsigned long id = 0x2000; id < 0x2000 + 25; ++id) {
    std::string name = "CLASS" + std::to_string(id);
    EXPECT_EQ(f.AddCreator(id, name.c_str(), makeInt), 1);
  }
  EXPECT_EQ(f.Size(), 67u);
  for (unsigned long id = 0x2000; id < 0x2000 + 25; ++id) {
    ASSERT_NE(f.FindSlot(id), nullptr) << id;
    EXPECT_EQ(f.FindSlot(id)->id, id);
    EXPECT_EQ(f.FindSlot(("CLASS" + std::to_string(id)).c_str()), f.FindSlot(id));
  }
}

// Hash is the id; IsEqual compares id and name, while CompareTo compares only ids as signed
// values, so 0x80000000 sorts below 4119; StringCompare gives 0 only on an exact name match;
// PrintTo writes the id in hex (4119 is 0x1017) and returns the stream, which then prints 10 in
// decimal.
TEST(Factory, Slots) {
  FACTORY_SLOT a(4119, "VK_INT::", makeInt), b(4119, "VK_INT::", makeInt), c(4119, "X", makeInt),
      low(0x80000000ul, "LOW", makeInt);
  EXPECT_EQ(a.Hash(), 4119u);
  EXPECT_EQ(a.IsEqual(&b), 1);
  EXPECT_EQ(a.IsEqual(&c), 0);
  EXPECT_EQ(a.CompareTo(&c), sorted_equal);  // ids only
  EXPECT_EQ(low.CompareTo(&a), sorted_less);  // ids as signed values
  EXPECT_EQ(a.CompareTo(&low), sorted_greater);
  EXPECT_EQ(a.StringCompare("VK_INT::"), 0);
  EXPECT_EQ(a.StringCompare("VK_INT"), 1);
  EXPECT_EQ(a.ClassId(), 4096u);
  VK_INT other(4119);
  EXPECT_EQ(a.IsEqual(&other), 0);
  EXPECT_EQ(a.CompareTo(&other), sorted_unrelated);
  std::ostringstream os;
  a.PrintTo(os) << 10;
  EXPECT_EQ(os.str(), "\"VK_INT::\" id = 1017 10");
}

class Restriction : public ::testing::Test {
 protected:
  vktest::TempDir dir;
};

// A predicate restriction that allows every id except 4116 and 4117.
vk_boolean noStorages(unsigned long id) { return id != 4116 && id != 4117 ? 1 : 0; }

// Id-list restrictions end with 0; an inner restriction allows only ids that both lists allow, so
// 4116 stays refused, and each restriction ends with its scope.
TEST_F(Restriction, LimitsWhatCanBeBuiltWhileItLasts) {
  const unsigned long onlyData[] = {4100, 4112, 4119, 0};
  {
    VK_BUILD_RESTRICTION r(onlyData);
    EXPECT_EQ(BuildObject(4116), nullptr);
    EXPECT_EQ(BuildObject("VK_STORAGE::"), nullptr);
    std::unique_ptr<VK_OBJECT> s(BuildObject(4112));
    EXPECT_NE(s, nullptr);
    {
      // Nested restrictions can only narrow.
      const unsigned long onlyInts[] = {4119, 4116, 0};
      VK_BUILD_RESTRICTION inner(onlyInts);
      EXPECT_EQ(BuildObject(4112), nullptr);
      EXPECT_EQ(BuildObject(4116), nullptr);
      std::unique_ptr<VK_OBJECT> i(BuildObject(4119));
      EXPECT_NE(i, nullptr);
    }
    std::unique_ptr<VK_OBJECT> again(BuildObject(4112));
    EXPECT_NE(again, nullptr);
  }
  std::unique_ptr<VK_OBJECT> storage(BuildObject(4116));
  EXPECT_NE(storage, nullptr);
  {
    VK_BUILD_RESTRICTION r(noStorages);
    EXPECT_EQ(VK_BUILD_RESTRICTION::Allows(4116), 0);
    EXPECT_EQ(VK_BUILD_RESTRICTION::Allows(4112), 1);
  }
  EXPECT_EQ(VK_BUILD_RESTRICTION::Allows(4116), 1);
}

TEST_F(Restriction, KeepsALoadFromOpeningFiles) {
  // A table holding an integer and a storage on "planted.dat".
  auto bytes = hex("04 10 00 00 AA AA 00 00 02 00 00 00  17 10 00 00 AA AA 00 00 01 00 00 00"
                   "  14 10 00 00 AA AA 00 00 70 6C 61 6E 74 65 64 2E 64 61 74 00");
  vktest::writeFile("picture.dat", bytes);
  {
    VK_BUILD_RESTRICTION r(noStorages);
    VK_STORAGE s("picture.dat");
    VK_HASH_TABLE t;
    // The storage element is refused, so the read fails with only the integer loaded, and no file
    // is created.
    EXPECT_EQ(t.ReadFrom(&s), 0);
    EXPECT_EQ(t.Entries(), 1u);
  }
  EXPECT_EQ(VK_STORAGE::Exists("planted.dat"), 0);
  // Without the restriction the same file does open it.
  VK_STORAGE s("picture.dat");
  VK_HASH_TABLE t;
  EXPECT_EQ(t.ReadFrom(&s), 1);
  EXPECT_EQ(t.Entries(), 2u);
  EXPECT_EQ(VK_STORAGE::Exists("planted.dat"), 1);
}

}  // namespace
