// The picture-menu demo on the SDL2 display under Xvfb, driven by xdotool: the vertex menu pops
// up with a right click, its strip tears it off into the tool window, a tool button is chosen.
// What the screen shows must equal the headless run of the same actions. Skipped where Xvfb
// or xdotool is missing.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vk_test.h"
#include "xvfb_session.h"

namespace {

#ifdef MMENUDEMO_PROGRAM

// The demo's desktop; y runs up there, down on the X screen.
constexpr int kWidth = 620, kHeight = 420;

struct Point {
  int x, y;
};

// "... at X Y" at the end of a line of the demo.
bool pointOf(const std::string& line, const std::string& what, Point* p) {
  size_t at = line.find(what);
  return at != std::string::npos && std::sscanf(line.c_str() + at + what.size(), "%d %d", &p->x, &p->y) == 2;
}

TEST(MmenuDemoOnTheDisplay, MenuAndToolWindowLookAsHeadless) {
  vktest::TempDir dir;
  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);
  ASSERT_TRUE(x.xdotool({"mousemove", "--sync", "639", "479"}));
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  vktest::Child app;
  ASSERT_TRUE(app.start({MMENUDEMO_PROGRAM, "--sdl", "--size", size}, x.env(), true));
  ASSERT_TRUE(app.waitFor("ready", 15000)) << "mmenudemo did not come up on " << x.display();
  vktest::WindowGeometry g;
  ASSERT_TRUE(x.findWindow("mmenudemo", &g, 5000));
  ASSERT_EQ(g.width, kWidth);
  ASSERT_EQ(g.height, kHeight);
  auto sx = [&](int dx) { return std::to_string(g.x + dx); };
  auto sy = [&](int dy) { return std::to_string(g.y + kHeight - 1 - dy); };
  auto moveTo = [&](int dx, int dy) { return std::vector<std::string>{"mousemove", "--sync", sx(dx), sy(dy)}; };
  const vktest::Area desktop{g.x, g.y, kWidth, kHeight};
  const Point away{600, 20};
  const vktest::Area pointer{g.x + away.x - 16, g.y + kHeight - 1 - away.y - 32, 48, 64};

  // On the display: the menu, then the tool window; the pointer waits away from both.
  std::vector<std::string> xdo = moveTo(200, 300);
  xdo.insert(xdo.end(), {"click", "3"});
  ASSERT_TRUE(x.xdotool(xdo));
  std::string line;
  ASSERT_TRUE(app.waitFor("menu vertex strip at", 5000, &line)) << "no menu";
  Point strip;
  ASSERT_TRUE(pointOf(line, "strip at ", &strip)) << line;
  ASSERT_TRUE(app.waitFor("menu vertex item 121", 5000));
  ASSERT_TRUE(x.xdotool(moveTo(away.x, away.y)));

  // The same headless, with pictures.
  const std::string script = "wait 50\nclick 2 200 300\nmove " + std::to_string(away.x) + " " + std::to_string(away.y) +
                             "\nsnapshot menu.png\nclick 1 " + std::to_string(strip.x) + " " + std::to_string(strip.y) +
                             "\nmove " + std::to_string(away.x) + " " + std::to_string(away.y) + "\nsnapshot tool.png\n";
  vktest::writeFile("actions.script", std::vector<uint8_t>(script.begin(), script.end()));
  std::string out;
  ASSERT_TRUE(vktest::runCapture({MMENUDEMO_PROGRAM, "--size", size, "--script", "actions.script"},
                                 vktest::environmentFor(""), &out))
      << out;
  ASSERT_NE(out.find("menu vertex strip at " + std::to_string(strip.x) + " " + std::to_string(strip.y)),
            std::string::npos)
      << out;
  const vktest::Picture menu = vktest::readPng("menu.png"), tool = vktest::readPng("tool.png");
  ASSERT_EQ(menu.width, kWidth);
  ASSERT_EQ(tool.height, kHeight);

  vktest::Picture seen;
  int differing = x.awaitRegion(desktop, menu, 5000, pointer, &seen);
  EXPECT_EQ(differing, 0) << "the menu on the display differs from the headless one";
  if (differing) vktest::keepPictures("mmenudemo-menu", vktest::crop(seen, desktop), menu);

  xdo = moveTo(strip.x, strip.y);
  xdo.insert(xdo.end(), {"click", "1"});
  ASSERT_TRUE(x.xdotool(xdo));
  ASSERT_TRUE(app.waitFor("tool window at", 5000, &line)) << "not torn off";
  Point button;
  ASSERT_TRUE(app.waitFor("button 121 at", 5000, &line));
  ASSERT_TRUE(pointOf(line, "button 121 at ", &button)) << line;
  ASSERT_TRUE(x.xdotool(moveTo(away.x, away.y)));
  differing = x.awaitRegion(desktop, tool, 5000, pointer, &seen);
  EXPECT_EQ(differing, 0) << "the tool window on the display differs from the headless one";
  if (differing) vktest::keepPictures("mmenudemo-tool", vktest::crop(seen, desktop), tool);

  // A tool button chosen on the display.
  xdo = moveTo(button.x, button.y);
  xdo.insert(xdo.end(), {"click", "1"});
  ASSERT_TRUE(x.xdotool(xdo));
  EXPECT_TRUE(app.waitFor("tool 121 Rote vertex", 5000)) << "the button's choice did not arrive";
}

#endif

}  // namespace
