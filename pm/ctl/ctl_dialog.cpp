// The dialog keyboard (Tab, arrows in groups, Enter, Esc), the default dialog procedure and
// the colour dialog.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "impl/ctl_impl.h"

namespace pmctl {

namespace {

ULONG dlgCode(HWND h) { return LONGFROMMR(WinSendMsg(h, WM_QUERYDLGCODE, MPVOID, MPVOID)); }

bool usable(HWND h) { return WinIsWindowVisible(h) && WinIsWindowEnabled(h); }

// The dialog's windows in creation order, children before their own children.
void descendants(HWND parent, std::vector<HWND>* out, int depth = 0) {
  if (depth > 16) return;
  for (HWND c = WinQueryWindow(parent, QW_BOTTOM); c; c = WinQueryWindow(c, QW_PREV)) {
    out->push_back(c);
    descendants(c, out, depth + 1);
  }
}

std::vector<HWND> siblingsOf(HWND h) {
  std::vector<HWND> out;
  HWND parent = WinQueryWindow(h, QW_PARENT);
  for (HWND c = WinQueryWindow(parent, QW_BOTTOM); c; c = WinQueryWindow(c, QW_PREV)) out.push_back(c);
  return out;
}

bool isRadio(HWND h) { return (dlgCode(h) & DLGC_RADIOBUTTON) != 0; }

// h's group: its siblings from the one with WS_GROUP up to the next with WS_GROUP. A group of
// radio buttons ends where its radio buttons end, so the controls after it are stops and
// arrow targets of their own without a WS_GROUP each.
std::vector<HWND> groupOf(HWND h) {
  std::vector<HWND> sib = siblingsOf(h);
  auto it = std::find(sib.begin(), sib.end(), h);
  if (it == sib.end()) return {h};
  const size_t i = static_cast<size_t>(it - sib.begin());
  size_t first = i;
  while (first > 0 && !(styleOf(sib[first]) & WS_GROUP)) --first;
  const bool radios = isRadio(sib[first]);
  size_t last = first + 1;
  while (last < sib.size() && !(styleOf(sib[last]) & WS_GROUP) && (!radios || isRadio(sib[last]))) ++last;
  if (i >= last) return {h};
  return std::vector<HWND>(sib.begin() + static_cast<long>(first), sib.begin() + static_cast<long>(last));
}

// The checked radio button of h's group when h is a radio button, else h.
HWND checkedOfGroup(HWND h) {
  if (!isRadio(h)) return h;
  for (HWND g : groupOf(h))
    if (isRadio(g) && SHORT1FROMMR(WinSendMsg(g, BM_QUERYCHECK, MPVOID, MPVOID))) return g;
  return h;
}

// Tab and Shift+Tab: the next or previous usable WS_TABSTOP window in creation order, a
// group of radio buttons being one stop that gives the focus to its checked button.
bool tabTo(HWND dlg, bool forward) {
  std::vector<HWND> all;
  descendants(dlg, &all);
  std::vector<HWND> stops;
  for (HWND h : all)
    if ((styleOf(h) & WS_TABSTOP) && usable(h)) stops.push_back(h);
  if (stops.empty()) return false;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  std::vector<HWND> group = focus && isRadio(focus) ? groupOf(focus) : std::vector<HWND>{focus};
  auto inGroup = [&](HWND h) { return std::find(group.begin(), group.end(), h) != group.end(); };
  // The stop that holds the focus (the focus may be inside it, or another button of its group).
  LONG cur = -1;
  for (size_t i = 0; i < stops.size() && cur < 0; ++i)
    if (inGroup(stops[i]) || (focus && WinIsChild(focus, stops[i]))) cur = static_cast<LONG>(i);
  const LONG n = static_cast<LONG>(stops.size());
  LONG next = cur < 0 ? (forward ? 0 : n - 1) : cur;
  if (cur >= 0) {
    for (LONG step = 0; step < n; ++step) {
      next = (next + (forward ? 1 : -1) + n) % n;
      if (!inGroup(stops[static_cast<size_t>(next)])) break;
    }
  }
  WinSetFocus(HWND_DESKTOP, checkedOfGroup(stops[static_cast<size_t>(next)]));
  return true;
}

bool arrowInGroup(bool forward) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  if (!focus) return false;
  std::vector<HWND> group;
  for (HWND h : groupOf(focus))
    if (usable(h) && !(dlgCode(h) & DLGC_STATIC)) group.push_back(h);
  if (group.size() < 2) return false;
  auto g = std::find(group.begin(), group.end(), focus);
  if (g == group.end()) return false;
  LONG n = static_cast<LONG>(group.size());
  LONG k = (static_cast<LONG>(g - group.begin()) + (forward ? 1 : -1) + n) % n;
  HWND to = group[static_cast<size_t>(k)];
  WinSetFocus(HWND_DESKTOP, to);
  if (isRadio(to) && (styleOf(to) & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON)
    WinSendMsg(to, BM_CLICK, MPFROMLONG(FALSE), MPVOID);
  return true;
}

HWND dialogFrame(HWND hwnd) {
  // A frame's client stands for the frame that runs the dialog.
  if (WinQueryWindowUShort(hwnd, QWS_ID) == FID_CLIENT) {
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    char cls[8] = {0};
    WinQueryClassName(parent, sizeof cls, cls);
    if (std::strcmp(cls, WC_FRAME) == 0) return parent;
  }
  return hwnd;
}

}  // namespace

}  // namespace pmctl

using namespace pmctl;

BOOL pmDlgKeyboard(HWND hwndDlg, MPARAM mp1, MPARAM mp2) {
  Key k = keyOf(mp1, mp2);
  if (!k.down() || !k.virt() || k.alt() || k.ctrl()) return FALSE;
  switch (k.vk) {
    case VK_TAB: return tabTo(hwndDlg, !k.shift()) ? TRUE : FALSE;
    case VK_BACKTAB: return tabTo(hwndDlg, false) ? TRUE : FALSE;
    case VK_LEFT:
    case VK_UP: return arrowInGroup(false) ? TRUE : FALSE;
    case VK_RIGHT:
    case VK_DOWN: return arrowInGroup(true) ? TRUE : FALSE;
    case VK_NEWLINE:
    case VK_ENTER: {
      HWND focus = WinQueryFocus(HWND_DESKTOP);
      if (focus && (dlgCode(focus) & DLGC_PUSHBUTTON) && WinIsChild(focus, hwndDlg)) {
        WinSendMsg(focus, BM_CLICK, MPFROMLONG(FALSE), MPVOID);
        return TRUE;
      }
      std::vector<HWND> all;
      descendants(hwndDlg, &all);
      for (HWND h : all) {
        if (usable(h) && (dlgCode(h) & DLGC_DEFAULT)) {
          WinSendMsg(h, BM_CLICK, MPFROMLONG(FALSE), MPVOID);
          return TRUE;
        }
      }
      return FALSE;
    }
    case VK_ESC:
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return TRUE;
    default: return FALSE;
  }
}

MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CHAR:
      return MRFROMLONG(pmDlgKeyboard(hwnd, mp1, mp2));
    case WM_COMMAND:
      WinDismissDlg(dialogFrame(hwnd), SHORT1FROMMP(mp1));
      return 0;
    case WM_CLOSE:
      WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// ---------------------------------------------------------------------------------------
// The colour dialog

namespace pmctl {

namespace {

constexpr LONG kClientCx = 312, kClientCy = 196;
constexpr LONG kGridX = 10, kGridTop = 186, kPitchX = 22, kPitchY = 18, kCellCx = 18, kCellCy = 14;
constexpr int kCols = 8, kRows = 6;
constexpr USHORT kIdRed = 11, kIdGreen = 12, kIdBlue = 13, kIdMessage = 14;
constexpr ULONG kRefusedBack = 0xFFC0C0;  // a field whose text is not a colour component
constexpr ULONG kRefusedText = 0xA00000;
constexpr ULONG CDM_PRIV_INIT = 0x0502;

struct ColorDlg {
  ULONG before = 0;
  ULONG now = 0;          // the colour the valid fields make; the answer
  bool updating = false;  // the fields are being written from the colour
  USHORT invalid = 0;     // the first field whose text is not 0 to 255, or 0
};

// The swatches: a row of greys, then eight hues at five lightnesses.
ULONG swatch(int i) {
  int row = i / kCols, col = i % kCols;
  if (row == 0) {
    int v = col * 255 / (kCols - 1);
    return static_cast<ULONG>(v << 16 | v << 8 | v);
  }
  static const double hues[kCols] = {0, 30, 60, 120, 180, 210, 240, 300};
  static const double light[kRows - 1] = {0.85, 0.7, 0.5, 0.35, 0.2};
  double h = hues[col] / 60.0, l = light[row - 1], s = 1.0;
  double c = (1 - std::fabs(2 * l - 1)) * s;
  double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  double m = l - c / 2;
  auto byte = [](double v) { return static_cast<ULONG>(std::lround(std::max(0.0, std::min(1.0, v)) * 255)); };
  return byte(r + m) << 16 | byte(g + m) << 8 | byte(b + m);
}

RECTL cellRect(int i) {
  int row = i / kCols, col = i % kCols;
  LONG x = kGridX + col * kPitchX, top = kGridTop - row * kPitchY;
  return RECTL{x, top - kCellCy, x + kCellCx, top};
}

const RECTL kPreview{198, 132, 302, 186};

void writeFields(HWND hwnd, ColorDlg* d) {
  d->updating = true;
  const USHORT ids[3] = {kIdRed, kIdGreen, kIdBlue};
  for (int k = 0; k < 3; ++k) {
    char buf[8];
    snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>((d->now >> (16 - 8 * k)) & 0xFF));
    WinSetWindowText(WinWindowFromID(hwnd, ids[k]), buf);
  }
  d->updating = false;
}

// A colour component: one to three digits, 0 to 255. Anything else is refused, never
// clamped or read as far as it goes: the answer is only ever a colour the user typed.
bool component(const char* text, ULONG* v) {
  size_t n = strlen(text);
  if (n == 0 || n > 3 || strspn(text, "0123456789") != n) return false;
  *v = static_cast<ULONG>(atoi(text));
  return *v <= 255;
}

// Takes the valid fields into the colour; a field that is not valid keeps its component as it
// was, is shown on a pale red ground, and the line under the swatches says what it needs.
void readFields(HWND hwnd, ColorDlg* d) {
  const USHORT ids[3] = {kIdRed, kIdGreen, kIdBlue};
  const char* names[3] = {"Red", "Green", "Blue"};
  ULONG rgb = d->now;
  d->invalid = 0;
  std::string message;
  for (int k = 0; k < 3; ++k) {
    HWND field = WinWindowFromID(hwnd, ids[k]);
    char buf[8] = {0};
    WinQueryWindowText(field, sizeof buf, buf);
    ULONG v;
    const int shift = 16 - 8 * k;
    if (component(buf, &v)) {
      rgb = (rgb & ~(0xFFul << shift)) | v << shift;
      WinRemovePresParam(field, PP_BACKGROUNDCOLOR);
    } else {
      WinSetPresParam(field, PP_BACKGROUNDCOLOR, sizeof kRefusedBack, &kRefusedBack);
      if (!d->invalid) {
        d->invalid = ids[k];
        message = std::string(names[k]) + " must be 0 to 255";
      }
    }
  }
  d->now = rgb;
  WinSetWindowText(WinWindowFromID(hwnd, kIdMessage), message.c_str());
}

void setColor(HWND hwnd, ColorDlg* d, ULONG rgb) {
  d->now = rgb & 0xFFFFFF;
  writeFields(hwnd, d);
  readFields(hwnd, d);  // clears what was refused before
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void paint(HWND hwnd, ColorDlg* d) {
  Canvas c(hwnd);
  if (!c.ok()) return;
  HPS hps = c.hps();
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  fill(hps, rc, kFace);
  for (int i = 0; i < kCols * kRows; ++i) {
    RECTL r = cellRect(i);
    fill(hps, r, swatch(i));
    sunken(hps, inset(r, -2));
    if (swatch(i) == d->now) {
      frameRect(hps, inset(r, -3), kText);
      frameRect(hps, inset(r, -4), kLight);
    }
  }
  RECTL half = kPreview;
  half.yBottom = (kPreview.yBottom + kPreview.yTop) / 2;
  fill(hps, half, d->before);
  RECTL lower = kPreview;
  lower.yTop = half.yBottom;
  fill(hps, lower, d->now);
  sunken(hps, inset(kPreview, -2));
}

HWND makeChild(HWND parent, PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id, void* data = nullptr) {
  return WinCreateWindow(parent, cls, text, style | WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP, id, data, nullptr);
}

}  // namespace

MRESULT colorDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ColorDlg* d = stateOf<ColorDlg>(hwnd);
  if (!d && msg != WM_CREATE) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: {
      WinSetWindowPtr(hwnd, QWP_CTLSTATE, new ColorDlg());
      const char* names[3] = {"Red:", "Green:", "Blue:"};
      const USHORT ids[3] = {kIdRed, kIdGreen, kIdBlue};
      for (int k = 0; k < 3; ++k) {
        LONG y = 102 - 26 * k;
        makeChild(hwnd, WC_STATIC, names[k], SS_TEXT | DT_VCENTER, 198, y, 48, 22, 0);
        ENTRYFDATA ef{sizeof(ENTRYFDATA), 3, 0, 0};
        makeChild(hwnd, WC_ENTRYFIELD, "0", ES_MARGIN | WS_TABSTOP | (k == 0 ? WS_GROUP : 0), 248, y, 54, 22, ids[k], &ef);
      }
      HWND message = makeChild(hwnd, WC_STATIC, "", SS_TEXT | DT_VCENTER, 10, 50, 186, 22, kIdMessage);
      WinSetPresParam(message, PP_FOREGROUNDCOLOR, sizeof kRefusedText, &kRefusedText);
      makeChild(hwnd, WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP, 160, 10, 70, 28, DID_OK);
      makeChild(hwnd, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 236, 10, 66, 28, DID_CANCEL);
      return 0;
    }
    case WM_DESTROY:
      dropState<ColorDlg>(hwnd);
      return 0;
    case WM_PAINT:
      paint(hwnd, d);
      return 0;
    case WM_SETFOCUS:
      // The dialog hands the keyboard to its first field.
      if (LONGFROMMP(mp2)) WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, kIdRed));
      return 0;
    case WM_COMMAND:
      // OK with a refused field stays open, on that field with its text selected.
      if (SHORT1FROMMP(mp1) == DID_OK && d->invalid) {
        HWND field = WinWindowFromID(hwnd, d->invalid);
        WinSetFocus(HWND_DESKTOP, field);
        WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(0, 3), MPVOID);
        return 0;
      }
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_CONTROL:
      if (SHORT2FROMMP(mp1) == EN_CHANGE && !d->updating) {
        readFields(hwnd, d);
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
      LONG x = mouseX(mp1), y = mouseY(mp1);
      for (int i = 0; i < kCols * kRows; ++i) {
        RECTL r = inset(cellRect(i), -2);
        if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) {
          setColor(hwnd, d, swatch(i));
          if (msg == WM_BUTTON1DBLCLK) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
          break;
        }
      }
      return MRFROMLONG(TRUE);
    }
    case CDM_QUERYRGB:
      return MRFROMLONG(d->now);
    case CDM_SETRGB:
      setColor(hwnd, d, LONGFROMMP(mp1));
      return MRFROMLONG(TRUE);
    case CDM_PRIV_INIT:
      d->before = LONGFROMMP(mp1) & 0xFFFFFF;
      setColor(hwnd, d, LONGFROMMP(mp1));
      return MRFROMLONG(TRUE);
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmctl

HWND pmCreateColorDlg(HWND hwndOwner, LONG x, LONG y, ULONG rgb, PCSZ pszTitle) {
  ULONG fl = FCF_TITLEBAR | FCF_DLGBORDER;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, WC_COLORDLG, pszTitle ? pszTitle : "Color", 0, 0, 0, &client);
  if (!frame || !client) return 0;
  if (hwndOwner && WinIsWindow(1, hwndOwner)) WinSetOwner(frame, hwndOwner);
  RECTL rc{0, 0, kClientCx, kClientCy};
  WinCalcFrameRect(frame, &rc, FALSE);
  LONG cx = rc.xRight - rc.xLeft, cy = rc.yTop - rc.yBottom;
  if (x < 0) {
    // Centred over the owner's window, or the desktop.
    RECTL over{0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
    if (hwndOwner && WinIsWindow(1, hwndOwner)) {
      WinQueryWindowRect(hwndOwner, &over);
      WinMapWindowPoints(hwndOwner, HWND_DESKTOP, reinterpret_cast<POINTL*>(&over), 2);
    }
    x = (over.xLeft + over.xRight - cx) / 2;
    y = (over.yBottom + over.yTop - cy) / 2;
    x = std::max<LONG>(0, std::min(x, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - cx));
    y = std::max<LONG>(0, std::min(y, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - cy));
  }
  WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER);
  WinSendMsg(client, CDM_PRIV_INIT, MPFROMLONG(rgb & 0xFFFFFF), MPVOID);
  return frame;
}

ULONG pmColorDlg(HWND hwndOwner, ULONG* prgb) {
  HWND frame = pmCreateColorDlg(hwndOwner, -1, -1, prgb ? *prgb : 0, nullptr);
  if (!frame) return DID_ERROR;
  ULONG r = WinProcessDlg(frame);
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  if (r == DID_OK && prgb && client) *prgb = LONGFROMMR(WinSendMsg(client, CDM_QUERYRGB, MPVOID, MPVOID));
  if (WinIsWindow(1, frame)) WinDestroyWindow(frame);
  return r == DID_OK ? DID_OK : DID_CANCEL;
}
