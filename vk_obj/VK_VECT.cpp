/*
 * Implements a vector of object pointers in a zeroed slot array where empty slots are allowed.
 * entries counts the occupied slots, and top is one past the highest slot that Append or a
 * positional Insert has filled. Removal and clearing never lower top, so they leave holes that
 * Append does not reuse. Growth adds a third of the capacity, or enough to reach a requested
 * index. The iterator reads the vector's fields directly and walks the slots below top, skipping
 * holes, with index and atEnd as its position.
 */
#include "VK_VECT.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "VK_FACT.h"
#include "VK_IDS.h"

namespace {

const unsigned long vectorIds[] = {VK_OBJECT_ID, VK_COLLECTION_ID, VK_VECTOR_ID, 0};
const unsigned long vectorIteratorIds[] = {VK_OBJECT_ID, VK_COLLECTION_ITERATOR_ID, VK_VECTOR_ITERATOR_ID, 0};

// Factory-made vectors start with 100 slots.
VK_OBJECT* createVector() { return new VK_VECTOR(100); }

[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_VECTOR_ID, "VK_VECTOR::", createVector);

// Slot arrays come zeroed from calloc: every slot is empty until written, and a vector grown
// far by At or a positional Insert does not touch the memory of slots it never uses.
VK_OBJECT** newSlots(unsigned int n) { return static_cast<VK_OBJECT**>(std::calloc(n ? n : 1, sizeof(VK_OBJECT*))); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vector
// ---------------------------------------------------------------------------------------------

VK_VECTOR::VK_VECTOR(unsigned int n) : capacity(n ? n : 100), entries(0), top(0), items(newSlots(capacity)) {
  // A requested size of 0 also gives 100 slots.
  if (!items) capacity = 0;  // out of memory: an empty vector that grows on the next Append
}

// Holds each slot pointer below top, which covers every occupied slot because Insert raises top; a
// failed allocation leaves an empty vector.
VK_VECTOR::VK_VECTOR(const VK_VECTOR& other)
    : VK_COLLECTION(other), capacity(other.capacity), entries(other.entries), top(other.top), items(newSlots(capacity)) {
  if (!items) {
    capacity = entries = top = 0;
    return;
  }
  for (unsigned int i = 0; i < top; ++i) {
    items[i] = other.items[i];
    VkHold(items[i]);
  }
}

// The held objects are destroyed before the slot array is freed.
VK_VECTOR::~VK_VECTOR() {
  release(true);
  std::free(items);
}

const char* VK_VECTOR::ClassName() const { return "VK_VECTOR::"; }
unsigned long VK_VECTOR::ClassId() const { return VK_VECTOR_ID; }
const unsigned long* VK_VECTOR::IdArray() const { return vectorIds; }
VK_OBJECT* VK_VECTOR::NewSpecies() const { return new VK_VECTOR(100); }
VK_OBJECT* VK_VECTOR::Duplicate() const { return new VK_VECTOR(*this); }

// Example: capacity 100, Resize(0) adds 33 to give 133; capacity 2 gives 0, raised to 1. Old slots
// are copied and new ones stay zero; a failed allocation leaves the vector unchanged.
void VK_VECTOR::Resize(unsigned int n) {
  if (n == 0) n = capacity / 3;
  if (n == 0) n = 1;
  if (n > UINT_MAX - capacity) return;  // the slot count would not fit its 32 bits
  unsigned int grown = capacity + n;
  VK_OBJECT** slots = newSlots(grown);
  if (!slots) return;
  if (items && capacity) std::memcpy(slots, items, capacity * sizeof(VK_OBJECT*));
  std::free(items);
  items = slots;
  capacity = grown;
}

// Appends always go to top, never into holes below it.
VK_OBJECT* VK_VECTOR::Append(VK_OBJECT* obj) {
  if (top == capacity) {
    Resize(0);
    if (top == capacity) return nullptr;  // out of memory: nothing stored
  }
  items[top++] = obj;
  ++entries;
  return VK_COLLECTION::Append(obj);
}

// Position-free Insert and Prepend both append at the end.
VK_OBJECT* VK_VECTOR::Insert(VK_OBJECT* obj) { return Append(obj); }
VK_OBJECT* VK_VECTOR::Prepend(VK_OBJECT* obj) { return Append(obj); }

// Scans every slot, asking obj->IsEqual of each occupied one, and removes the first match;
// RemoveReference matches the pointer itself instead.
VK_OBJECT* VK_VECTOR::Remove(const VK_OBJECT* obj) {
  if (entries == 0 || !obj) return nullptr;
  for (unsigned int i = 0; i < capacity; ++i)
    if (items[i] && obj->IsEqual(items[i])) return Remove(i);
  return nullptr;
}

VK_OBJECT* VK_VECTOR::RemoveReference(const VK_OBJECT* obj) {
  if (entries == 0 || !obj) return nullptr;
  for (unsigned int i = 0; i < capacity; ++i)
    if (items[i] == obj) return Remove(i);
  return nullptr;
}

// Takes the lowest occupied object out of the vector rather than only reading it.
VK_OBJECT* VK_VECTOR::GetFirst() {
  if (entries == 0) return nullptr;
  for (unsigned int i = 0; i < capacity; ++i)
    if (items[i]) return Remove(i);
  return nullptr;
}

// One pass over the slots, with the result of taking GetFirst until it gives null (which
// would scan from slot 0 for every element).
void VK_VECTOR::release(bool destroy) {
  // Stops once entries reaches 0; top is kept, so appends after Clear continue past the old
  // elements' slots.
  for (unsigned int i = 0; i < capacity && entries; ++i) {
    VK_OBJECT* x = items[i];
    if (!x) continue;
    items[i] = nullptr;
    --entries;
    VkRelease(x);
    if (destroy) SmartDestroy(x);
  }
}

void VK_VECTOR::Clear() { release(false); }
void VK_VECTOR::ClearAndDestroy() { release(true); }

// Example: capacity 100, At(150) grows by 51 to 151 slots and returns the empty slot 150 as null;
// reading never changes entries.
VK_OBJECT* VK_VECTOR::At(unsigned int i) {
  if (i >= capacity) Resize(i - capacity + 1);
  return i < capacity ? items[i] : nullptr;
}

// First reads slot 0 and Last slot top - 1 themselves, so either is null when that slot is a hole.
VK_OBJECT* VK_VECTOR::First() { return entries && capacity ? items[0] : nullptr; }
VK_OBJECT* VK_VECTOR::Last() { return entries && top ? items[top - 1] : nullptr; }
unsigned int VK_VECTOR::Entries() const { return entries; }
vk_boolean VK_VECTOR::IsEmpty() const { return entries == 0 ? 1 : 0; }
VK_COLLECTION_ITERATOR* VK_VECTOR::Iterator() const { return new VK_VECTOR_ITERATOR(this); }

// A slot at or above the append position moves the append position behind it, so that
// iteration, Last and copying see the element and a later Append cannot overwrite it.
VK_OBJECT* VK_VECTOR::Insert(unsigned int i, VK_OBJECT* obj) {
  if (i >= capacity) {
    Resize(i - capacity + 1);
    if (i >= capacity) return nullptr;
  }
  // Overwriting an occupied slot releases the old object and keeps entries; filling a hole adds
  // one.
  if (VK_OBJECT* held = items[i])
    VkRelease(held);
  else
    ++entries;
  items[i] = obj;
  if (i >= top) top = i + 1;
  VkHold(obj);
  return obj;
}

// Leaves a hole; top stays where it is.
VK_OBJECT* VK_VECTOR::Remove(unsigned int i) {
  if (i >= capacity || !items[i]) return nullptr;
  VK_OBJECT* x = items[i];
  items[i] = nullptr;
  if (entries) --entries;
  VkRelease(x);
  return x;
}

// ---------------------------------------------------------------------------------------------
// Iterator
// ---------------------------------------------------------------------------------------------

VK_VECTOR_ITERATOR::VK_VECTOR_ITERATOR(const VK_VECTOR* v) : vector(const_cast<VK_VECTOR*>(v)), index(0), atEnd(0) {
  // Positions the cursor on the first occupied slot.
  Reset();
}

const char* VK_VECTOR_ITERATOR::ClassName() const { return "VK_VECTOR_ITERATOR::"; }
unsigned long VK_VECTOR_ITERATOR::ClassId() const { return VK_VECTOR_ITERATOR_ID; }
const unsigned long* VK_VECTOR_ITERATOR::IdArray() const { return vectorIteratorIds; }

// Iterators over the same vector are equal whatever their positions; CompareTo then orders them by
// slot index.
vk_boolean VK_VECTOR_ITERATOR::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(VK_VECTOR_ITERATOR_ID)) return 0;
  return static_cast<const VK_VECTOR_ITERATOR*>(other)->vector == vector ? 1 : 0;
}

sorted_status VK_VECTOR_ITERATOR::CompareTo(const VK_OBJECT* other) const {
  if (!IsEqual(other)) return sorted_unrelated;
  unsigned int b = static_cast<const VK_VECTOR_ITERATOR*>(other)->index;
  if (index == b) return sorted_equal;
  return index < b ? sorted_less : sorted_greater;
}

VK_OBJECT* VK_VECTOR_ITERATOR::NewSpecies() const { return new VK_VECTOR_ITERATOR(vector); }
VK_OBJECT* VK_VECTOR_ITERATOR::Duplicate() const { return new VK_VECTOR_ITERATOR(*this); }

void VK_VECTOR_ITERATOR::Reset() {
  index = 0;
  atEnd = 0;
  if (vector->entries && !slot(0)) FindNextNotEmpty();
}

// When no occupied slot is left below top, index becomes top and atEnd is set; it then returns 0
// until Reset, ToFirst, ToLast, a successful search or Decrement clears atEnd.
vk_boolean VK_VECTOR_ITERATOR::FindNextNotEmpty() {
  if (vector->entries == 0 || atEnd) return 0;
  while (++index < vector->top)
    if (vector->items[index]) return 1;
  index = vector->top;
  atEnd = 1;
  return 0;
}

// Clamps an index past top back to it, then steps down to the nearest occupied slot; finding none,
// it returns 0 with index at 0.
vk_boolean VK_VECTOR_ITERATOR::FindPrevNotEmpty() {
  if (vector->entries == 0 || index == 0) return 0;
  atEnd = 0;
  if (index > vector->top) index = vector->top;
  while (index > 0)
    if (slot(--index)) return 1;
  return 0;
}

// Returns the current object and then advances, so repeated calls give every occupied slot once,
// then null.
VK_OBJECT* VK_VECTOR_ITERATOR::operator()() {
  if (vector->entries == 0 || atEnd) return nullptr;
  VK_OBJECT* x = slot(index);
  FindNextNotEmpty();
  return x;
}

VK_OBJECT* VK_VECTOR_ITERATOR::Current() const {
  if (atEnd || vector->entries == 0) return nullptr;
  return slot(index);
}

vk_boolean VK_VECTOR_ITERATOR::Increment() { return FindNextNotEmpty(); }
vk_boolean VK_VECTOR_ITERATOR::Decrement() { return FindPrevNotEmpty(); }

// Leaves index at 0 when nothing is held below top.
VK_OBJECT* VK_VECTOR_ITERATOR::ToFirst() {
  atEnd = 0;
  for (unsigned int i = 0; i < vector->top; ++i) {
    if (vector->items[i]) {
      index = i;
      return vector->items[i];
    }
  }
  index = 0;
  return nullptr;
}

// When slot top - 1 is a hole, steps down to the nearest occupied slot.
VK_OBJECT* VK_VECTOR_ITERATOR::ToLast() {
  if (vector->top == 0) return nullptr;
  index = vector->top - 1;
  atEnd = 0;
  if (VK_OBJECT* x = slot(index)) return x;
  return FindPrevNotEmpty() ? slot(index) : nullptr;
}

// True when no occupied slot lies before the cursor.
vk_boolean VK_VECTOR_ITERATOR::AtFirst() const {
  if (atEnd) return 0;
  for (unsigned int i = 0; i < index && i < vector->top; ++i)
    if (vector->items[i]) return 0;
  return 1;
}

vk_boolean VK_VECTOR_ITERATOR::AtLast() const {
  if (atEnd) return 0;
  for (unsigned int i = index + 1; i < vector->top; ++i)
    if (vector->items[i]) return 0;
  return 1;
}

// A miss leaves the cursor where it was.
VK_OBJECT* VK_VECTOR_ITERATOR::searchFrom(unsigned int from, const VK_OBJECT* obj) {
  if (!obj) return nullptr;
  for (unsigned int i = from; i < vector->top; ++i) {
    VK_OBJECT* x = vector->items[i];
    if (x && obj->IsEqual(x)) {
      index = i;
      atEnd = 0;
      return x;
    }
  }
  return nullptr;
}

// From the cursor slot itself, not from slot 0.
VK_OBJECT* VK_VECTOR_ITERATOR::FindFirst(const VK_OBJECT* obj) { return searchFrom(index, obj); }
// Starts after the cursor, so repeated calls visit each equal element in turn.
VK_OBJECT* VK_VECTOR_ITERATOR::FindNext(const VK_OBJECT* obj) {
  return index < vector->top ? searchFrom(index + 1, obj) : nullptr;
}

// After removal the cursor moves on to the next occupied slot.
VK_OBJECT* VK_VECTOR_ITERATOR::Remove() {
  if (vector->entries == 0 || atEnd || !slot(index)) return nullptr;
  VK_OBJECT* x = vector->Remove(index);
  FindNextNotEmpty();
  return x;
}

// Both store nothing and return null.
VK_OBJECT* VK_VECTOR_ITERATOR::InsertAfter(VK_OBJECT*) { return nullptr; }
VK_OBJECT* VK_VECTOR_ITERATOR::InsertBefore(VK_OBJECT*) { return nullptr; }
