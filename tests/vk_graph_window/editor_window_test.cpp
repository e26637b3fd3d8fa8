// The editor window over a headless window system: what Init makes, the menus and the event
// table, the right click nobody takes, keys, painting outside the paper (pixels read back),
// the navigation commands with their rubber bands, element creation from the menus' events,
// and the container of hosted editor windows.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VK_FACT.h"
#include "VK_FRAME.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_INT.h"
#include "VK_POLYL.h"
#include "VK_PTR.h"
#include "go_editr.h"
#include "pm_display.h"
#include "vk_elib.h"
#include "vk_geint.h"
#include "vk_test.h"
#include "vk_goedt.h"
#include "vk_mmenu.h"
#include "vk_oview.h"
#include "vk_redt.h"

namespace {

const char* const kIdle = "Press right mouse button to display object editor property";

// Pixel (x, y) of the desktop, y up, as 0x00RRGGBB.
uint32_t desk(LONG x, LONG y) {
  cairo_surface_t* s = pmQueryDesktopSurface();
  cairo_surface_flush(s);
  const int h = cairo_image_surface_get_height(s);
  uint32_t px;
  std::memcpy(&px, cairo_image_surface_get_data(s) + (size_t)(h - 1 - y) * cairo_image_surface_get_stride(s) + 4 * (size_t)x,
              4);
  return px & 0xFFFFFF;
}

// The window's pixels, row by row.
std::vector<uint32_t> pixels(const VK_WINDOW& w) {
  const VK_RECTANGLE r = w.GetRectangle();
  POINTL o{0, 0};
  WinMapWindowPoints(w.GetHandle(), HWND_DESKTOP, &o, 1);
  std::vector<uint32_t> v;
  for (LONG y = 0; y < r.Height(); ++y)
    for (LONG x = 0; x < r.Width(); ++x) v.push_back(desk(o.x + x, o.y + y));
  return v;
}

// An element of one square contour, side long, lower-left corner at (x, y).
VK_GELEMENT* square(long x, long y, long side) {
  VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(x, y));
  VK_POLYLINE* p = new VK_POLYLINE;
  for (const VK_POINT& q : {VK_POINT(x + side, y), VK_POINT(x + side, y + side), VK_POINT(x, y + side)}) p->Increase(q);
  p->RecalcInsideCover();
  e->Append(p);
  e->LinkChain();
  e->CorrectCover();
  return e;
}

// Sends an event to a frozen call as a menu does, with an item as its data when asked.
void send(VK_FROZEN_CALL& to, unsigned short id, VK_OBJECT* data = nullptr) {
  VK_EVENT e(id, data);
  to.EventHandle(&e);
}

// Runs what is pending and any queued input script to its end.
void runPending() {
  ASSERT_GE(pmProcessPending(), 0);
  for (int i = 0; i < 10000 && pmInputScriptRunning(); ++i) ASSERT_TRUE(pmAdvanceClock(10));
  ASSERT_GE(pmProcessPending(), 0);
}

// A headless desktop with an editor window of 400 by 300 pixels at its lower-left corner.
class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 640, 480, nullptr};
    ASSERT_TRUE(pmConfigureDisplay(&cfg));
    hab_ = WinInitialize(0);
    ASSERT_NE(hab_, 0u);
    ASSERT_NE(WinCreateMsgQueue(hab_, 0), 0u);
    win_ = std::make_unique<VK_GEDITOR_INTERFACE>(VK_VCOORD(0, 0, 400, 300));
    ASSERT_TRUE(win_->SystemCreate());
    // The pointer away from the window's middle, where the tests click.
    WinSetPointerPos(HWND_DESKTOP, 600, 450);
    run();
  }
  void TearDown() override {
    win_.reset();
    WinTerminate(hab_);
  }
  static void run() { runPending(); }
  static void script(const std::string& text) {
    std::string errors;
    ASSERT_TRUE(pmRunInputScript(text, "test", 0, &errors)) << errors;
    run();
  }
  // The window's first object holds a square at (100, 100), 60 wide.
  VK_GELEMENT* withSquare() {
    VK_SLIST objects;
    auto* o = new VK_GOBJECT;
    o->SetName(VK_STRING("First Object"));
    VK_GELEMENT* e = square(100, 100, 60);
    o->Append(e);
    o->CorrectCover();
    objects.Append(o);
    win_->TakePicture(objects);
    run();
    return e;
  }
  // What a full repaint of the window shows now.
  std::vector<uint32_t> repainted() {
    win_->Invalidate();
    run();
    return pixels(*win_);
  }
  // The mouse at a window point, through the window's own input (the pointer moves as well).
  void move(long x, long y) { script("move " + std::to_string(x) + " " + std::to_string(y) + "\n"); }
  // Clicks far apart in time, so that two at one place are not a double click.
  void click(int button, long x, long y) {
    script("click " + std::to_string(button) + " " + std::to_string(x) + " " + std::to_string(y) + "\n");
    ASSERT_TRUE(pmAdvanceClock(2000));
    run();
  }
  VK_GOBJECT* firstObject() const { return static_cast<VK_GOBJECT*>(win_->GetPaper()->First()); }

  HAB hab_ = 0;
  std::unique_ptr<VK_GEDITOR_INTERFACE> win_;
};

TEST(EditorClasses, AnswerTheirIdentityAndAreBuiltByTheFactory) {
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 640, 480, nullptr};
  ASSERT_TRUE(pmConfigureDisplay(&cfg));
  HAB hab = WinInitialize(0);
  ASSERT_NE(hab, 0u);
  struct Case {
    unsigned long id;
    const char* name;
    std::vector<unsigned long> ids;
  };
  const Case cases[] = {
      {4633, "VK_GEDITOR_INTERFACE::", {4633, 5121, 5120, 4864, 4096}},
      {8192, "GO_EDITOR::", {8192, 5132, 5121, 5120, 4864, 4096}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<VK_OBJECT> o(BuildObject(c.id));
    ASSERT_TRUE(o) << c.name;
    EXPECT_EQ(o->ClassId(), c.id);
    EXPECT_STREQ(o->ClassName(), c.name);
    std::vector<unsigned long> ids;
    for (const unsigned long* p = o->IdArray(); *p; ++p) ids.push_back(*p);
    EXPECT_EQ(ids, c.ids) << c.name;
  }
  // The container's filling position is a position as far as the factory knows.
  VK_FILLING_POSITION fill;
  EXPECT_EQ(fill.ClassId(), 5141u);
  EXPECT_STREQ(fill.ClassName(), "VK_VCOORD::");
  WinTerminate(hab);
}

TEST_F(EditorWindow, InitMakesPaperBrowserRootEditorAndFirstObject) {
  EXPECT_EQ(VK_GEDITOR_INTERFACE::Current(), win_.get());
  VK_OBJECT_PAPER* paper = win_->GetPaper();
  ASSERT_NE(paper, nullptr);
  ASSERT_EQ(paper->Entries(), 1u);
  EXPECT_STREQ(firstObject()->GetName().Data(), "First Object");
  VK_WINDOW* browser = win_->GetChild(303);
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(browser->IsKindOf(VK_FRAME::Id));
  EXPECT_STREQ(browser->GetTitle().Data(), "Object Browser");
  EXPECT_EQ(static_cast<VK_FRAME*>(browser)->GetClient(), win_->GetObjectView());
  EXPECT_EQ(win_->GetObjectView()->receiver, win_.get());
  ASSERT_NE(win_->GetRoot(), nullptr);
  EXPECT_EQ(win_->GetRoot()->GetCurrentObject(), firstObject());
  EXPECT_EQ(win_->GetRootEditor(), win_->GetRoot());
  EXPECT_EQ(win_->GetNavigationMode(), 0);
  EXPECT_STREQ(win_->GetDescription().Data(), kIdle);
  EXPECT_EQ(win_->GetMousePointer()->GetId(), 114);
  // Its platform window is of the editor's own class and clips its siblings.
  char cls[64] = {};
  WinQueryClassName(win_->GetHandle(), sizeof cls, cls);
  EXPECT_STREQ(cls, "VK_GEDITOR_INTERFACE::");
  EXPECT_TRUE(WinQueryWindowULong(win_->GetHandle(), QWL_STYLE) & WS_CLIPSIBLINGS);
  // A copy is a window of its own kind with a picture of its own.
  std::unique_ptr<VK_OBJECT> copy(win_->Duplicate()), fresh(win_->NewSpecies());
  for (VK_OBJECT* o : {copy.get(), fresh.get()}) {
    ASSERT_EQ(o->ClassId(), VK_GEDITOR_INTERFACE::Id);
    auto* w = static_cast<VK_GEDITOR_INTERFACE*>(o);
    ASSERT_NE(w->GetPaper(), nullptr);
    EXPECT_NE(w->GetPaper(), win_->GetPaper());
    EXPECT_EQ(w->GetPaper()->Entries(), 1u);
  }
}

// Every menu: where it is kept, its title and strip, whether tool buttons reach the window,
// and each item's text, event, pictures and submenu.
TEST_F(EditorWindow, MenusHoldEveryItemWithItsEventAndPictures) {
  VK_GEDITOR_INTERFACE& w = *win_;
  struct Item {
    const char* text;
    unsigned short event, picture, second;
    VK_MAGIC_MENU* submenu;
  };
  struct Menu {
    VK_MAGIC_MENU* menu;
    unsigned long childId;
    const char* title;
    long strip;
    bool hook;
    std::vector<Item> items;  // empty: filled by the root editor
  };
  const Menu menus[] = {
      {w.GetWorkplaceMenu(), 302, "", 0, true,
       {{"Paper", 212, 354, 0, nullptr},
        {"Object", 218, 411, 0, w.GetObjectMenu()},
        {"Navigation", 214, 355, 0, w.GetNavigationMenu()},
        {"Database support", 215, 356, 0, nullptr},
        {"Create element", 216, 367, 0, w.GetElCreateMenu()},
        {"Help", 225, 420, 0, w.GetHelpMenu()}}},
      {w.GetObjectMenu(), 308, "Object property", 21, false, {}},
      {w.GetNavigationMenu(), 317, "", 0, true,
       {{"Bird view", 230, 431, 0, nullptr},
        {"Scale", 229, 432, 0, nullptr},
        {"Move hit to Center", 227, 433, 0, nullptr},
        {"Transpose", 228, 434, 0, nullptr}}},
      {w.GetElCreateMenu(), 300, "Create Element", 21, true,
       {{"As Rectangle", 201, 370, 371, nullptr},
        {"As Circle", 202, 368, 369, nullptr},
        {"As Text", 211, 374, 375, nullptr},
        {"Use Bitmap", 210, 376, 377, nullptr},
        {"Use Lib", 203, 372, 373, nullptr},
        {"Use Edges", 209, 346, 0, w.GetStartEdgeMenu()}}},
      {w.GetStartEdgeMenu(), 305, "", 0, true,
       {{"Polyline", 106, 331, 332, nullptr},
        {"Fillet", 107, 333, 334, nullptr},
        {"Fillet sharp", 108, 335, 336, nullptr},
        {"Spline", 199, 380, 381, nullptr},
        {"Arc", 109, 329, 330, nullptr}}},
      {w.GetHelpMenu(), 316, "", 0, true,
       {{"Help index", 220, 421, 0, nullptr},
        {"General help", 221, 422, 0, nullptr},
        {"Using help", 222, 420, 0, nullptr},
        {"How Do I", 223, 423, 0, nullptr},
        {"Product information", 224, 424, 0, nullptr}}},
  };
  ASSERT_NE(menus[0].menu->GetItemChoiceHook(), nullptr);
  for (const Menu& m : menus) {
    ASSERT_NE(m.menu, nullptr) << m.childId;
    SCOPED_TRACE(m.childId);
    EXPECT_EQ(w.GetChild(m.childId), m.menu);
    EXPECT_STREQ(m.menu->GetMenuTitle().Data(), m.title);
    EXPECT_EQ(m.menu->GetStripHeight(), m.strip);
    // The window's item-choice hook; the object menu has the root editor's instead.
    if (m.hook)
      EXPECT_EQ(m.menu->GetItemChoiceHook(), menus[0].menu->GetItemChoiceHook());
    else
      EXPECT_NE(m.menu->GetItemChoiceHook(), menus[0].menu->GetItemChoiceHook());
    if (m.items.empty()) {
      // The object menu is the root editor's scenario list, "Edit Objects" marked.
      EXPECT_GT(m.menu->Entries(), 0u);
      EXPECT_TRUE(m.menu->IsItemChecked(111));
      continue;
    }
    ASSERT_EQ(m.menu->Entries(), m.items.size());
    for (unsigned long i = 0; i < m.items.size(); ++i) {
      const Item& want = m.items[i];
      VK_MENU_ITEM* got = m.menu->At(i);
      ASSERT_TRUE(got && got->IsKindOf(VK_MAGIC_ITEM::Id)) << want.text;
      auto* item = static_cast<VK_MAGIC_ITEM*>(got);
      EXPECT_STREQ(item->Data(), want.text);
      EXPECT_EQ(item->GetId(), want.event) << want.text;
      ASSERT_NE(item->GetPicture(), nullptr) << want.text;
      EXPECT_EQ(item->GetPicture()->ResourceId(), want.picture) << want.text;
      if (want.second) {
        ASSERT_NE(item->GetSecondPicture(), nullptr) << want.text;
        EXPECT_EQ(item->GetSecondPicture()->ResourceId(), want.second) << want.text;
      } else {
        EXPECT_EQ(item->GetSecondPicture(), nullptr) << want.text;
      }
      EXPECT_EQ(item->GetSubmenu(), want.submenu) << want.text;
    }
  }
  // Built once: the getters answer the same menus again.
  EXPECT_EQ(w.GetWorkplaceMenu(), menus[0].menu);
  EXPECT_EQ(w.GetHelpMenu(), menus[5].menu);
}

// Which events reach a handler: the commands without one ("Paper", "Bird view", "As Circle",
// "Fillet sharp", ...) change nothing, the navigation commands start their modes.
TEST_F(EditorWindow, EventTableRoutesTheCommands) {
  struct Case {
    unsigned short event;
    unsigned char mode;
  };
  const Case cases[] = {{212, 0}, {214, 0}, {215, 0}, {216, 0}, {218, 0}, {230, 0}, {202, 0},
                        {210, 0}, {108, 0}, {199, 0}, {227, 1}, {228, 2}, {229, 4}};
  VK_GOBJECT_EDITOR* objects = win_->GetRoot()->GetObjectEditor();
  ASSERT_NE(objects, nullptr);
  for (const Case& c : cases) {
    const EDIT_SCENARIO* running = objects->GetScenario();
    send(*win_, c.event);
    EXPECT_EQ(win_->GetNavigationMode(), c.mode) << c.event;
    EXPECT_EQ(objects->GetScenario(), running) << c.event;
    if (c.mode) click(2, 200, 150);
    EXPECT_EQ(win_->GetNavigationMode(), 0) << c.event;
  }
  // The colour events need their data; with it the default colour changes.
  send(*win_, 208);
  const uint32_t before = win_->GetDefaultForeColor();
  send(*win_, 208, new VK_INT(0x123456));
  EXPECT_EQ(win_->GetDefaultForeColor(), 0x123456u);
  EXPECT_NE(before, 0x123456u);
}

TEST_F(EditorWindow, RightClickNobodyTakesOpensTheWorkplaceMenuThere) {
  withSquare();
  click(2, 300, 250);
  VK_MAGIC_MENU* menu = win_->GetWorkplaceMenu();
  ASSERT_TRUE(menu->IsVisible());
  EXPECT_EQ(menu->receiver, win_.get());
  // Its upper-left corner at the click (the top edge just above its top row).
  POINTL corner{0, menu->GetRectangle().y2 + 1};
  WinMapWindowPoints(menu->GetHandle(), win_->GetHandle(), &corner, 1);
  EXPECT_EQ(corner.x, 300);
  EXPECT_EQ(corner.y, 250);
  script("key esc\n");
  ASSERT_FALSE(menu->IsVisible());

  // On the square the object editor takes the click and opens its own menu.
  click(2, 130, 130);
  EXPECT_FALSE(menu->IsVisible());
  VK_WINDOW* elementMenu = win_->GetChild(VK_GOBJECT_EDITOR::ElementMenuId);
  ASSERT_NE(elementMenu, nullptr);
  EXPECT_TRUE(elementMenu->IsVisible());
  script("key esc\n");
}

TEST_F(EditorWindow, KeysZoomOnceAPressAndScrollOnKeyDownOnly) {
  // A press sends the character going down and coming up; it zooms once.
  script("key +\nkey -\n");
  EXPECT_DOUBLE_EQ(win_->GetScaleFactor(), 1.1 * 0.9);
  EXPECT_NE(win_->GetScaleFactor(), 1.0);
  win_->ScaleScreen(1.0 / (1.1 * 0.9));
  const VK_TRANSFORM_MATRIX start = win_->GetViewMatrix();
  // Arrow keys coming up do nothing.
  script("keyup right\nkeyup left\nkeyup up\nkeyup down\n");
  EXPECT_TRUE(std::memcmp(&start, &win_->GetViewMatrix(), sizeof start) == 0);
  // Going down, each moves the picture a tenth of the window: 40 and 30 pixels.
  struct Case {
    const char* key;
    VK_POINT shift;
  };
  const Case cases[] = {{"right", {-40, 0}}, {"left", {40, 0}}, {"up", {0, -30}}, {"down", {0, 30}}};
  for (const Case& c : cases) {
    const VK_POINT before = win_->PaperToWindow(VK_POINT(500, 500));
    script(std::string("keydown ") + c.key + "\nkeyup " + c.key + "\n");
    const VK_POINT after = win_->PaperToWindow(VK_POINT(500, 500));
    EXPECT_EQ(VK_POINT(after.x - before.x, after.y - before.y), c.shift) << c.key;
  }
}

// 'c' runs the colour dialog modally: keys go to it until it is closed, then to the window again.
TEST_F(EditorWindow, CKeyRunsTheColourDialogModally) {
  WinSetFocus(HWND_DESKTOP, win_->GetHandle());
  const VK_POINT at = win_->PaperToWindow(VK_POINT(500, 500));
  script("char c\nkey right\nkey esc\n");
  EXPECT_EQ(win_->PaperToWindow(VK_POINT(500, 500)), at);
  EXPECT_TRUE(WinIsWindowEnabled(win_->GetHandle()));
  script("key right\n");
  EXPECT_EQ(win_->PaperToWindow(VK_POINT(500, 500)), VK_POINT(at.x - 40, at.y));
}

TEST_F(EditorWindow, ZoomStopsAtTheLastFactorNotAboveTen) {
  double expected = 1.0;
  for (int i = 0; i < 30; ++i) {
    script("char +\n");
    if (expected * 1.1 <= 10.0) expected *= 1.1;
  }
  EXPECT_DOUBLE_EQ(win_->GetScaleFactor(), expected);
  EXPECT_GT(expected * 1.1, 10.0);
  EXPECT_GT(expected, 9.0);
}

// A window handed in: the editor window takes over its input and painting, has its own
// popup menu for scenario lists and leaves the window to its maker.
TEST(StandAloneEditor, TakesOverAWindowHandedIn) {
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 640, 480, nullptr};
  ASSERT_TRUE(pmConfigureDisplay(&cfg));
  HAB hab = WinInitialize(0);
  ASSERT_NE(hab, 0u);
  ASSERT_NE(WinCreateMsgQueue(hab, 0), 0u);
  ASSERT_TRUE(WinRegisterClass(hab, "host client", WinDefWindowProc, 0, 0));
  HWND h = WinCreateWindow(HWND_DESKTOP, "host client", "", WS_VISIBLE, 0, 0, 300, 200, 0, HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(h, 0u);
  {
    VK_GEDITOR_INTERFACE w(h);
    EXPECT_TRUE(w.IsFlag(VK_GEDITOR_INTERFACE::StandAlone));
    VK_WINDOW* list = w.GetChild(VK_GEDITOR_INTERFACE::ScenarioListMenuId);
    ASSERT_TRUE(list && list->IsKindOf(VK_VMENU::Id));
    // Painting: the paper moved right shows the strip left of it.
    w.TransposeScreen(VK_POINT(50, 0));
    runPending();
    EXPECT_EQ(desk(20, 100), 0x008080u);
    EXPECT_EQ(desk(80, 100), w.GetWorkplaceColor());
    // Input: a right click on the empty paper opens the workplace menu.
    std::string errors;
    ASSERT_TRUE(pmRunInputScript("click 2 200 150\n", "test", 0, &errors)) << errors;
    runPending();
    EXPECT_TRUE(w.GetWorkplaceMenu()->IsVisible());
    w.GetWorkplaceMenu()->Close();
    runPending();
  }
  // The window stays its maker's.
  EXPECT_TRUE(WinIsWindow(hab, h));
  WinDestroyWindow(h);
  WinTerminate(hab);
}

// An object editor that notes the window's shift state whenever an edit event reaches it.
class ShiftRecorder : public VK_GOBJECT_EDITOR {
 public:
  using VK_GOBJECT_EDITOR::VK_GOBJECT_EDITOR;
  unsigned long MakeYourBusiness(unsigned long code, VK_POINT& point) override {
    states.push_back(GetInterface()->GetShiftState());
    return VK_GOBJECT_EDITOR::MakeYourBusiness(code, point);
  }
  std::vector<unsigned long> states;
};

TEST(EditorWindowInput, ShiftPressedHeldReleasedThenFree) {
  VK_GEDITOR_INTERFACE w{VK_GEDITOR_INTERFACE::Bare};
  VK_GOBJECT object;
  ShiftRecorder editor(&object);
  w.SetRootEditor(&editor);
  const unsigned short S = VK_GEDITOR_INTERFACE::ShiftKey;
  for (unsigned short keys : {S, S, (unsigned short)0, (unsigned short)0}) w.MouseMove(VK_POINT(10, 10), 0, keys);
  EXPECT_EQ(editor.states, (std::vector<unsigned long>{2, 5, 8, 9}));
  editor.RemoveScenario();
  w.SetRootEditor(nullptr);
}

TEST_F(EditorWindow, PaintFillsOutsideThePaper) {
  const uint32_t outside = 0x008080, workplace = win_->GetWorkplaceColor();
  ASSERT_NE(workplace, outside);
  // The paper's lower-left corner at window (100, 50).
  win_->TransposeScreen(VK_POINT(100, 50));
  run();
  struct Case {
    LONG x, y;
    uint32_t colour;
  };
  // (The object browser covers (15, 200) to (174, 399) of the window.)
  const Case cases[] = {{0, 120, outside},  {99, 120, outside},  {100, 120, workplace}, {399, 299, workplace},
                        {250, 0, outside},  {250, 49, outside},  {250, 50, workplace},  {50, 20, outside}};
  for (const Case& c : cases) EXPECT_EQ(desk(c.x, c.y), c.colour) << c.x << " " << c.y;
  // Scrolled past the upper-right corner: strips right of 2599 and above 2199.
  win_->TransposeScreen(VK_POINT(-100 - 2600 + 200, -50 - 2200 + 150));
  run();
  const Case far[] = {{199, 149, workplace}, {200, 100, outside}, {100, 150, outside}, {399, 299, outside}};
  for (const Case& c : far) EXPECT_EQ(desk(c.x, c.y), c.colour) << c.x << " " << c.y;
}

// Whatever the zoom and scroll, a repaint covers all of its area: pixels spoiled there come
// back as a full repaint shows them, also at the window's edges and where two areas meet.
TEST_F(EditorWindow, RepaintCoversItsAreaAtEveryZoom) {
  withSquare();
  // The first pixels (at most ten) where the window differs from `want`.
  auto differing = [&](const std::vector<uint32_t>& want) {
    const std::vector<uint32_t> now = pixels(*win_);
    std::string bad;
    for (size_t i = 0, n = 0; i < now.size() && n < 10; ++i)
      if (now[i] != want[i]) bad += "(" + std::to_string(i % 400) + "," + std::to_string(i / 400) + ") ", ++n;
    return bad;
  };
  // Everything inverted, without telling the window.
  auto spoil = [&] {
    VK_POINT c[2] = {VK_POINT(-10, -10), VK_POINT(410, 310)};
    win_->TransformScreenPointToPaper(c, 2);
    VK_PSPACE& ps = win_->GetPresentationSpace();
    ps.XORDrawingOn();
    ps.SetColor(0xFFFFFF);
    ps.Box(VK_RECTANGLE(c[0], c[1]), DRO_OUTLINEFILL);
  };
  const double factors[] = {1.1, 1.1, 1.1, 0.9, 0.9, 0.9, 0.9, 0.9, 2.0, 3.0, 0.3};
  for (double f : factors) {
    win_->ScaleScreen(f);
    win_->TransposeScreen(VK_POINT(7, -3));
    const std::vector<uint32_t> full = repainted();
    spoil();
    win_->Invalidate();
    run();
    EXPECT_EQ(differing(full), "") << "whole window, scale " << win_->GetScaleFactor();
    spoil();
    const VK_RECTANGLE left(0, 0, 150, 299), right(151, 0, 399, 299);
    win_->Invalidate(&left);
    run();
    win_->Invalidate(&right);
    run();
    EXPECT_EQ(differing(full), "") << "two halves, scale " << win_->GetScaleFactor();
  }
}

// Navigation ends on a right click in every mode without moving the view; where a rubber band
// is up, it goes with it, leaving what a full repaint shows.
TEST_F(EditorWindow, RightClickEndsNavigationAndLeavesNoRubberBand) {
  withSquare();
  struct Case {
    unsigned short event;
    bool mark;          // a left click first: into mode 3 or 5
    unsigned char mode;  // the mode before the right click
  };
  const Case cases[] = {{227, false, 1}, {228, false, 2}, {229, false, 4}, {228, true, 3}, {229, true, 5}};
  const std::vector<uint32_t> clean = repainted();
  const VK_TRANSFORM_MATRIX start = win_->GetViewMatrix();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    send(*win_, c.event);
    EXPECT_TRUE(win_->AreControlsHidden());
    EXPECT_FALSE(win_->GetBrowserFrame()->IsVisible());
    if (c.mark) {
      click(1, 50, 60);
      move(250, 200);
      move(300, 220);
      const std::vector<uint32_t> banded = pixels(*win_);
      EXPECT_NE(banded, clean) << "the rubber band shows";
      // A repaint meanwhile (the window uncovered) keeps it.
      EXPECT_EQ(repainted(), banded);
    }
    EXPECT_EQ(win_->GetNavigationMode(), c.mode);
    click(2, 300, 220);
    EXPECT_EQ(win_->GetNavigationMode(), 0);
    EXPECT_TRUE(std::memcmp(&start, &win_->GetViewMatrix(), sizeof start) == 0);
    EXPECT_FALSE(win_->AreControlsHidden());
    EXPECT_TRUE(win_->GetBrowserFrame()->IsVisible());
    EXPECT_EQ(pixels(*win_), clean);
    EXPECT_EQ(repainted(), clean);
  }
}

// The texts and pointers of the modes, each set by the step of its mode.
TEST_F(EditorWindow, NavigationModesShowTheirTextsAndPointers) {
  struct Step {
    const char* input;
    unsigned char mode;
    const char* text;
    unsigned short pointer;
  };
  const Step steps[] = {
      {"move 200 150", 1, "Click left button to replace hit place on center, or right button to cancel navigation", 156},
      {"click 2 200 150", 0, kIdle, 114},
      {"move 200 150", 2, "Click left button to mark point, or right button to cancel navigation", 157},
      // The click sets the pointer where it is: the move that brings is the next mode's.
      {"click 1 200 150", 3, "Click left button to move marked point in this place, or right button to cancel navigation",
       158},
      {"move 210 150", 3, "Click left button to move marked point in this place, or right button to cancel navigation",
       158},
      {"click 2 210 150", 0, kIdle, 114},
      {"move 200 150", 4, "Click left button to start paint scale rectangle, or right button to cancel navigation", 100},
      {"click 1 200 150", 5, "Click left button to zoom scale rectangle, or right button to cancel navigation", 158},
      {"move 210 160", 5, "Click left button to zoom scale rectangle, or right button to cancel navigation", 158},
      {"click 2 210 160", 0, kIdle, 114},
  };
  const unsigned short commands[] = {227, 0, 228, 0, 0, 0, 229, 0, 0, 0};
  for (size_t i = 0; i < sizeof steps / sizeof *steps; ++i) {
    if (commands[i]) send(*win_, commands[i]);
    script(std::string(steps[i].input) + "\n");
    EXPECT_EQ(win_->GetNavigationMode(), steps[i].mode) << steps[i].input;
    EXPECT_STREQ(win_->GetDescription().Data(), steps[i].text) << steps[i].input;
    EXPECT_EQ(win_->GetMousePointer()->GetId(), steps[i].pointer) << steps[i].input;
  }
}

TEST_F(EditorWindow, NavigationMovesAndZoomsTheView) {
  auto windowOf = [&](VK_POINT paper) { return win_->PaperToWindow(paper); };
  // Move hit to centre: the clicked place to (200, 150), again and again.
  send(*win_, 227);
  click(1, 50, 60);
  EXPECT_EQ(windowOf(VK_POINT(50, 60)), VK_POINT(200, 150));
  click(1, 200, 100);
  EXPECT_EQ(windowOf(VK_POINT(50, 10)), VK_POINT(200, 150));
  EXPECT_EQ(win_->GetNavigationMode(), 1);
  click(2, 10, 10);

  // Transpose: the marked place goes where the second click is; then a new mark is taken.
  send(*win_, 228);
  const VK_POINT paperAt = [&] {
    VK_POINT p(100, 100);
    win_->TransformScreenPointToPaper(&p, 1);
    return p;
  }();
  click(1, 100, 100);
  move(150, 120);
  move(170, 140);
  const std::vector<uint32_t> beforeMove = pixels(*win_);
  click(1, 170, 140);
  EXPECT_EQ(win_->GetNavigationMode(), 2);
  EXPECT_EQ(windowOf(paperAt), VK_POINT(170, 140));
  // The rubber band is gone with the move: the screen is a full repaint.
  EXPECT_EQ(pixels(*win_), repainted());
  EXPECT_NE(beforeMove, pixels(*win_));
  click(1, 170, 140);
  EXPECT_EQ(win_->GetNavigationMode(), 3);
  click(2, 170, 140);

  // Zoom to a rectangle: 100 pixels wide on 400 zooms 4 times about its centre.
  const VK_POINT centre = [&] {
    VK_POINT p(149, 149);
    win_->TransformScreenPointToPaper(&p, 1);
    return p;
  }();
  send(*win_, 229);
  click(1, 100, 100);
  move(199, 199);
  click(1, 199, 199);
  EXPECT_EQ(win_->GetNavigationMode(), 4);
  EXPECT_DOUBLE_EQ(win_->GetScaleFactor(), 4.0);
  const VK_POINT c = windowOf(centre);
  EXPECT_LE(std::abs(c.x - 200), 1);
  EXPECT_LE(std::abs(c.y - 150), 1);
  // One pixel wide asks for 400: refused, but its centre still goes to the middle.
  const VK_POINT narrow = [&] {
    VK_POINT p(100, 125);
    win_->TransformScreenPointToPaper(&p, 1);
    return p;
  }();
  click(1, 100, 100);
  move(100, 150);
  click(1, 100, 150);
  EXPECT_EQ(win_->GetNavigationMode(), 4);
  EXPECT_DOUBLE_EQ(win_->GetScaleFactor(), 4.0);
  const VK_POINT n = windowOf(narrow);
  EXPECT_LE(std::abs(n.x - 200), 1);
  EXPECT_LE(std::abs(n.y - 150), 1);
  click(2, 10, 10);
  EXPECT_EQ(pixels(*win_), repainted());
}

// The creation commands reach the current object's editor, which creates on the next clicks;
// the menus show "Edit Objects" and "Edit Element" marked.
TEST_F(EditorWindow, CreationCommandsReachTheObjectEditorAndMarkTheMenus) {
  withSquare();
  // The object editor's element menu exists from a right click on the square.
  click(2, 130, 130);
  script("key esc\n");
  auto* elementMenu = static_cast<VK_MAGIC_MENU*>(win_->GetChild(VK_GOBJECT_EDITOR::ElementMenuId));
  ASSERT_NE(elementMenu, nullptr);
  struct Case {
    unsigned short event;
    unsigned long contourClass;
  };
  const Case cases[] = {{201, 0}, {106, 4618}, {107, 4622}, {109, 4620}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    win_->GetObjectMenu()->UnmarkAllItems();
    elementMenu->UnmarkAllItems();
    std::vector<VK_OBJECT*> before;
    VK_SLIST_ITERATOR old(*firstObject());
    while (VK_OBJECT* o = old()) before.push_back(o);
    send(*win_, c.event);
    EXPECT_TRUE(win_->GetObjectMenu()->IsItemChecked(111));
    EXPECT_TRUE(elementMenu->IsItemChecked(120));
    move(300, 200);
    EXPECT_STREQ(win_->GetDescription().Data(), "Master, click left mouse button to begin creations");
    click(1, 300, 200);
    move(350, 260);
    click(1, 350, 260);
    ASSERT_EQ(firstObject()->Entries(), before.size() + 1);
    VK_GELEMENT* made = nullptr;
    VK_SLIST_ITERATOR now(*firstObject());
    while (VK_OBJECT* o = now())
      if (std::find(before.begin(), before.end(), o) == before.end()) made = static_cast<VK_GELEMENT*>(o);
    ASSERT_NE(made, nullptr);
    if (c.contourClass) {
      VK_OBJECT* first = made->First();
      ASSERT_NE(first, nullptr);
      EXPECT_TRUE(first->IsKindOf(c.contourClass)) << first->ClassName();
    }
    click(2, 500 / 2, 10);
    script("key esc\n");
    win_->GetRoot()->RemoveScenario();
  }
}

// "Use Lib": the element chosen in the library dialog is placed where the pointer takes it; the
// dialog's event, which held the element, is gone by then.
TEST_F(EditorWindow, LibraryElementIsPlacedAfterTheDialogEnds) {
  vktest::TempDir dir;
  {
    std::unique_ptr<VK_GELEMENT> e(square(0, 0, 40));
    e->SetName(VK_STRING("sq"));
    ASSERT_TRUE(GetDefaultElementLib()->AddElement("sq", *e));
  }
  withSquare();
  // Where the dialog's client will be: a frame of the same kind at the same place.
  POINTL client{0, 0};
  {
    VK_FRAME probe(VK_VCOORD(VK_RECTANGLE(30, 80, 298, 261)), "Get from lib", new VK_FRAME_CLIENT,
                   FCF_TITLEBAR | FCF_DLGBORDER);
    probe.SetParentWindow(win_.get());
    ASSERT_TRUE(probe.SystemCreate());
    WinMapWindowPoints(probe.GetClient()->GetHandle(), HWND_DESKTOP, &client, 1);
  }
  run();
  auto at = [&](long x, long y) { return std::to_string(client.x + x) + " " + std::to_string(client.y + y); };
  // The first name, then "Create"; the dialog runs this when it is up.
  std::string errors;
  ASSERT_TRUE(pmRunInputScript("wait 100\nclick 1 " + at(50, 147) + "\nwait 200\nclick 1 " + at(50, 50) + "\n",
                               "test", 0, &errors))
      << errors;
  const unsigned long before = firstObject()->Entries();
  send(*win_, 203);
  run();
  EXPECT_TRUE(win_->GetObjectMenu()->IsItemChecked(111));
  move(300, 200);
  move(320, 210);
  click(1, 320, 210);
  ASSERT_EQ(firstObject()->Entries(), before + 1);
  bool placed = false;
  VK_SLIST_ITERATOR it(*firstObject());
  while (VK_OBJECT* o = it()) placed = placed || static_cast<VK_GELEMENT*>(o)->GetName() == VK_STRING("sq");
  EXPECT_TRUE(placed);
  win_->GetRoot()->RemoveScenario();
}

// Outside a container the scenario list comes up in the window's own popup menu (child 52), at
// the work point; items that are not menu items are let go.
TEST_F(EditorWindow, ScenarioListOutsideAContainerUsesTheWindowsOwnMenu) {
  win_->SetWorkPoint(VK_POINT(60, 200));
  VK_FROZEN_CALL sender;
  auto* items = new VK_SLIST;
  items->Append(new VK_MENU_ITEM("Rote element", 142));
  items->Append(new VK_INT(7));
  VK_EVENT e(110, items);
  e.sender = &sender;
  win_->EventHandle(&e);
  run();
  VK_WINDOW* held = win_->GetChild(VK_GEDITOR_INTERFACE::ScenarioListMenuId);
  ASSERT_TRUE(held && held->IsKindOf(VK_VMENU::Id));
  auto* menu = static_cast<VK_VMENU*>(held);
  ASSERT_EQ(menu->Entries(), 1u);
  EXPECT_STREQ(menu->At(0)->Data(), "Rote element");
  EXPECT_EQ(menu->receiver, &sender);
  ASSERT_TRUE(menu->IsVisible());
  POINTL corner{0, menu->GetRectangle().y2 + 1};
  WinMapWindowPoints(menu->GetHandle(), win_->GetHandle(), &corner, 1);
  EXPECT_EQ(corner.x, 60);
  EXPECT_EQ(corner.y, 200);
  menu->Close();
}

// A window of its own for each container: the container fills its frame, the editor window
// fills the container.
class Container : public ::testing::Test {
 protected:
  void SetUp() override {
    PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 800, 600, nullptr};
    ASSERT_TRUE(pmConfigureDisplay(&cfg));
    hab_ = WinInitialize(0);
    ASSERT_NE(hab_, 0u);
    ASSERT_NE(WinCreateMsgQueue(hab_, 0), 0u);
    go_ = new GO_EDITOR;
    host_ = std::make_unique<VK_VWINDOW>(VK_VCOORD(0, 0, 700, 500), "host");
    host_->AddChild(5, go_);
    go_->SetPosition(new VK_FILLING_POSITION);
    ASSERT_TRUE(host_->SystemCreate());
    runPending();
  }
  void TearDown() override {
    host_.reset();
    WinTerminate(hab_);
  }
  HAB hab_ = 0;
  GO_EDITOR* go_ = nullptr;
  std::unique_ptr<VK_VWINDOW> host_;
};

TEST(FillingPosition, FillsTheParentLessItsMargin) {
  VK_FILLING_POSITION p;
  VK_RECTANGLE parent(0, 0, 499, 299);
  EXPECT_EQ(p.Rectangle(parent), parent);
  // Put at (10, 20), 400 by 250 inside 500 by 300: margins 100 and 50 from then on.
  p.Adjust(VK_RECTANGLE(10, 20, 409, 269), parent);
  EXPECT_EQ(p.dx, 100);
  EXPECT_EQ(p.dy, 50);
  EXPECT_EQ(p.Rectangle(parent), VK_RECTANGLE(10, 20, 409, 269));
  EXPECT_EQ(p.Rectangle(VK_RECTANGLE(0, 0, 799, 599)), VK_RECTANGLE(10, 20, 709, 569));
  std::unique_ptr<VK_OBJECT> copy(p.Duplicate());
  EXPECT_TRUE(copy->IsEqual(&p));
  EXPECT_EQ(static_cast<VK_VCOORD*>(copy.get())->Rectangle(parent), p.Rectangle(parent));
}

TEST_F(Container, HoldsAWorkMenuAndAnEditorWindowFillingIt) {
  EXPECT_EQ(go_->GetChild(GO_EDITOR::WorkMenuId), go_->GetWorkMenu());
  ASSERT_TRUE(go_->GetWorkMenu() && go_->GetWorkMenu()->IsKindOf(VK_VMENU::Id));
  VK_GEDITOR_INTERFACE* ed = go_->GetEditor();
  ASSERT_NE(ed, nullptr);
  ASSERT_NE(ed->GetHandle(), 0u);
  EXPECT_EQ(ed->GetPlacement(), VK_RECTANGLE(0, 0, 699, 499));
  EXPECT_TRUE(go_->GetStyle() & WS_CLIPCHILDREN);
  EXPECT_TRUE(go_->IsFlag(VK_WF_OWNPAINT));
  EXPECT_EQ(go_->GetMousePointer()->GetId(), 106);
  EXPECT_STREQ(ed->GetPaper() ? static_cast<VK_GOBJECT*>(ed->GetPaper()->First())->GetName().Data() : "",
               "First Object");
  // The container grows; the editor window with it.
  ASSERT_TRUE(host_->SetPlacement(VK_RECTANGLE(0, 0, 759, 549)));
  runPending();
  EXPECT_EQ(ed->GetPlacement(), VK_RECTANGLE(0, 0, 759, 549));
  // A copy is the window alone.
  std::unique_ptr<GO_EDITOR> copy(static_cast<GO_EDITOR*>(go_->Duplicate()));
  EXPECT_EQ(copy->GetWorkMenu(), nullptr);
  EXPECT_EQ(copy->ChildCount(), 0u);
  EXPECT_EQ(copy->GetClickPoint(), VK_POINT(0, 0));
}

TEST_F(Container, CreateNewObjectPutsAnEditorWindowAtTheLastRightClick) {
  VK_GEDITOR_INTERFACE* old = go_->GetEditor();
  go_->MouseButtonClick(1, VK_POINT(5, 5), 0, 0);
  go_->MouseButtonClick(2, VK_POINT(40, 30), 0, 0);
  go_->MouseButtonClick(3, VK_POINT(7, 7), 0, 0);
  EXPECT_EQ(go_->GetClickPoint(), VK_POINT(40, 30));
  // Only a menu item's event makes one.
  send(*go_, 100, new VK_INT(1));
  send(*go_, 100);
  EXPECT_EQ(go_->GetEditor(), old);
  send(*go_, 100, new VK_MENU_ITEM("New", 100));
  VK_GEDITOR_INTERFACE* made = go_->GetEditor();
  ASSERT_NE(made, nullptr);
  runPending();
  ASSERT_NE(made->GetHandle(), 0u);
  EXPECT_EQ(made->GetPlacement(), VK_RECTANGLE(40, 30, 619, 409));
  EXPECT_EQ(VK_GEDITOR_INTERFACE::Current(), made);
  ASSERT_NE(made->GetPaper(), nullptr);
  EXPECT_EQ(made->GetPaper()->Entries(), 1u);
}

// A scenario list offered to a hosted editor window comes up in the container's work menu,
// at the editor's work point seen from the container, and its choice goes to the sender.
TEST_F(Container, ScenarioListOfAHostedEditorUsesTheWorkMenu) {
  go_->MouseButtonClick(2, VK_POINT(100, 50), 0, 0);
  send(*go_, 100, new VK_MENU_ITEM("New", 100));
  VK_GEDITOR_INTERFACE* ed = go_->GetEditor();
  runPending();
  ed->SetWorkPoint(VK_POINT(20, 300));
  VK_FROZEN_CALL sender;
  auto* items = new VK_SLIST;
  items->Append(new VK_MENU_ITEM("Move", 117));
  items->Append(new VK_MENU_ITEM("Copy", 122));
  VK_EVENT e(110, items);
  e.sender = &sender;
  ed->EventHandle(&e);
  EXPECT_EQ(items->Entries(), 0u);
  VK_VMENU* menu = go_->GetWorkMenu();
  ASSERT_EQ(menu->Entries(), 2u);
  EXPECT_STREQ(menu->At(0)->Data(), "Move");
  EXPECT_STREQ(menu->At(1)->Data(), "Copy");
  EXPECT_EQ(menu->receiver, &sender);
  EXPECT_EQ(ed->GetChild(VK_GEDITOR_INTERFACE::ScenarioListMenuId), nullptr);
  runPending();
  ASSERT_TRUE(menu->IsVisible());
  POINTL corner{0, menu->GetRectangle().y2 + 1};
  WinMapWindowPoints(menu->GetHandle(), go_->GetHandle(), &corner, 1);
  EXPECT_EQ(corner.x, 120);
  EXPECT_EQ(corner.y, 350);
  menu->Close();
}

}  // namespace
