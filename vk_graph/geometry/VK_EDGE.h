// The contour base (VK_EDGE) and the record every hit test of the picture fills (HIT_RESULT).
//
// An element's outline is a start point followed by edges; each edge keeps only the points after
// its start, which is the previous edge's last point or the element's first point. Operations
// that need the start point take it as `first`. An edge keeps an inside cover, the bounding box of
// its own points without the start point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VK_GEOM.h"
#include "VK_OBJ.h"
#include "vk_graph_export.h"
#include "vk_tmatr.h"

class VK_PSPACE;
class VK_STORAGE;
class VK_EDGE;
class VK_GELEMENT;
class VK_GOBJECT;
class VK_EDGE_EDITOR;

// What the caller of a hit test wants tested (flags).
enum hit_strategic : uint32_t {
  // Polylines and arcs skip the base test (start point, cover border) and report only their own
  // vertices and lines.
  hit_vertices_and_lines = 1,
  // An element does not test its edges at all.
  hit_skip_edges = 2,
  // Both; an element also reports no codes for its cover border.
  hit_inside_only = 3
};

// Hit codes, one byte per level: byte 0 edge, byte 1 element, byte 2 object.
enum : uint32_t {
  VK_HIT_START_POINT = 1,     // edge: the start point `first`
  VK_HIT_INSIDE = 2,          // element: inside, away from the cover border
  VK_HIT_VERTICAL_SIDE = 3,   // near the left or right side of the cover (object: an element hit)
  VK_HIT_HORIZONTAL_SIDE = 4, // near the bottom or top side of the cover
  VK_HIT_CORNER = 5,          // near a corner of the cover
  VK_HIT_VERTEX = 11,         // polyline vertex
  VK_HIT_SEGMENT = 12,        // polyline segment
  VK_HIT_ARC_MIDDLE = 14,
  VK_HIT_ARC_CENTRE = 15,
  VK_HIT_ARC_END = 16,
  VK_HIT_ARC_LINE = 17
};

// Bits of HIT_RESULT::level: the levels that reported a hit.
enum : uint16_t { VK_HIT_LEVEL_EDGE = 1, VK_HIT_LEVEL_ELEMENT = 2, VK_HIT_LEVEL_OBJECT = 4 };

struct VK_GRAPH_API HIT_RESULT {
  // Everything zero: nothing hit, no flags.
  HIT_RESULT();
  HIT_RESULT(const HIT_RESULT& other) = default;
  HIT_RESULT& operator=(const HIT_RESULT& other) = default;

  // Whether every bit of f is set.
  vk_boolean IsFlagPresent(hit_strategic f) const { return (strategic & f) == f ? 1 : 0; }
  void SetFlag(hit_strategic f) { strategic = static_cast<hit_strategic>(strategic | f); }
  void ClearFlag(hit_strategic f) { strategic = static_cast<hit_strategic>(strategic & ~f); }

  // Records made with new come from a class-wide stack of at most PoolLimit freed blocks: hit
  // tests run on every pointer move, and this keeps them off the general allocator.
  static constexpr unsigned PoolLimit = 101;
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  // Freed blocks held for reuse.
  static unsigned PooledBlocks();

  const VK_EDGE* edge;
  VK_GELEMENT* element;
  VK_GOBJECT* object;
  // One byte per level: byte 0 edge, byte 1 element, byte 2 object.
  uint32_t code;
  // VK_HIT_LEVEL_ bits.
  uint16_t level;
  // Vertex indexes of polyline hits (codes 11 and 12).
  int32_t first;
  int32_t second;
  vk_boolean valid;
  hit_strategic strategic;
};

class VK_GRAPH_API VK_EDGE : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 4608;

  // All-zero cover, no chain.
  VK_EDGE();
  // Copies the cover and the chain.
  VK_EDGE(const VK_EDGE& other);
  VK_EDGE& operator=(const VK_EDGE& other);
  ~VK_EDGE() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  // The object header, then the inside cover: x1, y1, x2, y2 as signed 32-bit values.
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;

  // The edge operations, in this order.

  // The points as graphics drawing orders; answers the size the buffer needs (0: not supported).
  virtual unsigned long FillDataArray(unsigned char* buffer, unsigned long size) const = 0;
  virtual vk_boolean CopyFrom(unsigned char* buffer, unsigned long size) = 0;
  // Whether the edge still lacks its own points; an element walking its outline stops here.
  virtual vk_boolean IsEmpty() const;
  // A writable reference to the edge's last point.
  virtual operator VK_POINT&() = 0;
  virtual const VK_POINT& LastPoint() const;
  virtual vk_boolean SetLastPoint(const VK_POINT& p) = 0;
  // Copies the cover and the chain; true.
  virtual vk_boolean FastCopy(const VK_EDGE& other);
  virtual vk_boolean SetData(VK_POINT* points, unsigned long count) = 0;
  // Maps the two cover corners through the matrix (the cover is not re-normalised here). Points
  // are mapped by VK_TRANSFORM_MATRIX::Map: the space is not drawn in nor needed (an empty one
  // will do), so commands and undo transform without a window.
  virtual vk_boolean ApplyTransformation(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m);
  virtual vk_boolean Transpose(const VK_POINT& shift) = 0;
  virtual vk_boolean Rote(const VK_POINT& centre, double angle) = 0;
  // p inside Cover(first), borders included.
  virtual vk_boolean Contains(const VK_POINT& p, const VK_POINT& first) const;
  // The start point (code 1) or the border of Cover(first) (codes 3, 4, 5).
  virtual vk_boolean HitTest(const VK_POINT& p, const VK_POINT& first, HIT_RESULT& hit) const;
  // Crossings of the ray from p towards smaller x with the edge (the element's inside test).
  virtual long CrossCheckSumm(const VK_POINT& p, const VK_POINT& first) const = 0;
  // The inside cover grown to include first.
  virtual VK_RECTANGLE Cover(const VK_POINT& first) const;
  virtual vk_boolean RecalcInsideCover() = 0;
  // Draws from the current position, leaving it at the last point (the next edge of an outline
  // goes on from there); no other attribute of the space changes.
  //
  // The marking operations below (MarkEdge, DrawAndMarkDifferent, RedrawFirstPoint,
  // SpecialMark, MarkChain, and the sections of polylines and fillets) draw feedback in the
  // edit palette's styles and leave the space as they found it, current position included.
  virtual vk_boolean Draw(VK_PSPACE& ps) const = 0;
  // Outlines Cover(first) in edit colour 1; true.
  virtual vk_boolean MarkEdge(VK_PSPACE& ps, const VK_POINT& first) const;
  // Redraws the feedback of what changed since `previous`; here the cover frame.
  virtual vk_boolean DrawAndMarkDifferent(VK_PSPACE& ps, const VK_POINT& first, const VK_EDGE& previous) const;
  virtual vk_boolean RedrawFirstPoint(VK_PSPACE& ps, const VK_POINT& first) const;
  // A new editor of this kind of edge, owned by the caller.
  virtual VK_EDGE_EDITOR* Editor() const = 0;

  // cover := (p, p). A new edge starts this way at its start point.
  void CollapseInsideCover(const VK_POINT& p);
  // Grows the cover to include p; answers whether it grew.
  vk_boolean IncludeInside(const VK_POINT& p);
  const VK_RECTANGLE& GetInsideCover() const { return insideCover; }

  // Pen := edit palette row 8, current position := first, then Draw.
  vk_boolean SpecialMark(VK_PSPACE& ps, const VK_POINT& first) const;
  // The chained (following) edge drawn from `from` in edit palette row 8; false without a chain.
  vk_boolean MarkChain(VK_PSPACE& ps, const VK_POINT& from) const;
  vk_boolean MarkChain(VK_PSPACE& ps) const;

  // The edge that follows this one in its element's outline (not owned, not stored); kept by the
  // element editor.
  VK_EDGE* GetChain() const { return chain; }
  void SetChain(VK_EDGE* next) { chain = next; }

  // Hit tolerances of all edges: (dx, dy) for vertices and cover borders, and the squared
  // distance for lines. The editor window resets them when its zoom changes.
  static VK_POINT& GetVertexHitCover();
  static void SetVertexHitCover(const VK_POINT& t);
  static long GetLineHitDelta();
  static void SetLineHitDelta(long d);

 protected:
  // Points as signed 32-bit little-endian pairs, x first.
  static vk_boolean storePoints(VK_STORAGE* s, const VK_POINT* points, unsigned long count);
  static vk_boolean readPoints(VK_STORAGE* s, VK_POINT* points, unsigned long count);
  // Outlines a rectangle: move to its lower-left corner, outline box to its upper-right one.
  static vk_boolean outline(VK_PSPACE& ps, const VK_RECTANGLE& r);

  VK_RECTANGLE insideCover;
  // For a contour whose points live in an array of its own: the slots it holds in memory (see
  // VK_POLYLINE::GetRoom). Kept here, where the layout leaves a word free, so that a polyline
  // stays as small as before. Neither copied nor assigned with the edge part.
  uint32_t room = 0;
  VK_EDGE* chain;

  static VK_POINT vertex_hit_cover;
  static long line_hit_delta;
};

// The two hit tolerances as one value. The tolerances the hit tests read are class-wide (above);
// several editor windows at different zooms each establish their own before they hit-test:
//
//   VK_HIT_TOLERANCE mine = VK_HIT_TOLERANCE::ForView(viewMatrix);   // once per zoom
//   ...
//   { VK_HIT_TOLERANCE_SCOPE picking(mine); root->DecodeHit(...); }  // the others' values back after
struct VK_GRAPH_API VK_HIT_TOLERANCE {
  VK_POINT vertex;  // vertex_hit_cover
  long lineDelta;   // line_hit_delta (a squared distance)

  // What the class-wide settings hold now.
  static VK_HIT_TOLERANCE Current();
  // Makes these the class-wide settings.
  void Apply() const;
  // Picking `pixels` wide under a view matrix (paper to window pixels): with t = pixels·65536 /
  // fxM11 in unsigned 32-bit arithmetic (the editor window's screen width in paper units),
  // vertex (t, t) and line t·t. A view whose fxM11 is not positive has no such width: the
  // default (4, 4) and 8.
  static VK_HIT_TOLERANCE ForView(const VK_TRANSFORM_MATRIX& view, unsigned long pixels = 4);

  bool operator==(const VK_HIT_TOLERANCE& o) const { return vertex == o.vertex && lineDelta == o.lineDelta; }
  bool operator!=(const VK_HIT_TOLERANCE& o) const { return !(*this == o); }
};

// Sets the class-wide tolerances for a scope and puts back, at its end, those it found.
class VK_GRAPH_API VK_HIT_TOLERANCE_SCOPE {
 public:
  explicit VK_HIT_TOLERANCE_SCOPE(const VK_HIT_TOLERANCE& t) : before(VK_HIT_TOLERANCE::Current()) { t.Apply(); }
  ~VK_HIT_TOLERANCE_SCOPE() { before.Apply(); }
  VK_HIT_TOLERANCE_SCOPE(const VK_HIT_TOLERANCE_SCOPE&) = delete;
  VK_HIT_TOLERANCE_SCOPE& operator=(const VK_HIT_TOLERANCE_SCOPE&) = delete;

 private:
  VK_HIT_TOLERANCE before;
};

// When a and b differ: outlines a and b in edit colour 1 and answers true (drawn in
// exclusive-or, this takes the old cover frame away and shows the new one). Equal rectangles
// draw nothing: false.
VK_GRAPH_API vk_boolean DrawCoverDifferent(VK_PSPACE& ps, const VK_RECTANGLE& a, const VK_RECTANGLE& b);
