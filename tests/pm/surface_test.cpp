// The bridge the window system paints through, memory spaces and PNG output.
#include <algorithm>

#include "pm_test.h"
#include "vk_test.h"

using namespace pmtest;

TEST(Surface, WindowAreaMovesOriginAndClips) {
  // The surface starts white, so every pixel the presentation space leaves alone reads 0xFFFFFF.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  HPS hps = pmCreateSurfacePS(s);
  ASSERT_NE(hps, 0u);

  // Device (0, 0) is the lower-left pixel of the surface.
  RECTL r{0, 0, 1, 1};
  // Right and top edges are exclusive: {0, 0, 1, 1} covers only pixel (0, 0), so its neighbours
  // stay white.
  EXPECT_TRUE(WinFillRect(hps, &r, CLR_BLACK));
  EXPECT_EQ(pixel(s, 0, 0), 0x000000u);
  EXPECT_EQ(pixel(s, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(s, 0, 1), 0xFFFFFFu);

  // A window at (10, 5) whose visible part is two rectangles.
  RECTL clip[2] = {{10, 5, 20, 10}, {25, 5, 30, 10}};
  ASSERT_TRUE(pmSetPSWindowArea(hps, POINTL{10, 5}, clip, 2));
  r = RECTL{0, 0, 30, 20};
  EXPECT_TRUE(WinFillRect(hps, &r, CLR_BLUE));
  int blue = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // The clip rectangles are in surface coordinates, exclusive on the right and top.
      bool inside = y >= 5 && y < 10 && ((x >= 10 && x < 20) || (x >= 25 && x < 30));
      uint32_t p = pixel(s, x, y);
      if (inside) {
        EXPECT_EQ(p, 0x0000FFu) << x << "," << y;
      }
      blue += p == 0x0000FFu;
    }
  // Only the clip lets blue through: 10 by 5 = 50 pixels from the first rectangle and 5 by 5 = 25
  // from the second, although the fill, shifted to surface (10, 5)..(40, 25), spans far more.
  EXPECT_EQ(blue, 50 + 25);

  // A figure at device (0, 0) of the window lands at surface (10, 5).
  ASSERT_TRUE(pmSetPSWindowArea(hps, POINTL{10, 5}, nullptr, 0));
  GpiSetColor(hps, CLR_RED);
  POINTL p{0, 0};
  GpiMove(hps, &p);
  p = POINTL{3, 0};
  EXPECT_EQ(GpiLine(hps, &p), GPI_OK);
  // The line from (0, 0) to (3, 0) includes both end points: four red pixels, x 10..13 on surface
  // row 5.
  for (int x = 10; x <= 13; ++x) EXPECT_EQ(pixel(s, x, 5), 0xFF0000u) << x;
  EXPECT_NE(pixel(s, 14, 5), 0xFF0000u);
  EXPECT_NE(pixel(s, 10, 6), 0xFF0000u);

  // Alpha stays opaque where we draw.
  cairo_surface_flush(s);
  uint32_t raw;
  // Read raw, without pixel()'s mask: row 29 - 5 is surface y 5 counted from the top, byte 40 is x
  // 10, the line's first pixel, and the top byte of the native ARGB32 word is alpha.
  std::memcpy(&raw, cairo_image_surface_get_data(s) + (size_t)(29 - 5) * cairo_image_surface_get_stride(s) + 40, 4);
  EXPECT_EQ(raw >> 24, 0xFFu);

  EXPECT_TRUE(pmDestroySurfacePS(hps));
  // After the first destroy the handle is refused everywhere; the cairo surface is destroyed by
  // the test itself.
  EXPECT_FALSE(pmDestroySurfacePS(hps));
  EXPECT_FALSE(GpiSetColor(hps, CLR_RED));
  cairo_surface_destroy(s);
}

TEST(Surface, RejectsWhatItCannotDrawInto) {
  EXPECT_EQ(pmCreateSurfacePS(nullptr), 0u);
  cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
  // An A8 surface has no colour channels and is refused like a null one.
  EXPECT_EQ(pmCreateSurfacePS(a8), 0u);
  cairo_surface_destroy(a8);
  EXPECT_EQ(pmCreateMemoryPS(0, 10), 0u);
  EXPECT_EQ(pmCreateMemoryPS(10, -1), 0u);
  EXPECT_FALSE(pmSetPSWindowArea(0, POINTL{0, 0}, nullptr, 0));
  // A handle that was never created is refused just as 0 is.
  EXPECT_FALSE(pmSetPSWindowArea(12345, POINTL{0, 0}, nullptr, 0));
}

TEST(Surface, MemorySpaceWritesPNG) {
  vktest::TempDir dir;
  Space ps(16, 8);
  SIZEL sz;
  ASSERT_TRUE(pmQueryPSSize(ps, &sz));
  EXPECT_EQ(sz.cx, 16);
  EXPECT_EQ(sz.cy, 8);
  // A new memory space starts white.
  EXPECT_EQ(pixel(ps, 3, 3), 0xFFFFFFu);
  RECTL r{0, 0, 8, 8};
  WinFillRect(ps, &r, CLR_DARKBLUE);
  ASSERT_TRUE(pmWritePSToPNG(ps, "m.png"));
  cairo_surface_t* back = cairo_image_surface_create_from_png("m.png");
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  // The fill {0, 0, 8, 8} covers x 0..7, rows 0..7, so (7, 0) is dark blue and (8, 7), just
  // outside, stays white.
  EXPECT_EQ(pixel(back, 7, 0), 0x000080u);
  EXPECT_EQ(pixel(back, 8, 7), 0xFFFFFFu);
  cairo_surface_destroy(back);
  // Writing into a missing directory fails rather than creating it.
  EXPECT_FALSE(pmWritePSToPNG(ps, "no/such/dir/m.png"));
}
