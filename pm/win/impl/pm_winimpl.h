// Inside the window system: window records, regions, the system state shared by the
// window, message, paint, input and display sources. Not installed for users.
#pragma once

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "../pm_display.h"
#include "../pmwin.h"

namespace pmwin {

// A set of pixels as rectangles (cairo's region); coordinates are whatever the owner says,
// rectangles have exclusive right and top edges.
class Region {
 public:
  Region();
  explicit Region(const RECTL& rc);
  Region(const Region& other);
  Region(Region&& other) noexcept;
  Region& operator=(Region other) noexcept;
  ~Region();

  bool empty() const;
  void clear();
  void unite(const Region& other);
  void unite(const RECTL& rc);
  void subtract(const Region& other);
  void subtract(const RECTL& rc);
  void intersect(const Region& other);
  void intersect(const RECTL& rc);
  void translate(LONG dx, LONG dy);
  bool contains(LONG x, LONG y) const;
  RECTL bounds() const;
  std::vector<RECTL> rects() const;
  bool equals(const Region& other) const;

 private:
  cairo_region_t* r_;
};

inline RECTL makeRect(LONG x, LONG y, LONG cx, LONG cy) { return RECTL{x, y, x + cx, y + cy}; }

struct WndClass {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG cbData = 0;
};

struct Window {
  HWND hwnd = 0;
  std::string className;
  ULONG classStyle = 0;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG id = 0;
  HWND parent = 0;
  HWND owner = 0;
  std::vector<HWND> children;  // bottom of the z-order first
  LONG x = 0, y = 0, cx = 0, cy = 0;  // in the parent's coordinates
  std::string text;
  std::vector<unsigned char> words;
  Region update;  // window coordinates
  bool destroying = false;
  bool paintValidated = false;  // set when the update area was taken during WM_PAINT
  // Modal loop state
  bool dismissed = false;
  ULONG dlgResult = 0;
  // Presentation parameters (the controls' colours), by id
  std::map<ULONG, std::vector<unsigned char>> presParams;
  // Frame windows
  ULONG frameFlags = 0;
  bool dragging = false;
  POINTL dragOffset{0, 0};
  ULONG sizing = 0;            // edges being dragged: 1 left, 2 right, 4 bottom, 8 top
  POINTL sizeStart{0, 0};      // desktop point of the press
  RECTL sizeFrom{0, 0, 0, 0};  // x, y, x + cx, y + cy at the press
  RECTL restore{0, 0, 0, 0};   // the same before minimising or maximising
  int pressedButton = 0;       // a title bar button held down (see pm_frame.cpp)
  bool overPressed = false;    // ... with the pointer still over it
  bool hiddenWithOwner = false;  // hidden while the frame owning it is minimised
  LHANDLE accel = 0;           // the frame's accelerator table
};

// Raw input with the clock time it arrived.
struct RawInput {
  PMINPUT in;
  uint64_t time;
};

struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG period;
  uint64_t due;
};

struct PointerPic {
  LONG cx = 0, cy = 0, xHot = 0, yHot = 0;
  std::vector<uint32_t> argb;  // rows from the top
  bool system = false;
};

struct PSInfo {
  HWND hwnd;
  enum Kind { Paint, Cached } kind;
  bool inPaint;  // a cached space lent to WinBeginPaint
};

struct ClickState {
  bool active = false;  // a press waits for its release
  HWND hwnd = 0;
  POINTL pt{0, 0};
  bool moved = false;
  bool dbl = false;
};

struct LastPress {
  ULONG button = 0;
  HWND hwnd = 0;
  POINTL pt{0, 0};
  uint64_t time = 0;
  bool dbl = false;
  bool valid = false;
};

struct ChildApp {
  HAPP happ;
  int pid;
  HWND notify;
  bool notifyOnEnd;
};

class Backend;
struct Script;
struct ScriptDeleter {
  void operator()(Script* s) const;
};

struct System {
  bool started = false;
  bool queueCreated = false;
  std::thread::id mainThread;
  PMDISPLAYCONFIG config{PMDISPLAY_AUTO, 0, 0, nullptr};
  PMDISPLAY running = PMDISPLAY_AUTO;
  std::string title;
  std::unique_ptr<Backend> backend;

  std::map<std::string, WndClass> classes;
  std::unordered_map<HWND, std::unique_ptr<Window>> windows;
  HWND nextHandle = 0x10000;

  // Posted messages; the only state other threads touch.
  std::mutex postMutex;
  std::deque<QMSG> posted;

  std::deque<RawInput> input;
  std::vector<Timer> timers;
  ULONG nextSysTimer = TID_USERMAX + 1;

  HWND capture = 0, focus = 0, active = 0;
  // Takes the character messages while set (an open popup menu), whatever has the focus.
  HWND keyGrab = 0;
  POINTL pointer{0, 0};
  ULONG kcState = 0;  // KC_SHIFT | KC_CTRL | KC_ALT as key events left them
  std::map<uint32_t, bool> keysDown;  // key identity -> down
  bool buttons[4] = {false, false, false, false};
  ClickState click[4];
  LastPress lastPress;

  std::map<HPOINTER, PointerPic> pointers;
  HPOINTER nextPointer = 0x100;
  HPOINTER sysPointers[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  HPOINTER currentPointer = 0;
  bool pointerSetInMove = false;

  std::map<HPS, PSInfo> spaces;

  // The desktop is the lower-left cx by cy part of this surface (surfW by surfH), so that
  // presentation spaces keep their surface when the display is resized within it.
  cairo_surface_t* desktop = nullptr;
  LONG surfW = 0, surfH = 0;
  Region damage;  // desktop coordinates, waiting to be presented
  bool dirty = false;

  // Clock: real milliseconds, or a virtual count under the headless display.
  bool virtualClock = false;
  uint64_t virtualNow = 0;
  std::chrono::steady_clock::time_point realStart;
  ULONG msgTime = 0;

  ULONG lastError = 0;
  std::map<LONG, LONG> sysValues;

  std::vector<ChildApp> apps;
  HAPP nextApp = 1;

  std::unique_ptr<Script, ScriptDeleter> script;
  // The desktop point script coordinates are taken from (pmSetInputScriptOrigin).
  POINTL scriptOrigin{0, 0};
};

System& sys();
Window* win(HWND hwnd);
inline bool onMainThread() { return std::this_thread::get_id() == sys().mainThread; }
void setError(ULONG err);

uint64_t now();
bool isDesktop(HWND hwnd);
POINTL deskOrigin(const Window* w);                 // window's lower-left in desktop pixels
RECTL deskRect(const Window* w);
bool visibleChain(const Window* w);                  // visible, and all ancestors too
bool enabledChain(const Window* w);
HWND topLevelOf(HWND hwnd);                          // the ancestor that is a child of the desktop
bool isDescendant(HWND hwnd, HWND ancestor);         // hwnd == ancestor counts
HWND windowAt(POINTL deskPt);                        // deepest visible window at the point

// Painting
Region visibleRegion(const Window* w);               // desktop coordinates
void invalidateWindow(HWND hwnd, const Region& rgnWin, bool includeChildren);
void invalidateInParent(Window* w, const RECTL& rectInParent);
HWND findPaintTarget(HWND filter);
void refreshSpaces();
void detachSpaces(HWND hwnd);
void flushDisplay();
void destroyAllSpaces();
void fillDesktop(const Region& rgn, uint32_t rgb);   // paint helper for our own classes

// Messages
void postQueue(const QMSG& q);
bool getMessage(PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, bool remove, bool block);
MRESULT dispatchMessage(PQMSG pqmsg);

// Input
void queueInput(const PMINPUT& in);
bool translateOneInput();
// Moves the display's pointer where WinSetPointerPos left it, if that is elsewhere than where
// it was (called when the program has nothing more to do).
void flushPointerWarp();
// The button presses and releases translated so far.
unsigned long buttonInputsTranslated();
void raiseTopLevel(HWND top);
void destroyPointers();
void createSysPointers();
void applyPointer();
void releaseInputFor(HWND hwnd);

// Windows
void destroyAllWindows();
void registerSystemClasses();
MRESULT desktopProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void frameLayout(HWND frame);
void frameFocusChanged(HWND oldFocus, HWND newFocus);
// Frames inside parent that are maximised take its new size; frames that covered all of its
// old size (oldcx by oldcy) grow or shrink with it.
void framesFollowParent(HWND parent, LONG oldcx, LONG oldcy);
// Minimise, maximise, restore (the SWP_ flags of WinSetWindowPos) for a frame.
BOOL frameMinMax(HWND frame, ULONG fl);
// The frame that a window is in (itself when it is one), or 0.
HWND frameOf(HWND hwnd);
// A key down for the focus: accelerators of the frames around the focus, then the menu bar
// keys (F10, Alt with a mnemonic letter). True when the key was used (nothing goes to the
// focus window).
bool translateAccel(HWND focus, ULONG fl, ULONG ch, USHORT vk);
void destroyAccelTables();
// The menu bar keys of a frame (pm/ctl): true when used.
bool menuBarKey(HWND frame, ULONG fl, ULONG ch, USHORT vk);
// The standard controls register their classes (pm/ctl).
void registerControlClasses();

// Programs
void pollChildren();

// Scripts
bool scriptFeed();            // queues the next input of a running script; true when it did
bool scriptIdleAction();      // runs a pending idle/snapshot step; true when it did
bool scriptDeadline(uint64_t* when);
void scriptReset();

}  // namespace pmwin
