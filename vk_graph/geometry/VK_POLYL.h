// The straight-segment contour: an edge whose own points are a growable array, visited in order
// from the start point. Also the base of the fillet (vk_plfil.h), which draws the same points as
// a smooth curve.
#pragma once

#include "VK_EDGE.h"

class VK_GRAPH_API VK_POLYLINE : public VK_EDGE {
 public:
  static constexpr unsigned long Id = 4618;
  // Slots of a new polyline, and the step by which the array grows.
  static constexpr uint32_t InitialCapacity = 65;
  static constexpr uint32_t GrowthStep = 64;
  // Spare slots that SetData and FastCopy reallocate with.
  static constexpr uint32_t CopySpare = 100;
  // Slots kept inside the polyline itself: a rectangle's four points and a spare one need no
  // array of their own (one allocation and one memory read less for each).
  static constexpr uint32_t InlineSlots = 5;
  // InsertAfter's index meaning "before the first point".
  static constexpr uint32_t BeforeFirst = 0xFFFFFFFFu;

  // Empty, 65 zeroed slots.
  VK_POLYLINE();
  // One point.
  explicit VK_POLYLINE(const VK_POINT& p);
  // n points copied into exactly n slots; the cover is not computed.
  VK_POLYLINE(const VK_POINT* points, unsigned long n);
  // The cover and chain, and the points with the source's capacity (an empty source gives a
  // fresh empty polyline).
  VK_POLYLINE(const VK_POLYLINE& other);
  VK_POLYLINE& operator=(const VK_POLYLINE& other);
  ~VK_POLYLINE() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  // The edge part, the count (unsigned 32-bit), then each point x, y (signed 32-bit).
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;

  // Drawing orders "polyline at current position" (0x81) with 32-bit coordinates, 31 points an
  // order, then a final order with the rest (written even when empty). Writes nothing when the
  // buffer is smaller than needed; answers the size needed:
  // count·8 + 2·(count / 31) + 2.
  unsigned long FillDataArray(unsigned char* buffer, unsigned long size) const override;
  // Not supported: false, nothing changes.
  vk_boolean CopyFrom(unsigned char* buffer, unsigned long size) override;
  vk_boolean IsEmpty() const override;
  operator VK_POINT&() override;
  // Overwrites the last point and recomputes the cover; false on an empty polyline.
  vk_boolean SetLastPoint(const VK_POINT& p) override;
  // From another polyline (or fillet) only: cover, chain, count and points.
  vk_boolean FastCopy(const VK_EDGE& other) override;
  // Replaces the points (the cover is not recomputed).
  vk_boolean SetData(VK_POINT* points, unsigned long n) override;
  vk_boolean ApplyTransformation(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) override;
  vk_boolean Transpose(const VK_POINT& shift) override;
  vk_boolean Rote(const VK_POINT& centre, double angle) override;
  // Vertices (code 11) before segments (code 12), walking from first.
  vk_boolean HitTest(const VK_POINT& p, const VK_POINT& first, HIT_RESULT& hit) const override;
  long CrossCheckSumm(const VK_POINT& p, const VK_POINT& first) const override;
  // The bounding box of the points; answers whether it changed (an empty polyline keeps its
  // cover and answers false).
  vk_boolean RecalcInsideCover() override;
  vk_boolean Draw(VK_PSPACE& ps) const override;
  vk_boolean MarkEdge(VK_PSPACE& ps, const VK_POINT& first) const override;
  vk_boolean DrawAndMarkDifferent(VK_PSPACE& ps, const VK_POINT& first, const VK_EDGE& previous) const override;
  vk_boolean RedrawFirstPoint(VK_PSPACE& ps, const VK_POINT& first) const override;
  // A new polyline editor on this polyline.
  VK_EDGE_EDITOR* Editor() const override;

  // Operations the fillet draws differently.

  // Rubber band for appending p: from the last point (or first) to p, a marker at p, and a frame
  // round first, p and the cover. Answers what the frame's box answers.
  virtual vk_boolean DrawIncreasedSection(VK_PSPACE& ps, const VK_POINT& first, const VK_POINT& p) const;
  // Points a..b (and b + 1 when b is not the last) from point a − 1 (first when a = 0), with
  // markers; false for an invalid range or a space without handle.
  virtual vk_boolean DrawSection(VK_PSPACE& ps, const VK_POINT& first, uint32_t a, uint32_t b) const;

  // Indexes are unsigned 32-bit; a range a..b is inclusive and needs a ≤ b < count, otherwise the
  // operation answers false and changes nothing.

  // Point i (a zero point when i is out of range).
  const VK_POINT& operator[](uint32_t i) const;
  // Appends p; false only when the array cannot grow.
  vk_boolean Increase(const VK_POINT& p);
  // Inserts p after point i, or before point 0 for i = BeforeFirst.
  vk_boolean InsertAfter(const VK_POINT& p, uint32_t i);
  // Inserts p before point i.
  vk_boolean InsertBefore(const VK_POINT& p, uint32_t i);
  vk_boolean Remove(uint32_t a, uint32_t b);
  // The first segment at or after `from` whose box meets r (segment i runs from point i − 1,
  // or first for i = 0, to point i), or the count when there is none. Segments are compared
  // four at a time: what hit tests and editors use to find the few segments of a long
  // polyline near a place.
  uint32_t NextSegmentNear(const VK_RECTANGLE& r, const VK_POINT& first, uint32_t from) const;
  // Overwrites point i and grows the cover to include it, without a pass over all points (an
  // editor that drags one vertex keeps the cover exact itself); false out of range.
  vk_boolean SetPoint(uint32_t i, const VK_POINT& p);
  vk_boolean Rote(uint32_t a, uint32_t b, const VK_POINT& centre, double angle);
  vk_boolean Transpose(uint32_t a, uint32_t b, const VK_POINT& shift);
  // Makes sure one slot beyond the next point is free (grows by 64).
  vk_boolean CorrectSize();
  // At least n slots (unchanged when n is below the capacity); false when allocation fails.
  vk_boolean Resize(uint32_t n);
  // Releases the array: no points, count and capacity 0.
  void Clear();
  // The new state: 65 zeroed slots, no points.
  void Init();

  uint32_t GetCount() const { return count; }
  uint32_t GetCapacity() const { return capacity; }
  // The slots held in memory: the points and, while the capacity allows, at least one spare
  // slot after them. The capacity is what the array may take before it must grow; slots beyond
  // the room are zero and get memory only when points reach them, so a rectangle of four
  // points does not carry 65 slots.
  uint32_t GetRoom() const { return room; }
  // The points, then the spare slots of the room.
  const VK_POINT* GetPoints() const { return points; }

 protected:
  // Points in zeroed slots, n of them or more, holding the first `keep` points of `from`: the
  // polyline's own slots when n fits and they are free, else a new array.
  VK_POINT* allocate(uint32_t n, const VK_POINT* from, uint32_t keep);
  // Takes slots from allocate as the points (n of them), letting go of the old array.
  void adopt(VK_POINT* a, uint32_t n);
  vk_boolean validRange(uint32_t a, uint32_t b) const { return a <= b && b < count ? 1 : 0; }
  // Room for `need` slots (at most the capacity); false when the memory cannot be had (nothing
  // changes then).
  vk_boolean makeRoom(uint32_t need);
  // Room for one point more and a spare slot after it, as far as the capacity goes.
  vk_boolean roomToInsert() { return makeRoom(spareRoom(count + 1)); }
  // The room a polyline of n points keeps: n and a spare slot, within the capacity.
  uint32_t spareRoom(uint32_t n) const;

  VK_POINT* points;
  uint32_t capacity;
  uint32_t count;
  VK_POINT inlineSlots[InlineSlots];
};
