/*
 * Runs the scenario engine shared by every shape editor. Running-scenario records come from a
 * file-wide pool and are built from, and torn down against, table rows. A scenario starts from a
 * frozen match on a left click, as a creation scenario, by direct use or by chaining. Each pointer
 * event passes through the corrector, the handler and the visualizers before the handler's result
 * is translated. Every start removes the running scenario first and installs the new record
 * through SetScenario; every end goes through RemoveScenario, which stops the handler before the
 * record is destroyed. The data stack keeps undo copies of the edited datum, newest first.
 */
#include "VK_GEDIT.h"

#include <cstring>
#include <new>

#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_PSPACE.h"
#include "VK_VIS.h"
#include "pmwin.h"
#include "vk_geint.h"
#include "vk_sitem.h"
#include "vk_stdcr.h"
#include "vk_vview.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Record pool

void* pool[EDIT_SCENARIO::PoolLimit];
// The number of blocks waiting in pool; pool[pooled-1] is handed out next, so the last block freed
// is the first reused.
unsigned pooled = 0;

}  // namespace

// Only a block of exactly a record's size comes from the pool; any other size goes to the global
// allocator. Example: after two records are freed, pooled is 2, and the next new returns pool[1]
// and leaves pooled at 1.
void* EDIT_SCENARIO::operator new(size_t size) {
  if (size == sizeof(EDIT_SCENARIO) && pooled > 0) return pool[--pooled];
  return ::operator new(size);
}

void EDIT_SCENARIO::operator delete(void* p, size_t size) {
  if (!p) return;
  // A record-sized block is kept while fewer than PoolLimit (101) are pooled, so the 102nd block
  // freed in a row goes back to the global allocator. Nothing in this file ever releases a pooled
  // block.
  if (size == sizeof(EDIT_SCENARIO) && pooled < PoolLimit) {
    pool[pooled++] = p;
    return;
  }
  ::operator delete(p);
}

unsigned EDIT_SCENARIO::PooledBlocks() { return pooled; }

EDIT_SCENARIO* StandardScenarioCreator(VK_PSPACE&, SCENARIO_DEF* row, const VK_POINT& point, unsigned long code) {
  // A null row gives a null record, which installRecord reports as a failed start. The space is
  // not read.
  if (!row) return nullptr;
  EDIT_SCENARIO* r = new EDIT_SCENARIO;
  // A record is a plain aggregate apart from its hit; clear it as a whole.
  r->destroyer = nullptr;
  r->handler = row->handler;
  r->startPoint = r->lastPoint = point;
  r->startCode = r->lastCode = code;
  r->pointer = 0;
  r->hint = nullptr;
  r->visualizers = nullptr;
  r->startHit = HIT_RESULT();
  // The record gets a list of its own, so a setup page that changes the row's list leaves the
  // running scenario's set as it was.
  if (row->visualizers) {
    r->visualizers = new VK_SLIST;
    VK_SLIST_ITERATOR it(*row->visualizers);
    while (VK_OBJECT* v = it()) r->visualizers->Append(v);
  }
  r->reserved = row->reserved;
  // The record holds the row's correctors too: a setup that replaces them meanwhile leaves
  // them to the record until it goes.
  for (int i = 0; i < 3; ++i) VkHold(r->correctors[i] = row->correctors[i]);
  return r;
}

void StandardScenarioDestroer(EDIT_SCENARIO* record) {
  if (!record) return;
  if (record->visualizers) {
    // The visualizers belong to the row: those it still holds stay; one a setup took out of
    // the row while the scenario ran goes now.
    while (VK_OBJECT* v = record->visualizers->GetFirst()) SmartDestroy(v);
    delete record->visualizers;
  }
  // Balances, slot for slot, the three VkHold calls made in StandardScenarioCreator.
  for (VK_CORRECTOR* c : record->correctors) VkReleaseRunningCorrector(c);
  // Goes through EDIT_SCENARIO's operator delete, so the block returns to the pool when there is
  // room.
  delete record;
}

// ---------------------------------------------------------------------------------------------
// VK_GRAPHICAL_EDITOR

VK_GRAPHICAL_EDITOR::VK_GRAPHICAL_EDITOR()
    : window(nullptr), space(nullptr), dataStack(new VK_SLIST), chained(nullptr), xorShown(0) {}

// Each editor owns its stack and destroys what is left on it; a shared stack would have its undo
// copies destroyed by both editors.
VK_GRAPHICAL_EDITOR::VK_GRAPHICAL_EDITOR(const VK_GRAPHICAL_EDITOR& other)
    : VK_FROZEN_CALL(other), window(nullptr), space(nullptr), dataStack(new VK_SLIST), chained(nullptr),
      xorShown(0) {}

VK_GRAPHICAL_EDITOR::~VK_GRAPHICAL_EDITOR() {
  while (VK_OBJECT* o = dataStack->GetFirst()) SmartDestroy(o);
  delete dataStack;
}

// Editors are equal when both are graphical editors and edit the same datum by address; two
// editors without data compare equal. Hash uses the same address, so equal editors hash alike.
vk_boolean VK_GRAPHICAL_EDITOR::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(Id)) return 0;
  return GetCurrentData() == static_cast<const VK_GRAPHICAL_EDITOR*>(other)->GetCurrentData() ? 1 : 0;
}

unsigned VK_GRAPHICAL_EDITOR::Hash() const {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(GetCurrentData()));
}

USER_PROPERTY* VK_GRAPHICAL_EDITOR::StandardPropertyArray() const {
  // Events 111 to 125 from scenario items: Freez. Built on first use, kept for the run.
  static USER_PROPERTY table[LastFreezEvent - FirstFreezEvent + 2];
  static bool built = false;
  if (!built) {
    int n = 0;
    // One entry per event: 125 - 111 + 1 = 15 entries, all calling Freez for senders of the
    // scenario-item class.
    for (unsigned short e = FirstFreezEvent; e <= LastFreezEvent; ++e, ++n) {
      USER_PROPERTY& p = table[n];
      std::memset(&p, 0, sizeof p);
      p.handler = VkHandler(&VK_GRAPHICAL_EDITOR::Freez);
      p.eventId = e;
      p.dataClass = VK_SCENARIO_ITEM::Id;
    }
    // The terminating all-zero entry, which is why the table holds LastFreezEvent -
    // FirstFreezEvent + 2 = 16 entries.
    std::memset(&table[n], 0, sizeof table[n]);
    built = true;
  }
  return table;
}

USER_PROPERTY** VK_GRAPHICAL_EDITOR::PropertyBranch(USER_PROPERTY** list, int index) const {
  // The index must leave room for index + 1, where the frozen call puts its own table; outside 0
  // to BranchListSize - 2 the list comes back untouched.
  if (index < 0 || index >= BranchListSize - 1) return list;
  list[index] = VK_GRAPHICAL_EDITOR::StandardPropertyArray();
  return VK_FROZEN_CALL::PropertyBranch(list, index + 1);
}

// ---- Helpers

HIT_RESULT VK_GRAPHICAL_EDITOR::lastHit() const { return window ? window->GetLastHit() : HIT_RESULT(); }

unsigned long VK_GRAPHICAL_EDITOR::callHandler(unsigned long code, const VK_POINT& point,
                                               const HIT_RESULT& hit) const {
  EDIT_SCENARIO* rec = GetScenario();
  if (!rec || !rec->handler) return 0;
  // Handlers change the editor; the const operations that call them (feedback, decoration)
  // only ever ask for drawing or answers.
  VK_GRAPHICAL_EDITOR* self = const_cast<VK_GRAPHICAL_EDITOR*>(this);
  return (self->*(rec->handler))(code, point, hit);
}

// Row must not be null. Without a space, the creator still gets a reference: an empty space that
// lives only for this call. The row's creator wins over the standard one. SetScenario replaces the
// old record without destroying it, which is why every caller runs RemoveScenario first.
vk_boolean VK_GRAPHICAL_EDITOR::installRecord(SCENARIO_DEF* row, const VK_POINT& point, unsigned long code) {
  VK_PSPACE dummy;
  VK_PSPACE& s = space ? *space : dummy;
  EDIT_SCENARIO* rec = row->creator ? row->creator(s, row, point, code) : StandardScenarioCreator(s, row, point, code);
  SetScenario(rec);
  return rec ? 1 : 0;
}

void VK_GRAPHICAL_EDITOR::refreshMouse() const {
  if (window) window->RefreshMouse();
}

SCENARIO_DEF** VK_GRAPHICAL_EDITOR::freezArray(SCENARIO_DEF**& array, unsigned long length) {
  // The array is allocated once per static pointer; a later call with another length returns the
  // same array.
  if (!array && length > 0) array = new SCENARIO_DEF*[length]();
  return array;
}

namespace {
// The results the window hears of through ScenarioFinished. VK_SR_CHECKPOINT is among them,
// although the scenario keeps running after it.
bool scenarioFinished(unsigned long result) {
  switch (result) {
    case VK_SR_COMMIT:
    case VK_SR_CHAIN:
    case VK_SR_ABANDON:
    case VK_SR_DONE:
    case VK_SR_CHECKPOINT:
    case VK_SR_CHAIN_NO_POINT:
      return true;
    default:
      return false;
  }
}
}  // namespace

// ---- Virtual operations

void VK_GRAPHICAL_EDITOR::PaintXOR(VK_PSPACE&, const VK_POINT* points, vk_boolean show) const {
  // The base has no feedback of its own. Only points[0] is used; with null points the record's
  // last point is taken.
  if (!GetScenario()) return;
  VK_POINT p = points ? points[0] : GetScenario()->lastPoint;
  callHandler(show ? VK_SC_DRAW : VK_SC_ERASE, p, lastHit());
}

vk_boolean VK_GRAPHICAL_EDITOR::LoadDecoration(const VK_POINT& point, const char*& hint,
                                               unsigned short& pointer) const {
  // A running scenario decides first, when its handler answers VK_SR_HANDLED to code 4. Otherwise
  // the frozen row for the window's last hit decides, but only when the hit lies on this editor's
  // own datum.
  const HIT_RESULT hit = lastHit();
  if (EDIT_SCENARIO* rec = GetScenario()) {
    if (callHandler(VK_SC_DECORATION, point, hit) == VK_SR_HANDLED) {
      hint = rec->hint;
      pointer = static_cast<unsigned short>(rec->pointer);
      return 1;
    }
  }
  if (!hit.valid) return 0;
  SCENARIO_DEF* row = FindCompatible(hit);
  if (!row) return 0;
  const VK_OBJECT* data = GetCurrentData();
  bool matches;
  // The part of the hit that must be the datum depends on the kind: 4616 compares the contour,
  // 4631 the element, 4659 accepts any object, and every other kind compares the object.
  if (IsKindOf(4616))
    matches = data && data == hit.edge;
  else if (IsKindOf(4631))
    matches = data && data == hit.element;
  else if (IsKindOf(4659))
    matches = hit.object != nullptr;
  else
    matches = data && data == hit.object;
  if (!matches) return 0;
  // A row without a hint leaves the caller's hint as it was; the pointer is set in either case.
  if (row->hint) hint = row->hint;
  pointer = static_cast<unsigned short>(row->pointer);
  return 1;
}

unsigned long VK_GRAPHICAL_EDITOR::MakeYourBusiness(unsigned long code, VK_POINT& point) {
  HIT_RESULT hit = lastHit();
  unsigned long result = 0;
  if (EDIT_SCENARIO* rec = GetScenario()) {
    // Feedback is drawn in exclusive-or, as the window's painting does before it erases it.
    if (space) space->XORDrawingOn();
    // The corrector runs first, so the handler and the visualizers both see the corrected point
    // and hit.
    CorrectEditData(point, hit);
    EraseOldDataInfornation();
    result = callHandler(code, point, hit);
    DisplayNewDataInformation(point, hit);
    // The handler may have ended or replaced the scenario (a stop it asked for); keep the
    // points on the record that is running now.
    if ((rec = GetScenario()) != nullptr) {
      rec->lastPoint = point;
      rec->lastCode = code;
    }
    // The window hears of every scenario that finishes, whatever the result says of its
    // data, before the engine acts on the result (its edit history looks afterwards).
    if (window && scenarioFinished(result)) window->ScenarioFinished(this, result);
    // Translates the handler's result for the caller. COMMIT becomes 1, DONE becomes CHANGED, and
    // CHAIN becomes STARTED whether or not a chained row was set. ABANDON and PASS_UP pass through
    // unchanged.
    switch (result) {
      case VK_SR_COMMIT:
        RemoveScenario();
        // Takes the top undo copy off the stack and destroys it, so a committed scenario leaves no
        // copy of its own behind.
        if (VK_OBJECT* copy = PopData()) SmartDestroy(copy);
        refreshMouse();
        return 1;
      case VK_SR_CHAIN: {
        SCENARIO_DEF* next = chained;
        // Cleared before DirectUse, so the row is used once and the new scenario's start may chain
        // another.
        chained = nullptr;
        if (next) DirectUse(next, point);
        return VK_SR_STARTED;
      }
      case VK_SR_ABANDON:
        RemoveScenario();
        return VK_SR_ABANDON;
      case VK_SR_DONE:
        RemoveScenario();
        refreshMouse();
        return VK_SR_CHANGED;
      case VK_SR_CHECKPOINT:
        // The state after the handler becomes the new top undo copy, and the record restarts from
        // the event point; older copies stay below it.
        if (VK_OBJECT* data = GetCurrentData()) PushData(data->Duplicate());
        if ((rec = GetScenario()) != nullptr) rec->startPoint = rec->lastPoint = point;
        return VK_SR_CHANGED;
      case VK_SR_CHAIN_NO_POINT: {
        SCENARIO_DEF* next = chained;
        chained = nullptr;
        if (next) DirectUse(next, VK_POINT(-1, -1));
        return VK_SR_CHANGED;
      }
      case VK_SR_PASS_UP:
        return VK_SR_PASS_UP;
      default:
        break;
    }
  }
  // The context menu opens at the pointer itself, not at the corner of the hit-tolerance box
  // that DecodeRectangle answers: a menu that has to open above the point would otherwise come
  // up under the pointer.
  const VK_POINT windowPoint = window ? window->PaperToWindow(point) : point;
  // When a scenario is running, these follow only if its handler answered 0. A right click offers
  // the menu; a left click starts the frozen row matching the hit.
  if (result == 0 && code == VK_SC_RIGHT && DisplayScenarioList(windowPoint, hit)) return VK_SR_MENU;
  if (code == VK_SC_LEFT && result == 0 && ChooseAndSetScenario(code, point, hit)) return VK_SR_STARTED;
  return result;
}

void VK_GRAPHICAL_EDITOR::EmptyHook() {}

void VK_GRAPHICAL_EDITOR::CorrectEditData(VK_POINT& point, HIT_RESULT& hit) {
  EDIT_SCENARIO* rec = GetScenario();
  if (!rec || !window) return;
  const unsigned long s = window->GetShiftState();
  // The shift state picks both the phase and the slot. States 0 to 2 start a correction, 3 to 5
  // continue it, and 6 to 8 continue it and then move the system pointer; s % 3 picks the slot.
  // Example: s = 7 corrects with correctors[1] and then moves the pointer. States of 9 or more are
  // left alone.
  if (s >= 9) return;
  VK_CORRECTOR* c = rec->correctors[s % 3];
  if (!c) return;
  if (s < 3) {
    c->InitCorrection(*this, hit, point);
    return;
  }
  c->MakeCorrcection(*this, hit, point);
  if (s >= 6) {
    // Released: the system pointer jumps onto the corrected point (the point itself, not the
    // corner of its hit-tolerance box that DecodeRectangle answers).
    const VK_POINT w = window->PaperToWindow(point);
    POINTL pl = {w.x, w.y};
    if (window->GetHandle()) {
      // WinSetPointerPos takes desktop coordinates, so the window point is mapped to the desktop
      // first.
      WinMapWindowPoints(window->GetHandle(), HWND_DESKTOP, &pl, 1);
      WinSetPointerPos(HWND_DESKTOP, pl.x, pl.y);
    }
  }
}

void VK_GRAPHICAL_EDITOR::EraseOldDataInfornation() const {}

void VK_GRAPHICAL_EDITOR::DisplayNewDataInformation(const VK_POINT& point, const HIT_RESULT& hit) const {
  EDIT_SCENARIO* rec = GetScenario();
  if (!rec || !rec->visualizers || !window) return;
  VK_VISUAL_VIEW* view = window->GetVisView();
  if (!view) return;
  // Only the values are rebuilt on each event: every visualizer updates from the corrected point
  // and hit and adds its values, then the view repaints. The labels stay as StartInformationShow
  // set them.
  view->ResetValueList();
  VK_SLIST_ITERATOR it(*rec->visualizers);
  while (VK_OBJECT* o = it()) {
    VK_VISUALIZATOR* v = static_cast<VK_VISUALIZATOR*>(o);
    v->UpdateInformation(*this, hit, point);
    v->AddValue(view->values);
  }
  view->PaintValueList();
}

void VK_GRAPHICAL_EDITOR::EndInformationShow() const {
  EDIT_SCENARIO* rec = GetScenario();
  // Acts under the same conditions as StartInformationShow, so only a scenario with visualizers
  // ends a show.
  if (!rec || !rec->visualizers || !window) return;
  if (VK_VISUAL_VIEW* view = window->GetVisView()) view->EndShow();
}

void VK_GRAPHICAL_EDITOR::StartInformationShow(const VK_POINT& point, const HIT_RESULT& hit) const {
  EDIT_SCENARIO* rec = GetScenario();
  if (!rec || !rec->visualizers || !window) return;
  VK_VISUAL_VIEW* view = window->GetVisView();
  if (!view) return;
  // Runs once per start: labels and values are both rebuilt, and each visualizer gets the editor's
  // space, when there is one, before InitShow.
  view->ResetLabelList();
  view->ResetValueList();
  VK_SLIST_ITERATOR it(*rec->visualizers);
  while (VK_OBJECT* o = it()) {
    VK_VISUALIZATOR* v = static_cast<VK_VISUALIZATOR*>(o);
    if (space) v->SetSpace(*space);
    v->InitShow(*this, hit, point);
    v->AddLabel(view->labels);
  }
  view->StartShow();
}

vk_boolean VK_GRAPHICAL_EDITOR::ChooseAndSetScenario(unsigned long code, const VK_POINT& point,
                                                     const HIT_RESULT& hit) {
  SCENARIO_DEF* row = FindCompatible(hit);
  if (!row) return 0;
  VK_OBJECT* data = GetCurrentData();
  if (!data) return 0;
  // Except for kind 4659, the hit must be on this editor's datum as its contour, element or
  // object.
  if (ClassId() != 4659 && data != hit.edge && data != hit.element && data != hit.object) return 0;
  RemoveScenario();
  if (!installRecord(row, point, code)) return 0;
  if (callHandler(VK_SC_START, point, hit) != VK_SR_ACCEPTED) return 0;
  StartInformationShow(point, hit);
  // The undo copy is taken after the handler's start, so it holds the datum as that start left it.
  if (VK_OBJECT* d = GetCurrentData()) PushData(d->Duplicate());
  refreshMouse();
  return 1;
}

void VK_GRAPHICAL_EDITOR::RemoveScenario() {
  // The handler hears code 2 while its record still exists. A destroyer set on the record wins
  // over the standard one. The scenario slot is cleared even when nothing was running.
  EDIT_SCENARIO* rec = GetScenario();
  if (rec) {
    EndInformationShow();
    callHandler(VK_SC_STOP, VK_POINT(0, 0), HIT_RESULT());
    // The stop may have been the last use of a record another start already replaced.
    rec = GetScenario();
    if (rec) {
      if (rec->destroyer)
        rec->destroyer(rec);
      else
        StandardScenarioDestroer(rec);
    }
  }
  SetScenario(nullptr);
}

SCENARIO_DEF** VK_GRAPHICAL_EDITOR::AvailScenarios(const HIT_RESULT& hit, unsigned short& count) const {
  count = 0;
  SCENARIO_DEF* table = FullScenariosArray();
  if (!table) return nullptr;
  // Unlike FindCompatible, every mask bit must be in the hit level. Example: a row with mask 0x3
  // applies to level 0x7 but not to level 0x1.
  auto applies = [&](const SCENARIO_DEF& r) {
    return CheckHitCode(hit.code, r.hitCode) && (r.mask & hit.level) == r.mask;
  };
  unsigned n = 0;
  // Two passes over the table up to the row with hitCode 0: the first counts, the second fills an
  // array of exactly that size.
  for (SCENARIO_DEF* r = table; r->hitCode != 0; ++r)
    if (applies(*r)) ++n;
  if (n == 0) return nullptr;
  SCENARIO_DEF** out = new SCENARIO_DEF*[n];
  unsigned i = 0;
  for (SCENARIO_DEF* r = table; r->hitCode != 0; ++r)
    if (applies(*r)) out[i++] = r;
  count = static_cast<unsigned short>(n);
  return out;
}

SCENARIO_DEF* VK_GRAPHICAL_EDITOR::FindCompatible(const HIT_RESULT& hit) const {
  SCENARIO_DEF** slots = GetFreezArray();
  const unsigned long n = GetFreezArrayLength();
  // Slots are scanned in order and the first filled row that shares any mask bit with the hit
  // level and passes CheckHitCode wins; an invalid hit matches nothing.
  if (!slots || !hit.valid) return nullptr;
  for (unsigned long i = 0; i < n; ++i) {
    SCENARIO_DEF* r = slots[i];
    if (r && (r->mask & hit.level) != 0 && CheckHitCode(hit.code, r->hitCode)) return r;
  }
  return nullptr;
}

vk_boolean VK_GRAPHICAL_EDITOR::DisplayScenarioList(const VK_POINT&, const HIT_RESULT&) const { return 0; }

vk_boolean VK_GRAPHICAL_EDITOR::FreezScenario(SCENARIO_DEF* row) {
  SCENARIO_DEF** slots = GetFreezArray();
  const unsigned long n = GetFreezArrayLength();
  if (!slots || n == 0 || !row) return 0;
  for (unsigned long i = 0; i < n; ++i) {
    SCENARIO_DEF* r = slots[i];
    // An empty slot, or the slot of a row with the same hit code and mask, takes the row after the
    // running scenario is removed. When every slot holds another row, nothing changes and the
    // answer is false.
    if (!r || (r->hitCode == row->hitCode && r->mask == row->mask)) {
      RemoveScenario();
      slots[i] = row;
      return 1;
    }
  }
  return 0;
}

SCENARIO_DEF* VK_GRAPHICAL_EDITOR::FullScenariosArray() const { return nullptr; }

SCENARIO_DEF** VK_GRAPHICAL_EDITOR::GetFreezArray() const {
  // One array for every editor that does not override this. Its size comes from the base's length
  // (1) by a non-virtual call.
  static SCENARIO_DEF** array = nullptr;
  return freezArray(array, VK_GRAPHICAL_EDITOR::GetFreezArrayLength());
}

unsigned long VK_GRAPHICAL_EDITOR::GetFreezArrayLength() const { return 1; }

vk_boolean VK_GRAPHICAL_EDITOR::Freez(VK_OBJECT* sender, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  // Only senders of the scenario-item class are accepted.
  if (!sender || !sender->IsKindOf(VK_SCENARIO_ITEM::Id)) return 0;
  return FreezScenario(static_cast<VK_SCENARIO_ITEM*>(sender)->GetScenario());
}

// ---- Non-virtual members

vk_boolean VK_GRAPHICAL_EDITOR::SetCreationScenario(unsigned long code, const VK_POINT& point) {
  // Unlike a frozen start, there is no hit to match and no undo copy is pushed.
  SCENARIO_DEF* row = GetCreationScenario(code, point);
  if (!row) return 0;
  RemoveScenario();
  if (!installRecord(row, point, code)) return 0;
  const HIT_RESULT empty;
  if (callHandler(VK_SC_START, point, empty) != VK_SR_ACCEPTED) return 0;
  StartInformationShow(point, empty);
  return 1;
}

vk_boolean VK_GRAPHICAL_EDITOR::DirectUse(SCENARIO_DEF* row, const VK_POINT& point) {
  if (!row) return 0;
  RemoveScenario();
  // The window's last hit is refined by this editor's own hit test at point. The record starts
  // with the left-click code whatever event led here.
  HIT_RESULT hit = lastHit();
  DecodeHit(point, hit);
  if (!installRecord(row, point, VK_SC_LEFT)) return 0;
  if (callHandler(VK_SC_START, point, hit) != VK_SR_ACCEPTED) return 0;
  StartInformationShow(point, hit);
  // A pointer move at once, so that the new scenario draws its feedback.
  if (window && window->GetHandle()) {
    POINTL pl;
    if (WinQueryPointerPos(HWND_DESKTOP, &pl)) {
      WinSetPointerPos(HWND_DESKTOP, pl.x, pl.y + 1);
      WinSetPointerPos(HWND_DESKTOP, pl.x, pl.y);
    }
  }
  return 1;
}

vk_boolean VK_GRAPHICAL_EDITOR::DirectUse(VK_SCENARIO_HANDLER handler, const VK_POINT& point) {
  // The table is scanned up to the row with a null name, and the first row naming the same member
  // is used.
  SCENARIO_DEF* table = FullScenariosArray();
  if (!table) return 0;
  for (SCENARIO_DEF* r = table; r->name != nullptr; ++r)
    if (r->handler == handler) return DirectUse(r, point);
  return 0;
}

vk_boolean VK_GRAPHICAL_EDITOR::CheckHitCode(unsigned long hitCode, unsigned long rowCode) const {
  // Example: for kind 4616, hit 0x0105 and row 0x0205 match because only the low byte 05 is
  // compared. For other kinds, hit 0x010000 and row 0x030000 match because they share bit 16.
  if (IsKindOf(4616)) return (hitCode & 0xFF) == (rowCode & 0xFF) ? 1 : 0;
  if (IsKindOf(4631)) return (hitCode & 0xFF00) == (rowCode & 0xFF00) ? 1 : 0;
  return (hitCode & rowCode & 0xFF0000) != 0 ? 1 : 0;
}

vk_boolean VK_GRAPHICAL_EDITOR::PushData(VK_OBJECT* data) {
  if (!data) return 0;
  // Null is refused. The new copy becomes the first element, so PopData and TopOfStack see it
  // before any older copy.
  return dataStack->Prepend(data) ? 1 : 0;
}

VK_OBJECT* VK_GRAPHICAL_EDITOR::PopData() { return dataStack->GetFirst(); }

// Reads the top copy without removing it; null when the stack is empty.
VK_OBJECT* VK_GRAPHICAL_EDITOR::TopOfStack() const {
  VK_SLIST_ITERATOR it(*dataStack);
  return it();
}

unsigned long VK_GRAPHICAL_EDITOR::StackDepth() const { return dataStack->Entries(); }

vk_boolean VK_GRAPHICAL_EDITOR::ShowXOR(VK_PSPACE& s, const VK_POINT* points) {
  // The flag and the drawing change together, so a second show or hide does nothing: drawing in
  // exclusive-or twice would erase what the first drawing put on screen.
  if (xorShown) return 0;
  PaintXOR(s, points, 1);
  xorShown = 1;
  return 1;
}

vk_boolean VK_GRAPHICAL_EDITOR::HideXOR(VK_PSPACE& s, const VK_POINT* points) {
  if (!xorShown) return 0;
  PaintXOR(s, points, 0);
  xorShown = 0;
  return 1;
}
