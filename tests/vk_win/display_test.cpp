// The window layer end to end on the real display: vkwindemo on the SDL2 backend under Xvfb,
// driven by xdotool, against the same actions run headless from an input script. The virtual
// operations must arrive in the same order with the same window coordinates, and the screen
// must show what the headless desktop holds, once while a rubber band is being dragged
// (exclusive-or feedback drawn outside painting) and once at the end.
#include <unistd.h>

#include <string>
#include <vector>

#include "vk_test.h"
#include "xvfb_session.h"

namespace {

// vkwindemo's layout: a 400×300 desktop, its window at (20, 20) on it, the pad at (250, 20)
// in the window. Desktop and window y run up.
constexpr int kDesktopWidth = 400, kDesktopHeight = 300;
constexpr int kWindowX = 20, kWindowY = 20;
constexpr int kPadX = 250, kPadY = 20;

// The same actions written twice: as input-script lines and as xdotool commands.
class Actions {
 public:
  // (screenX, screenY): where the desktop's upper-left pixel lies on the X screen.
  Actions(int screenX, int screenY) : sx_(screenX), sy_(screenY) {}

  // To a point of the demo's window.
  void move(int x, int y) {
    const int dx = kWindowX + x, dy = kWindowY + y;
    script += "move " + std::to_string(dx) + " " + std::to_string(dy) + "\n";
    xdo.insert(xdo.end(), {"mousemove", "--sync", std::to_string(screenX(x)), std::to_string(screenY(y))});
  }
  void press(int b) { button("press", "mousedown", b); }
  void release(int b) { button("release", "mouseup", b); }
  void click(int b) { button("click", "click", b); }
  void dblclick(int b) {
    script += "dblclick " + std::to_string(b) + "\n";
    xdo.insert(xdo.end(), {"click", "--repeat", "2", "--delay", "40", xButton(b)});
  }
  void key(const char* scriptName, const char* xName) {
    script += std::string("key ") + scriptName + "\n";
    xdo.insert(xdo.end(), {"key", xName});
  }
  int screenX(int x) const { return sx_ + kWindowX + x; }
  int screenY(int y) const { return sy_ + kDesktopHeight - 1 - (kWindowY + y); }

  std::string script;
  std::vector<std::string> xdo;

 private:
  // Our buttons are 1 left, 2 right, 3 middle; X numbers the middle one 2 and the right one 3.
  static std::string xButton(int b) { return b == 2 ? "3" : b == 3 ? "2" : std::to_string(b); }
  void button(const char* ours, const char* xdotool, int b) {
    script += std::string(ours) + " " + std::to_string(b) + "\n";
    xdo.insert(xdo.end(), {xdotool, xButton(b)});
  }
  int sx_, sy_;
};

// The lines of the virtual operations that input causes: paints, sizes and timers come when
// the display pleases and are left out.
std::vector<std::string> inputOperations(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.rfind("Paint", 0) == 0 || l.rfind("SizeChanged", 0) == 0 || l.rfind("Timer", 0) == 0 || l == "ready")
      continue;
    out.push_back(l);
  }
  return out;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0, nl;
  while ((nl = text.find('\n', from)) != std::string::npos) {
    out.push_back(text.substr(from, nl - from));
    from = nl + 1;
  }
  return out;
}

TEST(VkWinEndToEnd, VirtualOperationsAndPicturesUnderXvfbMatchTheHeadlessRun) {
  const std::string demo = std::string(VK_BINARY_DIR) + "/host/vkwindemo/vkwindemo";
  ASSERT_EQ(access(demo.c_str(), X_OK), 0) << demo;
  vktest::TempDir dir;

  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);
  // The pointer starts in the middle of the screen, where the window will open: move it off
  // first so that no input reaches the window before the actions.
  ASSERT_TRUE(x.xdotool({"mousemove", "--sync", "639", "479"}));

  vktest::Child app;
  ASSERT_TRUE(app.start({demo, "--sdl"}, x.env(), true));
  ASSERT_TRUE(app.waitFor("ready", 15000)) << "vkwindemo did not come up on " << x.display();
  vktest::WindowGeometry g;
  ASSERT_TRUE(x.findWindow("vkwindemo", &g, 5000)) << "no window found";
  ASSERT_EQ(g.width, kDesktopWidth);
  ASSERT_EQ(g.height, kDesktopHeight);
  ASSERT_FALSE(vktest::Area({g.x, g.y, g.width, g.height}).contains(639, 479));

  // A rubber band dragged with button 1 and held; the picture is taken with it on the screen.
  Actions drag(g.x, g.y);
  drag.move(60, 200);
  drag.press(1);
  drag.move(200, 150);
  // Released; a right click and a left double click in the window, a middle click in the pad,
  // a key (the keyboard follows the pointer on a server without a window manager).
  Actions rest(g.x, g.y);
  rest.release(1);
  rest.move(100, 60);
  rest.click(2);
  rest.move(150, 100);
  rest.dblclick(1);
  rest.move(kPadX + 30, kPadY + 40);
  rest.click(3);
  rest.key("left", "Left");

  const std::vector<std::string> expected{
      "MouseMove at 60,200",
      "MouseButtonPress 1 at 60,200",
      "MouseMove at 200,150",
      "MouseButtonRelease 1 at 200,150",
      "band 60,200 - 200,150",
      "MouseMove at 100,60",
      "MouseButtonPress 2 at 100,60",
      "MouseButtonRelease 2 at 100,60",
      "MouseButtonClick 2 at 100,60",
      "MouseMove at 150,100",
      "MouseButtonPress 1 at 150,100",
      "MouseButtonRelease 1 at 150,100",
      "band 150,100 - 150,100",
      "MouseButtonClick 1 at 150,100",
      // The second press of a double click comes as the double click, with no click after it.
      "MouseButtonDClick 1 at 150,100",
      "MouseButtonRelease 1 at 150,100",
      "pad: MouseMove at 30,40",
      "pad: MouseButtonClick 3 at 30,40",
      "ShowDescription \"button 3 in the pad\"",
      "KeyboardEvent char 0 vk 21",
  };

  // The headless run of the same actions, with a picture at each point.
  const std::string script = drag.script + "snapshot dragging.png\n" + rest.script + "snapshot end.png\n";
  vktest::writeFile("actions.script", std::vector<uint8_t>(script.begin(), script.end()));
  std::string out;
  ASSERT_TRUE(vktest::runCapture({demo, "--script", "actions.script"}, vktest::environmentFor(""), &out)) << out;
  EXPECT_EQ(inputOperations(splitLines(out)), expected) << out;
  const vktest::Picture dragging = vktest::readPng("dragging.png"), end = vktest::readPng("end.png");
  ASSERT_EQ(dragging.width, kDesktopWidth);
  ASSERT_EQ(dragging.height, kDesktopHeight);
  ASSERT_EQ(end.width, kDesktopWidth);
  ASSERT_EQ(end.height, kDesktopHeight);
  // The band's corner at the pointer (white in exclusive or over white: black) is there while
  // dragging and gone at the end.
  const int cornerX = kWindowX + 200, cornerRow = kDesktopHeight - 1 - (kWindowY + 150);
  EXPECT_EQ(dragging.at(cornerX, cornerRow), 0x000000u);
  EXPECT_EQ(end.at(cornerX, cornerRow), 0xFFFFFFu);

  // On the display. What Xvfb shows may lag behind a little: awaitRegion looks again until
  // it matches; the pointer's picture is on the screen while dragging and is left out.
  const vktest::Area desktop{g.x, g.y, kDesktopWidth, kDesktopHeight};
  vktest::Picture seen;
  ASSERT_TRUE(x.xdotool(drag.xdo, &out)) << "xdotool failed";
  ASSERT_TRUE(app.waitFor("MouseMove at 200,150", 5000)) << "the drag did not arrive";
  const vktest::Area pointer{drag.screenX(200) - 16, drag.screenY(150) - 16, 64, 64};
  int differing = x.awaitRegion(desktop, dragging, 5000, pointer, &seen);
  EXPECT_EQ(differing, 0) << "the display differs from the headless run while dragging";
  if (differing != 0) vktest::keepPictures("vkwindemo-dragging", vktest::crop(seen, desktop), dragging);

  // The pointer leaves the window last, so that it is in no picture.
  rest.xdo.insert(rest.xdo.end(), {"mousemove", "--sync", "639", "479"});
  ASSERT_TRUE(x.xdotool(rest.xdo, &out)) << "xdotool failed";
  ASSERT_TRUE(app.waitFor("KeyboardEvent", 5000)) << "the key did not arrive";
  EXPECT_EQ(inputOperations(app.lines()), expected);
  differing = x.awaitRegion(desktop, end, 5000, vktest::Area(), &seen);
  EXPECT_EQ(differing, 0) << "the display differs from the headless run at the end";
  if (differing != 0) vktest::keepPictures("vkwindemo-end", vktest::crop(seen, desktop), end);
}

}  // namespace
