// Arbitrary bytes read as a picture file. A picture that loads is filed into the z-order index,
// queried, hit-tested and painted into a small memory space; its copies and transposed copies
// must behave too; and it is stored again, which must read back to the same bytes.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "VK_GOBJ.h"
#include "VK_PSPACE.h"
#include "VK_STOR.h"
#include "fuzz_common.h"
#include "vk_pictf.h"
#include "vk_zord.h"

namespace {

const std::string& outFile(int n) {
  static std::string names[2] = {"/tmp/vkfuzz-" + std::to_string(getpid()) + "-picture0.dat",
                                 "/tmp/vkfuzz-" + std::to_string(getpid()) + "-picture1.dat"};
  return names[n];
}

std::vector<char> bytesOf(const std::string& name) {
  std::vector<char> v;
  if (FILE* f = std::fopen(name.c_str(), "rb")) {
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) v.insert(v.end(), b, b + n);
    std::fclose(f);
  }
  return v;
}

struct TopHit {
  VK_POINT p;
  bool found = false;
};

void hitTest(VK_GELEMENT* e, void* data) {
  TopHit* t = static_cast<TopHit*>(data);
  if (t->found) return;
  HIT_RESULT hit;
  t->found = e->HitTest(t->p, hit) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkfuzz::quietMessages();
  VK_SLIST objects;
  if (VkLoadPicture(vkfuzz::scratchFile(data, size).c_str(), objects) != VK_PICTURE_OK) {
    if (objects.Entries() != 0) __builtin_trap();  // a failed load appends nothing
    return 0;
  }

  // Stored again and read back, the picture stores to the same bytes.
  std::remove(outFile(0).c_str());
  std::remove(outFile(1).c_str());
  if (VkStorePicture(outFile(0).c_str(), objects) != VK_PICTURE_OK) __builtin_trap();
  unsigned long expected = objects.BinaryStoreSize();
  if (bytesOf(outFile(0)).size() != expected) __builtin_trap();
  {
    VK_SLIST back;
    if (VkLoadPicture(outFile(0).c_str(), back) != VK_PICTURE_OK) __builtin_trap();
    if (VkStorePicture(outFile(1).c_str(), back) != VK_PICTURE_OK) __builtin_trap();
    if (bytesOf(outFile(0)) != bytesOf(outFile(1))) __builtin_trap();
  }

  VK_QTREE index(VK_RECTANGLE(-64, -64, 191, 191), 4);
  VK_SLIST_ITERATOR it(objects);
  while (VK_OBJECT* o = it()) {
    VK_GOBJECT* g = static_cast<VK_GOBJECT*>(o);
    g->FullCover();
    index.InsertAfter(nullptr, g, 0);
  }
  VK_PSPACE ps;
  ps.CreateMemory(128, 128);
  ps.SetRGBMode();
  VK_ZSELECT_TREE view;
  index.Select(VK_RECTANGLE(0, 0, 127, 127), view);
  view.PaintContains(ps);
  for (int32_t y = -20; y < 140; y += 37) {
    for (int32_t x = -20; x < 140; x += 37) {
      VK_ZSELECT_TREE under;
      TopHit top;
      top.p = VK_POINT(x, y);
      index.Select(top.p, under);
      under.ApplyInc(hitTest, &top);
    }
  }

  // Copies draw, hit-test and move like the originals; the index lets go of everything.
  VK_SLIST_ITERATOR again(objects);
  while (VK_OBJECT* o = again()) {
    VK_GOBJECT* g = static_cast<VK_GOBJECT*>(o);
    VK_GOBJECT* copy = static_cast<VK_GOBJECT*>(g->Duplicate());
    copy->Transpose(VK_POINT(3, -5));
    copy->CorrectCover();
    copy->Draw(ps);
    HIT_RESULT hit;
    copy->HitTest(VK_POINT(10, 10), hit);
    if (copy->BinaryStoreSize() != g->BinaryStoreSize()) __builtin_trap();
    delete copy;
    if (index.Remove(g) != g) __builtin_trap();
  }
  if (index.Records() != 0) __builtin_trap();
  std::remove(outFile(0).c_str());
  std::remove(outFile(1).c_str());
  return 0;
}

// fontconfig keeps part of its configuration unreachable after loading it, once per process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
