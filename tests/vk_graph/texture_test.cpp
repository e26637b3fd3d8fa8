/*
 * Tests the texture that paints elements: its default attributes, its stored byte form with and
 * without a bitmap, what a damaged form leaves behind, how copies share a bitmap by reference
 * count, and how mode, pattern and outline flag decide the pixels of a square painted over a grey
 * canvas. Painting is a three-step protocol: FirstPhase, one draw of the element, then NextPhase;
 * if NextPhase returns nonzero, the element is drawn again and LastPhase finishes. The fixture
 * holds a vktest::TempDir for the length of each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VK_BITMAP.h"
#include "VK_FACT.h"
#include "graph_test.h"
#include "model_test.h"
#include "vk_txtur.h"

namespace {

using graphtest::Canvas;
using vktest::hex;
using vktest::hexOf;

const uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGrey = 0x808080;

// Paints e with t the way every painter does: three phases around the outline.
void paint(VK_PSPACE& ps, const VK_GELEMENT& e, VK_TEXTURE& t) {
  // NextPhase decides whether a second draw is needed. In PaintingPhasesByPixels only mode 3, fill
  // and stroke, returns nonzero; LastPhase is called only after that second draw.
  t.FirstPhase(ps);
  e.Draw(ps);
  if (t.NextPhase(ps)) {
    e.Draw(ps);
    t.LastPhase(ps);
  }
}

void fillGrey(Canvas& c) {
  // Covers the canvas from (0, 0) to (c.w, c.h), so every pixel starts grey before painting.
  const RECTL all{0, 0, c.w, c.h};
  WinFillRect(c.ps.GetHandle(), &all, kGrey);
}

class Texture : public ::testing::Test {
 protected:
  vktest::TempDir dir;
};

TEST_F(Texture, InitialAttributesAndStoredFormWithoutBitmap) {
  VK_TEXTURE t;
  EXPECT_EQ(t.GetMode(), 3);
  EXPECT_EQ(t.GetForeColor(), 0x00FF00u);
  EXPECT_EQ(t.GetBackColor(), 0x0000A0u);
  EXPECT_EQ(t.GetBitmap(), nullptr);
  EXPECT_EQ(t.GetLineWidth(), 1);
  EXPECT_EQ(t.GetOutline(), 1);
  EXPECT_EQ(t.GetPattern(), PATSYM_DIAG1);
  // Header, six words (fore, back, mode, width, end, join), outline, bitmap flag, pattern.
  EXPECT_EQ(hexOf(graphtest::storedForm(t)),
            hexOf(hex("18 12 00 00 AA AA 00 00  00 FF 00 00  A0 00 00 00  03 00 00 00  01 00 00 00"
                      "00 00 00 00  00 00 00 00  01  00  0B 00")));
  // The 28 body bytes are six 4-byte words (24), an outline byte, a bitmap flag byte and a 2-byte
  // pattern: 24 + 1 + 1 + 2 = 28, matching the hex above.
  EXPECT_EQ(t.BinaryStoreSize(), 8u + 28u);
  std::unique_ptr<VK_OBJECT> built(BuildObject(4632));
  ASSERT_TRUE(built);
  EXPECT_EQ(built->IsEqual(&t), 1);
}

TEST_F(Texture, StoredFormWithBitmapReadsBack) {
  VK_TEXTURE t;
  t.SetMode(2);
  t.SetForeColor(0x123456);
  t.SetBackColor(0x654321);
  t.SetLineWidth(7);
  t.SetLineEnd(LINEEND_ROUND);
  t.SetLineJoin(LINEJOIN_BEVEL);
  t.SetPattern(PATSYM_HATCH);
  const uint32_t px[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  t.SetBitmap(new VK_BITMAP(2, 2, px));
  const auto bytes = graphtest::storedForm(t);
  ASSERT_EQ(bytes.size(), t.BinaryStoreSize());
  // 8 header bytes, then 24 bytes of words and the outline byte at body offset 24, so the bitmap
  // flag sits at body offset 25.
  EXPECT_EQ(bytes[8 + 25], 1);  // the bitmap flag
  VK_TEXTURE back;
  ASSERT_EQ(graphtest::readForm(back, bytes), 1);
  EXPECT_EQ(back.IsEqual(&t), 1);
  ASSERT_NE(back.GetBitmap(), nullptr);
  EXPECT_EQ(back.GetBitmap()->Pixel(1, 1), 0xFFFFFFu);
}

TEST_F(Texture, DamagedFormsChangeNothingButTheBitmap) {
  VK_TEXTURE source;
  source.SetForeColor(0xABCDEF);
  auto bytes = graphtest::storedForm(source);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // All three are damaged copies of a form stored without a bitmap. Flag 1 promises bitmap bytes
  // that the form does not hold.
  std::vector<Case> cases = {{"truncated", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
                             {"bitmap flag 2", bytes},
                             {"bitmap promised, none there", bytes}};
  cases[1].bytes[8 + 25] = 2;
  cases[2].bytes[8 + 25] = 1;
  // Each case starts from a texture that already holds a 1x1 bitmap. A failed read must leave the
  // fore colour at its default 0x00FF00, not the source's 0xABCDEF, and must still drop that
  // bitmap.
  for (const Case& c : cases) {
    VK_TEXTURE t;
    const uint32_t px[1] = {0};
    t.SetBitmap(new VK_BITMAP(1, 1, px));
    EXPECT_EQ(graphtest::readForm(t, c.bytes), 0) << c.what;
    EXPECT_EQ(t.GetForeColor(), 0x00FF00u) << c.what;
    EXPECT_EQ(t.GetBitmap(), nullptr) << c.what;
  }
}

TEST_F(Texture, CopiesShareTheBitmapByCount) {
  VK_TEXTURE* t = new VK_TEXTURE();
  const uint32_t px[1] = {0x112233};
  VK_BITMAP* b = new VK_BITMAP(1, 1, px);
  t->SetBitmap(b);
  // Holding t raises only t's own count; the copy starting at 0 shows that Duplicate does not
  // carry the holder's count over.
  VkHold(t);  // held by someone: the copy is still held by nobody
  VK_TEXTURE* copy = static_cast<VK_TEXTURE*>(t->Duplicate());
  EXPECT_EQ(copy->refCount, 0);
  EXPECT_EQ(copy->GetBitmap(), b);
  EXPECT_EQ(b->refCount, 2);
  // Releasing and deleting the original takes the bitmap's count from 2 to 1, and the copy still
  // reads the pixel.
  VkRelease(t);
  delete t;
  EXPECT_EQ(b->refCount, 1);
  EXPECT_EQ(copy->GetBitmap()->Pixel(0, 0), 0x112233u);  // still alive
  delete copy;
}

// A square (20, 20)–(120, 100) drawn with each texture over a grey background.
TEST_F(Texture, PaintingPhasesByPixels) {
  std::unique_ptr<VK_GELEMENT> square(modeltest::rectangle(20, 20, 120, 100));
  struct Case {
    const char* what;
    int32_t mode;
    uint16_t pattern;
    vk_boolean secondPass;
    // With the 0xFFFFFFFF sentinel, no single inside pixel is checked; pixels in the interior are
    // counted instead.
    uint32_t inside;   // at (70, 60); 0xFFFFFFFF: a mix of fore colour and untouched grey
    uint32_t border;   // at (20, 60), on the outline
  };
  const Case cases[] = {
      {"stroke only", 2, PATSYM_DIAG1, 0, kGrey, kRed},
      {"fill only, solid: the back colour", 1, PATSYM_SOLID, 0, kBlue, kBlue},
      {"fill and stroke, solid", 3, PATSYM_SOLID, 1, kBlue, kRed},
      {"fill and stroke, pattern over untouched grey", 3, PATSYM_DIAG1, 1, 0xFFFFFFFF, kRed},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    fillGrey(canvas);
    VK_TEXTURE t;
    t.SetMode(c.mode);
    t.SetPattern(c.pattern);
    t.SetForeColor(kRed);
    t.SetBackColor(kBlue);
    t.FirstPhase(canvas.ps);
    square->Draw(canvas.ps);
    const vk_boolean again = t.NextPhase(canvas.ps);
    EXPECT_EQ(again, c.secondPass) << c.what;
    if (again) {
      square->Draw(canvas.ps);
      t.LastPhase(canvas.ps);
    }
    EXPECT_EQ(canvas.pixel(20, 60), c.border) << c.what;
    if (c.inside != 0xFFFFFFFF) {
      EXPECT_EQ(canvas.pixel(70, 60), c.inside) << c.what;
      continue;
    }
    // Scans x 30..109 and y 30..89, ten pixels inside the outline on each side, so only the
    // pattern fill is counted and the stroke is not.
    int fore = 0, grey = 0, other = 0;
    for (int y = 30; y < 90; ++y)
      for (int x = 30; x < 110; ++x) {
        const uint32_t p = canvas.pixel(x, y);
        (p == kRed ? fore : p == kGrey ? grey : other)++;
      }
    EXPECT_GT(fore, 0) << c.what;
    EXPECT_GT(grey, 0) << c.what;
    EXPECT_EQ(other, 0) << c.what;  // the back colour never shows under the pattern
  }
}

// With the outline flag clear the texture keeps the space's attributes and leaves an open
// figure open; set, it closes the figure before stroking.
TEST_F(Texture, OutlineFlag) {
  std::unique_ptr<VK_GELEMENT> u(new VK_GELEMENT(VK_POINT(20, 20)));
  u->Append(modeltest::polyline({{20, 100}, {120, 100}, {120, 20}}));  // open at the bottom
  // Flag 0 must leave the space's own colour 0x00AA00, set just before, on the left side. Flag 1
  // strokes in red and draws the closing side from (120, 20) back to (20, 20), which crosses (70,
  // 20).
  for (vk_boolean flag : {0, 1}) {
    Canvas canvas;
    GpiSetColor(canvas.ps.GetHandle(), 0x00AA00);
    VK_TEXTURE t;
    t.SetMode(2);
    t.SetForeColor(kRed);
    t.SetOutline(flag);
    paint(canvas.ps, *u, t);
    EXPECT_EQ(canvas.pixel(20, 60), flag ? kRed : 0x00AA00u) << (int)flag;
    EXPECT_EQ(canvas.painted(70, 20), flag == 1) << (int)flag;  // the closing side
  }
}

TEST_F(Texture, ApplySetsTheAttributes) {
  Canvas canvas;
  VK_TEXTURE t;
  t.SetForeColor(0x102030);
  t.SetBackColor(0x405060);
  t.SetLineWidth(5);
  t.SetLineJoin(LINEJOIN_ROUND);
  t.SetLineEnd(LINEEND_SQUARE);
  t.SetPattern(PATSYM_HALFTONE);
  EXPECT_EQ(t.Apply(canvas.ps), 1);
  const HPS h = canvas.ps.GetHandle();
  EXPECT_EQ(GpiQueryColor(h), 0x102030);
  EXPECT_EQ(GpiQueryBackColor(h), 0x405060);
  EXPECT_EQ(GpiQueryLineWidthGeom(h), 5);
  EXPECT_EQ(GpiQueryLineJoin(h), LINEJOIN_ROUND);
  EXPECT_EQ(GpiQueryLineEnd(h), LINEEND_SQUARE);
  EXPECT_EQ(GpiQueryPattern(h), PATSYM_HALFTONE);
  // A space built without a canvas: Apply returns 0 on it.
  VK_PSPACE none;
  EXPECT_EQ(t.Apply(none), 0);
}

TEST_F(Texture, BitmapFillsTheArea) {
  Canvas canvas;
  // All four pixels share one colour, so the centre pixel shows it wherever the tile's origin
  // falls.
  const uint32_t px[4] = {0xFF00FF, 0xFF00FF, 0xFF00FF, 0xFF00FF};
  VK_TEXTURE t;
  t.SetMode(1);
  t.SetBitmap(new VK_BITMAP(2, 2, px));
  std::unique_ptr<VK_GELEMENT> square(modeltest::rectangle(20, 20, 120, 100));
  paint(canvas.ps, *square, t);
  EXPECT_EQ(canvas.pixel(70, 60), 0xFF00FFu);
}

}  // namespace
