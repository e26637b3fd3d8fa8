// Input: raw events from a backend (or a script, or a test) become mouse and character
// messages, one raw event at a time, in arrival order. Mouse messages go to the capture
// window or to the window under the pointer; character messages to the focus window. The
// modifier flags a message carries are those the key events before it left (mouse events
// from a display do not report them reliably). A press and release on the same window
// without moving makes a click; a second press soon and near makes a double click in place
// of the press, and its release makes no further click.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "impl/pm_backend.h"

namespace pmwin {

// Each raw event is stored with the time it was queued. If a move arrives while the newest queued
// event is also a move, that entry is overwritten, time included. For example, a queue holding
// [down, move(10,10)] that receives move(12,12) becomes [down, move(12,12)].
void queueInput(const PMINPUT& in) {
  System& s = sys();
  // Pointer moves that nobody has seen yet fold into the latest one.
  if (in.kind == PMIN_MOVE && !s.input.empty() && s.input.back().in.kind == PMIN_MOVE) {
    s.input.back().in = in;
    s.input.back().time = now();
    return;
  }
  s.input.push_back(RawInput{in, now()});
}

// The key's identity comes from its virtual key if it has one, else its scan code offset by 0x100,
// else its character offset by 0x10000. For example, scan code 30 with no virtual key gives 0x11E.
// keysDown and WinGetKeyState use these same ids.
static ULONG keyId(const PMINPUT& in) {
  if (in.vk) return in.vk;
  if (in.scan) return 0x100u + in.scan;
  return 0x10000u + in.ch;
}

// Both Alt keys set the same flag. Keys that are not modifiers give 0, so they leave kcState as it
// is.
static ULONG modifierBit(USHORT vk) {
  switch (vk) {
    case VK_SHIFT: return KC_SHIFT;
    case VK_CTRL: return KC_CTRL;
    case VK_ALT:
    case VK_ALTGRAF: return KC_ALT;
    default: return 0;
  }
}

// Every posted message also carries the pointer position at the moment of posting.
static void post(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG time) {
  System& s = sys();
  postQueue(QMSG{hwnd, msg, mp1, mp2, time, s.pointer, 0});
}

// The window the pointer's messages go to now; 0 when they are dropped (disabled windows
// get no mouse input unless they hold the capture).
static HWND mouseTarget() {
  // A live capture window gets the messages even when it is disabled. Otherwise the window under
  // the pointer must be enabled along its whole chain.
  System& s = sys();
  if (s.capture && win(s.capture)) return s.capture;
  HWND target = windowAt(s.pointer);
  Window* t = win(target);
  if (!t || !enabledChain(t)) return 0;
  return target;
}

// mp1 is the pointer in the target's coordinates. For example, pointer (120,80) with the window's
// desktop origin at (100,50) gives (20,30). The high half of mp2 carries the modifier flags.
static void postMouse(HWND target, ULONG msg, ULONG time) {
  System& s = sys();
  Window* t = win(target);
  if (!t) return;
  POINTL o = deskOrigin(t);
  post(target, msg, MPFROM2SHORT(s.pointer.x - o.x, s.pointer.y - o.y), MPFROM2SHORT(0, s.kcState), time);
}

static ULONG buttonMsg(ULONG button, int kind) {  // kind 0 down, 1 up, 2 dblclk, 3 click
  static const ULONG table[3][4] = {
      {WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK, WM_BUTTON1CLICK},
      {WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON2DBLCLK, WM_BUTTON2CLICK},
      {WM_BUTTON3DOWN, WM_BUTTON3UP, WM_BUTTON3DBLCLK, WM_BUTTON3CLICK},
  };
  // The button must be 1 to 3, which pmInjectInput enforces; kind selects the column.
  return table[button - 1][kind];
}

// A press on a window brings its top-level window forward and, when the keyboard focus is
// elsewhere, gives the focus to the window pressed.
static void activateFor(HWND target) {
  System& s = sys();
  // A press on the desktop itself activates nothing.
  if (target == HWND_DESKTOP) return;
  HWND top = topLevelOf(target);
  if (!top) return;
  raiseTopLevel(top);
  // If the focus already lies inside this top-level window, it stays on the control that holds it.
  if (win(target) && !isDescendant(s.focus, top)) WinSetFocus(HWND_DESKTOP, target);
}

static void translateMouse(const RawInput& r) {
  System& s = sys();
  const PMINPUT& in = r.in;
  // The event time is cut to ULONG for the message. The double-click test below uses the full
  // value.
  ULONG t = static_cast<ULONG>(r.time);
  if (in.x != PMIN_ATPOINTER) {
    // The pointer cannot leave the desktop.
    Window* d = win(HWND_DESKTOP);
    // Example on a 640x480 desktop: x=700 becomes 639 and x=-5 becomes 0.
    s.pointer = POINTL{std::max<LONG>(0, std::min<LONG>(in.x, d->cx - 1)),
                       std::max<LONG>(0, std::min<LONG>(in.y, d->cy - 1))};
  }
  LONG mx = WinQuerySysValue(HWND_DESKTOP, SV_CXMOTIONSTART);
  LONG my = WinQuerySysValue(HWND_DESKTOP, SV_CYMOTIONSTART);
  // This check runs for every raw mouse event, presses included. A pending press whose pointer has
  // since gone past the motion threshold on either axis is marked moved, so its release makes no
  // click.
  for (ClickState& c : s.click) {
    if (c.active && (std::labs(s.pointer.x - c.pt.x) > mx || std::labs(s.pointer.y - c.pt.y) > my)) c.moved = true;
  }
  if (in.kind == PMIN_MOVE) {
    HWND target = mouseTarget();
    if (target) postMouse(target, WM_MOUSEMOVE, t);
    return;
  }
  if (in.kind == PMIN_WHEEL) {
    HWND target = mouseTarget();
    Window* tw = win(target);
    // A zero delta, or no window to receive it, posts nothing.
    if (!tw || !in.delta) return;
    POINTL o = deskOrigin(tw);
    // The delta is clamped to fit the 16-bit half of mp2; for example, 40000 becomes 32767.
    LONG d = std::max<LONG>(-32768, std::min<LONG>(32767, in.delta));
    post(target, WM_MOUSEWHEEL, MPFROM2SHORT(s.pointer.x - o.x, s.pointer.y - o.y), MPFROM2SHORT(d, s.kcState), t);
    return;
  }
  ULONG b = in.button;
  if (in.kind == PMIN_BUTTONDOWN) {
    // The button counts as down even if nobody receives the press, so WinGetKeyState still reports
    // it.
    s.buttons[b] = true;
    HWND target = mouseTarget();
    if (!target) {
      // Forgetting the last press means a press on nothing can never become half of a double
      // click.
      s.click[b] = ClickState();
      s.lastPress = LastPress();
      return;
    }
    if (!s.capture) {
      activateFor(target);
      // The target is looked up again, because raising and the focus handlers can change which
      // window lies under the pointer, or disable it.
      target = mouseTarget();
      if (!target) return;
    }
    LastPress& lp = s.lastPress;
    // The previous press must be valid, must not itself have been a double click, and must be on
    // the same button and window, within the time and distance limits. So a third quick press is a
    // plain press that starts a new pair.
    bool dbl = lp.valid && !lp.dbl && lp.button == b && lp.hwnd == target &&
               r.time - lp.time <= static_cast<uint64_t>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME)) &&
               std::labs(s.pointer.x - lp.pt.x) <= WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK) &&
               std::labs(s.pointer.y - lp.pt.y) <= WinQuerySysValue(HWND_DESKTOP, SV_CYDBLCLK);
    lp = LastPress{b, target, s.pointer, r.time, dbl, true};
    s.click[b] = ClickState{true, target, s.pointer, false, dbl};
    postMouse(target, buttonMsg(b, dbl ? 2 : 0), t);
    return;
  }
  // Button up
  s.buttons[b] = false;
  // The click state is copied and cleared first, so the button's state is reset even when the
  // release goes nowhere.
  ClickState c = s.click[b];
  s.click[b] = ClickState();
  HWND target = mouseTarget();
  if (!target) return;
  postMouse(target, buttonMsg(b, 1), t);
  // A click needs a recorded press that did not move, was not a double click, and landed on the
  // same window that gets the release.
  if (c.active && !c.moved && !c.dbl && c.hwnd == target) postMouse(target, buttonMsg(b, 3), t);
}

static void translateKey(const RawInput& r) {
  System& s = sys();
  const PMINPUT& in = r.in;
  ULONG fl = 0;
  if (in.kind == PMIN_CHAR) {
    fl = KC_CHAR;
  } else {
    ULONG id = keyId(in);
    // A second key-down while the key is held, such as auto-repeat, carries KC_PREVDOWN.
    bool wasDown = s.keysDown.count(id) != 0;
    ULONG bit = modifierBit(in.vk);
    if (in.kind == PMIN_KEYDOWN) {
      s.keysDown[id] = true;
      // The modifier bit changes before the flags are merged at the end. A Shift press therefore
      // already carries KC_SHIFT, and its release no longer does.
      s.kcState |= bit;
      if (wasDown) fl |= KC_PREVDOWN;
    } else {
      s.keysDown.erase(id);
      s.kcState &= ~bit;
      // A release is always marked as previously down, even for a key never seen going down.
      fl |= KC_KEYUP | KC_PREVDOWN;
    }
    if (in.vk) fl |= KC_VIRTUALKEY;
    if (in.scan) fl |= KC_SCANCODE;
    if (in.ch) fl |= KC_CHAR;
  }
  fl |= s.kcState;
  // A key grab held by a live window takes the keyboard from the focus window.
  HWND target = s.keyGrab && win(s.keyGrab) ? s.keyGrab : s.focus;
  Window* f = win(target);
  if (!f || !enabledChain(f)) return;
  // Accelerators are tried only for key-downs sent to the focus window, never for pure character
  // events. When one matches, no WM_CHAR is posted.
  if (target == s.focus && !(fl & KC_KEYUP) && in.kind != PMIN_CHAR && translateAccel(target, fl, in.ch, in.vk)) return;
  // mp1 packs the flags, a repeat count of 1 and the scan code. mp2 packs the character and the
  // virtual key.
  post(target, WM_CHAR, MPFROMSH2CH(fl, 1, in.scan), MPFROM2SHORT(in.ch, in.vk), static_cast<ULONG>(r.time));
}

// Every raw button event taken from the queue is counted, including those that reach no window.
static unsigned long buttonInputs = 0;

unsigned long buttonInputsTranslated() { return buttonInputs; }

// One event is handled per call, oldest first. It returns false only when the queue is empty, so a
// caller loops until false.
bool translateOneInput() {
  System& s = sys();
  if (s.input.empty()) return false;
  // The event is copied before it is popped, because a reference to the front would dangle.
  RawInput r = s.input.front();
  s.input.pop_front();
  if (r.in.kind == PMIN_BUTTONDOWN || r.in.kind == PMIN_BUTTONUP) ++buttonInputs;
  switch (r.in.kind) {
    case PMIN_MOVE:
    case PMIN_WHEEL:
    case PMIN_BUTTONDOWN:
    case PMIN_BUTTONUP: translateMouse(r); break;
    case PMIN_KEYDOWN:
    case PMIN_KEYUP:
    case PMIN_CHAR: translateKey(r); break;
  }
  return true;
}

void raiseTopLevel(HWND top) {
  Window* d = win(HWND_DESKTOP);
  if (!d || !win(top)) return;
  WinSetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  // Windows it owns (dialogs, tool windows) stay above it, in their own order; so do those
  // owned by a window inside it (a tool window of a frame's client).
  auto topLevelOf = [&](HWND h) {
    Window* w = win(h);
    // The walk stops at a child of the desktop; the depth cap of 64 ends it on a cyclic chain.
    for (int depth = 0; w && w->parent && w->parent != HWND_DESKTOP && depth < 64; ++depth) w = win(w->parent);
    return w ? w->hwnd : HWND(0);
  };
  auto ownedBy = [&](HWND h) {
    Window* w = win(h);
    // The walk climbs owner links from top-level window to top-level window, so a window owned by
    // something inside another window owned by top still counts.
    for (int depth = 0; w && w->owner && depth < 64; ++depth) {
      const HWND ownerTop = topLevelOf(w->owner);
      if (ownerTop == top) return true;
      w = win(ownerTop);
    }
    return false;
  };
  // The child list is copied because each WinSetWindowPos reorders the desktop's children during
  // the loop.
  std::vector<HWND> order = d->children;
  for (HWND h : order) {
    if (h != top && ownedBy(h)) WinSetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  }
}

// Every input reference to the window is dropped, so later events cannot be aimed at it. The focus
// is not touched here.
void releaseInputFor(HWND hwnd) {
  System& s = sys();
  if (s.capture == hwnd) s.capture = 0;
  if (s.keyGrab == hwnd) s.keyGrab = 0;
  if (s.active == hwnd) s.active = 0;
  for (ClickState& c : s.click) {
    if (c.hwnd == hwnd) c = ClickState();
  }
  if (s.lastPress.hwnd == hwnd) s.lastPress = LastPress();
}

// ---------------------------------------------------------------------------------------
// Pointer shapes

static HPOINTER addPointer(PointerPic pic) {
  System& s = sys();
  // Handles come from a counter that this code only ever increments.
  HPOINTER h = s.nextPointer++;
  s.pointers[h] = std::move(pic);
  return h;
}

// Pictures in text: '#' black, '.' white, anything else transparent; rows from the top.
static PointerPic pictureFrom(const char* const* rows, LONG cy, LONG xHot, LONG yHotFromTop) {
  PointerPic p;
  p.cx = 0;
  // The width is the longest row. Shorter rows keep the zero fill, which is transparent.
  for (LONG r = 0; r < cy; ++r) p.cx = std::max<LONG>(p.cx, static_cast<LONG>(strlen(rows[r])));
  p.cy = cy;
  p.xHot = xHot;
  // Rows are given from the top, but yHot counts from the bottom. For example, the arrow has 17
  // rows and its hot spot is on the top row, so yHot is 16.
  p.yHot = cy - 1 - yHotFromTop;
  p.argb.assign(static_cast<size_t>(p.cx * p.cy), 0);
  for (LONG r = 0; r < cy; ++r) {
    for (LONG c = 0; rows[r][c]; ++c) {
      uint32_t v = rows[r][c] == '#' ? 0xFF000000u : rows[r][c] == '.' ? 0xFFFFFFFFu : 0;
      p.argb[static_cast<size_t>(r * p.cx + c)] = v;
    }
  }
  // System pictures are refused by WinDestroyPointer.
  p.system = true;
  return p;
}

void createSysPointers() {
  System& s = sys();
  static const char* const arrow[] = {
      "#", "##", "#.#", "#..#", "#...#", "#....#", "#.....#", "#......#", "#.......#", "#........#",
      "#.....####", "#..#..#", "#.# #..#", "##  #..#", "#    #..#", "     #..#", "      ##",
  };
  static const char* const text[] = {
      "###.###", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ",
      "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "###.###",
  };
  static const char* const wait[] = {
      "###########", "#.........#", " #.......# ", "  #.....#  ", "   #...#   ", "    #.#    ",
      "   #...#   ", "  #.....#  ", " #.......# ", "#.........#", "###########",
  };
  static const char* const move[] = {
      "     #     ", "    ###    ", "   # # #   ", "     #     ", " #   #   # ", "###########",
      " #   #   # ", "     #     ", "   # # #   ", "    ###    ", "     #     ",
  };
  s.sysPointers[SPTR_ARROW] = addPointer(pictureFrom(arrow, 17, 0, 0));
  // The hot spot of the text beam is at column 3, row 7 from the top: the middle of a 7-wide,
  // 15-high picture.
  s.sysPointers[SPTR_TEXT] = addPointer(pictureFrom(text, 15, 3, 7));
  s.sysPointers[SPTR_WAIT] = addPointer(pictureFrom(wait, 11, 5, 5));
  s.sysPointers[SPTR_MOVE] = addPointer(pictureFrom(move, 11, 5, 5));
  static const char* const nwse[] = {
      "#####     ", "#...#     ", "#..#      ", "#.#.#     ", "## #.#    ", "    #.# ##",
      "     #.#.#", "      #..#", "     #...#", "     #####",
  };
  static const char* const nesw[] = {
      "     #####", "     #...#", "      #..#", "     #.#.#", "    #.# ##", "## #.#    ",
      "#.#.#     ", "#..#      ", "#...#     ", "#####     ",
  };
  static const char* const we[] = {
      "   #     #   ", "  ##     ##  ", " #.#######.# ", "#...........#", " #.#######.# ", "  ##     ##  ",
      "   #     #   ",
  };
  static const char* const ns[] = {
      "   #   ", "  #.#  ", " #...# ", "###.###", "  #.#  ", "  #.#  ", "  #.#  ", "  #.#  ", "  #.#  ",
      "###.###", " #...# ", "  #.#  ", "   #   ",
  };
  s.sysPointers[SPTR_SIZENWSE] = addPointer(pictureFrom(nwse, 10, 4, 4));
  s.sysPointers[SPTR_SIZENESW] = addPointer(pictureFrom(nesw, 10, 4, 4));
  // The 13-wide, 7-high arrow has its hot spot at its centre, (6,3).
  s.sysPointers[SPTR_SIZEWE] = addPointer(pictureFrom(we, 7, 6, 3));
  s.sysPointers[SPTR_SIZENS] = addPointer(pictureFrom(ns, 13, 3, 6));
}

// System pictures go too. With currentPointer at 0, a later applyPointer hands the backend no
// picture.
void destroyPointers() {
  System& s = sys();
  s.pointers.clear();
  for (HPOINTER& h : s.sysPointers) h = 0;
  s.currentPointer = 0;
}

void applyPointer() {
  System& s = sys();
  if (!s.backend) return;
  // A handle with no picture, 0 or one since destroyed, reaches the backend as nullptr.
  auto it = s.pointers.find(s.currentPointer);
  s.backend->setCursor(s.currentPointer, it == s.pointers.end() ? nullptr : &it->second);
}

}  // namespace pmwin

using namespace pmwin;

BOOL pmInjectInput(const PMINPUT* input) {
  System& s = sys();
  // Input can only be injected after start, from the main thread, and with a non-null event.
  if (!s.started || !input || !onMainThread()) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (input->kind) {
    case PMIN_MOVE: break;
    case PMIN_WHEEL:
      if (!input->delta) {
        setError(PMERR_INVALID_PARAMETER);
        return FALSE;
      }
      break;
    case PMIN_BUTTONDOWN:
    case PMIN_BUTTONUP:
      // Buttons must be 1 to 3, because the message table and the button state are indexed by this
      // number.
      if (input->button < 1 || input->button > 3) {
        setError(PMERR_INVALID_PARAMETER);
        return FALSE;
      }
      break;
    case PMIN_KEYDOWN:
    case PMIN_KEYUP:
      // A key event must name the key somehow: by virtual key, scan code or character.
      if (!input->vk && !input->scan && !input->ch) {
        setError(PMERR_INVALID_PARAMETER);
        return FALSE;
      }
      break;
    case PMIN_CHAR:
      if (!input->ch) {
        setError(PMERR_INVALID_PARAMETER);
        return FALSE;
      }
      break;
    default: setError(PMERR_INVALID_PARAMETER); return FALSE;
  }
  // Coordinates are not checked here; translateMouse clamps them to the desktop.
  queueInput(*input);
  return TRUE;
}

BOOL WinSetCapture(HWND, HWND hwnd) {
  System& s = sys();
  // A null or desktop handle releases the capture. Enabled state is not checked, since a capture
  // window gets mouse input even when disabled.
  if (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP) {
    s.capture = 0;
    return TRUE;
  }
  Window* w = win(hwnd);
  if (!w || w->destroying) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  s.capture = hwnd;
  return TRUE;
}

HWND WinQueryCapture(HWND) { return sys().capture; }

static void setActive(HWND top) {
  System& s = sys();
  if (s.active == top) return;
  HWND old = s.active;
  s.active = top;
  // The old window hears of losing activation before the new one hears of gaining it. If that
  // handler activates some other window, the new one gets no WM_ACTIVATE.
  if (old && win(old)) WinSendMsg(old, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(top));
  if (top && win(top) && s.active == top) WinSendMsg(top, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(old));
}

BOOL WinSetFocus(HWND, HWND hwndSetFocus) {
  System& s = sys();
  if (hwndSetFocus == HWND_DESKTOP) hwndSetFocus = 0;
  Window* w = win(hwndSetFocus);
  if (hwndSetFocus && (!w || w->destroying || hwndSetFocus == HWND_OBJECT)) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  // The steps run in order: record the focus, raise and activate its top-level window, tell the
  // old window, tell the new one, then notify frames.
  HWND old = s.focus;
  if (old == hwndSetFocus) return TRUE;
  s.focus = hwndSetFocus;
  HWND top = hwndSetFocus ? topLevelOf(hwndSetFocus) : 0;
  if (top) raiseTopLevel(top);
  setActive(top);
  if (s.focus != hwndSetFocus) return TRUE;  // a handler moved it on
  if (old && win(old)) WinSendMsg(old, WM_SETFOCUS, MPFROMHWND(hwndSetFocus), MPFROMLONG(FALSE));
  if (s.focus == hwndSetFocus && hwndSetFocus && win(hwndSetFocus)) {
    WinSendMsg(hwndSetFocus, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
  }
  frameFocusChanged(old, s.focus);
  return TRUE;
}

HWND WinQueryFocus(HWND) { return sys().focus; }
HWND WinQueryActiveWindow(HWND) { return sys().active; }

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
  System& s = sys();
  HWND top = topLevelOf(hwnd);
  if (!top) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  raiseTopLevel(top);
  // If the focus is outside the window, the focus moves to the top-level window itself, and
  // WinSetFocus then does the activation.
  if (!isDescendant(s.focus, top)) return WinSetFocus(HWND_DESKTOP, top);
  setActive(top);
  return TRUE;
}

LONG WinGetKeyState(HWND, LONG vkey) {
  System& s = sys();
  // A button that is down gives 0x8000 and one that is up gives 0; no toggle state is reported.
  if (vkey >= VK_BUTTON1 && vkey <= VK_BUTTON3) return s.buttons[vkey] ? 0x8000 : 0;
  // Ids from characters (0x10000 and above) can never be queried.
  if (vkey <= 0 || vkey > 0xFFFF) return 0;
  return s.keysDown.count(static_cast<ULONG>(vkey)) ? 0x8000 : 0;
}

BOOL WinQueryPointerPos(HWND, PPOINTL pptl) {
  if (!pptl || !sys().started) return FALSE;
  *pptl = sys().pointer;
  return TRUE;
}

// The display's pointer follows WinSetPointerPos once the program has nothing more to do, and
// only when the program put it somewhere else than where it was: a program that sets the
// pointer where it already is, or moves it there and back (to make its windows see a move),
// does not pull back a pointer the user has moved on meanwhile (whose moves it has not read
// yet).
namespace {
// from is the pointer position at the first WinSetPointerPos since the last flush; to is the
// latest target.
struct PendingWarp {
  bool pending = false;
  POINTL from{0, 0}, to{0, 0};
};
PendingWarp warp;
}  // namespace

namespace pmwin {
// The backend is moved only when there is a net displacement. For example, from (10,10) to (50,50)
// and back to (10,10) leaves from equal to to, so nothing moves.
void flushPointerWarp() {
  if (!warp.pending) return;
  warp.pending = false;
  System& s = sys();
  if (s.started && (warp.to.x != warp.from.x || warp.to.y != warp.from.y)) s.backend->warpPointer(warp.to.x, warp.to.y);
}
}  // namespace pmwin

BOOL WinSetPointerPos(HWND, LONG x, LONG y) {
  System& s = sys();
  if (!s.started) return FALSE;
  Window* d = win(HWND_DESKTOP);
  x = std::max<LONG>(0, std::min<LONG>(x, d->cx - 1));
  y = std::max<LONG>(0, std::min<LONG>(y, d->cy - 1));
  // Only the first call in a batch records where the pointer started.
  if (!warp.pending) warp = PendingWarp{true, s.pointer, POINTL{x, y}};
  warp.to = POINTL{x, y};
  // The position changes at once, so WinQueryPointerPos sees it before the queued move is
  // translated.
  s.pointer = POINTL{x, y};
  // The window under the pointer hears of it as of any move, after what is queued.
  PMINPUT in{PMIN_MOVE, x, y, 0, 0, 0, 0};
  queueInput(in);
  return TRUE;
}

BOOL WinSetPointer(HWND, HPOINTER hptrNew) {
  System& s = sys();
  if (hptrNew && !s.pointers.count(hptrNew)) {
    setError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  // This flag is set on every valid call, even when the shape stays the same.
  s.pointerSetInMove = true;
  // An unchanged handle is not sent to the backend again.
  if (s.currentPointer == hptrNew) return TRUE;
  s.currentPointer = hptrNew;
  applyPointer();
  return TRUE;
}

HPOINTER WinQueryPointer(HWND) { return sys().currentPointer; }

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL fCopy) {
  System& s = sys();
  // Only indexes 1 to 9 with a picture created by createSysPointers are accepted.
  if (iptr < 1 || iptr >= 10 || !s.sysPointers[iptr]) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  HPOINTER h = s.sysPointers[iptr];
  if (!fCopy) return h;
  // The copy gets a new handle and is not a system picture, so the caller may destroy it.
  PointerPic copy = s.pointers[h];
  copy.system = false;
  return addPointer(std::move(copy));
}

BOOL WinDestroyPointer(HPOINTER hptr) {
  System& s = sys();
  auto it = s.pointers.find(hptr);
  // Unknown handles and system pictures are refused.
  if (it == s.pointers.end() || it->second.system) {
    setError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  s.pointers.erase(it);
  if (s.backend) s.backend->forgetCursor(hptr);
  // If the current pointer is destroyed, the arrow shows in its place.
  if (s.currentPointer == hptr) {
    s.currentPointer = s.sysPointers[SPTR_ARROW];
    applyPointer();
  }
  return TRUE;
}

HPOINTER pmCreatePointer(const ULONG* argb, LONG cx, LONG cy, LONG xHot, LONG yHot) {
  // argb must hold cx*cy values. Each side may be at most 256, and the hot spot must lie inside
  // the picture.
  if (!sys().started || !argb || cx <= 0 || cy <= 0 || cx > 256 || cy > 256 || xHot < 0 || yHot < 0 ||
      xHot >= cx || yHot >= cy) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  PointerPic p;
  p.cx = cx;
  p.cy = cy;
  p.xHot = xHot;
  p.yHot = yHot;
  p.argb.assign(argb, argb + static_cast<size_t>(cx) * static_cast<size_t>(cy));
  return addPointer(std::move(p));
}

BOOL WinQueryPointerInfo(HPOINTER hptr, POINTERINFO* info) {
  System& s = sys();
  auto it = s.pointers.find(hptr);
  if (!info || it == s.pointers.end()) {
    setError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  *info = POINTERINFO{TRUE, it->second.xHot, it->second.yHot, 0, 0, 0, 0};
  return TRUE;
}

BOOL pmQueryPointerPicture(HPOINTER hptr, LONG* cx, LONG* cy, ULONG* argb, ULONG count) {
  System& s = sys();
  auto it = s.pointers.find(hptr);
  if (it == s.pointers.end()) {
    setError(PMERR_INVALID_HPTR);
    return FALSE;
  }
  const PointerPic& p = it->second;
  if (cx) *cx = p.cx;
  if (cy) *cy = p.cy;
  // At most count values are copied, rows first in storage order. A null argb returns just the
  // size. For example, a 10x10 picture with count 50 copies its first five rows.
  if (argb) std::copy_n(p.argb.begin(), std::min<size_t>(count, p.argb.size()), argb);
  return TRUE;
}
