// Every program as a new user tries it: no arguments, --help, an unknown option, a missing file,
// a directory, an empty file and a file of noise. Each row names the exit code and a piece of
// the message expected; after every run nothing may have been written under a name that looks
// like an option, and the files given must be unchanged.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "vk_test.h"
#include "xvfb_session.h"

// Read by run() to build the child's environment from this process's own.
extern char** environ;

namespace {

struct Result {
  // Stays -1 when the pipes cannot be made, when the deadline kills the program, or when a signal
  // ends it; 127 means execve failed in the child.
  int code = -1;  // exit status; -1 when killed or not run
  std::string out, err;
};

// Runs argv with the environment minus the display variables, so that window programs meet
// no display; killed after timeoutMs.
Result run(const std::vector<std::string>& argv, int timeoutMs = 20000) {
  Result r;
  int outPipe[2], errPipe[2];
  // Fails before forking, so a Result with code -1 and empty output comes back and every row on it
  // fails on its code.
  if (pipe(outPipe) || pipe(errPipe)) return r;
  std::vector<std::string> env;
  // rfind(prefix, 0) gives 0 only when v starts with prefix, so a variable is kept only when all
  // three calls are nonzero, that is, when it starts with none of the prefixes.
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("DISPLAY=", 0) && v.rfind("WAYLAND_DISPLAY=", 0) && v.rfind("SDL_VIDEODRIVER=", 0)) env.push_back(v);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    // Standard input is /dev/null so a program that reads it gets end of file at once instead of
    // waiting until the deadline.
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    std::vector<char*> a, e;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    e.push_back(nullptr);
    // execve does no PATH search, so argv[0] must be a full path; that is why make_picture.py is
    // started through /usr/bin/env.
    execve(a[0], a.data(), e.data());
    _exit(127);
  }
  // The parent must drop its write ends, or read() would never return 0 and each pipe would stay
  // open until the deadline.
  close(outPipe[1]);
  close(errPipe[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  // Pipes not yet at end of file; the loop ends only when both the program's standard output and
  // its standard error are done, or at the deadline.
  int open = 2;
  bool killed = false;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Past the deadline the program is killed, and killed keeps r.code at -1 whatever waitpid then
    // reports.
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    // A timeout or an error from poll goes round again; the next pass works out the time left and
    // kills the program once none remains.
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is taken too, so a pipe whose writer has gone is read once more, gets 0 (or an
      // error) and is closed.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // Only pipes still open after a kill are closed here; those at end of file were closed in the
  // loop.
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  // Reaps the child; after SIGKILL this returns once the program has died.
  waitpid(pid, &status, 0);
  // A program ended by a signal leaves code at -1, as does one killed at the deadline.
  if (!killed && WIFEXITED(status)) r.code = WEXITSTATUS(status);
  return r;
}

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

enum Stream { Out, Err };

struct Row {
  // Each placeholder is swapped for its path by substitute() before the run; this means a row's
  // text reads the same on every machine.
  std::vector<std::string> args;  // {missing}, {dir}, {empty}, {noise}, {sample}, {bmp} stand for the fixtures
  int code;
  Stream stream;
  std::string message;  // a piece of what that stream must hold ({...} replaced as in args)
};

struct Program {
  const char* name;
  std::vector<std::string> command;  // the program, or the interpreter and the script
  std::vector<Row> rows;
};

// Rows every window program shares. The two rows without arguments both expect exit 1, because
// run() takes the display variables away; name only changes the usage line.
std::vector<Row> windowRows(const std::string& name) {
  return {
      {{}, 1, Err, "no display to open a window on"},
      {{}, 1, Err, "--script FILE"},
      {{"--headless"}, 1, Err, "--headless needs an input script"},
      {{"--help"}, 0, Out, "usage: " + name},
      {{"--bogus"}, 2, Err, "unknown option --bogus"},
      {{"{missing}"}, 2, Err, "unexpected argument {missing}"},
      {{"--script"}, 2, Err, "--script needs a value"},
      {{"--script", "{missing}"}, 1, Err, "cannot open {missing}: No such file or directory"},
      {{"--script", "{dir}"}, 1, Err, "{dir} is a directory"},
      {{"--script", "{noise}"}, 2, Err, "{noise}:1: "},
      {{"--script", "{empty}", "--snapshot", "--help"}, 2, Err, "named like an option: --help"},
      {{"--script", "{empty}", "--snapshot", "{dir}"}, 2, Err, "cannot write {dir}: it is a directory"},
      {{"--script", "{empty}", "--snapshot", "shot.png"}, 0, Out, ""},
  };
}

// A program is listed only when its path macro is defined at build time; make_picture.py is always
// listed, since it runs from the source tree.
std::vector<Program> programs() {
  std::vector<Program> all;
#ifdef VKDUMP_PROGRAM
  all.push_back({"vkdump",
                 {VKDUMP_PROGRAM},
                 {{{}, 2, Err, "no file given"},
                  {{"--help"}, 0, Out, "usage: vkdump"},
                  {{"--bogus"}, 2, Err, "unknown option --bogus"},
                  {{"{missing}"}, 1, Err, "vkdump: cannot open {missing}: No such file or directory"},
                  {{"{dir}"}, 1, Err, "{dir} is a directory"},
                  {{"{empty}"}, 1, Err, "{empty} is empty: not a stored-object file"},
                  {{"{noise}"}, 1, Err, "{noise}: not understood whole"},
                  {{"{sample}"}, 0, Out, "object class 4103 VK_SLIST::"},
                  {{"--", "{sample}"}, 0, Out, "object class 4103 VK_SLIST::"}}});
#endif
#ifdef VKRENDER_PROGRAM
  all.push_back({"vkrender",
                 {VKRENDER_PROGRAM},
                 {{{}, 2, Err, "a picture file and an output file are needed"},
                  {{"--help"}, 0, Out, "usage: vkrender"},
                  {{"--bogus"}, 2, Err, "unknown option --bogus"},
                  {{"{sample}", "-o.png"}, 2, Err, "unknown option -o.png"},
                  {{"{sample}", "out.png", "100"}, 2, Err, "both a width and a height"},
                  {{"{missing}", "out.png"}, 1, Err, "cannot open {missing}: No such file or directory"},
                  {{"{dir}", "out.png"}, 1, Err, "{dir} is a directory"},
                  {{"{empty}", "out.png"}, 1, Err, "not a picture file"},
                  {{"{noise}", "out.png"}, 1, Err, "not a picture file"},
                  {{"{sample}", "{dir}"}, 2, Err, "cannot write {dir}: it is a directory"},
                  {{"{sample}", "out.png", "40", "30"}, 0, Out, ""}}});
#endif
#ifdef VKRES_SHEET_PROGRAM
  all.push_back({"vkres_sheet",
                 {VKRES_SHEET_PROGRAM},
                 {{{}, 2, Err, "no output file given"},
                  {{"--help"}, 0, Out, "usage: vkres_sheet"},
                  {{"--bogus"}, 2, Err, "unknown option --bogus"},
                  {{"out.png", "--ids", "5-1"}, 2, Err, "--ids 5-1: the range selects nothing"},
                  {{"out.png", "--ids", "x-7"}, 2, Err, "--ids x-7: not FIRST-LAST"},
                  {{"out.png", "--ids", "60000-60001"}, 1, Err, "no resource has an id in 60000-60001"},
                  {{"out.png", "--scale", "0"}, 2, Err, "--scale 0: not a whole number"},
                  {{"out.png", "{missing}"}, 1, Err, "cannot open {missing}: No such file or directory"},
                  {{"out.png", "{dir}"}, 1, Err, "{dir} is a directory"},
                  {{"out.png", "{empty}"}, 1, Err, "{empty} is not a bitmap file"},
                  {{"out.png", "{noise}"}, 1, Err, "{noise} is not a bitmap file"},
                  {{"{noise}"}, 2, Err, "the output {noise} must end in .png"},
                  {{"{dir}"}, 2, Err, "cannot write {dir}: it is a directory"},
                  {{"out.png", "--ids", "0-0", "{bmp}"}, 0, Out, ""}}});
#endif
#ifdef PMDEMO_PROGRAM
  all.push_back({"pmdemo", {PMDEMO_PROGRAM}, windowRows("pmdemo")});
#endif
#ifdef CTLDEMO_PROGRAM
  all.push_back({"ctldemo", {CTLDEMO_PROGRAM}, windowRows("ctldemo")});
#endif
#ifdef VKWINDEMO_PROGRAM
  all.push_back({"vkwindemo", {VKWINDEMO_PROGRAM}, windowRows("vkwindemo")});
#endif
#ifdef MMENUDEMO_PROGRAM
  all.push_back({"mmenudemo", {MMENUDEMO_PROGRAM}, windowRows("mmenudemo")});
#endif
#ifdef VKDRAW_PROGRAM
  {
    // vkdraw takes a picture where the others take no argument, and saves with --save.
    std::vector<Row> rows;
    // The shared {missing} row expects "unexpected argument", but vkdraw takes a picture file
    // there, so that row is dropped and the rows below check the file instead.
    for (const Row& r : windowRows("vkdraw"))
      if (r.args != std::vector<std::string>{"{missing}"}) rows.push_back(r);
    const std::vector<Row> own = {
        {{"{missing}"}, 1, Err, "cannot open {missing}: No such file or directory"},
        {{"{dir}"}, 1, Err, "{dir} is a directory"},
        {{"{empty}"}, 1, Err, "not a picture file"},
        {{"{noise}"}, 1, Err, "not a picture file"},
        {{"{sample}"}, 1, Err, "no display to open a window on"},
        {{"{sample}", "{noise}"}, 2, Err, "unexpected argument {noise}"},
        {{"--save"}, 2, Err, "--save needs a value"},
        {{"--save", "--help"}, 2, Err, "named like an option: --help"},
        {{"--save", "{noise}"}, 2, Err, "must end in .vkp"},
        {{"--script", "{empty}", "--save", "out.vkp", "{sample}"}, 0, Out, ""},
    };
    // vkdraw's own rows run after the shared ones, in the order written.
    rows.insert(rows.end(), own.begin(), own.end());
    all.push_back({"vkdraw", {VKDRAW_PROGRAM}, rows});
  }
#endif
#ifdef VKVIEW_PROGRAM
  // The help viewer takes a help file.
  all.push_back({"vkview",
                 {VKVIEW_PROGRAM},
                 {{{}, 2, Err, "a help file is needed"},
                  {{"--help"}, 0, Out, "usage: vkview"},
                  {{"--bogus"}, 2, Err, "unknown option --bogus"},
                  {{"--log"}, 2, Err, "--log needs a value"},
                  {{"{missing}"}, 1, Err, "cannot open {missing}: No such file or directory"},
                  {{"{dir}"}, 1, Err, "{dir} is a directory"},
                  {{"{empty}"}, 1, Err, "{empty}"},
                  {{"{noise}"}, 1, Err, "{noise}: line "},
                  {{"{guide}"}, 1, Err, "no display to open a window on"},
                  {{"{guide}", "a topic", "{noise}"}, 2, Err, "unexpected argument {noise}"},
                  {{"--script", "{empty}", "--snapshot", "shot.png", "{guide}"}, 0, Out, "topic: Help index"}}});
#endif
  all.push_back({"make_picture.py",
                 {"/usr/bin/env", "python3", std::string(VK_SOURCE_DIR) + "/samples/make_picture.py"},
                 {{{}, 2, Err, "no output file given"},
                  {{"--help"}, 0, Out, "usage: make_picture.py"},
                  {{"--bogus"}, 2, Err, "unknown option --bogus"},
                  {{"--", "-x.vkp"}, 2, Err, "named like an option: -x.vkp"},
                  {{"{dir}"}, 2, Err, "must end in .vkp"},
                  {{"{noise}"}, 2, Err, "must end in .vkp"},
                  {{"{missing}/x.vkp"}, 1, Err, "cannot write {missing}/x.vkp: No such file or directory"},
                  {{"out.vkp"}, 0, Out, ""}}});
  return all;
}

// Each placeholder is replaced wherever it appears, searching again from the start after each
// replacement; for example "{missing}/x.vkp" with here "/tmp/d" becomes "/tmp/d/missing/x.vkp".
std::string substitute(std::string s, const std::vector<std::pair<std::string, std::string>>& names) {
  for (const auto& n : names)
    for (size_t at; (at = s.find(n.first)) != std::string::npos;) s.replace(at, n.first.size(), n.second);
  return s;
}

// A 16 by 16 red 24-bit bitmap file under a long name.
std::vector<uint8_t> redBitmap() {
  std::vector<uint8_t> b = vktest::hex(
      "42 4D 36 03 00 00 00 00 00 00 36 00 00 00 28 00 00 00 10 00 00 00 10 00 00 00 01 00 18 00"
      "00 00 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  // One three-byte pixel is appended for each of the 16 × 16 = 256 pixels.
  for (int i = 0; i < 256; ++i) b.insert(b.end(), {0x00, 0x00, 0xFF});
  return b;
}

TEST(Programs, AnswerEveryCommandLineClearly) {
  // The files are written under relative names and passed to the programs as here + "/name", so
  // both must name the same files.
  vktest::TempDir dir;
  const std::string here = dir.path();
  std::vector<uint8_t> noise(3000);
  uint32_t x = 12345;
  // The fixed seed makes the noise the same on every run; of each new state only bits 16 to 23
  // survive the shift and the cast to a byte.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
  vktest::writeFile("noise.bin", noise);
  vktest::writeFile("empty.bin", {});
  // ASSERT rather than EXPECT: every {dir} row would be meaningless without the folder.
  ASSERT_EQ(mkdir("folder", 0755), 0);
  // The long name is there for vkres_sheet's row that writes out.png with {bmp}, whose caption
  // wrapping ResourceSheetWrapsLongCaptions checks.
  vktest::writeFile("a_picture_with_a_name_too_long_for_one_line_of_its_cell.bmp", redBitmap());
  const std::vector<std::pair<std::string, std::string>> names = {
      {"{missing}", here + "/missing"},
      {"{dir}", here + "/folder"},
      {"{empty}", here + "/empty.bin"},
      {"{noise}", here + "/noise.bin"},
      {"{sample}", std::string(VK_SOURCE_DIR) + "/samples/house.vkp"},
      {"{bmp}", here + "/a_picture_with_a_name_too_long_for_one_line_of_its_cell.bmp"},
      {"{guide}", std::string(VK_BINARY_DIR) + "/vk_gres/files/velkora.inf"}};
  // Kept to compare with each out.vkp, which is expected to hold exactly the sample's bytes.
  const auto sample = vktest::readFile(std::string(VK_SOURCE_DIR) + "/samples/house.vkp");

  for (const Program& p : programs()) {
    for (const Row& row : p.rows) {
      std::vector<std::string> argv = p.command;
      std::string shown = p.name;
      for (const std::string& a : row.args) {
        // argv gets the real paths while shown keeps the placeholders, so failure messages read
        // the same on every machine.
        argv.push_back(substitute(a, names));
        shown += " " + a;
      }
      const Result r = run(argv);
      const std::string& stream = row.stream == Out ? r.out : r.err;
      const std::string message = substitute(row.message, names);
      EXPECT_EQ(r.code, row.code) << shown << "\nout: " << r.out << "\nerr: " << r.err;
      EXPECT_NE(stream.find(message), std::string::npos)
          << shown << ": expected on " << (row.stream == Out ? "standard output" : "standard error") << ": "
          << message << "\nout: " << r.out << "\nerr: " << r.err;
      // A refused command line may still print its usage, but only to standard error.
      if (row.code != 0) {
        EXPECT_EQ(r.out.find("usage:"), std::string::npos) << shown << ": usage belongs on standard error";
      }
      // A program that took one of these options as a file name would leave that file in the
      // working directory.
      for (const char* option : {"--help", "--bogus", "-o.png", "-x.vkp", "--script", "--snapshot"})
        EXPECT_FALSE(exists(option)) << shown << " wrote a file named " << option;
      EXPECT_EQ(vktest::readFile("noise.bin"), noise) << shown << " changed the file it was given";
      // The empty fixture must still exist and still be empty after every run.
      EXPECT_TRUE(exists("empty.bin") && vktest::readFile("empty.bin").empty()) << shown;
      EXPECT_FALSE(exists("missing")) << shown << " created the missing file";
      // What a successful run writes is whole; a failed run writes nothing.
      for (const char* out : {"out.png", "shot.png", "out.vkp"}) {
        if (!exists(out)) continue;
        EXPECT_EQ(row.code, 0) << shown << " failed but wrote " << out;
        if (std::string(out) == "out.vkp") {
          EXPECT_EQ(vktest::readFile(out), sample) << shown;
        } else {
          EXPECT_FALSE(vktest::readPng(out).empty()) << shown << ": " << out << " is no PNG";
        }
        // Removed so that the next row starts without it; otherwise a later failing row would be
        // blamed for a file an earlier row wrote.
        unlink(out);
      }
    }
  }
}

#ifdef VKRES_SHEET_PROGRAM
// A caption longer than its cell is wrapped onto more lines inside the cell, not cut or run
// into the next cell.
TEST(Programs, ResourceSheetWrapsLongCaptions) {
  vktest::TempDir dir;
  const std::string bmp = "a_picture_with_a_name_too_long_for_one_line_of_its_cell.bmp";
  vktest::writeFile(bmp, redBitmap());
  const Result r = run({VKRES_SHEET_PROGRAM, "sheet.png", "--ids", "0-0", bmp});
  ASSERT_EQ(r.code, 0) << r.err;
  const vktest::Picture sheet = vktest::readPng("sheet.png");
  ASSERT_FALSE(sheet.empty());
  // The cell starts at (10, 34), is 118 wide, the picture 48 high magnified; captions follow.
  auto inkIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < sheet.height; ++y)
      for (int x = x0; x < x1 && x < sheet.width; ++x) n += (sheet.at(x, y) & 0xFF) < 0x80;
    return n;
  };
  // 34 + 48 = 82: the first row below the magnified picture.
  const int captionTop = 34 + 48;
  // From x = 129, just right of the cell's right edge, to the sheet's edge, no row at or below 82
  // may hold ink.
  EXPECT_EQ(inkIn(10 + 118 + 1, captionTop, sheet.width, sheet.height), 0) << "the caption runs out of its cell";
  // The name needs at least three lines, the subject ("file") one more below them.
  for (int line = 0; line < 4; ++line)
    EXPECT_GT(inkIn(10, captionTop + 2 + 12 * line, 10 + 118, captionTop + 12 * (line + 1) + 2), 0) << "line " << line;
}
#endif

#ifdef CTLDEMO_PROGRAM
// Runs a program with its standard output on a pseudo-terminal; what the terminal received.
std::string runOnTerminal(const std::vector<std::string>& argv) {
  int master = -1, slave = -1;
  // The returned text holds neither expected line, so the test fails and prints it.
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "(no pseudo-terminal)";
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    // Only standard output goes to the terminal; standard error and the environment are the test's
    // own.
    dup2(slave, 1);
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execv(a[0], a.data());
    _exit(127);
  }
  close(slave);
  std::string got;
  char buf[4096];
  for (;;) {
    pollfd f{master, POLLIN, 0};
    // Twenty seconds with nothing to read ends the capture, so a program that hangs cannot stall
    // the test for ever.
    if (poll(&f, 1, 20000) <= 0) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the program has ended
    got.append(buf, static_cast<size_t>(n));
  }
  close(master);
  // Reaps the child; its status is not looked at, since the test checks only what reached the
  // terminal.
  waitpid(pid, nullptr, 0);
  return got;
}

// Text the user typed is kept as code page 866; ctldemo prints it as UTF-8 to a terminal and
// as the bytes themselves to a pipe, the way the framework's own messages are printed.
TEST(Programs, TerminalGetsCyrillicAsUtf8) {
  vktest::TempDir dir;
  const std::string script =
      "wait 50\n"
      "click 1 80 40\n"     // "Dialog..."
      "click 1 280 347\n"   // the name field
      "char \xD0\x96\xD1\x83\xD0\xBA\n"  // "Жук"
      "key enter\n";
  vktest::writeFile("typed.pms", std::vector<uint8_t>(script.begin(), script.end()));
  const std::string terminal = runOnTerminal({CTLDEMO_PROGRAM, "--script", "typed.pms"});
  // On a terminal the typed name must come back as the UTF-8 bytes the script typed.
  EXPECT_NE(terminal.find("dialog: name=Elm_1\xD0\x96\xD1\x83\xD0\xBA "), std::string::npos) << terminal;
  const Result piped = run({CTLDEMO_PROGRAM, "--script", "typed.pms"});
  EXPECT_EQ(piped.code, 0) << piped.err;
  // Through a pipe the same name must come out as its code page 866 bytes.
  EXPECT_NE(piped.out.find("dialog: name=Elm_1\x86\xE3\xAA "), std::string::npos) << piped.out;
}
#endif

#ifdef VKVIEW_PROGRAM
// The help viewer opens at the topic it is given (any case), follows links from the keyboard
// and goes back; an unknown topic opens the first one with a word why; a file whose link leads
// nowhere is refused with its line.
TEST(Programs, HelpViewerOpensAtItsTopicAndFollowsLinks) {
  vktest::TempDir dir;
  const std::string guide = std::string(VK_BINARY_DIR) + "/vk_gres/files/velkora.inf";
  // Tab then Enter follows the topic's link, Backspace goes back, and Tab twice then Enter follows
  // it again; the snapshot is taken at the index.
  const std::string script = "key tab\nkey enter\nsnapshot index.png\nkey backspace\nkey tab\nkey tab\nkey enter\n";
  vktest::writeFile("walk.pms", std::vector<uint8_t>(script.begin(), script.end()));
  // The topic is given in a case other than the file's, which is what the opening line of the log
  // then shows.
  Result r = run({VKVIEW_PROGRAM, "--script", "walk.pms", "--log", "log.txt", guide, "VELKORA project"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The product topic has one link, to the index; Tab twice comes round to it again.
  const std::string walk = "topic: velkora project\ntopic: Help index\ntopic: velkora project\ntopic: Help index\n";
  const std::vector<uint8_t> log = vktest::readFile("log.txt");
  EXPECT_EQ(std::string(log.begin(), log.end()), walk);
  EXPECT_NE(r.out.find("topic: Help index"), std::string::npos) << r.out;
  EXPECT_FALSE(vktest::readPng("index.png").empty());

  // An unknown topic is not refused: exit 0, a warning on standard error and the first topic
  // shown.
  r = run({VKVIEW_PROGRAM, "--headless", "--snapshot", "first.png", guide, "no such topic"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("has no topic \"no such topic\"; showing the first one"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("topic: Help index"), std::string::npos) << r.out;
  EXPECT_FALSE(vktest::readPng("first.png").empty());

  const std::string broken = "@title t\n= One\nSee [[three]].\n= Three\nNo end [[One\n";
  vktest::writeFile("broken.inf", std::vector<uint8_t>(broken.begin(), broken.end()));
  r = run({VKVIEW_PROGRAM, "--headless", "--snapshot", "b.png", "broken.inf"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 5: a link without its closing ]]"), std::string::npos) << r.err;
  // The name before the bar is the target, so the error names "Two", not the text shown for the
  // link.
  const std::string dangling = "= One\nSee [[Two|the second]].\n";
  vktest::writeFile("dangling.inf", std::vector<uint8_t>(dangling.begin(), dangling.end()));
  r = run({VKVIEW_PROGRAM, "--headless", "--snapshot", "b.png", "dangling.inf"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 2: a link to \"Two\", which is no topic of the file"), std::string::npos) << r.err;
  // Neither refused file may leave the snapshot behind.
  EXPECT_FALSE(exists("b.png"));
}
#endif

}  // namespace
