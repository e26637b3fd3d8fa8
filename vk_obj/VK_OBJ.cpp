/*
 * Implements the root object's default behaviour and the generic algorithms every container
 * inherits. VK_OBJECT works by identity: equality, ordering and hashing all use the object's
 * address, and its stored form is its class id followed by the header marker. VK_COLLECTION builds
 * searching, counting, selection, sorting, printing and persistence on the abstract Iterator,
 * First, Remove and Entries of a concrete container, and keeps element refCounts through the base
 * Insert and Remove family. Walks step the iterator before visiting, so a visitor may remove the
 * element it is given. Sorting passes its comparator and failure mark to the qsort adapter through
 * two file-scope variables.
 */
#include "VK_OBJ.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "VK_FACT.h"
#include "VK_IDS.h"
#include "VK_MISC.h"
#include "VK_STOR.h"

const int BIT_IN_BYTE = 8;
const int BYTE_IN_WORD = 2;

namespace {
// Zero-terminated id lists that IsKindOf scans: the class's ancestors' ids and its own, so a
// collection answers both VK_OBJECT_ID and VK_COLLECTION_ID.
const unsigned long objectIds[] = {VK_OBJECT_ID, 0};
const unsigned long collectionIds[] = {VK_OBJECT_ID, VK_COLLECTION_ID, 0};
const unsigned long iteratorIds[] = {VK_OBJECT_ID, VK_COLLECTION_ITERATOR_ID, 0};
// " Пустой объект " in code page 866.
const char emptyObjectText[] = " \x8F\xE3\xE1\xE2\xAE\xA9 \xAE\xA1\xEA\xA5\xAA\xE2 ";
// "Чтение pесуpса из файла %s в объект типа %s невозможно"
const char foreignHeaderText[] =
    "\x97\xE2\xA5\xAD\xA8\xA5 p\xA5\xE1\xE3p\xE1\xA0 \xA8\xA7 \xE4\xA0\xA9\xAB\xA0 %s \xA2 "
    "\xAE\xA1\xEA\xA5\xAA\xE2 \xE2\xA8\xAF\xA0 %s \xAD\xA5\xA2\xAE\xA7\xAC\xAE\xA6\xAD\xAE";
// "Чтение колекци из файла %s невозможна"
const char collectionReadText[] =
    "\x97\xE2\xA5\xAD\xA8\xA5 \xAA\xAE\xAB\xA5\xAA\xE6\xA8 \xA8\xA7 \xE4\xA0\xA9\xAB\xA0 %s "
    "\xAD\xA5\xA2\xAE\xA7\xAC\xAE\xA6\xAD\xA0";
}  // namespace

VK_OBJECT::~VK_OBJECT() {}

const char* VK_OBJECT::ClassName() const { return "VK_OBJECT::"; }
unsigned long VK_OBJECT::ClassId() const { return VK_OBJECT_ID; }
const unsigned long* VK_OBJECT::IdArray() const { return objectIds; }

vk_boolean VK_OBJECT::IsEqual(const VK_OBJECT* other) const {
  // An object is equal only to itself; a null or different pointer answers 0.
  return other && other->IsKindOf(ClassId()) && other == this ? 1 : 0;
}

sorted_status VK_OBJECT::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(ClassId())) return sorted_unrelated;
  // Address order is total among related objects and stays fixed for an object's lifetime, but
  // differs from run to run.
  uintptr_t a = reinterpret_cast<uintptr_t>(this), b = reinterpret_cast<uintptr_t>(other);
  if (a == b) return sorted_equal;
  return a < b ? sorted_less : sorted_greater;
}

unsigned VK_OBJECT::Hash() const {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(this));
}

VK_OBJECT* VK_OBJECT::NewSpecies() const { return nullptr; }
VK_OBJECT* VK_OBJECT::Duplicate() const { return nullptr; }
// Accounts for the two values StoreTo writes, the class id and the header marker.
unsigned long VK_OBJECT::BinaryStoreSize() const { return 8; }

vk_boolean VK_OBJECT::StoreTo(VK_STORAGE* s) const {
  if (!s) return 0;
  s->Write(ClassId());
  return s->Write(VK_HEADER_MARKER);
}

// Accepts two forms: the marker alone, when a caller has already read the class id (as the
// collection loader does before BuildObject), or the class id followed by the marker.
vk_boolean VK_OBJECT::ReadFrom(VK_STORAGE* s) {
  if (!s) return 0;
  unsigned long v = 0;
  vk_boolean ok = s->Read(v);
  if (!ok) return 0;
  if (v == VK_HEADER_MARKER) return ok;
  if (v == ClassId()) {
    unsigned long marker;
    return s->Read(marker);
  }
  // Any other first value is another class's header; the warning names the storage (empty when it
  // has no name) and this class.
  SystemMessage(VK_MSG_WARNING, "VK_OBJ", 113, 0, foreignHeaderText,
                s->GetName() ? s->GetName() : "", ClassName());
  return 0;
}

std::ostream& VK_OBJECT::PrintTo(std::ostream& os) const { return os << emptyObjectText; }

vk_boolean VK_OBJECT::IsKindOf(unsigned long id) const {
  // Zero ends every id array, so it can never name a class.
  if (id == 0) return 0;
  for (const unsigned long* p = IdArray(); p && *p; ++p)
    if (*p == id) return 1;
  return 0;
}

vk_boolean VK_OBJECT::IsKindOf(const VK_OBJECT& other) const { return IsKindOf(other.ClassId()); }

vk_boolean SmartDestroy(VK_OBJECT* obj) {
  // Only an object that no holder counts is deleted; a held one is left alone and 0 answered, so
  // emptying one container spares elements another still holds.
  if (!obj || obj->refCount != 0) return 0;
  delete obj;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Collection protocol
// ---------------------------------------------------------------------------------------------

namespace {

// Walks a container the way every generic algorithm does: x = Current(); while x, step first,
// then deal with x (which may therefore be removed safely), then take the next Current().
// The visitor answers false to stop early.
template <typename Visit>
void walk(const VK_COLLECTION* c, Visit visit) {
  // The iterator is the caller's to delete, which happens after the loop whether or not the
  // visitor stopped early.
  VK_COLLECTION_ITERATOR* it = c->Iterator();
  if (!it) return;
  VK_OBJECT* x = it->Current();
  while (x) {
    it->Increment();
    if (!visit(x)) break;
    x = it->Current();
  }
  delete it;
}

// The sort's comparator and failure mark are process-wide, as qsort gives no context.
VK_COMPARE_FUNCTION sortCompare = nullptr;
// Set when the comparator answers anything but equal, less or greater, such as sorted_unrelated.
bool sortFailed = false;

int sortAdapter(const void* a, const void* b) {
  const VK_OBJECT* x = *static_cast<VK_OBJECT* const*>(a);
  const VK_OBJECT* y = *static_cast<VK_OBJECT* const*>(b);
  switch (sortCompare(x, y)) {
    case sorted_equal:
      return 0;
    case sorted_less:
      return -1;
    case sorted_greater:
      return 1;
    default:
      // Answering 0 lets qsort finish; the mark then makes SortedBy leave the container unchanged.
      sortFailed = true;
      return 0;
  }
}

// Sort's comparator: each element's own CompareTo, which for plain objects is address order.
sorted_status compareElements(const VK_OBJECT* a, const VK_OBJECT* b) { return a->CompareTo(b); }

}  // namespace

VK_COLLECTION::~VK_COLLECTION() {}

const char* VK_COLLECTION::ClassName() const { return "VK_COLLECTION::"; }
unsigned long VK_COLLECTION::ClassId() const { return VK_COLLECTION_ID; }
const unsigned long* VK_COLLECTION::IdArray() const { return collectionIds; }

vk_boolean VK_COLLECTION::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(ClassId())) return 0;
  // Collections count as equal when their entry counts match, whatever they hold: two containers
  // of 3 entries each are equal.
  return static_cast<const VK_COLLECTION*>(other)->Entries() == Entries() ? 1 : 0;
}

sorted_status VK_COLLECTION::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(ClassId())) return sorted_unrelated;
  unsigned int a = Entries(), b = static_cast<const VK_COLLECTION*>(other)->Entries();
  if (a == b) return sorted_equal;
  return a < b ? sorted_less : sorted_greater;
}

VK_OBJECT* VK_COLLECTION::Insert(VK_OBJECT* obj) {
  // Only the holder count rises here; a concrete container links the element first and then calls
  // this.
  VkHold(obj);
  return obj;
}
VK_OBJECT* VK_COLLECTION::Prepend(VK_OBJECT* obj) {
  VkHold(obj);
  return obj;
}
VK_OBJECT* VK_COLLECTION::Append(VK_OBJECT* obj) {
  VkHold(obj);
  return obj;
}

VK_OBJECT* VK_COLLECTION::Remove(const VK_OBJECT* obj) {
  VK_OBJECT* o = const_cast<VK_OBJECT*>(obj);
  // The element arrives as const, yet its holder count must change.
  VkRelease(o);
  return o;
}

VK_OBJECT* VK_COLLECTION::RemoveReference(const VK_OBJECT* obj) {
  VK_OBJECT* o = const_cast<VK_OBJECT*>(obj);
  VkRelease(o);
  return o;
}

VK_OBJECT* VK_COLLECTION::GetFirst() {
  VK_OBJECT* x = First();
  // Remove answers null when it finds nothing equal by value.
  if (x && !Remove(x)) {
    // An element that is not equal to itself cannot be found by value; take it by identity
    // so that Clear and ClearAndDestroy always make progress.
    RemoveReference(x);
  }
  return x;
}

void VK_COLLECTION::Clear() {
  // Ends when First finds nothing; each round lowers one element's refCount without deleting it.
  while (GetFirst()) {
  }
}

// GetFirst has already lowered the count, so SmartDestroy deletes the element unless another
// holder remains.
void VK_COLLECTION::ClearAndDestroy() {
  while (VK_OBJECT* x = GetFirst()) SmartDestroy(x);
}

VK_OBJECT* VK_COLLECTION::Find(const VK_OBJECT* obj) const {
  if (!obj) return nullptr;
  VK_OBJECT* found = nullptr;
  walk(this, [&](VK_OBJECT* x) {
    // The probe's IsEqual decides, so the probe's class sets the meaning of equality.
    if (obj->IsEqual(x)) found = x;
    return !found;
  });
  return found;
}

VK_OBJECT* VK_COLLECTION::FindReference(const VK_OBJECT* obj) const {
  if (!obj) return nullptr;
  VK_OBJECT* found = nullptr;
  walk(this, [&](VK_OBJECT* x) {
    if (x == obj) found = x;
    return !found;
  });
  return found;
}

VK_OBJECT* VK_COLLECTION::FindBy(VK_TEST_FUNCTION pred, const void* data) const {
  if (!pred) return nullptr;
  VK_OBJECT* found = nullptr;
  walk(this, [&](VK_OBJECT* x) {
    if (pred(x, data) == 1) found = x;  // only exactly 1 counts as true
    return !found;
  });
  return found;
}

VK_COLLECTION* VK_COLLECTION::Select(VK_SELECT_FUNCTION fn, void* data) const {
  // NewSpecies gives an empty container of this class; anything that is not a collection is
  // deleted and null answered.
  VK_OBJECT* species = NewSpecies();
  if (!species) return nullptr;
  if (!species->IsKindOf(VK_COLLECTION_ID)) {
    delete species;
    return nullptr;
  }
  VK_COLLECTION* r = static_cast<VK_COLLECTION*>(species);
  // Without a selector the empty container is answered.
  if (!fn) return r;
  walk(this, [&](VK_OBJECT* x) {
    // The selector may answer the element itself or another object; a null answer skips it. Insert
    // raises the kept object's refCount.
    if (VK_OBJECT* y = fn(x, data)) r->Insert(y);
    return true;
  });
  return r;
}

unsigned int VK_COLLECTION::OccurrencesOf(const VK_OBJECT* obj) const {
  if (!obj) return 0;
  unsigned int n = 0;
  walk(this, [&](VK_OBJECT* x) {
    if (obj->IsEqual(x) != 0) ++n;
    return true;
  });
  return n;
}

// A null obj counts nothing, because the walk stops at the first null element.
unsigned int VK_COLLECTION::OccurrencesOfReference(const VK_OBJECT* obj) const {
  unsigned int n = 0;
  walk(this, [&](VK_OBJECT* x) {
    if (x == obj) ++n;
    return true;
  });
  return n;
}

unsigned int VK_COLLECTION::OccurrencesOfBy(VK_TEST_FUNCTION pred, const void* data) const {
  if (!pred) return 0;
  unsigned int n = 0;
  walk(this, [&](VK_OBJECT* x) {
    if (pred(x, data) == 1) ++n;
    return true;
  });
  return n;
}

void VK_COLLECTION::Apply(VK_APPLY_FUNCTION fn, void* data) {
  if (!fn) return;
  walk(this, [&](VK_OBJECT* x) {
    fn(x, data);
    return true;
  });
}

vk_boolean VK_COLLECTION::SortedBy(VK_COMPARE_FUNCTION cmp) {
  unsigned int n = Entries();
  // An empty container or a missing comparator answers 0 and changes nothing.
  if (n == 0 || !cmp) return 0;
  std::vector<VK_OBJECT*> items;
  items.reserve(n);
  VK_COLLECTION_ITERATOR* it = Iterator();
  if (!it) return 0;
  while (VK_OBJECT* x = (*it)()) items.push_back(x);
  delete it;
  if (items.empty()) return 0;

  // A comparator that sorts another container must not lose this sort's state.
  VK_COMPARE_FUNCTION savedCompare = sortCompare;
  bool savedFailed = sortFailed;
  sortCompare = cmp;
  sortFailed = false;
  // qsort keeps no order among equal elements.
  qsort(items.data(), items.size(), sizeof(VK_OBJECT*), sortAdapter);
  bool failed = sortFailed;
  sortCompare = savedCompare;
  sortFailed = savedFailed;
  // On a failed comparison the pointers were only rearranged in the vector, so the container is as
  // it was.
  if (failed) return 0;

  // Clear lowers each refCount and Append raises it again, so every count ends where it started.
  // An element held once goes 1, 0, 1 and is never destroyed, since Clear does not call
  // SmartDestroy.
  Clear();
  for (VK_OBJECT* x : items) Append(x);
  return 1;
}

vk_boolean VK_COLLECTION::Sort() { return SortedBy(compareElements); }

void VK_COLLECTION::AddContainsTo(VK_COLLECTION* other) const {
  if (!other) return;
  VK_COLLECTION_ITERATOR* it = Iterator();
  if (!it) return;
  while (VK_OBJECT* x = (*it)()) other->Insert(x);
  delete it;
}

vk_boolean VK_COLLECTION::Contains(const VK_OBJECT* obj) const { return Find(obj) ? 1 : 0; }

unsigned long VK_COLLECTION::BinaryStoreSize() const {
  // The 4 is the element count. A collection of two plain objects comes to 8 + 4 + 8 + 8 = 28.
  unsigned long size = VK_OBJECT::BinaryStoreSize() + 4;
  walk(this, [&](VK_OBJECT* x) {
    size += x->BinaryStoreSize();
    return true;
  });
  return size;
}

// The stored count is the number of elements written, so that a reader always finds as many
// elements as the count announces; a write that fails makes the whole store fail.
vk_boolean VK_COLLECTION::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  unsigned long count = 0;
  walk(this, [&](VK_OBJECT*) {
    ++count;
    return true;
  });
  if (!s->Write(count)) return 0;
  bool ok = true;
  walk(this, [&](VK_OBJECT* x) {
    // The first element that fails to store stops the walk.
    ok = x->StoreTo(s) != 0;
    return ok;
  });
  return ok ? 1 : 0;
}

// Every element costs at least its 8-byte header, so the loop ends with the file however large
// the stored count; nesting is bounded by the loader's depth counter.
vk_boolean VK_COLLECTION::ReadFrom(VK_STORAGE* s) {
  VK_LOAD_DEPTH depth;
  if (depth.Exceeded()) return 0;
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  unsigned long n = 0;
  if (!s->Read(n)) return 0;
  for (unsigned long i = 0; i < n; ++i) {
    unsigned long id = 0;
    if (!s->Read(id)) {
      SystemMessage(VK_MSG_WARNING, "VK_OBJ", 246, 0, collectionReadText,
                    s->GetName() ? s->GetName() : "");
      return 0;
    }
    // BuildObject creates an object from the class id just read, so the element's ReadFrom meets
    // the marker first.
    VK_OBJECT* element = BuildObject(id);
    if (!element) return 0;
    if (!element->ReadFrom(s)) {
      // The element is not held yet, so a plain delete is used; elements read before it stay in
      // the container.
      delete element;
      return 0;
    }
    // A set keeps an element equal to one it holds already; the newcomer is not needed.
    if (Insert(element) != element) SmartDestroy(element);
  }
  return 1;
}

std::ostream& VK_COLLECTION::PrintTo(std::ostream& os) const {
  // std::dec changes the caller's stream, so its flags are restored before the elements print.
  std::ios_base::fmtflags flags = os.flags();
  os << "Collection " << ClassName() << "entries = " << std::dec << Entries() << " Begin\n";
  os.flags(flags);
  walk(this, [&](VK_OBJECT* x) {
    x->PrintTo(os) << "\n";
    return true;
  });
  return os << "End of Collecion\n";
}

const char* VK_COLLECTION_ITERATOR::ClassName() const { return "VK_COLLECTION_ITERATOR::"; }
unsigned long VK_COLLECTION_ITERATOR::ClassId() const { return VK_COLLECTION_ITERATOR_ID; }
const unsigned long* VK_COLLECTION_ITERATOR::IdArray() const { return iteratorIds; }

VK_OBJECT* VK_COLLECTION_ITERATOR::RemoveNext(const VK_OBJECT* obj) {
  // A fresh cursor searches from the start; one already moved searches on from its place.
  VK_OBJECT* x = AtFirst() ? FindFirst(obj) : FindNext(obj);
  return x ? Remove() : nullptr;
}
