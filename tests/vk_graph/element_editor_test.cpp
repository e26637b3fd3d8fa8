// The element editor driven through the editor window: its "Edit edges" scenario forwards into
// the contour editor of the selected contour, switches contours, passes clicks on other
// elements upwards, builds rectangles and inserted contours.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VK_EVENT.h"
#include "VK_GELMN.h"
#include "VK_PLEDT.h"
#include "VK_POLYL.h"
#include "VK_PSPACE.h"
#include "pm_surface.h"
#include "vk_arc.h"
#include "vk_geedt.h"
#include "vk_geint.h"
#include "vk_gtedt.h"
#include "vk_gtext.h"
#include "vk_sitem.h"

namespace {

const int W = 260, H = 220;

std::vector<VK_POINT> pointsOf(const VK_EDGE* e) {
  const VK_POLYLINE* p = static_cast<const VK_POLYLINE*>(e);
  return std::vector<VK_POINT>(p->GetPoints(), p->GetPoints() + p->GetCount());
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

VK_POLYLINE* polyline(std::initializer_list<VK_POINT> pts) {
  VK_POLYLINE* p = new VK_POLYLINE;
  for (const VK_POINT& q : pts) p->Increase(q);
  p->RecalcInsideCover();
  return p;
}

void clearFreezArray(VK_GRAPHICAL_EDITOR& e) {
  SCENARIO_DEF** slots = e.GetFreezArray();
  for (unsigned long i = 0; i < e.GetFreezArrayLength(); ++i) slots[i] = nullptr;
}

// An editor window drawing into memory whose input goes to an element editor of `element`: a
// square from (40, 40) made of two polylines, the first along the bottom and half the right
// side, the second on round to the origin, so that their covers differ (a contour's cover
// border is part of its hits).
struct Desk {
  VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
  VK_GELEMENT element{VK_POINT(40, 40)};
  VK_GELEMENT_EDITOR* ed;
  VK_EDGE* first;
  VK_EDGE* second;

  Desk() {
    VK_PSPACE& ps = win.GetPresentationSpace();
    EXPECT_TRUE(ps.CreateMemory(W, H));
    EXPECT_TRUE(ps.SetRGBMode());
    ps.XORDrawingOn();
    first = polyline({{140, 40}, {140, 90}});
    second = polyline({{140, 140}, {40, 140}, {40, 40}});
    element.Append(first);
    element.Append(second);
    element.LinkChain();
    element.CorrectCover();
    ed = static_cast<VK_GELEMENT_EDITOR*>(element.Editor());
    win.SetRootEditor(ed);
  }
  ~Desk() {
    ed->RemoveScenario();
    if (ed->GetEdgeEditor()) clearFreezArray(*ed->GetEdgeEditor());
    VK_POLYLINE_EDITOR any;
    clearFreezArray(any);
    win.SetRootEditor(nullptr);
    delete ed;
  }
  unsigned long send(unsigned long code, VK_POINT p) {
    win.MouseEditHandle(code, p);
    return win.LastEditResult();
  }
  std::string hint() const { return win.GetDescription().Data(); }
};

TEST(ElementEditor, EditEdgesSelectsTheFirstContourAndHintsWhatToFreeze) {
  Desk d;
  ASSERT_EQ(d.ed->PrepareForEdit(VK_POINT(90, 90)), 1);
  ASSERT_NE(d.ed->GetEdgeEditor(), nullptr);
  EXPECT_EQ(d.ed->GetCurrentEdge(), d.first);
  EXPECT_EQ(d.ed->GetEdgeEditor()->GetFirstPoint(), VK_POINT(40, 40));
  EXPECT_EQ(d.ed->GetEdgeEditor()->GetEditEdge(), d.first);
  // Hovering a vertex of the selected polyline, nothing frozen.
  d.send(VK_SC_MOVE, {140, 90});
  EXPECT_EQ(d.hint(), "To freez vertex scenario click right mouse button");
  EXPECT_EQ(d.win.GetMousePointer()->GetId(), 118);
  d.send(VK_SC_MOVE, {90, 40});
  EXPECT_EQ(d.hint(), "To freez line scenario click right mouse button");
  // Another contour of the element: selecting it is offered.
  d.send(VK_SC_MOVE, {90, 140});
  EXPECT_EQ(d.hint(), "To select this edge click left mouse button");
  EXPECT_EQ(d.win.GetMousePointer()->GetId(), 121);
  // With "Move Vertex" frozen, the polyline editor's own hint and pointer show.
  VK_POLYLINE_EDITOR* pe = static_cast<VK_POLYLINE_EDITOR*>(d.ed->GetEdgeEditor());
  ASSERT_EQ(pe->FreezScenario(&pe->FullScenariosArray()[5]), 1);
  d.send(VK_SC_MOVE, {140, 90});
  EXPECT_EQ(d.hint(), "Click left mouse button to begin move vretex");
  EXPECT_EQ(d.win.GetMousePointer()->GetId(), 112);
}

TEST(ElementEditor, ClickOnAnotherContourSwitchesAndOnAnotherElementPassesUp) {
  Desk d;
  d.ed->PrepareForEdit(VK_POINT(90, 90));
  EXPECT_EQ(d.send(VK_SC_LEFT, {90, 140}), 1u);
  EXPECT_EQ(d.ed->GetCurrentEdge(), d.second);
  ASSERT_NE(d.ed->GetEdgeEditor(), nullptr);
  EXPECT_EQ(d.ed->GetEdgeEditor()->GetEditEdge(), d.second);
  EXPECT_EQ(d.ed->GetEdgeEditor()->GetFirstPoint(), VK_POINT(140, 90));
  // A hit on another element: 12 for the object editor.
  VK_GELEMENT other(VK_POINT(200, 10));
  HIT_RESULT hit;
  hit.element = &other;
  hit.valid = 1;
  VK_POINT p(200, 10);
  EXPECT_EQ(d.ed->EditContains(VK_SC_LEFT, p, hit), unsigned(VK_SR_PASS_UP));
  // Outside any element: 0, the engine's idle handling follows.
  EXPECT_EQ(d.send(VK_SC_LEFT, {230, 200}), 0u);
}

// The whole chain: freeze "Move Vertex" through the vertex menu's item, drag a vertex, commit.
TEST(ElementEditor, MoveVertexThroughTheChainChangesTheElementAndKeepsUndoCopies) {
  Desk d;
  d.ed->PrepareForEdit(VK_POINT(90, 90));
  VK_POLYLINE_EDITOR* pe = static_cast<VK_POLYLINE_EDITOR*>(d.ed->GetEdgeEditor());
  VK_SCENARIO_ITEM* item = new VK_SCENARIO_ITEM(&pe->FullScenariosArray()[5], 117, nullptr, nullptr);
  VK_EVENT chosen(117, item);
  ASSERT_EQ(pe->EventHandle(&chosen), 1);
  EXPECT_EQ(d.send(VK_SC_LEFT, {140, 90}), unsigned(VK_SR_STARTED));
  EXPECT_NE(pe->GetScenario(), nullptr);
  d.send(VK_SC_MOVE, {150, 160});
  d.send(VK_SC_MOVE, {170, 170});
  const unsigned long before = d.ed->StackDepth();
  // The contour editor commits (9, reported as 4): the element editor corrects the cover and
  // answers 10, so the engine keeps a copy of the element as it is now.
  EXPECT_EQ(d.send(VK_SC_LEFT, {170, 170}), 4u);
  EXPECT_EQ(pointsOf(d.first), (std::vector<VK_POINT>{{140, 40}, {170, 170}}));
  EXPECT_EQ(d.element.GetCover(), VK_RECTANGLE(40, 40, 170, 170));
  EXPECT_EQ(d.ed->StackDepth(), before + 1);
  EXPECT_EQ(pe->GetScenario(), nullptr);
  EXPECT_NE(d.ed->GetScenario(), nullptr);  // "Edit edges" goes on
}

TEST(ElementEditor, RectangleDraggedAnyWayHasTheOriginAtItsLowerLeft) {
  struct Case {
    VK_POINT to;
    VK_RECTANGLE r;
  };
  const Case cases[] = {{{150, 120}, {60, 50, 150, 120}}, {{20, 10}, {20, 10, 60, 50}}, {{20, 120}, {20, 50, 60, 120}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to.x);
    VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
    win.GetPresentationSpace().CreateMemory(W, H);
    win.GetPresentationSpace().SetRGBMode();
    VK_GELEMENT element(VK_POINT(60, 50));
    std::unique_ptr<VK_GELEMENT_EDITOR> ed(static_cast<VK_GELEMENT_EDITOR*>(element.Editor()));
    win.SetRootEditor(ed.get());
    VK_POINT start(60, 50);
    ASSERT_EQ(ed->CreateAsRect(start, 0), 1);
    win.MouseEditHandle(VK_SC_MOVE, {100, 100});
    win.MouseEditHandle(VK_SC_MOVE, c.to);
    win.MouseEditHandle(VK_SC_LEFT, c.to);
    ASSERT_EQ(element.Entries(), 1u);
    EXPECT_EQ(element.GetFirstPoint(), c.r.LowerLeft());
    EXPECT_EQ(pointsOf(static_cast<VK_EDGE*>(element.First())),
              (std::vector<VK_POINT>{{c.r.x1, c.r.y2}, {c.r.x2, c.r.y2}, {c.r.x2, c.r.y1}}));
    EXPECT_EQ(element.GetCover(), c.r);
    // The chained "Edit edges" runs on the new rectangle.
    ASSERT_NE(ed->GetScenario(), nullptr);
    EXPECT_EQ(ed->GetCurrentEdge(), element.First());
    ed->RemoveScenario();
    win.SetRootEditor(nullptr);
  }
}

// A rectangle whose scenario ends before its second corner (a right click, or another scenario
// chosen meanwhile) stays as last dragged, with its origin and cover following it, so that the
// index and repaints find all of it.
TEST(ElementEditor, RectangleEndedBeforeItsSecondCornerIsCoveredAsDragged) {
  for (bool byRightClick : {true, false}) {
    SCOPED_TRACE(byRightClick);
    VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
    win.GetPresentationSpace().CreateMemory(W, H);
    win.GetPresentationSpace().SetRGBMode();
    VK_GELEMENT element(VK_POINT(60, 50));
    std::unique_ptr<VK_GELEMENT_EDITOR> ed(static_cast<VK_GELEMENT_EDITOR*>(element.Editor()));
    win.SetRootEditor(ed.get());
    VK_POINT start(60, 50);
    ASSERT_EQ(ed->CreateAsRect(start, 0), 1);
    win.MouseEditHandle(VK_SC_MOVE, {20, 120});
    if (byRightClick)
      win.MouseEditHandle(VK_SC_RIGHT, {20, 120});
    else
      ed->RemoveScenario();
    ASSERT_EQ(element.Entries(), 1u);
    EXPECT_EQ(element.GetFirstPoint(), VK_POINT(20, 50));
    EXPECT_EQ(element.GetCover(), VK_RECTANGLE(20, 50, 60, 120));
    ed->RemoveScenario();
    win.SetRootEditor(nullptr);
  }
}

// A contour being drawn when the element editor's scenario is stopped (another scenario chosen,
// the editor going) stays as drawn so far, and the element's cover takes it in.
TEST(ElementEditor, ContourDrawingStoppedHalfwayIsCovered) {
  VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
  win.GetPresentationSpace().CreateMemory(W, H);
  win.GetPresentationSpace().SetRGBMode();
  VK_GELEMENT element(VK_POINT(60, 50));
  std::unique_ptr<VK_GELEMENT_EDITOR> ed(static_cast<VK_GELEMENT_EDITOR*>(element.Editor()));
  win.SetRootEditor(ed.get());
  VK_POINT start(60, 50);
  ASSERT_EQ(ed->CreateUseEdge(start, VK_ARC::Id), 1);
  win.MouseEditHandle(VK_SC_MOVE, VK_POINT(150, 140));
  win.MouseEditHandle(VK_SC_LEFT, VK_POINT(150, 140));
  win.MouseEditHandle(VK_SC_MOVE, VK_POINT(90, 170));
  ASSERT_EQ(element.Entries(), 1u);
  ed->RemoveScenario();
  const VK_EDGE* contour = static_cast<VK_EDGE*>(element.First());
  VK_RECTANGLE reach(element.GetFirstPoint());
  reach.Include(contour->Cover(element.GetFirstPoint()));
  EXPECT_GT(reach.Width(), 1);
  EXPECT_EQ(element.GetCover(), reach);
  win.SetRootEditor(nullptr);
}

TEST(ElementEditor, InsertedContourGoesBetweenTheSplitParts) {
  Desk d;
  d.ed->PrepareForEdit(VK_POINT(90, 90));
  // Split the first contour after its first vertex and insert an arc there.
  VK_POLYLINE head, tail;
  VK_POINT h[] = {{140, 40}}, t[] = {{140, 90}};
  head.SetData(h, 1);
  tail.SetData(t, 1);
  ASSERT_EQ(d.ed->InsertNewEdge(&head, &tail, 4620), 1);
  ASSERT_EQ(d.element.Entries(), 4u);
  VK_EDGE* e0 = static_cast<VK_EDGE*>(d.element.At(0));
  VK_EDGE* e1 = static_cast<VK_EDGE*>(d.element.At(1));
  VK_EDGE* e2 = static_cast<VK_EDGE*>(d.element.At(2));
  EXPECT_EQ(e0, d.first);
  EXPECT_EQ(pointsOf(e0), (std::vector<VK_POINT>{{140, 40}}));
  EXPECT_TRUE(e1->IsKindOf(VK_ARC::Id));
  EXPECT_EQ(pointsOf(e2), (std::vector<VK_POINT>{{140, 90}}));
  // The chain follows the list: nothing was cut off by the copies.
  EXPECT_EQ(e0->GetChain(), e1);
  EXPECT_EQ(e1->GetChain(), e2);
  EXPECT_EQ(e2->GetChain(), d.second);
  EXPECT_EQ(d.ed->GetCurrentEdge(), e1);
  ASSERT_NE(d.ed->GetEdgeEditor(), nullptr);
  EXPECT_EQ(d.ed->GetEdgeEditor()->GetEditEdge(), e1);
  d.ed->RemoveScenario();
  // At the last vertex there is no second part: only the first part and the new contour.
  Desk d2;
  d2.ed->PrepareForEdit(VK_POINT(90, 90));
  VK_POLYLINE whole;
  VK_POINT w[] = {{140, 40}, {140, 90}};
  whole.SetData(w, 2);
  ASSERT_EQ(d2.ed->InsertNewEdge(&whole, nullptr, 4620), 1);
  ASSERT_EQ(d2.element.Entries(), 3u);
  EXPECT_TRUE(static_cast<VK_EDGE*>(d2.element.At(1))->IsKindOf(VK_ARC::Id));
  EXPECT_EQ(d2.element.At(2), d2.second);
}

// Ending "Edit edges" leaves no marks behind: the surface equals the one before it started.
TEST(ElementEditor, EndingEditLeavesNoFeedback) {
  Desk d;
  const std::vector<uint32_t> before = pixels(d.win.GetPresentationSpace());
  d.ed->PrepareForEdit(VK_POINT(90, 90));
  d.ed->ShowXOR(d.win.GetPresentationSpace(), nullptr);
  d.send(VK_SC_MOVE, {140, 90});
  d.send(VK_SC_LEFT, {90, 140});  // switch contour
  d.ed->HideXOR(d.win.GetPresentationSpace(), nullptr);
  d.ed->RemoveScenario();
  const std::vector<uint32_t> after = pixels(d.win.GetPresentationSpace());
  int x1 = W, y1 = H, x2 = -1, y2 = -1, n = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (after[(size_t)y * W + x] != before[(size_t)y * W + x]) {
        ++n;
        x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
      }
  EXPECT_EQ(n, 0) << "left over in (" << x1 << "," << H - 1 - y2 << ")-(" << x2 << "," << H - 1 - y1 << ")";
}

// A text has no contours: its editor never starts "Edit edges"; the record the engine installed
// stays and answers 0, and hit codes compare on the element byte.
TEST(ElementEditor, TextEditorStartsNoContourEditing) {
  VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
  win.GetPresentationSpace().CreateMemory(W, H);
  VK_GTEXT text;
  std::unique_ptr<VK_GELEMENT_EDITOR> ed(text.Editor());
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->ClassId(), VK_GTEXT_EDITOR::Id);
  EXPECT_EQ(ed->IsKindOf(VK_GELEMENT_EDITOR::Id), 1);
  win.SetRootEditor(ed.get());
  EXPECT_EQ(ed->PrepareForEdit(VK_POINT(10, 10)), 0);
  EXPECT_NE(ed->GetScenario(), nullptr);
  EXPECT_EQ(ed->GetEdgeEditor(), nullptr);
  VK_POINT p(20, 20);
  EXPECT_EQ(ed->MakeYourBusiness(VK_SC_MOVE, p), 0u);
  EXPECT_EQ(ed->CheckHitCode(0x0203, 0x0200), 1);
  EXPECT_EQ(ed->CheckHitCode(0x0302, 0x0202), 0);
  ed->RemoveScenario();
  EXPECT_EQ(ed->GetScenario(), nullptr);
  win.SetRootEditor(nullptr);
}

}  // namespace
