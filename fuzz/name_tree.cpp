// Arbitrary bytes opened as a block file with a name tree, then random insertions, lookups,
// removals, clears, walks and reopenings. Input: one byte n, then n operation bytes, then the
// file. Checked besides the sanitizers: a refused file keeps every byte; a file that vkdump's
// checker finds sound is accepted, stays sound, and its tree answers like a std::map.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VK_RMGR.h"
#include "dump.h"
#include "fuzz_common.h"

namespace {
std::vector<uint8_t> readAll(const std::string& name) {
  std::vector<uint8_t> b;
  FILE* f = fopen(name.c_str(), "rb");
  if (!f) return b;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
  fclose(f);
  return b;
}

void count(const char*, unsigned long, void* data) { ++*static_cast<int*>(data); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkfuzz::quietMessages();
  if (size < 1) return 0;
  size_t nops = data[0] < size - 1 ? data[0] : size - 1;
  const uint8_t* ops = data + 1;
  const uint8_t* file = data + 1 + nops;
  size_t fileSize = size - 1 - nops;
  const std::string& name = vkfuzz::scratchFile(file, fileSize);

  vkdump::BlockFileSummary before = vkdump::checkBlockFile(file, fileSize, nullptr);
  bool sound = before.violations.empty() && before.tree;
  std::map<std::string, unsigned long> model;
  for (auto& kv : before.pairs) model[kv.first] = kv.second;

  auto sm = std::make_unique<VK_STORAGE_MANAGER>(name.c_str());
  auto rm = std::make_unique<VK_RESOURCE_MANAGER>(*sm);
  bool usable = rm->IsUsable() && sm->IsUsable();
  bool fresh = fileSize == 0;  // an empty file is formatted: it starts a new tree
  if (sound && !usable) abort();
  for (size_t i = 0; i < nops; ++i) {
    uint8_t b = ops[i];
    // Keys from a small space so that operations meet the same names.
    std::string key = "k" + std::to_string((b >> 3) * 7 % 41);
    if (b & 4) key += "-a-longer-name";
    std::string cut = key.substr(0, 15);
    bool check = (sound || fresh) && usable;
    switch (b & 3) {
      case 0: {
        vk_boolean r = rm->InsertKeyAndValue(key.c_str(), b);
        if (check && r != (model.count(cut) ? 0 : 1)) abort();
        if (check && r) model[cut] = b;
        break;
      }
      case 1: {
        unsigned long v = rm->Find(key.c_str());
        if (check && v != (model.count(cut) ? model[cut] : VK_NO_BLOCK)) abort();
        break;
      }
      case 2: {
        int r = rm->Remove(key.c_str());
        if (check && r != (model.erase(cut) ? 1 : 2)) abort();
        break;
      }
      default:
        switch (b >> 5) {
          case 0:
            rm->Clear();
            if (check) model.clear();
            break;
          case 1: {
            int n = 0;
            rm->ApplyToKeyAndValue(count, &n);
            if (check && n != static_cast<int>(model.size())) abort();
            break;
          }
          case 2:
            if (check && rm->Entries() != static_cast<int>(model.size())) abort();
            break;
          default:
            rm.reset();
            sm.reset();
            sm = std::make_unique<VK_STORAGE_MANAGER>(name.c_str());
            rm = std::make_unique<VK_RESOURCE_MANAGER>(*sm);
            if ((sound || fresh) && usable && !rm->IsUsable()) abort();
            break;
        }
    }
  }
  rm.reset();
  sm.reset();
  std::vector<uint8_t> after = readAll(name);
  if (!usable && !fresh && (after.size() != fileSize || (fileSize && memcmp(after.data(), file, fileSize) != 0)))
    abort();  // a refused file was changed
  if ((sound || fresh) && usable) {
    vkdump::BlockFileSummary s = vkdump::checkBlockFile(after.data(), after.size(), nullptr);
    if (!s.violations.empty() || s.pairs.size() != model.size()) abort();
    auto it = model.begin();
    for (auto& kv : s.pairs) {
      if (kv.first != it->first || kv.second != it->second) abort();
      ++it;
    }
  }
  std::ostringstream out;
  vkdump::dumpFile(after.data(), after.size(), out);
  return 0;
}
