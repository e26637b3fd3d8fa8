// Helpers of the window-layer tests: pixels of a presentation space (y up), the resource
// module of the build tree, and a headless window system for the tests that need one.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "VK_PSPACE.h"
#include "VK_WRES.h"
#include "pm_display.h"
#include "pm_surface.h"

namespace vkwintest {

// Pixel (x, y) of a space's surface, y from the bottom, as 0x00RRGGBB.
inline uint32_t pixel(HPS hps, int x, int y) {
  cairo_surface_t* s = pmQueryPSSurface(hps);
  cairo_surface_flush(s);
  int h = cairo_image_surface_get_height(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  uint32_t px;
  std::memcpy(&px, d + (size_t)(h - 1 - y) * cairo_image_surface_get_stride(s) + 4 * (size_t)x, 4);
  return px & 0xFFFFFF;
}

// Pixels of one colour inside a rectangle (corners inside).
inline int count(HPS hps, uint32_t rgb, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += pixel(hps, x, y) == rgb;
  return n;
}

// A white memory space in RGB mode.
struct Canvas {
  VK_PSPACE ps;
  int cx, cy;
  Canvas(int w, int h) : cx(w), cy(h) {
    EXPECT_TRUE(ps.CreateMemory(w, h));
    EXPECT_TRUE(ps.SetRGBMode());
  }
  uint32_t at(int x, int y) const { return pixel(ps, x, y); }
  int count(uint32_t rgb) const { return vkwintest::count(ps, rgb, 0, 0, cx - 1, cy - 1); }
};

// A headless desktop for one test.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 400, 300, nullptr};
    ASSERT_TRUE(pmConfigureDisplay(&cfg));
    hab_ = WinInitialize(0);
    ASSERT_NE(hab_, 0u);
    ASSERT_NE(WinCreateMsgQueue(hab_, 0), 0u);
  }
  void TearDown() override { WinTerminate(hab_); }
  static void input(PMINPUTKIND kind, LONG x, LONG y, ULONG button = 0) {
    PMINPUT in{kind, x, y, button, 0, 0, 0};
    ASSERT_TRUE(pmInjectInput(&in));
  }
  HAB hab_ = 0;
};

}  // namespace vkwintest
