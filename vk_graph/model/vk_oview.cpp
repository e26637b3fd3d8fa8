/*
 * Shows the paper's tree of graphic objects as an indented, foldable list and edits it. The rows
 * are rebuilt from the origin on every query (painting, hit tests, drag targets, positions); the
 * origin follows the two scroll bars, and row height comes from the measured font. Selection is
 * kept as a root-first path, and the object it ends at is the one that is named, added to, or
 * dragged. Adding, dropping and withdrawing change the tree, keep the z-order index in step,
 * recount the bars, and tell the hook. A name field is opened over a row for typing and committed
 * by CorrectName before most other actions.
 */
#include "vk_oview.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "VK_BITMAP.h"
#include "VK_CTL.h"
#include "VK_EVENT.h"
#include "VK_FACT.h"
#include "VK_PSPACE.h"
#include "vk_geint.h"
#include "vk_olib.h"
#include "vk_sbar.h"
#include "vk_zord.h"

// ---------------------------------------------------------------------------------------------
// VK_OBJECT_PAPER

namespace {

const unsigned long paperIds[] = {VK_OBJECT_PAPER::Id, 4103, 4097, 4096, 0};
VK_OBJECT* createPaper() { return new VK_OBJECT_PAPER(); }
[[maybe_unused]] const vk_boolean paperRegistered =
    AddCreatorToFactory(VK_OBJECT_PAPER::Id, "VK_OBJECT_PAPER::", createPaper);

// Only a branch that has children and is not collapsed contributes rows. All the row and count
// functions below use this same test.
vk_boolean hasOpenBranch(const VK_GOBJECT* o) {
  return !o->GetSubObjects().IsEmpty() && !o->IsCollapsed() ? 1 : 0;
}

}  // namespace

VK_OBJECT_PAPER::VK_OBJECT_PAPER()
    : name("Paper"), units(0), maxWidth(640), maxHeight(480), color(121, 200, 203), current(nullptr),
      editor(nullptr) {}

VK_OBJECT_PAPER::VK_OBJECT_PAPER(const VK_STRING& n, paper_units u, long w, long h, const VK_RGB& c,
                                 VK_GEDITOR_INTERFACE* e)
    : name(n), units(u), maxWidth(w), maxHeight(h), color(c), current(nullptr), editor(e) {}

VK_OBJECT_PAPER::VK_OBJECT_PAPER(const VK_OBJECT_PAPER& other)
    : VK_SLIST(other), name(other.name), units(other.units), maxWidth(other.maxWidth),
      maxHeight(other.maxHeight), color(other.color), current(other.current), editor(other.editor) {}

VK_OBJECT_PAPER::~VK_OBJECT_PAPER() {}

const char* VK_OBJECT_PAPER::ClassName() const { return "VK_OBJECT_PAPER::"; }
unsigned long VK_OBJECT_PAPER::ClassId() const { return Id; }
const unsigned long* VK_OBJECT_PAPER::IdArray() const { return paperIds; }
VK_OBJECT* VK_OBJECT_PAPER::NewSpecies() const { return new VK_OBJECT_PAPER(); }
VK_OBJECT* VK_OBJECT_PAPER::Duplicate() const { return new VK_OBJECT_PAPER(*this); }

void VK_OBJECT_PAPER::AddNewObject(VK_GOBJECT* owner, VK_GOBJECT* o) {
  // A null object is ignored. Otherwise it goes under owner, or at the top level when there is no
  // owner, and becomes current.
  if (!o) return;
  if (owner)
    owner->AppendSubObject(o);
  else
    Append(o);
  current = o;
}

// Searches depth-first in preorder: each object is tested before its subtree, and the first match
// is returned. Collapsed branches are searched too.
VK_GOBJECT* VK_OBJECT_PAPER::FindInBranch(vk_boolean (*fn)(VK_GOBJECT*, void*), const VK_SLIST& list, void* data) {
  if (!fn) return nullptr;
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* x = it()) {
    VK_GOBJECT* o = static_cast<VK_GOBJECT*>(x);
    if (fn(o, data)) return o;
    if (VK_GOBJECT* found = FindInBranch(fn, o->GetSubObjects(), data)) return found;
  }
  return nullptr;
}

// Visits every object in preorder, folded or not.
void VK_OBJECT_PAPER::ApplyToBranch(void (*fn)(VK_GOBJECT*, void*), const VK_SLIST& list, void* data) {
  if (!fn) return;
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* x = it()) {
    VK_GOBJECT* o = static_cast<VK_GOBJECT*>(x);
    fn(o, data);
    ApplyToBranch(fn, o->GetSubObjects(), data);
  }
}

unsigned long VK_OBJECT_PAPER::AllEntriesFrom(const VK_SLIST& list) const {
  unsigned long n = 0;
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* x = it()) n += 1 + AllEntriesFrom(static_cast<VK_GOBJECT*>(x)->GetSubObjects());
  return n;
}

unsigned long VK_OBJECT_PAPER::AllVisibleEntriesFrom(const VK_SLIST& list) const {
  unsigned long n = 0;
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* x = it()) {
    const VK_GOBJECT* o = static_cast<VK_GOBJECT*>(x);
    ++n;
    // A collapsed object counts only its own row.
    if (hasOpenBranch(o)) n += AllVisibleEntriesFrom(o->GetSubObjects());
  }
  return n;
}

// entries collects the size of every list reached through open branches, which is the number of
// visible rows. levels gets one plus the deepest open nesting below each list that has an open
// branch.
void VK_OBJECT_PAPER::VisibleEntriesAndHeight(const VK_SLIST& list, unsigned long& entries,
                                              unsigned long& levels) const {
  entries += list.Entries();
  // The deepest open branch below this list decides how many levels it adds.
  unsigned long deepest = 0;
  bool entered = false;
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* x = it()) {
    const VK_GOBJECT* o = static_cast<VK_GOBJECT*>(x);
    if (!hasOpenBranch(o)) continue;
    entered = true;
    unsigned long sub = 0;
    VisibleEntriesAndHeight(o->GetSubObjects(), entries, sub);
    deepest = std::max(deepest, sub);
  }
  // A list whose only open object has leaf children adds 1. The inner call enters nothing and adds
  // 0.
  if (entered) levels += 1 + deepest;
}

void VK_OBJECT_PAPER::SetColor(const VK_RGB& c) {
  color = c;
  // The editor is redrawn because the paper's colour is part of what it shows.
  if (editor) editor->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// VK_BROWSER_HOOK

VK_BROWSER_HOOK::~VK_BROWSER_HOOK() {}
// The default hooks do nothing, so a view without a derived hook only edits the tree.
void VK_BROWSER_HOOK::BuildNewObject(VK_GOBJECT*, VK_GOBJECT*) {}
void VK_BROWSER_HOOK::AddNewObject(VK_GOBJECT*, VK_GOBJECT*, unsigned short) {}
void VK_BROWSER_HOOK::AddObjectFromLib(VK_GOBJECT*, VK_GOBJECT*, unsigned short) {}
void VK_BROWSER_HOOK::SelectObject(VK_GOBJECT*) {}
void VK_BROWSER_HOOK::Repaint() {}

// ---------------------------------------------------------------------------------------------
// VK_OBJECT_VIEW

namespace {

// Signs of a folded (409) and an unfolded (410) branch, loaded once per process.
VK_BITMAP* foldedSign = nullptr;
VK_BITMAP* unfoldedSign = nullptr;

enum : unsigned short {
  pointerLabel = 104,
  pointerElsewhere = 106,
  pointerUnfolded = 149,
  pointerFolded = 150,
  pointerDrop = 151,
  pointerNoMove = 152,
  pointerNoDrop = 153
};

void line(VK_PSPACE& ps, long x1, long y1, long x2, long y2, LONG color) {
  ps.SetColor(color);
  ps.Move(VK_POINT(x1, y1));
  ps.Line(VK_POINT(x2, y2));
}

void text(VK_PSPACE& ps, long x, long y, const VK_STRING& s, LONG color) {
  GpiSetColor(ps, color);
  POINTL at{static_cast<LONG>(x), static_cast<LONG>(y)};
  GpiCharStringAt(ps, &at, static_cast<LONG>(s.Length()), s.Data());
}

// The name field of the browser: Enter finishes the name (event 17 with the text to the view).
class VK_NAME_FIELD : public VK_ENTRY_FIELD {
 public:
  VK_NAME_FIELD(const VK_VCOORD& position, const char* text)
      : VK_ENTRY_FIELD(position, text, VK_OBJECT_VIEW::NameLimit, 1) {}
  // Enter is handled only on key-down of the virtual key, and returning 1 keeps the entry field
  // from acting on it. Every other key goes to the base field.
  vk_boolean KeyboardEvent(unsigned short flags, unsigned char repeat, unsigned char scan, unsigned short ch,
                           unsigned short vk) override {
    if ((flags & KC_VIRTUALKEY) && !(flags & KC_KEYUP) && (vk == VK_NEWLINE || vk == VK_ENTER)) {
      VK_EVENT e(VK_OBJECT_VIEW::NameEntered, new VK_STRING(GetText()));
      if (VK_FROZEN_CALL* to = GetParentWindow()) SendEvent(&e, to);
      return 1;
    }
    return VK_ENTRY_FIELD::KeyboardEvent(flags, repeat, scan, ch, vk);
  }
};

}  // namespace

// The defaults keep rh = h + 2q (13 + 6 = 19) until measure reads the real font.
VK_OBJECT_VIEW::VK_OBJECT_VIEW(VK_OBJECT_PAPER* p)
    : paper(p), h(13), q(3), rh(19), origin(4, 0), dragState(NotDragging), hook(nullptr), zorder(nullptr),
      library(nullptr), libraryDialog(nullptr), libObject(nullptr), libSelected(nullptr), libSelectedFolded(0),
      retiredField(nullptr), measureSpace(nullptr) {
  auto* vertical = new VK_SCROLLBAR(0, VK_POINT(200, 15), 200, 0, 0, 0, 1);
  auto* horizontal = new VK_SCROLLBAR(1, VK_POINT(0, 0), 200, 0, 0, 0, 1);
  // Each bar reports to this view, where VertScroll and HorScroll are reached through the property
  // table.
  vertical->ChangeResiver(this);
  horizontal->ChangeResiver(this);
  AddChild(VerticalBarId, vertical);
  AddChild(HorizontalBarId, horizontal);
  auto* menu = new VK_VMENU();
  menu->Append(new VK_MENU_ITEM("Add new brother", NewBrother));
  menu->Append(new VK_MENU_ITEM("Add new child", NewChild));
  menu->Append(new VK_MENU_ITEM("Add brother from lib", BrotherFromLib));
  menu->Append(new VK_MENU_ITEM("Add child from lib", ChildFromLib));
  menu->AppendSeparator();
  menu->Append(new VK_MENU_ITEM("Object info", ObjectInfo));
  menu->Append(new VK_MENU_ITEM("Navigate object", Navigate));
  AddChild(MenuId, menu);
}

VK_OBJECT_VIEW::~VK_OBJECT_VIEW() {
  // A view destroyed in the middle of a drag gives back the pointer capture it took in
  // MouseButtonPress.
  if (GetHandle() && WinQueryCapture(HWND_DESKTOP) == GetHandle()) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  delete retiredField;
  delete measureSpace;
}

USER_PROPERTY* VK_OBJECT_VIEW::StandardPropertyArray() const {
  // The rows map event ids to handlers, and the all-zero row ends the table.
  static USER_PROPERTY table[] = {
      {VkHandler(&VK_OBJECT_VIEW::VertScroll), 9, 0, VK_SCROLL_ACTION::Id, 0, 0, 0, nullptr},
      {VkHandler(&VK_OBJECT_VIEW::VertScroll), 10, 0, VK_SCROLL_ACTION::Id, 0, 0, 0, nullptr},
      {VkHandler(&VK_OBJECT_VIEW::VertScroll), 15, 0, VK_SCROLL_ACTION::Id, 0, 0, 0, nullptr},
      {VkHandler(&VK_OBJECT_VIEW::HorScroll), 7, 0, VK_SCROLL_ACTION::Id, 0, 0, 0, nullptr},
      {VkHandler(&VK_OBJECT_VIEW::HorScroll), 8, 0, VK_SCROLL_ACTION::Id, 0, 0, 0, nullptr},
      {VkHandler(&VK_OBJECT_VIEW::HorScroll), 16, 0, VK_SCROLL_ACTION::Id, 0, 0, 0, nullptr},
      {VkHandler(&VK_OBJECT_VIEW::AddObject), 258, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&VK_OBJECT_VIEW::AddObject), 259, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&VK_OBJECT_VIEW::SetObjectName), 17, 0, 4112, 0, 0, 0, nullptr},
      {VkHandler(&VK_OBJECT_VIEW::AddObjectFromLib), 262, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&VK_OBJECT_VIEW::AddObjectFromLib), 263, 0, 0, 0, 0, 0, nullptr},
      {nullptr, 0, 0, 0, 0, 0, 0, nullptr}};
  return table;
}

USER_PROPERTY** VK_OBJECT_VIEW::PropertyBranch(USER_PROPERTY** list, int index) const {
  // An index outside the list leaves it unchanged. Otherwise this class fills its slot and the
  // base class fills from the next one.
  if (index < 0 || index >= BranchListSize - 1) return list;
  list[index] = VK_OBJECT_VIEW::StandardPropertyArray();
  return VK_TOOL_BOX_CLIENT::PropertyBranch(list, index + 1);
}

VK_SCROLLBAR* VK_OBJECT_VIEW::VerticalBar() const { return static_cast<VK_SCROLLBAR*>(GetChild(VerticalBarId)); }
VK_SCROLLBAR* VK_OBJECT_VIEW::HorizontalBar() const {
  return static_cast<VK_SCROLLBAR*>(GetChild(HorizontalBarId));
}
VK_VMENU* VK_OBJECT_VIEW::PopupMenu() const { return static_cast<VK_VMENU*>(GetChild(MenuId)); }
VK_ENTRY_FIELD* VK_OBJECT_VIEW::NameField() const { return static_cast<VK_ENTRY_FIELD*>(GetChild(NameFieldId)); }

VK_QTREE* VK_OBJECT_VIEW::index() const {
  // The view's own index comes first. Otherwise the index of the paper's interface is used, if
  // there is one.
  if (zorder) return zorder;
  return paper && paper->GetInterface() ? paper->GetInterface()->GetZOrder() : nullptr;
}

// ---- Measuring

void VK_OBJECT_VIEW::measure() {
  if (!measureSpace) {
    measureSpace = new VK_PSPACE();
    // A 1×1 memory space is used only to read the default character box. If creating it fails, the
    // defaults stay.
    if (!measureSpace->CreateMemory(1, 1)) return;
  }
  SIZEF box{0, 0};
  if (!GpiQueryCharBox(*measureSpace, &box)) return;
  // Integer part of the box height plus one: cy = 12·65536 gives h 13, q 3, rh 19.
  h = (box.cy >> 16) + 1;
  q = h / 4;
  rh = h + 2 * q;
  if (rh < 1) rh = 1;
}

long VK_OBJECT_VIEW::nameWidth(HPS hps, const VK_GOBJECT* o) const {
  const VK_STRING& n = o->GetName();
  const long len = static_cast<long>(n.Length());
  if (len == 0 || !hps) return 0;
  // len + 1 positions are requested. The last one, after the final character, is the advance width
  // of the whole name.
  std::vector<POINTL> pos(static_cast<size_t>(len) + 1);
  POINTL start{0, 0};
  if (!GpiQueryCharStringPosAt(hps, &start, 0, len, n.Data(), nullptr, pos.data())) return 0;
  return pos[static_cast<size_t>(len)].x;
}

long VK_OBJECT_VIEW::nameWidth(const VK_GOBJECT* o) const {
  // The measuring space is made lazily when the name width is needed before measure has run.
  if (!measureSpace) {
    measureSpace = new VK_PSPACE();
    measureSpace->CreateMemory(1, 1);
  }
  return nameWidth(measureSpace->GetHandle(), o);
}

// ---- Rows

namespace {

// Builds the rows in preorder. Children are indented 11 and start one row lower, and branchRows
// counts a row's visible subtree.
unsigned long rowsOf(const VK_SLIST& list, VK_GOBJECT* owner, long x, long top, long rh,
                     std::vector<VK_OBJECT_VIEW::Row>& rows) {
  unsigned long n = 0;
  long y = top;
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* e = it()) {
    VK_GOBJECT* o = static_cast<VK_GOBJECT*>(e);
    const size_t at = rows.size();
    rows.push_back(VK_OBJECT_VIEW::Row{o, owner, x, y, 0});
    unsigned long below = 0;
    if (hasOpenBranch(o)) below = rowsOf(o->GetSubObjects(), o, x + 11, y - rh, rh, rows);
    rows[at].branchRows = below;
    // With rh 19 and top 100, an object with two visible children puts them at 81 and 62, and its
    // next brother at 100 − 57 = 43.
    y -= rh * static_cast<long>(below + 1);
    n += below + 1;
  }
  return n;
}

}  // namespace

void VK_OBJECT_VIEW::Rows(const VK_POINT& from, std::vector<Row>& rows) const {
  rows.clear();
  if (paper) rowsOf(*paper, nullptr, from.x, from.y, rh, rows);
}

void VK_OBJECT_VIEW::pathOf(VK_GOBJECT* o, std::vector<VK_GOBJECT*>& path) {
  path.clear();
  // The path runs through the owners and is reversed to run root-first, ending at o.
  for (VK_GOBJECT* x = o; x; x = x->GetOwner()) path.push_back(x);
  std::reverse(path.begin(), path.end());
}

VK_OBJECT_VIEW::Spot VK_OBJECT_VIEW::GetBranch(const VK_POINT& p, std::vector<VK_GOBJECT*>& path) const {
  std::vector<Row> rows;
  Rows(origin, rows);
  for (const Row& r : rows) {
    // c is the row's centre. The label spans from x + 21 to the end of the name plus one row
    // height, one row high.
    const long c = r.top - rh / 2;
    const long low = c - rh / 2;
    if (p.x >= r.x + 21 && p.x <= r.x + 20 + rh + nameWidth(r.object) && p.y >= low && p.y <= low + rh - 1) {
      pathOf(r.object, path);
      return Label;
    }
    // The fold sign is an 11×11 square around the centre. It is hit even when the branch is
    // collapsed, as long as it has children.
    if (!r.object->GetSubObjects().IsEmpty() && p.x >= r.x + 6 && p.x <= r.x + 16 && p.y >= c - 5 &&
        p.y <= c + 5) {
      pathOf(r.object, path);
      return Sign;
    }
  }
  return None;
}

vk_boolean VK_OBJECT_VIEW::GetDragTarget(const VK_POINT& p, VK_GOBJECT*& owner, VK_GOBJECT*& after) const {
  std::vector<Row> rows;
  Rows(origin, rows);
  for (const Row& r : rows) {
    const long c = r.top - rh / 2;
    // The band below the centre covers the row and its open subtree, so a drop anywhere along a
    // branch line means after that row.
    const long low = c - rh * static_cast<long>(r.branchRows + 1);
    // The branch line, within 2 units either side, means after r.object in its owner's list. An
    // owner of null is the top level.
    if (p.x >= r.x - 2 && p.x <= r.x + 2 && p.y >= low && p.y <= c - 1) {
      owner = r.owner;
      after = r.object;
      return 1;
    }
    // The connector from the branch line to the label means first child of r.object, marked by
    // owner and after being the same object.
    if (p.x >= r.x && p.x <= r.x + 21 && p.y >= c - 2 && p.y <= c + 2) {
      owner = after = r.object;
      return 1;
    }
  }
  return 0;
}

vk_boolean VK_OBJECT_VIEW::GetObjectPosition(const VK_GOBJECT* o, VK_POINT& at) const {
  std::vector<Row> rows;
  Rows(origin, rows);
  for (const Row& r : rows)
    if (r.object == o) {
      // The label's top-left corner. Objects inside collapsed branches have no row and give false.
      at = VK_POINT(r.x + 21, r.top);
      return 1;
    }
  return 0;
}

void VK_OBJECT_VIEW::CorrectBranch(const VK_GOBJECT* o) {
  // An object that is not visible leaves nothing selected.
  selection.clear();
  if (!o) return;
  std::vector<Row> rows;
  Rows(origin, rows);
  for (const Row& r : rows)
    if (r.object == o) {
      pathOf(r.object, selection);
      return;
    }
}

// ---- Painting

void VK_OBJECT_VIEW::PaintBranch(VK_PSPACE& ps, const VK_SLIST& list, const VK_POINT& at,
                                 vk_boolean highlighted) const {
  if (list.IsEmpty()) return;
  // The vertical line runs from half a row above this list's first row down past every visible
  // row, then back up over the last object's open subtree. It therefore ends at the last
  // connector.
  long e = at.y + rh / 2 - rh * static_cast<long>(paper->AllVisibleEntriesFrom(list));
  const VK_GOBJECT* last = static_cast<const VK_GOBJECT*>(const_cast<VK_SLIST&>(list).Last());
  if (hasOpenBranch(last)) e += rh * static_cast<long>(paper->AllVisibleEntriesFrom(last->GetSubObjects()));
  line(ps, at.x, at.y, at.x, e, CLR_DARKGRAY);
  // A highlighted branch draws three lines: dark, blue and white. Moving the white line one
  // further makes room for the blue one.
  const long side = highlighted ? 2 : 1;
  line(ps, at.x + side, at.y, at.x + side, e, CLR_WHITE);
  if (highlighted) line(ps, at.x + 1, at.y, at.x + 1, e, CLR_DARKBLUE);

  const VK_GOBJECT* selected = Selected();
  long y = at.y;
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* x = it()) {
    const VK_GOBJECT* o = static_cast<const VK_GOBJECT*>(x);
    const long c = y - rh / 2;
    PaintObject(ps, VK_POINT(at.x + 21, y), o);
    line(ps, at.x + 1, c, at.x + 21, c, CLR_DARKGRAY);
    line(ps, at.x + 1, c - side, at.x + 21, c - side, CLR_WHITE);
    if (highlighted) line(ps, at.x + 1, c - 1, at.x + 21, c - 1, CLR_DARKBLUE);
    if (!o->GetSubObjects().IsEmpty()) {
      const VK_POINT sign(at.x + 6, c - 5);
      if (o->IsCollapsed()) {
        if (foldedSign) ps.DrawBitmap(*foldedSign, sign);
        y -= rh;
      } else {
        // Highlighting spreads down: a subtree is highlighted inside a highlighted branch or under
        // the selected object.
        PaintBranch(ps, o->GetSubObjects(), VK_POINT(at.x + 11, y - rh), highlighted || o == selected);
        // The signs are drawn after the sub-branch, so they cover its line ends.
        if (unfoldedSign) ps.DrawBitmap(*unfoldedSign, sign);
        y -= rh * static_cast<long>(paper->AllVisibleEntriesFrom(o->GetSubObjects()) + 1);
      }
    } else {
      y -= rh;
    }
  }
}

void VK_OBJECT_VIEW::PaintObject(VK_PSPACE& ps, const VK_POINT& at, const VK_GOBJECT* o) const {
  // The name's baseline is inset 2q from the left and the bottom of the row.
  const VK_POINT t(at.x + 2 * q, at.y - rh + 2 * q);
  // While a name is being typed, the selected row shows only a bevelled frame; the field itself
  // shows the name.
  if (o == Selected() && NameField()) {
    const long w = rh + nameWidth(ps.GetHandle(), o);
    ps.BevelFrame(VK_RECTANGLE(at.x - 1, at.y - rh - 1, at.x + w, at.y), CLR_DARKGRAY, CLR_WHITE);
  } else if (o == Selected()) {
    // The embossed look comes from a dark copy down-right, a white copy up-left, and the blue name
    // on top.
    text(ps, t.x + 1, t.y - 1, o->GetName(), CLR_DARKGRAY);
    text(ps, t.x - 1, t.y + 1, o->GetName(), CLR_WHITE);
    text(ps, t.x, t.y, o->GetName(), CLR_DARKBLUE);
  } else {
    text(ps, t.x, t.y, o->GetName(), CLR_BLACK);
  }
}

void VK_OBJECT_VIEW::PaintPageBox(VK_PSPACE& ps) const {
  if (!paper) return;
  VK_SCROLLBAR* v = VerticalBar();
  VK_SCROLLBAR* hb = HorizontalBar();
  const VK_RECTANGLE r = GetRectangle();
  // The same formula as originFromBars: 20 units per horizontal step, rh per vertical step.
  const VK_POINT at(4 - 20 * static_cast<long>(hb ? hb->GetPosition() : 0),
                    rh * static_cast<long>(v ? v->GetPosition() : 0) + (r.y2 - r.y1) - 3);
  PaintBranch(ps, *paper, at, 0);
}

vk_boolean VK_OBJECT_VIEW::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  vk_boolean ok = VK_TOOL_BOX_CLIENT::Paint(ps, update);
  // Resets the colour table after the base class paints, so the CLR_ values used by line and text
  // mean the default colours.
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr);
  PaintPageBox(ps);
  return ok;
}

// ---- Creation and size

vk_boolean VK_OBJECT_VIEW::SystemCreate() {
  // The signs are loaded once for all views and stay for the whole process.
  if (!foldedSign) {
    foldedSign = new VK_BITMAP(static_cast<unsigned short>(409));
    unfoldedSign = new VK_BITMAP(static_cast<unsigned short>(410));
  }
  // Measured before the bars are sized, since their visible length is in rows of rh.
  measure();
  if (!VK_TOOL_BOX_CLIENT::SystemCreate()) return 0;
  const VK_RECTANGLE r = GetRectangle();
  origin = VK_POINT(4, (r.y2 - r.y1) - 3);
  // A window 200 high shows (200 − 3) / 19 = 10 rows.
  if (VK_SCROLLBAR* v = VerticalBar()) v->SetVisibleLength(static_cast<unsigned long>(std::max<long>(0, ((r.y2 - r.y1) - 3) / rh)));
  if (VK_SCROLLBAR* hb = HorizontalBar()) hb->SetVisibleLength(6);
  SetMousePointer(pointerElsewhere);
  placeBars();
  return 1;
}

vk_boolean VK_OBJECT_VIEW::SizeChanged(const VK_POINT& oldSize, const VK_POINT& newSize) {
  vk_boolean ok = VK_TOOL_BOX_CLIENT::SizeChanged(oldSize, newSize);
  placeBars();
  return ok;
}

// The vertical bar along the right edge, the horizontal one along the bottom; their entries
// and the origin follow.
void VK_OBJECT_VIEW::placeBars() {
  const VK_RECTANGLE r = GetRectangle();
  const long W = r.x2 - r.x1 + 1;
  if (VK_SCROLLBAR* v = VerticalBar()) {
    // The vertical bar is 4 wide at the right edge, from y 15 upward. The horizontal bar runs
    // along the bottom and stops 16 short of the right edge.
    v->SetPlacement(VK_RECTANGLE(W - 5, 15, W - 2, 15 + std::max<long>(1, (r.y2 - r.y1) - 15) - 1));
    v->SetVisibleLength(static_cast<unsigned long>(std::max<long>(0, ((r.y2 - r.y1) - 3) / rh)));
  }
  if (VK_SCROLLBAR* hb = HorizontalBar()) hb->SetPlacement(VK_RECTANGLE(1, 1, std::max<long>(1, W - 16), 4));
  recalcBars();
  originFromBars();
}

void VK_OBJECT_VIEW::recalcBars() {
  unsigned long entries = 0, levels = 0;
  if (paper) paper->VisibleEntriesAndHeight(*paper, entries, levels);
  if (VK_SCROLLBAR* v = VerticalBar()) {
    // The vertical bar counts visible rows; the horizontal bar counts open nesting levels.
    v->SetEntries(entries);
    v->Invalidate();
  }
  if (VK_SCROLLBAR* hb = HorizontalBar()) {
    hb->SetEntries(levels);
    hb->Invalidate();
  }
}

void VK_OBJECT_VIEW::originFromBars() {
  const VK_RECTANGLE r = GetRectangle();
  VK_SCROLLBAR* v = VerticalBar();
  VK_SCROLLBAR* hb = HorizontalBar();
  // Vertical position 2 with rh 19 and height 200 gives y = 38 + 197 = 235, so two rows lie above
  // the top edge. Horizontal position 1 gives x = −16.
  origin = VK_POINT(4 - 20 * static_cast<long>(hb ? hb->GetPosition() : 0),
                    rh * static_cast<long>(v ? v->GetPosition() : 0) + (r.y2 - r.y1) - 3);
}

void VK_OBJECT_VIEW::repaint() {
  VK_RECTANGLE all(0, 0, 1000, 1000);
  // Nothing is invalidated before the window exists.
  if (GetHandle()) Invalidate(&all);
}

void VK_OBJECT_VIEW::tellSelect(VK_GOBJECT* o) {
  // The hook is told only when there is both a hook and an object.
  if (hook && o) hook->SelectObject(o);
}

// ---- Names

void VK_OBJECT_VIEW::openNameField(const VK_RECTANGLE& r, const char* initial) {
  auto* field = new VK_NAME_FIELD(VK_VCOORD(r), initial);
  AddChild(NameFieldId, field);
  field->Focus();
  // The name is selected whole, so that a new one typed replaces it.
  field->SetSelection(0, static_cast<unsigned short>(initial ? std::strlen(initial) : 0));
}

void VK_OBJECT_VIEW::CorrectName() {
  VK_ENTRY_FIELD* field = NameField();
  if (!field) return;
  VK_GOBJECT* renamed = Selected();
  // The name goes to the selected object. Without a selection, the typed text is dropped.
  if (renamed) renamed->SetName(field->GetText());
  VK_RECTANGLE area = field->GetPlacement();
  RemoveChild(NameFieldId);
  field->Hide();
  // The field is hidden and kept as the retired field until the next field is retired or the view
  // is destroyed; any earlier retired field is deleted now.
  delete retiredField;
  retiredField = field;
  // Grown by 2 to cover the bevel frame drawn around the field's row.
  area = VK_RECTANGLE(area.x1 - 2, area.y1 - 2, area.x2 + 2, area.y2 + 2);
  if (GetHandle()) Invalidate(&area);
  // The name is part of the picture: the editor window learns of the change (its history
  // records it, and a host sees unsaved changes).
  tellSelect(renamed);
}

vk_boolean VK_OBJECT_VIEW::SetObjectName(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  CorrectName();
  // Repaints the whole view, since the renamed label may be wider or narrower than the old one.
  if (GetHandle()) Invalidate();
  return 1;
}

// ---- Scrolling

vk_boolean VK_OBJECT_VIEW::VertScroll(VK_OBJECT* data, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  // Any name being typed is committed first, because the rows move under the field.
  CorrectName();
  const VK_RECTANGLE r = GetRectangle();
  const auto* a = static_cast<const VK_SCROLL_ACTION*>(data);
  // The same formula as originFromBars, using the bar's new position.
  origin.y = rh * static_cast<long>(a ? a->newPosition : 0) + (r.y2 - r.y1) - 3;
  repaint();
  return 1;
}

vk_boolean VK_OBJECT_VIEW::HorScroll(VK_OBJECT* data, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  CorrectName();
  const auto* a = static_cast<const VK_SCROLL_ACTION*>(data);
  origin.x = 4 - 20 * static_cast<long>(a ? a->newPosition : 0);
  repaint();
  return 1;
}

// ---- Selection and new objects

void VK_OBJECT_VIEW::SelectObject(VK_GOBJECT* o) {
  CorrectBranch(o);
  repaint();
}

void VK_OBJECT_VIEW::TreeReplaced(VK_GOBJECT* o) {
  // The objects the entry and the last library command name may be gone.
  if (VK_ENTRY_FIELD* field = NameField()) {
    RemoveChild(NameFieldId);
    field->Hide();
    delete retiredField;
    retiredField = field;
  }
  // The library insertion is forgotten, so WithdrawObject no longer restores a fold on an object
  // that may be gone.
  libObject = libSelected = nullptr;
  selection.clear();
  recalcBars();
  originFromBars();
  SelectObject(o);
}

VK_GOBJECT* VK_OBJECT_VIEW::ownerOnPath(const std::vector<VK_GOBJECT*>& path) const {
  // The object before the last one on the path. It is null for a path of one, a top-level object.
  return path.size() >= 2 ? path[path.size() - 2] : nullptr;
}

// o right after s, in the paper's list when s is top-level, else in its owner's list.
void VK_OBJECT_VIEW::insertAfterSelected(VK_GOBJECT* s, VK_GOBJECT* o) {
  // The owner is taken from the selection, so s is expected to be the selection's last object.
  VK_GOBJECT* p = ownerOnPath(selection);
  if (p) {
    p->InsertAfter(s, o);
    return;
  }
  VK_SLIST_ITERATOR it(*paper);
  for (VK_OBJECT* x = it.Current(); x; it.Increment(), x = it.Current()) {
    if (x == s) {
      it.InsertAfter(o);
      return;
    }
  }
  // A top-level s that is not found in the paper's list leaves o appended at the end.
  paper->Append(o);
}

void VK_OBJECT_VIEW::AddBrotherToCurrent(VK_GOBJECT* o) {
  if (!o || !paper) return;
  VK_GOBJECT* s = Selected();
  // The hook sees the object before it enters the tree.
  if (hook) hook->BuildNewObject(o, s);
  if (s) {
    insertAfterSelected(s, o);
    // The new brother takes s's place at the end of the path, at the same depth.
    selection.back() = o;
  } else {
    paper->Append(o);
    pathOf(o, selection);
  }
  // Flag 0 places o as the brother after s, as in AddObject, where 1 places it as first child.
  if (VK_QTREE* z = index()) z->InsertAfter(s, o, 0);
  recalcBars();
  repaint();
  paper->SetCurrent(o);
}

vk_boolean VK_OBJECT_VIEW::AddObject(VK_OBJECT*, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  VK_GOBJECT* s = Selected();
  // Without a selection there is nowhere to add. The event still counts as handled.
  if (!s || !event || !paper) return 1;
  const unsigned short command = event->id;
  auto* o = new VK_GOBJECT();
  if (command == NewChild) {
    s->PrependSubObject(o);
    // Unfolded so that the new first child has a row for the name field.
    s->SetCollapsed(0);
    selection.push_back(o);
    if (VK_QTREE* z = index()) z->InsertAfter(s, o, 1);
  } else {
    insertAfterSelected(s, o);
    selection.back() = o;
    if (VK_QTREE* z = index()) z->InsertAfter(s, o, 0);
  }
  recalcBars();
  VK_POINT at;
  // The name field opens only when the window exists and the new row is visible.
  if (GetHandle() && GetObjectPosition(o, at)) {
    // Two rows' heights wide at least; as far as the vertical bar when there is room, so that
    // a name can be read while it is typed.
    const VK_RECTANGLE r = GetRectangle();
    // With at.x 25, rh 19 and r.x2 300, right = max(62, 280) = 280.
    const long right = std::max(at.x + 2 * rh - 1, static_cast<long>(r.x2) - 20);
    openNameField(VK_RECTANGLE(at.x, at.y - rh, right, at.y - 1), "");
  }
  repaint();
  // The hook is told last, after the tree, the index and the field are in place.
  if (hook) hook->AddNewObject(o, s, command);
  paper->SetCurrent(o);
  return 1;
}

vk_boolean VK_OBJECT_VIEW::AddObjectFromLib(VK_OBJECT*, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  VK_GOBJECT* s = Selected();
  if (!s || !event || !paper) return 1;
  const unsigned short command = event->id;
  std::unique_ptr<VK_FRAME> frame(new VK_FRAME(VK_VCOORD(30, 80, 268, 181), "Get from lib",
                                               new VK_OBJECT_CREATOR(library), FCF_TITLEBAR | FCF_DLGBORDER));
  // Set only while the modal dialog runs.
  libraryDialog = frame.get();
  std::unique_ptr<VK_EVENT> result(frame->RunModal(this));
  libraryDialog = nullptr;
  // Cancelling, or getting anything but a graphic object, adds nothing.
  if (!result || !result->data || !result->data->IsKindOf(VK_GOBJECT::Id)) return 1;
  // The event keeps its data; the tree takes a copy of its own.
  auto* o = static_cast<VK_GOBJECT*>(result->data->Duplicate());
  libObject = o;
  libSelected = s;
  // The fold state of s is kept, so that withdrawing this object can give s its fold back.
  libSelectedFolded = s->IsCollapsed();
  if (command == ChildFromLib) {
    s->PrependSubObject(o);
    s->SetCollapsed(0);
    selection.push_back(o);
    if (VK_QTREE* z = index()) z->InsertAfter(s, o, 1);
  } else {
    insertAfterSelected(s, o);
    selection.back() = o;
    if (VK_QTREE* z = index()) z->InsertAfter(s, o, 0);
  }
  recalcBars();
  paper->SetCurrent(o);
  repaint();
  if (hook) hook->AddObjectFromLib(o, s, command);
  return 1;
}

void VK_OBJECT_VIEW::WithdrawObject(VK_GOBJECT* o) {
  if (!o || !paper) return;
  VK_GOBJECT* owner = o->GetOwner();
  VK_GOBJECT* before = nullptr;
  VK_SLIST_ITERATOR it(owner ? owner->GetSubObjects() : static_cast<const VK_SLIST&>(*paper));
  // before ends as o's previous brother, or null when o comes first.
  for (VK_OBJECT* x = it(); x && x != o; x = it()) before = static_cast<VK_GOBJECT*>(x);
  VK_GOBJECT* back = before ? before : owner;
  // Worked out before takeOut, while o still holds its subtree.
  const bool selectedInside = std::any_of(selection.begin(), selection.end(),
                                          [o](const VK_GOBJECT* x) { return o->IsContains(x, 1); });
  takeOut(o);
  // The fold is restored only when the withdrawn object is the last one taken from the library and
  // the object it falls back to is the one it was added under.
  if (o == libObject && back && back == libSelected) back->SetCollapsed(libSelectedFolded);
  if (o == libObject) libObject = libSelected = nullptr;
  // If the current object was o or lay inside it, the current object moves to the previous brother
  // or the owner.
  if (paper->GetCurrent() && o->IsContains(paper->GetCurrent(), 1)) paper->SetCurrent(back);
  recalcBars();
  originFromBars();
  // A selection that ran through o falls back to the same object. If that object is not visible,
  // nothing stays selected.
  if (selectedInside) CorrectBranch(back);
  repaint();
}

// ---- Pointer input

vk_boolean VK_OBJECT_VIEW::MouseButtonClick(unsigned short button, const VK_POINT& p, unsigned short hitTest,
                                            unsigned short keyFlags) {
  std::vector<VK_GOBJECT*> path;
  const Spot spot = GetBranch(p, path);
  if (spot == Label) {
    CorrectName();
    selection = path;
    repaint();
    // The name is committed before the selection changes, so the typed text goes to the old
    // object.
    tellSelect(Selected());
    // The second button also opens the popup menu over the newly selected row.
    if (button == 2)
      if (VK_VMENU* m = PopupMenu()) m->PopUp(p);
  } else if (spot == Sign) {
    CorrectName();
    VK_GOBJECT* o = path.back();
    // Toggling the fold changes the row count and the nesting, so the bars and origin are
    // recounted.
    o->SetCollapsed(o->IsCollapsed() ? 0 : 1);
    recalcBars();
    originFromBars();
    repaint();
    POINTL pt;
    if (WinQueryPointerPos(HWND_DESKTOP, &pt)) WinSetPointerPos(HWND_DESKTOP, pt.x, pt.y);
  }
  return VK_TOOL_BOX_CLIENT::MouseButtonClick(button, p, hitTest, keyFlags);
}

vk_boolean VK_OBJECT_VIEW::MouseButtonDClick(unsigned short button, const VK_POINT& p, unsigned short hitTest,
                                             unsigned short keyFlags) {
  std::vector<VK_GOBJECT*> path;
  const Spot spot = GetBranch(p, path);
  if (spot == Label) {
    CorrectName();
    selection = path;
    VK_GOBJECT* o = Selected();
    VK_POINT at;
    if (GetObjectPosition(o, at)) {
      // The field is as wide as the label (one row height plus the name's width) and at least two
      // rows wide.
      const long right = std::max(at.x + 20 + rh + nameWidth(o) - 21, at.x + 2 * rh - 1);
      const VK_RECTANGLE zone(at.x, at.y - rh, right, at.y - 1);
      openNameField(zone, o->GetName().Data());
      VK_RECTANGLE grownZone(zone.x1 - 2, zone.y1 - 2, zone.x2 + 2, zone.y2 + 2);
      Invalidate(&grownZone);
    }
    tellSelect(o);
  } else if (spot == Sign) {
    // A double click on a sign acts like a single click and skips the base double-click handler.
    return MouseButtonClick(button, p, hitTest, keyFlags);
  }
  return VK_TOOL_BOX_CLIENT::MouseButtonDClick(button, p, hitTest, keyFlags);
}

vk_boolean VK_OBJECT_VIEW::MouseButtonPress(unsigned short button, const VK_POINT& p, unsigned short hitTest,
                                            unsigned short keyFlags) {
  std::vector<VK_GOBJECT*> path;
  if (GetBranch(p, path) == Label) {
    CorrectName();
    dragPath = path;
    dragState = Pressed;
    pressPoint = p;
    // Captured so that moves and the release reach the view even outside it. MouseButtonRelease
    // and the destructor give the capture back.
    WinSetCapture(HWND_DESKTOP, GetHandle());
  }
  return VK_TOOL_BOX_CLIENT::MouseButtonPress(button, p, hitTest, keyFlags);
}

vk_boolean VK_OBJECT_VIEW::MouseMove(const VK_POINT& p, unsigned short hitTest, unsigned short keyFlags) {
  // Any movement from the pressed point starts the drag and selects the pressed object.
  if (dragState == Pressed && p != pressPoint) {
    selection = dragPath;
    dragState = Dragging;
    repaint();
  }
  unsigned short shape = pointerElsewhere;
  if (dragState == Dragging) {
    VK_GOBJECT *owner = nullptr, *after = nullptr;
    VK_GOBJECT* d = Selected();
    if (!GetDragTarget(p, owner, after))
      shape = pointerNoDrop;
    else if (!owner || (d && d->IsContains(owner, 1)))
      shape = pointerNoMove;
    else
      shape = pointerDrop;
  } else {
    std::vector<VK_GOBJECT*> path;
    const Spot spot = GetBranch(p, path);
    if (spot == Label) shape = pointerLabel;
    if (spot == Sign) shape = path.back()->IsCollapsed() ? pointerFolded : pointerUnfolded;
  }
  SetMousePointer(shape);
  return VK_TOOL_BOX_CLIENT::MouseMove(p, hitTest, keyFlags);
}

// Unlinks d from its owner's list or from the paper's top-level list.
void VK_OBJECT_VIEW::takeOut(VK_GOBJECT* d) {
  if (VK_GOBJECT* owner = d->GetOwner())
    owner->RemoveSubObject(d);
  else
    paper->RemoveReference(d);
}

vk_boolean VK_OBJECT_VIEW::MouseButtonRelease(unsigned short button, const VK_POINT& p, unsigned short hitTest,
                                              unsigned short keyFlags) {
  // The capture is given back on every release, dragging or not.
  if (GetHandle() && WinQueryCapture(HWND_DESKTOP) == GetHandle()) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  VK_GOBJECT* d = Selected();
  VK_GOBJECT *owner = nullptr, *after = nullptr;
  if (dragState == Dragging && d && paper && GetDragTarget(p, owner, after)) {
    VK_QTREE* z = index();
    // Out of the tree before the index moves it: the index finds the end of the subtree the
    // object goes above in the tree, and that subtree may still hold the object (dragged out
    // of its owner to be the owner's next brother).
    if (!owner) {
      // A top-level drop only moves d after another object, and a drop after itself changes
      // nothing.
      if (after && after != d) {
        takeOut(d);
        if (z) z->ChangeOrder(after, d, 0);
        VK_SLIST_ITERATOR it(*paper);
        bool placed = false;
        for (VK_OBJECT* x = it.Current(); x && !placed; it.Increment(), x = it.Current())
          if (x == after) placed = it.InsertAfter(d) != nullptr;
        if (!placed) paper->Append(d);
      }
    } else if (!d->IsContains(owner, 1) && after != d) {
      takeOut(d);
      if (z) z->ChangeOrder(after, d, after == owner ? 1 : 0);
      if (after == owner)
        owner->PrependSubObject(d);
      else
        owner->InsertAfter(after, d);
    }
    recalcBars();
    // The selection is rebuilt because d's path has changed.
    CorrectBranch(d);
    repaint();
    if (hook) {
      hook->Repaint();
      hook->SelectObject(d);
    }
  }
  // Reset on every release, including a press that never moved.
  dragState = NotDragging;
  return VK_TOOL_BOX_CLIENT::MouseButtonRelease(button, p, hitTest, keyFlags);
}
