// Arbitrary bytes as a BMP file: loaded, queried and drawn, or refused.
#include <cstddef>
#include <cstdint>

#include "pm_surface.h"
#include "pmgpi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HBITMAP bm = pmLoadBitmapMemory(data, (ULONG)size);
  if (!bm) return 0;
  SIZEL sz;
  if (pmQueryBitmapSize(bm, &sz)) {
    pmQueryBitmapPixel(bm, 0, 0);
    pmQueryBitmapPixel(bm, sz.cx - 1, sz.cy - 1);
  }
  static HPS ps = pmCreateMemoryPS(32, 32);
  POINTL at{-3, 5};
  WinDrawBitmap(ps, bm, nullptr, &at, 0, 0, DBM_NORMAL);
  GpiDeleteBitmap(bm);
  return 0;
}
