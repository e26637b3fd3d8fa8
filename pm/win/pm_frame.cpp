// Frame windows: a border, a title bar and a client window, drawn here straight onto the
// desktop surface; dragging the title bar moves the frame. Tool windows have a thinner
// title bar and stay above the window that owns them.
#include <algorithm>
#include <cstring>

#include "gpi_impl.h"
#include "impl/pm_winimpl.h"
#include "pmctl.h"

namespace pmwin {

namespace {

const uint32_t kFace = 0xCCCCCC;  // the controls' face colour too
const uint32_t kShadow = 0x808080;
const uint32_t kDark = 0x404040;
const uint32_t kText = 0x000000;
const uint32_t kLight = 0xFFFFFF;
const uint32_t kTitleActive = 0x000080;
const uint32_t kTitleInactive = 0x808080;

struct Metrics {
  LONG border;
  LONG title;
  LONG menu;
  LONG status;
};

Metrics metricsFor(ULONG fl) {
  Metrics m;
  m.border = (fl & (FCF_SIZEBORDER | FCF_DLGBORDER)) ? 3 : (fl & FCF_BORDER) ? 1 : 0;
  m.title = (fl & FCF_TITLEBAR) ? ((fl & FCF_TOOLWINDOW) ? 13 : WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR)) : 0;
  m.menu = (fl & FCF_MENU) ? WinQuerySysValue(HWND_DESKTOP, SV_CYMENU) : 0;
  m.status = (fl & FCF_STATUSLINE) ? WinQuerySysValue(HWND_DESKTOP, SV_CYSTATUSLINE) : 0;
  return m;
}

// Frame coordinates with y up: the strip just under the top border and between the side borders.
// With cx 200, cy 150, border 3 and title 20 it is {3, 127, 197, 147}.
RECTL titleRect(const Window* w) {
  Metrics m = metricsFor(w->frameFlags);
  return RECTL{m.border, w->cy - m.border - m.title, w->cx - m.border, w->cy - m.border};
}

// Directly under the title strip. Without FCF_MENU, m.menu is 0 and the rectangle is empty, with
// bottom equal to top.
RECTL menuRect(const Window* w) {
  Metrics m = metricsFor(w->frameFlags);
  LONG top = w->cy - m.border - m.title;
  return RECTL{m.border, top - m.menu, w->cx - m.border, top};
}

// The status line's strip along the bottom, and inside its sunken edge the place of its text
// control, with a margin so that the text stands clear of the edge.
RECTL statusRect(const Window* w) {
  Metrics m = metricsFor(w->frameFlags);
  // Just above the bottom border. Without FCF_STATUSLINE, m.status is 0 and the strip is empty.
  return RECTL{m.border, m.border, w->cx - m.border, m.border + m.status};
}

// The margins are 5 pixels at the sides and 2 at top and bottom. The max calls keep the rectangle
// from turning inside out when the strip is thinner than its margins: with a status height of 3,
// yBottom becomes border+2 and yTop stays border+2, which gives an empty control.
RECTL statusTextRect(const Window* w) {
  RECTL r = statusRect(w);
  r.xLeft += 5;
  r.xRight = std::max(r.xLeft, r.xRight - 5);
  r.yBottom += 2;
  r.yTop = std::max(r.yBottom, r.yTop - 2);
  return r;
}

bool isFrame(const Window* w) { return w && w->className == WC_FRAME; }
bool minimized(const Window* w) { return (w->style & WS_MINIMIZED) != 0; }
bool maximized(const Window* w) { return (w->style & WS_MAXIMIZED) != 0; }

// Title bar buttons, from the right: close, then maximise (or restore), then minimise (or
// restore when minimised).
enum Button { kNone = 0, kMin = 1, kMax = 2, kClose = 3 };

// One title bar button as buttonsOf lays it out. The hit test, the painting and minimumSize all
// share this one layout.
struct ButtonPlace {
  Button kind;
  RECTL rc;  // frame coordinates
};

// Buttons are laid right to left from 2 pixels inside the title's right end, each 4 pixels shorter
// than the title and 2 wider than tall. Close is followed by an extra 2-pixel gap. With title 20,
// h is 16 and bw 18, so close spans xRight-20..xRight-2, maximise xRight-40..xRight-22 and
// minimise xRight-58..xRight-40. The last entry is always the leftmost button. A title under 10
// pixels gets no buttons.
std::vector<ButtonPlace> buttonsOf(const Window* w) {
  std::vector<ButtonPlace> out;
  if (!(w->frameFlags & FCF_TITLEBAR)) return out;
  RECTL tr = titleRect(w);
  LONG h = tr.yTop - tr.yBottom - 4;
  if (h < 6) return out;
  LONG bw = h + 2, x = tr.xRight - 2;
  auto add = [&](Button k) {
    out.push_back(ButtonPlace{k, RECTL{x - bw, tr.yBottom + 2, x, tr.yTop - 2}});
    x -= bw;
  };
  if (w->frameFlags & FCF_CLOSEBUTTON) {
    add(kClose);
    x -= 2;
  }
  if (w->frameFlags & FCF_MAXBUTTON) add(kMax);
  if (w->frameFlags & FCF_MINBUTTON) add(kMin);
  return out;
}

// Uses a half-open hit test in frame coordinates. kNone is 0, so callers can test the result as a
// bool.
Button buttonAt(const Window* w, LONG x, LONG y) {
  for (const ButtonPlace& b : buttonsOf(w)) {
    if (x >= b.rc.xLeft && x < b.rc.xRight && y >= b.rc.yBottom && y < b.rc.yTop) return b.kind;
  }
  return kNone;
}

// The edges a press at (x, y) takes hold of: 1 left, 2 right, 4 bottom, 8 top; near a corner
// both of its edges.
ULONG sizeEdgesAt(const Window* w, LONG x, LONG y) {
  // Only a sizing border can be dragged, and only while the frame is neither minimised nor
  // maximised.
  if (!(w->frameFlags & FCF_SIZEBORDER) || minimized(w) || maximized(w)) return 0;
  Metrics m = metricsFor(w->frameFlags);
  const LONG corner = 16;
  ULONG e = 0;
  if (x < m.border) e |= 1;
  if (x >= w->cx - m.border) e |= 2;
  if (y < m.border) e |= 4;
  if (y >= w->cy - m.border) e |= 8;
  if (!e) return 0;
  // Within 16 pixels of a corner, a side edge also takes the adjacent horizontal edge and the
  // reverse. A press at x 1, y 10 with border 3 first gives 1 (left), then y < 16 adds 4, so it
  // sizes from the lower-left corner.
  if (e & 3) {
    if (y < corner) e |= 4;
    if (y >= w->cy - corner) e |= 8;
  }
  if (e & 12) {
    if (x < corner) e |= 1;
    if (x >= w->cx - corner) e |= 2;
  }
  return e;
}

LONG sizePointer(ULONG e) {
  // Left with top, or right with bottom, share one diagonal and get NWSE. The other two corners
  // get NESW.
  if ((e & 3) && (e & 12)) return ((e & 1) != 0) == ((e & 8) != 0) ? SPTR_SIZENWSE : SPTR_SIZENESW;
  return (e & 3) ? SPTR_SIZEWE : SPTR_SIZENS;
}

// The smallest frame: the title bar keeps its buttons and some of its text.
POINTL minimumSize(const Window* w) {
  // Each button counts one pixel wider than its face. 48 pixels remain for title text, and the
  // height leaves 10 pixels of client. With border 3 and three 18-pixel buttons, the width is
  // max(80, 6+57+48) = 111.
  Metrics m = metricsFor(w->frameFlags);
  LONG buttons = 0;
  for (const ButtonPlace& b : buttonsOf(w)) buttons += b.rc.xRight - b.rc.xLeft + 1;
  return POINTL{std::max<LONG>(80, 2 * m.border + buttons + 48), 2 * m.border + m.title + m.menu + m.status + 10};
}

void setRgb(cairo_t* cr, uint32_t rgb) {
  // Colours are packed as 0xRRGGBB. Each byte becomes a cairo component from 0 to 1.
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Fills a rectangle given in desktop coordinates (y up) on the y-down surface.
void fillRect(cairo_t* cr, LONG surfH, const RECTL& rc, uint32_t rgb) {
  if (rc.xRight <= rc.xLeft || rc.yTop <= rc.yBottom) return;
  setRgb(cr, rgb);
  // The surface's y grows downward, so the top edge lands at surfH - yTop. With surfH 600, the
  // rectangle from yBottom 100 to yTop 150 is drawn at cairo y 450 with height 50.
  cairo_rectangle(cr, rc.xLeft, surfH - rc.yTop, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom);
  cairo_fill(cr);
}

// One-pixel frame: light on top and left, dark on bottom and right (raised), or swapped.
void bevel(cairo_t* cr, LONG surfH, const RECTL& rc, uint32_t topLeft, uint32_t bottomRight) {
  // The bottom and right strips are drawn last. They therefore own the two corners they share with
  // the top and left strips.
  fillRect(cr, surfH, RECTL{rc.xLeft, rc.yTop - 1, rc.xRight, rc.yTop}, topLeft);
  fillRect(cr, surfH, RECTL{rc.xLeft, rc.yBottom, rc.xLeft + 1, rc.yTop}, topLeft);
  fillRect(cr, surfH, RECTL{rc.xLeft, rc.yBottom, rc.xRight, rc.yBottom + 1}, bottomRight);
  fillRect(cr, surfH, RECTL{rc.xRight - 1, rc.yBottom, rc.xRight, rc.yTop}, bottomRight);
}

// A negative amount grows the rectangle instead.
RECTL shrink(const RECTL& rc, LONG by) {
  return RECTL{rc.xLeft + by, rc.yBottom + by, rc.xRight - by, rc.yTop - by};
}

RECTL offset(const RECTL& rc, POINTL o) {
  return RECTL{rc.xLeft + o.x, rc.yBottom + o.y, rc.xRight + o.x, rc.yTop + o.y};
}

// A title bar button in desktop coordinates: a small raised (or, held down, sunken) face
// with its sign, drawn in whole pixels.
void paintButton(cairo_t* cr, LONG surfH, const RECTL& rc, Button kind, bool restoreSign, bool down) {
  fillRect(cr, surfH, rc, kFace);
  if (down) {
    bevel(cr, surfH, rc, kDark, kLight);
  } else {
    bevel(cr, surfH, rc, kLight, kDark);
    bevel(cr, surfH, shrink(rc, 1), kFace, kShadow);
  }
  // When held down, the sign moves one pixel right and one down; y is up, so the vertical shift
  // subtracts.
  const LONG d = down ? 1 : 0;
  const LONG cxm = (rc.xLeft + rc.xRight) / 2 + d, cym = (rc.yBottom + rc.yTop) / 2 - d;
  auto px = [&](LONG x, LONG y, LONG w, LONG h) { fillRect(cr, surfH, RECTL{x, y, x + w, y + h}, kText); };
  auto box = [&](LONG x0, LONG y0, LONG w, LONG h) {
    px(x0, y0 + h - 2, w, 2);  // a window's title
    px(x0, y0, w, 1);
    px(x0, y0, 1, h);
    px(x0 + w - 1, y0, 1, h);
  };
  // Close is drawn as two crossing diagonals of seven 2-pixel steps. Restore is two overlapping
  // small boxes, maximise is one 9 by 8 box, and minimise is a bar low in the face.
  if (kind == kClose) {
    for (LONG i = 0; i < 7; ++i) {
      px(cxm - 3 + i, cym + 3 - i, 2, 1);
      px(cxm - 3 + i, cym - 3 + i, 2, 1);
    }
  } else if (restoreSign) {
    box(cxm - 2, cym - 1, 6, 5);
    box(cxm - 4, cym - 4, 6, 5);
  } else if (kind == kMax) {
    box(cxm - 4, cym - 4, 9, 8);
  } else {
    px(cxm - 3, cym - 3, 6, 2);
  }
}

void paintFrame(HWND hwnd) {
  System& s = sys();
  Window* w = win(hwnd);
  // The update region is in frame coordinates. It is cut to the frame, moved to desktop
  // coordinates and cut again to what is visible.
  Region clip = w->update;
  clip.intersect(makeRect(0, 0, w->cx, w->cy));
  POINTL o = deskOrigin(w);
  clip.translate(o.x, o.y);
  clip.intersect(visibleRegion(w));
  // The update is cleared and marked validated before the emptiness test. A fully covered frame
  // therefore still counts as painted and is not asked again.
  w->update.clear();
  w->paintValidated = true;
  if (clip.empty()) return;

  // Every drawing below is clipped to the region's rectangles, so the whole face can be refilled
  // without touching anything outside the update.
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
    // The title uses the active colour when isDescendant holds for the focus window and this
    // frame.
    bool active = isDescendant(s.focus, hwnd);
    RECTL tr = offset(titleRect(w), o);
    fillRect(cr, s.surfH, tr, active ? kTitleActive : kTitleInactive);
    std::vector<ButtonPlace> buttons = buttonsOf(w);
    // Text stops 2 pixels left of the leftmost button, which is the last one buttonsOf returns.
    LONG textRight = buttons.empty() ? tr.xRight : buttons.back().rc.xLeft + o.x - 2;
    // Text is drawn only when at least 7 pixels remain for it.
    if (!w->text.empty() && textRight - tr.xLeft > 6) {
      cairo_save(cr);
      cairo_rectangle(cr, tr.xLeft + 2, s.surfH - tr.yTop, textRight - tr.xLeft - 4, tr.yTop - tr.yBottom);
      cairo_clip(cr);
      cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      double size = (w->frameFlags & FCF_TOOLWINDOW) ? 9.0 : 12.0;
      cairo_set_font_size(cr, size);
      cairo_font_extents_t fe;
      cairo_font_extents(cr, &fe);
      double height = tr.yTop - tr.yBottom;
      // The baseline centres the font's ascent minus descent within the strip, in surface y. It is
      // rounded to a whole pixel when the pen moves.
      double baseline = (s.surfH - tr.yTop) + (height + fe.ascent - fe.descent) / 2.0;
      setRgb(cr, active ? kLight : kFace);
      cairo_move_to(cr, tr.xLeft + 4, static_cast<int>(baseline + 0.5));
      // The title is code page 866, as every text of the system.
      cairo_show_text(cr, pmgpi::cp866ToUtf8(w->text.data(), static_cast<LONG>(w->text.size())).c_str());
      cairo_restore(cr);
    }
    for (const ButtonPlace& b : buttons) {
      bool restoreSign = (b.kind == kMin && minimized(w)) || (b.kind == kMax && maximized(w));
      // The button is drawn sunken only while the pointer is still over the button that was
      // pressed.
      bool down = w->pressedButton == b.kind && w->overPressed;
      paintButton(cr, s.surfH, offset(b.rc, o), b.kind, restoreSign, down);
    }
  }
  if (m.status > 0 && !minimized(w)) {
    // A line parts the strip from the client above; the strip itself is sunken.
    RECTL sr = offset(statusRect(w), o);
    // The sunken edge sits one pixel inside the strip: shadow on top and left, light below and
    // right.
    bevel(cr, s.surfH, RECTL{sr.xLeft + 1, sr.yBottom + 1, sr.xRight - 1, sr.yTop - 1}, kShadow, kLight);
  }
  cairo_destroy(cr);
  // The painted area is added to the damage so that it is presented.
  s.damage.unite(clip);
}

void invalidateTitle(HWND frame) {
  Window* w = win(frame);
  // Only the title strip is invalidated. Frames without a title bar are left alone.
  if (!w || !(w->frameFlags & FCF_TITLEBAR)) return;
  invalidateWindow(frame, Region(titleRect(w)), false);
}

// Where a frame goes when minimised: along the bottom of its parent, in the first place
// no other minimised frame takes.
RECTL minimizedPlace(const Window* w) {
  Metrics m = metricsFor(w->frameFlags);
  Window* p = win(w->parent);
  LONG pcx = p ? p->cx : 640;
  // The width is 160, or less when the parent is narrower, but never under 80. The height is just
  // borders and title. A frame without a parent assumes a parent 640 wide.
  LONG cx = std::min<LONG>(160, std::max<LONG>(pcx, 80)), cy = 2 * m.border + m.title;
  // Slots along y 0 are tried at x 0, cx+2, 2(cx+2) and so on. A slot is taken when another
  // minimised frame on the bottom row overlaps it horizontally.
  for (LONG x = 0;; x += cx + 2) {
    bool taken = false;
    if (p) {
      for (HWND h : p->children) {
        Window* o = win(h);
        if (o && o != w && isFrame(o) && minimized(o) && o->y == 0 && o->x < x + cx && o->x + o->cx > x) taken = true;
      }
    }
    // The scan stops at a free slot, or where one more slot would not fit. With parent 640 and cx
    // 160, x 324 is returned even when taken, since 324+320 > 640.
    if (!taken || x + 2 * cx > pcx) return makeRect(x, 0, cx, cy);
  }
}

void setFramePart(HWND frame, ULONG id, bool show) {
  HWND h = WinWindowFromID(frame, id);
  // Visibility is changed only when it differs. A part the frame lacks is ignored.
  if (h && (WinIsWindowVisible(h) != 0) != show) WinShowWindow(h, show ? TRUE : FALSE);
}

void buttonAction(HWND hwnd, Button kind) {
  Window* w = win(hwnd);
  if (!w) return;
  switch (kind) {
    // Close is posted, so it runs after this input is handled. The other two buttons toggle
    // between their state and restore.
    case kClose: WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID); break;
    case kMax: frameMinMax(hwnd, maximized(w) ? SWP_RESTORE : SWP_MAXIMIZE); break;
    case kMin: frameMinMax(hwnd, minimized(w) ? SWP_RESTORE : SWP_MINIMIZE); break;
    default: break;
  }
}

// Messages of a frame's menu bar that its client answers.
bool forwardedToClient(ULONG msg) {
  // frameProc hands these to the client. The menu bar is owned by the frame, so this is how its
  // commands and menu messages reach the client.
  switch (msg) {
    case WM_COMMAND:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
    case WM_MEASUREITEM:
    case WM_DRAWITEM: return true;
    default: return false;
  }
}

}  // namespace

void frameLayout(HWND frame) {
  Window* w = win(frame);
  // A minimised frame's parts are hidden, so there is nothing to place.
  if (!w || minimized(w)) return;
  RECTL rc = makeRect(0, 0, w->cx, w->cy);
  // The client gets the frame's rectangle minus the border, title, menu and status strips.
  WinCalcFrameRect(frame, &rc, TRUE);
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  if (client) {
    WinSetWindowPos(client, 0, rc.xLeft, rc.yBottom, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom,
                    SWP_MOVE | SWP_SIZE);
  }
  // The window is looked up again after each WinSetWindowPos. That call runs other window code,
  // and the frame may no longer exist afterwards.
  w = win(frame);
  HWND menu = w ? WinWindowFromID(frame, FID_MENU) : 0;
  if (menu && (w->frameFlags & FCF_MENU)) {
    RECTL mr = menuRect(w);
    WinSetWindowPos(menu, 0, mr.xLeft, mr.yBottom, mr.xRight - mr.xLeft, mr.yTop - mr.yBottom, SWP_MOVE | SWP_SIZE);
  }
  w = win(frame);
  HWND status = w ? WinWindowFromID(frame, FID_STATUSLINE) : 0;
  if (status && (w->frameFlags & FCF_STATUSLINE)) {
    RECTL sr = statusTextRect(w);
    WinSetWindowPos(status, 0, sr.xLeft, sr.yBottom, sr.xRight - sr.xLeft, sr.yTop - sr.yBottom, SWP_MOVE | SWP_SIZE);
  }
}

void framesFollowParent(HWND parent, LONG oldcx, LONG oldcy) {
  Window* p = win(parent);
  if (!p) return;
  // The loop works on a copy of the child list, since moving windows may change the parent's list.
  std::vector<HWND> kids = p->children;
  for (HWND h : kids) {
    Window* w = win(h);
    // A maximised frame is refitted to the parent's new size only when it no longer matches.
    if (isFrame(w) && maximized(w) && (w->x != 0 || w->y != 0 || w->cx != p->cx || w->cy != p->cy)) {
      WinSetWindowPos(h, 0, 0, 0, p->cx, p->cy, SWP_MOVE | SWP_SIZE);
    } else if (isFrame(w) && !minimized(w) && w->x <= 0 && w->y <= 0 && w->x + w->cx >= oldcx &&
               w->y + w->cy >= oldcy) {
      // It covered the whole parent (its border and title may reach beyond the edges): it
      // keeps covering it, by the same amounts.
      WinSetWindowPos(h, 0, 0, 0, w->cx + p->cx - oldcx, w->cy + p->cy - oldcy, SWP_SIZE);
    }
  }
}

// The windows on the desktop owned by the frame or by a window inside it (its tool windows, the
// dialogs it runs) go away while it is minimised and come back when it is restored; one hidden
// before stays hidden.
static void ownedFollowFrame(HWND frame, bool shown) {
  Window* d = win(HWND_DESKTOP);
  if (!d) return;
  // The loop works on a copy, because showing and hiding may reorder the desktop's children.
  const std::vector<HWND> kids = d->children;
  for (HWND h : kids) {
    Window* o = win(h);
    // Only top-level windows whose owner lies inside this frame take part. The frame itself and
    // unowned windows are skipped.
    if (!o || h == frame || !o->owner || !isDescendant(o->owner, frame)) continue;
    if (!shown && (o->style & WS_VISIBLE)) {
      // The mark records that this code hid the window. On restore, only marked windows come back,
      // so one hidden by the program stays hidden.
      o->hiddenWithOwner = true;
      WinShowWindow(h, FALSE);
    } else if (shown && o->hiddenWithOwner) {
      o->hiddenWithOwner = false;
      WinShowWindow(h, TRUE);
    }
  }
}

BOOL frameMinMax(HWND hwnd, ULONG fl) {
  Window* w = win(hwnd);
  if (!isFrame(w)) {
    setError(w ? PMERR_INVALID_PARAMETER : PMERR_INVALID_HWND);
    return FALSE;
  }
  const bool wasMin = minimized(w), wasMax = maximized(w);
  // The normal place is recorded only while the frame is in neither state. Going from minimised to
  // maximised and back to restore still returns to the last normal rectangle.
  if (!wasMin && !wasMax) w->restore = makeRect(w->x, w->y, w->cx, w->cy);
  ULONG state;
  RECTL to;
  if (fl & SWP_MINIMIZE) {
    // A request for the state the frame is already in does nothing and succeeds.
    if (wasMin) return TRUE;
    state = WS_MINIMIZED;
    to = minimizedPlace(w);
  } else if (fl & SWP_MAXIMIZE) {
    if (wasMax) return TRUE;
    Window* p = win(w->parent);
    state = WS_MAXIMIZED;
    to = makeRect(0, 0, p ? p->cx : w->cx, p ? p->cy : w->cy);
  } else {
    if (!wasMin && !wasMax) return TRUE;
    state = 0;
    // Restoring from minimised to maximised when it was maximised before.
    to = w->restore;
  }
  // The style changes before the move. The WM_SIZE that the move triggers then already sees the
  // new state, and frameLayout skips a minimised frame.
  w->style = (w->style & ~(WS_MINIMIZED | WS_MAXIMIZED)) | state;
  // Any drag or resize in progress is abandoned.
  w->sizing = 0;
  w->dragging = false;
  if (state == WS_MINIMIZED) {
    // On minimising, the parts are hidden before the frame shrinks to its small place.
    setFramePart(hwnd, FID_CLIENT, false);
    setFramePart(hwnd, FID_MENU, false);
    setFramePart(hwnd, FID_STATUSLINE, false);
  }
  WinSetWindowPos(hwnd, 0, to.xLeft, to.yBottom, to.xRight - to.xLeft, to.yTop - to.yBottom, SWP_MOVE | SWP_SIZE);
  if (!(w = win(hwnd))) return TRUE;
  if (state != WS_MINIMIZED) {
    // Leaving the minimised state lays the parts out again, since layout was skipped while the
    // frame was small.
    if (wasMin) frameLayout(hwnd);
    setFramePart(hwnd, FID_CLIENT, true);
    setFramePart(hwnd, FID_MENU, true);
    setFramePart(hwnd, FID_STATUSLINE, true);
  }
  // Owned windows follow only on minimising and on leaving the minimised state; maximise and
  // restore from maximised leave them be.
  if (state == WS_MINIMIZED || wasMin) ownedFollowFrame(hwnd, state != WS_MINIMIZED);
  if ((w = win(hwnd))) invalidateWindow(hwnd, Region(makeRect(0, 0, w->cx, w->cy)), false);
  return TRUE;
}

// Walks up from the window itself and returns the first frame found. The walk stops at the desktop
// or the object window, in which case the result is 0.
HWND frameOf(HWND hwnd) {
  for (Window* w = win(hwnd); w && !isDesktop(w->hwnd) && w->hwnd != HWND_OBJECT; w = win(w->parent)) {
    if (isFrame(w)) return w->hwnd;
  }
  return 0;
}

void frameFocusChanged(HWND oldFocus, HWND newFocus) {
  // Every frame around the old focus and the new focus gets its title repainted, since the title
  // colour depends on where the focus is.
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
  // The forwarded messages bypass the switch entirely. Without a client they get default handling.
  if (forwardedToClient(msg)) {
    HWND client = WinWindowFromID(hwnd, FID_CLIENT);
    if (client) return WinSendMsg(client, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
  switch (msg) {
    case WM_CREATE: {
      // mp1 points to the creation flags; WinCreateStdWindow passes its local copy.
      auto* fl = static_cast<ULONG*>(PVOIDFROMMP(mp1));
      w->frameFlags = fl ? *fl : 0;
      // The status line is the frame's own part, made with it (placed by the layout).
      if ((w->frameFlags & FCF_STATUSLINE) &&
          !WinCreateWindow(hwnd, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 0, 0, 0, 0, hwnd,
                           HWND_TOP, FID_STATUSLINE, nullptr, nullptr))
        return MRFROMLONG(TRUE);
      return 0;
    }
    case WM_PAINT:
      paintFrame(hwnd);
      return 0;
    case WM_SIZE:
      frameLayout(hwnd);
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: {
      // A frame inside another window comes forward among its siblings when pressed.
      if (w->parent != HWND_DESKTOP) WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
      // The focus moves into the frame unless it is already inside it. Only button 1 goes on to
      // buttons, edges and the title.
      if ((w = win(hwnd)) && !isDescendant(s.focus, hwnd)) WinSetFocus(HWND_DESKTOP, hwnd);
      w = win(hwnd);
      if (!w || (msg != WM_BUTTON1DOWN && msg != WM_BUTTON1DBLCLK)) return MRFROMLONG(TRUE);
      LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
      LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
      // A press is checked in order: a title button first, then a sizing edge, then the title
      // strip. The frame keeps the capture until button 1 goes up.
      if (Button b = buttonAt(w, x, y)) {
        w->pressedButton = b;
        w->overPressed = true;
        WinSetCapture(HWND_DESKTOP, hwnd);
        invalidateTitle(hwnd);
        return MRFROMLONG(TRUE);
      }
      if (ULONG e = sizeEdgesAt(w, x, y)) {
        w->sizing = e;
        w->sizeStart = s.pointer;
        w->sizeFrom = makeRect(w->x, w->y, w->cx, w->cy);
        WinSetCapture(HWND_DESKTOP, hwnd);
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, sizePointer(e), FALSE));
        return MRFROMLONG(TRUE);
      }
      RECTL tr = titleRect(w);
      if ((w->frameFlags & FCF_TITLEBAR) && x >= tr.xLeft && x < tr.xRight && y >= tr.yBottom && y < tr.yTop) {
        if (msg == WM_BUTTON1DBLCLK && (w->frameFlags & FCF_MAXBUTTON)) {
          frameMinMax(hwnd, maximized(w) || minimized(w) ? SWP_RESTORE : SWP_MAXIMIZE);
          return MRFROMLONG(TRUE);
        }
        if (maximized(w)) return MRFROMLONG(TRUE);  // stays where it is until restored
        w->dragging = true;
        // The press point is kept in frame coordinates. Each move shifts the frame by how far the
        // pointer is from it.
        w->dragOffset = POINTL{x, y};
        WinSetCapture(HWND_DESKTOP, hwnd);
      }
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE: {
      LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
      LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
      if (w->pressedButton) {
        // The title is repainted only when the pointer crosses into or out of the pressed button.
        bool over = buttonAt(w, x, y) == w->pressedButton;
        if (over != w->overPressed) {
          w->overPressed = over;
          invalidateTitle(hwnd);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
      }
      if (w->sizing) {
        const ULONG e = w->sizing;
        const RECTL r0 = w->sizeFrom;
        // The offset is measured from the press in desktop coordinates and applied to the
        // rectangle from that moment, so errors do not add up. If the left edge of 100..400 with a
        // minimum of 111 moves by +250, it becomes min(350, 289) = 289.
        const LONG dx = s.pointer.x - w->sizeStart.x, dy = s.pointer.y - w->sizeStart.y;
        const POINTL mins = minimumSize(w);
        RECTL r = r0;
        if (e & 1) r.xLeft = std::min(r0.xLeft + dx, r0.xRight - mins.x);
        if (e & 2) r.xRight = std::max(r0.xRight + dx, r0.xLeft + mins.x);
        if (e & 4) r.yBottom = std::min(r0.yBottom + dy, r0.yTop - mins.y);
        if (e & 8) r.yTop = std::max(r0.yTop + dy, r0.yBottom + mins.y);
        WinSetWindowPos(hwnd, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, sizePointer(e), FALSE));
        return MRFROMLONG(TRUE);
      }
      if (w->dragging) {
        LONG nx = w->x + x - w->dragOffset.x;
        LONG ny = w->y + y - w->dragOffset.y;
        // The title bar stays within reach inside the parent.
        Window* p = win(w->parent);
        if (p) {
          Metrics m = metricsFor(w->frameFlags);
          // The frame's top may rise at most one border above the parent's top. Its title must
          // stay above the parent's bottom, and 16 pixels stay inside on either side.
          ny = std::min<LONG>(ny, p->cy - w->cy + m.border);
          ny = std::max<LONG>(ny, -w->cy + m.border + m.title);
          nx = std::max<LONG>(nx, 16 - w->cx);
          nx = std::min<LONG>(nx, p->cx - 16);
        }
        WinSetWindowPos(hwnd, 0, nx, ny, 0, 0, SWP_MOVE);
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_MOVE, FALSE));
        return MRFROMLONG(TRUE);
      }
      if (ULONG e = sizeEdgesAt(w, x, y)) {
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, sizePointer(e), FALSE));
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1UP: {
      if (w->pressedButton) {
        Button b = static_cast<Button>(w->pressedButton);
        // The button acts only if released over it. The capture is released and the title
        // repainted first.
        bool act = w->overPressed;
        w->pressedButton = 0;
        w->overPressed = false;
        if (s.capture == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        invalidateTitle(hwnd);
        if (act) buttonAction(hwnd, b);
        return MRFROMLONG(TRUE);
      }
      if (w->dragging || w->sizing) {
        w->dragging = false;
        w->sizing = 0;
        if (s.capture == hwnd) WinSetCapture(HWND_DESKTOP, 0);
      }
      return MRFROMLONG(TRUE);
    }
    case WM_SETFOCUS:
      // A nonzero mp2 means the frame is receiving the focus, which it passes on to a visible
      // client.
      if (LONGFROMMP(mp2)) {
        HWND client = WinWindowFromID(hwnd, FID_CLIENT);
        if (client && WinIsWindowVisible(client)) WinSetFocus(HWND_DESKTOP, client);
      }
      return 0;
    case WM_ACTIVATE:
      invalidateTitle(hwnd);
      return 0;
    case WM_SETWINDOWPARAMS: {
      // The default procedure stores the new text first. The title is repainted afterwards.
      MRESULT r = WinDefWindowProc(hwnd, msg, mp1, mp2);
      invalidateTitle(hwnd);
      return r;
    }
    case WM_CLOSE: {
      HWND client = WinWindowFromID(hwnd, FID_CLIENT);
      if (client) return WinSendMsg(client, WM_CLOSE, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_MOUSEWHEEL:
      // The frame takes no action on the wheel and answers FALSE.
      return MRFROMLONG(FALSE);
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
  // TRUE turns a frame rectangle into its client rectangle. With 0,0,200,150, border 3, title 20,
  // menu 18 and no status line, the result is {3, 3, 197, 109}. A rectangle too small comes out
  // empty instead of inside out.
  if (fClient) {
    prcl->xLeft += m.border;
    prcl->yBottom += m.border + m.status;
    prcl->xRight -= m.border;
    prcl->yTop -= m.border + m.title + m.menu;
    if (prcl->xRight < prcl->xLeft) prcl->xRight = prcl->xLeft;
    if (prcl->yTop < prcl->yBottom) prcl->yTop = prcl->yBottom;
  } else {
    // The reverse grows a client rectangle to its frame and does no clamping.
    prcl->xLeft -= m.border;
    prcl->yBottom -= m.border + m.status;
    prcl->xRight += m.border;
    prcl->yTop += m.border + m.title + m.menu;
  }
  return TRUE;
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE, ULONG idResources, HWND* phwndClient) {
  if (phwndClient) *phwndClient = 0;
  ULONG fl = pflCreateFlags ? *pflCreateFlags : 0;
  // The frame is created hidden with zero size and the flags as creation data. It is shown only
  // after its parts exist.
  HWND frame = WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, pszTitle,
                               (flStyle & ~WS_VISIBLE) | WS_CLIPCHILDREN, 0, 0, 0, 0, 0, HWND_TOP,
                               idResources, &fl, nullptr);
  if (!frame) return 0;
  HWND client = 0;
  if (fl & FCF_MENU) {
    // The bar reports to the frame, which hands its messages to the client.
    if (!WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU,
                         nullptr, nullptr)) {
      WinDestroyWindow(frame);
      return 0;
    }
  }
  // With no client class the frame has no client.
  if (pszClientClass && *pszClientClass) {
    RECTL rc{0, 0, 0, 0};
    // The client goes to the bottom of the frame's children, under the menu bar and status line.
    // Its place comes from frameLayout once the frame is sized.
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
