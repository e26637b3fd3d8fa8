// Monochrome bitmaps as area patterns: set bits in the foreground colour, clear bits in the
// background colour (overpaint) or left alone, in memory and in PNG, SVG and PDF pages rendered
// back; the bits of a 1-bit BMP file are those of palette index 1 whatever colours its palette
// gives; a bitmap of black and white pixels is monochrome too; colour bitmaps keep their
// colours.
#include <cstdlib>
#include <string>
#include <vector>

#include "pm_test.h"
#include "vk_test.h"

using namespace pmtest;

namespace {

const int W = 64, H = 32;
const uint32_t kFore = 0xC00000, kBack = 0x00A000, kGround = 0x0000C0;

// An 8 by 8 one-bit BMP: columns 0 to 3 set (palette index 1), 4 to 7 clear. Its palette
// gives index 0 yellow and index 1 white, colours a pattern never shows.
std::vector<uint8_t> stripeBmp() {
  std::vector<uint8_t> b = vktest::hex(
      "42 4D 5E 00 00 00 00 00 00 00 3E 00 00 00 28 00 00 00 08 00 00 00 08 00 00 00 01 00 01 00"
      "00 00 00 00 20 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00"
      "00 FF FF 00 FF FF FF 00");
  for (int row = 0; row < 8; ++row) b.insert(b.end(), {0xF0, 0x00, 0x00, 0x00});
  return b;
}

// The upper half filled over nothing with the background overpainted, the lower half over a
// blue ground with the background left alone.
void paint(HPS ps, HBITMAP hbm) {
  GpiCreateLogColorTable(ps, LCOL_PURECOLOR, LCOLF_RGB, 0, 0, nullptr);
  POINTL a{0, 0}, b{W - 1, H / 2 - 1};
  GpiSetColor(ps, kGround);
  GpiMove(ps, &a);
  GpiBox(ps, DRO_FILL, &b, 0, 0);
  ASSERT_TRUE(GpiSetBitmapId(ps, hbm, 5));
  ASSERT_TRUE(GpiSetPatternSet(ps, 5));
  GpiSetColor(ps, kFore);
  GpiSetBackColor(ps, kBack);
  GpiSetBackMix(ps, BM_OVERPAINT);
  POINTL c{0, H / 2}, d{W - 1, H - 1};
  GpiMove(ps, &c);
  GpiBox(ps, DRO_FILL, &d, 0, 0);
  GpiSetBackMix(ps, BM_LEAVEALONE);
  GpiMove(ps, &a);
  GpiBox(ps, DRO_FILL, &b, 0, 0);
  GpiSetPatternSet(ps, LCID_DEFAULT);
}

// Set columns (x % 8 below 4) in the foreground; clear ones in the background above, the
// ground below. Pixels on the stripes' edges are left out (a renderer may blend them).
void expectStripes(cairo_surface_t* s, const std::string& what, int tolerance) {
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << what;
  ASSERT_EQ(cairo_image_surface_get_width(s), W) << what;
  auto near = [&](uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16}) {
      const int g = (got >> shift) & 0xFF, w = (want >> shift) & 0xFF;
      if (std::abs(g - w) > tolerance) return false;
    }
    return true;
  };
  int checked = 0;
  for (int y = 2; y < H - 2; ++y) {
    if (y == H / 2 - 1 || y == H / 2) continue;
    for (int x = 0; x < W; ++x) {
      const int col = x % 8;
      if (col == 0 || col == 3 || col == 4 || col == 7) continue;
      const uint32_t want = col < 4 ? kFore : (y >= H / 2 ? kBack : kGround);
      const uint32_t got = pixel(s, x, y);
      EXPECT_TRUE(near(got, want)) << what << " at " << x << "," << y << ": " << std::hex << got << " for " << want;
      ++checked;
    }
  }
  EXPECT_GT(checked, 400) << what;
}

}  // namespace

TEST(MonochromePatterns, OneBitFileKeepsItsColoursAsAPicture) {
  const std::vector<uint8_t> bmp = stripeBmp();
  HBITMAP hbm = pmLoadBitmapMemory(bmp.data(), static_cast<ULONG>(bmp.size()));
  ASSERT_NE(hbm, 0u);
  for (LONG x = 0; x < 8; ++x) EXPECT_EQ(pmQueryBitmapPixel(hbm, x, 3), x < 4 ? 0xFFFFFFu : 0xFFFF00u) << x;
  GpiDeleteBitmap(hbm);
}

TEST(MonochromePatterns, SetBitsForegroundClearBitsBackgroundInMemoryAndEveryExport) {
  vktest::TempDir dir;
  const std::vector<uint8_t> bmp = stripeBmp();
  HBITMAP hbm = pmLoadBitmapMemory(bmp.data(), static_cast<ULONG>(bmp.size()));
  ASSERT_NE(hbm, 0u);
  {
    Space mem(W, H);
    paint(mem, hbm);
    expectStripes(pmQueryPSSurface(mem), "memory", 0);
  }
  const PMEXPORT kinds[] = {PMEXPORT_PNG, PMEXPORT_SVG, PMEXPORT_PDF};
  const char* names[] = {"m.png", "m.svg", "m.pdf"};
  for (int i = 0; i < 3; ++i) {
    HPS ps = pmCreateExportPS(kinds[i], names[i], W, H);
    ASSERT_NE(ps, 0u);
    paint(ps, hbm);
    ASSERT_TRUE(pmDestroySurfacePS(ps)) << names[i];
  }
  ASSERT_EQ(std::system("rsvg-convert -o svg.png m.svg"), 0);
  ASSERT_EQ(std::system("pdftoppm -png -r 72 -singlefile m.pdf pdf"), 0);
  for (const char* png : {"m.png", "svg.png", "pdf.png"}) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png);
    expectStripes(s, png, std::string(png) == "m.png" ? 0 : 24);
    cairo_surface_destroy(s);
  }
  GpiDeleteBitmap(hbm);
}

TEST(MonochromePatterns, BlackAndWhitePixelsAreBitsOtherColoursStay) {
  // Black set, white clear: the same stripes as the file's.
  std::vector<ULONG> bw(64);
  for (int i = 0; i < 64; ++i) bw[i] = (i % 8) < 4 ? 0xFF000000u : 0xFFFFFFFFu;
  HBITMAP mono = pmCreateBitmap(8, 8, bw.data());
  ASSERT_NE(mono, 0u);
  {
    Space mem(W, H);
    paint(mem, mono);
    expectStripes(pmQueryPSSurface(mem), "black and white", 0);
  }
  GpiDeleteBitmap(mono);
  // Grey and white: not black and white, so no pattern of bits.
  std::vector<ULONG> px(64);
  for (int i = 0; i < 64; ++i) px[i] = (i % 8) < 4 ? 0xFF808080u : 0xFFFFFFFFu;
  HBITMAP hbm = pmCreateBitmap(8, 8, px.data());
  ASSERT_NE(hbm, 0u);
  Space mem(W, H);
  paint(mem, hbm);
  EXPECT_EQ(pixel(mem, 1, 20), 0x808080u);
  EXPECT_EQ(pixel(mem, 5, 20), 0xFFFFFFu);
  EXPECT_EQ(pixel(mem, 5, 5), 0xFFFFFFu);
  GpiDeleteBitmap(hbm);
}
