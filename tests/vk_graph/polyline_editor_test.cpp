// The contour editors driven the way the editor window drives them: pointer messages through
// MouseEditHandle on a window without a platform window, whose presentation space is a noisy
// memory bitmap. Scripts of (message, point) rows check what the chain answers, the hint and
// pointer shown, and the contour afterwards. After every scenario that ended, the surface must
// equal a fresh drawing of the contour's marks on the same background: no exclusive-or feedback
// of any preview is left behind.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VK_EDEDT.h"
#include "VK_FACT.h"
#include "VK_GELMN.h"
#include "VK_MENU.h"
#include "VK_PLEDT.h"
#include "VK_POLYL.h"
#include "VK_PSPACE.h"
#include "VK_PTR.h"
#include "graph_test.h"
#include "pm_surface.h"
#include "vk_arc.h"
#include "vk_arced.h"
#include "VK_EVENT.h"
#include "vk_geint.h"
#include "vk_mmenu.h"
#include "vk_plfil.h"
#include "vk_sitem.h"

namespace {

const int W = 240, H = 200;
const VK_POINT Z(0, 0);

// Rows of the polyline table by their place.
enum Row {
  InsertEdgeCreation = 0, ConnectNewEdge = 1, InsertEdgeVertex = 2, MoveLineRow = 3, InsertVertexRow = 4,
  MoveVertexRow = 5, VerticalScaling = 6, HorizontalScaling = 7, DeleteVertexRow = 8, VerticalShearingRow = 9,
  HorizontalShearingRow = 10, PolylineRow = 11, SmoothLineRow = 12, ArcRow = 15
};

std::vector<VK_POINT> pointsOf(const VK_POLYLINE& p) {
  return std::vector<VK_POINT>(p.GetPoints(), p.GetPoints() + p.GetCount());
}

std::string str(const std::vector<VK_POINT>& v) {
  std::string s;
  for (const VK_POINT& p : v) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

// Noise under everything, so that every bit of every pixel matters to the comparison.
void noise(VK_PSPACE& ps) {
  cairo_surface_t* s = pmQueryPSSurface(ps.GetHandle());
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  uint32_t r = 12345;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      r = r * 1664525u + 1013904223u;
      const uint32_t px = 0xFF000000u | ((r >> 8) & 0xFFFFFF);
      std::memcpy(d + (size_t)y * stride + 4 * (size_t)x, &px, 4);
    }
  cairo_surface_mark_dirty(s);
}

std::vector<uint32_t> pixels(VK_PSPACE& ps) {
  cairo_surface_t* s = pmQueryPSSurface(ps.GetHandle());
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  std::vector<uint32_t> v((size_t)W * H);
  for (int y = 0; y < H; ++y) std::memcpy(&v[(size_t)y * W], d + (size_t)y * stride, 4 * (size_t)W);
  return v;
}

// The owner a contour editor reports to: the element and the inserted contours.
struct TestOwner : VK_FROZEN_CALL, VK_EDGE_OWNER {
  struct Insertion {
    std::vector<VK_POINT> first, second;
    bool hasSecond;
    unsigned long classId;
  };
  VK_GELEMENT* element = nullptr;
  std::vector<Insertion> insertions;
  VK_GELEMENT* GetElement() const override { return element; }
  vk_boolean InsertNewEdge(VK_EDGE* first, VK_EDGE* second, unsigned long classId) override {
    Insertion i{pointsOf(*static_cast<VK_POLYLINE*>(first)), {}, second != nullptr, classId};
    if (second) i.second = pointsOf(*static_cast<VK_POLYLINE*>(second));
    insertions.push_back(i);
    return 1;
  }
};

// An editor window drawing into memory with one element; its root editor is the editor of one
// of the element's contours.
struct Desk {
  VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
  VK_GELEMENT element;
  TestOwner owner;
  VK_EDGE_EDITOR* ed = nullptr;
  VK_EDGE* edited = nullptr;

  Desk() {
    VK_PSPACE& ps = win.GetPresentationSpace();
    EXPECT_TRUE(ps.CreateMemory(W, H));
    EXPECT_TRUE(ps.SetRGBMode());
    noise(ps);
    // The window leaves its space in exclusive-or drawing after painting.
    ps.XORDrawingOn();
    owner.element = &element;
  }
  ~Desk() {
    if (ed) {
      ed->RemoveScenario();
      SCENARIO_DEF** slots = ed->GetFreezArray();
      for (unsigned long i = 0; i < ed->GetFreezArrayLength(); ++i) slots[i] = nullptr;
      win.SetRootEditor(nullptr);
      delete ed;
    }
  }
  VK_POLYLINE* addPolyline(std::initializer_list<VK_POINT> pts, VK_POLYLINE* p = nullptr) {
    if (!p) p = new VK_POLYLINE;
    for (const VK_POINT& q : pts) p->Increase(q);
    p->RecalcInsideCover();
    element.Append(p);
    return p;
  }
  // Edits `e`, whose start point in the element is `first`, and shows its marks.
  void edit(VK_EDGE& e, const VK_POINT& first) {
    edited = &e;
    ed = e.Editor();
    ASSERT_NE(ed, nullptr);
    ed->SetFirstPoint(first);
    ed->ChangeResiver(&owner);
    win.SetRootEditor(ed);
    ed->ShowXOR(win.GetPresentationSpace(), nullptr);
  }
  VK_POLYLINE_EDITOR& pe() { return *static_cast<VK_POLYLINE_EDITOR*>(ed); }
  VK_POLYLINE& poly() { return *static_cast<VK_POLYLINE*>(edited); }
  SCENARIO_DEF* row(int n) { return ed->FullScenariosArray() + n; }
  unsigned long send(unsigned long code, const VK_POINT& p) {
    win.UpdateShiftState(0);
    win.MouseEditHandle(code, p);
    return win.LastEditResult();
  }
  std::string hint() const { return win.GetDescription().Data(); }
  unsigned short pointer() const { return win.GetMousePointer() ? win.GetMousePointer()->GetId() : 0; }
  // The surface holds the background and the contour's marks drawn once, nothing else.
  void expectCleanMarks(const char* where) {
    VK_PSPACE fresh;
    ASSERT_TRUE(fresh.CreateMemory(W, H));
    fresh.SetRGBMode();
    noise(fresh);
    fresh.XORDrawingOn();
    edited->MarkEdge(fresh, ed->GetFirstPoint());
    const std::vector<uint32_t> a = pixels(win.GetPresentationSpace()), b = pixels(fresh);
    size_t diff = 0, at = 0;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) {
        if (!diff) at = i;
        ++diff;
      }
    EXPECT_EQ(diff, 0u) << where << ": first difference at (" << at % W << ", " << H - 1 - at / W << ")";
  }
};

// ---------------------------------------------------------------------------------------------

TEST(PolylineEditor, TableRowsAndRegistration) {
  VK_POLYLINE_EDITOR ed;
  SCENARIO_DEF* t = ed.FullScenariosArray();
  ASSERT_NE(t, nullptr);
  struct Expect {
    unsigned long id, hitCode;
    const char* name;
    unsigned long pointer;
    const char* hint;
    bool visual, correctors;
  };
  const Expect want[21] = {
      {1, 2, "Insert Edge", 108, "Click left mouse button to begin increase edge", false, false},
      {101, 2, "Connect New Edge", 105, "Click left mouse button to connect new edge", false, false},
      {1, 11, "Insert Edge", 108, "Click left mouse button to begin increase edge", true, true},
      {2, 12, "Move Line", 111, "Click left mouse button to begin move line", true, true},
      {2, 12, "Insert Vertex", 134, "To insert new vertex click left mouse button", true, true},
      {3, 11, "Move Vertex", 112, "Click left mouse button to begin move vretex", true, true},
      {3, 4, "Vertical Scaling", 131, "Click left mouse button to begin vertical scaling edge cover", false, false},
      {3, 3, "Horizontal Scaling", 130, "Click left mouse button to begin horizontal scaling edge cover", false, false},
      {10, 11, "Delete Veretx", 101, "To delete current vertex click left mouse button", false, false},
      {3, 3, "Vertical Shearing", 131, "Click left mouse button to begin vertical scaling edge cover", false, false},
      {3, 4, "Horizontal Shearing", 130, "Click left mouse button to begin vertical scaling edge cover", false, false},
      {3, 11, "Polyline", 139, "Click left mouse button to insert new polyline", false, false},
      {3, 11, "Smooth line", 140, "Click left mouse button to insert new smooth line", false, false},
      {3, 11, "Custom smooth line", 148, "Under constraction", false, false},
      {3, 11, "Spline", 148, "Under constraction", false, false},
      {3, 11, "Arc", 141, "Click left mouse button to insert new arc", false, false},
      {3, 11, "Rote vertex", 148, "Under constraction", false, false},
      {3, 11, "Mark vertex", 148, "Under constraction", false, false},
      {3, 11, "Begin/end block", 148, "Under constraction", false, false},
      {3, 12, "Rote line", 148, "Under constraction", true, false},
      {3, 12, "Delete line", 148, "Under constraction", false, false},
  };
  const unsigned long visual[] = {4635, 4637, 4652, 0}, correctors[] = {4640, 4641, 4642, 4649, 0};
  auto sameList = [](const unsigned long* a, const unsigned long* b) {
    for (; *a && *b; ++a, ++b)
      if (*a != *b) return false;
    return *a == *b;
  };
  for (int i = 0; i < 21; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t[i].id, want[i].id);
    EXPECT_EQ(t[i].mask, 1u);
    EXPECT_EQ(t[i].hitCode, want[i].hitCode);
    EXPECT_STREQ(t[i].name, want[i].name);
    EXPECT_EQ(t[i].pointer, want[i].pointer);
    EXPECT_STREQ(t[i].hint, want[i].hint);
    EXPECT_EQ(t[i].creator, nullptr);
    EXPECT_EQ(t[i].visualizers, nullptr);
    EXPECT_EQ(t[i].visualClasses != nullptr, want[i].visual);
    if (t[i].visualClasses) {
      EXPECT_TRUE(sameList(t[i].visualClasses, visual));
    }
    EXPECT_EQ(t[i].correctorClasses != nullptr, want[i].correctors);
    if (t[i].correctorClasses) {
      EXPECT_TRUE(sameList(t[i].correctorClasses, correctors));
    }
  }
  EXPECT_EQ(t[21].hitCode, 0u);
  EXPECT_EQ(t[21].name, nullptr);
  EXPECT_EQ(ed.GetCreationScenario(1043, Z), &t[0]);
  EXPECT_EQ(ed.GetFreezArrayLength(), 25u);
  // Handlers reach the overrides: DirectUse finds a row by its handler.
  EXPECT_EQ(t[5].handler, VkScenarioHandler(&VK_POLYLINE_EDITOR::MoveVertex));

  struct Made {
    unsigned long id;
    const char* name;
  };
  for (Made m : {Made{4619, "VK_POLYLINE_EDITOR::"}, Made{4621, "VK_ARC_EDITOR::"}}) {
    std::unique_ptr<VK_OBJECT> o(BuildObject(m.id));
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->ClassName(), m.name);
    EXPECT_TRUE(o->IsKindOf(VK_EDGE_EDITOR::Id));
    EXPECT_TRUE(o->IsKindOf(VK_GRAPHICAL_EDITOR::Id));
  }
  VK_POLYLINE pl;
  VK_ARC arc;
  VK_POLYFILLET fillet;
  std::unique_ptr<VK_EDGE_EDITOR> a(pl.Editor()), b(arc.Editor()), c(fillet.Editor());
  EXPECT_EQ(a->ClassId(), 4619u);
  EXPECT_EQ(a->GetCurrentData(), &pl);
  EXPECT_EQ(b->ClassId(), 4621u);
  EXPECT_EQ(b->GetCurrentData(), &arc);
  EXPECT_EQ(c->ClassId(), 4619u);
  // The fillet's editor previews fillets.
  EXPECT_EQ(static_cast<VK_POLYLINE_EDITOR*>(c.get())->GetTempData()->ClassId(), VK_POLYFILLET::Id);
}

// ---------------------------------------------------------------------------------------------
// Scripts: freeze a row, then drive the window.

struct Step {
  unsigned long code;
  VK_POINT p;
  unsigned long result;
  const char* hint;  // null: not checked
  unsigned short pointer;
};

struct Script {
  const char* name;
  bool fillet;
  int row;
  VK_POINT first;
  std::vector<VK_POINT> points;
  std::vector<Step> steps;
  std::vector<VK_POINT> after;
  unsigned long undoCopies;
};

const char* const kMoveHover = "Click left mouse button to begin move vretex";
const char* const kFixVertex = "To fix moved vertex click left mouse button";
const char* const kFixLine = "To fix moved line click left mouse button";
const char* const kIdle = "Press right mouse button to display object editor property";

const VK_POINT F(40, 40);
// An open square: (40,40) → (120,40) → (120,120) → (40,120).
const std::vector<VK_POINT> Square = {{120, 40}, {120, 120}, {40, 120}};
// A triangle without its closing side: cover (40,40)-(160,140).
const std::vector<VK_POINT> Tri = {{160, 40}, {100, 140}};

std::vector<Script> scripts() {
  return {
      {"move vertex: hover, start, drag, commit", false, MoveVertexRow, F, Square,
       {{WM_MOUSEMOVE, {120, 120}, 0, kMoveHover, 112},
        {WM_BUTTON1CLICK, {120, 120}, 6, kFixVertex, 110},
        {WM_MOUSEMOVE, {150, 130}, 1, kFixVertex, 110},
        {WM_MOUSEMOVE, {170, 100}, 1, kFixVertex, 110},
        {WM_BUTTON1CLICK, {170, 100}, 4, nullptr, 0}},
       {{120, 40}, {170, 100}, {40, 120}}, 1},
      {"move vertex: the fillet's marks follow too", true, MoveVertexRow, F, Square,
       {{WM_BUTTON1CLICK, {120, 40}, 6, kFixVertex, 110},
        {WM_MOUSEMOVE, {140, 30}, 1, kFixVertex, 110},
        {WM_BUTTON1CLICK, {140, 30}, 4, nullptr, 0}},
       {{140, 30}, {120, 120}, {40, 120}}, 1},
      {"move vertex: a right click cancels and drops the undo copy", false, MoveVertexRow, F, Square,
       {{WM_BUTTON1CLICK, {40, 120}, 6, kFixVertex, 110},
        {WM_MOUSEMOVE, {20, 150}, 1, kFixVertex, 110},
        {WM_BUTTON2CLICK, {20, 150}, 1, nullptr, 0}},
       Square, 0},
      {"move line: a middle segment", false, MoveLineRow, F, Square,
       {{WM_MOUSEMOVE, {120, 80}, 0, "Click left mouse button to begin move line", 111},
        {WM_BUTTON1CLICK, {120, 80}, 6, kFixLine, 110},
        {WM_MOUSEMOVE, {150, 90}, 1, kFixLine, 110},
        {WM_BUTTON1CLICK, {150, 90}, 4, nullptr, 0}},
       {{150, 50}, {150, 130}, {40, 120}}, 1},
      {"insert vertex: done at the start, the next move ends it", false, InsertVertexRow, F, Square,
       {{WM_BUTTON1CLICK, {80, 120}, 6, "To insert new vertex click left mouse button", 134},
        {WM_MOUSEMOVE, {90, 100}, 4, nullptr, 0}},
       {{120, 40}, {120, 120}, {80, 120}, {40, 120}}, 1},
      {"insert vertex on the segment from the start point", false, InsertVertexRow, F, Square,
       {{WM_BUTTON1CLICK, {80, 40}, 6, nullptr, 0}, {WM_BUTTON1CLICK, {80, 40}, 4, nullptr, 0}},
       {{80, 40}, {120, 40}, {120, 120}, {40, 120}}, 1},
      {"delete vertex", false, DeleteVertexRow, F, Square,
       {{WM_MOUSEMOVE, {120, 120}, 0, "To delete current vertex click left mouse button", 101},
        {WM_BUTTON1CLICK, {120, 120}, 6, kFixVertex, 103},
        {WM_BUTTON1CLICK, {100, 100}, 4, nullptr, 0}},
       {{120, 40}, {40, 120}}, 1},
      {"delete the only vertex", false, DeleteVertexRow, F, {{120, 40}},
       {{WM_BUTTON1CLICK, {120, 40}, 6, nullptr, 0}, {WM_MOUSEMOVE, {100, 100}, 4, nullptr, 0}}, {}, 1},
      {"horizontal scaling by a half from the left side", false, HorizontalScaling, F, Tri,
       {{WM_MOUSEMOVE, {40, 100}, 0, "Click left mouse button to begin horizontal scaling edge cover", 130},
        {WM_BUTTON1CLICK, {40, 100}, 6, "To end vertical shearing click left mouse button", 132},
        {WM_MOUSEMOVE, {60, 100}, 1, nullptr, 0},
        {WM_BUTTON1CLICK, {70, 100}, 4, nullptr, 0}},
       {{130, 40}, {100, 140}}, 1},
      {"horizontal scaling at the centre collapses", false, HorizontalScaling, F, Tri,
       {{WM_BUTTON1CLICK, {40, 100}, 6, nullptr, 0}, {WM_BUTTON1CLICK, {100, 100}, 4, nullptr, 0}},
       {{100, 40}, {100, 140}}, 1},
      {"horizontal scaling beyond the centre mirrors", false, HorizontalScaling, F, Tri,
       {{WM_BUTTON1CLICK, {40, 100}, 6, nullptr, 0}, {WM_BUTTON1CLICK, {130, 100}, 4, nullptr, 0}},
       {{70, 40}, {100, 140}}, 1},
      {"vertical scaling doubles from the top side", false, VerticalScaling, F, Tri,
       {{WM_BUTTON1CLICK, {60, 140}, 6, "To end vertical scaling click left mouse button", 133},
        {WM_MOUSEMOVE, {60, 170}, 1, nullptr, 0},
        {WM_BUTTON1CLICK, {60, 190}, 4, nullptr, 0}},
       {{160, -10}, {100, 190}}, 1},
      {"scaling cancelled by a right click", false, VerticalScaling, F, Tri,
       {{WM_BUTTON1CLICK, {60, 140}, 6, nullptr, 0},
        {WM_MOUSEMOVE, {60, 170}, 1, nullptr, 0},
        {WM_BUTTON2CLICK, {60, 170}, 1, nullptr, 0}},
       Tri, 0},
  };
}

TEST(PolylineEditor, FrozenScenarioScripts) {
  for (const Script& s : scripts()) {
    SCOPED_TRACE(s.name);
    Desk d;
    VK_POLYLINE* p = new VK_POLYLINE;
    if (s.fillet) {
      delete p;
      p = new VK_POLYFILLET;
    }
    for (const VK_POINT& q : s.points) p->Increase(q);
    p->RecalcInsideCover();
    d.element.SetFirstPoint(s.first);
    d.element.Append(p);
    d.edit(*p, s.first);
    ASSERT_TRUE(d.ed->FreezScenario(d.row(s.row)));
    for (size_t i = 0; i < s.steps.size(); ++i) {
      const Step& st = s.steps[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(d.send(st.code, st.p), st.result);
      if (st.hint) {
        EXPECT_EQ(d.hint(), st.hint);
        EXPECT_EQ(d.pointer(), st.pointer);
      }
    }
    EXPECT_EQ(d.ed->GetScenario(), nullptr);
    EXPECT_EQ(str(pointsOf(*p)), str(s.after));
    EXPECT_EQ(d.ed->StackDepth(), s.undoCopies);
    d.expectCleanMarks(s.name);
  }
}

// Each event of a drag leaves exactly the current preview on screen: a hide in the middle of it
// (what a repaint does first) leaves the bare background.
TEST(PolylineEditor, PreviewIsExactlyTheFeedbackDuringDrags) {
  struct Case {
    int row;
    VK_POINT start;
    std::vector<VK_POINT> moves;
  };
  for (const Case& c : std::vector<Case>{{MoveVertexRow, {120, 120}, {{125, 118}, {126, 120}, {200, 30}, {121, 41}}},
                                         {MoveLineRow, {120, 80}, {{122, 80}, {60, 60}, {230, 190}}},
                                         {MoveLineRow, {80, 40}, {{80, 44}, {10, 10}, {82, 43}}},
                                         {HorizontalShearingRow, {140, 40}, {{100, 150}, {130, 160}}},
                                         {VerticalShearingRow, {40, 80}, {{170, 110}, {150, 60}}}}) {
    SCOPED_TRACE(c.row);
    Desk d;
    VK_POLYLINE* p = d.addPolyline({{120, 40}, {120, 120}, {40, 120}, {40, 140}, {160, 140}, {160, 40}});
    d.element.SetFirstPoint(F);
    d.edit(*p, F);
    d.ed->FreezScenario(d.row(c.row));
    VK_PSPACE blank;
    ASSERT_TRUE(blank.CreateMemory(W, H));
    noise(blank);
    ASSERT_EQ(d.send(WM_BUTTON1CLICK, c.start), 6u);
    for (const VK_POINT& m : c.moves) {
      SCOPED_TRACE(str({m}));
      EXPECT_EQ(d.send(WM_MOUSEMOVE, m), 1u);
      EXPECT_TRUE(d.ed->HideXOR(d.win.GetPresentationSpace(), nullptr));
      EXPECT_EQ(pixels(d.win.GetPresentationSpace()), pixels(blank));
      EXPECT_TRUE(d.ed->ShowXOR(d.win.GetPresentationSpace(), nullptr));
    }
    d.send(WM_BUTTON1CLICK, c.moves.back());
    EXPECT_EQ(d.ed->GetScenario(), nullptr);
    d.expectCleanMarks("after the drag");
  }
}

// The same on a long polyline that crosses itself everywhere, with markers crowding each other:
// only what changes is redrawn, and the result must still be exactly the preview.
TEST(PolylineEditor, PartialRedrawOnACrowdedPolylineIsExact) {
  Desk d;
  VK_POLYLINE* p = new VK_POLYLINE;
  uint32_t r = 7;
  auto rnd = [&](int n) {
    r = r * 1664525u + 1013904223u;
    return int((r >> 8) % uint32_t(n));
  };
  for (int i = 0; i < 400; ++i) p->Increase(VK_POINT(10 + rnd(W - 20), 10 + rnd(H - 20)));
  p->RecalcInsideCover();
  d.element.SetFirstPoint(F);
  d.element.Append(p);
  d.edit(*p, F);
  VK_PSPACE blank;
  ASSERT_TRUE(blank.CreateMemory(W, H));
  noise(blank);
  // Both moves frozen: a click on a vertex starts whichever the hit test finds first there, the
  // vertex or a segment of another part passing by.
  d.ed->FreezScenario(d.row(MoveVertexRow));
  d.ed->FreezScenario(d.row(MoveLineRow));
  int started = 0;
  for (int round = 0; round < 12; ++round) {
    const VK_POINT at = (*p)[50 + rnd(300)];
    if (d.send(WM_BUTTON1CLICK, at) != 6u) continue;
    ++started;
    for (int m = 0; m < 6; ++m) {
      const VK_POINT to(at.x + rnd(41) - 20, at.y + rnd(41) - 20);
      SCOPED_TRACE(str({at, to}));
      EXPECT_EQ(d.send(WM_MOUSEMOVE, to), 1u);
      ASSERT_TRUE(d.ed->HideXOR(d.win.GetPresentationSpace(), nullptr));
      ASSERT_EQ(pixels(d.win.GetPresentationSpace()), pixels(blank));
      ASSERT_TRUE(d.ed->ShowXOR(d.win.GetPresentationSpace(), nullptr));
    }
    EXPECT_EQ(d.send(WM_BUTTON1CLICK, at), 4u);
    d.expectCleanMarks("after a crowded move");
  }
  EXPECT_EQ(started, 12);
}

TEST(PolylineEditor, ContextMenusFreezeAndTheFrozenRowStarts) {
  Desk d;
  VK_POLYLINE* p = d.addPolyline({{120, 40}, {120, 120}, {40, 120}});
  d.edit(*p, F);
  // Nothing frozen: a left click on a vertex starts nothing, a right click opens the vertex menu.
  EXPECT_EQ(d.send(WM_BUTTON1CLICK, {120, 120}), 0u);
  EXPECT_EQ(d.send(WM_BUTTON2CLICK, {120, 120}), 5u);
  VK_MAGIC_MENU* vertex = d.pe().GetMenu(VK_POLYLINE_EDITOR::VertexMenu);
  ASSERT_NE(vertex, nullptr);
  EXPECT_STREQ(vertex->GetMenuTitle().Data(), "Vertex");
  EXPECT_GT(vertex->GetStripHeight(), 0);
  EXPECT_NE(vertex->GetItemChoiceHook(), nullptr);
  EXPECT_EQ(d.win.GetChild(VK_POLYLINE_EDITOR::VertexMenuId), vertex);
  ASSERT_EQ(vertex->Entries(), 6u);
  const unsigned short vertexIds[] = {111, 117, 118, 119, 120, 121};
  const char* vertexNames[] = {"Insert Edge", "Move Vertex", "Delete Veretx", "Begin/end block", "Mark vertex",
                               "Rote vertex"};
  for (unsigned i = 0; i < 6; ++i) {
    EXPECT_EQ(vertex->At(i)->GetId(), vertexIds[i]);
    EXPECT_STREQ(vertex->At(i)->Data(), vertexNames[i]);
    ASSERT_TRUE(vertex->At(i)->IsKindOf(VK_MAGIC_ITEM::Id));
    EXPECT_NE(static_cast<VK_MAGIC_ITEM*>(vertex->At(i))->GetPicture(), nullptr);
    EXPECT_NE(static_cast<VK_MAGIC_ITEM*>(vertex->At(i))->GetSecondPicture(), nullptr);
  }
  VK_VMENU* insert = vertex->At(0)->GetSubmenu();
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(d.win.GetChild(VK_POLYLINE_EDITOR::InsertEdgeMenuId), insert);
  const char* insertNames[] = {"Arc", "Polyline", "Smooth line", "Custom smooth line", "Spline"};
  ASSERT_EQ(insert->Entries(), 5u);
  for (unsigned i = 0; i < 5; ++i) {
    EXPECT_EQ(insert->At(i)->GetId(), 112 + i);
    EXPECT_STREQ(insert->At(i)->Data(), insertNames[i]);
    ASSERT_TRUE(insert->At(i)->IsKindOf(VK_SCENARIO_ITEM::Id));
    EXPECT_EQ(static_cast<VK_SCENARIO_ITEM*>(insert->At(i))->GetEditor(), d.ed);
  }
  // A right click on a segment opens the line menu; elsewhere nothing.
  EXPECT_EQ(d.send(WM_BUTTON2CLICK, {120, 80}), 5u);
  VK_MAGIC_MENU* line = d.pe().GetMenu(VK_POLYLINE_EDITOR::LineMenu);
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->GetMenuTitle().Data(), "Line");
  EXPECT_EQ(d.win.GetChild(VK_POLYLINE_EDITOR::LineMenuId), line);
  const char* lineNames[] = {"Move Line", "Insert Vertex", "Rote line", "Delete line"};
  ASSERT_EQ(line->Entries(), 4u);
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(line->At(i)->GetId(), 111 + i);
    EXPECT_STREQ(line->At(i)->Data(), lineNames[i]);
  }
  EXPECT_EQ(d.send(WM_BUTTON2CLICK, {200, 180}), 0u);
  // The menus are made once per window.
  EXPECT_EQ(d.send(WM_BUTTON2CLICK, {120, 120}), 5u);
  EXPECT_EQ(d.pe().GetMenu(VK_POLYLINE_EDITOR::VertexMenu), vertex);

  // Choosing "Move Vertex" freezes it: hovering a vertex shows its hint and pointer, a left click
  // starts it.
  EXPECT_TRUE(vertex->ChooseItem(117));
  EXPECT_EQ(d.ed->GetFreezArray()[0], d.row(MoveVertexRow));
  d.send(WM_MOUSEMOVE, {40, 120});
  EXPECT_EQ(d.hint(), kMoveHover);
  EXPECT_EQ(d.pointer(), 112);
  d.send(WM_MOUSEMOVE, {200, 180});
  EXPECT_EQ(d.hint(), kIdle);
  EXPECT_EQ(d.pointer(), 114);
  // "Delete Veretx" has the same hit code and mask: it takes the slot over.
  EXPECT_TRUE(vertex->ChooseItem(118));
  EXPECT_EQ(d.ed->GetFreezArray()[0], d.row(DeleteVertexRow));
  EXPECT_EQ(d.ed->GetFreezArray()[1], nullptr);
  // "Move Line" goes into the next slot; both start from their own hits.
  EXPECT_TRUE(line->ChooseItem(111));
  EXPECT_EQ(d.ed->GetFreezArray()[1], d.row(MoveLineRow));
  EXPECT_EQ(d.send(WM_BUTTON1CLICK, {120, 80}), 6u);
  EXPECT_EQ(d.ed->GetScenario()->handler, VkScenarioHandler(&VK_POLYLINE_EDITOR::MoveLine));
  // A tool button of the torn-off vertex menu freezes without ending the running scenario.
  {
    VK_EVENT chosen(117, vertex->At(1));
    vertex->GetItemChoiceHook()(&chosen);
    EXPECT_EQ(d.ed->GetFreezArray()[0], d.row(MoveVertexRow));
    ASSERT_NE(d.ed->GetScenario(), nullptr);
  }
  // A right click while it runs goes to the scenario (cancel), not to the menu.
  EXPECT_EQ(d.send(WM_BUTTON2CLICK, {120, 80}), 1u);
  EXPECT_EQ(d.ed->GetScenario(), nullptr);
  EXPECT_EQ(d.ed->StackDepth(), 0u);
  d.expectCleanMarks("after the cancelled line move");
  // A hit that is neither a vertex nor a line: no menu.
  HIT_RESULT corner;
  corner.valid = 1;
  corner.level = VK_HIT_LEVEL_EDGE;
  corner.code = VK_HIT_CORNER;
  corner.edge = p;
  EXPECT_EQ(d.ed->DisplayScenarioList(Z, corner), 0);
}

// An editor that goes while its scenario runs ends the scenario (the record is the class's),
// and the menus the window keeps no longer lead to it.
TEST(PolylineEditor, AnEditorThatGoesLeavesNothingBehind) {
  Desk d;
  VK_POLYLINE* p = d.addPolyline({{120, 40}, {120, 120}, {40, 120}});
  d.edit(*p, F);
  EXPECT_EQ(d.send(WM_BUTTON2CLICK, {120, 120}), 5u);
  VK_MAGIC_MENU* vertex = d.pe().GetMenu(VK_POLYLINE_EDITOR::VertexMenu);
  ASSERT_TRUE(vertex->ChooseItem(117));
  ASSERT_EQ(d.send(WM_BUTTON1CLICK, {120, 120}), 6u);
  SCENARIO_DEF** slots = d.ed->GetFreezArray();
  // A copy going does not touch the scenario of the editor that runs it.
  delete static_cast<VK_POLYLINE_EDITOR*>(d.ed->Duplicate());
  ASSERT_NE(d.ed->GetScenario(), nullptr);
  d.win.SetRootEditor(nullptr);
  delete d.ed;
  d.ed = nullptr;
  VK_POLYLINE_EDITOR next(*p);
  EXPECT_EQ(next.GetScenario(), nullptr);
  EXPECT_EQ(vertex->receiver, nullptr);
  VK_SCENARIO_ITEM* move = static_cast<VK_SCENARIO_ITEM*>(vertex->At(1));
  EXPECT_EQ(move->GetEditor(), nullptr);
  EXPECT_EQ(static_cast<VK_SCENARIO_ITEM*>(vertex->At(0)->GetSubmenu()->At(0))->GetEditor(), nullptr);
  // A tool button chosen now freezes nothing.
  slots[0] = nullptr;
  VK_EVENT chosen(117, move);
  vertex->GetItemChoiceHook()(&chosen);
  EXPECT_EQ(slots[0], nullptr);
}

// Rows that can be frozen and shown but never start.
TEST(PolylineEditor, UnfinishedRowsNeverStart) {
  Desk d;
  VK_POLYLINE* p = d.addPolyline({{120, 40}, {120, 120}, {40, 120}});
  d.edit(*p, F);
  for (int row : {13, 14, 16, 17, 18, 19, 20}) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(d.ed->FreezScenario(d.row(row)));
    const VK_POINT at = d.row(row)->hitCode == 12 ? VK_POINT(120, 80) : VK_POINT(120, 120);
    d.send(WM_MOUSEMOVE, at);
    EXPECT_EQ(d.hint(), "Under constraction");
    EXPECT_EQ(d.pointer(), 148);
    EXPECT_EQ(d.send(WM_BUTTON1CLICK, at), 0u);
    EXPECT_EQ(d.ed->StackDepth(), 0u);
    // The record stays installed (the handler did not accept); it is ended before the next.
    d.ed->RemoveScenario();
  }
  EXPECT_EQ(str(pointsOf(*p)), str({{120, 40}, {120, 120}, {40, 120}}));
  d.expectCleanMarks("after the unfinished rows");
}

TEST(PolylineEditor, IncreasePolyLineCreatesFromTheFirstClick) {
  Desk d;
  VK_POLYLINE* p = d.addPolyline({});
  d.edit(*p, Z);
  ASSERT_TRUE(d.ed->SetCreationScenario(1043, {50, 60}));
  EXPECT_EQ(d.ed->GetFirstPoint(), VK_POINT(50, 60));
  const char* more = "You can add next vertex in current edge by click left mouse button";
  struct S {
    unsigned long code;
    VK_POINT p;
    unsigned long result, depth;
  };
  for (const S& s : std::vector<S>{{WM_MOUSEMOVE, {90, 60}, 1, 0},
                                   {WM_BUTTON1CLICK, {90, 60}, 4, 1},
                                   {WM_MOUSEMOVE, {90, 100}, 1, 1},
                                   {WM_MOUSEMOVE, {100, 110}, 1, 1},
                                   {WM_BUTTON1CLICK, {100, 110}, 4, 2},
                                   {WM_MOUSEMOVE, {30, 150}, 1, 2}}) {
    EXPECT_EQ(d.send(s.code, s.p), s.result);
    EXPECT_EQ(d.ed->StackDepth(), s.depth);
    EXPECT_EQ(d.hint(), more);
    EXPECT_EQ(d.pointer(), 103);
  }
  // Each vertex left one undo copy; the right click ends with what was added and drops one.
  EXPECT_EQ(d.send(WM_BUTTON2CLICK, {30, 150}), 1u);
  EXPECT_EQ(d.ed->StackDepth(), 1u);
  EXPECT_EQ(d.ed->GetScenario(), nullptr);
  EXPECT_EQ(str(pointsOf(*p)), str({{90, 60}, {100, 110}}));
  d.expectCleanMarks("after increasing");

  // Frozen on a vertex, "Insert Edge" appends to an existing contour.
  d.ed->FreezScenario(d.row(InsertEdgeVertex));
  EXPECT_EQ(d.send(WM_BUTTON1CLICK, {100, 110}), 6u);
  EXPECT_EQ(d.ed->GetFirstPoint(), VK_POINT(50, 60));
  EXPECT_EQ(d.send(WM_BUTTON1CLICK, {140, 150}), 4u);
  EXPECT_EQ(d.send(1, {140, 150}), 1u);
  EXPECT_EQ(str(pointsOf(*p)), str({{90, 60}, {100, 110}, {140, 150}}));
  d.expectCleanMarks("after appending");
}

TEST(PolylineEditor, ConnectNewEdgeAbandons) {
  Desk d;
  VK_POLYLINE* p = d.addPolyline({{120, 40}});
  d.edit(*p, F);
  ASSERT_TRUE(d.ed->DirectUse(d.row(ConnectNewEdge), {120, 40}));
  EXPECT_EQ(d.send(WM_MOUSEMOVE, {130, 50}), 8u);
  EXPECT_EQ(d.ed->GetScenario(), nullptr);
  EXPECT_EQ(d.ed->StackDepth(), 0u);
  d.expectCleanMarks("after abandoning");
}

// Moving the segment from the start point moves the contour's origin, and with it the preceding
// contour's last point, or the element's origin when there is none.
TEST(PolylineEditor, MovingTheFirstSegmentMovesTheOrigin) {
  for (bool preceded : {true, false}) {
    SCOPED_TRACE(preceded);
    Desk d;
    d.element.SetFirstPoint({20, 20});
    VK_POLYLINE* before = preceded ? d.addPolyline({{60, 20}}) : nullptr;
    const VK_POINT first = preceded ? VK_POINT(60, 20) : VK_POINT(20, 20);
    VK_POLYLINE* p = d.addPolyline({{140, 60}, {140, 140}});
    d.edit(*p, first);
    d.ed->FreezScenario(d.row(MoveLineRow));
    const VK_POINT mid((first.x + 140) / 2, (first.y + 60) / 2);
    ASSERT_EQ(d.send(WM_BUTTON1CLICK, mid), 6u);
    EXPECT_EQ(d.ed->GetScenario()->startHit.first, -1);
    if (preceded) {
      ASSERT_NE(d.pe().GetPrevious(), nullptr);
    }
    EXPECT_EQ(d.send(WM_MOUSEMOVE, {mid.x + 3, mid.y + 30}), 1u);
    EXPECT_EQ(d.pe().GetMovedFirst(), VK_POINT(first.x + 3, first.y + 30));
    EXPECT_EQ(d.send(WM_MOUSEMOVE, {mid.x, mid.y + 20}), 1u);
    EXPECT_EQ(d.send(WM_BUTTON1CLICK, {mid.x, mid.y + 20}), 4u);
    const VK_POINT moved(first.x, first.y + 20);
    EXPECT_EQ(d.ed->GetFirstPoint(), moved);
    EXPECT_EQ(str(pointsOf(*p)), str({{140, 80}, {140, 140}}));
    if (preceded) {
      EXPECT_EQ(before->LastPoint(), moved);
      EXPECT_EQ(d.element.GetFirstPoint(), VK_POINT(20, 20));
    } else {
      EXPECT_EQ(d.element.GetFirstPoint(), moved);
    }
    EXPECT_EQ(d.pe().GetPrevious(), nullptr);
    d.expectCleanMarks("after the origin moved");
  }
}

// The marks of the following contour are shown from the dragged last vertex and go with the drag.
TEST(PolylineEditor, ChainMarkFollowsTheLastVertex) {
  Desk d;
  VK_POLYLINE* p = d.addPolyline({{120, 40}, {120, 120}});
  VK_POLYLINE* next = d.addPolyline({{40, 160}, {30, 60}});
  p->SetChain(next);
  d.edit(*p, F);
  d.ed->FreezScenario(d.row(MoveVertexRow));
  ASSERT_EQ(d.send(WM_BUTTON1CLICK, {120, 120}), 6u);
  const std::vector<uint32_t> before = pixels(d.win.GetPresentationSpace());
  EXPECT_EQ(d.send(WM_MOUSEMOVE, {150, 150}), 1u);
  EXPECT_EQ(d.send(WM_MOUSEMOVE, {160, 100}), 1u);
  EXPECT_NE(pixels(d.win.GetPresentationSpace()), before);
  EXPECT_EQ(d.send(WM_BUTTON1CLICK, {160, 100}), 4u);
  d.expectCleanMarks("after dragging the last vertex");
}

TEST(PolylineEditor, ShearingKeepsOneCoordinate) {
  for (bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal);
    Desk d;
    VK_POLYLINE* p = d.addPolyline({{160, 40}, {100, 140}});
    d.edit(*p, F);
    d.ed->FreezScenario(d.row(horizontal ? HorizontalShearingRow : VerticalShearingRow));
    const VK_POINT start = horizontal ? VK_POINT(60, 140) : VK_POINT(40, 100);
    ASSERT_EQ(d.send(WM_BUTTON1CLICK, start), 6u);
    EXPECT_EQ(d.hint(), horizontal ? "To end horizontal shearing click left mouse button"
                                   : "To end vertical scaling click left mouse button");
    EXPECT_EQ(d.pointer(), horizontal ? 132 : 133);
    if (horizontal) {
      // On the vertical line through the cover's centre the preview angle is 0.
      EXPECT_EQ(d.send(WM_MOUSEMOVE, {100, 160}), 1u);
      EXPECT_EQ(str(pointsOf(*d.pe().GetTempData())), str(pointsOf(*p)));
    }
    EXPECT_EQ(d.send(WM_BUTTON1CLICK, horizontal ? VK_POINT(90, 140) : VK_POINT(80, 100)), 4u);
    const std::vector<VK_POINT> a = pointsOf(*p);
    ASSERT_EQ(a.size(), 2u);
    const VK_POINT was[2] = {{160, 40}, {100, 140}};
    double k[2];
    for (int i = 0; i < 2; ++i) {
      if (horizontal) {
        EXPECT_EQ(a[i].y, was[i].y);
        k[i] = double(a[i].x - was[i].x) / (was[i].y - F.y);
      } else {
        EXPECT_EQ(a[i].x, was[i].x);
        k[i] = double(a[i].y - was[i].y) / (was[i].x - F.x);
      }
    }
    // A shear about the start point: the shift grows with the distance, one factor for all.
    // (The composed matrix is truncated to whole units, hence a unit of slack.)
    if (horizontal) {
      EXPECT_LE(std::abs(a[0].x - was[0].x), 1);
      EXPECT_GT(std::abs(a[1].x - was[1].x), 5);
    } else {
      EXPECT_NE(a[0], was[0]);
      EXPECT_NEAR(k[0], k[1], 0.02);
    }
    d.expectCleanMarks("after shearing");
  }
}

TEST(PolylineEditor, SplittingHandsBothPartsToTheOwner) {
  struct Case {
    int row;
    unsigned short item;
    VK_POINT at;
    unsigned long classId;
    std::vector<VK_POINT> first, second;
  };
  for (const Case& c : std::vector<Case>{{PolylineRow, 113, {120, 120}, 4618, {{120, 40}, {120, 120}}, {{40, 120}}},
                                         {SmoothLineRow, 114, {120, 40}, 4622, {{120, 40}}, {{120, 120}, {40, 120}}},
                                         {ArcRow, 112, {40, 120}, 4620, {{120, 40}, {120, 120}, {40, 120}}, {}}}) {
    SCOPED_TRACE(c.row);
    Desk d;
    VK_POLYLINE* p = d.addPolyline({{120, 40}, {120, 120}, {40, 120}});
    d.edit(*p, F);
    EXPECT_EQ(d.send(WM_BUTTON2CLICK, c.at), 5u);
    VK_VMENU* insert = d.pe().GetMenu(VK_POLYLINE_EDITOR::VertexMenu)->At(0)->GetSubmenu();
    ASSERT_TRUE(insert->ChooseItem(c.item));
    EXPECT_EQ(d.ed->GetFreezArray()[0], d.row(c.row));
    EXPECT_EQ(d.send(WM_BUTTON1CLICK, c.at), 6u);
    ASSERT_EQ(d.owner.insertions.size(), 1u);
    const TestOwner::Insertion& in = d.owner.insertions[0];
    EXPECT_EQ(in.classId, c.classId);
    EXPECT_EQ(str(in.first), str(c.first));
    EXPECT_EQ(in.hasSecond, !c.second.empty());
    EXPECT_EQ(str(in.second), str(c.second));
    // The contour itself is the owner's to change.
    EXPECT_EQ(pointsOf(*p).size(), 3u);
  }
  // Without an owner the split does not start.
  Desk d;
  VK_POLYLINE* p = d.addPolyline({{120, 40}, {120, 120}});
  d.edit(*p, F);
  d.ed->ChangeResiver(nullptr);
  d.ed->FreezScenario(d.row(PolylineRow));
  EXPECT_EQ(d.send(WM_BUTTON1CLICK, {120, 40}), 0u);
}

// ---------------------------------------------------------------------------------------------
// The arc editor

TEST(ArcEditor, TwoClicksMakeTheArc) {
  Desk d;
  VK_ARC* arc = new VK_ARC;
  d.element.Append(arc);
  d.edit(*arc, F);
  SCENARIO_DEF* t = d.ed->FullScenariosArray();
  EXPECT_STREQ(t[0].name, "To add arc middle point click left mouse button");
  EXPECT_EQ(t[0].hitCode, 2u);
  EXPECT_EQ(t[0].pointer, 108u);
  EXPECT_EQ(t[1].hitCode, 0u);
  EXPECT_EQ(d.ed->GetFreezArrayLength(), 25u);
  ASSERT_TRUE(d.ed->SetCreationScenario(1043, F));
  EXPECT_EQ(arc->GetCount(), 1);
  const char* middle = "To add arc middle point click left mouse button";
  const char* end = "To add arc end point click left mouse button";
  EXPECT_EQ(d.send(WM_MOUSEMOVE, {70, 70}), 1u);
  EXPECT_EQ(d.hint(), middle);
  EXPECT_EQ(d.pointer(), 103);
  EXPECT_EQ(arc->GetMiddlePoint(), VK_POINT(70, 70));
  EXPECT_EQ(d.send(WM_MOUSEMOVE, {80, 80}), 1u);
  EXPECT_EQ(d.send(WM_BUTTON1CLICK, {80, 80}), 1u);
  EXPECT_EQ(arc->GetCount(), 2);
  EXPECT_EQ(d.hint(), end);
  EXPECT_EQ(d.send(WM_MOUSEMOVE, {110, 50}), 1u);
  EXPECT_EQ(arc->LastPoint(), VK_POINT(110, 50));
  // A right click is not the scenario's: it falls through, and there is no menu.
  EXPECT_EQ(d.send(WM_BUTTON2CLICK, {110, 50}), 0u);
  ASSERT_NE(d.ed->GetScenario(), nullptr);
  EXPECT_EQ(d.send(WM_BUTTON1CLICK, {120, 40}), 4u);
  EXPECT_EQ(d.ed->GetScenario(), nullptr);
  EXPECT_EQ(arc->LastPoint(), VK_POINT(120, 40));
  EXPECT_EQ(arc->GetMiddlePoint(), VK_POINT(80, 80));
  // The circle through (40,40), (80,80), (120,40): centre (80,40), radius 40.
  EXPECT_EQ(arc->GetAxisU(), VK_POINT(40, 0));
  EXPECT_EQ(arc->GetAxisV(), VK_POINT(0, 40));
  d.expectCleanMarks("after the arc");

  // On a complete arc the start changes nothing; the pointer then drags the end point.
  ASSERT_TRUE(d.ed->SetCreationScenario(1043, {200, 10}));
  EXPECT_EQ(arc->LastPoint(), VK_POINT(120, 40));
  EXPECT_EQ(arc->GetMiddlePoint(), VK_POINT(80, 80));
  EXPECT_EQ(d.send(WM_MOUSEMOVE, {100, 20}), 1u);
  EXPECT_EQ(d.send(WM_BUTTON1CLICK, {80, 0}), 4u);
  EXPECT_EQ(arc->LastPoint(), VK_POINT(80, 0));
  EXPECT_EQ(arc->GetMiddlePoint(), VK_POINT(80, 80));
  EXPECT_EQ(arc->GetAxisU(), VK_POINT(40, 0));
  d.expectCleanMarks("after moving the end");
}

}  // namespace
