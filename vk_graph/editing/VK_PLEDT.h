// The polyline editor: moves vertices and segments, adds and removes vertices, scales and shears
// the contour about its cover, and splits it so that a contour of another kind can be inserted.
// Its owner (the element editor, reached through VK_EDGE_OWNER) forwards pointer events into it.
//
// Previews work on `temp`, a copy of the edited polyline; the edit marks on screen are always
// those of the current preview (or of the polyline itself when no scenario runs). Moves toggle
// only the part of the marks that changed, inside a clip round the changed vertices, so that a
// step costs the same on a long polyline as on a short one apart from one pass over its points.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "VK_EDEDT.h"

class VK_POLYLINE;
class VK_MAGIC_MENU;
class VK_EVENT;

class VK_GRAPH_API VK_POLYLINE_EDITOR : public VK_EDGE_EDITOR {
 public:
  static constexpr unsigned long Id = 4619;
  static constexpr unsigned long FreezSlots = 25;
  // Kinds of context menu (the hit codes they answer) and the window ids the menus get.
  static constexpr unsigned long VertexMenu = 11, LineMenu = 12;
  static constexpr unsigned long VertexMenuId = 312, InsertEdgeMenuId = 172, LineMenuId = 314;

  VK_POLYLINE_EDITOR();
  explicit VK_POLYLINE_EDITOR(VK_POLYLINE& polyline);
  VK_POLYLINE_EDITOR(const VK_POLYLINE_EDITOR& other);
  VK_POLYLINE_EDITOR& operator=(const VK_POLYLINE_EDITOR&) = delete;
  // Ends a running scenario of the class and lets go of the menus (their receiver and items
  // no longer name this editor). The editor window must still exist.
  ~VK_POLYLINE_EDITOR() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  void PaintXOR(VK_PSPACE& space, const VK_POINT* points, vk_boolean show) const override;
  SCENARIO_DEF* GetCreationScenario(unsigned long code, const VK_POINT& point) override;
  vk_boolean DisplayScenarioList(const VK_POINT& windowPoint, const HIT_RESULT& hit) const override;
  EDIT_SCENARIO* GetScenario() const override;
  void SetScenario(EDIT_SCENARIO* record) override;
  SCENARIO_DEF* FullScenariosArray() const override;
  SCENARIO_DEF** GetFreezArray() const override;
  unsigned long GetFreezArrayLength() const override;

  // ---- Handlers, in table order of their declaration.
  virtual unsigned long CreateNewEdge(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long IncreasePolyLine(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long InsertPolyLine(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long InsertPolyFillet(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long InsertPolyFilletSharp(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long InsertSpline(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long InsertArc(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long RoteVertex(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long MarkBlock(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long MarkVertex(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long MoveVertex(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long DeleteVertex(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long MoveLine(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long InsertVertex(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long RoteLine(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long DeleteLine(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long VerticalScale(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long HorizontalScale(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long VerticalShearing(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long HorizontalShearing(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);

  // Pops up the vertex (11) or line (12) menu at a window point, with this editor as the
  // receiver of its choices.
  vk_boolean ShowMenu(const VK_POINT& point, unsigned long kind) const;
  // The menu of a kind as ShowMenu uses it (made on first use): one per editor window, which
  // holds it as a child; without a window one for the process. Null for another kind.
  VK_MAGIC_MENU* GetMenu(unsigned long kind) const;
  // The menus' freeze callback for the buttons of a torn-off menu: the chosen item's row goes
  // into the freeze array of the item's editor (first empty slot or the slot of the same hit
  // code and mask) without ending the running scenario.
  static void FreezFromTool(VK_EVENT* event);

  // Replaces the working copy (the old one is destroyed); null is refused.
  void SetTempData(VK_POLYLINE* t);
  const VK_POLYLINE* GetTempData() const { return temp; }
  const VK_EDGE* GetPrevious() const { return previous; }
  const VK_POINT& GetMovedFirst() const { return movedFirst; }

  // Segment moves: the contour before this one and the origin that moves with segment −1.
  void PrepareEdition();
  void SaveEdition();
  void TransposeFirstVertex(const VK_POINT& delta);
  // The preceding contour's working copy in the special-mark pen, from its own start.
  void MarkPreviosEdge() const;

 private:
  VK_POLYLINE& editPolyline() const;
  unsigned long changeAtStart(unsigned long code, const HIT_RESULT& hit, bool applies, unsigned long pointer,
                              const char* hint, const std::function<void(VK_POLYLINE&)>& change);
  // The menu of a kind if it was made (for this window, or the process's), else null.
  VK_MAGIC_MENU* existingMenu(unsigned long kind) const;
  // The edit marks of a polyline drawn from `from` (toggle).
  void marks(const VK_POLYLINE& p, const VK_POINT& from) const;
  // The chained contour's mark from the polyline's last point, when the edited vertex or
  // segment ends there.
  void chainMark(const VK_POLYLINE& p) const;
  // One step of a vertex or segment move: temp becomes the edited polyline with vertices a and
  // b (b may equal a; a = −1: none) moved by d, and with the origin moved too when `origin`;
  // the marks on screen follow, toggled only where they change.
  void stepMove(bool origin, int64_t a, int64_t b, const VK_POINT& d);
  // The fast part of a move step for plain polylines: only the marks that change.
  void toggleMovedMarks(bool origin, int64_t a, int64_t b, const VK_POINT& d, const VK_POINT& oldFirst,
                        const VK_POINT& newFirst, const std::function<void()>& apply);
  // A distance of so many window pixels in paper units, at least one unit more.
  long paperReach(long pixels) const;
  // Puts temp back to the edited polyline with the vertices a and b (b may equal a; −1 none)
  // moved by d, keeping temp's cover exact without a pass over all points.
  void moveTempVertices(int64_t a, int64_t b, const VK_POINT& d);
  // Box of every point except those at a and b (prepared when a move starts).
  void prepareOthersBox(int64_t a, int64_t b);
  unsigned long transformHandler(unsigned long code, const VK_POINT& p, bool horizontal, bool scaling);
  VK_TRANSFORM_MATRIX scaleMatrix(const VK_POINT& p, bool horizontal) const;
  VK_TRANSFORM_MATRIX shearMatrix(const VK_POINT& p, bool horizontal, bool preview) const;
  unsigned long splitHandler(unsigned long code, const HIT_RESULT& hit, unsigned long classId, bool eraseMarks);
  // Restores the edited polyline's marks after a preview that ended without its own ending.
  void dropPreview();
  void showControls() const;
  void hideControls() const;

  VK_POLYLINE* temp;
  VK_EDGE* previous;
  VK_POINT movedFirst;
  VK_POINT previousEnd;

  // A preview of temp is on screen in place of the polyline's marks.
  bool previewLive;
  // The box of the points that a move leaves in place, and whether there are any.
  VK_RECTANGLE othersBox;
  bool othersBoxSet;
  // Where the segments lie, made when a move starts, so that a step looks only at the
  // segments near the moved ones: square cells over the polyline's cover, each listing (in
  // index order) the segments whose boxes meet it. Only the moved segments leave their cells,
  // and a step takes those anyway.
  struct SegmentGrid {
    VK_RECTANGLE area;
    int64_t cell = 1;
    int64_t cols = 0, rows = 0;
    std::vector<uint32_t> start;
    std::vector<uint32_t> segments;
    void Build(const VK_POLYLINE& p, const VK_POINT& first);
    void Clear() { start.clear(), segments.clear(); }
    bool Ready() const { return !start.empty(); }
    // Every segment listed in a cell that r meets, possibly more than once.
    void Collect(const VK_RECTANGLE& r, std::vector<uint32_t>& out) const;
  };
  SegmentGrid grid;
  std::vector<uint32_t> candidates;
  // Scratch of the move steps, kept to spare allocations: runs of segments, the markers'
  // indexes and points.
  std::vector<std::pair<int64_t, int64_t>> runs;
  std::vector<uint32_t> markIndex;
  std::vector<VK_POINT> markPoints;
};
