// List boxes, drop-down list boxes, notebooks and static texts.
#include "ctl_fixture.h"

using namespace ctltest;

namespace {

const char* const kNames[] = {"Gamma", "alpha", "Delta", "beta", "Epsilon", "zeta", "Eta", "Theta", "Iota", "Kappa"};

class Lists : public CtlTest {
 protected:
  // Makes list box 7 at (10, 10), 150 wide, and inserts every name at `where`. LIT_END keeps the
  // array's order, so index 0 is "Gamma", 1 "alpha", 2 "Delta". LIT_SORTASCENDING files them by
  // name instead.
  HWND filled(ULONG style, LONG cy, SHORT where = LIT_END) {
    HWND l = ctl(WC_LISTBOX, "", style, 10, 10, 150, cy, 7);
    for (const char* n : kNames) WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(where), MPFROMP(n));
    run();
    return l;
  }
  // Reads item i's text into a 64-byte buffer. The index and the buffer size travel together in
  // mp1.
  static std::string item(HWND l, SHORT i) {
    char buf[64];
    WinSendMsg(l, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
    return buf;
  }
};

// Sorted without regard to case, the names run alpha, beta, Delta, Epsilon, Eta, Gamma, Iota,
// Kappa, Theta, zeta. The expected indices below follow that order: "ep" finds Epsilon at 3 and
// "AP" finds Kappa at 7.
TEST_F(Lists, SortedInsertionSelectionMessagesAndSearch) {
  HWND l = filled(0, 200, LIT_SORTASCENDING);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(l, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 10);
  EXPECT_EQ(item(l, 0), "alpha");  // letter case does not order
  EXPECT_EQ(item(l, 1), "beta");
  EXPECT_EQ(item(l, 9), "zeta");
  EXPECT_EQ(sel(l), LIT_NONE);
  clearLog();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(3), MPFROMLONG(TRUE))), (ULONG)TRUE);
  EXPECT_EQ(sel(l), 3);
  // Index 12 is past the ten items, so the send answers FALSE and logs no note.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(12), MPFROMLONG(TRUE))), (ULONG)FALSE);
  WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(5), MPFROMLONG(TRUE));  // single selection: 3 goes
  EXPECT_EQ(sel(l), 5);
  // Searching for a selection after index 5 finds none, because a single-selection list holds only
  // one.
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(l, LM_QUERYSELECTION, MPFROMSHORT(5), MPVOID))), LIT_NONE);
  WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(5), MPFROMLONG(TRUE));  // no change, no note
  // Only two selection notes are logged, one for 3 and one for 5: the failed select and the
  // repeated one add nothing.
  EXPECT_EQ(notes(), (std::vector<std::string>{"ctl 7 1", "ctl 7 1"}));
  // Handles are pointer wide.
  int here = 0;
  WinSendMsg(l, LM_SETITEMHANDLE, MPFROMSHORT(2), MPFROMP(&here));
  EXPECT_EQ(PVOIDFROMMP(WinSendMsg(l, LM_QUERYITEMHANDLE, MPFROMSHORT(2), MPVOID)), &here);
  struct Search {
    USHORT fl;
    const char* what;
    SHORT expect;
  } searches[] = {{LSS_PREFIX, "ep", 3},         {LSS_PREFIX | LSS_CASESENSITIVE, "ep", LIT_NONE},
                  {LSS_SUBSTRING, "AP", 7},       {0, "eta", 4},
                  {LSS_CASESENSITIVE, "eta", LIT_NONE}};
  // With flag 0 the search matches the whole text regardless of case. It finds "Eta" at 4, not
  // "beta" or "zeta", although both contain "eta".
  for (const Search& s : searches) {
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(l, LM_SEARCHSTRING, MPFROM2SHORT(s.fl, LIT_FIRST), MPFROMP(s.what)))),
              s.expect)
        << s.what;
  }
  // Deleting items before the selection moves it; deleting the selected one clears it.
  WinSendMsg(l, LM_DELETEITEM, MPFROMSHORT(0), MPVOID);
  // Removing index 0 shifts the selected item 5 down to 4.
  EXPECT_EQ(sel(l), 4);
  // LM_DELETEITEM answers the count left: 10 minus two deletions gives 8.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(l, LM_DELETEITEM, MPFROMSHORT(4), MPVOID)), 8);
  EXPECT_EQ(sel(l), LIT_NONE);
}

// The list holds items in insertion order, Gamma first. The click's y is the middle of the third
// row. With rh = 20, the list is 84 high, top is 92 and the click lands at y = 92 - 40 - 10 = 42,
// which is index 2.
TEST_F(Lists, MouseAndKeysSelectAndTheBarScrolls) {
  LONG rh = rowHeight();
  HWND l = filled(0, 4 * rh + 4);  // four rows show
  clearLog();
  // The third row (top of the list at y = 10 + height - 2).
  LONG top = 10 + 4 * rh + 4 - 2;
  script("click 1 40 " + std::to_string(top - 2 * rh - rh / 2) + "\n");
  run();
  EXPECT_EQ(sel(l), 2);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), l);
  script("key down\nkey down\nkey down\n");
  run();
  EXPECT_EQ(sel(l), 5);
  // Four rows show, so selecting 5 scrolls the top to 5 - 3 = 2. Likewise End puts 9 last and the
  // top at 6.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(l, LM_QUERYTOPINDEX, MPVOID, MPVOID)), 2);  // kept in view
  script("key end\n");
  run();
  EXPECT_EQ(sel(l), 9);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(l, LM_QUERYTOPINDEX, MPVOID, MPVOID)), 6);
  // The up arrow of the scroll bar (top right) scrolls without selecting.
  script("click 1 " + std::to_string(10 + 150 - 8) + " " + std::to_string(top - 4) + "\n");
  run();
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(l, LM_QUERYTOPINDEX, MPVOID, MPVOID)), 5);
  EXPECT_EQ(sel(l), 9);
  // A typed letter goes to the next item starting with it.
  script("char g\n");
  run();
  EXPECT_EQ(item(l, sel(l)), "Gamma");
  script("key enter\n");
  run();
  std::vector<std::string> n = notes();
  EXPECT_EQ(n.back(), "ctl 7 5");  // LN_ENTER
}

// Each LM_QUERYSELECTION starts after the index it was given. Feeding every answer back in walks
// through the selected items in order until LIT_NONE comes back.
TEST_F(Lists, MultipleSelectionTogglesItems) {
  HWND l = filled(LS_MULTIPLESEL, 200);
  WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
  WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(4), MPFROMLONG(TRUE));
  WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(6), MPFROMLONG(TRUE));
  WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(4), MPFROMLONG(FALSE));
  std::vector<SHORT> got;
  for (SHORT i = LIT_FIRST;;) {
    i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(l, LM_QUERYSELECTION, MPFROMSHORT(i), MPVOID)));
    if (i == LIT_NONE) break;
    got.push_back(i);
  }
  EXPECT_EQ(got, (std::vector<SHORT>{1, 6}));
  // LIT_NONE with FALSE clears every selection at once.
  WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMLONG(FALSE));
  EXPECT_EQ(sel(l), LIT_NONE);
}

class Combos : public CtlTest {};

// The combo is asked for y 100 to 200. It keeps the 200 top edge but shrinks its own height below
// 40. That leaves the button at y 100 to 140 as the window found at (60, 110).
TEST_F(Combos, TheFieldKeepsTheTopAndTheListDropsOverEverything) {
  HWND c = ctl(WC_COMBOBOX, "", CBS_DROPDOWNLIST, 50, 100, 120, 100, 8);
  for (const char* n : {"none", "Keep X", "Keep Y"}) WinSendMsg(c, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(n));
  WinSendMsg(c, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
  HWND below = ctl(WC_BUTTON, "Below", BS_PUSHBUTTON, 50, 100, 120, 40, 9);
  run();
  SWP swp;
  WinQueryWindowPos(c, &swp);
  EXPECT_EQ(swp.y + swp.cy, 200);  // the top edge stays
  EXPECT_LT(swp.cy, 40);
  POINTL p{60, 110};
  EXPECT_EQ(WinWindowFromPoint(dlg_, &p, TRUE), below);  // what lies below stays reachable
  clearLog();
  script("click 1 60 190\n");
  run();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(c, CBM_ISLISTSHOWING, MPVOID, MPVOID)), (ULONG)TRUE);
  // The second item of the list under the field.
  LONG rh = rowHeight();
  // The dropped list starts just under the field's bottom, at swp.y - 1. Going down one row and
  // then half a row lands in the middle of the second item.
  script("click 1 80 " + std::to_string(swp.y - 1 - rh - rh / 2) + "\n");
  run();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(c, CBM_ISLISTSHOWING, MPVOID, MPVOID)), (ULONG)FALSE);
  EXPECT_EQ(sel(c), 1);
  EXPECT_EQ(notes(), (std::vector<std::string>{"ctl 8 6", "ctl 8 4"}));  // shown, then selected
  // Dropped again, a press elsewhere only folds it: the button below hears nothing.
  clearLog();
  script("click 1 60 190\nclick 1 300 20\n");
  run();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(c, CBM_ISLISTSHOWING, MPVOID, MPVOID)), (ULONG)FALSE);
  EXPECT_EQ(sel(c), 1);
  // Keys change the selection without dropping the list.
  script("key down\n");
  run();
  EXPECT_EQ(sel(c), 2);
  EXPECT_EQ(notes(), (std::vector<std::string>{"ctl 8 6", "ctl 8 4"}));
  (void)below;
}

// Each combo in turn gets the focus and the same keys. The dialog must receive exactly five
// WM_CHAR messages for each, so none is lost or repeated between the field and the list.
TEST_F(Combos, KeysTheListLeavesDoNotBounceBetweenFieldAndList) {
  // An empty list and a full one: characters and keys neither uses go to the dialog (the
  // releases of Space and F4, Tab down and up), none goes round between field and list.
  HWND empty = ctl(WC_COMBOBOX, "", CBS_DROPDOWNLIST, 10, 100, 100, 80, 8);
  HWND full = ctl(WC_COMBOBOX, "", CBS_DROPDOWNLIST, 150, 100, 100, 80, 9);
  for (const char* n : {"a", "b"}) WinSendMsg(full, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(n));
  for (HWND c : {empty, full}) {
    WinSetFocus(HWND_DESKTOP, c);
    clearLog();
    script("char q \nkey space\nkey f4\nkey down\nkey f4\nkey tab\n");
    run();
    EXPECT_EQ(wintest::log().count(dlg_, WM_CHAR), 5);
  }
  EXPECT_EQ(sel(full), 0);
}

class Notebooks : public CtlTest {};

TEST_F(Notebooks, PagesFillThePageAreaAndTabsTurnThem) {
  // The notebook is 425 wide, wider than the 400-wide dialog. p2 is inserted right after p1.
  HWND nb = ctl(WC_NOTEBOOK, "", BKS_TABBEDDIALOG, 0, 28, 425, 260, 3);
  ULONG p1 = LONGFROMMR(WinSendMsg(nb, BKM_INSERTPAGE, MPVOID, MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON, BKA_LAST)));
  ULONG p2 = LONGFROMMR(WinSendMsg(nb, BKM_INSERTPAGE, MPFROMLONG(p1), MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON, BKA_NEXT)));
  ASSERT_NE(p1, 0u);
  ASSERT_NE(p2, 0u);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(nb, BKM_QUERYPAGECOUNT, MPVOID, MPVOID)), 2);
  WinSendMsg(nb, BKM_SETTABTEXT, MPFROMLONG(p1), MPFROMP("Visualizaer"));
  WinSendMsg(nb, BKM_SETTABTEXT, MPFROMLONG(p2), MPFROMP("Corrector"));
  WinSendMsg(nb, BKM_SETSTATUSLINETEXT, MPFROMLONG(p1), MPFROMP("Visualizaer setup page"));
  // These pages are made with zero size in the dialog. BKM_SETPAGEWINDOWHWND makes the notebook
  // their parent and sizes them to the page rectangle.
  HWND w1 = WinCreateWindow(dlg_, WC_STATIC, "one", SS_TEXT, 0, 0, 0, 0, dlg_, HWND_TOP, 11, nullptr, nullptr);
  HWND w2 = WinCreateWindow(dlg_, WC_STATIC, "two", SS_TEXT, 0, 0, 0, 0, dlg_, HWND_TOP, 12, nullptr, nullptr);
  WinSendMsg(nb, BKM_SETPAGEWINDOWHWND, MPFROMLONG(p1), MPFROMHWND(w1));
  WinSendMsg(nb, BKM_SETPAGEWINDOWHWND, MPFROMLONG(p2), MPFROMHWND(w2));
  run();
  EXPECT_EQ(WinQueryWindow(w1, QW_PARENT), nb);
  RECTL page{0, 0, 425, 260};
  WinSendMsg(nb, BKM_CALCPAGERECT, MPFROMP(&page), MPFROMLONG(TRUE));
  SWP swp;
  WinQueryWindowPos(w1, &swp);
  EXPECT_EQ(swp.x, page.xLeft);
  EXPECT_EQ(swp.y, page.yBottom);
  EXPECT_EQ(swp.cx, page.xRight - page.xLeft);
  EXPECT_GE(swp.cx, 400);  // room for the setup pages
  EXPECT_GE(swp.cy, 210);
  EXPECT_TRUE(WinIsWindowVisible(w1));
  EXPECT_FALSE(WinIsWindowVisible(w2));
  char buf[64];
  BOOKTEXT bt{buf, sizeof buf};
  // The answer 22 is the length of "Visualizaer setup page": 11 characters for the first word plus
  // 11 for " setup page".
  EXPECT_EQ(LONGFROMMR(WinSendMsg(nb, BKM_QUERYSTATUSLINETEXT, MPFROMLONG(p1), MPFROMP(&bt))), 22u);
  EXPECT_STREQ(buf, "Visualizaer setup page");

  // The owner may refuse a turn.
  bool refuse = true;
  // Setting ulPageIdNew to 0 in the pending notice refuses the turn. The hook replaces any earlier
  // one and reads `refuse` by reference.
  wintest::log().hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, bool*) -> MRESULT {
    if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == BKN_PAGESELECTEDPENDING && refuse)
      static_cast<PPAGESELECTNOTIFY>(PVOIDFROMMP(mp2))->ulPageIdNew = 0;
    return nullptr;
  };
  // The second tab: right of the first one (its text and a margin), in the top row.
  LONG tabY = 28 + 260 - 8;
  // The first tab starts at x = 2 and spans its text plus a 16-pixel margin. Adding 8 more lands
  // inside the second tab.
  LONG x2 = 2 + textWidth("Visualizaer") + 16 + 8;
  script("click 1 " + std::to_string(x2) + " " + std::to_string(tabY) + "\n");
  run();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(nb, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_TOP, 0))), p1);
  refuse = false;
  clearLog();
  script("click 1 " + std::to_string(x2) + " " + std::to_string(tabY) + "\n");
  run();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(nb, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_TOP, 0))), p2);
  EXPECT_FALSE(WinIsWindowVisible(w1));
  EXPECT_TRUE(WinIsWindowVisible(w2));
  // The pending notice (134), whose answer could refuse the turn, comes before notice 130 once the
  // page has turned.
  EXPECT_EQ(notes(), (std::vector<std::string>{"ctl 3 134", "ctl 3 130"}));
  // Left turns back from the keyboard.
  script("key left\n");
  run();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(nb, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_TOP, 0))), p1);
}

class Statics : public CtlTest {};

TEST_F(Statics, DrawTextPlacesBreaksAndMeasures) {
  HPS hps = pmCreateMemoryPS(200, 100);
  SIZEF box{MAKEFIXED(12, 0), MAKEFIXED(12, 0)};
  GpiSetCharBox(hps, &box);
  RECTL r{10, 10, 190, 90};
  RECTL q = r;
  // DT_QUERYEXTENT only measures, leaving q as the text's box. Centred in r, the box's middle is
  // at ((10 + 190) / 2, (10 + 90) / 2) = (100, 50).
  WinDrawText(hps, -1, "Hello", &q, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT | DT_CENTER | DT_VCENTER);
  EXPECT_NEAR((q.xLeft + q.xRight) / 2, 100, 1);
  EXPECT_NEAR((q.yBottom + q.yTop) / 2, 50, 2);
  EXPECT_GT(q.xRight - q.xLeft, 20);
  // Word breaks: a long text takes several lines and reports what fitted.
  const char* longText = "one two three four five six seven eight nine ten eleven twelve";
  RECTL narrow{0, 0, 60, 100};
  // The return is the count of characters drawn. In a 60-wide box it must exceed 8 yet fall short
  // of the full 62-character text, while the 2000-wide box takes them all.
  LONG n = WinDrawText(hps, -1, longText, &narrow, CLR_BLACK, CLR_WHITE, DT_WORDBREAK);
  EXPECT_GT(n, 8);
  EXPECT_LT(n, static_cast<LONG>(strlen(longText)));
  RECTL wide{0, 0, 2000, 100};
  EXPECT_EQ(WinDrawText(hps, -1, longText, &wide, CLR_BLACK, CLR_WHITE, DT_WORDBREAK), static_cast<LONG>(strlen(longText)));
  // The text is clipped to its rectangle.
  RECTL all{0, 0, 200, 100};
  WinFillRect(hps, &all, CLR_WHITE);
  RECTL clip{10, 40, 30, 60};
  // The W's overflow the 20-wide rectangle. Every pixel from x 31 to 119 and y 30 to 69 must stay
  // white.
  WinDrawText(hps, -1, "WWWWWWWWWW", &clip, CLR_BLACK, CLR_WHITE, DT_VCENTER);
  int outside = 0;
  for (int x = 31; x < 120; ++x)
    for (int y = 30; y < 70; ++y) outside += pmtest::pixel(hps, x, y) != 0xFFFFFF;
  EXPECT_EQ(outside, 0);
  pmDestroySurfacePS(hps);
}

TEST_F(Statics, RectanglesAndTextPaintInTheirColours) {
  ULONG fore = 0x00AA00;
  HWND r = ctl(WC_STATIC, "", SS_FGNDRECT, 10, 10, 30, 30, 0);
  WinSetPresParam(r, PP_FOREGROUNDCOLOR, sizeof fore, &fore);
  HWND t = ctl(WC_STATIC, "Name :", SS_TEXT | DT_VCENTER, 60, 10, 100, 20, 0);
  run();
  // (25, 25) lies inside the 10 to 40 rectangle, painted in the foreground set as a presentation
  // parameter.
  EXPECT_EQ(px(25, 25), fore);
  int ink = 0;
  // Ink counts the pixels in the text's box that differ from the 0xCCCCCC the fixture's dialog is
  // filled with.
  for (int x = 60; x < 160; ++x)
    for (int y = 10; y < 30; ++y) ink += px(x, y) != 0xCCCCCC;
  EXPECT_GT(ink, 20);
  (void)t;
}

}  // namespace
