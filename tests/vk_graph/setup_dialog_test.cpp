// The setup dialogs on a headless desktop, driven by input scripts: a scenario's setup moves
// visualizers between its lists and binds correctors, and the next run of the scenario shows
// and does what was chosen; "Cancel" changes nothing. The text setup names a text element and
// gives it the chosen font and weight. The visual view shows its table on screen.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VK_FACT.h"
#include "VK_GELMN.h"
#include "VK_PLEDT.h"
#include "VK_PLVIS.h"
#include "VK_POLYL.h"
#include "desk_test.h"
#include "vk_geint.h"
#include "vk_gtext.h"
#include "vk_gtset.h"
#include "vk_scor.h"
#include "vk_scst.h"
#include "vk_sitem.h"
#include "vk_stdcr.h"
#include "vk_vview.h"

namespace {

using desktest::Desk;

std::vector<std::string> textsOf(const VK_LIST_BOX& l) {
  std::vector<std::string> v;
  for (unsigned long i = 0; i < l.Entries(); ++i) v.push_back(VK_LIST_BOX::TextOf(l.At(i)));
  return v;
}

std::vector<std::string> textsOf(const VK_SLIST* l) {
  std::vector<std::string> v;
  if (!l) return v;
  VK_SLIST_ITERATOR it(*l);
  while (VK_OBJECT* o = it()) v.push_back(static_cast<VK_STRING*>(o)->Data());
  return v;
}

std::string selectedText(const VK_LIST_BOX* l) { return VK_LIST_BOX::TextOf(l->GetSelected()); }

const unsigned long kVisuals[] = {4635, 4637, 4652, 0};
const unsigned long kCorrectors[] = {4640, 4641, 4642, 4649, 0};
// A class the factory does not know and one that builds no visualizer or corrector.
const unsigned long kMixed[] = {4635, 777777, 4640, 0};

class Setup : public Desk {
 protected:
  void SetUp() override {
    Desk::SetUp();
    owner_ = std::make_unique<VK_VWINDOW>(VK_VCOORD(0, 0, 640, 480), "owner");
    ASSERT_TRUE(owner_->SystemCreate());
    row_ = SCENARIO_DEF{3, 1, 11, "Move Vertex", nullptr, nullptr, kVisuals, 112, "hint", kCorrectors, nullptr, nullptr, {}};
    item_ = std::make_unique<VK_SCENARIO_ITEM>(&row_, 117);
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) VkSetRowCorrector(&row_, i, nullptr);
    if (row_.visualizers) {
      row_.visualizers->ClearAndDestroy();
      delete row_.visualizers;
    }
    item_.reset();
    owner_.reset();
    Desk::TearDown();
  }
  // The dialog as the picture menu runs it, made and shown; `then` builds the script from the
  // made windows, which the modal run plays.
  template <class F>
  void runSetup(F then) {
    auto* setup = static_cast<VK_SCENARIO_SETUP*>(VkScenarioSetupHook(item_.get()));
    VK_FRAME f(VK_VCOORD(VK_RECTANGLE(100, 10, 533, 370)), "Move Vertex - Setup", setup, FCF_TITLEBAR | FCF_DLGBORDER);
    f.SetParentWindow(owner_.get());
    ASSERT_TRUE(f.SystemCreate());
    run();
    script(then(*setup));
    std::unique_ptr<VK_EVENT> none(f.RunModal(owner_.get()));
    EXPECT_FALSE(none);
  }
  static std::string click(const VK_WINDOW& w, long x, long y) { return "click 1 " + at(w, x, y) + "\nidle\n"; }
  SCENARIO_DEF row_;
  std::unique_ptr<VK_SCENARIO_ITEM> item_;
  std::unique_ptr<VK_VWINDOW> owner_;
};

TEST_F(Setup, PagesOfferWhatTheRowAllowsAndShowWhatItHolds) {
  auto* setup = new VK_SCENARIO_SETUP(item_.get());
  std::unique_ptr<VK_FRAME> f(new VK_FRAME(VK_VCOORD(0, 0, 433, 360), "s", setup));
  VK_VISUALIZAER_PAGE* vp = setup->GetVisualizerPage();
  EXPECT_EQ(vp->GetTabText(), VK_STRING("Visualizaer"));
  EXPECT_EQ(setup->GetCorrectorPage()->GetTabText(), VK_STRING("Corrector"));
  EXPECT_EQ(textsOf(*vp->AvailableList()),
            (std::vector<std::string>{"Abs Position (x,y)", "Abs Position (radius,angle)", "Previos line (radius,angle)"}));
  EXPECT_EQ(vp->ActiveList()->Entries(), 0u);
  VK_CORRECTOR_PAGE* cp = setup->GetCorrectorPage();
  EXPECT_EQ(textsOf(*cp->List(VK_CORRECTOR_PAGE::FreeMove)), (std::vector<std::string>{"none"}));
  // The four lists are four children.
  for (auto s : {VK_CORRECTOR_PAGE::FreeMove, VK_CORRECTOR_PAGE::Alt, VK_CORRECTOR_PAGE::Ctrl, VK_CORRECTOR_PAGE::Shift}) {
    ASSERT_NE(cp->List(s), nullptr);
    EXPECT_EQ(selectedText(cp->List(s)), "none");
  }
  const std::vector<std::string> offered = textsOf(*cp->List(VK_CORRECTOR_PAGE::Shift));
  EXPECT_EQ(offered[0], "none");
  EXPECT_EQ(std::vector<std::string>(offered.begin() + 1, offered.begin() + 4),
            (std::vector<std::string>{"Keep X const", "Keep Y const", "Keep Abs Angle const"}));
  // The last class id is shared with the scroll bar; the page offers what the factory builds.
  std::unique_ptr<VK_OBJECT> built(BuildObject(4649));
  EXPECT_EQ(offered.size(), built && built->IsKindOf(VK_CORRECTOR::Id) ? 5u : 4u);
}

TEST_F(Setup, RowsWithoutListsOrWithStrangeClassesOpenCleanly) {
  SCENARIO_DEF bare{};
  VK_SCENARIO_ITEM it(&bare, 111);
  std::unique_ptr<VK_SCENARIO_SETUP> s(new VK_SCENARIO_SETUP(&it));
  EXPECT_EQ(s->GetVisualizerPage()->AvailableList()->Entries(), 0u);
  EXPECT_EQ(s->GetCorrectorPage()->List(VK_CORRECTOR_PAGE::Alt)->Entries(), 1u);
  SCENARIO_DEF mixed{};
  mixed.visualClasses = kMixed;
  mixed.correctorClasses = kMixed;
  VK_SCENARIO_ITEM it2(&mixed, 111);
  std::unique_ptr<VK_SCENARIO_SETUP> m(new VK_SCENARIO_SETUP(&it2));
  EXPECT_EQ(textsOf(*m->GetVisualizerPage()->AvailableList()), (std::vector<std::string>{"Abs Position (x,y)"}));
  EXPECT_EQ(textsOf(*m->GetCorrectorPage()->List(VK_CORRECTOR_PAGE::Ctrl)),
            (std::vector<std::string>{"none", "Keep X const"}));
  // A plain magic item has no row: empty pages.
  VK_MAGIC_ITEM plain("plain", 111);
  std::unique_ptr<VK_SCENARIO_SETUP> p(new VK_SCENARIO_SETUP(&plain));
  EXPECT_EQ(p->GetVisualizerPage()->AvailableList()->Entries(), 0u);
}

TEST_F(Setup, OkWritesTheChoiceIntoTheRowAndCancelLeavesIt) {
  // "->" twice (the first two available), "<-" once (the first active back), Shift and Alt
  // bound to the same class, "OK !".
  runSetup([&](VK_SCENARIO_SETUP& s) {
    VK_VISUALIZAER_PAGE* vp = s.GetVisualizerPage();
    VK_CORRECTOR_PAGE* cp = s.GetCorrectorPage();
    std::string t;
    vp->AvailableList()->Select(0);
    t += click(*vp, 199, 171);
    t += "wait 1\n";
    vp->ActiveList()->Select(0);
    cp->List(VK_CORRECTOR_PAGE::Shift)->Select(1);  // Keep X const
    cp->List(VK_CORRECTOR_PAGE::Alt)->Select(1);
    cp->List(VK_CORRECTOR_PAGE::Ctrl)->Select(2);   // Keep Y const
    return t + click(s, 50, 14);
  });
  EXPECT_EQ(textsOf(row_.visualizers), (std::vector<std::string>{"Abs Position (x,y)"}));
  ASSERT_NE(row_.correctors[0], nullptr);
  ASSERT_NE(row_.correctors[2], nullptr);
  EXPECT_NE(row_.correctors[0], row_.correctors[2]);  // two copies
  EXPECT_STREQ(row_.correctors[0]->Data(), "Keep X const");
  EXPECT_STREQ(row_.correctors[1]->Data(), "Keep Y const");
  EXPECT_STREQ(row_.correctors[2]->Data(), "Keep X const");
  EXPECT_EQ(row_.reserved, nullptr);
  VK_OBJECT* active = row_.visualizers->First();

  // Reopened: the active visualizer is offered only in the active list; each key's list shows
  // the row's own corrector. Cancel then changes nothing.
  runSetup([&](VK_SCENARIO_SETUP& s) {
    VK_VISUALIZAER_PAGE* vp = s.GetVisualizerPage();
    VK_CORRECTOR_PAGE* cp = s.GetCorrectorPage();
    EXPECT_EQ(textsOf(*vp->AvailableList()), (std::vector<std::string>{"Abs Position (radius,angle)", "Previos line (radius,angle)"}));
    EXPECT_EQ(vp->ActiveList()->At(0), active);
    EXPECT_EQ(selectedText(cp->List(VK_CORRECTOR_PAGE::Ctrl)), "Keep Y const");
    EXPECT_EQ(selectedText(cp->List(VK_CORRECTOR_PAGE::Shift)), "Keep X const");
    EXPECT_EQ(selectedText(cp->List(VK_CORRECTOR_PAGE::FreeMove)), "none");
    vp->ActiveList()->Select(0);
    cp->List(VK_CORRECTOR_PAGE::Shift)->Select(0);
    return click(*vp, 199, 112) + click(s, 140, 14);  // "<-", "Cancel"
  });
  EXPECT_EQ(textsOf(row_.visualizers), (std::vector<std::string>{"Abs Position (x,y)"}));
  EXPECT_EQ(row_.visualizers->First(), active);
  EXPECT_STREQ(row_.correctors[2]->Data(), "Keep X const");

  // "none" everywhere and an empty active list: no correctors, no collection.
  runSetup([&](VK_SCENARIO_SETUP& s) {
    VK_CORRECTOR_PAGE* cp = s.GetCorrectorPage();
    for (auto k : {VK_CORRECTOR_PAGE::Alt, VK_CORRECTOR_PAGE::Ctrl, VK_CORRECTOR_PAGE::Shift}) cp->List(k)->Select(0);
    s.GetVisualizerPage()->ActiveList()->Select(0);
    return click(*s.GetVisualizerPage(), 199, 112) + click(s, 50, 14);
  });
  EXPECT_EQ(row_.visualizers, nullptr);
  for (VK_CORRECTOR* c : row_.correctors) EXPECT_EQ(c, nullptr);
}

// The setup of the polyline editor's own "Move Vertex" row: the next run shows the chosen
// visualizer and keeps x while Shift is held.
TEST_F(Setup, TheNextRunShowsAndDoesWhatWasChosen) {
  VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
  win.GetPresentationSpace().CreateMemory(240, 200);
  win.GetPresentationSpace().XORDrawingOn();
  VK_GELEMENT element(VK_POINT(40, 40));
  VK_POLYLINE* line = new VK_POLYLINE;
  for (const VK_POINT& p : {VK_POINT(120, 40), VK_POINT(120, 120), VK_POINT(40, 120)}) line->Increase(p);
  line->RecalcInsideCover();
  element.Append(line);
  std::unique_ptr<VK_POLYLINE_EDITOR> ed(static_cast<VK_POLYLINE_EDITOR*>(line->Editor()));
  ed->SetFirstPoint(VK_POINT(40, 40));
  win.SetRootEditor(ed.get());
  SCENARIO_DEF* row = ed->FullScenariosArray() + 5;
  ASSERT_STREQ(row->name, "Move Vertex");
  VK_MAGIC_MENU* menu = ed->GetMenu(VK_POLYLINE_EDITOR::VertexMenu);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetSetupHook(), &VkScenarioSetupHook);
  item_.reset(new VK_SCENARIO_ITEM(row, 117));
  runSetup([&](VK_SCENARIO_SETUP& s) {
    s.GetVisualizerPage()->AvailableList()->Select(0);
    s.GetCorrectorPage()->List(VK_CORRECTOR_PAGE::Shift)->Select(1);
    return click(*s.GetVisualizerPage(), 199, 171) + click(s, 50, 14);
  });
  ASSERT_TRUE(ed->FreezScenario(row));
  auto send = [&](unsigned long code, VK_POINT p, unsigned long keys) {
    win.UpdateShiftState(keys);
    win.MouseEditHandle(code, p);
  };
  send(WM_BUTTON1CLICK, {120, 120}, 0);
  EXPECT_EQ(textsOf(&win.GetVisView()->labels), (std::vector<std::string>{"edit x", "edit y"}));
  send(WM_MOUSEMOVE, {130, 125}, VK_GEDITOR_INTERFACE::ShiftKey);
  send(WM_MOUSEMOVE, {170, 160}, VK_GEDITOR_INTERFACE::ShiftKey);
  EXPECT_EQ(textsOf(&win.GetVisView()->values), (std::vector<std::string>{"130", "160"}));
  send(WM_BUTTON1CLICK, {170, 160}, VK_GEDITOR_INTERFACE::ShiftKey);
  EXPECT_EQ(line->GetPoints()[1], VK_POINT(130, 160));
  ed->RemoveScenario();
  SCENARIO_DEF** slots = ed->GetFreezArray();
  for (unsigned long i = 0; i < ed->GetFreezArrayLength(); ++i) slots[i] = nullptr;
  VkSetRowCorrector(row, 2, nullptr);
  row->visualizers->ClearAndDestroy();
  delete row->visualizers;
  row->visualizers = nullptr;
  win.SetRootEditor(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Text setup

class TextSetup : public Setup {
 protected:
  // Runs the dialog on the text with a script built from the made client; answers whether it
  // ended with a result.
  template <class F>
  bool runText(VK_GTEXT* text, F then) {
    auto* setup = new VK_GTEXT_SETUP(text);
    VK_FRAME f(VK_VCOORD(VK_RECTANGLE(100, 80, 368, 301)), "Text setup", setup, FCF_TITLEBAR | FCF_DLGBORDER);
    f.SetParentWindow(owner_.get());
    EXPECT_TRUE(f.SystemCreate());
    run();
    script(then(*setup));
    std::unique_ptr<VK_EVENT> result(f.RunModal(owner_.get()));
    return result != nullptr;
  }
};

TEST_F(TextSetup, ListsOutlineFontsAndCreatesWithTheChosenFontAndWeight) {
  VK_GTEXT text;
  std::string second;
  const bool created = runText(&text, [&](VK_GTEXT_SETUP& s) {
    VK_LIST_BOX* fonts = s.FontList();
    EXPECT_GT(fonts->Entries(), 0u);
    EXPECT_EQ(fonts->GetSelectedIndex(), 0u);
    EXPECT_TRUE(s.NormalButton()->IsChecked());
    for (unsigned long i = 0; i < fonts->Entries(); ++i)
      EXPECT_TRUE(static_cast<VK_FONT_ITEM*>(fonts->At(i))->GetMetrics().fsDefn & FM_DEFN_OUTLINE);
    const unsigned long pick = fonts->Entries() > 1 ? 1 : 0;
    fonts->Select(pick);
    second = static_cast<VK_FONT_ITEM*>(fonts->At(pick))->GetMetrics().szFamilyname;
    return click(s, 60, 123) + "char Hello\n" + click(s, 20, 55) + click(s, 55, 20);  // text, "Bold", "Create"
  });
  EXPECT_TRUE(created);
  EXPECT_EQ(text.GetName(), VK_STRING("Hello"));
  ASSERT_NE(text.GetFont(), nullptr);
  EXPECT_TRUE(text.GetFont()->IsEqual(std::make_unique<VK_FONT>(second.c_str(), VK_FONT_BOLD).get()));

  // Normal weight, and a text longer than 100 characters keeps its first 100.
  VK_GTEXT longer;
  const std::string typed(101, 'x');
  EXPECT_TRUE(runText(&longer, [&](VK_GTEXT_SETUP& s) { return click(s, 60, 123) + "char " + typed + "\n" + click(s, 55, 20); }));
  EXPECT_EQ(longer.GetName(), VK_STRING(std::string(100, 'x').c_str()));
  ASSERT_NE(longer.GetFont(), nullptr);
  EXPECT_EQ(longer.GetFont()->GetWeight(), VK_FONT_NORMAL);

  // Cancel leaves the text alone.
  VK_GTEXT untouched;
  EXPECT_FALSE(runText(&untouched, [&](VK_GTEXT_SETUP& s) { return click(s, 60, 123) + "char No\n" + click(s, 200, 20); }));
  EXPECT_EQ(untouched.GetName(), VK_STRING(""));
  EXPECT_EQ(untouched.GetFont(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Visual view

uint32_t pixelAt(const std::string& png, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  const int h = cairo_image_surface_get_height(s);
  uint32_t px;
  std::memcpy(&px, cairo_image_surface_get_data(s) + (size_t)(h - 1 - y) * cairo_image_surface_get_stride(s) + 4 * (size_t)x, 4);
  cairo_surface_destroy(s);
  return px & 0xFFFFFF;
}

// Whether a row of the snapshot holds another colour than the fill between x1 and x2.
bool hasInk(const std::string& png, int x1, int x2, int y, uint32_t fill) {
  for (int x = x1; x <= x2; ++x)
    if (pixelAt(png, x, y) != fill) return true;
  return false;
}

TEST_F(Setup, VisualViewShowsLabelsAndValuesInItsFrame) {
  VK_VISUAL_VIEW* view = new VK_VISUAL_VIEW;
  VK_FRAME frame(VK_VCOORD(300, 20, 100, 100), "Activ Visualizaer", view, VK_FRAME::DefaultFlags | FCF_TOOLWINDOW);
  frame.RemoveStyle(WS_VISIBLE);
  frame.SetParentWindow(owner_.get());
  ASSERT_TRUE(frame.SystemCreate());
  run();
  EXPECT_FALSE(frame.IsVisible());
  view->StartShow();  // no labels
  run();
  const long h = view->GetRowHeight();
  EXPECT_GT(h, 0);
  EXPECT_EQ(frame.GetRectangle().Width(), VK_VISUAL_VIEW::FrameWidth);
  EXPECT_EQ(frame.GetRectangle().Height(), h + 38);
  for (const char* l : {"edit x", "edit y"}) view->AppendLabel(l);
  view->StartShow();
  view->AppendValue("130");
  view->AppendValue("-7");
  run();
  view->PaintValueList();
  EXPECT_TRUE(frame.IsVisible());
  EXPECT_EQ(frame.GetRectangle().Height(), VK_VISUAL_VIEW::FrameHeight(h, 2));
  script("snapshot view.png\n");
  run();
  // Rows from the top: dark grey, then dark cyan; each with its text on it.
  const uint32_t darkGray = 0x808080, darkCyan = 0x008080;
  for (unsigned long i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    for (long x1 : {5L, 86L}) {
      const VK_RECTANGLE r = VK_VISUAL_VIEW::RowRectangle(h, 2, i, x1, x1 == 5 ? 84 : 184);
      POINTL corner{r.x2 - 1, r.y2 - 1};
      WinMapWindowPoints(view->GetHandle(), HWND_DESKTOP, &corner, 1);
      const uint32_t fill = i == 0 ? darkGray : darkCyan;
      EXPECT_EQ(pixelAt("view.png", corner.x, corner.y), fill);
      POINTL text{r.x1 + 2, static_cast<LONG>(r.y1 + 2 + h / 2)};
      WinMapWindowPoints(view->GetHandle(), HWND_DESKTOP, &text, 1);
      EXPECT_TRUE(hasInk("view.png", text.x, text.x + 30, text.y, fill));
    }
  }
  view->EndShow();
  EXPECT_FALSE(frame.IsVisible());
}

}  // namespace
