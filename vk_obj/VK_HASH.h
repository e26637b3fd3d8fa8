// Hash table: the set container. Open addressing with double hashing; an element equal to one
// already held is not inserted a second time.
#pragma once

#include "VK_OBJ.h"

class VK_HASH_TABLE_ITERATOR;

class VK_OBJ_API VK_HASH_TABLE : public VK_COLLECTION {
 public:
  // Slot states.
  static constexpr unsigned char SLOT_EMPTY = 0, SLOT_DELETED = 1, SLOT_OCCUPIED = 2;

  // n is made odd and free of the factors 3, 5 and 7 (30 gives 31 slots).
  explicit VK_HASH_TABLE(unsigned int n = 30);
  // Same size and slots; the elements are shared (each one's refCount raised).
  VK_HASH_TABLE(const VK_HASH_TABLE& other);
  VK_HASH_TABLE& operator=(const VK_HASH_TABLE&) = delete;
  ~VK_HASH_TABLE() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;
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
  VK_OBJECT* At(unsigned int i) override;
  VK_OBJECT* Find(const VK_OBJECT* obj) const override;
  VK_OBJECT* FindReference(const VK_OBJECT* obj) const override;
  VK_OBJECT* Last() override;
  VK_OBJECT* First() override;
  unsigned int Entries() const override;
  vk_boolean IsEmpty() const override;
  vk_boolean SortedBy(VK_COMPARE_FUNCTION cmp) override;
  vk_boolean Sort() override;
  VK_COLLECTION_ITERATOR* Iterator() const override;

  // The first element on the probe path of h whose Hash() is h, or null.
  virtual VK_OBJECT* FindByHash(unsigned int h) const;

  // Probing. Each answers the slot where the search stopped: a matching slot, an empty slot
  // when nothing matched, or Size() (no slot at all) when the search visited every slot.
  unsigned int FindOccupiedIndex(const VK_OBJECT* obj) const;
  unsigned int FindOccupiedIndexReference(const VK_OBJECT* obj) const;
  unsigned int FindOccupiedIndexByHash(unsigned int h) const;
  unsigned int FindFreeIndex(const VK_OBJECT* obj) const;
  unsigned int FindFreeIndexByHash(unsigned int h) const;
  // Empties slot i (it becomes deleted) and answers its element; null when it holds none.
  // The element's refCount is left to the caller.
  VK_OBJECT* RemoveAtIndex(unsigned int i);
  // Rebuilds the table from count · 3 slots (17 for up to 5 elements); every element held
  // moves over, also one equal to another held element.
  void Resize();
  // The probe step for a search that starts at slot i: 8 − (i mod 8).
  static unsigned int NextHash(unsigned int i) { return 8 - (i % 8); }

  unsigned int Size() const { return size; }
  unsigned int Limit() const { return limit; }
  unsigned char StateAt(unsigned int i) const { return i < size ? states[i] : SLOT_EMPTY; }
  VK_OBJECT* ItemAt(unsigned int i) const { return i < size && states[i] == SLOT_OCCUPIED ? items[i] : nullptr; }

 protected:
  void Init(unsigned int n);

  VK_OBJECT** items;
  unsigned int count;
  unsigned int size;
  unsigned int limit;
  unsigned char* states;

 private:
  template <typename Match>
  unsigned int probe(unsigned int h, bool stopAtDeleted, Match match) const;
  void release(bool destroy);

  friend class VK_HASH_TABLE_ITERATOR;
};

class VK_OBJ_API VK_HASH_TABLE_ITERATOR : public VK_COLLECTION_ITERATOR {
 public:
  explicit VK_HASH_TABLE_ITERATOR(const VK_HASH_TABLE* table);
  VK_HASH_TABLE_ITERATOR(const VK_HASH_TABLE_ITERATOR& other);
  VK_HASH_TABLE_ITERATOR& operator=(const VK_HASH_TABLE_ITERATOR&) = delete;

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
  VK_OBJECT* RemoveNext(const VK_OBJECT* obj) override;
  VK_OBJECT* InsertAfter(VK_OBJECT* obj) override;
  VK_OBJECT* InsertBefore(VK_OBJECT* obj) override;

  // -1 before the first slot, the table's size after the last.
  int Index() const { return index; }

 private:
  VK_HASH_TABLE* table;
  // Current() steps onto the first element of a fresh iterator, so it moves the cursor.
  mutable int index;
};
