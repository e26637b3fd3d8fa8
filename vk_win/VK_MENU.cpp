/*
 * Keeps menu items in the items vector, so they can be appended, checked, disabled or given
 * bitmaps before any window exists. insertItem pushes an entry into the platform menu once there
 * is a handle, and SystemCreate catches up through insertAll. FindItem searches this menu, then
 * its submenus, and reports the menu that holds the item; state changes act on that menu. A
 * platform choice arrives as WM_COMMAND and becomes ChooseItem, whose deliver sends the event to
 * the item's target or up the parentMenu links. The menu bar routes choices through its frame
 * instead, and deletes its submenus when it goes.
 */
#include "VK_MENU.h"

#include <algorithm>

#include "VK_APP.h"
#include "VK_FACT.h"
#include "VK_FRAME.h"

namespace {

// Zero-terminated id lists for IdArray, each starting with its class's own id.
const unsigned long itemIds[] = {VK_MENU_ITEM::Id, 4096, 0};
const unsigned long menuIds[] = {VK_VMENU::Id, VK_CONTROL::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};
const unsigned long barIds[] = {VK_MENU_BAR::Id, VK_VMENU::Id, VK_CONTROL::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};

VK_OBJECT* createItem() { return new VK_MENU_ITEM(); }
VK_OBJECT* createMenu() { return new VK_VMENU(); }
VK_OBJECT* createBar() { return new VK_MENU_BAR(); }

// Registers the creators during static initialization; because of &&, no creator after a failed
// one is registered.
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_MENU_ITEM::Id, "VK_MENU_ITEM::", createItem) &&
    AddCreatorToFactory(VK_VMENU::Id, "VK_VMENU::", createMenu) &&
    AddCreatorToFactory(VK_MENU_BAR::Id, "VK_MENU_BAR::", createBar);

}  // namespace

// ---- VK_MENU_ITEM

VK_MENU_ITEM::VK_MENU_ITEM() : itemId(0), submenu(nullptr), target(nullptr) {}

VK_MENU_ITEM::VK_MENU_ITEM(const char* text, unsigned short id, VK_VMENU* sub, VK_FROZEN_CALL* t)
    : VK_STRING(text), itemId(id), submenu(sub), target(t) {}

VK_MENU_ITEM::VK_MENU_ITEM(const VK_STRING& text, unsigned short id, VK_VMENU* sub, VK_FROZEN_CALL* t)
    : VK_STRING(text), itemId(id), submenu(sub), target(t) {}

VK_MENU_ITEM::VK_MENU_ITEM(const VK_MENU_ITEM& other)
    : VK_STRING(other), itemId(other.itemId), submenu(other.submenu), target(other.target) {}

VK_MENU_ITEM& VK_MENU_ITEM::operator=(const VK_MENU_ITEM& other) {
  VK_STRING::operator=(other);
  itemId = other.itemId;
  submenu = other.submenu;
  target = other.target;
  return *this;
}

const char* VK_MENU_ITEM::ClassName() const { return "VK_MENU_ITEM::"; }
unsigned long VK_MENU_ITEM::ClassId() const { return Id; }
const unsigned long* VK_MENU_ITEM::IdArray() const { return itemIds; }
VK_OBJECT* VK_MENU_ITEM::NewSpecies() const { return new VK_MENU_ITEM(); }
VK_OBJECT* VK_MENU_ITEM::Duplicate() const { return new VK_MENU_ITEM(*this); }

// ---- VK_VMENU

VK_VMENU::VK_VMENU() : VK_CONTROL(WC_MENU, VK_VCOORD(), ""), parentMenu(nullptr), topSpace(0), nextSeparatorId(0) {
  SetFlag(VK_WF_POPUP);
  RemoveStyle(WS_VISIBLE);
}

VK_VMENU::VK_VMENU(const VK_VMENU& other)
    : VK_CONTROL(other), parentMenu(nullptr), topSpace(other.topSpace), nextSeparatorId(0) {}

VK_VMENU::~VK_VMENU() {
  // Items are moved out first, so during SmartDestroy the menu already holds none.
  std::vector<Entry> held;
  held.swap(items);
  for (const Entry& e : held) {
    if (!e.item) continue;
    // VkRelease undoes the hold that Append took; SmartDestroy keeps an item that another holder
    // still has.
    VkRelease(e.item);
    SmartDestroy(e.item);
  }
}

const char* VK_VMENU::ClassName() const { return "VK_VMENU::"; }
unsigned long VK_VMENU::ClassId() const { return Id; }
const unsigned long* VK_VMENU::IdArray() const { return menuIds; }
VK_OBJECT* VK_VMENU::NewSpecies() const { return new VK_VMENU(); }
VK_OBJECT* VK_VMENU::Duplicate() const { return new VK_VMENU(*this); }

vk_boolean VK_VMENU::SystemCreate() {
  // The window is created with the platform menu procedure, then subclassed so its messages reach
  // SystemEventHandle; items go in only after the handle exists, since insertItem needs one.
  if (!PrepareCreate(0)) return 0;
  CLASSINFO ci;
  if (!WinQueryClassInfo(VK_APPLICATION::AnchorBlock(), WC_MENU, &ci)) return 0;
  if (!Create(WC_MENU, "", ci.pfnWindowProc)) return 0;
  WinSubclassWindow(GetHandle(), VkWindowProc);
  // The menu is its own owner: what it asks about its items comes back to this object.
  WinSetOwner(GetHandle(), GetHandle());
  if (topSpace) WinSendMsg(GetHandle(), MM_SETTOPSPACE, MPFROMSHORT(topSpace), MPVOID);
  insertAll();
  return FinishCreate();
}

void VK_VMENU::insertAll() {
  for (const Entry& e : items) insertItem(e);
}

// The item id is the low word of mp1; answering 0 here stops the base handling.
MRESULT VK_VMENU::SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) {
  if (msg == WM_COMMAND && SHORT1FROMMP(mp2) == CMDSRC_MENU) {
    ChooseItem(SHORT1FROMMP(mp1));
    return 0;
  }
  return VK_CONTROL::SystemEventHandle(msg, mp1, mp2, def);
}

// Without a window this succeeds at once; the entry waits in items for insertAll.
vk_boolean VK_VMENU::insertItem(const Entry& e) {
  const HWND h = GetHandle();
  if (!h) return 1;
  // MIT_END appends; the item pointer rides as the item handle, which SetItemBitmap restores when
  // a bitmap is taken away.
  MENUITEM mi{MIT_END, e.style, e.attributes, 0, NULLHANDLE, 0};
  const char* text = nullptr;
  if (e.item) {
    mi.id = e.item->GetId();
    mi.hItem = reinterpret_cast<uintptr_t>(e.item);
    text = e.item->Data();
    // A submenu without a window is made here so that it can be attached; this menu is never
    // attached as its own submenu.
    VK_VMENU* sub = e.item->GetSubmenu();
    if (sub && sub != this) {
      if (!sub->GetHandle()) sub->SystemCreate();
      mi.hwndSubMenu = sub->GetHandle();
      if (mi.hwndSubMenu) mi.afStyle |= MIS_SUBMENU;
    }
    if (e.bitmap && e.bitmap->GetHandle()) {
      mi.afStyle = static_cast<USHORT>((mi.afStyle & ~(MIS_TEXT | MIS_OWNERDRAW)) | MIS_BITMAP);
      mi.hItem = e.bitmap->GetHandle();
    }
  }
  // MM_INSERTITEM answers the new position; a negative one is a failure.
  return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(h, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text)))) >= 0 ? 1 : 0;
}

vk_boolean VK_VMENU::Append(VK_MENU_ITEM* item, unsigned short style) {
  if (!item) return 0;
  Entry e{item, style, 0, nullptr};
  VkHold(item);
  items.push_back(e);
  // parentMenu, read by deliver, points at the menu that appended the submenu last.
  if (VK_VMENU* sub = item->GetSubmenu()) {
    if (sub != this) sub->parentMenu = this;
  }
  return insertItem(e);
}

vk_boolean VK_VMENU::AppendSubmenu(VK_MENU_ITEM* item, VK_VMENU* submenu, unsigned short style) {
  // Refuses a null item, or this menu as its own submenu.
  if (!item || submenu == this) return 0;
  item->SetSubmenu(submenu);
  return Append(item, style);
}

vk_boolean VK_VMENU::AppendSeparator() {
  // A separator holds no item, so it takes no refCount and id lookups skip it.
  Entry e{nullptr, MIS_SEPARATOR, 0, nullptr};
  items.push_back(e);
  return insertItem(e);
}

VK_MENU_ITEM* VK_VMENU::Remove(unsigned short id) {
  for (size_t i = 0; i < items.size(); ++i) {
    VK_MENU_ITEM* it = items[i].item;
    if (!it || it->GetId() != id) continue;
    // Only this menu is searched. The platform is asked without searching submenus (FALSE), and
    // the item is released, not destroyed, before it is handed back.
    items.erase(items.begin() + static_cast<long>(i));
    // The submenu window stays its menu object's.
    if (GetHandle()) WinSendMsg(GetHandle(), MM_REMOVEITEM, MPFROM2SHORT(id, FALSE), MPVOID);
    VkRelease(it);
    return it;
  }
  return nullptr;
}

void VK_VMENU::Clear() {
  if (GetHandle()) {
    // Removes the item at position 0 until the count is zero; a removal that does not lower the
    // count ends the loop.
    while (SHORT1FROMMR(WinSendMsg(GetHandle(), MM_QUERYITEMCOUNT, MPVOID, MPVOID)) > 0) {
      USHORT id = SHORT1FROMMR(WinSendMsg(GetHandle(), MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), MPVOID));
      LONG before = SHORT1FROMMR(WinSendMsg(GetHandle(), MM_QUERYITEMCOUNT, MPVOID, MPVOID));
      WinSendMsg(GetHandle(), MM_REMOVEITEM, MPFROM2SHORT(id, FALSE), MPVOID);
      if (SHORT1FROMMR(WinSendMsg(GetHandle(), MM_QUERYITEMCOUNT, MPVOID, MPVOID)) >= before) break;
    }
  }
  std::vector<Entry> held;
  held.swap(items);
  for (const Entry& e : held) {
    if (!e.item) continue;
    VkRelease(e.item);
    SmartDestroy(e.item);
  }
}

// Counts items only: for [A, separator, B] it answers 2, and At(1) answers B.
unsigned long VK_VMENU::Entries() const {
  unsigned long n = 0;
  for (const Entry& e : items) n += e.item ? 1 : 0;
  return n;
}

VK_MENU_ITEM* VK_VMENU::At(unsigned long index) const {
  for (const Entry& e : items) {
    if (!e.item) continue;
    if (index == 0) return e.item;
    --index;
  }
  return nullptr;
}

VK_MENU_ITEM* VK_VMENU::FindItem(unsigned short id, VK_VMENU** holder) const { return findIn(id, holder, 0); }

VK_MENU_ITEM* VK_VMENU::findIn(unsigned short id, VK_VMENU** holder, int depth) const {
  // Depth first, as the platform searches; submenus that open each other are cut off.
  if (depth > 32) return nullptr;
  // Own items come first, so a match here wins over a deeper one with the same id; holder gets the
  // menu where the item was found.
  for (const Entry& e : items) {
    if (e.item && e.item->GetId() == id) {
      if (holder) *holder = const_cast<VK_VMENU*>(this);
      return e.item;
    }
  }
  for (const Entry& e : items) {
    const VK_VMENU* sub = e.item ? e.item->GetSubmenu() : nullptr;
    if (!sub || sub == this) continue;
    if (VK_MENU_ITEM* found = sub->findIn(id, holder, depth + 1)) return found;
  }
  return nullptr;
}

VK_VMENU::Entry* VK_VMENU::entryOf(unsigned short id) {
  for (Entry& e : items)
    if (e.item && e.item->GetId() == id) return &e;
  return nullptr;
}

const VK_VMENU::Entry* VK_VMENU::entryOf(unsigned short id) const {
  for (const Entry& e : items)
    if (e.item && e.item->GetId() == id) return &e;
  return nullptr;
}

// The bitmap is stored in the holder's entry for a window made later; an existing window has its
// item queried and rewritten.
vk_boolean VK_VMENU::SetItemBitmap(unsigned short id, VK_BITMAP* bitmap) {
  VK_VMENU* holder = nullptr;
  if (!FindItem(id, &holder) || !holder) return 0;
  Entry* e = holder->entryOf(id);
  e->bitmap = bitmap;
  const HWND h = holder->GetHandle();
  if (!h) return 1;
  MENUITEM mi;
  if (!WinSendMsg(h, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi))) return 0;
  if (bitmap && bitmap->GetHandle()) {
    mi.afStyle = static_cast<USHORT>((mi.afStyle & ~(MIS_TEXT | MIS_OWNERDRAW)) | MIS_BITMAP);
    mi.hItem = bitmap->GetHandle();
  } else {
    // Without a bitmap, the text or owner-draw bits come back from the style the entry was
    // appended with.
    mi.afStyle = static_cast<USHORT>((mi.afStyle & ~MIS_BITMAP) | (e->style & (MIS_TEXT | MIS_OWNERDRAW)));
    mi.hItem = reinterpret_cast<uintptr_t>(e->item);
  }
  return WinSendMsg(h, MM_SETITEM, MPFROM2SHORT(0, FALSE), MPFROMP(&mi)) ? 1 : 0;
}

vk_boolean VK_VMENU::CheckItem(unsigned short id, vk_boolean on) {
  VK_VMENU* holder = nullptr;
  if (!FindItem(id, &holder) || !holder) return 0;
  Entry* e = holder->entryOf(id);
  // The stored attributes always change, so a window made later shows the state; the platform is
  // told only when a window exists.
  e->attributes = static_cast<unsigned short>(on ? (e->attributes | MIA_CHECKED) : (e->attributes & ~MIA_CHECKED));
  if (const HWND h = holder->GetHandle()) {
    WinSendMsg(h, MM_SETITEMATTR, MPFROM2SHORT(id, FALSE), MPFROM2SHORT(MIA_CHECKED, on ? MIA_CHECKED : 0));
  }
  return 1;
}

vk_boolean VK_VMENU::IsItemChecked(unsigned short id) const {
  VK_VMENU* holder = nullptr;
  if (!FindItem(id, &holder) || !holder) return 0;
  // With a window the platform is asked; before it exists, the stored attributes answer.
  if (const HWND h = holder->GetHandle()) {
    return SHORT1FROMMR(WinSendMsg(h, MM_QUERYITEMATTR, MPFROM2SHORT(id, FALSE), MPFROMSHORT(MIA_CHECKED))) ? 1 : 0;
  }
  return (holder->entryOf(id)->attributes & MIA_CHECKED) ? 1 : 0;
}

vk_boolean VK_VMENU::EnableItem(unsigned short id, vk_boolean on) {
  VK_VMENU* holder = nullptr;
  if (!FindItem(id, &holder) || !holder) return 0;
  Entry* e = holder->entryOf(id);
  e->attributes = static_cast<unsigned short>(on ? (e->attributes & ~MIA_DISABLED) : (e->attributes | MIA_DISABLED));
  if (const HWND h = holder->GetHandle()) {
    WinSendMsg(h, MM_SETITEMATTR, MPFROM2SHORT(id, FALSE), MPFROM2SHORT(MIA_DISABLED, on ? 0 : MIA_DISABLED));
  }
  return 1;
}

vk_boolean VK_VMENU::GetItemRect(unsigned short id, VK_RECTANGLE& rect) const {
  VK_VMENU* holder = nullptr;
  if (!FindItem(id, &holder) || !holder || !holder->GetHandle()) return 0;
  RECTL r;
  if (!WinSendMsg(holder->GetHandle(), MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r))) return 0;
  rect = VK_RECTANGLE::FromRECTL(r);
  return 1;
}

void VK_VMENU::SetTopSpace(long pixels) {
  // Negative values become 0: SetTopSpace(-5) stores 0.
  topSpace = pixels < 0 ? 0 : pixels;
  if (GetHandle()) WinSendMsg(GetHandle(), MM_SETTOPSPACE, MPFROMSHORT(topSpace), MPVOID);
}

vk_boolean VK_VMENU::PopUp(const VK_POINT& p) {
  // Makes the window on first use; the constrain flags keep the menu on the screen.
  if (!GetHandle() && !SystemCreate()) return 0;
  VK_WINDOW* parent = GetParentWindow();
  HWND from = parent && parent->GetHandle() ? parent->GetHandle() : HWND_DESKTOP;
  // The menu reports to itself: its choice and the drawing of its items come back here.
  return WinPopupMenu(from, GetHandle(), GetHandle(), p.x, p.y, 0, PU_HCONSTRAIN | PU_VCONSTRAIN) ? 1 : 0;
}

vk_boolean VK_VMENU::Close() {
  if (!GetHandle()) return 0;
  // TRUE dismisses the menu; the answer is 1 whenever a window exists, whether the menu is open or
  // not.
  WinSendMsg(GetHandle(), MM_ENDMENUMODE, MPFROMLONG(TRUE), MPVOID);
  return 1;
}

// Delivery starts at the menu that holds the item, so a submenu's receiver is asked before that of
// its parent menu.
vk_boolean VK_VMENU::ChooseItem(unsigned short id) {
  VK_VMENU* holder = nullptr;
  VK_MENU_ITEM* item = FindItem(id, &holder);
  if (!item || !holder) return 0;
  return holder->deliver(item);
}

vk_boolean VK_VMENU::deliver(VK_MENU_ITEM* item) {
  // The item's target wins. Otherwise each menu up the parentMenu chain, at most 32, offers its
  // receiver, then its parent window. For example, take an item in submenu S, opened from popup P
  // whose receiver is R: if S has neither, R gets the event.
  VK_EVENT event(item->GetId(), item);
  if (item->GetTarget()) return SendEvent(&event, item->GetTarget());
  const VK_VMENU* m = this;
  for (int depth = 0; m && depth < 32; ++depth, m = m->parentMenu) {
    if (m->receiver) return SendEvent(&event, m->receiver);
    if (m->GetParentWindow()) return SendEvent(&event, m->GetParentWindow());
  }
  return 0;
}

// ---- VK_MENU_BAR

VK_MENU_BAR::VK_MENU_BAR() {
  // A visible action-bar child under FID_MENU, the id its frame looks for.
  ClearFlag(VK_WF_POPUP);
  AddStyle(WS_VISIBLE | MS_ACTIONBAR);
  SetId(FID_MENU);
}

VK_MENU_BAR::VK_MENU_BAR(const VK_MENU_BAR& other) : VK_VMENU(other) {
  ClearFlag(VK_WF_POPUP);
  SetId(FID_MENU);
}

VK_MENU_BAR::~VK_MENU_BAR() {
  // Each distinct submenu is deleted once, even when two items share it; the base destructor then
  // releases the items.
  std::vector<VK_VMENU*> subs;
  for (const Entry& e : items) {
    VK_VMENU* sub = e.item ? e.item->GetSubmenu() : nullptr;
    if (sub && sub != this && std::find(subs.begin(), subs.end(), sub) == subs.end()) subs.push_back(sub);
  }
  for (VK_VMENU* sub : subs) delete sub;
}

const char* VK_MENU_BAR::ClassName() const { return "VK_MENU_BAR::"; }
unsigned long VK_MENU_BAR::ClassId() const { return Id; }
const unsigned long* VK_MENU_BAR::IdArray() const { return barIds; }
VK_OBJECT* VK_MENU_BAR::NewSpecies() const { return new VK_MENU_BAR(); }
VK_OBJECT* VK_MENU_BAR::Duplicate() const { return new VK_MENU_BAR(*this); }

vk_boolean VK_MENU_BAR::SystemCreate() {
  // Made as a child (VK_CF_CHILD) and with no top space; otherwise it follows the same order as a
  // popup.
  if (!PrepareCreate(VK_CF_CHILD)) return 0;
  CLASSINFO ci;
  if (!WinQueryClassInfo(VK_APPLICATION::AnchorBlock(), WC_MENU, &ci)) return 0;
  if (!Create(WC_MENU, "", ci.pfnWindowProc)) return 0;
  WinSubclassWindow(GetHandle(), VkWindowProc);
  // Its own owner, as a popup menu of the layer is: the choice comes back to this object.
  WinSetOwner(GetHandle(), GetHandle());
  insertAll();
  return FinishCreate();
}

MRESULT VK_MENU_BAR::SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) {
  if (msg == WM_COMMAND && SHORT1FROMMP(mp2) == CMDSRC_MENU) {
    // Inside a frame the choice goes to the frame's Command; elsewhere it is chosen directly.
    VK_WINDOW* p = GetParentWindow();
    if (p && p->IsKindOf(VK_FRAME::Id)) static_cast<VK_FRAME*>(p)->Command(SHORT1FROMMP(mp1), CMDSRC_MENU);
    else ChooseItem(SHORT1FROMMP(mp1));
    return 0;
  }
  return VK_VMENU::SystemEventHandle(msg, mp1, mp2, def);
}

// Reads only the stored attributes, never the platform menu; an unknown id answers 0.
vk_boolean VK_VMENU::IsItemEnabled(unsigned short id) const {
  VK_VMENU* holder = nullptr;
  if (!FindItem(id, &holder) || !holder) return 0;
  const Entry* e = holder->entryOf(id);
  return e && !(e->attributes & MIA_DISABLED) ? 1 : 0;
}
