// Look-up over the table that the build generates from the picture sources.
#include "VK_GRES.h"

#include "vk_gres_table.h"

extern "C" {

const VK_GRES_RESOURCE* VkGresFind(unsigned kind, unsigned id) {
  // The table is sorted by kind, then id.
  unsigned lo = 0, hi = vkGresTableSize;
  while (lo < hi) {
    const unsigned mid = lo + (hi - lo) / 2;
    const VK_GRES_RESOURCE& r = vkGresTable[mid];
    if (r.kind < kind || (r.kind == kind && r.id < id)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < vkGresTableSize && vkGresTable[lo].kind == kind && vkGresTable[lo].id == id) {
    return &vkGresTable[lo];
  }
  return nullptr;
}

unsigned VkGresCount(void) { return vkGresTableSize; }

const VK_GRES_RESOURCE* VkGresAt(unsigned index) {
  return index < vkGresTableSize ? &vkGresTable[index] : nullptr;
}

unsigned VkGresInterfaceVersion(void) { return VK_GRES_INTERFACE_VERSION; }

}  // extern "C"
