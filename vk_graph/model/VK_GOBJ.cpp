/*
 * Keeps one node of the object tree: elements live in the inherited list and sub-objects in
 * subObjects, and every member's owner pointer is set by adopt, AppendSubObject, PrependSubObject,
 * InsertAfter and the readers, and is cleared on removal and in the destructor. Covers only grow
 * on insertion, so removals and moves call CorrectCover to rebuild them from the anchor. Draw
 * paints the elements from one class-wide buffer that is leased per call and freed before
 * recursing into sub-objects. Storage writes the elements, the sub-objects, the name and six
 * words, and ReadFrom reads them back in that order.
 */
#include "VK_GOBJ.h"

#include <vector>

#include "VK_FACT.h"
#include "VK_PSPACE.h"
#include "VK_STOR.h"
#include "vk_epal.h"
#include "vk_mload.h"

namespace {

// Class ids this object answers to, ending with its own Id and closed by 0.
const unsigned long objectIds[] = {4096, 4097, 4103, VK_GOBJECT::Id, 0};

VK_OBJECT* createObject() { return new VK_GOBJECT(); }

// Runs at static initialization so the factory can build a VK_GOBJECT by Id or class name; the
// result is kept only so the call happens.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_GOBJECT::Id, "VK_GOBJECT::", createObject);

// Null counts as not an element, so every list operation refuses null.
bool isElement(const VK_OBJECT* e) { return e && e->IsKindOf(VK_GELEMENT::Id); }

// The drawing buffer shared by all objects: filled with one object's elements and used up
// before any sub-object is drawn, so the recursion reuses it. It starts with 200 entries and
// grows (once, to the largest object met) so that larger objects keep the same order.
//
// An object drawn while another object's elements are being painted from it (an element that
// paints a preview, a palette painting from inside a paint) finds it in use and takes a buffer
// of its own for that one call.
struct DrawBuffer {
  // Draw only grows it with resize, never shrinks it, so it stays at the largest element count met
  // so far.
  std::vector<const VK_GELEMENT*> entries = std::vector<const VK_GELEMENT*>(VK_GOBJECT::DrawBufferSize);
  bool inUse = false;
};

DrawBuffer& sharedDrawBuffer() {
  static DrawBuffer buffer;
  return buffer;
}

// The buffer one Draw call paints its elements from: the shared one when free, else its own.
class DrawBufferLease {
 public:
  // Takes the shared buffer only when no other Draw holds it; a nested Draw gets `own`, which
  // starts empty and is sized by Draw.
  DrawBufferLease() : shared(sharedDrawBuffer()), leased(!shared.inUse) {
    if (leased) shared.inUse = true;
  }
  // Only the lease that took the buffer frees it, so an inner lease cannot release an outer one's
  // buffer.
  ~DrawBufferLease() {
    if (leased) shared.inUse = false;
  }
  DrawBufferLease(const DrawBufferLease&) = delete;
  DrawBufferLease& operator=(const DrawBufferLease&) = delete;
  std::vector<const VK_GELEMENT*>& Entries() { return leased ? shared.entries : own; }

 private:
  DrawBuffer& shared;
  bool leased;
  std::vector<const VK_GELEMENT*> own;
};

}  // namespace

VK_GOBJECT::VK_GOBJECT() : cover(), anchor(), subObjects(), name(), collapsed(0), owner(nullptr) {}

VK_GOBJECT::VK_GOBJECT(const VK_POINT& p) : VK_GOBJECT() {
  cover = VK_RECTANGLE(p);
  anchor = p;
}

// Elements go through VK_SLIST::Append, not adopt, because the cover is already copied; a null
// Duplicate is skipped. Sub-objects go through AppendSubObject so their owner becomes the copy.
VK_GOBJECT::VK_GOBJECT(const VK_GOBJECT& other)
    : VK_SLIST(), cover(other.cover), anchor(), subObjects(), name(other.name), collapsed(0), owner(nullptr) {
  VK_SLIST_ITERATOR elements(other);
  while (VK_OBJECT* e = elements()) {
    VK_OBJECT* copy = e->Duplicate();
    if (!copy) continue;
    static_cast<VK_GELEMENT*>(copy)->SetOwner(this);
    VK_SLIST::Append(copy);
  }
  VK_SLIST_ITERATOR subs(other.subObjects);
  while (VK_OBJECT* o = subs()) {
    VK_OBJECT* copy = o->Duplicate();
    if (copy) AppendSubObject(static_cast<VK_GOBJECT*>(copy));
  }
}

VK_GOBJECT::~VK_GOBJECT() { orphanMembers(); }

// A member that another holder keeps alive must not point back at an object that is gone.
void VK_GOBJECT::orphanMembers() {
  // An owner is cleared only when it points here, so a member already handed to another object
  // keeps its owner.
  VK_SLIST_ITERATOR elements(this);
  while (VK_OBJECT* e = elements()) {
    VK_GELEMENT* x = static_cast<VK_GELEMENT*>(e);
    if (x->GetOwner() == this) x->SetOwner(nullptr);
  }
  VK_SLIST_ITERATOR subs(subObjects);
  while (VK_OBJECT* o = subs()) {
    VK_GOBJECT* x = static_cast<VK_GOBJECT*>(o);
    if (x->owner == this) x->owner = nullptr;
  }
}

const char* VK_GOBJECT::ClassName() const { return "VK_GOBJECT::"; }
unsigned long VK_GOBJECT::ClassId() const { return Id; }
const unsigned long* VK_GOBJECT::IdArray() const { return objectIds; }
VK_OBJECT* VK_GOBJECT::NewSpecies() const { return new VK_GOBJECT(); }
VK_OBJECT* VK_GOBJECT::Duplicate() const { return new VK_GOBJECT(*this); }

// ---------------------------------------------------------------------------------------------
// Element list

VK_OBJECT* VK_GOBJECT::adopt(VK_OBJECT* e) {
  // Callers check isElement first, so the cast holds; the cover only grows here.
  VK_GELEMENT* x = static_cast<VK_GELEMENT*>(e);
  x->SetOwner(this);
  cover.Include(x->GetCover());
  return e;
}

VK_OBJECT* VK_GOBJECT::Append(VK_OBJECT* e) {
  if (!isElement(e)) return nullptr;
  adopt(e);
  return VK_SLIST::Append(e);
}

VK_OBJECT* VK_GOBJECT::Insert(VK_OBJECT* e) { return Append(e); }

VK_OBJECT* VK_GOBJECT::Prepend(VK_OBJECT* e) {
  if (!isElement(e)) return nullptr;
  adopt(e);
  return VK_SLIST::Prepend(e);
}

// RemoveReference matches by identity, so an equal but different element stays in the list.
VK_OBJECT* VK_GOBJECT::Remove(const VK_OBJECT* e) {
  if (!isElement(e)) return nullptr;
  VK_OBJECT* x = VK_SLIST::RemoveReference(e);
  if (!x) return nullptr;
  VK_GELEMENT* el = static_cast<VK_GELEMENT*>(x);
  if (el->GetOwner() == this) el->SetOwner(nullptr);
  // Include can only grow the cover, so a removal needs a full rebuild to let it shrink.
  CorrectCover();
  return x;
}

VK_OBJECT* VK_GOBJECT::Find(const VK_OBJECT* e) const { return isElement(e) ? VK_SLIST::Find(e) : nullptr; }
unsigned int VK_GOBJECT::OccurrencesOf(const VK_OBJECT* e) const {
  return isElement(e) ? VK_SLIST::OccurrencesOf(e) : 0;
}
vk_boolean VK_GOBJECT::Contains(const VK_OBJECT* e) const { return isElement(e) ? VK_SLIST::Contains(e) : 0; }

// ---------------------------------------------------------------------------------------------
// Sub-objects

void VK_GOBJECT::AppendSubObject(VK_GOBJECT* o) {
  if (!o) return;
  o->owner = this;
  subObjects.Append(o);
}

void VK_GOBJECT::PrependSubObject(VK_GOBJECT* o) {
  if (!o) return;
  o->owner = this;
  subObjects.Prepend(o);
}

// Sub-objects are told apart by identity: two empty objects would otherwise count as equal.
VK_GOBJECT* VK_GOBJECT::InsertAfter(const VK_GOBJECT* after, VK_GOBJECT* o) {
  if (!o) return nullptr;
  if (!after) {
    PrependSubObject(o);
    return o;
  }
  VK_SLIST_ITERATOR it(subObjects);
  // Walks by pointer identity; at a match, o goes right after the current node.
  for (VK_OBJECT* x = it.Current(); x; it.Increment(), x = it.Current()) {
    if (x == after) {
      o->owner = this;
      it.InsertAfter(o);
      return o;
    }
  }
  // after was not found: o is not inserted and its owner is left untouched.
  return nullptr;
}

void VK_GOBJECT::RemoveSubObject(VK_GOBJECT* o) {
  if (!o) return;
  // The owner is cleared only when o was actually in the list and was owned by this object.
  if (subObjects.RemoveReference(o) && o->owner == this) o->owner = nullptr;
}

VK_GOBJECT* VK_GOBJECT::LastSubObject() const {
  const VK_GOBJECT* o = this;
  while (!o->subObjects.IsEmpty()) o = static_cast<const VK_GOBJECT*>(const_cast<VK_SLIST&>(o->subObjects).Last());
  return const_cast<VK_GOBJECT*>(o);
}

VK_GOBJECT* VK_GOBJECT::LastOfFirstSubObject() const {
  if (subObjects.IsEmpty()) return const_cast<VK_GOBJECT*>(this);
  return static_cast<VK_GOBJECT*>(const_cast<VK_SLIST&>(subObjects).First())->LastSubObject();
}

VK_GOBJECT* VK_GOBJECT::GetCollapseOwner() const {
  // Returns the first collapsed object whose owner is not collapsed: leaf → P (collapsed) → G
  // (collapsed) → R (not) skips P because G is collapsed, and returns G.
  for (const VK_GOBJECT* o = this; o; o = o->owner)
    if (o->collapsed && (!o->owner || !o->owner->collapsed)) return const_cast<VK_GOBJECT*>(o);
  return nullptr;
}

vk_boolean VK_GOBJECT::IsContains(const VK_GOBJECT* o, vk_boolean includeSelf) const {
  if (!o) return 0;
  // Children are asked with includeSelf 1, so only the top call can exclude itself.
  if (includeSelf && o == this) return 1;
  VK_SLIST_ITERATOR it(subObjects);
  while (VK_OBJECT* x = it())
    if (static_cast<const VK_GOBJECT*>(x)->IsContains(o, 1)) return 1;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Covers

void VK_GOBJECT::CorrectCover() {
  // An empty object keeps its current anchor.
  if (!IsEmpty()) anchor = static_cast<VK_GELEMENT*>(First())->GetFirstPoint();
  CorrectCover(VK_RECTANGLE(anchor));
}

void VK_GOBJECT::CorrectCover(const VK_RECTANGLE& r) {
  cover = r;
  VK_SLIST_ITERATOR elements(this);
  while (VK_OBJECT* e = elements()) cover.Include(static_cast<const VK_GELEMENT*>(e)->GetCover());
  VK_SLIST_ITERATOR subs(subObjects);
  while (VK_OBJECT* o = subs()) static_cast<VK_GOBJECT*>(o)->CorrectCover();
}

// Every descendant's full cover lies within its top-level ancestor's among the sub-objects, so
// growing by the direct sub-objects' full covers takes in the whole branch.
VK_RECTANGLE VK_GOBJECT::FullCover() const {
  if (subObjects.IsEmpty()) return cover;
  VK_SLIST& subs = const_cast<VK_SLIST&>(subObjects);
  // Starts from the first sub-object rather than from this cover. A cover that is a single point
  // is added only at the end and only if it is not degenerate: own (5,5)-(5,5) with one sub at
  // (10,10)-(20,20) gives (10,10)-(20,20).
  VK_RECTANGLE r = static_cast<const VK_GOBJECT*>(subs.First())->cover;
  VK_SLIST_ITERATOR it(subs);
  while (VK_OBJECT* o = it()) r.Include(static_cast<const VK_GOBJECT*>(o)->FullCover());
  if (cover.LowerLeft() != cover.UpperRight()) r.Include(cover);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Drawing and hit testing

vk_boolean VK_GOBJECT::Draw(VK_PSPACE& ps) const {
  {
    // The braces end the lease before the sub-objects draw, so they can take the shared buffer.
    DrawBufferLease lease;
    std::vector<const VK_GELEMENT*>& buffer = lease.Entries();
    const unsigned int n = Entries();
    // Filled in list order and painted from index k-1 down to 0, so the first element is painted
    // last.
    if (buffer.size() < n) buffer.resize(n);
    unsigned int k = 0;
    VK_SLIST_ITERATOR elements(this);
    while (VK_OBJECT* e = elements()) buffer[k++] = static_cast<const VK_GELEMENT*>(e);
    while (k > 0) buffer[--k]->Paint(ps);
  }
  // The buffer is free again: sub-objects reuse it.
  VK_SLIST_ITERATOR subs(subObjects);
  while (VK_OBJECT* o = subs()) static_cast<const VK_GOBJECT*>(o)->Draw(ps);
  return 1;
}

vk_boolean VK_GOBJECT::DrawContains(VK_PSPACE& ps) const {
  // The guard spans the whole call, so the sub-objects' DrawContains calls are nested inside it.
  VK_PSPACE_STATE_GUARD keep(ps);
  ps.SetStyle(GetEditPalette(0));
  VK_SLIST_ITERATOR elements(this);
  while (VK_OBJECT* e = elements()) static_cast<const VK_GELEMENT*>(e)->Draw(ps);
  VK_SLIST_ITERATOR subs(subObjects);
  while (VK_OBJECT* o = subs()) static_cast<const VK_GOBJECT*>(o)->DrawContains(ps);
  return 1;
}

vk_boolean VK_GOBJECT::HitTest(const VK_POINT& p, HIT_RESULT& hit) const {
  // Quick rejection on the cover grown by the vertex hit margin; the elements are then tried in
  // order and the first hit wins. Sub-objects are not tested here.
  if (IsEmpty() || !cover.Grown(VK_EDGE::GetVertexHitCover()).Contains(p)) return 0;
  VK_SLIST_ITERATOR elements(this);
  while (VK_OBJECT* e = elements()) {
    if (static_cast<const VK_GELEMENT*>(e)->HitTest(p, hit)) {
      // Adds VK_HIT_VERTICAL_SIDE in the upper 16 bits on top of the code the element set.
      hit.code |= static_cast<uint32_t>(VK_HIT_VERTICAL_SIDE) << 16;
      hit.level |= VK_HIT_LEVEL_OBJECT;
      hit.object = const_cast<VK_GOBJECT*>(this);
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Transformations

void VK_GOBJECT::Transpose(const VK_POINT& shift) {
  anchor += shift;
  cover = VK_RECTANGLE(anchor);
  VK_SLIST_ITERATOR elements(this);
  while (VK_OBJECT* e = elements()) static_cast<VK_GELEMENT*>(e)->Transpose(shift);
  // Rebuilds the cover from the moved elements (the anchor follows the first element) before the
  // sub-objects move; each sub-object's own Transpose then rebuilds its cover.
  CorrectCover();
  VK_SLIST_ITERATOR subs(subObjects);
  while (VK_OBJECT* o = subs()) static_cast<VK_GOBJECT*>(o)->Transpose(shift);
}

void VK_GOBJECT::ApplyTransformation(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) {
  POINTL a = anchor;
  // When Map fails, the anchor is left where it was.
  if (m.Map(&a, 1)) anchor = a;
  cover = VK_RECTANGLE(anchor);
  VK_SLIST_ITERATOR elements(this);
  while (VK_OBJECT* e = elements()) static_cast<VK_GELEMENT*>(e)->ApplyTransformation(ps, m);
  CorrectCover();
  VK_SLIST_ITERATOR subs(subObjects);
  while (VK_OBJECT* o = subs()) static_cast<VK_GOBJECT*>(o)->ApplyTransformation(ps, m);
}

// Anchor and name are not copied; pairing stops at the shorter list on each level.
void VK_GOBJECT::FastCopy(const VK_GOBJECT& src) {
  cover = src.cover;
  VK_SLIST_ITERATOR mine(this), theirs(&src);
  for (;;) {
    VK_OBJECT* a = mine();
    VK_OBJECT* b = theirs();
    if (!a || !b) break;
    static_cast<VK_GELEMENT*>(a)->FastCopy(*static_cast<const VK_GELEMENT*>(b));
  }
  VK_SLIST_ITERATOR mySubs(subObjects), theirSubs(src.subObjects);
  for (;;) {
    VK_OBJECT* a = mySubs();
    VK_OBJECT* b = theirSubs();
    if (!a || !b) break;
    static_cast<VK_GOBJECT*>(a)->FastCopy(*static_cast<const VK_GOBJECT*>(b));
  }
}

// ---------------------------------------------------------------------------------------------
// Persistence

unsigned long VK_GOBJECT::BinaryStoreSize() const {
  // 24 counts the six words after the name: the cover takes 16 bytes and the anchor 8.
  return VK_SLIST::BinaryStoreSize() + subObjects.BinaryStoreSize() + name.BinaryStoreSize() + 24;
}

vk_boolean VK_GOBJECT::StoreTo(VK_STORAGE* s) const {
  if (!VK_SLIST::StoreTo(s) || !subObjects.StoreTo(s) || !name.StoreTo(s)) return 0;
  // ReadFrom expects exactly this order: x1, y1, x2, y2, then the anchor.
  const long words[6] = {cover.x1, cover.y1, cover.x2, cover.y2, anchor.x, anchor.y};
  for (long w : words)
    if (!s->Write(w)) return 0;
  return 1;
}

vk_boolean VK_GOBJECT::ReadFrom(VK_STORAGE* s) {
  orphanMembers();
  ClearAndDestroy();
  subObjects.ClearAndDestroy();
  // The collapsed flag is not stored, so each read starts expanded.
  collapsed = 0;
  // VK_SLIST::Append bypasses adopt: the cover is not grown here, because it is read whole
  // afterwards. A false return from the lambda fails the read.
  const bool elementsRead = VkReadStrictList(s, *this, VK_GELEMENT::Id, [this](VK_OBJECT* e) {
    static_cast<VK_GELEMENT*>(e)->SetOwner(this);
    return VK_SLIST::Append(e) == e;
  });
  if (!elementsRead) return 0;
  const bool subsRead = VkReadStrictList(s, subObjects, Id, [this](VK_OBJECT* o) {
    AppendSubObject(static_cast<VK_GOBJECT*>(o));
    return true;
  });
  if (!subsRead || !name.ReadFrom(s)) return 0;
  long words[6];
  for (long& w : words)
    if (!s->Read(w)) return 0;
  // The stored words are narrowed to int32_t coordinates.
  cover = VK_RECTANGLE(static_cast<int32_t>(words[0]), static_cast<int32_t>(words[1]), static_cast<int32_t>(words[2]),
                       static_cast<int32_t>(words[3]));
  anchor = VK_POINT(static_cast<int32_t>(words[4]), static_cast<int32_t>(words[5]));
  return 1;
}
