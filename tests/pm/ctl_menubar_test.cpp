// The menu bar of a frame: choices by the pointer, by the keyboard (F10, Alt with a mnemonic,
// arrows) and by scripts, and the frame's accelerators; everything arrives at the client as
// WM_COMMAND with its source.
#include "ctl_fixture.h"

using namespace wintest;

namespace {

enum : USHORT { kNew = 101, kSave = 102, kExport = 103, kSaveAs = 104, kUndo = 201, kAbout = 301 };

class MenuBar : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    ULONG fl = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MENU;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "rec", "Picture", 0, 0, 5, &client_);
    log().colors[client_] = 0xFFFFFF;
    bar_ = WinWindowFromID(frame_, FID_MENU);
    file_ = submenu({{kNew, "~New\tCtrl+N", 0}, {kSave, "~Save\tCtrl+S", 0}, {kSaveAs, "Save ~As...", 0},
                     {kExport, "~Export...", MIA_DISABLED}});
    edit_ = submenu({{kUndo, "~Undo\tCtrl+Z", 0}});
    item(bar_, 10, "~File", file_);
    item(bar_, 11, "~Edit", edit_);
    item(bar_, kAbout, "~Help", 0);
    const ACCEL keys[] = {{AF_CHAR | AF_CONTROL, 'n', kNew},
                          {AF_CHAR | AF_CONTROL, 's', kSave},
                          {AF_CHAR | AF_CONTROL | AF_SHIFT, 's', kSaveAs},
                          {AF_CHAR | AF_CONTROL, 'e', kExport},
                          {AF_VIRTUALKEY, VK_F1, kAbout}};
    accel_ = pmCreateAccelTable(keys, 5);
    ASSERT_NE(accel_, 0u);
    ASSERT_TRUE(WinSetAccelTable(hab_, accel_, frame_));
    WinSetWindowPos(frame_, HWND_TOP, 20, 20, 300, 220, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    WinSetFocus(HWND_DESKTOP, client_);
    watch({WM_COMMAND, WM_CHAR, WM_INITMENU});
    run();
  }
  struct Item {
    USHORT id;
    const char* text;
    USHORT attr;
  };
  HWND submenu(std::vector<Item> items) {
    HWND m = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    for (const Item& i : items) {
      MENUITEM mi{MIT_END, MIS_TEXT, i.attr, i.id, 0, 0};
      WinSendMsg(m, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(i.text));
    }
    return m;
  }
  static void item(HWND menu, USHORT id, const char* text, HWND sub) {
    MENUITEM mi{MIT_END, MIS_TEXT, 0, id, sub, 0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
  }
  // The middle of an item, in desktop coordinates.
  static POINTL at(HWND menu, USHORT id) {
    RECTL r;
    EXPECT_TRUE(WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r)));
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(menu, HWND_DESKTOP, &p, 1);
    return p;
  }
  static std::string xy(POINTL p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
  // "cmd ID src S" for the client's commands, "char C" for its key-down characters.
  std::vector<std::string> got() {
    std::vector<std::string> out;
    for (const Rec& r : log().of(client_)) {
      if (r.msg == WM_COMMAND)
        out.push_back("cmd " + std::to_string(SHORT1FROMMP(r.mp1)) + " src " + std::to_string(SHORT1FROMMP(r.mp2)));
      if (r.msg == WM_CHAR && !(SHORT1FROMMP(r.mp1) & KC_KEYUP) && SHORT1FROMMP(r.mp2))
        out.push_back(std::string("char ") + static_cast<char>(SHORT1FROMMP(r.mp2)));
    }
    return out;
  }
  HWND frame_ = 0, client_ = 0, bar_ = 0, file_ = 0, edit_ = 0;
  HACCEL accel_ = 0;
};

TEST_F(MenuBar, LaidOutBetweenTitleAndClient) {
  SWP b, c;
  WinQueryWindowPos(bar_, &b);
  WinQueryWindowPos(client_, &c);
  // Border 3, title 19, bar 20.
  EXPECT_EQ((std::vector<LONG>{b.x, b.y, b.cx, b.cy}), (std::vector<LONG>{3, 178, 294, 20}));
  EXPECT_EQ((std::vector<LONG>{c.x, c.y, c.cx, c.cy}), (std::vector<LONG>{3, 3, 294, 175}));
  // The bar follows the frame's size.
  WinSetWindowPos(frame_, 0, 0, 0, 360, 250, SWP_SIZE);
  WinQueryWindowPos(bar_, &b);
  EXPECT_EQ((std::vector<LONG>{b.x, b.y, b.cx, b.cy}), (std::vector<LONG>{3, 208, 354, 20}));
  run();
  // Items left to right, in the face colour, with black text.
  POINTL f = at(bar_, 10), e = at(bar_, 11), h = at(bar_, kAbout);
  EXPECT_LT(f.x, e.x);
  EXPECT_LT(e.x, h.x);
  EXPECT_EQ(f.y, e.y);
  EXPECT_EQ(pmtest::pixel(pmQueryDesktopSurface(), f.x - 14, f.y), 0xCCCCCCu);
}

TEST_F(MenuBar, Choices) {
  const std::string help = xy(at(bar_, kAbout));
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> expect;
  };
  const std::string menu = std::to_string(CMDSRC_MENU), acc = std::to_string(CMDSRC_ACCELERATOR);
  const std::vector<Case> cases = {
      {"script choice through the bar", "choose \"File\"\nchoose \"Save\"", {"cmd 102 src " + menu}},
      {"an item without a submenu", "click 1 " + help, {"cmd 301 src " + menu}},
      {"keyboard: F10, right, down, enter", "key f10\nkey right\nkey down\nkey enter", {"cmd 201 src " + menu}},
      {"keyboard: Alt and mnemonics", "key f alt\nkey a", {"cmd 104 src " + menu}},
      {"left from a submenu goes to the bar's neighbour", "key e alt\nkey left\nkey down\nkey enter",
       {"cmd 102 src " + menu}},
      {"Esc closes without a choice", "key f alt\nkey esc\nkey x", {"char x"}},
      {"a disabled item cannot be chosen", "choose \"File\"\nchoose \"Export...\"\nkey esc", {}},
      {"accelerators", "key n ctrl\nkey s ctrl\nkey s ctrl+shift\nkey f1",
       {"cmd 101 src " + acc, "cmd 102 src " + acc, "cmd 104 src " + acc, "cmd 301 src " + acc}},
      {"a disabled item's accelerator does nothing", "key e ctrl", {}},
      {"other keys reach the client", "key q ctrl\nkey z", {"char q", "char z"}},
      {"no accelerators while a menu is open", "key f alt\nkey n ctrl\nkey esc", {}},
  };
  for (const Case& c : cases) {
    log().recs.clear();
    script(c.script);
    run();
    EXPECT_EQ(got(), c.expect) << c.what;
    EXPECT_FALSE(WinIsWindowVisible(file_) || WinIsWindowVisible(edit_)) << c.what << ": a menu stayed open";
  }
}

// A key hands the owner WM_INITMENU for the menu holding its item before the item's state is
// looked at, as opening that menu does: an owner that enables the item there gets the command,
// one that disables it does not.
TEST_F(MenuBar, AnAcceleratorLetsTheOwnerUpdateTheItemFirst) {
  static HWND file;
  static bool enableExport;
  file = file_;
  const std::string acc = std::to_string(CMDSRC_ACCELERATOR);
  log().hook = [](HWND, ULONG msg, MPARAM, MPARAM mp2, bool*) -> MRESULT {
    if (msg == WM_INITMENU && HWNDFROMMP(mp2) == file)
      WinSendMsg(file, MM_SETITEMATTR, MPFROM2SHORT(kExport, FALSE),
                 MPFROM2SHORT(MIA_DISABLED, enableExport ? 0 : MIA_DISABLED));
    return 0;
  };
  for (bool on : {true, false}) {
    enableExport = on;
    log().recs.clear();
    script("key e ctrl");
    run();
    EXPECT_EQ(got(), on ? std::vector<std::string>{"cmd 103 src " + acc} : std::vector<std::string>{}) << on;
    // The menu first, then the command.
    std::vector<ULONG> order;
    for (const Rec& r : log().of(client_)) {
      if (r.msg == WM_INITMENU) {
        EXPECT_EQ(HWNDFROMMP(r.mp2), file_) << on;
      }
      if (r.msg == WM_INITMENU || r.msg == WM_COMMAND) order.push_back(r.msg);
    }
    const std::vector<ULONG> want = on ? std::vector<ULONG>{WM_INITMENU, WM_COMMAND} : std::vector<ULONG>{WM_INITMENU};
    EXPECT_EQ(order, want) << on;
  }
  // An item on the bar itself has no menu to bring up to date.
  log().recs.clear();
  script("key f1");
  run();
  EXPECT_EQ(log().count(client_, WM_INITMENU), 0);
  log().hook = nullptr;
}

// Where a script's choose would click (tests on a real display click there): an item of the bar
// with no menu open, and items of the open menu by the text as inserted or as shown.
TEST_F(MenuBar, LocateFindsWhatChooseWouldPick) {
  POINTL p{0, 0};
  ASSERT_TRUE(pmQueryMenuItemCenter("File", &p));
  EXPECT_EQ(xy(p), xy(at(bar_, 10)));
  EXPECT_FALSE(pmQueryMenuItemCenter("Save", &p));  // not on the bar
  script("choose \"File\"");
  run();
  ASSERT_TRUE(WinIsWindowVisible(file_));
  for (const char* text : {"Save ~As...", "Save As...", "Save"}) {
    ASSERT_TRUE(pmQueryMenuItemCenter(text, &p)) << text;
    EXPECT_EQ(xy(p), xy(at(file_, text[4] == '\0' ? kSave : kSaveAs))) << text;
  }
  EXPECT_FALSE(pmQueryMenuItemCenter("Edit", &p));  // the bar's, not the open menu's
  script("key esc");
  run();
}

TEST_F(MenuBar, PointerMovesAlongTheBar) {
  const POINTL file = at(bar_, 10), edit = at(bar_, 11);
  script("click 1 " + xy(file));
  run();
  ASSERT_TRUE(WinIsWindowVisible(file_));
  // The submenu hangs below its item, left edges together.
  SWP m;
  WinQueryWindowPos(file_, &m);
  RECTL fr;
  WinSendMsg(bar_, MM_QUERYITEMRECT, MPFROM2SHORT(10, FALSE), MPFROMP(&fr));
  POINTL corner{fr.xLeft, fr.yBottom};
  WinMapWindowPoints(bar_, HWND_DESKTOP, &corner, 1);
  EXPECT_EQ(m.x, corner.x);
  EXPECT_EQ(m.y + m.cy, corner.y);
  EXPECT_EQ(log().count(client_, WM_INITMENU), 1);
  // Moving to Edit opens Edit in its place.
  script("move " + xy(edit));
  run();
  EXPECT_FALSE(WinIsWindowVisible(file_));
  EXPECT_TRUE(WinIsWindowVisible(edit_));
  std::string snap = ::testing::TempDir() + "menubar.png";
  script("snapshot " + snap);
  run();
  // Pressing the open item again closes it; a click outside too.
  script("click 1 " + xy(edit));
  run();
  EXPECT_FALSE(WinIsWindowVisible(edit_));
  script("click 1 " + xy(file) + "\nclick 1 380 10");
  run();
  EXPECT_FALSE(WinIsWindowVisible(file_));
  EXPECT_TRUE(got().empty());
  // The choice with the pointer.
  script("click 1 " + xy(file));
  run();
  script("click 1 " + xy(at(file_, kNew)));
  run();
  EXPECT_EQ(got(), (std::vector<std::string>{"cmd 101 src " + std::to_string(CMDSRC_MENU)}));
}

TEST_F(MenuBar, AcceleratorTables) {
  ACCEL back[8];
  EXPECT_EQ(pmQueryAccelTable(accel_, back, 8), 5u);
  EXPECT_EQ(back[2].cmd, kSaveAs);
  EXPECT_EQ(WinQueryAccelTable(hab_, frame_), accel_);
  const ACCEL bad[] = {{AF_CONTROL, 'n', 1}, {AF_CHAR | AF_VIRTUALKEY, 'n', 1}, {AF_CHAR, 0, 1}};
  for (const ACCEL& a : bad) EXPECT_EQ(pmCreateAccelTable(&a, 1), 0u);
  EXPECT_FALSE(WinSetAccelTable(hab_, accel_, client_));  // frames only
  // A tool window the frame owns passes the frame's keys on; not while the frame is disabled.
  ULONG fl = FCF_TITLEBAR | FCF_BORDER | FCF_TOOLWINDOW;
  HWND toolClient = 0;
  HWND tool = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "rec", "Tool", 0, 0, 6, &toolClient);
  WinSetOwner(tool, frame_);
  WinSetWindowPos(tool, HWND_TOP, 330, 20, 60, 60, SWP_MOVE | SWP_SIZE);
  WinSetFocus(HWND_DESKTOP, toolClient);
  script("key n ctrl");
  run();
  EXPECT_EQ(got(), (std::vector<std::string>{"cmd 101 src " + std::to_string(CMDSRC_ACCELERATOR)}));
  log().recs.clear();
  WinEnableWindow(frame_, FALSE);
  script("key n ctrl");
  run();
  EXPECT_TRUE(got().empty());
  WinEnableWindow(frame_, TRUE);
  WinSetFocus(HWND_DESKTOP, client_);
  log().recs.clear();
  // A destroyed table is no frame's any more.
  ASSERT_TRUE(WinDestroyAccelTable(accel_));
  EXPECT_EQ(WinQueryAccelTable(hab_, frame_), 0u);
  script("key n ctrl");
  run();
  EXPECT_EQ(got(), (std::vector<std::string>{"char n"}));
}

}  // namespace
