/*
 * Keeps the list as a circular doubly linked chain of nodes reached through `last`, whose `next`
 * is the first node, plus an element count; the vk_dchain helpers link, unlink, search, index,
 * compare and release nodes. Adding and removing through the list's own methods also passes the
 * element to the matching VK_COLLECTION method. The iterator keeps an anchor node whose successor
 * is the cursor element, and an at-start flag: with the anchor on the last node, a set flag means
 * the start and a clear flag means past the end. The iterator's inserts and removals can move
 * `list->last` and the flag.
 */
#include "VK_DLIST.h"

#include "VK_FACT.h"
#include "VK_IDS.h"
#include "private/vk_dchain.h"
#include "private/vk_listfind.h"

namespace {

// Zero-terminated id lists.
const unsigned long dlistIds[] = {VK_OBJECT_ID, VK_COLLECTION_ID, VK_DLIST_ID, 0};
const unsigned long dlistIteratorIds[] = {VK_OBJECT_ID, VK_COLLECTION_ITERATOR_ID, VK_DLIST_ITERATOR_ID, 0};

VK_OBJECT* createDlist() { return new VK_DLIST(); }

// Registration runs during static initialisation; the result is kept only so that the call is
// made.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_DLIST_ID, "VK_DLIST::", createDlist);

}  // namespace

// ---------------------------------------------------------------------------------------------
// List
// ---------------------------------------------------------------------------------------------

// Walks the source's nodes, so that a null element does not end the copy early.
VK_DLIST::VK_DLIST(const VK_DLIST& other) : VK_COLLECTION(other), count(0), last(nullptr) {
  // The lambda answers true on every node so the copy goes on to the end; the qualified call sends
  // each element through this class's Append.
  vk_dchain::forEach(other.last, [this](VK_DLIST_NODE* n) {
    VK_DLIST::Append(n->element);
    return true;
  });
}

// Passes the same flag as ClearAndDestroy.
VK_DLIST::~VK_DLIST() { vk_dchain::release(last, count, true); }

const char* VK_DLIST::ClassName() const { return "VK_DLIST::"; }
unsigned long VK_DLIST::ClassId() const { return VK_DLIST_ID; }
const unsigned long* VK_DLIST::IdArray() const { return dlistIds; }
VK_OBJECT* VK_DLIST::NewSpecies() const { return new VK_DLIST(); }
VK_OBJECT* VK_DLIST::Duplicate() const { return new VK_DLIST(*this); }

VK_OBJECT* VK_DLIST::Append(VK_OBJECT* obj) {
  // The link helper answers the node it inserted after the given anchor; storing it in `last`
  // makes the element the new last.
  last = vk_dchain::link(last, count, last, obj);
  return VK_COLLECTION::Append(obj);
}

VK_OBJECT* VK_DLIST::Prepend(VK_OBJECT* obj) {
  vk_dchain::link(last, count, last, obj);  // after the last node: the new first node
  return VK_COLLECTION::Prepend(obj);
}

// Insert adds at the end.
VK_OBJECT* VK_DLIST::Insert(VK_OBJECT* obj) { return Append(obj); }

VK_OBJECT* VK_DLIST::GetFirst() {
  if (!last) return nullptr;
  // Unlinks the first node, which is the last node's successor.
  VK_OBJECT* x = vk_dchain::unlink(last, count, last->next);
  VkRelease(x);
  return x;
}

VK_OBJECT* VK_DLIST::Remove(const VK_OBJECT* obj) {
  if (!obj) return nullptr;
  // Null elements never match; the searched object's IsEqual decides the match.
  VK_DLIST_NODE* n = vk_dchain::findNode(last, [obj](const VK_OBJECT* x) { return x && obj->IsEqual(x); });
  return n ? VK_COLLECTION::Remove(vk_dchain::unlink(last, count, n)) : nullptr;
}

VK_OBJECT* VK_DLIST::RemoveReference(const VK_OBJECT* obj) {
  if (!obj) return nullptr;
  // Matches by identity only, so an equal but distinct object stays in the list.
  VK_DLIST_NODE* n = vk_dchain::findNode(last, [obj](const VK_OBJECT* x) { return x == obj; });
  return n ? VK_COLLECTION::RemoveReference(vk_dchain::unlink(last, count, n)) : nullptr;
}

// Clear and ClearAndDestroy differ only in the flag passed to the release helper.
void VK_DLIST::Clear() { vk_dchain::release(last, count, false); }
void VK_DLIST::ClearAndDestroy() { vk_dchain::release(last, count, true); }

VK_OBJECT* VK_DLIST::At(unsigned int i) {
  // The helper checks the index against the chain and receives the text it reports for an index
  // out of range.
  return vk_dchain::at(last, i, "VK_DLIST", 232, "VK_DLIST: Index out of range");
}

VK_OBJECT* VK_DLIST::First() { return last ? last->next->element : nullptr; }
VK_OBJECT* VK_DLIST::Last() { return last ? last->element : nullptr; }
unsigned int VK_DLIST::Entries() const { return count; }
// Emptiness is read from `last`, not from `count`.
vk_boolean VK_DLIST::IsEmpty() const { return last ? 0 : 1; }

// A null element cannot be compared; sorting would otherwise drop whatever follows it.
vk_boolean VK_DLIST::SortedBy(VK_COMPARE_FUNCTION cmp) {
  if (vk_dchain::hasNullElement(last)) return 0;
  return VK_COLLECTION::SortedBy(cmp);
}

VK_COLLECTION_ITERATOR* VK_DLIST::Iterator() const { return new VK_DLIST_ITERATOR(this); }

vk_boolean VK_DLIST::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(ClassId())) return 0;
  const VK_DLIST* o = static_cast<const VK_DLIST*>(other);
  // Unequal counts answer 0 without walking either chain.
  return o->count == count ? vk_dchain::equal(last, o->last) : 0;
}

sorted_status VK_DLIST::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(ClassId())) return sorted_unrelated;
  const VK_DLIST* o = static_cast<const VK_DLIST*>(other);
  // Size decides first: a 2-element list is less than any 3-element list, whatever the elements.
  if (count != o->count) return count < o->count ? sorted_less : sorted_greater;
  return vk_dchain::compare(last, o->last);
}

// ---------------------------------------------------------------------------------------------
// Iterator
// ---------------------------------------------------------------------------------------------

VK_DLIST_ITERATOR::VK_DLIST_ITERATOR(const VK_DLIST* l)
    : list(const_cast<VK_DLIST*>(l)), anchor(l->last), atStart(l->last ? 1 : 0) {}

const char* VK_DLIST_ITERATOR::ClassName() const { return "VK_DLIST_ITERATOR::"; }
unsigned long VK_DLIST_ITERATOR::ClassId() const { return VK_DLIST_ITERATOR_ID; }
const unsigned long* VK_DLIST_ITERATOR::IdArray() const { return dlistIteratorIds; }

// Any two iterators over the same list are equal, wherever their cursors stand.
vk_boolean VK_DLIST_ITERATOR::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(VK_DLIST_ITERATOR_ID)) return 0;
  return static_cast<const VK_DLIST_ITERATOR*>(other)->list == list ? 1 : 0;
}

sorted_status VK_DLIST_ITERATOR::CompareTo(const VK_OBJECT* other) const {
  return IsEqual(other) ? sorted_equal : sorted_unrelated;
}

// Neither copy keeps this iterator's position; each starts at the start.
VK_OBJECT* VK_DLIST_ITERATOR::NewSpecies() const { return new VK_DLIST_ITERATOR(list); }
VK_OBJECT* VK_DLIST_ITERATOR::Duplicate() const { return new VK_DLIST_ITERATOR(list); }

vk_boolean VK_DLIST_ITERATOR::AtEnd() const { return anchor == list->last && !atStart ? 1 : 0; }

// Returns the cursor element and moves the anchor onto it. On [a, b] from the start: a, then b,
// and then null, because the anchor is the last node with the flag clear.
VK_OBJECT* VK_DLIST_ITERATOR::operator()() {
  if (!anchor || AtEnd()) return nullptr;
  anchor = anchor->next;
  atStart = 0;
  return anchor->element;
}

VK_OBJECT* VK_DLIST_ITERATOR::Current() const {
  if (!anchor || AtEnd()) return nullptr;
  return anchor->next->element;
}

// Answers 1 while a cursor element remains, 0 on stepping past the end.
vk_boolean VK_DLIST_ITERATOR::Increment() {
  if (!anchor || AtEnd()) return 0;
  anchor = anchor->next;
  atStart = 0;
  return anchor != list->last ? 1 : 0;
}

vk_boolean VK_DLIST_ITERATOR::Decrement() {
  // Stepping back onto the last node as anchor sets the flag: on [a, b] past the end, one
  // Decrement puts b under the cursor, and a second puts the iterator at the start with a under
  // the cursor.
  if (!anchor || (anchor == list->last && atStart)) return 0;
  anchor = anchor->prev;
  atStart = anchor == list->last ? 1 : 0;
  return 1;
}

void VK_DLIST_ITERATOR::Reset() {
  // An iterator with no anchor stays without one; only the inserts adopt a list that has since
  // gained nodes.
  if (!anchor) return;
  anchor = list->last;
  atStart = 1;
}

VK_OBJECT* VK_DLIST_ITERATOR::ToFirst() {
  if (!anchor) return nullptr;
  Reset();
  return anchor->next->element;
}

// In a one-node list the last node's predecessor is the node itself: the iterator is then at
// the start with that element under the cursor.
VK_OBJECT* VK_DLIST_ITERATOR::ToLast() {
  if (!anchor) return nullptr;
  VK_DLIST_NODE* last = list->last;
  anchor = last->prev;
  atStart = anchor == last ? 1 : 0;
  return last->element;
}

vk_boolean VK_DLIST_ITERATOR::AtFirst() const { return anchor && atStart ? 1 : 0; }

// Past the end the cursor is on nothing, so not on the last element either.
vk_boolean VK_DLIST_ITERATOR::AtLast() const {
  return anchor && !AtEnd() && anchor->next == list->last ? 1 : 0;
}

VK_OBJECT* VK_DLIST_ITERATOR::FindFirst(const VK_OBJECT* obj) {
  using namespace vk_listfind;
  // The two searches share one helper, bounded by the list's count and by its end, and differ only
  // in the From argument.
  return find<Bound::listEnd>(*this, anchor, list->count, obj, From::first);
}

VK_OBJECT* VK_DLIST_ITERATOR::FindNext(const VK_OBJECT* obj) {
  using namespace vk_listfind;
  return find<Bound::listEnd>(*this, anchor, list->count, obj, From::next);
}

VK_OBJECT* VK_DLIST_ITERATOR::Remove() {
  if (!anchor || AtEnd()) return nullptr;
  // The cursor element is removed and its successor becomes the cursor.
  VK_DLIST_NODE* removed = anchor->next;
  if (removed == anchor) {  // the only node: list and iterator become empty
    anchor = nullptr;
    atStart = 0;
  } else if (removed == list->last) {
    // E.g. on [a, b] with b under the cursor: after removal the anchor a is the last node, so
    // clearing the flag puts the iterator past the end.
    atStart = 0;  // the anchor becomes the last node: past the end
  }
  VK_OBJECT* x = vk_dchain::unlink(list->last, list->count, removed);
  VkRelease(x);
  return x;
}

void VK_DLIST_ITERATOR::adopt() {
  // An iterator made on an empty list has no anchor; once the list has nodes it starts at their
  // start.
  if (!anchor && list->last) {
    anchor = list->last;
    atStart = 1;
  }
}

VK_OBJECT* VK_DLIST_ITERATOR::insertIntoEmpty(VK_OBJECT* obj) {
  // Goes through the list's own Append rather than VkHold, as the list's first element.
  list->Append(obj);
  anchor = list->last;
  atStart = 1;  // the new element is under the cursor
  return obj;
}

VK_OBJECT* VK_DLIST_ITERATOR::InsertBefore(VK_OBJECT* obj) {
  adopt();
  if (!anchor) return insertIntoEmpty(obj);
  // Read before linking: at the start and past the end the anchor is the last node, and only past
  // the end must `last` move to the new node.
  bool atEnd = AtEnd();
  // Linking after the anchor puts the new node before the old cursor; at the start this prepends,
  // and `last` is left as it is.
  VK_DLIST_NODE* n = vk_dchain::link(list->last, list->count, anchor, obj);
  if (atEnd) list->last = n;  // appended; the anchor stays, so the new node is the cursor
  VkHold(obj);
  return obj;
}

VK_OBJECT* VK_DLIST_ITERATOR::InsertAfter(VK_OBJECT* obj) {
  adopt();
  if (!anchor) return insertIntoEmpty(obj);
  // Past the end there is no cursor element to insert after, so nothing is inserted.
  if (AtEnd()) return nullptr;
  VK_DLIST_NODE* cursor = anchor->next;
  VK_DLIST_NODE* n = vk_dchain::link(list->last, list->count, cursor, obj);
  if (cursor == list->last) list->last = n;
  // The anchor moves onto the old cursor, so the new element becomes the cursor.
  anchor = cursor;
  atStart = 0;
  VkHold(obj);
  return obj;
}
