#include "fuzz_common.h"

#include <unistd.h>

#include <cstdio>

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

static int quiet(unsigned char, unsigned short, char*) { return 0; }

void quietMessages() { SetSystemMessageHandler(quiet); }

}  // namespace vkfuzz
