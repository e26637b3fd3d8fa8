#include "fuzz_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "VK_MISC.h"

namespace vkfuzz {

const std::string& scratchFile(const uint8_t* data, size_t size) {
  static std::string name = "/tmp/vkfuzz-" + std::to_string(getpid()) + ".dat";
  FILE* f = fopen(name.c_str(), "wb");
  if (f) {
    if (size) fwrite(data, 1, size, f);
    fclose(f);
  }
  return name;
}

// Every target runs in a scratch directory of its own, so that nothing an input names can
// land in the source tree.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char templ[] = "/tmp/vkfuzz-cwd-XXXXXX";
  if (mkdtemp(templ) && chdir(templ) == 0) return 0;
  return 0;
}

static int quiet(unsigned char, unsigned short, char*) { return 0; }

void quietMessages() { SetSystemMessageHandler(quiet); }

}  // namespace vkfuzz
