/*
 * Exercises the module-loading calls. A bare name is looked up in a folder registered once for the
 * suite, and loading one library by bare name or by path gives one shared handle. Each successful
 * load or handle query takes a reference, and each free gives one back until the handle becomes
 * invalid. Failure cases check error codes, a zeroed output handle and a failure message cut to
 * its buffer, and a table of names checks which ones count as bare.
 */
#include <gtest/gtest.h>

#include <string>

#include "pmmod.h"

namespace {

class Modules : public ::testing::Test {
 protected:
  // Runs once before the suite's tests, so every test here can load by bare name.
  static void SetUpTestSuite() { pmAddModuleFolder(TEST_MODULE_DIR); }
};

TEST_F(Modules, LoadBareNameFromModuleFolderAndCallEntry) {
  HMODULE h = 0;
  char fail[64] = {};
  ASSERT_EQ(DosLoadModule(fail, sizeof fail, "pmtestmod", &h), NO_ERROR) << fail;
  ASSERT_NE(h, 0u);
  PFN f = nullptr;
  ASSERT_EQ(DosQueryProcAddr(h, 0, "pm_test_answer", &f), NO_ERROR);
  EXPECT_EQ(reinterpret_cast<int (*)()>(f)(), 42);
  EXPECT_EQ(DosQueryProcAddr(h, 0, "no_such_entry", &f), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(DosQueryProcAddr(h, 1, nullptr, &f), ERROR_INVALID_ORDINAL);  // no ordinals here
  EXPECT_EQ(DosFreeModule(h), NO_ERROR);
}

TEST_F(Modules, QueryFindsOnlyLoadedModulesAndHandlesAreShared) {
  HMODULE q = 0;
  EXPECT_EQ(DosQueryModuleHandle("pmtestmod", &q), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(q, 0u);
  HMODULE a = 0, b = 0;
  ASSERT_EQ(DosLoadModule(nullptr, 0, "pmtestmod", &a), NO_ERROR);
  ASSERT_EQ(DosLoadModule(nullptr, 0, TEST_MODULE_DIR "/libpmtestmod.so", &b), NO_ERROR);
  EXPECT_EQ(a, b);  // one module, one handle
  ASSERT_EQ(DosQueryModuleHandle("pmtestmod", &q), NO_ERROR);
  EXPECT_EQ(q, a);
  // Two loads and one query give three references; three frees succeed and the fourth fails, so
  // the query counts as a reference too.
  EXPECT_EQ(DosFreeModule(q), NO_ERROR);
  EXPECT_EQ(DosFreeModule(b), NO_ERROR);
  EXPECT_EQ(DosFreeModule(a), NO_ERROR);
  EXPECT_EQ(DosFreeModule(a), ERROR_INVALID_HANDLE);  // every reference given back
  EXPECT_EQ(DosQueryModuleHandle("pmtestmod", &q), ERROR_MOD_NOT_FOUND);
}

TEST_F(Modules, Failures) {
  // Starts nonzero to show that a failed load clears the output handle.
  HMODULE h = 7;
  char fail[8];
  EXPECT_EQ(DosLoadModule(fail, sizeof fail, "no_such_module_here", &h), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(h, 0u);
  // An 8-byte buffer holds at most 7 characters plus the terminator.
  EXPECT_EQ(std::string(fail).size(), 7u);  // cut to the buffer
  EXPECT_EQ(DosLoadModule(nullptr, 0, "", &h), ERROR_INVALID_NAME);
  PFN f;
  EXPECT_EQ(DosQueryProcAddr(12345, 0, "x", &f), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosFreeModule(0), ERROR_INVALID_HANDLE);
}

TEST(ModuleNames, BareNames) {
  struct Case {
    const char* name;
    BOOL bare;
  } cases[] = {{"VK_GRES", TRUE}, {"libm.so.6", TRUE}, {"", FALSE},        {nullptr, FALSE},
               {"/tmp/x", FALSE}, {"a/b", FALSE},      {"..", FALSE},    {"..evil", FALSE}};
  for (const Case& c : cases) EXPECT_EQ(pmIsBareModuleName(c.name), c.bare) << (c.name ? c.name : "null");
}

}  // namespace
