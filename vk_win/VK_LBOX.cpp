/*
 * A platform list box and its drop-down variant that hold object entries and show each one as
 * text. The entries vector holds the objects, taken with VkHold on insertion and given up with
 * VkRelease on removal. The selected flags stand in for the platform selection while no window
 * exists. FinishCreate copies both into the new platform list; after that, each insertion, removal
 * and selection also goes to the window as a message, and the selection queries read the window
 * instead of the flags. Report turns the platform's selection notice into Fire with the selected
 * entry, except while FinishCreate is filling the list.
 */
#include "VK_LBOX.h"

#include <sstream>

#include "VK_FACT.h"
#include "VK_STR.h"

namespace {

// The id chains IdArray answers, the class's own id first and ended by 0.
const unsigned long listIds[] = {VK_LIST_BOX::Id, VK_CONTROL::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};
const unsigned long dropIds[] = {VK_DROPDOWN_LIST::Id, VK_LIST_BOX::Id, VK_CONTROL::Id, VK_VWINDOW::Id,
                                 VK_WINDOW::Id,        4864,            4096,            0};

VK_OBJECT* createList() { return new VK_LIST_BOX(); }
VK_OBJECT* createDrop() { return new VK_DROPDOWN_LIST(); }

// Registers both creators with the factory during static initialisation; because of the &&, the
// drop-down is registered only when the list box registration succeeds.
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_LIST_BOX::Id, "VK_LIST_BOX::", createList) &&
    AddCreatorToFactory(VK_DROPDOWN_LIST::Id, "VK_DROPDOWN_LIST::", createDrop);

}  // namespace

VK_LIST_BOX::VK_LIST_BOX() : VK_LIST_BOX(VK_VCOORD()) {}

// The copy takes the control's attributes only: its entry and selection vectors start empty.
VK_LIST_BOX::VK_LIST_BOX(const VK_LIST_BOX& other) : VK_CONTROL(other), filling(false) {}

VK_LIST_BOX::VK_LIST_BOX(const VK_VCOORD& position, vk_boolean multiple)
    : VK_CONTROL(WC_LISTBOX, position, ""), filling(false) {
  // Single selection unless multiple is given.
  AddStyle(WS_TABSTOP | (multiple ? LS_MULTIPLESEL : 0));
}

VK_LIST_BOX::VK_LIST_BOX(const char* cls, const VK_VCOORD& position) : VK_CONTROL(cls, position, ""), filling(false) {}

VK_LIST_BOX::~VK_LIST_BOX() {
  // entries is emptied before any entry is released and destroyed, so anything that reaches the
  // list during that finds no entries.
  std::vector<VK_OBJECT*> held;
  held.swap(entries);
  for (VK_OBJECT* e : held) release(e, true);
}

const char* VK_LIST_BOX::ClassName() const { return "VK_LIST_BOX::"; }
unsigned long VK_LIST_BOX::ClassId() const { return Id; }
const unsigned long* VK_LIST_BOX::IdArray() const { return listIds; }
VK_OBJECT* VK_LIST_BOX::NewSpecies() const { return new VK_LIST_BOX(); }
VK_OBJECT* VK_LIST_BOX::Duplicate() const { return new VK_LIST_BOX(*this); }

// A VK_STRING shows its data, any other object what its PrintTo writes, and null an empty string.
std::string VK_LIST_BOX::TextOf(const VK_OBJECT* entry) {
  if (!entry) return "";
  if (const VK_STRING* s = dynamic_cast<const VK_STRING*>(entry)) return s->Data();
  std::ostringstream os;
  entry->PrintTo(os);
  return os.str();
}

void VK_LIST_BOX::release(VK_OBJECT* entry, bool destroy) {
  // The destroy flag picks between handing the entry back, as RemoveAt does, and destroying it, as
  // the destructor does.
  VkRelease(entry);
  if (destroy) SmartDestroy(entry);
}

vk_boolean VK_LIST_BOX::FinishCreate() {
  const HWND h = ListHandle();
  // What the list starts with is no choice of the user's: no events while it is filled.
  filling = true;
  if (h) {
    // The platform list is emptied first, so afterwards it holds exactly the entries, in their
    // order.
    WinSendMsg(h, LM_DELETEALL, MPVOID, MPVOID);
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string t = TextOf(entries[i]);
      WinSendMsg(h, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t.c_str()));
      // Each item's handle is set to its entry pointer.
      WinSendMsg(h, LM_SETITEMHANDLE, MPFROMSHORT(i), MPFROMP(entries[i]));
    }
    // Only indices covered by both vectors are selected; flags past the last entry are ignored.
    for (size_t i = 0; i < selected.size() && i < entries.size(); ++i) {
      if (selected[i]) WinSendMsg(h, LM_SELECTITEM, MPFROMSHORT(i), MPFROMLONG(TRUE));
    }
  }
  filling = false;
  return VK_CONTROL::FinishCreate();
}

vk_boolean VK_LIST_BOX::Report(ULONG msg, unsigned short code, MPARAM) {
  if (msg != WM_CONTROL) return 0;
  if (code == LN_SELECT) {
    // Nothing fires without an event id, yet the notice counts as handled either way.
    if (eventId && !filling) Fire(GetSelected());
    return 1;
  }
  return 0;
}

VK_OBJECT* VK_LIST_BOX::At(unsigned long index) const { return index < entries.size() ? entries[index] : nullptr; }

unsigned long VK_LIST_BOX::IndexOf(const VK_OBJECT* entry) const {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == entry) return static_cast<unsigned long>(i);
  return NotFound;
}

VK_OBJECT* VK_LIST_BOX::FindEqual(const VK_OBJECT* like) const {
  if (!like) return nullptr;
  for (VK_OBJECT* e : entries)
    if (e && e->IsEqual(like)) return e;
  return nullptr;
}

VK_OBJECT* VK_LIST_BOX::Insert(VK_OBJECT* entry) { return InsertAt(Entries(), entry); }

VK_OBJECT* VK_LIST_BOX::InsertAt(unsigned long index, VK_OBJECT* entry) {
  // The platform list counts its items in 16 bits.
  if (!entry || entries.size() >= 32767) return nullptr;
  // An index past the end appends: with 3 entries, InsertAt(10, e) puts e at index 3.
  if (index > entries.size()) index = Entries();
  entries.insert(entries.begin() + static_cast<long>(index), entry);
  // Keeps the flags aligned with the entries; an entry beyond the last flag counts as unselected.
  if (index < selected.size()) selected.insert(selected.begin() + static_cast<long>(index), false);
  VkHold(entry);
  if (const HWND h = ListHandle()) {
    std::string t = TextOf(entry);
    WinSendMsg(h, LM_INSERTITEM, MPFROMSHORT(index), MPFROMP(t.c_str()));
    WinSendMsg(h, LM_SETITEMHANDLE, MPFROMSHORT(index), MPFROMP(entry));
  }
  return entry;
}

VK_OBJECT* VK_LIST_BOX::Remove(const VK_OBJECT* entry) {
  unsigned long i = IndexOf(entry);
  return i == NotFound ? nullptr : RemoveAt(i);
}

VK_OBJECT* VK_LIST_BOX::RemoveAt(unsigned long index) {
  // An index out of range gives null; otherwise the entry is released but not destroyed, and the
  // caller receives it.
  if (index >= entries.size()) return nullptr;
  VK_OBJECT* e = entries[index];
  entries.erase(entries.begin() + static_cast<long>(index));
  if (index < selected.size()) selected.erase(selected.begin() + static_cast<long>(index));
  if (const HWND h = ListHandle()) WinSendMsg(h, LM_DELETEITEM, MPFROMSHORT(index), MPVOID);
  release(e, false);
  return e;
}

// Removes from the end so no remaining entry or platform item has to shift; the entries are
// released but not destroyed.
void VK_LIST_BOX::Clear() {
  while (!entries.empty()) RemoveAt(Entries() - 1);
}

// Like Clear, but each removed entry is also destroyed.
void VK_LIST_BOX::ClearAndDestroy() {
  while (!entries.empty()) SmartDestroy(RemoveAt(Entries() - 1));
}

void VK_LIST_BOX::AddContainsTo(VK_COLLECTION* other) const {
  if (!other) return;
  // Inserts the same pointers, not copies of the entries.
  for (VK_OBJECT* e : entries) other->Insert(e);
}

vk_boolean VK_LIST_BOX::Select(unsigned long index) {
  if (index >= entries.size()) return 0;
  if (const HWND h = ListHandle()) {
    // With a window the platform list decides, and the flags are left as they are.
    return WinSendMsg(h, LM_SELECTITEM, MPFROMSHORT(index), MPFROMLONG(TRUE)) ? 1 : 0;
  }
  // Without a window, a single-selection list drops the earlier flags, then the vector grows to
  // cover every entry: with 5 entries and no flags, Select(3) leaves five flags with only index 3
  // set.
  if (!(GetStyle() & LS_MULTIPLESEL)) selected.assign(entries.size(), false);
  if (selected.size() < entries.size()) selected.resize(entries.size(), false);
  selected[index] = true;
  return 1;
}

vk_boolean VK_LIST_BOX::SelectEntry(const VK_OBJECT* entry) { return Select(IndexOf(entry)); }

vk_boolean VK_LIST_BOX::DeselectAll() {
  selected.clear();
  // LIT_NONE with FALSE clears every platform selection.
  if (const HWND h = ListHandle()) WinSendMsg(h, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMLONG(FALSE));
  return 1;
}

unsigned long VK_LIST_BOX::GetSelectedIndex() const {
  if (const HWND h = ListHandle()) {
    // LIT_FIRST asks for the first selected item; a negative answer means none is selected.
    SHORT i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(h, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
    return i < 0 ? NotFound : static_cast<unsigned long>(i);
  }
  // Without a window the lowest set flag answers.
  for (size_t i = 0; i < selected.size() && i < entries.size(); ++i)
    if (selected[i]) return static_cast<unsigned long>(i);
  return NotFound;
}

VK_OBJECT* VK_LIST_BOX::GetSelected() const { return At(GetSelectedIndex()); }

vk_boolean VK_LIST_BOX::IsSelected(unsigned long index) const {
  if (index >= entries.size()) return 0;
  if (const HWND h = ListHandle()) {
    // The query returns the first selected item after the one given, so asking after index − 1 (or
    // from the start for index 0) returns index exactly when it is selected: with only item 5
    // selected, IsSelected(3) gets 5 and answers 0.
    SHORT prev = index == 0 ? static_cast<SHORT>(LIT_FIRST) : static_cast<SHORT>(index - 1);
    SHORT i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(h, LM_QUERYSELECTION, MPFROMSHORT(prev), MPVOID)));
    return i >= 0 && static_cast<unsigned long>(i) == index ? 1 : 0;
  }
  return index < selected.size() && selected[index] ? 1 : 0;
}

// ---- VK_DROPDOWN_LIST

VK_DROPDOWN_LIST::VK_DROPDOWN_LIST() : VK_DROPDOWN_LIST(VK_VCOORD()) {}
VK_DROPDOWN_LIST::VK_DROPDOWN_LIST(const VK_DROPDOWN_LIST& other) : VK_LIST_BOX(other) {}
// A combo box that only drops down a list, without an entry field.
VK_DROPDOWN_LIST::VK_DROPDOWN_LIST(const VK_VCOORD& position) : VK_LIST_BOX(WC_COMBOBOX, position) {
  AddStyle(WS_TABSTOP | CBS_DROPDOWNLIST);
}

const char* VK_DROPDOWN_LIST::ClassName() const { return "VK_DROPDOWN_LIST::"; }
unsigned long VK_DROPDOWN_LIST::ClassId() const { return Id; }
const unsigned long* VK_DROPDOWN_LIST::IdArray() const { return dropIds; }
VK_OBJECT* VK_DROPDOWN_LIST::NewSpecies() const { return new VK_DROPDOWN_LIST(); }
VK_OBJECT* VK_DROPDOWN_LIST::Duplicate() const { return new VK_DROPDOWN_LIST(*this); }

vk_boolean VK_DROPDOWN_LIST::Report(ULONG msg, unsigned short code, MPARAM) {
  if (msg != WM_CONTROL) return 0;
  // The combo box reports a selection with CBN_LBSELECT instead of LN_SELECT; the same event-id
  // and filling rules apply.
  if (code == CBN_LBSELECT) {
    if (eventId && !Filling()) Fire(GetSelected());
    return 1;
  }
  return 0;
}

vk_boolean VK_DROPDOWN_LIST::DropDown(vk_boolean open) {
  // Without a window there is no list to show or hide.
  if (!GetHandle()) return 0;
  return WinSendMsg(GetHandle(), CBM_SHOWLIST, MPFROMLONG(open ? TRUE : FALSE), MPVOID) ? 1 : 0;
}

vk_boolean VK_DROPDOWN_LIST::IsDroppedDown() const {
  return GetHandle() && WinSendMsg(GetHandle(), CBM_ISLISTSHOWING, MPVOID, MPVOID) ? 1 : 0;
}
