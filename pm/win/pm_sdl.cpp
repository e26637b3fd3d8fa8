// The SDL2 display: one resizable window showing the desktop surface, its mouse and
// keyboard as raw input, and our pointer pictures as the real cursor. Where the video
// driver has no cursors (SDL's dummy and offscreen drivers) the pointer shape is kept but
// not shown.
#include <SDL.h>

#include <algorithm>
#include <map>

#include "impl/pm_backend.h"

namespace pmwin {

namespace {

// Maps SDL keycodes to the program's virtual keys; left and right Shift or Ctrl fold into one key,
// while left Alt and right Alt stay apart. F1 to F12 map by offset from F1, so SDLK_F5 gives VK_F1
// + 4. Any other key returns 0, meaning it has no virtual key.
USHORT virtualKeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PAGEUP;
    case SDLK_PAGEDOWN: return VK_PAGEDOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_RETURN: return VK_NEWLINE;
    case SDLK_KP_ENTER: return VK_ENTER;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACKSPACE;
    case SDLK_ESCAPE: return VK_ESC;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CTRL;
    case SDLK_LALT: return VK_ALT;
    case SDLK_RALT: return VK_ALTGRAF;
    case SDLK_CAPSLOCK: return VK_CAPSLOCK;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCRLLOCK;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: return VK_PRINTSCRN;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<USHORT>(VK_F1 + (k - SDLK_F1));
  return 0;
}

// Characters that keys with a virtual key also type (the space arrives as text input).
ULONG charOfVirtual(USHORT vk) {
  switch (vk) {
    case VK_TAB: return '\t';
    case VK_NEWLINE:
    case VK_ENTER: return '\r';
    case VK_BACKSPACE: return 8;
    case VK_ESC: return 27;
    default: return 0;
  }
}

class SdlBackend : public Backend {
 public:
  // Cursors are freed before the window is destroyed. The subsystems are quit only if open got as
  // far as starting them.
  ~SdlBackend() override {
    for (auto& kv : cursors_) {
      if (kv.second) SDL_FreeCursor(kv.second);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  bool open(LONG cx, LONG cy, const char* title) override {
    // The window's close button is a request to the program's frames (below), not the end.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // If this or the window creation fails, open returns false and the destructor undoes whatever
    // did succeed.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    started_ = true;
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, cx, cy,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window_) return false;
    // A private event type whose only job is to end a blocking wait (see wake).
    wakeEvent_ = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string d = driver ? driver : "";
    // With no video driver name the comparison runs on an empty string, so real cursors stay on.
    cursorsWork_ = d != "dummy" && d != "offscreen";
    return true;
  }

  // Raises cx and cy to the first display's size, never lowering them. WinInitialize makes the
  // desktop surface at least this big, so growing the window up to the screen needs no new
  // surface.
  void capacity(LONG& cx, LONG& cy) const override {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(0, &r) == 0) {
      cx = std::max<LONG>(cx, r.w);
      cy = std::max<LONG>(cy, r.h);
    }
  }

  void poll() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }

  void wait(long timeoutMs) override {
    SDL_Event e;
    // A negative timeout means no limit, but the wait still returns every 100 ms so the caller can
    // loop. At most one event is handled here; poll drains the rest.
    int got = timeoutMs < 0 ? SDL_WaitEventTimeout(&e, 100) : SDL_WaitEventTimeout(&e, static_cast<int>(timeoutMs));
    if (got) handle(e);
  }

  void wake() override {
    SDL_Event e;
    SDL_zero(e);
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  // Wraps the cairo pixels without copying and copies each rectangle of area to the window. The
  // desktop is anchored to the bottom of the surface, so a desktop rectangle's top edge yTop is
  // window row wh - yTop and surface row sh - yTop. For example, with wh 600 and sh 1080, yBottom
  // 100 and yTop 200 go to window row 400 and come from surface row 880, 100 rows high.
  void present(cairo_surface_t* desktop, const Region& area) override {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    int sw = cairo_image_surface_get_width(desktop);
    int sh = cairo_image_surface_get_height(desktop);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(desktop), sw, sh, 32,
                                                          cairo_image_surface_get_stride(desktop),
                                                          SDL_PIXELFORMAT_RGB888);
    if (!src) return;
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    // The window shows the desktop's lower-left part: window row 0 is desktop y = height - 1.
    int wh = target->h;
    std::vector<SDL_Rect> dst;
    for (const RECTL& rc : area.rects()) {
      SDL_Rect d{rc.xLeft, wh - rc.yTop, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom};
      // A rectangle reaching above the window's top is cut at row 0, keeping only its visible
      // rows.
      if (d.y < 0) {
        d.h += d.y;
        d.y = 0;
      }
      if (d.w <= 0 || d.h <= 0) continue;
      SDL_Rect s{d.x, sh - (wh - d.y), d.w, d.h};
      SDL_BlitSurface(src, &s, target, &d);
      dst.push_back(d);
    }
    SDL_FreeSurface(src);
    // Only the rectangles actually copied are pushed to the screen.
    if (!dst.empty()) SDL_UpdateWindowSurfaceRects(window_, dst.data(), static_cast<int>(dst.size()));
  }

  // A null picture hides the pointer. Otherwise an SDL cursor is made once per handle and cached,
  // and a failed creation is cached as null, so it is not retried until forgetCursor drops it.
  void setCursor(HPOINTER hptr, const PointerPic* pic) override {
    if (!pic) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    if (!cursorsWork_) return;
    auto it = cursors_.find(hptr);
    if (it == cursors_.end()) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pic->argb.data()), pic->cx, pic->cy,
                                                          32, pic->cx * 4, SDL_PIXELFORMAT_ARGB8888);
      SDL_Cursor* c = nullptr;
      if (s) {
        // The hot spot's y counts from the picture's bottom row; SDL counts from the top. With cy
        // 32, a yHot of 31 becomes row 0.
        c = SDL_CreateColorCursor(s, pic->xHot, pic->cy - 1 - pic->yHot);
        SDL_FreeSurface(s);
      }
      it = cursors_.emplace(hptr, c).first;
    }
    if (it->second) SDL_SetCursor(it->second);
  }

  void forgetCursor(HPOINTER hptr) override {
    auto it = cursors_.find(hptr);
    if (it == cursors_.end()) return;
    if (it->second) SDL_FreeCursor(it->second);
    cursors_.erase(it);
  }

  // Desktop y is flipped to a window row. The target is remembered so that the motion event this
  // warp produces is not reported as a move of the user's own.
  void warpPointer(LONG x, LONG y) override {
    int wh = 0, ww = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    warpX_ = x;
    warpY_ = wh - 1 - y;
    warped_ = true;
    SDL_WarpMouseInWindow(window_, warpX_, warpY_);
  }

  bool virtualClock() const override { return false; }

 private:
  void inject(PMINPUT in) { queueInput(in); }

  // Window row to desktop y: with a window 600 high, row 0 is desktop y 599.
  LONG deskY(int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return wh - 1 - y;
  }

  // Repeated events at the same spot produce one move. After the pointer leaves the window, lastX_
  // is -1, so the first position back is always reported.
  void moveTo(int x, int y) {
    if (lastX_ == x && lastY_ == y) return;
    lastX_ = x;
    lastY_ = y;
    inject(PMINPUT{PMIN_MOVE, x, deskY(y), 0, 0, 0, 0});
  }

  static ULONG buttonOf(Uint8 b) {
    switch (b) {
      case SDL_BUTTON_LEFT: return 1;
      case SDL_BUTTON_RIGHT: return 2;
      case SDL_BUTTON_MIDDLE: return 3;
      default: return 0;
    }
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        // A signal to end (SIGTERM, SIGINT): the program ends.
        WinPostMsg(0, WM_QUIT, MPVOID, MPVOID);
        break;
      case SDL_MOUSEMOTION:
        // The move our own warp caused has been reported already.
        if (warped_ && e.motion.x == warpX_ && e.motion.y == warpY_) {
          warped_ = false;
          lastX_ = e.motion.x;
          lastY_ = e.motion.y;
          break;
        }
        moveTo(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Buttons other than left, right and middle are dropped. A move to the click position goes
        // first, so the press is seen where it happened.
        ULONG b = buttonOf(e.button.button);
        if (!b) break;
        moveTo(e.button.x, e.button.y);
        PMINPUT in{e.type == SDL_MOUSEBUTTONDOWN ? PMIN_BUTTONDOWN : PMIN_BUTTONUP, e.button.x, deskY(e.button.y), b,
                   0, 0, 0};
        inject(in);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int dy = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        if (!dy) break;
        // Wheel input carries no position of its own, only PMIN_ATPOINTER; each notch is worth
        // WHEEL_DELTA.
        PMINPUT in{PMIN_WHEEL, PMIN_ATPOINTER, 0, 0, 0, 0, 0};
        in.delta = dy * WHEEL_DELTA;
        inject(in);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        SDL_Keycode k = e.key.keysym.sym;
        USHORT vk = virtualKeyOf(k);
        ULONG ch = vk ? charOfVirtual(vk) : 0;
        // Plain character keys type through text input; with Ctrl or Alt held there is no
        // text input, so the key carries its character itself. Held as the event says: by
        // the time a quick Ctrl+Z is taken from the queue, Ctrl may be up again.
        bool chord = (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
        // Printable SDL keycodes equal their ASCII code, so Ctrl+Z carries 'z'.
        if (!vk && chord && k > 0 && k < 128) ch = static_cast<ULONG>(k);
        // Only the scancode's low byte is kept. It also keys held_, which remembers each pressed
        // scancode's virtual key for the release sent when focus is lost.
        UCHAR scan = static_cast<UCHAR>(e.key.keysym.scancode & 0xFF);
        PMINPUT in{e.type == SDL_KEYDOWN ? PMIN_KEYDOWN : PMIN_KEYUP, 0, 0, 0, vk, scan, ch};
        inject(in);
        if (e.type == SDL_KEYDOWN) held_[scan] = vk;
        else held_.erase(scan);
        break;
      }
      case SDL_TEXTINPUT: {
        // UTF-8 to code points; characters above 0xFFFF do not fit the message.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text.text);
        while (*p) {
          ULONG cp = 0;
          int extra = 0;
          // Multi-byte sequences take their lead bits, then up to the expected number of
          // continuation bytes. Decoding stops early at a byte that is not a continuation, and
          // that byte starts the next character. A zero result is not sent.
          if (*p < 0x80) cp = *p;
          else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
          else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
          else { cp = *p & 0x07; extra = 3; }
          ++p;
          for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) cp = (cp << 6) | (*p & 0x3F);
          if (cp && cp <= 0xFFFF) inject(PMINPUT{PMIN_CHAR, 0, 0, 0, 0, 0, cp});
        }
        break;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The desktop follows the window's new size. Then the whole desktop is copied, since
            // the window surface may have been replaced.
            desktopResized(e.window.data1, e.window.data2);
            presentAll();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            presentAll();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys released while another window has the keyboard would stay down for ever.
            for (auto& kv : held_) inject(PMINPUT{PMIN_KEYUP, 0, 0, 0, kv.second, kv.first, 0});
            held_.clear();
            break;
          case SDL_WINDOWEVENT_LEAVE:
            lastX_ = lastY_ = -1;
            break;
          case SDL_WINDOWEVENT_CLOSE:
            displayCloseRequested();
            break;
          default: break;
        }
        break;
      default: break;
    }
  }

  void presentAll() {
    System& s = sys();
    Window* d = win(HWND_DESKTOP);
    if (!d || !s.desktop) return;
    cairo_surface_flush(s.desktop);
    present(s.desktop, Region(makeRect(0, 0, d->cx, d->cy)));
  }

  // Set only after SDL_InitSubSystem succeeds, so the destructor quits only what was started.
  bool started_ = false;
  SDL_Window* window_ = nullptr;
  Uint32 wakeEvent_ = 0;
  // False under the dummy and offscreen drivers: setCursor then only shows or hides and makes no
  // cursors.
  bool cursorsWork_ = true;
  // Owns each non-null SDL_Cursor until forgetCursor or destruction.
  std::map<HPOINTER, SDL_Cursor*> cursors_;
  std::map<UCHAR, USHORT> held_;
  // Last window position reported, in window rows; -1 after the pointer leaves.
  int lastX_ = -1, lastY_ = -1;
  bool warped_ = false;
  int warpX_ = 0, warpY_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace pmwin
