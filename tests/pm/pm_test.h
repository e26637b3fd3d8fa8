// Helpers of the platform drawing tests: pixel access in device coordinates (y up).
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "pm_surface.h"
#include "pmgpi.h"

namespace pmtest {

// Pixel (x, y) of a surface, y from the bottom, as 0x00RRGGBB.
inline uint32_t pixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  int h = cairo_image_surface_get_height(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  uint32_t px;
  std::memcpy(&px, d + (size_t)(h - 1 - y) * cairo_image_surface_get_stride(s) + 4 * (size_t)x, 4);
  return px & 0xFFFFFF;
}

inline uint32_t pixel(HPS hps, int x, int y) { return pixel(pmQueryPSSurface(hps), x, y); }

// All pixels of a surface (opaque RGB) in memory order.
inline std::vector<uint32_t> pixels(HPS hps) {
  cairo_surface_t* s = pmQueryPSSurface(hps);
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  std::vector<uint32_t> out((size_t)w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t px;
      std::memcpy(&px, d + (size_t)y * stride + 4 * (size_t)x, 4);
      out[(size_t)y * w + x] = px & 0xFFFFFF;
    }
  return out;
}

// Counts pixels of one colour inside a device rectangle (inclusive corners).
inline int count(HPS hps, uint32_t rgb, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += pixel(hps, x, y) == rgb;
  return n;
}

// Bounding box (device, inclusive) of the pixels that are not `bg`; false when none.
inline bool extent(HPS hps, uint32_t bg, RECTL* box) {
  SIZEL sz;
  pmQueryPSSize(hps, &sz);
  bool any = false;
  for (int y = 0; y < sz.cy; ++y)
    for (int x = 0; x < sz.cx; ++x) {
      if (pixel(hps, x, y) == bg) continue;
      if (!any) {
        *box = RECTL{x, y, x, y};
        any = true;
      }
      box->xLeft = std::min<LONG>(box->xLeft, x);
      box->xRight = std::max<LONG>(box->xRight, x);
      box->yBottom = std::min<LONG>(box->yBottom, y);
      box->yTop = std::max<LONG>(box->yTop, y);
    }
  return any;
}

// A memory space that is destroyed with the test.
struct Space {
  HPS hps;
  Space(int cx, int cy) : hps(pmCreateMemoryPS(cx, cy)) {}
  ~Space() { pmDestroySurfacePS(hps); }
  operator HPS() const { return hps; }
};

}  // namespace pmtest
