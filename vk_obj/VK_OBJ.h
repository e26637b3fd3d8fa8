// Root of every class: class identity, equality, ordering, hashing, copying,
// persistence and the holder count.
#pragma once

#include <cstdint>
#include <ostream>

#include "vk_export.h"

typedef unsigned char vk_boolean;

enum sorted_status {
  sorted_equal = 0,
  sorted_less = 1,
  sorted_greater = 2,
  sorted_unrelated = 3
};

VK_OBJ_API extern const int BIT_IN_BYTE;   // 8
VK_OBJ_API extern const int BYTE_IN_WORD;  // 2

// The header marker that follows every stored class id.
const unsigned long VK_HEADER_MARKER = 0xAAAA;

class VK_STORAGE;

class VK_OBJ_API VK_OBJECT {
 public:
  VK_OBJECT() : refCount(0) {}
  // A copy is held by nobody.
  VK_OBJECT(const VK_OBJECT&) : refCount(0) {}
  VK_OBJECT& operator=(const VK_OBJECT&) { return *this; }

  virtual ~VK_OBJECT();
  virtual const char* ClassName() const;
  virtual unsigned long ClassId() const;
  virtual vk_boolean IsEqual(const VK_OBJECT* other) const;
  virtual sorted_status CompareTo(const VK_OBJECT* other) const;
  virtual unsigned Hash() const;
  virtual VK_OBJECT* NewSpecies() const;
  virtual VK_OBJECT* Duplicate() const;
  virtual unsigned long BinaryStoreSize() const;
  virtual vk_boolean StoreTo(VK_STORAGE* s) const;
  virtual vk_boolean ReadFrom(VK_STORAGE* s);
  virtual std::ostream& PrintTo(std::ostream& os) const;
  virtual const unsigned long* IdArray() const;

  vk_boolean IsKindOf(unsigned long id) const;
  vk_boolean IsKindOf(const VK_OBJECT& other) const;

  // Number of holders (collections, events, registries) that hold this object.
  int32_t refCount;
};

// Deletes obj when nobody holds it; answers whether it did.
VK_OBJ_API vk_boolean SmartDestroy(VK_OBJECT* obj);

// Holder bookkeeping: raise on taking an object in, lower (never below 0) on letting go.
inline void VkHold(VK_OBJECT* o) {
  if (o) ++o->refCount;
}
inline void VkRelease(VK_OBJECT* o) {
  if (o && o->refCount > 0) --o->refCount;
}
