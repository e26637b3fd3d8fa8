// The smooth-curve contour: a polyline whose points are the control points of a fillet curve
// from the start point to the last control point, tangent to the control polygon. Everything
// geometric (hit tests, crossings, cover, transformations, storage) works on the control polygon;
// only drawing differs.
#pragma once

#include "VK_POLYL.h"

class VK_GRAPH_API VK_POLYFILLET : public VK_POLYLINE {
 public:
  static constexpr unsigned long Id = 4622;

  VK_POLYFILLET() {}
  explicit VK_POLYFILLET(const VK_POINT& p) : VK_POLYLINE(p) {}
  VK_POLYFILLET(const VK_POINT* points, unsigned long n) : VK_POLYLINE(points, n) {}
  VK_POLYFILLET(const VK_POLYFILLET& other) : VK_POLYLINE(other) {}
  VK_POLYFILLET& operator=(const VK_POLYFILLET& other) = default;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // The fillet curve through all control points from the current position (a straight line
  // with a single control point); false without a point array.
  vk_boolean Draw(VK_PSPACE& ps) const override;
  // The polyline's marks (cover, control polygon, vertices), then the curve in edit colour 5.
  vk_boolean MarkEdge(VK_PSPACE& ps, const VK_POINT& first) const override;
  vk_boolean RedrawFirstPoint(VK_PSPACE& ps, const VK_POINT& first) const override;
  vk_boolean DrawAndMarkDifferent(VK_PSPACE& ps, const VK_POINT& first, const VK_EDGE& previous) const override;
  vk_boolean DrawSection(VK_PSPACE& ps, const VK_POINT& first, uint32_t a, uint32_t b) const override;
  // The polyline's rubber band, then the curve through the control points and p.
  vk_boolean DrawIncreasedSection(VK_PSPACE& ps, const VK_POINT& first, const VK_POINT& p) const override;
  // Null until the polyline editor exists.
  VK_EDGE_EDITOR* Editor() const override;

 private:
  // Pen := edit colour 5; the curve from first through all control points.
  vk_boolean curve(VK_PSPACE& ps, const VK_POINT& first) const;
};
