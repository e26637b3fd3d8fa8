// Input scripts: a whole script is checked first, then the message loop takes one line at a
// time whenever the input of the line before has been turned into messages. Lines that
// need the system idle (idle, snapshot, the end) wait until nothing is pending.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../ctl/impl/ctl_impl.h"
#include "impl/pm_winimpl.h"

namespace pmwin {

// One parsed script line. Only an Input step fills inputs, and only a Wait step uses ms. A Text
// step keeps its point in the area's xLeft and yBottom. The line number is the one in the script
// text, counting blank and comment lines, and is used in error messages.
struct ScriptStep {
  enum Kind { Input, Wait, Idle, Snapshot, Choose, Locate, Text, Quit } kind = Input;
  std::vector<PMINPUT> inputs;
  ULONG ms = 0;
  std::string path;  // snapshot file; for choose, the item text (code page 866)
  bool hasArea = false;
  RECTL area{0, 0, 0, 0};
  int line = 0;
};

// A script being run. next is the index of the first step not yet done. resumeAt holds back both
// scriptFeed and scriptIdleAction until that time. scriptIdleAction sets finished once every step
// has run and then posts WM_QUIT if quitAtEnd is set.
struct Script {
  std::string name;
  std::vector<ScriptStep> steps;
  size_t next = 0;
  uint64_t resumeAt = 0;
  bool quitAtEnd = false;
  bool finished = false;
  std::string runErrors;  // lines that failed while running
};

namespace {

struct KeyName {
  const char* name;
  USHORT vk;
  ULONG ch;
};

// Named keys with their virtual key and the character they also type; a ch of 0 means the key
// types nothing.
const KeyName kKeys[] = {
    {"left", VK_LEFT, 0},       {"right", VK_RIGHT, 0},       {"up", VK_UP, 0},
    {"down", VK_DOWN, 0},       {"home", VK_HOME, 0},         {"end", VK_END, 0},
    {"pageup", VK_PAGEUP, 0},   {"pagedown", VK_PAGEDOWN, 0}, {"insert", VK_INSERT, 0},
    {"delete", VK_DELETE, 0},   {"enter", VK_NEWLINE, '\r'},  {"tab", VK_TAB, '\t'},
    {"backspace", VK_BACKSPACE, 8}, {"esc", VK_ESC, 27},      {"space", VK_SPACE, ' '},
    {"shift", VK_SHIFT, 0},     {"ctrl", VK_CTRL, 0},         {"alt", VK_ALT, 0},
};

// One UTF-8 code point from s at *i; false when the bytes are not UTF-8.
bool nextCodePoint(const std::string& s, size_t* i, ULONG* cp) {
  // A lead byte below 0x80 stands alone. The bits 110, 1110 and 11110 announce one to three
  // continuation bytes, each adding six bits. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  unsigned char c = static_cast<unsigned char>(s[*i]);
  int extra;
  ULONG v;
  if (c < 0x80) { v = c; extra = 0; }
  else if ((c & 0xE0) == 0xC0) { v = c & 0x1F; extra = 1; }
  else if ((c & 0xF0) == 0xE0) { v = c & 0x0F; extra = 2; }
  else if ((c & 0xF8) == 0xF0) { v = c & 0x07; extra = 3; }
  else return false;
  // The last continuation byte is at *i + extra, so it must lie inside the string. For example, at
  // *i = 1 in a two-byte string with extra = 1, 2 >= 2 rejects.
  if (*i + static_cast<size_t>(extra) >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    unsigned char n = static_cast<unsigned char>(s[*i + static_cast<size_t>(k)]);
    if ((n & 0xC0) != 0x80) return false;
    v = (v << 6) | (n & 0x3F);
  }
  *i += static_cast<size_t>(extra) + 1;
  *cp = v;
  return true;
}

// Accepts only a whole decimal token that fits 32 bits: "12x", "" and "5000000000" all give false
// and leave *out alone.
bool parseLong(const std::string& t, LONG* out) {
  if (t.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = strtol(t.c_str(), &end, 10);
  if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<LONG>(v);
  return true;
}

// The text of `"text"` (\" a quote, \\ a backslash) in code page 866; false with the reason.
bool quotedText(const std::string& arg, std::string* out, std::string* err) {
  if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"') {
    *err = "choose needs the item's text in double quotes";
    return false;
  }
  // First pass: strip the enclosing quotes and undo escapes. The check i + 2 < size keeps the
  // closing quote from being escaped: in "a\" the backslash stays literal.
  std::string utf8;
  for (size_t i = 1; i + 1 < arg.size(); ++i) {
    char c = arg[i];
    if (c == '\\' && i + 2 < arg.size() && (arg[i + 1] == '"' || arg[i + 1] == '\\')) {
      c = arg[++i];
    } else if (c == '"') {
      *err = "choose takes one quoted text (write \\\" for a quote inside it)";
      return false;
    }
    utf8 += c;
  }
  if (utf8.empty()) {
    *err = "choose needs the item's text in double quotes";
    return false;
  }
  out->clear();
  // Second pass: map each code point to one code page 866 byte. A result of 0 or less rejects, so
  // text with no mapping, or a NUL, fails.
  for (size_t i = 0; i < utf8.size();) {
    ULONG cp;
    int b = -1;
    if (nextCodePoint(utf8, &i, &cp)) b = pmctl::cp866Of(cp);
    if (b <= 0) {
      *err = "choose text is not UTF-8 of characters of code page 866";
      return false;
    }
    *out += static_cast<char>(b);
  }
  return true;
}

bool looksNumeric(const std::string& t) {
  // Decides whether the token after a button or wheel count is an X coordinate or a modifier; a
  // lone "-" is not numeric.
  return !t.empty() && (isdigit(static_cast<unsigned char>(t[0])) || (t[0] == '-' && t.size() > 1));
}

class Parser {
 public:
  Parser(const std::string& name, std::string* errors) : name_(name), errors_(errors) {}

  // Every line is parsed even after an error, so errors gets one "name:line: reason" entry per bad
  // line. The result is false if any line failed, and steps then still holds the good lines.
  bool parse(const std::string& text, std::vector<ScriptStep>* steps) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    bool ok = true;
    while (std::getline(in, line)) {
      ++n;
      // Drops the carriage return of CRLF line ends before splitting.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ScriptStep step;
      step.line = n;
      std::string err;
      bool skip = false;
      if (!parseLine(line, &step, &err, &skip)) {
        ok = false;
        if (errors_) *errors_ += name_ + ":" + std::to_string(n) + ": " + err + "\n";
        continue;
      }
      if (!skip) steps->push_back(std::move(step));
    }
    return ok;
  }

 private:
  static std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
  }

  // Each token may join modifiers with '+'. For example, "ctrl+shift" pushes VK_CTRL, then
  // VK_SHIFT. A trailing or doubled '+' yields an empty name, which is rejected.
  static bool modifiers(const std::vector<std::string>& toks, size_t from, std::vector<USHORT>* mods, std::string* err) {
    for (size_t i = from; i < toks.size(); ++i) {
      std::string t = toks[i];
      size_t start = 0;
      while (start <= t.size()) {
        size_t plus = t.find('+', start);
        std::string m = t.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        USHORT vk = m == "shift" ? VK_SHIFT : m == "ctrl" ? VK_CTRL : m == "alt" ? VK_ALT : 0;
        if (!vk) {
          *err = "unknown modifier '" + m + "' (shift, ctrl or alt)";
          return false;
        }
        mods->push_back(vk);
        if (plus == std::string::npos) break;
        start = plus + 1;
      }
    }
    return true;
  }

  // Named keys are matched first, case sensitive. Then "f1" to "f12" (F also upper case). Last
  // comes any single basic-plane character. So "f" alone is the character f, and "f13" is an
  // unknown key.
  static bool keyByName(const std::string& t, PMINPUT* in, std::string* err) {
    for (const KeyName& k : kKeys) {
      if (t == k.name) {
        in->vk = k.vk;
        in->ch = k.ch;
        return true;
      }
    }
    if (t.size() >= 2 && (t[0] == 'f' || t[0] == 'F')) {
      LONG n;
      if (parseLong(t.substr(1), &n) && n >= 1 && n <= 12) {
        in->vk = static_cast<USHORT>(VK_F1 + n - 1);
        return true;
      }
    }
    size_t i = 0;
    ULONG cp;
    if (!t.empty() && nextCodePoint(t, &i, &cp) && i == t.size() && cp <= 0xFFFF) {
      in->ch = cp;
      return true;
    }
    *err = "unknown key '" + t + "'";
    return false;
  }

  // Modifiers go down in the written order and come up in reverse. For "key a ctrl+shift" the
  // order is ctrl down, shift down, a down, a up, shift up, ctrl up.
  static void around(ScriptStep* step, const std::vector<USHORT>& mods, const std::vector<PMINPUT>& core) {
    for (USHORT vk : mods) step->inputs.push_back(PMINPUT{PMIN_KEYDOWN, 0, 0, 0, vk, 0, 0});
    for (const PMINPUT& in : core) step->inputs.push_back(in);
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) step->inputs.push_back(PMINPUT{PMIN_KEYUP, 0, 0, 0, *it, 0, 0});
  }

  bool parseLine(const std::string& line, ScriptStep* step, std::string* err, bool* skip) {
    std::vector<std::string> t = split(line);
    // split yields no empty tokens, so t[0][0] is always readable here.
    if (t.empty() || t[0][0] == '#') {
      *skip = true;
      return true;
    }
    const std::string& cmd = t[0];
    if (cmd == "move") {
      LONG x, y;
      if (t.size() != 3 || !parseLong(t[1], &x) || !parseLong(t[2], &y)) {
        *err = "move needs X Y";
        return false;
      }
      step->inputs.push_back(PMINPUT{PMIN_MOVE, x, y, 0, 0, 0, 0});
      return true;
    }
    if (cmd == "press" || cmd == "release" || cmd == "click" || cmd == "dblclick") {
      if (t.size() < 2) {
        *err = cmd + " needs a button (1, 2, 3, left, right or middle)";
        return false;
      }
      ULONG b = t[1] == "1" || t[1] == "left" ? 1 : t[1] == "2" || t[1] == "right" ? 2
                : t[1] == "3" || t[1] == "middle" ? 3 : 0;
      if (!b) {
        *err = "unknown button '" + t[1] + "'";
        return false;
      }
      // The position is optional, and any tokens after it are modifiers. Putting the move inside
      // core means the modifiers are already down when the pointer moves.
      size_t next = 2;
      std::vector<PMINPUT> core;
      bool hasPos = false;
      LONG x = 0, y = 0;
      if (t.size() > 2 && looksNumeric(t[2])) {
        if (t.size() < 4 || !parseLong(t[2], &x) || !parseLong(t[3], &y)) {
          *err = cmd + " needs both X and Y";
          return false;
        }
        hasPos = true;
        next = 4;
      }
      std::vector<USHORT> mods;
      if (!modifiers(t, next, &mods, err)) return false;
      if (hasPos) core.push_back(PMINPUT{PMIN_MOVE, x, y, 0, 0, 0, 0});
      // Button events happen wherever the pointer is by then.
      PMINPUT down{PMIN_BUTTONDOWN, PMIN_ATPOINTER, 0, b, 0, 0, 0};
      PMINPUT up{PMIN_BUTTONUP, PMIN_ATPOINTER, 0, b, 0, 0, 0};
      if (cmd == "press") core.push_back(down);
      if (cmd == "release") core.push_back(up);
      // dblclick is two down-up pairs in one step; the timing between them is whatever the message
      // loop gives.
      int clicks = cmd == "click" ? 1 : cmd == "dblclick" ? 2 : 0;
      for (int i = 0; i < clicks; ++i) {
        core.push_back(down);
        core.push_back(up);
      }
      around(step, mods, core);
      return true;
    }
    if (cmd == "wheel") {
      LONG n, x = 0, y = 0;
      // A step turns n notches into one wheel input of n * WHEEL_DELTA. For example, 3 gives 3 *
      // WHEEL_DELTA, at the pointer unless a position is given.
      if (t.size() < 2 || !parseLong(t[1], &n) || n == 0 || n < -200 || n > 200) {
        *err = "wheel needs the notches turned (-200 to 200, not 0; positive is up)";
        return false;
      }
      size_t next = 2;
      bool hasPos = false;
      if (t.size() > 2 && looksNumeric(t[2])) {
        if (t.size() < 4 || !parseLong(t[2], &x) || !parseLong(t[3], &y)) {
          *err = "wheel needs both X and Y";
          return false;
        }
        hasPos = true;
        next = 4;
      }
      std::vector<USHORT> mods;
      if (!modifiers(t, next, &mods, err)) return false;
      std::vector<PMINPUT> core;
      if (hasPos) core.push_back(PMINPUT{PMIN_MOVE, x, y, 0, 0, 0, 0});
      PMINPUT w{PMIN_WHEEL, PMIN_ATPOINTER, 0, 0, 0, 0, 0};
      w.delta = n * WHEEL_DELTA;
      core.push_back(w);
      around(step, mods, core);
      return true;
    }
    if (cmd == "key" || cmd == "keydown" || cmd == "keyup") {
      if (t.size() < 2) {
        *err = cmd + " needs a key name";
        return false;
      }
      PMINPUT k{PMIN_KEYDOWN, 0, 0, 0, 0, 0, 0};
      if (!keyByName(t[1], &k, err)) return false;
      std::vector<USHORT> mods;
      // Only "key" takes modifiers; keydown and keyup reject any token after the key.
      if (cmd != "key" && t.size() > 2) {
        *err = cmd + " takes one key";
        return false;
      }
      if (!modifiers(t, 2, &mods, err)) return false;
      PMINPUT up = k;
      up.kind = PMIN_KEYUP;
      std::vector<PMINPUT> core;
      // "key" gives a press and a release, while keydown and keyup give one of them.
      if (cmd != "keyup") core.push_back(k);
      if (cmd != "keydown") core.push_back(up);
      around(step, mods, core);
      return true;
    }
    if (cmd == "char") {
      // The text comes from the raw line so its inner spaces survive splitting. Only one space or
      // tab after "char" is dropped, so "char  a" types a space and then a.
      size_t pos = line.find("char");
      std::string text = line.substr(pos + 4);
      if (!text.empty() && (text[0] == ' ' || text[0] == '\t')) text.erase(0, 1);
      if (text.empty()) {
        *err = "char needs text";
        return false;
      }
      for (size_t i = 0; i < text.size();) {
        ULONG cp;
        // Each code point becomes its own PMIN_CHAR input. A 0 or anything beyond 0xFFFF rejects
        // the whole line.
        if (!nextCodePoint(text, &i, &cp) || cp > 0xFFFF || cp == 0) {
          *err = "char text is not UTF-8 of the basic plane";
          return false;
        }
        step->inputs.push_back(PMINPUT{PMIN_CHAR, 0, 0, 0, 0, 0, cp});
      }
      return true;
    }
    if (cmd == "wait") {
      LONG ms;
      if (t.size() != 2 || !parseLong(t[1], &ms) || ms < 0) {
        *err = "wait needs milliseconds (0 or more)";
        return false;
      }
      step->kind = ScriptStep::Wait;
      step->ms = static_cast<ULONG>(ms);
      return true;
    }
    if (cmd == "idle") {
      if (t.size() != 1) {
        *err = "idle takes nothing";
        return false;
      }
      step->kind = ScriptStep::Idle;
      return true;
    }
    if (cmd == "snapshot") {
      if (t.size() != 2 && t.size() != 6) {
        *err = "snapshot needs FILE and optionally X Y CX CY";
        return false;
      }
      step->kind = ScriptStep::Snapshot;
      step->path = t[1];
      if (t.size() == 6) {
        LONG v[4];
        for (int i = 0; i < 4; ++i) {
          if (!parseLong(t[static_cast<size_t>(2 + i)], &v[i])) {
            *err = "snapshot area needs four numbers";
            return false;
          }
        }
        if (v[2] <= 0 || v[3] <= 0) {
          *err = "snapshot area needs a positive size";
          return false;
        }
        step->hasArea = true;
        // The four numbers are X Y CX CY in script coordinates; the script origin is added only
        // when the snapshot runs.
        step->area = makeRect(v[0], v[1], v[2], v[3]);
      }
      return true;
    }
    if (cmd == "choose" || cmd == "locate") {
      // The quoted text is taken from the raw line and trimmed, so it may contain spaces; choose
      // and locate both keep it in path.
      std::string arg = line.substr(line.find(cmd) + cmd.size());
      size_t a = arg.find_first_not_of(" \t"), b = arg.find_last_not_of(" \t");
      arg = a == std::string::npos ? std::string() : arg.substr(a, b - a + 1);
      if (!quotedText(arg, &step->path, err)) return false;
      step->kind = cmd == "choose" ? ScriptStep::Choose : ScriptStep::Locate;
      return true;
    }
    if (cmd == "text") {
      LONG x, y;
      if (t.size() != 3 || !parseLong(t[1], &x) || !parseLong(t[2], &y)) {
        *err = "text needs X Y";
        return false;
      }
      step->area = RECTL{x, y, x, y};
      step->kind = ScriptStep::Text;
      return true;
    }
    if (cmd == "quit") {
      if (t.size() != 1) {
        *err = "quit takes nothing";
        return false;
      }
      step->kind = ScriptStep::Quit;
      return true;
    }
    *err = "unknown command '" + cmd + "'";
    return false;
  }

  std::string name_;
  std::string* errors_;
};

}  // namespace

// Called by getMessage when no message is posted. It returns true after queuing one Input step's
// raw events, all stamped with the current time, or after posting WM_QUIT. A zero-length wait is
// passed over at once. A longer wait sets resumeAt and returns false, and scriptDeadline then lets
// waitForWork sleep until that time.
bool scriptFeed() {
  System& s = sys();
  Script* sc = s.script.get();
  if (!sc || sc->finished) return false;
  if (sc->resumeAt > now()) return false;
  while (sc->next < sc->steps.size()) {
    ScriptStep& st = sc->steps[sc->next];
    switch (st.kind) {
      case ScriptStep::Input:
        ++sc->next;
        for (PMINPUT in : st.inputs) {
          // Pointer positions are the script's, from its origin.
          if ((in.kind == PMIN_MOVE || in.kind == PMIN_BUTTONDOWN || in.kind == PMIN_BUTTONUP ||
               in.kind == PMIN_WHEEL) && in.x != PMIN_ATPOINTER) {
            // Only explicit positions move with the origin; events marked PMIN_ATPOINTER go
            // wherever the pointer already is.
            in.x += s.scriptOrigin.x;
            in.y += s.scriptOrigin.y;
          }
          s.input.push_back(RawInput{in, now()});
        }
        return true;
      case ScriptStep::Wait:
        ++sc->next;
        sc->resumeAt = now() + st.ms;
        if (st.ms > 0) return false;
        continue;
      case ScriptStep::Quit:
        ++sc->next;
        WinPostMsg(0, WM_QUIT, MPVOID, MPVOID);
        return true;
      case ScriptStep::Idle:
      case ScriptStep::Snapshot:
      case ScriptStep::Choose:
      case ScriptStep::Locate:
      case ScriptStep::Text:
        return false;  // waits for scriptIdleAction
    }
  }
  return false;
}

namespace {

// A line that failed while running: reported at once and kept for pmInputScriptErrors.
void runError(Script* sc, const ScriptStep& st, const std::string& what) {
  // Goes to stderr at once and is also kept for pmInputScriptErrors.
  std::string line = sc->name + ":" + std::to_string(st.line) + ": " + what + "\n";
  fputs(line.c_str(), stderr);
  sc->runErrors += line;
}

}  // namespace

// getMessage calls this only when nothing is posted or queued and no paint or timer is due. Each
// call does at most one step and returns true, so the loop checks for new messages before the next
// step. At the end of the steps it marks the script finished and, if asked, posts WM_QUIT.
bool scriptIdleAction() {
  System& s = sys();
  Script* sc = s.script.get();
  if (!sc || sc->finished || sc->resumeAt > now()) return false;
  if (sc->next >= sc->steps.size()) {
    sc->finished = true;
    if (sc->quitAtEnd) WinPostMsg(0, WM_QUIT, MPVOID, MPVOID);
    return true;
  }
  ScriptStep& st = sc->steps[sc->next];
  if (st.kind == ScriptStep::Idle) {
    ++sc->next;
    return true;
  }
  if (st.kind == ScriptStep::Snapshot) {
    ++sc->next;
    // The snapshot area is moved from script to desktop coordinates; with no area, null is passed.
    RECTL area = st.area;
    area.xLeft += s.scriptOrigin.x;
    area.xRight += s.scriptOrigin.x;
    area.yBottom += s.scriptOrigin.y;
    area.yTop += s.scriptOrigin.y;
    if (!pmWriteSnapshot(st.path.c_str(), st.hasArea ? &area : nullptr)) {
      runError(sc, st, "snapshot " + st.path + " could not be written");
    }
    return true;
  }
  if (st.kind == ScriptStep::Choose) {
    ++sc->next;
    // The menu must be open by now: the lines before it have been handled.
    switch (pmChooseMenuItem(st.path.c_str())) {
      // A failed choose is reported but does not stop the script; the next step runs as usual.
      case PMCHOOSE_DONE: break;
      case PMCHOOSE_NOMENU: runError(sc, st, "choose \"" + st.path + "\": no menu is open"); break;
      case PMCHOOSE_DISABLED: runError(sc, st, "choose \"" + st.path + "\": the item cannot be chosen"); break;
      default: runError(sc, st, "choose \"" + st.path + "\": the open menu has no such item"); break;
    }
    return true;
  }
  if (st.kind == ScriptStep::Locate) {
    ++sc->next;
    POINTL at;
    if (pmQueryMenuItemCenter(st.path.c_str(), &at)) {
      // The center is printed relative to the script origin, so a test can feed it straight back
      // into move or click lines.
      std::printf("menu item \"%s\" at %ld %ld\n", st.path.c_str(), static_cast<long>(at.x - s.scriptOrigin.x),
                  static_cast<long>(at.y - s.scriptOrigin.y));
      std::fflush(stdout);
    } else {
      runError(sc, st, "locate \"" + st.path + "\": the open menu has no such item");
    }
    return true;
  }
  if (st.kind == ScriptStep::Text) {
    ++sc->next;
    // The window under the point is looked up in desktop coordinates, but the point is printed as
    // written in the script.
    POINTL at{st.area.xLeft + s.scriptOrigin.x, st.area.yBottom + s.scriptOrigin.y};
    HWND h = WinWindowFromPoint(HWND_DESKTOP, &at, TRUE);
    if (h && h != HWND_DESKTOP) {
      const LONG n = WinQueryWindowTextLength(h);
      std::string text(static_cast<size_t>(n) + 1, '\0');
      // The buffer has room for the terminator and is then cut to the length WinQueryWindowText
      // reports.
      text.resize(static_cast<size_t>(WinQueryWindowText(h, n + 1, &text[0])));
      std::printf("text at %ld %ld \"%s\"\n", static_cast<long>(st.area.xLeft), static_cast<long>(st.area.yBottom),
                  text.c_str());
      std::fflush(stdout);
    } else {
      runError(sc, st, "text: no window at " + std::to_string(st.area.xLeft) + " " + std::to_string(st.area.yBottom));
    }
    return true;
  }
  // Input, waits and quit are the feeder's; let it run.
  return scriptFeed();
}

// Gives getMessage's wait a wake-up time only while a script wait is still running.
bool scriptDeadline(uint64_t* when) {
  Script* sc = sys().script.get();
  if (!sc || sc->finished || sc->resumeAt <= now()) return false;
  *when = sc->resumeAt;
  return true;
}

// The origin is reset too, so the next script starts at desktop coordinates unless
// pmSetInputScriptOrigin is called again.
void scriptReset() {
  sys().script.reset();
  sys().scriptOrigin = POINTL{0, 0};
}

void ScriptDeleter::operator()(Script* s) const { delete s; }

}  // namespace pmwin

using namespace pmwin;

// The text is parsed before the started check, so syntax errors are reported even without a
// session. On any failure no script is installed and a running one is left in place; on success
// the new script replaces it.
BOOL pmRunInputScript(const std::string& text, PCSZ name, ULONG flOptions, std::string* errors) {
  System& s = sys();
  std::string n = name && *name ? name : "script";
  std::unique_ptr<Script, ScriptDeleter> sc(new Script());
  sc->name = n;
  sc->quitAtEnd = (flOptions & PMSCRIPT_QUITATEND) != 0;
  Parser p(n, errors);
  if (!p.parse(text, &sc->steps)) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!s.started) {
    if (errors) *errors += n + ": the window system is not started\n";
    setError(PMERR_NOT_IN_A_PM_SESSION);
    return FALSE;
  }
  s.script = std::move(sc);
  return TRUE;
}

BOOL pmRunInputScriptFile(PCSZ path, ULONG flOptions, std::string* errors) {
  if (!path) return FALSE;
  // Binary mode keeps the bytes as they are. parse strips carriage returns itself, and the path
  // becomes the name used in messages.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errors) *errors += std::string(path) + ": cannot be read\n";
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  std::ostringstream all;
  all << in.rdbuf();
  return pmRunInputScript(all.str(), path, flOptions, errors);
}

BOOL pmSetInputScriptOrigin(LONG x, LONG y) {
  // Applied when each step runs, not when it is parsed, so it also moves steps of a script already
  // running.
  sys().scriptOrigin = POINTL{x, y};
  return TRUE;
}

std::string pmInputScriptErrors() {
  Script* sc = sys().script.get();
  return sc ? sc->runErrors : std::string();
}

BOOL pmInputScriptRunning() {
  Script* sc = sys().script.get();
  // A script stays running until scriptIdleAction has passed its last step, which can come some
  // time after its last input is queued.
  return sc && !sc->finished ? TRUE : FALSE;
}
