// The shipped sample is exactly what the library writes for a few objects. Run with
// VK_UPDATE_SAMPLES=1 to rewrite it after a deliberate change of the stored forms.
#include <gtest/gtest.h>

#include <cstdlib>

#include "VK_HASH.h"
#include "VK_INT.h"
#include "VK_STOR.h"
#include "VK_STR.h"
#include "vk_test.h"

namespace {

TEST(Sample, BasicIsWhatTheLibraryWrites) {
  vktest::TempDir dir;
  {
    VK_STORAGE out("basic.vko");
    VK_OBJECT root;
    VK_STORAGE named("picture.dat");
    VK_HASH_TABLE table;
    table.Insert(new VK_STRING(vktest::cp866("Бумага").c_str()));
    table.Insert(new VK_INT(2600));
    ASSERT_TRUE(root.StoreTo(&out) && named.StoreTo(&out) && table.StoreTo(&out));
  }
  auto made = vktest::readFile("basic.vko");
  const std::string shipped = std::string(VK_SOURCE_DIR) + "/samples/basic.vko";
  if (getenv("VK_UPDATE_SAMPLES")) vktest::writeFile(shipped, made);
  EXPECT_EQ(vktest::hexOf(vktest::readFile(shipped)), vktest::hexOf(made));
}

}  // namespace
