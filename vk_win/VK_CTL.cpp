/*
 * Wraps platform control classes (button, entry field, static) as child windows. SystemCreate
 * looks up the class's own window procedure, creates the window with it, then subclasses the
 * window to VkWindowProc so messages reach the object first. Colours, check state, text and text
 * limit are kept in the object, so they apply whether set before or after the window exists. A
 * parent's WM_COMMAND or WM_CONTROL goes through VkControlReport, which finds the child VK_CONTROL
 * by id and calls its Report. Each subclass turns its notification into Fire, which sends a
 * VK_EVENT to the receiver or to the parent window.
 */
#include "VK_CTL.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "VK_APP.h"
#include "VK_FACT.h"

namespace {

// Each list names the class and its ancestors, newest first, and ends with 0.
const unsigned long controlIds[] = {VK_CONTROL::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};
const unsigned long pushIds[] = {VK_PUSH_BUTTON::Id, VK_CONTROL::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};
const unsigned long radioIds[] = {VK_RADIO_BUTTON::Id, VK_CONTROL::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};
const unsigned long entryIds[] = {VK_ENTRY_FIELD::Id, VK_CONTROL::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};
const unsigned long staticIds[] = {VK_STATIC_TEXT::Id, VK_CONTROL::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};

template <class T>
VK_OBJECT* create() {
  return new T();
}

// The && chain stops at the first registration that fails, so later classes are not registered.
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_CONTROL::Id, "VK_CONTROL::", create<VK_CONTROL>) &&
    AddCreatorToFactory(VK_PUSH_BUTTON::Id, "VK_PUSH_BUTTON::", create<VK_PUSH_BUTTON>) &&
    AddCreatorToFactory(VK_RADIO_BUTTON::Id, "VK_RADIO_BUTTON::", create<VK_RADIO_BUTTON>) &&
    AddCreatorToFactory(VK_ENTRY_FIELD::Id, "VK_ENTRY_FIELD::", create<VK_ENTRY_FIELD>) &&
    AddCreatorToFactory(VK_STATIC_TEXT::Id, "VK_STATIC_TEXT::", create<VK_STATIC_TEXT>);

}  // namespace

// ---- VK_CONTROL

VK_CONTROL::VK_CONTROL()
    : controlData(nullptr), controlClass(WC_STATIC), hasBackground(false), hasForeground(false) {}

// controlData is not copied because it points inside the source object. VK_ENTRY_FIELD's copy
// points it at its own data.
VK_CONTROL::VK_CONTROL(const VK_CONTROL& other)
    : VK_VWINDOW(other), controlData(nullptr), controlClass(other.controlClass), hasBackground(other.hasBackground),
      hasForeground(other.hasForeground), background(other.background), foreground(other.foreground) {}

VK_CONTROL::VK_CONTROL(const char* cls, const VK_VCOORD& position, const char* text)
    : VK_VWINDOW(position, text), controlData(nullptr), controlClass(cls), hasBackground(false), hasForeground(false) {}

VK_CONTROL::~VK_CONTROL() {
  // Puts back the procedure the window had before subclassing, so later messages to the window no
  // longer reach VkWindowProc.
  if (GetHandle() && GetDefaultProc()) WinSubclassWindow(GetHandle(), GetDefaultProc());
}

const char* VK_CONTROL::ClassName() const { return "VK_CONTROL::"; }
unsigned long VK_CONTROL::ClassId() const { return Id; }
const unsigned long* VK_CONTROL::IdArray() const { return controlIds; }
VK_OBJECT* VK_CONTROL::NewSpecies() const { return new VK_CONTROL(); }
VK_OBJECT* VK_CONTROL::Duplicate() const { return new VK_CONTROL(*this); }

// The order matters. The class info gives the procedure to create with. Subclassing needs the
// handle. Colours kept before creation can only be applied once the handle exists, and this
// happens before FinishCreate.
vk_boolean VK_CONTROL::SystemCreate() {
  if (!PrepareCreate(VK_CF_CHILD)) return 0;
  CLASSINFO ci;
  if (!WinQueryClassInfo(VK_APPLICATION::AnchorBlock(), controlClass, &ci)) return 0;
  if (!Create(controlClass, nullptr, ci.pfnWindowProc, controlData)) return 0;
  // From now on the control's messages pass through this object first.
  WinSubclassWindow(GetHandle(), VkWindowProc);
  if (hasBackground) SetBackground(background);
  if (hasForeground) SetForeground(foreground);
  return FinishCreate();
}

MRESULT VK_CONTROL::SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) {
  // Painting is handed to PaintAfterClass. The class paints first, then the object paints on top.
  if (msg == WM_PAINT && def) return PaintAfterClass(*this, mp1, mp2, def);
  if (msg == WM_MOUSEMOVE && def) {
    // The control follows the pointer whatever the window's MouseMove did (it may have shown
    // the window's pointer, which the control then keeps).
    MouseMove(VK_POINT(static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))),
              SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    return def(GetHandle(), msg, mp1, mp2);
  }
  return VK_VWINDOW::SystemEventHandle(msg, mp1, mp2, def);
}

// The update rectangle must be read before the class procedure paints, since painting validates
// it. Viewing limits are inclusive, so an update of (0, 0, 10, 5) gives limits (0, 0, 9, 4). The
// object paints only if the handle is unchanged after the class painted.
MRESULT VK_CONTROL::PaintAfterClass(VK_WINDOW& w, MPARAM mp1, MPARAM mp2, PFNWP def) {
  const HWND h = w.GetHandle();
  RECTL update{0, 0, 0, 0};
  const bool any = WinQueryUpdateRect(h, &update) != FALSE;
  MRESULT r = def(h, WM_PAINT, mp1, mp2);
  if (any && w.GetHandle() == h) {
    HPS hps = WinGetPS(h);
    if (hps) {
      RECTL limits{update.xLeft, update.yBottom, update.xRight - 1, update.yTop - 1};
      GpiSetViewingLimits(hps, &limits);
      VK_PSPACE space(hps);
      VK_RECTANGLE u = VK_RECTANGLE::FromRECTL(update);
      w.Paint(space, u);
      WinReleasePS(hps);
    }
  }
  return r;
}

// The base class handles no notification.
vk_boolean VK_CONTROL::Report(ULONG, unsigned short, MPARAM) { return 0; }

VK_FROZEN_CALL* VK_CONTROL::EventTarget() const { return receiver ? receiver : GetParentWindow(); }

vk_boolean VK_CONTROL::Fire(VK_OBJECT* data) {
  VK_FROZEN_CALL* to = EventTarget();
  // The event id is eventId, or the window id when eventId is 0. The event lives on the stack for
  // the duration of SendEvent.
  VK_EVENT event(eventId ? eventId : static_cast<unsigned short>(GetId()), data);
  if (!to) return 0;
  // The sender keeps the event: it goes when the receiver is done with it.
  return SendEvent(&event, to);
}

vk_boolean VK_CONTROL::Focus() {
  // Fails without a window.
  return GetHandle() && WinSetFocus(HWND_DESKTOP, GetHandle()) ? 1 : 0;
}

vk_boolean VK_CONTROL::Enable(vk_boolean on) {
  // The style is kept so that a window created later starts with the right state. The call always
  // answers 1.
  if (on) RemoveStyle(WS_DISABLED);
  else AddStyle(WS_DISABLED);
  if (GetHandle()) WinEnableWindow(GetHandle(), on ? TRUE : FALSE);
  return 1;
}

void VK_CONTROL::SetBackground(const VK_RGB& color) {
  background = color;
  hasBackground = true;
  // Sets the window's own background colour as well as the control's presentation parameter.
  SetBackgroundColor(color.Value());
  ULONG v = color.Value();
  if (GetHandle()) WinSetPresParam(GetHandle(), PP_BACKGROUNDCOLOR, sizeof v, &v);
}

void VK_CONTROL::SetForeground(const VK_RGB& color) {
  foreground = color;
  hasForeground = true;
  ULONG v = color.Value();
  if (GetHandle()) WinSetPresParam(GetHandle(), PP_FOREGROUNDCOLOR, sizeof v, &v);
}

// ---- VK_PUSH_BUTTON

VK_PUSH_BUTTON::VK_PUSH_BUTTON() : VK_PUSH_BUTTON(VK_VCOORD(), "", 0) {}

VK_PUSH_BUTTON::VK_PUSH_BUTTON(const VK_PUSH_BUTTON& other) : VK_CONTROL(other) {}

VK_PUSH_BUTTON::VK_PUSH_BUTTON(const VK_VCOORD& position, const char* text, unsigned short event, vk_boolean isDefault)
    : VK_CONTROL(WC_BUTTON, position, text) {
  eventId = event;
  AddStyle(BS_PUSHBUTTON | WS_TABSTOP | (isDefault ? BS_DEFAULT : 0));
}

const char* VK_PUSH_BUTTON::ClassName() const { return "VK_PUSH_BUTTON::"; }
unsigned long VK_PUSH_BUTTON::ClassId() const { return Id; }
const unsigned long* VK_PUSH_BUTTON::IdArray() const { return pushIds; }
VK_OBJECT* VK_PUSH_BUTTON::NewSpecies() const { return new VK_PUSH_BUTTON(); }
VK_OBJECT* VK_PUSH_BUTTON::Duplicate() const { return new VK_PUSH_BUTTON(*this); }

// A push button fires even when eventId is 0, using its window id as the event id.
vk_boolean VK_PUSH_BUTTON::Report(ULONG msg, unsigned short code, MPARAM) {
  if (msg != WM_COMMAND || code != CMDSRC_PUSHBUTTON) return 0;
  Fire();
  return 1;
}

// Without a window it fires directly. With one, BM_CLICK makes the button report a WM_COMMAND,
// which reaches Report through VkControlReport.
vk_boolean VK_PUSH_BUTTON::Click() {
  if (!GetHandle()) return Fire();
  WinSendMsg(GetHandle(), BM_CLICK, MPFROMLONG(FALSE), MPVOID);
  return 1;
}

// ---- VK_RADIO_BUTTON

VK_RADIO_BUTTON::VK_RADIO_BUTTON() : VK_RADIO_BUTTON(VK_VCOORD(), "") {}

// Copies the live check state when the source button has a window.
VK_RADIO_BUTTON::VK_RADIO_BUTTON(const VK_RADIO_BUTTON& other) : VK_CONTROL(other), checked(other.IsChecked()) {}

VK_RADIO_BUTTON::VK_RADIO_BUTTON(const VK_VCOORD& position, const char* text, vk_boolean groupStart,
                                 unsigned short event)
    : VK_CONTROL(WC_BUTTON, position, text), checked(0) {
  eventId = event;
  // Only the first button of a group gets WS_GROUP and the tab stop, which lets the automatic
  // radio buttons of one group exclude each other.
  AddStyle(BS_AUTORADIOBUTTON | (groupStart ? (WS_GROUP | WS_TABSTOP) : 0));
}

const char* VK_RADIO_BUTTON::ClassName() const { return "VK_RADIO_BUTTON::"; }
unsigned long VK_RADIO_BUTTON::ClassId() const { return Id; }
const unsigned long* VK_RADIO_BUTTON::IdArray() const { return radioIds; }
VK_OBJECT* VK_RADIO_BUTTON::NewSpecies() const { return new VK_RADIO_BUTTON(); }
VK_OBJECT* VK_RADIO_BUTTON::Duplicate() const { return new VK_RADIO_BUTTON(*this); }

vk_boolean VK_RADIO_BUTTON::FinishCreate() {
  // Applies a check state set before the window existed.
  if (GetHandle()) WinSendMsg(GetHandle(), BM_SETCHECK, MPFROMSHORT(checked ? 1 : 0), MPVOID);
  return VK_CONTROL::FinishCreate();
}

vk_boolean VK_RADIO_BUTTON::Report(ULONG msg, unsigned short code, MPARAM) {
  if (msg != WM_CONTROL || code != BN_CLICKED) return 0;
  // Answers 1 even without an event id, so the click counts as handled either way.
  if (eventId) Fire();
  return 1;
}

void VK_RADIO_BUTTON::SetCheck(vk_boolean on) {
  checked = on ? 1 : 0;
  if (GetHandle()) WinSendMsg(GetHandle(), BM_SETCHECK, MPFROMSHORT(checked), MPVOID);
}

vk_boolean VK_RADIO_BUTTON::IsChecked() const {
  if (!GetHandle()) return checked;
  return SHORT1FROMMR(WinSendMsg(GetHandle(), BM_QUERYCHECK, MPVOID, MPVOID)) ? 1 : 0;
}

// ---- VK_ENTRY_FIELD

VK_ENTRY_FIELD::VK_ENTRY_FIELD() : VK_ENTRY_FIELD(VK_VCOORD(), "") {}

// controlData must point at this object's own data, not at the source's.
VK_ENTRY_FIELD::VK_ENTRY_FIELD(const VK_ENTRY_FIELD& other) : VK_CONTROL(other), data(other.data) {
  controlData = &data;
}

VK_ENTRY_FIELD::VK_ENTRY_FIELD(const VK_VCOORD& position, const char* text, unsigned short limit, vk_boolean framed)
    : VK_CONTROL(WC_ENTRYFIELD, position, text) {
  // The limit passes to the control as creation data through controlData, which SystemCreate hands
  // to Create.
  data = ENTRYFDATA{sizeof(ENTRYFDATA), limit, 0, 0};
  controlData = &data;
  AddStyle(WS_TABSTOP | ES_AUTOSCROLL | (framed ? ES_MARGIN : 0));
}

const char* VK_ENTRY_FIELD::ClassName() const { return "VK_ENTRY_FIELD::"; }
unsigned long VK_ENTRY_FIELD::ClassId() const { return Id; }
const unsigned long* VK_ENTRY_FIELD::IdArray() const { return entryIds; }
VK_OBJECT* VK_ENTRY_FIELD::NewSpecies() const { return new VK_ENTRY_FIELD(); }
VK_OBJECT* VK_ENTRY_FIELD::Duplicate() const { return new VK_ENTRY_FIELD(*this); }

vk_boolean VK_ENTRY_FIELD::Report(ULONG msg, unsigned short code, MPARAM) {
  if (msg != WM_CONTROL || code != EN_CHANGE) return 0;
  if (eventId) Fire();
  return 1;
}

void VK_ENTRY_FIELD::SetText(const char* text) {
  // Kept as the title too, so that a field made later starts with it.
  std::string t = text ? text : "";
  // Text is cut to the limit: with a limit of 4, "hello" becomes "hell", and a limit of 0 gives an
  // empty text.
  if (t.size() > data.cchEditLimit) t.resize(data.cchEditLimit);
  SetTitle(t.c_str());
}

// Without a window, the title is copied up to size − 1 characters and terminated. With size 4 and
// "hello" the buffer holds "hel" and the answer is 3.
unsigned long VK_ENTRY_FIELD::GetText(char* buffer, unsigned long size) const {
  if (!buffer || size == 0) return 0;
  if (GetHandle()) return static_cast<unsigned long>(WinQueryWindowText(GetHandle(), static_cast<LONG>(size), buffer));
  const char* t = GetTitle().Data();
  unsigned long n = std::min<unsigned long>(static_cast<unsigned long>(strlen(t)), size - 1);
  memcpy(buffer, t, n);
  buffer[n] = 0;
  return n;
}

VK_STRING VK_ENTRY_FIELD::GetText() const {
  // The buffer is one longer than the length so the terminator fits.
  unsigned long n = TextLength();
  std::string buf(n + 1, '\0');
  GetText(&buf[0], n + 1);
  return VK_STRING(buf.c_str());
}

unsigned long VK_ENTRY_FIELD::TextLength() const {
  if (GetHandle()) return static_cast<unsigned long>(WinQueryWindowTextLength(GetHandle()));
  return static_cast<unsigned long>(strlen(GetTitle().Data()));
}

// Stored so a window made later gets it through its creation data.
void VK_ENTRY_FIELD::SetTextLimit(unsigned short limit) {
  data.cchEditLimit = limit;
  if (GetHandle()) WinSendMsg(GetHandle(), EM_SETTEXTLIMIT, MPFROMSHORT(limit), MPVOID);
}

void VK_ENTRY_FIELD::SetSelection(unsigned short from, unsigned short to) {
  if (GetHandle()) WinSendMsg(GetHandle(), EM_SETSEL, MPFROM2SHORT(from, to), MPVOID);
}

// ---- VK_STATIC_TEXT

VK_STATIC_TEXT::VK_STATIC_TEXT() : VK_STATIC_TEXT(VK_VCOORD(), "") {}
VK_STATIC_TEXT::VK_STATIC_TEXT(const VK_STATIC_TEXT& other) : VK_CONTROL(other) {}
VK_STATIC_TEXT::VK_STATIC_TEXT(const VK_VCOORD& position, const char* text, unsigned long alignment)
    : VK_CONTROL(WC_STATIC, position, text) {
  AddStyle(SS_TEXT | alignment);
}

const char* VK_STATIC_TEXT::ClassName() const { return "VK_STATIC_TEXT::"; }
unsigned long VK_STATIC_TEXT::ClassId() const { return Id; }
const unsigned long* VK_STATIC_TEXT::IdArray() const { return staticIds; }
VK_OBJECT* VK_STATIC_TEXT::NewSpecies() const { return new VK_STATIC_TEXT(); }
VK_OBJECT* VK_STATIC_TEXT::Duplicate() const { return new VK_STATIC_TEXT(*this); }

// ---- Reports of controls

vk_boolean VkControlReport(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* result) {
  if (result) *result = nullptr;
  USHORT id = SHORT1FROMMP(mp1);
  USHORT code = msg == WM_COMMAND ? SHORT1FROMMP(mp2) : SHORT2FROMMP(mp1);
  // Menus report to themselves, and commands of no control (Esc in a dialog) are the window's.
  if (msg == WM_COMMAND && code != CMDSRC_PUSHBUTTON) return 0;
  HWND child = WinWindowFromID(hwnd, id);
  if (!child) return 0;
  VK_CONTROL* c = dynamic_cast<VK_CONTROL*>(VK_WINDOW::FromHandle(child));
  if (!c) return 0;
  return c->Report(msg, code, mp2);
}
