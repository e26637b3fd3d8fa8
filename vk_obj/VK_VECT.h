// Vector: the indexed container. A growable array of element pointers with stable slots: an
// element keeps its index for its whole life in the vector; removal leaves an empty slot
// (null) that iteration skips.
#pragma once

#include "VK_OBJ.h"

class VK_VECTOR_ITERATOR;

class VK_OBJ_API VK_VECTOR : public VK_COLLECTION {
 public:
  // 0 gives the default capacity of 100 slots.
  explicit VK_VECTOR(unsigned int capacity = 0);
  // Same capacity, entries and append position; the elements are shared (refCount raised).
  VK_VECTOR(const VK_VECTOR& other);
  VK_VECTOR& operator=(const VK_VECTOR&) = delete;
  ~VK_VECTOR() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  VK_OBJECT* Insert(VK_OBJECT* obj) override;
  VK_OBJECT* Prepend(VK_OBJECT* obj) override;
  VK_OBJECT* Append(VK_OBJECT* obj) override;
  VK_OBJECT* Remove(const VK_OBJECT* obj) override;
  VK_OBJECT* RemoveReference(const VK_OBJECT* obj) override;
  VK_OBJECT* GetFirst() override;
  void Clear() override;
  void ClearAndDestroy() override;
  // Grows the vector when i lies beyond it; the content of slot i (null when empty).
  VK_OBJECT* At(unsigned int i) override;
  VK_OBJECT* Last() override;
  VK_OBJECT* First() override;
  unsigned int Entries() const override;
  vk_boolean IsEmpty() const override;
  VK_COLLECTION_ITERATOR* Iterator() const override;

  // Stores obj in slot i (growing the vector to reach it). An element already there is let go
  // (its refCount lowered; neither deleted nor returned). Answers obj, or null when the vector
  // cannot grow that far.
  virtual VK_OBJECT* Insert(unsigned int i, VK_OBJECT* obj);
  // Empties slot i and answers its element; null when i lies beyond the vector or the slot is
  // empty.
  virtual VK_OBJECT* Remove(unsigned int i);
  // Grows by n slots (a third of the capacity when n is 0, at least one); existing slots keep
  // their contents and indexes. Memory permitting: a vector that cannot grow stays as it is.
  virtual void Resize(unsigned int n);

  // So that Remove(0) names the slot, not a null element.
  VK_OBJECT* Remove(int i) { return Remove(static_cast<unsigned int>(i)); }

  unsigned int Capacity() const { return capacity; }
  // The append position: the slot the next Append fills.
  unsigned int Top() const { return top; }

 protected:
  unsigned int capacity;
  unsigned int entries;
  unsigned int top;
  VK_OBJECT** items;

 private:
  void release(bool destroy);

  friend class VK_VECTOR_ITERATOR;
};

// A cursor index and an at-end flag. The cursor rests on non-empty slots below the append
// position; the empty ones are stepped over.
class VK_OBJ_API VK_VECTOR_ITERATOR : public VK_COLLECTION_ITERATOR {
 public:
  explicit VK_VECTOR_ITERATOR(const VK_VECTOR* v);
  explicit VK_VECTOR_ITERATOR(const VK_VECTOR& v) : VK_VECTOR_ITERATOR(&v) {}
  VK_VECTOR_ITERATOR(const VK_VECTOR_ITERATOR&) = default;
  VK_VECTOR_ITERATOR& operator=(const VK_VECTOR_ITERATOR&) = delete;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  vk_boolean Increment() override;
  vk_boolean Decrement() override;
  VK_OBJECT* operator()() override;
  void Reset() override;
  VK_OBJECT* ToLast() override;
  VK_OBJECT* ToFirst() override;
  vk_boolean AtLast() const override;
  vk_boolean AtFirst() const override;
  VK_OBJECT* Current() const override;
  VK_OBJECT* FindFirst(const VK_OBJECT* obj) override;
  VK_OBJECT* FindNext(const VK_OBJECT* obj) override;
  VK_OBJECT* Remove() override;
  VK_OBJECT* InsertAfter(VK_OBJECT* obj) override;
  VK_OBJECT* InsertBefore(VK_OBJECT* obj) override;

  // Moves on to the next non-empty slot below the append position; at the append position
  // the iterator is at the end (false).
  vk_boolean FindNextNotEmpty();
  // Moves back to the previous non-empty slot; false (at slot 0) when there is none.
  vk_boolean FindPrevNotEmpty();

  unsigned int Index() const { return index; }
  vk_boolean AtEnd() const { return atEnd; }

 private:
  // The slot under the cursor, null when it lies outside what was ever appended.
  VK_OBJECT* slot(unsigned int i) const { return i < vector->top ? vector->items[i] : nullptr; }
  VK_OBJECT* searchFrom(unsigned int from, const VK_OBJECT* obj);

  VK_VECTOR* vector;
  unsigned int index;
  unsigned char atEnd;
};
