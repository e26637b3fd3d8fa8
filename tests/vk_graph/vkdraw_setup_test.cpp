// The setup dialogs in the drawing program, headless from input scripts the way a person uses
// them. A click in the picture column of "Move Vertex" in the vertex menu opens its setup: the
// first visualizer goes to the active list and Shift gets "Keep X const"; then a vertex dragged
// with Shift held keeps its x, and the visual view shows the values on screen meanwhile. The
// workplace menu's "Create element" > "As Text" opens "Text setup": the typed text and "Bold"
// make the text element, two clicks place it in the edited object. The saved pictures show both.
//
// Desktop positions of the controls are those of the headless desktop (800 × 600, the editor
// window's corner at (13, 13)): the menu pops up at the pointer, the dialogs at their places
// from the window's corner.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VK_FONT.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "vk_gtext.h"
#include "vk_pictf.h"
#include "vk_test.h"
#include "xvfb_session.h"

namespace {

const std::string kDraw = std::string(VK_BINARY_DIR) + "/host/vkdraw/vkdraw";
// The editor window's lower-left corner on the desktop (above the status line), where snapshots
// are read; and in script coordinates, which are editor-window pixels, the text setup's client
// (the dialog is placed at (100, 80) from the window's corner, inside a thin border).
const int kX = 0, kY = 20, kDialogX = 100 + 2, kDialogY = 80 + 2;

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
std::string inDialog(int x, int y) { return std::to_string(kDialogX + x) + " " + std::to_string(kDialogY + y); }

int runDraw(const std::string& args) {
  const std::string env = "LSAN_OPTIONS=suppressions=" + std::string(VK_TEST_DATA) + "/lsan.supp ";
  const int status = std::system((env + kDraw + " " + args + " >out.txt 2>err.txt").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether a snapshot holds a pixel of colour rgb (0x00RRGGBB) in the desktop box x1..x2, y1..y2.
bool holds(const std::string& png, uint32_t rgb, int x1, int y1, int x2, int y2) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  const int h = cairo_image_surface_get_height(s), stride = cairo_image_surface_get_stride(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  bool found = false;
  for (int y = y1; y <= y2 && !found; ++y)
    for (int x = x1; x <= x2 && !found; ++x) {
      uint32_t px;
      std::memcpy(&px, d + (size_t)(h - 1 - y) * stride + 4 * (size_t)x, 4);
      found = (px & 0xFFFFFF) == rgb;
    }
  cairo_surface_destroy(s);
  return found;
}

// Move Vertex's setup binds Keep X to Shift; a vertex is then dragged with Shift held.
// The last text element of a picture's objects, or null.
const VK_GTEXT* lastText(VK_SLIST& objects) {
  const VK_GTEXT* text = nullptr;
  VK_SLIST_ITERATOR objs(objects);
  while (VK_OBJECT* o = objs()) {
    VK_SLIST_ITERATOR els(static_cast<VK_GOBJECT*>(o));
    while (VK_OBJECT* e = els())
      if (e->IsKindOf(VK_GTEXT::Id)) text = static_cast<const VK_GTEXT*>(e);
  }
  return text;
}

void writeShiftScript() {
  std::ofstream("shift.pms") << "wait 50\nidle\n"
                             << "click 1 " << at(350, 200) << "\nidle\n"
                             << "click 2 " << at(450, 300) << "\nidle\n"  // the vertex menu
                             << "click 1 454 241\nidle\n"   // picture column of "Move Vertex": its setup
                             << "click 1 167 348\n"          // "Abs Position (x,y)"
                             << "click 1 305 325\nidle\n"   // "->"
                             << "click 1 223 425\nidle\n"   // the "Corrector" tab
                             << "click 1 327 192\nidle\n"   // the Shift list drops down
                             << "click 1 237 155\nidle\n"   // "Keep X const"
                             << "click 1 153 117\nidle\n"   // "OK !"
                             << "click 2 " << at(450, 300) << "\nidle\n"
                             << "choose \"Move Vertex\"\nidle\n"
                             << "click 1 " << at(450, 300) << "\nidle\n"
                             << "keydown shift\n"
                             << "move " << at(450, 320) << "\n"   // pressed: x 450 kept
                             << "move " << at(520, 360) << "\nidle\n"
                             << "snapshot drag.png\n"
                             << "keyup shift\n"
                             << "move " << at(530, 370) << "\nidle\n"  // released: the pointer goes to (450, 370)
                             << "click 1\nidle\n";
}

// The square's vertex (450, 300) after the script.
void expectVertexKeptItsX(const char* picture) {
  VK_SLIST objects;
  ASSERT_EQ(VkLoadPicture(picture, objects), VK_PICTURE_OK);
  VK_GELEMENT* e = static_cast<VK_GELEMENT*>(static_cast<VK_GOBJECT*>(objects.First())->First());
  ASSERT_NE(e, nullptr);
  const VK_POLYLINE* p = static_cast<const VK_POLYLINE*>(e->First());
  ASSERT_EQ(p->GetCount(), 3u);
  EXPECT_EQ(p->GetPoints()[1], VK_POINT(450, 370));
  objects.ClearAndDestroy();
}

TEST(VkdrawSetup, ShiftKeepsXAfterTheSetupBoundItAndTheViewShowsTheValues) {
  vktest::TempDir dir;
  writeShiftScript();
  ASSERT_EQ(runDraw("--script shift.pms --save shift.vkp"), 0);
  expectVertexKeptItsX("shift.vkp");
  // The visual view (at (300, 20) from the window's corner) shows a dark grey and a dark cyan
  // row while the vertex is dragged.
  EXPECT_TRUE(holds("drag.png", 0x808080, kX + 300, kY + 20, kX + 500, kY + 130));
  EXPECT_TRUE(holds("drag.png", 0x008080, kX + 300, kY + 20, kX + 500, kY + 130));
}

// The same on the real display (SDL2 on an X virtual frame buffer).
TEST(VkdrawSetup, ShiftKeepsXOnTheDisplay) {
  vktest::TempDir dir;
  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);
  writeShiftScript();
  // The display's session bus keeps a block to the end of any program on SDL2 (an empty script
  // shows it too): leaks are looked for in the headless run of the same script above.
  std::vector<std::string> env = x.env();
  bool set = false;
  for (std::string& v : env)
    if (v.rfind("ASAN_OPTIONS=", 0) == 0) v += ":detect_leaks=0", set = true;
  if (!set) env.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::string out;
  ASSERT_TRUE(vktest::runCapture({kDraw, "--sdl", "--script", "shift.pms", "--save", "sdl.vkp"}, env, &out, 60000))
      << out;
  expectVertexKeptItsX("sdl.vkp");
}

TEST(VkdrawSetup, AsTextCreatesATextElementThroughTextSetup) {
  vktest::TempDir dir;
  std::ofstream("text.pms") << "wait 50\nidle\n"
                            << "click 1 " << at(350, 200) << "\nidle\n"   // edit the square's object
                            << "click 2 " << at(100, 450) << "\nidle\n"   // the workplace menu
                            << "choose \"Create element\"\nidle\n"
                            << "choose \"As Text\"\nidle\n"
                            << "click 1 " << inDialog(60, 123) << "\nchar Hello\n"
                            << "click 1 " << inDialog(20, 55) << "\n"     // "Bold"
                            << "click 1 " << inDialog(55, 20) << "\nidle\n"  // "Create"
                            << "click 1 " << at(300, 150) << "\n"
                            << "move " << at(340, 170) << "\nmove " << at(380, 190) << "\nidle\n"
                            << "click 1 " << at(380, 190) << "\nidle\n";
  ASSERT_EQ(runDraw("--script text.pms --save text.vkp"), 0);

  VK_SLIST objects;
  ASSERT_EQ(VkLoadPicture("text.vkp", objects), VK_PICTURE_OK);
  const VK_GTEXT* text = lastText(objects);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetName(), VK_STRING("Hello"));
  ASSERT_NE(text->GetFont(), nullptr);
  EXPECT_EQ(text->GetFont()->GetWeight(), VK_FONT_BOLD);
  EXPECT_STRNE(text->GetFont()->GetFamily(), "");
  // Placed in the rectangle the two clicks spanned.
  const VK_RECTANGLE r = text->GetCover();
  EXPECT_GE(r.x1, 290);
  EXPECT_LE(r.x2, 390);
  objects.ClearAndDestroy();
}

// From the keyboard alone: the text is typed as soon as "Text setup" is up, and Enter creates it.
TEST(VkdrawSetup, AsTextTakesTheTypedTextAndEnterCreatesIt) {
  vktest::TempDir dir;
  std::ofstream("keys.pms") << "wait 50\nidle\n"
                            << "click 1 " << at(350, 200) << "\nidle\n"
                            << "click 2 " << at(100, 450) << "\nidle\n"
                            << "choose \"Create element\"\nidle\n"
                            << "choose \"As Text\"\nidle\n"
                            << "char Typed\nidle\nkey enter\nidle\n"
                            << "click 1 " << at(300, 150) << "\n"
                            << "move " << at(340, 170) << "\nmove " << at(380, 190) << "\nidle\n"
                            << "click 1 " << at(380, 190) << "\nidle\n";
  ASSERT_EQ(runDraw("--script keys.pms --save keys.vkp"), 0);
  VK_SLIST objects;
  ASSERT_EQ(VkLoadPicture("keys.vkp", objects), VK_PICTURE_OK);
  const VK_GTEXT* text = lastText(objects);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetName(), VK_STRING("Typed"));
  objects.ClearAndDestroy();
}

}  // namespace
