// Arbitrary bytes read as an element library and as an object library. Every operation must
// end with a status; what a library hands out is a whole shape of its family that stores to
// as many bytes as it says; a library whose file is sound takes a new record and gives it back;
// and no file but the library itself is ever made.
#include <dirent.h>

#include <memory>
#include <string>

#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "VK_STOR.h"
#include "fuzz_common.h"
#include "vk_elib.h"
#include "vk_olib.h"

namespace {

VK_GELEMENT* square() {
  VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(0, 0));
  VK_POINT pts[] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
  e->Append(new VK_POLYLINE(pts, 4));
  e->CorrectCover();
  return e;
}

// Files in the target's scratch directory (libFuzzer runs each target in one of its own).
int filesHere() {
  int n = 0;
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

struct Names {
  std::string all[64];
  int count = 0;
};

void collect(VK_LIBRARY_FILE& lib, Names& names) {
  VK_SLIST list;
  lib.GetNames(list);
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* o = it())
    if (names.count < 64) names.all[names.count++] = static_cast<VK_STRING*>(o)->Data();
  list.ClearAndDestroy();
}

void check(VK_OBJECT* o, unsigned long family) {
  if (!o) return;
  if (!o->IsKindOf(family)) __builtin_trap();
  o->BinaryStoreSize();
  SmartDestroy(o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkfuzz::quietMessages();
  const int before = filesHere();
  const std::string& file = vkfuzz::scratchFile(data, size);
  {
    VK_ELEMENT_LIB elements(file.c_str());
    Names names;
    collect(elements.File(), names);
    elements.Entries();
    for (int i = 0; i < names.count; ++i) check(elements.GetElement(names.all[i].c_str()), VK_GELEMENT::Id);
    const bool sound = elements.LastStatus() != VK_LIBRARY_DAMAGED_FILE;
    std::unique_ptr<VK_GELEMENT> e(square());
    if (elements.AddElement("fuzz", *e)) {
      VK_GELEMENT* back = elements.GetElement("fuzz");
      if (sound && !back) __builtin_trap();
      check(back, VK_GELEMENT::Id);
    }
  }
  vkfuzz::scratchFile(data, size);
  {
    VK_OBJECT_LIB objects(file.c_str());
    Names names;
    collect(objects.File(), names);
    for (int i = 0; i < names.count; ++i) check(objects.GetObject(names.all[i].c_str()), VK_GOBJECT::Id);
    std::unique_ptr<VK_GOBJECT> o(new VK_GOBJECT());
    o->Append(square());
    if (objects.AddObject("fuzz", *o)) check(objects.GetObject("fuzz"), VK_GOBJECT::Id);
  }
  if (filesHere() != before) __builtin_trap();
  return 0;
}

// fontconfig keeps part of its configuration unreachable after loading it, once per process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
