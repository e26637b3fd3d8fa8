/*
 * Keeps a circular, doubly linked ring of VK_OBJECT elements reachable through a single `last`
 * pointer, whose `next` is the first node, with `count` tracking the nodes. Linking, unlinking,
 * searching and releasing nodes go through the vk_dchain helpers, while holding elements goes
 * through the VK_COLLECTION base calls or VkHold and VkRelease. The iterator keeps `anchor`, the
 * node before its cursor, so the cursor is always `anchor->next`. A ring has no end, so walks,
 * sorting, persistence and printing are done here over the ring. An iterator made on an empty list
 * has a null anchor and picks up the list's last node on its first insertion.
 */
#include "VK_CLIST.h"

#include "VK_DLIST.h"
#include "VK_FACT.h"
#include "VK_IDS.h"
#include "VK_STOR.h"
#include "private/vk_dchain.h"
#include "private/vk_listfind.h"

namespace {

// Id arrays run from the most general class to this one and end with 0.
const unsigned long clistIds[] = {VK_OBJECT_ID, VK_COLLECTION_ID, VK_CLIST_ID, 0};
const unsigned long clistIteratorIds[] = {VK_OBJECT_ID, VK_COLLECTION_ITERATOR_ID, VK_CLIST_ITERATOR_ID, 0};

VK_OBJECT* createClist() { return new VK_CLIST(); }

// Runs at static initialization; the variable exists only so the registration call happens,
// letting the factory create a list from VK_CLIST_ID.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_CLIST_ID, "VK_CLIST::", createClist);

// Visits every element from the first to the last, once. A null element is passed over, as
// the other containers' walks never hand one out either. visit answers false to stop.
template <typename Visit>
void walkElements(VK_DLIST_NODE* last, Visit visit) {
  // A null element makes the callback answer true, so the walk goes on past it without calling
  // visit.
  vk_dchain::forEach(last, [&](VK_DLIST_NODE* n) { return !n->element || visit(n->element); });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// List
// ---------------------------------------------------------------------------------------------

VK_CLIST::VK_CLIST(const VK_CLIST& other) : VK_COLLECTION(other), count(0), last(nullptr) {
  // This walks the raw chain rather than walkElements, so null elements are copied too, in order.
  // The qualified call appends without virtual dispatch.
  vk_dchain::forEach(other.last, [this](VK_DLIST_NODE* n) {
    VK_CLIST::Append(n->element);
    return true;
  });
}

// Passing true releases the nodes as ClearAndDestroy does, while Clear passes false.
VK_CLIST::~VK_CLIST() { vk_dchain::release(last, count, true); }

const char* VK_CLIST::ClassName() const { return "VK_CLIST::"; }
unsigned long VK_CLIST::ClassId() const { return VK_CLIST_ID; }
const unsigned long* VK_CLIST::IdArray() const { return clistIds; }
VK_OBJECT* VK_CLIST::NewSpecies() const { return new VK_CLIST(); }
VK_OBJECT* VK_CLIST::Duplicate() const { return new VK_CLIST(*this); }

VK_OBJECT* VK_CLIST::Append(VK_OBJECT* obj) {
  // link puts the new node behind the node it is given; moving `last` onto it makes it the new
  // tail.
  last = vk_dchain::link(last, count, last, obj);
  return VK_COLLECTION::Append(obj);
}

VK_OBJECT* VK_CLIST::Prepend(VK_OBJECT* obj) {
  // Linked behind the tail without moving `last`, the new node becomes the ring's first node,
  // `last->next`.
  vk_dchain::link(last, count, last, obj);
  return VK_COLLECTION::Prepend(obj);
}

VK_OBJECT* VK_CLIST::Insert(VK_OBJECT* obj) { return Append(obj); }

VK_OBJECT* VK_CLIST::GetFirst() {
  if (!last) return nullptr;
  // Takes out the head node (`last->next`). On a one-node ring this empties the list.
  VK_OBJECT* x = vk_dchain::unlink(last, count, last->next);
  VkRelease(x);
  return x;
}

VK_OBJECT* VK_CLIST::Remove(const VK_OBJECT* obj) {
  if (!obj) return nullptr;
  // Matches by value through obj->IsEqual, skipping null elements. Only the first match from the
  // head is unlinked.
  VK_DLIST_NODE* n = vk_dchain::findNode(last, [obj](const VK_OBJECT* x) { return x && obj->IsEqual(x); });
  return n ? VK_COLLECTION::Remove(vk_dchain::unlink(last, count, n)) : nullptr;
}

VK_OBJECT* VK_CLIST::RemoveReference(const VK_OBJECT* obj) {
  if (!obj) return nullptr;
  // Matches by identity, so of two equal but distinct objects only the very one passed is removed.
  VK_DLIST_NODE* n = vk_dchain::findNode(last, [obj](const VK_OBJECT* x) { return x == obj; });
  return n ? VK_COLLECTION::RemoveReference(vk_dchain::unlink(last, count, n)) : nullptr;
}

void VK_CLIST::Clear() { vk_dchain::release(last, count, false); }
void VK_CLIST::ClearAndDestroy() { vk_dchain::release(last, count, true); }

// Out-of-range indexes are handled inside vk_dchain::at, which is given this class name, code and
// message.
VK_OBJECT* VK_CLIST::At(unsigned int i) {
  return vk_dchain::at(last, i, "VK_CLIST", 201, "VK_CLIST: Index out of range");
}

// With a non-null `last` the head is `last->next`; on a one-node ring that is `last` itself.
VK_OBJECT* VK_CLIST::First() { return last ? last->next->element : nullptr; }
VK_OBJECT* VK_CLIST::Last() { return last ? last->element : nullptr; }
unsigned int VK_CLIST::Entries() const { return count; }
vk_boolean VK_CLIST::IsEmpty() const { return last ? 0 : 1; }
VK_COLLECTION_ITERATOR* VK_CLIST::Iterator() const { return new VK_CLIST_ITERATOR(this); }

VK_OBJECT* VK_CLIST::Find(const VK_OBJECT* obj) const {
  if (!obj) return nullptr;
  VK_OBJECT* found = nullptr;
  // The callback returns `!found`, so the walk stops at the first equal element, which is the one
  // nearest the head.
  walkElements(last, [&](VK_OBJECT* x) {
    if (obj->IsEqual(x)) found = x;
    return !found;
  });
  return found;
}

VK_OBJECT* VK_CLIST::FindReference(const VK_OBJECT* obj) const {
  if (!obj) return nullptr;
  VK_OBJECT* found = nullptr;
  walkElements(last, [&](VK_OBJECT* x) {
    if (x == obj) found = x;
    return !found;
  });
  return found;
}

// Any answer but 0 counts as true here.
VK_OBJECT* VK_CLIST::FindBy(VK_TEST_FUNCTION pred, const void* data) const {
  if (!pred) return nullptr;
  VK_OBJECT* found = nullptr;
  walkElements(last, [&](VK_OBJECT* x) {
    if (pred(x, data)) found = x;
    return !found;
  });
  return found;
}

VK_COLLECTION* VK_CLIST::Select(VK_SELECT_FUNCTION fn, void* data) const {
  // The result comes from NewSpecies, so a subclass yields its own kind. A species that is not a
  // collection is deleted and null returned.
  VK_OBJECT* species = NewSpecies();
  if (!species) return nullptr;
  if (!species->IsKindOf(VK_COLLECTION_ID)) {
    delete species;
    return nullptr;
  }
  VK_COLLECTION* r = static_cast<VK_COLLECTION*>(species);
  // Without a function the empty collection is still returned, not null.
  if (!fn) return r;
  walkElements(last, [&](VK_OBJECT* x) {
    // The object that fn returns is inserted, not x, so fn may map elements as well as filter
    // them.
    if (VK_OBJECT* y = fn(x, data)) r->Insert(y);
    return true;
  });
  return r;
}

unsigned int VK_CLIST::OccurrencesOf(const VK_OBJECT* obj) const {
  if (!obj) return 0;
  unsigned int n = 0;
  walkElements(last, [&](VK_OBJECT* x) {
    if (obj->IsEqual(x)) ++n;
    return true;
  });
  return n;
}

unsigned int VK_CLIST::OccurrencesOfReference(const VK_OBJECT* obj) const {
  if (!obj) return 0;
  unsigned int n = 0;
  walkElements(last, [&](VK_OBJECT* x) {
    if (x == obj) ++n;
    return true;
  });
  return n;
}

unsigned int VK_CLIST::OccurrencesOfBy(VK_TEST_FUNCTION pred, const void* data) const {
  if (!pred) return 0;
  unsigned int n = 0;
  walkElements(last, [&](VK_OBJECT* x) {
    if (pred(x, data)) ++n;
    return true;
  });
  return n;
}

void VK_CLIST::Apply(VK_APPLY_FUNCTION fn, void* data) {
  if (!fn) return;
  walkElements(last, [&](VK_OBJECT* x) {
    fn(x, data);
    return true;
  });
}

void VK_CLIST::AddContainsTo(VK_COLLECTION* other) const {
  if (!other) return;
  walkElements(last, [&](VK_OBJECT* x) {
    other->Insert(x);
    return true;
  });
}

// The shared sort walks an iterator to its end, which this list's iterator never reaches; the
// elements are sorted in a doubly linked list and taken back in their new order.
vk_boolean VK_CLIST::SortedBy(VK_COMPARE_FUNCTION cmp) {
  // walkElements skips nulls and GetFirst below stops at the first null, so a list holding one is
  // refused rather than rebuilt without it.
  if (vk_dchain::hasNullElement(last)) return 0;
  VK_DLIST sorted;
  walkElements(last, [&](VK_OBJECT* x) {
    sorted.Append(x);
    return true;
  });
  if (!sorted.SortedBy(cmp)) {
    // On failure the temporary list is cleared without destroying, and this list is left
    // untouched.
    sorted.Clear();
    return 0;
  }
  Clear();
  while (VK_OBJECT* x = sorted.GetFirst()) Append(x);
  return 1;
}

vk_boolean VK_CLIST::IsEqual(const VK_OBJECT* other) const {
  // IsKindOf accepts subclasses as well. Equal counts are checked first, so the element comparison
  // runs only on rings of the same length.
  if (!other || !other->IsKindOf(ClassId())) return 0;
  const VK_CLIST* o = static_cast<const VK_CLIST*>(other);
  return o->count == count ? vk_dchain::equal(last, o->last) : 0;
}

sorted_status VK_CLIST::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(ClassId())) return sorted_unrelated;
  const VK_CLIST* o = static_cast<const VK_CLIST*>(other);
  // Example: a 2-element list against a 3-element one is sorted_less whatever the elements are;
  // only equal counts compare elementwise.
  if (count != o->count) return count < o->count ? sorted_less : sorted_greater;
  return vk_dchain::compare(last, o->last);
}

// Persistence and printing as for every container (the shared versions would walk the endless
// iterator): the count, then each element's full stored form, first to last.
unsigned long VK_CLIST::BinaryStoreSize() const {
  // The 4 bytes hold the element count written by StoreTo.
  unsigned long size = VK_OBJECT::BinaryStoreSize() + 4;
  walkElements(last, [&](VK_OBJECT* x) {
    size += x->BinaryStoreSize();
    return true;
  });
  return size;
}

vk_boolean VK_CLIST::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  unsigned long stored = 0;
  // Nulls are skipped when storing, so the stored count is that of the non-null elements, which
  // can be less than `count`. It matches the number of element records that follow.
  walkElements(last, [&](VK_OBJECT*) {
    ++stored;
    return true;
  });
  if (!s->Write(stored)) return 0;
  bool ok = true;
  walkElements(last, [&](VK_OBJECT* x) {
    // The walk stops at the first element that fails to store and the whole call answers 0.
    ok = x->StoreTo(s) != 0;
    return ok;
  });
  return ok ? 1 : 0;
}

std::ostream& VK_CLIST::PrintTo(std::ostream& os) const {
  // The count is printed in decimal, and the caller's stream flags are restored before the
  // elements print.
  std::ios_base::fmtflags flags = os.flags();
  os << "Collection " << ClassName() << "entries = " << std::dec << Entries() << " Begin\n";
  os.flags(flags);
  walkElements(last, [&](VK_OBJECT* x) {
    x->PrintTo(os) << "\n";
    return true;
  });
  return os << "End of Collecion\n";
}

// ---------------------------------------------------------------------------------------------
// Iterator
// ---------------------------------------------------------------------------------------------

VK_CLIST_ITERATOR::VK_CLIST_ITERATOR(const VK_CLIST* l) : list(const_cast<VK_CLIST*>(l)), anchor(l->last) {}

const char* VK_CLIST_ITERATOR::ClassName() const { return "VK_CLIST_ITERATOR::"; }
unsigned long VK_CLIST_ITERATOR::ClassId() const { return VK_CLIST_ITERATOR_ID; }
const unsigned long* VK_CLIST_ITERATOR::IdArray() const { return clistIteratorIds; }

vk_boolean VK_CLIST_ITERATOR::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(VK_CLIST_ITERATOR_ID)) return 0;
  // Two iterators are equal when they walk the same list, wherever their cursors stand.
  return static_cast<const VK_CLIST_ITERATOR*>(other)->list == list ? 1 : 0;
}

sorted_status VK_CLIST_ITERATOR::CompareTo(const VK_OBJECT* other) const {
  return IsEqual(other) ? sorted_equal : sorted_unrelated;
}

// Both build a fresh iterator on the same list, so the cursor starts at the first element; the
// position is not carried over.
VK_OBJECT* VK_CLIST_ITERATOR::NewSpecies() const { return new VK_CLIST_ITERATOR(list); }
VK_OBJECT* VK_CLIST_ITERATOR::Duplicate() const { return new VK_CLIST_ITERATOR(list); }

VK_OBJECT* VK_CLIST_ITERATOR::operator()() {
  // Answers the cursor element and then moves the cursor one node on. Past the tail it wraps to
  // the head, so this never returns null for a non-empty list.
  if (!anchor) return nullptr;
  anchor = anchor->next;
  return anchor->element;
}

// The cursor is the node after the anchor, so this is the element the next operator() call will
// answer.
VK_OBJECT* VK_CLIST_ITERATOR::Current() const { return anchor ? anchor->next->element : nullptr; }

vk_boolean VK_CLIST_ITERATOR::Increment() {
  if (!anchor) return 0;
  anchor = anchor->next;
  return 1;
}

// Stepping the anchor back moves the cursor back; from the head it wraps to the tail.
vk_boolean VK_CLIST_ITERATOR::Decrement() {
  if (!anchor) return 0;
  anchor = anchor->prev;
  return 1;
}

void VK_CLIST_ITERATOR::Reset() {
  // With the anchor on `last` the cursor is the head. An iterator that has no anchor stays empty
  // until adopt.
  if (anchor) anchor = list->last;
}

VK_OBJECT* VK_CLIST_ITERATOR::ToFirst() {
  if (!anchor) return nullptr;
  Reset();
  return anchor->next->element;
}

VK_OBJECT* VK_CLIST_ITERATOR::ToLast() {
  if (!anchor) return nullptr;
  // With the anchor on the node before the tail, the cursor is the tail.
  anchor = list->last->prev;
  return list->last->element;
}

// At the head exactly when the anchor is the tail, since the head follows it.
vk_boolean VK_CLIST_ITERATOR::AtFirst() const { return anchor && anchor == list->last ? 1 : 0; }
// At the tail when the cursor, anchor->next, is `last`. On a one-node ring both AtFirst and AtLast
// hold.
vk_boolean VK_CLIST_ITERATOR::AtLast() const { return anchor && anchor->next == list->last ? 1 : 0; }

VK_OBJECT* VK_CLIST_ITERATOR::FindFirst(const VK_OBJECT* obj) {
  using namespace vk_listfind;
  // The search is handed the anchor, so it starts from the cursor, and the count bounds it to one
  // lap of the ring.
  return find<Bound::oneRound>(*this, anchor, list->count, obj, From::first);
}

// One round: the elements after the cursor, and last the cursor element itself.
VK_OBJECT* VK_CLIST_ITERATOR::FindNext(const VK_OBJECT* obj) {
  using namespace vk_listfind;
  return find<Bound::oneRound>(*this, anchor, list->count, obj, From::next);
}

VK_OBJECT* VK_CLIST_ITERATOR::Remove() {
  if (!anchor) return nullptr;
  // The cursor node goes. The anchor stays, so after unlinking the following node becomes the
  // cursor.
  VK_DLIST_NODE* removed = anchor->next;
  // Without this the anchor would point at the freed node.
  if (removed == anchor) anchor = nullptr;  // the only node: list and iterator become empty
  VK_OBJECT* x = vk_dchain::unlink(list->last, list->count, removed);
  VkRelease(x);
  return x;
}

void VK_CLIST_ITERATOR::adopt() {
  // Lets an iterator made on an empty list, or emptied by Remove, take up nodes that were added to
  // the list meanwhile.
  if (!anchor && list->last) anchor = list->last;
}

VK_OBJECT* VK_CLIST_ITERATOR::insertIntoEmpty(VK_OBJECT* obj) {
  // Append sets `list->last`, and on a one-node ring the anchor's successor is the node itself.
  list->Append(obj);
  anchor = list->last;  // its successor, the new node itself, is the cursor
  return obj;
}

VK_OBJECT* VK_CLIST_ITERATOR::InsertBefore(VK_OBJECT* obj) {
  adopt();
  if (!anchor) return insertIntoEmpty(obj);
  // The node goes after the anchor, that is in front of the old cursor, and becomes the cursor
  // itself. In front of the head, with the anchor on `last`, it becomes the new head because
  // `last` does not move.
  vk_dchain::link(list->last, list->count, anchor, obj);
  VkHold(obj);
  return obj;
}

// Behind the last element the new one becomes the last, as in the other lists.
VK_OBJECT* VK_CLIST_ITERATOR::InsertAfter(VK_OBJECT* obj) {
  adopt();
  if (!anchor) return insertIntoEmpty(obj);
  VK_DLIST_NODE* cursor = anchor->next;
  // The new node goes right behind the cursor.
  VK_DLIST_NODE* n = vk_dchain::link(list->last, list->count, cursor, obj);
  // Only here is `last` moved: inserting behind the tail makes the new node the tail.
  if (cursor == list->last) list->last = n;
  // The old cursor becomes the anchor, so the freshly inserted node is now the cursor.
  anchor = cursor;
  VkHold(obj);
  return obj;
}
