/*
 * The root editor of a view picks the object under a click, keeps it as current and runs scenarios
 * over whole objects: edit (through a nested object editor), move, copy, rotate, scale, shear,
 * save to the library and place from the library. The running record and the freeze slots are
 * static, so every root editor shares them; mainRoot is the first root editor built with a view
 * while none is registered. Moves and transformations work on workObject, a duplicate of current
 * outlined while the pointer moves. A left click copies it into current, fixes the cover and
 * z-order index and repaints the old and new areas; a right click or a stop drops it. Library
 * placement takes an object handed in by AddObjectFromLib, files it into the paper tree and the
 * index on a left click, then chains to "Edit Objects".
 */
#include "vk_redt.h"

#include "VK_BITMAP.h"
#include "VK_EVENT.h"
#include "VK_FACT.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_PSPACE.h"
#include "vk_geint.h"
#include "vk_goedt.h"
#include "vk_mmenu.h"
#include "vk_oview.h"
#include "vk_scst.h"
#include "vk_sitem.h"
#include "vk_zord.h"

namespace {

// The ids returned by IdArray: this editor's own first, then its bases', closed by 0.
const unsigned long ids[] = {VK_ROOT_EDITOR::Id, VK_GRAPHICAL_EDITOR::Id, 4864, 4096, 0};
VK_OBJECT* createRootEditor() { return new VK_ROOT_EDITOR; }
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_ROOT_EDITOR::Id, "VK_ROOT_EDITOR::", createRootEditor);

// Marks a start without a click. SetCurrentObject, AddNewObject and AddObjectFromLib pass it, and
// handlers compare p against it so they do not pick an object from the hit.
const VK_POINT kNoPoint(-1, -1);
const char* const kSelectHint = "To select this object click left button";
const char* const kMoveHint = "To fix object at new position click left button or click right to cancel";
// Visual lists of the two shear rows, each closed by 0; the other rows have none.
const unsigned long kHShiftVisuals[] = {9012, 4635, 4637, 0};
const unsigned long kVShiftVisuals[] = {9013, 4635, 4637, 0};

// Indexes the look table in transformation() and picks the matrix built there, so its order must
// follow the look rows.
enum Transformation { Rote, HorizontalScale, VerticalScale, BothScales, HorizontalShift, VerticalShift };

// Midpoint of the corners: (10,20)-(30,40) gives (20,30).
VK_POINT centreOf(const VK_RECTANGLE& r) { return VK_POINT((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2); }

// The freeze callback of the object menu's tool window.
void freezeFromToolWindow(VK_EVENT* event) {
  // Only events carrying a scenario item with a row are handled; anything else is ignored.
  if (!event || !event->data || !event->data->IsKindOf(VK_SCENARIO_ITEM::Id)) return;
  SCENARIO_DEF* row = static_cast<VK_SCENARIO_ITEM*>(event->data)->GetScenario();
  if (!row) return;
  // With a main root editor the freeze goes through FreezScenario, so the element controls follow
  // the choice; without one the shared slots are filled directly.
  if (VK_ROOT_EDITOR* main = VK_ROOT_EDITOR::MainRootEditor()) {
    main->FreezScenario(row);
    return;
  }
  // A viewless temporary, built only to reach the static freeze array; with a null view it never
  // becomes mainRoot.
  VK_ROOT_EDITOR any;
  SCENARIO_DEF** slots = any.GetFreezArray();
  // The row goes into the first empty slot, or into the slot whose row has the same hitCode and
  // mask, so a new binding replaces an older one for the same trigger. When every slot holds
  // another binding, nothing is stored.
  for (unsigned long i = 0; i < VK_ROOT_EDITOR::FreezSlots; ++i)
    if (!slots[i] || (slots[i]->hitCode == row->hitCode && slots[i]->mask == row->mask)) {
      slots[i] = row;
      return;
    }
}

}  // namespace

// The single scenario record that every root editor reads and writes through GetScenario and
// SetScenario.
EDIT_SCENARIO* VK_ROOT_EDITOR::running = nullptr;
SCENARIO_DEF** VK_ROOT_EDITOR::freezSlots = nullptr;
VK_ROOT_EDITOR* VK_ROOT_EDITOR::mainRoot = nullptr;

VK_ROOT_EDITOR::VK_ROOT_EDITOR() : VK_ROOT_EDITOR(nullptr) {}

VK_ROOT_EDITOR::VK_ROOT_EDITOR(VK_OBJECT_VIEW* v)
    : current(nullptr), workObject(nullptr), objectEditor(nullptr), view(v), base1(0), base2(0),
      lastHandler(nullptr), marked(0) {
  // Only the first editor with a view registers; the destructor clears the registration when that
  // editor goes.
  if (v && !mainRoot) mainRoot = this;
}

// Only the view is taken: current, the work object and the nested editor start empty, so two
// editors never share owned objects.
VK_ROOT_EDITOR::VK_ROOT_EDITOR(const VK_ROOT_EDITOR& other) : VK_ROOT_EDITOR(other.view) {}

VK_ROOT_EDITOR::~VK_ROOT_EDITOR() {
  if (mainRoot == this) mainRoot = nullptr;
  // The nested editor's scenario is ended before the editor is deleted; the work object is owned
  // and goes with it.
  if (objectEditor) {
    objectEditor->RemoveScenario();
    delete objectEditor;
  }
  delete workObject;
}

const char* VK_ROOT_EDITOR::ClassName() const { return "VK_ROOT_EDITOR::"; }
unsigned long VK_ROOT_EDITOR::ClassId() const { return Id; }
const unsigned long* VK_ROOT_EDITOR::IdArray() const { return ids; }
VK_OBJECT* VK_ROOT_EDITOR::NewSpecies() const { return new VK_ROOT_EDITOR; }
VK_OBJECT* VK_ROOT_EDITOR::Duplicate() const { return new VK_ROOT_EDITOR(*this); }
VK_OBJECT* VK_ROOT_EDITOR::GetCurrentData() const { return current; }
EDIT_SCENARIO* VK_ROOT_EDITOR::GetScenario() const { return running; }
void VK_ROOT_EDITOR::SetScenario(EDIT_SCENARIO* r) { running = r; }
SCENARIO_DEF** VK_ROOT_EDITOR::GetFreezArray() const { return freezArray(freezSlots, FreezSlots); }
unsigned long VK_ROOT_EDITOR::GetFreezArrayLength() const { return FreezSlots; }
SCENARIO_DEF* VK_ROOT_EDITOR::FullScenariosArray() const { return table(); }
// Every creation code starts "Edit Objects", whatever the point.
SCENARIO_DEF* VK_ROOT_EDITOR::GetCreationScenario(unsigned long, const VK_POINT&) { return &table()[EditObjectsRow]; }
// No scenario list is ever shown.
vk_boolean VK_ROOT_EDITOR::DisplayScenarioList(const VK_POINT&, const HIT_RESULT&) const { return 0; }

SCENARIO_DEF* VK_ROOT_EDITOR::table() {
  // Twelve rows plus a zero row that closes the table, filled once on first call.
  static SCENARIO_DEF t[13];
  static bool built = false;
  if (built) return t;
  struct R {
    const char* name;
    VK_SCENARIO_HANDLER h;
    unsigned long pointer;
    const char* hint;
    const unsigned long* visuals;
  };
  // FillMenu and GetCreationScenario reach rows by their place, so this order is their index. Row
  // 11 runs CreateObjectFromLib.
  const R rows[12] = {
      {"Edit Objects", VkScenarioHandler(&VK_ROOT_EDITOR::EditContains), 115, "Edit objects now ...", nullptr},
      {"Move object", VkScenarioHandler(&VK_ROOT_EDITOR::MoveObject), 117, "To begin to move object click left button", nullptr},
      {"Rote object", VkScenarioHandler(&VK_ROOT_EDITOR::RoteObject), 142, "To begin object rotation click left mouse button", nullptr},
      {"Copy object", VkScenarioHandler(&VK_ROOT_EDITOR::CopyObject), 122, "To begin copy this object click left mouse button", nullptr},
      {"Horizontal Scale", VkScenarioHandler(&VK_ROOT_EDITOR::HorizScale), 130,
       "To begin horizontal scale this object click left mouse button", nullptr},
      {"Verical scale", VkScenarioHandler(&VK_ROOT_EDITOR::VertScale), 131,
       "To begin horizontal scale this object click left mouse button", nullptr},
      {"Scale object", VkScenarioHandler(&VK_ROOT_EDITOR::Scale), 154, "To begin scale this object click left mouse button", nullptr},
      {"Horizontal shift", VkScenarioHandler(&VK_ROOT_EDITOR::HorizShift), 130,
       "To begin horizontal shift this object click left mouse button", kHShiftVisuals},
      {"Vertical shift", VkScenarioHandler(&VK_ROOT_EDITOR::VertShift), 131,
       "To begin vertical shift this object click left mouse button", kVShiftVisuals},
      {"Add to lib", VkScenarioHandler(&VK_ROOT_EDITOR::AddToLib), 102, "To add this object to lib click left mouse button", nullptr},
      {"Delete object", VkScenarioHandler(&VK_ROOT_EDITOR::DeleteObject), 126, "To delete this object click left mouse button", nullptr},
      {"Delete object", VkScenarioHandler(&VK_ROOT_EDITOR::CreateObjectFromLib), 126, "To delete this object click left mouse button", nullptr},
  };
  // Rows 0–10 get 6 and 0x30000 as their second and third fields, row 11 gets 10 and 0x0A. 0x30000
  // is the bit pair testElement ORs into an object hit's code.
  for (int i = 0; i < 12; ++i)
    t[i] = SCENARIO_DEF{1, i == 11 ? 10ul : 6ul, i == 11 ? 0x0Aul : 0x30000ul, rows[i].name, nullptr, rows[i].h,
                        rows[i].visuals, rows[i].pointer, rows[i].hint, nullptr, nullptr, nullptr, {}};
  t[12] = SCENARIO_DEF{};
  built = true;
  return t;
}

// ---------------------------------------------------------------------------------------------
// Hits, marks, menu

namespace {
// Carries the point and the caller's hit through the z-order walk; found ends the testing after
// the first element hit.
struct TopHit {
  VK_POINT point;
  HIT_RESULT hit;
  bool found;
};
void testElement(VK_GELEMENT* e, void* data) {
  TopHit* t = static_cast<TopHit*>(data);
  // Only the first element the walk reaches can win; later ones are skipped.
  if (t->found) return;
  // Tested on a copy, so a miss leaves the caller's hit untouched.
  HIT_RESULT copy = t->hit;
  if (!e->HitTest(t->point, copy)) return;
  // Turns an element hit into an object hit: the code bits and level are added and the element's
  // owner becomes hit.object, which choose() then takes.
  copy.code |= 0x30000;
  copy.level |= VK_HIT_LEVEL_OBJECT;
  copy.object = e->GetOwner();
  t->hit = copy;
  t->found = true;
}
}  // namespace

vk_boolean VK_ROOT_EDITOR::DecodeHit(const VK_POINT& point, HIT_RESULT& hit) const {
  // Hits inside the nested object editor (its elements and marks) come first; only when it finds
  // nothing are the window's objects tried.
  if (objectEditor && objectEditor->DecodeHit(point, hit)) return 1;
  if (!window) return 0;
  VK_ZSELECT_TREE selected;
  // The z-order index narrows the search to elements under the point, and the order of ApplyInc
  // decides which one wins.
  window->GetZOrder()->Select(point, selected);
  TopHit t{point, hit, false};
  selected.ApplyInc(testElement, &t);
  if (!t.found) return 0;
  hit = t.hit;
  return 1;
}

void VK_ROOT_EDITOR::PaintXOR(VK_PSPACE& s, const VK_POINT* points, vk_boolean show) const {
  // While a scenario runs, the base draws the XOR feedback; when idle, only the marked flag of the
  // current object changes.
  if (GetScenario()) {
    VK_GRAPHICAL_EDITOR::PaintXOR(s, points, show);
    return;
  }
  if (current) const_cast<VK_ROOT_EDITOR*>(this)->marked = show ? 1 : 0;
}

vk_boolean VK_ROOT_EDITOR::FreezScenario(SCENARIO_DEF* row) {
  // A refusal by the base passes through. On success the element controls show only while "Edit
  // Objects" is the frozen row.
  if (!VK_GRAPHICAL_EDITOR::FreezScenario(row)) return 0;
  if (window) {
    if (row->handler == VkScenarioHandler(&VK_ROOT_EDITOR::EditContains))
      window->ShowElementControl();
    else
      window->HideElementControl();
  }
  return 1;
}

void VK_ROOT_EDITOR::FillMenu(VK_MAGIC_MENU* menu) {
  if (!menu) return;
  struct Entry {
    unsigned short id;
    int row;
    unsigned short a, b;
  };
  // One item per row except row 11, each with a command id and two bitmap ids.
  const Entry entries[] = {{111, EditObjectsRow, 412, 414}, {112, MoveRow, 402, 403},      {113, RoteRow, 398, 399},
                           {114, CopyRow, 388, 389},        {115, HorizScaleRow, 415, 417}, {116, VertScaleRow, 418, 419},
                           {117, ScaleRow, 425, 426},       {118, HorizShiftRow, 427, 428}, {119, VertShiftRow, 429, 430},
                           {120, AddToLibRow, 382, 383},    {121, DeleteRow, 390, 391}};
  SCENARIO_DEF* rows = table();
  for (const Entry& e : entries) {
    VK_SCENARIO_ITEM* item = new VK_SCENARIO_ITEM(&rows[e.row], e.id, new VK_BITMAP(e.a), new VK_BITMAP(e.b));
    item->SetEditor(this);
    menu->Append(item, MIS_OWNERDRAW);
  }
  // Choices go through freezeFromToolWindow, and this editor receives the menu's events; item 111,
  // "Edit Objects", starts marked.
  menu->SetItemChoiceHook(freezeFromToolWindow);
  menu->SetSetupHook(VkScenarioSetupHook);
  menu->ChangeResiver(this);
  menu->MarkItem(111);
}

VK_GOBJECT_EDITOR* VK_ROOT_EDITOR::GetEditorFor(const VK_GOBJECT* o) const {
  // Each call builds a new editor that the caller owns; here it is kept in objectEditor and
  // deleted by dropEditor or the destructor.
  VK_GOBJECT_EDITOR* e = new VK_GOBJECT_EDITOR(const_cast<VK_GOBJECT*>(o));
  e->ChangeResiver(const_cast<VK_ROOT_EDITOR*>(this));
  e->SetInterface(window);
  if (space) e->SetSpace(*space);
  return e;
}

VK_POINT VK_ROOT_EDITOR::GetCurrentSenter() const { return current ? centreOf(current->FullCover()) : VK_POINT(); }

void VK_ROOT_EDITOR::SetCurrentObject(const VK_GOBJECT* o) {
  // The library object being placed is the current one once it is fixed; asking for it before
  // (the browser shows it already) lets the placement go on.
  if (o && o == workObject && placing()) return;
  // An "Edit Objects" running before the change restarts on the new object without a point, so no
  // hit is chosen and the pinned element scenario resumes; any other scenario just ends.
  const bool editing = GetScenario() && GetScenario()->handler == VkScenarioHandler(&VK_ROOT_EDITOR::EditContains);
  RemoveScenario();
  current = const_cast<VK_GOBJECT*>(o);
  if (editing) SetCreationScenario(VK_SC_LEFT, kNoPoint);
}

void VK_ROOT_EDITOR::AddNewObject(VK_GOBJECT* o) {
  // The new object becomes current and is edited at once.
  RemoveScenario();
  current = o;
  SetCreationScenario(VK_SC_LEFT, kNoPoint);
}

void VK_ROOT_EDITOR::AddObjectFromLib(VK_GOBJECT* owner, VK_GOBJECT* libObject, vk_boolean flag) {
  RemoveScenario();
  current = owner;
  // Another library object still being placed is given up (taken out of the tree and deleted); the
  // same object handed in again is kept.
  if (workObject != libObject) giveUpPlacement();
  workObject = libObject;
  // A non-zero flag files the object as the first sub-object of owner on placement; zero files it
  // after owner (see placeInTree and InsertAfter).
  base1 = flag;
  DirectUse(VkScenarioHandler(&VK_ROOT_EDITOR::CreateObjectFromLib), kNoPoint);
}

VK_GOBJECT* VK_ROOT_EDITOR::choose(const HIT_RESULT& hit) {
  if (!hit.object) return nullptr;
  VK_GOBJECT* o = hit.object;
  // A click inside a collapsed group picks the group, not its member.
  if (VK_GOBJECT* owner = o->GetCollapseOwner()) o = owner;
  current = o;
  if (view) view->SelectObject(o);
  return o;
}

void VK_ROOT_EDITOR::dropEditor(bool remember) {
  if (!objectEditor) return;
  // With remember, the nested editor's running handler is saved in lastHandler, so the next
  // object's editor can take up element editing again.
  if (remember) lastHandler = objectEditor->GetScenario() ? objectEditor->GetScenario()->handler : nullptr;
  // Its XOR marks are erased before deletion, since no editor is left to erase them later.
  if (space) objectEditor->HideXOR(*space, nullptr);
  objectEditor->RemoveScenario();
  delete objectEditor;
  objectEditor = nullptr;
}

void VK_ROOT_EDITOR::outline(const VK_GOBJECT* o) const {
  // Called in pairs around each change (draw, change, draw again), so the second call takes the
  // first drawing away.
  if (o && space) o->DrawContains(*space);
}

// Needs both current and workObject. The area joins the old and new covers, so both places
// repaint; the work object is deleted once its state has been copied into current.
void VK_ROOT_EDITOR::commitWork() {
  outline(workObject);
  VK_RECTANGLE area = current->FullCover();
  current->FastCopy(*workObject);
  current->CorrectCover();
  if (window) window->GetZOrder()->ChangeCover(current);
  area.Include(current->FullCover());
  invalidate(area);
  delete workObject;
  workObject = nullptr;
}

// A cancel: the outline is erased and the duplicate deleted, and current is left unchanged.
void VK_ROOT_EDITOR::dropWork() {
  if (!workObject) return;
  outline(workObject);
  delete workObject;
  workObject = nullptr;
}

unsigned long VK_ROOT_EDITOR::toggleWork(bool show) {
  // ERASE passes false and DRAW passes true; the outline call toggles in both cases.
  marked = show ? 1 : 0;
  outline(workObject);
  return VK_SR_HANDLED;
}

void VK_ROOT_EDITOR::invalidate(VK_RECTANGLE r) const {
  if (!window) return;
  // The rectangle goes through the window's DecodeRectangle before it is invalidated.
  window->DecodeRectangle(r);
  window->Invalidate(&r);
}

void VK_ROOT_EDITOR::setDecoration(unsigned long pointer, const char* hint) {
  // With no running scenario nothing changes.
  if (EDIT_SCENARIO* r = GetScenario()) {
    r->pointer = pointer;
    r->hint = hint;
  }
}

// ---------------------------------------------------------------------------------------------
// Editing objects

unsigned long VK_ROOT_EDITOR::EditContains(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  switch (code) {
    case VK_SC_START: {
      Unmark();
      // Only a real click chooses a new object; a start with kNoPoint keeps current.
      if (hit.object && p != kNoPoint) choose(hit);
      // Nothing to edit, so the scenario ends at once.
      if (!current) return VK_SR_COMMIT;
      // Dropped without remembering, so the lastHandler saved at the last stop or switch survives
      // for the check below.
      dropEditor(false);
      objectEditor = GetEditorFor(current);
      // Without a click (a new current object, an undo) the element scenario the user pinned
      // goes on: "Edit Element" starts, a pinned "Move Element" waits for its click instead of
      // being silently replaced by contour editing.
      if (p == kNoPoint) {
        objectEditor->ResumePinned(p);
        if (window) window->RefreshMouse();
      } else if (VK_GOBJECT_EDITOR::IsElementEditingHandler(lastHandler)) {
        objectEditor->PrepareForEdit(p);
        if (window) window->RefreshMouse();
      }
      if (space) objectEditor->ShowXOR(*space, nullptr);
      Mark();
      setDecoration(106, kSelectHint);
      if (window) window->ShowElementControl();
      return VK_SR_ACCEPTED;
    }
    case VK_SC_STOP:
      if (window) window->HideElementControl();
      // The nested handler is remembered, so editing that resumes later can continue it.
      dropEditor(true);
      return VK_SR_COMMIT;
    case VK_SC_DECORATION: {
      const char* text = nullptr;
      unsigned short pointer = 0;
      if (objectEditor && objectEditor->LoadDecoration(p, text, pointer) && text) {
        // The nested editor's text wins when it runs a scenario, when no object is under the
        // pointer, or when the pointer is over current; over another object the select hint shows
        // instead, telling the user that a click switches objects.
        if (objectEditor->GetScenario() || !hit.object || hit.object == current) {
          setDecoration(pointer, text);
          return VK_SR_HANDLED;
        }
      }
      // 0 leaves the decoration to others when nothing is hit.
      if (!hit.object) return 0;
      setDecoration(106, kSelectHint);
      return VK_SR_HANDLED;
    }
    case VK_SC_ERASE:
      Unmark();
      if (objectEditor && space) objectEditor->HideXOR(*space, nullptr);
      return VK_SR_HANDLED;
    case VK_SC_DRAW:
      Mark();
      if (objectEditor && space) objectEditor->ShowXOR(*space, nullptr);
      return VK_SR_HANDLED;
    case VK_SC_LEFT: {
      if (!objectEditor) return VK_SR_HANDLED;
      VK_POINT q = p;
      const unsigned long r = objectEditor->MakeYourBusiness(VK_SC_LEFT, q);
      // The nested editor gets the click first. Only an answer of 0 or VK_SR_PASS_UP with an
      // object under the pointer switches objects: a click on another object while the nested
      // editor is idle (r == 0) drops that editor with its handler remembered and builds a new one
      // for the chosen object.
      if ((r != 0 && r != VK_SR_PASS_UP) || !hit.object) return VK_SR_HANDLED;
      Unmark();
      dropEditor(true);
      choose(hit);
      objectEditor = GetEditorFor(current);
      if (VK_GOBJECT_EDITOR::IsElementEditingHandler(lastHandler)) objectEditor->PrepareForEdit(p);
      Mark();
      if (space) objectEditor->ShowXOR(*space, nullptr);
      if (window) window->RefreshMouse();
      return VK_SR_HANDLED;
    }
    case VK_SC_RIGHT: {
      if (!objectEditor) return 0;
      VK_POINT q = p;
      // Right clicks go only to the nested editor; its 0 stays 0 so others may use the click.
      return objectEditor->MakeYourBusiness(VK_SC_RIGHT, q) != 0 ? VK_SR_HANDLED : 0;
    }
    default: {
      if (objectEditor) {
        VK_POINT q = p;
        // Any other code is forwarded and always counts as handled.
        objectEditor->MakeYourBusiness(code, q);
      }
      return VK_SR_HANDLED;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Moving, copying, transforming

unsigned long VK_ROOT_EDITOR::MoveObject(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return moveOrCopy(false, c, p, h); }
unsigned long VK_ROOT_EDITOR::CopyObject(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return moveOrCopy(true, c, p, h); }

unsigned long VK_ROOT_EDITOR::moveOrCopy(bool copy, unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  EDIT_SCENARIO* rec = GetScenario();
  switch (code) {
    case VK_SC_START:
      if (!hit.object) return 0;
      // Unmarked before choosing. When moving, current is marked again and stays marked while its
      // duplicate travels; when copying it stays unmarked.
      Unmark();
      choose(hit);
      delete workObject;
      workObject = static_cast<VK_GOBJECT*>(current->Duplicate());
      setDecoration(110, kMoveHint);
      if (!copy) Mark();
      outline(workObject);
      // The window's controls stay hidden until the scenario commits or cancels.
      if (window) window->HideAllControl();
      return VK_SR_ACCEPTED;
    case VK_SC_MOVE:
      if (!workObject) return VK_SR_HANDLED;
      outline(workObject);
      // Shifts by the step since the last point: last (100,50) and now (104,47) move it by (4,-3).
      // Without a record the step is zero.
      workObject->Transpose(p - (rec ? rec->lastPoint : p));
      outline(workObject);
      return VK_SR_HANDLED;
    case VK_SC_LEFT: {
      if (!workObject || !current) return VK_SR_DONE;
      if (copy) {
        // The duplicate becomes a brother of current, through the view or straight into the
        // z-order after it, and then becomes current. The repainted area joins the original's
        // cover with the new object's.
        outline(workObject);
        VK_RECTANGLE area = current->FullCover();
        VK_GOBJECT* o = workObject;
        workObject = nullptr;
        if (view) view->AddBrotherToCurrent(o);
        else if (window) window->GetZOrder()->InsertAfter(current, o, 0);
        current = o;
        o->CorrectCover();
        if (window) window->GetZOrder()->ChangeCover(o);
        area.Include(o->FullCover());
        invalidate(area);
      } else {
        // A move copies the moved state into current and deletes the duplicate.
        commitWork();
      }
      if (window) window->ShowAllControl();
      return VK_SR_DONE;
    }
    case VK_SC_FINISH:
    case VK_SC_RIGHT:
      // A right click or a finish cancels: the duplicate is dropped and current is unchanged.
      dropWork();
      if (window) window->ShowAllControl();
      return VK_SR_COMMIT;
    case VK_SC_STOP:
      dropWork();
      if (window) window->ShowAllControl();
      return VK_SR_COMMIT;
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      return toggleWork(code == VK_SC_DRAW);
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return 0;
  }
}

namespace {
// A scale by the pointer's distance from the centre against the start's; a start on the
// centre's line gives no distance to divide by, and that axis keeps its scale.
double scaleRatio(double now, double base) { return base != 0 ? now / base : 1.0; }
}  // namespace

unsigned long VK_ROOT_EDITOR::transformation(int which, unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  EDIT_SCENARIO* rec = GetScenario();
  switch (code) {
    case VK_SC_START: {
      if (!hit.object) return 0;
      choose(hit);
      delete workObject;
      workObject = static_cast<VK_GOBJECT*>(current->Duplicate());
      // All bases are measured from the centre of current's cover at the start.
      const VK_POINT c = centreOf(current->FullCover());
      static const struct {
        unsigned long pointer;
        const char* hint;
      } look[] = {{143, "To end rotation click left button or, to cancel click right"},
                  {132, "To end horizontal scale click left button, or click right to cancel"},
                  {133, "To end horizontal scale click left button, or click right to cancel"},
                  {155, "To end scale click left button, or click right to cancel"},
                  {132, "To end horizontal shift click left button, or click right to cancel"},
                  {133, "To end vertical shift click left button, or click right to cancel"}};
      // look is indexed by which, so its rows follow the Transformation order.
      setDecoration(look[which].pointer, look[which].hint);
      switch (which) {
        // The start angle is the one VkThreePointAngle gives for the pointer, a point 30 units
        // along y from the centre, and the centre. Each move subtracts it, so the rotation starts
        // at zero.
        case Rote: base1 = VkThreePointAngle(p, VK_POINT(c.x, c.y + 30), c); break;
        case HorizontalScale: base1 = double(p.x) - c.x; break;
        case VerticalScale: base1 = double(p.y) - c.y; break;
        // Both scales keep the y offset in base1 and the x offset in base2.
        case BothScales: base1 = double(p.y) - c.y, base2 = double(p.x) - c.x; break;
        default:
          // Shears keep the centre's offset from the start point in the record.
          if (rec) rec->startPoint = c - p;
          break;
      }
      outline(workObject);
      if (window) window->HideAllControl();
      return VK_SR_ACCEPTED;
    }
    case VK_SC_MOVE: {
      if (!workObject || !current) return VK_SR_HANDLED;
      // The matrix is rebuilt on every move from offsets now against offsets at the start. A
      // horizontal scale started at c.x+40 and now at c.x+60 gives 60/40 = 1.5.
      const VK_POINT c = centreOf(current->FullCover());
      VK_TRANSFORM_MATRIX m;
      const VK_POINT o = rec ? rec->startPoint : VK_POINT();
      switch (which) {
        case Rote: m.ClockWiseRotation(VkThreePointAngle(p, VK_POINT(c.x, c.y + 30), c) - base1); break;
        case HorizontalScale: m.HorizontalScaling(scaleRatio(double(p.x) - c.x, base1)); break;
        case VerticalScale: m.VerticalScaling(scaleRatio(double(p.y) - c.y, base1)); break;
        case BothScales:
          m.VerticalScaling(scaleRatio(double(p.y) - c.y, base1));
          m.HorizontalScaling(scaleRatio(double(p.x) - c.x, base2));
          break;
        case HorizontalShift:
          // At the start p+o equals the centre, so the two points coincide; the shear angle grows
          // as the pointer leaves the start's column (its row for the vertical shear).
          m.HorizontalShearing(VkThreePointAngle(VK_POINT(p.x + o.x, c.y + o.y), VK_POINT(c.x, c.y + o.y), c));
          break;
        case VerticalShift:
          m.VerticalShearing(VkThreePointAngle(VK_POINT(c.x + o.x, c.y), VK_POINT(c.x + o.x, p.y + o.y), c));
          break;
        default: break;
      }
      outline(workObject);
      // The duplicate is reset to current before the transform is applied, so each move transforms
      // the original and steps never add up. The matrix is applied about the centre c.
      workObject->FastCopy(*current);
      if (space) workObject->ApplyTransformation(*space, VkTransformAbout(c, m));
      outline(workObject);
      return VK_SR_HANDLED;
    }
    case VK_SC_LEFT: {
      if (!workObject || !current) return VK_SR_DONE;
      // The transformed duplicate is copied into current, and the changed area repaints.
      commitWork();
      if (window) window->ShowAllControl();
      return VK_SR_DONE;
    }
    case VK_SC_FINISH:
    case VK_SC_RIGHT:
    case VK_SC_STOP:
      // Any end but a left click cancels, and current is left unchanged.
      dropWork();
      if (window) window->ShowAllControl();
      return VK_SR_COMMIT;
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      return toggleWork(code == VK_SC_DRAW);
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return 0;
  }
}

unsigned long VK_ROOT_EDITOR::RoteObject(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(Rote, c, p, h); }
unsigned long VK_ROOT_EDITOR::HorizScale(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(HorizontalScale, c, p, h); }
unsigned long VK_ROOT_EDITOR::VertScale(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(VerticalScale, c, p, h); }
unsigned long VK_ROOT_EDITOR::Scale(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(BothScales, c, p, h); }
unsigned long VK_ROOT_EDITOR::HorizShift(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(HorizontalShift, c, p, h); }
unsigned long VK_ROOT_EDITOR::VertShift(unsigned long c, const VK_POINT& p, const HIT_RESULT& h) { return transformation(VerticalShift, c, p, h); }

// ---------------------------------------------------------------------------------------------
// Library and deletion

unsigned long VK_ROOT_EDITOR::AddToLib(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  switch (code) {
    case VK_SC_START:
    case VK_SC_LEFT:
      // Both START and every later left click choose the object hit; the saver window opens only
      // for a real click.
      if (!hit.object) return 0;
      choose(hit);
      if (code == VK_SC_START) setDecoration(102, "To add this object to lib click left mouse button");
      if (p != kNoPoint && window) window->ShowObjectSaver(current, VK_RECTANGLE(30, 80, 272, 257));
      // Later clicks return VK_SR_CHECKPOINT, so the scenario keeps running for the next object.
      return code == VK_SC_START ? VK_SR_ACCEPTED : VK_SR_CHECKPOINT;
    case VK_SC_FINISH:
    case VK_SC_STOP:
    case VK_SC_RIGHT:
      return VK_SR_COMMIT;
    case VK_SC_DECORATION:
    case VK_SC_ERASE:
    case VK_SC_DRAW:
    case VK_SC_MOVE:
      return VK_SR_HANDLED;
    default:
      return 0;
  }
}

unsigned long VK_ROOT_EDITOR::DeleteObject(unsigned long, const VK_POINT&, const HIT_RESULT&) { return 0; }

namespace {

// Searches the paper and, recursively, every level of sub-objects; true if o is found anywhere.
bool inTree(const VK_SLIST& list, const VK_GOBJECT* o) {
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* x = it()) {
    const VK_GOBJECT* g = static_cast<const VK_GOBJECT*>(x);
    if (g == o || inTree(g->GetSubObjects(), o)) return true;
  }
  return false;
}

// As the index files it: the first sub-object of `after` (exact), else its next brother; on
// top of the paper without `after`.
void placeInTree(VK_SLIST& paper, VK_GOBJECT* after, VK_GOBJECT* o, bool exact) {
  // An exact filing puts o before every other sub-object of `after`.
  if (after && exact) {
    after->PrependSubObject(o);
    return;
  }
  if (after && after->GetOwner()) {
    after->GetOwner()->InsertAfter(after, o);
    return;
  }
  // At the top level o loses its owner and goes in right after `after`; it is appended at the end
  // when `after` is null or not found among the top-level objects.
  o->SetOwner(nullptr);
  VK_SLIST_ITERATOR it(paper);
  for (VK_OBJECT* x = it.Current(); x && after; it.Increment(), x = it.Current())
    if (x == after) {
      it.InsertAfter(o);
      return;
    }
  paper.Append(o);
}

}  // namespace

bool VK_ROOT_EDITOR::placing() const {
  const EDIT_SCENARIO* rec = GetScenario();
  // True only while CreateObjectFromLib is the running scenario.
  return rec && rec->handler == VkScenarioHandler(&VK_ROOT_EDITOR::CreateObjectFromLib);
}

// The browser files a library object into the tree before it is placed: given up, it leaves the
// tree (and the browser's path) again before it is destroyed, and the index never keeps it.
void VK_ROOT_EDITOR::giveUpPlacement() {
  if (!workObject) return;
  VK_GOBJECT* o = workObject;
  // The member is cleared first, then the z-order index, the tree and the view forget the object
  // before it is deleted. Removal from the tree goes through the view when there is one, so the
  // browser's path follows.
  workObject = nullptr;
  if (window) window->GetZOrder()->Remove(o);
  VK_SLIST* paper = window ? window->GetPaper() : nullptr;
  if (paper && inTree(*paper, o)) {
    if (view) {
      view->WithdrawObject(o);
    } else if (VK_GOBJECT* owner = o->GetOwner()) {
      owner->RemoveSubObject(o);
    } else {
      paper->RemoveReference(o);
    }
  }
  delete o;
}

unsigned long VK_ROOT_EDITOR::CreateObjectFromLib(unsigned long code, const VK_POINT& p, const HIT_RESULT&) {
  EDIT_SCENARIO* rec = GetScenario();
  switch (code) {
    case VK_SC_START:
      // Nothing to place: the scenario ends.
      if (!workObject) return VK_SR_COMMIT;
      // The object is centred on the start point, then follows the pointer step by step.
      workObject->Transpose(p - centreOf(workObject->FullCover()));
      setDecoration(110, kMoveHint);
      outline(workObject);
      if (window) window->HideAllControl();
      return VK_SR_ACCEPTED;
    case VK_SC_MOVE:
      if (!workObject) return VK_SR_HANDLED;
      outline(workObject);
      workObject->Transpose(p - (rec ? rec->lastPoint : p));
      outline(workObject);
      return VK_SR_HANDLED;
    case VK_SC_LEFT: {
      if (!workObject) return VK_SR_COMMIT;
      outline(workObject);
      // Current's cover is fixed before the new object is filed next to it.
      if (current) current->CorrectCover();
      // The object goes into the picture where the index files it; one already in the tree
      // (a host may place its own) stays where it is.
      if (window && window->GetPaper() && !inTree(*window->GetPaper(), workObject))
        placeInTree(*window->GetPaper(), current, workObject, base1 != 0);
      // 1 files it as current's first sub-object and 0 after current, matching placeInTree's exact
      // filing.
      if (window) window->GetZOrder()->InsertAfter(current, workObject, base1 != 0 ? 1 : 0);
      if (view) view->SelectObject(workObject);
      current = workObject;
      workObject = nullptr;
      invalidate(current->FullCover());
      // Chained without a point: "Edit Objects" starts on the placed object, now current, and
      // takes up the pinned element scenario.
      ChainScenario(&table()[EditObjectsRow]);
      return VK_SR_CHAIN_NO_POINT;
    }
    case VK_SC_FINISH:
    case VK_SC_RIGHT:
      // The outline is erased first, while the object still exists.
      outline(workObject);
      giveUpPlacement();
      return VK_SR_COMMIT;
    case VK_SC_STOP:
      // Ended by something else (another scenario, an undo, a new picture): given up as a right
      // click gives it up. Whether the outline is still drawn depends on who ended it; a
      // repaint of its place takes it away in either case.
      if (workObject) {
        invalidate(workObject->FullCover());
        giveUpPlacement();
      }
      if (window) window->ShowAllControl();
      return VK_SR_COMMIT;
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      // ERASE hides and DRAW redraws the placement outline.
      return toggleWork(code == VK_SC_DRAW);
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return 0;
  }
}
