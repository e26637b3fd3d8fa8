// Arbitrary bytes read as a stream of stored objects: headers through the root's reader, and
// the whole file through vkdump's walker.
#include <sstream>

#include "VK_OBJ.h"
#include "VK_STOR.h"
#include "dump.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkfuzz::quietMessages();
  {
    VK_STORAGE s(vkfuzz::scratchFile(data, size).c_str());
    VK_OBJECT o;
    for (int i = 0; i < 64 && o.ReadFrom(&s); ++i) {
    }
  }
  std::ostringstream out;
  vkdump::dumpFile(data, size, out);
  return 0;
}
