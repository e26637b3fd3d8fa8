// Helpers of the editor library's tests: a memory presentation space in RGB mode whose pixels can
// be read back in world coordinates (y up), and stored forms written to and read from files.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "VK_EDGE.h"
#include "VK_PSPACE.h"
#include "VK_STOR.h"
#include "pm_surface.h"
#include "vk_test.h"

namespace graphtest {

// The tolerances every test of contours starts from, (4, 4) and 8, given back when the test
// ends: a fixture holding one leaks nothing into the next test.
struct DefaultTolerances {
  VK_HIT_TOLERANCE_SCOPE tolerances{VK_HIT_TOLERANCE{VK_POINT(4, 4), 8}};
};

// A white memory space of w by h pixels; one world unit is one pixel.
struct Canvas {
  VK_PSPACE ps;
  int w, h;
  Canvas(int w = 320, int h = 200) : w(w), h(h) {
    EXPECT_TRUE(ps.CreateMemory(w, h));
    EXPECT_TRUE(ps.SetRGBMode());
  }
  // 0x00RRGGBB at (x, y), y from the bottom; 0xFFFFFFFF off the surface.
  uint32_t pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFFu;
    cairo_surface_t* s = pmQueryPSSurface(ps.GetHandle());
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    uint32_t px;
    std::memcpy(&px, d + (size_t)(h - 1 - y) * cairo_image_surface_get_stride(s) + 4 * (size_t)x, 4);
    return px & 0xFFFFFF;
  }
  bool painted(int x, int y) { return pixel(x, y) != 0xFFFFFF; }
  bool painted(const VK_POINT& p) { return painted(p.x, p.y); }
  // The whole surface, to compare before and after.
  std::vector<uint32_t> snapshot() {
    std::vector<uint32_t> v;
    v.reserve((size_t)w * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) v.push_back(pixel(x, y));
    return v;
  }
  // Whether a square marker is drawn round p: all four of its corners are painted (no line of
  // the test figures passes through all four).
  bool marker(const VK_POINT& p) {
    return painted(p.x - 3, p.y - 3) && painted(p.x + 3, p.y - 3) && painted(p.x - 3, p.y + 3) &&
           painted(p.x + 3, p.y + 3);
  }
};

// The stored form of an object, as the bytes StoreTo writes into a fresh file.
inline std::vector<uint8_t> storedForm(const VK_OBJECT& o, const std::string& file = "stored.dat") {
  remove(file.c_str());
  {
    VK_STORAGE s(file.c_str());
    EXPECT_EQ(o.StoreTo(&s), 1);
  }
  return vktest::readFile(file);
}

// Reads bytes into an object through ReadFrom; answers what ReadFrom answered.
inline vk_boolean readForm(VK_OBJECT& o, const std::vector<uint8_t>& bytes, const std::string& file = "read.dat") {
  remove(file.c_str());
  vktest::writeFile(file, bytes);
  VK_STORAGE s(file.c_str());
  return o.ReadFrom(&s);
}

}  // namespace graphtest
