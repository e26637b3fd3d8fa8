// Dynamic modules: shared records, entry points, the stored form, and names read from files
// that must be bare module names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VK_INT.h"
#include "VK_MODUL.h"
#include "frcl_test.h"
#include "pmmod.h"

namespace {

using vktest::hex;
using vktest::hexOf;

const char* const moduleName = "vkfrcltestmod";
// A full path to the test module, used to show that a program may load by path while a stored name
// carrying a path is refused.
const std::string modulePath = std::string(TEST_MODULE_DIR) + "/libvkfrcltestmod.so";

// Whether the test module is loaded in the process (asked without loading it).
bool loaded() {
  HMODULE h = 0;
  if (DosQueryModuleHandle(moduleName, &h) != NO_ERROR) return false;
  DosFreeModule(h);
  return true;
}

// Looks the entry point up by name and calls it as a function taking nothing and returning int.
// The test module returns 7, so -1 marks an object without a module or a failed lookup.
int callAnswer(const VK_MODULE& m) {
  VK_PROCEDURE p = m.GetProcedure("vk_frcl_test_answer");
  return p ? reinterpret_cast<int (*)()>(p)() : -1;
}

// The stored form of a module object named name (9 + 8 + 4 + n bytes).
std::vector<uint8_t> storedNamed(const std::string& name) {
  std::vector<uint8_t> b = hex("04 13 00 00 AA AA 00 00  01  10 10 00 00 AA AA 00 00");
  uint32_t n = static_cast<uint32_t>(name.size());
  // Appends n as four bytes, lowest first; for moduleName, which has 13 letters, this gives 0D 00
  // 00 00.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
  b.insert(b.end(), name.begin(), name.end());
  return b;
}

class Module : public ::testing::Test {
 protected:
  // Adds the test module folder once for the whole suite, before any test builds a VK_MODULE from
  // the bare name.
  static void SetUpTestSuite() { pmAddModuleFolder(TEST_MODULE_DIR); }
  // Each test must start and end with the module unloaded, so a record that outlives its objects
  // fails the test that leaked it rather than the next one.
  void SetUp() override { ASSERT_FALSE(loaded()) << "a test left the module loaded"; }
  void TearDown() override { EXPECT_FALSE(loaded()) << "the module outlived its objects"; }
};

TEST_F(Module, SameNameSharesOneRecordFreedWithTheLast) {
  auto a = std::make_unique<VK_MODULE>(VK_STRING(moduleName));
  auto b = std::make_unique<VK_MODULE>(VK_STRING(moduleName));
  ASSERT_NE(static_cast<unsigned long>(*a), 0u);
  EXPECT_EQ(static_cast<unsigned long>(*a), static_cast<unsigned long>(*b));
  EXPECT_EQ(a->IsEqual(b.get()), 1);
  EXPECT_EQ(a->CompareTo(b.get()), sorted_equal);
  // The hash is the handle value cast to unsigned.
  EXPECT_EQ(a->Hash(), static_cast<unsigned>(static_cast<unsigned long>(*a)));
  EXPECT_EQ(callAnswer(*a), 7);
  EXPECT_EQ(a->GetProcedure(1), nullptr);  // no ordinals on this system
  EXPECT_EQ(a->GetProcedure("no_such_entry"), nullptr);
  // The cast picks the name overload rather than the ordinal one.
  EXPECT_EQ(a->GetProcedure(static_cast<const char*>(nullptr)), nullptr);

  // Dropping a leaves the module loaded because b still holds the shared record; only after b goes
  // does loaded() turn false.
  a.reset();
  EXPECT_TRUE(loaded());
  EXPECT_EQ(callAnswer(*b), 7);
  b.reset();
  EXPECT_FALSE(loaded());
}

TEST_F(Module, CopiesShareTheRecord) {
  VK_MODULE a{VK_STRING(moduleName)};
  {
    VK_MODULE copy(a);
    std::unique_ptr<VK_OBJECT> dup(a.Duplicate());
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->IsEqual(&a), 1);
    EXPECT_EQ(copy.IsEqual(&a), 1);
    // The copy's own refCount member reads 0 even though it shares a's record.
    EXPECT_EQ(copy.refCount, 0);
    VK_MODULE assigned;
    assigned = a;
    EXPECT_EQ(assigned.IsEqual(&a), 1);
    // NewSpecies gives a blank VK_MODULE whose handle is 0.
    std::unique_ptr<VK_OBJECT> fresh(a.NewSpecies());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(static_cast<unsigned long>(*static_cast<VK_MODULE*>(fresh.get())), 0u);
  }
  EXPECT_TRUE(loaded());
  // After the copies are gone, a is the last holder, so a load that fails both returns 0 and
  // unloads the test module.
  EXPECT_EQ(a.Load(VK_STRING("no_such_module_anywhere")), 0);  // lets the test module go
  EXPECT_FALSE(loaded());
  EXPECT_EQ(static_cast<unsigned long>(a), 0u);
  EXPECT_EQ(callAnswer(a), -1);
  EXPECT_EQ(a.GetProcedure(1), nullptr);
}

TEST_F(Module, ProgramMayNameAPath) {
  VK_MODULE byPath{VK_STRING(modulePath.c_str())};
  ASSERT_NE(static_cast<unsigned long>(byPath), 0u);
  EXPECT_EQ(callAnswer(byPath), 7);
  VK_MODULE byName{VK_STRING(moduleName)};
  // Two names, two records, one module underneath.
  EXPECT_EQ(byPath.IsEqual(&byName), 0);
  // CompareTo reports equal while IsEqual does not, so ordering follows the loaded module and not
  // the record.
  EXPECT_EQ(byPath.CompareTo(&byName), sorted_equal);
}

// Objects without a module equal each other and sort below one that holds a module. Comparing with
// another class gives sorted_unrelated.
TEST_F(Module, IdentityAndOrder) {
  VK_MODULE none, other;
  VK_MODULE some{VK_STRING(moduleName)};
  VK_INT i(1);
  EXPECT_STREQ(none.ClassName(), "VK_MODULE::");
  EXPECT_EQ(none.ClassId(), 4868u);
  EXPECT_EQ(none.IsKindOf(4096), 1);
  EXPECT_EQ(none.IsEqual(&other), 1);  // both without a module
  EXPECT_EQ(none.CompareTo(&other), sorted_equal);
  EXPECT_EQ(none.CompareTo(&some), sorted_less);
  EXPECT_EQ(some.CompareTo(&none), sorted_greater);
  EXPECT_EQ(none.CompareTo(&i), sorted_unrelated);
  EXPECT_EQ(none.IsEqual(&i), 0);
  EXPECT_EQ(none.Hash(), 0u);
}

class ModuleStorage : public Module {
 protected:
  // Each storage test gets its own vktest::TempDir for the files it writes.
  vktest::TempDir dir;
};

TEST_F(ModuleStorage, StoredForms) {
  VK_MODULE none;
  EXPECT_EQ(none.BinaryStoreSize(), 9u);
  EXPECT_EQ(hexOf(frcltest::stored(none)), hexOf(hex("04 13 00 00 AA AA 00 00 00")));
  frcltest::Loaded r = frcltest::load(frcltest::stored(none));
  ASSERT_NE(r.object, nullptr);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(static_cast<unsigned long>(*static_cast<VK_MODULE*>(r.object)), 0u);
  delete r.object;

  VK_MODULE some{VK_STRING(moduleName)};
  // 34 bytes: the 9 of an empty object, 8 for the string header, 4 for the length and 13 for the
  // name.
  EXPECT_EQ(some.BinaryStoreSize(), 9u + 8u + 4u + 13u);
  EXPECT_EQ(hexOf(frcltest::stored(some)), hexOf(storedNamed(moduleName)));
  r = frcltest::load(frcltest::stored(some));
  ASSERT_NE(r.object, nullptr);
  EXPECT_EQ(r.result, 1);
  // left is 0, so the read consumed every byte of the stored form.
  EXPECT_EQ(r.left, 0u);
  // The loaded object names the module by the same bare name and so finds the record that some
  // already holds.
  EXPECT_EQ(r.object->IsEqual(&some), 1);  // the loaded object shares the record
  delete r.object;
}

// Only bare names are loaded from a file; any other leaves the object without a module, and
// the read succeeds as it does for a module that is not available.
TEST_F(ModuleStorage, StoredNamesMustBeBare) {
  struct Case {
    std::string name;
    bool loads;
  } cases[] = {
      {moduleName, true},
      {modulePath, false},
      {std::string(TEST_MODULE_DIR) + "/../modules/libvkfrcltestmod.so", false},
      {"../modules/libvkfrcltestmod.so", false},
      {"modules/libvkfrcltestmod.so", false},
      {"..vkfrcltestmod", false},
      {"", false},
      {"no_such_module_anywhere", false},
  };
  // Every case is well formed, so each read succeeds and uses all its bytes. Only the bare name
  // yields a handle: paths, relative names with folders, a name starting with "..", the empty name
  // and an unknown name all give an empty object.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frcltest::Loaded r = frcltest::load(storedNamed(c.name));
    ASSERT_NE(r.object, nullptr);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.left, 0u);
    VK_MODULE* m = static_cast<VK_MODULE*>(r.object);
    EXPECT_EQ(static_cast<unsigned long>(*m) != 0, c.loads);
    EXPECT_EQ(loaded(), c.loads);
    if (c.loads) {
      EXPECT_EQ(callAnswer(*m), 7);
    }
    delete m;
    // Deleting the object must unload the module before the next case, since each case checks
    // loaded() afresh.
    EXPECT_FALSE(loaded());
  }
}

TEST_F(ModuleStorage, ReadingReplacesTheModuleAndRefusesDamage) {
  vktest::MessageRecorder quiet;
  VK_MODULE m{VK_STRING(moduleName)};
  vktest::writeFile("none.dat", hex("04 13 00 00 AA AA 00 00 00"));
  {
    VK_STORAGE s("none.dat");
    // Reading an empty stored form into m replaces its module. m was the only holder, so the
    // module is unloaded afterwards.
    EXPECT_EQ(m.ReadFrom(&s), 1);
  }
  EXPECT_EQ(static_cast<unsigned long>(m), 0u);
  EXPECT_FALSE(loaded());

  struct Case {
    const char* what;
    const char* bytes;
  } cases[] = {
      {"no flag", "04 13 00 00 AA AA 00 00"},
      {"bad flag", "04 13 00 00 AA AA 00 00 02"},
      {"no name", "04 13 00 00 AA AA 00 00 01"},
      {"name not a string", "04 13 00 00 AA AA 00 00 01 17 10 00 00 AA AA 00 00 07 00 00 00"},
      {"name cut short", "04 13 00 00 AA AA 00 00 01 10 10 00 00 AA AA 00 00 20 00 00 00 61 62"},
  };
  // The cases are a missing flag, a flag other than 0 or 1, a flag with no name, a name of another
  // class, and a length longer than the bytes that follow. Each still yields an object to delete,
  // with result 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frcltest::Loaded r = frcltest::load(hex(c.bytes));
    ASSERT_NE(r.object, nullptr);
    EXPECT_EQ(r.result, 0);
    delete r.object;
  }
}

}  // namespace
