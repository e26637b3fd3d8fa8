// The drawing program on the real display (SDL2 under an X virtual frame buffer) driven by
// xdotool as a person drives it. Every session is first run headless from an input script of
// the same steps: the final screens must be equal, and the menu items' places come from the
// headless run (the script's `locate` lines), which lays the menus out the same way. Dialogs,
// palettes and the pictures' elements are at the same desktop places in both runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "vk_gtext.h"
#include "vk_pictf.h"
#include "vk_test.h"
#include "xvfb_session.h"

namespace {

const std::string kDraw = std::string(VK_BINARY_DIR) + "/host/vkdraw/vkdraw";
// The editor window; the desktop adds the frame's title and menu bar above it and the status
// line below it.
constexpr int kWidth = 600, kHeight = 400;
const std::string kSize = std::to_string(kWidth) + "x" + std::to_string(kHeight);

struct Step {
  enum Kind { Click, Move, Choose, Key, Type } kind;
  int button = 0, x = 0, y = 0;  // editor-window pixels, y up (script coordinates)
  std::string text;              // item text, script key, or typed text
  std::string xkey;              // xdotool key
};

Step click(int b, int x, int y) { return Step{Step::Click, b, x, y, "", ""}; }
Step move(int x, int y) { return Step{Step::Move, 0, x, y, "", ""}; }
Step choose(const std::string& t) { return Step{Step::Choose, 0, 0, 0, t, ""}; }
Step key(const std::string& name, const std::string& xkey) { return Step{Step::Key, 0, 0, 0, name, xkey}; }
Step type(const std::string& t) { return Step{Step::Type, 0, 0, 0, t, ""}; }

// The pointer's last place: nothing there shows in the comparisons.
const Step kAway = move(590, 10);

// The input script of the steps, ending with a snapshot of the desktop.
std::string scriptOf(const std::vector<Step>& steps, const std::string& snapshot) {
  std::string script = "wait 50\nidle\n";
  for (const Step& s : steps) {
    const std::string xy = std::to_string(s.x) + " " + std::to_string(s.y);
    switch (s.kind) {
      case Step::Click: script += "click " + std::to_string(s.button) + " " + xy + "\nidle\n"; break;
      case Step::Move: script += "move " + xy + "\nidle\n"; break;
      case Step::Choose: script += "locate \"" + s.text + "\"\nchoose \"" + s.text + "\"\nidle\n"; break;
      case Step::Key: script += "key " + s.text + "\nidle\n"; break;
      case Step::Type: script += "char " + s.text + "\nidle\n"; break;
    }
  }
  return script + "wait 400\nidle\nsnapshot " + snapshot + "\n";
}

// The session run headless: the menu items' places it printed, and its final screen.
struct Headless {
  std::map<std::string, std::pair<int, int>> items;
  vktest::Picture screen;
};

// Runs vkdraw headless on the steps with the further arguments; false (with a test failure)
// when it fails.
bool runHeadless(const std::vector<Step>& steps, const std::vector<std::string>& args, Headless* h) {
  const std::string script = scriptOf(steps, "headless.png");
  vktest::writeFile("steps.pms", std::vector<uint8_t>(script.begin(), script.end()));
  std::vector<std::string> argv{kDraw, "--size", kSize, "--script", "steps.pms"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  if (!vktest::runCapture(argv, vktest::environmentFor(""), &out, 60000)) {
    ADD_FAILURE() << "the headless run failed\n" << out;
    return false;
  }
  size_t at = 0;
  while ((at = out.find("menu item \"", at)) != std::string::npos) {
    const size_t end = out.find('"', at + 11);
    int x = 0, y = 0;
    if (std::sscanf(out.c_str() + end + 1, " at %d %d", &x, &y) != 2) {
      ADD_FAILURE() << out;
      return false;
    }
    h->items[out.substr(at + 11, end - at - 11)] = {x, y};
    at = end;
  }
  h->screen = vktest::readPng("headless.png");
  EXPECT_FALSE(h->screen.empty());
  return !h->screen.empty();
}

// vkdraw on the display, driven through xdotool.
class OnDisplay {
 public:
  OnDisplay(vktest::XvfbSession& x, const Headless& h) : x_(x), h_(h) {}

  // Starts it with the arguments and waits for its window. The display's session bus keeps a
  // block to the end of any program on SDL2: leaks are looked for in the headless runs.
  bool start(const std::vector<std::string>& args) {
    std::vector<std::string> env = x_.env();
    bool set = false;
    for (std::string& v : env)
      if (v.rfind("ASAN_OPTIONS=", 0) == 0) v += ":detect_leaks=0", set = true;
    if (!set) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    env.push_back("PM_REPORT_IDLE=1");
    std::vector<std::string> argv{kDraw, "--sdl", "--size", kSize};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_TRUE(x_.xdotool({"mousemove", "--sync", "639", "479"}));
    std::string ready;
    if (!app_.start(argv, env, true) || !app_.waitFor("ready editor at ", 20000, &ready)) {
      ADD_FAILURE() << "vkdraw did not come up on " << x_.display();
      return false;
    }
    // Where the editor window's corner is on the desktop: the steps are its pixels.
    if (std::sscanf(ready.c_str() + ready.find("ready editor at ") + 16, "%d %d", &ox_, &oy_) != 2) {
      ADD_FAILURE() << ready;
      return false;
    }
    if (!x_.findWindow("vkdraw", &g_, 5000)) {
      ADD_FAILURE() << "no window";
      return false;
    }
    EXPECT_EQ(g_.width, kWidth);
    EXPECT_EQ(g_.height, h_.screen.height);
    height_ = g_.height;
    lastX_ = 639 - g_.x - ox_;
    lastY_ = g_.y + height_ - 1 - 479 - oy_;
    return g_.width == kWidth && g_.height == h_.screen.height;
  }

  // The user sizes the window (its top-left corner stays); the steps after it address the
  // editor window as before, from its lower-left corner.
  bool resize(int width, int height) {
    if (!x_.xdotool({"windowsize", "--sync", g_.id, std::to_string(width), std::to_string(height)})) return false;
    lastY_ += height - height_;
    g_.width = width;
    height_ = g_.height = height;
    return true;
  }

  // The window's bottom `rows` rows on the screen, once they equal `expected` (at most 8 s);
  // the differing pixels.
  int compareBottom(int rows, const vktest::Picture& expected) {
    const vktest::Area bottom{g_.x, g_.y + height_ - rows, g_.width, rows};
    vktest::Picture seen;
    const int differing = x_.awaitRegion(bottom, expected, 8000, vktest::Area(), &seen);
    if (differing) vktest::keepPictures("vkdraw-bottom", vktest::crop(seen, bottom), expected);
    return differing;
  }

  // Plays the steps. After a click the program is waited for until it has handled it (it
  // says so: PM_REPORT_IDLE), since the editor may put the pointer back onto the clicked
  // point; keys and typed text are given a moment.
  bool play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      std::vector<std::string> a;
      switch (s.kind) {
        case Step::Click:
          a = to(s.x, s.y);
          a.insert(a.end(), {"click", "--delay", "0", s.button == 2 ? "3" : "1"});
          break;
        case Step::Move: a = to(s.x, s.y); break;
        case Step::Choose: {
          auto it = h_.items.find(s.text);
          if (it == h_.items.end()) {
            ADD_FAILURE() << "not located: " << s.text;
            return false;
          }
          a = to(it->second.first, it->second.second);
          a.insert(a.end(), {"click", "--delay", "0", "1"});
          break;
        }
        case Step::Key: a = {"key", "--delay", "0", s.xkey}; break;
        case Step::Type: a = {"type", s.text}; break;
      }
      if (!a.empty() && !x_.xdotool(a)) {
        ADD_FAILURE() << "xdotool failed at " << s.text;
        return false;
      }
      if (s.kind == Step::Click || s.kind == Step::Choose) {
        buttons_ += 2;
        if (!awaitIdle()) {
          ADD_FAILURE() << "vkdraw did not take a click (" << s.x << ", " << s.y << ") " << s.text;
          return false;
        }
      } else if (s.kind != Step::Move) {
        usleep(100 * 1000);
      }
    }
    return true;
  }

  // Waits until the screen equals the headless run's last one; the differing pixels.
  int compare(const std::string& tag) {
    const vktest::Area desktop{g_.x, g_.y, kWidth, h_.screen.height};
    const vktest::Area pointer{g_.x + ox_ + kAway.x - 16, g_.y + h_.screen.height - 1 - oy_ - kAway.y - 32, 48, 64};
    vktest::Picture seen;
    const int differing = x_.awaitRegion(desktop, h_.screen, 8000, pointer, &seen);
    if (differing) vktest::keepPictures(tag, vktest::crop(seen, desktop), h_.screen);
    return differing;
  }

  // A signal to end (the session ending, say): its exit code.
  int terminate() {
    ::kill(app_.pid(), SIGTERM);
    return app_.waitExit(30000);
  }

  // Ctrl+Q ends it (the picture has no unsaved changes); false, with the screen kept for a
  // look, when it does not end well.
  bool quit(const std::string& tag) {
    if (!x_.xdotool({"key", "ctrl+q"})) return false;
    const int rc = app_.waitExit(30000);
    if (rc == 0) return true;
    const vktest::Area desktop{g_.x, g_.y, kWidth, h_.screen.height};
    const vktest::Picture seen = x_.screen();
    if (!seen.empty()) vktest::keepPictures(tag, vktest::crop(seen, desktop), h_.screen);
    ADD_FAILURE() << "Ctrl+Q did not end vkdraw well (" << rc << ")";
    return false;
  }

 private:
  // Waits (at most 20 s) until the program has handled every click so far and has nothing
  // left to do.
  bool awaitIdle() {
    std::string line;
    while (app_.waitFor("pm idle ", 20000, &line)) {
      unsigned long n = 0;
      if (std::sscanf(line.c_str() + line.find("pm idle ") + 8, "%lu", &n) == 1 && n >= buttons_) return true;
    }
    return false;
  }

  // The pointer moves only where it is not already.
  std::vector<std::string> to(int dx, int dy) {
    if (dx == lastX_ && dy == lastY_) return {};
    lastX_ = dx;
    lastY_ = dy;
    return {"mousemove", "--sync", std::to_string(g_.x + ox_ + dx), std::to_string(g_.y + height_ - 1 - oy_ - dy)};
  }

  vktest::XvfbSession& x_;
  const Headless& h_;
  vktest::Child app_;
  vktest::WindowGeometry g_;
  int lastX_ = 0, lastY_ = 0;
  int ox_ = 0, oy_ = 0;  // the editor window's lower-left corner on the desktop
  int height_ = 0;       // the window's height now
  unsigned long buttons_ = 0;  // button presses and releases sent
};

TEST(VkdrawOnTheDisplay, DrawingFromTheMenusLooksAsHeadless) {
  const std::vector<Step> steps = {
      // A rectangle from the workplace menu.
      click(2, 520, 340), choose("Create element"), choose("As Rectangle"), click(1, 300, 250), move(350, 200),
      move(420, 150), click(1, 420, 150),
      // Moved: "Move Element" is frozen from the element's menu, then a click on the element
      // starts the move and a second one ends it.
      click(2, 360, 200), choose("Move Element"), click(1, 360, 200), move(380, 220), move(400, 240),
      click(1, 400, 240),
      // Navigation from the keyboard: zoom in and scroll.
      key("+", "plus"), key("right", "Right"), kAway};
  vktest::TempDir dir;
  Headless h;
  ASSERT_TRUE(runHeadless(steps, {}, &h));

  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);
  OnDisplay d(x, h);
  ASSERT_TRUE(d.start({}));
  ASSERT_TRUE(d.play(steps));
  EXPECT_EQ(d.compare("vkdraw-final"), 0) << "the screen differs from the headless run of the same input";
}

// The menu bar takes a click at once: "View" (once under the object browser on a window this
// short) clicked as soon as the program says it is up.
TEST(VkdrawOnTheDisplay, TheMenuBarTakesAClickRightAfterStart) {
  const std::vector<Step> steps = {choose("View"), kAway};
  vktest::TempDir dir;
  Headless h;
  ASSERT_TRUE(runHeadless(steps, {}, &h));
  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);
  OnDisplay d(x, h);
  ASSERT_TRUE(d.start({}));
  ASSERT_TRUE(d.play(steps));
  EXPECT_EQ(d.compare("vkdraw-menu-bar"), 0) << "the menu did not open as headless";
}

// Sized smaller by the user, the window keeps its status line along its bottom, under the editor
// window, and the line goes on showing the hints: its strip looks as that of a window made at
// the new size, headless, after the same input, which shows the hint of the line under the
// pointer.
TEST(VkdrawOnTheDisplay, TheStatusLineStaysAtTheBottomWhenTheWindowIsSized) {
  constexpr int kNewWidth = 500, kNewHeight = 360, kStrip = 20;
  // The sample square's bottom line, (250, 100) to (450, 100), under the pointer once the square
  // is being edited.
  const std::vector<Step> steps = {click(1, 350, 200), move(300, 100)};
  vktest::TempDir dir;
  Headless h;
  ASSERT_TRUE(runHeadless({kAway}, {}, &h));

  // Headless at the size the window will have: the editor window is what the frame leaves.
  std::string script = scriptOf(steps, "small.png");
  script += "text 10 -10\n";
  vktest::writeFile("small.pms", std::vector<uint8_t>(script.begin(), script.end()));
  const int editorHeight = kNewHeight - (h.screen.height - kHeight);
  std::string out;
  ASSERT_TRUE(vktest::runCapture({kDraw, "--size", std::to_string(kNewWidth) + "x" + std::to_string(editorHeight),
                                  "--script", "small.pms"},
                                 vktest::environmentFor(""), &out, 60000))
      << out;
  ASSERT_NE(out.find("text at 10 -10 \"To freez line scenario click right mouse button\""), std::string::npos) << out;
  const vktest::Picture small = vktest::readPng("small.png");
  ASSERT_EQ(small.width, kNewWidth);
  ASSERT_EQ(small.height, kNewHeight);
  const vktest::Picture strip = vktest::crop(small, vktest::Area{0, kNewHeight - kStrip, kNewWidth, kStrip});

  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);
  OnDisplay d(x, h);
  ASSERT_TRUE(d.start({}));
  ASSERT_TRUE(d.resize(kNewWidth, kNewHeight));
  ASSERT_TRUE(d.play(steps));
  EXPECT_EQ(d.compareBottom(kStrip, strip), 0) << "the status line differs from that of a window made at this size";
}

// Pixels of `got` that are not `want` within antialiasing: a pixel passes when each of its
// channels lies within kChannel of the range of that channel over the other picture's 3 by 3
// block round it, both ways round. So an edge may fall a pixel aside and an antialiased edge
// pixel may take any mix of the colours beside it, while a one-pixel line still counts when
// it is missing from either picture. kChannel is a third of full scale: pdftoppm covers the
// one-pixel holes of a fill pattern (drawn as abutting one-pixel rectangles) by 29% (74 of 255).
constexpr int kChannel = 80;
long strayPixels(const vktest::Picture& want, const vktest::Picture& got) {
  if (want.width != got.width || want.height != got.height) return -1;
  auto within = [&](const vktest::Picture& a, const vktest::Picture& b, int x, int y) {
    const uint32_t p = a.at(x, y);
    for (int shift = 0; shift < 24; shift += 8) {
      const int c = static_cast<int>((p >> shift) & 0xFF);
      int lo = 255, hi = 0;
      for (int yy = std::max(0, y - 1); yy <= std::min(b.height - 1, y + 1); ++yy)
        for (int xx = std::max(0, x - 1); xx <= std::min(b.width - 1, x + 1); ++xx) {
          const int v = static_cast<int>((b.at(xx, yy) >> shift) & 0xFF);
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      if (c < lo - kChannel || c > hi + kChannel) return false;
    }
    return true;
  };
  long stray = 0;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x) {
      if (want.at(x, y) == got.at(x, y)) continue;
      if (!within(got, want, x, y) || !within(want, got, x, y)) ++stray;
    }
  return stray;
}

// The whole way a person goes: a rectangle, a polyline of five vertices, an arc and a text
// drawn from the menus, a vertex moved with a frozen scenario, a colour and a texture picked
// from the palettes, Save As through the file dialog, quit; started again on the file, the
// picture exported through File > Export as SVG and from the command line as PDF and PNG.
TEST(VkdrawOnTheDisplay, DrawSaveReopenAndExport) {
  const Step workplace = click(2, 200, 40);
  const std::vector<Step> draw = {
      workplace, choose("Create element"), choose("As Rectangle"), click(1, 470, 160), move(520, 220),
      click(1, 580, 290),
      // A polyline: a left click a vertex, a right click ends it.
      workplace, choose("Create element"), choose("Use Edges"), choose("Polyline"), click(1, 210, 330),
      click(1, 260, 390), click(1, 320, 340), click(1, 380, 390), click(1, 440, 330), click(2, 440, 330),
      // An arc: start, a point on it, end.
      workplace, choose("Create element"), choose("Use Edges"), choose("Arc"), click(1, 470, 320), move(500, 370),
      click(1, 520, 380), click(1, 570, 320),
      // A text: "Text setup" (its text field, "Create"), then two corners.
      workplace, choose("Create element"), choose("As Text"), click(1, 162, 205), type("VK"), click(1, 157, 102),
      click(1, 520, 40), move(560, 70), click(1, 595, 100),
      // The polyline's vertex (380, 390) moved: "Edit Element" frozen on the polyline, a click
      // selects its contour, "Move Vertex" frozen from the vertex menu, dragged.
      click(2, 260, 350), choose("Edit Element"), click(1, 260, 350), click(2, 380, 390), choose("Move Vertex"),
      click(1, 380, 390), move(390, 380), click(1, 400, 375),
      // The rectangle's colour from the colour palette (lower left: the red cell), then its
      // texture from the texture palette (sample 2).
      click(2, 525, 225), choose("Set Fore Color"), click(1, 42, 140), click(1, 525, 225), click(2, 525, 225),
      choose("Apply texture"), click(1, 376, 96), click(1, 525, 225),
      // Saved through the file dialog.
      choose("File"), choose("Save As..."), type("pic.vkp"), key("enter", "Return"), kAway};
  // The export's size as offered (the paper's).
  const std::vector<Step> reopen = {choose("File"),        choose("Export..."), type("pic.svg"), key("enter", "Return"),
                                    key("enter", "Return"), kAway};

  vktest::TempDir dir;
  // Headless first; its files are put aside, so that the display's runs write the same names
  // into the same folder without the question before overwriting.
  Headless h1, h2;
  ASSERT_TRUE(runHeadless(draw, {}, &h1));
  ASSERT_TRUE(runHeadless(reopen, {"--export", "pic.png", "pic.vkp"}, &h2));
  ASSERT_EQ(std::rename("pic.vkp", "headless.vkp"), 0);
  ASSERT_EQ(std::remove("pic.svg"), 0);

  // The saved picture holds what was drawn.
  {
    VK_SLIST objects;
    ASSERT_EQ(VkLoadPicture("headless.vkp", objects), VK_PICTURE_OK);
    int elements = 0, texts = 0;
    bool moved = false, coloured = false;
    VK_SLIST_ITERATOR objs(objects);
    while (VK_OBJECT* o = objs()) {
      VK_SLIST_ITERATOR els(static_cast<VK_GOBJECT*>(o));
      while (VK_OBJECT* e = els()) {
        ++elements;
        if (e->IsKindOf(VK_GTEXT::Id)) {
          ++texts;
          EXPECT_EQ(static_cast<VK_GTEXT*>(e)->GetName(), VK_STRING("VK"));
          continue;
        }
        VK_GELEMENT* el = static_cast<VK_GELEMENT*>(e);
        // The palette's red cell and its second texture (the default pattern is 11).
        if (el->GetTexture()->GetForeColor() == 0xFC0000 && el->GetTexture()->GetPattern() == 2) coloured = true;
        VK_SLIST_ITERATOR contours(el);
        while (VK_OBJECT* c = contours()) {
          if (!c->IsKindOf(VK_POLYLINE::Id)) continue;
          const VK_POLYLINE* p = static_cast<const VK_POLYLINE*>(c);
          for (unsigned i = 0; i < p->GetCount(); ++i) moved = moved || p->GetPoints()[i] == VK_POINT(400, 375);
        }
      }
    }
    EXPECT_EQ(elements, 5);  // the sample square, the rectangle, the polyline, the arc, the text
    EXPECT_EQ(texts, 1);
    EXPECT_TRUE(moved) << "the vertex was not moved";
    EXPECT_TRUE(coloured) << "no element took the colour and the texture";
    objects.ClearAndDestroy();
  }

  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);
  {
    OnDisplay d(x, h1);
    ASSERT_TRUE(d.start({}));
    ASSERT_TRUE(d.play(draw));
    EXPECT_EQ(d.compare("vkdraw-drawn"), 0) << "the screen differs from the headless run of the same input";
    ASSERT_TRUE(d.quit("vkdraw-quit-drawn"));
  }
  EXPECT_EQ(vktest::readFile("pic.vkp"), vktest::readFile("headless.vkp")) << "the saved pictures differ";
  {
    OnDisplay d(x, h2);
    ASSERT_TRUE(d.start({"--export", "pic.pdf", "pic.vkp"}));
    ASSERT_TRUE(d.play(reopen));
    EXPECT_EQ(d.compare("vkdraw-reopened"), 0) << "the screen differs from the headless run of the same input";
    ASSERT_TRUE(d.quit("vkdraw-quit-reopened"));
  }

  // The SVG and the PDF, rendered by programs of their own, look as the PNG export.
  const std::string rsvg = vktest::findProgram("rsvg-convert"), pdftoppm = vktest::findProgram("pdftoppm");
  if (rsvg.empty() || pdftoppm.empty()) VK_DISPLAY_UNAVAILABLE("rsvg-convert or pdftoppm is missing");
  std::string out;
  ASSERT_TRUE(vktest::runCapture({rsvg, "pic.svg", "-o", "svg.png"}, vktest::environmentFor(""), &out, 30000));
  ASSERT_TRUE(vktest::runCapture({pdftoppm, "-png", "-r", "72", "-singlefile", "pic.pdf", "pdf"},
                                 vktest::environmentFor(""), &out, 30000));
  const vktest::Picture png = vktest::readPng("pic.png"), svg = vktest::readPng("svg.png"), pdf = vktest::readPng("pdf.png");
  ASSERT_FALSE(png.empty());
  // A few pixels where rasterisers end a hatch line or a glyph's stroke differently (12 and 4
  // were seen, a missing text makes hundreds).
  constexpr long kStray = 40;
  const long svgStray = strayPixels(png, svg), pdfStray = strayPixels(png, pdf);
  EXPECT_GE(svgStray, 0);
  EXPECT_LE(svgStray, kStray) << "the SVG export renders otherwise than the PNG export";
  EXPECT_GE(pdfStray, 0);
  EXPECT_LE(pdfStray, kStray) << "the PDF export renders otherwise than the PNG export";
  if (svgStray > kStray) vktest::keepPictures("vkdraw-svg", svg, png);
  if (pdfStray > kStray) vktest::keepPictures("vkdraw-pdf", pdf, png);
  // The comparison sees a missing shape: the PNG without the text (the paper's colour over it).
  vktest::Picture noText = png;
  const uint32_t paper = png.at(2, 2);
  for (int y = png.height - 1 - 100; y <= png.height - 1 - 40; ++y)
    for (int x = 515; x <= 600; ++x) noText.px[(size_t)y * png.width + x] = paper;
  const long svgMissing = strayPixels(noText, svg), pdfMissing = strayPixels(noText, pdf);
  EXPECT_GT(svgMissing, 5 * kStray);
  EXPECT_GT(pdfMissing, 5 * kStray);
  std::printf("stray pixels: SVG %ld, PDF %ld; without the text %ld, %ld\n", svgStray, pdfStray, svgMissing, pdfMissing);
}

// A picture that cannot be opened, named on the command line of a program started on the
// display (from a file manager, with no terminal to read): a message box says why, and the
// program ends with the failure's status once it is answered, not before.
// Ended by a signal with unsaved changes, nobody asked about them: the recovery copy keeps them
// (written then, not only every 30 seconds) and the next start offers it.
TEST(VkdrawOnTheDisplay, EndedByASignalItKeepsTheUnsavedChangesForTheNextStart) {
  const std::vector<Step> draw = {click(2, 200, 40), choose("Create element"), choose("As Rectangle"),
                                  click(1, 470, 160), move(520, 220), click(1, 580, 290), kAway};
  vktest::TempDir dir;
  Headless plain, drawn;
  ASSERT_TRUE(runHeadless({}, {"--save", "pic.vkp"}, &plain));
  ASSERT_TRUE(runHeadless(draw, {"--save", "drawn.vkp", "pic.vkp"}, &drawn));
  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);
  OnDisplay d(x, drawn);
  ASSERT_TRUE(d.start({"pic.vkp"}));
  ASSERT_TRUE(d.play(draw));
  ASSERT_EQ(d.compare("vkdraw-signal"), 0);
  EXPECT_EQ(d.terminate(), 0);
  EXPECT_EQ(vktest::readFile(".pic.vkp.recovery"), vktest::readFile("drawn.vkp"));
}

TEST(VkdrawOnTheDisplay, APictureThatCannotBeOpenedIsToldInAMessageBox) {
  vktest::TempDir dir;
  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);
  const std::string damaged = dir.path() + "/damaged.vkp", missing = dir.path() + "/missing.vkp";
  {
    std::FILE* f = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture at all", f);
    std::fclose(f);
  }
  for (const std::string& file : {damaged, missing}) {
    SCOPED_TRACE(file);
    std::vector<std::string> env = x.env();
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    vktest::Child app;
    ASSERT_TRUE(app.start({kDraw, "--sdl", file}, env, false));
    vktest::WindowGeometry g;
    ASSERT_TRUE(x.findWindow("vkdraw", &g, 20000)) << "no window told of the file";
    usleep(300 * 1000);
    ASSERT_EQ(::kill(app.pid(), 0), 0) << "it ended without waiting for an answer";
    ASSERT_TRUE(x.xdotool({"mousemove", std::to_string(g.x + g.width / 2), std::to_string(g.y + 5)}));
    ASSERT_TRUE(x.xdotool({"key", "Return"}));
    EXPECT_EQ(app.waitExit(15000), 1);
  }
}

}  // namespace
