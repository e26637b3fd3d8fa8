// Buttons: push buttons post WM_COMMAND with their id to the owner when clicked with the
// mouse (press and release inside) or from the keyboard (Space, or Enter through the dialog);
// check boxes and radio buttons send WM_CONTROL BN_CLICKED, the automatic kinds checking
// themselves first (an automatic radio button clears the others of its WS_GROUP group).
#include <algorithm>
#include <cmath>

#include "impl/ctl_impl.h"

namespace pmctl {

namespace {

// Per-window state, created at WM_CREATE and stored under QWP_CTLSTATE, freed at WM_DESTROY.
// `check` is 0 unchecked, 1 checked or 2 indeterminate; BM_SETCHECK caps it at 1 unless the kind
// is a three-state one.
struct Button {
  USHORT check = 0;
  bool hilite = false;     // drawn pressed
  bool tracking = false;   // the mouse pressed it and has not let go
  bool spaceDown = false;  // Space pressed it
  // Seeded from BS_DEFAULT at creation; BM_SETDEFAULT changes it and sets or clears the style bit
  // to match.
  bool isDefault = false;
};

ULONG kind(HWND hwnd) { return styleOf(hwnd) & BS_PRIMARYSTYLES; }
bool isPush(HWND hwnd) { return kind(hwnd) == BS_PUSHBUTTON; }
bool isRadio(HWND hwnd) {
  ULONG k = kind(hwnd);
  return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON;
}

// The buffer has room for the terminator, then shrinks to the count the query returns, so the
// string holds no trailing NUL.
std::string windowText(HWND hwnd) {
  LONG n = WinQueryWindowTextLength(hwnd);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  n = WinQueryWindowText(hwnd, n + 1, &s[0]);
  s.resize(static_cast<size_t>(n));
  return s;
}

// The siblings of hwnd's WS_GROUP group, in creation order.
std::vector<HWND> groupOf(HWND hwnd) {
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  std::vector<HWND> all;
  for (HWND c = WinQueryWindow(parent, QW_BOTTOM); c; c = WinQueryWindow(c, QW_PREV)) all.push_back(c);
  auto it = std::find(all.begin(), all.end(), hwnd);
  // A window not found among its parent's children forms a group by itself.
  if (it == all.end()) return {hwnd};
  size_t i = static_cast<size_t>(it - all.begin());
  // Walks back to the nearest sibling with WS_GROUP, which opens the group, or to the first
  // sibling. Example: siblings A(WS_GROUP), B, C, D(WS_GROUP), E with hwnd C: first goes 2, 1, 0
  // and stops on A; last goes 3 and stops on D; the result is A, B, C.
  size_t first = i;
  while (first > 0 && !(styleOf(all[first]) & WS_GROUP)) --first;
  size_t last = i + 1;
  while (last < all.size() && !(styleOf(all[last]) & WS_GROUP)) ++last;
  return std::vector<HWND>(all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(last));
}

// Checks the class first because the BS_ primary style bits only give a button kind for windows of
// WC_BUTTON; other controls in the group are skipped.
bool isRadioWindow(HWND h) {
  char cls[8];
  WinQueryClassName(h, sizeof cls, cls);
  if (std::string(cls) != WC_BUTTON) return false;
  return isRadio(h);
}

// Repaints only on a real change and sends no notification; clicked() and BM_SETCHECK decide what
// to report.
void setCheck(HWND hwnd, Button* b, USHORT state) {
  if (b->check == state) return;
  b->check = state;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// What a click does: push buttons report a command, the others toggle (when automatic) and
// tell the owner.
void clicked(HWND hwnd, bool pointer) {
  Button* b = stateOf<Button>(hwnd);
  if (!b) return;
  switch (kind(hwnd)) {
    // The command is posted (queued), with the pointer flag telling a mouse click from a keyboard
    // one. The early return means a push button never sends BN_CLICKED.
    case BS_PUSHBUTTON: {
      HWND to = notifyTarget(hwnd);
      if (to) {
        WinPostMsg(to, WM_COMMAND, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, pointer ? TRUE : FALSE));
      }
      return;
    }
    case BS_AUTOCHECKBOX: setCheck(hwnd, b, b->check ? 0 : 1); break;
    // Three-state buttons cycle 0, 1, 2, 0.
    case BS_AUTO3STATE: setCheck(hwnd, b, static_cast<USHORT>((b->check + 1) % 3)); break;
    // Every other radio button of the group gets BM_SETCHECK 0, sent synchronously, before this
    // one checks itself. Check boxes in the group are left alone. The non-automatic kinds reach
    // the default case and change nothing.
    case BS_AUTORADIOBUTTON:
      for (HWND h : groupOf(hwnd)) {
        if (h != hwnd && isRadioWindow(h)) WinSendMsg(h, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
      }
      setCheck(hwnd, b, 1);
      break;
    default: break;
  }
  // Sent after the state change, so an owner that queries the check in response sees the new
  // value.
  notify(hwnd, BN_CLICKED, MPFROMHWND(hwnd));
}

void setHilite(HWND hwnd, Button* b, bool on) {
  if (b->hilite == on) return;
  b->hilite = on;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void paint(HWND hwnd, Button* b) {
  Canvas c(hwnd);
  if (!c.ok()) return;
  HPS hps = c.hps();
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  bool enabled = WinIsWindowEnabled(hwnd) != FALSE;
  bool focus = hasFocus(hwnd);
  ULONG back = colorParam(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, kFace);
  ULONG fore = enabled ? colorParam(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, kText)
                       : colorParam(hwnd, PP_DISABLEDFOREGROUNDCOLOR, PP_DISABLEDFOREGROUNDCOLORINDEX, kGrayText);
  fill(hps, rc, back);
  LONG mn;
  std::string label = stripMnemonic(windowText(hwnd), &mn);
  LONG tw = textWidth(label);
  if (isPush(hwnd)) {
    RECTL face = rc;
    // A default button gets an extra one-pixel dark frame, and the rest of the face shrinks by one
    // pixel to fit inside it.
    if (b->isDefault || (styleOf(hwnd) & BS_DEFAULT)) {
      frameRect(hps, face, kText);
      face = inset(face, 1);
    }
    // Pressed shows as a flat shadow frame instead of the raised bevel.
    if (b->hilite) {
      frameRect(hps, face, kShadow);
    } else {
      raised(hps, face);
    }
    RECTL inner = inset(face, 2);
    // Pressing moves the label one pixel right and one down (y grows upward). Example: an inner
    // width of 72 and a label width of 40 give x = left + 16, or left + 17 when pressed.
    LONG shift = b->hilite ? 1 : 0;
    LONG x = inner.xLeft + (inner.xRight - inner.xLeft - tw) / 2 + shift;
    RECTL textBox{inner.xLeft, inner.yBottom - shift, inner.xRight, inner.yTop - shift};
    text(hps, textBox, x, label, fore);
    if (focus) {
      Metrics m = metrics();
      LONG base = baselineFor(textBox);
      // Three pixels of margin around the label, clamped to stay one pixel inside the inner face.
      RECTL f{std::max(inner.xLeft + 1, x - 3), std::max(inner.yBottom + 1, base - m.descent - 2),
              std::min(inner.xRight - 1, x + tw + 3), std::min(inner.yTop - 1, base + m.ascent + 2)};
      focusRect(hps, f);
    }
    return;
  }
  // Check boxes and radio buttons: the mark at the left, centred vertically, then the text.
  const LONG box = 12;
  // Centres the 12-pixel mark: a 20-pixel-high button gives by = bottom + 4.
  LONG by = rc.yBottom + (rc.yTop - rc.yBottom - box) / 2;
  RECTL mark{rc.xLeft + 1, by, rc.xLeft + 1 + box, by + box};
  if (isRadio(hwnd)) {
    POINTL centre{mark.xLeft + box / 2, mark.yBottom + box / 2};
    // Both radii are half the mark, so GpiFullArc at multiplier 1 draws a circle of radius 6
    // around the centre.
    ARCPARAMS ap{box / 2, box / 2, 0, 0};
    GpiSetArcParams(hps, &ap);
    GpiMove(hps, &centre);
    GpiSetColor(hps, static_cast<LONG>(b->hilite ? kFace : kField));
    GpiFullArc(hps, DRO_FILL, MAKEFIXED(1, 0));
    GpiSetColor(hps, static_cast<LONG>(kShadow));
    GpiFullArc(hps, DRO_OUTLINE, MAKEFIXED(1, 0));
    if (b->check) {
      GpiSetColor(hps, static_cast<LONG>(enabled ? kText : kGrayText));
      GpiFullArc(hps, DRO_OUTLINEFILL, MAKEFIXED(0, 0x6000));  // 0.375 of the radius
    }
  } else {
    fill(hps, mark, b->hilite ? kFace : kField);
    sunken(hps, mark);
    if (b->check == 1) {
      // A tick: two strokes.
      ULONG ink = enabled ? kText : kGrayText;
      // Each stroke is drawn twice, one pixel lower the second time, giving a tick two pixels
      // thick.
      for (LONG d = 0; d < 2; ++d) {
        line(hps, mark.xLeft + 3, mark.yBottom + 6 - d, mark.xLeft + 5, mark.yBottom + 4 - d, ink);
        line(hps, mark.xLeft + 5, mark.yBottom + 4 - d, mark.xLeft + 9, mark.yBottom + 8 - d, ink);
      }
    } else if (b->check == 2) {
      // The indeterminate state shows a shadow-coloured square 3 pixels inside the mark.
      fill(hps, inset(mark, 3), kShadow);
    }
  }
  // The label starts 5 pixels right of the mark.
  RECTL textBox{mark.xRight + 5, rc.yBottom, rc.xRight, rc.yTop};
  text(hps, textBox, textBox.xLeft, label, fore);
  if (focus && !label.empty()) {
    Metrics m = metrics();
    LONG base = baselineFor(textBox);
    RECTL f{textBox.xLeft - 2, std::max(rc.yBottom, base - m.descent - 1), std::min(rc.xRight, textBox.xLeft + tw + 2),
            std::min(rc.yTop, base + m.ascent + 1)};
    focusRect(hps, f);
  }
}

}  // namespace

MRESULT buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Messages before WM_CREATE or after WM_DESTROY find no state, so each handler checks b.
  Button* b = stateOf<Button>(hwnd);
  switch (msg) {
    case WM_CREATE: {
      auto* nb = new Button();
      WinSetWindowPtr(hwnd, QWP_CTLSTATE, nb);
      nb->isDefault = (styleOf(hwnd) & BS_DEFAULT) != 0;
      return 0;
    }
    case WM_DESTROY:
      dropState<Button>(hwnd);
      return 0;
    case WM_PAINT:
      if (b) paint(hwnd, b);
      else WinDefWindowProc(hwnd, msg, mp1, mp2);
      return 0;
    case WM_QUERYDLGCODE: {
      ULONG k = kind(hwnd);
      if (k == BS_PUSHBUTTON) return MRFROMLONG(DLGC_BUTTON | DLGC_PUSHBUTTON | ((styleOf(hwnd) & BS_DEFAULT) ? DLGC_DEFAULT : 0));
      if (isRadio(hwnd)) return MRFROMLONG(DLGC_BUTTON | DLGC_RADIOBUTTON);
      return MRFROMLONG(DLGC_BUTTON | DLGC_CHECKBOX);
    }
    case WM_SETFOCUS:
    case WM_ENABLE:
    case WM_SETWINDOWPARAMS: {
      // WM_SETWINDOWPARAMS goes to the default procedure first, so new text is stored before the
      // repaint it triggers.
      MRESULT r = msg == WM_SETWINDOWPARAMS ? WinDefWindowProc(hwnd, msg, mp1, mp2) : 0;
      // Losing focus cancels a Space press. A mouse press in progress keeps its highlight, since
      // the capture still delivers the release.
      if (msg == WM_SETFOCUS && !LONGFROMMP(mp2) && b) {
        b->spaceDown = false;
        if (!b->tracking) setHilite(hwnd, b, false);
      }
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      if (!b) return 0;
      // The capture keeps moves and the release coming here after the pointer leaves the button.
      if (!(styleOf(hwnd) & BS_NOPOINTERFOCUS)) WinSetFocus(HWND_DESKTOP, hwnd);
      b->tracking = true;
      WinSetCapture(HWND_DESKTOP, hwnd);
      setHilite(hwnd, b, true);
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      if (b && b->tracking) {
        RECTL rc;
        WinQueryWindowRect(hwnd, &rc);
        LONG x = mouseX(mp1), y = mouseY(mp1);
        // The highlight follows whether the pointer is inside; the right and top edges count as
        // outside.
        setHilite(hwnd, b, x >= rc.xLeft && x < rc.xRight && y >= rc.yBottom && y < rc.yTop);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
      if (b && b->tracking) {
        b->tracking = false;
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        // Whether the release is a click depends on where the last move left the highlight.
        bool inside = b->hilite;
        setHilite(hwnd, b, false);
        if (inside) clicked(hwnd, true);
      }
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      if (!b) return 0;
      Key k = keyOf(mp1, mp2);
      if (k.isVk(VK_SPACE)) {
        if (k.down()) {
          // Autorepeat (KC_PREVDOWN) does nothing once this button has seen the press. A repeat
          // without a recorded press, such as Space held when focus arrives, still presses it.
          if (!(k.fl & KC_PREVDOWN) || !b->spaceDown) {
            b->spaceDown = true;
            setHilite(hwnd, b, true);
          }
        } else if (b->spaceDown) {
          b->spaceDown = false;
          setHilite(hwnd, b, false);
          clicked(hwnd, false);
        }
        return MRFROMLONG(TRUE);
      }
      // A plain space typed as text has nothing to press; the key itself did it.
      if ((k.fl & KC_CHAR) && !k.virt() && k.ch == ' ') return MRFROMLONG(TRUE);
      return passKey(hwnd, mp1, mp2);
    }
    // Acts like a keyboard click: a push button reports the command with the pointer flag FALSE.
    case BM_CLICK:
      if (!b) return 0;
      clicked(hwnd, false);
      return MRFROMLONG(TRUE);
    case BM_QUERYCHECK:
      return MRFROMSHORT(b ? b->check : 0);
    case BM_SETCHECK: {
      if (!b) return 0;
      USHORT old = b->check;
      USHORT want = SHORT1FROMMP(mp1);
      // Checkbox and radio kinds take at most 1 and three-state kinds at most 2: asking a check
      // box for 2 checks it. The answer is the previous state.
      setCheck(hwnd, b, std::min<USHORT>(want, kind(hwnd) == BS_3STATE || kind(hwnd) == BS_AUTO3STATE ? 2 : 1));
      return MRFROMSHORT(old);
    }
    case BM_QUERYCHECKINDEX: {
      // The answer is the zero-based position of the checked button among the group's radio
      // buttons, or -1 when this is not a radio button or none is checked.
      if (!isRadio(hwnd)) return MRFROMLONG(static_cast<ULONG>(-1));
      LONG i = 0;
      for (HWND h : groupOf(hwnd)) {
        if (!isRadioWindow(h)) continue;
        if (SHORT1FROMMR(WinSendMsg(h, BM_QUERYCHECK, MPVOID, MPVOID))) return MRFROMLONG(static_cast<ULONG>(i));
        ++i;
      }
      return MRFROMLONG(static_cast<ULONG>(-1));
    }
    case BM_QUERYHILITE:
      return MRFROMLONG(b && b->hilite ? TRUE : FALSE);
    case BM_SETHILITE: {
      if (!b) return 0;
      bool old = b->hilite;
      setHilite(hwnd, b, SHORT1FROMMP(mp1) != 0);
      return MRFROMLONG(old ? TRUE : FALSE);
    }
    case BM_SETDEFAULT:
      if (!b) return 0;
      b->isDefault = SHORT1FROMMP(mp1) != 0;
      WinSetWindowBits(hwnd, QWL_STYLE, b->isDefault ? BS_DEFAULT : 0, BS_DEFAULT);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    // Click messages are swallowed; clicks are already worked out from the down and up messages.
    case WM_BUTTON1CLICK:
    case WM_BUTTON2CLICK:
    case WM_BUTTON3CLICK:
      return MRFROMLONG(TRUE);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmctl
