// The programs' common command-line behaviour, so that every program answers a user alike:
// --help prints the usage to standard output and exits 0; an unknown option or a missing
// argument is a usage error (exit 2) that names what was wrong; a file the program cannot use
// is reported with its reason on standard error (exit 1). Nothing here throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostcli {

enum : int { kOk = 0, kFailed = 1, kUsage = 2 };

// The program's name and its usage text (the "usage: ..." lines and what follows them).
struct Program {
  const char* name;
  const char* usage;
};

// Usage on standard output; answers kOk.
int help(const Program& p);
// "NAME: WHY" and the usage on standard error; answers kUsage.
int usageError(const Program& p, const std::string& why);
// True for "-h" and "--help".
bool isHelp(const char* arg);
// True for what looks like an option ("-x", "--x"), but not for "-" alone.
bool isOption(const char* arg);

// Reports "NAME: WHY" on standard error; answers kFailed.
int fail(const Program& p, const std::string& why);

// Checks that path names a readable regular file; otherwise reports why not (missing, a
// directory, unreadable), also into *why when given, and answers false.
bool checkInputFile(const Program& p, const char* path, std::string* why = nullptr);
// Reads a whole regular file; reports and answers false on any failure.
bool readFile(const Program& p, const char* path, std::vector<uint8_t>& out);

// A name the program may create or overwrite: not empty, not named like an option, not a
// directory, and ending in one of the extensions (".png", ...; case ignored) when any are
// given. Reports and answers false otherwise.
bool checkOutputName(const Program& p, const char* path, const std::vector<const char*>& extensions);

// A window program without a script needs a person at a display. When the headless display
// runs (asked for, or no display could be reached) it says so and how to run headless, and
// answers false.
bool checkInteractiveDisplay(const Program& p, bool headlessRunning, bool headlessAsked, bool script);

// The options every window program takes:
//   [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot OUT.png]
struct WindowOptions {
  bool headless = false;
  bool sdl = false;
  const char* script = nullptr;
  const char* snapshot = nullptr;
  long cx = 0, cy = 0;  // 0 while --size is not given
};
// Answers -1 when the options are complete and usable, else the exit code to end with (help,
// a usage error, a script file that cannot be read). --size is taken when allowSize is set.
int parseWindowOptions(const Program& p, int argc, char** argv, bool allowSize, WindowOptions& o);

}  // namespace hostcli
