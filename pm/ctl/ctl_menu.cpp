// Popup menus. A menu is a window of items laid out top to bottom; WinPopupMenu shows one and
// starts a menu session: a hidden tracking window takes the pointer (capture) and the keys,
// and hands each mouse message to the menu under the pointer (so that a subclassed menu
// sees the input inside it, in its own coordinates) and each key to the innermost open menu.
// Submenus open beside their item when it is highlighted. Choosing an item ends the session
// and posts WM_COMMAND to the window the session reports to; a press outside every open menu
// ends it without a choice.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "impl/ctl_impl.h"

namespace pmctl {

namespace {

// An item as the menu keeps it: the MENUITEM record from the owner, its text, and its rectangle in
// the menu's own coordinates, which layout or layoutBar fills in.
struct MItem {
  // MIA_HILITED in afAttribute is set only through setHilite, which clears the previous holder
  // first, so at most one item of a menu carries it; insertion clears it and MM_SETITEM keeps the
  // old value.
  MENUITEM mi{};
  std::string text;
  // Stale until the menu is laid out again; for a bar it is recomputed before each paint and each
  // mouse message.
  RECTL rect{0, 0, 0, 0};
};

// Per-window state of a menu, created on WM_CREATE, fetched with stateOf and dropped on
// WM_DESTROY.
struct Menu {
  std::vector<MItem> items;
  // Empty space kept above the first item, set by MM_SETTOPSPACE and never negative.
  LONG topSpace = 0;
  // Cleared by every change of the items; paint and MM_QUERYITEMRECT lay the menu out again when
  // it is false.
  bool laidOut = false;
  // While shown in a session
  bool shown = false;
  // The popup whose item opened this one; 0 for the root of a session and for a submenu hung from
  // a bar, which makes Left and Esc in it go to the bar.
  HWND parentMenu = 0;
  // The submenu now shown from one of the items, or 0; chain() follows these links from the
  // session's root.
  HWND openSub = 0;
  // Opened on the left of its parent menu, where the submenus it opens go on as well while
  // there is room: a cascade that turned at the screen's edge does not come back over itself.
  bool leftward = false;
};

// One menu session at a time, as there is one pointer.
struct Session {
  // True between startSession and endSession; trackerProc passes every message to default
  // processing while it is false.
  bool active = false;
  // The zero-sized window that holds the pointer capture and the key grab; endSession destroys it.
  HWND tracker = 0;
  // The outermost shown popup; 0 for a bar session until one of the bar's items opens its submenu.
  HWND root = 0;
  // The window that hears WM_INITMENU, WM_MENUSELECT, WM_MENUEND and WM_COMMAND for every menu
  // shown in the session.
  HWND notify = 0;
  // Whether the choice came from the pointer; it goes out as the second short of WM_COMMAND's mp2.
  bool pointerUsed = false;
  HWND bar = 0;  // the menu bar the session started from, or 0
};

// A function-local static: one session for the whole process, built on first use.
Session& session() {
  static Session s;
  return s;
}

// Width of the frame on each side of a popup; item rectangles start inside it.
constexpr LONG kBorder = 2;
constexpr LONG kCheckColumn = 18;  // left of the text: the check mark
constexpr LONG kArrowColumn = 16;  // right of the text: the submenu arrow
constexpr LONG kOwnerMargin = 8;   // right of what an owner-drawn item measured
// Class of the tracking window, registered by startSession each time a session starts.
constexpr char kTrackerClass[] = "#menutrack";

// The class name is read into a short buffer and compared with WC_MENU; everything that treats a
// handle as a menu goes through this check.
bool isMenu(HWND hwnd) {
  char cls[8] = {0};
  WinQueryClassName(hwnd, sizeof cls, cls);
  return std::strcmp(cls, WC_MENU) == 0;
}

// Handles taken from items and from the session may no longer name menus, so every caller tests
// the result for null.
Menu* menuOf(HWND hwnd) { return isMenu(hwnd) ? stateOf<Menu>(hwnd) : nullptr; }

// A bar is a menu with MS_ACTIONBAR: its items lie in a row, and the session neither shows nor
// hides it.
bool isBar(HWND hwnd) { return isMenu(hwnd) && (styleOf(hwnd) & MS_ACTIONBAR); }

// Separators, static items and disabled items can be neither highlighted by keys nor chosen.
bool selectable(const MItem& it) {
  return !(it.mi.afStyle & (MIS_SEPARATOR | MIS_STATIC)) && !(it.mi.afAttribute & MIA_DISABLED);
}

// While the menu is shown in the running session its messages go to the session's window, the
// owner given to WinPopupMenu or the bar's owner; otherwise to the menu's own owner.
HWND notifyOf(HWND hwnd) {
  Session& s = session();
  Menu* m = menuOf(hwnd);
  if (s.active && m && m->shown) return s.notify;
  return WinQueryWindow(hwnd, QW_OWNER);
}

// Finds the item with the id in the menu or (with sub) in its submenus, depth first.
bool findItem(HWND hwnd, USHORT id, bool sub, HWND* where, LONG* index, int depth = 0) {
  Menu* m = menuOf(hwnd);
  // The depth cap of 32 stops the recursion when submenus hang from each other in a cycle; an item
  // naming its own menu is skipped below.
  if (!m || depth > 32) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].mi.id == id) {
      *where = hwnd;
      *index = static_cast<LONG>(i);
      return true;
    }
  }
  // The menu's own items are searched before any submenu, so an id here wins over the same id
  // deeper down.
  if (!sub) return false;
  for (const MItem& it : m->items) {
    HWND s = it.mi.hwndSubMenu;
    if (s && s != hwnd && WinIsWindow(1, s) && findItem(s, id, true, where, index, depth + 1)) return true;
  }
  return false;
}

// An item found by id: the menu that holds it (the one asked or one of its submenus) and its
// position there. Valid until a message leaves the menu: an owner that hears of a change may
// change the menus.
struct Found {
  HWND where = 0;
  Menu* menu = nullptr;
  LONG index = -1;
  // True only when the holding menu was resolved; item() does no check of its own and may only be
  // called then.
  explicit operator bool() const { return menu != nullptr; }
  MItem& item() const { return menu->items[static_cast<size_t>(index)]; }
};

// findItem yields the holding window and index; the menu state is fetched from that window
// afterwards.
Found lookup(HWND hwnd, USHORT id, bool sub) {
  Found f;
  if (findItem(hwnd, id, sub, &f.where, &f.index)) f.menu = menuOf(f.where);
  return f;
}

// The item that an item message names in mp1: its id, and whether submenus are searched.
Found lookup(HWND hwnd, MPARAM mp1) { return lookup(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0); }

// ---------------------------------------------------------------------------------------
// Layout

struct Size {
  LONG cx;
  LONG cy;
};

// Size of one item in pixels. Separators have a fixed size; owner-drawn items ask the notify
// window with WM_MEASUREITEM and take the height from the reply's low short, else from the rclItem
// the owner filled, else the font height plus 6. Example for text "~Open\tCtrl+O" whose parts
// measure 30 and 40 and no submenu: 30 + 24 + 40 = 94, plus 18 + 8 + 8 = 34, so 128 wide.
Size measure(HWND hwnd, MItem& it, HWND notify) {
  const USHORT st = it.mi.afStyle;
  Metrics m = metrics();
  if (st & MIS_SEPARATOR) return Size{8, 7};
  if (st & MIS_OWNERDRAW) {
    OWNERITEM oi;
    memset(&oi, 0, sizeof oi);
    oi.hwnd = hwnd;
    oi.fsAttribute = oi.fsAttributeOld = it.mi.afAttribute;
    oi.idItem = it.mi.id;
    oi.hItem = it.mi.hItem;
    // The owner gets a presentation space prepared as for painting, for measuring its text; it is
    // released before the reply is read.
    HPS hps = WinGetPS(hwnd);
    if (hps) prepare(hps);
    oi.hps = hps;
    MRESULT r = notify ? WinSendMsg(notify, WM_MEASUREITEM, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)), MPFROMP(&oi))
                       : nullptr;
    if (hps) WinReleasePS(hps);
    // The reply is read as a signed short, so zero or a negative height falls back to the
    // rectangle and then to the font.
    LONG h = static_cast<SHORT>(SHORT1FROMMR(r));
    if (h <= 0) h = oi.rclItem.yTop - oi.rclItem.yBottom;
    if (h <= 0) h = m.height + 6;
    // The owner's width is what it draws from the left edge; the menu adds a margin after it,
    // and the column of the submenu arrow, which the owner draws in from the right edge.
    LONG w = std::max<LONG>(oi.rclItem.xRight - oi.rclItem.xLeft, 8) + kOwnerMargin;
    if ((st & MIS_SUBMENU) || it.mi.hwndSubMenu) w += kArrowColumn;
    return Size{w, h};
  }
  // Room beside the text: the check column on the left, the arrow column (or 8 without a submenu)
  // on the right, and 8 more.
  LONG extra = kCheckColumn + ((st & MIS_SUBMENU) || it.mi.hwndSubMenu ? kArrowColumn : 8) + 8;
  if (st & MIS_BITMAP) {
    SIZEL sz{0, 0};
    pmQueryBitmapSize(static_cast<HBITMAP>(it.mi.hItem), &sz);
    return Size{sz.cx + extra, std::max<LONG>(sz.cy + 4, m.height + 6)};
  }
  std::string t = stripMnemonic(it.text, nullptr);
  size_t tab = t.find('\t');
  // A tab splits the label from its accelerator text, with a gap of 24 pixels between them.
  LONG w = tab == std::string::npos ? textWidth(t) : textWidth(t.substr(0, tab)) + 24 + textWidth(t.substr(tab + 1));
  return Size{w + extra, m.height + 6};
}

// A menu bar: the items side by side along the window, which keeps its size.
void layoutBar(HWND hwnd, Menu* m) {
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  // Each item is its text width plus 16 (8 for a separator), one pixel inside the bar's top and
  // bottom; texts 30 and 50 wide give items 4..50 and 50..116.
  LONG x = 4;
  for (MItem& it : m->items) {
    LONG w = (it.mi.afStyle & MIS_SEPARATOR) ? 8 : textWidth(stripMnemonic(it.text, nullptr)) + 16;
    it.rect = RECTL{x, rc.yBottom + 1, x + w, rc.yTop - 1};
    x += w;
  }
  m->laidOut = true;
}

// A bar keeps its window size; a popup takes the widest item (at least 40) plus the borders and
// stacks the items from the top down beneath topSpace. Example: items 20 and 24 high, widest 100,
// topSpace 0: window 104 x 48, first item y 26..46, second 2..26, both x 2..102.
void layout(HWND hwnd, Menu* m, HWND notify) {
  if (isBar(hwnd)) {
    layoutBar(hwnd, m);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  std::vector<Size> sizes;
  LONG width = 40, height = 0;
  for (MItem& it : m->items) {
    sizes.push_back(measure(hwnd, it, notify));
    width = std::max(width, sizes.back().cx);
    height += sizes.back().cy;
  }
  LONG cx = width + 2 * kBorder;
  LONG cy = height + m->topSpace + 2 * kBorder;
  LONG y = cy - kBorder - m->topSpace;
  for (size_t i = 0; i < m->items.size(); ++i) {
    m->items[i].rect = RECTL{kBorder, y - sizes[i].cy, cx - kBorder, y};
    y -= sizes[i].cy;
  }
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  // Moved only when the size changed: a menu 48 high at y 100 that grows to 60 moves to y 88, so
  // its top stays at 148.
  if (swp.cx != cx || swp.cy != cy) {
    // A shown menu keeps its top edge where it is.
    WinSetWindowPos(hwnd, 0, swp.x, swp.y + swp.cy - cy, cx, cy, SWP_MOVE | SWP_SIZE);
  }
  m->laidOut = true;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// A hidden popup is only marked stale and laid out when it is next shown or painted; a bar, always
// on screen, is laid out at once.
void relayoutIfShown(HWND hwnd, Menu* m) {
  m->laidOut = false;
  if (m->shown || isBar(hwnd)) layout(hwnd, m, notifyOf(hwnd));
}

// ---------------------------------------------------------------------------------------
// Painting

void checkMark(HPS hps, const RECTL& r, ULONG ink) {
  // A tick two pixels thick, drawn as two lines one pixel apart in the check column and centred on
  // the item's height.
  LONG x = r.xLeft + 5, y = (r.yBottom + r.yTop) / 2 - 3;
  for (LONG d = 0; d < 2; ++d) {
    line(hps, x, y + 2 - d, x + 2, y - d, ink);
    line(hps, x + 2, y - d, x + 6, y + 4 - d, ink);
  }
}

// Draws one item into its rectangle. An owner-drawn item is offered to the owner with WM_DRAWITEM;
// when the owner returns nonzero the menu adds only the emphasis the owner left, and when it
// returns zero the item falls through to the standard painting below without its text.
void paintItem(HWND hwnd, HPS hps, const MItem& it, HWND notify) {
  const USHORT st = it.mi.afStyle;
  const USHORT at = it.mi.afAttribute;
  const RECTL& r = it.rect;
  if (st & MIS_SEPARATOR) {
    fill(hps, r, kFace);
    LONG y = (r.yBottom + r.yTop) / 2;
    fill(hps, RECTL{r.xLeft + 2, y, r.xRight - 2, y + 1}, kShadow);
    fill(hps, RECTL{r.xLeft + 2, y - 1, r.xRight - 2, y}, kLight);
    return;
  }
  if (st & MIS_OWNERDRAW) {
    OWNERITEM oi;
    memset(&oi, 0, sizeof oi);
    oi.hwnd = hwnd;
    oi.hps = hps;
    oi.fsAttribute = at;
    // Every request draws the whole item: what is set counts as just set.
    oi.fsAttributeOld = at & ~(MIA_HILITED | MIA_CHECKED);
    oi.rclItem = r;
    oi.idItem = it.mi.id;
    oi.hItem = it.mi.hItem;
    fill(hps, r, kFace);
    MRESULT drawn = notify ? WinSendMsg(notify, WM_DRAWITEM, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)), MPFROMP(&oi))
                           : nullptr;
    prepare(hps);  // whatever the owner left in the space
    if (drawn) {
      // Bits that still differ between fsAttribute and fsAttributeOld are the ones the owner did
      // not draw; the menu draws those that are set: the tick, and inversion for the highlight.
      ULONG left = oi.fsAttribute ^ oi.fsAttributeOld;
      if ((left & MIA_CHECKED) && (oi.fsAttribute & MIA_CHECKED)) checkMark(hps, r, (at & MIA_HILITED) ? kSelText : kText);
      if ((left & MIA_HILITED) && (oi.fsAttribute & MIA_HILITED)) {
        // The emphasis the owner left to us: the item inverted.
        GpiSetMix(hps, FM_XOR);
        GpiSetColor(hps, 0xFFFFFF);
        POINTL a{r.xLeft, r.yBottom}, b{r.xRight - 1, r.yTop - 1};
        GpiMove(hps, &a);
        GpiBox(hps, DRO_FILL, &b, 0, 0);
        GpiSetMix(hps, FM_OVERPAINT);
      }
      return;
    }
  }
  // Standard painting: the background shows the highlight, the frame and tick go on top, then
  // bitmap or text, then the submenu arrow.
  bool hil = (at & MIA_HILITED) != 0;
  bool disabled = (at & MIA_DISABLED) != 0;
  ULONG back = hil ? kSelBack : kFace;
  ULONG ink = disabled ? kGrayText : hil ? kSelText : kText;
  fill(hps, r, back);
  if (at & MIA_FRAMED) frameRect(hps, r, kDark);
  if (at & MIA_CHECKED) checkMark(hps, r, ink);
  // The label lies between the check column and the arrow column.
  RECTL tr{r.xLeft + kCheckColumn, r.yBottom, r.xRight - kArrowColumn, r.yTop};
  if (st & MIS_BITMAP) {
    SIZEL sz{0, 0};
    pmQueryBitmapSize(static_cast<HBITMAP>(it.mi.hItem), &sz);
    POINTL p{tr.xLeft, r.yBottom + (r.yTop - r.yBottom - sz.cy) / 2};
    WinDrawBitmap(hps, static_cast<HBITMAP>(it.mi.hItem), nullptr, &p, 0, 0, DBM_NORMAL);
  } else if (!(st & MIS_OWNERDRAW)) {
    // The part before a tab is drawn on the left with its '~' mnemonic underlined; the part after
    // it is right-aligned in the same rectangle.
    size_t tab = it.text.find('\t');
    std::string main = it.text.substr(0, tab);
    WinDrawText(hps, -1, main.c_str(), &tr, static_cast<LONG>(ink), 0, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    if (tab != std::string::npos) {
      std::string acc = it.text.substr(tab + 1);
      WinDrawText(hps, -1, acc.c_str(), &tr, static_cast<LONG>(ink), 0, DT_RIGHT | DT_VCENTER);
    }
  }
  if ((st & MIS_SUBMENU) || it.mi.hwndSubMenu) {
    arrow(hps, RECTL{r.xRight - kArrowColumn, r.yBottom, r.xRight, r.yTop}, 0, ink);
  }
}

// The bar is laid out again from its current size before drawing, so hit tests and paint agree;
// separators draw nothing and only the highlighted item gets the selection background.
void paintBar(HWND hwnd, Menu* m, HPS hps) {
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  layoutBar(hwnd, m);
  fill(hps, rc, kFace);
  fill(hps, RECTL{rc.xLeft, rc.yBottom, rc.xRight, rc.yBottom + 1}, kShadow);
  for (const MItem& it : m->items) {
    if (it.mi.afStyle & MIS_SEPARATOR) continue;
    const bool hil = (it.mi.afAttribute & MIA_HILITED) != 0;
    const ULONG ink = (it.mi.afAttribute & MIA_DISABLED) ? kGrayText : hil ? kSelText : kText;
    if (hil) fill(hps, it.rect, kSelBack);
    RECTL tr = it.rect;
    WinDrawText(hps, -1, it.text.c_str(), &tr, static_cast<LONG>(ink), 0, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  }
}

// Canvas supplies the presentation space and the update rectangle; only items that meet that
// rectangle are repainted, and the space is reset after each since an owner may have changed it.
void paint(HWND hwnd, Menu* m) {
  Canvas c(hwnd);
  if (!c.ok()) return;
  HPS hps = c.hps();
  if (isBar(hwnd)) {
    paintBar(hwnd, m, hps);
    return;
  }
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  if (!m->laidOut) layout(hwnd, m, notifyOf(hwnd));
  fill(hps, rc, kFace);
  raised(hps, rc);
  HWND notify = notifyOf(hwnd);
  const RECTL& u = c.update();
  for (const MItem& it : m->items) {
    const RECTL& r = it.rect;
    if (r.xRight <= u.xLeft || r.xLeft >= u.xRight || r.yTop <= u.yBottom || r.yBottom >= u.yTop) continue;
    paintItem(hwnd, hps, it, notify);
    prepare(hps);
  }
}

// ---------------------------------------------------------------------------------------
// Highlight, submenus, the session

void invalidateItem(HWND hwnd, const MItem& it) { WinInvalidateRect(hwnd, &it.rect, FALSE); }

// The first highlighted item, or -1 when none is.
LONG hiliteIndex(const Menu* m) {
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].mi.afAttribute & MIA_HILITED) return static_cast<LONG>(i);
  return -1;
}

void closeSub(HWND hwnd, Menu* m);

// Moves a menu's highlight; both rectangles are invalidated and the new item is announced with
// WM_MENUSELECT. Index -1 or out of range only clears. The message is sent, so the owner may
// change the menus before it returns, and callers holding a Found look the item up again.
void setHilite(HWND hwnd, Menu* m, LONG index) {
  LONG old = hiliteIndex(m);
  if (old == index) return;
  if (old >= 0) {
    m->items[static_cast<size_t>(old)].mi.afAttribute &= ~MIA_HILITED;
    invalidateItem(hwnd, m->items[static_cast<size_t>(old)]);
  }
  if (index >= 0 && index < static_cast<LONG>(m->items.size())) {
    MItem& it = m->items[static_cast<size_t>(index)];
    it.mi.afAttribute |= MIA_HILITED;
    invalidateItem(hwnd, it);
    HWND n = notifyOf(hwnd);
    if (n) WinSendMsg(n, WM_MENUSELECT, MPFROM2SHORT(it.mi.id, FALSE), MPFROMHWND(hwnd));
  }
}

// The submenu is closed first, and that closes its own submenu, so the deepest menu of the chain
// hides first and no open link is left behind.
void hideMenu(HWND hwnd, Menu* m) {
  closeSub(hwnd, m);
  setHilite(hwnd, m, -1);
  m->shown = false;
  m->parentMenu = 0;
  if (WinIsWindow(1, hwnd)) WinShowWindow(hwnd, FALSE);
}

void closeSub(HWND hwnd, Menu* m) {
  (void)hwnd;
  // openSub is cleared before hiding, so nothing reached while the submenu goes away follows the
  // old link.
  HWND sub = m->openSub;
  m->openSub = 0;
  Menu* sm = menuOf(sub);
  if (sm && sm->shown) hideMenu(sub, sm);
}

// Keeps a rectangle of the desktop (x, y lower left) inside the desktop.
void constrain(LONG* x, LONG* y, LONG cx, LONG cy) {
  // Example on a screen 800 wide: a menu 120 wide at x 750 moves to 680, at x -5 to 0; one wider
  // than the screen ends at 0.
  LONG dw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), dh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  *x = std::max<LONG>(0, std::min(*x, dw - cx));
  *y = std::max<LONG>(0, std::min(*y, dh - cy));
}

// The menu is reparented to the desktop so that x and y are screen coordinates, keeps its size and
// goes to the top of the z-order.
void showAt(HWND hwnd, LONG x, LONG y) {
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  if (WinQueryWindow(hwnd, QW_PARENT) != HWND_DESKTOP) WinSetParent(hwnd, HWND_DESKTOP, FALSE);
  WinSetWindowPos(hwnd, HWND_TOP, x, y, swp.cx, swp.cy, SWP_MOVE | SWP_ZORDER | SWP_SHOW);
}

// Opens the item's submenu beside this menu: closes any other submenu, sends WM_INITMENU so the
// owner can fill it, checks the submenu still exists, lays it out, links it into the chain and
// places it overlapping this menu by 3 pixels.
void openSub(HWND hwnd, Menu* m, LONG index, bool selectFirst) {
  MItem& it = m->items[static_cast<size_t>(index)];
  HWND sub = it.mi.hwndSubMenu;
  Menu* sm = menuOf(sub);
  if (!sm || sub == hwnd) return;
  if (m->openSub == sub && sm->shown) return;
  closeSub(hwnd, m);
  // After closeSub, a submenu still shown can only be on the chain above this menu; opening it
  // again would make the chain a loop.
  if (sm->shown) return;  // open elsewhere in this chain: refuse a loop
  HWND n = session().notify;
  if (n) WinSendMsg(n, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(sub, QWS_ID)), MPFROMHWND(sub));
  // The owner's WM_INITMENU may destroy or replace the submenu, so its state is fetched again.
  if (!WinIsWindow(1, sub) || !(sm = menuOf(sub))) return;
  layout(sub, sm, n);
  sm->shown = true;
  sm->parentMenu = hwnd;
  m->openSub = sub;
  SWP me, sw;
  WinQueryWindowPos(hwnd, &me);
  WinQueryWindowPos(sub, &sw);
  LONG dw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG right = me.x + me.cx - 3, left = me.x - sw.cx + 3;
  // A child of a leftward menu goes left while there is room on the left; otherwise it goes left
  // only when the right side would pass the screen edge. Example: screen 800, parent at x 600 and
  // 150 wide, submenu 120 wide: 747 + 120 > 800, so it opens at 600 - 120 + 3 = 483.
  sm->leftward = m->leftward ? left >= 0 : right + sw.cx > dw;
  LONG x = sm->leftward ? left : right;
  // The submenu's top lines up with the top of the item that opened it.
  LONG y = me.y + it.rect.yTop + kBorder - sw.cy;
  constrain(&x, &y, sw.cx, sw.cy);
  showAt(sub, x, y);
  // Opened from the keyboard: the first selectable item is highlighted so the arrows work at once.
  if (selectFirst) {
    for (size_t i = 0; i < sm->items.size(); ++i) {
      if (selectable(sm->items[i])) {
        setHilite(sub, sm, static_cast<LONG>(i));
        break;
      }
    }
  }
}

// The session is cleared before any message goes out, so calls made from the owner's handlers find
// no session. Capture and key grab are released only while the tracker still holds them; popups
// are hidden, WM_MENUEND is sent, and the command is posted, so the owner handles it from its
// queue after the session is over.
void endSession(USHORT chosen, bool hasChoice) {
  Session& s = session();
  if (!s.active) return;
  s.active = false;
  HWND root = s.root, notify = s.notify, tracker = s.tracker, bar = s.bar;
  bool pointer = s.pointerUsed;
  s.root = s.notify = s.tracker = s.bar = 0;
  if (Menu* bm = menuOf(bar)) setHilite(bar, bm, -1);
  pmwin::System& sy = pmwin::sys();
  if (sy.keyGrab == tracker) sy.keyGrab = 0;
  if (WinQueryCapture(HWND_DESKTOP) == tracker) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (tracker && WinIsWindow(1, tracker)) WinDestroyWindow(tracker);
  Menu* rm = menuOf(root);
  if (rm && rm->shown) hideMenu(root, rm);
  if (notify && WinIsWindow(1, notify)) {
    WinSendMsg(notify, WM_MENUEND, MPFROMSHORT(root ? WinQueryWindowUShort(root, QWS_ID) : 0), MPFROMHWND(root));
    if (hasChoice && WinIsWindow(1, notify)) {
      WinPostMsg(notify, WM_COMMAND, MPFROMSHORT(chosen), MPFROM2SHORT(CMDSRC_MENU, pointer ? TRUE : FALSE));
    }
  }
}

// A submenu item opens its submenu (with its first item highlighted when chosen by key); a
// MIA_NODISMISS item posts its command and the session goes on; any other selectable item ends the
// session with its id.
void choose(HWND hwnd, Menu* m, LONG index, bool pointer) {
  MItem& it = m->items[static_cast<size_t>(index)];
  if (!selectable(it)) return;
  if (it.mi.hwndSubMenu) {
    openSub(hwnd, m, index, !pointer);
    return;
  }
  session().pointerUsed = pointer;
  if (it.mi.afAttribute & MIA_NODISMISS) {
    HWND n = session().notify;
    if (n) WinPostMsg(n, WM_COMMAND, MPFROMSHORT(it.mi.id), MPFROM2SHORT(CMDSRC_MENU, pointer ? TRUE : FALSE));
    return;
  }
  endSession(it.mi.id, true);
}

// The open menus of the session, outermost first.
std::vector<HWND> chain() {
  std::vector<HWND> out;
  Session& s = session();
  HWND h = s.root;
  // The guard stops the walk after 64 menus if openSub links ever form a loop.
  for (int guard = 0; h && guard < 64; ++guard) {
    Menu* m = menuOf(h);
    if (!m || !m->shown) break;
    out.push_back(h);
    h = m->openSub;
  }
  return out;
}

// Ends the session when the menu is one of its open menus.
void endSessionShowing(HWND hwnd) {
  if (!session().active) return;
  std::vector<HWND> c = chain();
  if (std::find(c.begin(), c.end(), hwnd) != c.end()) endSession(0, false);
}

// Rectangles are half-open and the first hit wins; borders, topSpace and gaps give -1.
LONG itemAt(const Menu* m, LONG x, LONG y) {
  for (size_t i = 0; i < m->items.size(); ++i) {
    const RECTL& r = m->items[i].rect;
    if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return static_cast<LONG>(i);
  }
  return -1;
}

// Mouse input inside a menu, in its coordinates.
MRESULT menuMouse(HWND hwnd, Menu* m, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Input in a hidden menu or outside a session gets default processing.
  if (!m->shown || !session().active) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  LONG i = itemAt(m, mouseX(mp1), mouseY(mp1));
  bool usable = i >= 0 && selectable(m->items[static_cast<size_t>(i)]);
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK:
      // Over a usable item the highlight follows the pointer and its submenu opens or another one
      // closes; elsewhere the highlight is cleared only while no submenu is open, so the path to
      // an open submenu stays highlighted.
      if (usable) {
        setHilite(hwnd, m, i);
        if (m->items[static_cast<size_t>(i)].mi.hwndSubMenu) openSub(hwnd, m, i, false);
        else closeSub(hwnd, m);
      } else if (!m->openSub) {
        setHilite(hwnd, m, -1);
      }
      // Moves also go to default processing; presses are consumed.
      if (msg == WM_MOUSEMOVE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
    case WM_BUTTON3UP:
      // A release over a usable item chooses it, so a press in one place and release on another
      // item chooses the second; releases elsewhere do nothing.
      if (usable) choose(hwnd, m, i, true);
      return MRFROMLONG(TRUE);
    default:
      return MRFROMLONG(TRUE);
  }
}

// Cyclic search in direction dir; a negative from starts at the first item (dir > 0) or the last.
// Example with 4 items, from 3, dir 1: tries 0, 1, 2, 3 and gives -1 when none is selectable, as
// for an empty menu.
LONG nextSelectable(const Menu* m, LONG from, int dir) {
  LONG n = static_cast<LONG>(m->items.size());
  if (n == 0) return -1;
  LONG i = from;
  for (LONG step = 0; step < n; ++step) {
    i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
    if (selectable(m->items[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

void barOpen(HWND bar, LONG index, bool keyboard, bool openSubmenu = true);
LONG barNeighbour(const Menu* m, LONG from, int dir);

// Only key presses in a shown menu count. Up, Down, Home and End move the highlight and close any
// open submenu; Right opens the current item's submenu or moves to the next bar item; Left and Esc
// close this menu when it has a parent, else Left moves to the previous bar item and Esc ends the
// session.
MRESULT menuKey(HWND hwnd, Menu* m, const Key& k) {
  if (!k.down() || !m->shown) return MRFROMLONG(TRUE);
  LONG cur = hiliteIndex(m);
  if (k.virt()) {
    switch (k.vk) {
      case VK_DOWN: setHilite(hwnd, m, nextSelectable(m, cur, 1)); closeSub(hwnd, m); return MRFROMLONG(TRUE);
      case VK_UP: setHilite(hwnd, m, nextSelectable(m, cur, -1)); closeSub(hwnd, m); return MRFROMLONG(TRUE);
      case VK_HOME: setHilite(hwnd, m, nextSelectable(m, -1, 1)); closeSub(hwnd, m); return MRFROMLONG(TRUE);
      case VK_END: setHilite(hwnd, m, nextSelectable(m, -1, -1)); closeSub(hwnd, m); return MRFROMLONG(TRUE);
      case VK_RIGHT:
        if (cur >= 0 && m->items[static_cast<size_t>(cur)].mi.hwndSubMenu) {
          openSub(hwnd, m, cur, true);
        } else if (HWND bar = session().bar) {
          if (Menu* bm = menuOf(bar)) barOpen(bar, barNeighbour(bm, hiliteIndex(bm), 1), true);
        }
        return MRFROMLONG(TRUE);
      case VK_LEFT:
      case VK_ESC: {
        Menu* pm = menuOf(m->parentMenu);
        HWND bar = session().bar;
        if (pm) {
          closeSub(m->parentMenu, pm);
        } else if (bar && k.vk == VK_LEFT) {
          if (Menu* bm = menuOf(bar)) barOpen(bar, barNeighbour(bm, hiliteIndex(bm), -1), true);
        } else if (k.vk == VK_ESC) {
          endSession(0, false);
        }
        return MRFROMLONG(TRUE);
      }
      case VK_NEWLINE:
      case VK_ENTER:
        if (cur >= 0) choose(hwnd, m, cur, false);
        return MRFROMLONG(TRUE);
      default: break;
    }
  }
  // A typed character other than space is turned into its cp866 byte and compared
  // case-insensitively with each text item's mnemonic character; the first match is highlighted
  // and chosen.
  if (k.typed() && k.ch != ' ') {
    int b = cp866Of(k.ch);
    if (b < 0) return MRFROMLONG(TRUE);
    for (size_t i = 0; i < m->items.size(); ++i) {
      const MItem& it = m->items[i];
      if (!selectable(it) || (it.mi.afStyle & (MIS_BITMAP | MIS_OWNERDRAW))) continue;
      LONG mn;
      std::string t = stripMnemonic(it.text, &mn);
      if (mn >= 0 && tolower(static_cast<unsigned char>(t[static_cast<size_t>(mn)])) == tolower(b)) {
        setHilite(hwnd, m, static_cast<LONG>(i));
        choose(hwnd, m, static_cast<LONG>(i), false);
        return MRFROMLONG(TRUE);
      }
    }
  }
  return MRFROMLONG(TRUE);
}

// ---------------------------------------------------------------------------------------
// Menu bars

void startSession(HWND root, HWND notify);

// The neighbour of an item of the bar that can be chosen, or -1.
LONG barNeighbour(const Menu* m, LONG from, int dir) { return nextSelectable(m, from, dir); }

// Highlights the bar's item and opens its submenu below it (in a session of the bar, started
// when none runs). keyboard: the submenu's first item is highlighted.
void barOpen(HWND bar, LONG index, bool keyboard, bool openSubmenu) {
  Menu* bm = menuOf(bar);
  if (!bm || index < 0 || index >= static_cast<LONG>(bm->items.size())) return;
  Session& s = session();
  // A bar session starts with no root; the tracker then holds the pointer and keys for the bar.
  if (!s.active || s.bar != bar) {
    startSession(0, notifyOf(bar));
    s.bar = bar;
  }
  if (!(bm = menuOf(bar))) return;
  layoutBar(bar, bm);
  // A submenu open from another bar item is hidden before the new one opens.
  if (s.root) {
    Menu* rm = menuOf(s.root);
    if (rm && rm->shown) hideMenu(s.root, rm);
    s.root = 0;
  }
  setHilite(bar, bm, index);
  // setHilite sent WM_MENUSELECT, and the owner may have ended the session or destroyed the bar
  // meanwhile.
  if (!s.active || !(bm = menuOf(bar))) return;
  // The item is copied because the owner's WM_INITMENU below may change the bar's items.
  MItem it = bm->items[static_cast<size_t>(index)];
  HWND sub = it.mi.hwndSubMenu;
  Menu* sm = menuOf(sub);
  if (!openSubmenu || !sm || sub == bar) return;
  HWND n = s.notify;
  if (n) WinSendMsg(n, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(sub, QWS_ID)), MPFROMHWND(sub));
  if (!s.active || !(sm = menuOf(sub))) return;
  layout(sub, sm, n);
  sm->shown = true;
  // A bar's submenu is the session's root with no parent, so Left and Esc in it reach the bar
  // branch of menuKey.
  sm->parentMenu = 0;
  sm->leftward = false;
  sm->openSub = 0;
  s.root = sub;
  // The submenu hangs from the item's lower-left corner in screen coordinates.
  POINTL p{it.rect.xLeft, it.rect.yBottom};
  WinMapWindowPoints(bar, HWND_DESKTOP, &p, 1);
  SWP sw;
  WinQueryWindowPos(sub, &sw);
  LONG x = p.x, y = p.y - sw.cy;
  if (y < 0) {
    // No room below: above the bar.
    POINTL top{it.rect.xLeft, it.rect.yTop};
    WinMapWindowPoints(bar, HWND_DESKTOP, &top, 1);
    y = top.y;
  }
  constrain(&x, &y, sw.cx, sw.cy);
  showAt(sub, x, y);
  if (keyboard) setHilite(sub, sm, nextSelectable(sm, -1, 1));
}

// The bar's item at index is chosen: its submenu opens, or its command goes out.
void barChoose(HWND bar, LONG index, bool pointer) {
  Menu* bm = menuOf(bar);
  if (!bm || index < 0 || index >= static_cast<LONG>(bm->items.size())) return;
  const MItem& it = bm->items[static_cast<size_t>(index)];
  if (!selectable(it)) return;
  if (it.mi.hwndSubMenu) {
    barOpen(bar, index, !pointer);
    return;
  }
  Session& s = session();
  // A command with no session running starts one, so WM_MENUEND and the posted WM_COMMAND go out
  // just as for any other choice.
  if (!s.active || s.bar != bar) {
    startSession(0, notifyOf(bar));
    s.bar = bar;
  }
  s.pointerUsed = pointer;
  endSession(it.mi.id, true);
}

// The item whose mnemonic is the character, or -1.
LONG mnemonicItem(const Menu* m, ULONG ch) {
  // The same match as in menuKey, giving the index instead of choosing.
  int b = cp866Of(ch);
  if (b < 0) return -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MItem& it = m->items[i];
    if (!selectable(it) || (it.mi.afStyle & (MIS_BITMAP | MIS_OWNERDRAW))) continue;
    LONG mn;
    std::string t = stripMnemonic(it.text, &mn);
    if (mn >= 0 && tolower(static_cast<unsigned char>(t[static_cast<size_t>(mn)])) == tolower(b)) return static_cast<LONG>(i);
  }
  return -1;
}

// Keys while the bar holds the keyboard and no submenu is open.
void barKey(HWND bar, const Key& k) {
  Menu* bm = menuOf(bar);
  if (!bm || !k.down()) return;
  LONG cur = hiliteIndex(bm);
  if (k.virt()) {
    switch (k.vk) {
      // Left and Right move along the bar without opening submenus; Down, Up and Enter choose the
      // current item, which opens its submenu with the first item highlighted; Esc and F10 end the
      // session.
      case VK_LEFT: barOpen(bar, barNeighbour(bm, cur, -1), true, false); return;
      case VK_RIGHT: barOpen(bar, barNeighbour(bm, cur, 1), true, false); return;
      case VK_DOWN:
      case VK_UP:
      case VK_NEWLINE:
      case VK_ENTER: barChoose(bar, cur, false); return;
      case VK_ESC:
      case VK_F10: endSession(0, false); return;
      default: break;
    }
  }
  // Other characters typed without Ctrl are taken as mnemonics of the bar's items.
  if (k.ch && !k.ctrl()) {
    LONG i = mnemonicItem(bm, k.ch);
    if (i >= 0) barChoose(bar, i, false);
  }
}

// Mouse input over the bar while its session runs (q in the bar's coordinates).
void barMouse(HWND bar, ULONG msg, POINTL q) {
  Menu* bm = menuOf(bar);
  Session& s = session();
  if (!bm) return;
  layoutBar(bar, bm);
  LONG i = itemAt(bm, q.x, q.y);
  bool usable = i >= 0 && selectable(bm->items[static_cast<size_t>(i)]);
  LONG cur = hiliteIndex(bm);
  switch (msg) {
    case WM_MOUSEMOVE:
      // With a submenu open, the pointer takes it from item to item.
      if (usable && i != cur && s.root) barOpen(bar, i, false);
      break;
    // A press off any usable item, or on the highlighted item whose submenu is already open, ends
    // the session; any other usable item is chosen.
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (!usable || (i == cur && s.root)) endSession(0, false);
      else barChoose(bar, i, true);
      break;
    case WM_BUTTON1UP:
      if (usable && i == cur && !bm->items[static_cast<size_t>(i)].mi.hwndSubMenu) barChoose(bar, i, true);
      break;
    default: break;
  }
}

// The tracking window of a session: pointer and keys pass through it to the open menus.
MRESULT trackerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Session& s = session();
  if (!s.active || s.tracker != hwnd) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CHAR: {
      std::vector<HWND> c = chain();
      if (!c.empty()) WinSendMsg(c.back(), WM_CHAR, mp1, mp2);
      else if (s.bar) barKey(s.bar, keyOf(mp1, mp2));
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1CLICK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON2CLICK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3UP:
    case WM_BUTTON3DBLCLK:
    case WM_BUTTON3CLICK: {
      POINTL p{mouseX(mp1), mouseY(mp1)};
      WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
      std::vector<HWND> c = chain();
      // Searched innermost first: a submenu overlaps its parent by 3 pixels and must get the
      // points it covers.
      for (auto it = c.rbegin(); it != c.rend(); ++it) {
        SWP swp;
        WinQueryWindowPos(*it, &swp);
        if (p.x >= swp.x && p.x < swp.x + swp.cx && p.y >= swp.y && p.y < swp.y + swp.cy) {
          POINTL q = p;
          WinMapWindowPoints(HWND_DESKTOP, *it, &q, 1);
          // mp1 is replaced by the point in the target menu's coordinates; mp2 passes unchanged.
          return WinSendMsg(*it, msg, MPFROM2SHORT(q.x, q.y), mp2);
        }
      }
      if (s.bar && WinIsWindow(1, s.bar)) {
        POINTL q = p;
        WinMapWindowPoints(HWND_DESKTOP, s.bar, &q, 1);
        RECTL br;
        WinQueryWindowRect(s.bar, &br);
        if (q.x >= br.xLeft && q.x < br.xRight && q.y >= br.yBottom && q.y < br.yTop) {
          barMouse(s.bar, msg, q);
          return MRFROMLONG(TRUE);
        }
      }
      // Outside every open menu.
      if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN || msg == WM_BUTTON1DBLCLK ||
          msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK) {
        endSession(0, false);
      } else if (msg == WM_MOUSEMOVE && !c.empty()) {
        Menu* m = menuOf(c.back());
        if (m && !m->openSub) setHilite(c.back(), m, -1);
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
      }
      return MRFROMLONG(TRUE);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Any running session ends first. The tracker is made with style 0 and no size, owned by root (0
// for a bar session); capture and key grab go to it only when it was created, though the session
// counts as active either way.
void startSession(HWND root, HWND notify) {
  Session& s = session();
  if (s.active) endSession(0, false);
  // Registered on use: the window system forgets its classes when it ends.
  WinRegisterClass(1, kTrackerClass, trackerProc, 0, 0);
  HWND t = WinCreateWindow(HWND_DESKTOP, kTrackerClass, "", 0, 0, 0, 0, 0, root, HWND_BOTTOM, 0, nullptr, nullptr);
  s.active = true;
  s.root = root;
  s.notify = notify;
  s.tracker = t;
  s.pointerUsed = false;
  if (t) {
    WinSetCapture(HWND_DESKTOP, t);
    pmwin::sys().keyGrab = t;
  }
}

// Closes the item's submenu if it is open, erases the item and lays the menu out again; left gets
// the count of items still in the holding menu. With destroySub (MM_DELETEITEM) the submenu window
// is destroyed too; MM_REMOVEITEM leaves it.
bool removeItem(HWND hwnd, USHORT id, bool sub, bool destroySub, LONG* left) {
  Found f = lookup(hwnd, id, sub);
  if (!f) return false;
  Menu* m = f.menu;
  HWND s = f.item().mi.hwndSubMenu;
  if (s && m->openSub == s) closeSub(f.where, m);
  m->items.erase(m->items.begin() + f.index);
  relayoutIfShown(f.where, m);
  if (!m->shown) m->laidOut = false;
  *left = static_cast<LONG>(m->items.size());
  if (destroySub && s && s != hwnd && WinIsWindow(1, s)) WinDestroyWindow(s);
  return true;
}

}  // namespace

MRESULT menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The state exists from WM_CREATE on; messages reaching the window before that get default
  // processing.
  Menu* m = stateOf<Menu>(hwnd);
  if (!m && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE:
      WinSetWindowPtr(hwnd, QWP_CTLSTATE, new Menu());
      return 0;
    case WM_DESTROY: {
      // Destroying a menu ends the session if the menu is open in it or is its bar, so no session
      // keeps a handle to it.
      endSessionShowing(hwnd);
      if (session().active && session().bar == hwnd) endSession(0, false);
      // Menus that opened this one forget it.
      if (Menu* pm = menuOf(m->parentMenu)) {
        if (pm->openSub == hwnd) pm->openSub = 0;
      }
      dropState<Menu>(hwnd);
      return 0;
    }
    case WM_PAINT:
      paint(hwnd, m);
      return 0;
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_MENU);
    case WM_SIZE:
      if (isBar(hwnd)) relayoutIfShown(hwnd, m);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETFOCUS:
      // A bar does not keep the keyboard: it goes on to the frame's client.
      if (isBar(hwnd) && LONGFROMMP(mp2)) {
        HWND client = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_CLIENT);
        if (client) WinSetFocus(HWND_DESKTOP, client);
      }
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      // A press on a bar with no session chooses the item under the pointer; from then on the
      // tracker has capture and routes the rest.
      if (isBar(hwnd) && !session().active) {
        layoutBar(hwnd, m);
        barChoose(hwnd, itemAt(m, mouseX(mp1), mouseY(mp1)), true);
        return MRFROMLONG(TRUE);
      }
      return menuMouse(hwnd, m, msg, mp1, mp2);
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3UP:
    case WM_BUTTON3DBLCLK:
      return menuMouse(hwnd, m, msg, mp1, mp2);
    case WM_BUTTON1CLICK:
    // Click messages are consumed; presses and releases do the work.
    case WM_BUTTON2CLICK:
    case WM_BUTTON3CLICK:
      return MRFROMLONG(TRUE);
    case WM_CHAR:
      return menuKey(hwnd, m, keyOf(mp1, mp2));
    // mp1 points to the MENUITEM and mp2 to the text. A position below 0 or past the end appends:
    // iPosition 9 with 3 items inserts at 3. The stored position is set to the real index and the
    // result is that index.
    case MM_INSERTITEM: {
      auto* mi = static_cast<const MENUITEM*>(PVOIDFROMMP(mp1));
      if (!mi) return MRFROMSHORT(MIT_ERROR);
      MItem it;
      it.mi = *mi;
      const char* t = static_cast<const char*>(PVOIDFROMMP(mp2));
      if (t) it.text = t;
      LONG at = mi->iPosition;
      LONG n = static_cast<LONG>(m->items.size());
      // Invalid positions become the end.
      if (at < 0 || at > n) at = n;
      it.mi.iPosition = static_cast<SHORT>(at);
      it.mi.afAttribute &= ~MIA_HILITED;
      // An item with a submenu window always gets MIS_SUBMENU, so measure and paint reserve the
      // arrow.
      if (it.mi.hwndSubMenu) it.mi.afStyle |= MIS_SUBMENU;
      m->items.insert(m->items.begin() + at, it);
      relayoutIfShown(hwnd, m);
      return MRFROMSHORT(at);
    }
    case MM_DELETEITEM:
    case MM_REMOVEITEM: {
      LONG left = 0;
      if (!removeItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, msg == MM_DELETEITEM, &left))
        return MRFROMSHORT(static_cast<LONG>(m->items.size()));
      return MRFROMSHORT(left);
    }
    case MM_QUERYITEMCOUNT:
      return MRFROMSHORT(m->items.size());
    // mp1 holds the id and the search-submenus flag; the position returned is the index in the
    // menu that holds the item.
    case MM_QUERYITEM: {
      auto* out = static_cast<PMENUITEM>(PVOIDFROMMP(mp2));
      Found f = out ? lookup(hwnd, mp1) : Found();
      if (!f) return MRFROMLONG(FALSE);
      *out = f.item().mi;
      out->iPosition = static_cast<SHORT>(f.index);
      return MRFROMLONG(TRUE);
    }
    // The whole record is replaced, but the position is the real index and the highlight bit stays
    // as it was.
    case MM_SETITEM: {
      auto* in = static_cast<const MENUITEM*>(PVOIDFROMMP(mp2));
      Found f = in ? lookup(hwnd, in->id, SHORT2FROMMP(mp1) != 0) : Found();
      if (!f) return MRFROMLONG(FALSE);
      MItem& it = f.item();
      USHORT hil = it.mi.afAttribute & MIA_HILITED;
      it.mi = *in;
      it.mi.iPosition = static_cast<SHORT>(f.index);
      it.mi.afAttribute = static_cast<USHORT>((it.mi.afAttribute & ~MIA_HILITED) | hil);
      if (it.mi.hwndSubMenu) it.mi.afStyle |= MIS_SUBMENU;
      relayoutIfShown(f.where, f.menu);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMTEXT:
    case MM_QUERYITEMTEXTLENGTH: {
      // Text queries always search submenus, since mp1's high short is the buffer size for
      // MM_QUERYITEMTEXT. The text is cut to max - 1 characters plus a terminator: max 5 and "Open
      // file" give "Open" and 4.
      Found f = lookup(hwnd, SHORT1FROMMP(mp1), true);
      if (!f) return MRFROMSHORT(0);
      const std::string& t = f.item().text;
      if (msg == MM_QUERYITEMTEXTLENGTH) return MRFROMSHORT(t.size());
      LONG max = SHORT2FROMMP(mp1);
      char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
      if (!buf || max <= 0) return MRFROMSHORT(0);
      LONG n = std::min<LONG>(static_cast<LONG>(t.size()), max - 1);
      memcpy(buf, t.data(), static_cast<size_t>(n));
      buf[n] = 0;
      return MRFROMSHORT(n);
    }
    case MM_SETITEMTEXT: {
      Found f = lookup(hwnd, SHORT1FROMMP(mp1), true);
      if (!f) return MRFROMLONG(FALSE);
      const char* t = static_cast<const char*>(PVOIDFROMMP(mp2));
      f.item().text = t ? t : "";
      relayoutIfShown(f.where, f.menu);
      return MRFROMLONG(TRUE);
    }
    case MM_SETITEMHANDLE: {
      Found f = lookup(hwnd, SHORT1FROMMP(mp1), true);
      if (!f) return MRFROMLONG(FALSE);
      // The handle (bitmap or owner data) changes what measure gives, so the menu is laid out
      // again.
      f.item().mi.hItem = reinterpret_cast<uintptr_t>(mp2);
      relayoutIfShown(f.where, f.menu);
      return MRFROMLONG(TRUE);
    }
    case MM_ITEMPOSITIONFROMID: {
      Found f = lookup(hwnd, mp1);
      return f ? MRFROMSHORT(f.index) : MRFROMSHORT(MIT_NONE);
    }
    case MM_ITEMIDFROMPOSITION: {
      // The position is sign-extended, so -1 is out of range.
      LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
      if (i < 0 || i >= static_cast<LONG>(m->items.size())) return MRFROMSHORT(MIT_ERROR);
      return MRFROMSHORT(m->items[static_cast<size_t>(i)].mi.id);
    }
    case MM_QUERYITEMATTR: {
      Found f = lookup(hwnd, mp1);
      // Only the attribute bits asked for in mp2's low short come back.
      return f ? MRFROMSHORT(f.item().mi.afAttribute & SHORT1FROMMP(mp2)) : MRFROMSHORT(0);
    }
    case MM_SETITEMATTR: {
      Found f = lookup(hwnd, mp1);
      if (!f) return MRFROMLONG(FALSE);
      // mask picks the bits to change and data their values. Example: clearing MIA_HILITED on item
      // 2 clears the highlight when item 2 has it and leaves item 5's highlight alone.
      USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
      if (mask & MIA_HILITED) {
        LONG hil = hiliteIndex(f.menu);
        setHilite(f.where, f.menu, (data & MIA_HILITED) ? f.index : (hil == f.index ? -1 : hil));
        mask &= ~MIA_HILITED;
        // The owner heard of the new highlight and may have changed the menus meanwhile.
        f = lookup(hwnd, mp1);
        if (!f) return MRFROMLONG(TRUE);
      }
      MItem& it = f.item();
      it.mi.afAttribute = static_cast<USHORT>((it.mi.afAttribute & ~mask) | (data & mask));
      invalidateItem(f.where, it);
      return MRFROMLONG(TRUE);
    }
    case MM_ISITEMVALID: {
      Found f = lookup(hwnd, mp1);
      return MRFROMLONG(f && selectable(f.item()) ? TRUE : FALSE);
    }
    case MM_QUERYITEMRECT: {
      auto* r = static_cast<PRECTL>(PVOIDFROMMP(mp2));
      Found f = r ? lookup(hwnd, mp1) : Found();
      if (!f) return MRFROMLONG(FALSE);
      // A stale menu is laid out first; the rectangle is in the holding menu's coordinates.
      if (!f.menu->laidOut) layout(f.where, f.menu, notifyOf(f.where));
      *r = f.item().rect;
      return MRFROMLONG(TRUE);
    }
    case MM_SELECTITEM: {
      // MIT_NONE clears the highlight in this menu only, not in its submenus.
      if (SHORT1FROMMP(mp1) == static_cast<USHORT>(MIT_NONE)) {
        setHilite(hwnd, m, -1);
        return MRFROMLONG(TRUE);
      }
      Found f = lookup(hwnd, mp1);
      if (!f) return MRFROMLONG(FALSE);
      setHilite(f.where, f.menu, f.index);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYSELITEMID: {
      LONG i = hiliteIndex(m);
      return MRFROMSHORT(i < 0 ? MIT_NONE : m->items[static_cast<size_t>(i)].mi.id);
    }
    case MM_STARTMENUMODE:
      // Accepted, but no session starts from it.
      return MRFROMLONG(TRUE);
    case MM_ENDMENUMODE:
      endSessionShowing(hwnd);
      return MRFROMLONG(TRUE);
    case MM_SETTOPSPACE:
      // A negative value is read as a signed short and clamped to 0.
      m->topSpace = std::max<LONG>(0, static_cast<SHORT>(SHORT1FROMMP(mp1)));
      m->laidOut = false;
      if (m->shown) layout(hwnd, m, notifyOf(hwnd));
      return MRFROMLONG(TRUE);
    case MM_QUERYNOTIFY:
      return reinterpret_cast<MRESULT>(notifyOf(hwnd));
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmctl

using namespace pmctl;

// Checks the menu and owner, ends any session, maps the point to the screen and starts a session
// with the owner as notify window. WM_INITMENU may change or destroy the menu, so it is checked
// again before being laid out, placed and shown. PU_POSITIONONITEM centres idItem on the point;
// otherwise the menu hangs below and right of it.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs) {
  Menu* m = menuOf(hwndMenu);
  if (!m || (hwndOwner && !WinIsWindow(1, hwndOwner))) {
    pmwin::setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (session().active) endSession(0, false);
  if (!WinIsWindow(1, hwndMenu)) return FALSE;
  if (hwndOwner) WinSetOwner(hwndMenu, hwndOwner);
  POINTL p{x, y};
  WinMapWindowPoints(hwndParent ? hwndParent : HWND_DESKTOP, HWND_DESKTOP, &p, 1);
  startSession(hwndMenu, hwndOwner);
  if (hwndOwner) WinSendMsg(hwndOwner, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(hwndMenu, QWS_ID)), MPFROMHWND(hwndMenu));
  if (!session().active || !(m = menuOf(hwndMenu))) return FALSE;
  m->shown = true;
  m->parentMenu = 0;
  m->leftward = false;
  layout(hwndMenu, m, hwndOwner);
  SWP swp;
  WinQueryWindowPos(hwndMenu, &swp);
  // Default place: the menu's top-left corner at the point.
  LONG left = p.x, bottom = p.y - swp.cy;
  Found f = idItem >= 0 ? lookup(hwndMenu, static_cast<USHORT>(idItem), false) : Found();
  bool haveItem = static_cast<bool>(f);
  LONG index = f.index;
  if ((fs & PU_POSITIONONITEM) && haveItem) {
    const RECTL& r = f.item().rect;
    // Example: point (300, 200), item x 2..102 and y 26..46: left 300 - 52 = 248, bottom 200 - 36
    // = 164.
    left = p.x - (r.xLeft + r.xRight) / 2;
    bottom = p.y - (r.yBottom + r.yTop) / 2;
  } else {
    // Without room below or on the right of the point the menu opens above it or on its left,
    // where there is room, instead of being pushed under the pointer, where a stray release
    // would choose the item that happens to lie there.
    const LONG dw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), dh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Example on a screen 600 high, menu 200 high, point y 100: bottom would be -100, and 101 +
    // 200 fits, so the menu opens at y 101 above the point.
    if (bottom < 0 && p.y + 1 + swp.cy <= dh) bottom = p.y + 1;
    if (left + swp.cx > dw && p.x - swp.cx >= 0) left = p.x - swp.cx;
  }
  constrain(&left, &bottom, swp.cx, swp.cy);
  showAt(hwndMenu, left, bottom);
  // PU_SELECTITEM or PU_POSITIONONITEM highlights idItem when it was found; otherwise PU_KEYBOARD
  // highlights the first selectable item.
  if (haveItem && (fs & (PU_SELECTITEM | PU_POSITIONONITEM))) {
    setHilite(hwndMenu, m, index);
  } else if (fs & PU_KEYBOARD) {
    setHilite(hwndMenu, m, nextSelectable(m, -1, 1));
  }
  return TRUE;
}

namespace {

// The menu that choose and locate look at: the innermost open popup menu, or without one the
// menu bar holding the keyboard, else that of the frame around the focus (0: none).
HWND scriptMenu(bool* isBarMenu) {
  std::vector<HWND> open = session().active ? chain() : std::vector<HWND>();
  *isBarMenu = false;
  if (!open.empty()) return open.back();
  HWND bar = session().active ? session().bar : 0;
  if (!bar) {
    // The frame of the focus window, else of the active window; its FID_MENU must be a visible,
    // enabled bar.
    HWND f = pmwin::frameOf(WinQueryFocus(HWND_DESKTOP));
    if (!f) f = pmwin::frameOf(WinQueryActiveWindow(HWND_DESKTOP));
    bar = f ? WinWindowFromID(f, FID_MENU) : 0;
    if (!isBar(bar) || !WinIsWindowVisible(bar) || !WinIsWindowEnabled(bar)) bar = 0;
  }
  *isBarMenu = bar != 0;
  return bar;
}

// The index of the item of `m` whose text is `want`: as inserted first, else as shown (without
// the '~' mark and the part after a tab); -1 when there is none.
LONG scriptItem(Menu* m, const std::string& want) {
  // The shown text: the '~' mark removed and everything from the first tab cut off.
  auto shown = [](const std::string& t) {
    std::string s = stripMnemonic(t, nullptr);
    return s.substr(0, s.find('\t'));
  };
  // The text as inserted wins over the text as shown, so that "~Open" and "Open" stay apart.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < m->items.size(); ++i) {
      const MItem& it = m->items[i];
      // Separators never match, even with an empty name.
      if (it.mi.afStyle & MIS_SEPARATOR) continue;
      if (pass == 0 ? it.text == want : shown(it.text) == want) return static_cast<LONG>(i);
    }
  }
  return -1;
}

}  // namespace

// Gives the screen point at the centre of the named item in the menu scriptMenu picks; FALSE
// without pptl, without a menu, or without a matching item.
BOOL pmQueryMenuItemCenter(PCSZ pszText, PPOINTL pptl) {
  bool bar = false;
  HWND hwnd = pptl ? scriptMenu(&bar) : 0;
  if (!hwnd) return FALSE;
  Menu* m = menuOf(hwnd);
  const LONG found = scriptItem(m, pszText ? pszText : "");
  if (found < 0) return FALSE;
  const RECTL& r = m->items[static_cast<size_t>(found)].rect;
  POINTL c{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &c, 1);
  *pptl = c;
  return TRUE;
}

// Picks the menu as scriptMenu does and returns a status: no menu, no such item, item disabled, or
// done. A bar item goes through barChoose as by pointer; a popup item is highlighted and then
// chosen.
ULONG pmChooseMenuItem(PCSZ pszText) {
  bool bar = false;
  HWND hwnd = scriptMenu(&bar);
  if (!hwnd) return PMCHOOSE_NOMENU;
  Menu* m = menuOf(hwnd);
  const LONG found = scriptItem(m, pszText ? pszText : "");
  if (found < 0) return PMCHOOSE_NOITEM;
  if (!selectable(m->items[static_cast<size_t>(found)])) return PMCHOOSE_DISABLED;
  if (bar) {
    barChoose(hwnd, found, true);
    return PMCHOOSE_DONE;
  }
  // As a click: the item is highlighted under the pointer, then chosen.
  setHilite(hwnd, m, found);
  choose(hwnd, m, found, true);
  return PMCHOOSE_DONE;
}

namespace pmwin {

// Keys a frame offers to its bar before other handling; true means the key was used. Nothing
// happens while a session runs or when the bar is missing, hidden or disabled. F10 alone
// highlights the first selectable bar item and starts a bar session without opening its submenu.
bool menuBarKey(HWND frame, ULONG fl, ULONG ch, USHORT vk) {
  HWND bar = WinWindowFromID(frame, FID_MENU);
  Menu* bm = isBar(bar) && WinIsWindowVisible(bar) && WinIsWindowEnabled(bar) ? menuOf(bar) : nullptr;
  if (!bm || session().active) return false;
  // Only the bare Alt state counts below: Alt with Shift or Ctrl does not match a mnemonic.
  const ULONG mods = fl & (KC_SHIFT | KC_CTRL | KC_ALT);
  if ((fl & KC_VIRTUALKEY) && vk == VK_F10 && !mods) {
    barOpen(bar, nextSelectable(bm, -1, 1), true, false);
    return true;
  }
  if (mods == KC_ALT && ch) {
    LONG i = mnemonicItem(bm, ch);
    if (i < 0) return false;
    barChoose(bar, i, false);
    return true;
  }
  return false;
}

}  // namespace pmwin
