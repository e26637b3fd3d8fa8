// vkview: the help viewer of our platform (what the platform starts as "VIEW.EXE").
//
//   vkview [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot OUT.png] [--log FILE]
//          HELPFILE [TOPIC]
//
// A window with the help file's topics on the left and the chosen topic's text on the right.
// It opens at TOPIC (any case) or at the first topic. A click on a topic in the list, or on a
// link in the text, shows that topic; Tab and Shift+Tab go from link to link and Enter follows
// the marked one; Backspace goes back to the topic shown before. The arrow keys, Page Up,
// Page Down, Home and End scroll the text, as do clicks on the scroll bar at the right edge.
// Esc or closing the window ends it.
//
// A help file named without a folder is looked up in the current directory, then in the data
// folder of the installed libraries, then in the build tree's. Every topic shown is printed
// on standard output ("topic: NAME") and, with --log, appended to FILE. With --script the
// input comes from an input script (headless unless --sdl is given) and the program ends after
// its last line; --snapshot writes the desktop as a PNG at the end, and headless without a
// script it shows the topic, writes the snapshot and ends. The environment variable
// VKVIEW_OPTIONS holds options taken before those of the command line, so that a program
// that starts the viewer can have it run headless.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "help_file.h"
#include "host_cli.h"
#include "pm_display.h"
#include "pmctl.h"
#include "pm_surface.h"
#include "pmgpi.h"
#include "pmwin.h"

#ifndef VKVIEW_DATA_FROM_PROGRAM
#define VKVIEW_DATA_FROM_PROGRAM ""
#endif
#ifndef VKVIEW_BUILD_DATA
#define VKVIEW_BUILD_DATA ""
#endif

using vkview::HelpFile;
using vkview::Paragraph;
using vkview::Span;

namespace {

const hostcli::Program kProgram{
    "vkview",
    "usage: vkview [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot OUT.png]\n"
    "              [--log FILE] HELPFILE [TOPIC]\n"
    "Shows a help file: its topics on the left, the chosen topic on the right, opened at TOPIC\n"
    "(or the first one). Links lead to other topics (click, or Tab and Enter; Backspace goes\n"
    "back). With --script the input comes from an input script, headless unless --sdl is given;\n"
    "--snapshot writes the desktop as a PNG at the end (headless without a script: once the\n"
    "topic is shown); --log appends every topic shown to FILE. VKVIEW_OPTIONS in the\n"
    "environment holds options taken before the command line's.\n"};

const char* kClientClass = "VkViewClient";
const USHORT kListId = 1;
const LONG kListWidth = 180, kMargin = 8, kBarWidth = 14, kLineHeight = 17, kHeadingHeight = 26;
const LONG kTextBox = 12, kHeadingBox = 17;
const ULONG kPaper = 0xFFFFFF, kInk = 0x202020, kLinkInk = 0x0040C0, kBar = 0xD8D8D8, kThumb = 0x909090;

// One laid-out line: pieces at their x, in the pane's own pixels.
struct Piece {
  LONG x;
  std::string text;
  int link;
};
struct Line {
  bool heading = false;
  std::vector<Piece> pieces;
};
// A link where it was painted, in client pixels.
struct LinkArea {
  RECTL r;
  int topic;
  int order;  // the link's number within the topic (for Tab)
};

struct Viewer {
  HelpFile file;
  std::string fileName;
  HWND frame = 0, client = 0, list = 0;
  int topic = -1;
  std::vector<int> history;
  std::vector<Line> lines;
  LONG scroll = 0;  // pixels scrolled down from the top
  int marked = -1;  // the marked link (Tab), by order
  int linkCount = 0;
  std::vector<LinkArea> areas;
  FILE* log = nullptr;
  bool script = false, ready = false;
  bool updatingList = false;
} view;

void say(const std::string& s) {
  std::printf("%s\n", s.c_str());
  std::fflush(stdout);
  if (view.log) {
    std::fprintf(view.log, "%s\n", s.c_str());
    std::fflush(view.log);
  }
}

HPS measureSpace() {
  static HPS hps = pmCreateMemoryPS(8, 8);
  return hps;
}

void setFont(HPS hps, LONG size) {
  SIZEF box{MAKEFIXED(size, 0), MAKEFIXED(size, 0)};
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiSetCharBox(hps, &box);
}

LONG widthOf(const std::string& s, LONG size) {
  if (s.empty()) return 0;
  HPS hps = measureSpace();
  setFont(hps, size);
  POINTL box[TXTBOX_COUNT];
  if (!GpiQueryTextBox(hps, static_cast<LONG>(s.size()), s.c_str(), TXTBOX_COUNT, box)) return 0;
  return box[TXTBOX_CONCAT].x;
}

RECTL clientRect() {
  RECTL r{0, 0, 0, 0};
  WinQueryWindowRect(view.client, &r);
  return r;
}

// The text pane inside the client: right of the list, left of the scroll bar.
RECTL paneRect() {
  RECTL c = clientRect();
  return RECTL{kListWidth + 2 * kMargin, 0, std::max(kListWidth + 2 * kMargin + 40, c.xRight - kBarWidth), c.yTop};
}

// Lays the topic out for a pane of the given width.
void layout(LONG width) {
  view.lines.clear();
  view.linkCount = 0;
  if (view.topic < 0) return;
  Line head;
  head.heading = true;
  head.pieces.push_back(Piece{0, view.file.topics[static_cast<size_t>(view.topic)].name, -1});
  view.lines.push_back(head);
  view.lines.push_back(Line{});
  const std::vector<Paragraph> paragraphs = vkview::Paragraphs(view.file, view.topic);
  // Lines kept as they stand are tables: runs of two or more blanks separate their columns,
  // which line up across the lines that follow each other.
  struct Cell {
    std::vector<Span> spans;
    LONG width = 0;
  };
  auto cellsOf = [](const Paragraph& p) {
    std::vector<Cell> cells(1);
    for (const Span& s : p.spans) {
      if (s.link >= 0) {
        cells.back().spans.push_back(s);
        continue;
      }
      std::string text = s.text;
      size_t at = 0;
      while (at < text.size()) {
        size_t gap = text.find("  ", at);
        if (gap == std::string::npos) {
          cells.back().spans.push_back(Span{text.substr(at), -1});
          break;
        }
        if (gap > at) cells.back().spans.push_back(Span{text.substr(at, gap - at), -1});
        size_t next = text.find_first_not_of(' ', gap);
        if (next == std::string::npos) break;
        // Leading blanks indent, they start no column.
        if (!(cells.size() == 1 && cells[0].spans.empty())) cells.emplace_back();
        at = next;
      }
    }
    for (Cell& c : cells)
      for (const Span& s : c.spans) c.width += widthOf(s.text, kTextBox);
    return cells;
  };
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    const Paragraph& p = paragraphs[i];
    if (p.verbatim) {
      size_t end = i;
      while (end < paragraphs.size() && paragraphs[end].verbatim) ++end;
      std::vector<std::vector<Cell>> rows;
      std::vector<LONG> columns;
      for (size_t k = i; k < end; ++k) {
        rows.push_back(cellsOf(paragraphs[k]));
        for (size_t c = 0; c < rows.back().size(); ++c) {
          if (columns.size() <= c) columns.push_back(0);
          columns[c] = std::max(columns[c], rows.back()[c].width);
        }
      }
      for (const std::vector<Cell>& row : rows) {
        Line line;
        LONG x = kMargin;
        for (size_t c = 0; c < row.size(); ++c) {
          LONG px = x;
          for (const Span& s : row[c].spans) {
            line.pieces.push_back(Piece{px, s.text, s.link});
            if (s.link >= 0) ++view.linkCount;
            px += widthOf(s.text, kTextBox);
          }
          x += columns[c] + 2 * kMargin;
        }
        view.lines.push_back(line);
      }
      view.lines.push_back(Line{});
      i = end - 1;
      continue;
    }
    Line line;
    LONG x = 0;
    // Words (a link's words stay together) wrapped to the width.
    for (const Span& s : p.spans) {
      std::vector<std::string> words;
      if (s.link >= 0) {
        words.push_back(s.text);
        ++view.linkCount;
      } else {
        std::string w;
        for (char c : s.text) {
          w += c;
          if (c == ' ') {
            words.push_back(w);
            w.clear();
          }
        }
        if (!w.empty()) words.push_back(w);
      }
      for (const std::string& w : words) {
        const LONG ww = widthOf(w, kTextBox);
        if (x > 0 && x + ww > width && w != " ") {
          view.lines.push_back(line);
          line = Line{};
          x = 0;
        }
        if (x == 0 && w == " ") continue;
        std::string text = (x == 0 && !w.empty() && w[0] == ' ') ? w.substr(1) : w;
        line.pieces.push_back(Piece{x, text, s.link});
        x += widthOf(text, kTextBox);
      }
    }
    if (!line.pieces.empty()) view.lines.push_back(line);
    view.lines.push_back(Line{});
  }
}

LONG contentHeight() {
  LONG h = 0;
  for (const Line& l : view.lines) h += l.heading ? kHeadingHeight : kLineHeight;
  return h + kMargin;
}

LONG maxScroll() {
  const RECTL p = paneRect();
  return std::max<LONG>(0, contentHeight() - (p.yTop - p.yBottom) + kMargin);
}

void scrollTo(LONG y) {
  y = std::max<LONG>(0, std::min(y, maxScroll()));
  if (y == view.scroll) return;
  view.scroll = y;
  WinInvalidateRect(view.client, nullptr, FALSE);
}

void showTopic(int t, bool remember) {
  if (t < 0 || t >= static_cast<int>(view.file.topics.size())) return;
  if (remember && view.topic >= 0 && view.topic != t) view.history.push_back(view.topic);
  view.topic = t;
  view.scroll = 0;
  view.marked = -1;
  const RECTL p = paneRect();
  layout(p.xRight - p.xLeft - kMargin);
  if (view.list) {
    view.updatingList = true;
    WinSendMsg(view.list, LM_SELECTITEM, MPFROMSHORT(t), MPFROMLONG(TRUE));
    view.updatingList = false;
  }
  WinSetWindowText(view.frame, (view.file.title.empty() ? view.fileName : view.file.title + " - " +
                                view.file.topics[static_cast<size_t>(t)].name).c_str());
  WinInvalidateRect(view.client, nullptr, FALSE);
  say("topic: " + view.file.topics[static_cast<size_t>(t)].name);
}

void paint(HWND hwnd) {
  RECTL update;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  if (!hps) return;
  GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  pmSetPSAntialias(hps, TRUE);
  const RECTL c = clientRect();
  WinFillRect(hps, &c, static_cast<LONG>(kPaper));
  const RECTL pane = paneRect();
  view.areas.clear();
  LONG y = pane.yTop - kMargin + view.scroll;
  int order = 0;
  for (const Line& l : view.lines) {
    const LONG h = l.heading ? kHeadingHeight : kLineHeight;
    y -= h;
    const bool visible = y + h > 0 && y < pane.yTop;
    for (const Piece& p : l.pieces) {
      const LONG size = l.heading ? kHeadingBox : kTextBox;
      const LONG w = widthOf(p.text, size);
      if (p.link >= 0) {
        RECTL r{pane.xLeft + p.x, y + 1, pane.xLeft + p.x + w, y + h - 1};
        if (visible) view.areas.push_back(LinkArea{r, p.link, order});
        if (visible && order == view.marked) {
          WinFillRect(hps, &r, 0xDDE8FF);
        }
        ++order;
      }
      if (!visible) continue;
      setFont(hps, size);
      GpiSetColor(hps, static_cast<LONG>(p.link >= 0 ? kLinkInk : kInk));
      POINTL at{pane.xLeft + p.x, y + 4};
      GpiCharStringAt(hps, &at, static_cast<LONG>(p.text.size()), p.text.c_str());
      if (p.link >= 0) {
        POINTL a{pane.xLeft + p.x, y + 2}, b{pane.xLeft + p.x + w - 1, y + 2};
        GpiMove(hps, &a);
        GpiLine(hps, &b);
      }
    }
  }
  // The scroll bar: the part of the text in view.
  const RECTL bar{c.xRight - kBarWidth, 0, c.xRight, c.yTop};
  WinFillRect(hps, &bar, static_cast<LONG>(kBar));
  const LONG total = std::max<LONG>(1, contentHeight() + kMargin), seen = pane.yTop - pane.yBottom;
  if (total > seen) {
    const LONG len = std::max<LONG>(12, seen * seen / total);
    const LONG top = c.yTop - (c.yTop - len) * view.scroll / std::max<LONG>(1, maxScroll());
    const RECTL thumb{bar.xLeft + 2, top - len, bar.xRight - 2, top};
    WinFillRect(hps, &thumb, static_cast<LONG>(kThumb));
  }
  WinEndPaint(hps);
}

void placeList() {
  const RECTL c = clientRect();
  WinSetWindowPos(view.list, HWND_TOP, kMargin, kMargin, kListWidth, std::max<LONG>(20, c.yTop - 2 * kMargin),
                  SWP_MOVE | SWP_SIZE | SWP_SHOW);
}

void follow(int order) {
  for (const LinkArea& a : view.areas)
    if (a.order == order) {
      showTopic(a.topic, true);
      return;
    }
}

MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_SIZE:
      if (view.list) placeList();
      if (view.topic >= 0) {
        const RECTL p = paneRect();
        layout(p.xRight - p.xLeft - kMargin);
        view.scroll = std::min(view.scroll, maxScroll());
      }
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_TIMER:
      WinStopTimer(1, hwnd, 1);
      if (!view.ready) {
        view.ready = true;
        say("ready");
        // Headless without a script: the topic is shown; the snapshot follows at the end.
        if (!view.script && pmQueryDisplay() == PMDISPLAY_HEADLESS) WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
      }
      return 0;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) == kListId && SHORT2FROMMP(mp1) == LN_SELECT && !view.updatingList) {
        const LONG sel = LONGFROMMR(WinSendMsg(view.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
        if (sel >= 0 && sel != view.topic) showTopic(static_cast<int>(sel), true);
      }
      return 0;
    case WM_BUTTON1CLICK: {
      const POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
      WinSetFocus(HWND_DESKTOP, hwnd);
      const RECTL c = clientRect();
      if (p.x >= c.xRight - kBarWidth) {
        const RECTL pane = paneRect();
        const LONG page = pane.yTop - pane.yBottom - kLineHeight;
        const LONG seen = pane.yTop - pane.yBottom, total = std::max<LONG>(1, contentHeight() + kMargin);
        const LONG len = std::max<LONG>(12, seen * seen / total);
        const LONG top = c.yTop - (c.yTop - len) * view.scroll / std::max<LONG>(1, maxScroll());
        if (p.y > top) scrollTo(view.scroll - page);
        else if (p.y < top - len) scrollTo(view.scroll + page);
        return MRFROMLONG(TRUE);
      }
      for (const LinkArea& a : view.areas)
        if (p.x >= a.r.xLeft && p.x < a.r.xRight && p.y >= a.r.yBottom && p.y < a.r.yTop) {
          showTopic(a.topic, true);
          break;
        }
      return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
      const ULONG fl = CHARMSG_FS(mp1);
      if (fl & KC_KEYUP) return MRFROMLONG(TRUE);
      const ULONG vk = CHARMSG_VK(mp2);
      const RECTL pane = paneRect();
      const LONG page = pane.yTop - pane.yBottom - kLineHeight;
      if (fl & KC_VIRTUALKEY) {
        switch (vk) {
          case VK_DOWN: scrollTo(view.scroll + kLineHeight); return MRFROMLONG(TRUE);
          case VK_UP: scrollTo(view.scroll - kLineHeight); return MRFROMLONG(TRUE);
          case VK_PAGEDOWN:
          case VK_SPACE: scrollTo(view.scroll + page); return MRFROMLONG(TRUE);
          case VK_PAGEUP: scrollTo(view.scroll - page); return MRFROMLONG(TRUE);
          case VK_HOME: scrollTo(0); return MRFROMLONG(TRUE);
          case VK_END: scrollTo(maxScroll()); return MRFROMLONG(TRUE);
          case VK_TAB:
          case VK_BACKTAB:
            if (view.linkCount > 0) {
              const bool back = vk == VK_BACKTAB || (fl & KC_SHIFT);
              view.marked = back ? (view.marked <= 0 ? view.linkCount - 1 : view.marked - 1)
                                 : (view.marked + 1) % view.linkCount;
              // The marked link is brought into view.
              for (int tries = 0; tries < 2; ++tries) {
                WinUpdateWindow(hwnd);
                bool seen = false;
                for (const LinkArea& a : view.areas) seen = seen || a.order == view.marked;
                if (seen) break;
                LONG y = 0, wanted = -1;
                int order = 0;
                for (const Line& l : view.lines) {
                  y += l.heading ? kHeadingHeight : kLineHeight;
                  for (const Piece& p : l.pieces)
                    if (p.link >= 0 && order++ == view.marked) wanted = y;
                }
                if (wanted >= 0) scrollTo(wanted - (pane.yTop - pane.yBottom) / 2);
              }
              WinInvalidateRect(hwnd, nullptr, FALSE);
            }
            return MRFROMLONG(TRUE);
          case VK_NEWLINE:
          case VK_ENTER:
            if (view.marked >= 0) follow(view.marked);
            return MRFROMLONG(TRUE);
          case VK_BACKSPACE:
            if (!view.history.empty()) {
              const int t = view.history.back();
              view.history.pop_back();
              showTopic(t, false);
            }
            return MRFROMLONG(TRUE);
          case VK_ESC: WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID); return MRFROMLONG(TRUE);
          default: break;
        }
      }
      return MRFROMLONG(TRUE);
    }
    case WM_CLOSE:
      WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

bool isFile(const std::string& p) { return access(p.c_str(), R_OK) == 0; }

std::string programFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  std::string p(buf, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

// Where a help file named without a folder is: the current directory, the installed data
// folder (found from where the program is), the build tree's.
std::string findHelpFile(const std::string& name) {
  if (name.find('/') != std::string::npos || isFile(name)) return name;
  const std::string here = programFolder();
  if (!here.empty() && *VKVIEW_DATA_FROM_PROGRAM) {
    const std::string p = here + "/" + VKVIEW_DATA_FROM_PROGRAM + "/" + name;
    if (isFile(p)) return p;
  }
  if (*VKVIEW_BUILD_DATA) {
    const std::string p = std::string(VKVIEW_BUILD_DATA) + "/" + name;
    if (isFile(p)) return p;
  }
  return name;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  // Options from the environment first, then the command line's.
  std::vector<std::string> words;
  if (const char* env = std::getenv("VKVIEW_OPTIONS")) {
    std::istringstream in(env);
    std::string w;
    while (in >> w) words.push_back(w);
  }
  std::vector<char*> all{argv[0]};
  for (std::string& w : words) all.push_back(&w[0]);
  for (int i = 1; i < argc; ++i) all.push_back(argv[i]);

  const char* logName = nullptr;
  std::vector<const char*> positional;
  std::vector<char*> rest{all[0]};
  for (size_t i = 1; i < all.size(); ++i) {
    const std::string a = all[i];
    if (hostcli::isHelp(all[i])) return hostcli::help(kProgram);
    if (a == "--log") {
      if (i + 1 >= all.size()) return hostcli::usageError(kProgram, "--log needs a value");
      logName = all[++i];
    } else if (a == "--script" || a == "--snapshot" || a == "--size") {
      rest.push_back(all[i]);
      if (i + 1 < all.size()) rest.push_back(all[++i]);
    } else if (!hostcli::isOption(all[i])) {
      positional.push_back(all[i]);
    } else {
      rest.push_back(all[i]);
    }
  }
  hostcli::WindowOptions opt;
  const int parsed = hostcli::parseWindowOptions(kProgram, static_cast<int>(rest.size()), rest.data(), true, opt);
  if (parsed >= 0) return parsed;
  if (positional.empty()) return hostcli::usageError(kProgram, "a help file is needed");
  if (positional.size() > 2) return hostcli::usageError(kProgram, "unexpected argument " + std::string(positional[2]));

  const std::string path = findHelpFile(positional[0]);
  std::vector<uint8_t> bytes;
  if (!hostcli::checkInputFile(kProgram, path.c_str()) || !hostcli::readFile(kProgram, path.c_str(), bytes))
    return hostcli::kFailed;
  std::string why;
  if (!vkview::ParseHelp(std::string(bytes.begin(), bytes.end()), view.file, why))
    return hostcli::fail(kProgram, path + ": " + why);
  view.fileName = positional[0];
  int start = 0;
  if (positional.size() == 2) {
    start = view.file.Find(positional[1]);
    if (start < 0) {
      std::fprintf(stderr, "vkview: %s has no topic \"%s\"; showing the first one\n", path.c_str(), positional[1]);
      start = 0;
    }
  }
  if (logName) {
    view.log = std::fopen(logName, "a");
    if (!view.log) return hostcli::fail(kProgram, std::string(logName) + ": " + std::strerror(errno));
  }

  PMDISPLAY kind = opt.headless ? PMDISPLAY_HEADLESS : opt.sdl ? PMDISPLAY_SDL : PMDISPLAY_AUTO;
  if (opt.script && kind == PMDISPLAY_AUTO) kind = PMDISPLAY_HEADLESS;
  const LONG cx = static_cast<LONG>(opt.cx ? opt.cx : 640), cy = static_cast<LONG>(opt.cy ? opt.cy : 480);
  PMDISPLAYCONFIG cfg{kind, cx, cy, "vkview"};
  pmConfigureDisplay(&cfg);
  HAB hab = WinInitialize(0);
  if (!hab) {
    std::fprintf(stderr, "vkview: the display cannot be opened\n");
    return hostcli::kFailed;
  }
  // Headless, a snapshot is reason enough to run: the topic is shown and written.
  view.script = opt.script != nullptr;
  if (!opt.snapshot &&
      !hostcli::checkInteractiveDisplay(kProgram, pmQueryDisplay() == PMDISPLAY_HEADLESS, opt.headless, view.script)) {
    WinTerminate(hab);
    return hostcli::kFailed;
  }
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, kClientClass, clientProc, 0, 0);
  ULONG fl = FCF_TITLEBAR | FCF_SIZEBORDER;
  view.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, kClientClass, "vkview", 0, 0, 1, &view.client);
  view.list = WinCreateWindow(view.client, WC_LISTBOX, "", WS_VISIBLE, kMargin, kMargin, kListWidth, 100,
                              view.client, HWND_TOP, kListId, nullptr, nullptr);
  for (const vkview::Topic& t : view.file.topics) {
    const std::string item = (t.level > 1 ? "   " : "") + t.name;
    WinSendMsg(view.list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item.c_str()));
  }
  WinSetWindowPos(view.frame, HWND_TOP, 0, 0, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  placeList();
  showTopic(start, false);
  WinSetFocus(HWND_DESKTOP, view.client);
  WinStartTimer(hab, view.client, 1, 1);
  if (opt.script) {
    std::string errors;
    if (!pmRunInputScriptFile(opt.script, PMSCRIPT_QUITATEND, &errors)) {
      std::fputs(errors.c_str(), stderr);
      WinTerminate(hab);
      return hostcli::kUsage;
    }
  }
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
  int rc = 0;
  if (opt.script && !pmInputScriptErrors().empty()) rc = 1;
  if (opt.snapshot && !pmWriteSnapshot(opt.snapshot, nullptr)) {
    std::fprintf(stderr, "vkview: %s could not be written\n", opt.snapshot);
    rc = 1;
  }
  if (view.log) std::fclose(view.log);
  WinDestroyWindow(view.frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return rc;
}
