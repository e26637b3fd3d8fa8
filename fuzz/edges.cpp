// Arbitrary bytes as contours: a probe point and a start point (16 bytes), then stored edges
// loaded through the factory (polylines, arcs, fillets only). Each loaded edge is hit-tested,
// asked for its crossings, exported as drawing orders, edited by index, compared with the one
// before it and stored again; what it stores must read back equal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VK_FACT.h"
#include "VK_PSPACE.h"
#include "VK_STOR.h"
#include "fuzz_common.h"
#include "vk_arc.h"
#include "vk_plfil.h"

namespace {

// The only classes the factory may build for this target, ended by 0. The code below handles 4618
// as a polyline and 4620 as an arc.
const unsigned long edgeIds[] = {4618, 4620, 4622, 0};

void removeOutFile();

// One file per process, removed at exit by the handler registered on the first call.
const std::string& outFile() {
  static std::string name = "/tmp/vkfuzz-" + std::to_string(getpid()) + "-edges.dat";
  static bool cleanup = atexit(removeOutFile) == 0;
  (void)cleanup;
  return name;
}

void removeOutFile() { remove(outFile().c_str()); }

// Two 4-byte integers copied as they lie in the input, in host byte order.
VK_POINT pointAt(const uint8_t* d) {
  int32_t x, y;
  std::memcpy(&x, d, 4);
  std::memcpy(&y, d + 4, 4);
  return VK_POINT(x, y);
}

// The edge is stored, its written size is checked against BinaryStoreSize, and then the class id
// and the body are read back. If the file cannot be erased, the check is skipped.
void roundTrip(const VK_EDGE& e) {
  {
    VK_STORAGE out(outFile().c_str());
    if (!out.Erase()) return;
    if (!e.StoreTo(&out) || out.CurrentAddr() != e.BinaryStoreSize()) __builtin_trap();
  }
  VK_STORAGE in(outFile().c_str());
  unsigned long id = 0;
  if (!in.Read(id) || id != e.ClassId()) __builtin_trap();
  std::unique_ptr<VK_OBJECT> back(BuildObject(id));
  if (!back || !back->ReadFrom(&in)) __builtin_trap();
  const VK_EDGE& b = static_cast<const VK_EDGE&>(*back);
  if (b.GetInsideCover() != e.GetInsideCover() || b.BinaryStoreSize() != e.BinaryStoreSize()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkfuzz::quietMessages();
  if (size < 16) return 0;
  const VK_POINT p = pointAt(data), first = pointAt(data + 8);
  // One 64 by 64 memory drawing space with XOR drawing, shared by every input.
  static VK_PSPACE* space = [] {
    VK_PSPACE* s = new VK_PSPACE;
    s->CreateMemory(64, 64);
    s->XORDrawingOn();
    return s;
  }();
  VK_BUILD_RESTRICTION onlyEdges(edgeIds);
  VK_STORAGE s(vkfuzz::scratchFile(data + 16, size - 16).c_str());
  std::unique_ptr<VK_EDGE> previous;
  // At most 16 edges. The first id or body that fails to load ends the input.
  for (int i = 0; i < 16; ++i) {
    unsigned long id = 0;
    if (!s.Read(id)) break;
    std::unique_ptr<VK_OBJECT> o(BuildObject(id));
    if (!o || !o->ReadFrom(&s)) break;
    std::unique_ptr<VK_EDGE> e(static_cast<VK_EDGE*>(o.release()));
    HIT_RESULT hit;
    e->HitTest(p, first, hit);
    // The same hit test again with the vertices-and-lines flag set.
    hit.SetFlag(hit_vertices_and_lines);
    e->HitTest(p, first, hit);
    e->CrossCheckSumm(p, first);
    e->Contains(p, first);
    // The first call, with no buffer, gives the size needed. Sizes of 1 << 20 or more get an empty
    // buffer.
    std::vector<unsigned char> orders(e->FillDataArray(nullptr, 0) < (1u << 20) ? e->FillDataArray(nullptr, 0) : 0);
    e->FillDataArray(orders.data(), orders.size());
    roundTrip(*e);
    // Drawing differences needs an earlier edge, so the first edge is only marked.
    if (previous) e->DrawAndMarkDifferent(*space, first, *previous);
    e->MarkEdge(*space, first);
    if (e->IsKindOf(4618)) {
      VK_POLYLINE& line = static_cast<VK_POLYLINE&>(*e);
      // Coordinates are read as unsigned so negative ones still give small indices: p.x = -1 gives
      // 0xFFFFFFFF % 8 = 7.
      const uint32_t a = (uint32_t)p.x, b = (uint32_t)p.y;
      line.DrawSection(*space, first, a % 8, b % 8);
      line.DrawIncreasedSection(*space, first, p);
      line.InsertAfter(first, a % 8);
      line.InsertBefore(p, b % 8);
      line.Transpose(a % 4, b % 4, p);
      line.Remove(a % 4, b % 4);
      // The inside cover is computed again after the edits changed the points.
      line.RecalcInsideCover();
    } else if (e->IsKindOf(4620)) {
      VK_ARC& arc = static_cast<VK_ARC&>(*e);
      VK_POINT c;
      double r;
      arc.FindCircleParametres(first, c, r);
      arc.IsInternalAngle(p, first);
    }
    // Kept so that the next edge is compared with this one.
    previous = std::move(e);
  }
  return 0;
}
