// vkdump: prints the structure of files of stored objects and block files. It only reads.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "dump.h"
#include "host_cli.h"

namespace {

const hostcli::Program kProgram{
    "vkdump",
    "usage: vkdump [--] FILE...\n"
    "Prints the structure of stored objects, block files and name trees, each line with the\n"
    "offset where its field starts. Exits 0 when every file was understood whole, 1 when a\n"
    "file could not be read or holds damage, 2 on a usage error.\n"};

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> files;
  bool options = true;
  // Before --, help returns at once and any other option is a usage error. After it, every
  // argument is a file name, even one that starts with a dash.
  for (int i = 1; i < argc; ++i) {
    if (options && !std::strcmp(argv[i], "--")) {
      options = false;
    } else if (options && hostcli::isHelp(argv[i])) {
      return hostcli::help(kProgram);
    } else if (options && hostcli::isOption(argv[i])) {
      return hostcli::usageError(kProgram, std::string("unknown option ") + argv[i]);
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) return hostcli::usageError(kProgram, "no file given");
  // A file that fails sets the exit code, but the loop goes on, so every named file is tried.
  int rc = 0;
  for (const char* f : files) {
    std::vector<uint8_t> bytes;
    if (!hostcli::readFile(kProgram, f, bytes)) {
      rc = hostcli::kFailed;
      continue;
    }
    // With more than one file, a header line separates the dumps.
    if (files.size() > 1) std::cout << "== " << f << "\n";
    if (bytes.empty()) {
      hostcli::fail(kProgram, std::string(f) + " is empty: not a stored-object file");
      rc = hostcli::kFailed;
      continue;
    }
    if (vkdump::dumpFile(bytes.data(), bytes.size(), std::cout) != 0) {
      // Flushes the dump before the failure message is printed, so the dump's lines are already
      // out when the message appears.
      std::cout.flush();
      hostcli::fail(kProgram, std::string(f) + ": not understood whole; the lines marked !! say where");
      rc = hostcli::kFailed;
    }
  }
  return rc;
}
