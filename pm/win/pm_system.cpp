// Start and end of the window system, its clock, errors, system values and regions.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>

#include "impl/pm_backend.h"
#include "pm_surface.h"

namespace pmwin {

System& sys() {
  // Allocated once and never deleted, so the state can still be reached while static objects are
  // being destroyed.
  static System* s = new System();  // lives until the process ends; WinTerminate empties it
  return *s;
}

Window* win(HWND hwnd) {
  auto& windows = sys().windows;
  auto it = windows.find(hwnd);
  // Unknown or destroyed handles give null; callers must check.
  return it == windows.end() ? nullptr : it->second.get();
}

void setError(ULONG err) { sys().lastError = err; }

uint64_t now() {
  System& s = sys();
  // Under a virtual clock time moves only when DosSleep adds to virtualNow. Otherwise it is
  // milliseconds since WinInitialize set realStart.
  if (s.virtualClock) return s.virtualNow;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - s.realStart)
                                   .count());
}

// ---------------------------------------------------------------------------------------
// Region

Region::Region() : r_(cairo_region_create()) {}

// RECTL right and top are exclusive, so {10, 20, 30, 25} becomes x 10, y 20, width 20, height 5. A
// reversed or flat rectangle gets zero size, and callers treat it as nothing.
static cairo_rectangle_int_t toCairo(const RECTL& rc) {
  cairo_rectangle_int_t c;
  c.x = rc.xLeft;
  c.y = rc.yBottom;
  c.width = rc.xRight > rc.xLeft ? rc.xRight - rc.xLeft : 0;
  c.height = rc.yTop > rc.yBottom ? rc.yTop - rc.yBottom : 0;
  return c;
}

Region::Region(const RECTL& rc) {
  cairo_rectangle_int_t c = toCairo(rc);
  r_ = (c.width > 0 && c.height > 0) ? cairo_region_create_rectangle(&c) : cairo_region_create();
}

Region::Region(const Region& other) : r_(cairo_region_copy(other.r_)) {}
// The moved-from object gets a fresh empty region, so its destructor and later use stay valid.
Region::Region(Region&& other) noexcept : r_(other.r_) { other.r_ = cairo_region_create(); }
// Taking the argument by value makes this copy-assignment and move-assignment alike; the old
// region is destroyed with the argument.
Region& Region::operator=(Region other) noexcept {
  std::swap(r_, other.r_);
  return *this;
}
Region::~Region() { cairo_region_destroy(r_); }

bool Region::empty() const { return cairo_region_is_empty(r_); }
void Region::clear() {
  cairo_region_destroy(r_);
  r_ = cairo_region_create();
}
void Region::unite(const Region& other) { cairo_region_union(r_, other.r_); }
void Region::unite(const RECTL& rc) {
  cairo_rectangle_int_t c = toCairo(rc);
  if (c.width > 0 && c.height > 0) cairo_region_union_rectangle(r_, &c);
}
void Region::subtract(const Region& other) { cairo_region_subtract(r_, other.r_); }
void Region::subtract(const RECTL& rc) {
  cairo_rectangle_int_t c = toCairo(rc);
  if (c.width > 0 && c.height > 0) cairo_region_subtract_rectangle(r_, &c);
}
void Region::intersect(const Region& other) { cairo_region_intersect(r_, other.r_); }
void Region::intersect(const RECTL& rc) {
  cairo_rectangle_int_t c = toCairo(rc);
  if (c.width > 0 && c.height > 0) {
    cairo_region_intersect_rectangle(r_, &c);
  } else {
    // Intersecting with an empty rectangle leaves nothing, which cairo's call would not be given.
    clear();
  }
}
void Region::translate(LONG dx, LONG dy) { cairo_region_translate(r_, dx, dy); }
bool Region::contains(LONG x, LONG y) const { return cairo_region_contains_point(r_, x, y); }
RECTL Region::bounds() const {
  // An empty region reports the zero rectangle rather than cairo's extents.
  if (empty()) return RECTL{0, 0, 0, 0};
  cairo_rectangle_int_t c;
  cairo_region_get_extents(r_, &c);
  return RECTL{c.x, c.y, c.x + c.width, c.y + c.height};
}
std::vector<RECTL> Region::rects() const {
  std::vector<RECTL> out;
  int n = cairo_region_num_rectangles(r_);
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(r_, i, &c);
    out.push_back(RECTL{c.x, c.y, c.x + c.width, c.y + c.height});
  }
  return out;
}
bool Region::equals(const Region& other) const { return cairo_region_equal(r_, other.r_); }

// ---------------------------------------------------------------------------------------
// Desktop surface

// A larger surface is made only when the desktop outgrows the present one; spaces that hold
// the old surface then draw where nobody looks until they are made again.
static bool makeDesktopSurface(LONG cx, LONG cy) {
  System& s = sys();
  // The surface only grows. Each side becomes the larger of the wanted and the present size, so
  // asking for something smaller returns at once.
  if (s.desktop && cx <= s.surfW && cy <= s.surfH) return true;
  LONG w = std::max(cx, s.surfW), h = std::max(cy, s.surfH);
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surf);
    return false;
  }
  // The windows' spaces draw into the desktop: they move to the new surface with it.
  if (s.desktop) {
    cairo_t* cr = cairo_create(surf);
    // Desktop y 0 is the surface's bottom row, so the old picture is pasted h - surfH rows down to
    // keep its bottom rows in place. Growing from 600 to 1080 rows pastes at row 480.
    cairo_set_source_surface(cr, s.desktop, 0, h - s.surfH);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  for (auto& kv : s.spaces) pmRetargetSurfacePS(kv.first, surf);
  if (s.desktop) cairo_surface_destroy(s.desktop);
  s.desktop = surf;
  s.surfW = w;
  s.surfH = h;
  return true;
}

void desktopResized(LONG cx, LONG cy) {
  System& s = sys();
  Window* d = win(HWND_DESKTOP);
  // Sizes that are not positive, or that match the present size, change nothing; the desktop keeps
  // its old size if the surface cannot grow.
  if (!d || cx <= 0 || cy <= 0 || (cx == d->cx && cy == d->cy)) return;
  if (!makeDesktopSurface(cx, cy)) return;
  LONG oldcx = d->cx, oldcy = d->cy;
  d->cx = cx;
  d->cy = cy;
  // The sequence below is ordered: size first, then space refresh, full invalidation and damage,
  // then WM_SIZE with the old and new sizes, and last the frames' own adjustment.
  refreshSpaces();
  invalidateWindow(HWND_DESKTOP, Region(makeRect(0, 0, cx, cy)), true);
  s.damage.unite(makeRect(0, 0, cx, cy));
  WinSendMsg(HWND_DESKTOP, WM_SIZE, MPFROM2SHORT(oldcx, oldcy), MPFROM2SHORT(cx, cy));
  framesFollowParent(HWND_DESKTOP, oldcx, oldcy);
}

// Sends WM_CLOSE to every visible, enabled, unowned frame directly under the desktop. The program
// is told to quit only when no such visible frame exists; visible frames that are all disabled
// receive nothing.
void displayCloseRequested() {
  Window* d = win(HWND_DESKTOP);
  bool frames = false;
  // Iterates over a copy of the child list.
  for (HWND h : d ? std::vector<HWND>(d->children) : std::vector<HWND>()) {
    Window* w = win(h);
    if (!w || w->className != WC_FRAME || w->owner || !visibleChain(w)) continue;
    frames = true;
    if (enabledChain(w)) WinPostMsg(h, WM_CLOSE, MPVOID, MPVOID);
  }
  if (!frames) WinPostMsg(0, WM_QUIT, MPVOID, MPVOID);
}

// Resets the per-session state. It leaves the backend, the desktop surface, the started flag, the
// configuration and the title alone; WinTerminate deals with those.
static void clearState() {
  System& s = sys();
  destroyAccelTables();
  s.classes.clear();
  s.windows.clear();
  {
    // The posted-message queue is guarded by postMutex, unlike the rest of this state.
    std::lock_guard<std::mutex> lock(s.postMutex);
    s.posted.clear();
  }
  s.input.clear();
  s.timers.clear();
  s.capture = s.focus = s.active = s.keyGrab = 0;
  s.pointer = POINTL{0, 0};
  s.kcState = 0;
  s.keysDown.clear();
  for (auto& c : s.click) c = ClickState();
  s.lastPress = LastPress();
  s.spaces.clear();
  s.damage.clear();
  s.dirty = false;
  s.virtualNow = 0;
  s.msgTime = 0;
  s.lastError = 0;
  s.sysValues.clear();
  s.apps.clear();
  scriptReset();
}

}  // namespace pmwin

using namespace pmwin;

BOOL pmConfigureDisplay(const PMDISPLAYCONFIG* config) {
  System& s = sys();
  // Configuration is accepted only before WinInitialize and with a known display kind.
  if (!config || s.started || config->cx < 0 || config->cy < 0 || config->kind > PMDISPLAY_SDL) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  s.config = *config;
  s.title = config->title ? config->title : "PM";
  // The title text lives on in s.title, so the caller's string is not kept.
  s.config.title = nullptr;
  return TRUE;
}

PMDISPLAY pmQueryDisplay() { return sys().started ? sys().running : PMDISPLAY_AUTO; }

static bool displayReachable() {
  // Any non-empty one of these makes trying SDL worthwhile in automatic mode.
  const char* x = getenv("DISPLAY");
  const char* w = getenv("WAYLAND_DISPLAY");
  const char* drv = getenv("SDL_VIDEODRIVER");
  return (x && *x) || (w && *w) || (drv && *drv);
}

HAB WinInitialize(ULONG) {
  System& s = sys();
  // A second call while started returns the same handle without doing anything.
  if (s.started) return 1;
  clearState();
  s.mainThread = std::this_thread::get_id();
  s.realStart = std::chrono::steady_clock::now();
  if (s.title.empty()) s.title = "PM";
  LONG cx = s.config.cx > 0 ? s.config.cx : 800;
  LONG cy = s.config.cy > 0 ? s.config.cy : 600;

  std::unique_ptr<Backend> backend;
  PMDISPLAY kind = s.config.kind;
  // Forced SDL that fails to open is an error. In automatic mode a failure falls back to the
  // headless backend, whose open result is not checked.
  if (kind == PMDISPLAY_SDL || (kind == PMDISPLAY_AUTO && displayReachable())) {
    backend = makeSdlBackend();
    if (backend && !backend->open(cx, cy, s.title.c_str())) backend.reset();
    if (!backend && kind == PMDISPLAY_SDL) {
      setError(PMERR_NOT_IN_A_PM_SESSION);
      return 0;
    }
    if (backend) s.running = PMDISPLAY_SDL;
  }
  if (!backend) {
    backend = makeHeadlessBackend();
    backend->open(cx, cy, s.title.c_str());
    s.running = PMDISPLAY_HEADLESS;
  }
  LONG capW = cx, capH = cy;
  backend->capacity(capW, capH);
  if (!makeDesktopSurface(std::max(cx, capW), std::max(cy, capH))) {
    setError(PMERR_NOT_IN_A_PM_SESSION);
    return 0;
  }
  s.backend = std::move(backend);
  s.virtualClock = s.backend->virtualClock();
  s.started = true;
  // Only from here on does the system count as started, after the surface and backend exist.
  registerSystemClasses();

  // The desktop and the object window are windows of their own without a parent.
  for (HWND h : {HWND_DESKTOP, HWND_OBJECT}) {
    auto w = std::make_unique<Window>();
    w->hwnd = h;
    w->className = "#desktop";
    w->proc = desktopProc;
    w->style = h == HWND_DESKTOP ? (WS_VISIBLE | WS_CLIPCHILDREN) : 0;
    w->cx = h == HWND_DESKTOP ? cx : 0;
    w->cy = h == HWND_DESKTOP ? cy : 0;
    // Each of the two windows holds one pointer-sized slot of window words.
    w->words.resize(sizeof(void*));
    s.windows[h] = std::move(w);
  }
  createSysPointers();
  s.pointer = POINTL{cx / 2, cy / 2};
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  invalidateWindow(HWND_DESKTOP, Region(makeRect(0, 0, cx, cy)), true);
  return 1;
}

// Windows, spaces and pointers go before the backend, which frees their cursors in its destructor.
// The surface goes last, after clearState.
BOOL WinTerminate(HAB) {
  System& s = sys();
  if (!s.started) return FALSE;
  destroyAllWindows();
  destroyAllSpaces();
  destroyPointers();
  s.backend.reset();
  clearState();
  if (s.desktop) {
    cairo_surface_destroy(s.desktop);
    s.desktop = nullptr;
    s.surfW = s.surfH = 0;
  }
  s.started = false;
  s.queueCreated = false;
  s.running = PMDISPLAY_AUTO;
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
  System& s = sys();
  // Only the handle 1 that WinInitialize returns is accepted.
  if (!s.started || hab != 1) {
    setError(PMERR_NOT_IN_A_PM_SESSION);
    return 0;
  }
  s.queueCreated = true;
  return 1;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  System& s = sys();
  if (!s.started || hmq != 1) return FALSE;
  s.queueCreated = false;
  return TRUE;
}

ULONG WinGetLastError(HAB) {
  // Reading the error also clears it, so a second call returns 0.
  ULONG e = sys().lastError;
  sys().lastError = 0;
  return e;
}

cairo_surface_t* pmQueryDesktopSurface() { return sys().started ? sys().desktop : nullptr; }

BOOL pmResizeDesktop(LONG cx, LONG cy) {
  // Each side must be 1 to 16384. An unchanged size still returns TRUE.
  if (!sys().started || cx <= 0 || cy <= 0 || cx > 16384 || cy > 16384) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  desktopResized(cx, cy);
  return TRUE;
}

BOOL pmWriteSnapshot(PCSZ path, const RECTL* area) {
  System& s = sys();
  if (!s.started || !path || !*path) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  cairo_surface_flush(s.desktop);
  Window* d = win(HWND_DESKTOP);
  LONG dw = d->cx, dh = d->cy;
  // The area is in desktop coordinates and must lie wholly inside the desktop; no area means the
  // whole desktop.
  RECTL rc = area ? *area : RECTL{0, 0, dw, dh};
  if (rc.xLeft < 0 || rc.yBottom < 0 || rc.xRight > dw || rc.yTop > dh || rc.xRight <= rc.xLeft ||
      rc.yTop <= rc.yBottom) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  LONG w = rc.xRight - rc.xLeft, h = rc.yTop - rc.yBottom;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(out);
  // Desktop y is up, surface rows run down: the area's top edge is row surfH - yTop.
  cairo_set_source_surface(cr, s.desktop, -rc.xLeft, -(s.surfH - rc.yTop));
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_status_t st = cairo_surface_write_to_png(out, path);
  cairo_surface_destroy(out);
  // A failed PNG write is reported with the same error as bad arguments.
  if (st != CAIRO_STATUS_SUCCESS) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

ULONG pmQueryClock() { return static_cast<ULONG>(now()); }

static LONG defaultSysValue(LONG i) {
  System& s = sys();
  Window* d = win(HWND_DESKTOP);
  // The double-click and motion values can be overridden through WinSetSysValue. The screen size
  // always follows the desktop window; unknown indexes give 0.
  switch (i) {
    case SV_DBLCLKTIME: return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK: return 4;
    case SV_CXMOTIONSTART:
    case SV_CYMOTIONSTART: return 3;
    case SV_CXSCREEN: return d ? d->cx : 0;
    case SV_CYSCREEN: return d ? d->cy : 0;
    case SV_CYTITLEBAR: return 19;
    case SV_CXBORDER: return 1;
    case SV_CYMENU: return 20;
    case SV_CYSTATUSLINE: return 20;
    default: (void)s; return 0;
  }
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
  System& s = sys();
  auto it = s.sysValues.find(iSysValue);
  if (it != s.sysValues.end()) return it->second;
  return defaultSysValue(iSysValue);
}

BOOL WinSetSysValue(HWND, LONG iSysValue, LONG lValue) {
  // Only these five values can be set, and only to values of 0 or more; anything else is refused
  // with PMERR_INVALID_PARAMETER.
  switch (iSysValue) {
    case SV_DBLCLKTIME:
    case SV_CXDBLCLK:
    case SV_CYDBLCLK:
    case SV_CXMOTIONSTART:
    case SV_CYMOTIONSTART:
      if (lValue < 0) break;
      sys().sysValues[iSysValue] = lValue;
      return TRUE;
    default: break;
  }
  setError(PMERR_INVALID_PARAMETER);
  return FALSE;
}

APIRET DosSleep(ULONG msec) {
  System& s = sys();
  // Under a virtual clock sleeping only advances time and returns at once.
  if (s.started && s.virtualClock) {
    s.virtualNow += msec;
    return 0;
  }
  struct timespec ts;
  ts.tv_sec = msec / 1000;
  ts.tv_nsec = static_cast<long>(msec % 1000) * 1000000L;
  // After an interrupted sleep nanosleep leaves the time still to go in ts, so the loop sleeps
  // only that rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
  return 0;
}
