// Picture menus over a headless window system: the classes' identity, the items' size and
// drawing (pixels of the desktop), the tear-off strip and the tool window's geometry, marks
// shown in the menu and on the tool buttons, the setup and item-choice hooks, the pointers,
// and scenario items chosen by text from an input script.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VK_FACT.h"
#include "VK_GEDIT.h"
#include "pm_display.h"
#include "vk_mmenu.h"
#include "vk_sitem.h"

namespace {

// Pixel (x, y) of the desktop, y up, as 0x00RRGGBB.
uint32_t desk(LONG x, LONG y) {
  cairo_surface_t* s = pmQueryDesktopSurface();
  cairo_surface_flush(s);
  const int h = cairo_image_surface_get_height(s);
  uint32_t px;
  std::memcpy(&px, cairo_image_surface_get_data(s) + (size_t)(h - 1 - y) * cairo_image_surface_get_stride(s) + 4 * (size_t)x, 4);
  return px & 0xFFFFFF;
}

// Pixels of the desktop over which a bitmap placed at (x, y) of a window differs from it.
int differsFrom(const VK_BITMAP& b, const VK_WINDOW& w, LONG x, LONG y) {
  POINTL o{x, y};
  WinMapWindowPoints(w.GetHandle(), HWND_DESKTOP, &o, 1);
  int n = 0;
  for (uint32_t j = 0; j < b.Height(); ++j)
    for (uint32_t i = 0; i < b.Width(); ++i) n += desk(o.x + (LONG)i, o.y + (LONG)j) != b.Pixel(i, j);
  return n;
}

uint32_t at(const VK_WINDOW& w, LONG x, LONG y) {
  POINTL o{x, y};
  WinMapWindowPoints(w.GetHandle(), HWND_DESKTOP, &o, 1);
  return desk(o.x, o.y);
}

std::string where(const VK_WINDOW& w, LONG x, LONG y) {
  POINTL o{x, y};
  WinMapWindowPoints(w.GetHandle(), HWND_DESKTOP, &o, 1);
  return std::to_string(o.x) + " " + std::to_string(o.y);
}

// Records the events it is sent (any id from 100 to 130).
class Receiver : public VK_FROZEN_CALL {
 public:
  Receiver() {
    for (unsigned short id = 100; id <= 130; ++id) {
      USER_PROPERTY p{VkHandler(&Receiver::Take), id, 0, 0, 0, 0, 0, nullptr};
      RedirectProperty(&p);
    }
  }
  vk_boolean Take(VK_OBJECT*, VK_EVENT* e, unsigned short, VK_FROZEN_CALL*) {
    ids.push_back(e->id);
    data.push_back(e->data);
    return 1;
  }
  std::vector<unsigned short> ids;
  std::vector<VK_OBJECT*> data;
};

// What the hooks were given.
std::vector<std::string> hookLog;

void choiceHook(VK_EVENT* e) {
  hookLog.push_back("choice " + std::to_string(e->id) + " " + static_cast<VK_STRING*>(e->data)->Data());
}

// A setup client that tells which dialog it is in and closes it as soon as the dialog runs.
class ClosingSetup : public VK_FRAME_CLIENT {
 public:
  vk_boolean FinishCreate() override {
    VK_FRAME* f = GetFrame();
    VK_RECTANGLE r = f ? f->GetPlacement() : VK_RECTANGLE();
    hookLog.push_back(std::string("dialog \"") + (f ? f->GetTitle().Data() : "") + "\" " + std::to_string(r.Width()) +
                      "x" + std::to_string(r.Height()));
    WinPostMsg(GetHandle(), WM_CLOSE, MPVOID, MPVOID);
    return VK_FRAME_CLIENT::FinishCreate();
  }
};

VK_WINDOW* setupHook(VK_MAGIC_ITEM* item) {
  hookLog.push_back(std::string("setup ") + item->Data());
  return new ClosingSetup();
}

class MagicMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 640, 480, nullptr};
    ASSERT_TRUE(pmConfigureDisplay(&cfg));
    hab_ = WinInitialize(0);
    ASSERT_NE(hab_, 0u);
    ASSERT_NE(WinCreateMsgQueue(hab_, 0), 0u);
    owner_ = std::make_unique<VK_VWINDOW>(VK_VCOORD(0, 0, 640, 480), "owner");
    ASSERT_TRUE(owner_->SystemCreate());
    hookLog.clear();
    run();
  }
  void TearDown() override {
    owner_.reset();
    WinTerminate(hab_);
  }
  void run() {
    ASSERT_GE(pmProcessPending(), 0);
    for (int i = 0; i < 10000 && pmInputScriptRunning(); ++i) ASSERT_TRUE(pmAdvanceClock(10));
    ASSERT_GE(pmProcessPending(), 0);
  }
  static void script(const std::string& text) {
    std::string errors;
    ASSERT_TRUE(pmRunInputScript(text, "test", 0, &errors)) << errors;
  }
  // A menu of the owner under id 312 with `count` items 117, 118, ... (pictures 337/338 ...).
  VK_MAGIC_MENU* menu(const char* title, vk_boolean titled, int count, unsigned long id = 312) {
    auto* m = new VK_MAGIC_MENU(title, titled);
    owner_->AddChild(id, m);
    for (int i = 0; i < count; ++i) {
      const unsigned short pic = static_cast<unsigned short>(337 + 2 * (i % 4));
      m->Append(new VK_MAGIC_ITEM(VK_STRING(("Item " + std::to_string(i)).c_str()), static_cast<unsigned short>(117 + i),
                                  new VK_BITMAP(pic), new VK_BITMAP(static_cast<unsigned short>(pic + 1))),
                VK_MAGIC_ITEM::OwnerDrawn);
    }
    return m;
  }
  void popUp(VK_MAGIC_MENU* m, LONG x = 100, LONG y = 400) {
    ASSERT_TRUE(m->PopUp(VK_POINT(x, y)));
    run();
    ASSERT_TRUE(m->IsVisible());
  }
  void clickStrip(VK_MAGIC_MENU* m) {
    const VK_RECTANGLE r = m->GetRectangle();
    script("click 1 " + where(*m, r.Width() / 2, r.y2 - 5) + "\n");
    run();
  }
  HAB hab_ = 0;
  std::unique_ptr<VK_VWINDOW> owner_;
};

TEST(MagicClasses, AnswerTheirIdentityAndAreBuiltByTheFactory) {
  struct Case {
    unsigned long id;
    const char* name;
    std::vector<unsigned long> ids;
  };
  const Case cases[] = {
      {5150, "VK_MAGIC_ITEM::", {5150, 5131, 4096}},
      {5149, "VK_MAGIC_MENU::", {5149, VK_VMENU::Id, VK_CONTROL::Id, 5121, 5120, 4864, 4096}},
      {4630, "VK_SCENARIO_ITEM::", {4630, 5150, 5131, 4096}},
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
  // Every constructor makes an owner-drawn item; the menu's strip follows the flag.
  EXPECT_EQ(VK_MAGIC_ITEM("Paper", 212).GetStyle(), MIS_OWNERDRAW);
  EXPECT_EQ(VK_MAGIC_ITEM().GetStyle(), MIS_OWNERDRAW);
  EXPECT_EQ(VK_MAGIC_MENU("Line", 1).GetStripHeight(), 21);
  EXPECT_EQ(VK_MAGIC_MENU("", 0).GetStripHeight(), 0);
  EXPECT_EQ(VK_MAGIC_MENU().GetStripHeight(), 21);
  EXPECT_TRUE(VK_MAGIC_MENU("Line", 1).IsFlag(512));
}

TEST(ScenarioItems, TakeTheRowsNameAndKeepRowAndEditor) {
  SCENARIO_DEF row{};
  row.name = "Move Vertex";
  auto* pic = new VK_BITMAP(337);
  VK_SCENARIO_ITEM item(&row, 117, pic, new VK_BITMAP(338));
  EXPECT_STREQ(item.Data(), "Move Vertex");
  EXPECT_EQ(item.GetId(), 117);
  EXPECT_EQ(item.GetScenario(), &row);
  EXPECT_EQ(item.GetPicture(), pic);
  auto* editor = reinterpret_cast<VK_GRAPHICAL_EDITOR*>(&row);  // only recorded, never used here
  item.SetEditor(editor);
  std::unique_ptr<VK_SCENARIO_ITEM> copy(static_cast<VK_SCENARIO_ITEM*>(item.Duplicate()));
  EXPECT_EQ(copy->GetScenario(), &row);
  EXPECT_EQ(copy->GetEditor(), editor);
  EXPECT_STREQ(copy->Data(), "Move Vertex");
  // The copy has pictures of its own (each item deletes its pictures).
  ASSERT_TRUE(copy->GetPicture());
  EXPECT_NE(copy->GetPicture(), pic);
  EXPECT_TRUE(copy->GetPicture()->IsEqual(pic));
  std::unique_ptr<VK_OBJECT> fresh(item.NewSpecies());
  EXPECT_EQ(static_cast<VK_SCENARIO_ITEM*>(fresh.get())->GetScenario(), nullptr);
  // A row without a name gives an empty text.
  SCENARIO_DEF unnamed{};
  EXPECT_STREQ(VK_SCENARIO_ITEM(&unnamed, 118).Data(), "");
  EXPECT_STREQ(VK_SCENARIO_ITEM(nullptr, 118).Data(), "");
}

TEST_F(MagicMenu, ItemsMeasureTheirTextPictureAndCharacterBox) {
  VK_PSPACE ps;
  ASSERT_TRUE(ps.CreateMemory(200, 50));
  OWNERITEM oi{};
  oi.hps = ps;
  SIZEF box{0, 0};
  ASSERT_TRUE(GpiQueryCharBox(ps, &box));
  const long boxHeight = box.cy >> 16;
  ASSERT_GT(boxHeight, 0);
  ASSERT_LT(boxHeight, 19);
  VK_MAGIC_ITEM plain("Move Vertex", 117);
  VK_MAGIC_ITEM pictured(VK_STRING("Move Vertex"), 117, new VK_BITMAP(337), nullptr);
  VK_MAGIC_ITEM empty("", 118);
  VK_RECTANGLE a, b, c;
  ASSERT_TRUE(plain.GetSize(a, &oi));
  ASSERT_TRUE(pictured.GetSize(b, &oi));
  ASSERT_TRUE(empty.GetSize(c, &oi));
  EXPECT_EQ(a.x1, 0);
  EXPECT_EQ(a.y1, 0);
  EXPECT_GT(a.Width(), 40);                // the text
  EXPECT_EQ(a.Height(), boxHeight + 2);    // the character box
  EXPECT_EQ(b.Width(), a.Width() + 19 + 4);
  EXPECT_EQ(b.Height(), 19 + 2);           // the taller picture
  EXPECT_EQ(c.Width(), 0);
}

// The widest item's text ends before the menu's edge, and an item's text before its submenu arrow.
TEST_F(MagicMenu, ItemsLeaveRoomForTheArrowAndAMarginAfterTheText) {
  VK_MAGIC_MENU* m = menu("Workplace", 0, 0);
  auto* sub = new VK_MAGIC_MENU("", 0);
  owner_->AddChild(172, sub);
  sub->Append(new VK_MAGIC_ITEM("As Rectangle", 112), VK_MAGIC_ITEM::OwnerDrawn);
  auto* wide = new VK_MAGIC_ITEM(VK_STRING("Database support"), 110, new VK_BITMAP(337), nullptr);
  auto* create = new VK_MAGIC_ITEM(VK_STRING("Create element of a long name"), 111, new VK_BITMAP(339), nullptr);
  m->Append(wide, VK_MAGIC_ITEM::OwnerDrawn);
  m->AppendSubmenu(create, sub, VK_MAGIC_ITEM::OwnerDrawn);
  popUp(m);
  VK_PSPACE ps;
  ASSERT_TRUE(ps.CreateMemory(200, 50));
  OWNERITEM oi{};
  oi.hps = ps;
  VK_RECTANGLE wideSize, createSize, wideRect, createRect;
  ASSERT_TRUE(wide->GetSize(wideSize, &oi));
  ASSERT_TRUE(create->GetSize(createSize, &oi));
  ASSERT_GT(createSize.Width(), wideSize.Width());
  ASSERT_TRUE(m->GetItemRect(110, wideRect));
  ASSERT_TRUE(m->GetItemRect(111, createRect));
  // The arrow's left edge lies 15 pixels in from the item's right edge.
  EXPECT_GE(createRect.Width() - 15, createSize.Width() + 2);
  // Every item of a menu spans it.
  EXPECT_EQ(wideRect.Width(), createRect.Width());
  // The submenu's only item, the widest there, keeps a margin after its text.
  popUp(sub, 300, 400);
  VK_RECTANGLE subSize, subRect;
  ASSERT_TRUE(sub->At(0)->IsKindOf(VK_MAGIC_ITEM::Id));
  ASSERT_TRUE(static_cast<VK_MAGIC_ITEM*>(sub->At(0))->GetSize(subSize, &oi));
  ASSERT_TRUE(sub->GetItemRect(112, subRect));
  EXPECT_GE(subRect.Width(), subSize.Width() + 4);
}

TEST_F(MagicMenu, ItemsDrawPictureCheckMarkTextArrowAndHighlight) {
  VK_MAGIC_MENU* m = menu("Vertex", 1, 0);
  auto* sub = new VK_MAGIC_MENU("", 0);
  owner_->AddChild(172, sub);
  sub->Append(new VK_MAGIC_ITEM("Arc", 112), VK_MAGIC_ITEM::OwnerDrawn);
  m->AppendSubmenu(new VK_MAGIC_ITEM(VK_STRING("Insert Edge"), 111, new VK_BITMAP(346), new VK_BITMAP(328)), sub,
                   VK_MAGIC_ITEM::OwnerDrawn);
  m->Append(new VK_MAGIC_ITEM(VK_STRING("Mark vertex"), 120, new VK_BITMAP(343), new VK_BITMAP(344)),
            VK_MAGIC_ITEM::OwnerDrawn);
  m->Append(new VK_MAGIC_ITEM("Plain", 121));  // owner-drawn without asking
  ASSERT_TRUE(m->MarkItem(120));
  popUp(m);
  VK_RECTANGLE edge, mark, plain;
  ASSERT_TRUE(m->GetItemRect(111, edge));
  ASSERT_TRUE(m->GetItemRect(120, mark));
  ASSERT_TRUE(m->GetItemRect(121, plain));
  EXPECT_EQ(edge.Height(), 21);
  EXPECT_EQ(mark.y2, edge.y1 - 1);
  // The strip lies above the first item.
  EXPECT_EQ(m->GetRectangle().y2 - edge.y2, 21 + 2);  // strip and the menu's border
  EXPECT_EQ(differsFrom(VK_BITMAP(311), *m, (m->GetRectangle().Width() % 9) / 2, edge.y2 + 1 + 2), 0);
  EXPECT_EQ(differsFrom(VK_BITMAP(311), *m, (m->GetRectangle().Width() % 9) / 2 + 9, edge.y2 + 1 + 2), 0);
  // Not highlighted: pale grey inside, the picture at the left edge one pixel up, the check
  // mark after picture and 4 pixels, the arrow 15 pixels from the right edge.
  EXPECT_EQ(at(*m, edge.x2 - 1, edge.y1 + 1), 0xCCCCCCu);
  EXPECT_EQ(differsFrom(VK_BITMAP(346), *m, edge.x1, edge.y1 + 1), 0);
  EXPECT_EQ(differsFrom(VK_BITMAP(348), *m, edge.x2 + 1 - 15, edge.y1 + 1), 0);
  EXPECT_EQ(differsFrom(VK_BITMAP(343), *m, mark.x1, mark.y1 + 1), 0);
  EXPECT_EQ(differsFrom(VK_BITMAP(316), *m, mark.x1 + 19 + 4, mark.y1 + 1), 0);
  EXPECT_NE(differsFrom(VK_BITMAP(316), *m, edge.x1 + 19 + 4, edge.y1 + 1), 0);  // no mark there
  // Dark text after the mark (x + 11), and on an item without a picture 2 pixels in.
  auto inkIn = [&](const VK_RECTANGLE& r, LONG x0, LONG x1, bool light) {
    int n = 0;
    for (LONG y = r.y1 + 1; y < r.y2; ++y)
      for (LONG x = x0; x <= x1; ++x) {
        const uint32_t c = at(*m, x, y);
        const uint32_t lo = std::min({c >> 16, (c >> 8) & 0xFF, c & 0xFF}), hi = std::max({c >> 16, (c >> 8) & 0xFF, c & 0xFF});
        n += light ? lo > 0xE0 : hi < 0x40;
      }
    return n;
  };
  EXPECT_GT(inkIn(mark, mark.x1 + 34, mark.x1 + 44, false), 0);
  EXPECT_EQ(inkIn(plain, plain.x1 + 1, plain.x1 + 1, false), 0);
  EXPECT_GT(inkIn(plain, plain.x1 + 2, plain.x1 + 8, false), 0);
  // Over "Insert Edge": dark blue with white text, the highlighted arrow; the one-pixel rim
  // stays the menu's.
  script("move " + where(*m, (edge.x1 + edge.x2) / 2, (edge.y1 + edge.y2) / 2) + "\n");
  run();
  EXPECT_EQ(at(*m, edge.x2 - 1, edge.y1 + 1), 0x000080u);
  EXPECT_EQ(at(*m, edge.x2, edge.y1 + 1), 0xCCCCCCu);
  EXPECT_EQ(differsFrom(VK_BITMAP(349), *m, edge.x2 + 1 - 15, edge.y1 + 1), 0);
  EXPECT_GT(inkIn(edge, edge.x1 + 23, edge.x2 - 16, true), 10);
  EXPECT_EQ(inkIn(edge, edge.x1 + 23, edge.x2 - 16, false), 0);
  // Highlight and mark are the item's: the platform's own marks (an inverted box, its check
  // mark) are not drawn over them.
  EXPECT_EQ(differsFrom(VK_BITMAP(346), *m, edge.x1, edge.y1 + 1), 0);
  EXPECT_EQ(at(*m, mark.x2 - 1, mark.y1 + 1), 0xCCCCCCu);
}

TEST_F(MagicMenu, TheStripTearsTheMenuOffIntoAToolWindowOverIt) {
  struct Case {
    int items;
    int rows;
  };
  for (const Case& c : {Case{5, 2}, Case{4, 1}, Case{9, 3}, Case{1, 1}}) {
    SCOPED_TRACE(c.items);
    VK_MAGIC_MENU* m = menu("Tools", 1, c.items, 400);
    popUp(m, 150, 350);
    const VK_RECTANGLE placed = m->GetPlacement();
    clickStrip(m);
    EXPECT_FALSE(m->IsVisible());
    VK_FRAME* tool = m->GetToolFrame();
    ASSERT_TRUE(tool);
    EXPECT_EQ(owner_->GetChild(401), tool);
    EXPECT_STREQ(tool->GetTitle().Data(), "Tools");
    EXPECT_TRUE(tool->IsVisible());
    EXPECT_EQ(tool->GetPlacement(),
              VK_RECTANGLE(placed.x1, placed.y1, placed.x1 + 163, placed.y1 + 39 * c.rows + 21));
    VK_MT_CLIENT* client = m->GetToolClient();
    ASSERT_TRUE(client);
    EXPECT_EQ(tool->GetClient(), client);
    ASSERT_EQ(client->ItemIds().size(), static_cast<size_t>(c.items));
    // Four a row from the upper left, the last row lowest; every button inside the client.
    const long h = client->GetRectangle().Height();
    EXPECT_EQ(client->CellOrigin(0), VK_POINT(2, static_cast<int32_t>(h - 41)));
    const VK_POINT last = client->CellOrigin(static_cast<size_t>(c.items - 1));
    EXPECT_EQ(last.y, h - 41 - 39 * (c.rows - 1));
    EXPECT_GE(last.y, 0);
    EXPECT_LE(client->CellOrigin(3).x + 38, client->GetRectangle().x2);
    // Each item's button: not marked, its second picture 4 right and 3 up.
    for (size_t i = 0; i < client->ItemIds().size(); ++i) {
      VK_POINT o = client->CellOrigin(i);
      EXPECT_EQ(at(*client, o.x + 1, o.y + 1), VK_BITMAP(315).Pixel(1, 1));
      EXPECT_EQ(at(*client, o.x + 37, o.y + 37), VK_BITMAP(315).Pixel(37, 37));
      VK_MAGIC_ITEM* item = static_cast<VK_MAGIC_ITEM*>(m->FindItem(client->ItemIds()[i]));
      EXPECT_EQ(differsFrom(*item->GetSecondPicture(), *client, o.x + 4, o.y + 3), 0);
    }
    // The strip again: the same window comes back.
    tool->Hide();
    popUp(m, 150, 350);
    clickStrip(m);
    EXPECT_EQ(m->GetToolFrame(), tool);
    EXPECT_TRUE(tool->IsVisible());
    delete owner_->RemoveChild(400);  // the menu takes its tool window with it
    EXPECT_EQ(owner_->GetChild(401), nullptr);
  }
}

TEST_F(MagicMenu, MarkingShowsInTheMenuAndOnTheToolButtonsAtOnce) {
  VK_MAGIC_MENU* m = menu("Element", 1, 5);  // items 117 to 121
  popUp(m);
  ASSERT_TRUE(m->TearOff());
  run();
  VK_MT_CLIENT* client = m->GetToolClient();
  ASSERT_TRUE(client);
  const VK_POINT o = client->CellOrigin(3);  // item 120
  ASSERT_EQ(client->ItemIds()[3], 120);
  const VK_BITMAP& second = *static_cast<VK_MAGIC_ITEM*>(m->FindItem(120))->GetSecondPicture();
  EXPECT_EQ(differsFrom(second, *client, o.x + 4, o.y + 3), 0);
  // No message runs in between: the button is pressed when MarkItem returns.
  ASSERT_TRUE(m->MarkItem(120));
  EXPECT_TRUE(m->IsItemChecked(120));
  EXPECT_EQ(at(*client, o.x + 1, o.y + 1), VK_BITMAP(314).Pixel(1, 1));
  EXPECT_EQ(differsFrom(second, *client, o.x + 5, o.y + 4), 0);
  EXPECT_NE(VK_BITMAP(314).Pixel(1, 1), VK_BITMAP(315).Pixel(1, 1));
  // The others stay raised.
  const VK_POINT other = client->CellOrigin(0);
  EXPECT_EQ(at(*client, other.x + 1, other.y + 1), VK_BITMAP(315).Pixel(1, 1));
  ASSERT_TRUE(m->UnmarkAllItems());
  EXPECT_FALSE(m->IsItemChecked(120));
  EXPECT_EQ(at(*client, o.x + 1, o.y + 1), VK_BITMAP(315).Pixel(1, 1));
  ASSERT_TRUE(m->MarkItem(118));
  ASSERT_TRUE(m->UnmarkItem(118));
  EXPECT_FALSE(m->IsItemChecked(118));
  EXPECT_FALSE(m->MarkItem(999));
}

TEST_F(MagicMenu, ToolButtonsMarkTheirItemAndCallTheHooks) {
  VK_MAGIC_MENU* m = menu("Element", 1, 5);
  m->SetItemChoiceHook(choiceHook);
  popUp(m);
  ASSERT_TRUE(m->TearOff());
  run();
  VK_MT_CLIENT* client = m->GetToolClient();
  ASSERT_TRUE(m->MarkItem(117));
  const VK_POINT o = client->CellOrigin(2);  // item 119
  EXPECT_STREQ(client->GetDescription(VK_POINT(o.x + 37, o.y)).Data(), "Item 2");
  EXPECT_EQ(&client->GetDescription(VK_POINT(o.x + 38, o.y)), &client->GetDescription());  // between buttons
  script("click 1 " + where(*client, o.x + 10, o.y + 10) + "\n");
  run();
  EXPECT_EQ(hookLog, (std::vector<std::string>{"choice 119 Item 2"}));
  EXPECT_TRUE(m->IsItemChecked(119));
  EXPECT_FALSE(m->IsItemChecked(117));
  EXPECT_EQ(at(*client, o.x + 1, o.y + 1), VK_BITMAP(314).Pixel(1, 1));
  // Button 2 with a setup hook: the item's setup too (the dialog closes itself).
  m->SetSetupHook(setupHook);
  hookLog.clear();
  const VK_POINT p = client->CellOrigin(4);  // item 121
  script("click 2 " + where(*client, p.x + 10, p.y + 10) + "\n");
  run();
  EXPECT_EQ(hookLog, (std::vector<std::string>{"setup Item 4", "dialog \"Item 4 - Setup\" 434x361",
                                               "choice 121 Item 4"}));
  EXPECT_TRUE(m->IsItemChecked(121));
  // Outside every button: nothing.
  hookLog.clear();
  script("click 1 " + where(*client, 1, 1) + "\n");
  run();
  EXPECT_TRUE(hookLog.empty());
}

TEST_F(MagicMenu, ThePictureColumnOpensTheSetupOnlyWithASetupHook) {
  VK_MAGIC_MENU* m = menu("Vertex", 1, 3);
  Receiver receiver;
  m->ChangeResiver(&receiver);
  popUp(m);
  VK_RECTANGLE r;
  ASSERT_TRUE(m->GetItemRect(118, r));
  const std::string picture = where(*m, r.x1 + 10, (r.y1 + r.y2) / 2);
  // Without a setup hook the click is an ordinary choice.
  script("click 1 " + picture + "\n");
  run();
  EXPECT_EQ(receiver.ids, (std::vector<unsigned short>{118}));
  EXPECT_TRUE(hookLog.empty());
  EXPECT_EQ(owner_->ChildCount(), 1u);
  EXPECT_FALSE(m->IsVisible());
  // With one: the setup dialog of the item, titled with its text, and no choice.
  m->SetSetupHook(setupHook);
  popUp(m);
  script("click 1 " + picture + "\n");
  run();
  EXPECT_EQ(hookLog, (std::vector<std::string>{"setup Item 1", "dialog \"Item 1 - Setup\" 434x361"}));
  EXPECT_EQ(receiver.ids, (std::vector<unsigned short>{118}));
  EXPECT_FALSE(m->IsVisible());
  // Right of the column the item is chosen.
  popUp(m);
  script("click 1 " + where(*m, r.x1 + 40, (r.y1 + r.y2) / 2) + "\n");
  run();
  EXPECT_EQ(receiver.ids, (std::vector<unsigned short>{118, 118}));
  EXPECT_EQ(hookLog.size(), 2u);
}

TEST_F(MagicMenu, PointersFollowTheStripAndThePictureColumn) {
  VK_MAGIC_MENU* titled = menu("Vertex", 1, 2);
  VK_MAGIC_MENU* plain = menu("", 0, 2, 314);
  popUp(titled);
  const long h = titled->GetRectangle().Height();
  struct Case {
    VK_MAGIC_MENU* menu;
    bool setup;
    VK_POINT p;
    unsigned short pointer;
  };
  const Case cases[] = {
      {titled, false, VK_POINT(5, h - 1), 136},  {titled, false, VK_POINT(60, h - 21), 136},
      {titled, false, VK_POINT(60, h - 22), 104}, {titled, false, VK_POINT(5, 10), 104},
      {titled, true, VK_POINT(5, 10), 135},      {titled, true, VK_POINT(20, 10), 135},
      {titled, true, VK_POINT(21, 10), 104},     {titled, true, VK_POINT(5, h - 5), 136},
      {plain, false, VK_POINT(5, 40), 104},      {plain, true, VK_POINT(5, 40), 135},
  };
  for (const Case& c : cases) {
    c.menu->SetSetupHook(c.setup ? setupHook : nullptr);
    EXPECT_TRUE(c.menu->ShowMousePointer(c.p));
    EXPECT_EQ(c.menu->GetMousePointer()->GetId(), c.pointer) << c.p.x << "," << c.p.y;
  }
  // Through the window layer: a pointer move over the open menu's strip shows 136 (hot spot 8, 15).
  titled->SetSetupHook(nullptr);
  script("move " + where(*titled, 30, h - 5) + "\n");
  run();
  POINTERINFO info;
  ASSERT_TRUE(WinQueryPointerInfo(WinQueryPointer(HWND_DESKTOP), &info));
  EXPECT_EQ(titled->GetMousePointer()->GetId(), 136);
  EXPECT_EQ(info.xHotspot, 8);
  EXPECT_EQ(info.yHotspot, 15);
}

// The contour editor's vertex menu in small: scenario items, one opening a submenu.
TEST_F(MagicMenu, ScriptsChooseScenarioItemsByText) {
  static SCENARIO_DEF rows[3] = {};
  rows[0].name = "Move Vertex";
  rows[1].name = "Arc";
  rows[2].name = "Polyline";
  VK_MAGIC_MENU* m = menu("Vertex", 1, 0);
  auto* sub = new VK_MAGIC_MENU("", 0);
  owner_->AddChild(172, sub);
  auto* arc = new VK_SCENARIO_ITEM(&rows[1], 112, new VK_BITMAP(329), new VK_BITMAP(330));
  sub->Append(arc, VK_MAGIC_ITEM::OwnerDrawn);
  sub->Append(new VK_SCENARIO_ITEM(&rows[2], 113), VK_MAGIC_ITEM::OwnerDrawn);
  m->AppendSubmenu(new VK_MAGIC_ITEM(VK_STRING("Insert Edge"), 111), sub, VK_MAGIC_ITEM::OwnerDrawn);
  auto* move = new VK_SCENARIO_ITEM(&rows[0], 117, new VK_BITMAP(337), new VK_BITMAP(338));
  m->Append(move, VK_MAGIC_ITEM::OwnerDrawn);
  m->Append(new VK_MENU_ITEM("~Plain text\tCtrl+P", 122));
  Receiver editor;
  m->ChangeResiver(&editor);
  sub->ChangeResiver(&editor);

  popUp(m);
  script("choose \"Move Vertex\"\n");
  run();
  EXPECT_EQ(editor.ids, (std::vector<unsigned short>{117}));
  EXPECT_EQ(editor.data, (std::vector<VK_OBJECT*>{move}));
  EXPECT_EQ(static_cast<VK_SCENARIO_ITEM*>(editor.data[0])->GetScenario(), &rows[0]);
  EXPECT_FALSE(m->IsVisible());
  EXPECT_EQ(pmInputScriptErrors(), "");
  // Into the submenu and on; a plain item by its text as shown.
  popUp(m);
  script("choose \"Insert Edge\"\nchoose \"Arc\"\n");
  run();
  popUp(m);
  script("choose \"Plain text\"\n");
  run();
  EXPECT_EQ(editor.ids, (std::vector<unsigned short>{117, 112, 122}));
  EXPECT_EQ(editor.data[1], arc);
  EXPECT_EQ(pmInputScriptErrors(), "");
  // An item of a submenu that is not open, and no menu at all: errors of their lines, and the
  // script goes on.
  ASSERT_TRUE(m->EnableItem(122, 0));
  popUp(m);
  script("choose \"Arc\"\nchoose \"Plain text\"\nkey esc\nchoose \"Move Vertex\"\n");
  run();
  EXPECT_EQ(pmInputScriptErrors(),
            "test:1: choose \"Arc\": the open menu has no such item\n"
            "test:2: choose \"Plain text\": the item cannot be chosen\n"
            "test:4: choose \"Move Vertex\": no menu is open\n");
  EXPECT_EQ(editor.ids.size(), 3u);
  // Malformed lines are refused before anything runs.
  struct Bad {
    const char* line;
    const char* why;
  };
  for (const Bad& b : {Bad{"choose Arc", "double quotes"}, Bad{"choose", "double quotes"},
                       Bad{"choose \"\"", "double quotes"}, Bad{"choose \"a\" \"b\"", "one quoted text"},
                       Bad{"choose \"\xE2\x82\xAC\"", "code page 866"}}) {
    std::string errors;
    EXPECT_FALSE(pmRunInputScript(std::string("move 1 1\n") + b.line + "\n", "bad", 0, &errors)) << b.line;
    EXPECT_NE(errors.find("bad:2: "), std::string::npos) << errors;
    EXPECT_NE(errors.find(b.why), std::string::npos) << errors;
  }
  // A quote inside the text.
  std::string errors;
  EXPECT_TRUE(pmRunInputScript("choose \"say \\\"hi\\\"\"\n", "quoted", 0, &errors)) << errors;
  run();
  EXPECT_EQ(pmInputScriptErrors(), "quoted:1: choose \"say \"hi\"\": no menu is open\n");
}

}  // namespace
