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

// ---------------------------------------------------------------------------------------------
// Collections: the protocol every container of the framework follows.
//
// A container holds element pointers, never copies. Every insertion raises the element's
// refCount and every removal lowers it; destruction and ClearAndDestroy hand each element to
// SmartDestroy, so an element that another container still holds survives.
//
// What a concrete container (vector, lists, hash table) must provide:
//  - storage of its own and the abstract operations At, Last, First, Entries, IsEmpty and
//    Iterator (a new iterator of its own class, owned by the caller);
//  - Insert, Prepend and Append that link the element and then call the VK_COLLECTION version
//    (which raises refCount); Remove and RemoveReference that unlink and then call the
//    VK_COLLECTION version (which lowers it). GetFirst, Clear and ClearAndDestroy work through
//    First and Remove and need no override, but may be replaced by faster ones;
//  - a destructor that calls ClearAndDestroy() (the base destructor cannot: the container's
//    own storage is gone by then);
//  - ClassName, ClassId, IdArray, NewSpecies (an empty container of the same class, which
//    Select fills) and Duplicate; a copy constructor that starts from VK_COLLECTION's (empty,
//    refCount 0) and fills the copy;
//  - an iterator class derived from VK_COLLECTION_ITERATOR holding the container's address and
//    a position. The generic algorithms use only Current, Increment and operator():
//    Current() is the element under the cursor (a fresh iterator stands on the first element),
//    Increment() moves on, operator() yields the next element and moves past it, null at the
//    end. Iteration ends at the first null, so a container must skip empty places itself.
// Persistence (count, then each element's full stored form), printing, searching, counting,
// selection, sorting and copying into another container are implemented here once.
// ---------------------------------------------------------------------------------------------

class VK_COLLECTION_ITERATOR;

typedef vk_boolean (*VK_TEST_FUNCTION)(const VK_OBJECT* element, const void* data);
typedef VK_OBJECT* (*VK_SELECT_FUNCTION)(VK_OBJECT* element, void* data);
typedef void (*VK_APPLY_FUNCTION)(VK_OBJECT* element, void* data);
typedef sorted_status (*VK_COMPARE_FUNCTION)(const VK_OBJECT* a, const VK_OBJECT* b);

class VK_OBJ_API VK_COLLECTION : public VK_OBJECT {
 public:
  VK_COLLECTION() {}
  // An empty container held by nobody; the derived copy constructors fill it.
  VK_COLLECTION(const VK_COLLECTION&) : VK_OBJECT() {}
  VK_COLLECTION& operator=(const VK_COLLECTION&) = delete;
  ~VK_COLLECTION() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;
  std::ostream& PrintTo(std::ostream& os) const override;

  // The collection protocol, in this order.
  virtual VK_OBJECT* Insert(VK_OBJECT* obj);
  virtual VK_OBJECT* Prepend(VK_OBJECT* obj);
  virtual VK_OBJECT* Append(VK_OBJECT* obj);
  virtual VK_OBJECT* Remove(const VK_OBJECT* obj);
  virtual VK_OBJECT* RemoveReference(const VK_OBJECT* obj);
  virtual VK_OBJECT* GetFirst();
  virtual void Clear();
  virtual void ClearAndDestroy();
  virtual VK_OBJECT* At(unsigned int i) = 0;
  virtual VK_OBJECT* Find(const VK_OBJECT* obj) const;
  virtual VK_OBJECT* FindReference(const VK_OBJECT* obj) const;
  virtual VK_OBJECT* FindBy(VK_TEST_FUNCTION pred, const void* data) const;
  virtual VK_COLLECTION* Select(VK_SELECT_FUNCTION fn, void* data) const;
  virtual unsigned int OccurrencesOf(const VK_OBJECT* obj) const;
  virtual unsigned int OccurrencesOfReference(const VK_OBJECT* obj) const;
  virtual unsigned int OccurrencesOfBy(VK_TEST_FUNCTION pred, const void* data) const;
  virtual VK_OBJECT* Last() = 0;
  virtual VK_OBJECT* First() = 0;
  virtual unsigned int Entries() const = 0;
  virtual vk_boolean IsEmpty() const = 0;
  virtual void Apply(VK_APPLY_FUNCTION fn, void* data);
  virtual vk_boolean SortedBy(VK_COMPARE_FUNCTION cmp);
  virtual vk_boolean Sort();
  virtual void AddContainsTo(VK_COLLECTION* other) const;
  virtual vk_boolean Contains(const VK_OBJECT* obj) const;
  virtual VK_COLLECTION_ITERATOR* Iterator() const = 0;
};

class VK_OBJ_API VK_COLLECTION_ITERATOR : public VK_OBJECT {
 public:
  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;

  virtual vk_boolean Increment() = 0;
  virtual vk_boolean Decrement() = 0;
  virtual VK_OBJECT* operator()() = 0;
  virtual void Reset() = 0;
  virtual VK_OBJECT* ToLast() = 0;
  virtual VK_OBJECT* ToFirst() = 0;
  virtual vk_boolean AtLast() const = 0;
  virtual vk_boolean AtFirst() const = 0;
  virtual VK_OBJECT* Current() const = 0;
  virtual VK_OBJECT* FindFirst(const VK_OBJECT* obj) = 0;
  virtual VK_OBJECT* FindNext(const VK_OBJECT* obj) = 0;
  virtual VK_OBJECT* Remove() = 0;
  // The common rule: the first match when the cursor is on the first element, the next one
  // otherwise; removed and returned, or null.
  virtual VK_OBJECT* RemoveNext(const VK_OBJECT* obj);
  virtual VK_OBJECT* InsertAfter(VK_OBJECT* obj) = 0;
  virtual VK_OBJECT* InsertBefore(VK_OBJECT* obj) = 0;
};
