// Arbitrary input against the standard controls: every 4 bytes are one step (pointer moves,
// presses and releases, keys and typed characters, popup menus, and messages with arbitrary
// numbers sent to the controls), run on a headless desktop with a dialog holding each control.
#include <cstring>
#include <vector>

#include "fuzz_common.h"
#include "pm_display.h"
#include "pmctl.h"

namespace {

// Window procedure of the "FuzzDialog" class. It answers the owner-drawn menu items' size and draw
// requests with answers that vary by item id. It swallows WM_COMMAND, so a chosen menu item or a
// button press never closes the dialog, and it passes everything else to WinDefDlgProc.
MRESULT dialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_MEASUREITEM) {
    auto* oi = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
    // The width is fixed at 60 and the height comes from the id: item 101 gets 101 % 30 = 11, and
    // item 120 would get 0.
    oi->rclItem.xRight = oi->rclItem.xLeft + 60;
    return MRFROMSHORT(oi->idItem % 30);  // 0 too: the menu must cope with any answer
  }
  if (msg == WM_DRAWITEM) {
    auto* oi = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
    // The colour table is switched to RGB mode so that 0x00FF00 below is taken as an RGB value and
    // not as a table index.
    GpiCreateLogColorTable(oi->hps, 0, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(oi->hps, &oi->rclItem, 0x00FF00);
    // Odd ids clear both attribute words, and ids divisible by 3 answer FALSE, so the menu meets a
    // mix of answers for the items it asked the owner to draw.
    if (oi->idItem % 2) oi->fsAttribute = oi->fsAttributeOld = 0;
    return MRFROMLONG(oi->idItem % 3 != 0);
  }
  if (msg == WM_COMMAND) return 0;  // the dialog stays
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Handles to every window one input acts on. menu and sub are object windows, not children of dlg,
// so destroying the dialog does not remove them.
struct Scene {
  HWND dlg, button, radio1, radio2, entry, list, combo, book, menu, sub;
};

// Called once per process, through the static in the fuzz entry. It sets up a 320 by 240 headless
// desktop, the anchor block and its queue, and the dialog class. The entry builds every later
// window on top of these.
HAB start() {
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 320, 240, nullptr};
  pmConfigureDisplay(&cfg);
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "FuzzDialog", dialogProc, 0, 0);
  return hab;
}

// Creates a visible child with the same window as parent and owner. data reaches the control as
// its creation data, as the ENTRYFDATA of the entry field does.
HWND make(HWND parent, PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id, void* data = nullptr) {
  return WinCreateWindow(parent, cls, text, style | WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP, id, data, nullptr);
}

Scene build() {
  Scene s;
  // The dialog covers the whole 320 by 240 desktop, so every injected point, scaled to that size,
  // lands on it or on one of its controls.
  s.dlg = WinCreateWindow(HWND_DESKTOP, "FuzzDialog", "", WS_VISIBLE, 0, 0, 320, 240, 0, HWND_TOP, 1, nullptr, nullptr);
  s.button = make(s.dlg, WC_BUTTON, "~OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 5, 5, 60, 24, 10);
  s.radio1 = make(s.dlg, WC_BUTTON, "One", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 70, 5, 60, 20, 11);
  s.radio2 = make(s.dlg, WC_BUTTON, "Two", BS_AUTORADIOBUTTON, 70, 27, 60, 20, 12);
  // An entry limit of 12 characters and an empty selection.
  ENTRYFDATA ef{sizeof ef, 12, 0, 0};
  s.entry = make(s.dlg, WC_ENTRYFIELD, "text", ES_MARGIN | WS_TABSTOP, 140, 5, 100, 22, 13, &ef);
  s.list = make(s.dlg, WC_LISTBOX, "", WS_TABSTOP, 5, 60, 100, 60, 14);
  for (const char* t : {"a", "bb", "ccc", "dddd", "e", "f", "g"})
    WinSendMsg(s.list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(t));
  s.combo = make(s.dlg, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 120, 40, 100, 80, 15);
  for (const char* t : {"x", "y", "z"}) WinSendMsg(s.combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
  s.book = make(s.dlg, WC_NOTEBOOK, "", WS_TABSTOP, 110, 130, 200, 100, 16);
  for (const char* t : {"One", "Two", "Three"}) {
    // Each page is appended as the last major tab. The returned page id then names it for its tab
    // text and its page window.
    ULONG id = LONGFROMMR(WinSendMsg(s.book, BKM_INSERTPAGE, MPVOID, MPFROM2SHORT(BKA_MAJOR, BKA_LAST)));
    WinSendMsg(s.book, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(t));
    HWND page = make(s.dlg, WC_STATIC, t, SS_TEXT, 0, 0, 10, 10, 0);
    WinSendMsg(s.book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page));
  }
  // sub is created first because item 103 of menu hangs it as its submenu.
  s.sub = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 20, nullptr, nullptr);
  s.menu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 21, nullptr, nullptr);
  const USHORT styles[] = {MIS_TEXT, MIS_OWNERDRAW, MIS_SEPARATOR, MIS_TEXT, MIS_OWNERDRAW};
  // sub gets items 200 to 204 and menu gets items 100 to 104, both in the styles order. Only
  // menu's item 103 becomes a submenu, because mi is made afresh on each pass.
  for (USHORT i = 0; i < 5; ++i) {
    MENUITEM mi{MIT_END, styles[i], 0, static_cast<USHORT>(200 + i), 0, 0};
    WinSendMsg(s.sub, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("~sub"));
    mi.id = static_cast<USHORT>(100 + i);
    if (i == 3) {
      mi.afStyle |= MIS_SUBMENU;
      mi.hwndSubMenu = s.sub;
    }
    WinSendMsg(s.menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("~item\tF1"));
  }
  return s;
}

// A step picks one of these 19 keys by a % 19.
const USHORT kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_TAB, VK_NEWLINE, VK_ESC,
                        VK_BACKSPACE, VK_DELETE, VK_INSERT, VK_SPACE, VK_PAGEUP, VK_PAGEDOWN, VK_F4, VK_SHIFT,
                        VK_CTRL, VK_ALT};
// 20 messages. A step sends one of them, by a % 20, to any of the targets.
const ULONG kMessages[] = {LM_SELECTITEM,  LM_DELETEITEM, LM_INSERTITEM, LM_SETTOPINDEX, LM_SETITEMHEIGHT,
                           EM_SETSEL,      EM_SETTEXTLIMIT, EM_CUT,      EM_PASTE,       MM_DELETEITEM,
                           MM_SETITEMATTR, MM_SELECTITEM, MM_REMOVEITEM, BKM_TURNTOPAGE, BKM_DELETEPAGE,
                           CBM_SHOWLIST,   BM_SETCHECK,   BM_CLICK,      MM_ENDMENUMODE, BKM_SETDIMENSIONS};

}  // namespace

// Fontconfig keeps allocations until the process ends without a pointer the leak checker
// sees; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Each input gets a scene of its own, destroyed at the end. Only the desktop and the queue from
// start() last across inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HAB hab = start();
  (void)hab;
  Scene s = build();
  const HWND targets[] = {s.button, s.radio1, s.entry, s.list, s.combo, s.book, s.menu, s.sub, s.dlg};
  // Messages left from creating the controls are handled before the first step.
  pmProcessPending();
  // At most 256 steps of 4 bytes each. A tail shorter than 4 bytes is ignored.
  for (size_t i = 0; i + 4 <= size && i < 4 * 256; i += 4) {
    const uint8_t op = data[i] % 10, a = data[i + 1], b = data[i + 2], c = data[i + 3];
    // Bytes are scaled to desktop points: a = 128 gives x 160, and b = 255 gives y 239.
    PMINPUT in{PMIN_MOVE, a * 320 / 256, b * 240 / 256, 0, 0, 0, 0};
    switch (op) {
      case 0: pmInjectInput(&in); break;
      case 1:
      case 2:
        in.kind = op == 1 ? PMIN_BUTTONDOWN : PMIN_BUTTONUP;
        // Presses and releases land wherever the pointer already is.
        in.x = PMIN_ATPOINTER;
        in.button = 1 + c % 3;
        pmInjectInput(&in);
        break;
      case 3:
      case 4:
        in = PMINPUT{op == 3 ? PMIN_KEYDOWN : PMIN_KEYUP, 0, 0, 0, kKeys[a % (sizeof kKeys / sizeof kKeys[0])], 0,
                     (c & 1) ? static_cast<ULONG>('c' + b % 20) : 0};
        pmInjectInput(&in);
        break;
      case 5:
        in = PMINPUT{PMIN_CHAR, 0, 0, 0, 0, 0, static_cast<ULONG>(b) << 8 | a};
        if (in.ch) pmInjectInput(&in);
        break;
      case 6:
        // The item to position on is 100 + c % 6, so 105 names no item of either menu.
        WinPopupMenu(HWND_DESKTOP, s.dlg, (c & 1) ? s.sub : s.menu, a * 320 / 256, b * 240 / 256, 100 + c % 6,
                     (c & 2) ? PU_POSITIONONITEM : PU_KEYBOARD);
        break;
      case 7: {
        ULONG msg = kMessages[a % (sizeof kMessages / sizeof kMessages[0])];
        HWND to = targets[c % (sizeof targets / sizeof targets[0])];
        // Both halves are sign-extended bytes, so indices such as -1 reach the controls (b = 0xFF
        // gives -1).
        MPARAM mp1 = MPFROM2SHORT(static_cast<SHORT>(static_cast<int8_t>(b)), static_cast<SHORT>(static_cast<int8_t>(c)));
        // LM_INSERTITEM reads mp2 as text, so it alone gets a real string.
        MPARAM mp2 = (msg == LM_INSERTITEM) ? MPFROMP("new") : MPFROM2SHORT(b, c);
        WinSendMsg(to, msg, mp1, mp2);
        break;
      }
      // The clock moves by up to 1020 (a * 4), so the controls' timers get a chance to fire.
      case 8: pmAdvanceClock(a * 4); break;
      default:
        WinSetFocus(HWND_DESKTOP, targets[a % (sizeof targets / sizeof targets[0])]);
        break;
    }
    pmProcessPending();
  }
  // Menu mode is ended first, so a menu the input left open is closed before its windows go.
  WinSendMsg(s.menu, MM_ENDMENUMODE, MPFROMLONG(TRUE), MPVOID);
  WinDestroyWindow(s.dlg);
  WinDestroyWindow(s.menu);
  WinDestroyWindow(s.sub);
  pmProcessPending();
  return 0;
}
