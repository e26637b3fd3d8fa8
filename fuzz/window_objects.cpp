// Arbitrary bytes read as stored window-layer objects (fonts, bitmaps, pointer objects,
// positions, list items) through the factory; whatever reads back must store and read again
// to an equal object. vkdump walks the same bytes.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "VK_FACT.h"
#include "VK_STOR.h"
#include "VK_WINDOW.h"
#include "dump.h"
#include "fuzz_common.h"

namespace {

const unsigned long allowed[] = {5123, 5124, 5125, 5141, 4645, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkfuzz::quietMessages();
  VK_BUILD_RESTRICTION only(allowed);
  const std::string& in = vkfuzz::scratchFile(data, size);
  const std::string out = in + ".again";
  {
    VK_STORAGE s(in.c_str());
    for (int i = 0; i < 16; ++i) {
      unsigned long id = 0;
      if (!s.Read(id)) break;
      std::unique_ptr<VK_OBJECT> o(BuildObject(id));
      if (!o || !o->ReadFrom(&s)) break;
      {
        std::remove(out.c_str());
        VK_STORAGE w(out.c_str());
        if (!o->StoreTo(&w) || w.CurrentAddr() != o->BinaryStoreSize()) __builtin_trap();
      }
      VK_STORAGE r(out.c_str());
      unsigned long again = 0;
      std::unique_ptr<VK_OBJECT> back(r.Read(again) ? BuildObject(again) : nullptr);
      if (!back || !back->ReadFrom(&r) || !back->IsEqual(o.get())) __builtin_trap();
    }
  }
  std::remove(out.c_str());
  std::ostringstream text;
  vkdump::dumpFile(data, size, text);
  return 0;
}
