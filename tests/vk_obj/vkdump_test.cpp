#include <gtest/gtest.h>

#include <sstream>

#include "dump.h"
#include "vk_test.h"

namespace {

std::string dump(const std::vector<uint8_t>& b, int* rc = nullptr) {
  std::ostringstream os;
  int r = vkdump::dumpFile(b.data(), b.size(), os);
  if (rc) *rc = r;
  return os.str();
}

TEST(Vkdump, ShowsObjectsWithOffsetsAndFields) {
  int rc;
  std::string out = dump(vktest::hex("00 10 00 00 AA AA 00 00  14 10 00 00 AA AA 00 00 61 2E 64 61 74 00"), &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(out.find("00000000  object class 4096 VK_OBJECT::"), std::string::npos) << out;
  EXPECT_NE(out.find("00000008  object class 4116 VK_STORAGE::"), std::string::npos) << out;
  EXPECT_NE(out.find("file name = \"a.dat\""), std::string::npos) << out;
  EXPECT_NE(out.find("2 object(s), 22 bytes"), std::string::npos) << out;
}

TEST(Vkdump, ReportsDamageWithOffset) {
  struct Case {
    const char* bytes;
    const char* message;
  } cases[] = {
      {"00 10 00 00 AA AA", "error at offset 0: truncated object header"},
      {"00 10 00 00 BB AA 00 00", "bad header marker 0xAABB"},
      {"EF BE AD DE AA AA 00 00", "error at offset 8: unknown class id 3735928559"},
      {"14 10 00 00 AA AA 00 00 61 62", "text field file name has no terminating zero"},
  };
  for (const Case& c : cases) {
    int rc;
    std::string out = dump(vktest::hex(c.bytes), &rc);
    EXPECT_EQ(rc, 1) << c.bytes;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

TEST(Vkdump, SampleFileIsUnderstood) {
  auto bytes = vktest::readFile(std::string(VK_SOURCE_DIR) + "/samples/basic.vko");
  ASSERT_FALSE(bytes.empty());
  int rc;
  std::string out = dump(bytes, &rc);
  EXPECT_EQ(rc, 0) << out;
}

}  // namespace
