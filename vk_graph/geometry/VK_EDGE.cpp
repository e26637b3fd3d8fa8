/*
 * Implements the pooled allocation of hit records and the base contour's shared behaviour: storing
 * its inside cover, mapping it through a matrix, hit testing against the start point and the cover
 * border, and drawing feedback marks. Records freed with delete go onto a file-local stack while
 * it has room, and the next new of the same size takes them back from there. Points pass to and
 * from storage in fixed blocks through a byte buffer. HitTest reads the class-wide tolerances,
 * which VK_HIT_TOLERANCE reads and sets and whose ForView derives them from a view matrix.
 */
#include "VK_EDGE.h"

#include <cstring>
#include <new>

#include "VK_PSPACE.h"
#include "VK_STOR.h"
#include "vk_epal.h"

namespace {

// The class ids from the root down, ended by 0; IdArray answers this array.
const unsigned long edgeIds[] = {4096, VK_EDGE::Id, 0};

// Freed HIT_RESULT blocks, most recent last.
void* pool[HIT_RESULT::PoolLimit];
// The entries pool[0] to pool[pooled - 1] are free blocks, and operator new takes the top one
// first.
unsigned pooled = 0;

// Writes 8 bytes, x then y, each least significant byte first. On a little-endian host the memcpy
// gives the same bytes as the loop: x = 0x01020304 is written as 04 03 02 01.
void putPoint(unsigned char* b, const VK_POINT& p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // The stored order is the host's: two plain stores.
  const int32_t xy[2] = {p.x, p.y};
  std::memcpy(b, xy, 8);
  return;
#endif
  // Shifting the unsigned copies keeps the shifts defined for negative coordinates, and the byte
  // order is the same on any host.
  const uint32_t x = static_cast<uint32_t>(p.x), y = static_cast<uint32_t>(p.y);
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<unsigned char>(x >> (8 * i));
    b[4 + i] = static_cast<unsigned char>(y >> (8 * i));
  }
}

// The inverse of putPoint: the bytes FF FF FF FF rebuild 0xFFFFFFFF, which the cast turns back
// into -1.
VK_POINT getPoint(const unsigned char* b) {
  uint32_t x = 0, y = 0;
  for (int i = 0; i < 4; ++i) {
    x |= static_cast<uint32_t>(b[i]) << (8 * i);
    y |= static_cast<uint32_t>(b[4 + i]) << (8 * i);
  }
  return VK_POINT(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// Points go through the stream in blocks of this many.
const unsigned long kBlockPoints = 512;

}  // namespace

// ---------------------------------------------------------------------------------------------
// HIT_RESULT

HIT_RESULT::HIT_RESULT()
    : edge(nullptr), element(nullptr), object(nullptr), code(0), level(0), first(0), second(0), valid(0),
      strategic(static_cast<hit_strategic>(0)) {}

void* HIT_RESULT::operator new(size_t size) {
  // Only a request of exactly the record's size is served from the pool. A larger derived record,
  // or an empty pool, goes to the global allocator.
  if (size == sizeof(HIT_RESULT) && pooled > 0) return pool[--pooled];
  return ::operator new(size);
}

void HIT_RESULT::operator delete(void* p, size_t size) {
  if (!p) return;
  // Only blocks of the record's own size can be handed out again as records.
  if (size == sizeof(HIT_RESULT) && pooled < PoolLimit) {
    pool[pooled++] = p;
    return;
  }
  ::operator delete(p);
}

unsigned HIT_RESULT::PooledBlocks() { return pooled; }

// ---------------------------------------------------------------------------------------------
// VK_EDGE

VK_POINT VK_EDGE::vertex_hit_cover(4, 4);
long VK_EDGE::line_hit_delta = 8;

VK_EDGE::VK_EDGE() : insideCover(), chain(nullptr) {}

VK_EDGE::VK_EDGE(const VK_EDGE& other) : VK_OBJECT(other), insideCover(other.insideCover), chain(other.chain) {}

// Assigns only the cover and the chain; the VK_OBJECT part and room keep their old values.
VK_EDGE& VK_EDGE::operator=(const VK_EDGE& other) {
  insideCover = other.insideCover;
  chain = other.chain;
  return *this;
}

VK_EDGE::~VK_EDGE() {}

const char* VK_EDGE::ClassName() const { return "VK_EDGE::"; }
unsigned long VK_EDGE::ClassId() const { return Id; }
const unsigned long* VK_EDGE::IdArray() const { return edgeIds; }

// 16 bytes are two corners of two signed 32-bit values each.
unsigned long VK_EDGE::BinaryStoreSize() const { return VK_OBJECT::BinaryStoreSize() + 16; }

vk_boolean VK_EDGE::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  // Lower-left, then upper-right; ReadFrom rebuilds the rectangle from the corners in this same
  // order.
  const VK_POINT corners[2] = {insideCover.LowerLeft(), insideCover.UpperRight()};
  return storePoints(s, corners, 2);
}

vk_boolean VK_EDGE::ReadFrom(VK_STORAGE* s) {
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  VK_POINT corners[2];
  if (!readPoints(s, corners, 2)) return 0;
  insideCover = VK_RECTANGLE(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  return 1;
}

// A count of zero writes nothing and succeeds. With 1300 points the writes are 512, 512 and 276
// points, so each write is at most 4096 bytes and fits the int length.
vk_boolean VK_EDGE::storePoints(VK_STORAGE* s, const VK_POINT* points, unsigned long count) {
  if (!s || (count && !points)) return 0;
  unsigned char block[kBlockPoints * 8];
  for (unsigned long done = 0; done < count;) {
    const unsigned long n = count - done < kBlockPoints ? count - done : kBlockPoints;
    for (unsigned long i = 0; i < n; ++i) putPoint(block + 8 * i, points[done + i]);
    if (!s->Write(reinterpret_cast<const char*>(block), static_cast<int>(n * 8))) return 0;
    done += n;
  }
  return 1;
}

vk_boolean VK_EDGE::readPoints(VK_STORAGE* s, VK_POINT* points, unsigned long count) {
  if (!s || (count && !points)) return 0;
  unsigned char block[kBlockPoints * 8];
  for (unsigned long done = 0; done < count;) {
    const unsigned long n = count - done < kBlockPoints ? count - done : kBlockPoints;
    // If a read fails, the points already decoded from earlier blocks stay in the array.
    if (!s->Read(reinterpret_cast<char*>(block), static_cast<int>(n * 8))) return 0;
    for (unsigned long i = 0; i < n; ++i) points[done + i] = getPoint(block + 8 * i);
    done += n;
  }
  return 1;
}

vk_boolean VK_EDGE::outline(VK_PSPACE& ps, const VK_RECTANGLE& r) { return ps.Box(r, DRO_OUTLINE); }

// The base edge keeps no points of its own, so it always reports itself empty.
vk_boolean VK_EDGE::IsEmpty() const { return 1; }

// Casts away const to reach the pure virtual conversion, so the reference points into the derived
// edge's own storage.
const VK_POINT& VK_EDGE::LastPoint() const { return const_cast<VK_EDGE&>(*this).operator VK_POINT&(); }

vk_boolean VK_EDGE::FastCopy(const VK_EDGE& other) {
  insideCover = other.insideCover;
  chain = other.chain;
  return 1;
}

vk_boolean VK_EDGE::ApplyTransformation(VK_PSPACE&, const VK_TRANSFORM_MATRIX& m) {
  POINTL corners[2] = {insideCover.LowerLeft(), insideCover.UpperRight()};
  if (!m.Map(corners, 2)) return 0;
  insideCover = VK_RECTANGLE(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  return 1;
}

vk_boolean VK_EDGE::Contains(const VK_POINT& p, const VK_POINT& first) const { return Cover(first).Contains(p); }

vk_boolean VK_EDGE::HitTest(const VK_POINT& p, const VK_POINT& first, HIT_RESULT& hit) const {
  // The start point is tested before the border. This branch replaces level with the edge bit,
  // while a border hit below ORs the edge bit into level.
  if (VkPointsNear(p, first, vertex_hit_cover)) {
    hit.level = VK_HIT_LEVEL_EDGE;
    hit.code = VK_HIT_START_POINT;
    hit.edge = this;
    hit.valid = 1;
    return 1;
  }
  const unsigned near = VkBorderTest(p, Cover(first), vertex_hit_cover);
  // Strictly inside or away from the cover is no hit, and hit is left untouched.
  if (near == VK_BORDER_INSIDE || near == VK_BORDER_OUTSIDE) return 0;
  switch (near) {
    case VK_BORDER_LEFT:
    case VK_BORDER_RIGHT:
      hit.code = VK_HIT_VERTICAL_SIDE;
      break;
    case VK_BORDER_BOTTOM:
    case VK_BORDER_TOP:
      hit.code = VK_HIT_HORIZONTAL_SIDE;
      break;
    case VK_BORDER_LEFT | VK_BORDER_BOTTOM:
    case VK_BORDER_RIGHT | VK_BORDER_BOTTOM:
    case VK_BORDER_LEFT | VK_BORDER_TOP:
    case VK_BORDER_RIGHT | VK_BORDER_TOP:
      hit.code = VK_HIT_CORNER;
      break;
    default:
      // Near both opposite sides of a thin cover: a hit whose side cannot be told.
      break;
  }
  // In the default case code keeps the value it had before the call.
  hit.level |= VK_HIT_LEVEL_EDGE;
  hit.valid = 1;
  hit.edge = this;
  return 1;
}

VK_RECTANGLE VK_EDGE::Cover(const VK_POINT& first) const {
  VK_RECTANGLE r(insideCover);
  return r.Include(first);
}

vk_boolean VK_EDGE::MarkEdge(VK_PSPACE& ps, const VK_POINT& first) const {
  // The guard puts the style and the current position back when the function returns.
  VK_PSPACE_STATE_GUARD keep(ps);
  ps.SetStyle(GetEditPalette(1));
  outline(ps, Cover(first));
  return 1;
}

vk_boolean VK_EDGE::DrawAndMarkDifferent(VK_PSPACE& ps, const VK_POINT& first, const VK_EDGE&) const {
  return MarkEdge(ps, first);
}

vk_boolean VK_EDGE::RedrawFirstPoint(VK_PSPACE& ps, const VK_POINT& first) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  ps.SetStyle(GetEditPalette(1));
  return outline(ps, Cover(first));
}

void VK_EDGE::CollapseInsideCover(const VK_POINT& p) { insideCover = VK_RECTANGLE(p); }

vk_boolean VK_EDGE::IncludeInside(const VK_POINT& p) {
  const VK_RECTANGLE before(insideCover);
  insideCover.Include(p);
  // Comparing the cover before and after Include tells whether p grew it.
  return insideCover != before ? 1 : 0;
}

vk_boolean VK_EDGE::SpecialMark(VK_PSPACE& ps, const VK_POINT& first) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  ps.SetStyle(GetEditPalette(8));
  ps.Move(first);
  return Draw(ps);
}

vk_boolean VK_EDGE::MarkChain(VK_PSPACE& ps, const VK_POINT& from) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  if (!chain) return 0;
  ps.SetStyle(GetEditPalette(8));
  ps.Move(from);
  return chain->Draw(ps);
}

vk_boolean VK_EDGE::MarkChain(VK_PSPACE& ps) const {
  if (!chain) return 0;
  // The chain is drawn from this edge's last point, which is where the following edge starts.
  return MarkChain(ps, LastPoint());
}

VK_POINT& VK_EDGE::GetVertexHitCover() { return vertex_hit_cover; }
void VK_EDGE::SetVertexHitCover(const VK_POINT& t) { vertex_hit_cover = t; }
long VK_EDGE::GetLineHitDelta() { return line_hit_delta; }
void VK_EDGE::SetLineHitDelta(long d) { line_hit_delta = d; }

VK_HIT_TOLERANCE VK_HIT_TOLERANCE::Current() { return VK_HIT_TOLERANCE{VK_EDGE::GetVertexHitCover(), VK_EDGE::GetLineHitDelta()}; }

void VK_HIT_TOLERANCE::Apply() const {
  VK_EDGE::SetVertexHitCover(vertex);
  VK_EDGE::SetLineHitDelta(lineDelta);
}

VK_HIT_TOLERANCE VK_HIT_TOLERANCE::ForView(const VK_TRANSFORM_MATRIX& view, unsigned long pixels) {
  // Example: pixels 4 and fxM11 131072 give t = 262144 / 131072 = 2, so vertex (2, 2) and line
  // delta 4.
  if (view.fxM11 <= 0) return VK_HIT_TOLERANCE{VK_POINT(4, 4), 8};
  const uint32_t t = static_cast<uint32_t>(pixels * 65536ul) / static_cast<uint32_t>(view.fxM11);
  // Clamping to INT32_MAX keeps e non-negative once it is cast to a signed value.
  const int32_t e = static_cast<int32_t>(t > (uint32_t)INT32_MAX ? (uint32_t)INT32_MAX : t);
  // The square is taken in 64 bits before it is converted to long.
  return VK_HIT_TOLERANCE{VK_POINT(e, e), static_cast<long>(static_cast<int64_t>(e) * e)};
}

vk_boolean DrawCoverDifferent(VK_PSPACE& ps, const VK_RECTANGLE& a, const VK_RECTANGLE& b) {
  VK_PSPACE_STATE_GUARD keep(ps);
  // The guard is made first so the space is restored on either path; equal rectangles draw
  // nothing, since outlining the same box twice would cancel out in exclusive-or.
  if (a == b) return 0;
  ps.SetStyle(GetEditPalette(1));
  ps.Box(a, DRO_OUTLINE);
  ps.Box(b, DRO_OUTLINE);
  return 1;
}
