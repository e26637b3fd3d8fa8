/*
 * Defines five visualizers that turn the pointer and the edited polyline into text for an editing
 * readout: absolute x and y, polar radius and angle about the paper origin, the length and angle
 * of the side before a hit vertex, and the horizontal and vertical shear angles. Each class is
 * registered with the object factory during static initialization. The editor calls InitShow once
 * for a hit, then UpdateInformation on each pointer move to refill the stored strings. AddLabel
 * and AddValue append in the same order, so label i pairs with value i. Only the side visualizer
 * keeps state from InitShow.
 */
#include "VK_PLVIS.h"

#include <cmath>

#include "VK_OBJ.h"
#include "VK_EDEDT.h"
#include "VK_FACT.h"
#include "VK_GEDIT.h"
#include "VK_GELMN.h"
#include "VK_GEOM.h"
#include "VK_PLEDT.h"
#include "VK_POLYL.h"
#include "vk_redt.h"

namespace {

const double kPi = 3.14159265358979323846;

// Builds each class's zero-terminated id list for IdArray: the class's own id first, then
// VK_VISUALIZATOR's, VK_LISTITEM's and two further ids.
#define VK_VIS_IDS(name, id) const unsigned long name[] = {id, VK_VISUALIZATOR::Id, VK_LISTITEM::Id, 4112, 4096, 0}
VK_VIS_IDS(absIds, VK_ABSDIST_VISUAL::Id);
VK_VIS_IDS(cornerIds, VK_CORNER_VISUAL::Id);
VK_VIS_IDS(lalphaIds, VK_LALPHA_VISUAL::Id);
VK_VIS_IDS(hshiftIds, VK_HSHIFT_ANGLE_VIS::Id);
VK_VIS_IDS(vshiftIds, VK_VSHIFT_ANGLE_VIS::Id);
#undef VK_VIS_IDS

template <class C>
VK_OBJECT* create() {
  return new C;
}

// The && chain stops at the first registration that returns false, so the classes after it are
// then not registered.
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_ABSDIST_VISUAL::Id, "VK_ABSDIST_VISUAL::", create<VK_ABSDIST_VISUAL>) &&
    AddCreatorToFactory(VK_CORNER_VISUAL::Id, "VK_CORNER_VISUAL::", create<VK_CORNER_VISUAL>) &&
    AddCreatorToFactory(VK_LALPHA_VISUAL::Id, "VK_LALPHA_VISUAL::", create<VK_LALPHA_VISUAL>) &&
    AddCreatorToFactory(VK_HSHIFT_ANGLE_VIS::Id, "VK_HSHIFT_ANGLE_VIS::", create<VK_HSHIFT_ANGLE_VIS>) &&
    AddCreatorToFactory(VK_VSHIFT_ANGLE_VIS::Id, "VK_VSHIFT_ANGLE_VIS::", create<VK_VSHIFT_ANGLE_VIS>);

VK_STRING number(long v) { return VK_STRING(std::to_string(v).c_str()); }

// The length of the vector, truncated toward zero (squares summed in 64 bits, so that long
// sides do not wrap).
long lengthOf(int64_t dx, int64_t dy) { return static_cast<long>(std::sqrt(double(dx * dx + dy * dy))); }

// Null when the editor has no current data or that data is not a polyline.
const VK_POLYLINE* polylineOf(const VK_GRAPHICAL_EDITOR& editor) {
  const VK_OBJECT* data = editor.GetCurrentData();
  return data && data->IsKindOf(VK_POLYLINE::Id) ? static_cast<const VK_POLYLINE*>(data) : nullptr;
}

// What the running scenario shows of the polyline: a polyline editor drags its working copy
// and writes it into the contour only when the scenario ends, so the live vertices are the
// copy's while it runs.
const VK_POLYLINE* livePolylineOf(const VK_GRAPHICAL_EDITOR& editor) {
  const VK_POLYLINE* line = polylineOf(editor);
  if (line && editor.GetScenario() && editor.IsKindOf(VK_POLYLINE_EDITOR::Id)) {
    const VK_POLYLINE* temp = static_cast<const VK_POLYLINE_EDITOR&>(editor).GetTempData();
    // The visualizer's vertex index was taken from the polyline's points, so the copy is used only
    // while it has the same count. A preview that adds or removes a vertex falls back to the
    // stored polyline.
    if (temp && temp->GetCount() == line->GetCount()) return temp;
  }
  return line;
}

// The element that holds the edited contour: the contour editor's owner's.
const VK_GELEMENT* elementOf(const VK_GRAPHICAL_EDITOR& editor) {
  // Tries the edge owner first, then the owner editor's current data, which counts only if it is
  // an element.
  if (!editor.IsKindOf(VK_EDGE_EDITOR::Id)) return nullptr;
  const VK_EDGE_EDITOR& e = static_cast<const VK_EDGE_EDITOR&>(editor);
  if (VK_EDGE_OWNER* owner = e.GetEdgeOwner()) return owner->GetElement();
  VK_FROZEN_CALL* parent = e.GetOwnerEditor();
  if (!parent || !parent->IsKindOf(VK_GRAPHICAL_EDITOR::Id)) return nullptr;
  const VK_OBJECT* data = static_cast<VK_GRAPHICAL_EDITOR*>(parent)->GetCurrentData();
  return data && data->IsKindOf(VK_GELEMENT::Id) ? static_cast<const VK_GELEMENT*>(data) : nullptr;
}

// The angle as the shift visualizers show it: above a right angle it counts backwards.
VK_STRING shiftText(double a) {
  // Example: 100° (about 1.745 rad) is above π/2, so it becomes 100° − 360° = −260° before
  // formatting.
  if (a > kPi / 2) a -= 2 * kPi;
  return VK_STRING(VkAngleText(a).c_str());
}

}  // namespace

// Multiplying by 648000/π converts radians to arc seconds, truncated toward zero. Integer division
// then gives whole minutes and degrees. Example: 1 rad gives 206264 s, m = 3437, d = 57, mm = 17.
// Only degrees keep the sign, because the minutes are shown as a magnitude.
std::string VkAngleText(double radians) {
  const long s = static_cast<long>(radians * 648000.0 / kPi);
  const long m = s / 60, d = m / 60;
  long mm = m - 60 * d;
  if (mm < 0) mm = -mm;
  return std::to_string(d) + "\xF8 " + std::to_string(mm) + "`";
}

// The first two points share the ordinate c.y + o.y. One lies at the abscissa p.x + o.x and the
// other above or below c, so only the pointer's x changes the angle.
double VkHorizontalShiftAngle(const VK_POINT& c, const VK_POINT& o, const VK_POINT& p) {
  return VkThreePointAngle(VK_POINT(p.x + o.x, c.y + o.y), VK_POINT(c.x, c.y + o.y), c);
}

// The first two points share the abscissa c.x + o.x, so only the pointer's y changes the angle.
double VkVerticalShiftAngle(const VK_POINT& c, const VK_POINT& o, const VK_POINT& p) {
  return VkThreePointAngle(VK_POINT(c.x + o.x, c.y), VK_POINT(c.x + o.x, p.y + o.y), c);
}

// ---- Position

VK_ABSDIST_VISUAL::VK_ABSDIST_VISUAL() : VK_VISUALIZATOR("Abs Position (x,y)") {}
VK_ABSDIST_VISUAL::VK_ABSDIST_VISUAL(const VK_ABSDIST_VISUAL& other) : VK_VISUALIZATOR(other), x(other.x), y(other.y) {}
const char* VK_ABSDIST_VISUAL::ClassName() const { return "VK_ABSDIST_VISUAL::"; }
unsigned long VK_ABSDIST_VISUAL::ClassId() const { return Id; }
const unsigned long* VK_ABSDIST_VISUAL::IdArray() const { return absIds; }
VK_OBJECT* VK_ABSDIST_VISUAL::NewSpecies() const { return new VK_ABSDIST_VISUAL; }
VK_OBJECT* VK_ABSDIST_VISUAL::Duplicate() const { return new VK_ABSDIST_VISUAL(*this); }
// The position needs nothing from the hit, so nothing is captured here.
void VK_ABSDIST_VISUAL::InitShow(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT&) {}
// Shows the pointer point's own coordinates as whole decimal numbers.
void VK_ABSDIST_VISUAL::UpdateInformation(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT& point) {
  x = number(point.x);
  y = number(point.y);
}
void VK_ABSDIST_VISUAL::AddLabel(VK_COLLECTION& labels) {
  labels.Append(new VK_STRING("edit x"));
  labels.Append(new VK_STRING("edit y"));
}
void VK_ABSDIST_VISUAL::AddValue(VK_COLLECTION& values) {
  values.Append(new VK_STRING(x));
  values.Append(new VK_STRING(y));
}

// ---- Polar position

VK_CORNER_VISUAL::VK_CORNER_VISUAL() : VK_VISUALIZATOR("Abs Position (radius,angle)") {}
VK_CORNER_VISUAL::VK_CORNER_VISUAL(const VK_CORNER_VISUAL& other)
    : VK_VISUALIZATOR(other), radius(other.radius), angle(other.angle) {}
const char* VK_CORNER_VISUAL::ClassName() const { return "VK_CORNER_VISUAL::"; }
unsigned long VK_CORNER_VISUAL::ClassId() const { return Id; }
const unsigned long* VK_CORNER_VISUAL::IdArray() const { return cornerIds; }
VK_OBJECT* VK_CORNER_VISUAL::NewSpecies() const { return new VK_CORNER_VISUAL; }
VK_OBJECT* VK_CORNER_VISUAL::Duplicate() const { return new VK_CORNER_VISUAL(*this); }
void VK_CORNER_VISUAL::InitShow(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT&) {}
// Measured about the paper origin. When r is zero the angle is undefined, so both fields show
// dashes.
void VK_CORNER_VISUAL::UpdateInformation(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT& point) {
  const double x = point.x, y = point.y;
  const double r = std::sqrt(x * x + y * y);
  if (r == 0.0) {
    radius = VK_STRING("-----");
    angle = VK_STRING("-----");
    return;
  }
  // The radius is truncated toward zero.
  radius = number(static_cast<long>(r));
  // acos yields 0..π, and points below the axis are reflected into π..2π. Example: (0, −5) gives r
  // = 5, acos(0) = π/2, then 3π/2, shown as 270°.
  double a = std::acos(x / r);
  if (y / r < 0) a = 2 * kPi - a;
  angle = VK_STRING(VkAngleText(a).c_str());
}
void VK_CORNER_VISUAL::AddLabel(VK_COLLECTION& labels) {
  labels.Append(new VK_STRING("abs radius"));
  labels.Append(new VK_STRING("abs angle"));
}
void VK_CORNER_VISUAL::AddValue(VK_COLLECTION& values) {
  values.Append(new VK_STRING(radius));
  values.Append(new VK_STRING(angle));
}

// ---- The side before

VK_LALPHA_VISUAL::VK_LALPHA_VISUAL()
    : VK_VISUALIZATOR("Previos line (radius,angle)"), reference(0, 0), vertex(0), valid(0) {}
VK_LALPHA_VISUAL::VK_LALPHA_VISUAL(const VK_LALPHA_VISUAL& other)
    : VK_VISUALIZATOR(other), side(other.side), angle(other.angle), reference(other.reference),
      vertex(other.vertex), valid(other.valid) {}
const char* VK_LALPHA_VISUAL::ClassName() const { return "VK_LALPHA_VISUAL::"; }
unsigned long VK_LALPHA_VISUAL::ClassId() const { return Id; }
const unsigned long* VK_LALPHA_VISUAL::IdArray() const { return lalphaIds; }
VK_OBJECT* VK_LALPHA_VISUAL::NewSpecies() const { return new VK_LALPHA_VISUAL; }
VK_OBJECT* VK_LALPHA_VISUAL::Duplicate() const { return new VK_LALPHA_VISUAL(*this); }

// Clears valid first, so any case that does not set it leaves the readout showing placeholders
// until the next hit.
void VK_LALPHA_VISUAL::InitShow(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT&) {
  valid = 0;
  const VK_POLYLINE* line = polylineOf(editor);
  const int32_t n = hit.first;
  if (n >= 2 && line) {
    // Rejects n at or past the count, so that UpdateInformation can read point n.
    if (uint32_t(n) >= line->GetCount()) return;
    // Example: n = 3 gives vertex 2 with reference point 1, so the readout covers the side from
    // point 2 to point 3 and its angle against point 1.
    vertex = uint32_t(n) - 1;
    reference = line->GetPoints()[n - 2];
    valid = 1;
  } else if (n == 1) {
    vertex = 0;
    const VK_GELEMENT* element = elementOf(editor);
    const VK_OBJECT* data = editor.GetCurrentData();
    if (element && data && data->IsKindOf(VK_EDGE::Id) &&
        element->FirstPoint(*static_cast<const VK_EDGE*>(data), reference))
      valid = 1;
  }
}

// Reads the live copy while a scenario runs, so the side follows the drag before it is written
// back.
void VK_LALPHA_VISUAL::UpdateInformation(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT&, const VK_POINT&) {
  const VK_POLYLINE* line = livePolylineOf(editor);
  // Placeholders appear when InitShow found no reference, the editor holds no polyline, or the
  // live polyline no longer reaches vertex + 1.
  if (!valid || !line || vertex + 1 >= line->GetCount()) {
    angle = VK_STRING("????");
    side = VK_STRING("----");
    return;
  }
  const VK_POINT q = line->GetPoints()[vertex + 1], r = line->GetPoints()[vertex];
  angle = VK_STRING(VkAngleText(VkThreePointAngle(reference, q, r)).c_str());
  // The differences are widened to 64 bits before lengthOf squares them.
  side = number(lengthOf(int64_t(q.x) - r.x, int64_t(q.y) - r.y));
}
void VK_LALPHA_VISUAL::AddLabel(VK_COLLECTION& labels) {
  labels.Append(new VK_STRING("previos side"));
  labels.Append(new VK_STRING("previos angle"));
}
void VK_LALPHA_VISUAL::AddValue(VK_COLLECTION& values) {
  values.Append(new VK_STRING(side));
  values.Append(new VK_STRING(angle));
}

// ---- Shear angles

namespace {
// The centre of the root editor's object and the running scenario's start point; false when
// the editor is no root editor or runs nothing.
bool shiftFrame(const VK_GRAPHICAL_EDITOR& editor, VK_POINT& c, VK_POINT& s) {
  if (!editor.IsKindOf(VK_ROOT_EDITOR::Id)) return false;
  const EDIT_SCENARIO* rec = editor.GetScenario();
  if (!rec) return false;
  c = static_cast<const VK_ROOT_EDITOR&>(editor).GetCurrentSenter();
  s = rec->startPoint;
  return true;
}
}  // namespace

VK_HSHIFT_ANGLE_VIS::VK_HSHIFT_ANGLE_VIS() : VK_VISUALIZATOR("Horizontal shift angle") {}
VK_HSHIFT_ANGLE_VIS::VK_HSHIFT_ANGLE_VIS(const VK_HSHIFT_ANGLE_VIS& other) : VK_VISUALIZATOR(other), angle(other.angle) {}
const char* VK_HSHIFT_ANGLE_VIS::ClassName() const { return "VK_HSHIFT_ANGLE_VIS::"; }
unsigned long VK_HSHIFT_ANGLE_VIS::ClassId() const { return Id; }
const unsigned long* VK_HSHIFT_ANGLE_VIS::IdArray() const { return hshiftIds; }
VK_OBJECT* VK_HSHIFT_ANGLE_VIS::NewSpecies() const { return new VK_HSHIFT_ANGLE_VIS; }
VK_OBJECT* VK_HSHIFT_ANGLE_VIS::Duplicate() const { return new VK_HSHIFT_ANGLE_VIS(*this); }
void VK_HSHIFT_ANGLE_VIS::InitShow(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT&) {}
void VK_HSHIFT_ANGLE_VIS::UpdateInformation(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT&, const VK_POINT& p) {
  VK_POINT c, s;
  // Without a root editor running a scenario, the angle shows dashes. Otherwise it is measured
  // from the object's centre and the scenario's start point to the pointer.
  angle = shiftFrame(editor, c, s) ? shiftText(VkHorizontalShiftAngle(c, s, p)) : VK_STRING("----");
}
void VK_HSHIFT_ANGLE_VIS::AddLabel(VK_COLLECTION& labels) { labels.Append(new VK_STRING("HShift angle")); }
void VK_HSHIFT_ANGLE_VIS::AddValue(VK_COLLECTION& values) { values.Append(new VK_STRING(angle)); }

VK_VSHIFT_ANGLE_VIS::VK_VSHIFT_ANGLE_VIS() : VK_VISUALIZATOR("vertical shift angle") {}
VK_VSHIFT_ANGLE_VIS::VK_VSHIFT_ANGLE_VIS(const VK_VSHIFT_ANGLE_VIS& other) : VK_VISUALIZATOR(other), angle(other.angle) {}
const char* VK_VSHIFT_ANGLE_VIS::ClassName() const { return "VK_VSHIFT_ANGLE_VIS::"; }
unsigned long VK_VSHIFT_ANGLE_VIS::ClassId() const { return Id; }
const unsigned long* VK_VSHIFT_ANGLE_VIS::IdArray() const { return vshiftIds; }
VK_OBJECT* VK_VSHIFT_ANGLE_VIS::NewSpecies() const { return new VK_VSHIFT_ANGLE_VIS; }
VK_OBJECT* VK_VSHIFT_ANGLE_VIS::Duplicate() const { return new VK_VSHIFT_ANGLE_VIS(*this); }
void VK_VSHIFT_ANGLE_VIS::InitShow(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT&) {}
void VK_VSHIFT_ANGLE_VIS::UpdateInformation(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT&, const VK_POINT& p) {
  VK_POINT c, s;
  // Same frame as the horizontal readout, but the vertical angle depends on the pointer's y.
  angle = shiftFrame(editor, c, s) ? shiftText(VkVerticalShiftAngle(c, s, p)) : VK_STRING("----");
}
void VK_VSHIFT_ANGLE_VIS::AddLabel(VK_COLLECTION& labels) { labels.Append(new VK_STRING("VShift angle")); }
void VK_VSHIFT_ANGLE_VIS::AddValue(VK_COLLECTION& values) { values.Append(new VK_STRING(angle)); }
