// The object editor driven through the editor window: the pre-frozen "Edit Element", the
// "Element" menu and the palettes its rows open, moves, copies, transformations, colours,
// deletion, and the z-order index following every change.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "VK_EVENT.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "vk_geedt.h"
#include "vk_geint.h"
#include "vk_goedt.h"
#include "vk_gtext.h"
#include "vk_mmenu.h"
#include "vk_sitem.h"
#include "vk_txtur.h"
#include "vk_zord.h"
#include "pm_surface.h"

namespace {

const int W = 400, H = 300;

VK_GELEMENT* square(int x, int y, int side) {
  VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(x, y));
  VK_POLYLINE* p = new VK_POLYLINE;
  for (const VK_POINT& q : {VK_POINT(x + side, y), VK_POINT(x + side, y + side), VK_POINT(x, y + side)}) p->Increase(q);
  p->RecalcInsideCover();
  e->Append(p);
  e->LinkChain();
  e->CorrectCover();
  return e;
}

std::vector<VK_POINT> outline(const VK_GELEMENT* e) {
  std::vector<VK_POINT> v{e->GetFirstPoint()};
  const VK_POLYLINE* p = static_cast<const VK_POLYLINE*>(const_cast<VK_GELEMENT*>(e)->First());
  v.insert(v.end(), p->GetPoints(), p->GetPoints() + p->GetCount());
  return v;
}

// An object with two squares, A at (50, 50) and B at (200, 50), both 60 wide, in an editor
// window drawing into memory whose input goes to the object's editor.
struct Desk {
  VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
  VK_GOBJECT object;
  VK_GELEMENT* a;
  VK_GELEMENT* b;
  std::unique_ptr<VK_GOBJECT_EDITOR> ed;

  Desk() {
    win.GetPresentationSpace().CreateMemory(W, H);
    win.GetPresentationSpace().SetRGBMode();
    win.GetPresentationSpace().XORDrawingOn();
    a = square(50, 50, 60);
    b = square(200, 50, 60);
    object.Append(b);
    object.Append(a);
    object.CorrectCover();
    win.GetZOrder()->InsertAfter(nullptr, &object, 0);
    ed.reset(new VK_GOBJECT_EDITOR(&object));
    win.SetRootEditor(ed.get());
  }
  ~Desk() {
    ed->RemoveScenario();
    SCENARIO_DEF** slots = ed->GetFreezArray();
    for (unsigned long i = 1; i < ed->GetFreezArrayLength(); ++i) slots[i] = nullptr;
    slots[0] = &VK_GOBJECT_EDITOR::table()[VK_GOBJECT_EDITOR::EditElementRow];
    win.SetRootEditor(nullptr);
    ed.reset();
  }
  unsigned long send(unsigned long code, VK_POINT p) {
    win.MouseEditHandle(code, p);
    return win.LastEditResult();
  }
  // Chooses a scenario item of the "Element" menu, as the menu sends it to its receiver.
  void choose(unsigned short id) {
    VK_MAGIC_MENU* menu = ed->GetElementMenu();
    ASSERT_NE(menu, nullptr);
    VK_MENU_ITEM* item = menu->FindItem(id);
    ASSERT_NE(item, nullptr);
    // The event holds the item as a collection does; the menu keeps holding it afterwards.
    VK_EVENT e(id, item);
    ed->EventHandle(&e);
  }
  // The cover the index holds for an element.
  bool indexedAt(const VK_GELEMENT* e, const VK_POINT& p) {
    VK_ZSELECT_TREE t;
    win.GetZOrder()->Select(VK_RECTANGLE(p), t);
    bool found = false;
    struct Ctx {
      const VK_GELEMENT* e;
      bool* found;
    } ctx{e, &found};
    t.ApplyInc([](VK_GELEMENT* x, void* d) {
      Ctx* c = static_cast<Ctx*>(d);
      if (x == c->e) *c->found = true;
    }, &ctx);
    return found;
  }
};

TEST(ObjectEditor, LeftClickOnAnElementEditsItWithoutFreezing) {
  Desk d;
  EXPECT_EQ(d.send(VK_SC_LEFT, {80, 80}), unsigned(VK_SR_STARTED));
  ASSERT_NE(d.ed->GetElementEditor(), nullptr);
  EXPECT_EQ(d.ed->GetSelected(), d.a);
  EXPECT_EQ(d.ed->GetElementEditor()->GetElement(), d.a);
  EXPECT_FALSE(d.win.AreEdgeControlsHidden());
  // A click on the other element switches the nested editor to it.
  EXPECT_EQ(d.send(VK_SC_LEFT, {230, 80}), 1u);
  EXPECT_EQ(d.ed->GetSelected(), d.b);
  EXPECT_EQ(d.ed->GetElementEditor()->GetElement(), d.b);
  // Outside the object: passed up.
  EXPECT_EQ(d.send(VK_SC_LEFT, {380, 280}), unsigned(VK_SR_PASS_UP));
}

TEST(ObjectEditor, MenuFreezesSetForeColorWhichPaintsEveryClickedElement) {
  Desk d;
  EXPECT_EQ(d.send(VK_SC_RIGHT, {80, 80}), unsigned(VK_SR_MENU));
  VK_MAGIC_MENU* menu = d.ed->GetElementMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->IsItemChecked(120), 1);
  d.win.SetDefaultForeColor(0x123456);
  d.choose(111);  // "Set Fore Color"
  EXPECT_EQ(d.win.ColorPaletteShown(), VK_GEDITOR_INTERFACE::ForeColorPalette);
  EXPECT_TRUE(d.win.AreEdgeControlsHidden());
  ASSERT_NE(d.ed->GetScenario(), nullptr);
  const unsigned long depth = d.ed->StackDepth();
  EXPECT_EQ(d.send(VK_SC_LEFT, {80, 80}), 4u);
  EXPECT_EQ(d.a->GetTexture()->GetForeColor(), 0x123456u);
  EXPECT_NE(d.b->GetTexture()->GetForeColor(), 0x123456u);
  EXPECT_EQ(d.send(VK_SC_LEFT, {230, 80}), 4u);
  EXPECT_EQ(d.b->GetTexture()->GetForeColor(), 0x123456u);
  EXPECT_EQ(d.ed->StackDepth(), depth + 2);  // one undo copy per click
  // Freezing "Edit Element" again shows the edge tools and hides the palette.
  d.choose(120);
  EXPECT_FALSE(d.win.AreEdgeControlsHidden());
  EXPECT_EQ(d.win.ColorPaletteShown(), VK_GEDITOR_INTERFACE::NoPalette);
  while (VK_OBJECT* o = d.ed->PopData()) delete o;
}

TEST(ObjectEditor, MoveAddsEachStepAndRightClickRestores) {
  Desk d;
  d.send(VK_SC_RIGHT, {80, 80});
  d.choose(115);  // "Move Element"
  const std::vector<VK_POINT> start = outline(d.a);
  EXPECT_EQ(d.send(VK_SC_LEFT, {80, 80}), unsigned(VK_SR_STARTED));
  d.send(VK_SC_MOVE, {90, 85});
  d.send(VK_SC_MOVE, {100, 90});
  EXPECT_EQ(outline(d.ed->GetWorking()), (std::vector<VK_POINT>{{70, 60}, {130, 60}, {130, 120}, {70, 120}}));
  EXPECT_EQ(outline(d.a), start);  // the element itself waits for the commit
  d.send(VK_SC_RIGHT, {100, 90});
  EXPECT_EQ(d.ed->GetScenario(), nullptr);
  EXPECT_EQ(outline(d.a), start);
  // Again, committed this time: the element and the index follow.
  d.send(VK_SC_LEFT, {80, 80});
  d.send(VK_SC_MOVE, {180, 180});
  EXPECT_EQ(d.send(VK_SC_LEFT, {180, 180}), 4u);
  EXPECT_EQ(d.a->GetFirstPoint(), VK_POINT(150, 150));
  EXPECT_EQ(d.a->GetCover(), VK_RECTANGLE(150, 150, 210, 210));
  EXPECT_TRUE(d.indexedAt(d.a, {205, 205}));
  EXPECT_FALSE(d.indexedAt(d.a, {55, 55}));
  while (VK_OBJECT* o = d.ed->PopData()) delete o;
}

TEST(ObjectEditor, CopyInsertsANewElementIntoObjectAndIndex) {
  Desk d;
  d.send(VK_SC_RIGHT, {80, 80});
  d.choose(114);  // "Copy Element"
  d.send(VK_SC_LEFT, {80, 80});
  d.send(VK_SC_MOVE, {80, 230});
  EXPECT_EQ(d.send(VK_SC_LEFT, {80, 230}), 4u);
  ASSERT_EQ(d.object.Entries(), 3u);
  VK_GELEMENT* copy = d.ed->GetSelected();
  ASSERT_NE(copy, d.a);
  EXPECT_EQ(copy->GetFirstPoint(), VK_POINT(50, 200));
  EXPECT_EQ(copy->GetOwner(), &d.object);
  EXPECT_TRUE(d.indexedAt(copy, {80, 230}));
  EXPECT_EQ(d.a->GetFirstPoint(), VK_POINT(50, 50));
  while (VK_OBJECT* o = d.ed->PopData()) delete o;
}

TEST(ObjectEditor, TransformationsAboutTheCoverCentre) {
  {
    // A full turn around the centre brings the element back.
    Desk d;
    d.send(VK_SC_RIGHT, {80, 80});
    d.choose(116);  // "Rote element"
    d.send(VK_SC_LEFT, {80, 110});
    // A quarter turn maps the square onto itself with its corners moved on by one.
    d.send(VK_SC_MOVE, {110, 80});
    std::vector<VK_POINT> q = outline(d.ed->GetWorking());
    EXPECT_NE(q[0], VK_POINT(50, 50));
    std::sort(q.begin(), q.end(), [](const VK_POINT& l, const VK_POINT& r) { return l.x != r.x ? l.x < r.x : l.y < r.y; });
    EXPECT_EQ(q, (std::vector<VK_POINT>{{50, 50}, {50, 110}, {110, 50}, {110, 110}}));
    for (VK_POINT p : {VK_POINT(80, 50), VK_POINT(50, 80), VK_POINT(80, 110)}) d.send(VK_SC_MOVE, p);
    d.send(VK_SC_LEFT, {80, 110});
    EXPECT_EQ(outline(d.a), (std::vector<VK_POINT>{{50, 50}, {110, 50}, {110, 110}, {50, 110}}));
    while (VK_OBJECT* o = d.ed->PopData()) delete o;
  }
  {
    // Horizontal scale: the pointer at the centre line flattens, beyond it mirrors.
    Desk d;
    d.send(VK_SC_RIGHT, {80, 80});
    d.choose(121);  // "Horozontal scale"
    d.send(VK_SC_LEFT, {110, 80});
    d.send(VK_SC_MOVE, {80, 80});
    for (const VK_POINT& q : outline(d.ed->GetWorking())) EXPECT_EQ(q.x, 80);
    d.send(VK_SC_MOVE, {20, 80});  // twice the distance on the other side
    const std::vector<VK_POINT> m = outline(d.ed->GetWorking());
    EXPECT_EQ(m[0].x, 140);
    EXPECT_EQ(m[1].x, 20);
    d.send(VK_SC_RIGHT, {20, 80});
    EXPECT_EQ(outline(d.a)[1], VK_POINT(110, 50));
  }
}

TEST(ObjectEditor, DeletingTheSelectedElementClearsTheSelection) {
  Desk d;
  d.send(VK_SC_LEFT, {80, 80});  // edit A
  ASSERT_EQ(d.ed->GetSelected(), d.a);
  d.send(VK_SC_RIGHT, {80, 80});
  d.choose(119);  // "Delete Element"
  EXPECT_EQ(d.send(VK_SC_LEFT, {80, 80}), unsigned(VK_SR_STARTED));
  EXPECT_EQ(d.ed->GetSelected(), nullptr);
  EXPECT_EQ(d.ed->GetElementEditor(), nullptr);
  EXPECT_EQ(d.object.Entries(), 1u);
  EXPECT_EQ(d.object.First(), d.b);
  EXPECT_EQ(d.object.GetCover(), VK_RECTANGLE(200, 50, 260, 110));
  EXPECT_FALSE(d.indexedAt(nullptr, {80, 80}));
  VK_ZSELECT_TREE t;
  d.win.GetZOrder()->Select(VK_RECTANGLE(0, 0, 2599, 2199), t);
  EXPECT_EQ(t.Entries(), 1u);
  while (VK_OBJECT* o = d.ed->PopData()) delete o;
}

// A text is placed by a click and sized by dragging; the rectangle spans the start and the
// pointer whichever way the drag goes, and the text ends in the object and the index.
TEST(ObjectEditor, TextIsPlacedAndSizedByDraggingAnyWay) {
  Desk d;
  VK_GTEXT* text = new VK_GTEXT;
  text->SetName(VK_STRING("Hello"));
  ASSERT_EQ(d.ed->CreateElementAsText(text), 1);
  EXPECT_EQ(d.win.AreControlsHidden(), 1);
  EXPECT_EQ(d.send(VK_SC_LEFT, {300, 250}), unsigned(VK_SR_STARTED));  // chained: the placement starts here
  EXPECT_EQ(d.ed->GetWorking(), text);
  d.send(VK_SC_MOVE, {250, 200});
  d.send(VK_SC_MOVE, {200, 150});  // left of and below the start
  const VK_RECTANGLE r = text->GetCover();
  EXPECT_GE(r.x1, 195);
  EXPECT_LE(r.x2, 305);
  EXPECT_GE(r.y1, 145);
  EXPECT_LE(r.y2, 255);
  EXPECT_GT(r.x2 - r.x1, 50);  // it fills the dragged rectangle, not a point
  d.send(VK_SC_LEFT, {200, 150});
  EXPECT_EQ(d.ed->GetWorking(), nullptr);
  EXPECT_EQ(d.object.Entries(), 3u);
  EXPECT_EQ(text->GetOwner(), &d.object);
  EXPECT_EQ(d.ed->GetSelected(), text);
  EXPECT_TRUE(d.indexedAt(text, {250, 200}));
  // "Edit Element" goes on with the text, whose editor starts no contour editing.
  ASSERT_NE(d.ed->GetScenario(), nullptr);
  while (VK_OBJECT* o = d.ed->PopData()) delete o;
}

std::vector<uint32_t> pixels(VK_PSPACE& ps) {
  cairo_surface_t* s = pmQueryPSSurface(ps.GetHandle());
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  std::vector<uint32_t> v((size_t)W * H);
  for (int y = 0; y < H; ++y) std::memcpy(&v[(size_t)y * W], data + (size_t)y * stride, 4 * (size_t)W);
  return v;
}

// The editor's feedback taken away leaves the screen as it was without it (clean), and put
// back leaves it as it was with it (shown).
void expectFeedbackGoesAndComesBack(VK_PSPACE& ps, VK_GOBJECT_EDITOR& ed, const std::vector<uint32_t>& clean,
                                    const std::vector<uint32_t>& shown) {
  ps.XORDrawingOn();
  ed.HideXOR(ps, nullptr);
  EXPECT_EQ(pixels(ps) == clean, true);
  ps.XORDrawingOn();
  ed.ShowXOR(ps, nullptr);
  EXPECT_EQ(pixels(ps) == shown, true);
}

// A repaint while a text is being placed takes the editor's feedback away first and puts it
// back last (as the editor window's painting does): the outline of the text and the object's
// marks go with it, so that nothing of them stays behind and nothing is missing afterwards.
TEST(ObjectEditor, TextBeingPlacedLetsARepaintTakeItsFeedbackAwayAndBack) {
  Desk d;
  VK_PSPACE& ps = d.win.GetPresentationSpace();
  const std::vector<uint32_t> clean = pixels(ps);
  // The editor's feedback is on the screen, as the editor window keeps it.
  ps.XORDrawingOn();
  d.ed->ShowXOR(ps, nullptr);
  VK_GTEXT* text = new VK_GTEXT;
  text->SetName(VK_STRING("Hello"));
  ASSERT_EQ(d.ed->CreateElementAsText(text), 1);
  d.send(VK_SC_LEFT, {300, 250});
  d.send(VK_SC_MOVE, {250, 200});
  d.send(VK_SC_MOVE, {200, 150});
  const std::vector<uint32_t> shown = pixels(ps);
  ASSERT_NE(shown, clean);  // the outline and the marks are on the screen
  expectFeedbackGoesAndComesBack(ps, *d.ed, clean, shown);
  // Placed, the text leaves nothing of the placement behind once the feedback is away.
  d.send(VK_SC_LEFT, {200, 150});
  ps.XORDrawingOn();
  d.ed->HideXOR(ps, nullptr);
  EXPECT_EQ(pixels(ps) == clean, true);
  while (VK_OBJECT* o = d.ed->PopData()) delete o;
}

// Scenarios that draw no feedback of their own (a palette's, the wait for a creation's first
// click) leave the object's marks to a repaint as well: taken away first and put back last, so
// that a repaint neither loses them nor leaves them behind, and they go when the scenario ends.
TEST(ObjectEditor, ScenariosWithoutFeedbackLetARepaintTakeTheMarksAwayAndBack) {
  struct Case {
    const char* what;
    void (*start)(Desk&);
  };
  const Case cases[] = {
      {"Set Fore Color",
       [](Desk& d) {
         d.send(VK_SC_RIGHT, {80, 80});
         d.choose(111);
       }},
      {"As Rectangle before its first click", [](Desk& d) { d.ed->CreateElementAsRectangle(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Desk d;
    VK_PSPACE& ps = d.win.GetPresentationSpace();
    const std::vector<uint32_t> clean = pixels(ps);
    ps.XORDrawingOn();
    d.ed->ShowXOR(ps, nullptr);
    c.start(d);
    ASSERT_NE(d.ed->GetScenario(), nullptr);
    const std::vector<uint32_t> shown = pixels(ps);
    ASSERT_NE(shown, clean);  // the object's marks
    expectFeedbackGoesAndComesBack(ps, *d.ed, clean, shown);
    // Ended, the scenario takes the marks along with the rest when the feedback goes.
    ps.XORDrawingOn();
    d.ed->HideXOR(ps, nullptr);
    d.ed->RemoveScenario();
    EXPECT_EQ(pixels(ps) == clean, true);
    while (VK_OBJECT* o = d.ed->PopData()) delete o;
  }
}

TEST(ObjectEditor, HoverShowsTheFrozenRowsHint) {
  Desk d;
  d.send(VK_SC_RIGHT, {80, 80});
  d.choose(119);
  d.send(VK_SC_MOVE, {80, 80});
  EXPECT_STREQ(d.win.GetDescription().Data(), "Hasta la vista, Beaby! HA - HA - HA - HA - HA ....");
  EXPECT_EQ(d.win.GetMousePointer()->GetId(), 126);
}

}  // namespace
