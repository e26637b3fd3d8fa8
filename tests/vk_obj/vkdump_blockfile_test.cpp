/*
 * Tests the vkdump checker on block files. makeSample builds a real file through the storage and
 * resource managers, reads its bytes back and finds the tree nodes from the root. Each test
 * patches little-endian 32-bit words in a copy of those bytes, runs dumpFile into a string, then
 * checks the return code and the "!! " violation lines. The fixture gives every test a fresh
 * temporary directory and a message recorder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "VK_RMGR.h"
#include "dump.h"
#include "vk_test.h"

namespace {

// Little-endian read: bytes 6C 00 00 00 give 108. The top byte is widened before the shift by 24
// so the shift is done on an unsigned value, and at() throws on an offset past the end.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}

// Writes the low byte first, the inverse of u32At.
void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// True when a violation line ("!! ...") contains text.
bool reports(const std::string& out, const std::string& text) {
  // rfind with position 0 serves as a prefix test for the "!! " marker.
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("!! ", 0) == 0 && line.find(text) != std::string::npos) return true;
  return false;
}

std::string dump(const std::vector<uint8_t>& b, int* rc) {
  std::ostringstream os;
  *rc = vkdump::dumpFile(b.data(), b.size(), os);
  return os.str();
}

// A block file with a name tree of height 2, free space in two records and a few value blocks.
struct Sample {
  std::vector<uint8_t> bytes;
  uint32_t root, left, right, second;
  std::vector<unsigned long> values;
};

Sample makeSample() {
  Sample s;
  {
    VK_STORAGE_MANAGER sm("s.dat");
    VK_RESOURCE_MANAGER rm(sm);
    std::vector<unsigned long> gaps;
    // Alternating a gap and a value block, then freeing all 11 gaps, leaves 11 separate holes,
    // more than one free-list record holds, so the list spans two records.
    for (int i = 0; i < 11; ++i) {
      gaps.push_back(sm.Allocate(6));
      s.values.push_back(sm.Allocate(6));
    }
    for (unsigned long g : gaps) sm.Deallocate(g);
    // The second free-list record is taken to be the final 92 bytes of the file at this point.
    s.second = static_cast<uint32_t>(sm.EndOffset() - 92);
    for (int i = 0; i < 30; ++i) {
      char k[8];
      snprintf(k, sizeof k, "k%02d", i);
      // 30 keys k00 to k29 with values cycling over the 11 blocks, enough for a root over two
      // leaves.
      rm.InsertKeyAndValue(k, s.values[i % s.values.size()]);
    }
    // Read inside the scope; closing it ends the managers before the file is read back.
    s.root = static_cast<uint32_t>(rm.RootOffset());
  }
  s.bytes = vktest::readFile("s.dat");
  // The root node's first and second child offsets sit at +4 and +8.
  s.left = u32At(s.bytes, s.root + 4);
  s.right = u32At(s.bytes, s.root + 8);
  return s;
}

class VkdumpBlockFile : public ::testing::Test {
 protected:
  vktest::TempDir dir;
  vktest::MessageRecorder messages;
};

TEST_F(VkdumpBlockFile, ShowsHeaderRingBlocksAndTree) {
  Sample s = makeSample();
  int rc;
  std::string out = dump(s.bytes, &rc);
  EXPECT_EQ(rc, 0) << out;
  for (const std::string& want :
       {std::string("format: block file"), std::string("header: root block 108, end offset"),
        std::string("free-list record at 12: 10 entries, next " + std::to_string(s.second)),
        std::string("free-list record at " + std::to_string(s.second) + ": 1 entry, next 12"),
        std::string("104: block of 8 bytes, data at 108, the root block"),
        std::string("name tree: root node at " + std::to_string(s.root)),
        std::string("node at " + std::to_string(s.right) + " (depth 2, leaf): 19/20 keys"), std::string("\"k29\" = "),
        std::string("name tree: 30 key(s) in 3 node(s), height 2"), std::string("0 violation(s)")})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  // With a null stream only the summary is produced, which the checks below count.
  vkdump::BlockFileSummary sum = vkdump::checkBlockFile(s.bytes.data(), s.bytes.size(), nullptr);
  EXPECT_EQ(sum.pairs.size(), 30u);
  EXPECT_EQ(sum.height, 2);
  EXPECT_EQ(sum.records, 2u);
  EXPECT_EQ(sum.freeSpace.size(), 11u);
}

// Each damage is named with what is wrong, and vkdump answers 1.
TEST_F(VkdumpBlockFile, ReportsEachViolation) {
  const Sample s = makeSample();
  // The offset of the first entry of the first free-list record, used to forge overlaps.
  uint32_t firstFree = u32At(s.bytes, 16);
  // Each case damages one field of a fresh copy and names the message expected on a violation
  // line.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string message;
  } cases[] = {
      {"bad magic", [](std::vector<uint8_t>& b) { putU32(b, 12, 7); }, "bad magic number 7"},
      {"ring loops", [&](std::vector<uint8_t>& b) { putU32(b, s.second + 88, s.second); },
       "broken ring: it loops at " + std::to_string(s.second) + " without returning to offset 12"},
      {"ring leaves the file", [&](std::vector<uint8_t>& b) { putU32(b, s.second + 88, 0x7FFFFFF0); },
       "broken ring: next record"},
      {"count above 10", [](std::vector<uint8_t>& b) { putU32(b, 96, 12); }, "entry count 12 above 10"},
      {"free entries overlapping across records",
       [&](std::vector<uint8_t>& b) { putU32(b, s.second + 4, firstFree + 2); }, "blocks overlapping"},
      {"free space inside a used block", [&](std::vector<uint8_t>& b) { putU32(b, 16, firstFree + 3); },
       "free space inside a used block"},
      {"record size", [](std::vector<uint8_t>& b) { putU32(b, 8, 90); }, "record size 90, expected 92"},
      {"keys out of order", [&](std::vector<uint8_t>& b) { b[s.left + 168 + 16 * 3 + 1] = 'z'; },
       "keys out of order at node " + std::to_string(s.left)},
      {"node below its minimum", [&](std::vector<uint8_t>& b) { putU32(b, s.left, 9); },
       "node at " + std::to_string(s.left) + " holds 9 keys, below the minimum of 10"},
      {"count above 20", [&](std::vector<uint8_t>& b) { putU32(b, s.right, 25); }, "count 25 above 20"},
      {"leaves at different depths", [&](std::vector<uint8_t>& b) { putU32(b, s.root + 8, s.root); },
       "child offsets form a cycle or share the node at " + std::to_string(s.root)},
      {"child outside the file", [&](std::vector<uint8_t>& b) { putU32(b, s.root + 8, 0x10000); },
       "node at 65536 is not a 492-byte block in use"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy for each case, so damage from one case never carries into the next.
    std::vector<uint8_t> b = s.bytes;
    c.damage(b);
    int rc;
    std::string out = dump(b, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(reports(out, c.message)) << out;
  }
}

TEST_F(VkdumpBlockFile, LeavesAtDifferentDepths) {
  // A root over one leaf and one inner node whose children are leaves.
  std::vector<uint8_t> b;
  {
    VK_STORAGE_MANAGER sm("d.dat");
    VK_RESOURCE_MANAGER rm(sm);
    // 300 keys give a tree of height 3, so the root's first child is an inner node.
    for (int i = 0; i < 300; ++i) rm.InsertKeyAndValue(("k" + std::to_string(1000 + i)).c_str(), i);
  }
  b = vktest::readFile("d.dat");
  // The header word at offset 0 points to the root block, whose first word holds the root node
  // offset.
  uint32_t root = u32At(b, u32At(b, 0));
  uint32_t inner = u32At(b, root + 4);
  uint32_t leaf = u32At(b, inner + 4);
  putU32(b, root + 4, leaf);  // the root's first child is now a leaf, one level too high
  int rc;
  std::string out = dump(b, &rc);
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(reports(out, "leaves at different depths (2 to 3)")) << out;
}

TEST_F(VkdumpBlockFile, TruncatedAndForeignFiles) {
  int rc;
  // Only 16 bytes long, so the checker must reject it before reading any record.
  std::string out = dump(vktest::hex("FF FF FF FF 68 00 00 00 5C 00 00 00 34 12 00 00"), &rc);
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(reports(out, "file of 16 bytes is shorter than the header")) << out;
  // A file of stored objects is not taken for a block file, even with 92 at offset 8.
  out = dump(vktest::hex("00 10 00 00 AA AA 00 00 5C 00 00 00 AA AA 00 00"), &rc);
  EXPECT_EQ(out.find("block file"), std::string::npos) << out;
}

}  // namespace
