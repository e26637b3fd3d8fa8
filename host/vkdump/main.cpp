// vkdump: prints the structure of files of stored objects and block files. It only reads.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "dump.h"

int main(int argc, char** argv) {
  if (argc < 2 || !strcmp(argv[1], "-h") || !strcmp(argv[1], "--help")) {
    std::cerr << "usage: vkdump FILE...\n"
                 "Prints the structure of stored objects, block files and name trees.\n";
    return argc < 2 ? 2 : 0;
  }
  int rc = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << "vkdump: cannot open " << argv[i] << "\n";
      rc = 2;
      continue;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (argc > 2) std::cout << "== " << argv[i] << "\n";
    if (vkdump::dumpFile(bytes.data(), bytes.size(), std::cout) != 0 && rc == 0) rc = 1;
  }
  return rc;
}
