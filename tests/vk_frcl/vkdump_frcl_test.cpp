// vkdump on stored events, frozen calls and modules: real stored forms, and damage.
#include <gtest/gtest.h>

#include <sstream>

#include "VK_FRCL.h"
#include "VK_INT.h"
#include "VK_MODUL.h"
#include "dump.h"
#include "frcl_test.h"

namespace {

using vktest::hex;

// Runs vkdump::dumpFile over the bytes into a string stream, returns the text and stores the
// return code in *rc. The tests expect 0 for good input and 1 for damage.
std::string dump(const std::vector<uint8_t>& b, int* rc) {
  std::ostringstream os;
  *rc = vkdump::dumpFile(b.data(), b.size(), os);
  return os.str();
}

void expectLines(const std::string& out, const std::vector<const char*>& lines) {
  // Checks only that each line occurs somewhere in the output, not in what order. On failure it
  // prints the missing line and the whole dump.
  for (const char* l : lines) EXPECT_NE(out.find(l), std::string::npos) << l << "\n" << out;
}

class VkdumpFrcl : public ::testing::Test {
 protected:
  vktest::TempDir dir;
};

TEST_F(VkdumpFrcl, EventsWithAndWithoutData) {
  int rc;
  std::vector<uint8_t> bytes = frcltest::stored(VK_EVENT(3, new VK_INT(-7)));
  std::vector<uint8_t> second = frcltest::stored(VK_EVENT(4));
  // The two stored events are placed back to back. The first ends at 0x16 = 22 and the total is
  // 36, so the event without data takes 14 bytes, and its event id sits at 0x1e = 30.
  bytes.insert(bytes.end(), second.begin(), second.end());
  std::string out = dump(bytes, &rc);
  EXPECT_EQ(rc, 0) << out;
  expectLines(out, {
                       "00000000  object class 4865 VK_EVENT::",
                       "00000008    event id = 3",
                       "0000000a    data: object class 4119 VK_INT::",
                       "00000012      value = -7",
                       "00000016  end of VK_EVENT:: (22 bytes)",
                       "0000001e    event id = 4",
                       "00000020    data = none",
                       "2 object(s), 36 bytes",
                   });
}

TEST_F(VkdumpFrcl, FrozenCallWithOwnTable) {
  VK_FROZEN_CALL f, target;
  f.eventId = 9;
  f.userData = 1000;
  // The entry has no handler and a target, so the dump shows property id 0 and the target's class
  // 4864. The other fields appear in the dump as event id 40, param 2, convert code 3, convert arg
  // 4 and guard code 5.
  USER_PROPERTY e = {nullptr, 40, 2, 0, 3, 4, 5, &target};  // an unregistered entry
  f.RedirectProperty(&e);
  int rc;
  // The single own-table entry runs from 0x0a to 0x20, which is 22 bytes, and the whole call
  // stores in 38.
  std::string out = dump(frcltest::stored(f), &rc);
  EXPECT_EQ(rc, 0) << out;
  expectLines(out, {
                       "00000000  object class 4864 VK_FROZEN_CALL::",
                       "00000008    own table entries = 1",
                       "0000000a    entry 0",
                       "0000000a      event id = 40",
                       "0000000c      param = 2",
                       "0000000e      convert code = 3",
                       "00000012      convert arg = 4",
                       "00000016      guard code = 5",
                       "0000001a      property id = 0",
                       "0000001c      target class = 4864",
                       "00000020    event id = 9",
                       "00000022    user data = 1000",
                       "00000026  end of VK_FROZEN_CALL:: (38 bytes)",
                   });
}

TEST_F(VkdumpFrcl, ModuleNamesAreShownNotLoaded) {
  int rc;
  // An empty module object is followed by one holding a name. The dump prints that name as the
  // text "/xy" and does not load it, though a read would refuse a path.
  std::string out = dump(hex("04 13 00 00 AA AA 00 00 00"
                             "  04 13 00 00 AA AA 00 00 01 10 10 00 00 AA AA 00 00 03 00 00 00 2F 78 79"),
                         &rc);
  EXPECT_EQ(rc, 0) << out;
  expectLines(out, {
                       "00000000  object class 4868 VK_MODULE::",
                       "00000008    holds a module = 0",
                       "00000009  end of VK_MODULE:: (9 bytes)",
                       "00000011    holds a module = 1",
                       "00000012    name: object class 4112 VK_STRING::",
                       "0000001e      text = \"/xy\"",
                   });
}

TEST_F(VkdumpFrcl, Damage) {
  struct Case {
    const char* bytes;
    const char* message;
  } cases[] = {
      {"01 13 00 00 AA AA 00 00 01 00 00 00", "error at offset 10: truncated event data"},
      {"01 13 00 00 AA AA 00 00 01 00 EF BE 00 00 AA AA 00 00", "unknown class id 48879"},
      {"00 13 00 00 AA AA 00 00 02 00 00 00", "own table of 2 entries exceeds the 2 bytes left"},
      {"00 13 00 00 AA AA 00 00 00 00 01 00", "truncated field user data"},
      {"04 13 00 00 AA AA 00 00 05", "module flag 5 is neither 0 nor 1"},
      {"04 13 00 00 AA AA 00 00 01 17 10 00 00 AA AA 00 00 01 00 00 00", "module name is an object of class 4119"},
      {"04 13 00 00 AA AA 00 00 01 10 10", "truncated module name"},
  };
  // Each damaged form must give rc 1 and an output that contains the message describing the fault.
  for (const Case& c : cases) {
    int rc;
    std::string out = dump(hex(c.bytes), &rc);
    EXPECT_EQ(rc, 1) << c.bytes;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

}  // namespace
