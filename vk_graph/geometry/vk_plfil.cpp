/*
 * Implements the fillet contour: it registers the class with the object factory under its id and
 * overrides only drawing, leaving geometry and storage to the polyline. Each of the five marking
 * overrides wraps its work in a state guard. Each runs the polyline's own marking of the control
 * polygon first, then overlays the curve in edit colour 5 from the start point, either through
 * curve() or inline.
 */
#include "vk_plfil.h"

#include <vector>

#include "VK_FACT.h"
#include "VK_PLEDT.h"
#include "VK_PSPACE.h"
#include "vk_epal.h"

namespace {

// The ids this class answers to, from the base types up to its own, closed by 0.
const unsigned long filletIds[] = {4096, VK_EDGE::Id, VK_POLYLINE::Id, VK_POLYFILLET::Id, 0};

VK_OBJECT* createFillet() { return new VK_POLYFILLET(); }

// Runs during static initialisation; the name matches the string ClassName returns.
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_POLYFILLET::Id, "VK_POLYFILLET::", createFillet);

}  // namespace

const char* VK_POLYFILLET::ClassName() const { return "VK_POLYFILLET::"; }
unsigned long VK_POLYFILLET::ClassId() const { return Id; }
const unsigned long* VK_POLYFILLET::IdArray() const { return filletIds; }
VK_OBJECT* VK_POLYFILLET::NewSpecies() const { return new VK_POLYFILLET(); }
VK_OBJECT* VK_POLYFILLET::Duplicate() const { return new VK_POLYFILLET(*this); }
// The polyline editor, whose previews are fillets too.
VK_EDGE_EDITOR* VK_POLYFILLET::Editor() const {
  // The editor works on this fillet, and its temporary data is a fresh empty fillet, so the
  // previews it draws are curves too.
  VK_POLYLINE_EDITOR* e = new VK_POLYLINE_EDITOR(const_cast<VK_POLYFILLET&>(*this));
  e->SetTempData(new VK_POLYFILLET);
  return e;
}

vk_boolean VK_POLYFILLET::Draw(VK_PSPACE& ps) const {
  if (!points) return 0;
  // No points: nothing to draw, which still counts as success.
  if (count == 0) return 1;
  // A single control point cannot bend, so it is drawn as a straight polyline.
  if (count < 2) return ps.PolyLine(points, count);
  return ps.PolyFillet(points, count);
}

vk_boolean VK_POLYFILLET::curve(VK_PSPACE& ps, const VK_POINT& first) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  vk_boolean ok = ps.SetStyle(GetEditPalette(5));
  if (count == 0) return ok;
  // The call comes before "&& ok" so that the move and the curve are still drawn when setting the
  // style failed.
  ok = ps.Move(first) && ok;
  return ps.PolyFillet(points, count) && ok;
}

vk_boolean VK_POLYFILLET::MarkEdge(VK_PSPACE& ps, const VK_POINT& first) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  if (!VK_POLYLINE::MarkEdge(ps, first)) return 0;
  return curve(ps, first);
}

vk_boolean VK_POLYFILLET::RedrawFirstPoint(VK_PSPACE& ps, const VK_POINT& first) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  vk_boolean ok = VK_POLYLINE::RedrawFirstPoint(ps, first);
  return curve(ps, first) && ok;
}

vk_boolean VK_POLYFILLET::DrawAndMarkDifferent(VK_PSPACE& ps, const VK_POINT& first, const VK_EDGE& previous) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  vk_boolean ok = VK_POLYLINE::DrawAndMarkDifferent(ps, first, previous);
  // The curve's result is ignored; only the polyline's marking decides the return value.
  curve(ps, first);
  return ok;
}

vk_boolean VK_POLYFILLET::DrawSection(VK_PSPACE& ps, const VK_POINT& first, uint32_t a, uint32_t b) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  // When the polyline section fails, no curve is drawn over it.
  if (!VK_POLYLINE::DrawSection(ps, first, a, b)) return 0;
  ps.SetStyle(GetEditPalette(5));
  if (count >= 2) {
    ps.Move(first);
    ps.PolyFillet(points, count);
  }
  return 1;
}

vk_boolean VK_POLYFILLET::DrawIncreasedSection(VK_PSPACE& ps, const VK_POINT& first, const VK_POINT& p) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  const vk_boolean band = VK_POLYLINE::DrawIncreasedSection(ps, first, p);
  ps.SetStyle(GetEditPalette(5));
  if (count == 0) return 1;
  // The control points followed by p. The spare slot after the last point holds p when there is
  // one; a fillet made from an array has none, and draws from a copy instead.
  if (count < room) {
    // The spare slot lies beyond count, so the stored contour keeps count points. For example,
    // with count 3 and room 4, p goes to points[3] and the curve runs through 4 points.
    points[count] = p;
    ps.Move(first);
    ps.PolyFillet(points, count + 1);
  } else {
    // There is no spare slot, so the points and p are drawn from a temporary copy.
    std::vector<VK_POINT> all(points, points + count);
    all.push_back(p);
    ps.Move(first);
    ps.PolyFillet(all.data(), all.size());
  }
  return band;
}
