/*
 * Edits a graphical element, a list of contours (edges) linked in a chain, by handing the events
 * to the editor of one contour at a time, which the element editor owns as edgeEditor. Three
 * scenarios share one class-wide running record. BuildElement starts the current contour's
 * creation scenario, EditContains edits existing contours, and BuildRectangle drags a new
 * rectangular contour and then chains into editing. EditionInProgress passes most events to the
 * contour editor and turns its results into cover corrections, marks and repaints. A contour
 * editor may be replaced while its own handler runs, so EdgeEditorCall and destroyEdgeEditor put
 * off deleting it until that call returns.
 */
#include "vk_geedt.h"

#include <cstring>

#include "VK_EDEDT.h"
#include "VK_FACT.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_MENU.h"
#include "VK_POLYL.h"
#include "VK_PSPACE.h"
#include "vk_geint.h"
#include "vk_zord.h"

namespace {

// Zero-terminated, own id first, then the graphical editor's.
const unsigned long ids[] = {VK_GELEMENT_EDITOR::Id, VK_GRAPHICAL_EDITOR::Id, 4864, 4096, 0};

VK_OBJECT* createElementEditor() { return new VK_GELEMENT_EDITOR; }
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_GELEMENT_EDITOR::Id, "VK_GELEMENT_EDITOR::", createElementEditor);

// The contour editor an event is being passed to. A split replaces that editor from inside its
// own handler (InsertNewEdge starts the new contour at once): it is only retired then, and
// destroyed once the call into it has returned, not under its own feet.
VK_EDGE_EDITOR* inCall = nullptr;
// Set by destroyEdgeEditor when the editor asked to be destroyed is the one inCall names.
bool inCallRetired = false;

// Scoped guard around one call into a contour editor. It saves the enclosing pair, so nested calls
// unwind like a stack.
class EdgeEditorCall {
 public:
  explicit EdgeEditorCall(VK_EDGE_EDITOR* e) : outer(inCall), outerRetired(inCallRetired) {
    inCall = e;
    inCallRetired = false;
  }
  ~EdgeEditorCall() {
    // The pair is restored before the delete, so a retired editor is destroyed only after the call
    // into it has fully returned.
    VK_EDGE_EDITOR* done = inCallRetired ? inCall : nullptr;
    inCall = outer;
    inCallRetired = outerRetired;
    delete done;
  }
  EdgeEditorCall(const EdgeEditorCall&) = delete;
  EdgeEditorCall& operator=(const EdgeEditorCall&) = delete;

 private:
  VK_EDGE_EDITOR* outer;
  bool outerRetired;
};

void destroyEdgeEditor(VK_EDGE_EDITOR* e) {
  // Destruction is put off only for the editor currently being called; any other, or null, goes
  // straight to delete.
  if (e && e == inCall) {
    inCallRetired = true;
    return;
  }
  delete e;
}

const char* const kEditHint = "To adjust frozen scenarios click right mouse button";
const unsigned long kEditPointer = 116;

// What a right click would freeze, by the contour-level hit code.
struct FreezHint {
  uint32_t code;
  const char* hint;
  unsigned short pointer;
};
// Searched in order by the low byte of the hit code; the first entry with a matching code gives
// the hint.
const FreezHint kFreezHints[] = {
    {11, "To freez vertex scenario click right mouse button", 118},
    {12, "To freez line scenario click right mouse button", 119},
    {2, "To freez last vertex scenario click right mouse button", 120},
    {3, "To freez vertical line of cover scenario click right mouse button", 128},
    {4, "To freez horizontal line of cover scenario click right mouse button", 127},
    {5, "To freez vertex of cover scenario click right mouse button", 129},
    {14, "To freez arc middle point scenario click right mouse button", 144},
    {16, "To freez arc last point scenario click right mouse button", 145},
    {15, "To freez arc center point scenario click right mouse button", 146},
    {17, "To freez arc scenario click right mouse button", 147},
};

// Points of the rectangle a drag from the element's origin to p spans: its lower-left corner,
// then the three vertices after it (upper left, upper right, lower right).
VK_RECTANGLE dragRectangle(const VK_POINT& origin, const VK_POINT& p, VK_POINT vertices[3]) {
  // Starts as the degenerate rectangle at the origin and is grown to p. Dragging from (0,0) to
  // (10,5) gives the vertices (0,5), (10,5) and (10,0) after the lower-left (0,0).
  VK_RECTANGLE r(origin, origin);
  r.Include(p);
  vertices[0] = VK_POINT(r.x1, r.y2);
  vertices[1] = VK_POINT(r.x2, r.y2);
  vertices[2] = VK_POINT(r.x2, r.y1);
  return r;
}

// Keeps an edge's place in its element's chain across copies that bring their own chain.
struct ChainKeeper {
  VK_EDGE* edge;
  VK_EDGE* next;
  // The chain successor is read before the copy, and the destructor writes it back, so FastCopy
  // may overwrite the link only within the keeper's scope.
  explicit ChainKeeper(VK_EDGE* e) : edge(e), next(e ? e->GetChain() : nullptr) {}
  ~ChainKeeper() {
    if (edge) edge->SetChain(next);
  }
};

}  // namespace

// Class-wide, like the arc editor's: one running scenario for all element editors.
EDIT_SCENARIO* VK_GELEMENT_EDITOR::running = nullptr;
SCENARIO_DEF** VK_GELEMENT_EDITOR::freezSlots = nullptr;

// marked tracks whether the element's exclusive-or marks are on screen, so Mark and Unmark never
// draw them twice.
VK_GELEMENT_EDITOR::VK_GELEMENT_EDITOR() : element(nullptr), current(nullptr), edgeEditor(nullptr), marked(0) {}

VK_GELEMENT_EDITOR::VK_GELEMENT_EDITOR(VK_GELEMENT& e)
    : element(&e), current(nullptr), edgeEditor(nullptr), marked(0) {}

VK_GELEMENT_EDITOR::VK_GELEMENT_EDITOR(const VK_GELEMENT_EDITOR& other)
    : VK_GRAPHICAL_EDITOR(other), element(other.element), current(other.current), edgeEditor(nullptr), marked(0) {
  // The contour editor is owned by exactly one element editor; a copy starts without one
  // (sharing the pointer would destroy it twice).
}

VK_GELEMENT_EDITOR::~VK_GELEMENT_EDITOR() {
  // The contour editor's scenario is removed before the editor itself is destroyed, or retired if
  // it is mid-call.
  if (edgeEditor) {
    edgeEditor->RemoveScenario();
    destroyEdgeEditor(edgeEditor);
  }
}

const char* VK_GELEMENT_EDITOR::ClassName() const { return "VK_GELEMENT_EDITOR::"; }
unsigned long VK_GELEMENT_EDITOR::ClassId() const { return Id; }
const unsigned long* VK_GELEMENT_EDITOR::IdArray() const { return ids; }
VK_OBJECT* VK_GELEMENT_EDITOR::NewSpecies() const { return new VK_GELEMENT_EDITOR; }
VK_OBJECT* VK_GELEMENT_EDITOR::Duplicate() const { return new VK_GELEMENT_EDITOR(*this); }

USER_PROPERTY* VK_GELEMENT_EDITOR::StandardPropertyArray() const {
  // Five zeroed entries, of which the first four route menu events 106 to 109 to CreateNewEdge;
  // the fifth stays all zero.
  static USER_PROPERTY table[5];
  static bool built = false;
  if (!built) {
    std::memset(table, 0, sizeof table);
    for (int i = 0; i < 4; ++i) {
      table[i].handler = VkHandler(&VK_GELEMENT_EDITOR::CreateNewEdge);
      table[i].eventId = static_cast<unsigned short>(106 + i);
      table[i].dataClass = VK_MENU_ITEM::Id;
    }
    built = true;
  }
  return table;
}

USER_PROPERTY** VK_GELEMENT_EDITOR::PropertyBranch(USER_PROPERTY** list, int index) const {
  // Out-of-range indexes return the list untouched; the upper bound keeps room for the base's
  // level at index + 1.
  if (index < 0 || index >= BranchListSize - 1) return list;
  list[index] = VK_GELEMENT_EDITOR::StandardPropertyArray();
  return VK_GRAPHICAL_EDITOR::PropertyBranch(list, index + 1);
}

// Accepts every event and does nothing.
vk_boolean VK_GELEMENT_EDITOR::CreateNewEdge(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) { return 1; }

// ---- Table

SCENARIO_DEF* VK_GELEMENT_EDITOR::FullScenariosArray() const {
  // Index 0 (BuildElement) serves creation and InsertNewEdge, index 1 (EditContains) serves
  // PrepareForEdit and the chain after a rectangle, and index 2 is BuildRectangle; the last entry
  // is empty.
  static SCENARIO_DEF table[4];
  static bool built = false;
  if (!built) {
    table[0] = SCENARIO_DEF{2, 10, 0x0A, "", nullptr, VkScenarioHandler(&VK_GELEMENT_EDITOR::BuildElement),
                            nullptr, 107, "", nullptr, nullptr, nullptr, {}};
    table[1] = SCENARIO_DEF{1, 2, 0x0200, "Edit edges", nullptr, VkScenarioHandler(&VK_GELEMENT_EDITOR::EditContains),
                            nullptr, 107, kEditHint, nullptr, nullptr, nullptr, {}};
    table[2] = SCENARIO_DEF{2, 10, 0x0A, "", nullptr, VkScenarioHandler(&VK_GELEMENT_EDITOR::BuildRectangle),
                            nullptr, 107, "", nullptr, nullptr, nullptr, {}};
    table[3] = SCENARIO_DEF{};
    built = true;
  }
  return table;
}

SCENARIO_DEF** VK_GELEMENT_EDITOR::GetFreezArray() const { return freezArray(freezSlots, FreezSlots); }
unsigned long VK_GELEMENT_EDITOR::GetFreezArrayLength() const { return FreezSlots; }
EDIT_SCENARIO* VK_GELEMENT_EDITOR::GetScenario() const { return running; }
void VK_GELEMENT_EDITOR::SetScenario(EDIT_SCENARIO* r) { running = r; }
VK_OBJECT* VK_GELEMENT_EDITOR::GetCurrentData() const { return element; }

SCENARIO_DEF* VK_GELEMENT_EDITOR::GetCreationScenario(unsigned long, const VK_POINT&) { return &FullScenariosArray()[0]; }

// ---- Hits and feedback

vk_boolean VK_GELEMENT_EDITOR::DecodeHit(const VK_POINT& point, HIT_RESULT& hit) const {
  // A hit on the contour editor's feedback takes precedence over the element's own hit test.
  if (edgeEditor && edgeEditor->DecodeHit(point, hit)) {
    // The contour's own hit stands; the element only adds its level.
    hit.SetFlag(hit_vertices_and_lines);
    hit.SetFlag(hit_skip_edges);
    if (element) element->HitTest(point, hit);
    hit.element = element;
    return 1;
  }
  hit.SetFlag(hit_vertices_and_lines);
  // With no contour hit, the element's hit test alone decides; with no element, nothing is hit.
  return element ? element->HitTest(point, hit) : 0;
}

void VK_GELEMENT_EDITOR::PaintXOR(VK_PSPACE& s, const VK_POINT* points, vk_boolean show) const {
  // During a scenario the feedback is the base editor's; only when idle does it show the element's
  // marks.
  if (GetScenario()) {
    VK_GRAPHICAL_EDITOR::PaintXOR(s, points, show);
    return;
  }
  if (!element) return;
  VK_GELEMENT_EDITOR* self = const_cast<VK_GELEMENT_EDITOR*>(this);
  if (show)
    self->Mark(s);
  else
    self->Unmark(s);
}

void VK_GELEMENT_EDITOR::Mark(VK_PSPACE& s) {
  // MarkElement inverts, so the same call both draws and erases; the flag makes repeated Mark or
  // Unmark calls no-ops.
  if (marked || !element) return;
  marked = 1;
  element->MarkElement(s);
}

void VK_GELEMENT_EDITOR::Unmark(VK_PSPACE& s) {
  if (!marked || !element) return;
  marked = 0;
  element->MarkElement(s);
}

void VK_GELEMENT_EDITOR::MarkContains(VK_PSPACE& s) {
  if (!current || !edgeEditor || !element) return;
  current->MarkEdge(s, edgeEditor->GetFirstPoint());
  element->MarkElement(s);
}

// ---- Contour editors

void VK_GELEMENT_EDITOR::adoptEditor(VK_EDGE_EDITOR* e, const VK_POINT& first) {
  // The old editor is destroyed unless it is the one being adopted again; then the new one gets
  // the first point, space, window and this editor as receiver.
  if (e != edgeEditor) destroyEdgeEditor(edgeEditor);
  edgeEditor = e;
  if (!e) return;
  e->SetFirstPoint(first);
  if (space) e->SetSpace(*space);
  e->SetInterface(window);
  e->ChangeResiver(this);
}

void VK_GELEMENT_EDITOR::dropEditor() {
  if (!edgeEditor) return;
  // Its feedback is erased before its scenario is removed, so no exclusive-or marks are left on
  // screen.
  if (space) edgeEditor->HideXOR(*space, nullptr);
  edgeEditor->RemoveScenario();
  destroyEdgeEditor(edgeEditor);
  edgeEditor = nullptr;
}

VK_EDGE_EDITOR* VK_GELEMENT_EDITOR::FindOrCreateEditor(const VK_POINT& point, VK_POINT& origin) {
  if (!element) return nullptr;
  // FindEdge also fills origin, which becomes the found editor's first point; a miss, or a contour
  // without an editor, gives null.
  VK_EDGE* e = element->FindEdge(point, origin);
  if (!e) return nullptr;
  VK_EDGE_EDITOR* ed = e->Editor();
  if (!ed) return nullptr;
  ed->SetFirstPoint(origin);
  if (space) ed->SetSpace(*space);
  ed->SetInterface(window);
  ed->ChangeResiver(this);
  return ed;
}

// Opens the edit scenario directly at the point.
vk_boolean VK_GELEMENT_EDITOR::PrepareForEdit(const VK_POINT& point) { return DirectUse(&FullScenariosArray()[1], point); }

vk_boolean VK_GELEMENT_EDITOR::CreateAsRect(VK_POINT& point, unsigned char) {
  return DirectUse(VkScenarioHandler(&VK_GELEMENT_EDITOR::BuildRectangle), point);
}

vk_boolean VK_GELEMENT_EDITOR::CreateUseEdge(VK_POINT& point, unsigned long classId) {
  // The old contour editor is discarded without hiding its feedback. The new contour becomes
  // current, and BuildElement adopts that contour's editor when it starts.
  destroyEdgeEditor(edgeEditor);
  edgeEditor = nullptr;
  current = CreateAndBuildEdge(point, classId);
  return DirectUse(&FullScenariosArray()[0], point);
}

VK_EDGE* VK_GELEMENT_EDITOR::CreateAndBuildEdge(const VK_POINT& point, unsigned long classId) {
  if (!element) return nullptr;
  VK_OBJECT* o = BuildObject(classId);
  if (!o) return nullptr;
  // An object of any other class is deleted, and null is returned.
  if (!o->IsKindOf(VK_EDGE::Id)) {
    delete o;
    return nullptr;
  }
  VK_EDGE* e = static_cast<VK_EDGE*>(o);
  e->CollapseInsideCover(point);
  // With an empty element, or no current contour inside it, the new contour is appended and linked
  // after the previous one, ending the chain.
  if (element->IsEmpty() || !current || !element->Contains(current)) {
    element->Append(e);
    if (VK_EDGE* before = element->GetPreviosEdge(e)) before->SetChain(e);
    e->SetChain(nullptr);
    return e;
  }
  // The cursor on the current contour, then the new one after it.
  VK_SLIST_ITERATOR it(*element);
  while (it.Current() && it.Current() != current) it.Increment();
  // Spliced in after the current contour in both the list and the chain: with A chained to B and A
  // current, the chain becomes A, new, B.
  it.InsertAfter(e);
  e->SetChain(current->GetChain());
  current->SetChain(e);
  return e;
}

vk_boolean VK_GELEMENT_EDITOR::InsertNewEdge(VK_EDGE* first, VK_EDGE* second, unsigned long classId) {
  if (!first || !current || !element) return 0;
  // The split point: the tail and the new contour both start where first ends.
  const VK_POINT q = first->LastPoint();
  {
    ChainKeeper keep(current);
    // current takes first's shape while keeping its own place in the chain.
    current->FastCopy(*first);
  }
  current->RecalcInsideCover();
  // The optional second part becomes its own contour of second's class, inserted directly after
  // current.
  if (second) {
    if (VK_EDGE* tail = CreateAndBuildEdge(q, second->ClassId())) {
      ChainKeeper keep(tail);
      tail->FastCopy(*second);
      tail->RecalcInsideCover();
    }
  }
  // current is still the old contour, so this one lands between it and the tail: the order becomes
  // current, inserted, tail.
  VK_EDGE* inserted = CreateAndBuildEdge(q, classId);
  if (!inserted) return 0;
  current = inserted;
  // Restarts BuildElement at q, which adopts the new contour's editor; the old one, if it is
  // mid-call, is only retired here.
  return DirectUse(&FullScenariosArray()[0], q);
}

void VK_GELEMENT_EDITOR::CorrectEditors() {}

void VK_GELEMENT_EDITOR::invalidate(VK_RECTANGLE r) const {
  // Without a window nothing is repainted; otherwise the window converts the rectangle before
  // invalidating it.
  if (!window) return;
  window->DecodeRectangle(r);
  window->Invalidate(&r);
}

// An element whose contours changed without its cover following (a scenario stopped halfway):
// its cover, its owner's and its place in the index brought in line, and the area shown again.
void VK_GELEMENT_EDITOR::settleCover(VK_GELEMENT* e, VK_GEDITOR_INTERFACE* w) {
  if (!e) return;
  VK_RECTANGLE area = e->GetCover();
  e->CorrectCover();
  // An unchanged cover needs no owner correction, re-indexing or repaint.
  if (area == e->GetCover()) return;
  area.Include(e->GetCover());
  if (VK_GOBJECT* owner = e->GetOwner()) owner->CorrectCover();
  if (!w) return;
  w->GetZOrder()->ChangeCover(e);
  if (VK_TEXTURE* t = e->GetTexture()) {
    // The repaint area is grown by half the line width plus one, so a width-5 line adds 3 on each
    // side.
    const int32_t g = t->GetLineWidth() / 2 + 1;
    area.Grow(VK_POINT(g, g));
  }
  w->DecodeRectangle(area);
  w->Invalidate(&area);
}

// ---- Handlers

unsigned long VK_GELEMENT_EDITOR::EditContains(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit) {
  // Only the start is handled here; every later event goes to EditionInProgress.
  if (code != VK_SC_START) return EditionInProgress(code, point, hit);
  if (EDIT_SCENARIO* rec = GetScenario()) {
    rec->hint = kEditHint;
    rec->pointer = kEditPointer;
  }
  if (!element) return VK_SR_COMMIT;
  // Falls back to the element's first contour when current is missing or belongs elsewhere; an
  // element with no contours commits at once.
  if (!current || !element->Contains(current)) current = static_cast<VK_EDGE*>(element->First());
  if (!current) return VK_SR_COMMIT;
  VK_POINT origin;
  element->FirstPoint(*current, origin);
  adoptEditor(current->Editor(), origin);
  if (edgeEditor && space) edgeEditor->ShowXOR(*space, nullptr);
  return VK_SR_ACCEPTED;
}

unsigned long VK_GELEMENT_EDITOR::EditionInProgress(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit) {
  if (EDIT_SCENARIO* rec = GetScenario()) {
    rec->hint = kEditHint;
    rec->pointer = kEditPointer;
  }
  if (code == VK_SC_STOP) {
    dropEditor();
    // A contour being drawn or edited stops where it is: the element follows it.
    settleCover(element, window);
    return VK_SR_DONE;
  }
  unsigned long r = 0;
  // Erase and draw (5, 6) reach the contour editor through its own Hide/ShowXOR below; passed
  // to its scenario as events as well, the feedback would be toggled twice and a repaint would
  // lose it.
  if (edgeEditor && code != VK_SC_DECORATION && code != VK_SC_ERASE && code != VK_SC_DRAW) {
    VK_POINT p = point;
    {
      // Guards the call, so an editor that destroys itself through a split is deleted only after
      // MakeYourBusiness returns.
      EdgeEditorCall call(edgeEditor);
      r = edgeEditor->MakeYourBusiness(code, p);
    }
    switch (r) {
      // A commit from the contour ends only its step: the element's cover is corrected between
      // hide and show, and the element scenario goes on.
      case VK_SR_COMMIT:
        if (space) HideXOR(*space, nullptr);
        element->CorrectCover();
        if (space) ShowXOR(*space, nullptr);
        return VK_SR_HANDLED;
      // The old cover united with the new one covers both where the element was and where it is
      // now.
      case VK_SR_CHANGED: {
        if (space) Unmark(*space);
        VK_RECTANGLE area = element->GetCover();
        element->CorrectCover();
        area.Include(element->GetCover());
        if (space) Mark(*space);
        if (VK_TEXTURE* t = element->GetTexture()) {
          const int32_t g = t->GetLineWidth() / 2 + 1;
          area.Grow(VK_POINT(g, g));
        }
        invalidate(area);
        return VK_SR_CHECKPOINT;
      }
      case VK_SR_STARTED:
        return VK_SR_STARTED;
      // An abandoned contour step is swallowed; other results fall through to handling by event
      // code, and the default case returns them.
      case VK_SR_ABANDON:
        return VK_SR_HANDLED;
      default:
        break;
    }
  }
  switch (code) {
    case VK_SC_FINISH:
      dropEditor();
      return VK_SR_COMMIT;
    case VK_SC_DECORATION:
      return decoration(point, hit);
    case VK_SC_ERASE:
      if (space) {
        if (edgeEditor) edgeEditor->HideXOR(*space, nullptr);
        Unmark(*space);
      }
      return VK_SR_HANDLED;
    case VK_SC_DRAW:
      if (space) {
        if (edgeEditor) edgeEditor->ShowXOR(*space, nullptr);
        Mark(*space);
      }
      return VK_SR_HANDLED;
    case VK_SC_LEFT: {
      // A click outside every element is refused, and a click on another element is passed up.
      if (!hit.element) return 0;
      if (hit.element != element) return VK_SR_PASS_UP;
      // A different contour of this element: the old editor is dropped and the one found at the
      // click takes over, assigned directly because edgeEditor is already cleared.
      if (hit.edge && hit.edge != current) {
        dropEditor();
        VK_POINT origin;
        VK_EDGE_EDITOR* e = FindOrCreateEditor(point, origin);
        edgeEditor = e;
        current = const_cast<VK_EDGE*>(hit.edge);
        if (e) {
          // The editor found at the point is the hit contour's; its origin is the contour's.
          VK_POINT first;
          if (element->FirstPoint(*current, first)) e->SetFirstPoint(first);
          if (space) e->ShowXOR(*space, nullptr);
        }
        if (window) window->RefreshMouse();
        return VK_SR_HANDLED;
      }
      // A click on the current contour is handled without change; a click on no contour is
      // refused.
      if (hit.edge == current && hit.edge) return VK_SR_HANDLED;
      return 0;
    }
    default:
      return r;
  }
}

unsigned long VK_GELEMENT_EDITOR::decoration(const VK_POINT& point, const HIT_RESULT& hit) {
  EDIT_SCENARIO* rec = GetScenario();
  auto set = [&](const char* hint, unsigned long pointer) {
    if (rec) {
      rec->hint = hint;
      rec->pointer = pointer;
    }
    return VK_SR_HANDLED;
  };
  const char* text = nullptr;
  unsigned short pointer = 0;
  // A running contour scenario's own hint comes first.
  if (edgeEditor && edgeEditor->GetScenario() && edgeEditor->LoadDecoration(point, text, pointer) && text)
    return set(text, pointer);
  if (!edgeEditor || hit.element != element) return 0;
  // Another contour under the pointer invites selecting it; the element away from any contour
  // shows the edit hint.
  if (current && hit.edge != current) {
    if (hit.edge) return set("To select this edge click left mouse button", 121);
    return set(kEditHint, kEditPointer);
  }
  if (hit.edge != current) return 0;
  text = nullptr;
  if (edgeEditor->LoadDecoration(point, text, pointer) && text) return set(text, pointer);
  // Only the low byte of the hit code is compared against the table.
  for (const FreezHint& f : kFreezHints)
    if ((hit.code & 0xFF) == f.code) return set(f.hint, f.pointer);
  return 0;
}

unsigned long VK_GELEMENT_EDITOR::BuildElement(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit) {
  if (code != VK_SC_START) return EditionInProgress(code, point, hit);
  // current must already be set by CreateUseEdge or InsertNewEdge; otherwise the scenario commits
  // at once.
  if (!current) return VK_SR_COMMIT;
  adoptEditor(current->Editor(), point);
  if (!edgeEditor) return VK_SR_COMMIT;
  // The contour editor starts its own creation scenario as if left-clicked at the point.
  edgeEditor->SetCreationScenario(VK_SC_LEFT, point);
  if (space) {
    edgeEditor->ShowXOR(*space, nullptr);
    ShowXOR(*space, nullptr);
  }
  return VK_SR_ACCEPTED;
}

unsigned long VK_GELEMENT_EDITOR::BuildRectangle(unsigned long code, const VK_POINT& point, const HIT_RESULT&) {
  // Exclusive-or marks: each change sits between two calls, so the old shape is erased and the new
  // one drawn.
  auto marks = [&]() {
    if (space && current && edgeEditor) current->MarkEdge(*space, edgeEditor->GetFirstPoint());
  };
  auto shape = [&]() -> VK_RECTANGLE {
    VK_POINT v[3];
    // The element's first point is the fixed corner and the pointer the dragged one; the contour's
    // three later vertices follow the drag.
    const VK_RECTANGLE r = dragRectangle(element->GetFirstPoint(), point, v);
    if (edgeEditor) edgeEditor->SetFirstPoint(r.LowerLeft());
    if (current) {
      current->SetData(v, 3);
      current->RecalcInsideCover();
    }
    return r;
  };
  switch (code) {
    case VK_SC_START: {
      if (!element) return 0;
      // A contour of class 4618 is created; it gets three more points at the click, which shape
      // later overwrites with the rectangle's vertices.
      current = CreateAndBuildEdge(point, 4618);
      if (!current) return 0;
      adoptEditor(current->Editor(), point);
      if (EDIT_SCENARIO* rec = GetScenario()) {
        rec->hint = "To freez arc scenario click right mouse button";
        rec->pointer = 110;
      }
      if (current->IsKindOf(4618)) {
        VK_POLYLINE* p = static_cast<VK_POLYLINE*>(current);
        for (int i = 0; i < 3; ++i) p->Increase(point);
      }
      current->RecalcInsideCover();
      if (space) space->XORDrawingOn();
      marks();
      if (window) window->HideAllControl();
      return VK_SR_ACCEPTED;
    }
    case VK_SC_MOVE:
      marks();
      shape();
      marks();
      return VK_SR_HANDLED;
    case VK_SC_LEFT: {
      marks();
      const VK_RECTANGLE r = shape();
      // The element's first point moves to the rectangle's lower left before its cover is
      // corrected.
      element->SetFirstPoint(r.LowerLeft());
      element->CorrectCover();
      if (space) Mark(*space);
      marks();
      invalidate(r);
      // Hands over to the edit scenario without a new point, so editing starts on the finished
      // rectangle.
      ChainScenario(&FullScenariosArray()[1]);
      return VK_SR_CHAIN_NO_POINT;
    }
    case VK_SC_FINISH:
    case VK_SC_STOP:
    case VK_SC_RIGHT:
      // Ended before the second corner: the rectangle stays as last dragged, its element
      // placed, covered and filed by it like one fixed by a left click.
      if (element && current && edgeEditor) {
        element->SetFirstPoint(edgeEditor->GetFirstPoint());
        settleCover(element, window);
      }
      // Restores the controls that the start of the scenario hid.
      if (window) window->ShowAllControl();
      return VK_SR_COMMIT;
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      // Erase and draw both toggle the contour's marks.
      marks();
      return VK_SR_HANDLED;
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return 0;
  }
}
