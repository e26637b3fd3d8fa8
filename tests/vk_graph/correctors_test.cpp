// Correctors and visualizers as the engine drives them: each corrector from a table of (point
// at the key press, point under the pointer) and the polyline it looks at; a vertex dragged
// with Shift held through the editor window's pointer entry; the values the visualizers show
// while a vertex moves and while an object is sheared, against values worked out from the
// geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VK_EDEDT.h"
#include "VK_FACT.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_PLEDT.h"
#include "VK_PLVIS.h"
#include "VK_POLYL.h"
#include "vk_arc.h"
#include "vk_geint.h"
#include "vk_oview.h"
#include "vk_mmenu.h"
#include "vk_redt.h"
#include "vk_scst.h"
#include "vk_stdcr.h"
#include "vk_vview.h"
#include "vk_zord.h"

namespace {

const unsigned long kShift = VK_GEDITOR_INTERFACE::ShiftKey;

// The texts of a string list.
std::vector<std::string> texts(const VK_SLIST& l) {
  std::vector<std::string> v;
  VK_SLIST_ITERATOR it(l);
  while (VK_OBJECT* o = it()) v.push_back(static_cast<VK_STRING*>(o)->Data());
  return v;
}

std::string deg(long d, long m) { return std::to_string(d) + "\xF8 " + std::to_string(m) + "`"; }

TEST(Correctors, IdentityNamesAndFactory) {
  struct C {
    unsigned long id;
    const char* className;
    const char* name;
  };
  for (const C& c : {C{4640, "VK_XFIX_CORRECTOR::", "Keep X const"}, C{4641, "VK_YFIX_CORRECTOR::", "Keep Y const"},
                     C{4642, "VK_ALPHA_FIX_CORRECTOR::", "Keep Abs Angle const"},
                     C{4649, "VK_LALPHA_FIX_CORRECTOR::", "Keep Left Angle const"}}) {
    SCOPED_TRACE(c.className);
    std::unique_ptr<VK_OBJECT> o(BuildObject(c.className));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ClassId(), c.id);
    EXPECT_TRUE(o->IsKindOf(VK_CORRECTOR::Id));
    EXPECT_TRUE(o->IsKindOf(VK_LISTITEM::Id));
    EXPECT_STREQ(static_cast<VK_STRING*>(o.get())->Data(), c.name);
    std::unique_ptr<VK_OBJECT> copy(o->Duplicate());
    EXPECT_EQ(copy->ClassId(), c.id);
    EXPECT_TRUE(copy->IsEqual(o.get()));
  }
}

// A polyline editor on the polyline whose vertices are given (first point (0, 0)).
struct Line {
  VK_POLYLINE line;
  std::unique_ptr<VK_POLYLINE_EDITOR> editor;
  explicit Line(std::initializer_list<VK_POINT> v) {
    for (const VK_POINT& p : v) line.Increase(p);
    line.RecalcInsideCover();
    editor.reset(static_cast<VK_POLYLINE_EDITOR*>(line.Editor()));
  }
};

HIT_RESULT vertexHit(const VK_EDGE* e, int32_t n) {
  HIT_RESULT h;
  h.edge = e;
  h.code = VK_HIT_VERTEX;
  h.level = VK_HIT_LEVEL_EDGE;
  h.first = h.second = n;
  h.valid = 1;
  return h;
}

TEST(Correctors, CorrectedPoints) {
  // The vertex 2 of each polyline ends the segment whose direction is kept.
  struct Case {
    const char* what;
    unsigned long id;
    std::vector<VK_POINT> vertices;
    int32_t vertex;
    VK_POINT pressed, pointer, expected;
  };
  const Case cases[] = {
      {"keep x", 4640, {}, 0, {120, 40}, {300, 75}, {120, 75}},
      {"keep x, negative", 4640, {}, 0, {-7, 3}, {9, -9}, {-7, -9}},
      {"keep y", 4641, {}, 0, {120, 40}, {300, 75}, {300, 40}},
      {"keep the angle from the origin", 4642, {}, 0, {100, 100}, {200, 0}, {141, 141}},
      {"keep the angle: the radius stays", 4642, {}, 0, {0, 50}, {30, 40}, {0, 50}},
      {"segment (100, 10) through the origin", 4649, {{0, 0}, {5, 5}, {105, 15}}, 2, {100, 10}, {50, 30}, {300, 30}},
      {"segment straight down keeps x", 4649, {{0, 0}, {5, 60}, {5, 10}}, 2, {20, 0}, {35, 7}, {20, 7}},
      {"segment straight up keeps x too", 4649, {{0, 0}, {5, 10}, {5, 60}}, 2, {20, 0}, {35, 7}, {20, 7}},
      {"flat segment keeps y", 4649, {{0, 0}, {5, 10}, {-45, 10}}, 2, {20, 0}, {35, 7}, {35, 0}},
      {"zero-length segment leaves the point", 4649, {{0, 0}, {5, 10}, {5, 10}}, 2, {20, 0}, {35, 7}, {35, 7}},
      {"hit at vertex 1 records nothing", 4649, {{0, 0}, {5, 10}, {50, 10}}, 1, {20, 0}, {35, 7}, {35, 7}},
      {"hit at vertex 0 records nothing", 4649, {{0, 0}, {5, 10}, {50, 10}}, 0, {20, 0}, {35, 7}, {35, 7}},
      {"a vertex the line lacks records nothing", 4649, {{0, 0}, {5, 10}, {50, 10}}, 7, {20, 0}, {35, 7}, {35, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Line l({});
    for (const VK_POINT& p : c.vertices) l.line.Increase(p);
    const char* names[] = {"VK_XFIX_CORRECTOR::", "VK_YFIX_CORRECTOR::", "VK_ALPHA_FIX_CORRECTOR::",
                           "VK_LALPHA_FIX_CORRECTOR::"};
    std::unique_ptr<VK_CORRECTOR> k(
        static_cast<VK_CORRECTOR*>(BuildObject(names[c.id == 4649 ? 3 : c.id - 4640])));
    ASSERT_NE(k, nullptr);
    HIT_RESULT hit = vertexHit(&l.line, c.vertex);
    k->InitCorrection(*l.editor, hit, c.pressed);
    VK_POINT p = c.pointer;
    k->MakeCorrcection(*l.editor, hit, p);
    EXPECT_EQ(p, c.expected);
  }
}

TEST(Correctors, LeftAngleOnAnArcRecordsNothingAndKeepsTheLastLine) {
  VK_ARC arc;
  std::unique_ptr<VK_EDGE_EDITOR> onArc(arc.Editor());
  VK_LALPHA_FIX_CORRECTOR k;
  k.InitCorrection(*onArc, vertexHit(&arc, 3), VK_POINT(4, 4));
  EXPECT_EQ(k.GetDirection(), VK_POINT(0, 0));
  // The line recorded before stays in force.
  k.SetLine(VK_POINT(0, 0), VK_POINT(100, 10), VK_POINT(100, 10));
  k.InitCorrection(*onArc, vertexHit(&arc, 3), VK_POINT(4, 4));
  HIT_RESULT h;
  VK_POINT p(50, 30);
  k.MakeCorrcection(*onArc, h, p);
  EXPECT_EQ(p, VK_POINT(300, 30));
}

// ---------------------------------------------------------------------------------------------
// Through the editor window

// The element editor's part a contour editor asks for: the element.
struct Owner : VK_FROZEN_CALL, VK_EDGE_OWNER {
  VK_GELEMENT* element = nullptr;
  VK_GELEMENT* GetElement() const override { return element; }
  vk_boolean InsertNewEdge(VK_EDGE*, VK_EDGE*, unsigned long) override { return 0; }
};

// An editor window in memory editing one polyline of an element, first point F; the rows'
// correctors and visualizers are put back as they were when it goes.
struct Desk {
  static constexpr int MoveVertexRow = 5;
  VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
  VK_GELEMENT element{VK_POINT(40, 40)};
  VK_POLYLINE* line = new VK_POLYLINE;
  VK_POLYLINE_EDITOR* ed = nullptr;
  Owner owner;

  explicit Desk(std::initializer_list<VK_POINT> v) {
    win.GetPresentationSpace().CreateMemory(240, 200);
    win.GetPresentationSpace().SetRGBMode();
    win.GetPresentationSpace().XORDrawingOn();
    for (const VK_POINT& p : v) line->Increase(p);
    line->RecalcInsideCover();
    element.Append(line);
    element.LinkChain();
    ed = static_cast<VK_POLYLINE_EDITOR*>(line->Editor());
    ed->SetFirstPoint(VK_POINT(40, 40));
    owner.element = &element;
    ed->ChangeResiver(&owner);
    win.SetRootEditor(ed);
    ed->ShowXOR(win.GetPresentationSpace(), nullptr);
  }
  ~Desk() {
    ed->RemoveScenario();
    SCENARIO_DEF** slots = ed->GetFreezArray();
    for (unsigned long i = 0; i < ed->GetFreezArrayLength(); ++i) slots[i] = nullptr;
    SCENARIO_DEF* r = row();
    for (int i = 0; i < 3; ++i) VkSetRowCorrector(r, i, nullptr);
    if (r->visualizers) {
      r->visualizers->ClearAndDestroy();
      delete r->visualizers;
      r->visualizers = nullptr;
    }
    win.SetRootEditor(nullptr);
    delete ed;
  }
  SCENARIO_DEF* row() { return ed->FullScenariosArray() + MoveVertexRow; }
  void send(unsigned long code, const VK_POINT& p, unsigned long keys = 0) {
    win.UpdateShiftState(keys);
    win.MouseEditHandle(code, p);
  }
  std::vector<VK_POINT> points() const { return {line->GetPoints(), line->GetPoints() + line->GetCount()}; }
  // Where the vertex being dragged is now (the editor drags a working copy).
  VK_POINT dragged(uint32_t i) const { return ed->GetTempData()->GetPoints()[i]; }
};

TEST(CorrectorsInTheEditor, ShiftHeldWhileMovingAVertexKeepsItsX) {
  Desk d({{120, 40}, {120, 120}, {40, 120}});
  VkSetRowCorrector(d.row(), 2, new VK_XFIX_CORRECTOR);  // Shift
  VkSetRowCorrector(d.row(), 1, new VK_YFIX_CORRECTOR);  // Ctrl
  ASSERT_TRUE(d.ed->FreezScenario(d.row()));
  d.send(WM_BUTTON1CLICK, {120, 120});
  ASSERT_NE(d.ed->GetScenario(), nullptr);
  struct Step {
    VK_POINT pointer;
    unsigned long keys;
    VK_POINT vertex;
  };
  const Step steps[] = {
      {{125, 121}, 0, {125, 121}},       // free
      {{126, 122}, kShift, {126, 122}},  // pressed: x 126 recorded
      {{170, 150}, kShift, {126, 150}},  // held
      {{10, 90}, kShift, {126, 90}},
      {{60, 70}, 0, {126, 70}},          // released: corrected once more
      {{60, 70}, 0, {60, 70}},           // free again
      {{61, 71}, VK_GEDITOR_INTERFACE::CtrlKey, {61, 71}},  // Ctrl: its own corrector, y kept
      {{99, 99}, VK_GEDITOR_INTERFACE::CtrlKey, {99, 71}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.pointer.x);
    d.send(WM_MOUSEMOVE, s.pointer, s.keys);
    EXPECT_EQ(d.dragged(1), s.vertex);
  }
  d.send(WM_BUTTON1CLICK, {99, 99}, VK_GEDITOR_INTERFACE::CtrlKey);
  EXPECT_EQ(d.ed->GetScenario(), nullptr);
  EXPECT_EQ(d.points(), (std::vector<VK_POINT>{{120, 40}, {99, 71}, {40, 120}}));
}

// A setup that replaces the correctors while the scenario runs: the running scenario keeps
// the one it started with until it ends, and nothing is freed under it.
TEST(CorrectorsInTheEditor, ReplacedWhileRunningTheOldOneServesToTheEnd) {
  Desk d({{120, 40}, {120, 120}, {40, 120}});
  VkSetRowCorrector(d.row(), 2, new VK_XFIX_CORRECTOR);
  ASSERT_TRUE(d.ed->FreezScenario(d.row()));
  d.send(WM_BUTTON1CLICK, {120, 120});
  d.send(WM_MOUSEMOVE, {126, 122}, kShift);
  VkSetRowCorrector(d.row(), 2, new VK_YFIX_CORRECTOR);
  d.send(WM_MOUSEMOVE, {170, 150}, kShift);
  EXPECT_EQ(d.dragged(1), VK_POINT(126, 150));
  d.send(WM_BUTTON1CLICK, {170, 150}, kShift);
  EXPECT_EQ(d.points()[1], VK_POINT(126, 150));
  // The next run takes the new one.
  d.send(WM_BUTTON1CLICK, {126, 150});
  d.send(WM_MOUSEMOVE, {127, 151}, kShift);
  d.send(WM_MOUSEMOVE, {180, 190}, kShift);
  d.send(WM_BUTTON1CLICK, {180, 190});
  EXPECT_EQ(d.points()[1], VK_POINT(180, 151));
}

// ---------------------------------------------------------------------------------------------
// Visualizers

TEST(Visualizers, AngleTexts) {
  struct Case {
    double radians;
    std::string text;
  };
  const double pi = std::acos(-1.0);
  for (const Case& c : {Case{0.5, deg(28, 38)}, Case{-0.01, deg(0, 34)}, Case{-1.0, deg(-57, 17)},
                        Case{pi, deg(180, 0)}, Case{0, deg(0, 0)}, Case{3 * pi / 2, deg(270, 0)}}) {
    SCOPED_TRACE(c.radians);
    EXPECT_EQ(VkAngleText(c.radians), c.text);
  }
}

TEST(Visualizers, IdentityAndPlainValues) {
  struct V {
    unsigned long id;
    const char* className;
    const char* name;
    std::vector<std::string> labels;
  };
  for (const V& v : {V{4635, "VK_ABSDIST_VISUAL::", "Abs Position (x,y)", {"edit x", "edit y"}},
                     V{4637, "VK_CORNER_VISUAL::", "Abs Position (radius,angle)", {"abs radius", "abs angle"}},
                     V{4652, "VK_LALPHA_VISUAL::", "Previos line (radius,angle)", {"previos side", "previos angle"}},
                     V{9012, "VK_HSHIFT_ANGLE_VIS::", "Horizontal shift angle", {"HShift angle"}},
                     V{9013, "VK_VSHIFT_ANGLE_VIS::", "vertical shift angle", {"VShift angle"}}}) {
    SCOPED_TRACE(v.className);
    std::unique_ptr<VK_OBJECT> o(BuildObject(v.id));
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->ClassName(), v.className);
    EXPECT_TRUE(o->IsKindOf(VK_VISUALIZATOR::Id));
    EXPECT_STREQ(static_cast<VK_STRING*>(o.get())->Data(), v.name);
    VK_SLIST labels;
    static_cast<VK_VISUALIZATOR*>(o.get())->AddLabel(labels);
    EXPECT_EQ(texts(labels), v.labels);
    labels.ClearAndDestroy();
  }
  // Plain positions, the origin and the negative half-plane.
  Line l({{1, 1}});
  struct P {
    VK_POINT p;
    std::vector<std::string> abs, corner;
  };
  for (const P& c : {P{{0, 0}, {"0", "0"}, {"-----", "-----"}}, P{{0, -10}, {"0", "-10"}, {"10", deg(270, 0)}},
                     P{{-30, 40}, {"-30", "40"}, {"50", VkAngleText(std::atan2(40.0, -30.0))}},
                     P{{60000, 80000}, {"60000", "80000"}, {"100000", VkAngleText(std::atan2(8.0, 6.0))}}}) {
    SCOPED_TRACE(c.p.x);
    VK_ABSDIST_VISUAL a;
    VK_CORNER_VISUAL k;
    HIT_RESULT h;
    a.UpdateInformation(*l.editor, h, c.p);
    k.UpdateInformation(*l.editor, h, c.p);
    VK_SLIST va, vk;
    a.AddValue(va);
    k.AddValue(vk);
    EXPECT_EQ(texts(va), c.abs);
    EXPECT_EQ(texts(vk), c.corner);
    va.ClearAndDestroy();
    vk.ClearAndDestroy();
  }
}

// While a vertex moves, the view holds the labels from the start and, after each event, the
// values for the vertex where it is now.
TEST(Visualizers, ValuesFollowAMovingVertex) {
  // Vertices from the first point (40, 40): (120, 40), (120, 120), (40, 120).
  Desk d({{120, 40}, {120, 120}, {40, 120}});
  VK_SLIST* active = new VK_SLIST;
  for (unsigned long id : {4635ul, 4637ul, 4652ul}) active->Append(BuildObject(id));
  d.row()->visualizers = active;
  ASSERT_TRUE(d.ed->FreezScenario(d.row()));
  VK_VISUAL_VIEW* view = d.win.GetVisView();
  struct Case {
    VK_POINT vertex, to;
    VK_POINT before, reference;  // the vertex before the moved one and the one before that
  };
  for (const Case& c : {Case{{40, 120}, {70, 160}, {120, 120}, {120, 40}},  // vertex 2
                        Case{{120, 120}, {150, 100}, {120, 40}, {40, 40}}}) {  // vertex 1: the first point
    SCOPED_TRACE(c.vertex.x);
    d.send(WM_BUTTON1CLICK, c.vertex);
    ASSERT_NE(d.ed->GetScenario(), nullptr);
    EXPECT_EQ(texts(view->labels), (std::vector<std::string>{"edit x", "edit y", "abs radius", "abs angle",
                                                             "previos side", "previos angle"}));
    d.send(WM_MOUSEMOVE, c.to);
    const double dx = c.to.x - c.before.x, dy = c.to.y - c.before.y;
    const double a0 = std::atan2(double(c.reference.y - c.before.y), double(c.reference.x - c.before.x));
    const double a1 = std::atan2(dy, dx);
    double turn = a1 - a0;
    while (turn < 0) turn += 2 * std::acos(-1.0);
    const std::vector<std::string> want = {std::to_string(c.to.x), std::to_string(c.to.y),
                                           std::to_string(long(std::hypot(c.to.x, c.to.y))),
                                           VkAngleText(std::atan2(double(c.to.y), double(c.to.x))),
                                           std::to_string(long(std::hypot(dx, dy))), VkAngleText(turn)};
    EXPECT_EQ(texts(view->values), want);
    d.send(WM_BUTTON1CLICK, c.to);
    EXPECT_EQ(d.ed->GetScenario(), nullptr);
  }
  EXPECT_EQ(view->ShowCount(), 2u);
  EXPECT_EQ(view->EndCount(), 2u);
}

TEST(Visualizers, PreviousSideWithoutAReferenceShowsPlaceholders) {
  Line l({{0, 0}, {10, 0}, {10, 10}});
  VK_LALPHA_VISUAL v;
  VK_SLIST values;
  for (int32_t n : {0, 9}) {
    SCOPED_TRACE(n);
    v.InitShow(*l.editor, vertexHit(&l.line, n), VK_POINT(0, 0));
    v.UpdateInformation(*l.editor, vertexHit(&l.line, n), VK_POINT(0, 0));
    v.AddValue(values);
    EXPECT_EQ(texts(values), (std::vector<std::string>{"----", "????"}));
    values.ClearAndDestroy();
  }
}

// The shear angles shown while an object is sheared: the square (50..110) has its centre at
// (80, 80). Taken at the middle of its top side and pulled 30 to the right, it leans by 45
// degrees (shown as −45°); taken on its right side 10 below the middle and pulled 30 up, it
// leans by 45 degrees too: the angle shown is the one the root editor applies, the vertical
// reference taken at the centre's height.
TEST(Visualizers, ShearAnglesWhileAnObjectIsSheared) {
  VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
  VK_OBJECT_PAPER paper{VK_STRING("Paper"), 0, 400, 300, VK_RGB(121, 200, 203), &win};
  VK_GOBJECT* o = new VK_GOBJECT;
  VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(50, 50));
  VK_POLYLINE* p = new VK_POLYLINE;
  for (const VK_POINT& q : {VK_POINT(110, 50), VK_POINT(110, 110), VK_POINT(50, 110)}) p->Increase(q);
  p->RecalcInsideCover();
  e->Append(p);
  e->LinkChain();
  e->CorrectCover();
  o->Append(e);
  o->CorrectCover();
  win.GetPresentationSpace().CreateMemory(300, 300);
  win.GetPresentationSpace().XORDrawingOn();
  paper.AddNewObject(nullptr, o);
  win.GetZOrder()->InsertAfter(nullptr, o, 0);
  VK_OBJECT_VIEW* view = new VK_OBJECT_VIEW(&paper);
  std::unique_ptr<VK_ROOT_EDITOR> root(new VK_ROOT_EDITOR(view));
  win.SetRootEditor(root.get());
  root->SetCurrentObject(o);
  ASSERT_EQ(root->GetCurrentSenter(), VK_POINT(80, 80));
  struct Case {
    int row;
    VK_VISUALIZATOR* shown;
    VK_POINT start, to;
  };
  for (const Case& c : {Case{VK_ROOT_EDITOR::HorizShiftRow, new VK_HSHIFT_ANGLE_VIS, {80, 110}, {110, 110}},
                        Case{VK_ROOT_EDITOR::VertShiftRow, new VK_VSHIFT_ANGLE_VIS, {110, 90}, {110, 120}}}) {
    SCOPED_TRACE(c.row);
    SCENARIO_DEF* row = root->FullScenariosArray() + c.row;
    VK_SLIST* active = new VK_SLIST;
    active->Append(c.shown);
    row->visualizers = active;
    ASSERT_TRUE(root->DirectUse(row, c.start));
    VK_POINT at = c.to;
    root->MakeYourBusiness(WM_MOUSEMOVE, at);
    EXPECT_EQ(texts(win.GetVisView()->values), (std::vector<std::string>{deg(-45, 0)}));
    root->RemoveScenario();
    row->visualizers = nullptr;
    active->ClearAndDestroy();
    delete active;
  }
  win.SetRootEditor(nullptr);
  root.reset();
  delete view;
}

// The object menu of the root editor and the polyline editor's menus open the scenario setup
// from an item's picture column and from their tool windows.
TEST(Visualizers, EditorMenusOfferTheScenarioSetup) {
  VK_ROOT_EDITOR root;
  VK_MAGIC_MENU objects("Object property", 1);
  root.FillMenu(&objects);
  EXPECT_EQ(objects.GetSetupHook(), &VkScenarioSetupHook);
  Line l({{1, 1}});
  for (unsigned long kind : {VK_POLYLINE_EDITOR::VertexMenu, VK_POLYLINE_EDITOR::LineMenu})
    EXPECT_EQ(l.editor->GetMenu(kind)->GetSetupHook(), &VkScenarioSetupHook);
  std::vector<VK_MAGIC_ITEM*> items = objects.MagicItems();
  ASSERT_FALSE(items.empty());
  std::unique_ptr<VK_WINDOW> setup(objects.GetSetupHook()(items[0]));
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(static_cast<VK_SCENARIO_SETUP*>(setup.get())->GetItem(), items[0]);
}

}  // namespace
