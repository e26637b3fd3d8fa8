#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "VK_FACT.h"
#include "VK_SMGR.h"
#include "vk_test.h"

namespace {

using vktest::hex;
using vktest::hexOf;
using vktest::readFile;

uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  if (at + 4 > b.size()) return 0xDEADBEEF;
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The free entries of the record at `at` as "start+size" pairs.
std::string entries(const std::vector<uint8_t>& b, size_t at) {
  std::string s;
  uint32_t n = u32At(b, at + 84);
  for (uint32_t i = 0; i < n && i < 10; ++i)
    s += (s.empty() ? "" : " ") + std::to_string(u32At(b, at + 4 + 4 * i)) + "+" +
         std::to_string(u32At(b, at + 44 + 4 * i));
  return s;
}

class StorageManager : public ::testing::Test {
 protected:
  vktest::TempDir dir;
  vktest::MessageRecorder messages;
  std::vector<uint8_t> bytes() {
    return readFile("b.dat");
  }
};

TEST_F(StorageManager, NewFileIsFormattedByteExact) {
  {
    VK_STORAGE_MANAGER sm("b.dat");
    EXPECT_TRUE(sm.IsUsable());
    EXPECT_TRUE(sm.IsRootFreeList());
    EXPECT_TRUE(sm.OnlyRootFreeList());
    EXPECT_EQ(sm.RootBlock(), VK_NO_BLOCK);
    EXPECT_EQ(sm.EndOffset(), 104u);
  }
  std::vector<uint8_t> expect = hex("FF FF FF FF 68 00 00 00 5C 00 00 00 34 12 00 00");
  expect.resize(12 + 84, 0);
  auto tail = hex("00 00 00 00 0C 00 00 00");
  expect.insert(expect.end(), tail.begin(), tail.end());
  auto b = bytes();
  ASSERT_EQ(b.size(), 104u);
  // Unused entries are never read: compare everything but them.
  for (size_t i = 16; i < 96; ++i) b[i] = 0;
  EXPECT_EQ(hexOf(b), hexOf(expect));
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(StorageManager, FirstAllocationBecomesTheRootBlock) {
  VK_STORAGE_MANAGER sm("b.dat");
  EXPECT_EQ(sm.Allocate(0), VK_NO_BLOCK);
  fflush(sm.file);
  EXPECT_EQ(bytes().size(), 104u);
  EXPECT_EQ(sm.Allocate(4), 108u);
  EXPECT_EQ(sm.Allocate(10), 116u);
  fflush(sm.file);
  auto b = bytes();
  EXPECT_EQ(u32At(b, 0), 108u);
  EXPECT_EQ(u32At(b, 4), 126u);
  EXPECT_EQ(u32At(b, 104), 8u);
  EXPECT_EQ(u32At(b, 112), 14u);
  sm.Deallocate(108);  // the root block is never freed
  fflush(sm.file);
  EXPECT_TRUE(bytes() == b) << "file changed";
}

TEST_F(StorageManager, FreeingTheLastBlockShrinksTheUsedArea) {
  VK_STORAGE_MANAGER sm("b.dat");
  sm.Allocate(4);
  unsigned long a = sm.Allocate(20), c = sm.Allocate(30);
  sm.Deallocate(c);
  EXPECT_EQ(sm.EndOffset(), c - 4);
  sm.Deallocate(a);
  EXPECT_EQ(sm.EndOffset(), a - 4);
  fflush(sm.file);
  auto b = bytes();
  EXPECT_EQ(u32At(b, 4), a - 4);
  EXPECT_EQ(entries(b, 12), "");
  EXPECT_EQ(sm.Allocate(20), a);  // taken at the end again
}

// Two adjacent blocks freed in either order become one entry, reused exactly by an allocation
// of their total size.
TEST_F(StorageManager, AdjacentBlocksCoalesceAndAreReusedExactly) {
  for (int order = 0; order < 2; ++order) {
    SCOPED_TRACE(order);
    remove("b.dat");
    VK_STORAGE_MANAGER sm("b.dat");
    sm.Allocate(4);
    unsigned long a = sm.Allocate(16), b = sm.Allocate(26);
    sm.Allocate(8);  // keeps a and b away from the end
    sm.Deallocate(order ? b : a);
    sm.Deallocate(order ? a : b);
    fflush(sm.file);
    EXPECT_EQ(entries(bytes(), 12), std::to_string(a - 4) + "+50");
    EXPECT_EQ(sm.Allocate(46), a);
    fflush(sm.file);
    EXPECT_EQ(entries(bytes(), 12), "");
    EXPECT_EQ(u32At(bytes(), a - 4), 50u);
  }
}

TEST_F(StorageManager, FirstFitSplitsTheEntry) {
  VK_STORAGE_MANAGER sm("b.dat");
  sm.Allocate(4);
  unsigned long a = sm.Allocate(96);
  sm.Allocate(1);
  sm.Deallocate(a);  // entry (a-4, 100)
  EXPECT_EQ(sm.Allocate(16), a);
  fflush(sm.file);
  EXPECT_EQ(entries(bytes(), 12), std::to_string(a + 16) + "+80");
  EXPECT_EQ(u32At(bytes(), a - 4), 20u);
}

// Eleven separate blocks fill the root record and start a second record, linked after the
// root; emptying the root record later moves the second record's contents into offset 12.
TEST_F(StorageManager, FullRecordGrowsTheRingAndEmptiedRecordsAreDeleted) {
  VK_STORAGE_MANAGER sm("b.dat");
  sm.Allocate(4);
  std::vector<unsigned long> blocks;
  for (int i = 0; i < 11; ++i) {
    blocks.push_back(sm.Allocate(12));
    sm.Allocate(12);  // a live neighbour keeps the freed ones apart
  }
  unsigned long endBefore = sm.EndOffset();
  for (unsigned long p : blocks) sm.Deallocate(p);
  fflush(sm.file);
  auto b = bytes();
  EXPECT_EQ(u32At(b, 96), 10u);            // root record full
  uint32_t second = u32At(b, 100);          // its next
  EXPECT_EQ(second, endBefore);             // the new record was taken at the end
  EXPECT_EQ(u32At(b, second), 0x1234u);
  EXPECT_EQ(u32At(b, second + 88), 12u);    // ring closes at the root record
  EXPECT_EQ(entries(b, second), std::to_string(blocks[10] - 4) + "+16");
  EXPECT_EQ(sm.EndOffset(), endBefore + 92);

  // The second record is current and gives its entry first; emptied, it leaves the ring, and
  // being the last block it shrinks the used area.
  EXPECT_EQ(sm.Allocate(12), blocks[10]);
  EXPECT_TRUE(sm.OnlyRootFreeList());
  EXPECT_EQ(sm.EndOffset(), endBefore);
  EXPECT_TRUE(messages.messages.empty());
}

// When the root record empties, the next record's contents move to offset 12 and the next
// record's place is freed.
TEST_F(StorageManager, EmptiedRootRecordTakesOverTheNext) {
  VK_STORAGE_MANAGER sm("b.dat");
  sm.Allocate(4);
  std::vector<unsigned long> blocks;
  for (int i = 0; i < 11; ++i) {
    blocks.push_back(sm.Allocate(12));
    sm.Allocate(12);
  }
  for (unsigned long p : blocks) sm.Deallocate(p);
  unsigned long second = sm.EndOffset() - 92;
  sm.Allocate(100);  // found nowhere in the ring: taken at the end; the root record is current
  EXPECT_TRUE(sm.IsRootFreeList());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(sm.Allocate(12), blocks[i]);
  EXPECT_TRUE(sm.OnlyRootFreeList());
  fflush(sm.file);
  auto b = bytes();
  EXPECT_EQ(entries(b, 12), std::to_string(blocks[10] - 4) + "+16 " + std::to_string(second) + "+92");
  EXPECT_EQ(u32At(b, 100), 12u);
  EXPECT_TRUE(messages.messages.empty());
}

// A second record that empties is unlinked from the ring; its place is freed like a block
// (here into a third record, since the root record is full).
TEST_F(StorageManager, NonRootRecordEmptiedIsUnlinked) {
  VK_STORAGE_MANAGER sm("b.dat");
  sm.Allocate(4);
  std::vector<unsigned long> blocks;
  for (int i = 0; i < 11; ++i) {
    blocks.push_back(sm.Allocate(12));
    sm.Allocate(12);
  }
  for (unsigned long p : blocks) sm.Deallocate(p);
  unsigned long second = sm.EndOffset() - 92;
  unsigned long x = sm.Allocate(100);
  sm.Allocate(100);
  sm.Deallocate(x);  // root record full: goes into the second record, which becomes current
  EXPECT_FALSE(sm.IsRootFreeList());
  EXPECT_EQ(sm.Allocate(12), blocks[10]);
  unsigned long third = sm.EndOffset();
  EXPECT_EQ(sm.Allocate(100), x);  // empties the second record
  fflush(sm.file);
  auto b = bytes();
  EXPECT_EQ(u32At(b, 96), 10u);
  EXPECT_EQ(u32At(b, 100), third);
  EXPECT_EQ(u32At(b, third + 88), 12u);
  EXPECT_EQ(entries(b, third), std::to_string(second) + "+92");
  EXPECT_EQ(sm.EndOffset(), third + 92);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(StorageManager, ReopenedFileContinuesWhereItStopped) {
  unsigned long a, c;
  {
    VK_STORAGE_MANAGER sm("b.dat");
    sm.Allocate(4);
    a = sm.Allocate(40);
    sm.Allocate(40);
    c = sm.Allocate(40);
    sm.Deallocate(a);
  }
  VK_STORAGE_MANAGER sm("b.dat");
  EXPECT_TRUE(sm.IsUsable());
  EXPECT_EQ(sm.RootBlock(), 108u);
  EXPECT_EQ(sm.Allocate(40), a);
  EXPECT_EQ(sm.Allocate(40), c + 44);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(StorageManager, ErrorsAreReportedWithTheirTexts) {
  vktest::writeFile("b.dat", hex("FF FF FF FF 68 00 00 00 5D 00 00 00"));
  VK_STORAGE_MANAGER sm("b.dat");
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].kind, 3);
  EXPECT_EQ(messages.messages[0].text,
            "File \"VK_SMGR\" String 303\nVK_STORAGE_MANAGER:: Error: wrong free list size.");
  struct {
    int code;
    const char* text;
  } texts[] = {{0, "Error during read."},
               {1, "Error during write."},
               {2, "Error during open."},
               {3, "Error during close."},
               {4, "Error during file creation."},
               {5, "Error during seek."},
               {7, "Error: disk full."},
               {8, "Error: bad free list magic number."}};
  for (auto& t : texts) {
    messages.messages.clear();
    sm.StorageMgrErr(t.code);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, std::string("File \"VK_SMGR\" String 303\nVK_STORAGE_MANAGER:: ") + t.text);
  }
}

// A sound file with a second record, used as the base of the damaged variants below.
std::vector<uint8_t> soundFile(unsigned long& second, std::vector<unsigned long>& live) {
  {
    VK_STORAGE_MANAGER sm("base.dat");
    sm.Allocate(4);
    std::vector<unsigned long> freed;
    for (int i = 0; i < 11; ++i) {
      freed.push_back(sm.Allocate(12));
      live.push_back(sm.Allocate(12));
    }
    live.push_back(sm.Allocate(50));
    for (unsigned long p : freed) sm.Deallocate(p);
    second = sm.EndOffset() - 92;
  }
  return readFile("base.dat");
}

// Damaged files are reported and then only read: no allocation, no freeing, no byte changed.
TEST_F(StorageManager, DamagedFilesAreReportedAndLeftUntouched) {
  unsigned long second;
  std::vector<unsigned long> live;
  const std::vector<uint8_t> base = soundFile(second, live);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* text;
  } cases[] = {
      {"truncated header", [](std::vector<uint8_t>& b) { b.resize(50); }, "Error during read."},
      {"record size", [](std::vector<uint8_t>& b) { putU32(b, 8, 88); }, "wrong free list size"},
      {"root magic", [](std::vector<uint8_t>& b) { putU32(b, 12, 0x4321); }, "magic number"},
      {"second magic", [&](std::vector<uint8_t>& b) { putU32(b, second, 0); }, "magic number"},
      {"count above 10", [](std::vector<uint8_t>& b) { putU32(b, 96, 11); }, "Error during read."},
      {"ring loops without the root", [&](std::vector<uint8_t>& b) { putU32(b, second + 88, second); },
       "Error during read."},
      {"next beyond the file", [](std::vector<uint8_t>& b) { putU32(b, 100, 0x7FFFFFF0); }, "Error during read."},
      {"entry beyond the end", [](std::vector<uint8_t>& b) { putU32(b, 16, 0x10000000); }, "Error during read."},
      {"entries out of order", [](std::vector<uint8_t>& b) { putU32(b, 20, 120); }, "Error during read."},
      {"free entry over a live block", [&](std::vector<uint8_t>& b) { putU32(b, 56, 40); }, "Error during read."},
      {"size prefix past the end", [&](std::vector<uint8_t>& b) { putU32(b, live.back() - 4, 100000); },
       "Error during read."},
      {"end offset beyond the file", [](std::vector<uint8_t>& b) { putU32(b, 4, 0x00F00000); }, "Error during read."},
      {"end offset below the header", [](std::vector<uint8_t>& b) { putU32(b, 4, 50); }, "Error during read."},
      {"no root block but blocks", [](std::vector<uint8_t>& b) { putU32(b, 0, 0xFFFFFFFF); }, "Error during read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = base;
    c.damage(b);
    vktest::writeFile("b.dat", b);
    messages.messages.clear();
    {
      VK_STORAGE_MANAGER sm("b.dat");
      EXPECT_FALSE(sm.IsUsable());
      ASSERT_GE(messages.count(3), 1u);
      EXPECT_NE(messages.messages[0].text.find(c.text), std::string::npos) << messages.messages[0].text;
      EXPECT_EQ(sm.Allocate(8), VK_NO_BLOCK);
      sm.Deallocate(live[0]);
    }
    EXPECT_TRUE(bytes() == b) << "file changed";
  }
}

// Wrong arguments to Deallocate free nothing and are reported.
TEST_F(StorageManager, WrongOffsetsFreeNothing) {
  VK_STORAGE_MANAGER sm("b.dat");
  sm.Allocate(4);
  unsigned long a = sm.Allocate(30);
  unsigned long b = sm.Allocate(30);
  sm.Allocate(30);
  for (unsigned long p : {a, b}) {  // contents that no size prefix could be
    sm.SeekTo(p);
    sm.Write(std::string(30, 'A').c_str(), 30);
  }
  sm.Deallocate(a);
  fflush(sm.file);
  const std::vector<uint8_t> before = bytes();
  for (unsigned long wrong : {a, a + 8, 3ul, 100ul, 5000000ul, b + 30}) {
    SCOPED_TRACE(wrong);
    messages.messages.clear();
    sm.Deallocate(wrong);
    fflush(sm.file);
    EXPECT_TRUE(bytes() == before) << "file changed";
    EXPECT_GE(messages.count(3), 1u);
  }
  EXPECT_TRUE(sm.IsUsable());
  EXPECT_EQ(sm.Allocate(30), a);
}

TEST_F(StorageManager, ObjectIdentityAndStoredForm) {
  VK_STORAGE_MANAGER sm("b.dat");
  EXPECT_EQ(sm.ClassId(), 4117u);
  EXPECT_STREQ(sm.ClassName(), "VK_STORAGE_MANAGER::");
  EXPECT_TRUE(sm.IsKindOf(4116));
  EXPECT_TRUE(sm.IsKindOf(4117));
  EXPECT_EQ(sm.Duplicate(), nullptr);
  VK_OBJECT* n = sm.NewSpecies();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->ClassId(), 4117u);
  EXPECT_EQ(static_cast<VK_STORAGE*>(n)->file, nullptr);
  delete n;
  EXPECT_EQ(sm.BinaryStoreSize(), 14u);
  {
    VK_STORAGE out("o.dat");
    EXPECT_TRUE(sm.StoreTo(&out));
  }
  EXPECT_EQ(hexOf(readFile("o.dat")), "15 10 00 00 AA AA 00 00 62 2E 64 61 74 00");
  {
    VK_STORAGE in("o.dat");
    VK_STORAGE_MANAGER back;
    EXPECT_TRUE(back.ReadFrom(&in));
    EXPECT_STREQ(back.GetName(), "b.dat");
    EXPECT_TRUE(back.IsUsable());
    EXPECT_EQ(back.EndOffset(), 104u);
  }
}

TEST_F(StorageManager, WithoutFileNothingHappens) {
  VK_STORAGE_MANAGER sm;
  EXPECT_FALSE(sm.IsUsable());
  EXPECT_EQ(sm.Allocate(4), VK_NO_BLOCK);
  sm.Deallocate(108);
  EXPECT_TRUE(sm.Init("late.dat"));
  EXPECT_TRUE(sm.IsUsable());
  EXPECT_EQ(sm.Allocate(4), 108u);
}

TEST_F(StorageManager, FreeListRecordOperations) {
  FREE_LIST_DATA r;
  r.Initialize(500);
  EXPECT_EQ(r.next, 500u);
  EXPECT_TRUE(r.EnterFreeSpace(300, 10));
  EXPECT_TRUE(r.EnterFreeSpace(100, 10));
  EXPECT_TRUE(r.EnterFreeSpace(200, 10));
  EXPECT_TRUE(r.EnterFreeSpace(110, 90));  // joins 100 and 200 into one
  ASSERT_EQ(r.count, 2u);
  EXPECT_EQ(r.start[0], 100u);
  EXPECT_EQ(r.size[0], 110u);
  EXPECT_TRUE(r.EnterFreeSpace(290, 10));  // ends where 300 begins
  EXPECT_EQ(r.start[1], 290u);
  EXPECT_EQ(r.size[1], 20u);
  EXPECT_EQ(r.Allocate(111), VK_NO_BLOCK);
  EXPECT_EQ(r.Allocate(20), 100u);  // first fit splits the first entry
  EXPECT_EQ(r.start[0], 120u);
  EXPECT_EQ(r.Allocate(90), 120u);  // an exact fit removes it
  ASSERT_EQ(r.count, 1u);
  EXPECT_EQ(r.start[0], 290u);
  for (unsigned long i = 0; i < 9; ++i) EXPECT_TRUE(r.AddFreeSpace(1000 + 100 * i, 5));
  EXPECT_FALSE(r.AddFreeSpace(5000, 5));
  EXPECT_TRUE(r.EntriesSound(104, 10000));
  unsigned char b[92];
  r.ToBytes(b);
  FREE_LIST_DATA back;
  back.FromBytes(b);
  EXPECT_EQ(memcmp(&back, &r, sizeof r), 0);
}

}  // namespace

TEST(StorageManagerFactory, BuiltByClassIdWithoutAFile) {
  VK_OBJECT* o = BuildObject(4117);
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->ClassName(), "VK_STORAGE_MANAGER::");
  EXPECT_EQ(static_cast<VK_STORAGE*>(o)->GetName(), nullptr);
  delete o;
}
