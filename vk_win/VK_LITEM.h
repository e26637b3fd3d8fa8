// An entry of the window layer's list boxes: a string (the text shown) that derived classes
// extend with what the entry stands for (correctors, visualizers, font metrics). Stored as a
// VK_STRING under its own class id.
#pragma once

#include "VK_STR.h"
#include "vk_win_export.h"

class VK_WIN_API VK_LISTITEM : public VK_STRING {
 public:
  static constexpr unsigned long Id = 4645;

  VK_LISTITEM() {}
  VK_LISTITEM(const char* text) : VK_STRING(text) {}
  VK_LISTITEM(const VK_STRING& text) : VK_STRING(text) {}
  VK_LISTITEM(const VK_LISTITEM& other) : VK_STRING(other) {}
  VK_LISTITEM& operator=(const VK_LISTITEM& other) {
    VK_STRING::operator=(other);
    return *this;
  }

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
};
