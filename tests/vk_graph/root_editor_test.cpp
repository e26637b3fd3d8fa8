// The root editor driven through the editor window: objects found through the z-order index,
// element editing carried on across objects, collapsed groups standing for their owner, copies
// of objects placed beside their source and selected in the browser.
#include <gtest/gtest.h>

#include <memory>

#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "vk_geint.h"
#include "vk_goedt.h"
#include "vk_oview.h"
#include "vk_redt.h"
#include "vk_zord.h"

namespace {

VK_GOBJECT* squareObject(const char* name, int x, int y, int side) {
  VK_GOBJECT* o = new VK_GOBJECT;
  o->SetName(VK_STRING(name));
  VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(x, y));
  VK_POLYLINE* p = new VK_POLYLINE;
  for (const VK_POINT& q : {VK_POINT(x + side, y), VK_POINT(x + side, y + side), VK_POINT(x, y + side)}) p->Increase(q);
  p->RecalcInsideCover();
  e->Append(p);
  e->LinkChain();
  e->CorrectCover();
  o->Append(e);
  o->CorrectCover();
  return o;
}

// Two objects side by side, the second with a sub-object below it; paper, browser, index and
// root editor as the editor window keeps them.
struct Desk {
  VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
  VK_OBJECT_PAPER paper{VK_STRING("Paper"), 0, 2600, 2200, VK_RGB(121, 200, 203), &win};
  VK_OBJECT_VIEW* view = new VK_OBJECT_VIEW(&paper);
  VK_GOBJECT* left = squareObject("Left", 50, 50, 60);
  VK_GOBJECT* right = squareObject("Right", 200, 50, 60);
  VK_GOBJECT* part = squareObject("Part", 200, 200, 40);
  std::unique_ptr<VK_ROOT_EDITOR> root;

  Desk() {
    win.GetPresentationSpace().CreateMemory(400, 300);
    win.GetPresentationSpace().SetRGBMode();
    win.GetPresentationSpace().XORDrawingOn();
    paper.AddNewObject(nullptr, left);
    paper.AddNewObject(nullptr, right);
    paper.AddNewObject(right, part);
    win.GetZOrder()->InsertAfter(nullptr, left, 0);
    win.GetZOrder()->InsertAfter(nullptr, right, 0);
    root.reset(new VK_ROOT_EDITOR(view));
    win.SetRootEditor(root.get());
  }
  ~Desk() {
    root->RemoveScenario();
    win.SetRootEditor(nullptr);
    root.reset();
    delete view;
  }
  unsigned long send(unsigned long code, VK_POINT p) {
    win.MouseEditHandle(code, p);
    return win.LastEditResult();
  }
};

TEST(RootEditor, HitsComeFromTheIndexWithTheObjectLevel) {
  Desk d;
  HIT_RESULT hit;
  ASSERT_EQ(d.root->DecodeHit(VK_POINT(230, 80), hit), 1);
  EXPECT_EQ(hit.object, d.right);
  EXPECT_EQ(hit.code & 0x30000u, 0x30000u);
  EXPECT_TRUE(hit.level & VK_HIT_LEVEL_OBJECT);
  HIT_RESULT none;
  EXPECT_EQ(d.root->DecodeHit(VK_POINT(380, 280), none), 0);
  EXPECT_EQ(none.valid, 0);
}

TEST(RootEditor, ElementEditingGoesOnOnTheNextObjectClicked) {
  Desk d;
  // "Edit Element" pinned for elements, as the program starts (the pins are process-wide).
  VK_GOBJECT_EDITOR().FreezScenario(&VK_GOBJECT_EDITOR::table()[VK_GOBJECT_EDITOR::EditElementRow]);
  d.root->AddNewObject(d.left);
  ASSERT_NE(d.root->GetObjectEditor(), nullptr);
  EXPECT_EQ(d.root->GetObjectEditor()->GetObject(), d.left);
  // "Edit Objects" on the new current object started element editing there.
  ASSERT_NE(d.root->GetObjectEditor()->GetScenario(), nullptr);
  d.send(VK_SC_LEFT, {80, 80});
  EXPECT_EQ(d.root->GetObjectEditor()->GetSelected(), static_cast<VK_GELEMENT*>(d.left->First()));
  // A click on the other object: the object editor passes it up, the root switches objects and
  // element editing carries on there.
  EXPECT_EQ(d.send(VK_SC_LEFT, {230, 80}), 1u);
  EXPECT_EQ(d.root->GetCurrentObject(), d.right);
  ASSERT_NE(d.root->GetObjectEditor(), nullptr);
  EXPECT_EQ(d.root->GetObjectEditor()->GetObject(), d.right);
  ASSERT_NE(d.root->GetObjectEditor()->GetElementEditor(), nullptr);
  EXPECT_EQ(d.root->GetObjectEditor()->GetSelected(), static_cast<VK_GELEMENT*>(d.right->First()));
}

TEST(RootEditor, CollapsedGroupStandsForItsOwnerAndCopiesGoBesideTheSource) {
  Desk d;
  d.right->SetCollapsed(1);
  d.root->SetCurrentObject(d.left);  // a frozen scenario starts only with a current object
  SCENARIO_DEF* copy = &VK_ROOT_EDITOR::table()[VK_ROOT_EDITOR::CopyRow];
  ASSERT_EQ(d.root->FreezScenario(copy), 1);
  // A click on the sub-object's element: the collapsed owner is copied.
  EXPECT_EQ(d.send(VK_SC_LEFT, {220, 220}), unsigned(VK_SR_STARTED));
  EXPECT_EQ(d.root->GetCurrentObject(), d.right);
  d.send(VK_SC_MOVE, {220, 230});
  d.send(VK_SC_MOVE, {320, 240});
  EXPECT_EQ(d.send(VK_SC_LEFT, {320, 240}), 4u);
  VK_GOBJECT* made = d.root->GetCurrentObject();
  ASSERT_NE(made, d.right);
  EXPECT_EQ(d.right->GetCover(), VK_RECTANGLE(200, 50, 260, 110));  // the source stays
  EXPECT_EQ(made->GetCover(), VK_RECTANGLE(300, 70, 360, 130));
  EXPECT_EQ(d.paper.Entries(), 3u);
  EXPECT_EQ(d.paper.GetCurrent(), made);
  HIT_RESULT hit;
  ASSERT_EQ(d.root->DecodeHit(VK_POINT(330, 100), hit), 1);
  EXPECT_EQ(hit.object, made);
  SCENARIO_DEF** slots = d.root->GetFreezArray();
  for (unsigned long i = 0; i < d.root->GetFreezArrayLength(); ++i) slots[i] = nullptr;
}

}  // namespace
