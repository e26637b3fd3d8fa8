// Update regions, visible regions and the presentation spaces windows paint through.
// Every space draws into the one desktop surface; its origin is the window's lower-left
// corner and its clip the part of the window that may be drawn: the window clipped by its
// ancestors, by siblings above it (WS_CLIPSIBLINGS; always for windows on the desktop) and
// by its children (WS_CLIPCHILDREN), and during WM_PAINT by the update area.
#include <algorithm>

#include "impl/pm_backend.h"
#include "pm_surface.h"

namespace pmwin {

Region visibleRegion(const Window* w) {
  Region out;
  if (!w || !visibleChain(w)) return out;
  out = Region(deskRect(w));
  // Ancestors clip their descendants; siblings above clip where the level asks for it.
  const Window* level = w;
  while (level && level->hwnd != HWND_DESKTOP) {
    const Window* p = win(level->parent);
    if (!p) return Region();
    bool clipSiblings = (level->style & WS_CLIPSIBLINGS) || p->hwnd == HWND_DESKTOP;
    if (clipSiblings) {
      auto it = std::find(p->children.begin(), p->children.end(), level->hwnd);
      if (it != p->children.end()) {
        for (++it; it != p->children.end(); ++it) {
          const Window* s = win(*it);
          if (s && (s->style & WS_VISIBLE)) out.subtract(deskRect(s));
        }
      }
    }
    out.intersect(deskRect(p));
    level = p;
  }
  if ((w->style & WS_CLIPCHILDREN) || w->hwnd == HWND_DESKTOP) {
    for (HWND c : w->children) {
      const Window* cw = win(c);
      if (cw && (cw->style & WS_VISIBLE)) out.subtract(deskRect(cw));
    }
  }
  return out;
}

void invalidateWindow(HWND hwnd, const Region& rgnWin, bool includeChildren) {
  Window* w = win(hwnd);
  if (!w || !visibleChain(w) || w->destroying) return;
  Region r = rgnWin;
  r.intersect(makeRect(0, 0, w->cx, w->cy));
  if (r.empty()) return;
  w->update.unite(r);
  // A parent that does not clip its children paints over them: they paint again after it.
  bool kids = includeChildren || !(w->style & WS_CLIPCHILDREN);
  if (kids) {
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
      Window* cw = win(c);
      if (!cw || !(cw->style & WS_VISIBLE)) continue;
      Region cr = r;
      cr.translate(-cw->x, -cw->y);
      invalidateWindow(c, cr, true);
    }
  }
  // A window that does not clip its siblings paints over those above it: they follow.
  Window* p = win(w->parent);
  if (!(w->style & WS_CLIPSIBLINGS) && p && p->hwnd != HWND_DESKTOP) {
    auto it = std::find(p->children.begin(), p->children.end(), hwnd);
    if (it != p->children.end()) {
      std::vector<HWND> above(it + 1, p->children.end());
      for (HWND s : above) {
        Window* sw = win(s);
        if (!sw || !(sw->style & WS_VISIBLE)) continue;
        Region sr = r;
        sr.translate(w->x - sw->x, w->y - sw->y);
        invalidateWindow(s, sr, true);
      }
    }
  }
}

// Parents paint before their children and lower siblings before higher ones.
static HWND firstInvalid(Window* w) {
  if (!(w->style & WS_VISIBLE)) return 0;
  if (!w->update.empty()) return w->hwnd;
  for (HWND c : w->children) {
    Window* cw = win(c);
    if (!cw) continue;
    HWND h = firstInvalid(cw);
    if (h) return h;
  }
  return 0;
}

HWND findPaintTarget(HWND filter) {
  // With a filter, the window and its descendants are looked at.
  Window* start = win(filter ? filter : HWND_DESKTOP);
  if (!start || !visibleChain(start)) return 0;
  return firstInvalid(start);
}

static void setArea(HPS hps, const Window* w, const Region& clip) {
  POINTL origin = w ? deskOrigin(w) : POINTL{0, 0};
  std::vector<RECTL> rects = clip.rects();
  if (rects.empty()) {
    // An empty list would lift the clip; one empty rectangle clips everything away.
    RECTL none{0, 0, 0, 0};
    pmSetPSWindowArea(hps, origin, &none, 1);
  } else {
    pmSetPSWindowArea(hps, origin, rects.data(), static_cast<ULONG>(rects.size()));
  }
}

void refreshSpaces() {
  System& s = sys();
  for (auto& kv : s.spaces) {
    if (kv.second.inPaint || kv.second.kind != PSInfo::Cached) continue;
    Window* w = win(kv.second.hwnd);
    setArea(kv.first, w, w ? visibleRegion(w) : Region());
  }
}

void detachSpaces(HWND hwnd) {
  for (auto& kv : sys().spaces) {
    if (kv.second.hwnd != hwnd) continue;
    kv.second.hwnd = 0;
    setArea(kv.first, nullptr, Region());
  }
}

void destroyAllSpaces() {
  System& s = sys();
  for (auto& kv : s.spaces) pmDestroySurfacePS(kv.first);
  s.spaces.clear();
}

void flushDisplay() {
  System& s = sys();
  if (!s.started) return;
  flushPointerWarp();
  // Spaces kept for drawing outside WM_PAINT may have drawn anywhere they can reach, but
  // only while messages ran.
  if (s.dirty) {
    for (auto& kv : s.spaces) {
      Window* w = win(kv.second.hwnd);
      if (w && kv.second.kind == PSInfo::Cached) s.damage.unite(visibleRegion(w));
    }
    s.dirty = false;
  }
  if (s.damage.empty()) return;
  cairo_surface_flush(s.desktop);
  s.backend->present(s.desktop, s.damage);
  s.damage.clear();
}

void fillDesktop(const Region& rgn, uint32_t rgb) {
  System& s = sys();
  if (rgn.empty()) return;
  LONG h = s.surfH;
  cairo_t* cr = cairo_create(s.desktop);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  for (const RECTL& rc : rgn.rects()) {
    cairo_rectangle(cr, rc.xLeft, h - rc.yTop, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom);
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  s.damage.unite(rgn);
}

}  // namespace pmwin

using namespace pmwin;

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  Window* w = win(hwnd ? hwnd : HWND_DESKTOP);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  RECTL rc = prcl ? *prcl : makeRect(0, 0, w->cx, w->cy);
  if (rc.xRight <= rc.xLeft || rc.yTop <= rc.yBottom) return TRUE;
  invalidateWindow(w->hwnd, Region(rc), fIncludeChildren != FALSE);
  return TRUE;
}

BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  Window* w = win(hwnd);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  RECTL rc = prcl ? *prcl : makeRect(0, 0, w->cx, w->cy);
  w->update.subtract(rc);
  w->paintValidated = true;
  if (fIncludeChildren) {
    for (HWND c : w->children) {
      Window* cw = win(c);
      if (!cw) continue;
      RECTL cr{rc.xLeft - cw->x, rc.yBottom - cw->y, rc.xRight - cw->x, rc.yTop - cw->y};
      WinValidateRect(c, &cr, TRUE);
    }
  }
  return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  Window* w = win(hwnd);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (prcl) *prcl = w->update.bounds();
  return w->update.empty() ? FALSE : TRUE;
}

BOOL WinUpdateWindow(HWND hwnd) {
  Window* w = win(hwnd);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  // Paints the window and its descendants now, parents first, without the queue.
  for (int guard = 0; guard < 1000; ++guard) {
    HWND target = 0;
    std::vector<HWND> order{hwnd};
    for (size_t i = 0; i < order.size() && !target; ++i) {
      Window* cw = win(order[i]);
      if (!cw) continue;
      if (!cw->update.empty() && visibleChain(cw)) {
        target = order[i];
        break;
      }
      for (HWND c : cw->children) order.push_back(c);
    }
    if (!target) break;
    QMSG q{target, WM_PAINT, MPVOID, MPVOID, 0, sys().pointer, 0};
    dispatchMessage(&q);
  }
  return TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
  System& s = sys();
  Window* w = win(hwnd);
  if (!w || !s.started) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  Region update = w->update;
  update.intersect(makeRect(0, 0, w->cx, w->cy));
  if (prclPaint) *prclPaint = update.bounds();
  w->update.clear();
  w->paintValidated = true;

  Region clip = update;
  POINTL o = deskOrigin(w);
  clip.translate(o.x, o.y);
  clip.intersect(visibleRegion(w));

  HPS ps = hps;
  if (ps) {
    auto it = s.spaces.find(ps);
    if (it == s.spaces.end() || it->second.hwnd != hwnd) {
      setError(PMERR_INVALID_PARAMETER);
      return 0;
    }
    it->second.inPaint = true;
  } else {
    ps = pmCreateSurfacePS(s.desktop);
    if (!ps) return 0;
    s.spaces[ps] = PSInfo{hwnd, PSInfo::Paint, true};
  }
  setArea(ps, w, clip);
  s.damage.unite(clip);
  return ps;
}

BOOL WinEndPaint(HPS hps) {
  System& s = sys();
  auto it = s.spaces.find(hps);
  if (it == s.spaces.end() || !it->second.inPaint) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  if (it->second.kind == PSInfo::Paint) {
    pmDestroySurfacePS(hps);
    s.spaces.erase(it);
    return TRUE;
  }
  it->second.inPaint = false;
  Window* w = win(it->second.hwnd);
  setArea(hps, w, w ? visibleRegion(w) : Region());
  return TRUE;
}

HPS WinGetPS(HWND hwnd) {
  System& s = sys();
  Window* w = win(hwnd ? hwnd : HWND_DESKTOP);
  if (!w || !s.started) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  HPS ps = pmCreateSurfacePS(s.desktop);
  if (!ps) return 0;
  s.spaces[ps] = PSInfo{w->hwnd, PSInfo::Cached, false};
  setArea(ps, w, visibleRegion(w));
  return ps;
}

BOOL WinReleasePS(HPS hps) {
  System& s = sys();
  auto it = s.spaces.find(hps);
  if (it == s.spaces.end() || it->second.kind != PSInfo::Cached) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  // What it drew is shown before it goes.
  Window* w = win(it->second.hwnd);
  if (w) s.damage.unite(visibleRegion(w));
  pmDestroySurfacePS(hps);
  s.spaces.erase(it);
  return TRUE;
}
