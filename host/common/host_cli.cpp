/*
 * Shared command-line handling for the host programs: it prints help, usage errors and failures,
 * checks input files and output names before any work starts, and parses the window options. Each
 * failing check prints the program's name and its reason itself, so callers only pass on the
 * returned code or false. parseWindowOptions chains the rest: it returns help's or usageError's
 * code, kUsage or kFailed from the checks after the loop, or -1 when the caller should go on.
 */
#include "host_cli.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hostcli {

// Help goes to stdout and counts as success, unlike usage errors, which go to stderr.
int help(const Program& p) {
  std::fputs(p.usage, stdout);
  std::fflush(stdout);
  return kOk;
}

int usageError(const Program& p, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n%s", p.name, why.c_str(), p.usage);
  return kUsage;
}

bool isHelp(const char* arg) { return !std::strcmp(arg, "-h") || !std::strcmp(arg, "--help"); }

// A lone "-" is not an option, so it ends up as an unexpected argument. arg[1] is read only when
// arg[0] is a dash.
bool isOption(const char* arg) { return arg[0] == '-' && arg[1] != 0; }

int fail(const Program& p, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", p.name, why.c_str());
  return kFailed;
}

// The checks run in order: stat, directory, any other non-regular file such as a FIFO or device,
// then a real open to test permission. why is optional; refuse both prints the reason and stores
// it.
bool checkInputFile(const Program& p, const char* path, std::string* why) {
  auto refuse = [&](const std::string& reason) {
    fail(p, reason);
    if (why) *why = reason;
    return false;
  };
  struct stat st;
  if (::stat(path, &st) != 0) return refuse(std::string("cannot open ") + path + ": " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return refuse(std::string(path) + " is a directory, not a file");
  if (!S_ISREG(st.st_mode)) return refuse(std::string(path) + " is not a regular file");
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return refuse(std::string("cannot open ") + path + ": " + std::strerror(errno));
  std::fclose(f);
  return true;
}

// out is cleared first, so it never keeps bytes from an earlier file.
bool readFile(const Program& p, const char* path, std::vector<uint8_t>& out) {
  out.clear();
  if (!checkInputFile(p, path)) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    fail(p, std::string("cannot open ") + path + ": " + std::strerror(errno));
    return false;
  }
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  const bool bad = std::ferror(f) != 0;
  // errno is saved before fclose, which may change it.
  const int err = errno;
  std::fclose(f);
  if (bad) {
    fail(p, std::string("cannot read ") + path + ": " + std::strerror(err));
    return false;
  }
  return true;
}

// A path that does not exist yet passes; only an existing directory is refused. The extension
// match ignores case and needs at least one character before it, so "x.PNG" passes and ".png"
// alone fails.
bool checkOutputName(const Program& p, const char* path, const std::vector<const char*>& extensions) {
  if (!*path) {
    fail(p, "the output file name is empty");
    return false;
  }
  if (path[0] == '-') {
    fail(p, std::string("refusing to write a file named like an option: ") + path);
    return false;
  }
  struct stat st;
  if (::stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
    fail(p, std::string("cannot write ") + path + ": it is a directory");
    return false;
  }
  if (extensions.empty()) return true;
  std::string lower(path);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string list;
  for (const char* e : extensions) {
    const size_t n = std::strlen(e);
    if (lower.size() > n && lower.compare(lower.size() - n, n, e) == 0) return true;
    // This builds the list for the message, such as ".png" or ".a, .b".
    list += list.empty() ? e : std::string(", ") + e;
  }
  fail(p, std::string("the output ") + path + " must end in " + list);
  return false;
}

// It fails only when headless mode is running without a script. The message differs between a user
// who asked for --headless and a run that ended up headless because no display answered.
bool checkInteractiveDisplay(const Program& p, bool headlessRunning, bool headlessAsked, bool script) {
  if (script || !headlessRunning) return true;
  const std::string how = std::string(p.name) + " --script FILE [--snapshot OUT.png]";
  if (headlessAsked)
    fail(p, "--headless needs an input script, there is no one to give input: " + how);
  else
    fail(p, "no display to open a window on (DISPLAY and WAYLAND_DISPLAY unset, or the display does not answer); to run headless, give an "
            "input script: " + how);
  return false;
}

int parseWindowOptions(const Program& p, int argc, char** argv, bool allowSize, WindowOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (isHelp(argv[i])) return help(p);
    // --size takes a value only when allowSize is set; otherwise it falls through to "unknown
    // option".
    const bool takesValue = a == "--script" || a == "--snapshot" || (allowSize && a == "--size");
    if (takesValue && i + 1 >= argc) return usageError(p, a + " needs a value");
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--sdl") {
      o.sdl = true;
    } else if (a == "--script") {
      o.script = argv[++i];
    } else if (a == "--snapshot") {
      o.snapshot = argv[++i];
    } else if (takesValue) {  // --size
      const std::string v = argv[++i];
      long w = 0, h = 0;
      char tail = 0;
      // sscanf must fill exactly two fields: "640x480" gives 2, "640x480px" also fills tail and
      // gives 3 (refused), and "640" gives 1 (refused).
      if (std::sscanf(v.c_str(), "%ldx%ld%c", &w, &h, &tail) != 2 || w < 200 || h < 150 || w > 8192 || h > 8192)
        return usageError(p, "--size " + v + ": not WxH from 200x150 to 8192x8192");
      o.cx = w;
      o.cy = h;
    } else if (isOption(argv[i])) {
      return usageError(p, "unknown option " + a);
    } else {
      return usageError(p, "unexpected argument " + a + " (an input script is given with --script)");
    }
  }
  // These checks run after the loop so options may come in any order; a -1 result means the caller
  // goes on.
  if (o.headless && o.sdl) return usageError(p, "--headless and --sdl exclude each other");
  if (o.snapshot && !checkOutputName(p, o.snapshot, {".png"})) return kUsage;
  if (o.script && !checkInputFile(p, o.script)) return kFailed;
  return -1;
}

}  // namespace hostcli
