/*
 * Keeps a sequence of object pointers in a circular, singly linked ring that is reached through
 * its last node, whose next link is the first node. Appending, prepending and taking the first
 * element therefore each cost one step. A count is kept beside the ring, and every removal unlinks
 * the node after a given predecessor. The iterator holds that predecessor (the anchor) rather than
 * the cursor node, so it can remove or insert at the cursor without a back link. When the anchor
 * is the last node, a flag tells whether the cursor is on the first element or past the end.
 */
#include "VK_SLIST.h"

#include <vector>

#include "VK_FACT.h"
#include "VK_IDS.h"
#include "VK_MISC.h"
#include "VK_STOR.h"
#include "private/vk_listfind.h"

namespace {

const unsigned long slistIds[] = {VK_OBJECT_ID, VK_COLLECTION_ID, VK_SLIST_ID, 0};
const unsigned long slistIteratorIds[] = {VK_OBJECT_ID, VK_COLLECTION_ITERATOR_ID, VK_SLIST_ITERATOR_ID, 0};

VK_OBJECT* createSlist() { return new VK_SLIST(); }

// Registers the creator under the same id and name string that ClassId and ClassName return.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_SLIST_ID, "VK_SLIST::", createSlist);

// Element equality that a null element takes part in: two nulls are equal, a null and an
// object are not.
bool sameElement(const VK_OBJECT* x, const VK_OBJECT* y) {
  if (!x || !y) return x == y;
  return x->IsEqual(y) == 1;
}

// Ordering follows the same rule: two nulls compare equal, and a null beside an object is
// unrelated.
sorted_status compareElement(const VK_OBJECT* x, const VK_OBJECT* y) {
  if (!x || !y) return x == y ? sorted_equal : sorted_unrelated;
  return x->CompareTo(y);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// List
// ---------------------------------------------------------------------------------------------

// Walks the source's nodes rather than its iterator, so that a null element does not end the
// copy early. An element that cannot copy itself is shared instead of being lost.
VK_SLIST::VK_SLIST(const VK_SLIST& other) : VK_COLLECTION(other), count(0), last(nullptr) {
  if (!other.last) return;
  VK_SLIST_NODE* n = other.last;
  do {
    n = n->next;
    VK_OBJECT* x = n->element;
    VK_OBJECT* copy = x ? x->Duplicate() : nullptr;
    // Qualified so the call goes to this class's Append, which links the node in as the new last
    // one and counts it.
    VK_SLIST::Append(copy ? copy : x);
  } while (n != other.last);
}

VK_SLIST::~VK_SLIST() { release(true); }

const char* VK_SLIST::ClassName() const { return "VK_SLIST::"; }
unsigned long VK_SLIST::ClassId() const { return VK_SLIST_ID; }
const unsigned long* VK_SLIST::IdArray() const { return slistIds; }
VK_OBJECT* VK_SLIST::NewSpecies() const { return new VK_SLIST(); }
VK_OBJECT* VK_SLIST::Duplicate() const { return new VK_SLIST(*this); }

VK_OBJECT* VK_SLIST::Append(VK_OBJECT* obj) {
  VK_SLIST_NODE* n = new VK_SLIST_NODE{nullptr, obj};
  // Linking after last puts the node in front of the first one; moving last onto it then makes it
  // the end of the ring.
  if (last) {
    n->next = last->next;
    last->next = n;
  } else {
    n->next = n;
  }
  last = n;
  ++count;
  return VK_COLLECTION::Append(obj);
}

VK_OBJECT* VK_SLIST::Prepend(VK_OBJECT* obj) {
  VK_SLIST_NODE* n = new VK_SLIST_NODE{nullptr, obj};
  // Links the node as Append does, but last stays, so the new node becomes the first; only in an
  // empty list is it the last as well.
  if (last) {
    n->next = last->next;
    last->next = n;
  } else {
    n->next = n;
    last = n;
  }
  ++count;
  return VK_COLLECTION::Prepend(obj);
}

VK_OBJECT* VK_SLIST::Insert(VK_OBJECT* obj) { return Append(obj); }

// Unlinks and frees the node after prev and hands back its element, which is not destroyed; the
// list must not be empty. A node that is its own successor was the only one, so the ring is gone;
// if it was last, prev becomes last.
VK_OBJECT* VK_SLIST::unlinkAfter(VK_SLIST_NODE* prev) {
  VK_SLIST_NODE* n = prev->next;
  if (n == prev) {
    last = nullptr;
  } else {
    prev->next = n->next;
    if (n == last) last = prev;
  }
  --count;
  VK_OBJECT* x = n->element;
  delete n;
  return x;
}

VK_OBJECT* VK_SLIST::GetFirst() {
  if (!last) return nullptr;
  VK_OBJECT* x = unlinkAfter(last);
  // VkRelease is called, but the element is returned rather than destroyed.
  VkRelease(x);
  return x;
}

VK_OBJECT* VK_SLIST::Remove(const VK_OBJECT* obj) {
  if (!obj || !last) return nullptr;
  VK_SLIST_NODE* prev = last;
  do {
    VK_OBJECT* x = prev->next->element;
    // Uses obj->IsEqual and skips null elements; only the first equal element is taken out.
    if (x && obj->IsEqual(x)) return VK_COLLECTION::Remove(unlinkAfter(prev));
    prev = prev->next;
  } while (prev != last);
  return nullptr;
}

VK_OBJECT* VK_SLIST::RemoveReference(const VK_OBJECT* obj) {
  if (!obj || !last) return nullptr;
  VK_SLIST_NODE* prev = last;
  do {
    // Matches by address only, not by IsEqual.
    if (prev->next->element == obj) return VK_COLLECTION::RemoveReference(unlinkAfter(prev));
    prev = prev->next;
  } while (prev != last);
  return nullptr;
}

// Counts nodes rather than waiting for a null from GetFirst, which a null element would give.
void VK_SLIST::release(bool destroy) {
  while (last) {
    VK_OBJECT* x = unlinkAfter(last);
    VkRelease(x);
    // Only ClearAndDestroy and the destructor pass true; Clear releases elements but leaves them
    // alive.
    if (destroy) SmartDestroy(x);
  }
}

void VK_SLIST::Clear() { release(false); }
void VK_SLIST::ClearAndDestroy() { release(true); }

VK_OBJECT* VK_SLIST::At(unsigned int i) {
  if (!last) return nullptr;
  VK_SLIST_NODE* first = last->next;
  VK_SLIST_NODE* n = first;
  // With three elements, i = 2 steps twice and returns the third; i = 3 steps round to the first
  // node again and is caught as out of range.
  for (unsigned int k = 0; k < i; ++k) {
    n = n->next;
    if (n == first) {
      SystemMessage(VK_MSG_WARNING, "VK_SLIST", 220, 0, "VK_SLIST: Index out of range");
      return nullptr;
    }
  }
  return n->element;
}

VK_OBJECT* VK_SLIST::First() { return last ? last->next->element : nullptr; }
VK_OBJECT* VK_SLIST::Last() { return last ? last->element : nullptr; }
unsigned int VK_SLIST::Entries() const { return count; }

vk_boolean VK_SLIST::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  // The count is written before the elements, each of which stores itself; the first failed write
  // ends the store with 0.
  if (!s->Write(static_cast<unsigned long>(count))) return 0;
  VK_SLIST_ITERATOR it(this);
  while (VK_OBJECT* x = it())
    if (!x->StoreTo(s)) return 0;
  return 1;
}
vk_boolean VK_SLIST::IsEmpty() const { return last ? 0 : 1; }

void VK_SLIST::Apply(VK_APPLY_FUNCTION fn, void* data) {
  if (!fn) return;
  VK_SLIST_ITERATOR it(this);
  while (VK_OBJECT* x = it()) fn(x, data);
}

// A null element cannot be compared; sorting would otherwise drop whatever follows it.
vk_boolean VK_SLIST::SortedBy(VK_COMPARE_FUNCTION cmp) {
  if (last) {
    VK_SLIST_NODE* n = last;
    do {
      n = n->next;
      // Returns 0 without sorting if any element is null.
      if (!n->element) return 0;
    } while (n != last);
  }
  return VK_COLLECTION::SortedBy(cmp);
}

VK_COLLECTION_ITERATOR* VK_SLIST::Iterator() const { return new VK_SLIST_ITERATOR(this); }

vk_boolean VK_SLIST::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(ClassId())) return 0;
  const VK_SLIST* o = static_cast<const VK_SLIST*>(other);
  // Counts are checked first, so when the two rings are walked side by side they end together.
  if (o->count != count) return 0;
  // With equal counts, one empty ring means both are empty.
  if (!last || !o->last) return last == o->last ? 1 : 0;
  for (VK_SLIST_NODE *a = last->next, *b = o->last->next;; a = a->next, b = b->next) {
    if (!sameElement(a->element, b->element)) return 0;
    if (a == last || b == o->last) break;
  }
  return 1;
}

sorted_status VK_SLIST::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(ClassId())) return sorted_unrelated;
  const VK_SLIST* o = static_cast<const VK_SLIST*>(other);
  // Length decides before contents: a two-element list is less than any three-element list.
  if (count != o->count) return count < o->count ? sorted_less : sorted_greater;
  if (!last || !o->last) return sorted_equal;
  for (VK_SLIST_NODE *a = last->next, *b = o->last->next;; a = a->next, b = b->next) {
    sorted_status r = compareElement(a->element, b->element);
    if (r != sorted_equal) return r;
    if (a == last || b == o->last) break;
  }
  return sorted_equal;
}

// ---------------------------------------------------------------------------------------------
// Iterator
// ---------------------------------------------------------------------------------------------

const char* VK_SLIST_ITERATOR::ClassName() const { return "VK_SLIST_ITERATOR::"; }
unsigned long VK_SLIST_ITERATOR::ClassId() const { return VK_SLIST_ITERATOR_ID; }
const unsigned long* VK_SLIST_ITERATOR::IdArray() const { return slistIteratorIds; }

vk_boolean VK_SLIST_ITERATOR::IsEqual(const VK_OBJECT* other) const {
  // Position is ignored: two iterators over the same list are equal wherever they stand.
  if (!other || !other->IsKindOf(VK_SLIST_ITERATOR_ID)) return 0;
  return static_cast<const VK_SLIST_ITERATOR*>(other)->list == list ? 1 : 0;
}

sorted_status VK_SLIST_ITERATOR::CompareTo(const VK_OBJECT* other) const {
  return IsEqual(other) ? sorted_equal : sorted_unrelated;
}

// Built from the list alone, so the new iterator does not take over this one's position.
VK_OBJECT* VK_SLIST_ITERATOR::NewSpecies() const { return new VK_SLIST_ITERATOR(list); }
VK_OBJECT* VK_SLIST_ITERATOR::Duplicate() const { return new VK_SLIST_ITERATOR(list); }

// Nodes link only forward, so no backward step is offered.
vk_boolean VK_SLIST_ITERATOR::Decrement() { return 0; }

void VK_SLIST_ITERATOR::Reset() {
  // An iterator with no anchor is left as it is; only adopt attaches it once the list has nodes.
  if (!anchor) return;
  // An anchor on the last node with atStart set puts the cursor on the first element.
  anchor = list->last;
  atStart = 1;
}

VK_OBJECT* VK_SLIST_ITERATOR::ToFirst() {
  if (!anchor) return nullptr;
  Reset();
  return anchor->next->element;
}

// Walks forward (round the circle if need be) to the last node's predecessor. In a one-node
// list that is the last node itself, and the iterator is then at the start with the only
// element under the cursor.
VK_OBJECT* VK_SLIST_ITERATOR::ToLast() {
  if (!anchor) return nullptr;
  VK_SLIST_NODE* last = list->last;
  VK_SLIST_NODE* a = anchor;
  while (a->next != last) a = a->next;
  anchor = a;
  atStart = a == last ? 1 : 0;
  return last->element;
}

vk_boolean VK_SLIST_ITERATOR::AtFirst() const { return anchor && atStart ? 1 : 0; }

// Past the end the cursor is on nothing, so not on the last element either (a one-node list
// would otherwise answer true there).
vk_boolean VK_SLIST_ITERATOR::AtLast() const {
  return anchor && !AtEnd() && anchor->next == list->last ? 1 : 0;
}

VK_OBJECT* VK_SLIST_ITERATOR::FindFirst(const VK_OBJECT* obj) {
  using namespace vk_listfind;
  return find<Bound::listEnd>(*this, anchor, list->count, obj, From::first);
}

VK_OBJECT* VK_SLIST_ITERATOR::FindNext(const VK_OBJECT* obj) {
  using namespace vk_listfind;
  return find<Bound::listEnd>(*this, anchor, list->count, obj, From::next);
}

VK_OBJECT* VK_SLIST_ITERATOR::Remove() {
  // The cursor is the anchor's next node; past the end there is nothing under it to remove.
  if (!anchor || AtEnd()) return nullptr;
  VK_SLIST_NODE* prev = anchor;
  VK_SLIST_NODE* removed = prev->next;
  if (removed == prev) {  // the only node: list and iterator become empty
    anchor = nullptr;
    atStart = 0;
  } else if (removed == list->last) {
    atStart = 0;  // the anchor becomes the last node: past the end
  }
  // When a middle node goes, the anchor stays and its next is now the following node, so the
  // cursor moves on to the element after the removed one.
  VK_OBJECT* x = list->unlinkAfter(prev);
  VkRelease(x);
  return x;
}

void VK_SLIST_ITERATOR::adopt() {
  // An iterator made while the list was empty has no anchor; once the list holds nodes, it is
  // attached at the start before inserting.
  if (!anchor && list->last) {
    anchor = list->last;
    atStart = 1;
  }
}

VK_OBJECT* VK_SLIST_ITERATOR::insertIntoEmpty(VK_OBJECT* obj) {
  // Append links and counts the node, so the iterator only has to set its own position.
  list->Append(obj);
  anchor = list->last;
  atStart = 1;  // the new element is under the cursor
  return obj;
}

VK_OBJECT* VK_SLIST_ITERATOR::InsertBefore(VK_OBJECT* obj) {
  adopt();
  if (!anchor) return insertIntoEmpty(obj);
  // The new node goes between the anchor and the cursor, so it becomes the cursor and the old
  // cursor element follows it.
  VK_SLIST_NODE* n = new VK_SLIST_NODE{anchor->next, obj};
  if (AtEnd()) list->last = n;  // appended; the anchor stays, so the new node is the cursor
  anchor->next = n;
  // The node is linked directly rather than through Append, so the count and VkHold are done here.
  ++list->count;
  VkHold(obj);
  return obj;
}

VK_OBJECT* VK_SLIST_ITERATOR::InsertAfter(VK_OBJECT* obj) {
  adopt();
  if (!anchor) return insertIntoEmpty(obj);
  // Past the end there is no cursor element to insert after, so nothing is inserted and null is
  // returned.
  if (AtEnd()) return nullptr;
  VK_SLIST_NODE* cursor = anchor->next;
  VK_SLIST_NODE* n = new VK_SLIST_NODE{cursor->next, obj};
  cursor->next = n;
  // If the cursor was the last node, the new node takes over as last.
  if (cursor == list->last) list->last = n;
  // Moving the anchor onto the old cursor makes the new node the cursor. The anchor then cannot be
  // the last node, so atStart is cleared.
  anchor = cursor;
  atStart = 0;
  ++list->count;
  VkHold(obj);
  return obj;
}
