#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "VK_RMGR.h"
#include "vk_test.h"

namespace {

using vktest::hexOf;
using vktest::readFile;

uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  if (at + 4 > b.size()) return 0xDEADBEEF;
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// A node as the file holds it.
struct Node {
  uint32_t count;
  std::vector<uint32_t> children, values;
  std::vector<std::string> keys;
};

Node nodeAt(const std::vector<uint8_t>& b, size_t at) {
  Node n;
  n.count = u32At(b, at);
  for (uint32_t i = 0; i <= n.count && i <= 20; ++i) n.children.push_back(u32At(b, at + 4 + 4 * i));
  for (uint32_t i = 0; i < n.count && i < 20; ++i) {
    n.values.push_back(u32At(b, at + 88 + 4 * i));
    n.keys.push_back(std::string(reinterpret_cast<const char*>(&b[at + 168 + 16 * i])));
  }
  return n;
}

std::string key(int i) {
  char k[8];
  snprintf(k, sizeof k, "k%02d", i);
  return k;
}

void collect(const char* k, unsigned long v, void* data) {
  static_cast<std::vector<std::pair<std::string, unsigned long>>*>(data)->emplace_back(k, v);
}

std::vector<std::pair<std::string, unsigned long>> contents(VK_RESOURCE_MANAGER& rm) {
  std::vector<std::pair<std::string, unsigned long>> v;
  rm.ApplyToKeyAndValue(collect, &v);
  return v;
}

class NameTree : public ::testing::Test {
 protected:
  vktest::TempDir dir;
  vktest::MessageRecorder messages;
  std::vector<uint8_t> bytes(VK_STORAGE_MANAGER& sm) {
    fflush(sm.file);
    return readFile("t.dat");
  }
};

TEST_F(NameTree, FreshFileGetsAnEmptyTreeInTheRootBlock) {
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  EXPECT_EQ(sm.RootBlock(), 108u);
  auto b = bytes(sm);
  EXPECT_EQ(b.size(), 112u);
  EXPECT_EQ(u32At(b, 104), 8u);
  EXPECT_EQ(u32At(b, 108), 0xFFFFFFFFu);
  EXPECT_EQ(rm.Entries(), 0);
  EXPECT_EQ(rm.Height(), 0);
  EXPECT_EQ(rm.Find("any"), VK_NO_BLOCK);
  EXPECT_EQ(rm.Remove("any"), 2);
  EXPECT_TRUE(messages.messages.empty());
}

// Twenty keys fill the root; the 21st splits it into a root of one key over two nodes of ten.
TEST_F(NameTree, TwentyFirstKeySplitsTheRoot) {
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(rm.InsertKeyAndValue(key(i).c_str(), 1000 + i));
  EXPECT_EQ(rm.Height(), 1);
  EXPECT_EQ(rm.RootOffset(), 116u);
  auto b = bytes(sm);
  EXPECT_EQ(u32At(b, 112), 492u);  // the node's block prefix
  Node r = nodeAt(b, 116);
  EXPECT_EQ(r.count, 20u);
  EXPECT_EQ(r.keys.front(), "k00");
  EXPECT_EQ(r.keys.back(), "k19");
  EXPECT_EQ(r.children[0], 0xFFFFFFFFu);

  ASSERT_TRUE(rm.InsertKeyAndValue(key(20).c_str(), 1020));
  EXPECT_EQ(rm.Height(), 2);
  EXPECT_EQ(rm.Entries(), 21);
  b = bytes(sm);
  EXPECT_EQ(u32At(b, 108), 1100u);  // new root after the left (116) and right (608) halves
  Node top = nodeAt(b, 1100);
  EXPECT_EQ(top.count, 1u);
  EXPECT_EQ(top.keys[0], "k10");
  EXPECT_EQ(top.values[0], 1010u);
  EXPECT_EQ(top.children, (std::vector<uint32_t>{116, 608}));
  Node left = nodeAt(b, 116), right = nodeAt(b, 608);
  EXPECT_EQ(left.count, 10u);
  EXPECT_EQ(left.keys.back(), "k09");
  EXPECT_EQ(right.count, 10u);
  EXPECT_EQ(right.keys.front(), "k11");
  EXPECT_EQ(right.values.back(), 1020u);
  EXPECT_EQ(right.children[0], 0xFFFFFFFFu);
  EXPECT_EQ(b.size(), 1100u + 488u);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(rm.Find(key(i).c_str()), 1000u + i);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(NameTree, DuplicateKeysKeepTheFirstValue) {
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  EXPECT_TRUE(rm.InsertKeyAndValue("name", 1));
  EXPECT_FALSE(rm.InsertKeyAndValue("name", 2));
  unsigned long v = 0;
  EXPECT_EQ(rm.FindKeyAndValue("name", v), 1u);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(rm.FindKeyAndValue("other", v), VK_NO_BLOCK);
  EXPECT_EQ(v, VK_NO_BLOCK);
  EXPECT_EQ(rm.Entries(), 1);
}

TEST_F(NameTree, TraversalIsInByteOrder) {
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  const char* names[] = {"beta", "Alpha", "alpha", "Zeta", "\xE0x", "_", "a", "Beta", "0"};
  for (unsigned i = 0; i < sizeof names / sizeof *names; ++i) rm.InsertKeyAndValue(names[i], i);
  std::vector<std::string> got;
  for (auto& kv : contents(rm)) got.push_back(kv.first);
  EXPECT_EQ(got, (std::vector<std::string>{"0", "Alpha", "Beta", "Zeta", "_", "a", "alpha", "beta", "\xE0x"}));
}

// Names are cut to 15 bytes, in every operation alike.
TEST_F(NameTree, LongNamesAreCutToFifteenBytes) {
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  EXPECT_TRUE(rm.InsertKeyAndValue("0123456789abcdefXYZ", 7));
  EXPECT_EQ(rm.Find("0123456789abcde"), 7u);
  EXPECT_EQ(rm.Find("0123456789abcdeQQ"), 7u);
  EXPECT_FALSE(rm.InsertKeyAndValue("0123456789abcde", 8));
  auto all = contents(rm);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].first, "0123456789abcde");
  EXPECT_EQ(rm.Remove("0123456789abcdeZZZZ"), 1);
  EXPECT_EQ(rm.Entries(), 0);
  EXPECT_FALSE(rm.InsertKeyAndValue(nullptr, 1));
  EXPECT_EQ(rm.Find(nullptr), VK_NO_BLOCK);
}

// Removing from a node of ten borrows from a sibling of eleven.
TEST_F(NameTree, RemovalBorrowsFromARichSibling) {
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  for (int i = 0; i <= 21; ++i) rm.InsertKeyAndValue(key(i).c_str(), i);  // left 10, right 11
  unsigned long endBefore = sm.EndOffset();
  EXPECT_EQ(rm.Remove("k03"), 1);
  auto b = bytes(sm);
  Node top = nodeAt(b, rm.RootOffset());
  EXPECT_EQ(top.keys, (std::vector<std::string>{"k11"}));
  EXPECT_EQ(nodeAt(b, 116).count, 10u);
  EXPECT_EQ(nodeAt(b, 116).keys.back(), "k10");
  EXPECT_EQ(nodeAt(b, 608).count, 10u);
  EXPECT_EQ(nodeAt(b, 608).keys.front(), "k12");
  EXPECT_EQ(sm.EndOffset(), endBefore);
  EXPECT_EQ(rm.Height(), 2);
}

// Removing from a node of ten whose sibling holds ten merges them into one node of twenty and
// frees the right node's block; the root, left without keys, gives way to the merged node.
TEST_F(NameTree, RemovalMergesAndTheTreeShrinks) {
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  for (int i = 0; i <= 20; ++i) rm.InsertKeyAndValue(key(i).c_str(), i);
  EXPECT_EQ(rm.Remove("k15"), 1);
  EXPECT_EQ(rm.Height(), 1);
  EXPECT_EQ(rm.RootOffset(), 116u);
  auto b = bytes(sm);
  EXPECT_EQ(u32At(b, 108), 116u);
  Node merged = nodeAt(b, 116);
  EXPECT_EQ(merged.count, 20u);
  EXPECT_EQ(merged.keys[10], "k10");
  EXPECT_EQ(merged.keys[15], "k16");
  // The right node (608) went to the free list; the old root (1100) was the last block.
  EXPECT_EQ(sm.EndOffset(), 1096u);
  EXPECT_EQ(u32At(b, 96), 1u);
  EXPECT_EQ(u32At(b, 16), 604u);
  EXPECT_EQ(u32At(b, 56), 492u);
  EXPECT_EQ(rm.Entries(), 20);
}

TEST_F(NameTree, RemovingAnInnerKeyUsesItsPredecessor) {
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  for (int i = 0; i <= 25; ++i) rm.InsertKeyAndValue(key(i).c_str(), i);
  EXPECT_EQ(rm.Remove("k10"), 1);  // the root's key
  EXPECT_EQ(rm.Find("k10"), VK_NO_BLOCK);
  auto b = bytes(sm);
  EXPECT_EQ(nodeAt(b, rm.RootOffset()).keys[0], "k11");  // after the refill, the separator moved on
  auto all = contents(rm);
  ASSERT_EQ(all.size(), 25u);
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].first, all[i].first);
}

TEST_F(NameTree, RemovingTheLastKeyEmptiesTheTreeOnDisk) {
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  rm.InsertKeyAndValue("only", 5);
  EXPECT_EQ(rm.Remove("only"), 1);
  EXPECT_EQ(rm.Remove("only"), 2);
  EXPECT_EQ(rm.Height(), 0);
  auto b = bytes(sm);
  EXPECT_EQ(u32At(b, 108), 0xFFFFFFFFu);
  EXPECT_EQ(sm.EndOffset(), 112u);  // the node was the last block
  EXPECT_TRUE(rm.InsertKeyAndValue("again", 6));
  EXPECT_EQ(rm.Find("again"), 6u);
}

// Clear frees every node (the same tree fits again without growing the file) but neither the
// value blocks nor the root block.
TEST_F(NameTree, ClearFreesEveryNodeButNotTheValues) {
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  unsigned long valueBlock = sm.Allocate(10);
  sm.SeekTo(valueBlock);
  sm.Write("value", 6);
  for (int i = 0; i < 300; ++i) rm.InsertKeyAndValue(key(i).c_str(), valueBlock);
  EXPECT_EQ(rm.Height(), 3);
  unsigned long endFull = sm.EndOffset();
  rm.Clear();
  EXPECT_EQ(rm.Entries(), 0);
  EXPECT_EQ(rm.Height(), 0);
  EXPECT_EQ(rm.Find("k01"), VK_NO_BLOCK);
  EXPECT_EQ(u32At(bytes(sm), 108), 0xFFFFFFFFu);
  for (int i = 0; i < 300; ++i) rm.InsertKeyAndValue(key(i).c_str(), valueBlock);
  EXPECT_LE(sm.EndOffset(), endFull);
  auto b = bytes(sm);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[valueBlock])), "value");
  EXPECT_EQ(rm.Find("k299"), valueBlock);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(NameTree, ReopenedFileFindsEveryKey) {
  std::map<std::string, unsigned long> model;
  {
    VK_STORAGE_MANAGER sm("t.dat");
    VK_RESOURCE_MANAGER rm(sm);
    for (int i = 0; i < 500; ++i) {
      std::string k = "n" + std::to_string(i * 7919 % 1000);
      if (rm.InsertKeyAndValue(k.c_str(), i)) model[k] = i;
    }
    for (int i = 0; i < 500; i += 3) {
      std::string k = "n" + std::to_string(i * 7919 % 1000);
      EXPECT_EQ(rm.Remove(k.c_str()), model.erase(k) ? 1 : 2);
    }
  }
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  EXPECT_TRUE(rm.IsUsable());
  EXPECT_EQ(rm.Entries(), static_cast<int>(model.size()));
  for (auto& kv : model) EXPECT_EQ(rm.Find(kv.first.c_str()), kv.second) << kv.first;
  auto all = contents(rm);
  EXPECT_EQ(all, (std::vector<std::pair<std::string, unsigned long>>(model.begin(), model.end())));
  EXPECT_TRUE(messages.messages.empty());
}

// A program killed right after a flush leaves a file that opens with every change made so far:
// inserts that split nodes and grow the tree, removals that merge nodes and fill free-list
// records (and reuse their space), each step flushed as the libraries do.
TEST_F(NameTree, KilledAfterAFlushLosesNothing) {
  struct Step {
    bool insert;
    std::string key;
  };
  std::vector<Step> steps;
  for (int i = 0; i < 600; ++i) steps.push_back({true, "n" + std::to_string(i * 7919 % 1000)});
  for (int i = 0; i < 600; i += 2) steps.push_back({false, "n" + std::to_string(i * 7919 % 1000)});
  for (int i = 600; i < 700; ++i) steps.push_back({true, "m" + std::to_string(i)});
  for (size_t killAt : {size_t(1), size_t(21), size_t(433), size_t(600), size_t(777), size_t(900), steps.size()}) {
    SCOPED_TRACE(killAt);
    std::remove("t.dat");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      VK_STORAGE_MANAGER sm("t.dat");
      VK_RESOURCE_MANAGER rm(sm);
      for (size_t i = 0; i < killAt; ++i) {
        if (steps[i].insert)
          rm.InsertKeyAndValue(steps[i].key.c_str(), i);
        else
          rm.Remove(steps[i].key.c_str());
        fflush(sm.file);
      }
      kill(getpid(), SIGKILL);
      _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    std::map<std::string, unsigned long> model;
    for (size_t i = 0; i < killAt; ++i) {
      if (steps[i].insert)
        model.emplace(steps[i].key, i);
      else
        model.erase(steps[i].key);
    }
    VK_STORAGE_MANAGER sm("t.dat");
    VK_RESOURCE_MANAGER rm(sm);
    ASSERT_TRUE(sm.IsUsable());
    ASSERT_TRUE(rm.IsUsable());
    EXPECT_EQ(contents(rm), (std::vector<std::pair<std::string, unsigned long>>(model.begin(), model.end())));
    // And it takes the next change.
    EXPECT_TRUE(rm.InsertKeyAndValue("after", 1));
    EXPECT_EQ(rm.Find("after"), 1UL);
  }
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(NameTree, ErrorTexts) {
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  struct {
    int code;
    const char* text;
  } cases[] = {{0, "File \"VK_RMGR\" String 449\nERROR DURING READ diskTreeErr"},
               {1, "File \"VK_RMGR\" String 452\nERROR DURING WRITE diskTreeErr"},
               {5, "File \"VK_RMGR\" String 455\nERROR DURING LSEEK diskTreeErr"}};
  for (auto& c : cases) {
    messages.messages.clear();
    rm.DiskTreeErr(c.code);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, 3);
    EXPECT_EQ(messages.messages[0].text, c.text);
  }
  messages.messages.clear();
  rm.DiskTreeErr(2);
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(NameTree, NodeBinarySearch) {
  RESORCE_NODE n;
  EXPECT_EQ(n.count, 0u);
  EXPECT_EQ(n.children[0], 0xFFFFFFFFu);
  EXPECT_EQ(n.children[1], 0xFFFFFFFFu);
  EXPECT_EQ(n.values[0], 0xFFFFFFFFu);
  EXPECT_EQ(n.BinarySearch("x"), 0);
  const char* ks[] = {"b", "d", "f", "h"};
  for (int i = 0; i < 4; ++i) strcpy(n.keys[i], ks[i]);
  n.count = 4;
  struct {
    const char* k;
    int pos;
  } cases[] = {{"a", 0}, {"b", 0}, {"c", 1}, {"d", 1}, {"e", 2}, {"g", 3}, {"h", 3}, {"i", 4}};
  for (auto& c : cases) EXPECT_EQ(n.BinarySearch(c.k), c.pos) << c.k;
  RESORCE_NODE one("key", 9);
  EXPECT_EQ(one.count, 1u);
  EXPECT_STREQ(one.keys[0], "key");
  EXPECT_EQ(one.values[0], 9u);
  EXPECT_TRUE(one.IsLeaf());
}

// A tree of height 3 (on a file of its own) whose nodes the damaged variants below break.
struct Sample {
  std::vector<uint8_t> bytes;
  uint32_t root, inner, leaf, otherLeaf;
};

Sample sampleTree() {
  Sample s;
  {
    VK_STORAGE_MANAGER sm("sample.dat");
    VK_RESOURCE_MANAGER rm(sm);
    for (int i = 0; i < 300; ++i) rm.InsertKeyAndValue(key(i).c_str(), i);
    s.root = static_cast<uint32_t>(rm.RootOffset());
  }
  s.bytes = readFile("sample.dat");
  s.inner = u32At(s.bytes, s.root + 4);        // root's first child
  s.leaf = u32At(s.bytes, s.inner + 4);        // its first child, a leaf
  s.otherLeaf = u32At(s.bytes, s.inner + 8);   // the next leaf
  return s;
}

// Damaged trees: each is reported, no operation crashes or loops, changes are refused, and
// the file keeps its bytes.
TEST_F(NameTree, DamagedTreesAreReportedAndLeftUntouched) {
  const Sample s = sampleTree();
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"node count above 20", [&](std::vector<uint8_t>& b) { putU32(b, s.inner, 21); }},
      {"child points to its parent", [&](std::vector<uint8_t>& b) { putU32(b, s.inner + 4, s.inner); }},
      {"child points to the root", [&](std::vector<uint8_t>& b) { putU32(b, s.inner + 8, s.root); }},
      {"child outside the file", [&](std::vector<uint8_t>& b) { putU32(b, s.inner + 8, 0x7FFFFF00); }},
      {"child inside the header", [&](std::vector<uint8_t>& b) { putU32(b, s.inner + 8, 0); }},
      {"child not at a node block", [&](std::vector<uint8_t>& b) { putU32(b, s.inner + 8, s.leaf + 4); }},
      {"two parents share a leaf", [&](std::vector<uint8_t>& b) { putU32(b, s.inner + 8, s.leaf); }},
      {"leaf at the wrong depth", [&](std::vector<uint8_t>& b) { putU32(b, s.root + 4, s.leaf); }},
      {"key without terminator", [&](std::vector<uint8_t>& b) { memset(&b[s.leaf + 168], 'x', 16); }},
      {"root offset outside the file", [&](std::vector<uint8_t>& b) { putU32(b, 108, 0x10000000); }},
      {"root offset in the header", [&](std::vector<uint8_t>& b) { putU32(b, 108, 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = s.bytes;
    c.damage(b);
    vktest::writeFile("t.dat", b);
    messages.messages.clear();
    {
      VK_STORAGE_MANAGER sm("t.dat");
      VK_RESOURCE_MANAGER rm(sm);
      // Walk everything: the damage must show up as a report.
      rm.Entries();
      std::vector<std::pair<std::string, unsigned long>> all;
      rm.ApplyToKeyAndValue(collect, &all);
      for (int i = 0; i < 300; ++i) rm.Find(key(i).c_str());
      EXPECT_GE(messages.count(3), 1u);
      EXPECT_FALSE(rm.IsUsable());
      EXPECT_FALSE(rm.InsertKeyAndValue("new", 1));
      EXPECT_EQ(rm.Remove("k150"), 0);
      rm.Clear();
    }
    EXPECT_TRUE(readFile("t.dat") == b) << "file changed";
  }
}

// A file that is no block file at all, or one whose free list is damaged, is only read.
TEST_F(NameTree, TreeOnADamagedBlockFileIsReadOnly) {
  const Sample s = sampleTree();
  std::vector<uint8_t> b = s.bytes;
  putU32(b, 12, 0);  // bad magic of the root free-list record
  vktest::writeFile("t.dat", b);
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  EXPECT_EQ(rm.Find("k123"), 123u);
  EXPECT_EQ(rm.Entries(), 300);
  EXPECT_FALSE(rm.InsertKeyAndValue("new", 1));
  EXPECT_EQ(rm.Remove("k123"), 0);
  fflush(sm.file);
  EXPECT_TRUE(readFile("t.dat") == b) << "file changed";
}

}  // namespace

namespace {

// A leaf's unused child links carry no meaning; stray values there must not travel with keys
// that move to another leaf (found by fuzzing: a borrowed key turned its leaf into an inner node).
TEST_F(NameTree, StrayLinksInLeavesAreIgnored) {
  std::vector<uint8_t> b;
  uint32_t left, right;
  {
    VK_STORAGE_MANAGER sm("t.dat");
    VK_RESOURCE_MANAGER rm(sm);
    for (int i = 0; i < 30; ++i) rm.InsertKeyAndValue(key(i).c_str(), i);
    fflush(sm.file);
    b = readFile("t.dat");
    left = u32At(b, rm.RootOffset() + 4);
    right = u32At(b, rm.RootOffset() + 8);
  }
  for (uint32_t i = 1; i <= 20; ++i) putU32(b, right + 4 + 4 * i, 0x12345678);
  vktest::writeFile("t.dat", b);
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  ASSERT_TRUE(rm.IsUsable());
  EXPECT_EQ(rm.Remove("k00"), 1);  // the left leaf borrows from the right one
  EXPECT_EQ(rm.Remove("k01"), 1);
  EXPECT_EQ(rm.Entries(), 28);
  for (int i = 2; i < 30; ++i) EXPECT_EQ(rm.Find(key(i).c_str()), static_cast<unsigned long>(i));
  fflush(sm.file);
  b = readFile("t.dat");
  EXPECT_EQ(u32At(b, right + 8), 0xFFFFFFFFu);
  EXPECT_EQ(u32At(b, left + 4 + 4 * 10), 0xFFFFFFFFu);
  EXPECT_TRUE(rm.IsUsable());
  EXPECT_TRUE(messages.messages.empty());
}

}  // namespace

namespace {

// A node whose two links lead to the same child: when that child falls below its minimum it
// must not be merged with itself, which would free its block while the tree still links it.
TEST_F(NameTree, ChildLinkedTwiceIsNotMergedWithItself) {
  std::vector<uint8_t> b;
  uint32_t top, left;
  {
    VK_STORAGE_MANAGER sm("t.dat");
    VK_RESOURCE_MANAGER rm(sm);
    for (int i = 0; i <= 20; ++i) rm.InsertKeyAndValue(key(i).c_str(), i);  // k10 over two leaves of 10
    fflush(sm.file);
    b = readFile("t.dat");
    top = rm.RootOffset();
    left = u32At(b, top + 4);
  }
  putU32(b, top + 8, left);
  vktest::writeFile("t.dat", b);
  VK_STORAGE_MANAGER sm("t.dat");
  VK_RESOURCE_MANAGER rm(sm);
  EXPECT_EQ(rm.Remove("k03"), 0);
  EXPECT_GE(messages.count(3), 1u);
  EXPECT_FALSE(rm.IsUsable());
  EXPECT_EQ(rm.RootOffset(), top);
  EXPECT_EQ(rm.Find("k04"), 4u);
  EXPECT_NE(sm.Allocate(RESORCE_NODE_SIZE), left) << "a linked node's block was freed";
}

}  // namespace
