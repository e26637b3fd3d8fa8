// The controls demo on the SDL2 display under Xvfb: xdotool pops up the picture menu with a
// right click, opens its submenu by pointing at "Create element" and clicks "As Circle"; the
// demo reports the choice. Every wait is bounded; without Xvfb or xdotool the test is skipped
// (or fails, when display tests are required).
#include <sstream>
#include <string>
#include <vector>

#include "vk_test.h"
#include "xvfb_session.h"

namespace {

#ifdef CTLDEMO_PROGRAM

// "menu NAME item ID at X Y": the item's centre on the desktop (y up).
bool itemAt(const std::string& line, long* x, long* y) {
  size_t at = line.rfind(" at ");
  if (at == std::string::npos) return false;
  std::istringstream in(line.substr(at + 4));
  return static_cast<bool>(in >> *x >> *y);
}

TEST(CtlDemoDisplay, XdotoolChoosesAMenuItemUnderXvfb) {
  vktest::TempDir dir;
  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);

  vktest::Child app;
  ASSERT_TRUE(app.start({CTLDEMO_PROGRAM, "--sdl", "--size", "640x480"}, x.env(), true));
  ASSERT_TRUE(app.waitFor("ready", 15000)) << "the demo did not come up on " << x.display();
  vktest::WindowGeometry g;
  ASSERT_TRUE(x.findWindow("ctldemo", &g, 10000)) << "no window found";
  // Desktop points (y up) to screen points (y down).
  auto moveTo = [&](long px, long py) {
    return x.xdotool({"mousemove", "--sync", std::to_string(g.x + px), std::to_string(g.y + 479 - py)});
  };

  // Right click (X's button 3) in the frame: the menu comes up and says where its items are.
  ASSERT_TRUE(moveTo(300, 250));
  ASSERT_TRUE(x.xdotool({"click", "3"}));
  std::string line;
  ASSERT_TRUE(app.waitFor("menu main item 216 ", 10000, &line)) << "the menu did not come up";
  long ix = 0, iy = 0;
  ASSERT_TRUE(itemAt(line, &ix, &iy)) << line;
  // Pointing at "Create element" opens the submenu.
  ASSERT_TRUE(moveTo(ix, iy));
  ASSERT_TRUE(app.waitFor("menu sub item 202 ", 10000, &line)) << "the submenu did not come up";
  ASSERT_TRUE(itemAt(line, &ix, &iy)) << line;
  ASSERT_TRUE(moveTo(ix, iy));
  ASSERT_TRUE(x.xdotool({"click", "1"}));
  EXPECT_TRUE(app.waitFor("event 202 As Circle", 10000)) << "the choice did not arrive";
  app.stop();
}

#endif

}  // namespace
