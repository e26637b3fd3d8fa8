// A minimal ordered container for testing the shared collection algorithms: the smallest
// thing that satisfies what VK_COLLECTION asks of a concrete container.
#pragma once

#include <algorithm>
#include <vector>

#include "VK_FACT.h"
#include "VK_OBJ.h"

namespace vktest {

// The one id used by ClassId, by the end of IdArray and by the factory registration, so all three
// must agree.
const unsigned long TEST_LIST_ID = 0x7F01;

class TEST_LIST_ITERATOR;

class TEST_LIST : public VK_COLLECTION {
 public:
  TEST_LIST() {}
  // Each element of other goes through Append, so the copy holds the same element pointers and the
  // base collection's Append runs once for each.
  TEST_LIST(const TEST_LIST& other) : VK_COLLECTION(other) {
    for (VK_OBJECT* x : other.items) Append(x);
  }
  ~TEST_LIST() override { ClearAndDestroy(); }

  const char* ClassName() const override { return "TEST_LIST::"; }
  unsigned long ClassId() const override { return TEST_LIST_ID; }
  const unsigned long* IdArray() const override {
    // Zero-terminated list of ids, with this class's own id last before the 0.
    static const unsigned long ids[] = {4096, 4097, TEST_LIST_ID, 0};
    return ids;
  }
  VK_OBJECT* NewSpecies() const override { return new TEST_LIST(); }
  VK_OBJECT* Duplicate() const override { return new TEST_LIST(*this); }

  VK_OBJECT* Insert(VK_OBJECT* obj) override { return Append(obj); }
  // Insert forwards here, so every insertion except Prepend lands at the end of items before the
  // base class sees it.
  VK_OBJECT* Append(VK_OBJECT* obj) override {
    items.push_back(obj);
    return VK_COLLECTION::Append(obj);
  }
  VK_OBJECT* Prepend(VK_OBJECT* obj) override {
    items.insert(items.begin(), obj);
    return VK_COLLECTION::Prepend(obj);
  }
  // Matches by IsEqual and takes the lowest equal index; a null obj or no match returns null
  // without calling the base Remove.
  VK_OBJECT* Remove(const VK_OBJECT* obj) override {
    for (size_t i = 0; obj && i < items.size(); ++i)
      if (obj->IsEqual(items[i])) return VK_COLLECTION::Remove(take(i));
    return nullptr;
  }
  // Unlike Remove, this matches by pointer identity, so an equal but distinct object is not found.
  VK_OBJECT* RemoveReference(const VK_OBJECT* obj) override {
    for (size_t i = 0; obj && i < items.size(); ++i)
      if (items[i] == obj) return VK_COLLECTION::RemoveReference(take(i));
    return nullptr;
  }
  // An index past the end yields null and the list does not grow.
  VK_OBJECT* At(unsigned int i) override { return i < items.size() ? items[i] : nullptr; }
  VK_OBJECT* Last() override { return items.empty() ? nullptr : items.back(); }
  VK_OBJECT* First() override { return items.empty() ? nullptr : items.front(); }
  unsigned int Entries() const override { return static_cast<unsigned int>(items.size()); }
  vk_boolean IsEmpty() const override { return items.empty() ? 1 : 0; }
  VK_COLLECTION_ITERATOR* Iterator() const override;

  // Public so the iterator can index it directly; the order is append order, with prepended
  // elements at the front.
  std::vector<VK_OBJECT*> items;

 private:
  // Erasing shifts every later element down by one; i must be in range.
  VK_OBJECT* take(size_t i) {
    VK_OBJECT* x = items[i];
    items.erase(items.begin() + static_cast<long>(i));
    return x;
  }
};

// Cursor on an index; a fresh one stands on the first element.
class TEST_LIST_ITERATOR : public VK_COLLECTION_ITERATOR {
 public:
  // Holds only a pointer, so the list must outlive the iterator.
  explicit TEST_LIST_ITERATOR(const TEST_LIST* l) : list(l), pos(0) {}
  // Moves first and tests afterwards: on the last element it answers false but leaves pos one past
  // the end.
  vk_boolean Increment() override { return ++pos < list->items.size() ? 1 : 0; }
  // At 0 it stays put and answers false.
  vk_boolean Decrement() override { return pos > 0 && --pos < list->items.size() ? 1 : 0; }
  // Returns the element at pos and then advances, so a fresh cursor yields the first element
  // first.
  VK_OBJECT* operator()() override { return pos < list->items.size() ? list->items[pos++] : nullptr; }
  void Reset() override { pos = 0; }
  VK_OBJECT* ToLast() override {
    // On an empty list pos stays 0 and Current gives null.
    pos = list->items.empty() ? 0 : list->items.size() - 1;
    return Current();
  }
  VK_OBJECT* ToFirst() override {
    pos = 0;
    return Current();
  }
  vk_boolean AtLast() const override { return pos + 1 == list->items.size() ? 1 : 0; }
  vk_boolean AtFirst() const override { return pos == 0 ? 1 : 0; }
  VK_OBJECT* Current() const override { return pos < list->items.size() ? list->items[pos] : nullptr; }
  VK_OBJECT* FindFirst(const VK_OBJECT* obj) override {
    pos = 0;
    return scan(obj);
  }
  // Steps past the current slot first; with items 1 2 1, FindFirst(1) stops at 0, FindNext(1) at
  // 2, and a further FindNext returns null with pos 3.
  VK_OBJECT* FindNext(const VK_OBJECT* obj) override {
    ++pos;
    return scan(obj);
  }
  // pos is unchanged, so after the erase the cursor stands on the element that followed the
  // removed one.
  VK_OBJECT* Remove() override {
    VK_OBJECT* x = Current();
    return x ? const_cast<TEST_LIST*>(list)->RemoveReference(x) : nullptr;
  }
  // Insertion through the cursor is not supported and always returns null.
  VK_OBJECT* InsertAfter(VK_OBJECT*) override { return nullptr; }
  VK_OBJECT* InsertBefore(VK_OBJECT*) override { return nullptr; }

 private:
  // obj must not be null; pos is left on the match, or at the size when none is found.
  VK_OBJECT* scan(const VK_OBJECT* obj) {
    for (; pos < list->items.size(); ++pos)
      if (obj->IsEqual(list->items[pos])) return list->items[pos];
    return nullptr;
  }
  const TEST_LIST* list;
  size_t pos;
};

// The iterator is allocated with new and the caller must delete it.
inline VK_COLLECTION_ITERATOR* TEST_LIST::Iterator() const { return new TEST_LIST_ITERATOR(this); }

// Registers the test container with the global factory (once per test executable).
inline bool registerTestList() {
  // The static local runs the registration on the first call only; later calls return the stored
  // result.
  static const bool done =
      AddCreatorToFactory(TEST_LIST_ID, "TEST_LIST::", []() -> VK_OBJECT* { return new TEST_LIST(); });
  return done;
}

}  // namespace vktest
