/*
 * Implements the graphic element: a list of edges that follow one another from firstPoint, each
 * starting where the previous non-empty edge ends, with a cover rectangle and a texture. Textures
 * are counted with VkHold/VkRelease and may be shared by pointer. New elements take a shared
 * default, while ShareTexture and ReadFrom match textures without a bitmap against a pool of at
 * most 64 shared ones. GetTexture swaps a shared texture for a private copy before handing it out.
 * Drawing, cover updates and hit testing walk the list from firstPoint, giving each edge its start
 * point. StoreTo and ReadFrom use the same order: edge list, six coordinate words, texture, name.
 */
#include "VK_GELMN.h"

#include <cstdint>

#include "VK_FACT.h"
#include "VK_PSPACE.h"
#include "VK_STOR.h"
#include "vk_epal.h"
#include "vk_geedt.h"
#include "vk_mload.h"

namespace {

// The ids this class answers to, closed by 0.
const unsigned long elementIds[] = {4096, 4097, 4103, VK_GELEMENT::Id, 0};

// Where the contour after e starts, e starting at s. A contour with no points yet (one just
// inserted and still being drawn) ends where it starts: it has no last point of its own.
VK_POINT nextStart(const VK_EDGE& e, const VK_POINT& s) { return e.IsEmpty() ? s : e.LastPoint(); }

VK_OBJECT* createElement() { return new VK_GELEMENT(); }

// Registered without the two colons of its class name.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_GELEMENT::Id, "VK_GELEMENT", createElement);

// A function-local static, so the slot exists on first use whatever order the translation units
// initialise in.
VK_TEXTURE*& sharedDefaultSlot() {
  static VK_TEXTURE* shared = nullptr;
  return shared;
}

// Textures read from files that elements share; a plain array, so that they stay reachable.
const size_t kSharedReadMax = 64;
// Entries are never removed; each lookup scans the sharedReadCount entries in turn.
VK_TEXTURE* sharedRead[kSharedReadMax];
uint32_t sharedReadPrint[kSharedReadMax];  // lookPrint of each, compared first
size_t sharedReadCount = 0;

// What a texture without a bitmap looks like, mixed into one word.
uint32_t lookPrint(const VK_TEXTURE& t) {
  // Each of the eight look values is mixed in turn, then the high half is folded into the low.
  // Equal looks give equal prints, but different looks may collide, so sameLook confirms a match.
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (uint64_t v : {uint64_t(uint32_t(t.GetMode())), uint64_t(t.GetForeColor()), uint64_t(t.GetBackColor()),
                     uint64_t(uint32_t(t.GetLineWidth())), uint64_t(uint32_t(t.GetLineEnd())),
                     uint64_t(uint32_t(t.GetLineJoin())), uint64_t(t.GetOutline()), uint64_t(t.GetPattern())})
    h = (h ^ v) * 0x100000001B3ull;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// The same eight values as lookPrint. The bitmap is not compared, because sharedLike never pools a
// texture that has one.
bool sameLook(const VK_TEXTURE& a, const VK_TEXTURE& b) {
  return a.GetMode() == b.GetMode() && a.GetForeColor() == b.GetForeColor() && a.GetBackColor() == b.GetBackColor() &&
         a.GetLineWidth() == b.GetLineWidth() && a.GetLineEnd() == b.GetLineEnd() &&
         a.GetLineJoin() == b.GetLineJoin() && a.GetOutline() == b.GetOutline() && a.GetPattern() == b.GetPattern();
}

// Null and non-edge objects are both refused.
bool isEdge(const VK_OBJECT* e) { return e && e->IsKindOf(VK_EDGE::Id); }

}  // namespace

VK_RGB VK_GELEMENT::default_fore_color;
VK_RGB VK_GELEMENT::default_back_color;

// Made on first use, so that elements built by other libraries' static initialisers find it.
VK_TEXTURE& VK_GELEMENT::defaultTexture() {
  // The lambda runs once, on the first call.
  static VK_TEXTURE* t = [] {
    VK_TEXTURE* d = new VK_TEXTURE();
    VkHold(d);  // the class itself holds it; it lives as long as the process
    return d;
  }();
  return *t;
}

// The default texture as elements made now share it; made again after the default changes
// (elements made before keep the one they share).
VK_TEXTURE* VK_GELEMENT::sharedDefaultTexture() {
  // A reference to the slot, so setting it here is what later calls see.
  VK_TEXTURE*& shared = sharedDefaultSlot();
  if (!shared) {
    // A default the user had before (colours picked in turn) is the common texture kept for it.
    shared = sharedLike(defaultTexture());
    if (!shared) {
      // Reached when the default has a bitmap or the pool is full.
      shared = new VK_TEXTURE(defaultTexture());
      shared->sharedByElements = true;
    }
    VkHold(shared);  // the class holds it while it is the current one
  }
  return shared;
}

void VK_GELEMENT::dropSharedDefault() {
  VK_TEXTURE*& shared = sharedDefaultSlot();
  if (!shared) return;
  // Drops only the current-default hold; elements that took this texture keep their own holds on
  // it.
  VkRelease(shared);
  SmartDestroy(shared);
  shared = nullptr;
}

// A shared texture equal to t (no bitmap), kept for elements read from files or recoloured,
// which mostly repeat a few textures, and for the defaults new elements take; null when t has
// a bitmap or too many different ones were seen.
VK_TEXTURE* VK_GELEMENT::sharedLike(const VK_TEXTURE& t) {
  if (t.GetBitmap()) return nullptr;
  const uint32_t print = lookPrint(t);
  // Prints are compared first, and the full comparison runs only when they match.
  for (size_t i = 0; i < sharedReadCount; ++i)
    if (sharedReadPrint[i] == print && sameLook(*sharedRead[i], t)) return sharedRead[i];
  // Pool full: the caller keeps its own texture.
  if (sharedReadCount >= kSharedReadMax) return nullptr;
  VK_TEXTURE* k = new VK_TEXTURE(t);
  k->sharedByElements = true;
  VkHold(k);  // the class holds these for the whole process
  sharedReadPrint[sharedReadCount] = print;
  sharedRead[sharedReadCount++] = k;
  return k;
}

void VK_GELEMENT::ShareTexture() {
  if (texture->sharedByElements) return;
  // With no match, the element keeps its private texture.
  if (VK_TEXTURE* common = sharedLike(*texture)) SetTexture(common);
}

VK_TEXTURE* VK_GELEMENT::GetTexture() const {
  // Copy on write: a caller may change the returned texture without touching other elements that
  // share the old one.
  if (texture->sharedByElements) {
    VK_TEXTURE* own = new VK_TEXTURE(*texture);
    // The copy is held before the old texture is released, as in SetTexture.
    VkHold(own);
    VK_TEXTURE* old = texture;
    texture = own;
    VkRelease(old);
    SmartDestroy(old);
  }
  return texture;
}

VK_GELEMENT::VK_GELEMENT()
    : firstPoint(), name(), cover(), texture(sharedDefaultTexture()), owner(nullptr) {
  VkHold(texture);
}

VK_GELEMENT::VK_GELEMENT(const VK_POINT& p) : VK_GELEMENT() {
  firstPoint = p;
  cover = VK_RECTANGLE(p);
}

VK_GELEMENT::VK_GELEMENT(const VK_GELEMENT& other)
    : VK_SLIST(), firstPoint(other.firstPoint), name(other.name), cover(other.cover),
      texture(other.texture->sharedByElements ? other.texture
                                              : static_cast<VK_TEXTURE*>(other.texture->Duplicate())),
      owner(nullptr) {
  VkHold(texture);
  VK_SLIST_ITERATOR it(other);
  while (VK_OBJECT* e = it()) {
    VK_OBJECT* copy = e->Duplicate();
    // An edge whose Duplicate returns null is skipped, so the copy can have fewer edges.
    if (copy) VK_SLIST::Append(copy);
  }
  // Chains the duplicates to each other instead of to the other element's edges.
  LinkChain();
}

VK_GELEMENT::~VK_GELEMENT() {
  VkRelease(texture);
  SmartDestroy(texture);
}

const char* VK_GELEMENT::ClassName() const { return "VK_GELEMENT::"; }
unsigned long VK_GELEMENT::ClassId() const { return Id; }
const unsigned long* VK_GELEMENT::IdArray() const { return elementIds; }
VK_OBJECT* VK_GELEMENT::NewSpecies() const { return new VK_GELEMENT(); }
VK_OBJECT* VK_GELEMENT::Duplicate() const { return new VK_GELEMENT(*this); }

// ---------------------------------------------------------------------------------------------
// Edge list

VK_OBJECT* VK_GELEMENT::Append(VK_OBJECT* e) {
  // Non-edges are refused with null. The chain links are not updated here; LinkChain sets them.
  if (!isEdge(e)) return nullptr;
  cover.Include(static_cast<VK_EDGE*>(e)->GetInsideCover());
  return VK_SLIST::Append(e);
}

// Adds at the end, like Append.
VK_OBJECT* VK_GELEMENT::Insert(VK_OBJECT* e) { return Append(e); }

VK_OBJECT* VK_GELEMENT::Prepend(VK_OBJECT* e) {
  if (!isEdge(e)) return nullptr;
  cover.Include(static_cast<VK_EDGE*>(e)->GetInsideCover());
  return VK_SLIST::Prepend(e);
}

// A non-edge gives null without a search.
VK_OBJECT* VK_GELEMENT::Remove(const VK_OBJECT* e) { return isEdge(e) ? VK_SLIST::Remove(e) : nullptr; }
VK_OBJECT* VK_GELEMENT::Find(const VK_OBJECT* e) const { return isEdge(e) ? VK_SLIST::Find(e) : nullptr; }
unsigned int VK_GELEMENT::OccurrencesOf(const VK_OBJECT* e) const {
  return isEdge(e) ? VK_SLIST::OccurrencesOf(e) : 0;
}
vk_boolean VK_GELEMENT::Contains(const VK_OBJECT* e) const { return isEdge(e) ? VK_SLIST::Contains(e) : 0; }

// Edges A, B, C end up as A→B, B→C, C→null; an empty list changes nothing.
void VK_GELEMENT::LinkChain() {
  VK_EDGE* prev = nullptr;
  VK_SLIST_ITERATOR it(this);
  while (VK_OBJECT* o = it()) {
    VK_EDGE* e = static_cast<VK_EDGE*>(o);
    if (prev) prev->SetChain(e);
    prev = e;
  }
  if (prev) prev->SetChain(nullptr);
}

// Null both for the first edge and for an edge that is not in the list.
VK_EDGE* VK_GELEMENT::GetPreviosEdge(const VK_EDGE* e) const {
  VK_EDGE* prev = nullptr;
  VK_SLIST_ITERATOR it(this);
  while (VK_OBJECT* o = it()) {
    if (o == e) return prev;
    prev = static_cast<VK_EDGE*>(o);
  }
  return nullptr;
}

// For example, with firstPoint (0, 0) and edges ending at (5, 0) and (5, 5), the third edge starts
// at (5, 5). When e is not found, the result is false and out holds the end of the last edge.
vk_boolean VK_GELEMENT::FirstPoint(const VK_EDGE& e, VK_POINT& out) const {
  out = firstPoint;
  VK_SLIST_ITERATOR it(this);
  while (VK_OBJECT* o = it()) {
    const VK_EDGE* x = static_cast<const VK_EDGE*>(o);
    if (x == &e) return 1;
    out = nextStart(*x, out);
  }
  return 0;
}

VK_EDGE* VK_GELEMENT::FindEdge(const VK_POINT& p, VK_POINT& out) const {
  out = firstPoint;
  // Quick rejection by the cover; out then stays at firstPoint.
  if (!cover.Contains(p)) return nullptr;
  VK_SLIST_ITERATOR it(this);
  while (VK_OBJECT* o = it()) {
    VK_EDGE* e = static_cast<VK_EDGE*>(o);
    HIT_RESULT hit;
    // A fresh HIT_RESULT for each edge; its details are discarded, and out holds the hit edge's
    // start.
    if (e->HitTest(p, out, hit)) return e;
    out = nextStart(*e, out);
  }
  return nullptr;
}

void VK_GELEMENT::SetTexture(VK_TEXTURE* t) {
  // Null or the same texture changes nothing. The new texture is held before the old one is
  // released.
  if (!t || t == texture) return;
  VkHold(t);
  VK_TEXTURE* old = texture;
  texture = t;
  VkRelease(old);
  SmartDestroy(old);
}

// ---------------------------------------------------------------------------------------------
// Class-wide defaults

const VK_TEXTURE& VK_GELEMENT::GetDefaultTexture() { return defaultTexture(); }
VK_RGB VK_GELEMENT::GetDefaultForeColor() { return default_fore_color; }
VK_RGB VK_GELEMENT::GetDefaultBackColor() { return default_back_color; }

void VK_GELEMENT::SetDefaultTexture(const VK_TEXTURE& t) {
  // Dropping the shared default makes the next new element share a texture copied from the updated
  // default; existing elements keep theirs.
  defaultTexture() = t;
  dropSharedDefault();
}

void VK_GELEMENT::SetDefaultForeColor(const VK_RGB& c) {
  default_fore_color = c;
  // Keeps the default texture in step with the stored colour.
  defaultTexture().SetForeColor(c.Value());
  dropSharedDefault();
}

void VK_GELEMENT::SetDefaultBackColor(const VK_RGB& c) {
  default_back_color = c;
  defaultTexture().SetBackColor(c.Value());
  dropSharedDefault();
}

// ---------------------------------------------------------------------------------------------
// Drawing

vk_boolean VK_GELEMENT::Draw(VK_PSPACE& ps) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  // Edges draw from the current position, so the pen must start at firstPoint.
  ps.Move(firstPoint);
  VK_SLIST_ITERATOR it(this);
  while (VK_OBJECT* o = it())
    if (!static_cast<const VK_EDGE*>(o)->Draw(ps)) return 0;
  return 1;
}

vk_boolean VK_GELEMENT::Paint(VK_PSPACE& ps) const {
  // The texture's phases set colours, line and pattern for this element only.
  VK_PSPACE_STATE_GUARD keep(ps);
  texture->FirstPhase(ps);
  vk_boolean ok = Draw(ps);
  // One-path textures fill and stroke the single drawn path; there is no second pass.
  if (texture->OnePath()) {
    texture->FillThenStroke(ps);
    return ok;
  }
  // The second draw, and LastPhase, happen only when the texture asks for another phase.
  if (texture->NextPhase(ps)) {
    ok = Draw(ps) && ok;
    texture->LastPhase(ps);
  }
  return ok;
}

vk_boolean VK_GELEMENT::DrawContains(VK_PSPACE& ps) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  ps.SetStyle(GetEditPalette(2));
  return Draw(ps);
}

vk_boolean VK_GELEMENT::MarkEdges(VK_PSPACE& ps) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  // Plain Draw of each edge in edit colour 6, not the edges' MarkEdge.
  ps.SetStyle(GetEditPalette(6));
  ps.Move(firstPoint);
  VK_SLIST_ITERATOR it(this);
  while (VK_OBJECT* o = it())
    if (!static_cast<const VK_EDGE*>(o)->Draw(ps)) return 0;
  return 1;
}

vk_boolean VK_GELEMENT::MarkElement(VK_PSPACE& ps) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  ps.SetStyle(GetEditPalette(3));
  const vk_boolean moved = ps.Move(cover.LowerLeft());
  // Both calls run before the results are combined, so the box is drawn even when the move failed.
  const vk_boolean boxed = ps.Box(cover.UpperRight(), DRO_OUTLINE, 0, 0);
  return moved && boxed ? 1 : 0;
}

VK_GELEMENT_EDITOR* VK_GELEMENT::Editor() const { return new VK_GELEMENT_EDITOR(*const_cast<VK_GELEMENT*>(this)); }

// ---------------------------------------------------------------------------------------------
// Geometry

void VK_GELEMENT::FastCopy(const VK_GELEMENT& src) {
  // Edges are paired in order up to the end of the shorter list; the edge count does not change.
  firstPoint = src.firstPoint;
  cover = src.cover;
  VK_SLIST_ITERATOR mine(this), theirs(&src);
  for (;;) {
    VK_OBJECT* a = mine();
    VK_OBJECT* b = theirs();
    if (!a || !b) break;
    static_cast<VK_EDGE*>(a)->FastCopy(*static_cast<const VK_EDGE*>(b));
  }
}

void VK_GELEMENT::Transpose(const VK_POINT& shift) {
  firstPoint += shift;
  cover.Shift(shift);
  VK_SLIST_ITERATOR it(this);
  while (VK_OBJECT* o = it()) static_cast<VK_EDGE*>(o)->Transpose(shift);
}

void VK_GELEMENT::ApplyTransformation(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) {
  POINTL f = firstPoint;
  // Map works on POINTL. When the result is out of range, the first point stays as it was.
  if (m.Map(&f, 1)) firstPoint = f;
  // The cover is rebuilt from scratch, because transformed edges can reach outside the old one.
  cover = VK_RECTANGLE(firstPoint);
  VK_POINT s = firstPoint;
  VK_SLIST_ITERATOR it(this);
  while (VK_OBJECT* o = it()) {
    VK_EDGE* e = static_cast<VK_EDGE*>(o);
    // Each edge is transformed before its covers are computed, so the element cover uses the new
    // geometry and the new start s.
    e->ApplyTransformation(ps, m);
    e->RecalcInsideCover();
    cover.Include(e->Cover(s));
    s = nextStart(*e, s);
  }
}

// The same walk as ApplyTransformation without transforming; it rebuilds the cover after edges
// change.
void VK_GELEMENT::CorrectCover() {
  cover = VK_RECTANGLE(firstPoint);
  VK_POINT s = firstPoint;
  VK_SLIST_ITERATOR it(this);
  while (VK_OBJECT* o = it()) {
    const VK_EDGE* e = static_cast<const VK_EDGE*>(o);
    cover.Include(e->Cover(s));
    s = nextStart(*e, s);
  }
}

// ---------------------------------------------------------------------------------------------
// Hit testing

long VK_GELEMENT::closingCrossings(const VK_POINT& p, const VK_POINT& a, const VK_POINT& b) {
  // 64-bit values, so the coordinate differences below cannot overflow.
  const int64_t py = p.y, px = p.x;
  // Counts only when exactly one end lies at or above p.y, so a vertex on the ray's line is
  // counted once. It also guarantees a.y ≠ b.y, so the division below never divides by zero.
  if (!((a.y >= py && b.y < py) || (b.y >= py && a.y < py))) return 0;
  const double t = (double)((int64_t)a.y - py) * (double)((int64_t)a.x - b.x) / (double)((int64_t)a.y - b.y);
  // t is a.x minus the crossing's x, so the test asks whether the crossing lies left of p. For
  // example, a = (0, 10), b = (0, -10), p = (5, 0) gives t = 0 and 5 > 0, which counts 1.
  return px + static_cast<int64_t>(t) > a.x ? 1 : 0;
}

vk_boolean VK_GELEMENT::HitTest(const VK_POINT& p, HIT_RESULT& hit) const {
  // The vertex hit tolerance, used to grow the cover and to find the border bands.
  const VK_POINT& t = VK_EDGE::GetVertexHitCover();
  unsigned border = 0;
  if (cover.Grown(t).Contains(p)) {
    const unsigned near = VkBorderTest(p, cover, t);
    // hit_inside_only suppresses border hits.
    if (near != VK_BORDER_INSIDE && near != VK_BORDER_OUTSIDE && !hit.IsFlagPresent(hit_inside_only)) {
      switch (near) {
        case VK_BORDER_LEFT:
        case VK_BORDER_RIGHT:
          border = VK_HIT_VERTICAL_SIDE;
          break;
        case VK_BORDER_BOTTOM:
        case VK_BORDER_TOP:
          border = VK_HIT_HORIZONTAL_SIDE;
          break;
        case VK_BORDER_LEFT | VK_BORDER_BOTTOM:
        case VK_BORDER_RIGHT | VK_BORDER_BOTTOM:
        case VK_BORDER_LEFT | VK_BORDER_TOP:
        case VK_BORDER_RIGHT | VK_BORDER_TOP:
          border = VK_HIT_CORNER;
          break;
        default:
          break;
      }
    }
    // The element's hit kind goes into the second byte of code; the low byte is left to the edges.
    const uint32_t elementByte = (border ? border : VK_HIT_INSIDE) << 8;
    long crossings = 0;
    VK_POINT s = firstPoint;
    const bool testEdges = !hit.IsFlagPresent(hit_skip_edges);
    VK_SLIST_ITERATOR it(this);
    while (VK_OBJECT* o = it()) {
      const VK_EDGE* e = static_cast<const VK_EDGE*>(o);
      // Crossings are added before the edge hit test, so an edge hit returns without needing them.
      crossings += e->CrossCheckSumm(p, s);
      if (testEdges && e->HitTest(p, s, hit)) {
        hit.level |= VK_HIT_LEVEL_ELEMENT;
        hit.element = const_cast<VK_GELEMENT*>(this);
        hit.code |= elementByte;
        return 1;
      }
      // An empty edge ends the walk, and later edges are ignored. The closing segment then starts
      // at that edge's start.
      if (e->IsEmpty()) break;
      s = e->LastPoint();
    }
    // The closing segment from the last end point back to firstPoint.
    crossings += closingCrossings(p, s, firstPoint);
    // An odd crossing count means p is inside the contour.
    if (crossings % 2 != 0) {
      hit.level |= VK_HIT_LEVEL_ELEMENT;
      hit.code |= elementByte;
      hit.valid = 1;
      hit.element = const_cast<VK_GELEMENT*>(this);
      return 1;
    }
  }
  // Outside the contour but on the cover's border band.
  if (border) {
    hit.level |= VK_HIT_LEVEL_ELEMENT;
    hit.code |= border << 8;
    hit.element = const_cast<VK_GELEMENT*>(this);
    hit.valid = 1;
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Persistence

unsigned long VK_GELEMENT::BinaryStoreSize() const {
  // The 24 covers the six coordinate words that StoreTo writes between the list and the texture.
  return VK_SLIST::BinaryStoreSize() + texture->BinaryStoreSize() + name.BinaryStoreSize() + 24;
}

vk_boolean VK_GELEMENT::StoreTo(VK_STORAGE* s) const {
  if (!VK_SLIST::StoreTo(s)) return 0;
  // This order must match ReadFrom.
  const long words[6] = {firstPoint.x, firstPoint.y, cover.x1, cover.y1, cover.x2, cover.y2};
  if (!s->Write(words, 6)) return 0;
  if (!texture->StoreTo(s)) return 0;
  return name.StoreTo(s);
}

vk_boolean VK_GELEMENT::ReadFrom(VK_STORAGE* s) {
  ClearAndDestroy();
  // Appends through VK_SLIST directly, so the cover does not grow here; it is read from the file
  // below.
  const bool listed = VkReadStrictList(s, *this, VK_EDGE::Id, [this](VK_OBJECT* e) {
    return VK_SLIST::Append(e) == e;
  });
  if (!listed) return 0;
  // The read edges are linked only after the whole list is in.
  LinkChain();
  long words[6];
  for (long& w : words)
    if (!s->Read(w)) return 0;
  firstPoint = VK_POINT(static_cast<int32_t>(words[0]), static_cast<int32_t>(words[1]));
  cover = VK_RECTANGLE(static_cast<int32_t>(words[2]), static_cast<int32_t>(words[3]), static_cast<int32_t>(words[4]),
                       static_cast<int32_t>(words[5]));
  // A private copy to read into, so a shared texture is never overwritten.
  VK_TEXTURE* own = GetTexture();
  if (!own->ReadFrom(s)) return 0;
  // After reading, a matching pooled texture replaces the private one.
  if (VK_TEXTURE* common = sharedLike(*own)) SetTexture(common);
  return name.ReadFrom(s);
}
