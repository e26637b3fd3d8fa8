// Model-based randomized tests of block files and the name tree: random sequences of
// allocate/free and insert/find/remove/clear, mirrored in an interval model and a std::map,
// with the file closed and reopened at random points. After every step the file's bytes are
// walked by vkdump's checker, which must find no violation and exactly the model's contents.
//
// VK_MODEL_SEEDS=n runs n seeds (default 120, 12 under the sanitizers); VK_MODEL_SEED=s
// replays the one seed s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "VK_RMGR.h"
#include "dump.h"
#include "vk_test.h"

namespace {

std::vector<uint8_t> readAll(const char* name) {
  std::vector<uint8_t> b;
  FILE* f = fopen(name, "rb");
  if (!f) return b;
  fseek(f, 0, SEEK_END);
  b.resize(static_cast<size_t>(ftell(f)));
  fseek(f, 0, SEEK_SET);
  b.resize(fread(b.data(), 1, b.size(), f));
  fclose(f);
  return b;
}

// Sanitizer builds run a tenth of the seeds by default.
#if defined(__SANITIZE_ADDRESS__)
const uint32_t defaultSeeds = 12;
#else
const uint32_t defaultSeeds = 120;
#endif

struct Block {
  uint32_t size;  // usable bytes
  uint8_t fill;
};

// What the sequences reached, printed so that a weakened generator shows.
struct Stats {
  int maxHeight = 0;
  size_t maxRecords = 0, maxKeys = 0, maxFree = 0;
} stats;

class BlockModel {
 public:
  explicit BlockModel(uint32_t seed) : seed(seed), rng(seed) {
    // Profiles: 0 few keys, 1 a medium tree, 2 mostly blocks, 3 (one seed in eight) a tree
    // of height 3 grown and shrunk again.
    profile = seed % 8 == 3 ? 3 : seed % 3;
    keySpace = profile == 0 ? 40 : profile == 1 ? 400 : profile == 2 ? 60 : 3000;
    steps = profile == 1 ? 600 : profile == 3 ? 2400 : 160;
  }

  void run() {
    remove("m.dat");
    open();
    for (step = 0; step < steps; ++step) {
      one();
      if (::testing::Test::HasFatalFailure()) return;
      check();
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

 private:
  void open() {
    rm.reset();
    sm = std::make_unique<VK_STORAGE_MANAGER>("m.dat");
    ASSERT_TRUE(sm->IsUsable()) << where();
    rm = std::make_unique<VK_RESOURCE_MANAGER>(*sm);
    ASSERT_TRUE(rm->IsUsable()) << where();
  }

  std::string where() const { return "seed " + std::to_string(seed) + " step " + std::to_string(step); }

  uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }

  std::string randomKey() {
    uint32_t i = pick(keySpace);
    // Names of 1 to 15 bytes (a few longer, which are cut), mixed case, spread over the space.
    std::string k = (i % 3 ? "n" : "N") + std::to_string(i * 2654435761u % 1000003u);
    if (i % 17 == 0) k += "-long-name-cut";
    if (i % 29 == 0) k = std::string(1, static_cast<char>(0xA0 + i % 32)) + k;
    return k.substr(0, 15);
  }

  unsigned long allocSize() {
    switch (pick(20)) {
      case 0: return 88;   // a free-list record's size
      case 1: return 488;  // a node's size
      case 2: case 3: case 4: case 5: case 6: case 7: return 41 + pick(260);
      default: return 1 + pick(40);
    }
  }

  void one() {
    // Insertions dominate the first half, removals the second, so that trees grow and shrink.
    bool growing = step < steps / 2;
    uint32_t op = pick(100);
    if (op < 3) {
      open();
    } else if (op < 4 && profile != 1) {
      rm->Clear();
      tree.clear();
    } else if (op < (profile == 2 ? 45 : profile == 3 ? 8 : 20)) {
      unsigned long n = allocSize();
      unsigned long at = sm->Allocate(n);
      ASSERT_NE(at, VK_NO_BLOCK) << where();
      auto next = blocks.lower_bound(static_cast<uint32_t>(at));
      ASSERT_TRUE(next == blocks.end() || at + n + 4 <= next->first) << where() << ": overlaps a block in use";
      if (next != blocks.begin()) {
        auto prev = std::prev(next);
        ASSERT_LE(prev->first + prev->second.size, at - 4) << where() << ": overlaps a block in use";
      }
      uint8_t fill = static_cast<uint8_t>(pick(256));
      std::string data(n, static_cast<char>(fill));
      ASSERT_TRUE(sm->SeekTo(at) && sm->Write(data.data(), static_cast<int>(n))) << where();
      blocks[static_cast<uint32_t>(at)] = Block{static_cast<uint32_t>(n), fill};
    } else if (op < (profile == 2 ? 80 : profile == 3 ? 12 : 35)) {
      if (blocks.empty()) return;
      auto it = blocks.begin();
      std::advance(it, pick(static_cast<uint32_t>(blocks.size())));
      sm->Deallocate(it->first);
      blocks.erase(it);
    } else if (op < (growing ? (profile == 3 ? 92 : 75) : 55)) {
      std::string k = randomKey();
      uint32_t v = static_cast<uint32_t>(rng());
      bool fresh = !tree.count(k);
      ASSERT_EQ(rm->InsertKeyAndValue(k.c_str(), v), fresh ? 1 : 0) << where() << " insert " << k;
      if (fresh) tree[k] = v;
    } else if (op < (growing ? 85 : 70)) {
      std::string k = randomKey();
      auto it = tree.find(k);
      ASSERT_EQ(rm->Find(k.c_str()), it == tree.end() ? VK_NO_BLOCK : it->second) << where() << " find " << k;
    } else {
      std::string k = randomKey();
      if (!tree.empty() && pick(2)) {  // mostly keys that are present
        auto it = tree.begin();
        std::advance(it, pick(static_cast<uint32_t>(tree.size())));
        k = it->first;
      }
      ASSERT_EQ(rm->Remove(k.c_str()), tree.erase(k) ? 1 : 2) << where() << " remove " << k;
    }
  }

  void check() {
    ASSERT_EQ(fflush(sm->file), 0);
    std::vector<uint8_t> bytes = readAll("m.dat");
    vkdump::BlockFileSummary s = vkdump::checkBlockFile(bytes.data(), bytes.size(), nullptr);
    ASSERT_TRUE(s.violations.empty()) << where() << ": " << s.violations.front();
    ASSERT_TRUE(s.tree) << where();
    // In use: the root block, the tree's nodes and exactly the model's blocks, intact.
    ASSERT_EQ(s.used.size(), blocks.size() + 1 + s.nodes) << where();
    size_t found = 0;
    for (auto& u : s.used) {
      auto it = blocks.find(u.first + 4);
      if (it == blocks.end()) continue;
      ++found;
      ASSERT_EQ(u.second, it->second.size + 4) << where() << " block " << it->first;
      const uint8_t* p = bytes.data() + it->first;
      ASSERT_LE(it->first + it->second.size, bytes.size()) << where();
      const uint8_t* bad = std::find_if(p, p + it->second.size, [&](uint8_t c) { return c != it->second.fill; });
      ASSERT_EQ(bad, p + it->second.size) << where() << ": block " << it->first << " overwritten at byte " << bad - p;
    }
    ASSERT_EQ(found, blocks.size()) << where();
    ASSERT_EQ(s.pairs.size(), tree.size()) << where();
    auto it = tree.begin();
    for (auto& kv : s.pairs) {
      ASSERT_EQ(kv.first, it->first) << where();
      ASSERT_EQ(kv.second, it->second) << where() << " value of " << kv.first;
      ++it;
    }
    ASSERT_EQ(rm->Height(), s.height) << where();
    stats.maxHeight = std::max(stats.maxHeight, s.height);
    stats.maxRecords = std::max(stats.maxRecords, s.records);
    stats.maxKeys = std::max(stats.maxKeys, tree.size());
    stats.maxFree = std::max(stats.maxFree, s.freeSpace.size());
    if (step % 50 == 0) {
      ASSERT_EQ(rm->Entries(), static_cast<int>(tree.size())) << where();
    }
  }

  uint32_t seed;
  std::mt19937 rng;
  uint32_t profile, keySpace, steps;
  uint32_t step = 0;
  std::unique_ptr<VK_STORAGE_MANAGER> sm;
  std::unique_ptr<VK_RESOURCE_MANAGER> rm;
  std::map<uint32_t, Block> blocks;
  std::map<std::string, uint32_t> tree;
};

uint32_t envNumber(const char* name, uint32_t fallback) {
  const char* v = getenv(name);
  return v && *v ? static_cast<uint32_t>(strtoul(v, nullptr, 10)) : fallback;
}

TEST(BlockFileModel, RandomSequencesKeepTheInvariants) {
  vktest::TempDir dir;
  vktest::MessageRecorder messages;
  uint32_t first = 1, count = envNumber("VK_MODEL_SEEDS", defaultSeeds);
  if (getenv("VK_MODEL_SEED")) {
    first = envNumber("VK_MODEL_SEED", 1);
    count = 1;
  }
  std::cout << "block file model: seeds " << first << " to " << first + count - 1
            << " (VK_MODEL_SEED=s replays one, VK_MODEL_SEEDS=n runs more)\n";
  for (uint32_t seed = first; seed < first + count; ++seed) {
    BlockModel(seed).run();
    if (HasFailure()) {
      std::cout << "failing seed: " << seed << "\n";
      return;
    }
    ASSERT_TRUE(messages.messages.empty()) << "seed " << seed << ": " << messages.messages[0].text;
  }
  std::cout << "reached: height " << stats.maxHeight << ", " << stats.maxKeys << " keys, " << stats.maxFree
            << " free entries in " << stats.maxRecords << " free-list records\n";
}

}  // namespace
