// The SDL2 display: in this process under SDL's dummy driver (input arrives as SDL events,
// cursors are not there), and end to end under Xvfb driven by xdotool, compared with the
// same input run headless from a script.
#include <SDL.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "vk_test.h"
#include "win_fixture.h"

extern char** environ;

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
    if (!hab_) GTEST_SKIP() << "SDL2 cannot start even its dummy driver here";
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

// ---------------------------------------------------------------------------------------
// End to end under Xvfb

std::string findProgram(const std::string& name) {
  const char* path = getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    std::string p = dir + "/" + name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

std::vector<char*> cstrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (std::string& s : v) out.push_back(&s[0]);
  out.push_back(nullptr);
  return out;
}

// The environment with DISPLAY set and SDL's driver choice removed.
std::vector<std::string> environmentFor(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string s = *e;
    if (s.rfind("DISPLAY=", 0) == 0 || s.rfind("SDL_VIDEODRIVER=", 0) == 0 || s.rfind("WAYLAND_DISPLAY=", 0) == 0)
      continue;
    env.push_back(s);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return env;
}

struct Child {
  pid_t pid = 0;
  int out = -1;  // read end of its standard output, when asked for
  std::string buffered;

  ~Child() { stop(); }
  void stop() {
    if (out >= 0) close(out);
    out = -1;
    if (pid > 0) {
      kill(pid, SIGTERM);
      for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
          pid = 0;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      pid = 0;
    }
  }
  // Waits (at most timeoutMs) for a line of its output that contains `what`.
  bool waitFor(const std::string& what, int timeoutMs, std::string* line = nullptr) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      size_t nl;
      while ((nl = buffered.find('\n')) != std::string::npos) {
        std::string l = buffered.substr(0, nl);
        buffered.erase(0, nl + 1);
        if (l.find(what) != std::string::npos) {
          if (line) *line = l;
          return true;
        }
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0 || out < 0) return false;
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char buf[4096];
      ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) return false;
      buffered.append(buf, static_cast<size_t>(n));
    }
  }
};

bool spawn(std::vector<std::string> argv, const std::vector<std::string>& envIn, Child* child, bool captureOut) {
  std::vector<std::string> env = envIn;
  int pipefd[2] = {-1, -1};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (captureOut) {
    if (pipe(pipefd) != 0) return false;
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  }
  int devnull = open("/dev/null", O_WRONLY);
  posix_spawn_file_actions_adddup2(&fa, devnull, 2);
  auto av = cstrings(argv);
  auto ev = cstrings(env);
  int err = posix_spawn(&child->pid, av[0], &fa, nullptr, av.data(), ev.data());
  posix_spawn_file_actions_destroy(&fa);
  close(devnull);
  if (captureOut) {
    close(pipefd[1]);
    if (err == 0) child->out = pipefd[0];
    else close(pipefd[0]);
  }
  if (err != 0) child->pid = 0;
  return err == 0;
}

// Runs a program to its end (at most timeoutMs) and gives its output.
bool runCapture(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* output,
                int timeoutMs = 10000) {
  Child c;
  if (!spawn(argv, env, &c, true)) return false;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string all;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{c.out, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r <= 0) return false;
    char buf[4096];
    ssize_t n = read(c.out, buf, sizeof buf);
    if (n <= 0) break;
    all.append(buf, static_cast<size_t>(n));
  }
  int status = 0;
  for (int i = 0; i < 500 && waitpid(c.pid, &status, WNOHANG) != c.pid; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  c.pid = 0;
  if (output) *output = all;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An X virtual frame buffer on a display of its own, its screen kept in a file.
struct Xvfb {
  Child server;
  std::string display;
  std::string fbdir;

  bool start(const std::string& exe, const std::string& dir, std::string* why) {
    fbdir = dir;
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<std::string> argv{exe, "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                                  "-fbdir", dir, "-nolisten", "tcp", "-noreset"};
    bool ok = spawn(argv, environmentFor(""), &server, false);
    close(fds[1]);
    if (!ok) {
      close(fds[0]);
      *why = "Xvfb could not be started";
      return false;
    }
    // The server writes its display number once it accepts connections.
    std::string num;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      pollfd p{fds[0], POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char c;
      ssize_t n = read(fds[0], &c, 1);
      if (n <= 0 || c == '\n') break;
      num += c;
    }
    close(fds[0]);
    if (num.empty()) {
      *why = "Xvfb did not report a display";
      return false;
    }
    display = ":" + num;
    return true;
  }

  // The screen as 0x00RRGGBB, rows from the top; empty when the file cannot be read.
  std::vector<uint32_t> screen(int* w, int* h) {
    std::ifstream in(fbdir + "/Xvfb_screen0", std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto be32 = [&](size_t off) {
      return (uint32_t)d[off] << 24 | (uint32_t)d[off + 1] << 16 | (uint32_t)d[off + 2] << 8 | d[off + 3];
    };
    if (d.size() < 100) return {};
    uint32_t headerSize = be32(0), width = be32(16), height = be32(20), byteOrder = be32(28), bpp = be32(44),
             bpl = be32(48), ncolors = be32(76);
    size_t start = headerSize + ncolors * 12;
    if (bpp != 32 || start + (size_t)bpl * height > d.size()) return {};
    std::vector<uint32_t> out((size_t)width * height);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const unsigned char* p = &d[start + (size_t)y * bpl + 4 * x];
        uint32_t v = byteOrder == 0 ? (uint32_t)p[0] | p[1] << 8 | p[2] << 16 : (uint32_t)p[3] | p[2] << 8 | p[1] << 16;
        out[(size_t)y * width + x] = v & 0xFFFFFF;
      }
    }
    *w = (int)width;
    *h = (int)height;
    return out;
  }
};

std::vector<uint32_t> pngPixels(const std::string& path, int* w, int* h) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  std::vector<uint32_t> out;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    *w = cairo_image_surface_get_width(s);
    *h = cairo_image_surface_get_height(s);
    for (int y = 0; y < *h; ++y)
      for (int x = 0; x < *w; ++x) out.push_back(pmtest::pixel(s, x, *h - 1 - y));
  }
  cairo_surface_destroy(s);
  return out;
}

TEST(SdlEndToEnd, ClicksUnderXvfbLookLikeTheHeadlessRun) {
  std::string xvfbExe = findProgram("Xvfb"), xdotool = findProgram("xdotool");
  if (xvfbExe.empty() || xdotool.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  std::string demo = std::string(VK_BINARY_DIR) + "/host/pmdemo/pmdemo";
  ASSERT_EQ(access(demo.c_str(), X_OK), 0) << demo;
  vktest::TempDir dir;

  Xvfb x;
  std::string why;
  if (!x.start(xvfbExe, dir.path(), &why)) GTEST_SKIP() << why;
  std::vector<std::string> env = environmentFor(x.display);

  Child app;
  ASSERT_TRUE(spawn({demo, "--sdl", "--size", "400x300"}, env, &app, true));
  ASSERT_TRUE(app.waitFor("ready", 15000)) << "the demo did not come up on " << x.display;

  std::string out;
  ASSERT_TRUE(runCapture({xdotool, "search", "--name", "^pmdemo$"}, env, &out)) << "no window found";
  std::string wid = out.substr(0, out.find('\n'));
  ASSERT_TRUE(runCapture({xdotool, "getwindowgeometry", "--shell", wid}, env, &out));
  int wx = -1, wy = -1, ww = 0, wh = 0;
  std::istringstream geo(out);
  std::string kv;
  while (geo >> kv) {
    if (kv.rfind("X=", 0) == 0) wx = std::stoi(kv.substr(2));
    if (kv.rfind("Y=", 0) == 0) wy = std::stoi(kv.substr(2));
    if (kv.rfind("WIDTH=", 0) == 0) ww = std::stoi(kv.substr(6));
    if (kv.rfind("HEIGHT=", 0) == 0) wh = std::stoi(kv.substr(7));
  }
  ASSERT_EQ(ww, 400);
  ASSERT_EQ(wh, 300);

  // The same actions, in desktop coordinates (y up) for the script and screen ones for xdotool.
  struct Act {
    const char* what;  // click B, press B, release B, move, key NAME
    int x, y;
  };
  std::vector<Act> acts{{"click 1", 100, 100}, {"click 3", 180, 150}, {"press 1", 60, 200},
                        {"move", 150, 230},    {"release 1", -1, -1},   {"key left", -1, -1}};
  std::string script;
  std::vector<std::string> xdo{xdotool};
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
  ASSERT_TRUE(runCapture(xdo, env, &out, 20000)) << "xdotool failed";
  ASSERT_TRUE(app.waitFor("vk 0x15", 10000)) << "the key did not arrive";

  script += "snapshot headless.png\n";
  vktest::writeFile("actions.pms", std::vector<uint8_t>(script.begin(), script.end()));
  ASSERT_TRUE(runCapture({demo, "--headless", "--size", "400x300", "--script", "actions.pms"}, environmentFor(""), &out))
      << out;
  int hw = 0, hh = 0;
  std::vector<uint32_t> expect = pngPixels("headless.png", &hw, &hh);
  ASSERT_EQ(hw, 400);
  ASSERT_EQ(hh, 300);
  // The marks are there: button 1 red, button 3 green (desktop y up, rows from the top).
  EXPECT_EQ(expect[(size_t)(299 - 100) * 400 + 100], 0xC00000u);
  EXPECT_EQ(expect[(size_t)(299 - 150) * 400 + 180], 0x008000u);

  // What Xvfb shows may lag behind a little: look again until it matches or time is up.
  int differing = -1;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    int sw = 0, sh = 0;
    std::vector<uint32_t> scr = x.screen(&sw, &sh);
    if (!scr.empty() && wx >= 0 && wy >= 0 && wx + 400 <= sw && wy + 300 <= sh) {
      differing = 0;
      for (int yy = 0; yy < 300; ++yy)
        for (int xx = 0; xx < 400; ++xx) differing += scr[(size_t)(wy + yy) * sw + wx + xx] != expect[(size_t)yy * 400 + xx];
    }
    if (differing == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < end);
  EXPECT_EQ(differing, 0) << "pixels differ between the display and the headless run";
  // PM_E2E_DEBUG=DIR keeps both pictures of a failed comparison there.
  if (differing != 0 && getenv("PM_E2E_DEBUG")) {
    int sw = 0, sh = 0;
    std::vector<uint32_t> scr = x.screen(&sw, &sh);
    cairo_surface_t* o = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sw, sh);
    for (int yy = 0; yy < sh; ++yy)
      memcpy(cairo_image_surface_get_data(o) + yy * cairo_image_surface_get_stride(o), &scr[(size_t)yy * sw], 4 * sw);
    cairo_surface_mark_dirty(o);
    cairo_surface_write_to_png(o, (std::string(getenv("PM_E2E_DEBUG")) + "/display.png").c_str());
    cairo_surface_destroy(o);
    std::error_code ec;
    std::filesystem::copy_file("headless.png", std::string(getenv("PM_E2E_DEBUG")) + "/headless.png",
                               std::filesystem::copy_options::overwrite_existing, ec);
    fprintf(stderr, "window at %d,%d\n", wx, wy);
  }
  app.stop();
  x.server.stop();
}

}  // namespace
