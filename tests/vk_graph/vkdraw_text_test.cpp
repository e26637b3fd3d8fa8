// "As Text" in the drawing program, headless from an input script: the workplace menu's
// "Create element" > "As Text" opens "Text setup", the typed text and "Bold" make the text
// element, two clicks place it in the edited object, and the saved picture holds it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "VK_FONT.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "vk_gtext.h"
#include "vk_pictf.h"
#include "vk_test.h"

namespace {

const std::string kDraw = std::string(VK_BINARY_DIR) + "/host/vkdraw/vkdraw";
// The editor window's lower-left corner on the desktop, and the text setup's client (the
// dialog is placed at (100, 80) from the window's corner, inside a thin border).
const int kX = 13, kY = 13, kDialogX = kX + 100 + 2, kDialogY = kY + 80 + 2;

std::string at(int x, int y) { return std::to_string(kX + x) + " " + std::to_string(kY + y); }
std::string inDialog(int x, int y) { return std::to_string(kDialogX + x) + " " + std::to_string(kDialogY + y); }

TEST(VkdrawText, AsTextCreatesATextElementThroughTextSetup) {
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
  const std::string env = "LSAN_OPTIONS=suppressions=" + std::string(VK_TEST_DATA) + "/lsan.supp ";
  const int status = std::system((env + kDraw + " --script text.pms --save text.vkp >out.txt 2>err.txt").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  VK_SLIST objects;
  ASSERT_EQ(VkLoadPicture("text.vkp", objects), VK_PICTURE_OK);
  const VK_GTEXT* text = nullptr;
  VK_SLIST_ITERATOR objs(objects);
  while (VK_OBJECT* o = objs()) {
    VK_SLIST_ITERATOR els(static_cast<VK_GOBJECT*>(o));
    while (VK_OBJECT* e = els())
      if (e->IsKindOf(VK_GTEXT::Id)) text = static_cast<const VK_GTEXT*>(e);
  }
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

}  // namespace
