#include "vk_arc.h"

#include <cmath>

#include "VK_FACT.h"
#include "VK_PSPACE.h"
#include "VK_STOR.h"
#include "vk_arced.h"
#include "vk_epal.h"

namespace {

const unsigned long arcIds[] = {4096, VK_EDGE::Id, VK_ARC::Id, 0};

VK_OBJECT* createArc() { return new VK_ARC(); }

[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_ARC::Id, "VK_ARC::", createArc);

int32_t clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : (int32_t)v); }

}  // namespace

VK_ARC::VK_ARC() : end(0, 0), middle(0, 0), axisU(1, 0), axisV(0, 1), count(0) {}

VK_ARC::VK_ARC(const VK_ARC& other)
    : VK_EDGE(other), end(other.end), middle(other.middle), axisU(other.axisU), axisV(other.axisV),
      count(other.count) {}

VK_ARC& VK_ARC::operator=(const VK_ARC& other) {
  VK_EDGE::operator=(other);
  end = other.end;
  middle = other.middle;
  axisU = other.axisU;
  axisV = other.axisV;
  count = other.count;
  return *this;
}

const char* VK_ARC::ClassName() const { return "VK_ARC::"; }
unsigned long VK_ARC::ClassId() const { return Id; }
const unsigned long* VK_ARC::IdArray() const { return arcIds; }
VK_OBJECT* VK_ARC::NewSpecies() const { return new VK_ARC(); }
VK_OBJECT* VK_ARC::Duplicate() const { return new VK_ARC(*this); }
VK_EDGE_EDITOR* VK_ARC::Editor() const { return new VK_ARC_EDITOR(const_cast<VK_ARC&>(*this)); }

unsigned long VK_ARC::FillDataArray(unsigned char*, unsigned long) const { return 0; }
vk_boolean VK_ARC::CopyFrom(unsigned char*, unsigned long) { return 0; }
vk_boolean VK_ARC::SetData(VK_POINT*, unsigned long) { return 0; }

vk_boolean VK_ARC::IsEmpty() const { return count < 2 ? 1 : 0; }
VK_ARC::operator VK_POINT&() { return end; }

vk_boolean VK_ARC::SetLastPoint(const VK_POINT& p) {
  end = p;
  return 1;
}

vk_boolean VK_ARC::FastCopy(const VK_EDGE& other) {
  if (!other.IsKindOf(Id)) return 0;
  const VK_ARC& a = static_cast<const VK_ARC&>(other);
  end = a.end;
  middle = a.middle;
  axisU = a.axisU;
  axisV = a.axisV;
  count = a.count;
  return 1;
}

vk_boolean VK_ARC::ApplyTransformation(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) {
  if (!VK_EDGE::ApplyTransformation(ps, m)) return 0;
  POINTL pts[2] = {middle, end};
  if (!m.Map(pts, 2)) return 0;
  middle = pts[0];
  end = pts[1];
  // Axes are vectors: the shift does not apply to them.
  VK_TRANSFORM_MATRIX linear(m);
  linear.lM31 = linear.lM32 = 0;
  POINTL u = axisU, v = axisV;
  vk_boolean ok = linear.Map(&u, 1);
  ok = linear.Map(&v, 1) && ok;
  if (ok) {
    axisU = u;
    axisV = v;
  }
  return ok;
}

vk_boolean VK_ARC::Transpose(const VK_POINT& shift) {
  end += shift;
  middle += shift;
  return 1;
}

vk_boolean VK_ARC::Rote(const VK_POINT& centre, double angle) {
  end = VkRotatePoint(end, centre, angle);
  middle = VkRotatePoint(middle, centre, angle);
  return 1;
}

vk_boolean VK_ARC::RecalcInsideCover() {
  if (count < 2) return 0;
  insideCover = VK_RECTANGLE(middle);
  insideCover.Include(end);
  return 1;
}

VK_RECTANGLE VK_ARC::Cover(const VK_POINT& first) const {
  VK_RECTANGLE r(first);
  // An arc with no points yet (one just inserted into an outline) has only its start: its unset
  // points lie at the paper's origin and would stretch the element's cover there.
  if (count == 0) return r;
  r.Include(middle);
  return r.Include(end);
}

vk_boolean VK_ARC::Center(const VK_POINT& first, VK_POINT& c) const {
  // Squares of 32-bit coordinates need 64 bits and their products with differences 97, so the
  // sums are formed in 128 bits; for paper coordinates this is the same as 64-bit arithmetic.
  typedef __int128 W;
  const W fx = first.x, fy = first.y, mx = middle.x, my = middle.y, ex = end.x, ey = end.y;
  const W dx1 = mx - fx, dy1 = my - fy, dx2 = mx - ex, dy2 = my - ey;
  const W d = 2 * (dy2 * dx1 - dx2 * dy1);
  if (d == 0) return 0;
  const W mm = mx * mx + my * my;
  const W s1 = mm - (fx * fx + fy * fy), s2 = mm - (ex * ex + ey * ey);
  const W cx = (dy2 * s1 - dy1 * s2) / d, cy = (dx1 * s2 - dx2 * s1) / d;
  // Nearly collinear points put the centre beyond any coordinate: no usable circle.
  if (cx < INT32_MIN || cx > INT32_MAX || cy < INT32_MIN || cy > INT32_MAX) return 0;
  c = VK_POINT(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
  return 1;
}

vk_boolean VK_ARC::FindCircleParametres(const VK_POINT& first, VK_POINT& c, double& r) const {
  if (!Center(first, c)) return 0;
  r = VkDistance(first, c);
  return 1;
}

vk_boolean VK_ARC::IsInternalAngle(const VK_POINT& q, const VK_POINT& first) const {
  if (count < 2) return 0;
  VK_POINT c;
  if (!Center(first, c)) return 0;
  const double aF = VkAngle(first - c), aM = VkAngle(middle - c), aE = VkAngle(end - c), aQ = VkAngle(q - c);
  const double a = aF > aE ? aF : aE, b = aF > aE ? aE : aF;
  if (b < aM && aM < a) return (b <= aQ && aQ <= a) ? 1 : 0;
  return (aQ >= a || aQ <= b) ? 1 : 0;
}

vk_boolean VK_ARC::HitTest(const VK_POINT& p, const VK_POINT& first, HIT_RESULT& hit) const {
  vk_boolean answer = 0;
  if (!hit.IsFlagPresent(hit_vertices_and_lines)) answer = VK_EDGE::HitTest(p, first, hit);
  const VK_POINT& t = vertex_hit_cover;
  uint32_t code = 0;
  VK_POINT c;
  double r = 0;
  if (VkPointsNear(p, middle, t)) {
    code = VK_HIT_ARC_MIDDLE;
  } else if (VkPointsNear(p, end, t)) {
    code = VK_HIT_ARC_END;
  } else if (FindCircleParametres(first, c, r)) {
    if (VkPointsNear(p, c, t)) {
      code = VK_HIT_ARC_CENTRE;
    } else if (std::fabs((double)VkTruncate(VkDistance(p, c) - r)) < (double)line_hit_delta &&
               VkSideOfLine(p, first, end) * VkSideOfLine(middle, first, end) >= 0) {
      // On the circle, and on the middle point's side of the chord first–end: that is the arc
      // itself, not the rest of the circle.
      code = VK_HIT_ARC_LINE;
    }
  }
  if (!code) return answer;
  hit.code = code;
  hit.level = VK_HIT_LEVEL_EDGE;
  hit.edge = this;
  hit.valid = 1;
  return 1;
}

long VK_ARC::CrossCheckSumm(const VK_POINT& p, const VK_POINT& first) const {
  // No early answer from Cover(first): an arc can bulge beyond the box of its three points, and
  // a point between that box and the arc would be taken for one outside. A point left of the
  // whole circle is answered by the distance test below.
  VK_POINT c;
  double r = 0;
  if (!FindCircleParametres(first, c, r)) return 0;
  const double d = VkDistance(p, c);
  if (p.x < c.x && d > r) return 0;
  const double dy = (double)p.y - c.y;
  const double h2 = r * r - dy * dy;
  if (h2 < 0) return 0;  // the ray's line misses the circle
  const int64_t h = VkTruncate(std::sqrt(h2));
  const VK_POINT left(clamp32((int64_t)c.x - h), p.y), right(clamp32((int64_t)c.x + h), p.y);
  if (d >= r && c.x < p.x) {
    // Outside on the right: both crossings lie left of p.
    return (long)IsInternalAngle(left, first) + (long)IsInternalAngle(right, first);
  }
  return IsInternalAngle(left, first) ? 1 : 0;
}

vk_boolean VK_ARC::Draw(VK_PSPACE& ps) const {
  switch (count) {
    case 0:
      return 0;
    case 1:
      return ps.Line(middle);
    default: {
      // For the initial axes this is (0, 0, 1, 1); the three-point arc is the arc of the circle
      // through its points whatever the parameters.
      // The arc parameters are given back; the current position moves on to the end, as the
      // next contour starts there (this also runs inside paths, where states are not kept).
      const ARCPARAMS params{axisV.x, axisU.y, axisU.x, axisV.y};
      ARCPARAMS before;
      const BOOL known = GpiQueryArcParams(ps.GetHandle(), &before);
      GpiSetArcParams(ps.GetHandle(), &params);
      const vk_boolean ok = ps.PointArc(middle, end);
      if (known) GpiSetArcParams(ps.GetHandle(), &before);
      return ok;
    }
  }
}

vk_boolean VK_ARC::MarkEdge(VK_PSPACE& ps, const VK_POINT& first) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  VK_EDGE::MarkEdge(ps, first);
  ps.SetStyle(GetEditPalette(7));
  switch (count) {
    case 0:
      return 0;
    case 1:
      ps.Move(first);
      ps.Line(middle);
      return ps.Marker(middle);
    default: {
      ps.Move(first);
      ps.PointArc(middle, end);
      ps.Marker(middle);
      ps.Marker(end);
      VK_POINT c(0, 0);
      Center(first, c);
      return ps.Marker(c);
    }
  }
}

unsigned long VK_ARC::BinaryStoreSize() const { return VK_EDGE::BinaryStoreSize() + 16; }

vk_boolean VK_ARC::StoreTo(VK_STORAGE* s) const {
  if (!VK_EDGE::StoreTo(s)) return 0;
  const VK_POINT pts[2] = {middle, end};
  return storePoints(s, pts, 2);
}

vk_boolean VK_ARC::ReadFrom(VK_STORAGE* s) {
  if (!VK_EDGE::ReadFrom(s)) return 0;
  VK_POINT pts[2];
  if (!readPoints(s, pts, 2)) return 0;
  middle = pts[0];
  end = pts[1];
  count = 2;
  return 1;
}
