// Circular list: doubly linked like VK_DLIST, with an iterator that never reaches an end
// (stepping past the last element goes on with the first). Because of that, the list walks
// its own nodes, once from the first to the last, for every search, count and copy.
#pragma once

#include "VK_OBJ.h"

struct VK_DLIST_NODE;  // the doubly linked list's node, private to the lists
class VK_CLIST_ITERATOR;

class VK_OBJ_API VK_CLIST : public VK_COLLECTION {
 public:
  VK_CLIST() : count(0), last(nullptr) {}
  // The copy holds the source's very elements (each one's refCount raised).
  VK_CLIST(const VK_CLIST& other);
  VK_CLIST& operator=(const VK_CLIST&) = delete;
  ~VK_CLIST() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  std::ostream& PrintTo(std::ostream& os) const override;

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
  VK_OBJECT* FindBy(VK_TEST_FUNCTION pred, const void* data) const override;
  VK_COLLECTION* Select(VK_SELECT_FUNCTION fn, void* data) const override;
  unsigned int OccurrencesOf(const VK_OBJECT* obj) const override;
  unsigned int OccurrencesOfReference(const VK_OBJECT* obj) const override;
  unsigned int OccurrencesOfBy(VK_TEST_FUNCTION pred, const void* data) const override;
  VK_OBJECT* Last() override;
  VK_OBJECT* First() override;
  unsigned int Entries() const override;
  vk_boolean IsEmpty() const override;
  void Apply(VK_APPLY_FUNCTION fn, void* data) override;
  vk_boolean SortedBy(VK_COMPARE_FUNCTION cmp) override;
  void AddContainsTo(VK_COLLECTION* other) const override;
  VK_COLLECTION_ITERATOR* Iterator() const override;

 protected:
  unsigned int count;
  VK_DLIST_NODE* last;  // null when empty

  friend class VK_CLIST_ITERATOR;
};

// The cursor element is the anchor's successor; there is no end and no at-start flag.
class VK_OBJ_API VK_CLIST_ITERATOR : public VK_COLLECTION_ITERATOR {
 public:
  explicit VK_CLIST_ITERATOR(const VK_CLIST* l);
  explicit VK_CLIST_ITERATOR(const VK_CLIST& l) : VK_CLIST_ITERATOR(&l) {}
  VK_CLIST_ITERATOR(const VK_CLIST_ITERATOR&) = default;
  VK_CLIST_ITERATOR& operator=(const VK_CLIST_ITERATOR&) = delete;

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

 private:
  void adopt();
  VK_OBJECT* insertIntoEmpty(VK_OBJECT* obj);

  VK_CLIST* list;
  VK_DLIST_NODE* anchor;
};
