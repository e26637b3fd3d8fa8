// Input: click and double-click synthesis, points in window coordinates, modifier flags in
// event order, capture, focus and keys, the pointer position and its refresh, pointer shapes.
#include "win_fixture.h"

using namespace wintest;

namespace {

class Input : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    a_ = make(HWND_DESKTOP, 100, 100, 100, 80, 0xFF0000);
    b_ = make(HWND_DESKTOP, 250, 100, 100, 80, 0x00FF00);
    run();
    log().recs.clear();
  }
  // Mouse and character messages only.
  std::vector<ULONG> inputMsgs(HWND h) {
    std::vector<ULONG> out;
    for (const Rec& r : log().of(h)) {
      if ((r.msg >= WM_MOUSEMOVE && r.msg <= WM_CHAR) || (r.msg >= WM_BUTTON1CLICK && r.msg <= WM_BUTTON3CLICK)) {
        out.push_back(r.msg);
      }
    }
    return out;
  }
  HWND a_ = 0, b_ = 0;
};

struct ClickCase {
  const char* name;
  const char* script;
  std::vector<ULONG> expectA;
};

class Clicks : public Input, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(Clicks, Synthesis) {
  script(GetParam().script);
  run();
  EXPECT_EQ(inputMsgs(a_), GetParam().expectA) << GetParam().name << ": " << names(inputMsgs(a_));
}

const ULONG MM = WM_MOUSEMOVE, D1 = WM_BUTTON1DOWN, U1 = WM_BUTTON1UP, C1 = WM_BUTTON1CLICK,
            DC1 = WM_BUTTON1DBLCLK, D2 = WM_BUTTON2DOWN, U2 = WM_BUTTON2UP, C2 = WM_BUTTON2CLICK;

INSTANTIATE_TEST_SUITE_P(
    Cases, Clicks,
    ::testing::Values(
        ClickCase{"click", "click 1 110 110", {MM, D1, U1, C1}},
        ClickCase{"right click", "click right 110 110", {MM, D2, U2, C2}},
        ClickCase{"small wobble is still a click", "press 1 110 110\nmove 112 111\nrelease 1", {MM, D1, MM, U1, C1}},
        ClickCase{"a drag is no click", "press 1 110 110\nmove 130 111\nrelease 1", {MM, D1, MM, U1}},
        ClickCase{"double click replaces the second press", "dblclick 1 110 110", {MM, D1, U1, C1, DC1, U1}},
        ClickCase{"third press is a press again", "dblclick 1 110 110\nclick 1", {MM, D1, U1, C1, DC1, U1, D1, U1, C1}},
        ClickCase{"slow second click", "click 1 110 110\nwait 600\nclick 1", {MM, D1, U1, C1, D1, U1, C1}},
        ClickCase{"second press too far", "click 1 110 110\nclick 1 120 110", {MM, D1, U1, C1, MM, D1, U1, C1}},
        ClickCase{"released over another window", "press 1 110 110\nmove 260 110\nrelease 1", {MM, D1}},
        ClickCase{"other button between", "click 1 110 110\nclick 2\nclick 1", {MM, D1, U1, C1, D2, U2, C2, D1, U1, C1}}),
    [](const ::testing::TestParamInfo<ClickCase>& i) {
      std::string n = i.param.name;
      for (char& c : n) if (!isalnum((unsigned char)c)) c = '_';
      return n;
    });

TEST_F(Input, PointsAreWindowCoordinatesAndFlagsFollowKeys) {
  // Shift goes down before the click and up after it; ctrl is held over a move only.
  script("keydown shift\nclick 1 110 120\nkeyup shift\nkeydown ctrl\nkeydown alt\nmove 150 170\nkeyup alt\nkeyup ctrl\nclick 1");
  run();
  std::vector<Rec> r = log().of(a_);
  std::vector<std::pair<ULONG, ULONG>> flags;
  for (const Rec& x : r) {
    if (x.msg == WM_BUTTON1CLICK || x.msg == WM_MOUSEMOVE || x.msg == WM_BUTTON1DOWN) flags.push_back({x.msg, x.kc()});
  }
  ASSERT_GE(r.size(), 4u);
  const Rec& first = r[0];
  EXPECT_EQ(first.x(), 10);
  EXPECT_EQ(first.y(), 20);
  std::vector<std::pair<ULONG, ULONG>> expect{{MM, KC_SHIFT},
                                              {D1, KC_SHIFT},
                                              {C1, KC_SHIFT},
                                              {MM, KC_CTRL | KC_ALT},
                                              {D1, 0},
                                              {C1, 0}};
  EXPECT_EQ(flags, expect);
  auto click = std::find_if(r.rbegin(), r.rend(), [](const Rec& x) { return x.msg == WM_BUTTON1CLICK; });
  EXPECT_EQ(click->x(), 50);
  EXPECT_EQ(click->y(), 70);
}

// A tool window owned by a window inside a frame (a client's browser) stays above the frame
// when a click raises it.
TEST_F(Input, WindowsOwnedByAChildStayAboveWhenTheTopIsRaised) {
  HWND main = make(HWND_DESKTOP, 0, 0, 300, 300, 0x808080);
  HWND client = make(main, 10, 10, 280, 280, 0x404040);
  HWND tool = make(HWND_DESKTOP, 100, 100, 50, 50, 0xFF0000, WS_VISIBLE, 0, client);
  HWND other = make(HWND_DESKTOP, 400, 0, 50, 50, 0x00FF00);
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), other);
  script("click 1 20 20");
  run();
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), tool);
  EXPECT_EQ(WinQueryWindow(tool, QW_NEXT), main);
}

TEST_F(Input, CaptureTakesEveryMouseMessage) {
  script("press 1 110 110");
  run();
  ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, a_));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), a_);
  script("move 260 110\nmove 50 50\nrelease 1");
  run();
  std::vector<Rec> r = log().of(a_);
  EXPECT_EQ(inputMsgs(b_), std::vector<ULONG>{});
  EXPECT_EQ(inputMsgs(a_), (std::vector<ULONG>{MM, D1, MM, MM, U1}));  // no click: it moved away
  EXPECT_EQ(r[r.size() - 2].x(), -50);  // outside the window, relative to it
  EXPECT_EQ(r[r.size() - 2].y(), -50);
  WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  script("move 260 110");
  run();
  EXPECT_EQ(inputMsgs(b_), std::vector<ULONG>{MM});
  // The capture ends with its window.
  WinSetCapture(HWND_DESKTOP, b_);
  WinDestroyWindow(b_);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(Input, DisabledWindowsGetNoMouseInput) {
  WinEnableWindow(a_, FALSE);
  script("click 1 110 110");
  run();
  EXPECT_EQ(inputMsgs(a_), std::vector<ULONG>{});
  WinEnableWindow(a_, TRUE);
  script("click 1 111 110");
  run();
  EXPECT_EQ(inputMsgs(a_), (std::vector<ULONG>{MM, D1, U1, C1}));
}

TEST_F(Input, FocusTakesKeysAndAPressMovesIt) {
  watch({WM_SETFOCUS, WM_CHAR, WM_ACTIVATE});
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, a_));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a_);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a_);
  script("key left\nkey up shift\nchar +");
  run();
  std::vector<Rec> chars;
  for (const Rec& r : log().of(a_)) if (r.msg == WM_CHAR) chars.push_back(r);
  ASSERT_EQ(chars.size(), 7u);  // left down/up, shift down, up down/up, shift up, '+'
  auto fs = [](const Rec& r) { return (ULONG)CHARMSG_FS(r.mp1); };
  EXPECT_EQ(fs(chars[0]), (ULONG)KC_VIRTUALKEY);
  EXPECT_EQ(CHARMSG_VK(chars[0].mp2), 0x15);
  EXPECT_EQ(fs(chars[1]), (ULONG)(KC_VIRTUALKEY | KC_KEYUP | KC_PREVDOWN));
  EXPECT_EQ(CHARMSG_VK(chars[3].mp2), 0x16);
  EXPECT_EQ(fs(chars[3]), (ULONG)(KC_VIRTUALKEY | KC_SHIFT));
  EXPECT_EQ(fs(chars[6]), (ULONG)KC_CHAR);
  EXPECT_EQ(CHARMSG_CH(chars[6].mp2), '+');
  EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_SHIFT), 0);

  // A press on the other window moves focus and activation there: a hears it lose, b gain.
  log().recs.clear();
  script("click 1 260 110");
  run();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b_);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b_);
  std::vector<std::pair<HWND, ULONG>> seq;
  for (const Rec& r : log().recs) seq.push_back({r.hwnd, r.msg});
  std::vector<std::pair<HWND, ULONG>> expect{
      {a_, WM_ACTIVATE}, {b_, WM_ACTIVATE}, {a_, WM_SETFOCUS}, {b_, WM_SETFOCUS}};
  EXPECT_EQ(seq, expect);
  EXPECT_EQ(LONGFROMMP(log().recs[2].mp2), (ULONG)FALSE);
  EXPECT_EQ(LONGFROMMP(log().recs[3].mp2), (ULONG)TRUE);
  EXPECT_EQ(HWNDFROMMP(log().recs[3].mp1), a_);
  // ... and brings it to the top.
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), b_);
  // Keys without a focus window go nowhere.
  WinSetFocus(HWND_DESKTOP, NULLHANDLE);
  log().recs.clear();
  script("key a");
  run();
  EXPECT_TRUE(log().recs.empty());
}

TEST_F(Input, SettingThePointerSendsAFreshMove) {
  ASSERT_TRUE(WinSetPointerPos(HWND_DESKTOP, 130, 150));
  POINTL p;
  ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &p));
  EXPECT_EQ(p.x, 130);
  EXPECT_EQ(p.y, 150);
  run();
  ASSERT_EQ(inputMsgs(a_), std::vector<ULONG>{MM});
  EXPECT_EQ(log().recs.back().x(), 30);
  EXPECT_EQ(log().recs.back().y(), 50);
  // The same place again still makes a move, with the modifiers of the moment.
  log().recs.clear();
  script("keydown ctrl");
  run();
  WinSetPointerPos(HWND_DESKTOP, 130, 150);
  run();
  ASSERT_EQ(inputMsgs(a_), std::vector<ULONG>{MM});  // no focus here: the key went nowhere
  EXPECT_EQ(log().recs.back().kc(), (ULONG)KC_CTRL);
  // One unit up and back, as the editor nudges it: one move, at the place it ends.
  log().recs.clear();
  WinSetPointerPos(HWND_DESKTOP, 130, 151);
  WinSetPointerPos(HWND_DESKTOP, 130, 150);
  run();
  ASSERT_EQ(inputMsgs(a_), std::vector<ULONG>{MM});
  EXPECT_EQ(log().recs.back().y(), 50);
  // The move goes to the window under the new position; the pointer stays on the desktop.
  log().recs.clear();
  WinSetPointerPos(HWND_DESKTOP, 5000, 120);
  run();
  ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &p));
  EXPECT_EQ(p.x, 399);
  EXPECT_EQ(inputMsgs(a_), std::vector<ULONG>{});
}

TEST_F(Input, PointerShapes) {
  std::vector<ULONG> pic(16 * 16, 0xFF00FF00);
  HPOINTER mine = pmCreatePointer(pic.data(), 16, 16, 8, 8);
  ASSERT_NE(mine, 0u);
  EXPECT_EQ(pmCreatePointer(pic.data(), 16, 16, 16, 0), 0u);  // hot spot outside
  HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
  // A window that sets its pointer while handling the move keeps it; the default procedure
  // would otherwise put the arrow back.
  static HPOINTER sMine;
  sMine = mine;
  log().hook = [](HWND, ULONG msg, MPARAM, MPARAM, bool*) -> MRESULT {
    if (msg == WM_MOUSEMOVE) WinSetPointer(HWND_DESKTOP, sMine);
    return 0;
  };
  script("move 110 110");
  run();
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), mine);
  log().hook = nullptr;
  script("move 120 110");
  run();
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
  ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, mine));
  ASSERT_TRUE(WinDestroyPointer(mine));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
  EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, mine));
  EXPECT_FALSE(WinDestroyPointer(arrow));
}

}  // namespace
