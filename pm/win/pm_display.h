// The display under the window system: which backend runs, the desktop surface, injected
// input, snapshots and input scripts. Programs and tests use this; nothing above the
// platform layer needs to know which backend runs.
#pragma once

#include <cairo.h>

#include <string>

#include "pmwin.h"

// Backends. AUTO picks SDL2 when a display is reachable (DISPLAY or WAYLAND_DISPLAY set and
// SDL starts) and headless otherwise.
enum PMDISPLAY : ULONG { PMDISPLAY_AUTO = 0, PMDISPLAY_HEADLESS = 1, PMDISPLAY_SDL = 2 };

struct PMDISPLAYCONFIG {
  PMDISPLAY kind;
  LONG cx;      // desktop size in pixels; 0 takes 800 by 600
  LONG cy;
  PCSZ title;   // caption of the real window (SDL2); null takes "PM"
};

// Chooses the backend for the next WinInitialize. Without a call, AUTO at 800 by 600.
PM_API BOOL pmConfigureDisplay(const PMDISPLAYCONFIG* config);
// The backend that runs (PMDISPLAY_AUTO when the system is not started).
PM_API PMDISPLAY pmQueryDisplay();
// The desktop's pixels (cairo image surface, rows from the top). Owned by the system; it is
// replaced when the display is resized.
PM_API cairo_surface_t* pmQueryDesktopSurface();
// Writes the desktop, or the part `area` of it (desktop coordinates), as a PNG file.
PM_API BOOL pmWriteSnapshot(PCSZ path, const RECTL* area);
// Resizes the desktop as a user resizing the real window would (WM_SIZE to HWND_DESKTOP).
PM_API BOOL pmResizeDesktop(LONG cx, LONG cy);

// Raw input, as a backend delivers it; the system turns it into messages in order.
enum PMINPUTKIND : ULONG {
  PMIN_MOVE = 1,        // pointer to (x, y), desktop coordinates
  PMIN_BUTTONDOWN = 2,  // button 1 (left), 2 (right), 3 (middle) at (x, y)
  PMIN_BUTTONUP = 3,
  PMIN_KEYDOWN = 4,     // vk (0 for a plain character key), scan code, character (0 if none)
  PMIN_KEYUP = 5,
  PMIN_CHAR = 6,        // a typed character without a key (text input)
  PMIN_WHEEL = 7,       // the wheel turned by delta (WHEEL_DELTA a notch, positive away from
                        // the user) with the pointer at (x, y), or where it is (PMIN_ATPOINTER)
};
// As the x of a button event: it happens wherever the pointer is by then.
#define PMIN_ATPOINTER ((LONG)INT32_MIN)
struct PMINPUT {
  PMINPUTKIND kind;
  LONG x;
  LONG y;
  ULONG button;
  USHORT vk;
  UCHAR scan;
  ULONG ch;
  LONG delta = 0;  // PMIN_WHEEL
};
PM_API BOOL pmInjectInput(const PMINPUT* input);

// Dispatches everything pending (posted messages, input, paint, timers that are due) without
// waiting, then presents the changed area. Returns the number of messages dispatched, or -1
// when a WM_QUIT was taken (the quit is consumed).
PM_API LONG pmProcessPending();
// Lets msec milliseconds pass: under the headless display the clock jumps from one due timer
// to the next; otherwise it waits. Everything that falls due is dispatched on the way.
PM_API BOOL pmAdvanceClock(ULONG msec);
// The system clock in milliseconds since WinInitialize.
PM_API ULONG pmQueryClock();

// System values
#define SV_DBLCLKTIME 1       // milliseconds between two presses that make a double click
#define SV_CXDBLCLK 2         // how far (pixels) the second press may be from the first
#define SV_CYDBLCLK 3
#define SV_CXMOTIONSTART 4    // how far the pointer may move between press and release of a click
#define SV_CYMOTIONSTART 5
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CYTITLEBAR 30
#define SV_CXBORDER 31
#define SV_CYMENU 32          // height of a frame's menu bar
#define SV_CYSTATUSLINE 33    // height of a frame's status line (FCF_STATUSLINE)
PM_API LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
PM_API BOOL WinSetSysValue(HWND hwndDesktop, LONG iSysValue, LONG lValue);

// Input scripts: one event a line, run by the message loop as if a person typed and clicked.
//   # comment                       blank lines and comments are skipped
//   move X Y                        pointer to desktop (X, Y), origin lower left, y up (the
//                                   origin can be moved: pmSetInputScriptOrigin)
//   press B [X Y] [MODS]            button down (B: 1 left, 2 right, 3 middle, or left/right/middle)
//   release B [X Y] [MODS]          button up
//   click B [X Y] [MODS]            press and release without moving
//   dblclick B [X Y] [MODS]         two clicks in quick succession
//   key NAME [MODS]                 key down and up; NAME: one character, or left right up down
//                                   home end pageup pagedown insert delete enter tab backspace
//                                   esc space f1..f12 shift ctrl alt
//   keydown NAME / keyup NAME       one half of a key stroke (to hold shift, ctrl, alt)
//   char TEXT                       the rest of the line as typed characters
//   wheel N [X Y] [MODS]            the mouse wheel turned N notches (positive away from the
//                                   user, up; negative towards), at (X, Y) or where the pointer is
//   wait MS                         time passes (messages and timers run meanwhile)
//   idle                            continue when nothing is pending any more
//   snapshot FILE [X Y CX CY]       PNG of the desktop or of a part of it, once idle
//   choose "TEXT"                   once idle, chooses the item TEXT of the innermost open popup
//                                   menu as a click would (pmChooseMenuItem; without an open
//                                   menu, an item of the menu bar of the frame holding the focus);
//                                   \" and \\ stand for a quote and a backslash in TEXT
//   locate "TEXT"                   once idle, prints 'menu item "TEXT" at X Y' (the item's
//                                   middle, desktop coordinates) for the item choose would
//                                   pick (of the innermost open popup menu or the menu bar)
//   text X Y                        once idle, prints 'text at X Y "TEXT"': the text of the
//                                   window at (X, Y) (code page 866 bytes, as the window holds it)
//   quit                            posts WM_QUIT
// MODS are shift, ctrl, alt (separate words or joined with '+'); they are held down around the
// one event (key down before, key up after), so that modifier state follows key order.
// Checks the whole script first; malformed lines are listed in *errors as "NAME:LINE: reason"
// and nothing runs. Lines that fail while running (a snapshot that cannot be written, a choose
// without such an item in the open menu) are reported on standard error in the same form and
// kept for pmInputScriptErrors; the script goes on with its next line. With PMSCRIPT_QUITATEND, WM_QUIT is posted after the last line.
#define PMSCRIPT_QUITATEND 0x0001
PM_API BOOL pmRunInputScript(const std::string& text, PCSZ name, ULONG flOptions,
                             std::string* errors);
PM_API BOOL pmRunInputScriptFile(PCSZ path, ULONG flOptions, std::string* errors);
// Script coordinates (pointer positions, snapshot areas, the places locate prints) are taken
// from this desktop point instead of the desktop's lower-left corner: a program whose scripts
// address one window sets it to that window's lower-left corner. Kept until set again.
PM_API BOOL pmSetInputScriptOrigin(LONG x, LONG y);
// The lines of the last script started that failed while running, "NAME:LINE: reason" each;
// empty when none did.
PM_API std::string pmInputScriptErrors();
// True while a script still has lines to run.
PM_API BOOL pmInputScriptRunning();
