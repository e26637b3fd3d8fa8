// List boxes: items of text with a handle each, one or (LS_MULTIPLESEL) several selected,
// a vertical scroll bar when they do not all fit, mouse and keyboard selection. Every change
// of the selection tells the owner LN_SELECT, Enter and a double click LN_ENTER.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "impl/ctl_impl.h"

namespace pmctl {

namespace {

// handle is an opaque value stored by LM_SETITEMHANDLE and handed back unchanged by
// LM_QUERYITEMHANDLE.
struct Item {
  std::string text;
  uintptr_t handle = 0;
  bool selected = false;
};

// The drag in progress on button 1: Items chooses items under the pointer, Thumb moves the scroll
// bar's thumb.
enum class Drag { None, Items, Thumb };

// top is the index of the first shown row, and cursor the item with the focus frame, held within
// the items (0 when empty). itemHeight is set from the font at WM_CREATE.
struct List {
  std::vector<Item> items;
  LONG top = 0;
  LONG cursor = 0;
  LONG itemHeight = 0;
  Drag drag = Drag::None;
  LONG thumbGrab = 0;  // pointer y minus the thumb's top when the drag began
  // Set by LM_PRIV_DROPDOWN. A drop-down list draws a thin frame, takes neither focus nor capture
  // on a click, and answers unhandled keys with FALSE.
  bool dropDown = false;
};

constexpr LONG kBar = 14;  // scroll bar width, and the height of its arrow boxes

bool multi(HWND hwnd) { return (styleOf(hwnd) & LS_MULTIPLESEL) != 0; }
LONG count(const List* l) { return static_cast<LONG>(l->items.size()); }
bool valid(const List* l, LONG i) { return i >= 0 && i < count(l); }

// The inset is 1 inside a drop-down's single frame and 2 inside the sunken border.
RECTL inner(HWND hwnd, const List* l) {
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  return inset(rc, l->dropDown ? 1 : 2);
}

// Counts only whole rows, and at least 1. itemHeight is guarded against 0. An inner height of 100
// with 17-pixel items gives 5 rows.
LONG visibleRows(HWND hwnd, const List* l) {
  RECTL in = inner(hwnd, l);
  return std::max<LONG>(1, (in.yTop - in.yBottom) / std::max<LONG>(l->itemHeight, 1));
}

// visibleRows depends only on height, so showing the bar, which narrows itemsArea, does not change
// whether the bar is needed.
bool hasBar(HWND hwnd, const List* l) { return count(l) > visibleRows(hwnd, l); }

RECTL itemsArea(HWND hwnd, const List* l) {
  RECTL in = inner(hwnd, l);
  if (hasBar(hwnd, l)) in.xRight -= kBar;
  return in;
}

RECTL barArea(HWND hwnd, const List* l) {
  RECTL in = inner(hwnd, l);
  return RECTL{in.xRight - kBar, in.yBottom, in.xRight, in.yTop};
}

// The largest top that still fills the view. For example, 12 items in 5 rows give 7, and a list
// that fits gives 0.
LONG maxTop(HWND hwnd, const List* l) { return std::max<LONG>(0, count(l) - visibleRows(hwnd, l)); }

// The thumb within the trough between the two arrow boxes.
RECTL thumbRect(HWND hwnd, const List* l) {
  RECTL bar = barArea(hwnd, l);
  LONG troughTop = bar.yTop - kBar, troughBottom = bar.yBottom + kBar;
  LONG trough = std::max<LONG>(troughTop - troughBottom, 1);
  LONG n = std::max<LONG>(count(l), 1), vis = visibleRows(hwnd, l);
  LONG h = std::max<LONG>(8, trough * std::min(vis, n) / n);
  h = std::min(h, trough);
  LONG range = maxTop(hwnd, l);
  LONG off = range ? (trough - h) * l->top / range : 0;
  return RECTL{bar.xLeft, troughTop - off - h, bar.xRight, troughTop - off};
}

RECTL itemRect(HWND hwnd, const List* l, LONG i) {
  RECTL a = itemsArea(hwnd, l);
  // Rows stack down from the area's top (y grows upward). Rows above top get rectangles above the
  // area, and rows past the view fall below it.
  LONG topY = a.yTop - (i - l->top) * l->itemHeight;
  return RECTL{a.xLeft, topY - l->itemHeight, a.xRight, topY};
}

LONG itemAt(HWND hwnd, const List* l, LONG y) {
  RECTL a = itemsArea(hwnd, l);
  // A point above the area yields top - 1, and one below it may yield an index at or past count.
  // Callers clamp the result or compare it with count.
  if (y >= a.yTop) return l->top - 1;
  // For example, yTop 100, 17-pixel rows and top 3 at y = 80 give 3 + 19 / 17 = 4.
  LONG i = l->top + (a.yTop - 1 - y) / l->itemHeight;
  return i;
}

// Clamped to 0..maxTop. The repaint and LN_SCROLL happen only when top really changes.
void setTop(HWND hwnd, List* l, LONG top) {
  top = std::max<LONG>(0, std::min(top, maxTop(hwnd, l)));
  if (top == l->top) return;
  l->top = top;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  notify(hwnd, LN_SCROLL, MPFROMHWND(hwnd));
}

// Scrolls as little as needed: an item above the view becomes the first row, and one below becomes
// the last.
void showItem(HWND hwnd, List* l, LONG i) {
  if (!valid(l, i)) return;
  LONG vis = visibleRows(hwnd, l);
  if (i < l->top) setTop(hwnd, l, i);
  else if (i >= l->top + vis) setTop(hwnd, l, i - vis + 1);
}

// Selects i (alone, for single selection) or deselects it; tells the owner when it changed.
bool select(HWND hwnd, List* l, LONG i, bool on) {
  bool changed = false;
  if (i == LIT_NONE) {
    for (Item& it : l->items) {
      changed |= it.selected;
      it.selected = false;
    }
  } else {
    if (!valid(l, i)) return false;
    if (on && !multi(hwnd)) {
      for (LONG k = 0; k < count(l); ++k) {
        if (k != i && l->items[static_cast<size_t>(k)].selected) {
          l->items[static_cast<size_t>(k)].selected = false;
          changed = true;
        }
      }
    }
    Item& it = l->items[static_cast<size_t>(i)];
    changed |= it.selected != on;
    it.selected = on;
    if (on) {
      l->cursor = i;
      showItem(hwnd, l, i);
    }
  }
  if (changed) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
    notify(hwnd, LN_SELECT, MPFROMHWND(hwnd));
  }
  return true;
}

// Clamps to the list. In a single-selection list moving the cursor also selects. With
// LS_MULTIPLESEL only the cursor moves, and the selection is left to Space or clicks.
void moveCursor(HWND hwnd, List* l, LONG to) {
  if (l->items.empty()) return;
  to = std::max<LONG>(0, std::min(to, count(l) - 1));
  l->cursor = to;
  showItem(hwnd, l, to);
  if (!multi(hwnd)) select(hwnd, l, to, true);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Compares byte by byte after tolower, and a prefix sorts first, so "abc" sorts before "ABCD".
bool lessNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = tolower(static_cast<unsigned char>(a[i])), cb = tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

// Returns the index used, LIT_ERROR for a negative position that is not LIT_END or a sort code,
// and LIT_MEMERROR at 32767 items, which keeps every index within a SHORT result.
LONG insert(HWND hwnd, List* l, SHORT where, const char* text) {
  Item it;
  it.text = text ? text : "";
  LONG at;
  if (where == LIT_END) {
    at = count(l);
  } else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
    // The new item goes before the first existing item it sorts before, so items equal to it keep
    // theirs ahead of it.
    at = 0;
    while (at < count(l)) {
      const std::string& o = l->items[static_cast<size_t>(at)].text;
      bool before = where == LIT_SORTASCENDING ? lessNoCase(it.text, o) : lessNoCase(o, it.text);
      if (before) break;
      ++at;
    }
  } else if (where >= 0) {
    at = std::min<LONG>(where, count(l));
  } else {
    return LIT_ERROR;
  }
  if (count(l) >= 32767) return LIT_MEMERROR;
  l->items.insert(l->items.begin() + at, it);
  // Keeps the cursor on the same item when one is inserted at or before it. The first item into an
  // empty list leaves it at 0.
  if (at <= l->cursor && count(l) > 1) ++l->cursor;
  // Keeps the same items on screen when one is inserted above the view.
  if (at < l->top) ++l->top;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return at;
}

LONG removeItem(HWND hwnd, List* l, LONG i) {
  if (!valid(l, i)) return LIT_ERROR;
  bool wasSelected = l->items[static_cast<size_t>(i)].selected;
  l->items.erase(l->items.begin() + i);
  // The cursor follows its item when an earlier one is removed, and moves to the new last item
  // when it sat on the removed last one. With 5 items and cursor 4, removing 4 leaves cursor 3.
  if (l->cursor > i || l->cursor >= count(l)) l->cursor = std::max<LONG>(0, l->cursor - 1);
  if (l->top > i) --l->top;
  // Fewer items can lower maxTop, so top is clamped again.
  l->top = std::max<LONG>(0, std::min(l->top, maxTop(hwnd, l)));
  WinInvalidateRect(hwnd, nullptr, FALSE);
  // LN_SELECT goes out only when a selected item disappears. The remaining count is returned.
  if (wasSelected) notify(hwnd, LN_SELECT, MPFROMHWND(hwnd));
  return count(l);
}

// Each arrow turns to the shadow colour when no more scrolling is possible in its direction.
void paintBar(HPS hps, HWND hwnd, const List* l) {
  RECTL bar = barArea(hwnd, l);
  fill(hps, bar, 0xE4E4E4);
  RECTL up{bar.xLeft, bar.yTop - kBar, bar.xRight, bar.yTop};
  RECTL down{bar.xLeft, bar.yBottom, bar.xRight, bar.yBottom + kBar};
  for (const RECTL* r : {&up, &down}) {
    fill(hps, *r, kFace);
    raised(hps, *r);
  }
  arrow(hps, up, 2, l->top > 0 ? kText : kShadow);
  arrow(hps, down, 1, l->top < maxTop(hwnd, l) ? kText : kShadow);
  RECTL th = thumbRect(hwnd, l);
  fill(hps, th, kFace);
  raised(hps, th);
}

void paint(HWND hwnd, List* l) {
  Canvas c(hwnd);
  if (!c.ok()) return;
  HPS hps = c.hps();
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  bool enabled = WinIsWindowEnabled(hwnd) != FALSE;
  ULONG back = colorParam(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, kField);
  ULONG fore = enabled ? colorParam(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, kText) : kGrayText;
  ULONG selBack = colorParam(hwnd, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX, kSelBack);
  ULONG selFore = colorParam(hwnd, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX, kSelText);
  fill(hps, rc, back);
  if (l->dropDown) frameRect(hps, rc, kDark);
  else sunken(hps, rc);
  RECTL area = itemsArea(hwnd, l);
  LONG vis = visibleRows(hwnd, l);
  bool focus = hasFocus(hwnd);
  // Runs to top + vis inclusive, so a partly visible row under the last full one is drawn, clipped
  // at the area's bottom.
  for (LONG i = l->top; i < count(l) && i <= l->top + vis; ++i) {
    RECTL r = itemRect(hwnd, l, i);
    RECTL clip{r.xLeft, std::max(r.yBottom, area.yBottom), r.xRight, r.yTop};
    if (clip.yTop <= clip.yBottom) break;
    const Item& it = l->items[static_cast<size_t>(i)];
    if (it.selected) fill(hps, clip, selBack);
    text(hps, RECTL{clip.xLeft, r.yBottom, clip.xRight, r.yTop}, r.xLeft + 3, it.text, it.selected ? selFore : fore);
    // The text may reach under the bottom edge: what lies below the area is the border's.
    // On a selected item the dotted frame takes the selected text's colour to stay visible.
    if (focus && i == l->cursor && r.yBottom >= area.yBottom) focusRect(hps, r, it.selected ? selFore : fore);
  }
  // The border is drawn again after the items to cover any text that reached over it.
  if (!l->dropDown) sunken(hps, rc);
  else frameRect(hps, rc, kDark);
  if (hasBar(hwnd, l)) paintBar(hps, hwnd, l);
}

// Releases of the navigation keys are swallowed. In a drop-down list other keys answer FALSE so
// its field can handle them, and elsewhere they go to passKey.
void key(HWND hwnd, List* l, const Key& k, MPARAM mp1, MPARAM mp2, MRESULT* result) {
  *result = MRFROMLONG(TRUE);
  if (!k.down()) {
    if (k.virt() && (k.vk == VK_UP || k.vk == VK_DOWN || k.vk == VK_HOME || k.vk == VK_END ||
                     k.vk == VK_PAGEUP || k.vk == VK_PAGEDOWN || k.vk == VK_SPACE))
      return;
    *result = l->dropDown ? MRFROMLONG(FALSE) : passKey(hwnd, mp1, mp2);
    return;
  }
  LONG vis = visibleRows(hwnd, l);
  if (k.virt() && !k.alt()) {
    switch (k.vk) {
      case VK_UP:
      case VK_DOWN: {
        // With nothing selected yet, the first step selects the item under the cursor.
        bool none = true;
        for (const Item& it : l->items) none = none && !it.selected;
        // A single-selection list with nothing selected uses a step of 0. A multiple-selection
        // list always moves.
        LONG step = none && !multi(hwnd) ? 0 : (k.vk == VK_UP ? -1 : 1);
        moveCursor(hwnd, l, l->cursor + step);
        return;
      }
      case VK_HOME: moveCursor(hwnd, l, 0); return;
      case VK_END: moveCursor(hwnd, l, count(l) - 1); return;
      // Page keys move the cursor by one view, and moveCursor clamps the result at either end.
      case VK_PAGEUP: moveCursor(hwnd, l, l->cursor - vis); return;
      case VK_PAGEDOWN: moveCursor(hwnd, l, l->cursor + vis); return;
      case VK_SPACE:
        // Space toggles the cursor item only in a multiple-selection list. Otherwise it falls
        // through and, since typed spaces are excluded below, is passed on.
        if (multi(hwnd) && valid(l, l->cursor)) {
          select(hwnd, l, l->cursor, !l->items[static_cast<size_t>(l->cursor)].selected);
          return;
        }
        break;
      case VK_NEWLINE:
      case VK_ENTER:
        // Enter tells the owner LN_ENTER whether or not any item is selected.
        notify(hwnd, LN_ENTER, MPFROMHWND(hwnd));
        return;
      default: break;
    }
  }
  if (k.typed() && k.ch != ' ' && !l->items.empty()) {
    // The next item starting with the letter typed.
    int b = cp866Of(k.ch);
    if (b < 0) return;
    for (LONG step = 1; step <= count(l); ++step) {
      // The search starts after the cursor and wraps, so the cursor item is checked last. With 5
      // items and cursor 3 the order is 4, 0, 1, 2, 3.
      LONG i = (l->cursor + step) % count(l);
      const std::string& t = l->items[static_cast<size_t>(i)].text;
      // Only the first byte of each text is compared, with the code-page byte of the key, both
      // folded by tolower.
      if (!t.empty() && tolower(static_cast<unsigned char>(t[0])) == tolower(b)) {
        moveCursor(hwnd, l, i);
        return;
      }
    }
    // A letter with no match is still consumed and not passed on.
    return;
  }
  // A drop-down list's keys come from its field, which passes on what the list leaves.
  *result = l->dropDown ? MRFROMLONG(FALSE) : passKey(hwnd, mp1, mp2);
}

// Clamping turns a point above or below the items into the first or last one. In a
// multiple-selection list only the initial press toggles an item, and later calls move only the
// cursor.
void pointAt(HWND hwnd, List* l, LONG y, bool initial) {
  if (l->items.empty()) return;
  LONG i = itemAt(hwnd, l, y);
  // Dragging past the ends scrolls one item at a time.
  i = std::max<LONG>(0, std::min(i, count(l) - 1));
  if (multi(hwnd)) {
    if (initial) select(hwnd, l, i, !l->items[static_cast<size_t>(i)].selected);
    l->cursor = i;
    showItem(hwnd, l, i);
    WinInvalidateRect(hwnd, nullptr, FALSE);
  } else {
    select(hwnd, l, i, true);
  }
}

MRESULT mouse(HWND hwnd, List* l, ULONG msg, MPARAM mp1) {
  LONG x = mouseX(mp1), y = mouseY(mp1);
  RECTL area = itemsArea(hwnd, l);
  switch (msg) {
    case WM_BUTTON1DOWN: {
      if (!l->dropDown) WinSetFocus(HWND_DESKTOP, hwnd);
      // On the bar the arrow boxes scroll one row, the trough above or below the thumb one page,
      // and the thumb itself starts a drag. thumbGrab keeps the thumb from jumping to the pointer.
      if (hasBar(hwnd, l) && x >= barArea(hwnd, l).xLeft) {
        RECTL bar = barArea(hwnd, l);
        RECTL th = thumbRect(hwnd, l);
        if (y >= bar.yTop - kBar) setTop(hwnd, l, l->top - 1);
        else if (y < bar.yBottom + kBar) setTop(hwnd, l, l->top + 1);
        else if (y >= th.yTop) setTop(hwnd, l, l->top - visibleRows(hwnd, l));
        else if (y < th.yBottom) setTop(hwnd, l, l->top + visibleRows(hwnd, l));
        else {
          l->drag = Drag::Thumb;
          l->thumbGrab = y - th.yTop;
          if (!l->dropDown) WinSetCapture(HWND_DESKTOP, hwnd);
        }
        return MRFROMLONG(TRUE);
      }
      // Only a press on an existing row starts an item drag. A press on empty space below the last
      // item does nothing.
      if (y >= area.yBottom && y < area.yTop && itemAt(hwnd, l, y) < count(l)) {
        pointAt(hwnd, l, y, true);
        l->drag = Drag::Items;
        if (!l->dropDown) WinSetCapture(HWND_DESKTOP, hwnd);
      }
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
      // Only single-selection lists drag over items. A pointer above or below the area scrolls one
      // row for each move message, and the item then under it is selected.
      if (l->drag == Drag::Items && !multi(hwnd)) {
        if (y >= area.yTop) setTop(hwnd, l, l->top - 1);
        else if (y < area.yBottom) setTop(hwnd, l, l->top + 1);
        pointAt(hwnd, l, y, false);
      } else if (l->drag == Drag::Thumb) {
        RECTL bar = barArea(hwnd, l);
        RECTL th = thumbRect(hwnd, l);
        // This is the thumb's free travel, the trough minus its height. The pointer's offset is
        // mapped onto 0..maxTop with rounding. With travel 75, range 15 and offset 25, top becomes
        // (375 + 37) / 75 = 5.
        LONG trough = (bar.yTop - kBar) - (bar.yBottom + kBar) - (th.yTop - th.yBottom);
        LONG off = (bar.yTop - kBar) - (y - l->thumbGrab);
        LONG range = maxTop(hwnd, l);
        if (trough > 0) setTop(hwnd, l, (off * range + trough / 2) / trough);
      } else if (l->dropDown && (WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000) && y >= area.yBottom &&
                 y < area.yTop && x >= area.xLeft && x < area.xRight && itemAt(hwnd, l, y) < count(l)) {
        // A drop-down list follows the pointer while the button is held (pressed to drop it).
        pointAt(hwnd, l, y, false);
      }
      return WinDefWindowProc(hwnd, msg, mp1, MPVOID);
    case WM_BUTTON1UP: {
      // An item counts as chosen when an item drag ends, or when a drop-down list sees a release
      // over an item with no drag of its own under way.
      bool chose = l->drag == Drag::Items || (l->dropDown && l->drag == Drag::None && x >= area.xLeft &&
                                               x < area.xRight && y >= area.yBottom && y < area.yTop &&
                                               itemAt(hwnd, l, y) < count(l));
      // The release over an item in a drop-down list selects that item before the 2 result reports
      // the choice.
      if (chose && l->dropDown && l->drag == Drag::None) pointAt(hwnd, l, y, false);
      l->drag = Drag::None;
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      // A drop-down list's field wants to know that an item was chosen.
      return MRFROMLONG(chose ? 2 : TRUE);
    }
    case WM_BUTTON1DBLCLK:
      // x < xRight keeps double clicks on the scroll bar from choosing an item.
      if (y >= area.yBottom && y < area.yTop && x < area.xRight && itemAt(hwnd, l, y) < count(l)) {
        select(hwnd, l, itemAt(hwnd, l, y), true);
        notify(hwnd, LN_ENTER, MPFROMHWND(hwnd));
      }
      return MRFROMLONG(TRUE);
    default:
      return MRFROMLONG(TRUE);
  }
}

}  // namespace

MRESULT listProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  List* l = stateOf<List>(hwnd);
  // Before WM_CREATE and after WM_DESTROY there is no state, so every message but WM_CREATE gets
  // default processing.
  if (!l && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: {
      auto* nl = new List();
      // The row height is the font height plus 3, and LM_SETITEMHEIGHT may replace it later.
      nl->itemHeight = metrics().height + 3;
      WinSetWindowPtr(hwnd, QWP_CTLSTATE, nl);
      return 0;
    }
    case WM_DESTROY:
      dropState<List>(hwnd);
      return 0;
    case WM_PAINT:
      paint(hwnd, l);
      return 0;
    case WM_SIZE:
      // A new size changes visibleRows and so maxTop, and top is clamped again.
      l->top = std::max<LONG>(0, std::min(l->top, maxTop(hwnd, l)));
      return 0;
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_LISTBOX);
    case WM_SETFOCUS:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      // Losing the focus ends any drag in progress.
      if (!LONGFROMMP(mp2)) l->drag = Drag::None;
      notify(hwnd, LONGFROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS, MPFROMHWND(hwnd));
      return 0;
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_CHAR: {
      MRESULT r;
      key(hwnd, l, keyOf(mp1, mp2), mp1, mp2, &r);
      return r;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
    case WM_MOUSEMOVE:
      return mouse(hwnd, l, msg, mp1);
    case WM_BUTTON1CLICK:
    case WM_BUTTON2CLICK:
    case WM_BUTTON3CLICK:
      return MRFROMLONG(TRUE);
    case LM_PRIV_DROPDOWN:
      l->dropDown = LONGFROMMP(mp1) != 0;
      return MRFROMLONG(TRUE);
    case LM_QUERYITEMCOUNT:
      return MRFROMSHORT(count(l));
    case LM_INSERTITEM:
      // The cast to SHORT keeps the negative LIT_ position codes negative.
      return MRFROMSHORT(insert(hwnd, l, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<const char*>(PVOIDFROMMP(mp2))));
    case LM_DELETEITEM:
      return MRFROMSHORT(removeItem(hwnd, l, static_cast<SHORT>(SHORT1FROMMP(mp1))));
    case LM_DELETEALL: {
      bool anySelected = false;
      for (const Item& it : l->items) anySelected |= it.selected;
      l->items.clear();
      // Clearing resets scroll and cursor. LN_SELECT goes out only if something selected
      // disappeared.
      l->top = l->cursor = 0;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      if (anySelected) notify(hwnd, LN_SELECT, MPFROMHWND(hwnd));
      return MRFROMLONG(TRUE);
    }
    case LM_SELECTITEM:
      // A nonzero mp2 selects and zero deselects. An index outside the list answers FALSE.
      return MRFROMLONG(select(hwnd, l, static_cast<SHORT>(SHORT1FROMMP(mp1)), LONGFROMMP(mp2) != 0) ? TRUE : FALSE);
    case LM_QUERYSELECTION: {
      LONG start = static_cast<SHORT>(SHORT1FROMMP(mp1));
      // LIT_CURSOR asks for the cursor item. Otherwise the first selected item after start is
      // returned, and any negative start searches from item 0.
      if (start == LIT_CURSOR) return MRFROMSHORT(l->items.empty() ? LIT_NONE : l->cursor);
      for (LONG i = std::max<LONG>(start + 1, 0); i < count(l); ++i) {
        if (l->items[static_cast<size_t>(i)].selected) return MRFROMSHORT(i);
      }
      return MRFROMSHORT(LIT_NONE);
    }
    case LM_SETITEMTEXT: {
      LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
      if (!valid(l, i)) return MRFROMLONG(FALSE);
      const char* t = static_cast<const char*>(PVOIDFROMMP(mp2));
      // A null text pointer stores an empty string.
      l->items[static_cast<size_t>(i)].text = t ? t : "";
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMTEXTLENGTH: {
      LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
      return MRFROMSHORT(valid(l, i) ? static_cast<LONG>(l->items[static_cast<size_t>(i)].text.size()) : LIT_ERROR);
    }
    case LM_QUERYITEMTEXT: {
      LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
      LONG max = SHORT2FROMMP(mp1);
      char* buf = static_cast<char*>(PVOIDFROMMP(mp2));
      if (!valid(l, i) || !buf || max <= 0) return MRFROMSHORT(0);
      const std::string& t = l->items[static_cast<size_t>(i)].text;
      // Copies at most max - 1 bytes, terminates them, and returns the count copied without the
      // terminator.
      LONG n = std::min<LONG>(static_cast<LONG>(t.size()), max - 1);
      memcpy(buf, t.data(), static_cast<size_t>(n));
      buf[n] = 0;
      return MRFROMSHORT(n);
    }
    case LM_SETITEMHANDLE: {
      LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
      if (!valid(l, i)) return MRFROMLONG(FALSE);
      l->items[static_cast<size_t>(i)].handle = reinterpret_cast<uintptr_t>(mp2);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE: {
      LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
      return valid(l, i) ? reinterpret_cast<MRESULT>(l->items[static_cast<size_t>(i)].handle) : nullptr;
    }
    case LM_SEARCHSTRING: {
      USHORT fl = SHORT1FROMMP(mp1);
      LONG start = static_cast<SHORT>(SHORT2FROMMP(mp1));
      const char* s = static_cast<const char*>(PVOIDFROMMP(mp2));
      if (!s) return MRFROMSHORT(LIT_ERROR);
      std::string want = s;
      auto norm = [&](std::string t) {
        if (!(fl & LSS_CASESENSITIVE))
          for (char& ch : t) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        return t;
      };
      want = norm(want);
      for (LONG step = 1; step <= count(l); ++step) {
        // LIT_FIRST searches from item 0 in order. Any other start searches from the item after it
        // and wraps, so start itself is checked last.
        LONG i = start == LIT_FIRST ? step - 1 : (start + step) % count(l);
        std::string t = norm(l->items[static_cast<size_t>(i)].text);
        // LSS_SUBSTRING takes precedence over LSS_PREFIX, and with neither set the texts must be
        // equal. Both sides are folded by norm unless LSS_CASESENSITIVE is set.
        bool hit = (fl & LSS_SUBSTRING) ? t.find(want) != std::string::npos
                   : (fl & LSS_PREFIX)  ? t.compare(0, want.size(), want) == 0
                                        : t == want;
        if (hit) return MRFROMSHORT(i);
      }
      return MRFROMSHORT(LIT_NONE);
    }
    case LM_SETITEMHEIGHT:
      // Held at 1 or more, since visibleRows and itemAt divide by it. top is then clamped to the
      // new maxTop.
      l->itemHeight = std::max<LONG>(1, static_cast<SHORT>(SHORT1FROMMP(mp1)));
      l->top = std::max<LONG>(0, std::min(l->top, maxTop(hwnd, l)));
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case LM_SETTOPINDEX:
      setTop(hwnd, l, static_cast<SHORT>(SHORT1FROMMP(mp1)));
      return MRFROMLONG(TRUE);
    case WM_MOUSEWHEEL: {
      // Three rows a notch; a list with nothing to scroll leaves the wheel to its parent.
      if (maxTop(hwnd, l) == 0) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      // One WHEEL_DELTA away from the user scrolls up 3 rows. A smaller delta that rounds to 0
      // still scrolls one row in its direction.
      LONG rows = -3 * WHEELDELTAFROMMP(mp2) / WHEEL_DELTA;
      if (rows == 0) rows = WHEELDELTAFROMMP(mp2) > 0 ? -1 : 1;
      setTop(hwnd, l, l->top + rows);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYTOPINDEX:
      // An empty list answers LIT_NONE instead of 0.
      return MRFROMSHORT(l->items.empty() ? LIT_NONE : l->top);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmctl
