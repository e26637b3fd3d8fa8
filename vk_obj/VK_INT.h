// Boxed integer: one signed 32-bit number as an object, so that numbers can be kept in
// collections, compared, hashed and stored like everything else.
#pragma once

#include <cstdint>

#include "VK_OBJ.h"

class VK_OBJ_API VK_INT : public VK_OBJECT {
 public:
  VK_INT() : value(0) {}
  VK_INT(int v) : value(v) {}
  VK_INT(const VK_INT& other) : VK_OBJECT(other), value(other.value) {}
  VK_INT& operator=(const VK_INT& other) {
    value = other.value;
    return *this;
  }

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;
  unsigned Hash() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;
  std::ostream& PrintTo(std::ostream& os) const override;

  int Value() const { return value; }
  void SetValue(int v) { value = v; }

 protected:
  int32_t value;
};
