/*
 * Checks the stored-object dumper by giving it byte images, either written out in hex or read from
 * files, and searching its text for lines that start with an offset. The local helper runs
 * vkdump::dumpFile on a buffer and returns both the text and the return code. The tests expect 0
 * for a readable file and 1 when the dump stops at damage. Each object starts with an 8-byte
 * header whose first 4 bytes are the class id in little-endian order.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "VK_CLIST.h"
#include "VK_DLIST.h"
#include "VK_INT.h"
#include "VK_SLIST.h"
#include "VK_STOR.h"
#include "VK_STR.h"
#include "VK_VECT.h"
#include "dump.h"
#include "vk_test.h"

namespace {

// Passing rc is optional, and the text comes back even when dumpFile fails, so damage messages can
// be searched too.
std::string dump(const std::vector<uint8_t>& b, int* rc = nullptr) {
  std::ostringstream os;
  int r = vkdump::dumpFile(b.data(), b.size(), os);
  if (rc) *rc = r;
  return os.str();
}

TEST(Vkdump, ShowsObjectsWithOffsetsAndFields) {
  int rc;
  // Two headers here: 00 10 00 00 is class 4096 with no fields, and 14 10 00 00 at offset 8 is
  // class 4116, whose file name runs to the zero byte. 8 + 8 + 6 gives the 22 bytes counted.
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
      {"00 10 00 00 BB AA 00 00", "error at offset 4: bad header marker 0xAABB"},
      {"", "the file is empty: not a stored-object file"},
      {"EF BE AD DE AA AA 00 00", "error at offset 8: unknown class id 3735928559"},
      {"14 10 00 00 AA AA 00 00 61 62", "text field file name has no terminating zero"},
  };
  // Every case must end with code 1 and name its problem; the unknown id is reported at offset 8,
  // just past its own header.
  for (const Case& c : cases) {
    int rc;
    std::string out = dump(vktest::hex(c.bytes), &rc);
    EXPECT_EQ(rc, 1) << c.bytes;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

TEST(Vkdump, SampleFileIsUnderstood) {
  // ASSERT stops here if the sample could not be read, since an empty buffer would only produce
  // the empty-file error.
  auto bytes = vktest::readFile(std::string(VK_SOURCE_DIR) + "/samples/basic.vko");
  ASSERT_FALSE(bytes.empty());
  int rc;
  std::string out = dump(bytes, &rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("object class 4100 VK_HASH_TABLE::"), std::string::npos) << out;
  EXPECT_NE(out.find("text = \"\xD0\x91\xD1\x83\xD0\xBC\xD0\xB0\xD0\xB3\xD0\xB0\""), std::string::npos) << out;  // UTF-8
  EXPECT_NE(out.find("value = 2600"), std::string::npos) << out;
}

TEST(Vkdump, CollectionsStringsAndIntegers) {
  int rc;
  // The table's count sits at 8, the string header at 12 (0x0c), its length at 20 and its 5 text
  // bytes at 24. So the integer starts at 29 (0x1d) and its value at 37 (0x25), 41 bytes in all.
  std::string out = dump(vktest::hex("04 10 00 00 AA AA 00 00 02 00 00 00"
                                     "  10 10 00 00 AA AA 00 00 05 00 00 00 61 22 5C 0A 9F"
                                     "  17 10 00 00 AA AA 00 00 FE FF FF FF"),
                         &rc);
  EXPECT_EQ(rc, 0) << out;
  const char* expected[] = {
      "00000000  object class 4100 VK_HASH_TABLE::",
      "00000008    count = 2",
      "0000000c    element 0: object class 4112 VK_STRING::",
      "00000014      length = 5",
      // quote and backslash escaped, control bytes as \x, code page 866 as UTF-8
      "00000018      text = \"a\\\"\\\\\\x0A\xD0\xAF\"",
      "0000001d    element 1: object class 4119 VK_INT::",
      "00000025      value = -2",
      "00000029  end of VK_HASH_TABLE:: (41 bytes)",
  };
  for (const char* e : expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
}

TEST(Vkdump, DamagedCollectionsAndStrings) {
  struct Case {
    const char* bytes;
    const char* message;
  } cases[] = {
      {"10 10 00 00 AA AA 00 00 FF FF FF FF 61 62", "string length 4294967295 exceeds the 2 bytes left"},
      {"04 10 00 00 AA AA 00 00 FF FF FF FF 17 10 00 00 AA AA 00 00 01 00 00 00",
       "error at offset 24: truncated object header"},
      {"04 10 00 00 AA AA 00 00 01 00 00 00 17 10 00 00 AA AA 00 00 01 00", "truncated field value"},
  };
  // In the second case a count of 4294967295 with one 12-byte integer after it sends the dumper
  // looking for another header at 24. In the last case the integer's value has only 2 of its
  // bytes.
  for (const Case& c : cases) {
    int rc;
    std::string out = dump(vktest::hex(c.bytes), &rc);
    EXPECT_EQ(rc, 1) << c.bytes;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

// Lists and vectors written by the framework itself, nested in one another.
TEST(Vkdump, ListsAndVectors) {
  vktest::TempDir dir;
  VK_SLIST outer;
  VK_VECTOR* v = new VK_VECTOR(4);
  v->Append(new VK_INT(1));
  VK_DLIST* d = new VK_DLIST();
  d->Append(new VK_STRING("x"));
  VK_CLIST* c = new VK_CLIST();
  c->Append(new VK_INT(3));
  v->Append(d);
  outer.Append(v);
  outer.Append(c);
  {
    // The storage lives in its own block, so it is gone before l.dat is read back.
    VK_STORAGE s("l.dat");
    ASSERT_EQ(outer.StoreTo(&s), 1);
  }
  int rc;
  std::string out = dump(vktest::readFile("l.dat"), &rc);
  EXPECT_EQ(rc, 0) << out;
  // Each container header is followed by 4 bytes before its first element (0 to 0x0c, 0x0c to
  // 0x18). An integer takes 12 bytes (0x18 to 0x24, 0x49 to 0x55).
  const char* expected[] = {
      "00000000  object class 4103 VK_SLIST::",
      "00000008    count = 2",
      "0000000c    element 0: object class 4125 VK_VECTOR::",
      "00000018      element 0: object class 4119 VK_INT::",
      "00000024      element 1: object class 4104 VK_DLIST::",
      "00000030        element 0: object class 4112 VK_STRING::",
      "0000003d    element 1: object class 4105 VK_CLIST::",
      "00000049      element 0: object class 4119 VK_INT::",
      "00000051        value = 3",
      "00000055  end of VK_SLIST:: (85 bytes)",
  };
  for (const char* e : expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
}

}  // namespace
