/*
 * Edits one polyline edge of a graphical element through a table of scenarios: each row ties a hit
 * code to a handler method that receives event codes (start, move, left, right, finish, stop,
 * erase, draw, decoration) and answers with a result code. Handlers work on the owned copy temp,
 * show progress as exclusive-or marks that a second identical drawing removes, and copy temp back
 * into the edge when the user confirms. The running scenario record, the editor that set it and
 * the freeze slots are file-level and shared by every polyline editor, so one such scenario runs
 * at a time. Moves redraw only what changed, using a segment grid built at the start of the move.
 * Context menus are built once per window, or once per process without one, and each showing
 * claims them for the editor that shows them.
 */
#include "VK_PLEDT.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "VK_FACT.h"
#include "VK_GELMN.h"
#include "VK_BITMAP.h"
#include "VK_EVENT.h"
#include "VK_MENU.h"
#include "VK_POLYL.h"
#include "VK_PSPACE.h"
#include "vk_epal.h"
#include "vk_geint.h"
#include "vk_mmenu.h"
#include "vk_scst.h"
#include "vk_sitem.h"

namespace {

// Zero-terminated list that IdArray returns, beginning with this class's Id and the Ids of the
// editor classes it is reached through.
const unsigned long ids[] = {VK_POLYLINE_EDITOR::Id, VK_EDGE_EDITOR::Id, VK_GRAPHICAL_EDITOR::Id, 4864, 4096, 0};

// The factory makes new editors through this function, registered under the class Id and name
// during static initialisation.
VK_OBJECT* createEditor() { return new VK_POLYLINE_EDITOR; }
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_POLYLINE_EDITOR::Id, "VK_POLYLINE_EDITOR::", createEditor);

// The running scenario of the class and its freeze array.
EDIT_SCENARIO* running = nullptr;
// The editor whose scenario the record is.
const VK_POLYLINE_EDITOR* runningEditor = nullptr;
// Storage for the freeze array, handed with FreezSlots to freezArray by GetFreezArray; like the
// record above it is shared by all polyline editors.
SCENARIO_DEF** freezSlots = nullptr;

// Zero-terminated class lists that the table attaches to rows whose visual or correct flag is set;
// rows without the flag get null.
const unsigned long visualList[] = {4635, 4637, 4652, 0};
const unsigned long correctorList[] = {4640, 4641, 4642, 4649, 0};

// Hints reused by several handlers and written into the scenario record when they start.
const char* const kIncreaseHint = "You can add next vertex in current edge by click left mouse button";
const char* const kFixVertexHint = "To fix moved vertex click left mouse button";

// Marker squares reach three pixels from their point (paperReach adds one for rounding).
const long kMarkReachPixels = 3;
// Joins of one-pixel lines stay this close to their vertex (a mitre of the sharpest angle),
// and a line's pixels one pixel from its ideal path.
const long kJoinReachPixels = 6;

// Contour classes a split inserts.
const unsigned long kPolylineClass = 4618, kFilletClass = 4622, kArcClass = 4620;

// Inclusive overlap test of a against the box x1..x2, y1..y2: boxes that only touch still meet,
// e.g. a = (0,0,10,10) and x1 = 10 meet.
bool rectanglesMeet(const VK_RECTANGLE& a, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return !(x2 < a.x1 || x1 > a.x2 || y2 < a.y1 || y1 > a.y2);
}

// Widens every side by `by` in 64-bit arithmetic and clamps to the int32 range, so a box near the
// limits saturates instead of wrapping: x1 = INT32_MIN + 2 grown by 5 gives INT32_MIN.
VK_RECTANGLE grown(const VK_RECTANGLE& r, long by) {
  auto add = [](int32_t v, long d) {
    const int64_t s = int64_t(v) + d;
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, s)));
  };
  return VK_RECTANGLE(add(r.x1, -by), add(r.y1, -by), add(r.x2, by), add(r.y2, by));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

VK_POLYLINE_EDITOR::VK_POLYLINE_EDITOR()
    : temp(new VK_POLYLINE), previous(nullptr), movedFirst(0, 0), previousEnd(0, 0), previewLive(false),
      othersBoxSet(false) {}

// Every constructor leaves previous null, both points at (0,0) and both flags false; temp is
// always a heap polyline that this editor owns and deletes.
VK_POLYLINE_EDITOR::VK_POLYLINE_EDITOR(VK_POLYLINE& polyline)
    : VK_EDGE_EDITOR(polyline), temp(new VK_POLYLINE), previous(nullptr), movedFirst(0, 0), previousEnd(0, 0),
      previewLive(false), othersBoxSet(false) {}

// The copy gets its own temp from other.temp's NewSpecies, never the same pointer, so the two
// editors never delete one object twice; previous and the preview state start fresh.
VK_POLYLINE_EDITOR::VK_POLYLINE_EDITOR(const VK_POLYLINE_EDITOR& other)
    : VK_EDGE_EDITOR(other), temp(static_cast<VK_POLYLINE*>(other.temp->NewSpecies())), previous(nullptr),
      movedFirst(0, 0), previousEnd(0, 0), previewLive(false), othersBoxSet(false) {}

// Also clears menu back-pointers, because the menus stay alive after the editor and would
// otherwise send choices to a deleted object.
VK_POLYLINE_EDITOR::~VK_POLYLINE_EDITOR() {
  // A scenario of this editor must not outlive it: the record is class-wide, and the next
  // polyline editor would receive its events.
  if (GetScenario() && runningEditor == this) RemoveScenario();
  // The menus outlive their editors (the window keeps them): nothing of theirs may point here.
  auto release = [this](VK_VMENU* m) {
    // Only references to this editor are cleared; a menu claimed since by another editor keeps its
    // receiver.
    if (!m) return;
    if (m->receiver == this) m->ChangeResiver(nullptr);
    for (unsigned long i = 0; i < m->Entries(); ++i) {
      VK_MENU_ITEM* it = m->At(i);
      if (it && it->IsKindOf(VK_SCENARIO_ITEM::Id) && static_cast<VK_SCENARIO_ITEM*>(it)->GetEditor() == this)
        static_cast<VK_SCENARIO_ITEM*>(it)->SetEditor(nullptr);
    }
  };
  // Both menu kinds, then each submenu hanging from their items, are released; existingMenu yields
  // null when that kind was never built.
  for (unsigned long kind : {VertexMenu, LineMenu}) {
    VK_MAGIC_MENU* m = existingMenu(kind);
    release(m);
    if (m)
      for (unsigned long i = 0; i < m->Entries(); ++i)
        if (m->At(i) && m->At(i)->GetSubmenu()) release(m->At(i)->GetSubmenu());
  }
  // temp and previous are owned; previous is the duplicate made by PrepareEdition or null.
  delete temp;
  delete previous;
}

const char* VK_POLYLINE_EDITOR::ClassName() const { return "VK_POLYLINE_EDITOR::"; }
unsigned long VK_POLYLINE_EDITOR::ClassId() const { return Id; }
const unsigned long* VK_POLYLINE_EDITOR::IdArray() const { return ids; }
VK_OBJECT* VK_POLYLINE_EDITOR::NewSpecies() const { return new VK_POLYLINE_EDITOR; }
VK_OBJECT* VK_POLYLINE_EDITOR::Duplicate() const { return new VK_POLYLINE_EDITOR(*this); }

// Takes ownership of t; null or the current temp is ignored, so temp is never deleted while it is
// still held.
void VK_POLYLINE_EDITOR::SetTempData(VK_POLYLINE* t) {
  if (!t || t == temp) return;
  delete temp;
  temp = t;
}

// Unchecked cast: callers must ensure edge is non-null and really a VK_POLYLINE; the handlers test
// edge before calling.
VK_POLYLINE& VK_POLYLINE_EDITOR::editPolyline() const { return *static_cast<VK_POLYLINE*>(edge); }

// ---------------------------------------------------------------------------------------------
// The table

SCENARIO_DEF* VK_POLYLINE_EDITOR::FullScenariosArray() const {
  // One table for all instances, filled on the first call and reused afterwards; 21 rows plus a
  // zeroed entry at the end.
  static SCENARIO_DEF table[22];
  static bool built = false;
  if (built) return table;
  typedef VK_POLYLINE_EDITOR E;
  struct Row {
    unsigned long id, hitCode;
    const char* name;
    unsigned long (E::*handler)(unsigned long, const VK_POINT&, const HIT_RESULT&);
    unsigned long pointer;
    const char* hint;
    bool visual, correct;
  };
  // Row order matters: GetMenu picks menu items by their index in this table (e.g. 5 for Move
  // Vertex, 3 for Move Line), so inserting or reordering rows changes the menus.
  const Row rows[21] = {
      {1, 2, "Insert Edge", &E::IncreasePolyLine, 108, "Click left mouse button to begin increase edge", false, false},
      {101, 2, "Connect New Edge", &E::CreateNewEdge, 105, "Click left mouse button to connect new edge", false, false},
      {1, 11, "Insert Edge", &E::IncreasePolyLine, 108, "Click left mouse button to begin increase edge", true, true},
      {2, 12, "Move Line", &E::MoveLine, 111, "Click left mouse button to begin move line", true, true},
      {2, 12, "Insert Vertex", &E::InsertVertex, 134, "To insert new vertex click left mouse button", true, true},
      {3, 11, "Move Vertex", &E::MoveVertex, 112, "Click left mouse button to begin move vretex", true, true},
      {3, 4, "Vertical Scaling", &E::VerticalScale, 131,
       "Click left mouse button to begin vertical scaling edge cover", false, false},
      {3, 3, "Horizontal Scaling", &E::HorizontalScale, 130,
       "Click left mouse button to begin horizontal scaling edge cover", false, false},
      {10, 11, "Delete Veretx", &E::DeleteVertex, 101, "To delete current vertex click left mouse button", false, false},
      {3, 3, "Vertical Shearing", &E::VerticalShearing, 131,
       "Click left mouse button to begin vertical scaling edge cover", false, false},
      {3, 4, "Horizontal Shearing", &E::HorizontalShearing, 130,
       "Click left mouse button to begin vertical scaling edge cover", false, false},
      {3, 11, "Polyline", &E::InsertPolyLine, 139, "Click left mouse button to insert new polyline", false, false},
      {3, 11, "Smooth line", &E::InsertPolyFillet, 140, "Click left mouse button to insert new smooth line", false, false},
      {3, 11, "Custom smooth line", &E::InsertPolyFilletSharp, 148, "Under constraction", false, false},
      {3, 11, "Spline", &E::InsertSpline, 148, "Under constraction", false, false},
      {3, 11, "Arc", &E::InsertArc, 141, "Click left mouse button to insert new arc", false, false},
      {3, 11, "Rote vertex", &E::RoteVertex, 148, "Under constraction", false, false},
      {3, 11, "Mark vertex", &E::MarkVertex, 148, "Under constraction", false, false},
      {3, 11, "Begin/end block", &E::MarkBlock, 148, "Under constraction", false, false},
      {3, 12, "Rote line", &E::RoteLine, 148, "Under constraction", true, false},
      {3, 12, "Delete line", &E::DeleteLine, 148, "Under constraction", false, false},
  };
  for (int i = 0; i < 21; ++i) {
    SCENARIO_DEF& d = table[i];
    d = SCENARIO_DEF();
    d.id = rows[i].id;
    // Every row uses the edge hit level; FreezFromTool matches freeze slots by this mask together
    // with hitCode.
    d.mask = VK_HIT_LEVEL_EDGE;
    d.hitCode = rows[i].hitCode;
    d.name = rows[i].name;
    d.creator = nullptr;
    // The member-function pointer is stored in the common handler type; the scenario machinery
    // calls it back on this editor.
    d.handler = VkScenarioHandler(rows[i].handler);
    d.visualClasses = rows[i].visual ? visualList : nullptr;
    d.pointer = rows[i].pointer;
    d.hint = rows[i].hint;
    d.correctorClasses = rows[i].correct ? correctorList : nullptr;
  }
  // The default-constructed entry after the 21 rows ends the table.
  table[21] = SCENARIO_DEF();
  built = true;
  return table;
}

// The whole table is offered for creation whatever the code and point.
SCENARIO_DEF* VK_POLYLINE_EDITOR::GetCreationScenario(unsigned long, const VK_POINT&) { return FullScenariosArray(); }

// Returns the file-level record, whichever polyline editor set it.
EDIT_SCENARIO* VK_POLYLINE_EDITOR::GetScenario() const { return running; }
// runningEditor lets the destructor tell its own record from one set by another instance; a null
// record clears both.
void VK_POLYLINE_EDITOR::SetScenario(EDIT_SCENARIO* record) {
  running = record;
  runningEditor = record ? this : nullptr;
}
SCENARIO_DEF** VK_POLYLINE_EDITOR::GetFreezArray() const { return freezArray(freezSlots, FreezSlots); }
unsigned long VK_POLYLINE_EDITOR::GetFreezArrayLength() const { return FreezSlots; }

// ---------------------------------------------------------------------------------------------
// Feedback helpers

void VK_POLYLINE_EDITOR::PaintXOR(VK_PSPACE& s, const VK_POINT* points, vk_boolean show) const {
  // The exclusive-or scope covers the base drawing, so painting twice with the same points
  // restores the screen.
  VK_XOR_SCOPE xorScope(&s);
  VK_EDGE_EDITOR::PaintXOR(s, points, show);
}

// Inside an exclusive-or scope a second call with the same polyline and start point removes what
// the first drew; the handlers depend on this pairing. No space, no drawing.
void VK_POLYLINE_EDITOR::marks(const VK_POLYLINE& p, const VK_POINT& from) const {
  if (space) p.MarkEdge(*space, from);
}

// Marks the chain only when the scenario's start hit ends on the last point: with 5 points, second
// = 4 gives 5 >= 5 and marks, second = 3 does not. The 64-bit sum keeps second = -1 from wrapping.
void VK_POLYLINE_EDITOR::chainMark(const VK_POLYLINE& p) const {
  EDIT_SCENARIO* rec = GetScenario();
  if (!space || !rec || p.GetCount() == 0) return;
  if (int64_t(rec->startHit.second) + 1 >= int64_t(p.GetCount())) p.MarkChain(*space);
}

void VK_POLYLINE_EDITOR::hideControls() const {
  if (window) window->HideAllControl();
}

void VK_POLYLINE_EDITOR::showControls() const {
  if (window) window->ShowAllControl();
}

// Bounding box of every vertex except a and b, the ones about to move; with no other vertex
// othersBoxSet stays false. Example: 3 points with a = b = 1 box points 0 and 2. A negative index
// matches nothing.
void VK_POLYLINE_EDITOR::prepareOthersBox(int64_t a, int64_t b) {
  const VK_POLYLINE& e = editPolyline();
  othersBoxSet = false;
  const VK_POINT* pts = e.GetPoints();
  for (uint32_t i = 0; i < e.GetCount(); ++i) {
    if (i == a || i == b) continue;
    if (!othersBoxSet) {
      othersBox = VK_RECTANGLE(pts[i]);
      othersBoxSet = true;
    } else {
      othersBox.Include(pts[i]);
    }
  }
}

// Sets temp's vertices a and b to the edge's original positions plus d, so d is the total offset
// since the start, not a step. temp's inside cover is rebuilt from the others box plus the moved
// points instead of a full recalculation. Indices out of range, such as -1 for the first point,
// are skipped.
void VK_POLYLINE_EDITOR::moveTempVertices(int64_t a, int64_t b, const VK_POINT& d) {
  const VK_POLYLINE& e = editPolyline();
  bool started = othersBoxSet;
  // The cover is first collapsed onto one corner of the others box and then stretched to the
  // other.
  if (started) temp->CollapseInsideCover(othersBox.LowerLeft()), temp->IncludeInside(othersBox.UpperRight());
  for (int64_t i : {a, b}) {
    if (i < 0 || i >= e.GetCount()) continue;
    VK_POINT q = e[uint32_t(i)];
    q += d;
    temp->SetPoint(uint32_t(i), q);
    if (!started) {
      temp->CollapseInsideCover(q);
      started = true;
    } else {
      temp->IncludeInside(q);
    }
  }
}

// Converts a pixel distance to paper units, at least 1, plus 1 for rounding: a conversion giving 0
// yields 2. Without a window the pixel count is returned as is.
long VK_POLYLINE_EDITOR::paperReach(long pixels) const {
  if (!window) return pixels;
  return std::max<long>(1, static_cast<long>(window->TransformScreenWidthToPaper(pixels))) + 1;
}

// Bucket grid of segments over the polyline's cover, where segment i runs from point i-1 (the
// start point first for i = 0) to point i. A segment sits in every cell its bounding box covers,
// so it may appear in several. Example: a 1000 by 300 cover gives cell = max(8, 1127/128 = 8) = 8,
// 125 columns and 38 rows.
void VK_POLYLINE_EDITOR::SegmentGrid::Build(const VK_POLYLINE& p, const VK_POINT& first) {
  Clear();
  const uint32_t n = p.GetCount();
  if (n == 0) return;
  area = p.Cover(first);
  const int64_t w = int64_t(area.x2) - area.x1 + 1, h = int64_t(area.y2) - area.y1 + 1;
  // About 128 cells along the longer side; no cell smaller than 8 units.
  cell = std::max<int64_t>(8, (std::max(w, h) + 127) / 128);
  cols = (w + cell - 1) / cell;
  rows = (h + cell - 1) / cell;
  // Counting sort: start[k] becomes the offset of cell k's first entry in segments, and start[k+1]
  // its end.
  start.assign(static_cast<size_t>(cols * rows + 1), 0);
  const VK_POINT* pts = p.GetPoints();
  auto cells = [&](uint32_t i, auto&& each) {
    const VK_POINT& a = i == 0 ? first : pts[i - 1];
    const VK_POINT& b = pts[i];
    const int64_t c1 = (std::min<int64_t>(a.x, b.x) - area.x1) / cell, c2 = (std::max<int64_t>(a.x, b.x) - area.x1) / cell;
    const int64_t r1 = (std::min<int64_t>(a.y, b.y) - area.y1) / cell, r2 = (std::max<int64_t>(a.y, b.y) - area.y1) / cell;
    for (int64_t r = r1; r <= r2; ++r)
      for (int64_t c = c1; c <= c2; ++c) each(static_cast<size_t>(r * cols + c));
  };
  // First pass counts each cell's segments into start[k+1]; the prefix sum below turns counts into
  // offsets.
  for (uint32_t i = 0; i < n; ++i) cells(i, [&](size_t k) { ++start[k + 1]; });
  for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  segments.assign(start.back(), 0);
  // Separate write cursors per cell, so start keeps the offsets; segments are placed in increasing
  // index order inside each cell.
  std::vector<uint32_t> fill(start.begin(), start.end() - 1);
  for (uint32_t i = 0; i < n; ++i) cells(i, [&](size_t k) { segments[fill[k]++] = i; });
}

// Appends the indices in cells overlapping r, clamped to the grid; a segment spanning cells comes
// out more than once, so callers sort and deduplicate.
void VK_POLYLINE_EDITOR::SegmentGrid::Collect(const VK_RECTANGLE& r, std::vector<uint32_t>& out) const {
  if (!Ready()) return;
  const int64_t c1 = std::max<int64_t>(0, (int64_t(r.x1) - area.x1) / cell);
  const int64_t c2 = std::min<int64_t>(cols - 1, (int64_t(r.x2) - area.x1) / cell);
  const int64_t r1 = std::max<int64_t>(0, (int64_t(r.y1) - area.y1) / cell);
  const int64_t r2 = std::min<int64_t>(rows - 1, (int64_t(r.y2) - area.y1) / cell);
  // Needed because division truncates toward zero: r.x2 five units left of area.x1 with cell 8
  // gives column 0, not -1, and would wrongly take column 0. A box beyond the right or top gives
  // c1 > c2 and an empty loop.
  if (int64_t(r.x2) < area.x1 || int64_t(r.y2) < area.y1) return;
  for (int64_t row = r1; row <= r2; ++row)
    for (int64_t c = c1; c <= c2; ++c) {
      const size_t k = static_cast<size_t>(row * cols + c);
      out.insert(out.end(), segments.begin() + start[k], segments.begin() + start[k + 1]);
    }
}

// Only the marks round the moved points change, and the marks are two exclusive-or layers of
// their own (the polyline in one stroke, the markers in one call), each the union of its
// parts. So each layer is toggled inside a clip round what changes in it: every part that can
// reach into the clip is taken off and put on again, drawn as a union as before, and the
// result inside the clip is exactly the new layer; outside it nothing changed.
//
// Lines: the clip holds the changed segments and their joins. The segments that can reach into
// it are drawn as maximal runs of consecutive segments; runs that could touch each other inside
// the clip are drawn as one run from the first to the last, so that no pixel is toggled twice.
// Markers: the clip holds the moved markers' old and new squares; the markers whose squares
// reach into it are drawn in one call.
void VK_POLYLINE_EDITOR::toggleMovedMarks(bool origin, int64_t a, int64_t b, const VK_POINT& d,
                                          const VK_POINT& oldFirst, const VK_POINT& newFirst,
                                          const std::function<void()>& apply) {
  const VK_POLYLINE& e = editPolyline();
  const int64_t n = temp->GetCount();
  // lo = -1 stands for the start point when it moves too. MoveLine's segment -1..0 gives origin
  // true, lo = -1, hi = 0.
  const int64_t lo = origin ? -1 : std::min(a, b), hi = std::max(a, b);
  // Before apply runs temp still holds the old positions; index -1 maps to the start point.
  auto oldAt = [&](int64_t i) -> VK_POINT { return i < 0 ? oldFirst : (*temp)[uint32_t(i)]; };
  // Positions after apply, computed without touching temp: moved indices are the edge point plus
  // d, the rest keep temp's value.
  auto newAt = [&](int64_t i) -> VK_POINT {
    if (i < 0) return newFirst;
    if (i == a || i == b) {
      VK_POINT q = e[uint32_t(i)];
      q += d;
      return q;
    }
    return (*temp)[uint32_t(i)];
  };
  const long join = paperReach(kJoinReachPixels), mark = paperReach(kMarkReachPixels);
  // The changed segments run from point lo − 1 to point hi + 1.
  VK_RECTANGLE segs(oldAt(lo));
  // Example: a = b = 3 and 6 points take points 2, 3 and 4, old and new, which covers segments 3
  // (2 to 3) and 4 (3 to 4), both touching the moved vertex.
  for (int64_t i = std::max<int64_t>(lo - 1, -1); i <= std::min(hi + 1, n - 1); ++i) {
    segs.Include(oldAt(i));
    segs.Include(newAt(i));
  }
  const VK_RECTANGLE lineClip = grown(segs, join);
  // Grown twice: a segment whose box stays more than one join reach away from the clip cannot draw
  // into it.
  const VK_RECTANGLE lineReach = grown(lineClip, join);
  VK_RECTANGLE moved(newAt(hi));
  for (int64_t i = lo; i <= hi; ++i) {
    moved.Include(oldAt(i));
    moved.Include(newAt(i));
  }
  const VK_RECTANGLE markClip = grown(moved, mark);
  const VK_RECTANGLE markReach = grown(markClip, mark);

  // The segments that can reach into the line clip, in index order: from the grid when there is
  // one (the moved segments added, since they left their cells), else one pass over all. A
  // marker that can reach into its clip lies in the segments' reach, on a segment found there.
  runs.clear();
  markIndex.clear();
  {
    const VK_POINT* pts = temp->GetPoints();
    // Indices must arrive in increasing order: an index following the last run extends it, any
    // other starts a new run. Points inside the marker reach are kept for the marker layer.
    auto take = [&](uint32_t i) {
      if (!runs.empty() && runs.back().second == int64_t(i) - 1)
        runs.back().second = i;
      else
        runs.push_back(std::make_pair(int64_t(i), int64_t(i)));
      const VK_POINT& q = pts[i];
      if (q.x >= markReach.x1 && q.x <= markReach.x2 && q.y >= markReach.y1 && q.y <= markReach.y2)
        markIndex.push_back(i);
    };
    if (grid.Ready()) {
      candidates.clear();
      grid.Collect(lineReach, candidates);
      // Added by hand because the grid holds the positions at the start of the move and the moved
      // segments may have left their cells.
      for (int64_t i = std::max<int64_t>(lo, 0); i <= std::min(hi + 1, n - 1); ++i)
        candidates.push_back(static_cast<uint32_t>(i));
      // Sorting and removing duplicates gives the increasing order take needs and drops segments
      // found in several cells.
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
      for (uint32_t i : candidates) {
        // The grid may list indices from a polyline longer than temp is now; such indices are
        // skipped.
        if (i >= n) continue;
        // temp still holds old positions here, so the segment is tested where it is drawn now.
        const VK_POINT& prev = i == 0 ? oldFirst : pts[i - 1];
        const VK_POINT& q = pts[i];
        if (rectanglesMeet(lineReach, std::min(prev.x, q.x), std::min(prev.y, q.y), std::max(prev.x, q.x),
                           std::max(prev.y, q.y)))
          take(i);
      }
    } else {
      // Linear fallback: the loop stops once the search returns an index not below n.
      for (uint32_t i = temp->NextSegmentNear(lineReach, oldFirst, 0); i < n;
           i = temp->NextSegmentNear(lineReach, oldFirst, i + 1))
        take(i);
    }
  }
  // Runs whose boxes (with the joins' reach) meet could share pixels: one run then.
  if (runs.size() > 1) {
    std::vector<VK_RECTANGLE> boxes;
    boxes.reserve(runs.size());
    for (const auto& r : runs) {
      // A run's box starts at the point before its first segment and takes every point's old and
      // new position.
      VK_RECTANGLE box(oldAt(r.first - 1));
      for (int64_t i = r.first; i <= r.second; ++i) {
        box.Include(oldAt(i));
        box.Include(newAt(i));
      }
      box.Include(newAt(r.first - 1));
      boxes.push_back(grown(box, join));
    }
    bool apart = true;
    for (size_t i = 0; apart && i < boxes.size(); ++i)
      for (size_t j = i + 1; apart && j < boxes.size(); ++j)
        if (rectanglesMeet(boxes[i], boxes[j].x1, boxes[j].y1, boxes[j].x2, boxes[j].y2)) apart = false;
    if (!apart) {
      const int64_t first = runs.front().first, last = runs.back().second;
      runs.assign(1, std::make_pair(first, last));
    }
  }

  RECTL saved;
  // A failed query or the full int32 range counts as no limit, and nothing needs clipping against
  // it.
  const bool limited = GpiQueryViewingLimits(*space, &saved) &&
                       !(saved.xLeft == INT32_MIN && saved.yBottom == INT32_MIN && saved.xRight == INT32_MAX &&
                         saved.yTop == INT32_MAX);
  // Intersects r with existing limits; false when the result is empty, and that layer is then not
  // drawn.
  auto within = [&](const VK_RECTANGLE& r, RECTL& out) {
    out = RECTL{r.x1, r.y1, r.x2, r.y2};
    if (limited) {
      out.xLeft = std::max(out.xLeft, saved.xLeft);
      out.yBottom = std::max(out.yBottom, saved.yBottom);
      out.xRight = std::min(out.xRight, saved.xRight);
      out.yTop = std::min(out.yTop, saved.yTop);
    }
    return out.xLeft <= out.xRight && out.yBottom <= out.yTop;
  };
  RECTL lineLimits, markLimits;
  const bool lines = within(lineClip, lineLimits) && !runs.empty();
  const bool markers = within(markClip, markLimits) && !markIndex.empty();
  // Each run starts at the point before it, or at start for run 0. Markers are drawn in one call
  // like the full marking, so overlapping markers combine the same way.
  auto draw = [&](const VK_POINT& start) {
    const VK_POINT* pts = temp->GetPoints();
    space->SetStyle(GetEditPalette(2));
    if (lines) {
      GpiSetViewingLimits(*space, &lineLimits);
      for (const auto& r : runs) {
        space->Move(r.first == 0 ? start : pts[r.first - 1]);
        space->PolyLine(pts + r.first, static_cast<unsigned long>(r.second - r.first + 1));
      }
    }
    if (markers) {
      GpiSetViewingLimits(*space, &markLimits);
      markPoints.clear();
      for (uint32_t i : markIndex) markPoints.push_back(pts[i]);
      space->PolyMarker(markPoints.data(), markPoints.size());
    }
  };
  // Old cover is taken before apply changes temp. Order matters: the first draw erases the old
  // layers with old points, apply moves them, the second draws the new ones.
  const VK_RECTANGLE oldCover = temp->Cover(oldFirst);
  draw(oldFirst);
  apply();
  draw(newFirst);
  // Limits are restored only if draw changed them; null passes no limit.
  if (lines || markers) GpiSetViewingLimits(*space, limited ? &saved : nullptr);
  DrawCoverDifferent(*space, oldCover, temp->Cover(newFirst));
}

// d is the offset since the scenario start. With origin the start point moves to firstPoint + d as
// well; without feedback only the data changes.
void VK_POLYLINE_EDITOR::stepMove(bool origin, int64_t a, int64_t b, const VK_POINT& d) {
  const VK_POINT oldFirst = movedFirst;
  VK_POINT newFirst = movedFirst;
  if (origin) newFirst = VK_POINT(firstPoint.x + d.x, firstPoint.y + d.y);
  auto apply = [&]() {
    moveTempVertices(a, b, d);
    if (origin) TransposeFirstVertex(d);
  };
  if (!feedbackShown()) {
    apply();
    return;
  }
  VK_XOR_SCOPE xorScope(space);
  // Chain mark and previous-edge mark are drawn before and after, so each is removed around the
  // change and put back after it.
  chainMark(*temp);
  if (origin) MarkPreviosEdge();
  // Only plain polylines are redrawn piecemeal; any other class gets full marks off and on.
  if (temp->ClassId() != VK_POLYLINE::Id) {
    // Other kinds draw more than segments and markers (a fillet its curve): whole marks.
    marks(*temp, oldFirst);
    apply();
    marks(*temp, newFirst);
  } else {
    toggleMovedMarks(origin, a, b, d, oldFirst, newFirst, apply);
  }
  chainMark(*temp);
  if (origin) MarkPreviosEdge();
}

// Runs at most once per preview, since previewLive is cleared first. ERASE goes through the
// running handler at the last point, then the edge's marks are toggled.
void VK_POLYLINE_EDITOR::dropPreview() {
  if (!previewLive) return;
  previewLive = false;
  if (!feedbackShown()) return;
  VK_XOR_SCOPE xorScope(space);
  EDIT_SCENARIO* rec = GetScenario();
  if (rec) callHandler(VK_SC_ERASE, rec->lastPoint, lastHit());
  marks(editPolyline(), firstPoint);
}

// ---------------------------------------------------------------------------------------------
// Handlers

unsigned long VK_POLYLINE_EDITOR::IncreasePolyLine(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  // Returns 0 without a record or an edge, like the other handlers.
  EDIT_SCENARIO* rec = GetScenario();
  if (!rec || !edge) return 0;
  VK_POLYLINE& e = editPolyline();
  const bool shown = feedbackShown();
  // A null space gives a scope that does nothing when feedback is hidden.
  VK_XOR_SCOPE xorScope(shown ? space : nullptr);
  // Rubber band from firstPoint to end with a chain mark at end; drawing it twice with the same
  // end removes it, so MOVE draws the old band then the new.
  auto band = [&](const VK_POINT& end) {
    e.DrawIncreasedSection(*space, firstPoint, end);
    e.MarkChain(*space, end);
  };
  switch (code) {
    case VK_SC_START:
      rec->pointer = 103;
      rec->hint = kIncreaseHint;
      rec->startHit = hit;
      rec->lastPoint = p;
      hideControls();
      // A first point of (0,0) is taken as unset: the click becomes the contour's start, and marks
      // are moved from the old first point to the new one.
      if (firstPoint == VK_POINT(0, 0)) {
        // A new contour starts where the user clicked.
        if (shown) marks(e, firstPoint);
        firstPoint = p;
        if (shown) marks(e, firstPoint);
      }
      movedFirst = p;
      if (shown) band(movedFirst);
      previewLive = true;
      return VK_SR_ACCEPTED;
    case VK_SC_MOVE:
      if (shown) {
        band(movedFirst);
        band(p);
      }
      movedFirst = p;
      return VK_SR_HANDLED;
    case VK_SC_LEFT:
      // The new vertex changes the marks too: the whole preview goes and comes back.
      if (shown) {
        band(movedFirst);
        marks(e, firstPoint);
      }
      // Appends p as a new vertex; the cover is recalculated and the band restarts from it.
      e.Increase(p);
      e.RecalcInsideCover();
      movedFirst = p;
      if (shown) {
        marks(e, firstPoint);
        band(movedFirst);
      }
      // Each added vertex is a checkpoint; right button, finish or stop commit what was added.
      return VK_SR_CHECKPOINT;
    case VK_SC_FINISH:
    case VK_SC_RIGHT:
      if (shown && previewLive) band(movedFirst);
      previewLive = false;
      showControls();
      return VK_SR_COMMIT;
    case VK_SC_STOP:
      if (previewLive && shown) band(movedFirst);
      previewLive = false;
      showControls();
      return VK_SR_COMMIT;
    // Erase and draw are the same toggle: marks and band drawn once more, under their own scope.
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      if (space) {
        VK_XOR_SCOPE drawScope(space);
        marks(e, firstPoint);
        band(movedFirst);
      }
      return VK_SR_HANDLED;
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return VK_SR_NOT_HANDLED;
  }
}

// Accepts the start and refreshes the mouse, then ends at the first move or left click by
// abandoning; finish or right commit.
unsigned long VK_POLYLINE_EDITOR::CreateNewEdge(unsigned long code, const VK_POINT&, const HIT_RESULT&) {
  switch (code) {
    case VK_SC_START:
      refreshMouse();
      return VK_SR_ACCEPTED;
    case VK_SC_MOVE:
    case VK_SC_LEFT:
      return VK_SR_ABANDON;
    case VK_SC_FINISH:
    case VK_SC_RIGHT:
      return VK_SR_COMMIT;
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return VK_SR_NOT_HANDLED;
  }
}

// Insert Vertex and Delete Veretx: the change is made at the start; what follows only ends them.
namespace {
// Low byte of the code must be the vertex kind and first..second a non-empty range of existing
// points. Example with 4 points: (1,1) passes, (2,4) fails.
bool vertexHit(const HIT_RESULT& hit, const VK_EDGE* edge, uint32_t count) {
  return hit.valid && hit.edge == edge && (hit.code & 0xFF) == VK_HIT_VERTEX && hit.first >= 0 &&
         hit.first <= hit.second && uint32_t(hit.second) < count;
}
// Segment i-1..i, where first = -1 means the segment from the start point to point 0. Example with
// 4 points: (-1,0) and (2,3) pass, (3,4) fails.
bool segmentHit(const HIT_RESULT& hit, const VK_EDGE* edge, uint32_t count) {
  return hit.valid && hit.edge == edge && (hit.code & 0xFF) == VK_HIT_SEGMENT && hit.first >= -1 &&
         hit.second == hit.first + 1 && uint32_t(hit.second) < count;
}
}  // namespace

// Insert Vertex and Delete Vertex change the contour at their start and only end afterwards:
// the change is made at code 0 and only what it changed is redrawn.
unsigned long VK_POLYLINE_EDITOR::changeAtStart(unsigned long code, const HIT_RESULT& hit, bool applies,
                                                unsigned long pointer, const char* hint,
                                                const std::function<void(VK_POLYLINE&)>& change) {
  // The change is made at START. temp takes the old polyline first so the difference can be drawn
  // both ways; MOVE or LEFT then only end the scenario with DONE.
  EDIT_SCENARIO* rec = GetScenario();
  if (!rec || !edge) return 0;
  VK_POLYLINE& e = editPolyline();
  switch (code) {
    case VK_SC_START: {
      // A hit the row cannot use refuses the start, leaving the polyline untouched.
      if (!applies) return VK_SR_NOT_HANDLED;
      rec->pointer = pointer;
      rec->hint = hint;
      rec->startHit = hit;
      temp->FastCopy(e);
      change(e);
      if (feedbackShown()) {
        VK_XOR_SCOPE xorScope(space);
        // Each call marks what one polyline has and the other lacks, so together they take off the
        // old parts and put on the new.
        temp->DrawAndMarkDifferent(*space, firstPoint, e);
        e.DrawAndMarkDifferent(*space, firstPoint, *temp);
      }
      return VK_SR_ACCEPTED;
    }
    case VK_SC_MOVE:
    case VK_SC_LEFT:
      return VK_SR_DONE;
    case VK_SC_FINISH:
    case VK_SC_RIGHT:
      return VK_SR_COMMIT;
    // Erase and draw toggle the edited polyline's marks, which after START are the marks shown.
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      if (space) {
        VK_XOR_SCOPE xorScope(space);
        marks(e, firstPoint);
      }
      return VK_SR_HANDLED;
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return VK_SR_NOT_HANDLED;
  }
}

// The lambda refers to p and hit, valid only during this call; changeAtStart runs it only during
// START.
unsigned long VK_POLYLINE_EDITOR::InsertVertex(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  if (!edge) return 0;
  const bool applies = code == VK_SC_START && segmentHit(hit, edge, editPolyline().GetCount());
  return changeAtStart(code, hit, applies, 134, "To insert new vertex click left mouse button",
                       [&](VK_POLYLINE& e) { e.InsertAfter(p, static_cast<uint32_t>(hit.first)); });
}

// Removes points hit.first through hit.second.
unsigned long VK_POLYLINE_EDITOR::DeleteVertex(unsigned long code, const VK_POINT&, const HIT_RESULT& hit) {
  if (!edge) return 0;
  const bool applies = code == VK_SC_START && vertexHit(hit, edge, editPolyline().GetCount());
  return changeAtStart(code, hit, applies, 103, kFixVertexHint, [&](VK_POLYLINE& e) {
    e.Remove(static_cast<uint32_t>(hit.first), static_cast<uint32_t>(hit.second));
  });
}

// The start point never moves here; only hit.first moves, taking its two segments with it.
unsigned long VK_POLYLINE_EDITOR::MoveVertex(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  EDIT_SCENARIO* rec = GetScenario();
  if (!rec || !edge) return 0;
  VK_POLYLINE& e = editPolyline();
  switch (code) {
    case VK_SC_START: {
      if (!vertexHit(hit, edge, e.GetCount())) return VK_SR_NOT_HANDLED;
      rec->pointer = 110;
      rec->hint = kFixVertexHint;
      rec->startHit = hit;
      // temp keeps the move in progress; the edge is untouched until LEFT.
      temp->FastCopy(e);
      movedFirst = firstPoint;
      prepareOthersBox(hit.first, hit.first);
      // The grid is built from temp's start positions; stepMove adds the moved segments itself.
      grid.Build(*temp, firstPoint);
      if (feedbackShown()) {
        VK_XOR_SCOPE xorScope(space);
        chainMark(*temp);
      }
      hideControls();
      previewLive = true;
      return VK_SR_ACCEPTED;
    }
    case VK_SC_MOVE: {
      // Offset from the record's startPoint, not from the last event, so each move sets an
      // absolute position.
      const VK_POINT d(p.x - rec->startPoint.x, p.y - rec->startPoint.y);
      stepMove(false, rec->startHit.first, rec->startHit.first, d);
      return VK_SR_HANDLED;
    }
    case VK_SC_LEFT:
      if (feedbackShown()) {
        VK_XOR_SCOPE xorScope(space);
        chainMark(*temp);
      }
      // Confirm: chain mark off, temp copied into the edge; temp's marks now stand for the edge.
      e.FastCopy(*temp);
      e.RecalcInsideCover();
      previewLive = false;
      return VK_SR_DONE;
    case VK_SC_RIGHT:
      if (feedbackShown()) {
        VK_XOR_SCOPE xorScope(space);
        chainMark(*temp);
        // Cancel: preview marks off, original marks back on; the edge never changed.
        marks(*temp, firstPoint);
        marks(e, firstPoint);
      }
      previewLive = false;
      showControls();
      return VK_SR_COMMIT;
    case VK_SC_FINISH:
    case VK_SC_STOP:
      dropPreview();
      showControls();
      return VK_SR_COMMIT;
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      if (space) {
        VK_XOR_SCOPE xorScope(space);
        marks(*temp, firstPoint);
        chainMark(*temp);
      }
      return VK_SR_HANDLED;
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return VK_SR_NOT_HANDLED;
  }
}

unsigned long VK_POLYLINE_EDITOR::MoveLine(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit) {
  EDIT_SCENARIO* rec = GetScenario();
  if (!rec || !edge) return 0;
  VK_POLYLINE& e = editPolyline();
  // Chain mark plus, when the segment starts at the start point, the previous edge's mark.
  auto extras = [&]() {
    chainMark(*temp);
    if (rec->startHit.first < 0) MarkPreviosEdge();
  };
  switch (code) {
    case VK_SC_START: {
      if (!segmentHit(hit, edge, e.GetCount())) return VK_SR_NOT_HANDLED;
      rec->pointer = 110;
      rec->hint = "To fix moved line click left mouse button";
      hideControls();
      // temp must be copied before PrepareEdition, which resets movedFirst and previous.
      temp->FastCopy(e);
      PrepareEdition();
      rec->startHit = hit;
      prepareOthersBox(hit.first, hit.second);
      grid.Build(*temp, firstPoint);
      if (feedbackShown()) {
        VK_XOR_SCOPE xorScope(space);
        extras();
      }
      previewLive = true;
      return VK_SR_ACCEPTED;
    }
    case VK_SC_MOVE: {
      const VK_POINT d(p.x - rec->startPoint.x, p.y - rec->startPoint.y);
      const int32_t a = rec->startHit.first, b = rec->startHit.second;
      // A negative first index means the segment leaves the start point, so the start point and
      // previous edge move as well.
      stepMove(a < 0, a, b, d);
      return VK_SR_HANDLED;
    }
    case VK_SC_LEFT:
      // temp's marks stay: from here on they are the marks of the saved polyline.
      if (feedbackShown()) {
        VK_XOR_SCOPE xorScope(space);
        extras();
      }
      previewLive = false;
      // Writes temp and any moved start point into the element.
      SaveEdition();
      return VK_SR_DONE;
    case VK_SC_RIGHT:
      if (feedbackShown()) {
        VK_XOR_SCOPE xorScope(space);
        extras();
        // The preview was drawn from movedFirst, so it is removed from there and the original
        // marks come back at firstPoint.
        marks(*temp, movedFirst);
        marks(e, firstPoint);
      }
      previewLive = false;
      delete previous;
      previous = nullptr;
      showControls();
      return VK_SR_COMMIT;
    case VK_SC_STOP:
    case VK_SC_FINISH:
      dropPreview();
      delete previous;
      previous = nullptr;
      // Only STOP shows the controls again.
      if (code == VK_SC_STOP) showControls();
      return VK_SR_COMMIT;
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      if (space) {
        VK_XOR_SCOPE xorScope(space);
        marks(*temp, movedFirst);
        extras();
      }
      return VK_SR_HANDLED;
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return VK_SR_NOT_HANDLED;
  }
}

// Duplicates the previous edge so its end can follow a moved start point in the preview without
// touching the element; previousEnd is that edge's start. Example: editing E2 after E0, E1 gives
// previousEnd = E0's last point; with no previous edge previous stays null.
void VK_POLYLINE_EDITOR::PrepareEdition() {
  delete previous;
  previous = nullptr;
  movedFirst = firstPoint;
  VK_EDGE_OWNER* owner = GetEdgeOwner();
  VK_GELEMENT* element = owner ? owner->GetElement() : nullptr;
  if (!element || !edge) return;
  VK_EDGE* before = element->GetPreviosEdge(edge);
  if (!before) return;
  VK_EDGE* beforeThat = element->GetPreviosEdge(before);
  previousEnd = beforeThat ? beforeThat->LastPoint() : element->GetFirstPoint();
  previous = static_cast<VK_EDGE*>(before->Duplicate());
}

// Absolute, not cumulative: firstPoint plus the whole offset.
void VK_POLYLINE_EDITOR::TransposeFirstVertex(const VK_POINT& delta) {
  movedFirst = VK_POINT(firstPoint.x + delta.x, firstPoint.y + delta.y);
  if (previous) previous->SetLastPoint(movedFirst);
}

// The start point is shared with the element: the previous edge's last point, or the element's
// first point when this is the first edge, is updated with it.
void VK_POLYLINE_EDITOR::SaveEdition() {
  if (edge) {
    edge->FastCopy(*temp);
    edge->RecalcInsideCover();
  }
  if (movedFirst != firstPoint) {
    firstPoint = movedFirst;
    VK_EDGE_OWNER* owner = GetEdgeOwner();
    VK_GELEMENT* element = owner ? owner->GetElement() : nullptr;
    if (element) {
      if (VK_EDGE* before = element->GetPreviosEdge(edge))
        before->SetLastPoint(movedFirst);
      else
        element->SetFirstPoint(movedFirst);
    }
  }
  delete previous;
  previous = nullptr;
}

void VK_POLYLINE_EDITOR::MarkPreviosEdge() const {
  // Draws the duplicated previous edge from previousEnd; called in pairs to add and remove it.
  if (previous && space) previous->SpecialMark(*space, previousEnd);
}

// ---- Scaling and shearing about the cover

VK_TRANSFORM_MATRIX VK_POLYLINE_EDITOR::scaleMatrix(const VK_POINT& p, bool horizontal) const {
  // Needs edge and a running scenario. Example: centre.x = 100, start.x = 150, p.x = 200 gives
  // ratio 2 and factor 131072, fixed point with 65536 for 1. The other axis stays 65536.
  const VK_RECTANGLE c = edge->Cover(firstPoint);
  const VK_POINT centre((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2);
  const VK_POINT& start = GetScenario()->startPoint;
  const double den = horizontal ? double(start.x) - centre.x : double(start.y) - centre.y;
  const double num = horizontal ? double(p.x) - centre.x : double(p.y) - centre.y;
  // A start on the centre line gives no ratio: no scaling rather than an undefined one.
  const double ratio = den != 0 ? num / den : 1.0;
  FIXED factors[2] = {65536, 65536};
  factors[horizontal ? 0 : 1] = VkTruncate(ratio * 65536.0);
  VK_TRANSFORM_MATRIX m;
  POINTL at{centre.x, centre.y};
  // Without a space m keeps its default value.
  if (space) GpiScale(*space, &m, TRANSFORM_REPLACE, factors, &at);
  return m;
}

VK_TRANSFORM_MATRIX VK_POLYLINE_EDITOR::shearMatrix(const VK_POINT& p, bool horizontal, bool preview) const {
  const VK_POINT& start = GetScenario()->startPoint;
  double a;
  // The horizontal preview derives the shear from the slopes of the lines from the cover centre to
  // start and to p; equal x to the centre gives no slope and zero shear.
  if (horizontal && preview) {
    const VK_RECTANGLE c = edge->Cover(firstPoint);
    const VK_POINT centre((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2);
    if (p.x == centre.x || start.x == centre.x) {
      a = 0;
    } else {
      const double m0 = (double(start.y) - centre.y) / (double(start.x) - centre.x);
      const double m1 = (double(p.y) - centre.y) / (double(p.x) - centre.x);
      a = (m1 - m0) / (1 - m1 * m0);
    }
  } else {
    // Otherwise angles are measured at firstPoint from a reference 100 units straight above it,
    // and their difference is the shear; the sign flips between the two directions.
    const VK_POINT r(firstPoint.x, firstPoint.y + 100);
    const double s0 = std::asin(VkThreePointSine(r, start, firstPoint));
    const double s1 = std::asin(VkThreePointSine(r, p, firstPoint));
    a = horizontal ? s0 - s1 : s1 - s0;
  }
  // A zero denominator or an asin argument outside -1..1 gives a non-finite value; zero shear is
  // used instead.
  if (!std::isfinite(a)) a = 0;
  VK_TRANSFORM_MATRIX to, shear, back;
  // Shears about firstPoint: moved to the origin, sheared, moved back.
  to.Transpose(VK_POINT(-firstPoint.x, -firstPoint.y));
  if (horizontal)
    shear.HorizontalShearing(a);
  else
    shear.VerticalShearing(a);
  back.Transpose(firstPoint);
  return to * shear * back;
}

// Scaling and shearing share their protocol.
unsigned long VK_POLYLINE_EDITOR::transformHandler(unsigned long code, const VK_POINT& p, bool horizontal,
                                                   bool scaling) {
  EDIT_SCENARIO* rec = GetScenario();
  if (!rec || !edge) return 0;
  VK_POLYLINE& e = editPolyline();
  const bool shown = feedbackShown();
  VK_XOR_SCOPE xorScope(shown ? space : nullptr);
  auto matrix = [&](bool preview) { return scaling ? scaleMatrix(p, horizontal) : shearMatrix(p, horizontal, preview); };
  switch (code) {
    case VK_SC_START:
      // temp keeps the untransformed copy; the edge is changed only by LEFT.
      temp->FastCopy(e);
      rec->pointer = horizontal ? 132 : 133;
      if (scaling)
        rec->hint = horizontal ? "To end vertical shearing click left mouse button"
                               : "To end vertical scaling click left mouse button";
      else
        rec->hint = horizontal ? "To end horizontal shearing click left mouse button"
                               : "To end vertical scaling click left mouse button";
      previewLive = true;
      return VK_SR_ACCEPTED;
    case VK_SC_MOVE: {
      if (shown) marks(*temp, firstPoint);
      // Each move starts again from the edge, so the transform is from the start, not added to the
      // last preview.
      temp->FastCopy(e);
      if (space) temp->ApplyTransformation(*space, matrix(true));
      temp->RecalcInsideCover();
      if (shown) marks(*temp, firstPoint);
      return VK_SR_HANDLED;
    }
    case VK_SC_LEFT:
      if (shown) marks(*temp, firstPoint);
      // The final matrix is applied to the edge itself; horizontal shearing may differ from the
      // preview, which uses the centre-based angle.
      if (space) e.ApplyTransformation(*space, matrix(false));
      e.RecalcInsideCover();
      if (shown) marks(e, firstPoint);
      previewLive = false;
      return VK_SR_DONE;
    case VK_SC_FINISH:
    case VK_SC_RIGHT:
      // The polyline stays as it was, and so must its marks on screen.
      if (shown && previewLive) {
        marks(*temp, firstPoint);
        marks(e, firstPoint);
      }
      previewLive = false;
      return VK_SR_COMMIT;
    case VK_SC_STOP:
      dropPreview();
      return VK_SR_COMMIT;
    case VK_SC_ERASE:
    case VK_SC_DRAW:
      if (space) {
        VK_XOR_SCOPE drawScope(space);
        marks(*temp, firstPoint);
      }
      return VK_SR_HANDLED;
    case VK_SC_DECORATION:
      return VK_SR_HANDLED;
    default:
      return VK_SR_NOT_HANDLED;
  }
}

// The four wrappers differ only in the horizontal and scaling flags.
unsigned long VK_POLYLINE_EDITOR::HorizontalScale(unsigned long code, const VK_POINT& p, const HIT_RESULT&) {
  return transformHandler(code, p, true, true);
}
unsigned long VK_POLYLINE_EDITOR::VerticalScale(unsigned long code, const VK_POINT& p, const HIT_RESULT&) {
  return transformHandler(code, p, false, true);
}
unsigned long VK_POLYLINE_EDITOR::HorizontalShearing(unsigned long code, const VK_POINT& p, const HIT_RESULT&) {
  return transformHandler(code, p, true, false);
}
unsigned long VK_POLYLINE_EDITOR::VerticalShearing(unsigned long code, const VK_POINT& p, const HIT_RESULT&) {
  return transformHandler(code, p, false, false);
}

// ---- Splitting for a new contour

unsigned long VK_POLYLINE_EDITOR::splitHandler(unsigned long code, const HIT_RESULT& hit, unsigned long classId,
                                               bool eraseMarks) {
  // Acts only at START: the edge is split at a vertex and the owner inserts the new contour; later
  // events are not handled.
  if (code != VK_SC_START || !edge) return VK_SR_NOT_HANDLED;
  VK_POLYLINE& e = editPolyline();
  VK_EDGE_OWNER* owner = GetEdgeOwner();
  // Without an owner there is nowhere to insert: the scenario does not start.
  if (!owner || !vertexHit(hit, edge, e.GetCount())) return VK_SR_NOT_HANDLED;
  const uint32_t at = static_cast<uint32_t>(hit.first);
  VK_POLYLINE* first = static_cast<VK_POLYLINE*>(e.NewSpecies());
  VK_POLYLINE* second = static_cast<VK_POLYLINE*>(e.NewSpecies());
  VK_POINT* pts = const_cast<VK_POINT*>(e.GetPoints());
  // first gets points 0..at and second the rest. Example: 5 points, at = 2 give 3 and 2 points;
  // hitting the last vertex leaves rest 0 and second null.
  first->SetData(pts, at + 1);
  first->RecalcInsideCover();
  const uint32_t rest = e.GetCount() - at - 1;
  if (rest == 0) {
    delete second;
    second = nullptr;
  } else {
    second->SetData(pts + at + 1, rest);
    second->RecalcInsideCover();
  }
  // Only the polyline split takes the old marks off before inserting.
  if (eraseMarks && feedbackShown()) {
    VK_XOR_SCOPE xorScope(space);
    marks(e, firstPoint);
  }
  owner->InsertNewEdge(first, second, classId);
  // Both parts are deleted after InsertNewEdge returns.
  delete first;
  delete second;
  return VK_SR_ACCEPTED;
}

unsigned long VK_POLYLINE_EDITOR::InsertPolyLine(unsigned long code, const VK_POINT&, const HIT_RESULT& hit) {
  return splitHandler(code, hit, kPolylineClass, true);
}
unsigned long VK_POLYLINE_EDITOR::InsertPolyFillet(unsigned long code, const VK_POINT&, const HIT_RESULT& hit) {
  return splitHandler(code, hit, kFilletClass, false);
}
unsigned long VK_POLYLINE_EDITOR::InsertArc(unsigned long code, const VK_POINT&, const HIT_RESULT& hit) {
  return splitHandler(code, hit, kArcClass, false);
}

// ---- Rows that can be frozen and shown but never start

unsigned long VK_POLYLINE_EDITOR::InsertPolyFilletSharp(unsigned long, const VK_POINT&, const HIT_RESULT&) { return 0; }
unsigned long VK_POLYLINE_EDITOR::InsertSpline(unsigned long, const VK_POINT&, const HIT_RESULT&) { return 0; }
unsigned long VK_POLYLINE_EDITOR::RoteVertex(unsigned long, const VK_POINT&, const HIT_RESULT&) { return 0; }
unsigned long VK_POLYLINE_EDITOR::MarkBlock(unsigned long, const VK_POINT&, const HIT_RESULT&) { return 0; }
unsigned long VK_POLYLINE_EDITOR::MarkVertex(unsigned long, const VK_POINT&, const HIT_RESULT&) { return 0; }
unsigned long VK_POLYLINE_EDITOR::RoteLine(unsigned long, const VK_POINT&, const HIT_RESULT&) { return 0; }
unsigned long VK_POLYLINE_EDITOR::DeleteLine(unsigned long, const VK_POINT&, const HIT_RESULT&) { return 0; }

// ---------------------------------------------------------------------------------------------
// Context menus

vk_boolean VK_POLYLINE_EDITOR::DisplayScenarioList(const VK_POINT& windowPoint, const HIT_RESULT& hit) const {
  // Segment hits are checked before vertex hits; a hit off the edge level shows no menu.
  if (!(hit.level & VK_HIT_LEVEL_EDGE)) return 0;
  if (CheckHitCode(hit.code, VK_HIT_SEGMENT)) {
    ShowMenu(windowPoint, LineMenu);
    return 1;
  }
  if (CheckHitCode(hit.code, VK_HIT_VERTEX)) {
    ShowMenu(windowPoint, VertexMenu);
    return 1;
  }
  return 0;
}

// The menus' freeze callback (a tool button of a torn-off menu was chosen): the item's row goes
// into its editor's freeze array like a choice in the menu, but the running scenario goes on.
void VK_POLYLINE_EDITOR::FreezFromTool(VK_EVENT* event) {
  // The event's data must be a scenario item bound to an editor; anything else is ignored.
  VK_OBJECT* data = event ? event->data : nullptr;
  if (!data || !data->IsKindOf(VK_SCENARIO_ITEM::Id)) return;
  VK_SCENARIO_ITEM* item = static_cast<VK_SCENARIO_ITEM*>(data);
  SCENARIO_DEF* row = item->GetScenario();
  VK_GRAPHICAL_EDITOR* editor = item->GetEditor();
  if (!row || !editor) return;
  SCENARIO_DEF** slots = editor->GetFreezArray();
  const unsigned long n = editor->GetFreezArrayLength();
  for (unsigned long i = 0; slots && i < n; ++i) {
    // The first empty slot, or a slot with the same hit code and mask, takes the row; with a full
    // array and no match nothing changes.
    if (!slots[i] || (slots[i]->hitCode == row->hitCode && slots[i]->mask == row->mask)) {
      slots[i] = row;
      return;
    }
  }
}

namespace {
// Without a window the menus are the process's; a window holds its own as children (and
// destroys them with itself).
VK_MAGIC_MENU*& processMenuOf(unsigned long kind) {
  // Any kind other than VertexMenu uses the second slot.
  static VK_MAGIC_MENU* menus[2] = {nullptr, nullptr};
  return menus[kind == VK_POLYLINE_EDITOR::VertexMenu ? 0 : 1];
}
}  // namespace

VK_MAGIC_MENU* VK_POLYLINE_EDITOR::existingMenu(unsigned long kind) const {
  if (kind != VertexMenu && kind != LineMenu) return nullptr;
  if (!window) return processMenuOf(kind);
  // Only a child of the menu class counts; anything else under that id yields null.
  VK_WINDOW* held = window->GetChild(kind == VertexMenu ? VertexMenuId : LineMenuId);
  return held && held->IsKindOf(VK_MAGIC_MENU::Id) ? static_cast<VK_MAGIC_MENU*>(held) : nullptr;
}

VK_MAGIC_MENU* VK_POLYLINE_EDITOR::GetMenu(unsigned long kind) const {
  if (kind != VertexMenu && kind != LineMenu) return nullptr;
  const unsigned long menuId = kind == VertexMenu ? VertexMenuId : LineMenuId;
  // Built once; later calls return the existing menu.
  if (VK_MAGIC_MENU* made = existingMenu(kind)) return made;
  SCENARIO_DEF* rows = FullScenariosArray();
  // Each item points into the shared table by row index and owns its two bitmaps.
  auto item = [&](VK_MAGIC_MENU* into, int row, unsigned short id, unsigned short pic, unsigned short pic2) {
    into->Append(new VK_SCENARIO_ITEM(&rows[row], id, new VK_BITMAP(pic), new VK_BITMAP(pic2)),
                 VK_MAGIC_ITEM::OwnerDrawn);
  };
  VK_MAGIC_MENU* menu;
  if (kind == VertexMenu) {
    menu = new VK_MAGIC_MENU("Vertex", 1);
    VK_MAGIC_MENU* insert = new VK_MAGIC_MENU("", 0);
    // Submenu rows 15, 11, 12, 13, 14: Arc, Polyline, Smooth line, Custom smooth line, Spline.
    item(insert, 15, 112, 329, 330);
    item(insert, 11, 113, 331, 332);
    item(insert, 12, 114, 333, 334);
    item(insert, 13, 115, 335, 336);
    item(insert, 14, 116, 380, 381);
    menu->AppendSubmenu(new VK_MAGIC_ITEM(VK_STRING("Insert Edge"), 111, new VK_BITMAP(346), new VK_BITMAP(328)),
                        insert, VK_MAGIC_ITEM::OwnerDrawn);
    // Rows 5, 8, 18, 17, 16: Move Vertex, Delete Veretx, Begin/end block, Mark vertex, Rote
    // vertex.
    item(menu, 5, 117, 337, 338);
    item(menu, 8, 118, 339, 340);
    item(menu, 18, 119, 341, 342);
    item(menu, 17, 120, 343, 344);
    item(menu, 16, 121, 345, 347);
    // With a window the submenu is also a child of its own, under InsertEdgeMenuId.
    if (window) window->AddChild(InsertEdgeMenuId, insert);
  } else {
    menu = new VK_MAGIC_MENU("Line", 1);
    // Rows 3, 4, 19, 20: Move Line, Insert Vertex, Rote line, Delete line.
    item(menu, 3, 111, 321, 322);
    item(menu, 4, 112, 319, 320);
    item(menu, 19, 113, 323, 324);
    item(menu, 20, 114, 325, 326);
  }
  menu->SetItemChoiceHook(&VK_POLYLINE_EDITOR::FreezFromTool);
  menu->SetSetupHook(VkScenarioSetupHook);
  if (window)
    window->AddChild(menuId, menu);
  else
    processMenuOf(kind) = menu;
  return menu;
}

vk_boolean VK_POLYLINE_EDITOR::ShowMenu(const VK_POINT& point, unsigned long kind) const {
  VK_MAGIC_MENU* menu = GetMenu(kind);
  if (!menu) return 0;
  // Claiming writes the editor into the menus, which needs a non-const pointer.
  VK_POLYLINE_EDITOR* self = const_cast<VK_POLYLINE_EDITOR*>(this);
  // The menu and every submenu get this editor as receiver and as the editor of their scenario
  // items, so choices and freezes reach it; the destructor undoes this.
  auto claim = [&](VK_VMENU* m) {
    m->ChangeResiver(self);
    for (unsigned long i = 0; i < m->Entries(); ++i) {
      VK_MENU_ITEM* it = m->At(i);
      if (it && it->IsKindOf(VK_SCENARIO_ITEM::Id)) static_cast<VK_SCENARIO_ITEM*>(it)->SetEditor(self);
    }
  };
  claim(menu);
  for (unsigned long i = 0; i < menu->Entries(); ++i)
    if (VK_MENU_ITEM* it = menu->At(i))
      if (it->GetSubmenu()) claim(it->GetSubmenu());
  return menu->PopUp(point);
}
