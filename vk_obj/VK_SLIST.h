// Singly linked list: the list the whole editor keeps its contours, elements, objects and
// scenario data in. A circular chain with a pointer to its last node, whose successor is the
// first node, so that both ends are reached at once.
#pragma once

#include "VK_OBJ.h"

// A node of the chain; private to the list and its iterator (it is declared here only so that
// the iterator's stepping call can be inlined into every loop that walks a list).
struct VK_SLIST_NODE {
  VK_SLIST_NODE* next;
  VK_OBJECT* element;
};

class VK_SLIST_ITERATOR;

class VK_OBJ_API VK_SLIST : public VK_COLLECTION {
 public:
  VK_SLIST() : count(0), last(nullptr) {}
  // The copy holds copies of the elements (each one's Duplicate()), not the elements.
  VK_SLIST(const VK_SLIST& other);
  VK_SLIST& operator=(const VK_SLIST&) = delete;
  ~VK_SLIST() override;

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
  // The stored form of every collection (count, then each element), walked without a heap
  // iterator.
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean IsEmpty() const override;
  void Apply(VK_APPLY_FUNCTION fn, void* data) override;
  vk_boolean SortedBy(VK_COMPARE_FUNCTION cmp) override;
  VK_COLLECTION_ITERATOR* Iterator() const override;

 protected:
  unsigned int count;
  VK_SLIST_NODE* last;  // null when empty

 private:
  // Unlinks the node after prev (prev is the last node when the first is taken) and answers
  // its element; the node is freed, the element's refCount is left to the caller.
  VK_OBJECT* unlinkAfter(VK_SLIST_NODE* prev);
  void release(bool destroy);

  friend class VK_SLIST_ITERATOR;
};

// The cursor element is the successor of the anchor node. A fresh iterator has the last node
// as anchor with the at-start flag set, so that the cursor is on the first element; it is at
// the end when the anchor is the last node and the flag is clear. An iterator made on an empty
// list has no anchor and stays inert until an element is inserted through it.
class VK_OBJ_API VK_SLIST_ITERATOR : public VK_COLLECTION_ITERATOR {
 public:
  explicit VK_SLIST_ITERATOR(const VK_SLIST* l)
      : list(const_cast<VK_SLIST*>(l)), anchor(l->last), atStart(l->last ? 1 : 0) {}
  explicit VK_SLIST_ITERATOR(const VK_SLIST& l) : VK_SLIST_ITERATOR(&l) {}
  VK_SLIST_ITERATOR(const VK_SLIST_ITERATOR&) = default;
  VK_SLIST_ITERATOR& operator=(const VK_SLIST_ITERATOR&) = delete;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // The innermost step of the editor's loops: inline and final, so that a loop over a
  // VK_SLIST_ITERATOR compiles to a few loads, one comparison and a store, with no call.
  VK_OBJECT* operator()() final {
    VK_SLIST_NODE* a = anchor;
    if (a == list->last && !atStart) return nullptr;  // at the end (or inert on an empty list)
    if (!a) return nullptr;                           // inert, the list filled meanwhile
    a = a->next;
    anchor = a;
    atStart = 0;
    return a->element;
  }
  VK_OBJECT* Current() const final {
    VK_SLIST_NODE* a = anchor;
    if (!a || (a == list->last && !atStart)) return nullptr;
    return a->next->element;
  }
  vk_boolean Increment() final {
    VK_SLIST_NODE* a = anchor;
    if (!a || (a == list->last && !atStart)) return 0;
    a = a->next;
    anchor = a;
    atStart = 0;
    return a != list->last ? 1 : 0;
  }

  vk_boolean Decrement() override;
  void Reset() override;
  VK_OBJECT* ToLast() override;
  VK_OBJECT* ToFirst() override;
  vk_boolean AtLast() const override;
  vk_boolean AtFirst() const override;
  VK_OBJECT* FindFirst(const VK_OBJECT* obj) override;
  VK_OBJECT* FindNext(const VK_OBJECT* obj) override;
  VK_OBJECT* Remove() override;
  VK_OBJECT* InsertAfter(VK_OBJECT* obj) override;
  VK_OBJECT* InsertBefore(VK_OBJECT* obj) override;

  // Past the last element: the anchor is the last node and the at-start flag is clear.
  vk_boolean AtEnd() const { return anchor == list->last && !atStart ? 1 : 0; }

 private:
  // An inert iterator whose list has received elements meanwhile starts over from the front
  // before an insertion, so that the list's nodes are kept.
  void adopt();
  // The first insertion through an inert iterator on an empty list.
  VK_OBJECT* insertIntoEmpty(VK_OBJECT* obj);

  VK_SLIST* list;
  VK_SLIST_NODE* anchor;
  unsigned char atStart;
};
