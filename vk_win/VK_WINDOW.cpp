/*
 * Binds window objects to platform windows through one process-wide map from handle to object.
 * Create sets creatingWindow, so that FromHandle can attach the first unknown handle (the window
 * being made) while its creation messages arrive. Dispatch sends each message through
 * SystemEventHandle to the virtual operations, and after WM_DESTROY it drops the object from the
 * map. VK_VWINDOW keeps its children in a map by id: it makes them once it has a platform window
 * of its own, places them again when its size changes, and deletes them when it is destroyed
 * itself.
 */
#include "VK_WINDOW.h"

#include <utility>
#include <vector>

#include "VK_APP.h"
#include "VK_CTL.h"
#include "VK_FACT.h"
#include "VK_PTR.h"

namespace {

// Each id array starts with the class's own id, is followed by the ids of its ancestors and ends
// in 0; VK_VWINDOW's array holds VK_WINDOW's id as well.
const unsigned long windowIds[] = {VK_WINDOW::Id, 4864, 4096, 0};
const unsigned long vwindowIds[] = {VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};

VK_OBJECT* createWindow() { return new VK_WINDOW(); }
VK_OBJECT* createVWindow() { return new VK_VWINDOW(); }

// Runs during static initialization; the names given here match what ClassName returns.
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_WINDOW::Id, "VK_WINDOW::", createWindow) &&
    AddCreatorToFactory(VK_VWINDOW::Id, "VK_VWINDOW::", createVWindow);

// Platform windows and their objects. One thread runs the window system; nothing is locked.
std::map<HWND, VK_WINDOW*>& objects() {
  // A function-local static is made on first use, so the map is there even when a window is made
  // during another unit's static initialization.
  static std::map<HWND, VK_WINDOW*> m;
  return m;
}

// The object whose platform window is being made: the first message of a window nobody knows
// yet (WM_CREATE) is its.
VK_WINDOW* creatingWindow = nullptr;

const uint32_t kPaleGrey = 0xCCCCCC;

// Each half is cast to SHORT, so a half of 0xFFFF becomes −1 and not 65535: points left of or
// below the window stay negative.
VK_POINT pointOf(MPARAM mp) {
  return VK_POINT(static_cast<SHORT>(SHORT1FROMMP(mp)), static_cast<SHORT>(SHORT2FROMMP(mp)));
}

}  // namespace

const char* const VK_WINDOW::WindowClass = "VK_WINDOW::";

// Messages of a handle that has no object, and that is not being created, go straight to
// WinDefWindowProc; all other messages use the object's own default procedure.
MRESULT VkWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  VK_WINDOW* w = VK_WINDOW::FromHandle(hwnd);
  if (!w) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  return w->Dispatch(msg, mp1, mp2, w->GetDefaultProc());
}

// The position is always owned and never null. Every constructor either keeps this one or replaces
// it with a copy.
VK_WINDOW::VK_WINDOW()
    : hwnd(0), flags(0), creationFlags(0), style(WS_VISIBLE), position(new VK_VCOORD()), parentWindow(nullptr),
      windowId(0), pointer(nullptr), background(kPaleGrey), defaultProc(WinDefWindowProc), boundSpace(nullptr) {}

// The copy has no platform window, so it must not inherit the adopted flag; position and pointer
// are deep copies, because the destructor deletes both.
VK_WINDOW::VK_WINDOW(const VK_WINDOW& other)
    : VK_FROZEN_CALL(other), hwnd(0), flags(other.flags & ~VK_WF_STANDALONE), creationFlags(0), style(other.style),
      title(other.title.Copy()), position(static_cast<VK_VCOORD*>(other.position->Duplicate())), parentWindow(nullptr),
      windowId(0), pointer(other.pointer ? new VK_POINTER(*other.pointer) : nullptr),
      description(other.description.Copy()), background(other.background), defaultProc(other.defaultProc),
      boundSpace(nullptr) {}

// Only a live handle that no other object holds yet is adopted; otherwise the object stays a
// window without a platform window. Adjust(r, r) makes the position take the window's current
// placement.
VK_WINDOW::VK_WINDOW(HWND h) : VK_WINDOW() {
  if (h && WinIsWindow(VK_APPLICATION::AnchorBlock(), h) && !FromHandle(h)) {
    attach(h);
    flags |= VK_WF_STANDALONE;
    style = WinQueryWindowULong(h, QWL_STYLE);
    VK_RECTANGLE r = GetPlacement();
    position->Adjust(r, r);
  }
}

VK_WINDOW::VK_WINDOW(const VK_VCOORD& pos, const char* text) : VK_WINDOW() {
  // The default position made by the delegated constructor is replaced, not leaked.
  delete position;
  position = static_cast<VK_VCOORD*>(pos.Duplicate());
  title = VK_STRING(text);
}

VK_WINDOW::~VK_WINDOW() {
  // Out of the parent's list first, so that the parent never hands out a destroyed child.
  if (parentWindow && parentWindow->IsKindOf(VK_VWINDOW::Id)) {
    VK_VWINDOW* p = static_cast<VK_VWINDOW*>(parentWindow);
    if (p->GetChild(windowId) == this) p->RemoveChild(windowId);
  }
  HWND h = hwnd;
  if (h) detach();
  // The object is no longer reachable from here on: the window's last messages go to the
  // default procedure.
  if (h && !(flags & VK_WF_STANDALONE)) WinDestroyWindow(h);
  // Both are owned (null pointer allowed); the position is never shared with another window.
  delete pointer;
  delete position;
}

const char* VK_WINDOW::ClassName() const { return "VK_WINDOW::"; }
unsigned long VK_WINDOW::ClassId() const { return Id; }
const unsigned long* VK_WINDOW::IdArray() const { return windowIds; }
VK_OBJECT* VK_WINDOW::NewSpecies() const { return new VK_WINDOW(); }
VK_OBJECT* VK_WINDOW::Duplicate() const { return new VK_WINDOW(*this); }

// ---- Virtual operations

void VK_WINDOW::ShowDescription(const VK_STRING& text) {
  description = text;
  if (parentWindow) parentWindow->ShowDescription(text);
}

const VK_STRING& VK_WINDOW::GetDescription() const { return description; }

vk_boolean VK_WINDOW::ShowMousePointer() { return pointer ? pointer->Show() : 0; }

vk_boolean VK_WINDOW::ShowMousePointer(const VK_POINT&) { return ShowMousePointer(); }

vk_boolean VK_WINDOW::SystemCreate() {
  // A window is a child only when it has a parent and is not a popup; popups are made on the
  // desktop and owned by the parent.
  const unsigned long cf = (parentWindow && !(flags & VK_WF_POPUP)) ? (unsigned long)VK_CF_CHILD : 0ul;
  if (!PrepareCreate(cf)) return 0;
  if (!Create(nullptr, nullptr, nullptr)) return 0;
  return FinishCreate();
}

vk_boolean VK_WINDOW::FinishCreate() {
  if (!hwnd) return 0;
  // Popups are left hidden here and show only through Show.
  if ((style & WS_VISIBLE) && !(flags & VK_WF_POPUP)) WinShowWindow(hwnd, TRUE);
  return 1;
}

MRESULT VK_WINDOW::SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) {
  // A null default procedure falls back to WinDefWindowProc, so every unhandled branch has
  // somewhere to go.
  if (!def) def = WinDefWindowProc;
  const HWND h = hwnd;
  switch (msg) {
    case WM_PAINT: {
      // The bound space is used only while it is still bound to this very handle; otherwise the
      // paint goes through a fresh space.
      VK_PSPACE* bound = (boundSpace && boundSpace->GetWindow() == h) ? boundSpace : nullptr;
      RECTL rc{0, 0, 0, 0};
      HPS hps = WinBeginPaint(h, bound ? bound->GetHandle() : NULLHANDLE, &rc);
      // WinBeginPaint failed: nothing is painted here and the default procedure gets the message.
      if (!hps) return def(h, msg, mp1, mp2);
      VK_RECTANGLE update = VK_RECTANGLE::FromRECTL(rc);
      if (bound) {
        Paint(*bound, update);
      } else {
        if (!(flags & VK_WF_OWNPAINT)) {
          // The colour table is switched to RGB so that the 0x00RRGGBB background fills as it is,
          // then reset to index colours, so that Paint finds the fresh space in its defaults.
          GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
          WinFillRect(hps, &rc, (LONG)background);
          GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr);
        }
        VK_PSPACE space(hps);
        Paint(space, update);
      }
      WinEndPaint(hps);
      return 0;
    }
    case WM_SIZE:
      // The default procedure gets WM_SIZE whatever SizeChanged answers.
      SizeChanged(pointOf(mp1), pointOf(mp2));
      return def(h, msg, mp1, mp2);
    case WM_TIMER:
      if (Timer(SHORT1FROMMP(mp1))) return 0;
      return def(h, msg, mp1, mp2);
    case WM_MOUSEMOVE:
      if (MouseMove(pointOf(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2))) return MRFROMLONG(TRUE);
      return def(h, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON2UP:
    case WM_BUTTON3UP:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK: {
      // Down, up and double click of a button follow each other, three numbers a button.
      const unsigned short button = (unsigned short)((msg - WM_BUTTON1DOWN) / 3 + 1);
      const unsigned kind = (msg - WM_BUTTON1DOWN) % 3;
      const VK_POINT p = pointOf(mp1);
      const unsigned short hit = SHORT1FROMMP(mp2), kc = SHORT2FROMMP(mp2);
      vk_boolean done = kind == 0   ? MouseButtonPress(button, p, hit, kc)
                        : kind == 1 ? MouseButtonRelease(button, p, hit, kc)
                                    : MouseButtonDClick(button, p, hit, kc);
      if (done) return MRFROMLONG(TRUE);
      return def(h, msg, mp1, mp2);
    }
    case WM_BUTTON1CLICK:
    case WM_BUTTON2CLICK:
    case WM_BUTTON3CLICK: {
      // Relies on the click messages also lying three apart: WM_BUTTON1CLICK + 3 gives button 2.
      const unsigned short button = (unsigned short)((msg - WM_BUTTON1CLICK) / 3 + 1);
      if (MouseButtonClick(button, pointOf(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2))) return MRFROMLONG(TRUE);
      return def(h, msg, mp1, mp2);
    }
    case WM_CHAR:
      if (KeyboardEvent(CHARMSG_FS(mp1), CHAR3FROMMP(mp1), CHAR4FROMMP(mp1), CHARMSG_CH(mp2), CHARMSG_VK(mp2))) {
        return MRFROMLONG(TRUE);
      }
      return def(h, msg, mp1, mp2);
    case WM_MOUSEWHEEL:
      if (MouseWheel(pointOf(mp1), static_cast<short>(WHEELDELTAFROMMP(mp2)), SHORT2FROMMP(mp2))) return MRFROMLONG(TRUE);
      return def(h, msg, mp1, mp2);
    case WM_COMMAND:
    case WM_CONTROL: {
      // Controls report to the window they are in; their objects turn that into events.
      MRESULT r = nullptr;
      // VkControlReport answers whether a control object took the report, and if so fills r with
      // the result to return.
      if (VkControlReport(h, msg, mp1, mp2, &r)) return r;
      return def(h, msg, mp1, mp2);
    }
    default:
      return def(h, msg, mp1, mp2);
  }
}

vk_boolean VK_WINDOW::Paint(VK_PSPACE&, VK_RECTANGLE&) { return 1; }
vk_boolean VK_WINDOW::SizeChanged(const VK_POINT&, const VK_POINT&) { return 1; }
vk_boolean VK_WINDOW::Timer(unsigned long) { return 0; }

vk_boolean VK_WINDOW::MouseMove(const VK_POINT& point, unsigned short, unsigned short) {
  return ShowMousePointer(point);
}

vk_boolean VK_WINDOW::MouseButtonClick(unsigned short, const VK_POINT&, unsigned short, unsigned short) { return 0; }
vk_boolean VK_WINDOW::MouseButtonDClick(unsigned short, const VK_POINT&, unsigned short, unsigned short) { return 0; }
vk_boolean VK_WINDOW::MouseButtonPress(unsigned short, const VK_POINT&, unsigned short, unsigned short) { return 0; }
vk_boolean VK_WINDOW::MouseButtonRelease(unsigned short, const VK_POINT&, unsigned short, unsigned short) { return 0; }

vk_boolean VK_WINDOW::KeyboardEvent(unsigned short, unsigned char, unsigned char, unsigned short, unsigned short) {
  return 0;
}

vk_boolean VK_WINDOW::MouseWheel(const VK_POINT&, short, unsigned short) { return 0; }

// ---- Creation and dispatch

vk_boolean VK_WINDOW::PrepareCreate(unsigned long cf) {
  if (hwnd) return 0;
  // The same check as in Create, made earlier so that a refused child never records its creation
  // flags.
  if ((cf & VK_CF_CHILD) && (!parentWindow || !parentWindow->hwnd)) return 0;
  creationFlags = cf;
  return 1;
}

// The position is asked for its rectangle within the parent's rectangle, or within the desktop's
// when the parent has no platform window. For an owned window the result is shifted by the owner's
// desktop origin: owner at (100, 200), position origin (10, 20) → (110, 220) on the desktop.
VK_RECTANGLE VK_WINDOW::placed(bool child) const {
  const bool parentThere = parentWindow && parentWindow->hwnd;
  VK_RECTANGLE parent;
  if (parentThere) {
    parent = parentWindow->GetRectangle();
  } else {
    RECTL d{0, 0, 0, 0};
    WinQueryWindowRect(HWND_DESKTOP, &d);
    parent = VK_RECTANGLE::FromRECTL(d);
  }
  VK_RECTANGLE r = position->Rectangle(parent);
  if (!child && parentThere) {
    // Owned windows are placed relative to their owner, on the desktop.
    POINTL o{0, 0};
    WinMapWindowPoints(parentWindow->hwnd, HWND_DESKTOP, &o, 1);
    r.Shift(VK_POINT(o));
  }
  return r;
}

vk_boolean VK_WINDOW::Create(const char* className, const char* text, PFNWP def, void* controlData) {
  if (hwnd) return 0;
  const bool child = (creationFlags & VK_CF_CHILD) != 0;
  if (child && (!parentWindow || !parentWindow->hwnd)) return 0;
  if (!className) {
    // With no class named, the layer's class is registered before each such creation.
    if (!WinRegisterClass(VK_APPLICATION::AnchorBlock(), WindowClass, VkWindowProc, 0, 0)) return 0;
    className = WindowClass;
  }
  if (text) title = VK_STRING(text);
  defaultProc = def ? def : WinDefWindowProc;
  const VK_RECTANGLE r = placed(child);
  const HWND parentH = child ? parentWindow->hwnd : HWND_DESKTOP;
  const HWND owner = (!child && parentWindow) ? parentWindow->hwnd : NULLHANDLE;
  // The outer value is saved and put back, so a window made during another window's creation
  // messages does not take the outer window's claim.
  VK_WINDOW* outer = creatingWindow;
  creatingWindow = this;
  // Made without WS_VISIBLE, so that it starts hidden and FinishCreate decides whether to show it.
  HWND h = WinCreateWindow(parentH, className, title.Data(), style & ~WS_VISIBLE, r.x1, r.y1, r.Width(), r.Height(),
                           owner, HWND_TOP, windowId, controlData, nullptr);
  creatingWindow = outer;
  if (!h) {
    // Refused in WM_CREATE: the window went again, and with it our claim on it.
    if (hwnd) detach();
    return 0;
  }
  if (!hwnd) attach(h);  // a procedure that never asked for the object during creation
  return 1;
}

vk_boolean VK_WINDOW::DestroyWindow() {
  if (!hwnd) return 0;
  return WinDestroyWindow(hwnd) ? 1 : 0;  // WM_DESTROY detaches the object
}

VK_WINDOW* VK_WINDOW::FromHandle(HWND h) {
  if (!h) return nullptr;
  auto it = objects().find(h);
  if (it != objects().end()) return it->second;
  // An unknown handle while a creation is running, and that creation's object has no handle yet:
  // this is the new window, attached at its first message.
  if (creatingWindow && !creatingWindow->hwnd) {
    creatingWindow->attach(h);
    return creatingWindow;
  }
  return nullptr;
}

MRESULT VK_WINDOW::DispatchMessage(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) {
  VK_WINDOW* w = FromHandle(h);
  // Same fallback as VkWindowProc, except that the caller's default procedure is used.
  if (!w) return (def ? def : WinDefWindowProc)(h, msg, mp1, mp2);
  return w->Dispatch(msg, mp1, mp2, def);
}

MRESULT VK_WINDOW::Dispatch(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) {
  if (msg != WM_DESTROY) return SystemEventHandle(msg, mp1, mp2, def);
  // WM_DESTROY still reaches the object's handlers; only afterwards is the object detached, so
  // later messages of the dying window find no object.
  MRESULT r = SystemEventHandle(msg, mp1, mp2, def);
  detach();
  return r;
}

void VK_WINDOW::attach(HWND h) {
  hwnd = h;
  // Overwrites any earlier mapping of the handle.
  objects()[h] = this;
}

void VK_WINDOW::detach() {
  if (!hwnd) return;
  // A bound space is destroyed only while it is still bound to this handle; otherwise it is only
  // forgotten.
  if (boundSpace && boundSpace->GetWindow() == hwnd) boundSpace->Destroy();
  boundSpace = nullptr;
  auto it = objects().find(hwnd);
  // The entry is erased only when it names this object, so that another object's mapping of the
  // handle stays.
  if (it != objects().end() && it->second == this) objects().erase(it);
  hwnd = 0;
}

// ---- Attributes

void VK_WINDOW::AddStyle(ULONG s) {
  style |= s;
  // Mask s with value s sets exactly those bits; RemoveStyle clears them with value 0.
  if (hwnd) WinSetWindowBits(hwnd, QWL_STYLE, s, s);
}

void VK_WINDOW::RemoveStyle(ULONG s) {
  style &= ~s;
  if (hwnd) WinSetWindowBits(hwnd, QWL_STYLE, 0, s);
}

void VK_WINDOW::SetTitle(const char* text) {
  title = VK_STRING(text);
  if (hwnd) WinSetWindowText(hwnd, title.Data());
}

void VK_WINDOW::SetPosition(VK_VCOORD* p) {
  // Null, or the position already held, changes nothing. The window is not moved here; Reposition
  // or the next creation uses the new position.
  if (!p || p == position) return;
  delete position;
  position = p;
}

vk_boolean VK_WINDOW::SetMousePointer(unsigned short resourceId) {
  // An existing pointer object is switched to the new resource; otherwise one is made and the call
  // always succeeds.
  if (pointer) return pointer->SetPointer(resourceId);
  pointer = new VK_POINTER(resourceId);
  return 1;
}

// ---- The platform window

vk_boolean VK_WINDOW::Show() {
  // The style changes even without a platform window, so that a later creation shows it.
  style |= WS_VISIBLE;
  return (hwnd && WinShowWindow(hwnd, TRUE)) ? 1 : 0;
}

vk_boolean VK_WINDOW::Hide() {
  style &= ~WS_VISIBLE;
  return (hwnd && WinShowWindow(hwnd, FALSE)) ? 1 : 0;
}

vk_boolean VK_WINDOW::IsVisible() const { return (hwnd && WinIsWindowVisible(hwnd)) ? 1 : 0; }

VK_RECTANGLE VK_WINDOW::GetRectangle() const {
  RECTL r{0, 0, 0, 0};
  if (hwnd) WinQueryWindowRect(hwnd, &r);
  return VK_RECTANGLE::FromRECTL(r);
}

VK_RECTANGLE VK_WINDOW::GetPlacement() const {
  SWP swp{};
  // Without a window, or when the query fails: (0, 0, −1, −1), a rectangle of width and height 0.
  if (!hwnd || !WinQueryWindowPos(hwnd, &swp)) return VK_RECTANGLE(0, 0, -1, -1);
  // Example: x 10 and cx 100 give x1 10 and x2 109.
  return VK_RECTANGLE(swp.x, swp.y, swp.x + swp.cx - 1, swp.y + swp.cy - 1);
}

vk_boolean VK_WINDOW::SetPlacement(const VK_RECTANGLE& r) {
  if (!hwnd) return 0;
  if (!WinSetWindowPos(hwnd, NULLHANDLE, r.x1, r.y1, r.Width(), r.Height(), SWP_MOVE | SWP_SIZE)) return 0;
  // The position counts from the parent window's corner, also for a window owned by it.
  VK_RECTANGLE parent;
  // The placement read back may differ from r when the platform adjusted it; the position records
  // what actually happened. Without a parent window, parent stays a default rectangle.
  VK_RECTANGLE placedAt = GetPlacement();
  if (parentWindow && parentWindow->hwnd) {
    parent = parentWindow->GetRectangle();
    if (!(creationFlags & VK_CF_CHILD)) {
      POINTL o{0, 0};
      WinMapWindowPoints(parentWindow->hwnd, HWND_DESKTOP, &o, 1);
      // Undoes placed's shift: an owned window's desktop coordinates become relative to its owner
      // again.
      placedAt.Shift(-VK_POINT(o));
    }
  }
  position->Adjust(placedAt, parent);
  return 1;
}

vk_boolean VK_WINDOW::Reposition() {
  if (!hwnd) return 0;
  const VK_RECTANGLE r = placed((creationFlags & VK_CF_CHILD) != 0);
  return WinSetWindowPos(hwnd, NULLHANDLE, r.x1, r.y1, r.Width(), r.Height(), SWP_MOVE | SWP_SIZE) ? 1 : 0;
}

vk_boolean VK_WINDOW::Invalidate(const VK_RECTANGLE* r) {
  if (!hwnd) return 0;
  // A null rectangle invalidates the whole window; FALSE leaves the child windows out.
  if (!r) return WinInvalidateRect(hwnd, nullptr, FALSE) ? 1 : 0;
  RECTL rl = r->ToRECTL();
  return WinInvalidateRect(hwnd, &rl, FALSE) ? 1 : 0;
}

vk_boolean VK_WINDOW::BindPresentationSpace(VK_PSPACE& ps) {
  // The space is remembered only when binding it succeeded, so a failed bind keeps the earlier
  // state.
  if (!hwnd || !ps.Bind(hwnd)) return 0;
  boundSpace = &ps;
  return 1;
}

ULONG VK_WINDOW::StartTimer(ULONG id, ULONG ms) {
  // 0 without a platform window, and otherwise what WinStartTimer returns.
  return hwnd ? WinStartTimer(VK_APPLICATION::AnchorBlock(), hwnd, id, ms) : 0;
}

vk_boolean VK_WINDOW::StopTimer(ULONG id) {
  return (hwnd && WinStopTimer(VK_APPLICATION::AnchorBlock(), hwnd, id)) ? 1 : 0;
}

// ---- VK_VWINDOW

VK_VWINDOW::~VK_VWINDOW() {
  // The children go before this window's platform window, each taking its own.
  std::map<unsigned long, VK_WINDOW*> held;
  // Children are moved out first, so that the map is already empty while they are deleted; each
  // child's parent is cleared first, so its destructor does not look at this window.
  held.swap(children);
  for (auto& kv : held) {
    kv.second->SetParentWindow(nullptr);
    delete kv.second;
  }
}

const char* VK_VWINDOW::ClassName() const { return "VK_VWINDOW::"; }
unsigned long VK_VWINDOW::ClassId() const { return Id; }
const unsigned long* VK_VWINDOW::IdArray() const { return vwindowIds; }
VK_OBJECT* VK_VWINDOW::NewSpecies() const { return new VK_VWINDOW(); }
VK_OBJECT* VK_VWINDOW::Duplicate() const { return new VK_VWINDOW(*this); }

vk_boolean VK_VWINDOW::FinishCreate() {
  if (!VK_WINDOW::FinishCreate()) return 0;
  // A child may add or remove children while it is made: walk a copy of the ids.
  std::vector<unsigned long> ids;
  for (auto& kv : children) ids.push_back(kv.first);
  for (unsigned long id : ids) {
    VK_WINDOW* c = GetChild(id);
    if (c && !c->GetHandle()) c->SystemCreate();
  }
  return 1;
}

vk_boolean VK_VWINDOW::SizeChanged(const VK_POINT& oldSize, const VK_POINT& newSize) {
  for (auto& kv : children) {
    VK_WINDOW* c = kv.second;
    // Only children made inside this window (VK_CF_CHILD) are placed again; owned windows keep
    // their place on the desktop.
    if (c->GetHandle() && (c->GetCreationFlags() & VK_CF_CHILD)) c->Reposition();
  }
  return VK_WINDOW::SizeChanged(oldSize, newSize);
}

vk_boolean VK_VWINDOW::AddChild(unsigned long id, VK_WINDOW* child) {
  if (!child || child == this) return 0;
  VK_WINDOW* old = GetChild(id);
  // The same child under the same id is already in place: nothing is destroyed or made.
  if (old == child) return 1;
  if (old) {
    children.erase(id);
    old->SetParentWindow(nullptr);
    delete old;
  }
  // A window belongs to one parent.
  VK_WINDOW* formerParent = child->GetParentWindow();
  if (formerParent && formerParent->IsKindOf(Id)) {
    VK_VWINDOW* fp = static_cast<VK_VWINDOW*>(formerParent);
    // Removed from its former parent, this window included, so that a child added again under a
    // new id leaves no entry under its old one.
    if (fp->GetChild(child->GetId()) == child) fp->RemoveChild(child->GetId());
  }
  children[id] = child;
  child->SetParentWindow(this);
  child->SetId(id);
  // Made at once only when this window already exists; otherwise FinishCreate makes it later.
  if (GetHandle() && !child->GetHandle()) child->SystemCreate();
  return 1;
}

VK_WINDOW* VK_VWINDOW::GetChild(unsigned long id) const {
  auto it = children.find(id);
  return it == children.end() ? nullptr : it->second;
}

VK_WINDOW* VK_VWINDOW::RemoveChild(unsigned long id) {
  auto it = children.find(id);
  if (it == children.end()) return nullptr;
  VK_WINDOW* c = it->second;
  children.erase(it);
  c->SetParentWindow(nullptr);
  return c;
}
