// The arc editor: one scenario, which draws a new arc through three points with two clicks
// (the middle point first, then the end point). The arc's point count is the stage of the
// creation, so the stage lives in the arc and survives the editor.
#pragma once

#include "VK_EDEDT.h"

class VK_ARC;

class VK_GRAPH_API VK_ARC_EDITOR : public VK_EDGE_EDITOR {
 public:
  static constexpr unsigned long Id = 4621;
  static constexpr unsigned long FreezSlots = 25;

  VK_ARC_EDITOR();
  explicit VK_ARC_EDITOR(VK_ARC& arc);
  VK_ARC_EDITOR(const VK_ARC_EDITOR& other);
  ~VK_ARC_EDITOR() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  SCENARIO_DEF* GetCreationScenario(unsigned long code, const VK_POINT& point) override;
  EDIT_SCENARIO* GetScenario() const override;
  void SetScenario(EDIT_SCENARIO* record) override;
  SCENARIO_DEF* FullScenariosArray() const override;
  SCENARIO_DEF** GetFreezArray() const override;
  unsigned long GetFreezArrayLength() const override;

  virtual unsigned long CreateArc(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);

 private:
  // The arc's edit marks with its chain mark (toggle).
  void toggle() const;
};
