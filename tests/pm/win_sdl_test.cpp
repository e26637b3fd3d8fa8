// The SDL2 display: in this process under SDL's dummy driver (input arrives as SDL events,
// cursors are not there), and end to end under Xvfb driven by xdotool, compared with the
// same input run headless from a script.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "vk_test.h"
#include "win_fixture.h"
#include "xvfb_session.h"

using namespace wintest;

namespace {

// ---------------------------------------------------------------------------------------
// In process, dummy driver

class SdlDummy : public ::testing::Test {
 protected:
  void SetUp() override {
    log() = Log();
    const char* old = getenv("SDL_VIDEODRIVER");
    saved_ = old ? old : "";
    hadDriver_ = old != nullptr;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    PMDISPLAYCONFIG cfg{PMDISPLAY_SDL, 320, 240, "dummy test"};
    ASSERT_TRUE(pmConfigureDisplay(&cfg));
    hab_ = WinInitialize(0);
    if (!hab_) VK_DISPLAY_UNAVAILABLE("SDL2 cannot start even its dummy driver here");
    WinCreateMsgQueue(hab_, 0);
    WinRegisterClass(hab_, "rec", recProc, 0, 0);
  }
  void TearDown() override {
    if (hab_) WinTerminate(hab_);
    if (hadDriver_) setenv("SDL_VIDEODRIVER", saved_.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
    log() = Log();
  }
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  HAB hab_ = 0;
  std::string saved_;
  bool hadDriver_ = false;
};

TEST_F(SdlDummy, SdlEventsBecomeMessagesAndCursorsAreOptional) {
  EXPECT_EQ(pmQueryDisplay(), PMDISPLAY_SDL);
  HWND a = WinCreateWindow(HWND_DESKTOP, "rec", "", WS_VISIBLE, 10, 20, 100, 50, 0, HWND_TOP, 0, nullptr, nullptr);
  WinSetFocus(HWND_DESKTOP, a);
  ASSERT_GE(pmProcessPending(), 0);
  log().recs.clear();
  log().watched = {WM_MOUSEMOVE, WM_BUTTON1CLICK, WM_CHAR};

  // The dummy driver has no cursors: setting a picture must still work.
  std::vector<ULONG> pic(8 * 8, 0xFFFF0000);
  HPOINTER p = pmCreatePointer(pic.data(), 8, 8, 0, 0);
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, p));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), p);

  // SDL rows run down: window row 200 of 240 is desktop y 39, inside the window (y 20..69).
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 30;
  e.button.y = 200;
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  push(e);
  SDL_zero(e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_LEFT;
  e.key.keysym.scancode = SDL_SCANCODE_LEFT;
  push(e);
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  strcpy(e.text.text, "a\xd0\x96");  // 'a' and a Cyrillic letter
  push(e);
  ASSERT_GE(pmProcessPending(), 0);

  std::vector<Rec> r = log().of(a);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].msg, (ULONG)WM_MOUSEMOVE);
  EXPECT_EQ(r[1].msg, (ULONG)WM_BUTTON1CLICK);
  EXPECT_EQ(r[1].x(), 20);
  EXPECT_EQ(r[1].y(), 19);
  EXPECT_EQ(CHARMSG_VK(r[2].mp2), (USHORT)VK_LEFT);
  EXPECT_TRUE(CHARMSG_FS(r[2].mp1) & KC_SCANCODE);
  EXPECT_EQ(CHARMSG_CH(r[3].mp2), 'a');
  EXPECT_EQ(CHARMSG_CH(r[4].mp2), 0x416);

  // A quit request of the display ends the loop.
  SDL_zero(e);
  e.type = SDL_QUIT;
  push(e);
  QMSG q;
  int guard = 0;
  while (WinGetMsg(hab_, &q, 0, 0, 0) && ++guard < 100) WinDispatchMsg(hab_, &q);
  EXPECT_EQ(q.msg, (ULONG)WM_QUIT);
}

// A quick Ctrl+Z: the keys are down and up again before the program takes the first from the
// queue, so only the events say that Ctrl was held when Z went down. The chord reaches the
// window as Z with Ctrl (what accelerators look for).
TEST_F(SdlDummy, AQuickChordKeepsItsModifier) {
  HWND a = WinCreateWindow(HWND_DESKTOP, "rec", "", WS_VISIBLE, 10, 20, 100, 50, 0, HWND_TOP, 0, nullptr, nullptr);
  WinSetFocus(HWND_DESKTOP, a);
  ASSERT_GE(pmProcessPending(), 0);
  log().recs.clear();
  log().watched = {WM_CHAR};
  SDL_Event e;
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_zero(e);
    e.type = type;
    e.key.keysym.sym = SDLK_LCTRL;
    e.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    e.key.keysym.mod = type == SDL_KEYDOWN ? KMOD_LCTRL : KMOD_NONE;
    if (type == SDL_KEYDOWN) push(e);
    SDL_Event z;
    SDL_zero(z);
    z.type = type;
    z.key.keysym.sym = SDLK_z;
    z.key.keysym.scancode = SDL_SCANCODE_Z;
    z.key.keysym.mod = KMOD_LCTRL;
    push(z);
    if (type == SDL_KEYUP) push(e);
  }
  ASSERT_EQ(SDL_GetModState() & KMOD_CTRL, 0);  // what the keyboard says when they are taken
  ASSERT_GE(pmProcessPending(), 0);
  bool chord = false;
  for (const Rec& r : log().of(a))
    if (CHARMSG_CH(r.mp2) == 'z' && (CHARMSG_FS(r.mp1) & KC_CTRL) && !(CHARMSG_FS(r.mp1) & KC_KEYUP)) chord = true;
  EXPECT_TRUE(chord) << "Ctrl+Z arrived without its character";
}

// A program that sets the pointer where it already is (to make its windows see a move) does
// not pull the display's pointer back when the user has moved it on meanwhile; a real move
// still moves it.
TEST_F(SdlDummy, SettingThePointerInPlaceDoesNotPullItBack) {
  WinCreateWindow(HWND_DESKTOP, "rec", "", WS_VISIBLE, 10, 20, 100, 50, 0, HWND_TOP, 0, nullptr, nullptr);
  ASSERT_GE(pmProcessPending(), 0);
  ASSERT_TRUE(WinSetPointerPos(HWND_DESKTOP, 40, 50));
  ASSERT_GE(pmProcessPending(), 0);
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 239 - 50);
  // The user moves the pointer; before the program reads that, it refreshes the pointer where
  // it last saw it, and moves it there and back.
  SDL_Window* display = nullptr;
  for (Uint32 id = 1; id < 100 && !display; ++id) display = SDL_GetWindowFromID(id);
  ASSERT_NE(display, nullptr);
  SDL_WarpMouseInWindow(display, 100, 100);
  POINTL p{0, 0};
  ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &p));
  EXPECT_EQ(p.x, 40);
  WinSetPointerPos(HWND_DESKTOP, p.x, p.y);
  WinSetPointerPos(HWND_DESKTOP, p.x, p.y + 1);
  WinSetPointerPos(HWND_DESKTOP, p.x, p.y);
  ASSERT_GE(pmProcessPending(), 0);
  SDL_GetMouseState(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
  ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &p));
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 239 - 100);
}

TEST_F(SdlDummy, WheelEventsBecomeWheelMessages) {
  HWND a = WinCreateWindow(HWND_DESKTOP, "rec", "", WS_VISIBLE, 10, 20, 100, 50, 0, HWND_TOP, 0, nullptr, nullptr);
  WinSetFocus(HWND_DESKTOP, a);
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;  // the wheel turns where the pointer is
  e.motion.x = 30;
  e.motion.y = 200;
  push(e);
  SDL_zero(e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_LCTRL;
  e.key.keysym.scancode = SDL_SCANCODE_LCTRL;
  push(e);
  SDL_zero(e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 1;
  push(e);
  e.wheel.y = 2;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other way
  push(e);
  ASSERT_GE(pmProcessPending(), 0);
  log().watched = {WM_MOUSEWHEEL};
  ASSERT_GE(pmProcessPending(), 0);
  std::vector<Rec> r;
  for (const Rec& x : log().of(a))
    if (x.msg == WM_MOUSEWHEEL) r.push_back(x);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].x(), 20);
  EXPECT_EQ(r[0].y(), 19);
  EXPECT_EQ(WHEELDELTAFROMMP(r[0].mp2), WHEEL_DELTA);
  EXPECT_EQ(r[0].kc() & KC_CTRL, (ULONG)KC_CTRL);
  EXPECT_EQ(WHEELDELTAFROMMP(r[1].mp2), -2 * WHEEL_DELTA);
}

// The real window's close button asks the program's frames, as their own close buttons do, so
// that unsaved work can be asked about; only a desktop without frames quits at once. A frame
// under a modal dialog (disabled) is not asked meanwhile. A signal to end (SDL_QUIT) ends.
TEST_F(SdlDummy, ClosingTheRealWindowAsksTheFramesFirst) {
  ULONG fl = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND client = 0, owned = 0;
  HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "rec", "main", 0, 0, 5, &client);
  HWND tool = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "rec", "tool", 0, 0, 6, &owned);
  ASSERT_TRUE(f && tool);
  WinSetOwner(tool, f);
  log().watched = {WM_CLOSE};
  log().hook = [](HWND, ULONG msg, MPARAM, MPARAM, bool* handled) {
    *handled = msg == WM_CLOSE;  // the program keeps running (it asked, the user said Cancel)
    return MRESULT(0);
  };
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  push(e);
  EXPECT_GE(pmProcessPending(), 0) << "quit without asking";
  EXPECT_EQ(log().count(client, WM_CLOSE), 1);
  EXPECT_EQ(log().count(owned, WM_CLOSE), 0);
  // Under a modal dialog nothing is asked, nor does the program end.
  WinEnableWindow(f, FALSE);
  push(e);
  EXPECT_GE(pmProcessPending(), 0);
  EXPECT_EQ(log().count(client, WM_CLOSE), 1);
  // Without frames the program is asked to quit.
  log().hook = nullptr;
  WinDestroyWindow(tool);
  WinDestroyWindow(f);
  push(e);
  EXPECT_EQ(pmProcessPending(), -1);
  SDL_zero(e);
  e.type = SDL_QUIT;
  push(e);
  EXPECT_EQ(pmProcessPending(), -1);
}

// ---------------------------------------------------------------------------------------
// End to end under Xvfb

TEST(SdlEndToEnd, ClicksUnderXvfbLookLikeTheHeadlessRun) {
  std::string demo = std::string(VK_BINARY_DIR) + "/host/pmdemo/pmdemo";
  ASSERT_EQ(access(demo.c_str(), X_OK), 0) << demo;
  vktest::TempDir dir;

  vktest::XvfbSession x;
  std::string why;
  if (!x.start(dir.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);

  vktest::Child app;
  ASSERT_TRUE(app.start({demo, "--sdl", "--size", "400x300"}, x.env(), true));
  ASSERT_TRUE(app.waitFor("ready", 15000)) << "the demo did not come up on " << x.display();

  vktest::WindowGeometry g;
  ASSERT_TRUE(x.findWindow("pmdemo", &g, 5000)) << "no window found";
  ASSERT_EQ(g.width, 400);
  ASSERT_EQ(g.height, 300);
  const int wx = g.x, wy = g.y;

  // The same actions, in desktop coordinates (y up) for the script and screen ones for xdotool.
  struct Act {
    const char* what;  // click B, press B, release B, move, key NAME
    int x, y;
  };
  std::vector<Act> acts{{"click 1", 100, 100}, {"click 3", 180, 150}, {"press 1", 60, 200},
                        {"move", 150, 230},    {"release 1", -1, -1},   {"key left", -1, -1}};
  std::string script;
  std::vector<std::string> xdo;
  for (const Act& a : acts) {
    std::string w = a.what;
    if (a.x >= 0) {
      script += "move " + std::to_string(a.x) + " " + std::to_string(a.y) + "\n";
      xdo.insert(xdo.end(), {"mousemove", "--sync", std::to_string(wx + a.x), std::to_string(wy + 299 - a.y)});
    }
    if (w == "move") continue;
    // Our button 2 is the right one, X's button 3.
    std::string b = w.substr(w.find(' ') + 1);
    b = b == "2" ? "3" : b == "3" ? "2" : b;
    if (w.rfind("click", 0) == 0) xdo.insert(xdo.end(), {"click", b});
    if (w.rfind("press", 0) == 0) xdo.insert(xdo.end(), {"mousedown", b});
    if (w.rfind("release", 0) == 0) xdo.insert(xdo.end(), {"mouseup", b});
    if (w.rfind("key", 0) == 0) xdo.insert(xdo.end(), {"key", "Left"});
    script += w + "\n";
  }
  // The pointer leaves the window last, so that it is in no picture.
  xdo.insert(xdo.end(), {"mousemove", "--sync", std::to_string(wx + 420 < 640 ? wx + 420 : 630), "470"});
  std::string out;
  ASSERT_TRUE(x.xdotool(xdo, &out, 20000)) << "xdotool failed";
  ASSERT_TRUE(app.waitFor("vk 0x15", 10000)) << "the key did not arrive";

  script += "snapshot headless.png\n";
  vktest::writeFile("actions.pms", std::vector<uint8_t>(script.begin(), script.end()));
  ASSERT_TRUE(vktest::runCapture({demo, "--headless", "--size", "400x300", "--script", "actions.pms"},
                                 vktest::environmentFor(""), &out))
      << out;
  vktest::Picture expect = vktest::readPng("headless.png");
  ASSERT_EQ(expect.width, 400);
  ASSERT_EQ(expect.height, 300);
  // The marks are there: button 1 red, button 3 green (desktop y up, rows from the top).
  EXPECT_EQ(expect.at(100, 299 - 100), 0xC00000u);
  EXPECT_EQ(expect.at(180, 299 - 150), 0x008000u);

  // What Xvfb shows may lag behind a little: awaitRegion looks again until it matches.
  vktest::Area window{wx, wy, 400, 300};
  vktest::Picture seen;
  int differing = x.awaitRegion(window, expect, 10000, vktest::Area(), &seen);
  EXPECT_EQ(differing, 0) << "pixels differ between the display and the headless run";
  if (differing != 0) vktest::keepPictures("pmdemo", vktest::crop(seen, window), expect);
  app.stop();
  x.stop();
}

}  // namespace
