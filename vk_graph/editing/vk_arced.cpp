/*
 * Registers the arc editor with the factory and implements its one scenario, which builds an arc
 * through clicks. All arc editors share one running-scenario record, which is tagged with the
 * editor that set it. CreateArc uses the arc's point count as the creation stage. A start with
 * count 0 puts the middle and last points on the pointer and sets count 1. While the count is 1,
 * moves drag the middle point, and the first left click fixes the last point and sets count 2.
 * After that, moves drag the last point, and the next left click fixes it, derives the circle's
 * axes and ends the scenario.
 */
#include "vk_arced.h"

#include "VK_FACT.h"
#include "VK_PSPACE.h"
#include "vk_arc.h"

namespace {

// Zero-terminated, own id first, then the ids of the edge editor and graphical editor bases.
const unsigned long ids[] = {VK_ARC_EDITOR::Id, VK_EDGE_EDITOR::Id, VK_GRAPHICAL_EDITOR::Id, 4864, 4096, 0};

VK_OBJECT* createEditor() { return new VK_ARC_EDITOR; }
// Runs during static initialisation; the returned flag is kept only so the call is made.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_ARC_EDITOR::Id, "VK_ARC_EDITOR::", createEditor);

// One scenario record for every arc editor, because GetScenario and SetScenario are class-wide
// here.
EDIT_SCENARIO* running = nullptr;
// The editor whose scenario the record is.
const VK_ARC_EDITOR* runningEditor = nullptr;
SCENARIO_DEF** freezSlots = nullptr;

const char* const kMiddleHint = "To add arc middle point click left mouse button";
const char* const kEndHint = "To add arc end point click left mouse button";

}  // namespace

VK_ARC_EDITOR::VK_ARC_EDITOR() {}
VK_ARC_EDITOR::VK_ARC_EDITOR(VK_ARC& arc) : VK_EDGE_EDITOR(arc) {}
VK_ARC_EDITOR::VK_ARC_EDITOR(const VK_ARC_EDITOR& other) : VK_EDGE_EDITOR(other) {}

// The running record is class-wide: it must not outlive the editor.
VK_ARC_EDITOR::~VK_ARC_EDITOR() {
  // Only the editor that set the shared record removes it, so destroying another arc editor leaves
  // a running scenario alone.
  if (GetScenario() && runningEditor == this) RemoveScenario();
}

const char* VK_ARC_EDITOR::ClassName() const { return "VK_ARC_EDITOR::"; }
unsigned long VK_ARC_EDITOR::ClassId() const { return Id; }
const unsigned long* VK_ARC_EDITOR::IdArray() const { return ids; }
VK_OBJECT* VK_ARC_EDITOR::NewSpecies() const { return new VK_ARC_EDITOR; }
VK_OBJECT* VK_ARC_EDITOR::Duplicate() const { return new VK_ARC_EDITOR(*this); }

SCENARIO_DEF* VK_ARC_EDITOR::FullScenariosArray() const {
  // The creation definition plus an all-default entry after it, filled on the first call and
  // returned unchanged after that.
  static SCENARIO_DEF table[2];
  static bool built = false;
  if (!built) {
    SCENARIO_DEF& d = table[0];
    d = SCENARIO_DEF();
    d.id = 1;
    d.mask = VK_HIT_LEVEL_EDGE;
    d.hitCode = 2;
    d.name = kMiddleHint;
    d.handler = VkScenarioHandler(&VK_ARC_EDITOR::CreateArc);
    d.pointer = 108;
    d.hint = kMiddleHint;
    table[1] = SCENARIO_DEF();
    built = true;
  }
  return table;
}

// The event code and point are ignored; every creation request gets the same single definition.
SCENARIO_DEF* VK_ARC_EDITOR::GetCreationScenario(unsigned long, const VK_POINT&) { return FullScenariosArray(); }
EDIT_SCENARIO* VK_ARC_EDITOR::GetScenario() const { return running; }
void VK_ARC_EDITOR::SetScenario(EDIT_SCENARIO* record) {
  running = record;
  // Clearing the record also clears the owner, so a later destructor does not remove someone
  // else's scenario.
  runningEditor = record ? this : nullptr;
}
SCENARIO_DEF** VK_ARC_EDITOR::GetFreezArray() const { return freezArray(freezSlots, FreezSlots); }
unsigned long VK_ARC_EDITOR::GetFreezArrayLength() const { return FreezSlots; }

void VK_ARC_EDITOR::toggle() const {
  // Drawing is exclusive-or, so two calls with the same arc state leave the screen as it was; each
  // edit sits between a pair of calls.
  if (!space || !edge) return;
  VK_XOR_SCOPE xorScope(space);
  edge->MarkEdge(*space, firstPoint);
  edge->MarkChain(*space);
}

unsigned long VK_ARC_EDITOR::CreateArc(unsigned long code, const VK_POINT& p, const HIT_RESULT&) {
  EDIT_SCENARIO* rec = GetScenario();
  // Without a record or with an edge that is not an arc, the event is refused with 0.
  if (!rec || !edge || !edge->IsKindOf(VK_ARC::Id)) return 0;
  VK_ARC& arc = *static_cast<VK_ARC*>(edge);
  // The marks are the scenario's feedback: toggled here only while they are on screen; a
  // show that comes later draws them whole.
  const bool shown = feedbackShown();
  switch (code) {
    case VK_SC_START:
      rec->pointer = 103;
      // A fresh arc: both points collapse onto the start point, so the first move only stretches
      // the middle point away from it.
      if (arc.GetCount() == 0) {
        if (shown) toggle();
        arc.SetMiddlePoint(p);
        arc.SetLastPoint(p);
        rec->hint = kMiddleHint;
        arc.SetCount(1);
        if (shown) toggle();
      } else {
        // A restarted scenario on a partly built arc keeps its stage and only restores the
        // matching hint.
        rec->hint = arc.GetCount() == 1 ? kMiddleHint : kEndHint;
      }
      return VK_SR_ACCEPTED;
    case VK_SC_MOVE:
      if (shown) toggle();
      // Count 1 is the middle-point stage and any later count the end-point stage; the other point
      // stays fixed.
      if (arc.GetCount() == 1)
        arc.SetMiddlePoint(p);
      else
        arc.SetLastPoint(p);
      if (shown) toggle();
      return VK_SR_HANDLED;
    case VK_SC_LEFT:
      if (shown) toggle();
      if (arc.GetCount() == 1) {
        arc.SetLastPoint(p);
        arc.SetCount(2);
        arc.RecalcInsideCover();
        rec->hint = kEndHint;
        if (shown) toggle();
        return VK_SR_HANDLED;
      } else {
        arc.SetLastPoint(p);
        arc.RecalcInsideCover();
        // The final marks are erased and not drawn again, because the scenario ends with this
        // event.
        if (shown) {
          VK_XOR_SCOPE xorScope(space);
          arc.MarkEdge(*space, firstPoint);
        }
        VK_POINT centre;
        double radius = 0;
        arc.FindCircleParametres(firstPoint, centre, radius);
        // The radius found from the three points becomes both axis lengths, as an integer, of a
        // circular arc.
        const int32_t r = VkTruncate(radius);
        arc.SetAxes(VK_POINT(r, 0), VK_POINT(0, r));
        return VK_SR_DONE;
      }
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      // Erase and draw always toggle, unlike the other events, which toggle only while the
      // feedback is shown.
      toggle();
      return VK_SR_HANDLED;
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return VK_SR_NOT_HANDLED;
  }
}
