// Buttons, radio groups, entry fields and the dialog keyboard, driven by input scripts.
#include <algorithm>
#include <cstdlib>

#include "ctl_fixture.h"

using namespace ctltest;

namespace {

class Buttons : public CtlTest {};

TEST_F(Buttons, ClickPostsTheIdOnlyWhenReleasedInside) {
  ctl(WC_BUTTON, "OK", BS_PUSHBUTTON, 10, 10, 80, 30, 5);
  clearLog();
  // A click, then a press that leaves the button before the release.
  script("click 1 50 25\npress 1 50 25\nmove 150 25\nrelease 1\n");
  run();
  ASSERT_EQ(notes(), (std::vector<std::string>{"cmd 5 src 1"}));
  // WM_COMMAND is posted: it arrives after the press's own messages, from the queue.
  EXPECT_EQ(SHORT2FROMMP(wintest::log().of(dlg_).back().mp2), TRUE);  // by the pointer
}

TEST_F(Buttons, SpaceAndEnterPressFromTheKeyboard) {
  HWND ok = ctl(WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 10, 10, 80, 30, 1);
  ctl(WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 100, 10, 80, 30, 2);
  HWND entry = ctl(WC_ENTRYFIELD, "", WS_TABSTOP, 10, 60, 100, 24, 3);
  dialogKeys();
  WinSetFocus(HWND_DESKTOP, ok);
  clearLog();
  // Space on the focused button; Tab to Cancel and Space; Tab to the field, Enter: the default.
  script("key space\nkey tab\nkey space\nkey tab\nkey enter\nkey esc\n");
  run();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), entry);
  EXPECT_EQ(notes(), (std::vector<std::string>{"cmd 1 src 1", "cmd 2 src 1", "ctl 3 1", "cmd 1 src 1", "cmd 2 src 0"}));
  for (const Rec& r : wintest::log().of(dlg_)) {
    if (r.msg == WM_COMMAND) {
      EXPECT_EQ(SHORT2FROMMP(r.mp2), FALSE);  // none by the pointer
    }
  }
}

// A dialog laid out as a person reads it: Tab visits every control that takes input once, in
// the order they were made (a radio group being one stop that lands on its checked button),
// Shift+Tab goes back the same way, and each control looks different while it has the focus.
TEST_F(Buttons, TabReachesEveryControlAndShowsTheFocus) {
  HWND name = ctl(WC_ENTRYFIELD, "Elm_1", ES_MARGIN | WS_TABSTOP, 70, 260, 140, 22, 4);
  HWND normal = ctl(WC_BUTTON, "Normal", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 230, 262, 80, 20, 5);
  HWND bold = ctl(WC_BUTTON, "Bold", BS_AUTORADIOBUTTON, 320, 262, 70, 20, 6);
  ctl(WC_STATIC, "Font:", SS_TEXT, 10, 232, 100, 20, 7);
  HWND list = ctl(WC_LISTBOX, "", WS_TABSTOP, 10, 130, 140, 100, 8);
  for (const char* n : {"Alpha", "Beta", "Gamma"}) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(n));
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
  HWND combo = ctl(WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 170, 120, 150, 110, 10);
  for (const char* n : {"none", "Keep X"}) WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(n));
  WinSendMsg(combo, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
  HWND book = ctl(WC_NOTEBOOK, "", BKS_TABBEDDIALOG | WS_TABSTOP, 10, 40, 380, 75, 11);
  ULONG page = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, MPVOID, MPFROM2SHORT(BKA_MAJOR, BKA_LAST)));
  WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(page), MPFROMP("First"));
  HWND ok = ctl(WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP, 10, 6, 90, 28, 12);
  HWND cancel = ctl(WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 110, 6, 90, 28, 13);
  WinSendMsg(normal, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  dialogKeys();
  struct Stop {
    HWND h;
    LONG x, y, cx, cy;
  };
  const std::vector<Stop> order = {{name, 70, 260, 140, 22}, {normal, 230, 262, 80, 20}, {list, 10, 130, 140, 100},
                                   {combo, 170, 208, 150, 22}, {book, 10, 40, 380, 75}, {ok, 10, 6, 90, 28},
                                   {cancel, 110, 6, 90, 28}};
  auto picture = [](const Stop& s) {
    std::vector<uint32_t> v;
    for (LONG y = s.y; y < s.y + s.cy; ++y)
      for (LONG x = s.x; x < s.x + s.cx; ++x) v.push_back(px(x, y));
    return v;
  };
  // Pixels whose brightness changed enough for a person to see it.
  auto visiblyChanged = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    auto lum = [](uint32_t c) {
      return static_cast<int>(299 * (c >> 16 & 255) + 587 * (c >> 8 & 255) + 114 * (c & 255)) / 1000;
    };
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += std::abs(lum(a[i]) - lum(b[i])) > 80;
    return n;
  };
  WinSetFocus(HWND_DESKTOP, dlg_);
  run();
  std::vector<std::vector<uint32_t>> unfocused;
  for (const Stop& s : order) unfocused.push_back(picture(s));
  for (size_t round = 0; round < 2; ++round) {
    for (size_t i = 0; i < order.size(); ++i) {
      script("key tab\n");
      run();
      ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), order[i].h) << "forward, stop " << i;
      EXPECT_GT(visiblyChanged(picture(order[i]), unfocused[i]), 0) << "stop " << i << " shows no focus";
    }
  }
  for (size_t i = order.size() - 1; i-- > 0;) {
    script("key tab shift\n");
    run();
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), order[i].h) << "backward, stop " << i;
  }
  // With Bold checked the group's stop is Bold; the arrows stay inside the group.
  WinSendMsg(bold, BM_CLICK, MPFROMLONG(FALSE), MPVOID);
  WinSetFocus(HWND_DESKTOP, name);
  script("key tab\n");
  run();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), bold);
  script("key down\n");
  run();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), normal);
  script("key down\nkey tab\n");
  run();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), list);
}

TEST_F(Buttons, AutomaticRadioButtonsCheckOneOfTheirGroup) {
  HWND a = ctl(WC_BUTTON, "Normal", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 10, 100, 20, 3);
  HWND b = ctl(WC_BUTTON, "Bold", BS_AUTORADIOBUTTON, 10, 40, 100, 20, 4);
  HWND c = ctl(WC_BUTTON, "Other group", BS_AUTORADIOBUTTON | WS_GROUP, 10, 70, 100, 20, 5);
  WinSendMsg(a, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  WinSendMsg(c, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
  clearLog();
  script("click 1 30 50\n");
  run();
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(a, BM_QUERYCHECK, MPVOID, MPVOID)), 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, MPVOID, MPVOID)), 1);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(c, BM_QUERYCHECK, MPVOID, MPVOID)), 1);  // another group
  EXPECT_EQ(LONGFROMMR(WinSendMsg(a, BM_QUERYCHECKINDEX, MPVOID, MPVOID)), 1u);
  EXPECT_EQ(notes(), (std::vector<std::string>{"ctl 4 1"}));

  // The dialog's arrow keys walk the group and check what they reach.
  dialogKeys();
  script("key up\n");
  run();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(a, BM_QUERYCHECK, MPVOID, MPVOID)), 1);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, MPVOID, MPVOID)), 0);
}

TEST_F(Buttons, CheckBoxesToggleAndPaintTheirBackgroundParameter) {
  HWND box = ctl(WC_BUTTON, "Check", BS_AUTOCHECKBOX, 10, 10, 100, 20, 7);
  ULONG pink = 0xFF80C0;
  WinSetPresParam(box, PP_BACKGROUNDCOLOR, sizeof pink, &pink);
  script("click 1 15 20\n");
  run();
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, MPVOID, MPVOID)), 1);
  EXPECT_EQ(px(100, 12), pink);
  // An index form, inherited from the owner by a second box.
  LONG index = CLR_DARKCYAN;
  HWND other = ctl(WC_BUTTON, "Other", BS_AUTOCHECKBOX, 10, 40, 100, 20, 8);
  WinSetPresParam(dlg_, PP_BACKGROUNDCOLORINDEX, sizeof index, &index);
  run();
  EXPECT_EQ(px(100, 42), 0x008080u);
  EXPECT_EQ(px(100, 12), pink);  // its own parameter wins
  (void)other;
}

class Entry : public CtlTest {};

TEST_F(Entry, TypedTextReadsBackAndEditsTellTheOwner) {
  HWND e = ctl(WC_ENTRYFIELD, "", ES_MARGIN, 10, 10, 200, 24, 6);
  clearLog();
  script("click 1 100 20\nchar Hello, world\n");
  run();
  EXPECT_EQ(WinQueryWindowTextLength(e), 12);
  EXPECT_EQ(text(e), "Hello, world");
  // One change note per character typed, after the focus note.
  std::vector<std::string> n = notes();
  ASSERT_EQ(n.size(), 13u);
  EXPECT_EQ(n.front(), "ctl 6 1");
  EXPECT_EQ(n.back(), "ctl 6 4");
  // Cyrillic letters become their code page 866 bytes; what has none is left out.
  script("key end\nchar \xd0\x96\xd1\x8f\xe2\x82\xac\n");
  run();
  EXPECT_EQ(text(e), "Hello, world\x86\xef");
}

TEST_F(Entry, EditingKeysSelectionAndTheClipboard) {
  HWND e = ctl(WC_ENTRYFIELD, "abcdef", 0, 10, 10, 200, 24, 6);
  WinSetFocus(HWND_DESKTOP, e);
  struct Case {
    const char* keys;
    const char* expect;
  } cases[] = {
      {"key end\nkey backspace\n", "abcde"},
      {"key home\nkey delete\nkey right\n", "bcde"},
      {"char X\n", "bXcde"},
      {"key end\nkey left shift\nkey left shift\nkey c ctrl\nkey home\nkey v ctrl\n", "debXcde"},
      {"key home\nkey end shift\nkey x ctrl\n", ""},
      {"key v ctrl\nkey v ctrl\n", "debXcdedebXcde"},
      {"key insert\nkey home\nchar ZZ\n", "ZZbXcdedebXcde"},
      {"key insert\nkey home shift\nkey delete shift\nkey end\nkey insert shift\n", "bXcdedebXcdeZZ"},
  };
  for (const Case& c : cases) {
    script(c.keys);
    run();
    EXPECT_EQ(text(e), c.expect) << c.keys;
  }
}

TEST_F(Entry, TheLimitRefusesWhatDoesNotFit) {
  ENTRYFDATA data{sizeof(ENTRYFDATA), 5, 0, 0};
  HWND e = ctl(WC_ENTRYFIELD, "", 0, 10, 10, 200, 24, 6, &data);
  WinSetFocus(HWND_DESKTOP, e);
  clearLog();
  script("char 1234567\n");
  run();
  EXPECT_EQ(text(e), "12345");
  std::vector<std::string> n = notes();
  EXPECT_EQ(std::count(n.begin(), n.end(), "ctl 6 32"), 2);  // EN_OVERFLOW twice
  // A longer text set from outside is cut; a lower limit cuts what is there.
  WinSetWindowText(e, "abcdefgh");
  EXPECT_EQ(text(e), "abcde");
  WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMSHORT(3), MPVOID);
  EXPECT_EQ(text(e), "abc");
  EXPECT_EQ(LONGFROMMR(WinSendMsg(e, EM_QUERYCHANGED, MPVOID, MPVOID)), (ULONG)TRUE);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(e, EM_QUERYCHANGED, MPVOID, MPVOID)), (ULONG)FALSE);
  // A paste that does not fit changes nothing.
  pmSetClipboardText("xyz");
  WinSendMsg(e, EM_SETSEL, MPFROM2SHORT(3, 3), MPVOID);
  WinSendMsg(e, EM_PASTE, MPVOID, MPVOID);
  EXPECT_EQ(text(e), "abc");
  // Reading back into a small buffer gives what fits, zero-terminated.
  char small[3];
  EXPECT_EQ(WinQueryWindowText(e, sizeof small, small), 2);
  EXPECT_STREQ(small, "ab");
}

TEST_F(Entry, MousePlacesTheCaretAndDragsASelection) {
  HWND e = ctl(WC_ENTRYFIELD, "wwwwwwwwww", 0, 10, 10, 300, 24, 6);
  run();
  // Far right of the text: the end; a drag back to the field's left edge selects it all.
  script("press 1 300 20\nmove 8 20\nrelease 1\n");
  run();
  MRESULT s = WinSendMsg(e, EM_QUERYSEL, MPVOID, MPVOID);
  EXPECT_EQ(SHORT1FROMMR(s), 0);
  EXPECT_EQ(SHORT2FROMMR(s), 10);
  // The selection and the caret are drawn: some pixels of the field are the selection colour.
  bool dark = false;
  for (LONG x = 12; x < 60; ++x) dark |= px(x, 20) == 0x000080;
  EXPECT_TRUE(dark);
  script("dblclick 1 100 20\nchar q\n");
  run();
  EXPECT_EQ(text(e), "q");
}

// A typed character the field cannot keep is refused visibly: its frame flashes red for a
// moment, the text stays as it was.
TEST_F(Entry, RefusedCharactersFlashTheFrame) {
  ENTRYFDATA limit{sizeof(ENTRYFDATA), 4, 0, 0};
  HWND e = ctl(WC_ENTRYFIELD, "", ES_MARGIN | WS_TABSTOP, 10, 10, 120, 24, 3, &limit);
  WinSetFocus(HWND_DESKTOP, e);
  run();
  const uint32_t frame = 0xD00000;
  struct Case {
    const char* typed;
    const char* kept;
    bool flashes;
  } cases[] = {
      {"ab", "ab", false},
      {"\xC3\x9C", "ab", true},          // U with diaeresis: no byte in code page 866
      {"\xD0\x96", "ab\x86", false},     // a Cyrillic letter is kept
      {"\xE2\x82\xAC", "ab\x86", true},  // the euro sign
      {"cd", "ab\x86" "c", true},           // the limit of 4 refuses the d
  };
  for (const Case& c : cases) {
    script(std::string("char ") + c.typed + "\n");
    run();
    EXPECT_EQ(text(e), c.kept) << c.typed;
    EXPECT_EQ(px(60, 10) == frame, c.flashes) << c.typed;
    script("wait 400\n");
    run();
    EXPECT_NE(px(60, 10), frame) << c.typed << ": the flash stays";
  }
}

}  // namespace
