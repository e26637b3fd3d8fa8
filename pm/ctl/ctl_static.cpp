// Static controls: text (aligned by the DT_ flags of the style), group boxes, rectangles and
// frames in the foreground or background colour, and bitmaps. They take no input.
#include "impl/ctl_impl.h"

namespace pmctl {

namespace {

// Per-window state of a static control, reached through QWP_CTLSTATE; bitmap is the handle last
// given by SM_SETHANDLE and stays 0 until then.
struct Static {
  HBITMAP bitmap = 0;
};

// The buffer is one byte longer than the reported length to hold the terminator, then it is cut to
// the count actually copied.
std::string windowText(HWND hwnd) {
  LONG n = WinQueryWindowTextLength(hwnd);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  n = WinQueryWindowText(hwnd, n + 1, &s[0]);
  s.resize(static_cast<size_t>(n));
  return s;
}

void paint(HWND hwnd, Static* st) {
  Canvas c(hwnd);
  if (!c.ok()) return;
  HPS hps = c.hps();
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  ULONG style = styleOf(hwnd);
  // The low seven style bits pick what is drawn; a kind not listed below only fills the
  // background.
  ULONG kind = style & 0x7F;
  ULONG back = colorParam(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, kFace);
  ULONG fore = colorParam(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, kText);
  // A disabled window swaps the foreground for the disabled colour, so its text and its foreground
  // rectangles and frames change with it.
  if (!WinIsWindowEnabled(hwnd)) fore = colorParam(hwnd, PP_DISABLEDFOREGROUNDCOLOR, PP_DISABLEDFOREGROUNDCOLORINDEX, kGrayText);
  switch (kind) {
    case SS_TEXT: {
      fill(hps, rc, back);
      std::string t = windowText(hwnd);
      // Only the alignment and word-break bits of the style reach WinDrawText, and DT_MNEMONIC is
      // always added, so a '~' underlines the next character instead of showing.
      ULONG fl = (style & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK | DT_MNEMONIC)) | DT_MNEMONIC;
      WinDrawText(hps, static_cast<LONG>(t.size()), t.data(), &rc, static_cast<LONG>(fore), static_cast<LONG>(back), fl);
      return;
    }
    case SS_GROUPBOX: {
      fill(hps, rc, back);
      Metrics m = metrics();
      // The frame's top edge lies half a text height below the window top, so the label is centred
      // on it: with a height of 14 and yTop 100, lineY is 92 and the frame's top is 93.
      LONG lineY = rc.yTop - m.height / 2 - 1;
      RECTL frame{rc.xLeft, rc.yBottom, rc.xRight, lineY + 1};
      // Two bevels in swapped colours, the outer one dark at the top left, give an etched double
      // line.
      bevel(hps, frame, kShadow, kLight);
      bevel(hps, inset(frame, 1), kLight, kShadow);
      std::string t = stripMnemonic(windowText(hwnd), nullptr);
      if (!t.empty()) {
        LONG w = textWidth(t);
        // The label box starts 6 pixels in and is 4 pixels wider than the text; filling it blanks
        // the frame line behind the label.
        RECTL label{rc.xLeft + 6, rc.yTop - m.height - 1, rc.xLeft + 6 + w + 4, rc.yTop};
        fill(hps, label, back);
        text(hps, label, label.xLeft + 2, t, fore);
      }
      return;
    }
    case SS_BITMAP:
      fill(hps, rc, back);
      if (st && st->bitmap) {
        POINTL at{0, 0};
        // The bitmap is drawn at its own size from the lower left corner, with no stretching.
        WinDrawBitmap(hps, st->bitmap, nullptr, &at, 0, 0, DBM_NORMAL);
      }
      return;
    case SS_FGNDRECT: fill(hps, rc, fore); return;
    case SS_BKGNDRECT: fill(hps, rc, back); return;
    case SS_HALFTONERECT: fill(hps, rc, kShadow); return;
    case SS_FGNDFRAME: frameRect(hps, rc, fore); return;
    case SS_BKGNDFRAME: frameRect(hps, rc, back); return;
    case SS_HALFTONEFRAME: frameRect(hps, rc, kShadow); return;
    default: fill(hps, rc, back); return;
  }
}

}  // namespace

MRESULT staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Static* st = stateOf<Static>(hwnd);
  switch (msg) {
    case WM_CREATE:
      // The state exists only from here on, and both paint and the SM_ messages check for a null
      // state.
      WinSetWindowPtr(hwnd, QWP_CTLSTATE, new Static());
      return 0;
    case WM_DESTROY:
      dropState<Static>(hwnd);
      return 0;
    case WM_PAINT:
      paint(hwnd, st);
      return 0;
    case WM_SETWINDOWPARAMS: {
      // The default procedure stores the new text first, so the repaint requested afterwards shows
      // it.
      MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_STATIC);
    case SM_SETHANDLE:
      if (st) {
        st->bitmap = reinterpret_cast<uintptr_t>(mp1);
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      // TRUE is returned even when there is no state to store the handle in.
      return MRFROMLONG(TRUE);
    case SM_QUERYHANDLE:
      return st ? reinterpret_cast<MRESULT>(st->bitmap) : nullptr;
    case WM_CHAR:
      // Keys this control does not use go on to its owner or parent.
      return passKey(hwnd, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmctl
