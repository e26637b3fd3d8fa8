// Accelerator tables: keys that become a frame's commands before they reach the focus window.
#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "impl/pm_winimpl.h"
#include "pmctl.h"

namespace pmwin {

namespace {

std::map<HACCEL, std::vector<ACCEL>>& tables() {
  static std::map<HACCEL, std::vector<ACCEL>> t;
  return t;
}

HACCEL nextTable = 0x5000;

ULONG foldCase(ULONG ch) { return ch < 0x80 ? static_cast<ULONG>(tolower(static_cast<int>(ch))) : ch; }

bool matches(const ACCEL& a, ULONG fl, ULONG ch, USHORT vk) {
  const ULONG mods = fl & (KC_SHIFT | KC_CTRL | KC_ALT);
  const ULONG want = (a.fs & AF_SHIFT ? KC_SHIFT : 0) | (a.fs & AF_CONTROL ? KC_CTRL : 0) | (a.fs & AF_ALT ? KC_ALT : 0);
  if (mods != want) return false;
  if (a.fs & AF_VIRTUALKEY) return vk && vk == a.key;
  // A character key: what it types (Ctrl and Alt keys carry their character themselves).
  return ch && foldCase(ch) == foldCase(a.key);
}

// The command names an item of the frame's menu bar that cannot be chosen now.
bool disabledInBar(HWND frame, USHORT cmd) {
  HWND bar = WinWindowFromID(frame, FID_MENU);
  if (!bar) return false;
  MENUITEM mi;
  if (!WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(cmd, TRUE), MPFROMP(&mi))) return false;
  return (mi.afAttribute & MIA_DISABLED) != 0;
}

// The menu of the bar (or of one of its menus, searched depth first) that holds the command as
// one of its own items, or 0.
HWND menuHolding(HWND menu, USHORT cmd, int depth) {
  const LONG n = LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (LONG i = 0; i < n; ++i) {
    const USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID));
    if (id == cmd) return menu;
    MENUITEM mi;
    if (depth < 4 && WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi)) && mi.hwndSubMenu) {
      if (HWND h = menuHolding(mi.hwndSubMenu, cmd, depth + 1)) return h;
    }
  }
  return 0;
}

// Before a key chooses an item of the menu bar, WM_INITMENU tells of the menu that holds it, as
// when that menu opens: the owner brings the item's state up to date (an Undo that has become
// possible since the menu was last open is enabled again).
void initMenuOf(HWND frame, USHORT cmd) {
  HWND bar = WinWindowFromID(frame, FID_MENU);
  if (!bar) return;
  HWND holder = menuHolding(bar, cmd, 0);
  if (holder && holder != bar) {
    // To whom the bar tells its menus' opening: its owner (the frame passes it to its client).
    HWND owner = WinQueryWindow(bar, QW_OWNER);
    WinSendMsg(owner ? owner : frame, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(holder, QWS_ID)),
               MPFROMHWND(holder));
  }
}

}  // namespace

// The frame around this one, else the frame of the window owning it (a tool window's main
// window), or 0.
HWND outerFrame(HWND f) {
  if (HWND p = frameOf(WinQueryWindow(f, QW_PARENT))) return p;
  return frameOf(WinQueryWindow(f, QW_OWNER));
}

bool translateAccel(HWND focus, ULONG fl, ULONG ch, USHORT vk) {
  // The frames around the focus, innermost first, then those owning them; a disabled one
  // (whose modal dialog runs) takes no keys.
  int depth = 0;
  for (HWND f = frameOf(focus); f && depth < 16; f = outerFrame(f), ++depth) {
    Window* w = win(f);
    if (!w || !enabledChain(w)) break;
    auto it = tables().find(w->accel);
    if (it != tables().end()) {
      for (const ACCEL& a : it->second) {
        if (!matches(a, fl, ch, vk)) continue;
        initMenuOf(f, a.cmd);
        if (!disabledInBar(f, a.cmd)) {
          WinPostMsg(f, WM_COMMAND, MPFROMSHORT(a.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        }
        return true;
      }
    }
    if (WinWindowFromID(f, FID_MENU) && menuBarKey(f, fl, ch, vk)) return true;
  }
  return false;
}

void destroyAccelTables() { tables().clear(); }

}  // namespace pmwin

using namespace pmwin;

HACCEL pmCreateAccelTable(const ACCEL* paccel, ULONG cAccel) {
  if ((!paccel && cAccel) || cAccel > 4096) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  for (ULONG i = 0; i < cAccel; ++i) {
    const ACCEL& a = paccel[i];
    if (!a.key || ((a.fs & AF_CHAR) != 0) == ((a.fs & AF_VIRTUALKEY) != 0)) {
      setError(PMERR_INVALID_PARAMETER);
      return 0;
    }
  }
  HACCEL h = nextTable++;
  tables()[h] = std::vector<ACCEL>(paccel, paccel + cAccel);
  return h;
}

BOOL WinDestroyAccelTable(HACCEL haccel) {
  if (!tables().erase(haccel)) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  for (auto& kv : sys().windows) {
    if (kv.second && kv.second->accel == haccel) kv.second->accel = 0;
  }
  return TRUE;
}

BOOL WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame) {
  Window* w = win(hwndFrame);
  if (!w || !frameOf(hwndFrame) || frameOf(hwndFrame) != hwndFrame) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (haccel && !tables().count(haccel)) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  w->accel = haccel;
  return TRUE;
}

HACCEL WinQueryAccelTable(HAB, HWND hwndFrame) {
  Window* w = win(hwndFrame);
  return w ? w->accel : 0;
}

ULONG pmQueryAccelTable(HACCEL haccel, ACCEL* paccel, ULONG cMax) {
  auto it = tables().find(haccel);
  if (it == tables().end()) return 0;
  ULONG n = static_cast<ULONG>(it->second.size());
  if (paccel) std::copy_n(it->second.begin(), std::min(n, cMax), paccel);
  return n;
}
