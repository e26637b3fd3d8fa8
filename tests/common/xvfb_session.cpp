/*
 * Test support for end-to-end runs under a virtual X server. Child spawns programs with
 * posix_spawn, optionally capturing stdout through a pipe and sending stderr to /dev/null.
 * XvfbSession starts Xvfb, learns its display number through -displayfd, and drives windows with
 * xdotool through runCapture. Pixels come from the framebuffer file Xvfb keeps in -fbdir: screen
 * parses it and awaitRegion polls it against an expected Picture. readPng, writePng and crop all
 * use one 0xRRGGBB-per-pixel layout, so pictures from any source compare directly.
 */
#include "xvfb_session.h"

#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace vktest {

namespace {

using Clock = std::chrono::steady_clock;

// Clamps to 0 once the deadline has passed, and readable treats 0 as an immediate time-out.
int msLeft(Clock::time_point end) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The pointers point into v's strings, so v must outlive the result and stay unchanged; the
// trailing null ends argv/envp.
std::vector<char*> cstrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (std::string& s : v) out.push_back(&s[0]);
  out.push_back(nullptr);
  return out;
}

// Waits (at most timeoutMs) for something to read on fd; false on time-out or error.
bool readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  // A zero budget returns false without calling poll, so a spent deadline never blocks.
  return timeoutMs > 0 && poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

bool displayTestsRequired() {
  const char* v = getenv("VK_REQUIRE_DISPLAY_TESTS");
  // Unset, empty or "0" all mean the tests are optional.
  return v && *v && std::string(v) != "0";
}

// Returns the first executable PATH entry, falling back to /usr/bin:/bin when PATH is unset, or ""
// when none matches.
std::string findProgram(const std::string& name) {
  const char* path = getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    if (dir.empty()) continue;
    std::string p = dir + "/" + name;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

// Drops every display selector so the child sees only the given X display; an empty display leaves
// DISPLAY unset, as Xvfb itself needs.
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

// ---------------------------------------------------------------------------------------
// Child programs

bool Child::start(const std::vector<std::string>& argvIn, const std::vector<std::string>& envIn, bool captureOut) {
  // A reused Child first ends any previous process and closes its pipe.
  stop();
  lines_.clear();
  buffered_.clear();
  std::vector<std::string> argv = argvIn, env = envIn;
  int pipefd[2] = {-1, -1};
  // Both pipe ends are close-on-exec; the dup2 onto descriptor 1 gives the child a copy without
  // that flag.
  if (captureOut && pipe2(pipefd, O_CLOEXEC) != 0) return false;
  int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (captureOut) posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  // If /dev/null cannot be opened, the child inherits this process's stderr.
  if (devnull >= 0) posix_spawn_file_actions_adddup2(&fa, devnull, 2);
  auto av = cstrings(argv);
  auto ev = cstrings(env);
  // posix_spawn does no PATH search, so argv[0] must be a path to the program, as findProgram
  // returns.
  int err = posix_spawn(&pid_, av[0], &fa, nullptr, av.data(), ev.data());
  posix_spawn_file_actions_destroy(&fa);
  if (devnull >= 0) close(devnull);
  if (captureOut) {
    // The parent drops its write end so reads see end-of-file once the child closes stdout.
    close(pipefd[1]);
    if (err == 0) out_ = pipefd[0];
    else close(pipefd[0]);
  }
  if (err != 0) pid_ = 0;
  return err == 0;
}

// Sends SIGTERM and polls up to 100 times at 20 ms (about 2 s), then SIGKILL with a blocking wait,
// so the child is always reaped.
void Child::stop() {
  if (out_ >= 0) close(out_);
  out_ = -1;
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = 0;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}

int Child::waitExit(int timeoutMs) {
  if (pid_ <= 0) return -1;
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      if (out_ >= 0) close(out_);
      out_ = -1;
      // Normal exit gives its status, death by signal gives 128 plus the signal (SIGKILL gives
      // 137), and anything else gives -1.
      return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    }
    if (Clock::now() >= end) {
      stop();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Lines are cut from buffered_ and each one goes to lines_, matching or not. A partial line stays
// buffered, and a line already buffered is found without reading. False on time-out, end of
// output, a read error or no pipe.
bool Child::waitFor(const std::string& what, int timeoutMs, std::string* line) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    size_t nl;
    while ((nl = buffered_.find('\n')) != std::string::npos) {
      std::string l = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      lines_.push_back(l);
      if (l.find(what) != std::string::npos) {
        if (line) *line = l;
        return true;
      }
    }
    if (out_ < 0 || !readable(out_, msLeft(end))) return false;
    char buf[4096];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    buffered_.append(buf, static_cast<size_t>(n));
  }
}

bool runCapture(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* output,
                int timeoutMs) {
  Child c;
  if (!c.start(argv, env, true)) return false;
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string all;
  for (;;) {
    if (!readable(c.out_, msLeft(end))) return false;  // the child is killed on the way out
    char buf[4096];
    ssize_t n = read(c.out_, buf, sizeof buf);
    // End of file means the child closed stdout, normally by exiting.
    if (n <= 0) break;
    all.append(buf, static_cast<size_t>(n));
  }
  if (output) *output = all;
  // Its output is closed; it should end at once.
  int status = 0;
  for (;;) {
    pid_t r = waitpid(c.pid_, &status, WNOHANG);
    if (r == c.pid_) break;
    // A waitpid error or a spent deadline ends the wait as a failure.
    if (r < 0 || msLeft(end) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The child is already reaped; a zero pid_ makes stop return without signalling.
  c.pid_ = 0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---------------------------------------------------------------------------------------
// Pictures

Picture readPng(const std::string& path) {
  Picture p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    // The PNG may come with or without alpha; draw it onto an opaque surface to read one way.
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // RGB24 keeps each pixel in a native-endian 32-bit word whose top byte is unused.
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(rgb);
    cairo_set_source_surface(cr, s, 0, 0);
    // SOURCE copies the pixels instead of blending any alpha over the new surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(rgb);
    const unsigned char* d = cairo_image_surface_get_data(rgb);
    int stride = cairo_image_surface_get_stride(rgb);
    p.width = w;
    p.height = h;
    p.px.resize((size_t)w * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t v;
        // memcpy reads the word without alignment assumptions; the mask clears the unused top
        // byte.
        memcpy(&v, d + (size_t)y * stride + 4 * (size_t)x, 4);
        p.px[(size_t)y * w + x] = v & 0xFFFFFF;
      }
    }
    cairo_surface_destroy(rgb);
  }
  cairo_surface_destroy(s);
  return p;
}

bool writePng(const Picture& p, const std::string& path) {
  if (p.empty()) return false;
  cairo_surface_t* o = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
  // Cairo requires a flush before touching surface memory directly and mark_dirty afterwards.
  cairo_surface_flush(o);
  unsigned char* d = cairo_image_surface_get_data(o);
  int stride = cairo_image_surface_get_stride(o);
  // Each row is copied on its own because the stride can exceed 4 × width.
  for (int y = 0; y < p.height; ++y) memcpy(d + (size_t)y * stride, &p.px[(size_t)y * p.width], 4 * (size_t)p.width);
  cairo_surface_mark_dirty(o);
  bool ok = cairo_surface_write_to_png(o, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(o);
  return ok;
}

Picture crop(const Picture& p, const Area& a) {
  Picture out;
  // Any area not wholly inside p yields an empty picture; for example, x 600 with width 50 on a
  // 640-wide picture gives 650 > 640.
  if (a.x < 0 || a.y < 0 || a.width <= 0 || a.height <= 0 || a.x + a.width > p.width || a.y + a.height > p.height)
    return out;
  out.width = a.width;
  out.height = a.height;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) out.px.push_back(p.at(a.x + x, a.y + y));
  return out;
}

// Returns -1 if the region leaves the screen or expected has a different size. skip uses screen
// coordinates while expected is indexed relative to the region.
int differingPixels(const Picture& screen, const Area& region, const Picture& expected, const Area& skip) {
  if (screen.empty() || region.x < 0 || region.y < 0 || region.x + region.width > screen.width ||
      region.y + region.height > screen.height || expected.width != region.width || expected.height != region.height)
    return -1;
  int n = 0;
  for (int y = 0; y < region.height; ++y) {
    for (int x = 0; x < region.width; ++x) {
      if (skip.contains(region.x + x, region.y + y)) continue;
      n += screen.at(region.x + x, region.y + y) != expected.at(x, y);
    }
  }
  return n;
}

// Only active when VK_E2E_DEBUG names a directory; the files are <dir>/<tag>-display.png and
// <tag>-expected.png, and write failures are ignored.
void keepPictures(const std::string& tag, const Picture& display, const Picture& expected) {
  const char* dir = getenv("VK_E2E_DEBUG");
  if (!dir || !*dir) return;
  std::string base = std::string(dir) + "/" + tag;
  writePng(display, base + "-display.png");
  writePng(expected, base + "-expected.png");
}

// ---------------------------------------------------------------------------------------
// The server

bool XvfbSession::start(const std::string& dir, std::string* why) {
  std::string exe = findProgram("Xvfb");
  xdotool_ = findProgram("xdotool");
  if (exe.empty() || xdotool_.empty()) {
    *why = exe.empty() ? "Xvfb is not installed" : "xdotool is not installed";
    return false;
  }
  fbdir_ = dir;
  int fds[2];
  // Plain pipe(), not close-on-exec, so Xvfb inherits fds[1] under the number passed to
  // -displayfd.
  if (pipe(fds) != 0) {
    *why = "no pipe for Xvfb";
    return false;
  }
  // The server writes its display number to this descriptor once it accepts connections.
  std::vector<std::string> argv{exe,      "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                                "-fbdir", dir,          "-nolisten",            "tcp",     "-noreset"};
  bool ok = server_.start(argv, environmentFor(""), false);
  // Once the parent's copy is closed, a server that dies early makes the read below see end of
  // file instead of hanging.
  close(fds[1]);
  if (!ok) {
    close(fds[0]);
    *why = "Xvfb could not be started";
    return false;
  }
  std::string num;
  auto end = Clock::now() + std::chrono::seconds(15);
  for (;;) {
    if (!readable(fds[0], msLeft(end))) break;
    char c;
    // The number arrives one byte at a time up to the newline, so "1\n" becomes display ":1".
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    num += c;
  }
  close(fds[0]);
  if (num.empty()) {
    server_.stop();
    *why = "Xvfb did not report a display";
    return false;
  }
  display_ = ":" + num;
  return true;
}

void XvfbSession::stop() {
  server_.stop();
  display_.clear();
}

bool XvfbSession::xdotool(const std::vector<std::string>& args, std::string* out, int timeoutMs) const {
  std::vector<std::string> argv{xdotool_};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCapture(argv, env(), out, timeoutMs);
}

bool XvfbSession::findWindow(const std::string& name, WindowGeometry* g, int timeoutMs) const {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    std::string out;
    // search fails while no window has the name yet.
    if (xdotool({"search", "--name", "^" + name + "$"}, &out, std::max(msLeft(end), 1000)) && !out.empty()) {
      WindowGeometry r;
      // When several windows match, only the first id printed is used.
      r.id = out.substr(0, out.find('\n'));
      if (xdotool({"getwindowgeometry", "--shell", r.id}, &out)) {
        std::istringstream geo(out);
        std::string kv;
        // The --shell output is KEY=VALUE words; only X, Y, WIDTH and HEIGHT are taken.
        while (geo >> kv) {
          size_t eq = kv.find('=');
          if (eq == std::string::npos) continue;
          std::string k = kv.substr(0, eq);
          int v = atoi(kv.c_str() + eq + 1);
          if (k == "X") r.x = v;
          else if (k == "Y") r.y = v;
          else if (k == "WIDTH") r.width = v;
          else if (k == "HEIGHT") r.height = v;
        }
        // A geometry without a position and size is retried every 50 ms; the do-while tries at
        // least once even with a zero time-out.
        if (r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0) {
          *g = r;
          return true;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (msLeft(end) > 0);
  return false;
}

Picture XvfbSession::screen() const {
  Picture p;
  // The file is read again on each call, so each call returns the current framebuffer.
  std::ifstream in(fbdir_ + "/Xvfb_screen0", std::ios::binary);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is an X window dump: a big-endian header, a colour map, then the pixels.
  auto be32 = [&](size_t off) {
    return (uint32_t)d[off] << 24 | (uint32_t)d[off + 1] << 16 | (uint32_t)d[off + 2] << 8 | d[off + 3];
  };
  // Files shorter than the fixed header fields read below give an empty picture.
  if (d.size() < 100) return p;
  uint32_t headerSize = be32(0), width = be32(16), height = be32(20), byteOrder = be32(28), bpp = be32(44),
           bpl = be32(48), ncolors = be32(76);
  // Pixels start after the header and a colour map of 12 bytes per entry.
  size_t start = (size_t)headerSize + (size_t)ncolors * 12;
  // Rejects anything that is not 32 bits per pixel, has an implausible size, or would read past
  // the end of the file.
  if (bpp != 32 || width == 0 || height == 0 || width > 16384 || height > 16384 || bpl < 4 * width ||
      start + (size_t)bpl * height > d.size())
    return p;
  p.width = (int)width;
  p.height = (int)height;
  p.px.resize((size_t)width * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* q = &d[start + (size_t)y * bpl + 4 * x];
      // Byte order 0 takes the first three bytes least significant first, and the other order
      // takes the last three most significant first, so both give the same value.
      uint32_t v = byteOrder == 0 ? (uint32_t)q[0] | q[1] << 8 | q[2] << 16 : (uint32_t)q[3] | q[2] << 8 | q[1] << 16;
      p.px[(size_t)y * width + x] = v & 0xFFFFFF;
    }
  }
  return p;
}

// Polls every 50 ms and returns 0 on a match. On time-out it returns the last count, or -1 if the
// screen could not be read. It checks at least once, and last receives the final screen for
// keepPictures.
int XvfbSession::awaitRegion(const Area& region, const Picture& expected, int timeoutMs, const Area& skip,
                             Picture* last) const {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int differing = -1;
  Picture scr;
  for (;;) {
    scr = screen();
    differing = differingPixels(scr, region, expected, skip);
    if (differing == 0 || msLeft(end) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (last) *last = scr;
  return differing;
}

}  // namespace vktest
