// Notebooks: a row of major tabs along the top, the selected page below them and its status
// text in a line under the page. Clicking a tab, or Left and Right while the notebook has
// the focus, turns to another page; the owner hears BKN_PAGESELECTEDPENDING (and may refuse)
// and then BKN_PAGESELECTED. Page windows become the notebook's children; deleting a page
// hides its window, which stays the caller's to destroy (the notebook's children go with it).
#include <algorithm>
#include <cstring>

#include "impl/ctl_impl.h"

namespace pmctl {

namespace {

// One notebook page. The id is the caller's handle, and the vector position, not the id, gives the
// tab order.
struct Page {
  ULONG id = 0;
  HWND hwnd = 0;
  std::string tab;
  std::string status;
  USHORT style = 0;
  uintptr_t data = 0;
};

struct Notebook {
  std::vector<Page> pages;
  // Ids start at 1 and only count upward, so 0 never names a page; it is used as the "no page" and
  // failure value throughout.
  ULONG nextId = 1;
  // Id of the selected page, or 0 while there is none. The first inserted page takes it, and
  // deletePage moves it to a neighbour.
  ULONG top = 0;
  LONG tabCx = 0;  // 0: fitted to the text
  // 0 or less means the tab height comes from tabHeight's font-based default.
  LONG tabCy = 0;
};

// Default tab height is the font height plus 10: a 14-pixel font gives 24-pixel tabs.
LONG tabHeight(const Notebook* nb) { return nb->tabCy > 0 ? nb->tabCy : metrics().height + 10; }
LONG statusHeight() { return metrics().height + 6; }

Page* find(Notebook* nb, ULONG id) {
  for (Page& p : nb->pages)
    if (p.id == id) return &p;
  return nullptr;
}

LONG indexOf(const Notebook* nb, ULONG id) {
  for (size_t i = 0; i < nb->pages.size(); ++i)
    if (nb->pages[i].id == id) return static_cast<LONG>(i);
  return -1;
}

// The body is the whole window less the tab strip at the top. Page and status rectangles are both
// carved from it, so changing the tab height moves the page.
RECTL bodyRect(HWND hwnd, const Notebook* nb) {
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  rc.yTop -= tabHeight(nb);
  return rc;
}

// Inset 3 pixels on every side, with the status line's height also taken from the bottom.
RECTL pageRect(HWND hwnd, const Notebook* nb) {
  RECTL b = bodyRect(hwnd, nb);
  return RECTL{b.xLeft + 3, b.yBottom + 3 + statusHeight(), b.xRight - 3, b.yTop - 3};
}

// The status strip sits at the bottom of the body, 2 pixels shorter than statusHeight so it does
// not touch the page above it.
RECTL statusRect(HWND hwnd, const Notebook* nb) {
  RECTL b = bodyRect(hwnd, nb);
  return RECTL{b.xLeft + 3, b.yBottom + 3, b.xRight - 3, b.yBottom + 3 + statusHeight() - 2};
}

// One rectangle per page in vector order, laid left to right from x = 2. paint and the click
// handler index pages[i] by the same i, so the two must stay in step.
std::vector<RECTL> tabRects(HWND hwnd, const Notebook* nb) {
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  std::vector<RECTL> out;
  LONG x = rc.xLeft + 2;
  for (const Page& p : nb->pages) {
    // A fitted tab is the label width without its mnemonic marker plus 16, so a 40-pixel label
    // gives a 56-pixel tab.
    LONG w = nb->tabCx > 0 ? nb->tabCx : textWidth(stripMnemonic(p.tab, nullptr)) + 16;
    out.push_back(RECTL{x, rc.yTop - tabHeight(nb), x + w, rc.yTop});
    x += w;
  }
  return out;
}

// Does nothing for a page with no live window. Otherwise it adopts the window as a child if needed
// and fits it to pageRect, clamping sizes at 0 for tiny notebooks. It shows the window only if it
// is the selected page and hides it otherwise.
void placePage(HWND hwnd, Notebook* nb, Page* p) {
  if (!p || !p->hwnd || !WinIsWindow(1, p->hwnd)) return;
  RECTL pr = pageRect(hwnd, nb);
  if (WinQueryWindow(p->hwnd, QW_PARENT) != hwnd) WinSetParent(p->hwnd, hwnd, FALSE);
  WinSetWindowPos(p->hwnd, HWND_TOP, pr.xLeft, pr.yBottom, std::max<LONG>(0, pr.xRight - pr.xLeft),
                  std::max<LONG>(0, pr.yTop - pr.yBottom),
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | (p->id == nb->top ? SWP_SHOW : SWP_HIDE));
}

// Returns true without notifying when the page is already selected. Otherwise the owner sees the
// pending notice and can refuse by zeroing ulPageIdNew or redirect by changing it. The old page is
// hidden before the new one is placed, and BKN_PAGESELECTED reports the page actually reached.
bool turnTo(HWND hwnd, Notebook* nb, ULONG id) {
  Page* p = find(nb, id);
  if (!p) return false;
  if (id == nb->top) return true;
  PAGESELECTNOTIFY n{hwnd, nb->top, id};
  notify(hwnd, BKN_PAGESELECTEDPENDING, MPFROMP(&n));
  if (n.ulPageIdNew == 0) return false;
  // The page looked up here is the one the owner left in the notice, which may differ from the id
  // asked for.
  if ((p = find(nb, n.ulPageIdNew)) == nullptr) return false;
  ULONG old = nb->top;
  Page* prev = find(nb, old);
  nb->top = p->id;
  if (prev && prev->hwnd && WinIsWindow(1, prev->hwnd)) WinShowWindow(prev->hwnd, FALSE);
  placePage(hwnd, nb, p);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  PAGESELECTNOTIFY done{hwnd, old, nb->top};
  notify(hwnd, BKN_PAGESELECTED, MPFROMP(&done));
  return true;
}

// Returns the new id, or 0 for an unknown order or for NEXT/PREV against an unknown rel. rel is
// only consulted for NEXT and PREV.
ULONG insertPage(HWND hwnd, Notebook* nb, ULONG rel, USHORT style, USHORT order) {
  Page p;
  p.id = nb->nextId++;
  p.style = style;
  LONG at;
  LONG relIndex = indexOf(nb, rel);
  switch (order) {
    case BKA_FIRST: at = 0; break;
    case BKA_LAST: at = static_cast<LONG>(nb->pages.size()); break;
    case BKA_NEXT:
      if (relIndex < 0) return 0;
      at = relIndex + 1;
      break;
    case BKA_PREV:
      if (relIndex < 0) return 0;
      at = relIndex;
      break;
    default: return 0;
  }
  nb->pages.insert(nb->pages.begin() + at, p);
  // The first page becomes selected silently, with no notification; its window is placed later by
  // BKM_SETPAGEWINDOWHWND.
  if (nb->top == 0) nb->top = p.id;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return p.id;
}

// The page window is only hidden, not destroyed. If the selected page goes, the page that slid
// into its index is chosen, or the new last one. With pages A B C, deleting C at index 2 selects B
// at min(2, 1). This reselection sends no page-selected notices.
void deletePage(HWND hwnd, Notebook* nb, ULONG id) {
  LONG i = indexOf(nb, id);
  if (i < 0) return;
  HWND w = nb->pages[static_cast<size_t>(i)].hwnd;
  if (w && WinIsWindow(1, w)) WinShowWindow(w, FALSE);
  nb->pages.erase(nb->pages.begin() + i);
  if (nb->top == id) {
    nb->top = 0;
    if (!nb->pages.empty()) {
      nb->top = nb->pages[static_cast<size_t>(std::min<LONG>(i, static_cast<LONG>(nb->pages.size()) - 1))].id;
      placePage(hwnd, nb, find(nb, nb->top));
    }
  }
  WinInvalidateRect(hwnd, nullptr, FALSE);
  notify(hwnd, BKN_PAGEDELETED, MPFROMLONG(id));
}

void paint(HWND hwnd, Notebook* nb) {
  Canvas c(hwnd);
  if (!c.ok()) return;
  HPS hps = c.hps();
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  ULONG back = colorParam(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, kFace);
  fill(hps, rc, back);
  RECTL body = bodyRect(hwnd, nb);
  raised(hps, body);
  std::vector<RECTL> tabs = tabRects(hwnd, nb);
  bool focus = hasFocus(hwnd);
  for (size_t i = 0; i < tabs.size(); ++i) {
    const Page& p = nb->pages[i];
    bool sel = p.id == nb->top;
    RECTL t = tabs[i];
    // Unselected tabs are drawn 2 pixels lower, and the selected tab reaches 2 pixels down over
    // the body's top edge, so it looks joined to the page.
    if (!sel) t.yTop -= 2;
    RECTL face{t.xLeft, t.yBottom - (sel ? 2 : 0), t.xRight, t.yTop};
    fill(hps, face, sel ? kFace : 0xBBBBBB);
    // Top and sides only: the selected tab runs into the page.
    fill(hps, RECTL{t.xLeft, t.yTop - 1, t.xRight - 1, t.yTop}, kLight);
    fill(hps, RECTL{t.xLeft, face.yBottom, t.xLeft + 1, t.yTop}, kLight);
    fill(hps, RECTL{t.xRight - 1, face.yBottom, t.xRight, t.yTop}, kDark);
    fill(hps, RECTL{t.xRight - 2, face.yBottom, t.xRight - 1, t.yTop - 1}, kShadow);
    LONG mn;
    std::string label = stripMnemonic(p.tab, &mn);
    LONG w = textWidth(label);
    RECTL tb{t.xLeft + 2, t.yBottom, t.xRight - 2, t.yTop - 1};
    // The label is centred across the whole tab: a 60-pixel tab with a 40-pixel label starts the
    // text at xLeft + 10.
    text(hps, tb, t.xLeft + (t.xRight - t.xLeft - w) / 2, label, kText);
    // The focus mark appears only on the selected tab while the notebook has the keyboard.
    // WM_SETFOCUS repaints so the mark follows focus changes.
    if (sel && focus) focusRect(hps, RECTL{tb.xLeft + 1, tb.yBottom + 2, tb.xRight - 1, tb.yTop - 2});
  }
  RECTL st = statusRect(hwnd, nb);
  bevel(hps, st, kShadow, kLight);
  const Page* top = nullptr;
  for (const Page& p : nb->pages)
    if (p.id == nb->top) top = &p;
  if (top && !top->status.empty()) text(hps, inset(st, 1), st.xLeft + 4, top->status, kText);
}

}  // namespace

MRESULT notebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Notebook* nb = stateOf<Notebook>(hwnd);
  // Before WM_CREATE has stored the state, and after WM_DESTROY drops it, messages go to default
  // processing.
  if (!nb && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE:
      WinSetWindowPtr(hwnd, QWP_CTLSTATE, new Notebook());
      return 0;
    case WM_DESTROY:
      dropState<Notebook>(hwnd);
      return 0;
    case WM_PAINT:
      paint(hwnd, nb);
      return 0;
    case WM_SIZE:
      placePage(hwnd, nb, find(nb, nb->top));
      return 0;
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_NOTEBOOK);
    case WM_SETFOCUS:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
      LONG x = mouseX(mp1), y = mouseY(mp1);
      std::vector<RECTL> tabs = tabRects(hwnd, nb);
      for (size_t i = 0; i < tabs.size(); ++i) {
        const RECTL& t = tabs[i];
        // Tab rectangles are half-open, so a point on a shared edge belongs to the tab on the
        // right.
        if (x >= t.xLeft && x < t.xRight && y >= t.yBottom && y < t.yTop) {
          // Focus is taken before turning, so a click on the already selected tab still moves the
          // keyboard to the notebook.
          WinSetFocus(HWND_DESKTOP, hwnd);
          turnTo(hwnd, nb, nb->pages[i].id);
          break;
        }
      }
      return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
      Key k = keyOf(mp1, mp2);
      // Left and Right are consumed on both press and release, but only the press turns the page.
      // Stepping past either end does nothing.
      if (k.isVk(VK_LEFT) || k.isVk(VK_RIGHT)) {
        if (k.down()) {
          LONG i = indexOf(nb, nb->top) + (k.vk == VK_LEFT ? -1 : 1);
          if (i >= 0 && i < static_cast<LONG>(nb->pages.size())) turnTo(hwnd, nb, nb->pages[static_cast<size_t>(i)].id);
        }
        return MRFROMLONG(TRUE);
      }
      return passKey(hwnd, mp1, mp2);
    }
    case WM_BUTTON1CLICK:
    case WM_BUTTON2CLICK:
    case WM_BUTTON3CLICK:
      return MRFROMLONG(TRUE);
    case BKM_INSERTPAGE:
      return MRFROMLONG(insertPage(hwnd, nb, LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)));
    case BKM_DELETEPAGE:
      // Pages are removed from the back one at a time, so each gets its own BKN_PAGEDELETED and
      // the selection is re-fixed after each removal.
      if (SHORT1FROMMP(mp2) == BKA_ALL) {
        while (!nb->pages.empty()) deletePage(hwnd, nb, nb->pages.back().id);
        return MRFROMLONG(TRUE);
      }
      if (!find(nb, LONGFROMMP(mp1))) return MRFROMLONG(FALSE);
      deletePage(hwnd, nb, LONGFROMMP(mp1));
      return MRFROMLONG(TRUE);
    case BKM_TURNTOPAGE:
      return MRFROMLONG(turnTo(hwnd, nb, LONGFROMMP(mp1)) ? TRUE : FALSE);
    case BKM_QUERYPAGECOUNT:
      return MRFROMSHORT(nb->pages.size());
    case BKM_QUERYPAGEID: {
      USHORT order = SHORT1FROMMP(mp2);
      // FIRST, LAST and TOP ignore mp1. NEXT and PREV step from the page named in mp1. Any miss,
      // unknown order or step off either end gives 0.
      if (nb->pages.empty()) return 0;
      if (order == BKA_FIRST) return MRFROMLONG(nb->pages.front().id);
      if (order == BKA_LAST) return MRFROMLONG(nb->pages.back().id);
      if (order == BKA_TOP) return MRFROMLONG(nb->top);
      LONG i = indexOf(nb, LONGFROMMP(mp1));
      if (i < 0) return 0;
      i += order == BKA_NEXT ? 1 : order == BKA_PREV ? -1 : 0;
      if (order != BKA_NEXT && order != BKA_PREV) return 0;
      if (i < 0 || i >= static_cast<LONG>(nb->pages.size())) return 0;
      return MRFROMLONG(nb->pages[static_cast<size_t>(i)].id);
    }
    case BKM_SETPAGEWINDOWHWND: {
      Page* p = find(nb, LONGFROMMP(mp1));
      if (!p) return MRFROMLONG(FALSE);
      // A replaced window is hidden but left as the notebook's child. A null new window just
      // leaves the page without one, since placePage returns early.
      if (p->hwnd && p->hwnd != HWNDFROMMP(mp2) && WinIsWindow(1, p->hwnd)) WinShowWindow(p->hwnd, FALSE);
      p->hwnd = HWNDFROMMP(mp2);
      placePage(hwnd, nb, p);
      return MRFROMLONG(TRUE);
    }
    case BKM_QUERYPAGEWINDOWHWND: {
      Page* p = find(nb, LONGFROMMP(mp1));
      return p ? reinterpret_cast<MRESULT>(p->hwnd) : nullptr;
    }
    case BKM_SETTABTEXT:
    case BKM_SETSTATUSLINETEXT: {
      Page* p = find(nb, LONGFROMMP(mp1));
      if (!p) return MRFROMLONG(FALSE);
      const char* t = static_cast<const char*>(PVOIDFROMMP(mp2));
      (msg == BKM_SETTABTEXT ? p->tab : p->status) = t ? t : "";
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    }
    case BKM_QUERYTABTEXT:
    case BKM_QUERYSTATUSLINETEXT: {
      Page* p = find(nb, LONGFROMMP(mp1));
      auto* bt = static_cast<PBOOKTEXT>(PVOIDFROMMP(mp2));
      if (!p) return 0;
      const std::string& t = msg == BKM_QUERYTABTEXT ? p->tab : p->status;
      // With no buffer, or one of length 0, the full text length is returned instead of copying.
      if (!bt || !bt->pString || bt->textLen == 0) return MRFROMLONG(t.size());
      // At most textLen - 1 characters are copied before the terminator. "General" into a 5-byte
      // buffer becomes "Gene", and 4 is returned.
      size_t n = std::min<size_t>(t.size(), bt->textLen - 1);
      memcpy(bt->pString, t.data(), n);
      bt->pString[n] = 0;
      return MRFROMLONG(n);
    }
    case BKM_SETPAGEDATA: {
      Page* p = find(nb, LONGFROMMP(mp1));
      if (!p) return MRFROMLONG(FALSE);
      p->data = reinterpret_cast<uintptr_t>(mp2);
      return MRFROMLONG(TRUE);
    }
    case BKM_QUERYPAGEDATA: {
      Page* p = find(nb, LONGFROMMP(mp1));
      return p ? reinterpret_cast<MRESULT>(p->data) : nullptr;
    }
    case BKM_SETDIMENSIONS:
      // Only major-tab sizes are kept. Each half is read as a signed SHORT, so 0 or a negative
      // value falls back to the fitted width or the default height. The page is re-placed because
      // the tab height changes pageRect.
      if (SHORT1FROMMP(mp2) == BKA_MAJORTAB) {
        nb->tabCx = static_cast<SHORT>(SHORT1FROMMP(mp1));
        nb->tabCy = static_cast<SHORT>(SHORT2FROMMP(mp1));
        placePage(hwnd, nb, find(nb, nb->top));
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return MRFROMLONG(TRUE);
    case BKM_INVALIDATETABS:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case BKM_CALCPAGERECT: {
      auto* r = static_cast<PRECTL>(PVOIDFROMMP(mp1));
      if (!r) return MRFROMLONG(FALSE);
      RECTL rc;
      WinQueryWindowRect(hwnd, &rc);
      RECTL pr = pageRect(hwnd, nb);
      // These are the margins between the window and the page area: 3 on the sides, tab height + 3
      // at the top, and statusHeight + 3 at the bottom.
      LONG dl = pr.xLeft - rc.xLeft, db = pr.yBottom - rc.yBottom, dr = rc.xRight - pr.xRight, dt = rc.yTop - pr.yTop;
      // Nonzero mp2 turns a window rectangle into its page rectangle. Zero does the reverse,
      // growing a page rectangle to the window that would hold it.
      if (LONGFROMMP(mp2)) {
        *r = RECTL{r->xLeft + dl, r->yBottom + db, r->xRight - dr, r->yTop - dt};
      } else {
        *r = RECTL{r->xLeft - dl, r->yBottom - db, r->xRight + dr, r->yTop + dt};
      }
      return MRFROMLONG(TRUE);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmctl
