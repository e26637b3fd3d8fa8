// Visualizers: live values of a running scenario (positions, lengths, angles) shown in the
// editor window's visual view. The engine asks each for its labels when the scenario starts and
// for its values after every event the scenario's handler receives.
#pragma once

#include "VK_EDGE.h"
#include "VK_LITEM.h"
#include "vk_graph_export.h"

class VK_COLLECTION;
class VK_GRAPHICAL_EDITOR;
class VK_PSPACE;

// The string is the visualizer's name as the setup page lists it.
class VK_GRAPH_API VK_VISUALIZATOR : public VK_LISTITEM {
 public:
  static constexpr unsigned long Id = 4628;

  VK_VISUALIZATOR() : space(nullptr) {}
  explicit VK_VISUALIZATOR(const char* name) : VK_LISTITEM(name), space(nullptr) {}
  VK_VISUALIZATOR(const VK_VISUALIZATOR& other) : VK_LISTITEM(other), space(other.space) {}

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;

  void SetSpace(VK_PSPACE& s) { space = &s; }
  VK_PSPACE* GetSpace() const { return space; }

  virtual void InitShow(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) = 0;
  virtual void UpdateInformation(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) = 0;
  // Append one new string per label or value; the collection owns them.
  virtual void AddLabel(VK_COLLECTION& labels) = 0;
  virtual void AddValue(VK_COLLECTION& values) = 0;

 protected:
  VK_PSPACE* space;
};
