/*
 * Implements the editor container and the filling position its first editor window uses. The
 * constructor adds the work menu and an editor window with a filling position. A right click
 * stores its point, and the handler behind event 100 later reads that point to place a new
 * fixed-size editor window under the same child id. VK_FILLING_POSITION turns a parent rectangle
 * into an origin and a size less its stored margins, and Adjust learns those margins back from
 * where the child was put.
 */
#include "go_editr.h"

#include "VK_EVENT.h"
#include "VK_FACT.h"
#include "VK_MENU.h"
#include "vk_geint.h"

namespace {

// This class id and then its bases' ids, ending with zero; IdArray returns this array.
const unsigned long ids[] = {GO_EDITOR::Id, VK_FRAME_CLIENT::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};

VK_OBJECT* createContainer() { return new GO_EDITOR; }
// Registers the creator under the class id and name during static initialisation; the flag exists
// only so the call runs.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(GO_EDITOR::Id, "GO_EDITOR::", createContainer);

const unsigned short kContainerPointer = 106;

}  // namespace

// ---- VK_FILLING_POSITION

VK_FILLING_POSITION::VK_FILLING_POSITION(int32_t x0, int32_t y0, int32_t mx, int32_t my) : dx(mx), dy(my) {
  x = x0;
  y = y0;
}

vk_boolean VK_FILLING_POSITION::IsEqual(const VK_OBJECT* other) const {
  if (!VK_VCOORD::IsEqual(other)) return 0;
  // A plain position has no margin of its own.
  const auto* o = dynamic_cast<const VK_FILLING_POSITION*>(other);
  // Equal only when the other is also a filling position with the same margins; a failed cast
  // gives 0.
  return o && o->dx == dx && o->dy == dy ? 1 : 0;
}

VK_OBJECT* VK_FILLING_POSITION::NewSpecies() const { return new VK_FILLING_POSITION; }
VK_OBJECT* VK_FILLING_POSITION::Duplicate() const { return new VK_FILLING_POSITION(*this); }

void VK_FILLING_POSITION::Calculate(const VK_RECTANGLE& parent, VK_POINT& origin, VK_POINT& size) const {
  origin = VK_POINT(x, y);
  // The origin is kept as stored, and only the size follows the parent: a parent 600 wide and 400
  // high with margins 20 and 20 gives a size of 580 by 380.
  size = VK_POINT(parent.Width() - dx, parent.Height() - dy);
}

void VK_FILLING_POSITION::Adjust(const VK_RECTANGLE& child, const VK_RECTANGLE& parent) {
  x = child.x1;
  y = child.y1;
  // A parent Width of 600 and a child Width of 580 give dx 20, and cx comes back as 580, the
  // child's own width.
  dx = parent.Width() - child.Width();
  dy = parent.Height() - child.Height();
  // The stored size follows, as the parent's rectangle gives it now.
  cx = parent.Width() - dx;
  cy = parent.Height() - dy;
}

// ---- GO_EDITOR

GO_EDITOR::GO_EDITOR() : workMenu(new VK_VMENU), clickPoint(0, 0) {
  SetMousePointer(kContainerPointer);
  AddChild(WorkMenuId, workMenu);
  // A default filling position has zero margins, so this window's size is the whole parent's.
  AddChild(EditorId, new VK_GEDITOR_INTERFACE(VK_FILLING_POSITION()));
  AddStyle(WS_CLIPCHILDREN);
  SetFlag(VK_WF_OWNPAINT);
}

GO_EDITOR::GO_EDITOR(const GO_EDITOR& other) : VK_FRAME_CLIENT(other), workMenu(nullptr), clickPoint(0, 0) {}

const char* GO_EDITOR::ClassName() const { return "GO_EDITOR::"; }
unsigned long GO_EDITOR::ClassId() const { return Id; }
const unsigned long* GO_EDITOR::IdArray() const { return ids; }
VK_OBJECT* GO_EDITOR::NewSpecies() const { return new GO_EDITOR; }
VK_OBJECT* GO_EDITOR::Duplicate() const { return new GO_EDITOR(*this); }

USER_PROPERTY* GO_EDITOR::StandardPropertyArray() const {
  // One entry routes event 100, with a menu item as data, to CreateNewObject; the all-zero entry
  // ends the table, which is static, so every call returns the same array.
  static USER_PROPERTY table[] = {{VkHandler(&GO_EDITOR::CreateNewObject), 100, 0, VK_MENU_ITEM::Id, 0, 0, 0, nullptr},
                                  {nullptr, 0, 0, 0, 0, 0, 0, nullptr}};
  return table;
}

USER_PROPERTY** GO_EDITOR::PropertyBranch(USER_PROPERTY** list, int index) const {
  // A negative index, or one at or past BranchListSize - 1, returns the list unchanged; otherwise
  // this class fills slot index and the base fills the slots after it.
  if (index < 0 || index >= BranchListSize - 1) return list;
  list[index] = GO_EDITOR::StandardPropertyArray();
  return VK_FRAME_CLIENT::PropertyBranch(list, index + 1);
}

vk_boolean GO_EDITOR::MouseButtonClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                                       unsigned short keyFlags) {
  // Stored before the base runs, in this window's coordinates, for CreateNewObject to read.
  if (button == 2) clickPoint = point;
  return VK_FRAME_CLIENT::MouseButtonClick(button, point, hitTest, keyFlags);
}

vk_boolean GO_EDITOR::Paint(VK_PSPACE&, VK_RECTANGLE&) { return 1; }

vk_boolean GO_EDITOR::CreateNewObject(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  // A click at (100, 50) gives (100, 50)–(679, 429): both corners are inside, so the rectangle is
  // 580 by 380.
  const VK_RECTANGLE r(clickPoint.x, clickPoint.y, clickPoint.x + NewEditorWidth - 1,
                       clickPoint.y + NewEditorHeight - 1);
  AddChild(EditorId, new VK_GEDITOR_INTERFACE(VK_VCOORD(r)));
  return 1;
}

VK_GEDITOR_INTERFACE* GO_EDITOR::GetEditor() const {
  VK_WINDOW* w = GetChild(EditorId);
  // Another kind of window under id 10 gives null rather than a wrong cast.
  return w && w->IsKindOf(VK_GEDITOR_INTERFACE::Id) ? static_cast<VK_GEDITOR_INTERFACE*>(w) : nullptr;
}

void GO_EDITOR::RecalcPosition(const VK_WINDOW& child, VK_POINT& point) const {
  // Mapping needs both platform windows; otherwise the point is left as it was.
  if (!child.GetHandle() || !GetHandle()) return;
  POINTL p{point.x, point.y};
  WinMapWindowPoints(child.GetHandle(), GetHandle(), &p, 1);
  point = VK_POINT(p.x, p.y);
}
