/*
 * Implements the contour editor on top of the scenario engine. Hit tests and edit marks are handed
 * to the edited contour, measured from firstPoint. While a scenario runs, the feedback is the base
 * engine's instead. VK_XOR_SCOPE turns exclusive-or drawing on for one paint, and turns it off
 * again only if it was the one that turned it on.
 */
#include "VK_EDEDT.h"

#include "VK_PSPACE.h"

namespace {
// IdArray's answer, ending in 0: this class's id first, then the base editor's.
const unsigned long ids[] = {VK_EDGE_EDITOR::Id, VK_GRAPHICAL_EDITOR::Id, 4864, 4096, 0};
}  // namespace

VK_EDGE_OWNER::~VK_EDGE_OWNER() {}

VK_EDGE_EDITOR::VK_EDGE_EDITOR() : edge(nullptr), firstPoint(0, 0) {}

VK_EDGE_EDITOR::VK_EDGE_EDITOR(VK_EDGE& e) : edge(&e), firstPoint(0, 0) {}

VK_EDGE_EDITOR::VK_EDGE_EDITOR(const VK_EDGE_EDITOR& other)
    : VK_GRAPHICAL_EDITOR(other), edge(other.edge), firstPoint(other.firstPoint) {
  space = other.space;
}

const char* VK_EDGE_EDITOR::ClassName() const { return "VK_EDGE_EDITOR::"; }
unsigned long VK_EDGE_EDITOR::ClassId() const { return Id; }
const unsigned long* VK_EDGE_EDITOR::IdArray() const { return ids; }

void VK_EDGE_EDITOR::PaintXOR(VK_PSPACE& s, const VK_POINT* points, vk_boolean show) const {
  if (GetScenario()) {
    VK_GRAPHICAL_EDITOR::PaintXOR(s, points, show);
    return;
  }
  if (!edge) return;
  VK_XOR_SCOPE xorScope(&s);
  edge->MarkEdge(s, firstPoint);
}

vk_boolean VK_EDGE_EDITOR::DecodeHit(const VK_POINT& point, HIT_RESULT& hit) const {
  if (!edge) return 0;
  return edge->HitTest(point, firstPoint, hit);
}

VK_OBJECT* VK_EDGE_EDITOR::GetCurrentData() const { return edge; }

VK_EDGE_OWNER* VK_EDGE_EDITOR::GetEdgeOwner() const { return dynamic_cast<VK_EDGE_OWNER*>(receiver); }

// wasOn keeps the state found on entry, so a nested scope or a caller already drawing in
// exclusive-or keeps it after the scope ends. A null space skips both steps.
VK_XOR_SCOPE::VK_XOR_SCOPE(VK_PSPACE* s) : space(s), wasOn(s && s->IsXORDrawing()) {
  if (space && !wasOn) space->XORDrawingOn();
}

VK_XOR_SCOPE::~VK_XOR_SCOPE() {
  if (space && !wasOn) space->XORDrawingOff();
}
