/*
 * Implements a self-drawn scroll bar window whose arithmetic lives in a SCROLL_MASHIN it owns.
 * Mouse and timer handlers change the machine's position, redraw the thumb or arrows through a
 * temporary presentation space, and then report the move with GenerateEvent, which wraps the old
 * and new position, visible and entries in a VK_SCROLL_ACTION. The state field goes from Collapsed
 * to Idle when the pointer arrives, which widens the window and captures the mouse. A press moves
 * it to a pressed or dragging state, and a release or the pointer leaving moves it back. Arrow
 * bitmaps live in one table shared by all bars, and a process-wide flag stops event sending from
 * re-entering.
 */
#include "vk_sbar.h"

#include "VK_FACT.h"
#include "VK_PSPACE.h"
#include "VK_EVENT.h"

// ---------------------------------------------------------------------------------------------
// SCROLL_MASHIN

void SCROLL_MASHIN::Clear() {
  // Only the count and the position restart at zero; visible and step keep their values.
  entries = 0;
  position = 0;
}

void SCROLL_MASHIN::CorrectPosition() {
  // The sum is widened to 64 bits so that position + visible cannot wrap. Example: entries 100,
  // visible 30, position 80 gives 110 ≥ 100, so position drops to 70. With entries 20 it drops to
  // 0 because no full page fits.
  if (static_cast<uint64_t>(position) + visible >= entries)
    position = entries > visible ? entries - visible : 0;
}

// Entries added at the end leave the position and the rows in view unchanged.
void SCROLL_MASHIN::AppendEntries(unsigned long n) { entries += static_cast<uint32_t>(n); }

// The position moves forward by n so that the same entries stay in view after n new ones appear in
// front of them.
void SCROLL_MASHIN::PrependEnties(unsigned long n) {
  entries += static_cast<uint32_t>(n);
  position += static_cast<uint32_t>(n);
  CorrectPosition();
}

void SCROLL_MASHIN::InsertAfter(unsigned long index, unsigned long n) {
  entries += static_cast<uint32_t>(n);
  // Only an insertion before the first visible entry pushes the view along. Example: position 10,
  // index 5, n 3 gives position 13; index 12 leaves it at 10.
  if (position > index) {
    position += static_cast<uint32_t>(n);
    CorrectPosition();
  }
}

vk_boolean SCROLL_MASHIN::RemoveAfter(unsigned long index, unsigned long n) {
  // Removing more entries than exist resets the machine. Otherwise n is cut to what lies from
  // index to the end; for example, entries 10, index 8, n 5 removes 2. The method always answers
  // 1.
  if (entries < n) {
    Clear();
    return 1;
  }
  if (index + n > entries) n = index >= entries ? 0 : entries - index;
  entries -= static_cast<uint32_t>(n);
  // If the view started after the removal point, its start is pulled back to index whatever n was,
  // and then CorrectPosition refills the last page.
  if (position > index) position = static_cast<uint32_t>(index);
  CorrectPosition();
  return 1;
}

long SCROLL_MASHIN::CalcPointerLength(long len) const {
  if (entries == 0) return 0;
  // Example: len 200, visible 25, entries 100 gives a thumb of 50. When visible exceeds entries,
  // the cap keeps the thumb at len.
  long n = static_cast<long>(len * (static_cast<double>(visible) / entries));
  return n > len ? len : n;
}

long SCROLL_MASHIN::GetScreenPosition(long len) const {
  if (entries == 0) return 0;
  // Example: len 200, position 40, entries 100 gives a thumb start of 80.
  return static_cast<long>(len * (static_cast<double>(position) / entries));
}

// This overload is chosen by an unsigned entry index, and the signed offset argument selects the
// other one, so callers cast to pick between them. It answers where the thumb starts after
// correction.
long SCROLL_MASHIN::SetPosition(unsigned long p, long len) {
  position = static_cast<uint32_t>(p);
  CorrectPosition();
  return GetScreenPosition(len);
}

unsigned long SCROLL_MASHIN::SetPosition(long s, long len) {
  if (len == 0) return 0;
  if (s < 0) s = 0;
  if (s > len) s = len;
  // Example: s 80 on len 200 with entries 100 gives position 40, which CorrectPosition then caps
  // at entries − visible. A zero len answers 0 and leaves the position untouched.
  position = static_cast<uint32_t>(entries * (static_cast<double>(s) / len));
  CorrectPosition();
  return position;
}

// This keeps the unsigned position from going below zero: position 3 with d 10 yields a step of 3.
unsigned long SCROLL_MASHIN::CorrectDecrementSize(unsigned long d) const { return d > position ? position : d; }

vk_boolean SCROLL_MASHIN::IsCanIncrement() const {
  // The result is true only while entries exceed visible and the page does not yet reach the end.
  // The 64-bit sum avoids wrap-around.
  return entries > visible && static_cast<uint64_t>(visible) + position < entries ? 1 : 0;
}

unsigned long SCROLL_MASHIN::Decrement(unsigned long d) {
  if (position != 0) position -= static_cast<uint32_t>(CorrectDecrementSize(d));
  return position;
}
// A page step moves by one visible count.
unsigned long SCROLL_MASHIN::DecrementUsePage() { return Decrement(visible); }
unsigned long SCROLL_MASHIN::DecrementUseStep() { return Decrement(step); }

unsigned long SCROLL_MASHIN::Increment(unsigned long d) {
  // An overshoot is clamped afterwards. Example: entries 100, visible 30, position 65, d 10 gives
  // 75, which CorrectPosition lowers to 70.
  if (IsCanIncrement()) {
    position += static_cast<uint32_t>(d);
    CorrectPosition();
  }
  return position;
}
unsigned long SCROLL_MASHIN::IncrementUsePage() { return Increment(visible); }
unsigned long SCROLL_MASHIN::IncrementUseStep() { return Increment(step); }

// ---------------------------------------------------------------------------------------------
// VK_SCROLL_ACTION

namespace {
const unsigned long actionIds[] = {VK_SCROLL_ACTION::Id, 4096, 0};
const unsigned long barIds[] = {VK_SCROLLBAR::Id, 5120, 4864, 4096, 0};

VK_OBJECT* createBar() { return new VK_SCROLLBAR(); }
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_SCROLLBAR::Id, "VK_SCROLLBAR::", createBar);

// The arrows, shared by every bar: left, right, top, bottom, then the same pressed.
VK_BITMAP* arrows[8];
// These are bitmap ids in the same order as arrows; drawArrow adds 4 to pick the pressed picture.
const unsigned short arrowIds[8] = {303, 304, 305, 306, 407, 408, 405, 406};

void loadArrows() {
  // arrows[0] stands for the whole table, because all eight bitmaps are created together. Only the
  // full constructor calls this, so bars made by the default or copy constructor show no arrows
  // until one full constructor has run.
  if (arrows[0]) return;
  for (int i = 0; i < 8; ++i) arrows[i] = new VK_BITMAP(arrowIds[i]);
}

// Only one scroll event travels at a time, process-wide.
bool generating = false;

const uint32_t trackColor = 0xACACAC, darkColor = 0x808080, lightColor = 0xFFFFFF;
const uint32_t thumbColor = 0xCCCCCC, pressedThumbColor = 0xBEBEBE;

void fillBox(VK_PSPACE& ps, const VK_RECTANGLE& r, uint32_t rgb) {
  ps.SetColor(static_cast<LONG>(rgb));
  ps.Box(r, DRO_FILL);
}

void line(VK_PSPACE& ps, long x1, long y1, long x2, long y2, uint32_t rgb) {
  ps.SetColor(static_cast<LONG>(rgb));
  ps.Move(VK_POINT(x1, y1));
  ps.Line(VK_POINT(x2, y2));
}

// This procedure does nothing and answers 0; it stands in for the default procedure for button
// messages.
MRESULT swallow(HWND, ULONG, MPARAM, MPARAM) { return 0; }

// A presentation space of the bar's window in RGB mode, for drawing outside Paint.
struct BarSpace {
  VK_PSPACE ps;
  explicit BarSpace(const VK_WINDOW& w) {
    // The space binds only when the window has a handle. Callers test ps.IsValid() before drawing,
    // so a bar without a handle still changes state but skips the drawing.
    if (w.GetHandle() && ps.Bind(w.GetHandle())) ps.SetRGBMode();
  }
};

}  // namespace

const char* VK_SCROLL_ACTION::ClassName() const { return "VK_SCROLL_ACTION:"; }
unsigned long VK_SCROLL_ACTION::ClassId() const { return Id; }
const unsigned long* VK_SCROLL_ACTION::IdArray() const { return actionIds; }
VK_OBJECT* VK_SCROLL_ACTION::NewSpecies() const { return new VK_SCROLL_ACTION(); }
VK_OBJECT* VK_SCROLL_ACTION::Duplicate() const { return new VK_SCROLL_ACTION(*this); }

// ---------------------------------------------------------------------------------------------
// VK_SCROLLBAR

VK_SCROLLBAR::VK_SCROLLBAR() : machine(new SCROLL_MASHIN()), grabOffset(0), horizontal(0), state(Collapsed) {
  // Paint draws the whole bar itself. This constructor loads no arrow bitmaps.
  SetFlag(VK_WF_OWNPAINT);
}

// The copy gets its own machine with the same numbers, but it always starts collapsed with no
// grab, whatever state the source was in.
VK_SCROLLBAR::VK_SCROLLBAR(const VK_SCROLLBAR& other)
    : VK_WINDOW(other), machine(new SCROLL_MASHIN(*other.machine)), grabOffset(0), horizontal(other.horizontal),
      state(Collapsed) {}

// A horizontal bar starts Thin pixels tall at origin. A vertical one starts Thin wide but shifted
// right by Wide − Thin, so widening in resize, which moves x1 left by that amount, puts it at
// origin. The machine takes its arguments in the order entries, visible, position, step.
VK_SCROLLBAR::VK_SCROLLBAR(sb_style h, const VK_POINT& origin, long len, unsigned long entries,
                           unsigned long position, unsigned long visible, unsigned long step)
    : VK_WINDOW(h ? VK_VCOORD(origin.x, origin.y, static_cast<int32_t>(len), Thin)
                  : VK_VCOORD(origin.x + (Wide - Thin), origin.y, Thin, static_cast<int32_t>(len)),
                ""),
      machine(new SCROLL_MASHIN(entries, visible, position, step)), grabOffset(0), horizontal(h ? 1 : 0),
      state(Collapsed) {
  SetFlag(VK_WF_OWNPAINT);
  loadArrows();
}

VK_SCROLLBAR::~VK_SCROLLBAR() {
  // The timer is stopped and mouse capture is released only while this window still holds it, so a
  // bar destroyed during a press or drag does not leave the desktop captured.
  if (GetHandle()) {
    StopTimer(RepeatTimer);
    if (WinQueryCapture(HWND_DESKTOP) == GetHandle()) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  }
  delete machine;
}

const char* VK_SCROLLBAR::ClassName() const { return "VK_SCROLLBAR:"; }
unsigned long VK_SCROLLBAR::ClassId() const { return Id; }
const unsigned long* VK_SCROLLBAR::IdArray() const { return barIds; }
VK_OBJECT* VK_SCROLLBAR::NewSpecies() const { return new VK_SCROLLBAR(); }
VK_OBJECT* VK_SCROLLBAR::Duplicate() const { return new VK_SCROLLBAR(*this); }

// This neither repaints nor calls GenerateEvent.
void VK_SCROLLBAR::SetPosition(unsigned long p) {
  machine->position = static_cast<uint32_t>(p);
  machine->CorrectPosition();
}

void VK_SCROLLBAR::SetEntries(unsigned long n) {
  machine->entries = static_cast<uint32_t>(n);
  machine->CorrectPosition();
}

// Unlike the other setters, this one does not call CorrectPosition, so the position keeps its
// value until the next correcting call.
void VK_SCROLLBAR::SetVisibleLength(unsigned long v) { machine->visible = static_cast<uint32_t>(v); }

void VK_SCROLLBAR::GenerateEvent(unsigned short code, unsigned long old) {
  // Nothing is sent when the position equals old or while another event is being sent. The action
  // carries the values from the moment of sending.
  if (machine->position == old || generating) return;
  generating = true;
  VK_EVENT event(code, new VK_SCROLL_ACTION(old, machine->position, machine->visible, machine->entries));
  SendEvent(&event, nullptr);
  generating = false;
}

long VK_SCROLLBAR::length() const {
  VK_RECTANGLE r = GetRectangle();
  // The track is the bar's extent along its axis less the two 15-pixel arrows; a 200-pixel bar has
  // a 170-pixel track.
  return (horizontal ? r.x2 - r.x1 + 1 : r.y2 - r.y1 + 1) - 30;
}

vk_boolean VK_SCROLLBAR::ThumbRect(VK_RECTANGLE& t) const {
  VK_RECTANGLE r = GetRectangle();
  const long len = length();
  const long a = machine->GetScreenPosition(len);
  const long n = machine->CalcPointerLength(len);
  // A thumb length that rounds to 0 draws nothing, and callers then skip hiding, painting and hit
  // testing.
  if (n < 1) return 0;
  if (horizontal) {
    t = VK_RECTANGLE(a + 15, 2, a + n + 14, 12);
  } else {
    const long H = r.y2 - r.y1 + 1;
    // The origin is at the lower left but position 0 is at the top, so y is measured down from H −
    // 1. Example: H 200, a 0, n 50 gives y from 135 to 184.
    t = VK_RECTANGLE(2, H - 1 - a - n - 14, 12, H - 1 - a - 15);
  }
  return 1;
}

void VK_SCROLLBAR::HideBar(VK_PSPACE& ps) const {
  VK_RECTANGLE t;
  // This must run before the machine moves, because ThumbRect uses the position at the time of the
  // call.
  if (ThumbRect(t)) fillBox(ps, t, trackColor);
}

void VK_SCROLLBAR::PaintBar(VK_PSPACE& ps, vk_boolean pressed) const {
  VK_RECTANGLE t;
  if (!ThumbRect(t)) return;
  fillBox(ps, t, pressed ? pressedThumbColor : thumbColor);
  if (pressed)
    ps.BevelFrame(t, darkColor, darkColor);
  else
    ps.BevelFrame(t, lightColor, darkColor);
  // The grip: four pairs of lines across the thumb's middle.
  if (horizontal) {
    // The eight lines span 11 pixels near the thumb's middle. Example: t.x1 100, t.x2 149 gives x0
    // 119 and lines from 119 to 129.
    const long x0 = (t.x1 + t.x2 + 1) / 2 - 6;
    for (int i = 0; i < 4; ++i) {
      line(ps, x0 + 3 * i, 3, x0 + 3 * i, 11, darkColor);
      line(ps, x0 + 3 * i + 1, 3, x0 + 3 * i + 1, 11, lightColor);
    }
  } else {
    const long y0 = (t.y1 + t.y2 + 1) / 2 + 6;
    for (int i = 0; i < 4; ++i) {
      line(ps, 3, y0 - 3 * i, 11, y0 - 3 * i, darkColor);
      line(ps, 3, y0 - 3 * i - 1, 11, y0 - 3 * i - 1, lightColor);
    }
  }
}

// Horizontal: decrement left at (1, 1), increment right at the upper-right corner − (13, 13).
// Vertical: increment bottom at (1, 1), decrement top at the upper-right corner − (13, 13).
void VK_SCROLLBAR::drawArrow(VK_PSPACE& ps, vk_boolean increment, vk_boolean pressed) const {
  if (!arrows[0]) return;
  VK_RECTANGLE r = GetRectangle();
  const VK_POINT far(r.x2 - 13, r.y2 - 13), near(1, 1);
  int picture;
  VK_POINT at;
  if (horizontal) {
    picture = increment ? 1 : 0;
    at = increment ? far : near;
  } else {
    picture = increment ? 3 : 2;
    // On a vertical bar, increment moves toward the bottom, and y grows upward, so the increment
    // arrow goes to the near corner.
    at = increment ? near : far;
  }
  if (pressed) picture += 4;
  ps.DrawBitmap(*arrows[picture], at);
}

void VK_SCROLLBAR::drawArrow(vk_boolean increment, vk_boolean pressed) {
  BarSpace s(*this);
  // This draws outside Paint and does nothing while the window has no handle.
  if (s.ps.IsValid()) drawArrow(s.ps, increment, pressed);
}

vk_boolean VK_SCROLLBAR::Paint(VK_PSPACE& ps, VK_RECTANGLE&) {
  ps.SetRGBMode();
  VK_RECTANGLE r = GetRectangle();
  fillBox(ps, r, trackColor);
  ps.BevelFrame(r, darkColor, lightColor);
  // A collapsed bar shows only its bevelled track; the arrows and thumb appear once MouseMove has
  // widened it.
  if (state == Collapsed) return 1;
  drawArrow(ps, 0, 0);
  drawArrow(ps, 1, 0);
  PaintBar(ps, 0);
  return 1;
}

// One arrow step with the thumb hidden and shown again; answers nothing, the caller sends.
void VK_SCROLLBAR::step(vk_boolean increment) {
  BarSpace s(*this);
  // The thumb is hidden before the move and painted after it, because both calls take the
  // rectangle of the position at that moment.
  if (s.ps.IsValid()) HideBar(s.ps);
  if (increment)
    machine->IncrementUseStep();
  else
    machine->DecrementUseStep();
  if (s.ps.IsValid()) PaintBar(s.ps, 0);
}

void VK_SCROLLBAR::resize(vk_boolean widen) {
  VK_RECTANGLE r = GetPlacement();
  const long grow = Wide - Thin;
  // A horizontal bar changes height at the top and keeps y1. A vertical bar moves x1 left to widen
  // and right to narrow, and keeps x2. Invalidate makes Paint redraw the bar at its new size.
  if (horizontal)
    r.y2 = r.y1 + (widen ? Wide : Thin) - 1;
  else
    r.x1 += widen ? -grow : grow;
  SetPlacement(r);
  Invalidate();
}

MRESULT VK_SCROLLBAR::SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc) {
  switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1CLICK:
      // Handled here only: the default procedure would activate and focus the bar's window.
      VK_WINDOW::SystemEventHandle(msg, mp1, mp2, swallow);
      return reinterpret_cast<MRESULT>(1);
    default:
      return VK_WINDOW::SystemEventHandle(msg, mp1, mp2, defaultProc);
  }
}

vk_boolean VK_SCROLLBAR::Timer(unsigned long id) {
  if (id != RepeatTimer) return VK_WINDOW::Timer(id);
  // The first tick after a press does not step; it only switches to repeating and restarts the
  // timer. On a horizontal bar the second step therefore comes 120 + 80 after the press, and then
  // one step follows every 80.
  switch (state) {
    case IncrementPressed:
    case DecrementPressed:
      StopTimer(RepeatTimer);
      StartTimer(RepeatTimer, RepeatDelay);
      state = state == IncrementPressed ? IncrementRepeat : DecrementRepeat;
      break;
    case IncrementRepeat:
    case DecrementRepeat: {
      const unsigned long old = machine->position;
      const vk_boolean inc = state == IncrementRepeat;
      step(inc);
      GenerateEvent(horizontal ? (inc ? 8 : 7) : (inc ? 10 : 9), old);
      break;
    }
    default:
      break;  // a late tick
  }
  return 1;
}

vk_boolean VK_SCROLLBAR::MouseMove(const VK_POINT& p, unsigned short hitTest, unsigned short keyFlags) {
  const VK_RECTANGLE r = GetRectangle();
  // Capture lets the widened bar keep getting moves after the pointer leaves. The first move seen
  // outside while idle narrows it again and releases capture.
  if (state == Collapsed) {
    resize(1);
    state = Idle;
    WinSetCapture(HWND_DESKTOP, GetHandle());
  } else if (state == Idle && !r.Contains(p)) {
    resize(0);
    state = Collapsed;
    if (WinQueryCapture(HWND_DESKTOP) == GetHandle()) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  } else if (state == Dragging) {
    const long W = r.x2 - r.x1 + 1, H = r.y2 - r.y1 + 1;
    const unsigned long old = machine->position;
    BarSpace s(*this);
    // The thumb follows only while the pointer is more than 14 pixels from either end. Over the
    // arrows or outside the bar, the thumb stays where it is.
    if (horizontal && p.x > 14 && p.x < W - 14) {
      if (s.ps.IsValid()) HideBar(s.ps);
      // Subtracting grabOffset keeps the grabbed point under the pointer, and W − 30 equals
      // length(). The cast to long selects the screen-offset overload.
      machine->SetPosition(static_cast<long>(p.x - 15 - grabOffset), W - 30);
      if (s.ps.IsValid()) PaintBar(s.ps, 1);
      GenerateEvent(16, old);
    } else if (!horizontal && p.y > 14 && p.y < H - 14) {
      if (s.ps.IsValid()) HideBar(s.ps);
      // Example: H 200, p.y 150, grabOffset 5 gives an offset of 30 from the top of a 170-pixel
      // track.
      machine->SetPosition(static_cast<long>(H - p.y - 15 - grabOffset), H - 30);
      if (s.ps.IsValid()) PaintBar(s.ps, 1);
      GenerateEvent(15, old);
    }
  }
  return VK_WINDOW::MouseMove(p, hitTest, keyFlags);
}

vk_boolean VK_SCROLLBAR::MouseButtonPress(unsigned short button, const VK_POINT& p, unsigned short hitTest,
                                          unsigned short keyFlags) {
  // Presses are handled only when the bar is idle, that is, widened and not busy. Because the
  // mouse is captured, presses outside the bar arrive here and answer 0 without reaching
  // VK_WINDOW.
  if (state == Idle) {
    const VK_RECTANGLE r = GetRectangle();
    if (!r.Contains(p)) return 0;
    const long W = r.x2 - r.x1 + 1, H = r.y2 - r.y1 + 1;
    const long a = machine->GetScreenPosition(length());
    VK_RECTANGLE t;
    const bool onThumb = ThumbRect(t) && t.Contains(p);
    const unsigned long old = machine->position;
    int arrow = 0;  // 1 increment, -1 decrement
    if (onThumb) {
      state = Dragging;
      {
        BarSpace s(*this);
        if (s.ps.IsValid()) PaintBar(s.ps, 1);
      }
      // This is the pointer's distance from the thumb's start along the track, measured from the
      // top on a vertical bar. Example: horizontal, a 80, p.x 100 gives 5.
      grabOffset = static_cast<int32_t>(horizontal ? p.x - a - 15 : (H - 15) - p.y - a);
      WinSetCapture(HWND_DESKTOP, GetHandle());
      GenerateEvent(horizontal ? 11 : 13, machine->position);
    } else if (horizontal) {
      // The thumb test runs first, so the 15-pixel arrow zones only apply to points off the thumb.
      if (p.x >= W - 15) arrow = 1;
      else if (p.x <= 15) arrow = -1;
    } else {
      // y grows upward, so the bottom end holds the increment arrow.
      if (p.y <= 15) arrow = 1;
      else if (p.y >= H - 15) arrow = -1;
    }
    if (arrow) {
      const vk_boolean inc = arrow > 0;
      // One step happens at once, and the timer takes over the repeats until release.
      drawArrow(inc, 1);
      state = inc ? IncrementPressed : DecrementPressed;
      step(inc);
      GenerateEvent(horizontal ? (inc ? 8 : 7) : (inc ? 10 : 9), old);
      StartTimer(RepeatTimer, horizontal ? FirstDelayHorizontal : FirstDelayVertical);
    }
  }
  return VK_WINDOW::MouseButtonPress(button, p, hitTest, keyFlags);
}

vk_boolean VK_SCROLLBAR::MouseButtonRelease(unsigned short button, const VK_POINT& p, unsigned short hitTest,
                                            unsigned short keyFlags) {
  switch (state) {
    // Capture is not released on button release; MouseMove releases it once the pointer leaves the
    // idle bar.
    case Dragging: {
      state = Idle;
      BarSpace s(*this);
      if (s.ps.IsValid()) PaintBar(s.ps, 0);
      GenerateEvent(horizontal ? 12 : 14, machine->position);
      grabOffset = 0;
      break;
    }
    case DecrementPressed:
    case DecrementRepeat:
    case IncrementPressed:
    case IncrementRepeat: {
      const vk_boolean inc = state == IncrementPressed || state == IncrementRepeat;
      drawArrow(inc, 0);
      state = Idle;
      StopTimer(RepeatTimer);
      break;
    }
    default:
      break;
  }
  return VK_WINDOW::MouseButtonRelease(button, p, hitTest, keyFlags);
}

vk_boolean VK_SCROLLBAR::MouseButtonDClick(unsigned short button, const VK_POINT& p, unsigned short hitTest,
                                           unsigned short keyFlags) {
  // Only vertical bars react, and only in the arrow zones. The pressed picture shows during a 10
  // ms DosSleep, then one step is made and the arrow is redrawn unpressed.
  if (!horizontal && state == Idle) {
    const VK_RECTANGLE r = GetRectangle();
    const long H = r.y2 - r.y1 + 1;
    int arrow = 0;
    if (p.y >= H - 14) arrow = -1;
    else if (p.y <= 15) arrow = 1;
    if (arrow) {
      // The step is reported like every other one: a receiver that did not hear of it would
      // show rows the thumb no longer stands for.
      const vk_boolean inc = arrow > 0;
      const unsigned long old = machine->position;
      drawArrow(inc, 1);
      DosSleep(10);
      step(inc);
      drawArrow(inc, 0);
      GenerateEvent(inc ? 10 : 9, old);
    }
  }
  return VK_WINDOW::MouseButtonDClick(button, p, hitTest, keyFlags);
}
