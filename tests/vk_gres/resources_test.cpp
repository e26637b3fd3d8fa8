// The resource module holds exactly the resources the editor asks for, with their sizes,
// depths and hot spots, in the layout its header describes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "VK_GRES.h"

namespace {

// Checks the resource module against tables built here: expectedPointers and expectedBitmaps give
// each id its size, depth and hot spot, and the tests compare them with the records that
// VkGresFind and VkGresAt return. The first test checks the record count, the kind-then-id order,
// and that enumeration and lookup agree. Later tests check each kind's geometry, stride, palette
// and mask fields. Pictures are sampled pixel by pixel through modes and VkGresPixelAt, and a last
// test reaches the same data through dlopen and the exported symbols only.
struct Expected {
  unsigned width, height, depth;
  // Pointers start at -1,-1 until the hot table below sets them; bitmaps always carry 0,0.
  int hotX, hotY;
};

// Pointers: kind of image and hot spot, as the editor's pointer table lists them.
std::map<unsigned, Expected> expectedPointers() {
  std::map<unsigned, Expected> e;
  // Each listed pointer is 32x32 with the depth of its list; -1,-1 is kept by any pointer the hot
  // table leaves out.
  const unsigned colour4[] = {100, 101, 102, 104, 106, 107, 108, 109, 111, 112, 115, 116, 117, 118, 119,
                              120, 121, 122, 123, 124, 125, 127, 128, 129, 130, 131, 134, 136, 137, 138,
                              139, 140, 141, 142, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154};
  const unsigned colour8[] = {114, 126, 135, 156, 157};
  const unsigned mono[] = {103, 105, 110, 132, 133, 143, 155, 158};
  for (unsigned id : colour4) e[id] = {32, 32, 4, -1, -1};
  for (unsigned id : colour8) e[id] = {32, 32, 8, -1, -1};
  for (unsigned id : mono) e[id] = {32, 32, 1, -1, -1};
  // 500 and 501 get their 16,16 hot spot here and appear in no depth list or hot row.
  e[500] = e[501] = {32, 32, 4, 16, 16};
  const struct {
    int x, y;
    std::vector<unsigned> ids;
  } hot[] = {
      {0, 31, {102, 106, 107, 118, 119, 120, 125, 126, 127, 128, 129, 142, 144, 145, 146, 147, 148, 149, 150,
               151, 152, 153, 156, 157}},
      {15, 15, {103, 110, 111, 112, 117, 132, 154, 155}},
      {15, 16, {109, 131, 133, 137}},
      {16, 2, {139, 140, 141}},
      {8, 15, {123, 136}},
      {11, 22, {100}}, {6, 23, {101}}, {2, 28, {104}}, {29, 28, {105}}, {1, 30, {108}}, {1, 31, {114}},
      {6, 22, {115}}, {0, 2, {116}}, {15, 14, {121}}, {3, 27, {122}}, {4, 1, {124}}, {16, 15, {130}},
      {14, 6, {134}}, {7, 31, {135}}, {4, 30, {138}}, {17, 13, {143}}, {11, 27, {158}},
  };
  // e.at throws for an id missing from the depth lists, where operator[] would quietly add a
  // zero-sized entry and change the count of 60 checked later.
  for (const auto& h : hot) {
    for (unsigned id : h.ids) {
      e.at(id).hotX = h.x;
      e.at(id).hotY = h.y;
    }
  }
  return e;
}

std::map<unsigned, Expected> expectedBitmaps() {
  std::map<unsigned, Expected> e;
  const struct {
    unsigned w, h;
    std::vector<unsigned> ids;
  } sizes[] = {
      {9, 17, {311}}, {9, 19, {316, 317}}, {11, 11, {409, 410}}, {11, 19, {348, 349}},
      {13, 13, {303, 304, 305, 306, 405, 406, 407, 408}}, {15, 15, {352, 353}}, {16, 16, {307, 308}},
      {17, 17, {318}}, {29, 17, {309, 310}}, {39, 39, {314, 315}},
      {19, 19, {319, 321, 323, 325, 329, 331, 333, 335, 337, 339, 341, 343, 345, 346, 350, 354, 355, 356,
                367, 368, 370, 372, 374, 376, 378, 380, 382, 384, 386, 388, 390, 392, 394, 396, 398, 400,
                402, 411, 412, 415, 418, 420, 421, 422, 423, 424, 425, 427, 429, 431, 432, 433, 434}},
      {32, 32, {300, 301, 302, 320, 322, 324, 326, 328, 330, 332, 334, 336, 338, 340, 342, 344, 347, 351,
                369, 371, 373, 375, 377, 381, 383, 385, 387, 389, 391, 393, 395, 397, 399, 401, 403, 414,
                417, 419, 426, 428, 430}},
      {127, 127, {327}}, {126, 126, {404}},
  };
  // Every bitmap defaults to depth 4. The two lines after this loop then give 424 eight bits and
  // 404 twenty-four bits, again through e.at, so those ids must be listed.
  for (const auto& s : sizes) {
    for (unsigned id : s.ids) e[id] = {s.w, s.h, 4, 0, 0};
  }
  e.at(424).depth = 8;
  e.at(404).depth = 24;
  return e;
}

// Rows pad to whole 32-bit words: width 19 at depth 4 is 76 bits, (76+31)/32 = 3 words, 12 bytes;
// a 32-wide 1-bit row is 4 bytes.
unsigned strideOf(unsigned width, unsigned depth) { return (width * depth + 31) / 32 * 4; }

TEST(Resources, TheModuleHoldsExactlyTheListedSet) {
  const auto pointers = expectedPointers();
  const auto bitmaps = expectedBitmaps();
  // 60 pointers plus 120 bitmaps plus menu 80 give the 181 records expected below; index 181 is
  // one past the end, so VkGresAt must answer nullptr.
  ASSERT_EQ(pointers.size(), 60u);
  ASSERT_EQ(bitmaps.size(), 120u);
  EXPECT_EQ(VkGresInterfaceVersion(), unsigned(VK_GRES_INTERFACE_VERSION));
  ASSERT_EQ(VkGresCount(), 181u);
  EXPECT_EQ(VkGresAt(181), nullptr);
  // Enumeration: every record is one of the listed ones, in kind-then-id order, and
  // VkGresFind answers the same record.
  unsigned prevKey = 0;
  for (unsigned i = 0; i < VkGresCount(); ++i) {
    const VK_GRES_RESOURCE* r = VkGresAt(i);
    ASSERT_NE(r, nullptr);
    // Kind k and id i give k*65536+i, so strictly rising keys mean sorted by kind, then by id,
    // with no duplicates; prevKey starts at 0, so the first key only has to be positive.
    const unsigned key = r->kind * 0x10000u + r->id;
    EXPECT_GT(key, prevKey) << "record " << i;
    prevKey = key;
    EXPECT_EQ(VkGresFind(r->kind, r->id), r);
    // A menu record counts as listed only with id 80.
    const bool listed = (r->kind == VK_GRES_POINTER && pointers.count(r->id)) ||
                        (r->kind == VK_GRES_BITMAP && bitmaps.count(r->id)) ||
                        (r->kind == VK_GRES_MENU && r->id == 80);
    EXPECT_TRUE(listed) << "kind " << r->kind << " id " << r->id;
    EXPECT_TRUE(r->subject && *r->subject) << r->id;
  }
  // Ids the editor never asks for, and ids of the other kinds.
  EXPECT_EQ(VkGresFind(VK_GRES_POINTER, 113), nullptr);
  EXPECT_EQ(VkGresFind(VK_GRES_POINTER, 303), nullptr);
  EXPECT_EQ(VkGresFind(VK_GRES_BITMAP, 100), nullptr);
  EXPECT_EQ(VkGresFind(VK_GRES_BITMAP, 313), nullptr);
  EXPECT_EQ(VkGresFind(VK_GRES_MENU, 81), nullptr);
  EXPECT_EQ(VkGresFind(7, 80), nullptr);
}

TEST(Resources, PointersHaveTheirSizeDepthAndHotSpot) {
  for (const auto& [id, e] : expectedPointers()) {
    SCOPED_TRACE("pointer " + std::to_string(id));
    const VK_GRES_RESOURCE* r = VkGresFind(VK_GRES_POINTER, id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 32);
    EXPECT_EQ(r->height, 32);
    EXPECT_EQ(r->depth, e.depth);
    EXPECT_EQ(r->hotX, e.hotX);
    EXPECT_EQ(r->hotY, e.hotY);
    EXPECT_NE(r->mask, nullptr);
    // A 32-wide row is 16 bytes at depth 4 and 32 bytes at depth 8; the palette has 16 or 256
    // entries.
    if (e.depth == 1) {
      EXPECT_EQ(r->pixels, nullptr);  // monochrome: the mask is the whole picture
      EXPECT_EQ(r->paletteSize, 0);
    } else {
      EXPECT_NE(r->pixels, nullptr);
      EXPECT_EQ(r->stride, strideOf(32, e.depth));
      EXPECT_EQ(r->paletteSize, 1u << e.depth);
      EXPECT_NE(r->palette, nullptr);
    }
  }
}

TEST(Resources, BitmapsHaveTheirSizeAndDepth) {
  for (const auto& [id, e] : expectedBitmaps()) {
    SCOPED_TRACE("bitmap " + std::to_string(id));
    const VK_GRES_RESOURCE* r = VkGresFind(VK_GRES_BITMAP, id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, e.width);
    EXPECT_EQ(r->height, e.height);
    EXPECT_EQ(r->depth, e.depth);
    EXPECT_EQ(r->stride, strideOf(e.width, e.depth));
    EXPECT_NE(r->pixels, nullptr);
    EXPECT_EQ(r->mask, nullptr);
    // The 24-bit bitmap 404 has direct colours and no palette; a 4-bit bitmap has 16 entries.
    EXPECT_EQ(r->paletteSize, e.depth == 24 ? 0u : 1u << e.depth);
  }
}

TEST(Resources, MenuEightyIsAnEmptyTemplate) {
  const VK_GRES_RESOURCE* r = VkGresFind(VK_GRES_MENU, 80);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->dataSize, 10u);
  // length 10, code page 437, reserved, no items
  const uint8_t want[] = {0x0A, 0, 0, 0, 0xB5, 0x01, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(r->data, want, sizeof want), 0);
  EXPECT_EQ(r->pixels, nullptr);
}

// Per pixel, as a window layer would convert it.
std::vector<int> modes(const VK_GRES_RESOURCE& r, std::set<uint32_t>* colours) {
  // Visits y rows, then x columns, so m[y*width+x] is the mode of that pixel; only colour pixels
  // add their value to colours.
  std::vector<int> m;
  for (unsigned y = 0; y < r.height; ++y) {
    for (unsigned x = 0; x < r.width; ++x) {
      uint32_t c = 0;
      m.push_back(VkGresPixelAt(&r, x, y, &c));
      if (m.back() == VK_GRES_PIXEL_COLOR) colours->insert(c);
    }
  }
  return m;
}

TEST(Resources, EveryPictureShowsSomething) {
  // Only the black square and the blank grey are single-coloured by design.
  const std::set<unsigned> plain = {300, 351};
  // Menus are skipped because they carry data and no pixels.
  for (unsigned i = 0; i < VkGresCount(); ++i) {
    const VK_GRES_RESOURCE* r = VkGresAt(i);
    if (r->kind == VK_GRES_MENU) continue;
    std::set<uint32_t> colours;
    std::vector<int> m = modes(*r, &colours);
    // Shown pixels are those drawn in colour or inverted; transparent ones are left out.
    const size_t shown = std::count(m.begin(), m.end(), VK_GRES_PIXEL_COLOR) +
                         std::count(m.begin(), m.end(), VK_GRES_PIXEL_INVERT);
    SCOPED_TRACE("kind " + std::to_string(r->kind) + " id " + std::to_string(r->id));
    if (r->kind == VK_GRES_POINTER) {
      // A pointer is a shape over the screen: neither empty nor an opaque block.
      EXPECT_GT(shown, 20u);
      EXPECT_GT(std::count(m.begin(), m.end(), VK_GRES_PIXEL_TRANSPARENT), 100);
    } else if (plain.count(r->id)) {
      EXPECT_EQ(colours.size(), 1u);
    } else {
      EXPECT_GE(colours.size(), 2u);
    }
  }
  // The single colour of bitmap 300 must be black.
  std::set<uint32_t> c300;
  modes(*VkGresFind(VK_GRES_BITMAP, 300), &c300);
  EXPECT_EQ(c300, std::set<uint32_t>{0x000000});
}

TEST(Resources, CornerMarkedPointersShowTheirMarkAtTheHotSpot) {
  for (const auto& [id, e] : expectedPointers()) {
    // Only pointers whose hot spot is 0,31 are checked, at that pixel.
    if (e.hotX != 0 || e.hotY != 31) continue;
    const VK_GRES_RESOURCE* r = VkGresFind(VK_GRES_POINTER, id);
    // c starts as 0xFFFFFFFF, so a call that never writes the colour cannot pass the black check.
    uint32_t c = 0xFFFFFFFF;
    EXPECT_EQ(VkGresPixelAt(r, 0, 31, &c), VK_GRES_PIXEL_COLOR) << id;
    EXPECT_EQ(c, 0x000000u) << id;  // the mark is black
  }
}

TEST(Resources, MaskLayoutGivesTransparentInvertedAndMonochromePixels) {
  // 137 is drawn in inverted colours only; monochrome pointers know only black and white.
  std::set<uint32_t> colours;
  std::vector<int> m = modes(*VkGresFind(VK_GRES_POINTER, 137), &colours);
  EXPECT_TRUE(colours.empty());
  EXPECT_GT(std::count(m.begin(), m.end(), VK_GRES_PIXEL_INVERT), 50);
  for (unsigned id : {103u, 105u, 110u, 132u, 133u, 143u, 155u, 158u}) {
    colours.clear();
    modes(*VkGresFind(VK_GRES_POINTER, id), &colours);
    EXPECT_EQ(colours, (std::set<uint32_t>{0x000000, 0xFFFFFF})) << id;
  }
  // Rows run bottom-up and the AND mask lies above the XOR mask: the corner mark of 102 (top
  // left, opaque) is the first bit of the mask's last row; its lower-left pixel is transparent.
  const VK_GRES_RESOURCE* r = VkGresFind(VK_GRES_POINTER, 102);
  // The 1-bit 32-wide mask rows are 4 bytes each. Rows 32 to 63 of the 64-row buffer hold the AND
  // mask, so row 63 is the top row; a clear 0x80 bit there means the leftmost pixel is opaque.
  EXPECT_EQ(r->mask[63 * 4] & 0x80, 0);
  // Row 32 is the AND mask's first and, bottom-up, lowest row; its set leftmost bit makes that
  // pixel transparent.
  EXPECT_EQ(r->mask[0 * 4 + 32 * 4] & 0x80, 0x80);  // lowest row, leftmost pixel: transparent
}

TEST(Resources, LoadsThroughTheDynamicLoaderByName) {
  // RTLD_NOW resolves everything at load, and RTLD_LOCAL keeps the symbols out of the global
  // scope, so they are reached only through this handle.
  void* h = dlopen(VK_GRES_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  auto find = reinterpret_cast<VK_GRES_FIND_FN>(dlsym(h, "VkGresFind"));
  auto count = reinterpret_cast<VK_GRES_COUNT_FN>(dlsym(h, "VkGresCount"));
  auto at = reinterpret_cast<VK_GRES_AT_FN>(dlsym(h, "VkGresAt"));
  auto version = reinterpret_cast<VK_GRES_VERSION_FN>(dlsym(h, "VkGresInterfaceVersion"));
  // All four symbols must resolve before any of them is called.
  ASSERT_TRUE(find && count && at && version);
  EXPECT_EQ(version(), unsigned(VK_GRES_INTERFACE_VERSION));
  EXPECT_EQ(count(), 181u);
  const VK_GRES_RESOURCE* r = find(VK_GRES_POINTER, 157);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->depth, 8);
  EXPECT_EQ(r->hotY, 31);
  // Pointers sort first by kind, so record 0 must be a pointer.
  EXPECT_EQ(at(0)->kind, VK_GRES_POINTER);
  // Nothing but the interface is exported.
  EXPECT_EQ(dlsym(h, "vkGresTable"), nullptr);
  dlclose(h);
}

}  // namespace
