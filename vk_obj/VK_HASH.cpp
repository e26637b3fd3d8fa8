/*
 * Implements a set of objects as one open-addressed table, with two parallel arrays holding each
 * slot's element pointer and its state (empty, deleted or occupied). Every lookup, insert and
 * removal goes through the private probe; the callers differ only in whether a deleted slot ends
 * the search and how a slot's element is matched. Insert stores an element only when no equal one
 * lies on its probe path, and it calls Resize once the count passes two thirds of the slots. The
 * iterator is a friend that walks the states array by slot index, so its order is slot order.
 * After a Resize, a cursor's index points at an unrelated slot.
 */
#include "VK_HASH.h"

#include <new>

#include "VK_FACT.h"

namespace {

// Zero-terminated id lists answered by IdArray: the object and collection ids plus the table's
// own; the iterator's list adds the collection-iterator id.
const unsigned long tableIds[] = {4096, 4097, 4100, 0};
const unsigned long tableIteratorIds[] = {4096, 4098, 4099, 0};

VK_OBJECT* createTable() { return new VK_HASH_TABLE(); }

// Runs during static initialisation, so the factory can build an empty table from id 4100 or its
// class name before main starts.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(4100, "VK_HASH_TABLE::", createTable);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Table
// ---------------------------------------------------------------------------------------------

VK_HASH_TABLE::VK_HASH_TABLE(unsigned int n) : items(nullptr), count(0), size(0), limit(0), states(nullptr) {
  // The default 30 gives 31 slots and a limit of 20, so the 21st distinct element triggers the
  // first Resize.
  Init(n);
}

// Both arrays are copied slot for slot, deleted marks included, so every probe path in the copy
// matches the original's.
VK_HASH_TABLE::VK_HASH_TABLE(const VK_HASH_TABLE& other)
    : VK_COLLECTION(other),
      items(new VK_OBJECT*[other.size]),
      count(other.count),
      size(other.size),
      limit(other.limit),
      states(new unsigned char[other.size]) {
  for (unsigned int i = 0; i < size; ++i) {
    items[i] = other.items[i];
    states[i] = other.states[i];
    // Only occupied slots are held; empty and deleted slots carry null or stale pointers that must
    // not be touched.
    if (states[i] == SLOT_OCCUPIED) VkHold(items[i]);
  }
}

VK_HASH_TABLE::~VK_HASH_TABLE() {
  // Elements are released and handed to SmartDestroy before the arrays go; release still reads
  // both arrays, so it must run first.
  release(true);
  delete[] items;
  delete[] states;
}

void VK_HASH_TABLE::Init(unsigned int n) {
  // Widened to 64 bits so that n at the unsigned maximum can take the +1 and later +2 steps
  // without wrapping.
  unsigned long long s = n % 2 == 0 ? static_cast<unsigned long long>(n) + 1 : n;
  // Odd and free of 3, 5 and 7: every probe step from 1 to 8 then reaches every slot.
  while (s % 3 == 0 || s % 5 == 0 || s % 7 == 0) s += 2;
  size = static_cast<unsigned int>(s);
  items = new VK_OBJECT*[size]();
  states = new unsigned char[size]();
  count = 0;
  // Two thirds of the slots, rounded down: 31 slots give 20, 67 give 44.
  limit = static_cast<unsigned int>(static_cast<unsigned long long>(size) * 2 / 3);
}

const char* VK_HASH_TABLE::ClassName() const { return "VK_HASH_TABLE::"; }
unsigned long VK_HASH_TABLE::ClassId() const { return 4100; }
const unsigned long* VK_HASH_TABLE::IdArray() const { return tableIds; }

// Double hashing: start at h mod size, step 8 − (start mod 8). A search ends at an empty slot,
// at a match, at a deleted slot when asked to, or after it has seen every slot.
template <typename Match>
unsigned int VK_HASH_TABLE::probe(unsigned int h, bool stopAtDeleted, Match match) const {
  // Example: h = 45 with 31 slots starts at slot 14 with step 8 − 6 = 2, visiting 14, 16, 18 and
  // so on. The step never changes during one search.
  unsigned int i = h % size;
  const unsigned int step = NextHash(i);
  for (unsigned int visited = 0; visited < size; ++visited) {
    unsigned char st = states[i];
    // An empty slot ends every search, because an insert would have used it; this is why removal
    // marks slots deleted instead of empty.
    if (st == SLOT_EMPTY) return i;
    if (st == SLOT_DELETED) {
      // Insert searches pass stopAtDeleted, so a freed slot is reused. Lookups step over it, since
      // the element they want may lie beyond.
      if (stopAtDeleted) return i;
    } else if (match(items[i])) {
      return i;
    }
    i = static_cast<unsigned int>((static_cast<unsigned long long>(i) + step) % size);
  }
  // Reached only when every slot is occupied or deleted with no match; callers treat this value as
  // "no slot".
  return size;
}

unsigned int VK_HASH_TABLE::FindOccupiedIndex(const VK_OBJECT* obj) const {
  if (!obj) return size;
  // Equality is asked of the searched-for object, so its own IsEqual decides what counts as a
  // match.
  return probe(obj->Hash(), false, [obj](const VK_OBJECT* x) { return obj->IsEqual(x) != 0; });
}

unsigned int VK_HASH_TABLE::FindOccupiedIndexReference(const VK_OBJECT* obj) const {
  if (!obj) return size;
  return probe(obj->Hash(), false, [obj](const VK_OBJECT* x) { return x == obj; });
}

unsigned int VK_HASH_TABLE::FindOccupiedIndexByHash(unsigned int h) const {
  // Matches by hash alone, so of several elements sharing h the one earliest on the probe path
  // wins.
  return probe(h, false, [h](const VK_OBJECT* x) { return x->Hash() == h; });
}

unsigned int VK_HASH_TABLE::FindFreeIndex(const VK_OBJECT* obj) const {
  if (!obj) return size;
  return probe(obj->Hash(), true, [obj](const VK_OBJECT* x) { return obj->IsEqual(x) != 0; });
}

unsigned int VK_HASH_TABLE::FindFreeIndexByHash(unsigned int h) const {
  return probe(h, true, [h](const VK_OBJECT* x) { return x->Hash() == h; });
}

VK_OBJECT* VK_HASH_TABLE::FindByHash(unsigned int h) const { return ItemAt(FindOccupiedIndexByHash(h)); }

VK_OBJECT* VK_HASH_TABLE::Insert(VK_OBJECT* obj) {
  if (!obj) return nullptr;  // a null has no hash value
  unsigned int i = FindFreeIndex(obj);
  // A path made only of non-matching occupied slots would return size here.
  if (i >= size) {  // no free slot on the path; the load limit keeps this from happening
    Resize();
    i = FindFreeIndex(obj);
    // Even after growing, no slot was found; the element is neither stored nor held.
    if (i >= size) return nullptr;
  }
  // An equal element is already held: it is returned in place of obj, and obj is not stored, so
  // the caller keeps ownership of obj.
  if (states[i] == SLOT_OCCUPIED) return items[i];
  items[i] = obj;
  states[i] = SLOT_OCCUPIED;
  // The base class is told only once the slot is filled, and before the count rises.
  VK_COLLECTION::Insert(obj);
  ++count;
  // Growing after the store means the returned pointer still names the stored element, though its
  // slot index is no longer valid.
  if (count > limit) Resize();
  return obj;
}

VK_OBJECT* VK_HASH_TABLE::Prepend(VK_OBJECT* obj) { return Insert(obj); }
VK_OBJECT* VK_HASH_TABLE::Append(VK_OBJECT* obj) { return Insert(obj); }

// Every element held moves to the new slots as it is: no element is compared with another on
// the way. Elements the table holds may well be equal to each other (one inserted behind a
// deleted slot, or tables and lists whose equality is not symmetric), and a rebuild that went
// through Insert would drop the later of two such elements and lose it for good.
void VK_HASH_TABLE::Resize() {
  VK_OBJECT** oldItems = items;
  unsigned char* oldStates = states;
  unsigned int oldSize = size;
  unsigned int oldCount = count;
  // Example: 21 elements give Init(63), which steps past 63 and 65 to 67 slots with a limit of 44.
  // The new size is at least three times the count, so every element finds an empty slot.
  Init(oldCount > 5 ? oldCount * 3 : 17);
  for (unsigned int i = 0; i < oldSize; ++i) {
    if (oldStates[i] != SLOT_OCCUPIED) continue;
    // The new arrays have no deleted slots and the match never succeeds, so probe returns the
    // first empty slot on each element's path.
    unsigned int j = probe(oldItems[i]->Hash(), true, [](const VK_OBJECT*) { return false; });
    items[j] = oldItems[i];
    states[j] = SLOT_OCCUPIED;
  }
  // Init zeroed the count and the copy loop never raises it.
  count = oldCount;
  // Only the arrays are freed; the element pointers now live in the new arrays.
  delete[] oldItems;
  delete[] oldStates;
}

VK_OBJECT* VK_HASH_TABLE::RemoveAtIndex(unsigned int i) {
  // Out-of-range indices, including size itself and the failure results of the find methods, come
  // back as null with nothing changed.
  if (i >= size || states[i] != SLOT_OCCUPIED) return nullptr;
  VK_OBJECT* x = items[i];
  items[i] = nullptr;
  // Marked deleted, not empty, so that probe paths running through this slot still reach the
  // elements behind it.
  states[i] = SLOT_DELETED;
  --count;
  return x;
}

VK_OBJECT* VK_HASH_TABLE::Remove(const VK_OBJECT* obj) {
  VK_OBJECT* x = RemoveAtIndex(FindOccupiedIndex(obj));
  // The base class's Remove is told only when a slot was actually freed.
  return x ? VK_COLLECTION::Remove(x) : nullptr;
}

VK_OBJECT* VK_HASH_TABLE::RemoveReference(const VK_OBJECT* obj) {
  VK_OBJECT* x = RemoveAtIndex(FindOccupiedIndexReference(obj));
  // Same as Remove, but it matches the very pointer, not an equal object.
  return x ? VK_COLLECTION::RemoveReference(x) : nullptr;
}

// The element of the lowest occupied slot, taken from that very slot (a search by value could
// meet an equal element elsewhere on the probe path).
VK_OBJECT* VK_HASH_TABLE::GetFirst() {
  for (unsigned int i = 0; i < size; ++i)
    if (states[i] == SLOT_OCCUPIED) return VK_COLLECTION::Remove(RemoveAtIndex(i));
  return nullptr;
}

void VK_HASH_TABLE::release(bool destroy) {
  for (unsigned int i = 0; i < size; ++i) {
    // Deleted slots keep null and empty slots are never filled, so only occupied slots yield an
    // element to release.
    VK_OBJECT* x = states[i] == SLOT_OCCUPIED ? items[i] : nullptr;
    items[i] = nullptr;
    // Every slot goes back to empty, deleted marks included, so later searches stop at their first
    // slot.
    states[i] = SLOT_EMPTY;
    if (!x) continue;
    --count;
    VkRelease(x);
    if (destroy) SmartDestroy(x);
  }
  count = 0;
}

// Elements are released but not destroyed; ClearAndDestroy also hands each to SmartDestroy.
void VK_HASH_TABLE::Clear() { release(false); }
void VK_HASH_TABLE::ClearAndDestroy() { release(true); }

// Rank i is the i-th occupied slot in slot order, found by walking every slot, so the cost grows
// with the table's size.
VK_OBJECT* VK_HASH_TABLE::At(unsigned int i) {
  if (i > count) return nullptr;
  unsigned int rank = 0;
  for (unsigned int s = 0; s < size; ++s) {
    if (states[s] != SLOT_OCCUPIED) continue;
    if (rank == i) return items[s];
    ++rank;
  }
  return nullptr;
}

VK_OBJECT* VK_HASH_TABLE::Find(const VK_OBJECT* obj) const { return ItemAt(FindOccupiedIndex(obj)); }
VK_OBJECT* VK_HASH_TABLE::FindReference(const VK_OBJECT* obj) const {
  return ItemAt(FindOccupiedIndexReference(obj));
}

// First and Last scan from opposite ends of the slot array and leave the table unchanged, unlike
// GetFirst.
VK_OBJECT* VK_HASH_TABLE::First() {
  for (unsigned int i = 0; i < size; ++i)
    if (states[i] == SLOT_OCCUPIED) return items[i];
  return nullptr;
}

VK_OBJECT* VK_HASH_TABLE::Last() {
  for (unsigned int i = size; i-- > 0;)
    if (states[i] == SLOT_OCCUPIED) return items[i];
  return nullptr;
}

unsigned int VK_HASH_TABLE::Entries() const { return count; }
vk_boolean VK_HASH_TABLE::IsEmpty() const { return count == 0 ? 1 : 0; }

// A set has no order of its own to sort.
vk_boolean VK_HASH_TABLE::SortedBy(VK_COMPARE_FUNCTION) { return 0; }
// Both answer 0 and leave the slot order as it is.
vk_boolean VK_HASH_TABLE::Sort() { return 0; }

// The iterator keeps a raw pointer to this table, so it must not outlive it.
VK_COLLECTION_ITERATOR* VK_HASH_TABLE::Iterator() const { return new VK_HASH_TABLE_ITERATOR(this); }

// Equal when every element of the other table is found here; the counts are not compared.
vk_boolean VK_HASH_TABLE::IsEqual(const VK_OBJECT* other) const {
  // Any object that answers IsKindOf(4100) for the hash-table id is accepted and is read as a
  // table.
  if (!other || !other->IsKindOf(4100)) return 0;
  const VK_HASH_TABLE* o = static_cast<const VK_HASH_TABLE*>(other);
  for (unsigned int i = 0; i < o->size; ++i)
    if (o->states[i] == SLOT_OCCUPIED && !Find(o->items[i])) return 0;
  return 1;
}

// Orders tables by element count only: two tables with different elements and the same count
// compare equal.
sorted_status VK_HASH_TABLE::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(4100)) return sorted_unrelated;
  unsigned int a = count, b = static_cast<const VK_HASH_TABLE*>(other)->count;
  if (a == b) return sorted_equal;
  return a < b ? sorted_less : sorted_greater;
}

VK_OBJECT* VK_HASH_TABLE::NewSpecies() const { return new VK_HASH_TABLE(); }
VK_OBJECT* VK_HASH_TABLE::Duplicate() const { return new VK_HASH_TABLE(*this); }

// ---------------------------------------------------------------------------------------------
// Iterator: a slot index, -1 before the first slot and the table's size after the last.
// ---------------------------------------------------------------------------------------------

VK_HASH_TABLE_ITERATOR::VK_HASH_TABLE_ITERATOR(const VK_HASH_TABLE* t)
    : table(const_cast<VK_HASH_TABLE*>(t)), index(-1) {}

// The copy shares the table and the slot index, so it starts wherever the original stands.
VK_HASH_TABLE_ITERATOR::VK_HASH_TABLE_ITERATOR(const VK_HASH_TABLE_ITERATOR& other)
    : VK_COLLECTION_ITERATOR(other), table(other.table), index(other.index) {}

const char* VK_HASH_TABLE_ITERATOR::ClassName() const { return "VK_HASH_TABLE_ITERATOR"; }
unsigned long VK_HASH_TABLE_ITERATOR::ClassId() const { return 4099; }
const unsigned long* VK_HASH_TABLE_ITERATOR::IdArray() const { return tableIteratorIds; }

vk_boolean VK_HASH_TABLE_ITERATOR::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(4099)) return 0;
  const VK_HASH_TABLE_ITERATOR* o = static_cast<const VK_HASH_TABLE_ITERATOR*>(other);
  // Equal only on the same table object at the same slot; two iterators over equal but separate
  // tables differ.
  return o->table == table && o->index == index ? 1 : 0;
}

sorted_status VK_HASH_TABLE_ITERATOR::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(4099)) return sorted_unrelated;
  int b = static_cast<const VK_HASH_TABLE_ITERATOR*>(other)->index;
  if (index == b) return sorted_equal;
  // Compares slot indices only; which tables the iterators walk is not checked.
  return index < b ? sorted_less : sorted_greater;
}

VK_OBJECT* VK_HASH_TABLE_ITERATOR::NewSpecies() const { return new VK_HASH_TABLE_ITERATOR(*this); }
VK_OBJECT* VK_HASH_TABLE_ITERATOR::Duplicate() const { return new VK_HASH_TABLE_ITERATOR(*this); }

vk_boolean VK_HASH_TABLE_ITERATOR::Increment() {
  const int size = static_cast<int>(table->size);
  // From −1 the scan starts at slot 0; otherwise it starts just past the current slot, so a slot
  // emptied under the cursor is simply passed.
  for (int i = index < 0 ? 0 : index + 1; i < size; ++i) {
    if (table->states[i] == VK_HASH_TABLE::SLOT_OCCUPIED) {
      index = i;
      return 1;
    }
  }
  // Leaves the cursor one past the last slot, where Decrement can still step back onto the last
  // element.
  index = size;
  return 0;
}

vk_boolean VK_HASH_TABLE_ITERATOR::Decrement() {
  const int size = static_cast<int>(table->size);
  // An index past the end is pulled back to size first. From −1 the scan starts at −2 and finds
  // nothing, so the cursor stays before the first slot.
  for (int i = (index > size ? size : index) - 1; i >= 0; --i) {
    if (table->states[i] == VK_HASH_TABLE::SLOT_OCCUPIED) {
      index = i;
      return 1;
    }
  }
  index = -1;
  return 0;
}

VK_OBJECT* VK_HASH_TABLE_ITERATOR::operator()() {
  // Each call advances before answering, so on a fresh iterator the first call yields the lowest
  // occupied slot.
  return Increment() ? table->items[index] : nullptr;
}

void VK_HASH_TABLE_ITERATOR::Reset() { index = -1; }

VK_OBJECT* VK_HASH_TABLE_ITERATOR::Current() const {
  // Only the before-start state moves the cursor. At the end index is size, and ItemAt answers
  // null because that index is out of range.
  if (index == -1) const_cast<VK_HASH_TABLE_ITERATOR*>(this)->Increment();
  return index < 0 ? nullptr : table->ItemAt(static_cast<unsigned int>(index));
}

VK_OBJECT* VK_HASH_TABLE_ITERATOR::ToFirst() {
  index = -1;
  return Increment() ? table->items[index] : nullptr;
}

VK_OBJECT* VK_HASH_TABLE_ITERATOR::ToLast() {
  index = static_cast<int>(table->size);
  // Starts from one past the end so that Decrement's scan begins at the last slot.
  return Decrement() ? table->items[index] : nullptr;
}

vk_boolean VK_HASH_TABLE_ITERATOR::AtFirst() const {
  // Works on a copy, so the cursor does not move; true when no occupied slot lies before the
  // cursor, as for an empty table.
  VK_HASH_TABLE_ITERATOR copy(*this);
  return copy.Decrement() ? 0 : 1;
}

vk_boolean VK_HASH_TABLE_ITERATOR::AtLast() const {
  VK_HASH_TABLE_ITERATOR copy(*this);
  return copy.Increment() ? 0 : 1;
}

VK_OBJECT* VK_HASH_TABLE_ITERATOR::FindFirst(const VK_OBJECT* obj) {
  Reset();
  return FindNext(obj);
}

// The table's own search: it does not depend on where the cursor stood.
VK_OBJECT* VK_HASH_TABLE_ITERATOR::FindNext(const VK_OBJECT* obj) {
  if (!obj) return nullptr;
  // The cursor becomes whatever slot the search stopped at. On a miss that is an empty slot or
  // size, so Current and Remove answer null there.
  index = static_cast<int>(table->FindOccupiedIndex(obj));
  return table->ItemAt(static_cast<unsigned int>(index));
}

VK_OBJECT* VK_HASH_TABLE_ITERATOR::Remove() {
  if (index < 0) return nullptr;
  // The cursor stays on the now-deleted slot, and the next Increment carries on from there. The
  // base class is not told here, unlike the table's own Remove.
  VK_OBJECT* x = table->RemoveAtIndex(static_cast<unsigned int>(index));
  VkRelease(x);
  return x;
}

VK_OBJECT* VK_HASH_TABLE_ITERATOR::RemoveNext(const VK_OBJECT* obj) {
  // Finds by value from the table's own probe, so the element removed is the first equal one on
  // its probe path, wherever the cursor stood.
  return FindNext(obj) ? Remove() : nullptr;
}

// A set has no position to insert at, so both insertion calls answer null and store nothing.
VK_OBJECT* VK_HASH_TABLE_ITERATOR::InsertAfter(VK_OBJECT*) { return nullptr; }
VK_OBJECT* VK_HASH_TABLE_ITERATOR::InsertBefore(VK_OBJECT*) { return nullptr; }
