// The one small interface every display backend implements.
#pragma once

#include "pm_winimpl.h"

namespace pmwin {

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens the display at the given size; false when it cannot run here.
  virtual bool open(LONG cx, LONG cy, const char* title) = 0;
  // Moves whatever the display has for us (input, resizes, close) into the system; no waiting.
  virtual void poll() = 0;
  // Waits up to timeoutMs (negative: no limit) for the display or for wake().
  virtual void wait(long timeoutMs) = 0;
  // May be called from any thread: ends a wait().
  virtual void wake() = 0;
  // Shows the part `area` (desktop coordinates) of the desktop surface.
  virtual void present(cairo_surface_t* desktop, const Region& area) = 0;
  // The pointer shape to show; null hides nothing and shows the display's default.
  virtual void setCursor(HPOINTER hptr, const PointerPic* pic) = 0;
  // The pointer shape is destroyed: any copy the display made of it can go.
  virtual void forgetCursor(HPOINTER hptr) { (void)hptr; }
  // Moves the real pointer (desktop coordinates).
  virtual void warpPointer(LONG x, LONG y) = 0;
  // May enlarge the desktop surface's size so that resizing the real window later keeps it.
  virtual void capacity(LONG& cx, LONG& cy) const { (void)cx; (void)cy; }
  // True when the clock is ours to advance (no real time passes while waiting).
  virtual bool virtualClock() const = 0;
};

std::unique_ptr<Backend> makeHeadlessBackend();
// Null when SDL2 cannot open a window here.
std::unique_ptr<Backend> makeSdlBackend();

// Called by backends
void desktopResized(LONG cx, LONG cy);
// The display's window is to close (its close button): each frame on the
// desktop that no window owns is asked as its own close button asks it (WM_CLOSE), so that a
// program may ask about unsaved work first; frames disabled under a modal dialog are left
// alone. With no such frame at all, the program is asked to quit (WM_QUIT).
void displayCloseRequested();

}  // namespace pmwin
