// Popup menus (items, separators, submenus, owner-drawn items through the measure and draw
// protocol, attributes, keyboard) and the colour dialog, driven by input scripts.
#include <functional>
#include <map>
#include <vector>

#include "ctl_fixture.h"

using namespace ctltest;

namespace {

struct Drawn {
  LONG id;
  ULONG attr;
  ULONG attrOld;
  RECTL rect;
};

class Menus : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    sub_ = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 20, nullptr, nullptr);
    add(sub_, MIS_TEXT, 201, "Sub ~one");
    add(sub_, MIS_OWNERDRAW, 202, nullptr);
    menu_ = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 21, nullptr, nullptr);
    add(menu_, MIS_TEXT, 101, "~Open");
    add(menu_, MIS_OWNERDRAW, 102, nullptr);
    add(menu_, MIS_SEPARATOR, 0, nullptr);
    add(menu_, MIS_TEXT | MIS_SUBMENU, 103, "Sub", sub_);
    add(menu_, MIS_TEXT, 104, "Disabled", 0, MIA_DISABLED);
    // The owner measures its items (102: 30 high, 202: 24 high, both 100 wide) and draws them
    // yellow, green when highlighted; item 102 draws its own highlight, 202 leaves it.
    wintest::log().hook = [this](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) -> MRESULT {
      if (h != dlg_) return nullptr;
      auto* oi = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
      if (msg == WM_MEASUREITEM) {
        *handled = true;
        measured_.push_back({SHORT1FROMMP(mp1), oi->idItem});
        oi->rclItem.xRight = oi->rclItem.xLeft + 100;
        return MRFROMSHORT(oi->idItem == 102 ? 30 : 24);
      }
      if (msg == WM_DRAWITEM) {
        *handled = true;
        drawn_.push_back(Drawn{oi->idItem, oi->fsAttribute, oi->fsAttributeOld, oi->rclItem});
        GpiCreateLogColorTable(oi->hps, 0, LCOLF_RGB, 0, 0, nullptr);
        bool hil = (oi->fsAttribute & MIA_HILITED) && !(oi->fsAttributeOld & MIA_HILITED);
        WinFillRect(oi->hps, &oi->rclItem, hil && oi->idItem == 102 ? 0x00C000 : 0xFFFF00);
        if (oi->idItem == 102) {
          oi->fsAttribute &= ~(MIA_HILITED | MIA_CHECKED);
          oi->fsAttributeOld &= ~(MIA_HILITED | MIA_CHECKED);
        }
        return MRFROMLONG(TRUE);
      }
      return nullptr;
    };
  }

  static void add(HWND m, USHORT style, USHORT id, const char* text, HWND sub = 0, USHORT attr = 0) {
    MENUITEM mi{MIT_END, style, attr, id, sub, 0};
    WinSendMsg(m, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
  }
  // The centre of an item, desktop coordinates.
  static POINTL centre(HWND m, USHORT id) {
    RECTL r{0, 0, 0, 0};
    EXPECT_TRUE(WinSendMsg(m, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&r)));
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(m, HWND_DESKTOP, &p, 1);
    return p;
  }
  std::string at(HWND m, USHORT id, const char* what = "move") {
    POINTL p = centre(m, id);
    return std::string(what) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  }
  void popup(ULONG fs = 0) {
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, dlg_, menu_, 40, 260, 0, fs));
    run();
  }
  std::vector<std::string> commands() const {
    std::vector<std::string> out;
    for (const std::string& n : notes())
      if (n.rfind("cmd", 0) == 0) out.push_back(n);
    return out;
  }
  int ends() const { return wintest::log().count(dlg_, WM_MENUEND); }

  HWND menu_ = 0, sub_ = 0;
  std::vector<std::pair<USHORT, LONG>> measured_;
  std::vector<Drawn> drawn_;
};

TEST_F(Menus, OwnerDrawnItemsAreMeasuredAndDrawnWithTheirAttributes) {
  popup();
  ASSERT_EQ(measured_.size(), 1u);
  EXPECT_EQ(measured_[0], (std::pair<USHORT, LONG>{21, 102}));  // the menu's id, the item's
  RECTL r;
  WinSendMsg(menu_, MM_QUERYITEMRECT, MPFROM2SHORT(102, FALSE), MPFROMP(&r));
  EXPECT_EQ(r.yTop - r.yBottom, 30);
  SWP swp;
  WinQueryWindowPos(menu_, &swp);
  EXPECT_EQ(swp.x, 40);
  EXPECT_EQ(swp.y + swp.cy, 260);  // the upper-left corner at the point
  EXPECT_EQ(r.xRight - r.xLeft, swp.cx - 4);  // items span the menu
  ASSERT_FALSE(drawn_.empty());
  EXPECT_EQ(drawn_.back().attr & MIA_HILITED, 0u);
  POINTL c = centre(menu_, 102);
  EXPECT_EQ(px(c.x, c.y), 0xFFFF00u);

  drawn_.clear();
  script(at(menu_, 102));
  run();
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 102);
  EXPECT_EQ(drawn_[0].attr & MIA_HILITED, (ULONG)MIA_HILITED);  // just highlighted:
  EXPECT_EQ(drawn_[0].attrOld & MIA_HILITED, 0u);               // set now, clear before
  EXPECT_EQ(px(c.x, c.y), 0x00C000u);  // the owner drew it and cleared the bits: no inversion
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_QUERYSELITEMID, MPVOID, MPVOID)), 102);

  // Checking it asks for a drawing with the check attribute set.
  drawn_.clear();
  WinSendMsg(menu_, MM_SETITEMATTR, MPFROM2SHORT(102, FALSE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
  run();
  ASSERT_FALSE(drawn_.empty());
  EXPECT_TRUE(drawn_.back().attr & MIA_CHECKED);
  EXPECT_FALSE(drawn_.back().attrOld & MIA_CHECKED);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_QUERYITEMATTR, MPFROM2SHORT(102, FALSE), MPFROMSHORT(MIA_CHECKED))),
            MIA_CHECKED);
  // Leaving it for the separator takes the highlight away.
  drawn_.clear();
  script(at(menu_, 103));
  run();
  ASSERT_FALSE(drawn_.empty());
  EXPECT_EQ(drawn_.front().id, 102);
  EXPECT_EQ(drawn_.front().attr & MIA_HILITED, 0u);
}

TEST_F(Menus, SubmenusOpenAndTheirChoiceReachesTheOwner) {
  popup();
  EXPECT_FALSE(WinIsWindowVisible(sub_));
  script(at(menu_, 103));
  run();
  ASSERT_TRUE(WinIsWindowVisible(sub_));
  EXPECT_EQ(measured_.back(), (std::pair<USHORT, LONG>{20, 202}));
  SWP m, s;
  WinQueryWindowPos(menu_, &m);
  WinQueryWindowPos(sub_, &s);
  EXPECT_GE(s.x, m.x + m.cx - 4);  // beside the item
  // The submenu's owner-drawn item leaves the highlight to the menu: drawn inverted.
  drawn_.clear();
  script(at(sub_, 202));
  run();
  ASSERT_FALSE(drawn_.empty());
  EXPECT_EQ(drawn_.back().id, 202);
  POINTL c = centre(sub_, 202);
  EXPECT_EQ(px(c.x, c.y), 0x0000FFu);  // yellow inverted
  clearLog();
  script(at(sub_, 202, "click 1"));
  run();
  EXPECT_EQ(commands(), (std::vector<std::string>{"cmd 202 src 2"}));
  EXPECT_EQ(ends(), 1);
  EXPECT_FALSE(WinIsWindowVisible(menu_));
  EXPECT_FALSE(WinIsWindowVisible(sub_));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

// A menu popped up too near the screen's lower or right edge to open below or on the right of the
// point opens above it or on its left: not pushed back under the pointer, where the release of
// the button that opened it would fall on an item.
TEST_F(Menus, NearTheScreensEdgeAMenuOpensAboveOrLeftOfThePoint) {
  const LONG dw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  struct Case {
    LONG x, y;
    bool above, left;
  };
  const Case cases[] = {{40, 260, false, false}, {40, 10, true, false}, {dw - 10, 260, false, true}, {dw - 10, 10, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, dlg_, menu_, c.x, c.y, 0, PU_HCONSTRAIN | PU_VCONSTRAIN));
    run();
    SWP swp;
    WinQueryWindowPos(menu_, &swp);
    // The point itself stays outside the menu.
    EXPECT_EQ(c.above ? swp.y - 1 : swp.y + swp.cy, c.y);
    EXPECT_EQ(c.left ? swp.x + swp.cx : swp.x, c.x);
    script("key esc\n");
    run();
    EXPECT_FALSE(WinIsWindowVisible(menu_));
  }
}

// A submenu that had to open on the left of its menu at the screen's right edge opens its own
// submenus on the left as well, where there is room, not back over the menus before it.
TEST_F(Menus, ACascadeTurnedAtTheScreensEdgeGoesOnToTheLeft) {
  HWND third = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 22, nullptr, nullptr);
  add(third, MIS_TEXT, 301, "Deep");
  add(sub_, MIS_TEXT | MIS_SUBMENU, 203, "More", third);
  const LONG dw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, dlg_, menu_, dw - 1, 260, 0, 0));
  run();
  script(at(menu_, 103));
  run();
  ASSERT_TRUE(WinIsWindowVisible(sub_));
  script(at(sub_, 203));
  run();
  ASSERT_TRUE(WinIsWindowVisible(third));
  SWP m, s, t;
  WinQueryWindowPos(menu_, &m);
  WinQueryWindowPos(sub_, &s);
  WinQueryWindowPos(third, &t);
  EXPECT_EQ(m.x + m.cx, dw - 1);       // the menu on the left of the point
  EXPECT_LE(s.x + s.cx, m.x + 4);      // its submenu on its left
  EXPECT_LE(t.x + t.cx, s.x + 4);      // and the next one on the submenu's left
  EXPECT_GE(t.x, 0);
  clearLog();
  script(at(third, 301, "click 1"));
  run();
  EXPECT_EQ(commands(), (std::vector<std::string>{"cmd 301 src 2"}));
}

TEST_F(Menus, TheKeyboardWalksChoosesAndCloses) {
  struct Case {
    const char* keys;
    std::vector<std::string> commands;
    bool open;
  } cases[] = {
      {"key down\nkey down\nkey down\nkey right\nkey enter\n", {"cmd 201 src 2"}, false},
      {"key down\nkey down\nkey down\nkey right\nkey down\nkey enter\n", {"cmd 202 src 2"}, false},
      {"key end\nkey enter\n", {"cmd 103 src 2"}, true},  // a submenu item opens, is not chosen
      {"char o\n", {"cmd 101 src 2"}, false},
      {"key down\nkey down\nkey down\nkey right\nkey left\nkey up\nkey enter\n", {"cmd 102 src 2"}, false},
      {"key esc\n", {}, false},
      {"key down\nkey down\nkey down\nkey right\nkey esc\n", {}, true},  // Esc closes the submenu only
  };
  for (const Case& c : cases) {
    popup();
    clearLog();
    script(c.keys);
    run();
    std::vector<std::string> got = commands();
    if (c.commands == std::vector<std::string>{"cmd 103 src 2"}) {
      EXPECT_TRUE(got.empty()) << c.keys;
      EXPECT_TRUE(WinIsWindowVisible(sub_)) << c.keys;
    } else {
      EXPECT_EQ(got, c.commands) << c.keys;
    }
    EXPECT_EQ(WinIsWindowVisible(menu_) != FALSE, c.open) << c.keys;
    WinSendMsg(menu_, MM_ENDMENUMODE, MPFROMLONG(TRUE), MPVOID);
    run();
    EXPECT_FALSE(WinIsWindowVisible(menu_));
    // The owner keeps the keyboard it had.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), dlg_);
  }
}

TEST_F(Menus, PressesOutsideCloseDisabledItemsDoNothing) {
  popup();
  clearLog();
  script(at(menu_, 104, "click 1"));
  run();
  EXPECT_TRUE(commands().empty());
  EXPECT_TRUE(WinIsWindowVisible(menu_));
  script("click 1 350 20\n");
  run();
  EXPECT_TRUE(commands().empty());
  EXPECT_FALSE(WinIsWindowVisible(menu_));
  EXPECT_EQ(ends(), 1);
  // The press that closed the menu went nowhere else.
  EXPECT_EQ(wintest::log().count(dlg_, WM_BUTTON1DOWN), 0);
  // The right button chooses in a menu too, and a menu near the edge is kept on the desktop.
  ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, dlg_, menu_, 390, 20, 0, 0));
  run();
  SWP swp;
  WinQueryWindowPos(menu_, &swp);
  EXPECT_LE(swp.x + swp.cx, 400);
  EXPECT_GE(swp.y, 0);
  clearLog();
  script(at(menu_, 101, "click 2"));
  run();
  EXPECT_EQ(commands(), (std::vector<std::string>{"cmd 101 src 2"}));
}

TEST_F(Menus, ItemMessagesReachIntoSubmenus) {
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_QUERYITEMCOUNT, MPVOID, MPVOID)), 5);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(103, FALSE), MPVOID)), 3);
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(menu_, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(201, FALSE), MPVOID))),
            MIT_NONE);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(201, TRUE), MPVOID)), 0);
  char buf[32];
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_QUERYITEMTEXT, MPFROM2SHORT(201, sizeof buf), MPFROMP(buf))), 8);
  EXPECT_STREQ(buf, "Sub ~one");
  MENUITEM mi;
  ASSERT_TRUE(WinSendMsg(menu_, MM_QUERYITEM, MPFROM2SHORT(103, FALSE), MPFROMP(&mi)));
  EXPECT_EQ(mi.hwndSubMenu, sub_);
  EXPECT_TRUE(mi.afStyle & MIS_SUBMENU);
  int tag = 0;
  WinSendMsg(menu_, MM_SETITEMHANDLE, MPFROMSHORT(202), MPFROMP(&tag));
  ASSERT_TRUE(WinSendMsg(sub_, MM_QUERYITEM, MPFROM2SHORT(202, FALSE), MPFROMP(&mi)));
  EXPECT_EQ(mi.hItem, reinterpret_cast<uintptr_t>(&tag));
  EXPECT_FALSE(WinSendMsg(menu_, MM_ISITEMVALID, MPFROM2SHORT(104, FALSE), MPVOID));
  EXPECT_TRUE(WinSendMsg(menu_, MM_ISITEMVALID, MPFROM2SHORT(101, FALSE), MPVOID));
  // Removing keeps a submenu, deleting destroys it.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_REMOVEITEM, MPFROM2SHORT(103, FALSE), MPVOID)), 4);
  EXPECT_TRUE(WinIsWindow(hab_, sub_));
  add(menu_, MIS_TEXT, 103, "Sub", sub_);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_DELETEITEM, MPFROM2SHORT(103, FALSE), MPVOID)), 4);
  EXPECT_FALSE(WinIsWindow(hab_, sub_));
}

// Every item message finds its item by id in the menu itself, or with the flag set in its
// submenus too (the text and handle messages always look there), and gives its own answer for
// an id it cannot find. Columns: the top item 101; the submenu's 201 without and with the flag;
// an id no menu holds.
TEST_F(Menus, ItemMessagesFindTheirItemOrGiveTheirFailureAnswer) {
  auto send = [this](ULONG msg, USHORT id, BOOL sub, MPARAM mp2) {
    return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(menu_, msg, MPFROM2SHORT(id, sub), mp2)));
  };
  MENUITEM mi;
  RECTL r;
  struct Row {
    const char* what;
    std::function<SHORT(USHORT, BOOL)> ask;
    std::vector<SHORT> answers;
  } rows[] = {
      {"query item", [&](USHORT id, BOOL sub) { return send(MM_QUERYITEM, id, sub, MPFROMP(&mi)); }, {1, 0, 1, 0}},
      {"set item",
       [&](USHORT id, BOOL sub) {
         MENUITEM in{MIT_END, MIS_TEXT, 0, id, 0, 0};
         return send(MM_SETITEM, 0, sub, MPFROMP(&in));
       },
       {1, 0, 1, 0}},
      {"text length", [&](USHORT id, BOOL sub) { return send(MM_QUERYITEMTEXTLENGTH, id, sub, MPVOID); }, {5, 8, 8, 0}},
      {"set text",
       [&](USHORT id, BOOL sub) { return send(MM_SETITEMTEXT, id, sub, MPFROMP(id == 101 ? "~Open" : "Sub ~one")); },
       {1, 1, 1, 0}},
      {"set handle", [&](USHORT id, BOOL sub) { return send(MM_SETITEMHANDLE, id, sub, MPVOID); }, {1, 1, 1, 0}},
      {"position", [&](USHORT id, BOOL sub) { return send(MM_ITEMPOSITIONFROMID, id, sub, MPVOID); },
       {0, MIT_NONE, 0, MIT_NONE}},
      {"set attribute",
       [&](USHORT id, BOOL sub) { return send(MM_SETITEMATTR, id, sub, MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED)); },
       {1, 0, 1, 0}},
      {"query attribute", [&](USHORT id, BOOL sub) { return send(MM_QUERYITEMATTR, id, sub, MPFROMSHORT(MIA_CHECKED)); },
       {MIA_CHECKED, 0, MIA_CHECKED, 0}},
      {"valid", [&](USHORT id, BOOL sub) { return send(MM_ISITEMVALID, id, sub, MPVOID); }, {1, 0, 1, 0}},
      {"rectangle", [&](USHORT id, BOOL sub) { return send(MM_QUERYITEMRECT, id, sub, MPFROMP(&r)); }, {1, 0, 1, 0}},
      {"select", [&](USHORT id, BOOL sub) { return send(MM_SELECTITEM, id, sub, MPVOID); }, {1, 0, 1, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<SHORT> got{row.ask(101, FALSE), row.ask(201, FALSE), row.ask(201, TRUE), row.ask(999, TRUE)};
    EXPECT_EQ(got, row.answers);
  }
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sub_, MM_QUERYSELITEMID, MPVOID, MPVOID)), 201);
}

// The owner hears of a new highlight while the attributes are being set, and may take the
// item away then: the rest of the attributes must not land on the item that moved up.
TEST_F(Menus, AnOwnerRemovingTheHighlightedItemLeavesTheOthersAlone) {
  WinSetOwner(menu_, dlg_);
  auto measureAndDraw = wintest::log().hook;
  wintest::log().hook = [&](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) -> MRESULT {
    if (h == dlg_ && msg == WM_MENUSELECT)
      WinSendMsg(menu_, MM_DELETEITEM, MPFROM2SHORT(SHORT1FROMMP(mp1), FALSE), MPVOID);
    return measureAndDraw(h, msg, mp1, mp2, handled);
  };
  USHORT both = MIA_HILITED | MIA_CHECKED;
  EXPECT_TRUE(WinSendMsg(menu_, MM_SETITEMATTR, MPFROM2SHORT(101, FALSE), MPFROM2SHORT(both, both)));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_QUERYITEMCOUNT, MPVOID, MPVOID)), 4);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu_, MM_QUERYITEMATTR, MPFROM2SHORT(102, FALSE), MPFROMSHORT(both))), 0);
}

class ColorDialog : public CtlTest {};

TEST_F(ColorDialog, ASwatchOrTheFieldsChooseAndCancelKeepsTheColour) {
  HWND frame = pmCreateColorDlg(dlg_, 20, 20, 0x123456, "Pick");
  ASSERT_NE(frame, NULLHANDLE);
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(client, CDM_QUERYRGB, MPVOID, MPVOID)), 0x123456u);
  EXPECT_FALSE(WinIsWindowVisible(frame));
  // The last swatch of the first row is white; OK is the default button.
  POINTL cell{10 + 7 * 22 + 9, 186 - 7};
  WinMapWindowPoints(client, HWND_DESKTOP, &cell, 1);
  script("click 1 " + std::to_string(cell.x) + " " + std::to_string(cell.y) + "\nkey enter\n");
  EXPECT_EQ(WinProcessDlg(frame), (ULONG)DID_OK);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(client, CDM_QUERYRGB, MPVOID, MPVOID)), 0xFFFFFFu);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), dlg_);  // the owner has the keyboard again
  WinDestroyWindow(frame);

  // The fields: the red one has the keyboard first.
  frame = pmCreateColorDlg(dlg_, -1, -1, 0, nullptr);
  client = WinWindowFromID(frame, FID_CLIENT);
  script("key end shift\nchar 16\nkey tab\nkey home\nkey end shift\nchar 32\nkey tab\nkey home\nkey end shift\nchar 255\nkey enter\n");
  EXPECT_EQ(WinProcessDlg(frame), (ULONG)DID_OK);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(client, CDM_QUERYRGB, MPVOID, MPVOID)), 0x1020FFu);
  WinDestroyWindow(frame);

  ULONG rgb = 0xABCDEF;
  script("char 99\nkey esc\n");
  EXPECT_EQ(pmColorDlg(dlg_, &rgb), (ULONG)DID_CANCEL);
  EXPECT_EQ(rgb, 0xABCDEFu);
  script("key tab\nkey tab\nkey tab\nkey space\n");  // Tab to OK and press it
  EXPECT_EQ(pmColorDlg(dlg_, &rgb), (ULONG)DID_OK);
  EXPECT_EQ(rgb, 0xABCDEFu);
}

// What is not a component from 0 to 255 is refused where it was typed: the field turns pale
// red, the line under the swatches names it and Enter (OK) leaves the dialog open on that
// field. Correcting the field clears it all and OK answers what the fields say.
TEST_F(ColorDialog, FieldsRefuseWhatIsNotAComponent) {
  const ULONG refused = 0xFFC0C0;
  auto background = [](HWND field) {
    ULONG v = 0;
    return WinQueryPresParam(field, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof v, &v, QPF_NOINHERIT) ? v : 0xFFFFFFFFu;
  };
  struct Case {
    const char* typed;  // into the green field, replacing its text
  } cases[] = {{"999"}, {"x-7"}, {"256"}, {"-1"}, {"1 2"}, {""}};
  for (const Case& c : cases) {
    HWND frame = pmCreateColorDlg(dlg_, -1, -1, 0x123456, nullptr);
    HWND client = WinWindowFromID(frame, FID_CLIENT);
    HWND green = WinWindowFromID(client, 12);
    const std::string typing = *c.typed ? std::string("char ") + c.typed + "\n" : "key delete\n";
    script("key tab\nkey home\nkey end shift\n" + typing + "key enter\nkey esc\n");
    EXPECT_EQ(WinProcessDlg(frame), (ULONG)DID_CANCEL) << c.typed << ": OK took it";
    EXPECT_EQ(text(green), c.typed);
    EXPECT_EQ(text(WinWindowFromID(client, 14)), "Green must be 0 to 255") << c.typed;
    EXPECT_EQ(background(green), refused) << c.typed;
    WinDestroyWindow(frame);
  }
  // Refused, OK pressed (the field gets the keyboard back, its text selected), then corrected.
  HWND frame = pmCreateColorDlg(dlg_, -1, -1, 0x123456, nullptr);
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  HWND green = WinWindowFromID(client, 12);
  script("key end shift\nchar 999\nkey tab\nkey tab\nkey tab\nkey space\nchar 200\nkey enter\n");
  EXPECT_EQ(WinProcessDlg(frame), (ULONG)DID_OK);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(client, CDM_QUERYRGB, MPVOID, MPVOID)), 0xC83456u);
  EXPECT_EQ(text(WinWindowFromID(client, 14)), "");
  EXPECT_EQ(background(WinWindowFromID(client, 11)), 0xFFFFFFFFu);  // its own colour again
  EXPECT_EQ(background(green), 0xFFFFFFFFu);
  WinDestroyWindow(frame);
}

}  // namespace
