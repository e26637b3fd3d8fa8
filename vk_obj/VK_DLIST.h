// Doubly linked list: the singly linked list's behaviour on a chain with back links, whose
// iterator can also step backwards. Unlike the singly linked list, a copy shares the elements.
#pragma once

#include "VK_OBJ.h"

struct VK_DLIST_NODE;  // private to the list and its iterator
class VK_DLIST_ITERATOR;

class VK_OBJ_API VK_DLIST : public VK_COLLECTION {
 public:
  VK_DLIST() : count(0), last(nullptr) {}
  // The copy holds the source's very elements (each one's refCount raised).
  VK_DLIST(const VK_DLIST& other);
  VK_DLIST& operator=(const VK_DLIST&) = delete;
  ~VK_DLIST() override;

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
  VK_OBJECT* Last() override;
  VK_OBJECT* First() override;
  unsigned int Entries() const override;
  vk_boolean IsEmpty() const override;
  vk_boolean SortedBy(VK_COMPARE_FUNCTION cmp) override;
  VK_COLLECTION_ITERATOR* Iterator() const override;

 protected:
  unsigned int count;
  VK_DLIST_NODE* last;  // null when empty

  friend class VK_DLIST_ITERATOR;
};

// The anchor model of the singly linked list's iterator (the cursor is the anchor's successor,
// an at-start flag tells the start from the end), and Decrement steps back.
class VK_OBJ_API VK_DLIST_ITERATOR : public VK_COLLECTION_ITERATOR {
 public:
  explicit VK_DLIST_ITERATOR(const VK_DLIST* l);
  explicit VK_DLIST_ITERATOR(const VK_DLIST& l) : VK_DLIST_ITERATOR(&l) {}
  VK_DLIST_ITERATOR(const VK_DLIST_ITERATOR&) = default;
  VK_DLIST_ITERATOR& operator=(const VK_DLIST_ITERATOR&) = delete;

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

  // Past the last element: the anchor is the last node and the at-start flag is clear.
  vk_boolean AtEnd() const;

 private:
  void adopt();
  VK_OBJECT* insertIntoEmpty(VK_OBJECT* obj);

  VK_DLIST* list;
  VK_DLIST_NODE* anchor;
  unsigned char atStart;
};
