// An outline font of the window layer: a family name and a weight. Fonts are shared by
// counted reference (the VK_OBJECT holder count, SmartDestroy) between the text elements that
// draw in them, and store themselves.
//
// Stored form, after the object header (class id 5123, marker): the weight class (2 bytes,
// 1..9; 5 normal, 7 bold), then the family name in 32 bytes, zero-padded, with at least one
// zero. 42 bytes in all.
#pragma once

#include "VK_OBJ.h"
#include "pmgpi.h"
#include "vk_win_export.h"

enum : unsigned short {
  VK_FONT_NORMAL = 5,
  VK_FONT_BOLD = 7
};

class VK_WIN_API VK_FONT : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 5123;
  static constexpr unsigned FamilySize = FACESIZE;  // bytes of the stored name, its zero included

  // The platform's default outline font (empty family), normal weight.
  VK_FONT();
  // A family name (longer names are cut to 31 bytes) and a weight class (1..9; anything else
  // is taken as normal).
  explicit VK_FONT(const char* family, unsigned short weight = VK_FONT_NORMAL);
  // Same attributes; held by nobody.
  VK_FONT(const VK_FONT& other);
  VK_FONT& operator=(const VK_FONT& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  // Same family (letter case ignored) and weight.
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;
  unsigned Hash() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  // A damaged form (weight out of range, name without its zero) leaves the font unchanged.
  vk_boolean ReadFrom(VK_STORAGE* s) override;
  std::ostream& PrintTo(std::ostream& os) const override;

  const char* GetFamily() const { return family; }
  unsigned short GetWeight() const { return weight; }
  vk_boolean IsBold() const { return weight >= 6 ? 1 : 0; }
  void SetFamily(const char* name);
  void SetWeight(unsigned short weightClass);
  // The platform's attributes of a logical font of this family and weight.
  FATTRS GetAttributes() const;

 private:
  char family[FamilySize];
  unsigned short weight;
};
