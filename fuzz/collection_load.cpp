// Arbitrary bytes loaded the way every loader loads stored objects: class id, BuildObject,
// ReadFrom, for every class registered with the factory except those that open files or load
// modules by name.
// What loads is then stored again and must read back.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "VK_FACT.h"
#include "VK_OBJ.h"
#include "VK_STOR.h"
#include "fuzz_common.h"

namespace {

// Storages, storage managers and modules open files or load libraries; the window layer's
// classes (0x1400 and up) have a fuzz target of their own.
vk_boolean opensNoFiles(unsigned long id) {
  return id != 4116 && id != 4117 && id != 4868 && id < 0x1400 ? 1 : 0;
}


void removeOutFile();

const std::string& outFile() {
  static std::string name = "/tmp/vkfuzz-" + std::to_string(getpid()) + "-out.dat";
  static bool cleanup = atexit(removeOutFile) == 0;
  (void)cleanup;
  return name;
}

void removeOutFile() { remove(outFile().c_str()); }

void roundTrip(const VK_OBJECT* o) {
  {
    VK_STORAGE out(outFile().c_str());
    if (!out.Erase()) return;
    if (!o->StoreTo(&out)) __builtin_trap();
    if (out.CurrentAddr() != o->BinaryStoreSize()) __builtin_trap();
  }
  VK_STORAGE in(outFile().c_str());
  unsigned long id = 0;
  if (!in.Read(id) || id != o->ClassId()) __builtin_trap();
  VK_OBJECT* back = BuildObject(id);
  if (!back) __builtin_trap();
  if (!back->ReadFrom(&in) || in.Remaining() != 0) __builtin_trap();
  delete back;
}

std::string storedBytes(const VK_OBJECT* o) {
  {
    VK_STORAGE out(outFile().c_str());
    if (!out.Erase() || !o->StoreTo(&out)) __builtin_trap();
  }
  std::ifstream in(outFile(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkfuzz::quietMessages();
  VK_BUILD_RESTRICTION noFiles(opensNoFiles);
  VK_STORAGE s(vkfuzz::scratchFile(data, size).c_str());
  for (int i = 0; i < 8; ++i) {
    unsigned long id = 0;
    if (!s.Read(id)) break;
    VK_OBJECT* o = BuildObject(id);
    if (!o) break;
    bool loaded = o->ReadFrom(&s);
    if (loaded) {
      std::ostringstream os;
      o->PrintTo(os);
      o->Hash();
      if (VK_OBJECT* d = o->Duplicate()) {
        // Equality is identity for events and frozen calls, also when they sit inside a
        // collection, so a duplicate is checked by what it stores.
        if (d->BinaryStoreSize() != o->BinaryStoreSize()) __builtin_trap();
        if (storedBytes(d) != storedBytes(o)) __builtin_trap();
        delete d;
      }
      roundTrip(o);
    }
    delete o;
    if (!loaded) break;
  }
  return 0;
}
