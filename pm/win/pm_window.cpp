// Window classes, creation and destruction, the window tree, positions, visibility, text
// and window words.
#include <algorithm>
#include <cstring>

#include "impl/pm_winimpl.h"

namespace pmwin {

// A null handle counts as the desktop too, so callers may pass either.
bool isDesktop(HWND hwnd) { return hwnd == HWND_DESKTOP || hwnd == NULLHANDLE; }

// Adds each window's offset to its parent's while walking up the parent chain, and stops before
// the desktop or the object window, whose own offsets are never added. For example, a child at
// (10, 20) inside a frame at (100, 50) on the desktop gives (110, 70). A parent handle with no
// window also ends the walk.
POINTL deskOrigin(const Window* w) {
  POINTL p{0, 0};
  while (w && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT) {
    p.x += w->x;
    p.y += w->y;
    w = win(w->parent);
  }
  return p;
}

RECTL deskRect(const Window* w) {
  POINTL o = deskOrigin(w);
  return makeRect(o.x, o.y, w->cx, w->cy);
}

// True only when the window and every ancestor, the desktop included, carry WS_VISIBLE; a hidden
// frame hides all its descendants.
bool visibleChain(const Window* w) {
  while (w) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (w->hwnd == HWND_DESKTOP) return true;
    w = win(w->parent);
  }
  return false;  // under the object window, or detached
}

// Only windows below the desktop are checked for WS_DISABLED; the desktop's own style is ignored.
// The result is false when the parent chain breaks before the desktop is reached.
bool enabledChain(const Window* w) {
  while (w && w->hwnd != HWND_DESKTOP) {
    if (w->style & WS_DISABLED) return false;
    w = win(w->parent);
  }
  return w != nullptr;
}

// Climbs until it meets a window whose parent is the desktop, e.g. from a button inside a client
// inside a frame to the frame. It gives 0 when the walk starts at or passes through the desktop or
// the object window, or meets a window with no parent.
HWND topLevelOf(HWND hwnd) {
  Window* w = win(hwnd);
  while (w && w->parent != HWND_DESKTOP) {
    if (w->hwnd == HWND_DESKTOP || w->hwnd == HWND_OBJECT || !w->parent) return 0;
    w = win(w->parent);
  }
  return w ? w->hwnd : 0;
}

// The walk starts at hwnd itself, so a window counts as its own descendant. The equality test
// comes before the stop, so the desktop or the object window can itself match as the ancestor.
bool isDescendant(HWND hwnd, HWND ancestor) {
  for (Window* w = win(hwnd); w; w = win(w->parent)) {
    if (w->hwnd == ancestor) return true;
    if (w->hwnd == HWND_DESKTOP || w->hwnd == HWND_OBJECT) break;
  }
  return false;
}

static bool containsPoint(const Window* w, LONG x, LONG y) {
  // The rectangle is half-open and the point is in the parent's coordinates: x = 10 with cx = 5
  // covers 10 to 14, not 15.
  return x >= w->x && x < w->x + w->cx && y >= w->y && y < w->y + w->cy;
}

// Deepest visible child of `w` containing the point (given in w's coordinates).
static HWND childAt(Window* w, LONG x, LONG y, bool recurse) {
  // Children are kept bottom first, so the reverse walk meets the topmost child first. The first
  // visible child holding the point wins, even when none of its own children do. The point is
  // moved into the child's coordinates before descending.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window* c = win(*it);
    if (!c || !(c->style & WS_VISIBLE) || !containsPoint(c, x, y)) continue;
    if (!recurse) return c->hwnd;
    HWND deeper = childAt(c, x - c->x, y - c->y, true);
    return deeper ? deeper : c->hwnd;
  }
  return 0;
}

// The point is in the desktop's coordinates, because the desktop's children are placed relative to
// it. A point that no child covers gives the desktop itself, whatever the desktop's size; 0 comes
// only when there is no desktop window.
HWND windowAt(POINTL p) {
  Window* d = win(HWND_DESKTOP);
  if (!d) return 0;
  HWND h = childAt(d, p.x, p.y, true);
  return h ? h : HWND_DESKTOP;
}

static void sendSize(HWND hwnd, LONG ocx, LONG ocy, LONG ncx, LONG ncy) {
  // The old and new sizes each travel as two 16-bit halves of one message parameter.
  WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(ocx, ocy), MPFROM2SHORT(ncx, ncy));
}

// Parts of the parent a window covered or now covers must be painted again.
void invalidateInParent(Window* w, const RECTL& rectInParent) {
  // The flag asks for children to be invalidated too. The rectangle must be in the parent's
  // coordinates, as w->x and w->y are.
  if (!w || !w->parent) return;
  invalidateWindow(w->parent, Region(rectInParent), true);
}

// Only the parent's list is edited; w->parent still names the old parent, so a caller that moves
// the window must reset it.
static void removeFromParent(Window* w) {
  Window* p = win(w->parent);
  if (!p) return;
  auto& ch = p->children;
  ch.erase(std::remove(ch.begin(), ch.end(), w->hwnd), ch.end());
}

// Puts hwnd into its parent's list behind `behind` (HWND_TOP, HWND_BOTTOM or a sibling).
static void insertInParent(Window* w, HWND behind) {
  // The list runs bottom to top. HWND_BOTTOM goes to the front, while HWND_TOP, 0 or a handle not
  // in the list goes to the back (top). Otherwise the window is inserted at the sibling's index:
  // [A, B, C] behind B gives [A, X, B, C]. The window must not already be in the list, or it
  // appears twice.
  Window* p = win(w->parent);
  if (!p) return;
  auto& ch = p->children;
  if (behind == HWND_BOTTOM) {
    ch.insert(ch.begin(), w->hwnd);
    return;
  }
  auto it = std::find(ch.begin(), ch.end(), behind);
  if (behind == HWND_TOP || behind == 0 || it == ch.end()) {
    ch.push_back(w->hwnd);
  } else {
    ch.insert(it, w->hwnd);  // just below the sibling it goes behind
  }
}

// Pre-order: a window comes before its children, and children come bottom to top; WM_DESTROY
// follows this order.
static void collectSubtree(HWND hwnd, std::vector<HWND>& out) {
  Window* w = win(hwnd);
  if (!w) return;
  out.push_back(hwnd);
  for (HWND c : w->children) collectSubtree(c, out);
}

static void destroySubtree(HWND hwnd);

// The children lists are copied because each WinDestroyWindow edits them. Topmost windows go
// first. Clearing the table afterwards drops the desktop and object windows themselves without any
// message.
void destroyAllWindows() {
  System& s = sys();
  for (HWND root : {HWND_DESKTOP, HWND_OBJECT}) {
    Window* r = win(root);
    if (!r) continue;
    std::vector<HWND> kids = r->children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) WinDestroyWindow(*it);
  }
  s.windows.clear();
}

// Input, presentation spaces and timers tied to any window of the subtree are let go first. Only
// the root is unlinked from its parent, since the inner lists vanish with their windows. Erasing
// from the table frees the Window objects, so every earlier Window pointer into the subtree is
// stale afterwards.
static void destroySubtree(HWND hwnd) {
  System& s = sys();
  std::vector<HWND> all;
  collectSubtree(hwnd, all);
  for (HWND h : all) {
    releaseInputFor(h);
    detachSpaces(h);
    auto& t = s.timers;
    t.erase(std::remove_if(t.begin(), t.end(), [h](const Timer& tm) { return tm.hwnd == h; }),
            t.end());
  }
  Window* w = win(hwnd);
  if (w) removeFromParent(w);
  for (HWND h : all) s.windows.erase(h);
}

}  // namespace pmwin

using namespace pmwin;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  System& s = sys();
  // Rejected: calls before start, a null or empty name, a null procedure, or more than 0x10000
  // bytes of window words. Registering a name again replaces the entry; windows already made keep
  // the procedure and style they copied at creation.
  if (!s.started || !pszClassName || !*pszClassName || !pfnWndProc || cbWindowData > 0x10000) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  WndClass c;
  c.name = pszClassName;
  c.proc = pfnWndProc;
  c.style = flStyle;
  c.cbData = cbWindowData;
  s.classes[c.name] = c;
  return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     void* pCtlData, void* pPresParams) {
  System& s = sys();
  if (!s.started) {
    setError(PMERR_NOT_IN_A_PM_SESSION);
    return 0;
  }
  // A null parent puts the window under the object window.
  if (hwndParent == NULLHANDLE) hwndParent = HWND_OBJECT;
  Window* parent = win(hwndParent);
  // A parent being torn down is refused, because destroySubtree erases only the windows it
  // collected earlier and would leave a late child behind.
  if (!parent || parent->destroying) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  if (!pszClass) {
    setError(PMERR_INVALID_CLASS);
    return 0;
  }
  auto cit = s.classes.find(pszClass);
  if (cit == s.classes.end()) {
    setError(PMERR_INVALID_CLASS);
    return 0;
  }
  // An owner handle that names no window is dropped silently instead of failing the call.
  if (hwndOwner && !win(hwndOwner)) hwndOwner = 0;
  const WndClass& cls = cit->second;

  auto wp = std::make_unique<Window>();
  Window* w = wp.get();
  w->hwnd = s.nextHandle++;
  w->className = cls.name;
  w->classStyle = cls.style;
  w->proc = cls.proc;
  // The window starts hidden whatever the caller asked; WinShowWindow at the end makes it visible
  // once WM_CREATE and WM_SIZE are done.
  w->style = flStyle & ~WS_VISIBLE;
  w->id = id;
  w->parent = hwndParent;
  w->owner = hwndOwner;
  w->x = x;
  w->y = y;
  // Negative sizes become 0; the position is kept as given.
  w->cx = std::max<LONG>(cx, 0);
  w->cy = std::max<LONG>(cy, 0);
  w->text = pszName ? pszName : "";
  // At least pointer-wide, so QWL_USER at offset 0 can always hold a pointer: cbData 2 on a 64-bit
  // build gives 8 zero bytes.
  w->words.assign(std::max<size_t>(cls.cbData, sizeof(void*)), 0);
  HWND hwnd = w->hwnd;
  // The window is in the table and its parent's list before WM_CREATE, so the procedure can
  // already use its handle, set words or create children.
  s.windows[hwnd] = std::move(wp);
  insertInParent(w, hwndInsertBehind);

  CREATESTRUCT cs;
  cs.pPresParams = pPresParams;
  cs.pCtlData = pCtlData;
  cs.id = id;
  cs.hwndInsertBehind = hwndInsertBehind;
  cs.hwndOwner = hwndOwner;
  // The structure carries the clamped size but the raw position and the full style, WS_VISIBLE
  // included.
  cs.cy = w->cy;
  cs.cx = w->cx;
  cs.y = y;
  cs.x = x;
  cs.flStyle = flStyle;
  cs.pszText = pszName;
  cs.pszClass = pszClass;
  cs.hwndParent = hwndParent;
  // A window procedure refuses creation by answering TRUE to WM_CREATE.
  if (WinSendMsg(hwnd, WM_CREATE, MPFROMP(pCtlData), MPFROMP(&cs)) != 0) {
    // The procedure may already have destroyed the window, so the handle is checked first.
    if (win(hwnd)) WinDestroyWindow(hwnd);
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  // Looked up again because a handler may have destroyed the window and freed the object; the same
  // holds after WM_SIZE.
  w = win(hwnd);
  if (!w) return 0;
  if (w->cx || w->cy) sendSize(hwnd, 0, 0, w->cx, w->cy);
  w = win(hwnd);
  if (!w) return 0;
  if (flStyle & WS_VISIBLE) WinShowWindow(hwnd, TRUE);
  return hwnd;
}

BOOL WinDestroyWindow(HWND hwnd) {
  System& s = sys();
  Window* w = win(hwnd);
  if (!w || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  // A second call during teardown, e.g. from a WM_DESTROY handler, succeeds without repeating the
  // work.
  if (w->destroying) return TRUE;

  std::vector<HWND> subtree;
  collectSubtree(hwnd, subtree);
  // The whole subtree is marked first, so the recursive destruction of owned windows skips it and
  // WinIsWindow already reports it gone.
  for (HWND h : subtree) win(h)->destroying = true;

  // Windows owned by the subtree (dialogs, tool windows) go with it.
  std::vector<HWND> owned;
  // Owned windows are gathered before any are destroyed, because destroying them erases entries
  // from the very map being walked.
  for (auto& kv : s.windows) {
    Window* o = kv.second.get();
    if (o->destroying || !o->owner) continue;
    if (std::find(subtree.begin(), subtree.end(), o->owner) != subtree.end()) owned.push_back(o->hwnd);
  }
  for (HWND o : owned) {
    // Checked again because destroying an earlier owned window may already have taken this one
    // with it.
    if (win(o) && !win(o)->destroying) WinDestroyWindow(o);
  }

  // Focus, owner and parent are read now, because destroySubtree frees the Window object.
  HWND focusBefore = s.focus;
  bool focusInside = focusBefore && std::find(subtree.begin(), subtree.end(), focusBefore) != subtree.end();
  HWND ownerAfter = w->owner;
  HWND parentAfter = w->parent;

  // The parent repaints the area the window covered, given in the parent's coordinates, only when
  // the window was showing.
  if (visibleChain(w)) invalidateInParent(w, makeRect(w->x, w->y, w->cx, w->cy));
  // The window hears of its end first, then its children, parents before children.
  for (HWND h : subtree) {
    if (win(h)) WinSendMsg(h, WM_DESTROY, MPVOID, MPVOID);
  }
  destroySubtree(hwnd);

  // Focus that was inside the subtree moves to the surviving owner, else to a real parent. It is
  // cleared first, so it never names a freed window even when no successor exists.
  if (focusInside) {
    HWND next = 0;
    if (ownerAfter && win(ownerAfter) && !win(ownerAfter)->destroying) {
      next = ownerAfter;
    } else if (parentAfter && parentAfter != HWND_DESKTOP && parentAfter != HWND_OBJECT &&
               win(parentAfter) && !win(parentAfter)->destroying) {
      next = parentAfter;
    }
    s.focus = 0;
    if (next) WinSetFocus(HWND_DESKTOP, next);
  }
  return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) {
  Window* w = win(hwnd);
  // A window in the middle of destruction already counts as gone.
  return w && !w->destroying ? TRUE : FALSE;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  Window* w = win(hwnd);
  // The desktop and object windows cannot be subclassed. Only this window's procedure changes, not
  // its class; the old procedure is returned so the new one can pass messages on.
  if (!w || !pfnwp || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) {
    setError(w ? PMERR_INVALID_PARAMETER : PMERR_INVALID_HWND);
    return nullptr;
  }
  PFNWP old = w->proc;
  w->proc = pfnwp;
  return old;
}

BOOL WinQueryClassInfo(HAB, PCSZ pszClassName, CLASSINFO* pClassInfo) {
  System& s = sys();
  auto it = pszClassName ? s.classes.find(pszClassName) : s.classes.end();
  if (it == s.classes.end() || !pClassInfo) {
    setError(PMERR_INVALID_CLASS);
    return FALSE;
  }
  pClassInfo->flClassStyle = it->second.style;
  pClassInfo->pfnWindowProc = it->second.proc;
  pClassInfo->cbWindowData = it->second.cbData;
  return TRUE;
}

LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch) {
  Window* w = win(hwnd);
  if (!w || !pch || cchMax <= 0) return 0;
  // The name is cut to cchMax - 1 characters and always terminated: "#1" with cchMax 2 gives "#"
  // and returns 1.
  LONG n = std::min<LONG>(static_cast<LONG>(w->className.size()), cchMax - 1);
  memcpy(pch, w->className.data(), static_cast<size_t>(n));
  pch[n] = 0;
  return n;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  Window* w = win(hwnd);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  Window* p = win(w->parent);
  // The index is into the parent's bottom-first list. With [A, B, C], QW_NEXT of B is A, QW_PREV
  // of B is C, and QW_NEXT of A is 0.
  auto sibling = [&](int delta) -> HWND {
    if (!p) return 0;
    auto& ch = p->children;
    auto it = std::find(ch.begin(), ch.end(), hwnd);
    if (it == ch.end()) return 0;
    long i = (it - ch.begin()) + delta;
    if (i < 0 || i >= static_cast<long>(ch.size())) return 0;
    return ch[static_cast<size_t>(i)];
  };
  switch (cmd) {
    case QW_NEXT: return sibling(-1);  // next lower in the z-order
    case QW_PREV: return sibling(+1);
    case QW_TOP: return w->children.empty() ? 0 : w->children.back();
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.front();
    case QW_OWNER: return w->owner;
    case QW_PARENT: return w->parent;
    // The owner is returned only when it is a sibling under the same parent.
    case QW_FRAMEOWNER: {
      Window* o = win(w->owner);
      return o && o->parent == w->parent ? o->hwnd : 0;
    }
    // QW_NEXTTOP and QW_PREVTOP fall here too.
    default: setError(PMERR_INVALID_PARAMETER); return 0;
  }
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  // Only direct children are searched, topmost first, so of duplicate ids the topmost wins; a null
  // parent means the desktop.
  Window* p = win(hwndParent ? hwndParent : HWND_DESKTOP);
  if (!p) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
    Window* c = win(*it);
    if (c && c->id == id && !c->destroying) return c->hwnd;
  }
  return 0;
}

HWND WinWindowFromPoint(HWND hwnd, const POINTL* pptl, BOOL fChildren) {
  Window* w = win(hwnd ? hwnd : HWND_DESKTOP);
  if (!w || !pptl) return 0;
  // The point is in hwnd's own coordinates; outside its rectangle the answer is 0. With fChildren
  // FALSE, only a direct child is returned.
  if (pptl->x < 0 || pptl->y < 0 || pptl->x >= w->cx || pptl->y >= w->cy) return 0;
  HWND c = childAt(w, pptl->x, pptl->y, fChildren != FALSE);
  return c ? c : w->hwnd;
}

BOOL WinIsChild(HWND hwnd, HWND hwndParent) {
  Window* w = win(hwnd);
  if (!w) return FALSE;
  // The walk starts at the parent, so unlike isDescendant a window is not its own child.
  for (Window* p = win(w->parent); p; p = win(p->parent)) {
    if (p->hwnd == hwndParent) return TRUE;
    if (p->hwnd == HWND_DESKTOP || p->hwnd == HWND_OBJECT) break;
  }
  return FALSE;
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
  Window* w = win(hwnd);
  if (hwndNewParent == NULLHANDLE) hwndNewParent = HWND_OBJECT;
  Window* np = win(hwndNewParent);
  // isDescendant refuses moving a window under itself or under one of its descendants, which would
  // make a cycle.
  if (!w || !np || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT || isDescendant(hwndNewParent, hwnd)) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (w->parent == hwndNewParent) return TRUE;
  bool wasShowing = visibleChain(w);
  if (wasShowing && fRedraw) invalidateInParent(w, makeRect(w->x, w->y, w->cx, w->cy));
  removeFromParent(w);
  // x and y are kept unchanged, so they now count from the new parent's corner; the window goes on
  // top of its new siblings.
  w->parent = hwndNewParent;
  insertInParent(w, HWND_TOP);
  refreshSpaces();
  if (visibleChain(w) && fRedraw) invalidateWindow(hwnd, Region(makeRect(0, 0, w->cx, w->cy)), true);
  return TRUE;
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  Window* w = win(hwnd);
  if (!w || (hwndNewOwner && !win(hwndNewOwner))) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  w->owner = hwndNewOwner;
  return TRUE;
}

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  Window* w = win(hwnd);
  if (!w || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (w->destroying) return FALSE;
  if (fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)) {
    // The frame decides its place and size itself; the rest of the request goes on.
    if (!frameMinMax(hwnd, fl)) return FALSE;
    // The frame has already set its own place and size, so the caller's x, y, cx and cy are
    // dropped. Flags such as SWP_ZORDER or SWP_ACTIVATE still go on; with none left, the answer is
    // whether the window survived.
    fl &= ~(SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE | SWP_MOVE | SWP_SIZE);
    if (!fl || !(w = win(hwnd))) return win(hwnd) ? TRUE : FALSE;
  }
  const bool redraw = !(fl & SWP_NOREDRAW);
  // The old rectangle and size are read before any change, for the repaint and for WM_SIZE's old
  // size.
  const RECTL oldRect = makeRect(w->x, w->y, w->cx, w->cy);
  const LONG ocx = w->cx, ocy = w->cy;
  const bool wasShowing = visibleChain(w);
  bool geometry = false, order = false;

  if (fl & SWP_SIZE) {
    cx = std::max<LONG>(cx, 0);
    cy = std::max<LONG>(cy, 0);
    if (cx != w->cx || cy != w->cy) {
      w->cx = cx;
      w->cy = cy;
      geometry = true;
    }
  }
  bool moved = false;
  if ((fl & SWP_MOVE) && (x != w->x || y != w->y)) {
    w->x = x;
    w->y = y;
    geometry = moved = true;
  }
  // Placing a window behind itself is skipped. Comparing the lists before and after means a
  // restack that changes nothing, such as HWND_TOP for the top window, causes no repaint.
  if ((fl & SWP_ZORDER) && hwndInsertBehind != hwnd) {
    Window* p = win(w->parent);
    if (p) {
      std::vector<HWND> before = p->children;
      removeFromParent(w);
      insertInParent(w, hwndInsertBehind);
      order = before != p->children;
    }
  }
  // Both flags are tested against the old state: with SWP_SHOW and SWP_HIDE together, a hidden
  // window is shown and a visible one hidden.
  bool show = (fl & SWP_SHOW) && !(w->style & WS_VISIBLE);
  bool hide = (fl & SWP_HIDE) && (w->style & WS_VISIBLE);
  if (show) w->style |= WS_VISIBLE;
  if (hide) w->style &= ~WS_VISIBLE;

  if (geometry || order || show || hide) refreshSpaces();
  const bool nowShowing = visibleChain(w);
  if (redraw && (geometry || order || show || hide)) {
    // The old place shows what was under the window; the new place shows the window.
    if (wasShowing) invalidateInParent(w, oldRect);
    if (nowShowing) invalidateInParent(w, makeRect(w->x, w->y, w->cx, w->cy));
  }
  // Messages go out only after the state and the repaint requests are settled; each later step
  // looks the window up again because a handler may destroy it.
  if (show || hide) WinSendMsg(hwnd, WM_SHOW, MPFROMLONG(show ? TRUE : FALSE), MPVOID);
  if ((w = win(hwnd)) && (fl & SWP_SIZE) && (ocx != w->cx || ocy != w->cy)) sendSize(hwnd, ocx, ocy, w->cx, w->cy);
  // WM_MOVE goes only to classes with CS_MOVENOTIFY.
  if ((w = win(hwnd)) && moved && (w->classStyle & CS_MOVENOTIFY)) WinSendMsg(hwnd, WM_MOVE, MPVOID, MPVOID);
  if ((w = win(hwnd)) && (fl & SWP_ACTIVATE)) WinSetActiveWindow(HWND_DESKTOP, hwnd);
  return win(hwnd) ? TRUE : FALSE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  Window* w = win(hwnd);
  if (!w || !pswp) {
    setError(w ? PMERR_INVALID_PARAMETER : PMERR_INVALID_HWND);
    return FALSE;
  }
  memset(pswp, 0, sizeof(*pswp));
  // The flag reports the window's own WS_VISIBLE, not whether its ancestors are visible.
  pswp->fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  pswp->x = w->x;
  pswp->y = w->y;
  pswp->cx = w->cx;
  pswp->cy = w->cy;
  pswp->hwnd = hwnd;
  // The window just above this one in the z-order, or HWND_TOP when nothing is above it.
  pswp->hwndInsertBehind = WinQueryWindow(hwnd, QW_PREV);
  if (!pswp->hwndInsertBehind) pswp->hwndInsertBehind = HWND_TOP;
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  Window* w = win(hwnd ? hwnd : HWND_DESKTOP);
  if (!w || !prclDest) {
    setError(w ? PMERR_INVALID_PARAMETER : PMERR_INVALID_HWND);
    return FALSE;
  }
  *prclDest = makeRect(0, 0, w->cx, w->cy);
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  Window* w = win(hwnd);
  if (!w || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  // Only the show or hide flag is passed, so the zero coordinates are never used.
  return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL WinIsWindowVisible(HWND hwnd) {
  Window* w = win(hwnd);
  return w && visibleChain(w) ? TRUE : FALSE;
}

BOOL WinIsWindowShowing(HWND hwnd) {
  Window* w = win(hwnd);
  // Depends on visibleRegion, so a visible window that is entirely covered counts as not showing.
  return w && !visibleRegion(w).empty() ? TRUE : FALSE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  Window* w = win(hwnd);
  if (!w || hwnd == HWND_DESKTOP) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  bool enabled = !(w->style & WS_DISABLED);
  // No change means no WM_ENABLE. Only this window's flag changes; its children keep theirs.
  if (enabled == (fEnable != FALSE)) return TRUE;
  if (fEnable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
  }
  WinSendMsg(hwnd, WM_ENABLE, MPFROMLONG(fEnable ? TRUE : FALSE), MPVOID);
  return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  Window* w = win(hwnd);
  // Reads the window's own flag, not the state of its ancestors as enabledChain does.
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
  Window* from = win(hwndFrom ? hwndFrom : HWND_DESKTOP);
  Window* to = win(hwndTo ? hwndTo : HWND_DESKTOP);
  if (!from || !to || cwpt < 0 || (cwpt > 0 && !prgptl)) {
    setError(!from || !to ? PMERR_INVALID_HWND : PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  POINTL a = deskOrigin(from), b = deskOrigin(to);
  // Points move by the difference of the two desktop origins: from a child at (110, 70) to the
  // desktop, (5, 5) becomes (115, 75). cwpt 0 needs no array.
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (LONG i = 0; i < cwpt; ++i) {
    prgptl[i].x += dx;
    prgptl[i].y += dy;
  }
  return TRUE;
}

// Window text travels through messages so that a class may keep it itself.
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  // Null text is sent as an empty string; the result is whatever the window procedure answers.
  if (!win(hwnd)) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  WNDPARAMS wp;
  memset(&wp, 0, sizeof(wp));
  wp.fsStatus = WPM_TEXT;
  wp.pszText = const_cast<PSZ>(pszText ? pszText : "");
  wp.cchText = static_cast<ULONG>(strlen(wp.pszText));
  return WinSendMsg(hwnd, WM_SETWINDOWPARAMS, MPFROMP(&wp), MPVOID) ? TRUE : FALSE;
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  if (!win(hwnd)) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  WNDPARAMS wp;
  memset(&wp, 0, sizeof(wp));
  wp.fsStatus = WPM_CCHTEXT;
  // 0 also when the procedure does not answer the query.
  if (!WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), MPVOID)) return 0;
  return static_cast<LONG>(wp.cchText);
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  if (!win(hwnd)) {
    setError(PMERR_INVALID_HWND);
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
    return 0;
  }
  if (!pchBuffer || cchBufferMax <= 0) return 0;
  WNDPARAMS wp;
  memset(&wp, 0, sizeof(wp));
  wp.fsStatus = WPM_TEXT;
  wp.cchText = static_cast<ULONG>(cchBufferMax);
  wp.pszText = pchBuffer;
  // Cleared first so a refused query leaves an empty string; the last byte is terminated
  // afterwards in case the procedure filled the whole buffer.
  pchBuffer[0] = 0;
  if (!WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), MPVOID)) return 0;
  pchBuffer[cchBufferMax - 1] = 0;
  return static_cast<LONG>(strlen(pchBuffer));
}

// Window words: byte offsets into the class's words, or the negative system indexes.
static bool wordSlot(Window* w, LONG index, size_t size) {
  // Negative indexes fail here; callers handle the system indexes before calling. With 8 bytes of
  // words, a ULONG at 4 fits but one at 5 does not.
  return index >= 0 && static_cast<size_t>(index) + size <= w->words.size();
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  Window* w = win(hwnd);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  if (index == QWL_STYLE) return w->style;
  if (!wordSlot(w, index, sizeof(ULONG))) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  ULONG v;
  memcpy(&v, &w->words[static_cast<size_t>(index)], sizeof(v));
  return v;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  Window* w = win(hwnd);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (index == QWL_STYLE) {
    // Visibility changes go through WinShowWindow so that the screen follows.
    ULONG vis = ul & WS_VISIBLE;
    // The visible bit keeps its current value here; a requested change then goes through
    // WinShowWindow, which sets the bit itself.
    w->style = (ul & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
    if ((w->style & WS_VISIBLE) != vis) WinShowWindow(hwnd, vis ? TRUE : FALSE);
    refreshSpaces();
    return TRUE;
  }
  if (!wordSlot(w, index, sizeof(ULONG))) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  memcpy(&w->words[static_cast<size_t>(index)], &ul, sizeof(ul));
  return TRUE;
}

BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
  Window* w = win(hwnd);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  // The read and the write go through the ULONG calls, so QWL_STYLE keeps its visibility handling:
  // old 0x0F, mask 0x03, data 0x01 gives 0x0D.
  ULONG old = WinQueryWindowULong(hwnd, index);
  return WinSetWindowULong(hwnd, index, (old & ~flMask) | (flData & flMask));
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  Window* w = win(hwnd);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  // The id is cut to its low 16 bits.
  if (index == QWS_ID) return static_cast<USHORT>(w->id);
  if (!wordSlot(w, index, sizeof(USHORT))) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  USHORT v;
  memcpy(&v, &w->words[static_cast<size_t>(index)], sizeof(v));
  return v;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  Window* w = win(hwnd);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (index == QWS_ID) {
    w->id = us;
    return TRUE;
  }
  if (!wordSlot(w, index, sizeof(USHORT))) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  memcpy(&w->words[static_cast<size_t>(index)], &us, sizeof(us));
  return TRUE;
}

void* WinQueryWindowPtr(HWND hwnd, LONG index) {
  Window* w = win(hwnd);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return nullptr;
  }
  // This index gives the window's current procedure, not the class's.
  if (index == QWP_PFNWP) return reinterpret_cast<void*>(w->proc);
  if (!wordSlot(w, index, sizeof(void*))) {
    setError(PMERR_INVALID_PARAMETER);
    return nullptr;
  }
  void* p;
  memcpy(&p, &w->words[static_cast<size_t>(index)], sizeof(p));
  return p;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, void* p) {
  Window* w = win(hwnd);
  if (!w) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (index == QWP_PFNWP) {
    // A null procedure is refused without setting an error.
    if (!p) return FALSE;
    w->proc = reinterpret_cast<PFNWP>(p);
    return TRUE;
  }
  if (!wordSlot(w, index, sizeof(void*))) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  memcpy(&w->words[static_cast<size_t>(index)], &p, sizeof(p));
  return TRUE;
}
