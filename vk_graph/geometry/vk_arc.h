// The circular-arc contour: from the start point (first) through a middle point to an end point,
// on the circle through the three. Built point by point by the arc editor, so it counts the points
// it already has: 0 none, 1 the middle point only, 2 complete.
#pragma once

#include "VK_EDGE.h"

class VK_GRAPH_API VK_ARC : public VK_EDGE {
 public:
  static constexpr unsigned long Id = 4620;

  // Both points at (0, 0), axes (1, 0) and (0, 1), count 0.
  VK_ARC();
  VK_ARC(const VK_ARC& other);
  VK_ARC& operator=(const VK_ARC& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  // The edge part, the middle point, the end point. A stored arc is complete: reading sets the
  // count to 2 and leaves the axes as they are.
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;

  // Not supported by arcs: 0, nothing changes.
  unsigned long FillDataArray(unsigned char* buffer, unsigned long size) const override;
  vk_boolean CopyFrom(unsigned char* buffer, unsigned long size) override;
  vk_boolean SetData(VK_POINT* points, unsigned long count) override;
  // Fewer than two points.
  vk_boolean IsEmpty() const override;
  // The end point.
  operator VK_POINT&() override;
  vk_boolean SetLastPoint(const VK_POINT& p) override;
  // From another arc only: both points, both axes and the count (not the edge part).
  vk_boolean FastCopy(const VK_EDGE& other) override;
  // The cover corners, both points, and the axis vectors without the shift.
  vk_boolean ApplyTransformation(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) override;
  vk_boolean Transpose(const VK_POINT& shift) override;
  vk_boolean Rote(const VK_POINT& centre, double angle) override;
  // Codes 14 (middle point), 16 (end point), 15 (centre), 17 (on the arc line).
  vk_boolean HitTest(const VK_POINT& p, const VK_POINT& first, HIT_RESULT& hit) const override;
  // 0, 1 or 2 crossings of the leftward ray from p with the arc.
  long CrossCheckSumm(const VK_POINT& p, const VK_POINT& first) const override;
  // The bounding box of first, middle and end.
  VK_RECTANGLE Cover(const VK_POINT& first) const override;
  // (middle, middle) grown to include end; false when the arc is not complete.
  vk_boolean RecalcInsideCover() override;
  // From the current position: nothing (count 0), a line to the middle point (count 1), or the
  // arc through the middle point to the end point.
  vk_boolean Draw(VK_PSPACE& ps) const override;
  // Cover frame, then in edit colour 7 the construction line or arc with markers at its points
  // and at the centre.
  vk_boolean MarkEdge(VK_PSPACE& ps, const VK_POINT& first) const override;
  // A new arc editor on this arc.
  VK_EDGE_EDITOR* Editor() const override;

  // The centre of the circle through first, middle and end, in integers (divisions truncate
  // toward zero); false when the points are collinear or the centre lies beyond the coordinate
  // range.
  vk_boolean Center(const VK_POINT& first, VK_POINT& c) const;
  // The centre and the radius (distance from first to the centre).
  vk_boolean FindCircleParametres(const VK_POINT& first, VK_POINT& c, double& r) const;
  // Whether the direction from the centre to q lies within the arc's angular span.
  vk_boolean IsInternalAngle(const VK_POINT& q, const VK_POINT& first) const;

  const VK_POINT& GetMiddlePoint() const { return middle; }
  void SetMiddlePoint(const VK_POINT& p) { middle = p; }
  // Points given so far: 0, 1 or 2.
  unsigned char GetCount() const { return count; }
  void SetCount(unsigned char n) { count = n > 2 ? 2 : n; }
  const VK_POINT& GetAxisU() const { return axisU; }
  const VK_POINT& GetAxisV() const { return axisV; }
  void SetAxes(const VK_POINT& u, const VK_POINT& v) {
    axisU = u;
    axisV = v;
  }

 protected:
  VK_POINT end;
  VK_POINT middle;
  VK_POINT axisU;
  VK_POINT axisV;
  unsigned char count;
};
