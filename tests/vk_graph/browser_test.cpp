// The paper and the object browser on a headless desktop, driven by input scripts: rows and
// scroll bar entries, folding, selection, new brothers and children, naming in place, the popup
// menu, objects from the library, every drag-and-drop rule with the selection afterwards, and
// deep trees with long names. The paper's tree, the z-order index and what the editor window
// is told are checked after each change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VK_FRAME.h"
#include "VK_GOBJ.h"
#include "VK_PTR.h"
#include "desk_test.h"
#include "graph_test.h"
#include "model_test.h"
#include "vk_oview.h"
#include "vk_olib.h"
#include "vk_sbar.h"
#include "vk_zord.h"
#include "xvfb_session.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using desktest::Desk;

VK_GOBJECT* named(const std::string& n) {
  auto* o = new VK_GOBJECT();
  o->SetName(VK_STRING(n.c_str()));
  return o;
}

// "A(A1,A2(A2a)),B,C": names, sub-objects in brackets.
void parse(const std::string& s, size_t& i, VK_GOBJECT* owner, VK_OBJECT_PAPER& paper) {
  while (i < s.size() && s[i] != ')') {
    std::string n;
    while (i < s.size() && s[i] != '(' && s[i] != ')' && s[i] != ',') n += s[i++];
    VK_GOBJECT* o = named(n);
    if (owner)
      owner->AppendSubObject(o);
    else
      paper.Append(o);
    if (i < s.size() && s[i] == '(') {
      ++i;
      parse(s, i, o, paper);
      ++i;  // ')'
    }
    if (i < s.size() && s[i] == ',') ++i;
  }
}

std::string shapeOf(const VK_SLIST& list) {
  std::string out;
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* x = it()) {
    const VK_GOBJECT* o = static_cast<VK_GOBJECT*>(x);
    if (!out.empty()) out += ",";
    out += o->GetName().Data();
    if (!o->GetSubObjects().IsEmpty()) out += "(" + shapeOf(o->GetSubObjects()) + ")";
  }
  return out;
}

void preorder(const VK_SLIST& list, std::vector<const VK_GOBJECT*>& out) {
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* x = it()) {
    out.push_back(static_cast<VK_GOBJECT*>(x));
    preorder(static_cast<VK_GOBJECT*>(x)->GetSubObjects(), out);
  }
}

VK_GOBJECT* find(const VK_SLIST& list, const std::string& name) {
  std::vector<const VK_GOBJECT*> all;
  preorder(list, all);
  for (const VK_GOBJECT* o : all)
    if (name == o->GetName().Data()) return const_cast<VK_GOBJECT*>(o);
  return nullptr;
}

std::string names(const std::vector<VK_GOBJECT*>& path) {
  std::string out;
  for (const VK_GOBJECT* o : path) out += std::string(out.empty() ? "" : "/") + o->GetName().Data();
  return out;
}

// What the editor window is told.
struct Hook : VK_BROWSER_HOOK {
  std::vector<std::string> told;
  void BuildNewObject(VK_GOBJECT* o, VK_GOBJECT* s) override { told.push_back("build " + name(o) + " after " + name(s)); }
  void AddNewObject(VK_GOBJECT*, VK_GOBJECT* s, unsigned short c) override {
    told.push_back("new " + std::to_string(c) + " at " + name(s));
  }
  void AddObjectFromLib(VK_GOBJECT* o, VK_GOBJECT* s, unsigned short c) override {
    told.push_back("lib " + name(o) + " " + std::to_string(c) + " at " + name(s));
  }
  void SelectObject(VK_GOBJECT* o) override { told.push_back("select " + name(o)); }
  void Repaint() override { told.push_back("repaint"); }
  static std::string name(const VK_GOBJECT* o) { return o ? o->GetName().Data() : "-"; }
};

class Browser : public Desk {
 public:
  void SetUp() override {
    Desk::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    owner_ = std::make_unique<VK_VWINDOW>(VK_VCOORD(0, 0, 640, 480), "owner");
    ASSERT_TRUE(owner_->SystemCreate());
    run();
  }
  void TearDown() override {
    frame_.reset();
    index_.reset();
    paper_.reset();
    owner_.reset();
    Desk::TearDown();
  }
  // A paper holding the tree, filed into a fresh index in order, and a browser showing it.
  void open(const std::string& tree, int height = 300) {
    frame_.reset();
    index_ = std::make_unique<VK_QTREE>(VK_RECTANGLE(0, 0, 2599, 2199), 4);
    paper_ = std::make_unique<VK_OBJECT_PAPER>();
    size_t i = 0;
    parse(tree, i, nullptr, *paper_);
    VK_SLIST_ITERATOR it(*paper_);
    while (VK_OBJECT* o = it()) index_->InsertAfter(nullptr, static_cast<VK_GOBJECT*>(o), 0);
    view_ = new VK_OBJECT_VIEW(paper_.get());
    view_->SetIndex(index_.get());
    view_->SetBrowserHook(&hook_);
    frame_ = std::make_unique<VK_FRAME>(VK_VCOORD(20, 20, 260, height), "Objects", view_,
                                        FCF_TITLEBAR | FCF_SIZEBORDER);
    frame_->SetParentWindow(owner_.get());
    ASSERT_TRUE(frame_->SystemCreate());
    run();
    hook_.told.clear();
  }
  std::string shape() const { return shapeOf(*paper_); }
  VK_GOBJECT* obj(const std::string& n) const { return find(*paper_, n); }
  // The index holds the tree in preorder.
  void expectIndexInOrder() const {
    std::vector<const VK_GOBJECT*> all;
    preorder(*paper_, all);
    ASSERT_EQ(index_->Objects(), all.size());
    for (uint32_t k = 0; k < all.size(); ++k) EXPECT_EQ(index_->GetObject(k), all[k]) << k;
  }
  // Points of an object's row: its label, its sign, its after zone and its first-child zone.
  VK_POINT label(const std::string& n) const { return zone(n, 26, 0); }
  VK_POINT sign(const std::string& n) const { return zone(n, -21 + 11, 0); }
  VK_POINT afterZone(const std::string& n) const { return zone(n, -21, -view_->RowHeight() / 2); }
  VK_POINT childZone(const std::string& n) const { return zone(n, -21 + 19, 0); }
  VK_POINT zone(const std::string& n, long dx, long dy) const {
    VK_POINT at;
    EXPECT_TRUE(view_->GetObjectPosition(obj(n), at)) << n;
    return VK_POINT(at.x + dx, at.y - view_->RowHeight() / 2 + dy);
  }
  std::string on(const VK_POINT& p) const { return at(*view_, p.x, p.y); }
  void drag(const std::string& d, const VK_POINT& to) {
    const VK_POINT from = label(d);
    script("press 1 " + on(from) + "\nmove " + on(VK_POINT(from.x + 1, from.y - 2)) + "\nmove " + on(to) +
           "\nrelease 1 " + on(to) + "\n");
    run();
  }
  unsigned long rows() const { return view_->VerticalBar()->Machine().entries; }

  std::unique_ptr<VK_VWINDOW> owner_;
  std::unique_ptr<VK_QTREE> index_;
  std::unique_ptr<VK_OBJECT_PAPER> paper_;
  std::unique_ptr<VK_FRAME> frame_;
  VK_OBJECT_VIEW* view_ = nullptr;
  Hook hook_;
};

const char* const kTree = "A(A1,A2(A2a)),B,C";

TEST_F(Browser, PaperDefaultsCountsAndWalks) {
  VK_OBJECT_PAPER paper;
  EXPECT_EQ(paper.GetName(), VK_STRING("Paper"));
  EXPECT_EQ(paper.GetMaxWidth(), 640);
  EXPECT_EQ(paper.GetMaxHeight(), 480);
  EXPECT_EQ(paper.GetColor().Value(), 0xCBC879u);
  EXPECT_EQ(paper.ClassId(), 4644u);
  size_t i = 0;
  parse("A(A1,A2(A2a,A2b(X))),B(B1),C", i, nullptr, paper);
  EXPECT_EQ(paper.AllEntriesFrom(paper), 9u);
  EXPECT_EQ(paper.AllVisibleEntriesFrom(paper), 9u);
  unsigned long entries = 0, levels = 0;
  paper.VisibleEntriesAndHeight(paper, entries, levels);
  EXPECT_EQ(entries, 9u);
  EXPECT_EQ(levels, 3u);
  find(paper, "A2")->SetCollapsed(1);
  EXPECT_EQ(paper.AllVisibleEntriesFrom(paper), 6u);
  entries = levels = 0;
  paper.VisibleEntriesAndHeight(paper, entries, levels);
  EXPECT_EQ(entries, 6u);
  EXPECT_EQ(levels, 1u);
  std::string walk;
  VK_OBJECT_PAPER::ApplyToBranch([](VK_GOBJECT* o, void* d) { *static_cast<std::string*>(d) += o->GetName().Data(); },
                                 paper, &walk);
  EXPECT_EQ(walk, "AA1A2A2aA2bXBB1C");
  VK_GOBJECT* x = VK_OBJECT_PAPER::FindInBranch(
      [](VK_GOBJECT* o, void*) -> vk_boolean { return o->GetSubObjects().IsEmpty() && o->GetName().Length() == 1; },
      paper, nullptr);
  ASSERT_TRUE(x);
  EXPECT_EQ(x->GetName(), VK_STRING("X"));
  VK_GOBJECT* added = named("D");
  paper.AddNewObject(find(paper, "B"), added);
  EXPECT_EQ(paper.GetCurrent(), added);
  EXPECT_EQ(shapeOf(paper), "A(A1,A2(A2a,A2b(X))),B(B1,D),C");
  // The copy holds copies; its stored form is the list's.
  std::unique_ptr<VK_OBJECT_PAPER> copy(static_cast<VK_OBJECT_PAPER*>(paper.Duplicate()));
  EXPECT_EQ(shapeOf(*copy), shapeOf(paper));
  EXPECT_NE(copy->First(), paper.First());
  EXPECT_EQ(graphtest::storedForm(*copy), graphtest::storedForm(paper));
}

TEST_F(Browser, FoldingChangesTheRowsNotTheSelection) {
  open(kTree);
  EXPECT_EQ(rows(), 6u);
  EXPECT_EQ(view_->HorizontalBar()->Machine().entries, 2u);
  script("click 1 " + on(label("A2")) + "\n");
  run();
  EXPECT_EQ(names(view_->SelectionPath()), "A/A2");
  EXPECT_EQ(hook_.told, std::vector<std::string>{"select A2"});
  script("click 1 " + on(sign("A")) + "\n");
  run();
  EXPECT_TRUE(obj("A")->IsCollapsed());
  EXPECT_EQ(rows(), 3u);  // A's three visible rows below it are gone
  EXPECT_EQ(names(view_->SelectionPath()), "A/A2");
  // B's row moved up to just below A.
  VK_POINT a, b;
  ASSERT_TRUE(view_->GetObjectPosition(obj("A"), a));
  ASSERT_TRUE(view_->GetObjectPosition(obj("B"), b));
  EXPECT_EQ(a.y - b.y, view_->RowHeight());
  EXPECT_FALSE(view_->GetObjectPosition(obj("A2"), a));
  script("click 1 " + on(sign("A")) + "\n");
  run();
  EXPECT_FALSE(obj("A")->IsCollapsed());
  EXPECT_EQ(rows(), 6u);
  // Selecting an object hidden in a folded branch finds no row: the commands then do nothing.
  obj("A2")->SetCollapsed(1);
  view_->SelectObject(obj("A2a"));
  EXPECT_TRUE(view_->SelectionPath().empty());
  view_->PopupMenu()->ChooseItem(VK_OBJECT_VIEW::NewBrother);
  EXPECT_EQ(shape(), kTree);
  view_->SelectObject(obj("A2"));
  EXPECT_EQ(names(view_->SelectionPath()), "A/A2");
}

TEST_F(Browser, NewBrothersAndChildrenAreNamedInPlace) {
  open(kTree);
  // A right click selects and opens the menu.
  script("click 2 " + on(label("B")) + "\n");
  run();
  EXPECT_EQ(names(view_->SelectionPath()), "B");
  EXPECT_TRUE(view_->PopupMenu()->GetHandle() && WinIsWindowVisible(view_->PopupMenu()->GetHandle()));
  view_->PopupMenu()->Close();
  hook_.told.clear();
  ASSERT_TRUE(view_->PopupMenu()->ChooseItem(VK_OBJECT_VIEW::NewBrother));
  EXPECT_EQ(shape(), "A(A1,A2(A2a)),B,,C");  // empty until named
  EXPECT_EQ(view_->SelectionPath().size(), 1u);
  EXPECT_EQ(paper_->GetCurrent(), view_->Selected());
  ASSERT_TRUE(view_->NameField());
  EXPECT_EQ(hook_.told, std::vector<std::string>{"new 259 at B"});
  EXPECT_EQ(rows(), 7u);
  expectIndexInOrder();
  script("char B2\nkey enter\n");
  run();
  EXPECT_EQ(shape(), "A(A1,A2(A2a)),B,B2,C");
  EXPECT_FALSE(view_->NameField());

  // A new child comes first among the children and unfolds its parent.
  script("click 1 " + on(sign("A2")) + "\nclick 1 " + on(label("A2")) + "\n");
  run();
  ASSERT_TRUE(obj("A2")->IsCollapsed());
  ASSERT_TRUE(view_->PopupMenu()->ChooseItem(VK_OBJECT_VIEW::NewChild));
  EXPECT_FALSE(obj("A2")->IsCollapsed());
  EXPECT_EQ(names(view_->SelectionPath()), "A/A2/");
  // A click on another label finishes the name too.
  script("char first\nclick 1 " + on(label("C")) + "\n");
  run();
  EXPECT_EQ(shape(), "A(A1,A2(first,A2a)),B,B2,C");
  EXPECT_EQ(names(view_->SelectionPath()), "C");
  expectIndexInOrder();

  // A brother inside a sub-list goes into that list.
  view_->SelectObject(obj("A1"));
  ASSERT_TRUE(view_->PopupMenu()->ChooseItem(VK_OBJECT_VIEW::NewBrother));
  script("char A1b\nkey enter\n");
  run();
  EXPECT_EQ(shape(), "A(A1,A1b,A2(first,A2a)),B,B2,C");
  EXPECT_EQ(names(view_->SelectionPath()), "A/A1b");
  expectIndexInOrder();

  // Renaming in place: a double click opens the field with the name.
  script("dblclick 1 " + on(label("C")) + "\n");
  run();
  ASSERT_TRUE(view_->NameField());
  EXPECT_EQ(view_->NameField()->GetText(), VK_STRING("C"));
  hook_.told.clear();
  script("key home\nkey end shift\nchar Zed\nkey enter\n");
  run();
  EXPECT_EQ(shape(), "A(A1,A1b,A2(first,A2a)),B,B2,Zed");
  // The editor window is told, so that it sees the picture changed.
  EXPECT_EQ(hook_.told, std::vector<std::string>{"select Zed"});
  // The field comes up with the whole name selected: what is typed replaces it.
  script("dblclick 1 " + on(label("Zed")) + "\n");
  run();
  ASSERT_TRUE(view_->NameField());
  script("char Zee\nkey enter\n");
  run();
  EXPECT_EQ(shape(), "A(A1,A1b,A2(first,A2a)),B,B2,Zee");

  // A copy placed by the root editor goes right after the selection.
  view_->SelectObject(obj("B"));
  hook_.told.clear();
  view_->AddBrotherToCurrent(named("copy"));
  EXPECT_EQ(shape(), "A(A1,A1b,A2(first,A2a)),B,copy,B2,Zee");
  EXPECT_EQ(names(view_->SelectionPath()), "copy");
  EXPECT_EQ(hook_.told, std::vector<std::string>{"build copy after B"});
  expectIndexInOrder();
}

TEST_F(Browser, DragAndDropRules) {
  struct Case {
    const char* what;
    const char* dragged;
    const char* target;
    VK_POINT (Browser::*zone)(const std::string&) const;
    const char* expected;
    unsigned short pointer;  // while over the drop position
  };
  const Case cases[] = {
      {"onto its own first-child zone", "A", "A", &Browser::childZone, kTree, 152},
      {"onto a descendant", "A", "A2a", &Browser::childZone, kTree, 152},
      {"onto its own after zone", "B", "B", &Browser::afterZone, kTree, 152},
      {"after a sibling in a sub-list, across an open branch", "C", "A1", &Browser::afterZone,
       "A(A1,C,A2(A2a)),B", 151},
      {"after a top-level object", "A1", "B", &Browser::afterZone, "A(A2(A2a)),B,A1,C", 152},
      {"after a top-level object with an open branch", "A2", "A", &Browser::afterZone, "A(A1),A2(A2a),B,C", 152},
      {"first child of another object", "B", "A2", &Browser::childZone, "A(A1,A2(B,A2a)),C", 151},
      {"after the last of a deeper list", "A1", "A2a", &Browser::afterZone, "A(A2(A2a,A1)),B,C", 151},
      {"a top-level object into a sub-list", "A", "B", &Browser::childZone, "B(A(A1,A2(A2a))),C", 151},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(kTree);
    const VK_POINT to = (this->*c.zone)(c.target);
    VK_POINT from = label(c.dragged);
    script("press 1 " + on(from) + "\nmove " + on(VK_POINT(from.x + 1, from.y - 2)) + "\nmove " + on(to) + "\n");
    run();
    EXPECT_EQ(view_->GetDragState(), VK_OBJECT_VIEW::Dragging);
    ASSERT_TRUE(view_->GetMousePointer());
    EXPECT_EQ(view_->GetMousePointer()->GetId(), c.pointer);
    script("release 1 " + on(to) + "\n");
    run();
    EXPECT_EQ(view_->GetDragState(), VK_OBJECT_VIEW::NotDragging);
    EXPECT_EQ(shape(), c.expected);
    // The dragged object is selected, here and in the editor window, and the index follows.
    VK_GOBJECT* d = obj(c.dragged);
    ASSERT_TRUE(d);
    EXPECT_EQ(view_->Selected(), d);
    std::vector<VK_GOBJECT*> path;
    for (VK_GOBJECT* x = d; x; x = x->GetOwner()) path.insert(path.begin(), x);
    EXPECT_EQ(view_->SelectionPath(), path);
    ASSERT_FALSE(hook_.told.empty());
    EXPECT_EQ(hook_.told.back(), std::string("select ") + c.dragged);
    expectIndexInOrder();
    EXPECT_EQ(rows(), 6u);
  }
  // Where there is no drop position: pointer 153 and nothing moves.
  open(kTree);
  const VK_POINT from = label("B");
  const VK_POINT nowhere(200, 10);
  script("press 1 " + on(from) + "\nmove " + on(VK_POINT(from.x, from.y - 2)) + "\nmove " + on(nowhere) + "\n");
  run();
  EXPECT_EQ(view_->GetMousePointer()->GetId(), 153);
  script("release 1 " + on(nowhere) + "\n");
  run();
  EXPECT_EQ(shape(), kTree);
  // A click is no drag.
  script("click 1 " + on(label("C")) + "\n");
  run();
  EXPECT_EQ(shape(), kTree);
  EXPECT_EQ(names(view_->SelectionPath()), "C");
}

TEST_F(Browser, PointerShapesFollowThePoint) {
  open("A(A1),B(B1)");
  obj("B")->SetCollapsed(1);
  script("move " + on(label("A")) + "\n");
  run();
  EXPECT_EQ(view_->GetMousePointer()->GetId(), 104);
  script("move " + on(sign("A")) + "\n");
  run();
  EXPECT_EQ(view_->GetMousePointer()->GetId(), 149);
  view_->Invalidate();
  run();
  script("move " + on(sign("B")) + "\n");
  run();
  EXPECT_EQ(view_->GetMousePointer()->GetId(), 150);
  script("move " + on(VK_POINT(200, 20)) + "\n");
  run();
  EXPECT_EQ(view_->GetMousePointer()->GetId(), 106);
}

TEST_F(Browser, ScrollingMovesTheRows) {
  std::string tree;
  for (int i = 0; i < 40; ++i) tree += (i ? "," : "") + std::string("N") + std::to_string(i);
  open(tree, 200);
  VK_SCROLLBAR* v = view_->VerticalBar();
  EXPECT_EQ(v->Machine().entries, 40u);
  // The bars lie along the right and bottom edges.
  const VK_RECTANGLE r = view_->GetRectangle();
  EXPECT_EQ(v->GetPlacement(), VK_RECTANGLE(r.x2 - 4, 15, r.x2 - 1, 15 + (r.y2 - r.y1) - 15 - 1));
  EXPECT_EQ(view_->HorizontalBar()->GetPlacement(), VK_RECTANGLE(1, 1, r.x2 - 15, 4));
  ASSERT_GT(v->Machine().visible, 0u);
  const long rh = view_->RowHeight();
  VK_POINT before, after;
  ASSERT_TRUE(view_->GetObjectPosition(obj("N5"), before));
  // Three steps down the vertical bar's bottom arrow.
  script("move " + at(*v, 1, 1) + "\n");
  run();
  // Apart enough not to make double clicks.
  std::string clicks;
  for (int i = 0; i < 3; ++i) clicks += "click 1 " + at(*v, 7, 5) + "\nwait 600\n";
  script(clicks);
  run();
  EXPECT_EQ(v->GetPosition(), 3u);
  ASSERT_TRUE(view_->GetObjectPosition(obj("N5"), after));
  EXPECT_EQ(after.y - before.y, 3 * rh);
  // What is under the pointer follows.
  std::vector<VK_GOBJECT*> path;
  EXPECT_EQ(view_->GetBranch(VK_POINT(after.x + 5, after.y - rh / 2), path), VK_OBJECT_VIEW::Label);
  EXPECT_EQ(names(path), "N5");
}

// A chain deeper than any fixed path and names longer than any fixed buffer are shown,
// located, selected and dragged.
TEST_F(Browser, DeepTreesAndLongNames) {
  open("root");
  const std::string longName(600, 'n');
  VK_GOBJECT* at = obj("root");
  for (int i = 0; i < 300; ++i) {
    VK_GOBJECT* o = named(i == 299 ? "deepest" + longName : "d" + std::to_string(i));
    at->AppendSubObject(o);
    at = o;
  }
  paper_->Prepend(named(longName));
  view_->SelectObject(at);
  EXPECT_EQ(view_->SelectionPath().size(), 301u);
  view_->SizeChanged(VK_POINT(0, 0), VK_POINT(0, 0));
  EXPECT_EQ(view_->HorizontalBar()->Machine().entries, 300u);
  EXPECT_EQ(rows(), 302u);
  view_->Invalidate();
  run();
  // Located by its label, far right and far down.
  VK_POINT p;
  ASSERT_TRUE(view_->GetObjectPosition(at, p));
  std::vector<VK_GOBJECT*> path;
  EXPECT_EQ(view_->GetBranch(VK_POINT(p.x + 2000, p.y - view_->RowHeight() / 2), path), VK_OBJECT_VIEW::Label);
  EXPECT_EQ(path.size(), 301u);
  // Renamed with a name as long as the field takes.
  view_->SelectObject(obj(longName));
  ASSERT_TRUE(view_->GetObjectPosition(obj(longName), p));
  script("dblclick 1 " + on(VK_POINT(p.x + 5, p.y - view_->RowHeight() / 2)) + "\n");
  run();
  ASSERT_TRUE(view_->NameField());
  script("key end\nchar " + std::string(200, 'x') + "\nkey enter\n");
  run();
  EXPECT_EQ(view_->Selected()->GetName().Length(), VK_OBJECT_VIEW::NameLimit);
}

TEST_F(Browser, ObjectsFromTheLibrary) {
  vktest::TempDir dir;
  VK_OBJECT_LIB lib("objects.aol");
  {
    std::unique_ptr<VK_GOBJECT> tree(modeltest::object({modeltest::rectangle(0, 0, 40, 60)}));
    tree->SetName(VK_STRING("Tree"));
    tree->AppendSubObject(named("leaf"));
    ASSERT_TRUE(lib.AddObject("Tree", *tree));
  }
  for (unsigned short command : {VK_OBJECT_VIEW::BrotherFromLib, VK_OBJECT_VIEW::ChildFromLib}) {
    open(kTree);
    view_->SetObjectLibrary(&lib);
    view_->SelectObject(obj("B"));
    // The dialog frame lies at (30, 80) of the browser; its client inside a 3-pixel border.
    const long cx = 30 + 3, cy = 80 + 3;
    script("wait 20\nclick 1 " + on(VK_POINT(cx + 50, cy + 145)) + "\nwait 200\nclick 1 " +
           on(VK_POINT(cx + 50, cy + 50)) + "\n");
    ASSERT_TRUE(view_->PopupMenu()->ChooseItem(command));
    run();
    const bool child = command == VK_OBJECT_VIEW::ChildFromLib;
    EXPECT_EQ(shape(), child ? "A(A1,A2(A2a)),B(Tree(leaf)),C" : "A(A1,A2(A2a)),B,Tree(leaf),C");
    EXPECT_EQ(names(view_->SelectionPath()), child ? "B/Tree" : "Tree");
    EXPECT_EQ(paper_->GetCurrent(), obj("Tree"));
    EXPECT_EQ(hook_.told, std::vector<std::string>{"lib Tree " + std::to_string(command) + " at B"});
    EXPECT_EQ(rows(), 8u);
    expectIndexInOrder();
    EXPECT_FALSE(view_->LibraryDialog());
  }
  // Cancelled: nothing changes.
  open(kTree);
  view_->SetObjectLibrary(&lib);
  view_->SelectObject(obj("B"));
  script("wait 20\nkey esc\n");
  ASSERT_TRUE(view_->PopupMenu()->ChooseItem(VK_OBJECT_VIEW::BrotherFromLib));
  run();
  EXPECT_EQ(shape(), kTree);
  EXPECT_TRUE(hook_.told.empty());
}

// The same browser on the real display: SDL2 on an X virtual frame buffer. A drag moves the
// same object, and what the server shows is what the desktop holds.
class BrowserOnDisplay : public Browser {
 protected:
  void SetUp() override {
    std::string why;
    if (!xvfb_.start(dir_.path(), &why)) VK_DISPLAY_UNAVAILABLE(why);
    saveEnv("DISPLAY");
    saveEnv("WAYLAND_DISPLAY");
    saveEnv("SDL_VIDEODRIVER");
    setenv("DISPLAY", xvfb_.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    display_ = PMDISPLAY_SDL;
#if defined(__SANITIZE_ADDRESS__)
    // X11 and D-Bus libraries that SDL2 loads keep memory the leak checker cannot see; the
    // same browser code is leak-checked by the headless tests.
    __lsan_disable();
    lsanDisabled_ = true;
#endif
    Browser::SetUp();
  }
  void TearDown() override {
    if (display_ == PMDISPLAY_SDL) Browser::TearDown();
#if defined(__SANITIZE_ADDRESS__)
    if (lsanDisabled_) __lsan_enable();
#endif
    for (auto& e : saved_) {
      if (e.second.first)
        setenv(e.first.c_str(), e.second.second.c_str(), 1);
      else
        unsetenv(e.first.c_str());
    }
  }
  void saveEnv(const char* name) {
    const char* v = getenv(name);
    saved_.push_back({name, {v != nullptr, v ? v : ""}});
  }
  vktest::TempDir dir_;
  vktest::XvfbSession xvfb_;
  bool lsanDisabled_ = false;
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

TEST_F(BrowserOnDisplay, DragsAndShowsAsHeadless) {
  ASSERT_EQ(pmQueryDisplay(), PMDISPLAY_SDL);
  open(kTree);
  drag("C", afterZone("A1"));
  EXPECT_EQ(shape(), "A(A1,C,A2(A2a)),B");
  EXPECT_EQ(names(view_->SelectionPath()), "A/C");
  expectIndexInOrder();
  view_->Invalidate();
  run();
  ASSERT_TRUE(pmWriteSnapshot("desk.png", nullptr));
  const vktest::Picture desk = vktest::readPng("desk.png");
  ASSERT_EQ(desk.width, 640);
  vktest::WindowGeometry g;
  ASSERT_TRUE(xvfb_.findWindow("desk", &g, 5000));
  ASSERT_EQ(g.width, 640);
  ASSERT_EQ(g.height, 480);
  // The browser's frame (20, 20)-(279, 319), desktop y up; rows from the top in pictures.
  const vktest::Area frame{20, 480 - 320, 260, 300};
  const vktest::Picture expected = vktest::crop(desk, frame);
  vktest::Area onScreen{g.x + frame.x, g.y + frame.y, frame.width, frame.height};
  vktest::Picture seen;
  const int differing = xvfb_.awaitRegion(onScreen, expected, 10000, vktest::Area(), &seen);
  EXPECT_EQ(differing, 0);
  if (differing != 0) vktest::keepPictures("browser", vktest::crop(seen, onScreen), expected);
}

}  // namespace
