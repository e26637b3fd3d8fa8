// Frame windows: a border, a title bar and a client window, drawn here straight onto the
// desktop surface; dragging the title bar moves the frame. Tool windows have a thinner
// title bar and stay above the window that owns them.
#include <algorithm>
#include <cstring>

#include "impl/pm_winimpl.h"

namespace pmwin {

namespace {

const uint32_t kFace = 0xCCCCCC;  // the controls' face colour too
const uint32_t kShadow = 0x808080;
const uint32_t kDark = 0x404040;
const uint32_t kLight = 0xFFFFFF;
const uint32_t kTitleActive = 0x000080;
const uint32_t kTitleInactive = 0x808080;

struct Metrics {
  LONG border;
  LONG title;
};

Metrics metricsFor(ULONG fl) {
  Metrics m;
  m.border = (fl & (FCF_SIZEBORDER | FCF_DLGBORDER)) ? 3 : (fl & FCF_BORDER) ? 1 : 0;
  m.title = (fl & FCF_TITLEBAR) ? ((fl & FCF_TOOLWINDOW) ? 13 : WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR)) : 0;
  return m;
}

RECTL titleRect(const Window* w) {
  Metrics m = metricsFor(w->frameFlags);
  return RECTL{m.border, w->cy - m.border - m.title, w->cx - m.border, w->cy - m.border};
}

bool isFrame(const Window* w) { return w && w->className == WC_FRAME; }

void setRgb(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Fills a rectangle given in desktop coordinates (y up) on the y-down surface.
void fillRect(cairo_t* cr, LONG surfH, const RECTL& rc, uint32_t rgb) {
  if (rc.xRight <= rc.xLeft || rc.yTop <= rc.yBottom) return;
  setRgb(cr, rgb);
  cairo_rectangle(cr, rc.xLeft, surfH - rc.yTop, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom);
  cairo_fill(cr);
}

// One-pixel frame: light on top and left, dark on bottom and right (raised), or swapped.
void bevel(cairo_t* cr, LONG surfH, const RECTL& rc, uint32_t topLeft, uint32_t bottomRight) {
  fillRect(cr, surfH, RECTL{rc.xLeft, rc.yTop - 1, rc.xRight, rc.yTop}, topLeft);
  fillRect(cr, surfH, RECTL{rc.xLeft, rc.yBottom, rc.xLeft + 1, rc.yTop}, topLeft);
  fillRect(cr, surfH, RECTL{rc.xLeft, rc.yBottom, rc.xRight, rc.yBottom + 1}, bottomRight);
  fillRect(cr, surfH, RECTL{rc.xRight - 1, rc.yBottom, rc.xRight, rc.yTop}, bottomRight);
}

RECTL shrink(const RECTL& rc, LONG by) {
  return RECTL{rc.xLeft + by, rc.yBottom + by, rc.xRight - by, rc.yTop - by};
}

RECTL offset(const RECTL& rc, POINTL o) {
  return RECTL{rc.xLeft + o.x, rc.yBottom + o.y, rc.xRight + o.x, rc.yTop + o.y};
}

void paintFrame(HWND hwnd) {
  System& s = sys();
  Window* w = win(hwnd);
  Region clip = w->update;
  clip.intersect(makeRect(0, 0, w->cx, w->cy));
  POINTL o = deskOrigin(w);
  clip.translate(o.x, o.y);
  clip.intersect(visibleRegion(w));
  w->update.clear();
  w->paintValidated = true;
  if (clip.empty()) return;

  cairo_t* cr = cairo_create(s.desktop);
  for (const RECTL& rc : clip.rects()) {
    cairo_rectangle(cr, rc.xLeft, s.surfH - rc.yTop, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom);
  }
  cairo_clip(cr);

  Metrics m = metricsFor(w->frameFlags);
  RECTL all = offset(makeRect(0, 0, w->cx, w->cy), o);
  fillRect(cr, s.surfH, all, kFace);
  if (m.border == 1) {
    bevel(cr, s.surfH, all, kDark, kDark);
  } else if (m.border > 1) {
    bevel(cr, s.surfH, all, kFace, kDark);
    bevel(cr, s.surfH, shrink(all, 1), kLight, kShadow);
  }
  if (m.title > 0) {
    bool active = isDescendant(s.focus, hwnd);
    RECTL tr = offset(titleRect(w), o);
    fillRect(cr, s.surfH, tr, active ? kTitleActive : kTitleInactive);
    if (!w->text.empty() && tr.xRight - tr.xLeft > 6) {
      cairo_save(cr);
      cairo_rectangle(cr, tr.xLeft + 2, s.surfH - tr.yTop, tr.xRight - tr.xLeft - 4, tr.yTop - tr.yBottom);
      cairo_clip(cr);
      cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      double size = (w->frameFlags & FCF_TOOLWINDOW) ? 9.0 : 12.0;
      cairo_set_font_size(cr, size);
      cairo_font_extents_t fe;
      cairo_font_extents(cr, &fe);
      double height = tr.yTop - tr.yBottom;
      double baseline = (s.surfH - tr.yTop) + (height + fe.ascent - fe.descent) / 2.0;
      setRgb(cr, active ? kLight : kFace);
      cairo_move_to(cr, tr.xLeft + 4, static_cast<int>(baseline + 0.5));
      cairo_show_text(cr, w->text.c_str());
      cairo_restore(cr);
    }
  }
  cairo_destroy(cr);
  s.damage.unite(clip);
}

void invalidateTitle(HWND frame) {
  Window* w = win(frame);
  if (!w || !(w->frameFlags & FCF_TITLEBAR)) return;
  invalidateWindow(frame, Region(titleRect(w)), false);
}

}  // namespace

void frameLayout(HWND frame) {
  Window* w = win(frame);
  if (!w) return;
  RECTL rc = makeRect(0, 0, w->cx, w->cy);
  WinCalcFrameRect(frame, &rc, TRUE);
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  if (client) {
    WinSetWindowPos(client, 0, rc.xLeft, rc.yBottom, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom,
                    SWP_MOVE | SWP_SIZE);
  }
}

void frameFocusChanged(HWND oldFocus, HWND newFocus) {
  for (HWND h : {oldFocus, newFocus}) {
    for (Window* w = win(h); w && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT; w = win(w->parent)) {
      if (isFrame(w)) invalidateTitle(w->hwnd);
    }
  }
}

MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  System& s = sys();
  Window* w = win(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CREATE: {
      auto* fl = static_cast<ULONG*>(PVOIDFROMMP(mp1));
      w->frameFlags = fl ? *fl : 0;
      return 0;
    }
    case WM_PAINT:
      paintFrame(hwnd);
      return 0;
    case WM_SIZE:
      frameLayout(hwnd);
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: {
      // A frame inside another window comes forward among its siblings when pressed.
      if (w->parent != HWND_DESKTOP) WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
      if ((w = win(hwnd)) && !isDescendant(s.focus, hwnd)) WinSetFocus(HWND_DESKTOP, hwnd);
      w = win(hwnd);
      if (!w || msg != WM_BUTTON1DOWN) return MRFROMLONG(TRUE);
      LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
      LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
      RECTL tr = titleRect(w);
      if ((w->frameFlags & FCF_TITLEBAR) && x >= tr.xLeft && x < tr.xRight && y >= tr.yBottom && y < tr.yTop) {
        w->dragging = true;
        w->dragOffset = POINTL{x, y};
        WinSetCapture(HWND_DESKTOP, hwnd);
      }
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
      if (w->dragging) {
        LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
        LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        LONG nx = w->x + x - w->dragOffset.x;
        LONG ny = w->y + y - w->dragOffset.y;
        // The title bar stays within reach inside the parent.
        Window* p = win(w->parent);
        if (p) {
          Metrics m = metricsFor(w->frameFlags);
          ny = std::min<LONG>(ny, p->cy - w->cy + m.border);
          ny = std::max<LONG>(ny, -w->cy + m.border + m.title);
          nx = std::max<LONG>(nx, 16 - w->cx);
          nx = std::min<LONG>(nx, p->cx - 16);
        }
        WinSetWindowPos(hwnd, 0, nx, ny, 0, 0, SWP_MOVE);
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_MOVE, FALSE));
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
      if (w->dragging) {
        w->dragging = false;
        if (s.capture == hwnd) WinSetCapture(HWND_DESKTOP, 0);
      }
      return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
      if (LONGFROMMP(mp2)) {
        HWND client = WinWindowFromID(hwnd, FID_CLIENT);
        if (client) WinSetFocus(HWND_DESKTOP, client);
      }
      return 0;
    case WM_ACTIVATE:
      invalidateTitle(hwnd);
      return 0;
    case WM_SETWINDOWPARAMS: {
      MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      invalidateTitle(hwnd);
      return r;
    }
    case WM_CLOSE: {
      HWND client = WinWindowFromID(hwnd, FID_CLIENT);
      if (client) return WinSendMsg(client, WM_CLOSE, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

void registerSystemClasses() {
  WinRegisterClass(1, WC_FRAME, frameProc, 0, 0);
  registerControlClasses();
}

}  // namespace pmwin

using namespace pmwin;

BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
  Window* w = win(hwndFrame);
  if (!isFrame(w) || !prcl) {
    setError(w ? PMERR_INVALID_PARAMETER : PMERR_INVALID_HWND);
    return FALSE;
  }
  Metrics m = metricsFor(w->frameFlags);
  if (fClient) {
    prcl->xLeft += m.border;
    prcl->yBottom += m.border;
    prcl->xRight -= m.border;
    prcl->yTop -= m.border + m.title;
    if (prcl->xRight < prcl->xLeft) prcl->xRight = prcl->xLeft;
    if (prcl->yTop < prcl->yBottom) prcl->yTop = prcl->yBottom;
  } else {
    prcl->xLeft -= m.border;
    prcl->yBottom -= m.border;
    prcl->xRight += m.border;
    prcl->yTop += m.border + m.title;
  }
  return TRUE;
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE, ULONG idResources, HWND* phwndClient) {
  if (phwndClient) *phwndClient = 0;
  ULONG fl = pflCreateFlags ? *pflCreateFlags : 0;
  HWND frame = WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, pszTitle,
                               (flStyle & ~WS_VISIBLE) | WS_CLIPCHILDREN, 0, 0, 0, 0, 0, HWND_TOP,
                               idResources, &fl, nullptr);
  if (!frame) return 0;
  HWND client = 0;
  if (pszClientClass && *pszClientClass) {
    RECTL rc{0, 0, 0, 0};
    client = WinCreateWindow(frame, pszClientClass, "", flClientStyle | WS_VISIBLE, rc.xLeft, rc.yBottom, 0, 0,
                             frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    if (!client) {
      WinDestroyWindow(frame);
      return 0;
    }
  }
  if (flStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
  if (phwndClient) *phwndClient = client;
  return frame;
}
