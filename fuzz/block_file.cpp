// Arbitrary bytes opened as a block file, then random allocations, frees and reopenings.
// Input: one byte n, then n operation bytes, then the file.
// Checked besides the sanitizers: a file that the storage manager refuses keeps every byte; a
// file that vkdump's checker finds sound is accepted, stays sound and keeps its blocks' bytes.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "VK_SMGR.h"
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
  bool sound = before.violations.empty() && fileSize > 0;

  auto sm = std::make_unique<VK_STORAGE_MANAGER>(name.c_str());
  bool usable = sm->IsUsable();
  if (sound && !usable) abort();  // a sound file must be accepted
  std::vector<unsigned long> mine;
  for (size_t i = 0; i < nops; ++i) {
    uint8_t b = ops[i];
    switch (b & 3) {
      case 0: {
        unsigned long at = sm->Allocate((b >> 2) * 13 + 1);
        if (at != VK_NO_BLOCK) {
          if (!usable) abort();
          mine.push_back(at);
        }
        break;
      }
      case 1:
        if (!mine.empty()) {
          size_t k = (b >> 2) % mine.size();
          sm->Deallocate(mine[k]);
          mine.erase(mine.begin() + static_cast<long>(k));
        }
        break;
      case 2: {  // a wrong offset, in the header or past the used area: must free nothing
        unsigned long k = b >> 2;
        sm->Deallocate(k < 36 ? k * 3 : sm->EndOffset() + k);
        break;
      }
      default:
        sm.reset();
        sm = std::make_unique<VK_STORAGE_MANAGER>(name.c_str());
        break;
    }
  }
  sm.reset();
  std::vector<uint8_t> after = readAll(name);
  if (!usable && (after.size() != fileSize || (fileSize && memcmp(after.data(), file, fileSize) != 0)))
    abort();  // a refused file was changed
  if (sound) {
    vkdump::BlockFileSummary s = vkdump::checkBlockFile(after.data(), after.size(), nullptr);
    if (!s.violations.empty()) abort();
    for (auto& u : before.used)  // blocks of the input that nobody freed keep their bytes
      for (uint32_t i = 0; i < u.second && u.first + i < fileSize; ++i)
        if (u.first + i >= after.size() || after[u.first + i] != file[u.first + i]) abort();
  }
  std::ostringstream out;
  vkdump::dumpFile(after.data(), after.size(), out);
  return 0;
}
