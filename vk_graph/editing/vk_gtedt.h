// The element editor of a text element. A text has no contours to edit: it is placed, sized
// and transformed by the object editor like any element, so its editor keeps everything of the
// element editor (hits, marks, table, freeze array, the shared running scenario) and turns the
// two contour scenarios off.
#pragma once

#include "vk_geedt.h"

class VK_GTEXT;

class VK_GRAPH_API VK_GTEXT_EDITOR : public VK_GELEMENT_EDITOR {
 public:
  static constexpr unsigned long Id = 9014;

  VK_GTEXT_EDITOR() {}
  explicit VK_GTEXT_EDITOR(VK_GTEXT& text);
  VK_GTEXT_EDITOR(const VK_GTEXT_EDITOR& other) : VK_GELEMENT_EDITOR(other) {}

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // Answer 0 to every code: "Edit edges" never starts on a text.
  unsigned long EditContains(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit) override;
  unsigned long BuildElement(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit) override;
};
