/*
 * Defines four point correctors that constrain a dragged point: they keep its x, its y, its angle
 * from the origin, or the direction of the contour segment before the hit vertex. It also defines
 * the helpers that attach correctors to scenario rows. Each corrector records a reference from the
 * starting point in InitCorrection and then adjusts each later point in MakeCorrcection, so
 * InitCorrection must run first. The four kinds register with the object factory during static
 * initialisation. A corrector replaced on its row that SmartDestroy does not destroy is kept in a
 * retired list, and it is deleted once VkReleaseRunningCorrector brings its count to zero.
 */
#include "vk_stdcr.h"

#include <vector>

#include "VK_FACT.h"
#include "VK_GEDIT.h"
#include "VK_GEOM.h"
#include "VK_POLYL.h"

namespace {

// Each id array lists the class's own id first, then its base ids, and ends in 0.
const unsigned long correctorIds[] = {VK_CORRECTOR::Id, VK_LISTITEM::Id, 4112, 4096, 0};
const unsigned long xfixIds[] = {VK_XFIX_CORRECTOR::Id, VK_CORRECTOR::Id, VK_LISTITEM::Id, 4112, 4096, 0};
const unsigned long yfixIds[] = {VK_YFIX_CORRECTOR::Id, VK_CORRECTOR::Id, VK_LISTITEM::Id, 4112, 4096, 0};
const unsigned long alphaIds[] = {VK_ALPHA_FIX_CORRECTOR::Id, VK_CORRECTOR::Id, VK_LISTITEM::Id, 4112, 4096, 0};
const unsigned long lalphaIds[] = {VK_LALPHA_FIX_CORRECTOR::Id, VK_CORRECTOR::Id, VK_LISTITEM::Id, 4112, 4096, 0};

template <class C>
VK_OBJECT* create() {
  return new C;
}

// The && chain stops at the first failed registration, so the kinds after it are left
// unregistered.
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_XFIX_CORRECTOR::Id, "VK_XFIX_CORRECTOR::", create<VK_XFIX_CORRECTOR>) &&
    AddCreatorToFactory(VK_YFIX_CORRECTOR::Id, "VK_YFIX_CORRECTOR::", create<VK_YFIX_CORRECTOR>) &&
    AddCreatorToFactory(VK_ALPHA_FIX_CORRECTOR::Id, "VK_ALPHA_FIX_CORRECTOR::", create<VK_ALPHA_FIX_CORRECTOR>) &&
    AddCreatorToFactory(VK_LALPHA_FIX_CORRECTOR::Id, "VK_LALPHA_FIX_CORRECTOR::", create<VK_LALPHA_FIX_CORRECTOR>);

// a·b / c in 64 bits, the quotient truncated toward zero, kept to 32 bits.
int32_t scaled(int64_t a, int32_t b, int32_t c) {
  // Multiplying before dividing keeps precision; for example a=7, b=3, c=2 gives 21/2, truncated
  // to 10.
  return static_cast<int32_t>(a * b / c);
}

// Correctors let go by their row while a running scenario held them.
std::vector<VK_OBJECT*>& retired() {
  // A function-local static, built on first use and shared by both holder functions.
  static std::vector<VK_OBJECT*> list;
  return list;
}

}  // namespace

const char* VK_CORRECTOR::ClassName() const { return "VK_CORRECTOR::"; }
unsigned long VK_CORRECTOR::ClassId() const { return Id; }
const unsigned long* VK_CORRECTOR::IdArray() const { return correctorIds; }

// ---- Keep X

VK_XFIX_CORRECTOR::VK_XFIX_CORRECTOR() : VK_CORRECTOR("Keep X const"), saved(0) {}
VK_XFIX_CORRECTOR::VK_XFIX_CORRECTOR(const VK_XFIX_CORRECTOR& other) : VK_CORRECTOR(other), saved(other.saved) {}
const char* VK_XFIX_CORRECTOR::ClassName() const { return "VK_XFIX_CORRECTOR::"; }
unsigned long VK_XFIX_CORRECTOR::ClassId() const { return Id; }
const unsigned long* VK_XFIX_CORRECTOR::IdArray() const { return xfixIds; }
VK_OBJECT* VK_XFIX_CORRECTOR::NewSpecies() const { return new VK_XFIX_CORRECTOR; }
VK_OBJECT* VK_XFIX_CORRECTOR::Duplicate() const { return new VK_XFIX_CORRECTOR(*this); }
void VK_XFIX_CORRECTOR::InitCorrection(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT& point) {
  // The x at the start of the drag; each later point gets this x back.
  saved = point.x;
}
void VK_XFIX_CORRECTOR::MakeCorrcection(VK_GRAPHICAL_EDITOR&, HIT_RESULT&, VK_POINT& point) { point.x = saved; }

// ---- Keep Y

VK_YFIX_CORRECTOR::VK_YFIX_CORRECTOR() : VK_CORRECTOR("Keep Y const"), saved(0) {}
VK_YFIX_CORRECTOR::VK_YFIX_CORRECTOR(const VK_YFIX_CORRECTOR& other) : VK_CORRECTOR(other), saved(other.saved) {}
const char* VK_YFIX_CORRECTOR::ClassName() const { return "VK_YFIX_CORRECTOR::"; }
unsigned long VK_YFIX_CORRECTOR::ClassId() const { return Id; }
const unsigned long* VK_YFIX_CORRECTOR::IdArray() const { return yfixIds; }
VK_OBJECT* VK_YFIX_CORRECTOR::NewSpecies() const { return new VK_YFIX_CORRECTOR; }
VK_OBJECT* VK_YFIX_CORRECTOR::Duplicate() const { return new VK_YFIX_CORRECTOR(*this); }
void VK_YFIX_CORRECTOR::InitCorrection(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT& point) {
  saved = point.y;
}
void VK_YFIX_CORRECTOR::MakeCorrcection(VK_GRAPHICAL_EDITOR&, HIT_RESULT&, VK_POINT& point) { point.y = saved; }

// ---- Keep the angle from the origin

VK_ALPHA_FIX_CORRECTOR::VK_ALPHA_FIX_CORRECTOR() : VK_CORRECTOR("Keep Abs Angle const"), saved(1.0) {}
VK_ALPHA_FIX_CORRECTOR::VK_ALPHA_FIX_CORRECTOR(const VK_ALPHA_FIX_CORRECTOR& other)
    : VK_CORRECTOR(other), saved(other.saved) {}
const char* VK_ALPHA_FIX_CORRECTOR::ClassName() const { return "VK_ALPHA_FIX_CORRECTOR::"; }
unsigned long VK_ALPHA_FIX_CORRECTOR::ClassId() const { return Id; }
const unsigned long* VK_ALPHA_FIX_CORRECTOR::IdArray() const { return alphaIds; }
VK_OBJECT* VK_ALPHA_FIX_CORRECTOR::NewSpecies() const { return new VK_ALPHA_FIX_CORRECTOR; }
VK_OBJECT* VK_ALPHA_FIX_CORRECTOR::Duplicate() const { return new VK_ALPHA_FIX_CORRECTOR(*this); }
void VK_ALPHA_FIX_CORRECTOR::InitCorrection(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT& point) {
  // The angle of the starting point seen from (0,0), not from the edited object.
  saved = VkAngle(point);
}
void VK_ALPHA_FIX_CORRECTOR::MakeCorrcection(VK_GRAPHICAL_EDITOR&, HIT_RESULT&, VK_POINT& point) {
  // Rotating about the origin by the difference of angles moves the point onto the saved ray while
  // keeping its distance from the origin.
  point = VkRotatePoint(point, VK_POINT(0, 0), saved - VkAngle(point));
}

// ---- Keep the direction of the segment before

VK_LALPHA_FIX_CORRECTOR::VK_LALPHA_FIX_CORRECTOR() : VK_CORRECTOR("Keep Left Angle const") {}
VK_LALPHA_FIX_CORRECTOR::VK_LALPHA_FIX_CORRECTOR(const VK_LALPHA_FIX_CORRECTOR& other)
    : VK_CORRECTOR(other), o(other.o), p(other.p), d(other.d) {}
const char* VK_LALPHA_FIX_CORRECTOR::ClassName() const { return "VK_LALPHA_FIX_CORRECTOR::"; }
unsigned long VK_LALPHA_FIX_CORRECTOR::ClassId() const { return Id; }
const unsigned long* VK_LALPHA_FIX_CORRECTOR::IdArray() const { return lalphaIds; }
VK_OBJECT* VK_LALPHA_FIX_CORRECTOR::NewSpecies() const { return new VK_LALPHA_FIX_CORRECTOR; }
VK_OBJECT* VK_LALPHA_FIX_CORRECTOR::Duplicate() const { return new VK_LALPHA_FIX_CORRECTOR(*this); }

void VK_LALPHA_FIX_CORRECTOR::InitCorrection(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit,
                                             const VK_POINT& point) {
  const VK_OBJECT* data = editor.GetCurrentData();
  // Vertex numbers 0 and 1, missing data or a non-polyline leave o, p and d from any earlier call
  // in place.
  if (hit.first <= 1 || !data || !data->IsKindOf(VK_POLYLINE::Id)) return;
  const VK_POLYLINE& line = *static_cast<const VK_POLYLINE*>(data);
  const uint32_t n = static_cast<uint32_t>(hit.first);
  // A vertex number the contour does not have (a hit of another contour) records nothing.
  if (n >= line.GetCount()) return;
  const VK_POINT* v = line.GetPoints();
  // d is the direction of the segment that ends at vertex n; o is the start point moved back by d,
  // so the line through o along d also passes through the start point.
  d = VK_POINT(v[n].x - v[n - 1].x, v[n].y - v[n - 1].y);
  p = point;
  o = VK_POINT(point.x - d.x, point.y - d.y);
}

// Keeps the point on the line through o along d by solving one coordinate from the other. With
// d=(4,2), o=(0,0) and y=3, the first branch sets x to 3·4/2=6. With d=(2,4), 2 is not greater
// than 4, so the second branch sets y to x·4/2, which gives 6 for x=3. With d=(0,0) neither branch
// runs and the point is unchanged.
void VK_LALPHA_FIX_CORRECTOR::MakeCorrcection(VK_GRAPHICAL_EDITOR&, HIT_RESULT&, VK_POINT& point) {
  // A vertical segment keeps x whichever way it runs.
  if (d.y != 0 && (d.x > d.y || d.x == 0))
    point.x = scaled(int64_t(point.y) - o.y, d.x, d.y) + o.x;
  else if (d.x != 0)
    point.y = scaled(int64_t(point.x) - o.x, d.y, d.x) + o.y;
}

// ---- Holders

void VkSetRowCorrector(SCENARIO_DEF* row, int slot, VK_CORRECTOR* corrector) {
  // A null row or a slot outside 0..2 is ignored, and the corrector passed in is not held.
  if (!row || slot < 0 || slot > 2) return;
  VK_CORRECTOR*& c = row->correctors[slot];
  if (c) {
    VkRelease(c);
    // An old corrector that SmartDestroy does not destroy goes to the retired list so that
    // VkReleaseRunningCorrector can delete it later.
    if (!SmartDestroy(c)) retired().push_back(c);
  }
  c = corrector;
  VkHold(c);
}

// Drops one hold. A corrector that reaches zero holds is deleted only if it is in the retired
// list; any other corrector is left alone here.
void VkReleaseRunningCorrector(VK_CORRECTOR* corrector) {
  if (!corrector) return;
  VkRelease(corrector);
  if (corrector->refCount != 0) return;
  std::vector<VK_OBJECT*>& r = retired();
  for (size_t i = 0; i < r.size(); ++i)
    if (r[i] == corrector) {
      r.erase(r.begin() + long(i));
      delete corrector;
      return;
    }
}

