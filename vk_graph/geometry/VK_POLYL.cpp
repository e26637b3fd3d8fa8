#include "VK_POLYL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "VK_FACT.h"
#include "VK_PLEDT.h"
#include "VK_PSPACE.h"
#include "VK_STOR.h"
#include "vk_epal.h"

namespace {

const unsigned long polylineIds[] = {4096, VK_EDGE::Id, VK_POLYLINE::Id, 0};

VK_OBJECT* createPolyline() { return new VK_POLYLINE(); }

[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_POLYLINE::Id, "VK_POLYLINE::", createPolyline);

const unsigned char kPolylineOrder = 0x81;
const unsigned long kOrderPoints = 31;

// n points as x, y little-endian pairs.
unsigned char* putPoints(unsigned char* b, const VK_POINT* p, unsigned long n) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (n) std::memcpy(b, p, n * 8);
  return b + n * 8;
#else
  for (unsigned long i = 0; i < n; ++i, b += 8) {
    const uint32_t x = static_cast<uint32_t>(p[i].x), y = static_cast<uint32_t>(p[i].y);
    for (int k = 0; k < 4; ++k) {
      b[k] = static_cast<unsigned char>(x >> (8 * k));
      b[4 + k] = static_cast<unsigned char>(y >> (8 * k));
    }
  }
  return b;
#endif
}

// The smallest whole distance that is at least √delta (−1 when no distance is small enough).
int64_t lineReach(long delta) {
  if (delta < 0) return -1;
  int64_t r = (int64_t)std::sqrt((double)delta);
  while ((__int128)r * r < delta) ++r;
  while (r > 0 && (__int128)(r - 1) * (r - 1) >= delta) --r;
  return r;
}

const VK_POINT& zeroPoint() {
  static const VK_POINT zero;
  return zero;
}

}  // namespace

VK_POINT* VK_POLYLINE::allocate(uint32_t n, const VK_POINT* from, uint32_t keep) {
  if (n <= InlineSlots && points != inlineSlots) {
    std::memset(static_cast<void*>(inlineSlots), 0, sizeof inlineSlots);
    if (keep) std::memcpy(static_cast<void*>(inlineSlots), from, sizeof(VK_POINT) * keep);
    return inlineSlots;
  }
  VK_POINT* a = new (std::nothrow) VK_POINT[n == 0 ? 1 : n];
  if (a && keep) std::memcpy(static_cast<void*>(a), from, sizeof(VK_POINT) * keep);
  return a;
}

void VK_POLYLINE::adopt(VK_POINT* a, uint32_t n) {
  if (points != inlineSlots) delete[] points;
  points = a;
  room = a == inlineSlots ? InlineSlots : n;
}

VK_POLYLINE::VK_POLYLINE() : points(nullptr), capacity(0), count(0) { Init(); }

VK_POLYLINE::VK_POLYLINE(const VK_POINT& p) : VK_POLYLINE() { Increase(p); }

VK_POLYLINE::VK_POLYLINE(const VK_POINT* from, unsigned long n) : points(nullptr), capacity(0), count(0) {
  if (!from || n == 0 || n > UINT32_MAX) {
    Init();
    return;
  }
  if (VK_POINT* a = allocate(static_cast<uint32_t>(n), from, static_cast<uint32_t>(n))) {
    adopt(a, static_cast<uint32_t>(n));
    capacity = count = static_cast<uint32_t>(n);
  }
}

VK_POLYLINE::VK_POLYLINE(const VK_POLYLINE& other)
    : VK_EDGE(other), points(nullptr), capacity(0), count(0) {
  if (other.IsEmpty()) {
    Init();
    return;
  }
  capacity = other.capacity;
  const uint32_t n = spareRoom(other.count);
  if (VK_POINT* a = allocate(n, other.points, other.count)) {
    adopt(a, n);
    count = other.count;
  } else {
    capacity = 0;
  }
}

VK_POLYLINE& VK_POLYLINE::operator=(const VK_POLYLINE& other) {
  if (this != &other) {
    VK_POLYLINE copy(other);
    VK_EDGE::operator=(copy);
    Clear();
    // The copy's array is taken over; slots inside the copy are copied.
    if (copy.points == copy.inlineSlots) {
      std::memcpy(static_cast<void*>(inlineSlots), copy.inlineSlots, sizeof inlineSlots);
      adopt(inlineSlots, InlineSlots);
    } else {
      adopt(copy.points, copy.room);
      copy.points = nullptr;
    }
    capacity = copy.capacity;
    count = copy.count;
  }
  return *this;
}

VK_POLYLINE::~VK_POLYLINE() { Clear(); }

const char* VK_POLYLINE::ClassName() const { return "VK_POLYLINE::"; }
unsigned long VK_POLYLINE::ClassId() const { return Id; }
const unsigned long* VK_POLYLINE::IdArray() const { return polylineIds; }
VK_OBJECT* VK_POLYLINE::NewSpecies() const { return new VK_POLYLINE(); }
VK_OBJECT* VK_POLYLINE::Duplicate() const { return new VK_POLYLINE(*this); }
VK_EDGE_EDITOR* VK_POLYLINE::Editor() const { return new VK_POLYLINE_EDITOR(const_cast<VK_POLYLINE&>(*this)); }

uint32_t VK_POLYLINE::NextSegmentNear(const VK_RECTANGLE& r, const VK_POINT& first, uint32_t from) const {
  const int32_t left = r.x1, bottom = r.y1, right = r.x2, top = r.y2;
  auto out = [&](const VK_POINT& a, const VK_POINT& b) {
    return ((a.x < left) & (b.x < left)) | ((a.x > right) & (b.x > right)) | ((a.y < bottom) & (b.y < bottom)) |
           ((a.y > top) & (b.y > top));
  };
  uint32_t i = from;
  if (i >= count) return count;
  if (i == 0) {
    if (!out(first, points[0])) return 0;
    i = 1;
  }
  // Four segments at a time: the four end points and the four start points (the same points
  // one back) as vectors of x, y pairs, compared with the rectangle's sides at once. A segment is
  // away when both its ends lie beyond the same side.
  typedef int32_t v4 __attribute__((vector_size(16)));
  const v4 low = {left, bottom, left, bottom}, high = {right, top, right, top};
  const VK_POINT* p = points;
  auto load = [](const VK_POINT* at) {
    v4 v;
    std::memcpy(&v, at, sizeof v);
    return v;
  };
  while (i + 4 <= count) {
    const v4 b0 = load(p + i), b1 = load(p + i + 2);
    const v4 a0 = load(p + i - 1), a1 = load(p + i + 1);
    // Per coordinate: both ends below the low side or both above the high side.
    const v4 away0 = ((a0 < low) & (b0 < low)) | ((a0 > high) & (b0 > high));
    const v4 away1 = ((a1 < low) & (b1 < low)) | ((a1 > high) & (b1 > high));
    // A segment is away when its x or its y is: lanes (x, y) of each point or-ed together.
#if defined(__clang__)
    const v4 seg = __builtin_shufflevector(away0, away1, 0, 2, 4, 6) | __builtin_shufflevector(away0, away1, 1, 3, 5, 7);
#else
    const v4 seg = __builtin_shuffle(away0, away1, (v4){0, 2, 4, 6}) | __builtin_shuffle(away0, away1, (v4){1, 3, 5, 7});
#endif
    if (seg[0] & seg[1] & seg[2] & seg[3]) {
      i += 4;
      continue;
    }
    for (uint32_t k = 0; k < 4; ++k)
      if (!seg[k]) return i + k;
  }
  for (; i < count; ++i)
    if (!out(p[i - 1], p[i])) return i;
  return count;
}

vk_boolean VK_POLYLINE::SetPoint(uint32_t i, const VK_POINT& p) {
  if (i >= count) return 0;
  points[i] = p;
  insideCover.Include(p);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// The array

void VK_POLYLINE::Clear() {
  if (points != inlineSlots) delete[] points;
  points = nullptr;
  capacity = count = room = 0;
}

// The room a new polyline starts with: its own slots.
static const uint32_t firstRoom = VK_POLYLINE::InlineSlots;

void VK_POLYLINE::Init() {
  Clear();
  if (VK_POINT* a = allocate(firstRoom, nullptr, 0)) {
    adopt(a, firstRoom);
    capacity = InitialCapacity;
  }
}

uint32_t VK_POLYLINE::spareRoom(uint32_t n) const {
  const uint32_t want = n < UINT32_MAX ? n + 1 : n;
  return std::min(capacity, std::max(want, n < firstRoom ? firstRoom : want));
}

vk_boolean VK_POLYLINE::makeRoom(uint32_t need) {
  if (need == 0 || (need <= room && points)) return 1;
  need = std::min(need, capacity);
  if (need <= room && points) return 1;
  // Growing a long polyline point by point doubles the room, so that appending stays cheap.
  uint64_t n = std::max<uint64_t>(need, (uint64_t)room * 2);
  n = std::min<uint64_t>(n, capacity);
  VK_POINT* a = allocate(static_cast<uint32_t>(n), points, count);
  if (!a) return 0;
  adopt(a, static_cast<uint32_t>(n));
  return 1;
}

// The capacity grows at once; memory for the new slots is taken when points reach them.
vk_boolean VK_POLYLINE::Resize(uint32_t n) {
  if (n < capacity) return 1;
  if (!points) {
    // No array (cleared, or a failed read): the first slots are allocated now.
    VK_POINT* a = allocate(std::min(n, firstRoom), nullptr, 0);
    if (!a) return 0;
    adopt(a, std::min(n, firstRoom));
  }
  capacity = n;
  return 1;
}

vk_boolean VK_POLYLINE::CorrectSize() {
  if ((uint64_t)count + 1 < capacity) return 1;
  if (capacity > UINT32_MAX - GrowthStep) return 0;
  return Resize(capacity + GrowthStep);
}

const VK_POINT& VK_POLYLINE::operator[](uint32_t i) const { return i < count ? points[i] : zeroPoint(); }

VK_POLYLINE::operator VK_POINT&() {
  if (count == 0) {
    // Callers ask only non-empty polylines; a throw-away point keeps a mistake harmless.
    static VK_POINT none;
    none = VK_POINT();
    return none;
  }
  return points[count - 1];
}

vk_boolean VK_POLYLINE::IsEmpty() const { return count == 0 ? 1 : 0; }

vk_boolean VK_POLYLINE::Increase(const VK_POINT& p) {
  if (!CorrectSize() || !roomToInsert()) return 0;
  if (count == 0) {
    CollapseInsideCover(p);
  } else {
    IncludeInside(p);
  }
  points[count++] = p;
  return 1;
}

vk_boolean VK_POLYLINE::InsertAfter(const VK_POINT& p, uint32_t i) {
  if (i >= count && i != BeforeFirst) return 0;
  if (!CorrectSize() || !roomToInsert()) return 0;
  if (count == 0) {
    CollapseInsideCover(p);
  } else {
    IncludeInside(p);
  }
  const uint32_t at = i == BeforeFirst ? 0 : i + 1;
  std::memmove(points + at + 1, points + at, sizeof(VK_POINT) * (count - at));
  points[at] = p;
  ++count;
  return 1;
}

vk_boolean VK_POLYLINE::InsertBefore(const VK_POINT& p, uint32_t i) {
  if (i >= count) return 0;
  if (!CorrectSize() || !roomToInsert()) return 0;
  IncludeInside(p);
  std::memmove(points + i + 1, points + i, sizeof(VK_POINT) * (count - i));
  points[i] = p;
  ++count;
  return 1;
}

vk_boolean VK_POLYLINE::Remove(uint32_t a, uint32_t b) {
  if (!validRange(a, b)) return 0;
  const uint32_t removed = b - a + 1;
  std::memmove(points + a, points + b + 1, sizeof(VK_POINT) * (count - b - 1));
  count -= removed;
  // The vacated slots are zero again, as allocated.
  std::memset(static_cast<void*>(points + count), 0, sizeof(VK_POINT) * removed);
  RecalcInsideCover();
  return 1;
}

vk_boolean VK_POLYLINE::Rote(uint32_t a, uint32_t b, const VK_POINT& centre, double angle) {
  if (!validRange(a, b)) return 0;
  for (uint32_t i = a; i <= b; ++i) points[i] = VkRotatePoint(points[i], centre, angle);
  RecalcInsideCover();
  return 1;
}

vk_boolean VK_POLYLINE::Transpose(uint32_t a, uint32_t b, const VK_POINT& shift) {
  if (!validRange(a, b)) return 0;
  for (uint32_t i = a; i <= b; ++i) points[i] += shift;
  RecalcInsideCover();
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Edge operations

vk_boolean VK_POLYLINE::SetLastPoint(const VK_POINT& p) {
  if (count == 0) return 0;
  points[count - 1] = p;
  RecalcInsideCover();
  return 1;
}

vk_boolean VK_POLYLINE::FastCopy(const VK_EDGE& other) {
  if (!other.IsKindOf(Id)) return 0;
  const VK_POLYLINE& src = static_cast<const VK_POLYLINE&>(other);
  if (&src == this) return VK_EDGE::FastCopy(other);
  if (capacity < src.capacity) {
    if (src.capacity > UINT32_MAX - CopySpare) return 0;
    const uint32_t was = capacity;
    capacity = src.capacity + CopySpare;
    if (!makeRoom(spareRoom(src.count))) {
      capacity = was;
      return 0;
    }
  } else if (!makeRoom(spareRoom(src.count))) {
    return 0;
  }
  VK_EDGE::FastCopy(other);
  if (src.count) std::memcpy(points, src.points, sizeof(VK_POINT) * src.count);
  count = src.count;
  return 1;
}

vk_boolean VK_POLYLINE::SetData(VK_POINT* from, unsigned long n) {
  if ((n && !from) || n > UINT32_MAX - CopySpare) return 0;
  const uint32_t newCapacity = capacity < n ? static_cast<uint32_t>(n) + CopySpare : capacity;
  const uint32_t was = capacity;
  capacity = newCapacity;
  const uint32_t need = spareRoom(static_cast<uint32_t>(n));
  if (n && (need > room || !points)) {
    // Copied before the old array goes, in case the points come from it.
    VK_POINT* a = allocate(need, from, static_cast<uint32_t>(n));
    if (!a) {
      capacity = was;
      return 0;
    }
    adopt(a, need);
  } else if (n) {
    std::memmove(points, from, sizeof(VK_POINT) * n);
  }
  count = static_cast<uint32_t>(n);
  return 1;
}

vk_boolean VK_POLYLINE::CopyFrom(unsigned char*, unsigned long) { return 0; }

vk_boolean VK_POLYLINE::ApplyTransformation(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) {
  if (!VK_EDGE::ApplyTransformation(ps, m)) return 0;
  if (count == 0) return 1;
  if (count > (uint32_t)INT32_MAX) return 0;
  return m.Map(points, count);
}

vk_boolean VK_POLYLINE::Transpose(const VK_POINT& shift) {
  for (uint32_t i = 0; i < count; ++i) points[i] += shift;
  insideCover.Shift(shift);
  return 1;
}

vk_boolean VK_POLYLINE::Rote(const VK_POINT& centre, double angle) {
  for (uint32_t i = 0; i < count; ++i) points[i] = VkRotatePoint(points[i], centre, angle);
  RecalcInsideCover();
  return 1;
}

vk_boolean VK_POLYLINE::RecalcInsideCover() {
  if (count == 0) return 0;
  VK_RECTANGLE r(points[count - 1]);
  for (uint32_t i = 0; i + 1 < count; ++i) r.Include(points[i]);
  if (r == insideCover) return 0;
  insideCover = r;
  return 1;
}

vk_boolean VK_POLYLINE::HitTest(const VK_POINT& p, const VK_POINT& first, HIT_RESULT& hit) const {
  vk_boolean answer = 0;
  if (!hit.IsFlagPresent(hit_vertices_and_lines)) answer = VK_EDGE::HitTest(p, first, hit);
  if (!Cover(first).Grown(vertex_hit_cover).Contains(p)) return 0;
  // A segment can be near p only if p lies in its box grown by the line tolerance, so most
  // segments of a long polyline are passed over with a few comparisons.
  const int64_t reach = lineReach(line_hit_delta);
  const int64_t px = p.x, py = p.y, tx = vertex_hit_cover.x, ty = vertex_hit_cover.y;
  const int64_t far = std::max(reach, std::max(tx, ty));
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v))); };
  const VK_RECTANGLE near(clamp(px - far), clamp(py - far), clamp(px + far), clamp(py + far));
  for (uint32_t i = NextSegmentNear(near, first, 0); i < count; i = NextSegmentNear(near, first, i + 1)) {
    const VK_POINT& prev = i == 0 ? first : points[i - 1];
    const VK_POINT& q = points[i];
    if (std::llabs(px - q.x) <= tx && std::llabs(py - q.y) <= ty) {
      hit.code = VK_HIT_VERTEX;
      hit.level = VK_HIT_LEVEL_EDGE;
      hit.first = hit.second = static_cast<int32_t>(i);
      hit.valid = 1;
      hit.edge = this;
      return 1;
    }
    if (px >= (int64_t)std::min(prev.x, q.x) - reach && px <= (int64_t)std::max(prev.x, q.x) + reach &&
        py >= (int64_t)std::min(prev.y, q.y) - reach && py <= (int64_t)std::max(prev.y, q.y) + reach &&
        VkPointNearSegment(p, prev, q, line_hit_delta)) {
      hit.code = VK_HIT_SEGMENT;
      hit.level = VK_HIT_LEVEL_EDGE;
      hit.first = static_cast<int32_t>(i) - 1;
      hit.second = static_cast<int32_t>(i);
      hit.valid = 1;
      hit.edge = this;
      return 1;
    }
  }
  return answer;
}

long VK_POLYLINE::CrossCheckSumm(const VK_POINT& p, const VK_POINT& first) const {
  long crossings = 0;
  const int64_t py = p.y, px = p.x;
  VK_POINT a = first;
  for (uint32_t i = 0; i < count; ++i) {
    const VK_POINT& b = points[i];
    // A vertex exactly at the ray's height counts for the segment whose other end lies below.
    if ((a.y >= py && b.y < py) || (b.y >= py && a.y < py)) {
      // Where the segment meets the ray's line, relative to a, truncated toward zero.
      const double t = (double)((int64_t)a.y - py) * (double)((int64_t)a.x - b.x) / (double)((int64_t)a.y - b.y);
      if (px + static_cast<int64_t>(t) > a.x) ++crossings;
    }
    a = b;
  }
  return crossings;
}

unsigned long VK_POLYLINE::FillDataArray(unsigned char* buffer, unsigned long size) const {
  const unsigned long n = count;
  const unsigned long needed = n * 8 + 2 * (n / kOrderPoints) + 2;
  if (!buffer || size < needed) return needed;
  unsigned char* b = buffer;
  const VK_POINT* p = points;
  for (unsigned long g = 0; g < n / kOrderPoints; ++g, p += kOrderPoints) {
    *b++ = kPolylineOrder;
    *b++ = static_cast<unsigned char>(kOrderPoints * 8);
    b = putPoints(b, p, kOrderPoints);
  }
  const unsigned long rest = n % kOrderPoints;
  *b++ = kPolylineOrder;
  *b++ = static_cast<unsigned char>(rest * 8);
  putPoints(b, p, rest);
  return needed;
}

// ---------------------------------------------------------------------------------------------
// Drawing

vk_boolean VK_POLYLINE::Draw(VK_PSPACE& ps) const {
  if (!points) return 0;
  if (count == 0) return 1;
  return ps.PolyLine(points, count);
}

vk_boolean VK_POLYLINE::MarkEdge(VK_PSPACE& ps, const VK_POINT& first) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  if (!VK_EDGE::MarkEdge(ps, first)) return 0;
  vk_boolean ok = ps.SetStyle(GetEditPalette(2));
  ok = ps.Move(first) && ok;
  if (count) {
    ok = ps.PolyLine(points, count) && ok;
    ok = ps.PolyMarker(points, count) && ok;
  }
  return ok;
}

vk_boolean VK_POLYLINE::RedrawFirstPoint(VK_PSPACE& ps, const VK_POINT& first) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  if (count == 0) return 0;
  ps.Move(first);
  return ps.Line(points[0]);
}

vk_boolean VK_POLYLINE::DrawSection(VK_PSPACE& ps, const VK_POINT& first, uint32_t a, uint32_t b) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  if (!ps.IsValid() || !validRange(a, b)) return 0;
  ps.Move(a == 0 ? first : points[a - 1]);
  const unsigned long n = b - a + 1 + (b + 1 < count ? 1 : 0);
  vk_boolean ok = ps.PolyLine(points + a, n);
  return ps.PolyMarker(points + a, n) && ok;
}

vk_boolean VK_POLYLINE::DrawIncreasedSection(VK_PSPACE& ps, const VK_POINT& first, const VK_POINT& p) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  if (!ps.IsValid()) return 0;
  ps.SetStyle(GetEditPalette(2));
  VK_RECTANGLE frame(first);
  frame.Include(p);
  if (count) {
    frame.Include(insideCover);
    ps.Move(points[count - 1]);
  } else {
    ps.Move(first);
  }
  ps.Line(p);
  ps.Marker(p);
  return ps.Box(frame, DRO_OUTLINE);
}

vk_boolean VK_POLYLINE::DrawAndMarkDifferent(VK_PSPACE& ps, const VK_POINT& first, const VK_EDGE& previous) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  // Only the cover frame here: the whole polyline's marks would cancel the changed run drawn
  // below in exclusive-or.
  VK_EDGE::MarkEdge(ps, first);
  ps.SetStyle(GetEditPalette(2));
  if (!previous.IsKindOf(Id) || count == 0) return 0;
  const VK_POLYLINE& before = static_cast<const VK_POLYLINE&>(previous);
  // Point i of this polyline, where index −1 is the start point.
  auto at = [&](int64_t i) -> const VK_POINT& { return i < 0 ? first : points[i]; };
  auto run = [&](uint32_t k, uint32_t last) {
    ps.Move(at((int64_t)k - 1));
    const unsigned long n = last - k + 1;
    vk_boolean ok = ps.PolyLine(points + k, n);
    return static_cast<vk_boolean>(ps.PolyMarker(points + k, n) && ok);
  };
  for (uint32_t k = 0; k < count; ++k) {
    if (k >= before.count) {
      // Every earlier point unchanged and this polyline longer: the new tail, and the following
      // edge from the new last point.
      if (chain) chain->RedrawFirstPoint(ps, points[count - 1]);
      return run(k, count - 1);
    }
    if (points[k] == before.points[k]) continue;
    // The changed run ends where the two lists, compared from their ends, first differ.
    int64_t i = (int64_t)count - 1, j = (int64_t)before.count - 1;
    uint32_t m = 0;
    for (; i >= (int64_t)k - 1; --i, --j, ++m) {
      if (j < 0 || at(i) != before.points[j]) {
        const uint32_t last = count - m < count - 1 ? count - m : count - 1;
        return run(k, last);
      }
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Persistence

unsigned long VK_POLYLINE::BinaryStoreSize() const { return VK_EDGE::BinaryStoreSize() + 4 + (unsigned long)count * 8; }

vk_boolean VK_POLYLINE::StoreTo(VK_STORAGE* s) const {
  if (!VK_EDGE::StoreTo(s)) return 0;
  if (!s->Write(static_cast<unsigned long>(count))) return 0;
  return storePoints(s, points, count);
}

vk_boolean VK_POLYLINE::ReadFrom(VK_STORAGE* s) {
  if (!VK_EDGE::ReadFrom(s)) return 0;
  Clear();
  unsigned long n = 0;
  if (!s->Read(n)) return 0;
  // A count the rest of the file cannot hold is refused before anything is allocated (asked
  // of the file only for large counts: a small one costs little and fails on reading).
  if (n > 4096 && (n > s->Remaining() / 8 || n > UINT32_MAX - 4)) return 0;
  // Capacity for four points more; the slots themselves are taken when points are added (a
  // picture read is mostly left as it is).
  VK_POINT* a = allocate(static_cast<uint32_t>(n) + 1, nullptr, 0);
  if (!a) return 0;
  adopt(a, static_cast<uint32_t>(n) + 1);
  capacity = static_cast<uint32_t>(n) + 4;
  if (!readPoints(s, points, n)) {
    Clear();
    return 0;
  }
  count = static_cast<uint32_t>(n);
  return 1;
}
