// Drop-down list boxes: a field showing the selected item and a button; the list drops down
// over everything (a list box on the desktop, owned by the field) and folds up when an item
// is chosen, when the field is clicked again or when the pointer is pressed elsewhere.
#include <algorithm>

#include "impl/ctl_impl.h"

namespace pmctl {

namespace {

// The list is a list box owned by the field, kept hidden until it drops. dropCy comes from the
// height the field was last sized to.
struct Combo {
  HWND list = 0;
  LONG dropCy = 0;      // height of the dropped-down list
  bool dropped = false;
  // Stops the field's own resize, made inside WM_SIZE, from being treated as a new request.
  bool sizing = false;  // our own resize to the field's height is under way
};

LONG fieldHeight() { return metrics().height + 8; }
constexpr LONG kButton = 16;

// Shows the first selected item, up to the 256-byte buffer, and gives an empty string when there
// is no list or no selection.
std::string selectedText(const Combo* c) {
  if (!c->list) return "";
  SHORT i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(c->list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  if (i < 0) return "";
  char buf[256];
  WinSendMsg(c->list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
  return buf;
}

void fold(HWND hwnd, Combo* c) {
  if (!c->dropped) return;
  c->dropped = false;
  // The list is tested first because it may already be gone. The capture is released only if the
  // field still holds it.
  if (WinIsWindow(1, c->list)) WinShowWindow(c->list, FALSE);
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void drop(HWND hwnd, Combo* c) {
  if (c->dropped || !c->list) return;
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  POINTL corner{0, 0};
  // Maps the field's origin, its lower-left corner, into desktop coordinates.
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &corner, 1);
  // An empty list counts as one row, so it still drops to a usable height.
  LONG rows = std::max<LONG>(1, static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(c->list, LM_QUERYITEMCOUNT, MPVOID, MPVOID))));
  LONG itemH = metrics().height + 3;
  // No taller than the items need, no lower than the desktop allows.
  LONG cy = std::min<LONG>(c->dropCy, rows * itemH + 2);
  cy = std::max<LONG>(cy, itemH + 2);
  LONG y = corner.y - cy;
  // Opens above the field only when it does not fit below and does fit above; otherwise it is
  // clamped to the desktop bottom.
  if (y < 0 && corner.y + swp.cy + cy <= WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)) y = corner.y + swp.cy;
  y = std::max<LONG>(y, 0);
  // Moving the list to the desktop at HWND_TOP lets it overlap every other window.
  WinSetParent(c->list, HWND_DESKTOP, FALSE);
  WinSetWindowPos(c->list, HWND_TOP, corner.x, y, swp.cx, cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  SHORT sel = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(c->list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  if (sel >= 0) {
    // Scrolls so the selection is the last visible row: cy 47 and itemH 15 give vis 3, so
    // selection 5 sets the top index to 3.
    LONG vis = std::max<LONG>(1, (cy - 2) / itemH);
    WinSendMsg(c->list, LM_SETTOPINDEX, MPFROMSHORT(std::max<LONG>(0, sel - vis + 1)), MPVOID);
  }
  c->dropped = true;
  // Holding the capture routes every mouse message to the field, which hands it to droppedMouse
  // until fold.
  WinSetCapture(HWND_DESKTOP, hwnd);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  notify(hwnd, CBN_SHOWLIST, MPFROMHWND(hwnd));
}

void paint(HWND hwnd, Combo* c) {
  Canvas cv(hwnd);
  if (!cv.ok()) return;
  HPS hps = cv.hps();
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  bool enabled = WinIsWindowEnabled(hwnd) != FALSE;
  ULONG back = colorParam(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, kField);
  ULONG fore = enabled ? colorParam(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, kText) : kGrayText;
  fill(hps, rc, back);
  sunken(hps, rc);
  RECTL in = inset(rc, 2);
  RECTL button{in.xRight - kButton, in.yBottom, in.xRight, in.yTop};
  fill(hps, button, kFace);
  if (c->dropped) frameRect(hps, button, kShadow);
  else raised(hps, button);
  arrow(hps, button, 1, enabled ? kText : kShadow);
  RECTL field{in.xLeft, in.yBottom, button.xLeft, in.yTop};
  std::string t = selectedText(c);
  bool focus = hasFocus(hwnd);
  if (focus && !t.empty()) {
    RECTL hl{field.xLeft + 1, field.yBottom + 1, std::min(field.xRight - 1, field.xLeft + 5 + textWidth(t)), field.yTop - 1};
    fill(hps, hl, kSelBack);
    text(hps, field, field.xLeft + 3, t, kSelText);
  } else {
    text(hps, field, field.xLeft + 3, t, fore);
  }
  if (focus && t.empty()) focusRect(hps, inset(field, 1));
}

// Mouse input while the list is down comes here (the capture): into the list or folding it.
MRESULT droppedMouse(HWND hwnd, Combo* c, ULONG msg, MPARAM mp1, MPARAM mp2) {
  POINTL p{mouseX(mp1), mouseY(mp1)};
  // Converts the pointer from field coordinates to the list's; MPFROM2SHORT then packs them as
  // shorts.
  WinMapWindowPoints(hwnd, c->list, &p, 1);
  RECTL lr;
  WinQueryWindowRect(c->list, &lr);
  bool inList = p.x >= lr.xLeft && p.x < lr.xRight && p.y >= lr.yBottom && p.y < lr.yTop;
  MPARAM lp = MPFROM2SHORT(p.x, p.y);
  switch (msg) {
    case WM_MOUSEMOVE:
      WinSendMsg(c->list, msg, lp, mp2);
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      // A press outside the list (on the field too) folds it.
      if (inList) WinSendMsg(c->list, WM_BUTTON1DOWN, lp, mp2);
      else fold(hwnd, c);
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
      if (inList) {
        // The list answers 2 when the release chose an item (not on its scroll bar).
        if (LONGFROMMR(WinSendMsg(c->list, msg, lp, mp2)) == 2) fold(hwnd, c);
      }
      return MRFROMLONG(TRUE);
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
      fold(hwnd, c);
      return MRFROMLONG(TRUE);
    default:
      // Every other mouse message is swallowed while the list is down.
      return MRFROMLONG(TRUE);
  }
}

}  // namespace

MRESULT comboProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Combo* c = stateOf<Combo>(hwnd);
  // Before WM_CREATE or after WM_DESTROY there is no state, so everything goes to the default
  // procedure.
  if (!c && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // The list messages from LM_QUERYITEMCOUNT through LM_DELETEALL go straight to the list. The
  // field repaints because the selected text may have changed.
  if (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL) {
    MRESULT r = c->list ? WinSendMsg(c->list, msg, mp1, mp2) : nullptr;
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return r;
  }
  switch (msg) {
    case WM_CREATE: {
      auto* nc = new Combo();
      WinSetWindowPtr(hwnd, QWP_CTLSTATE, nc);
      USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
      // The list takes the combo's id and has the field as owner, so its WM_CONTROL notifications
      // arrive here; under HWND_OBJECT it stays unseen until drop.
      nc->list = WinCreateWindow(HWND_OBJECT, WC_LISTBOX, "", 0, 0, 0, 0, 0, hwnd, HWND_TOP, id, nullptr, nullptr);
      // A nonzero answer to WM_CREATE makes the creation fail.
      if (!nc->list) return MRFROMLONG(TRUE);
      WinSendMsg(nc->list, LM_PRIV_DROPDOWN, MPFROMLONG(TRUE), MPVOID);
      return 0;
    }
    case WM_DESTROY:
      if (WinIsWindow(1, c->list)) WinDestroyWindow(c->list);
      dropState<Combo>(hwnd);
      return 0;
    case WM_SIZE: {
      // The rectangle given covers the field and the list: keep the field, remember the list.
      LONG cy = static_cast<SHORT>(SHORT2FROMMP(mp2));
      // Ignores the field's own resize and a size that already equals the field height.
      if (c->sizing || cy == fieldHeight()) return 0;
      // The height beyond the field becomes the list height, at least two rows: cy 120 with a
      // field of 20 leaves 100.
      c->dropCy = std::max<LONG>(cy - fieldHeight(), 2 * (metrics().height + 3) + 2);
      SWP swp;
      WinQueryWindowPos(hwnd, &swp);
      c->sizing = true;
      // Keeps the top edge where it was: y 50 and cy 120 with a field of 20 move the field to y
      // 150.
      WinSetWindowPos(hwnd, 0, swp.x, swp.y + swp.cy - fieldHeight(), swp.cx, fieldHeight(), SWP_MOVE | SWP_SIZE);
      c->sizing = false;
      return 0;
    }
    case WM_PAINT:
      paint(hwnd, c);
      return 0;
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_LISTBOX);
    case WM_SETFOCUS:
      // Losing focus or being disabled (WM_ENABLE below) folds the list.
      if (!LONGFROMMP(mp2)) fold(hwnd, c);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ENABLE:
      if (!LONGFROMMP(mp1)) fold(hwnd, c);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_CONTROL:
      // From the list.
      if (HWNDFROMMP(mp2) == c->list) {
        switch (SHORT2FROMMP(mp1)) {
          case LN_SELECT:
            WinInvalidateRect(hwnd, nullptr, FALSE);
            notify(hwnd, CBN_LBSELECT, MPFROMHWND(hwnd));
            break;
          case LN_ENTER:
            fold(hwnd, c);
            notify(hwnd, CBN_ENTER, MPFROMHWND(hwnd));
            break;
          case LN_SCROLL:
            notify(hwnd, CBN_LBSCROLL, MPFROMHWND(hwnd));
            break;
          default: break;
        }
      }
      return 0;
    case WM_CHAR: {
      Key k = keyOf(mp1, mp2);
      // Alt+Up, Alt+Down or F4 toggles the list.
      if (k.down() && ((k.alt() && (k.isVk(VK_DOWN) || k.isVk(VK_UP))) || k.isVk(VK_F4))) {
        if (c->dropped) fold(hwnd, c);
        else drop(hwnd, c);
        return MRFROMLONG(TRUE);
      }
      // While the list is down, Enter and Esc only fold it; the selection the keys already made
      // stays.
      if (c->dropped && k.down() && (k.isVk(VK_NEWLINE) || k.isVk(VK_ENTER) || k.isVk(VK_ESC))) {
        fold(hwnd, c);
        return MRFROMLONG(TRUE);
      }
      // Navigation keys move the list's selection even while it is folded. Their key-up messages
      // are swallowed.
      if (k.virt() && (k.vk == VK_UP || k.vk == VK_DOWN || k.vk == VK_HOME || k.vk == VK_END || k.vk == VK_PAGEUP ||
                       k.vk == VK_PAGEDOWN)) {
        if (k.down()) WinSendMsg(c->list, WM_CHAR, mp1, mp2);
        return MRFROMLONG(TRUE);
      }
      if (k.typed()) {
        WinSendMsg(c->list, WM_CHAR, mp1, mp2);
        return MRFROMLONG(TRUE);
      }
      return passKey(hwnd, mp1, mp2);
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1UP:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_MOUSEMOVE:
      if (c->dropped) return droppedMouse(hwnd, c, msg, mp1, mp2);
      // A press on the folded field takes the focus and drops the list.
      if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
        WinSetFocus(HWND_DESKTOP, hwnd);
        drop(hwnd, c);
        return MRFROMLONG(TRUE);
      }
      return msg == WM_MOUSEMOVE ? WinDefWindowProc(hwnd, msg, mp1, mp2) : MRFROMLONG(TRUE);
    case WM_BUTTON1CLICK:
    case WM_BUTTON2CLICK:
    case WM_BUTTON3CLICK:
      return MRFROMLONG(TRUE);
    case CBM_SHOWLIST:
      if (LONGFROMMP(mp1)) drop(hwnd, c);
      else fold(hwnd, c);
      return MRFROMLONG(TRUE);
    case CBM_ISLISTSHOWING:
      return MRFROMLONG(c->dropped ? TRUE : FALSE);
    // Only repaints the field.
    case CBM_HILITE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmctl
