// End-to-end display tests: a program runs on an X virtual frame buffer of its own, xdotool
// gives it input, and the screen is read back from the server's frame-buffer file. Every wait
// here is bounded. Tests skip (with the reason start() gives) where Xvfb or xdotool is missing
// or the server does not come up, unless VK_REQUIRE_DISPLAY_TESTS is set: the test command
// installs them and sets it, and then such a test fails instead (see VK_DISPLAY_UNAVAILABLE).
//
// Setting VK_E2E_DEBUG=DIR (an absolute path: tests run in a directory of their own) makes
// keepPictures() write the pictures of a failed comparison there.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Ends the current test for want of a display or of the programs it needs: skipped, or failed
// when display tests are required. `why` is anything that streams into a test message.
#define VK_DISPLAY_UNAVAILABLE(why)                                                          \
  do {                                                                                       \
    if (::vktest::displayTestsRequired())                                                    \
      GTEST_FAIL() << "display tests are required (VK_REQUIRE_DISPLAY_TESTS) but: " << why; \
    GTEST_SKIP() << why;                                                                     \
  } while (0)

namespace vktest {

// True when VK_REQUIRE_DISPLAY_TESTS is set to anything but empty or "0".
bool displayTestsRequired();

// The full path of a program on PATH, or empty.
std::string findProgram(const std::string& name);

// This process's environment with DISPLAY set to `display` (dropped when empty) and the
// choices of SDL's video driver and of a Wayland display removed.
std::vector<std::string> environmentFor(const std::string& display);

// A program started in the background; stopped (SIGTERM, then SIGKILL) when it goes.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  // Starts argv[0] (a path) with the environment; its standard output is kept for waitFor
  // when captureOut, its standard error goes to /dev/null.
  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool captureOut);
  void stop();
  // Reads its output until a line contains `what` (at most timeoutMs); that line in *line.
  bool waitFor(const std::string& what, int timeoutMs, std::string* line = nullptr);
  // Waits (at most timeoutMs) for it to end by itself; its exit status, 128 + the signal that
  // ended it, or -1 when it did not end in time (and then it is stopped).
  int waitExit(int timeoutMs);
  // Every whole line read so far, in order.
  const std::vector<std::string>& lines() const { return lines_; }
  pid_t pid() const { return pid_; }

 private:
  friend bool runCapture(const std::vector<std::string>&, const std::vector<std::string>&, std::string*, int);
  pid_t pid_ = 0;
  int out_ = -1;  // read end of its standard output, when captured
  std::string buffered_;
  std::vector<std::string> lines_;
};

// Runs a program to its end (at most timeoutMs, then it is killed) and gives its standard
// output; true when it ended with status 0.
bool runCapture(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* output,
                int timeoutMs = 10000);

// Pixels as 0x00RRGGBB, rows from the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  bool empty() const { return px.empty(); }
  uint32_t at(int x, int y) const { return px[(size_t)y * width + x]; }
};

// A PNG file's pixels; empty when it cannot be read.
Picture readPng(const std::string& path);
bool writePng(const Picture& p, const std::string& path);

// A rectangle in picture pixels (rows from the top), right and bottom edges outside.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// The part of a picture inside the area (which must lie in it).
Picture crop(const Picture& p, const Area& a);

// Pixels of `region` of `screen` that differ from `expected` (the same size as the region),
// leaving out those in `skip` (screen pixels; empty: none). -1 when the region does not lie
// on the screen or the sizes differ.
int differingPixels(const Picture& screen, const Area& region, const Picture& expected, const Area& skip = Area());

// Writes both pictures of a failed comparison as DIR/<tag>-display.png and -expected.png when
// VK_E2E_DEBUG=DIR is set.
void keepPictures(const std::string& tag, const Picture& display, const Picture& expected);

// Where a top-level window lies on the screen.
struct WindowGeometry {
  std::string id;
  int x = -1, y = -1, width = 0, height = 0;
};

// An X virtual frame buffer (640×480, 24 bits) on a display of its own, with xdotool to drive it.
class XvfbSession {
 public:
  ~XvfbSession() { stop(); }
  // Finds Xvfb and xdotool and starts the server with its screen kept in a file under `dir`;
  // false with the reason in *why when a program is missing or the server does not come up.
  bool start(const std::string& dir, std::string* why);
  void stop();

  const std::string& display() const { return display_; }
  // The environment for programs on this display.
  std::vector<std::string> env() const { return environmentFor(display_); }
  // Runs xdotool with the arguments (to its end, at most timeoutMs).
  bool xdotool(const std::vector<std::string>& args, std::string* out = nullptr, int timeoutMs = 10000) const;
  // Waits (at most timeoutMs) for a window whose name is exactly `name` and gives its place.
  bool findWindow(const std::string& name, WindowGeometry* g, int timeoutMs) const;
  // The screen now; empty when the file cannot be read.
  Picture screen() const;
  // Looks at the screen until `region` equals `expected` (leaving out `skip`) or timeoutMs is
  // up; the server writes its file a little after drawing. The differing pixels of the last
  // look (0: equal, -1: the screen could not be read); the last look in *last when asked.
  int awaitRegion(const Area& region, const Picture& expected, int timeoutMs, const Area& skip = Area(),
                  Picture* last = nullptr) const;

 private:
  Child server_;
  std::string xdotool_;
  std::string display_;
  std::string fbdir_;
};

}  // namespace vktest
