/*
 * Builds top-level windows over the platform frame class, subclassed so the frame's messages reach
 * the object. A client and a menu bar sit in the frame as children, placed by position objects
 * whose margins are measured with WinCalcFrameRect. Accelerators live in a vector and become a
 * platform table whenever the frame has a window. Accelerator commands go to the menu bar when it
 * holds that item, and become events for the receiver otherwise. RunModal makes the frame if
 * needed and blocks in the dialog loop. EndModal, reached directly or through the client's
 * EndDialog, stores the result and ends the loop; RunModal then hides the frame and hands the
 * result to its caller.
 */
#include "VK_FRAME.h"

#include <algorithm>

#include "VK_APP.h"
#include "VK_FACT.h"
#include "VK_MENU.h"
#include "pm_display.h"

namespace {

const unsigned long frameIds[] = {VK_FRAME::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};
const unsigned long clientIds[] = {VK_FRAME_CLIENT::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};
// Each list gives the class and then its ancestors, ended by 0; the tool box list includes the
// client's id, so a tool box is a kind of client.
const unsigned long toolIds[] = {VK_TOOL_BOX_CLIENT::Id, VK_FRAME_CLIENT::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};

VK_OBJECT* createFrame() { return new VK_FRAME(); }
VK_OBJECT* createClient() { return new VK_FRAME_CLIENT(); }
VK_OBJECT* createTool() { return new VK_TOOL_BOX_CLIENT(); }

// The && chain stops registering at the first creator that fails.
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_FRAME::Id, "VK_FRAME::", createFrame) &&
    AddCreatorToFactory(VK_FRAME_CLIENT::Id, "VK_FRAME_CLIENT::", createClient) &&
    AddCreatorToFactory(VK_TOOL_BOX_CLIENT::Id, "VK_TOOL_BOX_CLIENT::", createTool);

// Where a client lies: its frame less the border and title bar (margins in pixels).
class ClientPosition : public VK_VCOORD {
 public:
  // These are margins, not coordinates: the client gets the parent's rectangle less each one.
  ClientPosition(LONG left, LONG bottom, LONG right, LONG top) : l(left), b(bottom), r(right), t(top) {}
  VK_OBJECT* NewSpecies() const override { return new ClientPosition(0, 0, 0, 0); }
  VK_OBJECT* Duplicate() const override { return new ClientPosition(*this); }
  void Calculate(const VK_RECTANGLE& parent, VK_POINT& origin, VK_POINT& size) const override {
    origin = VK_POINT(l, b);
    // A 400x300 frame with margins 4, 4, 4, 26 gives origin (4,4) and size 392x270; a frame
    // narrower than l + r gets width 0, never a negative one.
    size = VK_POINT(std::max<int32_t>(0, parent.Width() - l - r), std::max<int32_t>(0, parent.Height() - b - t));
  }
  // Where the client is put stays the frame's business.
  void Adjust(const VK_RECTANGLE&, const VK_RECTANGLE&) override {}

 private:
  LONG l, b, r, t;
};

// The first window that takes the keyboard (WS_TABSTOP, shown, enabled), in creation order.
HWND firstTabStop(HWND parent, int depth) {
  // Searches at most 16 levels below the starting window.
  if (depth > 16) return 0;
  // QW_BOTTOM and then QW_PREV walk the siblings from the bottom of the z-order upward.
  for (HWND c = WinQueryWindow(parent, QW_BOTTOM); c; c = WinQueryWindow(c, QW_PREV)) {
    if ((WinQueryWindowULong(c, QWL_STYLE) & WS_TABSTOP) && WinIsWindowVisible(c) && WinIsWindowEnabled(c)) return c;
    // Depth first: a window's descendants are searched before its next sibling.
    if (HWND inner = firstTabStop(c, depth + 1)) return inner;
  }
  return 0;
}

}  // namespace

// ---- VK_FRAME

VK_FRAME::VK_FRAME() : frameFlags(DefaultFlags), result(nullptr), running(false), accelTable(0) {
  // Keeps the frame's own painting off the client and the menu bar.
  AddStyle(WS_CLIPCHILDREN);
}

// A copy has no menu bar child, so FCF_MENU is dropped; the accelerator list is copied, but the
// table is not, and one is built when the copy is created.
VK_FRAME::VK_FRAME(const VK_FRAME& other)
    : VK_VWINDOW(other), frameFlags(other.frameFlags & ~FCF_MENU), result(nullptr), running(false),
      accelerators(other.accelerators), accelTable(0) {}

VK_FRAME::VK_FRAME(const VK_VCOORD& position, const char* title, VK_WINDOW* client, unsigned long flags)
    : VK_VWINDOW(position, title), frameFlags(flags), result(nullptr), running(false), accelTable(0) {
  AddStyle(WS_CLIPCHILDREN);
  if (client) SetClient(client);
}

VK_FRAME::~VK_FRAME() {
  delete result;
  if (accelTable) WinDestroyAccelTable(accelTable);
  // The frame's own procedure takes the window back for its last messages.
  if (GetHandle() && GetDefaultProc()) WinSubclassWindow(GetHandle(), GetDefaultProc());
}

const char* VK_FRAME::ClassName() const { return "VK_FRAME::"; }
unsigned long VK_FRAME::ClassId() const { return Id; }
const unsigned long* VK_FRAME::IdArray() const { return frameIds; }
VK_OBJECT* VK_FRAME::NewSpecies() const { return new VK_FRAME(); }
VK_OBJECT* VK_FRAME::Duplicate() const { return new VK_FRAME(*this); }

vk_boolean VK_FRAME::SystemCreate() {
  // On the desktop, so that it is found there by its id; owned by the parent window.
  if (!PrepareCreate(0)) return 0;
  CLASSINFO ci;
  // The frame class procedure is looked up so that it can be handed to Create along with the frame
  // flags.
  if (!WinQueryClassInfo(VK_APPLICATION::AnchorBlock(), WC_FRAME, &ci)) return 0;
  ULONG fl = frameFlags;
  if (!Create(WC_FRAME, nullptr, ci.pfnWindowProc, &fl)) return 0;
  // From here on, the frame's messages pass through VkWindowProc to this object.
  WinSubclassWindow(GetHandle(), VkWindowProc);
  if (VK_WINDOW* client = GetClient()) {
    // With TRUE, WinCalcFrameRect turns a frame rectangle into its client rectangle; on 0..100 a
    // result of (4,4,96,74) gives margins left 4, bottom 4, right 4, top 26.
    RECTL all{0, 0, 100, 100};
    RECTL in = all;
    WinCalcFrameRect(GetHandle(), &in, TRUE);
    client->SetPosition(new ClientPosition(in.xLeft, in.yBottom, all.xRight - in.xRight, all.yTop - in.yTop));
  }
  // Bar placement and the accelerator table both need the handle, so they come after Create.
  placeMenuBar();
  applyAccelerators();
  return FinishCreate();
}

MRESULT VK_FRAME::SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) {
  if (msg == WM_PAINT && def) return VK_CONTROL::PaintAfterClass(*this, mp1, mp2, def);
  switch (msg) {
    case WM_COMMAND:
      // Only accelerator commands are taken here; any other WM_COMMAND goes on to the base
      // handler.
      if (SHORT1FROMMP(mp2) == CMDSRC_ACCELERATOR) {
        Command(SHORT1FROMMP(mp1), CMDSRC_ACCELERATOR);
        return 0;
      }
      break;
    case WM_CLOSE:
      // If the receiver uses CloseEvent, the close stops here and the receiver decides; otherwise
      // the default procedure closes.
      if (CloseRequested()) return 0;
      return (def ? def : WinDefWindowProc)(GetHandle(), msg, mp1, mp2);
    case WM_SIZE:
      // Minimised, the frame is its title bar alone: the client keeps its size.
      if (IsMinimized()) return (def ? def : WinDefWindowProc)(GetHandle(), msg, mp1, mp2);
      break;
    default:
      break;
  }
  return VK_VWINDOW::SystemEventHandle(msg, mp1, mp2, def);
}

VK_MENU_BAR* VK_FRAME::GetMenuBar() const {
  VK_WINDOW* w = GetChild(FID_MENU);
  // A child at FID_MENU counts only when it is a menu bar.
  return w && w->IsKindOf(VK_MENU_BAR::Id) ? static_cast<VK_MENU_BAR*>(w) : nullptr;
}

vk_boolean VK_FRAME::SetMenuBar(VK_MENU_BAR* bar) {
  if (!bar) return 0;
  // A frame that already has its window takes a bar only if it was created with FCF_MENU.
  if (GetHandle() && !(frameFlags & FCF_MENU)) return 0;
  frameFlags |= FCF_MENU;
  // A bar without a receiver takes the frame's.
  if (!bar->receiver && receiver) bar->ChangeResiver(receiver);
  // Before creation the bar is only added; SystemCreate places it.
  if (!GetHandle()) return AddChild(FID_MENU, bar);
  bar->SetPosition(nullptr);
  if (!AddChild(FID_MENU, bar)) return 0;
  placeMenuBar();
  return 1;
}

// The bar lies under the title bar across the frame, wherever the frame's size takes it.
void VK_FRAME::placeMenuBar() {
  VK_MENU_BAR* bar = GetMenuBar();
  if (!bar || !GetHandle()) return;
  RECTL all{0, 0, 100, 100};
  RECTL in = all;
  WinCalcFrameRect(GetHandle(), &in, TRUE);
  // The bar's height is the system's menu height.
  const LONG menu = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  // Bottom margin: the client's height and its bottom margin, counted from the frame's top.
  class BarPosition : public VK_VCOORD {
   public:
    BarPosition(LONG side, LONG fromTop, LONG height) : s(side), t(fromTop), h(height) {}
    VK_OBJECT* NewSpecies() const override { return new BarPosition(0, 0, 0); }
    VK_OBJECT* Duplicate() const override { return new BarPosition(*this); }
    void Calculate(const VK_RECTANGLE& parent, VK_POINT& origin, VK_POINT& size) const override {
      origin = VK_POINT(s, std::max<int32_t>(0, parent.Height() - t - h));
      size = VK_POINT(std::max<int32_t>(0, parent.Width() - 2 * s), h);
    }
    void Adjust(const VK_RECTANGLE&, const VK_RECTANGLE&) override {}

   private:
    LONG s, t, h;
  };
  // With a top margin of 46 and a menu height of 20, fromTop is 26, so the bar's bottom is Height
  // - 46: exactly the client's top.
  bar->SetPosition(new BarPosition(in.xLeft, all.yTop - in.yTop - menu, menu));
  if (bar->GetHandle()) bar->Reposition();
}

vk_boolean VK_FRAME::AddAccelerator(unsigned short command, unsigned short key, unsigned short flags) {
  // Needs a nonzero key and exactly one of AF_CHAR and AF_VIRTUALKEY; both or neither answers 0.
  if (!key || ((flags & AF_CHAR) != 0) == ((flags & AF_VIRTUALKEY) != 0)) return 0;
  // Any flag bits other than these five are dropped.
  const unsigned short kind = flags & (AF_CHAR | AF_VIRTUALKEY | AF_SHIFT | AF_CONTROL | AF_ALT);
  auto same = [&](const ACCEL& a) {
    // Character keys match regardless of case, so 's' and 'S' with the same modifiers are one
    // binding.
    return a.fs == kind && (kind & AF_CHAR ? tolower(a.key) == tolower(key) : a.key == key);
  };
  // An older binding of the same key is removed, so the new command takes its place.
  accelerators.erase(std::remove_if(accelerators.begin(), accelerators.end(), same), accelerators.end());
  accelerators.push_back(ACCEL{kind, key, command});
  // Without a window the list is only kept, and SystemCreate applies it.
  return GetHandle() ? applyAccelerators() : 1;
}

vk_boolean VK_FRAME::applyAccelerators() {
  if (!GetHandle()) return 0;
  // The new table is built before the old one is destroyed, so a failure keeps the current table;
  // an empty list installs none.
  HACCEL fresh = accelerators.empty() ? 0 : pmCreateAccelTable(accelerators.data(), (ULONG)accelerators.size());
  if (!accelerators.empty() && !fresh) return 0;
  WinSetAccelTable(VK_APPLICATION::AnchorBlock(), fresh, GetHandle());
  if (accelTable) WinDestroyAccelTable(accelTable);
  accelTable = fresh;
  return 1;
}

vk_boolean VK_FRAME::Command(unsigned short id, unsigned short source) {
  if (VK_MENU_BAR* bar = GetMenuBar()) {
    // Items the bar holds go through the bar, and a disabled item answers 0 without sending
    // anything.
    if (bar->FindItem(id)) {
      if (!bar->IsItemEnabled(id)) return 0;
      return bar->ChooseItem(id);
    }
  }
  (void)source;
  VK_EVENT event(id);
  return SendEvent(&event, nullptr);
}

vk_boolean VK_FRAME::CloseRequested() {
  VK_EVENT event(CloseEvent);
  // Without a receiver this answers 0, so WM_CLOSE falls to the default procedure.
  return receiver ? SendEvent(&event, nullptr) : 0;
}

vk_boolean VK_FRAME::Minimize() {
  return GetHandle() && WinSetWindowPos(GetHandle(), 0, 0, 0, 0, 0, SWP_MINIMIZE) ? 1 : 0;
}
vk_boolean VK_FRAME::Maximize() {
  return GetHandle() && WinSetWindowPos(GetHandle(), 0, 0, 0, 0, 0, SWP_MAXIMIZE) ? 1 : 0;
}
vk_boolean VK_FRAME::Restore() {
  return GetHandle() && WinSetWindowPos(GetHandle(), 0, 0, 0, 0, 0, SWP_RESTORE) ? 1 : 0;
}
vk_boolean VK_FRAME::IsMinimized() const {
  return GetHandle() && (WinQueryWindowULong(GetHandle(), QWL_STYLE) & WS_MINIMIZED) ? 1 : 0;
}
vk_boolean VK_FRAME::IsMaximized() const {
  return GetHandle() && (WinQueryWindowULong(GetHandle(), QWL_STYLE) & WS_MAXIMIZED) ? 1 : 0;
}

VK_FROZEN_CALL* VK_FRAME::ChangeResiver(VK_FROZEN_CALL* newReceiver) {
  VK_FROZEN_CALL* old = VK_VWINDOW::ChangeResiver(newReceiver);
  // The client and the menu bar follow the frame to the new receiver.
  if (VK_WINDOW* client = GetClient()) client->ChangeResiver(newReceiver);
  if (VK_MENU_BAR* bar = GetMenuBar()) bar->ChangeResiver(newReceiver);
  return old;
}

vk_boolean VK_FRAME::SetClient(VK_WINDOW* client) {
  if (!client) return 0;
  // A client without a receiver takes the frame's.
  if (!client->receiver && receiver) client->ChangeResiver(receiver);
  // Margins can only be measured once the frame has a window; before that, SystemCreate sets them.
  if (GetHandle()) {
    RECTL all{0, 0, 100, 100};
    RECTL in = all;
    WinCalcFrameRect(GetHandle(), &in, TRUE);
    client->SetPosition(new ClientPosition(in.xLeft, in.yBottom, all.xRight - in.xRight, all.yTop - in.yTop));
  }
  return AddChild(ClientId, client);
}

vk_boolean VK_FRAME::BringBack() {
  if (!GetHandle()) return 0;
  AddStyle(WS_VISIBLE);
  return WinSetWindowPos(GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER) ? 1 : 0;
}

VK_EVENT* VK_FRAME::RunModal(VK_WINDOW* owner) {
  // A frame already running answers null, so runs never nest.
  if (running) return nullptr;
  VK_WINDOW* formerParent = GetParentWindow();
  bool borrowed = false;
  // The owner is borrowed only when the frame has no parent, and it is given back after the run.
  if (owner && !formerParent) {
    // Placed relative to, and owned by, the window that runs it, for this run.
    SetParentWindow(owner);
    borrowed = true;
  }
  if (!GetHandle()) {
    if (!SystemCreate()) {
      // If creation fails, the borrowed parent is given back before returning.
      if (borrowed) SetParentWindow(nullptr);
      return nullptr;
    }
  } else if (owner && owner->GetHandle()) {
    // An existing frame is only re-owned by the window that runs it.
    WinSetOwner(GetHandle(), owner->GetHandle());
  }
  // Any result left over from an earlier run is dropped.
  delete result;
  result = nullptr;
  running = true;
  const HWND h = GetHandle();
  // Blocks until the dialog is dismissed, as EndModal does.
  WinProcessDlg(h);
  running = false;
  if (GetHandle()) Hide();
  if (borrowed) SetParentWindow(formerParent);
  // The caller owns the returned event; it is null when the run ended without one, as on Cancel or
  // close.
  VK_EVENT* out = result;
  result = nullptr;
  return out;
}

vk_boolean VK_FRAME::EndModal(VK_EVENT* r) {
  if (!running || !GetHandle()) {
    // The frame takes r in every case, so r is deleted when nothing is running.
    delete r;
    return 0;
  }
  // Storing the same pointer twice must not delete it.
  if (r != result) delete result;
  result = r;
  return WinDismissDlg(GetHandle(), DID_OK) ? 1 : 0;
}

// ---- VK_FRAME_CLIENT

const char* VK_FRAME_CLIENT::ClassName() const { return "VK_FRAME_CLIENT::"; }
unsigned long VK_FRAME_CLIENT::ClassId() const { return Id; }
const unsigned long* VK_FRAME_CLIENT::IdArray() const { return clientIds; }
VK_OBJECT* VK_FRAME_CLIENT::NewSpecies() const { return new VK_FRAME_CLIENT(); }
VK_OBJECT* VK_FRAME_CLIENT::Duplicate() const { return new VK_FRAME_CLIENT(*this); }

VK_FRAME* VK_FRAME_CLIENT::GetFrame() const {
  VK_WINDOW* p = GetParentWindow();
  // Null when the parent is not a frame; EndDialog then deletes r itself.
  return p && p->IsKindOf(VK_FRAME::Id) ? static_cast<VK_FRAME*>(p) : nullptr;
}

vk_boolean VK_FRAME_CLIENT::EndDialog(VK_EVENT* r) {
  VK_FRAME* f = GetFrame();
  if (!f) {
    delete r;
    return 0;
  }
  return f->EndModal(r);
}

MRESULT VK_FRAME_CLIENT::SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) {
  VK_FRAME* f = GetFrame();
  switch (msg) {
    case WM_CHAR:
      // Keyboard handling goes first, then the dialog keys through pmDlgKeyboard, then the default
      // procedure.
      if (KeyboardEvent(CHARMSG_FS(mp1), CHAR3FROMMP(mp1), CHAR4FROMMP(mp1), CHARMSG_CH(mp2), CHARMSG_VK(mp2)))
        return MRFROMLONG(TRUE);
      if (pmDlgKeyboard(GetHandle(), mp1, mp2)) return MRFROMLONG(TRUE);
      return (def ? def : WinDefWindowProc)(GetHandle(), msg, mp1, mp2);
    case WM_COMMAND:
      // DID_CANCEL from CMDSRC_OTHER ends a running dialog with no result.
      if (SHORT1FROMMP(mp2) == CMDSRC_OTHER && SHORT1FROMMP(mp1) == DID_CANCEL && f && f->IsRunning()) {
        EndDialog(nullptr);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      // A dialog that comes up hands the keyboard to its first control.
      if (LONGFROMMP(mp2) && f && f->IsRunning()) {
        HWND first = firstTabStop(GetHandle(), 0);
        if (first) WinSetFocus(HWND_DESKTOP, first);
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing a running dialog ends the run with no result, instead of passing the close on.
      if (f && f->IsRunning()) {
        EndDialog(nullptr);
        return 0;
      }
      break;
    default:
      break;
  }
  return VK_VWINDOW::SystemEventHandle(msg, mp1, mp2, def);
}

// ---- VK_TOOL_BOX_CLIENT

const char* VK_TOOL_BOX_CLIENT::ClassName() const { return "VK_TOOL_BOX_CLIENT::"; }
unsigned long VK_TOOL_BOX_CLIENT::ClassId() const { return Id; }
// The tool box client differs from the frame client only in its class id and id list.
const unsigned long* VK_TOOL_BOX_CLIENT::IdArray() const { return toolIds; }
VK_OBJECT* VK_TOOL_BOX_CLIENT::NewSpecies() const { return new VK_TOOL_BOX_CLIENT(); }
VK_OBJECT* VK_TOOL_BOX_CLIENT::Duplicate() const { return new VK_TOOL_BOX_CLIENT(*this); }
