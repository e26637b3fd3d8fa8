/*
 * Edits one graphical object, a list of elements, by sending each pointer event to the handler of
 * the running scenario row. The class registers itself with the factory and keeps a table of 20
 * scenario rows and a five-slot freeze array, both static and shared by every instance, like the
 * running scenario record. Element editing keeps a VK_GELEMENT_EDITOR for the selected element and
 * forwards events to it. Most other handlers work on a duplicate of an element held in `working`:
 * it is outlined while it moves or transforms, then copied back, inserted or deleted. The object's
 * marks are paired through `marked`, so handlers unmark before a cover changes and mark again
 * after.
 */
#include "vk_goedt.h"

#include <cstring>

#include "VK_BITMAP.h"
#include "VK_EVENT.h"
#include "VK_FACT.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_MENU.h"
#include "VK_PSPACE.h"
#include "vk_epal.h"
#include "vk_geedt.h"
#include "vk_geint.h"
#include "vk_gtext.h"
#include "vk_mmenu.h"
#include "vk_scst.h"
#include "vk_sitem.h"
#include "vk_txtur.h"
#include "vk_zord.h"

namespace {

// The id chain IdArray returns, this class first and its base second, ending in 0 as the
// terminator.
const unsigned long ids[] = {VK_GOBJECT_EDITOR::Id, VK_GRAPHICAL_EDITOR::Id, 4864, 4096, 0};

VK_OBJECT* createObjectEditor() { return new VK_GOBJECT_EDITOR; }
// Runs during static initialisation, so the factory can create this editor by its id before any
// code asks for one; the flag exists only to make the call happen.
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_GOBJECT_EDITOR::Id, "VK_GOBJECT_EDITOR::", createObjectEditor);

const char* const kMoveHint = "To fix element on new position click left mouse button";
const char* const kSelectHint = "To select movable element click left mouse button";
const char* const kEditHint = "To select this element click left mouse button";
// Passed as the point when a palette scenario is started by DirectUse; colours and AddElementToLib
// compare the start point with it, so such a start does nothing to any element.
const VK_POINT kNoPoint(-1, -1);

enum Transformation { Rote, HorizontalScale, VerticalScale, Scale, HorizontalShift, VerticalShift };
enum Colour { Fore, Back, Texture };

// Integer midpoint, truncated: a cover from (0,0) to (5,5) gives (2,2).
VK_POINT centreOf(const VK_RECTANGLE& r) { return VK_POINT((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2); }

// The freeze callback of the "Element" menu's tool window: the chosen item's row goes to the
// current object editor of the item, or into the class's freeze array.
void freezeFromToolWindow(VK_EVENT* event) {
  if (!event || !event->data || !event->data->IsKindOf(VK_SCENARIO_ITEM::Id)) return;
  VK_SCENARIO_ITEM* item = static_cast<VK_SCENARIO_ITEM*>(event->data);
  VK_GRAPHICAL_EDITOR* e = item->GetEditor();
  // The item's own editor is used when it is an object editor, so the palettes and marks are
  // handled by FreezScenario as for a normal freeze.
  if (e && e->IsKindOf(VK_GOBJECT_EDITOR::Id)) {
    e->FreezScenario(item->GetScenario());
    return;
  }
  // The freeze array is static, so any instance reaches the same slots; this temporary only gives
  // access to them.
  VK_GOBJECT_EDITOR any;
  SCENARIO_DEF** slots = any.GetFreezArray();
  SCENARIO_DEF* row = item->GetScenario();
  if (!row) return;
  // A row takes the first empty slot, or replaces the slot that has the same hitCode and mask, so
  // each pair keeps at most one row. When all five slots hold other pairs, the row is not stored.
  for (unsigned long i = 0; i < VK_GOBJECT_EDITOR::FreezSlots; ++i)
    if (!slots[i] || (slots[i]->hitCode == row->hitCode && slots[i]->mask == row->mask)) {
      slots[i] = row;
      return;
    }
}

}  // namespace

// Shared by all instances: only one object-editor scenario runs at a time, and the freeze slots
// are created on first use through freezArray.
EDIT_SCENARIO* VK_GOBJECT_EDITOR::running = nullptr;
SCENARIO_DEF** VK_GOBJECT_EDITOR::freezSlots = nullptr;

VK_GOBJECT_EDITOR::VK_GOBJECT_EDITOR() : VK_GOBJECT_EDITOR(nullptr) {}

VK_GOBJECT_EDITOR::VK_GOBJECT_EDITOR(VK_GOBJECT* o)
    : object(o), selected(nullptr), working(nullptr), elementEditor(nullptr), base1(0), base2(0), createClass(0),
      createArg(0), marked(0) {
  // InitFreezer does its work only once per program, so every later editor finds the same pinned
  // slot instead of resetting it.
  GetFreezArray();
  InitFreezer();
}

// The copy shares the object and the selected element but gets no working duplicate and no element
// editor, so each destructor deletes only what its own editor made.
VK_GOBJECT_EDITOR::VK_GOBJECT_EDITOR(const VK_GOBJECT_EDITOR& other)
    : VK_GRAPHICAL_EDITOR(other), object(other.object), selected(other.selected), working(nullptr),
      elementEditor(nullptr), base1(0), base2(0), createClass(0), createArg(0), marked(0) {
  GetFreezArray();
  InitFreezer();
}

VK_GOBJECT_EDITOR::~VK_GOBJECT_EDITOR() {
  // The element editor's scenario is removed before the editor is deleted, so no running scenario
  // is left pointing at a destroyed editor.
  if (elementEditor) {
    elementEditor->RemoveScenario();
    delete elementEditor;
  }
  delete working;
}

const char* VK_GOBJECT_EDITOR::ClassName() const { return "VK_GOBJECT_EDITOR::"; }
unsigned long VK_GOBJECT_EDITOR::ClassId() const { return Id; }
const unsigned long* VK_GOBJECT_EDITOR::IdArray() const { return ids; }
VK_OBJECT* VK_GOBJECT_EDITOR::NewSpecies() const { return new VK_GOBJECT_EDITOR; }
VK_OBJECT* VK_GOBJECT_EDITOR::Duplicate() const { return new VK_GOBJECT_EDITOR(*this); }
VK_OBJECT* VK_GOBJECT_EDITOR::GetCurrentData() const { return object; }
EDIT_SCENARIO* VK_GOBJECT_EDITOR::GetScenario() const { return running; }
void VK_GOBJECT_EDITOR::SetScenario(EDIT_SCENARIO* r) { running = r; }
// Every instance returns the same static array, FreezSlots entries long.
SCENARIO_DEF** VK_GOBJECT_EDITOR::GetFreezArray() const { return freezArray(freezSlots, FreezSlots); }
unsigned long VK_GOBJECT_EDITOR::GetFreezArrayLength() const { return FreezSlots; }
// Whatever the code and point, creation always starts with the BuildElement row.
SCENARIO_DEF* VK_GOBJECT_EDITOR::GetCreationScenario(unsigned long, const VK_POINT&) {
  return &FullScenariosArray()[BuildElementRow];
}

USER_PROPERTY* VK_GOBJECT_EDITOR::StandardPropertyArray() const {
  // Built once: the table is zeroed, four entries are filled, and the fifth stays all zero as the
  // end of the list.
  static USER_PROPERTY table[5];
  static bool built = false;
  if (!built) {
    std::memset(table, 0, sizeof table);
    // All four menu events are routed to CreateNewElement, and only from menu items.
    const unsigned short events[4] = {204, 205, 207, 206};
    for (int i = 0; i < 4; ++i) {
      table[i].handler = VkHandler(&VK_GOBJECT_EDITOR::CreateNewElement);
      table[i].eventId = events[i];
      table[i].dataClass = VK_MENU_ITEM::Id;
    }
    built = true;
  }
  return table;
}

USER_PROPERTY** VK_GOBJECT_EDITOR::PropertyBranch(USER_PROPERTY** list, int index) const {
  // One slot is kept free for the rest of the chain. This class's table goes in at index and the
  // base continues at index + 1, so the list holds the most derived table first.
  if (index < 0 || index >= BranchListSize - 1) return list;
  list[index] = VK_GOBJECT_EDITOR::StandardPropertyArray();
  return VK_GRAPHICAL_EDITOR::PropertyBranch(list, index + 1);
}

SCENARIO_DEF* VK_GOBJECT_EDITOR::FullScenariosArray() const { return table(); }

// Built on first call; entry 20 is left empty to end the table. The row constants index it, so the
// order of `rows` must stay in step with them.
SCENARIO_DEF* VK_GOBJECT_EDITOR::table() {
  static SCENARIO_DEF t[21];
  static bool built = false;
  if (built) return t;
  struct R {
    bool program;
    const char* name;
    VK_SCENARIO_HANDLER h;
    unsigned long pointer;
    const char* hint;
  };
  // Shared by the vertical shift row and the two program rows at the end.
  const char* vshift = "To begin vertical shift this element click left button";
  const R rows[20] = {
      {true, "Edit Element", VkScenarioHandler(&VK_GOBJECT_EDITOR::BuildElement), 104, kEditHint},
      {false, "Edit Element", VkScenarioHandler(&VK_GOBJECT_EDITOR::EditContains), 115, kEditHint},
      {true, "Edit Element", VkScenarioHandler(&VK_GOBJECT_EDITOR::BeforeElementCreation), 115, kEditHint},
      {true, "Edit Element", VkScenarioHandler(&VK_GOBJECT_EDITOR::ProcessElementCreation), 115, kEditHint},
      {false, "Move Element", VkScenarioHandler(&VK_GOBJECT_EDITOR::MoveElement), 117, kSelectHint},
      {false, "Copy Element", VkScenarioHandler(&VK_GOBJECT_EDITOR::CopyElement), 122,
       "Click left mouse button to create copy from this element"},
      {false, "Set Fore Color", VkScenarioHandler(&VK_GOBJECT_EDITOR::SetForeColor), 124,
       "To adjust frozen object scenario click right mouse button"},
      {false, "Delete Element", VkScenarioHandler(&VK_GOBJECT_EDITOR::KillElement), 126,
       "Hasta la vista, Beaby! HA - HA - HA - HA - HA ...."},
      {false, "Put On Top", VkScenarioHandler(&VK_GOBJECT_EDITOR::PopUpElement), 125,
       "Click left mouse button to popup this element"},
      {false, "Set back color", VkScenarioHandler(&VK_GOBJECT_EDITOR::SetBackColor), 148, "Under Constraction"},
      {false, "Apply texture", VkScenarioHandler(&VK_GOBJECT_EDITOR::ApplyTexture), 126, "Apply texture ...."},
      {false, "Rote element", VkScenarioHandler(&VK_GOBJECT_EDITOR::RoteElement), 142,
       "To begin element rotation click left mouse button"},
      {false, "Add to library", VkScenarioHandler(&VK_GOBJECT_EDITOR::AddElementToLib), 102,
       "To add this element to lib click left button"},
      {false, "Horozontal scale", VkScenarioHandler(&VK_GOBJECT_EDITOR::HorizScale), 130,
       "To begin horizontal scale this element click left button"},
      {false, "Vertical scale", VkScenarioHandler(&VK_GOBJECT_EDITOR::VertScale), 131,
       "To begin vertical scale this element click left button"},
      {false, "Scale element", VkScenarioHandler(&VK_GOBJECT_EDITOR::ScaleElement), 154,
       "To begin scale this element click left button"},
      {false, "Horizontal shift", VkScenarioHandler(&VK_GOBJECT_EDITOR::HorizShift), 130,
       "To begin horizontal shift this element click left button"},
      {false, "Vertical shift", VkScenarioHandler(&VK_GOBJECT_EDITOR::VertShift), 131, vshift},
      {true, "Edit Element", VkScenarioHandler(&VK_GOBJECT_EDITOR::ProcessLibCreation), 131, vshift},
      {true, "Edit Element", VkScenarioHandler(&VK_GOBJECT_EDITOR::ProcessTextCreation), 131, vshift},
  };
  // Program rows get 10 and 0x0A, user rows 4 and 0x10000. 0x10000 is also the code DecodeHit adds
  // to forwarded hits and the one ShowMenu requires. Every row gets 1 in the first field and nulls
  // in the rest.
  for (int i = 0; i < 20; ++i)
    t[i] = SCENARIO_DEF{1, rows[i].program ? 10ul : 4ul, rows[i].program ? 0x0Aul : 0x10000ul, rows[i].name, nullptr,
                        rows[i].h, nullptr, rows[i].pointer, rows[i].hint, nullptr, nullptr, nullptr, {}};
  t[20] = SCENARIO_DEF{};
  built = true;
  return t;
}

void VK_GOBJECT_EDITOR::InitFreezer() {
  static bool done = false;
  // Guarded by a static flag, so a slot the user later refroze is not reset by a new editor.
  if (done) return;
  done = true;
  // The row after the creation row: "Edit Element" with EditContains, so that a left click on
  // an element edits it without any freezing by the user.
  SCENARIO_DEF** slots = freezArray(freezSlots, FreezSlots);
  slots[0] = &table()[EditElementRow];
}

// ---------------------------------------------------------------------------------------------
// Hits, marks, menus

bool VK_GOBJECT_EDITOR::IsElementEditingHandler(VK_SCENARIO_HANDLER h) {
  // The handlers during which an element editor is at work. IsEdgeEditon relies on this list, so
  // DecodeHit forwards hits to the element editor only while one of these runs.
  return h == VkScenarioHandler(&VK_GOBJECT_EDITOR::BuildElement) ||
         h == VkScenarioHandler(&VK_GOBJECT_EDITOR::EditContains) ||
         h == VkScenarioHandler(&VK_GOBJECT_EDITOR::BeforeElementCreation) ||
         h == VkScenarioHandler(&VK_GOBJECT_EDITOR::ProcessElementCreation) ||
         h == VkScenarioHandler(&VK_GOBJECT_EDITOR::ProcessLibCreation) ||
         h == VkScenarioHandler(&VK_GOBJECT_EDITOR::ElementEdition);
}

// The slot a left click on an element uses: the one with the edit row's hitCode and mask. Returns
// null when there are no slots or none matches.
SCENARIO_DEF* VK_GOBJECT_EDITOR::PinnedElementRow() const {
  SCENARIO_DEF** slots = GetFreezArray();
  const SCENARIO_DEF& editRow = table()[EditElementRow];
  for (unsigned long i = 0; slots && i < FreezSlots; ++i)
    if (slots[i] && slots[i]->hitCode == editRow.hitCode && slots[i]->mask == editRow.mask) return slots[i];
  return nullptr;
}

void VK_GOBJECT_EDITOR::ResumePinned(const VK_POINT& point) {
  SCENARIO_DEF* row = PinnedElementRow();
  // With nothing pinned, or with the default EditContains pinned, contour editing starts at once.
  // Any other pinned row is frozen again, so its palettes come back.
  if (!row || row->handler == VkScenarioHandler(&VK_GOBJECT_EDITOR::EditContains)) {
    PrepareForEdit(point);
    return;
  }
  FreezScenario(row);
}

bool VK_GOBJECT_EDITOR::IsEdgeEditon() const {
  const EDIT_SCENARIO* r = GetScenario();
  return r && IsElementEditingHandler(r->handler);
}

vk_boolean VK_GOBJECT_EDITOR::DecodeHit(const VK_POINT& point, HIT_RESULT& hit) const {
  // Without an object there is nothing to hit.
  if (!object) return 0;
  // During element editing the element editor gets the first chance. Its hit is tagged 0x10000 and
  // object level, so the object menu and the object's scenarios accept it.
  if (elementEditor && IsEdgeEditon() && elementEditor->DecodeHit(point, hit)) {
    hit.code |= 0x10000;
    hit.level |= VK_HIT_LEVEL_OBJECT;
    hit.object = object;
    return 1;
  }
  // Otherwise the object's own test is limited to vertices and lines, skips edges and accepts only
  // points inside.
  hit.SetFlag(hit_vertices_and_lines);
  hit.SetFlag(hit_skip_edges);
  hit.SetFlag(hit_inside_only);
  return object->HitTest(point, hit);
}

void VK_GOBJECT_EDITOR::PaintXOR(VK_PSPACE& s, const VK_POINT* points, vk_boolean show) const {
  if (const EDIT_SCENARIO* r = GetScenario()) {
    // A scenario with feedback of its own draws the marks with it. One without (a palette's,
    // "Add to library", the wait for a creation's first click) leaves the object's marks here:
    // else a repaint would paint them over for good while they still count as shown, and the
    // next erase would draw them back.
    const VK_POINT p = points ? points[0] : r->lastPoint;
    // A non-zero reply from the running handler means it drew or erased the marks itself. With no
    // points given, the record's last point is used.
    if (callHandler(show ? VK_SC_DRAW : VK_SC_ERASE, p, lastHit()) != 0) return;
  }
  if (!object) return;
  // The cast is needed because Mark and Unmark update `marked`.
  VK_GOBJECT_EDITOR* self = const_cast<VK_GOBJECT_EDITOR*>(this);
  if (show)
    self->Mark(s);
  else
    self->Unmark(s);
}

// The object's marks: its cover outlined in edit palette row 4.
void VK_GOBJECT_EDITOR::Mark(VK_PSPACE& s) {
  // Unmark repeats exactly the drawing Mark does, so each box only takes the other away when the
  // cover is unchanged in between. That is why callers unmark before a cover changes. A second
  // Mark without an Unmark returns at once.
  if (marked || !object) return;
  marked = 1;
  s.SetStyle(GetEditPalette(4));
  s.Box(object->GetCover(), DRO_OUTLINE);
}

void VK_GOBJECT_EDITOR::Unmark(VK_PSPACE& s) {
  // Not marked, or no object: nothing is drawn, so an extra Unmark cannot put the box back.
  if (!marked || !object) return;
  marked = 0;
  s.SetStyle(GetEditPalette(4));
  s.Box(object->GetCover(), DRO_OUTLINE);
}

vk_boolean VK_GOBJECT_EDITOR::DisplayScenarioList(const VK_POINT& windowPoint, const HIT_RESULT& hit) const {
  // Only hits tagged 0x10000 at object level open the element menu, and only with a window to show
  // it in.
  if (!CheckHitCode(hit.code, 0x10000) || !(hit.level & VK_HIT_LEVEL_OBJECT) || !window) return 0;
  ShowMenu(windowPoint, 0x10000);
  return 1;
}

VK_MAGIC_MENU* VK_GOBJECT_EDITOR::GetElementMenu() const {
  if (!window) return nullptr;
  // The menu is kept as a child of the window under ElementMenuId, so it is built once per window
  // and found again here.
  VK_WINDOW* held = window->GetChild(ElementMenuId);
  return held && held->IsKindOf(VK_MAGIC_MENU::Id) ? static_cast<VK_MAGIC_MENU*>(held) : nullptr;
}

vk_boolean VK_GOBJECT_EDITOR::ShowMenu(const VK_POINT& point, unsigned long kind) const {
  if (kind != 0x10000 || !window) return 0;
  VK_GOBJECT_EDITOR* self = const_cast<VK_GOBJECT_EDITOR*>(this);
  VK_MAGIC_MENU* menu = GetElementMenu();
  // First use builds 15 owner-drawn items. Each binds an item id and two bitmaps to a row of the
  // shared scenario table.
  if (!menu) {
    menu = new VK_MAGIC_MENU("Element", 1);
    struct Entry {
      unsigned short id;
      int row;
      unsigned short a, b;
    };
    const Entry entries[] = {{120, EditElementRow, 394, 395}, {111, ForeColorRow, 384, 385},
                             {112, BackColorRow, 386, 387},   {113, TextureRow, 400, 401},
                             {114, CopyRow, 388, 389},        {115, MoveRow, 402, 403},
                             {116, RoteRow, 398, 399},        {121, HorizScaleRow, 415, 417},
                             {122, VertScaleRow, 418, 419},   {123, ScaleRow, 425, 426},
                             {124, HorizShiftRow, 427, 428},  {125, VertShiftRow, 429, 430},
                             {117, PopUpRow, 396, 397},       {118, LibraryRow, 382, 383},
                             {119, KillRow, 390, 391}};
    SCENARIO_DEF* rows = FullScenariosArray();
    for (const Entry& e : entries)
      menu->Append(new VK_SCENARIO_ITEM(&rows[e.row], e.id, new VK_BITMAP(e.a), new VK_BITMAP(e.b)), MIS_OWNERDRAW);
    // Choosing an item freezes its row through freezeFromToolWindow.
    menu->SetItemChoiceHook(freezeFromToolWindow);
    menu->SetSetupHook(VkScenarioSetupHook);
    window->AddChild(ElementMenuId, menu);
    // Item 120, the edit row, starts out marked.
    menu->MarkItem(120);
  }
  // The menu belongs to the window and may have been built for another instance, so every popup
  // points it and all its scenario items at this editor.
  menu->ChangeResiver(self);
  for (unsigned long i = 0; i < menu->Entries(); ++i) {
    VK_MENU_ITEM* it = menu->At(i);
    if (it && it->IsKindOf(VK_SCENARIO_ITEM::Id)) static_cast<VK_SCENARIO_ITEM*>(it)->SetEditor(self);
  }
  return menu->PopUp(point);
}

vk_boolean VK_GOBJECT_EDITOR::FreezScenario(SCENARIO_DEF* row) {
  // The feedback goes before the scenario that drew it: the object's marks stay drawn after
  // "Edit Element" stops, and a colour pick started at once below would never erase them.
  bool shown = false;
  if (space) {
    space->XORDrawingOn();
    // `shown` records whether marks were actually up, so they are drawn again only in that case.
    shown = HideXOR(*space, nullptr) != 0;
  }
  const vk_boolean frozen = freezAndStart(row);
  if (shown) {
    space->XORDrawingOn();
    ShowXOR(*space, nullptr);
  }
  return frozen;
}

vk_boolean VK_GOBJECT_EDITOR::freezAndStart(SCENARIO_DEF* row) {
  // A row the base refuses to freeze changes nothing here. Without a window there are no controls
  // to show, and the freeze still counts.
  if (!VK_GRAPHICAL_EDITOR::FreezScenario(row)) return 0;
  if (!window) return 1;
  const VK_SCENARIO_HANDLER h = row->handler;
  // The edge control is shown only for the default contour-editing row and hidden for all others.
  if (h == VkScenarioHandler(&VK_GOBJECT_EDITOR::EditContains))
    window->ShowEdgeControl();
  else
    window->HideEdgeControl();
  // Exactly one palette matches the row, or none. Switching to another row hides a palette left
  // open by the previous one.
  const bool fore = h == VkScenarioHandler(&VK_GOBJECT_EDITOR::SetForeColor);
  const bool back = h == VkScenarioHandler(&VK_GOBJECT_EDITOR::SetBackColor);
  const bool texture = h == VkScenarioHandler(&VK_GOBJECT_EDITOR::ApplyTexture);
  if (fore)
    window->ShowForeColorPalette();
  else if (back)
    window->ShowBackColorPalette();
  else
    window->HideColorPalette();
  if (texture)
    window->ShowTexturePalette();
  else
    window->HideTexturePalette();
  // Each following left click on an element applies the palette's value.
  if (fore || back || texture) DirectUse(row, kNoPoint);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Editors, elements, index

VK_GELEMENT_EDITOR* VK_GOBJECT_EDITOR::FindOrCreateEditor(const HIT_RESULT& hit) const {
  // Only hits on this object that carry an element give an editor. It is the element's own editor,
  // wired to this editor's receiver, window and space, but not stored here.
  if (hit.object != object || !hit.element) return nullptr;
  VK_GELEMENT_EDITOR* e = hit.element->Editor();
  if (!e) return nullptr;
  e->ChangeResiver(receiver);
  e->SetInterface(window);
  if (space) e->SetSpace(*space);
  return e;
}

void VK_GOBJECT_EDITOR::setEditor(VK_GELEMENT_EDITOR* e) {
  // Passing the current editor again keeps it. Any other value destroys the old one first, and
  // passing null only drops it.
  if (e != elementEditor) dropEditor();
  elementEditor = e;
  if (!e) return;
  // This editor becomes the receiver, so the element editor's results come back to
  // EdgesElementEdition.
  e->ChangeResiver(this);
  e->SetInterface(window);
  if (space) e->SetSpace(*space);
}

void VK_GOBJECT_EDITOR::dropEditor() {
  if (!elementEditor) return;
  // The element editor's marks are hidden before it is deleted, so no outline stays on screen that
  // nothing can erase.
  if (space) elementEditor->HideXOR(*space, nullptr);
  elementEditor->RemoveScenario();
  delete elementEditor;
  elementEditor = nullptr;
}

void VK_GOBJECT_EDITOR::switchEditorTo(VK_GELEMENT* e, const VK_POINT& p, bool prepare) {
  // A null element leaves nothing selected and no element editor. With prepare set, the new editor
  // starts its own edit at p before its marks are drawn.
  dropEditor();
  selected = e;
  if (!e) return;
  setEditor(e->Editor());
  if (!elementEditor) return;
  if (prepare) elementEditor->PrepareForEdit(p);
  if (space) elementEditor->ShowXOR(*space, nullptr);
}

vk_boolean VK_GOBJECT_EDITOR::PrepareForEdit(const VK_POINT& point) {
  // Starts the default contour-editing scenario directly, without freezing it.
  return DirectUse(VkScenarioHandler(&VK_GOBJECT_EDITOR::EditContains), point);
}

void VK_GOBJECT_EDITOR::PutOnTop(VK_GELEMENT* e) {
  // An empty object or a null element leaves both the list and the index unchanged.
  if (!object || object->IsEmpty() || !e) return;
  // The element is moved in the index first, then to the front of the list, which by the index's
  // reverse order is the top.
  if (window) window->GetZOrder()->ChangeOrder(nullptr, e);
  object->Remove(e);
  object->Prepend(e);
}

VK_GELEMENT* VK_GOBJECT_EDITOR::CreateAndBuildElement(const VK_POINT& point, unsigned long classId) {
  if (!object) return nullptr;
  // Anything BuildObject gives that is not of class 4615 is deleted, and null is returned;
  // deleting a null result does nothing.
  VK_OBJECT* o = BuildObject(classId);
  if (!o || !o->IsKindOf(4615)) {
    delete o;
    return nullptr;
  }
  VK_GELEMENT* e = static_cast<VK_GELEMENT*>(o);
  // The element's first point and cover are set before it goes to the front of the list and into
  // the index, so the index gets its real cover.
  e->SetFirstPoint(point);
  e->CorrectCover();
  object->Prepend(e);
  if (window) window->GetZOrder()->InsertAfter(object, nullptr, e);
  return e;
}

// The index keeps each object's elements in the reverse order of its list, so an element put
// right after `selected` in the list lies right under it in the index (at selected's place,
// which moves up), not above it: a saved picture paints as the editor painted it.
void VK_GOBJECT_EDITOR::InsertAndBuildElement(VK_GELEMENT* e) {
  if (!object || !e) return;
  // The new element goes after `selected` only when the selection is still inside this object;
  // otherwise it goes to the front.
  const bool afterSelected = !object->IsEmpty() && selected && object->Contains(selected);
  if (!afterSelected) {
    object->Prepend(e);
  } else {
    VK_SLIST_ITERATOR it(*object);
    while (it.Current() && it.Current() != selected) it.Increment();
    it.InsertAfter(e);
    object->CorrectCover();
  }
  e->SetOwner(object);
  if (!window) return;
  VK_QTREE* index = window->GetZOrder();
  VK_ZINDEX key;
  // When the index has no place for `selected`, the element goes in as for a front insertion.
  if (afterSelected && index->GetOrder(selected, key))
    index->InsertAt(object, key.element, e);
  else
    index->InsertAfter(object, nullptr, e);
}

vk_boolean VK_GOBJECT_EDITOR::CreateElementUseEdge(unsigned long contourClass) {
  // Contour class 0 is refused. The class is kept in createArg for ProcessElementCreation, and
  // BeforeElementCreation ignores the point.
  if (contourClass == 0) return 0;
  createClass = 4615;
  createArg = contourClass;
  return DirectUse(&FullScenariosArray()[BeforeCreationRow], VK_POINT(0, 0));
}

vk_boolean VK_GOBJECT_EDITOR::CreateElementAsRectangle(unsigned char style) {
  // The style goes through createArg to the element editor's CreateAsRect once the first click
  // arrives.
  createClass = 4655;
  createArg = style;
  return DirectUse(&FullScenariosArray()[BeforeCreationRow], VK_POINT(0, 0));
}

vk_boolean VK_GOBJECT_EDITOR::CreateElementAsText(VK_GTEXT* text) {
  createClass = 4658;
  // The running scenario is removed first, so it no longer draws the old duplicate. The editor
  // then takes over the text as `working`, and the text is deleted later unless placement puts it
  // into the object.
  RemoveScenario();
  delete working;
  working = text;
  return DirectUse(&FullScenariosArray()[BeforeCreationRow], VK_POINT(0, 0));
}

vk_boolean VK_GOBJECT_EDITOR::CreateElementUseLib(VK_GELEMENT* e) {
  if (!e) return 0;
  // Centres the library element on the pointer. A cover from (0,0) to (10,10) has centre (5,5);
  // with the pointer at (100,40) the element moves by (95,35).
  const VK_POINT at = window ? window->PointerPaperPosition() : VK_POINT(0, 0);
  const VK_POINT c = centreOf(e->GetCover());
  e->Transpose(at - c);
  e->CorrectCover();
  RemoveScenario();
  delete working;
  working = e;
  return DirectUse(VkScenarioHandler(&VK_GOBJECT_EDITOR::ProcessLibCreation), at);
}

void VK_GOBJECT_EDITOR::CorrectEditors() {}

void VK_GOBJECT_EDITOR::outline(const VK_GELEMENT* e) const {
  // Callers call this in pairs around a change: the first call takes the old outline off and the
  // second draws the new one. Nothing is drawn without an element or a space.
  if (e && space) e->DrawContains(*space);
}

void VK_GOBJECT_EDITOR::invalidate(VK_RECTANGLE r) const {
  if (!window) return;
  // The window converts the rectangle before invalidating it; r is a copy, so the caller's
  // rectangle stays as it was.
  window->DecodeRectangle(r);
  window->Invalidate(&r);
}

void VK_GOBJECT_EDITOR::hideControls() const {
  if (window) window->HideAllControl();
}
void VK_GOBJECT_EDITOR::showControls() const {
  if (window) window->ShowAllControl();
}

void VK_GOBJECT_EDITOR::setDecoration(unsigned long pointer, const char* hint) {
  // Only the running record's pointer and hint change; with no scenario running, nothing happens.
  if (EDIT_SCENARIO* r = GetScenario()) {
    r->pointer = pointer;
    r->hint = hint;
  }
}

// ---------------------------------------------------------------------------------------------
// Editing an element's contours

unsigned long VK_GOBJECT_EDITOR::EditContains(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  // Only the start is handled here; every later event goes to the shared edition handler.
  if (code != VK_SC_START) return EdgesElementEdition(code, p, hit);
  VK_GELEMENT* e = nullptr;
  // The element to edit is the one hit on this object, else the selection if it is still inside,
  // else the object's first element.
  if (hit.object == object && hit.element) e = hit.element;
  else if (selected && object && object->Contains(selected)) e = selected;
  else if (object) e = static_cast<VK_GELEMENT*>(object->First());
  // With no element to edit, the scenario ends at once.
  if (!e) return VK_SR_COMMIT;
  dropEditor();
  selected = e;
  setEditor(e->Editor());
  if (!elementEditor) return VK_SR_COMMIT;
  // The new element editor starts its own contour editing at the start point before its marks and
  // the edge control are shown.
  elementEditor->PrepareForEdit(p);
  if (space) elementEditor->ShowXOR(*space, nullptr);
  if (window) window->ShowEdgeControl();
  return VK_SR_ACCEPTED;
}

unsigned long VK_GOBJECT_EDITOR::EdgesElementEdition(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  if (code == VK_SC_STOP) {
    // Stopping destroys the element editor; the element stays selected.
    dropEditor();
    return VK_SR_DONE;
  }
  unsigned long r = 0;
  // Erase and draw reach the element editor once, through its own Hide/ShowXOR below.
  if (elementEditor && code != VK_SC_DECORATION && code != VK_SC_ERASE && code != VK_SC_DRAW) {
    VK_POINT q = p;
    // The point is copied because MakeYourBusiness takes a non-const reference.
    r = elementEditor->MakeYourBusiness(code, q);
    switch (r) {
      // The element editor took the event, or started a scenario of its own.
      case VK_SR_COMMIT:
      case VK_SR_STARTED:
        return VK_SR_HANDLED;
      case VK_SR_CHANGED:
        // A contour changed, so the object's cover and the selected element's place in the index
        // are recomputed. The object's marks are hidden around the change so the old box is erased
        // before the cover moves.
        if (space) HideXOR(*space, nullptr);
        object->CorrectCover();
        if (window && selected) window->GetZOrder()->ChangeCover(selected);
        if (space) ShowXOR(*space, nullptr);
        return VK_SR_CHECKPOINT;
      case VK_SR_PASS_UP:
        // The element editor passed the event up. A hit on another element of this object switches
        // to it and prepares the new editor; hits elsewhere go up further.
        if (hit.object != object) return VK_SR_PASS_UP;
        switchEditorTo(hit.element, p, true);
        return VK_SR_HANDLED;
      default:
        break;
    }
  }
  switch (code) {
    case VK_SC_ERASE:
      if (space) {
        if (elementEditor) elementEditor->HideXOR(*space, nullptr);
        Unmark(*space);
      }
      return VK_SR_HANDLED;
    case VK_SC_DRAW:
      if (space) {
        if (elementEditor) elementEditor->ShowXOR(*space, nullptr);
        Mark(*space);
      }
      return VK_SR_HANDLED;
    case VK_SC_LEFT:
      if (hit.object != object) return VK_SR_PASS_UP;
      // A click on no element returns 0, not handled. A click on the selected element is taken
      // with no change.
      if (!hit.element || hit.element == selected) return hit.element ? VK_SR_HANDLED : 0;
      // Unlike the pass-up case, the new editor is not prepared, and the pointer is refreshed so
      // its decoration matches the switch.
      switchEditorTo(hit.element, p, false);
      if (window) window->RefreshMouse();
      return VK_SR_HANDLED;
    case VK_SC_DECORATION: {
      const char* text = nullptr;
      unsigned short pointer = 0;
      // The element editor's own decoration wins when it has a running scenario and supplies a
      // hint.
      if (elementEditor && elementEditor->GetScenario() && elementEditor->LoadDecoration(p, text, pointer) && text) {
        setDecoration(pointer, text);
        return VK_SR_HANDLED;
      }
      if (hit.object != object) return 0;
      if (hit.element && hit.element != selected)
        setDecoration(115, "To select this element for edit click left mouse button");
      else
        setDecoration(106, "To adjust frozen object scenario click right mouse button");
      return VK_SR_HANDLED;
    }
    default:
      return r;
  }
}

unsigned long VK_GOBJECT_EDITOR::ElementEdition(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  return EdgesElementEdition(code, p, hit);
}

// ---------------------------------------------------------------------------------------------
// Creating elements

vk_boolean VK_GOBJECT_EDITOR::CreateNewElement(VK_OBJECT*, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  // createClass is cleared first, so an event outside the three handled ids leaves no class from
  // an earlier creation. The contour class goes into createArg.
  createClass = 0;
  if (!event) return 0;
  switch (event->id) {
    case 204: createClass = 4615, createArg = 4618; break;
    case 205: createClass = 4615, createArg = 4622; break;
    case 206: createClass = 4615, createArg = 4620; break;
    default: return 0;
  }
  // Marks are hidden before creation begins; the creation scenario is the BuildElement row,
  // whatever point is passed.
  if (space) HideXOR(*space, nullptr);
  if (window) window->MoveMouseToWorkPoint();
  SetCreationScenario(VK_SC_LEFT, VK_POINT(0, 0));
  return 1;
}

unsigned long VK_GOBJECT_EDITOR::BuildElement(unsigned long code, const VK_POINT& p, const HIT_RESULT&) {
  // Events after the start are chained on, so BuildElement itself handles only the start.
  if (code != VK_SC_START) return VK_SR_CHAIN;
  if (!object) return VK_SR_COMMIT;
  dropEditor();
  // A cleared createClass falls back to 4615.
  selected = CreateAndBuildElement(p, createClass ? createClass : 4615);
  if (!selected) return VK_SR_COMMIT;
  setEditor(selected->Editor());
  // The element editor starts its own creation at the same point while this editor chains to the
  // edit row, so later events reach it through EdgesElementEdition.
  if (elementEditor) elementEditor->SetCreationScenario(VK_SC_LEFT, p);
  setDecoration(107, kSelectHint);
  ChainScenario(&FullScenariosArray()[EditElementRow]);
  return VK_SR_ACCEPTED;
}

unsigned long VK_GOBJECT_EDITOR::BeforeElementCreation(unsigned long code, const VK_POINT&, const HIT_RESULT&) {
  // Waits for the first click of a creation. Start hides the controls. A left click chains to the
  // text row when createClass is 4658, to the element row otherwise. A right click cancels and
  // brings the controls back.
  switch (code) {
    case VK_SC_START:
      setDecoration(137, "Master, click left mouse button to begin creations");
      hideControls();
      return VK_SR_ACCEPTED;
    case VK_SC_LEFT:
      showControls();
      ChainScenario(&FullScenariosArray()[createClass == 4658 ? TextCreationRow : ElementCreationRow]);
      return VK_SR_CHAIN;
    case VK_SC_RIGHT:
      showControls();
      return VK_SR_COMMIT;
    case VK_SC_FINISH:
      return VK_SR_COMMIT;
    case VK_SC_STOP:
      return VK_SR_DONE;
    case VK_SC_DECORATION:
    case VK_SC_MOVE:
      return VK_SR_HANDLED;
    default:
      return 0;
  }
}

unsigned long VK_GOBJECT_EDITOR::ProcessElementCreation(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  if (code != VK_SC_START) return EdgesElementEdition(code, p, hit);
  if (!object) return VK_SR_COMMIT;
  // An empty object gets a cover that starts at the first point, so the first element's cover can
  // grow from there.
  if (object->IsEmpty()) object->CorrectCover(VK_RECTANGLE(p));
  if (space) Unmark(*space);
  dropEditor();
  // This row always builds a 4615 element. createClass only chooses the contour below: createArg
  // is the contour class for 4615 and the rectangle style for 4655; other values add no contour.
  selected = CreateAndBuildElement(p, 4615);
  if (!selected) return VK_SR_COMMIT;
  setEditor(selected->Editor());
  object->CorrectCover();
  if (space) {
    Mark(*space);
    if (elementEditor) elementEditor->ShowXOR(*space, nullptr);
  }
  VK_POINT q = p;
  if (elementEditor) {
    if (createClass == 4615)
      elementEditor->CreateUseEdge(q, createArg);
    else if (createClass == 4655)
      elementEditor->CreateAsRect(q, static_cast<unsigned char>(createArg));
  }
  setDecoration(107, kSelectHint);
  return VK_SR_ACCEPTED;
}

unsigned long VK_GOBJECT_EDITOR::ProcessTextCreation(unsigned long code, const VK_POINT& p, const HIT_RESULT&) {
  // The text comes from `working` and must be a VK_GTEXT; anything else ends the start with a
  // commit.
  EDIT_SCENARIO* rec = GetScenario();
  VK_GTEXT* text = working && working->IsKindOf(VK_GTEXT::Id) ? static_cast<VK_GTEXT*>(working) : nullptr;
  switch (code) {
    case VK_SC_START:
      setDecoration(110, kMoveHint);
      if (!text || !object) return VK_SR_COMMIT;
      text->SetFirstPoint(p);
      outline(text);
      hideControls();
      return VK_SR_ACCEPTED;
    case VK_SC_MOVE:
      if (!text) return VK_SR_HANDLED;
      outline(text);
      if (space) Unmark(*space);
      // The text is resized from the record's start point to the pointer. Its old outline is
      // erased first and the new one drawn after, with the marks off while the object's cover
      // follows the text.
      if (space) text->SetSize(VK_RECTANGLE(rec ? rec->startPoint : p, p), *space);
      outline(text);
      object->CorrectCover(text->GetCover());
      if (space) Mark(*space);
      return VK_SR_HANDLED;
    default:
      return placement(code);
  }
}

// The end of placing a text or a library element: a left click puts it into the object and
// goes on with "Edit Element", a right click drops it.
unsigned long VK_GOBJECT_EDITOR::placement(unsigned long code) {
  switch (code) {
    case VK_SC_LEFT:
      // A left click with no working element ends the scenario.
      if (!working) return VK_SR_COMMIT;
      outline(working);
      if (space) Unmark(*space);
      // The element moves into the object and becomes the selection. `working` is cleared only
      // after the chain to the edit row, so the object owns it from then on and it is never
      // deleted here.
      InsertAndBuildElement(working);
      object->CorrectCover();
      selected = working;
      working->CorrectCover();
      if (space) Mark(*space);
      invalidate(working->GetCover());
      ChainScenario(&FullScenariosArray()[EditElementRow]);
      working = nullptr;
      return VK_SR_CHAIN_NO_POINT;
    case VK_SC_RIGHT:
      // A right click erases the outline, deletes the working element and recomputes the cover
      // without it.
      dropWorking();
      return VK_SR_COMMIT;
    case VK_SC_STOP:
      showControls();
      return VK_SR_COMMIT;
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      // A repaint takes the outline and the marks away first and puts them back last.
      return toggleWorking(code == VK_SC_DRAW);
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return 0;
  }
}

unsigned long VK_GOBJECT_EDITOR::ProcessLibCreation(unsigned long code, const VK_POINT& p, const HIT_RESULT&) {
  EDIT_SCENARIO* rec = GetScenario();
  switch (code) {
    case VK_SC_START:
      setDecoration(110, kMoveHint);
      // Start draws the library element's outline at the place CreateElementAsLib gave it and
      // stretches the object's cover around it.
      if (!working || !object) return VK_SR_COMMIT;
      if (space) Unmark(*space);
      outline(working);
      object->CorrectCover(working->GetCover());
      if (space) Mark(*space);
      hideControls();
      return VK_SR_ACCEPTED;
    case VK_SC_MOVE:
      if (!working) return VK_SR_HANDLED;
      if (space) Unmark(*space);
      outline(working);
      // Moves by the pointer's step since the last event: from (10,10) to (14,7) the element moves
      // by (4,-3). Without a record the step is zero.
      working->Transpose(p - (rec ? rec->lastPoint : p));
      working->CorrectCover();
      outline(working);
      object->CorrectCover(working->GetCover());
      if (space) Mark(*space);
      return VK_SR_HANDLED;
    default:
      return placement(code);
  }
}

// ---------------------------------------------------------------------------------------------
// Moving and copying

unsigned long VK_GOBJECT_EDITOR::MoveElement(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  return moveOrCopy(false, code, p, hit);
}

unsigned long VK_GOBJECT_EDITOR::CopyElement(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  return moveOrCopy(true, code, p, hit);
}

// Move and copy both drag a duplicate of the hit element. A left click on a move copies the
// duplicate back into the element; a copy inserts another duplicate after the selection. A right
// click cancels either one.
unsigned long VK_GOBJECT_EDITOR::moveOrCopy(bool copy, unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  EDIT_SCENARIO* rec = GetScenario();
  switch (code) {
    case VK_SC_START:
      if (!hit.element || !object) return 0;
      selected = hit.element;
      delete working;
      // Any earlier duplicate is deleted before a new one is made.
      working = static_cast<VK_GELEMENT*>(selected->Duplicate());
      setDecoration(110, copy ? "To fix coped element on him position click left mouse button" : kMoveHint);
      outline(working);
      if (copy && space) Mark(*space);
      hideControls();
      return VK_SR_ACCEPTED;
    case VK_SC_MOVE:
      if (!working) return VK_SR_HANDLED;
      if (space) Unmark(*space);
      outline(working);
      working->Transpose(p - (rec ? rec->lastPoint : p));
      outline(working);
      object->CorrectCover(working->GetCover());
      if (space) Mark(*space);
      return VK_SR_HANDLED;
    case VK_SC_LEFT: {
      // Nothing to place, so the scenario just ends.
      if (!working || !selected) return VK_SR_DONE;
      if (!copy) {
        // Copies the moved duplicate back into the selected element and repaints both its old and
        // its new area.
        FixTransformation();
        showControls();
        return VK_SR_DONE;
      }
      if (space) Unmark(*space);
      outline(working);
      // A fresh duplicate goes into the object, because `working` is deleted just below.
      VK_GELEMENT* e = static_cast<VK_GELEMENT*>(working->Duplicate());
      InsertAndBuildElement(e);
      selected = e;
      e->CorrectCover();
      object->CorrectCover();
      if (space) Mark(*space);
      invalidate(e->GetCover());
      delete working;
      working = nullptr;
      showControls();
      return VK_SR_DONE;
    }
    case VK_SC_RIGHT:
      if (space) Unmark(*space);
      outline(working);
      delete working;
      working = nullptr;
      if (object) object->CorrectCover();
      if (space) Mark(*space);
      showControls();
      return VK_SR_COMMIT;
    case VK_SC_FINISH:
    case VK_SC_STOP:
      // On finish or stop only the outline is erased and the duplicate dropped; the marks are left
      // to the caller's erase and draw.
      if (working) {
        outline(working);
        delete working;
        working = nullptr;
      }
      showControls();
      return VK_SR_COMMIT;
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      return toggleWorking(code == VK_SC_DRAW);
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Transformations

void VK_GOBJECT_EDITOR::MakeTransformation(const VK_TRANSFORM_MATRIX& m) {
  // On each move the duplicate is rebuilt from the selected element and m is applied about the
  // selection's centre. Steps therefore never accumulate: m is always taken against the element as
  // it stood at the start.
  if (!working || !selected) return;
  outline(working);
  if (space) Unmark(*space);
  working->FastCopy(*selected);
  const VK_POINT c = centreOf(selected->GetCover());
  if (space) working->ApplyTransformation(*space, VkTransformAbout(c, m));
  working->CorrectCover();
  object->CorrectCover(working->GetCover());
  outline(working);
  if (space) Mark(*space);
}

void VK_GOBJECT_EDITOR::FixTransformation() {
  if (!working || !selected) return;
  outline(working);
  // The old cover is kept and joined with the new one, so both places repaint. The index takes the
  // new cover.
  VK_RECTANGLE area = selected->GetCover();
  if (space) Unmark(*space);
  selected->FastCopy(*working);
  selected->CorrectCover();
  object->CorrectCover();
  if (space) Mark(*space);
  if (window) window->GetZOrder()->ChangeCover(selected);
  area.Include(selected->GetCover());
  invalidate(area);
  delete working;
  working = nullptr;
}

void VK_GOBJECT_EDITOR::ExitTransformation() { dropWorking(); }

void VK_GOBJECT_EDITOR::dropWorking() {
  // Marks and outline go off before the duplicate is deleted, and the cover is recomputed without
  // it.
  if (space) Unmark(*space);
  outline(working);
  delete working;
  working = nullptr;
  if (object) object->CorrectCover();
  if (space) Mark(*space);
}

// One routine serves erase and draw: the marks follow `show`, and the outline call flips itself.
// With no duplicate, only the marks change.
unsigned long VK_GOBJECT_EDITOR::toggleWorking(bool show) {
  if (space) {
    if (show)
      Mark(*space);
    else
      Unmark(*space);
  }
  outline(working);
  return VK_SR_HANDLED;
}

namespace {
// A scale by the pointer's distance from the centre against the start's; a start on the
// centre's line gives no distance to divide by, and that axis keeps its scale.
double scaleRatio(double now, double base) { return base != 0 ? now / base : 1.0; }
}  // namespace

// Transforms one element by the pointer measured from the centre of its cover. Start keeps the
// base measure; each move builds a matrix from the current measure against the base; a left click
// applies the result and a right click discards it.
unsigned long VK_GOBJECT_EDITOR::transformation(int which, unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  EDIT_SCENARIO* rec = GetScenario();
  switch (code) {
    case VK_SC_START: {
      if (!hit.element || !object) return 0;
      selected = hit.element;
      delete working;
      working = static_cast<VK_GELEMENT*>(selected->Duplicate());
      const VK_POINT c = centreOf(selected->GetCover());
      // Indexed by `which`, so its six entries follow the order of Transformation.
      static const struct {
        unsigned long pointer;
        const char* hint;
      } look[] = {{143, "To end rotation click left mouse button, or right button to cancel"},
                  {132, "To end horizontal scale click left button or right to cancel"},
                  {133, "To end vertical scale click left button or right to cancel"},
                  {155, "To end scale click left button or right to cancel"},
                  {132, "To end horizontal shift click left button or right to cancel"},
                  {133, "To end vertical shift click left button or right to cancel"}};
      setDecoration(look[which].pointer, look[which].hint);
      outline(working);
      switch (which) {
        // Base angle at c between the pointer and a point 30 along y from c; each move rotates by
        // the new angle minus this one.
        case Rote: base1 = VkThreePointAngle(p, VK_POINT(c.x, c.y + 30), c); break;
        // With c.x = 100 and p.x = 120, base1 is 20. A later p.x of 130 gives a scale of 30 / 20 =
        // 1.5.
        case HorizontalScale: base1 = double(p.x) - c.x; break;
        case VerticalScale: base1 = double(p.y) - c.y; break;
        case Scale: base1 = double(p.y) - c.y, base2 = double(p.x) - c.x; break;
        default:
          // For shears, o = c - p is kept, so at the start p + o equals c.
          if (rec) rec->startPoint = c - p;  // o, kept in the record's start point
          break;
      }
      hideControls();
      return VK_SR_ACCEPTED;
    }
    case VK_SC_MOVE: {
      if (!working || !selected) return VK_SR_HANDLED;
      const VK_POINT c = centreOf(selected->GetCover());
      VK_TRANSFORM_MATRIX m;
      switch (which) {
        case Rote: m.ClockWiseRotation(VkThreePointAngle(p, VK_POINT(c.x, c.y + 30), c) - base1); break;
        case HorizontalScale: m.HorizontalScaling(scaleRatio(double(p.x) - c.x, base1)); break;
        case VerticalScale: m.VerticalScaling(scaleRatio(double(p.y) - c.y, base1)); break;
        case Scale:
          m.VerticalScaling(scaleRatio(double(p.y) - c.y, base1));
          m.HorizontalScaling(scaleRatio(double(p.x) - c.x, base2));
          break;
        case HorizontalShift: {
          const VK_POINT o = rec ? rec->startPoint : VK_POINT();
          // The pointer is offset by o before the angle is taken. At the start, p.x + o.x equals
          // c.x, so the first two points coincide.
          m.HorizontalShearing(VkThreePointAngle(VK_POINT(p.x + o.x, c.y + o.y), VK_POINT(c.x, c.y + o.y), c));
          break;
        }
        case VerticalShift: {
          const VK_POINT o = rec ? rec->startPoint : VK_POINT();
          m.VerticalShearing(VkThreePointAngle(VK_POINT(c.x + o.x, c.y), VK_POINT(c.x + o.x, p.y + o.y), c));
          break;
        }
        default: break;
      }
      MakeTransformation(m);
      return VK_SR_HANDLED;
    }
    case VK_SC_LEFT:
      // Applies the duplicate to the element and repaints; a right click or a stop discards the
      // duplicate instead.
      FixTransformation();
      showControls();
      return VK_SR_DONE;
    case VK_SC_RIGHT:
      ExitTransformation();
      showControls();
      return VK_SR_COMMIT;
    case VK_SC_FINISH:
    case VK_SC_STOP:
      if (working) ExitTransformation();
      showControls();
      return VK_SR_COMMIT;
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      return toggleWorking(code == VK_SC_DRAW);
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return 0;
  }
}

unsigned long VK_GOBJECT_EDITOR::RoteElement(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(Rote, c, p, h); }
unsigned long VK_GOBJECT_EDITOR::HorizScale(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(HorizontalScale, c, p, h); }
unsigned long VK_GOBJECT_EDITOR::VertScale(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(VerticalScale, c, p, h); }
unsigned long VK_GOBJECT_EDITOR::ScaleElement(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(Scale, c, p, h); }
unsigned long VK_GOBJECT_EDITOR::HorizShift(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(HorizontalShift, c, p, h); }
unsigned long VK_GOBJECT_EDITOR::VertShift(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(VerticalShift, c, p, h); }

// ---------------------------------------------------------------------------------------------
// Colours and texture

void VK_GOBJECT_EDITOR::applyColours(int which, VK_GELEMENT* e) {
  // No window or no texture leaves the element as it is. Fore and back replace one colour with the
  // window's default. Texture copies the window's default texture but keeps the element's two
  // colours.
  if (!e || !window) return;
  VK_TEXTURE* t = e->GetTexture();
  if (!t) return;
  if (which == Fore) {
    t->SetForeColor(window->GetDefaultForeColor());
  } else if (which == Back) {
    t->SetBackColor(window->GetDefaultBackColor());
  } else {
    const uint32_t fore = t->GetForeColor(), back = t->GetBackColor();
    *t = *window->GetDefaultTexture();
    t->SetForeColor(fore);
    t->SetBackColor(back);
  }
  // The texture is shared and the element's area repainted after the change.
  e->ShareTexture();
  invalidate(e->GetCover());
}

unsigned long VK_GOBJECT_EDITOR::colours(int which, unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  switch (code) {
    case VK_SC_START:
      setDecoration(124, "Click left mouse button to change foregrund color of this element");
      // Applies at once only when the start came from a click on this object's element; a start
      // from freezAndStart carries kNoPoint and changes nothing.
      if (hit.element && hit.object == object && p != kNoPoint) applyColours(which, hit.element);
      return VK_SR_ACCEPTED;
    case VK_SC_LEFT:
      if (!hit.element || hit.object != object) return 0;
      applyColours(which, hit.element);
      // Each left click on an element applies the value and leaves a checkpoint, while the
      // scenario keeps running.
      return VK_SR_CHECKPOINT;
    case VK_SC_FINISH:
    case VK_SC_STOP:
      // Ending the scenario hides the palette it used.
      if (window) {
        if (which == Texture)
          window->HideTexturePalette();
        else
          window->HideColorPalette();
      }
      return VK_SR_DONE;
    case VK_SC_DECORATION:
      // Hovering over no element ends the scenario.
      if (!hit.element) return VK_SR_COMMIT;
      if (which == Fore) setDecoration(124, "Click left mouse button to change foregrund color of this element");
      if (which == Back) setDecoration(124, "Click left button to apply background color");
      return VK_SR_HANDLED;
    case VK_SC_MOVE:
      return VK_SR_HANDLED;
    default:
      return 0;
  }
}

unsigned long VK_GOBJECT_EDITOR::SetForeColor(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return colours(Fore, c, p, h); }
unsigned long VK_GOBJECT_EDITOR::SetBackColor(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return colours(Back, c, p, h); }
unsigned long VK_GOBJECT_EDITOR::ApplyTexture(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return colours(Texture, c, p, h); }

// ---------------------------------------------------------------------------------------------
// Other element scenarios

unsigned long VK_GOBJECT_EDITOR::PopUpElement(unsigned long code, const VK_POINT&, const HIT_RESULT& hit) {
  // A one-shot scenario: the start raises the hit element and repaints it; any event other than
  // erase or draw ends it.
  switch (code) {
    case VK_SC_START:
      if (!hit.element || hit.object != object) return 0;
      PutOnTop(hit.element);
      invalidate(hit.element->GetCover());
      return VK_SR_ACCEPTED;
    case VK_SC_ERASE:
      if (space) Unmark(*space);
      return VK_SR_HANDLED;
    case VK_SC_DRAW:
      if (space) Mark(*space);
      return VK_SR_HANDLED;
    default:
      return VK_SR_DONE;
  }
}

unsigned long VK_GOBJECT_EDITOR::KillElement(unsigned long code, const VK_POINT&, const HIT_RESULT& hit) {
  switch (code) {
    case VK_SC_START: {
      if (!hit.element || hit.object != object) return 0;
      // The cover is saved before the element is destroyed, so its old area can be repainted
      // afterwards.
      VK_GELEMENT* e = hit.element;
      const VK_RECTANGLE area = e->GetCover();
      if (space) {
        space->XORDrawingOn();
        // The marks go off before the cover shrinks, and the element editor is dropped if it edits
        // the element, so neither erases against a destroyed element.
        HideXOR(*space, nullptr);
      }
      if (e == selected || (elementEditor && elementEditor->GetElement() == e)) dropEditor();
      // The element leaves the list and the index before SmartDestroy, and the selection is
      // cleared if it pointed at it.
      object->Remove(e);
      if (window) window->GetZOrder()->Remove(e);
      if (selected == e) selected = nullptr;
      SmartDestroy(e);
      object->CorrectCover();
      if (space) ShowXOR(*space, nullptr);
      invalidate(area);
      return VK_SR_ACCEPTED;
    }
    case VK_SC_ERASE:
      if (space) Unmark(*space);
      return VK_SR_HANDLED;
    case VK_SC_DRAW:
      if (space) Mark(*space);
      return VK_SR_HANDLED;
    default:
      return VK_SR_DONE;
  }
}

unsigned long VK_GOBJECT_EDITOR::AddElementToLib(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  switch (code) {
    case VK_SC_START:
      // A start with no element, or one from freezAndStart, only accepts. Each real hit opens the
      // window's element saver for that element.
      if (!hit.element || p == kNoPoint) return VK_SR_ACCEPTED;
      if (window) window->ShowElementSaver(hit.element, VK_RECTANGLE(30, 80, 272, 257));
      return VK_SR_ACCEPTED;
    case VK_SC_LEFT:
      if (!hit.element) return 0;
      if (window) window->ShowElementSaver(hit.element, VK_RECTANGLE(30, 80, 299, 259));
      return VK_SR_CHECKPOINT;
    case VK_SC_FINISH:
    case VK_SC_STOP:
      return VK_SR_DONE;
    case VK_SC_DECORATION:
      if (!hit.element) return VK_SR_COMMIT;
      setDecoration(102, "To add this element to lib click left button");
      return VK_SR_HANDLED;
    default:
      return 0;
  }
}
