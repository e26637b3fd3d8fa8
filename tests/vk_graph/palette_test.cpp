// The palettes of the editor window on the headless desktop: the colour cells and their gaps,
// left clicks that set the default colours, a right-click redefinition through the colour
// dialog, the texture samples and their pick, and a new element painted with what was picked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <cairo.h>

#include "VK_FRAME.h"
#include "VK_BITMAP.h"
#include "pm_surface.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_INT.h"
#include "VK_POLYL.h"
#include "vk_pictf.h"
#include "vk_redt.h"
#include "vk_test.h"
#include "xvfb_session.h"
#include "desk_test.h"
#include "vk_cpal.h"
#include "vk_geint.h"
#include "vk_tpal.h"
#include "vk_txtur.h"

namespace {

using desktest::Desk;

// A pixel of a surface (0x00RRGGBB), y from the bottom.
uint32_t surfacePixel(cairo_surface_t* s, long x, long y) {
  cairo_surface_flush(s);
  const long h = cairo_image_surface_get_height(s);
  uint32_t px;
  std::memcpy(&px, cairo_image_surface_get_data(s) + (h - 1 - y) * cairo_image_surface_get_stride(s) + 4 * x, 4);
  return px & 0xFFFFFF;
}

TEST(ColorPaletteCells, TableFollowsItsRuleAndGapsPickNothing) {
  // Each row L: the grey of the level below, then red, orange, yellow, green, cyan, blue and
  // magenta of level L; row 5's cyan and magenta use 0xD6.
  for (unsigned long row = 0; row < 7; ++row) {
    const uint32_t l = 0x24 * (row + 1), below = 0x24 * row, c = row == 5 ? 0xD6 : l;
    const uint32_t want[8] = {below << 16 | below << 8 | below, l << 16, l << 16 | (l / 2) << 8, l << 16 | l << 8,
                              l << 8, c << 8 | c, l, c << 16 | c};
    for (unsigned long col = 0; col < 8; ++col)
      EXPECT_EQ(VK_CT_CLIENT::InitialTable[row * 8 + col], want[col]) << "row " << row << " column " << col;
  }
  VK_CT_CLIENT client;
  EXPECT_EQ(client.GetSlot(17).Value(), 0x6C0000u);
  const struct {
    VK_POINT p;
    long cell;
  } cases[] = {{{25, 45}, 17}, {{22, 45}, -1}, {{45, 22}, -1}, {{4, 4}, 0},    {{3, 10}, -1},
               {{10, 3}, -1},  {{19, 19}, 0},  {{20, 20}, -1}, {{159, 139}, 55}, {{164, 10}, -1},
               {{10, 144}, -1}, {{-5, 10}, -1}};
  for (const auto& t : cases) EXPECT_EQ(client.GetIndexOfSlot(t.p), t.cell) << t.p.x << "," << t.p.y;
  EXPECT_EQ(VK_CT_CLIENT::SlotRectangle(17), VK_RECTANGLE(24, 44, 39, 59));
}

// A hosted editor window in a frame on the headless desktop.
class Palettes : public Desk {
 protected:
  void SetUp() override {
    Desk::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    window = new VK_GEDITOR_INTERFACE(VK_VCOORD(0, 0, 0, 0));
    frame.reset(new VK_FRAME(VK_VCOORD(20, 20, 600, 440), "editor", window, FCF_TITLEBAR));
    ASSERT_TRUE(frame->SystemCreate());
    ASSERT_NE(window->GetHandle(), 0u);
    savedTexture = VK_GELEMENT::GetDefaultTexture();
    savedFore = VK_GELEMENT::GetDefaultForeColor();
    savedBack = VK_GELEMENT::GetDefaultBackColor();
  }
  void TearDown() override {
    frame.reset();
    VK_GELEMENT::SetDefaultTexture(savedTexture);
    VK_GELEMENT::SetDefaultForeColor(savedFore);
    VK_GELEMENT::SetDefaultBackColor(savedBack);
    Desk::TearDown();
  }
  // Clicks a point of a window (a while after the click before, so that no two make a double
  // click).
  void click(const VK_WINDOW& w, int button, long x, long y) {
    script("wait 1000\nclick " + std::to_string(button) + " " + at(w, x, y) + "\n");
    run();
  }
  VK_CT_CLIENT* colorClient() {
    VK_COLOR_PALETTE* p = window->GetColorPalette();
    return p ? p->GetColorClient() : nullptr;
  }
  // The colour of a client pixel, as painted on the desktop.
  static uint32_t pixel(const VK_WINDOW& w, long x, long y) {
    POINTL p{static_cast<LONG>(x), static_cast<LONG>(y)};
    WinMapWindowPoints(w.GetHandle(), HWND_DESKTOP, &p, 1);
    return surfacePixel(pmQueryDesktopSurface(), p.x, p.y);
  }
  VK_GEDITOR_INTERFACE* window = nullptr;
  std::unique_ptr<VK_FRAME> frame;
  VK_TEXTURE savedTexture;
  VK_RGB savedFore, savedBack;
};

TEST_F(Palettes, LeftClicksSetTheDefaultColoursAndGapsChangeNothing) {
  window->ShowForeColorPalette();
  VK_COLOR_PALETTE* palette = window->GetColorPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(window->GetChild(VK_GEDITOR_INTERFACE::ColorPaletteId), palette);
  EXPECT_EQ(palette->eventId, 208);
  ASSERT_NE(colorClient(), nullptr);
  ASSERT_NE(colorClient()->GetHandle(), 0u);
  ASSERT_TRUE(palette->IsVisible());
  const VK_RECTANGLE r = colorClient()->GetRectangle();
  EXPECT_GE(r.Width(), 160);  // the whole 8 by 7 grid shows
  EXPECT_GE(r.Height(), 140);
  run();
  EXPECT_EQ(pixel(*colorClient(), 30, 50), 0x6C0000u);  // cell 17 as painted

  window->SetDefaultForeColor(0x010203);
  click(*colorClient(), 1, 22, 45);  // a gap
  EXPECT_EQ(window->GetDefaultForeColor(), 0x010203u);
  click(*colorClient(), 1, 25, 45);  // cell 17
  EXPECT_EQ(window->GetDefaultForeColor(), 0x6C0000u);
  EXPECT_EQ(VK_GELEMENT::GetDefaultForeColor().Value(), 0x6C0000u);

  // The same palette, now for the background colour.
  window->ShowBackColorPalette();
  EXPECT_EQ(window->GetColorPalette(), palette);
  EXPECT_EQ(palette->eventId, 226);
  EXPECT_EQ(window->ColorPaletteShown(), VK_GEDITOR_INTERFACE::BackColorPalette);
  click(*colorClient(), 1, 45, 25);  // cell 10
  EXPECT_EQ(window->GetDefaultBackColor(), 0x482400u);
  EXPECT_EQ(window->GetDefaultForeColor(), 0x6C0000u);
  window->HideColorPalette();
  EXPECT_FALSE(palette->IsVisible());
  EXPECT_EQ(window->ColorPaletteShown(), VK_GEDITOR_INTERFACE::NoPalette);
}

TEST_F(Palettes, RightClickRedefinesACellRepaintsItAndMakesItCurrent) {
  window->ShowForeColorPalette();
  run();
  VK_CT_CLIENT* client = colorClient();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(pixel(*client, 10, 10), 0x000000u);
  // The colour dialog opens with the cell's colour in its fields, the red one first.
  script("click 2 " + at(*client, 10, 10) +
         "\nkey end\nkey backspace\nkey backspace\nkey backspace\nchar 16\n"
         "key tab\nkey end\nkey backspace\nkey backspace\nkey backspace\nchar 32\n"
         "key tab\nkey end\nkey backspace\nkey backspace\nkey backspace\nchar 48\nkey enter\n");
  run();
  const uint32_t redefined = 16u << 16 | 32u << 8 | 48u;
  EXPECT_EQ(client->GetSlot(0).Value(), redefined);
  EXPECT_EQ(window->GetDefaultForeColor(), redefined);
  EXPECT_EQ(pixel(*client, 10, 10), redefined);
  // Later left clicks send the new colour.
  window->SetDefaultForeColor(0xFFFFFF);
  click(*client, 1, 12, 12);
  EXPECT_EQ(window->GetDefaultForeColor(), redefined);
  // A dialog that is cancelled changes nothing.
  script("click 2 " + at(*client, 30, 10) + "\nkey esc\n");
  run();
  EXPECT_EQ(client->GetSlot(1).Value(), 0x240000u);
  EXPECT_EQ(window->GetDefaultForeColor(), redefined);
}

TEST_F(Palettes, TextureSamplesArePickedAndLiveOnAfterTheirEvents) {
  window->ShowTexturePalette();
  VK_TEXTURE_CLIENT* client = window->GetTextureClient();
  ASSERT_NE(client, nullptr);
  ASSERT_NE(window->GetTextureFrame(), nullptr);
  EXPECT_EQ(window->GetChild(VK_GEDITOR_INTERFACE::TexturePaletteId), window->GetTextureFrame());
  EXPECT_EQ(window->GetTextureFrame()->GetTitle().Data(), std::string("Texture"));
  EXPECT_EQ(client->eventId, 217);
  ASSERT_NE(client->GetHandle(), 0u);
  run();
  // The samples as made: bitmaps from the pattern files, symbols, the outline-only one.
  for (short i = 0; i < 4; ++i) {
    ASSERT_NE(client->GetSample(i)->GetBitmap(), nullptr) << i;
    EXPECT_FALSE(client->GetSample(i)->GetBitmap()->IsEmpty()) << "t" << i + 1 << ".bmp";
  }
  EXPECT_EQ(client->GetSample(3)->GetLineWidth(), 5);
  EXPECT_EQ(client->GetSample(4)->GetPattern(), PATSYM_SOLID);
  EXPECT_EQ(client->GetSample(5)->GetPattern(), PATSYM_DENSE2);
  EXPECT_EQ(client->GetSample(6)->GetPattern(), PATSYM_DIAG2);
  EXPECT_EQ(client->GetSample(7)->GetMode(), VK_TEXTURE::StrokeOnly);
  EXPECT_EQ(client->GetSample(7)->GetLineWidth(), 6);
  // Painting left the palette's own colours in every sample; a pick carries them.
  for (short i = 0; i < 8; ++i) {
    EXPECT_EQ(client->GetSample(i)->GetForeColor(), 1u) << i;
    EXPECT_EQ(client->GetSample(i)->GetBackColor(), 8u) << i;
  }
  // A sample's cells, and a click beside the grid that picks nothing.
  EXPECT_EQ(VK_TEXTURE_CLIENT::SampleAt({60, 70}), 5);
  EXPECT_EQ(VK_TEXTURE_CLIENT::SampleAt({199, 99}), 7);
  EXPECT_EQ(VK_TEXTURE_CLIENT::SampleAt({200, 20}), -1);
  EXPECT_EQ(VK_TEXTURE_CLIENT::SampleAt({20, 100}), -1);

  window->SetDefaultForeColor(0xC00000);
  window->SetDefaultBackColor(0x00C000);
  click(*client, 1, 60, 70);  // sample 5: dense pattern 2
  const VK_TEXTURE* t = window->GetDefaultTexture();
  EXPECT_EQ(t->GetPattern(), PATSYM_DENSE2);
  // The colours chosen in the colour palette stay.
  EXPECT_EQ(t->GetForeColor(), 0xC00000u);
  EXPECT_EQ(t->GetBackColor(), 0x00C000u);
  EXPECT_EQ(VK_GELEMENT::GetDefaultTexture().GetPattern(), PATSYM_DENSE2);
  // The event that carried the sample is gone, the sample is not.
  EXPECT_EQ(client->GetSample(5)->GetPattern(), PATSYM_DENSE2);
  EXPECT_GE(client->GetSample(5)->refCount, 1);

  click(*client, 1, 10, 10);  // sample 0: the pattern of t1.bmp
  EXPECT_EQ(window->GetDefaultTexture()->GetBitmap(), client->GetSample(0)->GetBitmap());
  // Beside the grid: nothing changes.
  const VK_RECTANGLE r = client->GetRectangle();
  if (r.x2 >= 200) {
    click(*client, 1, 203, 20);
    EXPECT_EQ(window->GetDefaultTexture()->GetBitmap(), client->GetSample(0)->GetBitmap());
  }
  window->HideTexturePalette();
  EXPECT_FALSE(window->GetTextureFrame()->IsVisible());
  EXPECT_FALSE(window->TexturePaletteShown());
}

// What the palettes picked paints the next element: a bitmap pattern in the foreground colour.
TEST_F(Palettes, ANewElementIsPaintedWithThePickedColourAndTexture) {
  window->ShowForeColorPalette();
  click(*colorClient(), 1, 25, 45);  // 0x6C0000
  window->ShowTexturePalette();
  click(*window->GetTextureClient(), 1, 10, 10);  // t1.bmp
  window->HideColorPalette();
  window->HideTexturePalette();
  VK_GELEMENT e(VK_POINT(0, 0));
  EXPECT_EQ(e.GetTexture()->GetForeColor(), 0x6C0000u);
  ASSERT_NE(e.GetTexture()->GetBitmap(), nullptr);
  const VK_BITMAP& bm = *e.GetTexture()->GetBitmap();
  ASSERT_FALSE(bm.IsEmpty());
  // A square filled in a memory space on white: the pattern's set pixels in the element's
  // colour, the others left as they were.
  VK_PSPACE ps;
  ASSERT_TRUE(ps.CreateMemory(64, 64));
  ps.SetRGBMode();
  ps.SetColor(0xFFFFFF);
  ps.Box(VK_RECTANGLE(0, 0, 63, 63), DRO_FILL);
  VK_TEXTURE* t = e.GetTexture();
  t->SetMode(VK_TEXTURE::FillOnly);
  t->FirstPhase(ps);
  ps.Move(VK_POINT(0, 0));
  const VK_POINT corners[3] = {{63, 0}, {63, 63}, {0, 63}};
  ps.PolyLine(corners, 3);
  t->NextPhase(ps);
  int set = 0, clear = 0, other = 0;
  for (uint32_t y = 0; y < 48; ++y)
    for (uint32_t x = 0; x < 48; ++x) {
      const uint32_t got = surfacePixel(pmQueryPSSurface(ps), x + 4, y + 4);
      if (got == 0x6C0000) ++set;
      else if (got == 0xFFFFFF) ++clear;
      else ++other;
    }
  EXPECT_GT(set, 100);
  EXPECT_GT(clear, 100);
  EXPECT_EQ(other, 0);
}

// The whole way a user goes: a right click on an element, "Set Fore Color" in its menu opens
// the foreground palette, a colour is picked there and the next click paints the element;
// "Apply texture" opens the texture palette the same way.
TEST_F(Palettes, FrozenColourAndTextureScenariosUseWhatThePalettesPick) {
  VK_GOBJECT* o = new VK_GOBJECT;
  o->SetName(VK_STRING("First Object"));
  // Clear of the palettes, which open over the window's lower left and lower middle.
  VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(200, 200));
  VK_POLYLINE* p = new VK_POLYLINE;
  for (const VK_POINT& q : {VK_POINT(280, 200), VK_POINT(280, 280), VK_POINT(200, 280)}) p->Increase(q);
  p->RecalcInsideCover();
  e->Append(p);
  e->LinkChain();
  e->CorrectCover();
  o->Append(e);
  o->CorrectCover();
  VK_SLIST picture;
  picture.Append(o);
  window->TakePicture(picture);
  run();
  script("wait 1000\nclick 2 " + at(*window, 240, 240) + "\nchoose \"Set Fore Color\"\n");
  run();
  ASSERT_NE(window->GetColorPalette(), nullptr);
  EXPECT_TRUE(window->GetColorPalette()->IsVisible());
  EXPECT_EQ(window->GetColorPalette()->eventId, 208);
  click(*colorClient(), 1, 25, 45);  // 0x6C0000
  click(*window, 1, 240, 240);
  EXPECT_EQ(e->GetTexture()->GetForeColor(), 0x6C0000u);

  script("wait 1000\nclick 2 " + at(*window, 240, 240) + "\nchoose \"Apply texture\"\n");
  run();
  EXPECT_FALSE(window->GetColorPalette()->IsVisible());
  ASSERT_NE(window->GetTextureClient(), nullptr);
  EXPECT_TRUE(window->GetTextureFrame()->IsVisible());
  click(*window->GetTextureClient(), 1, 110, 20);  // sample 2: "t3.bmp"
  click(*window, 1, 240, 240);
  EXPECT_EQ(e->GetTexture()->GetBitmap(), window->GetTextureClient()->GetSample(2)->GetBitmap());
  EXPECT_EQ(e->GetTexture()->GetForeColor(), 0x6C0000u);  // the element keeps its colours
  run();
  // Painted: the pattern's ink in the element's colour.
  int ink = 0;
  for (long y = 205; y < 275; ++y)
    for (long x = 205; x < 275; ++x) ink += pixel(*window, x, y) == 0x6C0000u;
  EXPECT_GT(ink, 200);
  window->GetRoot()->RemoveScenario();
}

// A picture with an element filled with the pattern of "t1.bmp" in red: painted by the render
// program into PNG, SVG and PDF, the pattern shows red ink where the file has its set bits
// and leaves the white paper between them; nothing of the file's own black shows.
TEST(PatternExport, BitmapPatternTakesTheElementColourInEveryFormat) {
  vktest::TempDir dir;
  VK_GOBJECT* o = new VK_GOBJECT;
  VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(100, 100));
  VK_POLYLINE* p = new VK_POLYLINE;
  for (const VK_POINT& q : {VK_POINT(300, 100), VK_POINT(300, 300), VK_POINT(100, 300)}) p->Increase(q);
  p->RecalcInsideCover();
  e->Append(p);
  e->LinkChain();
  e->CorrectCover();
  VK_BITMAP* pattern = new VK_BITMAP("t1.bmp");
  ASSERT_FALSE(pattern->IsEmpty());
  e->GetTexture()->SetBitmap(pattern);
  e->GetTexture()->SetForeColor(0xC00000);
  e->GetTexture()->SetBackColor(0x00A000);
  o->Append(e);
  o->CorrectCover();
  VK_SLIST picture;
  picture.Append(o);
  ASSERT_EQ(VkStorePicture("t.vkp", picture), VK_PICTURE_OK);
  picture.ClearAndDestroy();
  const std::string render = std::string(VK_BINARY_DIR) + "/host/vkrender/vkrender t.vkp ";
  ASSERT_EQ(std::system((render + "t.png").c_str()), 0);
  ASSERT_EQ(std::system((render + "t.svg").c_str()), 0);
  ASSERT_EQ(std::system((render + "t.pdf").c_str()), 0);
  ASSERT_EQ(std::system("rsvg-convert -o svg.png t.svg"), 0);
  ASSERT_EQ(std::system("pdftoppm -png -r 72 -singlefile t.pdf pdf"), 0);
  for (const char* png : {"t.png", "svg.png", "pdf.png"}) {
    const vktest::Picture pic = vktest::readPng(png);
    ASSERT_FALSE(pic.empty()) << png;
    int red = 0, paper = 0, dark = 0;
    // Inside the element, away from its outline (the file's rows run down from the top).
    for (int y = pic.height - 290; y < pic.height - 110; ++y)
      for (int x = 110; x < 290; ++x) {
        const uint32_t c = pic.at(x, y) & 0xFFFFFF;
        const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        if (r > 0x90 && g < 0x40 && b < 0x40) ++red;
        else if (r > 0xE0 && g > 0xE0 && b > 0xE0) ++paper;
        if (r < 0x60 && g < 0x60 && b < 0x60) ++dark;
      }
    EXPECT_GT(red, 180 * 180 / 5) << png;
    EXPECT_GT(paper, 180 * 180 / 3) << png;
    EXPECT_EQ(dark, 0) << png;
  }
}

}  // namespace
