// Where a window lies in its parent: an origin (x, y) and a size (cx, cy) in pixels, the
// origin counted from the parent's lower-left corner. The window layer asks a window's
// position for its rectangle whenever the window is created or its parent changes size;
// derived positions (a window that fills its parent, say) answer from the parent's rectangle.
//
// Stored form, after the object header (class id 5141, marker): x, y, cx, cy, signed 4 bytes
// each.
#pragma once

#include "VK_GEOM.h"
#include "vk_win_export.h"

class VK_WIN_API VK_VCOORD : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 5141;

  VK_VCOORD() : x(0), y(0), cx(0), cy(0) {}
  VK_VCOORD(int32_t x, int32_t y, int32_t cx, int32_t cy) : x(x), y(y), cx(cx), cy(cy) {}
  // The rectangle, both corners inside: origin (x1, y1), size (width, height).
  explicit VK_VCOORD(const VK_RECTANGLE& r) : x(r.x1), y(r.y1), cx(r.Width()), cy(r.Height()) {}
  VK_VCOORD(const VK_VCOORD& other) : VK_OBJECT(other), x(other.x), y(other.y), cx(other.cx), cy(other.cy) {}

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;
  std::ostream& PrintTo(std::ostream& os) const override;

  // The window's origin and size inside a parent of rectangle `parent` (pixels, corners
  // inside). Here: the stored ones.
  virtual void Calculate(const VK_RECTANGLE& parent, VK_POINT& origin, VK_POINT& size) const;
  // The window was moved or sized to `child` inside `parent`: remember it. Here: origin and
  // size become those of `child`.
  virtual void Adjust(const VK_RECTANGLE& child, const VK_RECTANGLE& parent);
  // The window's rectangle inside the parent (corners inside), from Calculate.
  VK_RECTANGLE Rectangle(const VK_RECTANGLE& parent) const;

  int32_t x;
  int32_t y;
  int32_t cx;
  int32_t cy;
};
