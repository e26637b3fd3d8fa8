// The drawing program on the real display (SDL2 under an X virtual frame buffer) driven by
// xdotool as a person drives it: a rectangle element made from the workplace menu, moved
// through the "Element" menu, the view zoomed and scrolled from the keyboard. The final screen
// must equal the headless run of the same input; the menu items' places come from the headless
// run (the script's `locate` lines), which lays the menus out the same way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "vk_test.h"
#include "xvfb_session.h"

namespace {

const std::string kDraw = std::string(VK_BINARY_DIR) + "/host/vkdraw/vkdraw";
// The editor window; the desktop adds the frame's title above it.
constexpr int kWidth = 600, kHeight = 400;

struct Step {
  enum Kind { Click, Move, Choose, Key } kind;
  int button = 0, x = 0, y = 0;  // editor-window pixels
  std::string text;              // item text, or key name (script and xdotool)
  std::string xkey;
};

Step click(int b, int x, int y) { return Step{Step::Click, b, x, y, "", ""}; }
Step move(int x, int y) { return Step{Step::Move, 0, x, y, "", ""}; }
Step choose(const std::string& t) { return Step{Step::Choose, 0, 0, 0, t, ""}; }
Step key(const std::string& name, const std::string& xkey) { return Step{Step::Key, 0, 0, 0, name, xkey}; }

TEST(VkdrawOnTheDisplay, DrawingFromTheMenusLooksAsHeadless) {
  const Step away = move(590, 10);
  const std::vector<Step> steps = {
      // A rectangle from the workplace menu.
      click(2, 520, 340), choose("Create element"), choose("As Rectangle"), click(1, 300, 250), move(350, 200),
      move(420, 150), click(1, 420, 150),
      // Moved: "Move Element" is frozen from the element's menu, then a click on the element
      // starts the move and a second one ends it.
      click(2, 360, 200), choose("Move Element"), click(1, 360, 200), move(380, 220), move(400, 240),
      click(1, 400, 240),
      // Navigation from the keyboard: zoom in and scroll.
      key("+", "+"), key("right", "Right"), away};

  // Headless, with the menu items located.
  std::string script = "wait 50\nidle\n";
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Click: script += "click " + std::to_string(s.button) + " " + std::to_string(s.x) + " " + std::to_string(s.y) + "\nidle\n"; break;
      case Step::Move: script += "move " + std::to_string(s.x) + " " + std::to_string(s.y) + "\nidle\n"; break;
      case Step::Choose: script += "locate \"" + s.text + "\"\nchoose \"" + s.text + "\"\nidle\n"; break;
      case Step::Key: script += "key " + s.text + "\nidle\n"; break;
    }
  }
  script += "wait 400\nidle\nsnapshot final.png\n";
  vktest::TempDir dir;
  vktest::writeFile("steps.pms", std::vector<uint8_t>(script.begin(), script.end()));
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  std::string out;
  ASSERT_TRUE(vktest::runCapture({kDraw, "--size", size, "--script", "steps.pms"}, vktest::environmentFor(""), &out, 30000))
      << out;
  std::map<std::string, std::pair<int, int>> items;
  {
    size_t at = 0;
    while ((at = out.find("menu item \"", at)) != std::string::npos) {
      const size_t end = out.find('"', at + 11);
      int x = 0, y = 0;
      ASSERT_EQ(std::sscanf(out.c_str() + end + 1, " at %d %d", &x, &y), 2) << out;
      items[out.substr(at + 11, end - at - 11)] = {x, y};
      at = end;
    }
  }
  const vktest::Picture expected = vktest::readPng("final.png");
  ASSERT_FALSE(expected.empty());
  const int deskHeight = expected.height;

  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);
  ASSERT_TRUE(x.xdotool({"mousemove", "--sync", "639", "479"}));
  vktest::Child app;
  ASSERT_TRUE(app.start({kDraw, "--sdl", "--size", size}, x.env(), true));
  ASSERT_TRUE(app.waitFor("ready editor at 0 0", 20000)) << "vkdraw did not come up on " << x.display();
  vktest::WindowGeometry g;
  ASSERT_TRUE(x.findWindow("vkdraw", &g, 5000));
  ASSERT_EQ(g.width, kWidth);
  ASSERT_EQ(g.height, deskHeight);
  // The pointer moves only where it is not already (a synchronous move would wait for a motion
  // that never comes).
  int lastX = 639 - g.x, lastY = g.y + deskHeight - 1 - 479;
  auto to = [&](int dx, int dy) {
    if (dx == lastX && dy == lastY) return std::vector<std::string>{};
    lastX = dx;
    lastY = dy;
    return std::vector<std::string>{"mousemove", "--sync", std::to_string(g.x + dx), std::to_string(g.y + deskHeight - 1 - dy)};
  };
  auto settle = [&] { usleep(150 * 1000); };
  for (const Step& s : steps) {
    std::vector<std::string> a;
    switch (s.kind) {
      case Step::Click:
        a = to(s.x, s.y);
        a.insert(a.end(), {"click", s.button == 2 ? "3" : "1"});
        break;
      case Step::Move: a = to(s.x, s.y); break;
      case Step::Choose: {
        ASSERT_TRUE(items.count(s.text)) << "not located: " << s.text << "\n" << out;
        a = to(items[s.text].first, items[s.text].second);
        a.insert(a.end(), {"click", "1"});
        break;
      }
      case Step::Key: a = s.xkey.size() == 1 ? std::vector<std::string>{"type", s.xkey} : std::vector<std::string>{"key", s.xkey}; break;
    }
    ASSERT_TRUE(x.xdotool(a));
    settle();
  }
  const vktest::Area desktop{g.x, g.y, kWidth, deskHeight};
  const vktest::Area pointer{g.x + away.x - 16, g.y + deskHeight - 1 - away.y - 32, 48, 64};
  vktest::Picture seen;
  const int differing = x.awaitRegion(desktop, expected, 8000, pointer, &seen);
  EXPECT_EQ(differing, 0) << "the screen differs from the headless run of the same input";
  if (differing) vktest::keepPictures("vkdraw-final", vktest::crop(seen, desktop), expected);
}

}  // namespace
