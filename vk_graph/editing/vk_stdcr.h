// Correctors: what a held Alt, Ctrl or Shift key does to the pointer while a scenario runs.
// InitCorrection records a reference when the key goes down; MakeCorrcection rewrites the
// point (paper units) in place while it is held and once more when it is released.
#pragma once

#include "VK_EDGE.h"
#include "VK_LITEM.h"
#include "vk_graph_export.h"

class VK_GRAPHICAL_EDITOR;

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
