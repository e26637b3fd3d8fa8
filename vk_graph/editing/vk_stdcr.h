// Correctors: what a held Alt, Ctrl or Shift key does to the pointer while a scenario runs.
// InitCorrection records a reference when the key goes down; MakeCorrcection rewrites the
// point (paper units) in place while it is held and once more when it is released.
//
// The standard correctors (each registered with the factory under its class id):
//   VK_XFIX_CORRECTOR        4640 "Keep X const"           the pointer moves on a vertical line
//   VK_YFIX_CORRECTOR        4641 "Keep Y const"           ... on a horizontal line
//   VK_ALPHA_FIX_CORRECTOR   4642 "Keep Abs Angle const"   ... on the ray from the paper origin
//   VK_LALPHA_FIX_CORRECTOR  4649 "Keep Left Angle const"  ... on the line through the pointer
//                                                          parallel to the polyline segment
//                                                          that ends at the hit vertex
#pragma once

#include <cstdint>

#include "VK_EDGE.h"
#include "VK_LITEM.h"
#include "vk_graph_export.h"

class VK_GRAPHICAL_EDITOR;
struct SCENARIO_DEF;

// The string is the corrector's name, the text of the setup page's lists.
class VK_GRAPH_API VK_CORRECTOR : public VK_LISTITEM {
 public:
  static constexpr unsigned long Id = 4638;

  VK_CORRECTOR() {}
  explicit VK_CORRECTOR(const char* name) : VK_LISTITEM(name) {}
  VK_CORRECTOR(const VK_CORRECTOR& other) : VK_LISTITEM(other) {}

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;

  virtual void InitCorrection(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) = 0;
  virtual void MakeCorrcection(VK_GRAPHICAL_EDITOR& editor, HIT_RESULT& hit, VK_POINT& point) = 0;
};

class VK_GRAPH_API VK_XFIX_CORRECTOR : public VK_CORRECTOR {
 public:
  static constexpr unsigned long Id = 4640;

  VK_XFIX_CORRECTOR();
  VK_XFIX_CORRECTOR(const VK_XFIX_CORRECTOR& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  void InitCorrection(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void MakeCorrcection(VK_GRAPHICAL_EDITOR& editor, HIT_RESULT& hit, VK_POINT& point) override;

  int32_t GetSaved() const { return saved; }

 private:
  int32_t saved;
};

class VK_GRAPH_API VK_YFIX_CORRECTOR : public VK_CORRECTOR {
 public:
  static constexpr unsigned long Id = 4641;

  VK_YFIX_CORRECTOR();
  VK_YFIX_CORRECTOR(const VK_YFIX_CORRECTOR& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  void InitCorrection(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void MakeCorrcection(VK_GRAPHICAL_EDITOR& editor, HIT_RESULT& hit, VK_POINT& point) override;

  int32_t GetSaved() const { return saved; }

 private:
  int32_t saved;
};

// Keeps the polar angle (radians, from the paper origin) the pointer had when the key went
// down; the point keeps its distance from the origin.
class VK_GRAPH_API VK_ALPHA_FIX_CORRECTOR : public VK_CORRECTOR {
 public:
  static constexpr unsigned long Id = 4642;

  VK_ALPHA_FIX_CORRECTOR();
  VK_ALPHA_FIX_CORRECTOR(const VK_ALPHA_FIX_CORRECTOR& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  void InitCorrection(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void MakeCorrcection(VK_GRAPHICAL_EDITOR& editor, HIT_RESULT& hit, VK_POINT& point) override;

  double GetSaved() const { return saved; }

 private:
  double saved;
};

// Keeps the direction D of the polyline segment that ends at the hit vertex n (n ≥ 2): the
// pointer stays on the line through its position at the key press (P) and O = P − D. The
// point is projected along one axis in integer arithmetic (division toward zero): along x
// when D.y ≠ 0 and D.x > D.y or D.x = 0, otherwise along y when D.x ≠ 0. A zero-length
// segment gives no direction and leaves the point alone. With the hit at vertex 0 or 1, or on
// a contour that is not a polyline, nothing is recorded and the last line stays in force
// (none at first: D = (0, 0)).
class VK_GRAPH_API VK_LALPHA_FIX_CORRECTOR : public VK_CORRECTOR {
 public:
  static constexpr unsigned long Id = 4649;

  VK_LALPHA_FIX_CORRECTOR();
  VK_LALPHA_FIX_CORRECTOR(const VK_LALPHA_FIX_CORRECTOR& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  void InitCorrection(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void MakeCorrcection(VK_GRAPHICAL_EDITOR& editor, HIT_RESULT& hit, VK_POINT& point) override;

  // The recorded line: its origin O, the start point P and the direction D.
  void SetLine(const VK_POINT& origin, const VK_POINT& start, const VK_POINT& direction) {
    o = origin;
    p = start;
    d = direction;
  }
  const VK_POINT& GetOrigin() const { return o; }
  const VK_POINT& GetStart() const { return p; }
  const VK_POINT& GetDirection() const { return d; }

 private:
  VK_POINT o, p, d;
};

// The correctors of a scenario row (slot 0 Alt, 1 Ctrl, 2 Shift): the row counts itself a
// holder of each, and so does a running scenario that copied them. Setting a slot lets go of
// the corrector there: it goes at once, or, while a running scenario still holds it, when that
// scenario lets go of it (VkReleaseRunningCorrector).
VK_GRAPH_API void VkSetRowCorrector(SCENARIO_DEF* row, int slot, VK_CORRECTOR* corrector);
VK_GRAPH_API void VkReleaseRunningCorrector(VK_CORRECTOR* corrector);
