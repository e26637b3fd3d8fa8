// The controls demo on the SDL2 display under Xvfb: xdotool pops up the picture menu with a
// right click, opens its submenu by pointing at "Create element" and clicks "As Circle"; the
// demo reports the choice. Every wait is bounded; without Xvfb or xdotool the test is skipped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

#ifdef CTLDEMO_PROGRAM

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

// The environment with DISPLAY set to the display given (none: unset) and no SDL driver choice.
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

std::vector<char*> cstrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (std::string& s : v) out.push_back(&s[0]);
  out.push_back(nullptr);
  return out;
}

// A child program whose standard output is read line by line (standard error is dropped).
struct Child {
  pid_t pid = 0;
  int out = -1;
  std::string buffered;

  bool start(std::vector<std::string> argv, std::vector<std::string> env) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_adddup2(&fa, devnull, 2);
    auto av = cstrings(argv);
    auto ev = cstrings(env);
    int err = posix_spawn(&pid, av[0], &fa, nullptr, av.data(), ev.data());
    posix_spawn_file_actions_destroy(&fa);
    close(devnull);
    close(fds[1]);
    if (err != 0) {
      close(fds[0]);
      pid = 0;
      return false;
    }
    out = fds[0];
    return true;
  }
  ~Child() { stop(); }
  void stop() {
    if (out >= 0) close(out);
    out = -1;
    if (pid <= 0) return;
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
  // Waits (at most timeoutMs) for a line that starts with `prefix`; the line in *line.
  bool waitFor(const std::string& prefix, int timeoutMs, std::string* line = nullptr) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      size_t nl;
      while ((nl = buffered.find('\n')) != std::string::npos) {
        std::string l = buffered.substr(0, nl);
        buffered.erase(0, nl + 1);
        if (l.rfind(prefix, 0) == 0) {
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
  // Runs to the end (bounded) and gives the whole output.
  bool finish(int timeoutMs, std::string* all) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string got = buffered;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char buf[4096];
      ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    int status = 0;
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) != pid; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pid = 0;
    if (all) *all = got;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

bool xdo(const std::string& xdotool, const std::vector<std::string>& args, const std::vector<std::string>& env,
         std::string* output = nullptr) {
  std::vector<std::string> argv{xdotool};
  argv.insert(argv.end(), args.begin(), args.end());
  Child c;
  if (!c.start(argv, env)) return false;
  return c.finish(10000, output);
}

// "menu NAME item ID at X Y": the item's centre on the desktop (y up).
bool itemAt(const std::string& line, long* x, long* y) {
  size_t at = line.rfind(" at ");
  if (at == std::string::npos) return false;
  std::istringstream in(line.substr(at + 4));
  return static_cast<bool>(in >> *x >> *y);
}

TEST(CtlDemoDisplay, XdotoolChoosesAMenuItemUnderXvfb) {
  std::string xvfb = findProgram("Xvfb"), xdotool = findProgram("xdotool");
  if (xvfb.empty() || xdotool.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  // The server writes its display number once it takes connections.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Child server;
  {
    std::vector<std::string> argv{xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                                  "-nolisten", "tcp", "-noreset"};
    std::vector<std::string> env = environmentFor("");
    auto av = cstrings(argv);
    auto ev = cstrings(env);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    int devnull = open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_adddup2(&fa, devnull, 1);
    posix_spawn_file_actions_adddup2(&fa, devnull, 2);
    int err = posix_spawn(&server.pid, av[0], &fa, nullptr, av.data(), ev.data());
    posix_spawn_file_actions_destroy(&fa);
    close(devnull);
    close(fds[1]);
    if (err != 0) {
      close(fds[0]);
      GTEST_SKIP() << "Xvfb could not be started";
    }
  }
  std::string num;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    pollfd p{fds[0], POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char c;
    if (read(fds[0], &c, 1) <= 0 || c == '\n') break;
    num += c;
  }
  close(fds[0]);
  if (num.empty()) GTEST_SKIP() << "Xvfb did not report a display";
  std::vector<std::string> env = environmentFor(":" + num);

  Child app;
  ASSERT_TRUE(app.start({CTLDEMO_PROGRAM, "--sdl", "--size", "640x480"}, env));
  ASSERT_TRUE(app.waitFor("ready", 15000)) << "the demo did not come up";
  std::string out;
  ASSERT_TRUE(xdo(xdotool, {"search", "--name", "^ctldemo$"}, env, &out)) << "no window found";
  std::string wid = out.substr(0, out.find('\n'));
  ASSERT_TRUE(xdo(xdotool, {"getwindowgeometry", "--shell", wid}, env, &out));
  long wx = -1, wy = -1;
  std::istringstream geo(out);
  std::string kv;
  while (geo >> kv) {
    if (kv.rfind("X=", 0) == 0) wx = std::stol(kv.substr(2));
    if (kv.rfind("Y=", 0) == 0) wy = std::stol(kv.substr(2));
  }
  ASSERT_GE(wx, 0);
  ASSERT_GE(wy, 0);
  // Desktop points (y up) to screen points (y down).
  auto screen = [&](long x, long y) {
    return std::vector<std::string>{std::to_string(wx + x), std::to_string(wy + 479 - y)};
  };
  auto moveTo = [&](long x, long y) {
    std::vector<std::string> a{"mousemove", "--sync"};
    for (const std::string& s : screen(x, y)) a.push_back(s);
    return xdo(xdotool, a, env);
  };

  // Right click (X's button 3) in the frame: the menu comes up and says where its items are.
  ASSERT_TRUE(moveTo(300, 250));
  ASSERT_TRUE(xdo(xdotool, {"click", "3"}, env));
  std::string line;
  ASSERT_TRUE(app.waitFor("menu main item 216 ", 10000, &line)) << "the menu did not come up";
  long x = 0, y = 0;
  ASSERT_TRUE(itemAt(line, &x, &y)) << line;
  // Pointing at "Create element" opens the submenu.
  ASSERT_TRUE(moveTo(x, y));
  ASSERT_TRUE(app.waitFor("menu sub item 202 ", 10000, &line)) << "the submenu did not come up";
  ASSERT_TRUE(itemAt(line, &x, &y)) << line;
  ASSERT_TRUE(moveTo(x, y));
  ASSERT_TRUE(xdo(xdotool, {"click", "1"}, env));
  EXPECT_TRUE(app.waitFor("event 202 As Circle", 10000)) << "the choice did not arrive";
  app.stop();
  server.stop();
}

#endif

}  // namespace
