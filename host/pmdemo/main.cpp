// pmdemo: a frame whose client draws what the user tells it and echoes every input.
//
//   pmdemo [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot FILE]
//
// Clicking leaves a mark (button 1 in the current colour, button 2 blue, button 3 green), a
// double click a ring, dragging with button 1 draws a line; the arrow keys move the square
// cursor; r, g, b and k choose the colour, c clears, q quits. Every input message is printed
// on standard output; the last click or key is shown in the title bar. With --script the
// input comes from an input script (headless unless --sdl is given) and the program ends
// after its last line; --snapshot writes the desktop as a PNG file at the end.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host_cli.h"
#include "pm_display.h"
#include "pmgpi.h"
#include "pmwin.h"

namespace {

// The same string is registered in main and given to WinCreateStdWindow; that is how clientProc
// gets the client's messages.
const char* kClientClass = "PmDemoClient";

// For Mark and Ring only points.front() is used. A Stroke keeps every pointer position of a drag
// and survives only with at least two points.
struct Shape {
  enum Kind { Mark, Ring, Stroke } kind;
  LONG color;
  std::vector<POINTL> points;
};

// All state clientProc and paint share, in one global instance.
struct Demo {
  HWND frame = 0;
  std::vector<Shape> shapes;
  // Starts as the colour the r key chooses.
  LONG color = 0xC00000;
  POINTL cursor{20, 20};
  // True from button 1 down to button 1 up; meanwhile shapes.back() is the stroke being drawn.
  bool stroking = false;
  // Set by the first timer tick, so "ready" is printed once.
  bool ready = false;
} demo;

// The format attribute lets the compiler check the arguments against the format string.
void echo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Each message becomes one line, flushed at once so a reader of the pipe sees it as it happens.
void echo(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
  putchar('\n');
  fflush(stdout);
}

void title(const std::string& what) { WinSetWindowText(demo.frame, ("pmdemo: " + what).c_str()); }

// Each flag adds a word with a leading blank, so the result can be appended directly:
// KC_SHIFT|KC_CTRL gives " shift ctrl", no flags give "".
std::string flagsText(ULONG kc) {
  std::string s;
  if (kc & KC_SHIFT) s += " shift";
  if (kc & KC_CTRL) s += " ctrl";
  if (kc & KC_ALT) s += " alt";
  return s;
}

// GpiBox draws from the current position to b, so the move to the first corner must come first.
void box(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG control) {
  POINTL a{x0, y0}, b{x1, y1};
  GpiMove(hps, &a);
  GpiBox(hps, control, &b, 0, 0);
}

// Fills the invalid rectangle with white, redraws every shape in the order added (later ones on
// top), then the cursor last so nothing covers it.
void paint(HWND hwnd) {
  RECTL rc;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
  if (!hps) return;
  // Switches the presentation space to RGB colours, so values such as 0xC00000 are taken as
  // colours, not table indexes.
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  WinFillRect(hps, &rc, 0xFFFFFF);
  for (const Shape& s : demo.shapes) {
    GpiSetColor(hps, s.color);
    const POINTL& p = s.points.front();
    switch (s.kind) {
      // A mark is a filled square 6 units across around p; a ring an outline 14 units across.
      case Shape::Mark: box(hps, p.x - 3, p.y - 3, p.x + 3, p.y + 3, DRO_FILL); break;
      case Shape::Ring: box(hps, p.x - 7, p.y - 7, p.x + 7, p.y + 7, DRO_OUTLINE); break;
      case Shape::Stroke:
        GpiMove(hps, &p);
        // Each later point is joined to the one before it.
        for (size_t i = 1; i < s.points.size(); ++i) GpiLine(hps, &s.points[i]);
        break;
    }
  }
  GpiSetColor(hps, 0x000000);
  box(hps, demo.cursor.x - 5, demo.cursor.y - 5, demo.cursor.x + 5, demo.cursor.y + 5, DRO_OUTLINE);
  WinEndPaint(hps);
}

// Mouse messages pack x and y as 16-bit halves of mp1; the SHORT cast keeps negative values, such
// as a captured pointer left of the window, negative.
POINTL pointOf(MPARAM mp1) {
  return POINTL{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_TIMER:
      if (!demo.ready) {
        demo.ready = true;
        echo("ready");
      }
      // The 1 ms timer started in main is needed only once.
      WinStopTimer(1, hwnd, 1);
      return 0;
    case WM_MOUSEMOVE: {
      POINTL p = pointOf(mp1);
      // Moves are recorded and echoed only during a drag; every move still goes on to
      // WinDefWindowProc.
      if (demo.stroking) {
        demo.shapes.back().points.push_back(p);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        echo("WM_MOUSEMOVE %ld %ld%s", (long)p.x, (long)p.y, flagsText(SHORT2FROMMP(mp2)).c_str());
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1DOWN: {
      POINTL p = pointOf(mp1);
      // A stroke starts at the press point at once; capture keeps moves and the release outside
      // the client coming here.
      demo.shapes.push_back(Shape{Shape::Stroke, demo.color, {p}});
      demo.stroking = true;
      WinSetCapture(HWND_DESKTOP, hwnd);
      echo("WM_BUTTON1DOWN %ld %ld%s", (long)p.x, (long)p.y, flagsText(SHORT2FROMMP(mp2)).c_str());
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP: {
      POINTL p = pointOf(mp1);
      if (demo.stroking) {
        demo.stroking = false;
        // A press with no moves leaves a one-point stroke, which is removed, so a plain click
        // leaves only the mark from its click message.
        if (demo.shapes.back().points.size() < 2) demo.shapes.pop_back();
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      }
      // The release is echoed even when no stroke was under way.
      echo("WM_BUTTON1UP %ld %ld%s", (long)p.x, (long)p.y, flagsText(SHORT2FROMMP(mp2)).c_str());
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1CLICK:
    case WM_BUTTON2CLICK:
    case WM_BUTTON3CLICK:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK: {
      POINTL p = pointOf(mp1);
      bool dbl = msg == WM_BUTTON1DBLCLK || msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
      // Relies on each button's message lying three values after the previous button's:
      // WM_BUTTON2CLICK - WM_BUTTON1CLICK is 3, so 3 / 3 + 1 gives button 2.
      int button = dbl ? 1 + static_cast<int>(msg - WM_BUTTON1DBLCLK) / 3 : 1 + static_cast<int>(msg - WM_BUTTON1CLICK) / 3;
      // Buttons 2 and 3 use the same colours the b and g keys choose.
      LONG color = button == 1 ? demo.color : button == 2 ? 0x0000C0 : 0x008000;
      demo.shapes.push_back(Shape{dbl ? Shape::Ring : Shape::Mark, color, {p}});
      WinInvalidateRect(hwnd, nullptr, FALSE);
      // For example "click 2 at 40,55 shift".
      std::string what = std::string(dbl ? "double click " : "click ") + std::to_string(button) + " at " +
                         std::to_string(p.x) + "," + std::to_string(p.y) + flagsText(SHORT2FROMMP(mp2));
      echo("WM_BUTTON%d%s %ld %ld%s", button, dbl ? "DBLCLK" : "CLICK", (long)p.x, (long)p.y,
           flagsText(SHORT2FROMMP(mp2)).c_str());
      title(what);
      return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
      ULONG fl = CHARMSG_FS(mp1);
      ULONG ch = CHARMSG_CH(mp2);
      ULONG vk = CHARMSG_VK(mp2);
      // Every keyboard message is echoed, key releases included, before any is acted on.
      echo("WM_CHAR flags 0x%04lx char %lu vk 0x%02lx", (unsigned long)fl, (unsigned long)ch, (unsigned long)vk);
      if (fl & KC_KEYUP) return MRFROMLONG(TRUE);
      if (fl & KC_VIRTUALKEY) {
        // Arrows move the cursor 10 units; up adds to y, since window coordinates grow upward.
        // Other virtual keys fall through to the character test.
        LONG dx = vk == VK_LEFT ? -10 : vk == VK_RIGHT ? 10 : 0;
        LONG dy = vk == VK_DOWN ? -10 : vk == VK_UP ? 10 : 0;
        if (dx || dy) {
          demo.cursor.x += dx;
          demo.cursor.y += dy;
          WinInvalidateRect(hwnd, nullptr, FALSE);
          title("key " + std::to_string(vk));
          return MRFROMLONG(TRUE);
        }
      }
      if (!(fl & KC_CHAR)) return MRFROMLONG(TRUE);
      switch (ch) {
        case 'r': demo.color = 0xC00000; break;
        case 'g': demo.color = 0x008000; break;
        case 'b': demo.color = 0x0000C0; break;
        case 'k': demo.color = 0x000000; break;
        case 'c':
          demo.shapes.clear();
          WinInvalidateRect(hwnd, nullptr, FALSE);
          break;
        // WM_QUIT goes to the thread's queue, so WinGetMsg in main returns false and the loop
        // ends.
        case 'q': WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID); break;
        default: break;
      }
      // Only printable ASCII is named in the title; the flags come from the same fs word.
      if (ch >= 32 && ch < 127) title(std::string("typed ") + static_cast<char>(ch) + flagsText(fl));
      return MRFROMLONG(TRUE);
    }
    case WM_CLOSE:
      // Posts the quit instead of passing the message to WinDefWindowProc.
      WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

const hostcli::Program kProgram{
    "pmdemo",
    "usage: pmdemo [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot OUT.png]\n"
    "A frame whose client draws what it is told and prints every input. On the display by\n"
    "default; with --script the input comes from an input script, headless unless --sdl is\n"
    "given, and --snapshot writes the desktop as a PNG at the end.\n"};

}  // namespace

// Fontconfig keeps allocations until the process ends without a pointer the leak checker
// sees (sanitizer builds); they are not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  hostcli::WindowOptions opt;
  const int parsed = hostcli::parseWindowOptions(kProgram, argc, argv, true, opt);
  // A non-negative result is the exit code of a help or usage outcome; a negative one means go on.
  if (parsed >= 0) return parsed;
  // The desktop is 800x600 unless --size is given.
  PMDISPLAYCONFIG cfg{opt.headless ? PMDISPLAY_HEADLESS : opt.sdl ? PMDISPLAY_SDL : PMDISPLAY_AUTO,
                      static_cast<LONG>(opt.cx ? opt.cx : 800), static_cast<LONG>(opt.cy ? opt.cy : 600), "pmdemo"};
  const char* script = opt.script;
  const char* snapshot = opt.snapshot;
  const bool forceSdl = opt.sdl;
  // A script run is headless unless --sdl was given explicitly.
  if (script && !forceSdl) cfg.kind = PMDISPLAY_HEADLESS;
  pmConfigureDisplay(&cfg);
  HAB hab = WinInitialize(0);
  if (!hab) {
    fprintf(stderr, "pmdemo: the display cannot be opened\n");
    return 1;
  }
  if (!hostcli::checkInteractiveDisplay(kProgram, pmQueryDisplay() == PMDISPLAY_HEADLESS, opt.headless, script)) {
    WinTerminate(hab);
    return hostcli::kFailed;
  }
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, kClientClass, clientProc, 0, 0);
  ULONG fl = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND client = 0;
  // The client handle comes back through &client and receives the timer.
  demo.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, kClientClass, "pmdemo", 0, 0, 1, &client);
  WinSetWindowPos(demo.frame, HWND_TOP, 40, 40, 360, 260, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  // A 1 ms timer: its first tick comes once the message loop runs and prints "ready".
  WinStartTimer(hab, client, 1, 1);

  if (script) {
    std::string errors;
    // The script is queued before the loop; PMSCRIPT_QUITATEND ends the loop after its last line.
    // A malformed script ends the program with 2.
    if (!pmRunInputScriptFile(script, PMSCRIPT_QUITATEND, &errors)) {
      fputs(errors.c_str(), stderr);
      WinTerminate(hab);
      return 2;
    }
  }
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);

  int rc = 0;
  // Written after the loop, so it shows the final desktop; a failure sets 1 but cleanup still
  // runs.
  if (snapshot && !pmWriteSnapshot(snapshot, nullptr)) {
    fprintf(stderr, "pmdemo: %s could not be written\n", snapshot);
    rc = 1;
  }
  WinDestroyWindow(demo.frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return rc;
}
