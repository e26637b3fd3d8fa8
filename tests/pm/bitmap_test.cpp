// Bitmaps: Windows BMP files of every depth the editor's pictures use, damaged files, and
// drawing bitmaps at a point.
#include <string>

#include "pm_test.h"
#include "vk_test.h"

using namespace pmtest;

namespace {

void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}

const uint32_t kPalette[16] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF,
                               0x800000, 0x008000, 0x000080, 0x808000, 0x008080, 0x800080, 0xC0C0C0, 0x808080};

// Colour of pixel (x, y), y from the bottom, in a picture of `colours` colours.
uint32_t expected(int x, int y, int colours) { return kPalette[(x + 3 * y) % colours]; }

// A BMP of w x h pixels with the colours above: 1, 4 and 8 bits through a palette, 24 and
// 32 bits direct; `core` writes the 12-byte header of the oldest format.
std::vector<uint8_t> makeBmp(int bpp, int w, int h, bool topDown = false, bool core = false) {
  int colours = bpp == 1 ? 2 : 16;
  int palette = bpp <= 8 ? (1 << bpp) : 0;
  int entry = core ? 3 : 4;
  int hdr = core ? 12 : 40;
  int rowBytes = ((w * bpp + 31) / 32) * 4;
  uint32_t offset = 14 + hdr + palette * entry;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  put32(b, offset + rowBytes * h);
  put32(b, 0);
  put32(b, offset);
  put32(b, hdr);
  if (core) {
    put16(b, (uint16_t)w);
    put16(b, (uint16_t)h);
    put16(b, 1);
    put16(b, (uint16_t)bpp);
  } else {
    put32(b, (uint32_t)w);
    put32(b, (uint32_t)(topDown ? -h : h));
    put16(b, 1);
    put16(b, (uint16_t)bpp);
    put32(b, 0);
    put32(b, rowBytes * h);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, palette);
    put32(b, 0);
  }
  for (int i = 0; i < palette; ++i) {
    uint32_t c = kPalette[i % 16];
    b.push_back((uint8_t)c);
    b.push_back((uint8_t)(c >> 8));
    b.push_back((uint8_t)(c >> 16));
    if (!core) b.push_back(0);
  }
  for (int r = 0; r < h; ++r) {
    int y = topDown ? h - 1 - r : r;
    std::vector<uint8_t> row((size_t)rowBytes, 0);
    for (int x = 0; x < w; ++x) {
      int idx = (x + 3 * y) % colours;
      uint32_t c = kPalette[idx];
      switch (bpp) {
        case 1: row[(size_t)x / 8] |= (uint8_t)(idx << (7 - x % 8)); break;
        case 4: row[(size_t)x / 2] |= (uint8_t)(idx << (x % 2 ? 0 : 4)); break;
        case 8: row[(size_t)x] = (uint8_t)idx; break;
        default:
          for (int k = 0; k < 3; ++k) row[(size_t)(x * bpp / 8 + k)] = (uint8_t)(c >> (8 * k));
          if (bpp == 32) row[(size_t)(x * 4 + 3)] = 0xFF;
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

void expectPicture(HBITMAP bm, int w, int h, int colours, const std::string& what) {
  SIZEL sz;
  ASSERT_TRUE(pmQueryBitmapSize(bm, &sz)) << what;
  EXPECT_EQ(sz.cx, w) << what;
  EXPECT_EQ(sz.cy, h) << what;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(pmQueryBitmapPixel(bm, x, y), expected(x, y, colours)) << what << " " << x << "," << y;
}

}  // namespace

TEST(Bitmap, LoadsEveryDepth) {
  vktest::TempDir dir;
  struct Case {
    int bpp;
    bool topDown, core;
  } cases[] = {{1, false, false}, {4, false, false}, {8, false, false}, {24, false, false},
               {32, false, false}, {24, true, false}, {8, false, true}, {24, false, true}};
  for (const Case& c : cases) {
    std::string what = std::to_string(c.bpp) + (c.topDown ? " top-down" : "") + (c.core ? " core" : "");
    std::vector<uint8_t> bytes = makeBmp(c.bpp, 13, 5, c.topDown, c.core);
    vktest::writeFile("p.bmp", bytes);
    HBITMAP bm = pmLoadBitmapFile("p.bmp");
    ASSERT_NE(bm, 0u) << what;
    expectPicture(bm, 13, 5, c.bpp == 1 ? 2 : 16, what);
    EXPECT_EQ(pmQueryBitmapPixel(bm, 13, 0), 0xFFFFFFFFu);
    EXPECT_TRUE(GpiDeleteBitmap(bm));
    HBITMAP mem = pmLoadBitmapMemory(bytes.data(), (ULONG)bytes.size());
    ASSERT_NE(mem, 0u) << what;
    GpiDeleteBitmap(mem);
  }
}

TEST(Bitmap, RunLengthEncoded) {
  // 8 bits per pixel, each pixel its own run, rows ended and the picture closed.
  const int w = 7, h = 3;
  std::vector<uint8_t> runs;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      runs.push_back(1);
      runs.push_back((uint8_t)((x + 3 * y) % 16));
    }
    runs.push_back(0);
    runs.push_back(0);
  }
  runs.back() = 1;  // the last end of line becomes the end of the picture
  std::vector<uint8_t> b = makeBmp(8, w, h);
  size_t offset = 14 + 40 + 256 * 4;
  b.resize(offset);
  b.insert(b.end(), runs.begin(), runs.end());
  b[30] = 1;  // compression: RLE8
  uint32_t n = (uint32_t)runs.size();
  for (int i = 0; i < 4; ++i) b[34 + i] = (uint8_t)(n >> (8 * i));
  HBITMAP bm = pmLoadBitmapMemory(b.data(), (ULONG)b.size());
  ASSERT_NE(bm, 0u);
  expectPicture(bm, w, h, 16, "rle8");
  GpiDeleteBitmap(bm);
  // Runs cut short.
  b.resize(b.size() - 5);
  EXPECT_EQ(pmLoadBitmapMemory(b.data(), (ULONG)b.size()), 0u);
}

TEST(Bitmap, DamagedFilesFailCleanly) {
  vktest::TempDir dir;
  EXPECT_EQ(pmLoadBitmapFile("missing.bmp"), 0u);
  EXPECT_EQ(pmLoadBitmapFile(nullptr), 0u);
  EXPECT_EQ(pmLoadBitmapMemory(nullptr, 10), 0u);
  std::vector<uint8_t> good = makeBmp(24, 9, 7);
  // Every truncation, down to nothing.
  for (size_t n = 0; n < good.size(); n += (n < 60 ? 1 : 17)) {
    HBITMAP bm = pmLoadBitmapMemory(good.data(), (ULONG)n);
    EXPECT_EQ(bm, 0u) << n;
    if (bm) GpiDeleteBitmap(bm);
  }
  auto damaged = [&](size_t at, std::vector<uint8_t> bytes) {
    HBITMAP bm = pmLoadBitmapMemory(bytes.data(), (ULONG)bytes.size());
    EXPECT_EQ(bm, 0u) << at;
    if (bm) GpiDeleteBitmap(bm);
  };
  std::vector<uint8_t> b = good;
  b[0] = 'X';  // not a BMP
  damaged(0, b);
  b = good;
  b[18] = 0xFF, b[19] = 0xFF, b[20] = 0xFF, b[21] = 0x7F;  // a width of two thousand million
  damaged(18, b);
  b = good;
  b[18] = b[19] = b[20] = b[21] = 0;  // no width
  damaged(18, b);
  b = good;
  b[28] = 7;  // seven bits per pixel
  damaged(28, b);
  b = good;
  b[10] = 0xF0, b[11] = 0xFF;  // pixel data beyond the end
  damaged(10, b);
  // A PNG is not taken for a BMP.
  Space ps(4, 4);
  ASSERT_TRUE(pmWritePSToPNG(ps, "x.png"));
  EXPECT_EQ(pmLoadBitmapFile("x.png"), 0u);
}

TEST(Bitmap, DrawnAtAPointOrStretched) {
  std::vector<uint8_t> bytes = makeBmp(8, 6, 4);
  HBITMAP bm = pmLoadBitmapMemory(bytes.data(), (ULONG)bytes.size());
  ASSERT_NE(bm, 0u);
  Space ps(40, 40);
  POINTL at{10, 20};
  ASSERT_TRUE(WinDrawBitmap(ps, bm, nullptr, &at, 0, 0, DBM_NORMAL));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(pixel(ps, 10 + x, 20 + y), expected(x, y, 16));
  RECTL drawn;
  ASSERT_TRUE(extent(ps, 0xFFFFFF, &drawn));
  EXPECT_EQ(drawn.xLeft, 10);
  EXPECT_EQ(drawn.yBottom, 20);
  EXPECT_EQ(drawn.xRight, 15);
  EXPECT_EQ(drawn.yTop, 23);

  // A part of it: bitmap pixels (2, 1)..(4, 2).
  Space part(20, 20);
  RECTL src{2, 1, 5, 3};
  POINTL o{0, 0};
  ASSERT_TRUE(WinDrawBitmap(part, bm, &src, &o, 0, 0, DBM_NORMAL));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(pixel(part, x, y), expected(2 + x, 1 + y, 16));
  EXPECT_EQ(pixel(part, 3, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(part, 0, 2), 0xFFFFFFu);

  // Stretched twice as large: each bitmap pixel becomes 2 x 2.
  Space big(20, 20);
  RECTL dst{0, 0, 12, 8};
  ASSERT_TRUE(WinDrawBitmap(big, bm, nullptr, reinterpret_cast<POINTL*>(&dst), 0, 0, DBM_STRETCH));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(pixel(big, x, y), expected(x / 2, y / 2, 16));

  // The view places the point; the pixels stay one to one.
  Space view(40, 40);
  MATRIXLF v{2 * 65536, 0, 0, 0, 2 * 65536, 0, 1, 1, 1};
  GpiSetDefaultViewMatrix(view, 9, &v, TRANSFORM_REPLACE);
  POINTL w{5, 5};
  WinDrawBitmap(view, bm, nullptr, &w, 0, 0, DBM_NORMAL);
  RECTL e;
  ASSERT_TRUE(extent(view, 0xFFFFFF, &e));
  EXPECT_EQ(e.xLeft, 11);
  EXPECT_EQ(e.yBottom, 11);
  EXPECT_EQ(e.xRight, 16);

  EXPECT_FALSE(WinDrawBitmap(ps, 0, nullptr, &at, 0, 0, DBM_NORMAL));
  EXPECT_FALSE(WinDrawBitmap(ps, bm, nullptr, nullptr, 0, 0, DBM_NORMAL));
  GpiDeleteBitmap(bm);
  EXPECT_FALSE(WinDrawBitmap(ps, bm, nullptr, &at, 0, 0, DBM_NORMAL));
}
