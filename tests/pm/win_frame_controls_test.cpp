// Frame controls and the wheel: title bar buttons (close, maximise, minimise, restore), sizing
// by the border, and wheel messages with their modifier flags, passed up to parent windows.
#include "win_fixture.h"

using namespace wintest;

namespace {

class FrameControls : public WinTest {
 protected:
  static constexpr ULONG kAll = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX | FCF_CLOSEBUTTON;
  HWND frame(ULONG fl, LONG x, LONG y, LONG cx, LONG cy, HWND* client) {
    HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "rec", "Frame", 0, 0, 5, client);
    log().colors[*client] = 0x0000FF;
    WinSetWindowPos(f, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    return f;
  }
  static std::vector<LONG> pos(HWND h) {
    SWP swp;
    WinQueryWindowPos(h, &swp);
    return {swp.x, swp.y, swp.cx, swp.cy};
  }
  // Closing is the client's business here: it answers WM_CLOSE itself.
  void keepOpen() {
    log().hook = [](HWND, ULONG msg, MPARAM, MPARAM, bool* handled) -> MRESULT {
      *handled = msg == WM_CLOSE;
      return 0;
    };
  }
};

// Frame at (50, 50) 300 by 200: title bar y 228..247 on the desktop; buttons 17 wide, 15
// high, from the right: close at x 328..345, maximise 309..326, minimise 292..309.
const LONG kTitleY = 237, kCloseX = 336, kMaxX = 317, kMinX = 300;

TEST_F(FrameControls, TitleBarButtons) {
  HWND client;
  HWND f = frame(kAll, 50, 50, 300, 200, &client);
  keepOpen();
  run();
  // Close: a click asks the client; a press dragged off the button before release does not.
  script("click 1 " + std::to_string(kCloseX) + " " + std::to_string(kTitleY));
  run();
  EXPECT_EQ(log().count(client, WM_CLOSE), 1);
  script("press 1 " + std::to_string(kCloseX) + " " + std::to_string(kTitleY) + "\nmove 200 237\nrelease 1");
  run();
  EXPECT_EQ(log().count(client, WM_CLOSE), 1);
  EXPECT_EQ(pos(f), (std::vector<LONG>{50, 50, 300, 200}));  // nor did the frame move

  struct Step {
    const char* what;
    LONG x;
    bool dbl;
    std::vector<LONG> frame;
    ULONG style;  // WS_MINIMIZED / WS_MAXIMIZED
    bool clientShown;
    std::vector<LONG> client;
  };
  const std::vector<Step> steps = {
      {"maximise", kMaxX, false, {0, 0, 400, 300}, WS_MAXIMIZED, true, {3, 3, 394, 275}},
      {"restore from maximised", kMaxX + 50, false, {50, 50, 300, 200}, 0, true, {3, 3, 294, 175}},
      {"minimise", kMinX, false, {0, 0, 160, 25}, WS_MINIMIZED, false, {3, 3, 294, 175}},
      // Minimised at the bottom: its restore button sits where minimise was, counted from x 0.
      {"restore from minimised", 160 - 50, false, {50, 50, 300, 200}, 0, true, {3, 3, 294, 175}},
      {"double click on the title maximises", 120, true, {0, 0, 400, 300}, WS_MAXIMIZED, true, {3, 3, 394, 275}},
  };
  for (const Step& st : steps) {
    LONG y = st.style == 0 && std::string(st.what) == "restore from minimised" ? 12 : (pos(f)[1] + pos(f)[3] - 13);
    script(std::string(st.dbl ? "dblclick" : "click") + " 1 " + std::to_string(st.x) + " " + std::to_string(y));
    run();
    EXPECT_EQ(pos(f), st.frame) << st.what;
    EXPECT_EQ(WinQueryWindowULong(f, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED), st.style) << st.what;
    EXPECT_EQ(WinIsWindowVisible(client) != 0, st.clientShown) << st.what;
    EXPECT_EQ(pos(client), st.client) << st.what;
  }
  // A maximised frame follows the desktop, and cannot be dragged by its title.
  ASSERT_TRUE(pmResizeDesktop(500, 350));
  run();
  EXPECT_EQ(pos(f), (std::vector<LONG>{0, 0, 500, 350}));
  script("press 1 100 340\nmove 150 300\nrelease 1");
  run();
  EXPECT_EQ(pos(f), (std::vector<LONG>{0, 0, 500, 350}));
  // The restore button (second from the right) brings back the place it had.
  script("click 1 467 340");
  run();
  EXPECT_EQ(pos(f), (std::vector<LONG>{50, 50, 300, 200}));
  // Programs use the same requests.
  ASSERT_TRUE(WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MAXIMIZE));
  EXPECT_EQ(pos(f), (std::vector<LONG>{0, 0, 500, 350}));
  ASSERT_TRUE(WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_RESTORE));
  EXPECT_EQ(pos(f), (std::vector<LONG>{50, 50, 300, 200}));
}

// A frame that covers the whole desktop (a program's main window, its border beyond the edges)
// keeps covering it when the user resizes the real window; other frames stay as they are.
TEST_F(FrameControls, AFrameCoveringTheDesktopFollowsItsSize) {
  HWND mainClient, otherClient;
  HWND main = frame(kAll, -3, -3, 406, 310, &mainClient);
  HWND other = frame(kAll, 50, 50, 200, 100, &otherClient);
  run();
  ASSERT_TRUE(pmResizeDesktop(300, 200));
  run();
  EXPECT_EQ(pos(main), (std::vector<LONG>{-3, -3, 306, 210}));
  EXPECT_EQ(pos(other), (std::vector<LONG>{50, 50, 200, 100}));
  ASSERT_TRUE(pmResizeDesktop(500, 350));
  run();
  EXPECT_EQ(pos(main), (std::vector<LONG>{-3, -3, 506, 360}));
  EXPECT_EQ(pos(other), (std::vector<LONG>{50, 50, 200, 100}));
}

TEST_F(FrameControls, ButtonsAreDrawnAndPressed) {
  HWND client;
  frame(kAll, 50, 50, 300, 200, &client);
  WinSetFocus(HWND_DESKTOP, client);
  run();
  // Raised faces with a black sign in the middle of each: the cross, the box, the bar.
  auto darkIn = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
    int n = 0;
    for (LONG x = x0; x < x1; ++x)
      for (LONG y = y0; y < y1; ++y) n += px(x, y) == 0x000000u;
    return n;
  };
  EXPECT_GE(darkIn(330, 232, 343, 243), 12);  // close cross
  EXPECT_GE(darkIn(311, 232, 324, 243), 20);  // maximise box
  EXPECT_GE(darkIn(294, 231, 307, 236), 8);   // minimise bar
  EXPECT_EQ(px(329, 244), 0xFFFFFFu);         // light top-left edge: raised
  EXPECT_EQ(px(kCloseX, 243), 0xCCCCCCu);
  // The title's text stays left of the buttons; the title colour shows between.
  EXPECT_EQ(px(288, kTitleY), 0x000080u);
  script("press 1 " + std::to_string(kCloseX) + " " + std::to_string(kTitleY) + "\nsnapshot " +
         ::testing::TempDir() + "frame_buttons.png 230 220 130 35");
  keepOpen();
  run();
  EXPECT_NE(px(329, 244), 0xFFFFFFu);  // held down: sunken
  script("release 1");
  run();
  EXPECT_EQ(px(329, 244), 0xFFFFFFu);
}

TEST_F(FrameControls, SizingBorder) {
  HWND client;
  HWND f = frame(kAll, 50, 50, 300, 200, &client);
  run();
  // Hovering over the border shows the sizing pointers.
  struct Hover {
    LONG x, y;
    LONG sptr;
  };
  for (const Hover& h : {Hover{349, 150, SPTR_SIZEWE}, Hover{200, 50, SPTR_SIZENS}, Hover{50, 50, SPTR_SIZENESW},
                         Hover{349, 249, SPTR_SIZENESW}, Hover{50, 249, SPTR_SIZENWSE}, Hover{349, 51, SPTR_SIZENWSE}}) {
    script("move " + std::to_string(h.x) + " " + std::to_string(h.y));
    run();
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, h.sptr, FALSE)) << h.x << "," << h.y;
  }
  struct Drag {
    const char* what;
    LONG x0, y0, x1, y1;
    std::vector<LONG> frame;
  };
  const std::vector<Drag> drags = {
      {"right edge", 349, 150, 379, 150, {50, 50, 330, 200}},
      {"bottom edge", 200, 50, 200, 20, {50, 20, 330, 230}},
      {"top-left corner", 50, 249, 30, 269, {30, 20, 350, 250}},
      // Held at the smallest size: the title keeps its buttons and some of its text,
      // the height its title bar and a little client.
      {"far past the left", 30, 150, 399, 150, {272, 20, 108, 250}},
      {"far down from the top", 300, 269, 300, 0, {272, 20, 108, 35}},
  };
  for (const Drag& d : drags) {
    script("press 1 " + std::to_string(d.x0) + " " + std::to_string(d.y0) + "\nmove " + std::to_string(d.x1) + " " +
           std::to_string(d.y1) + "\nrelease 1");
    run();
    EXPECT_EQ(pos(f), d.frame) << d.what;
    // The client fills the frame inside the border and title bar.
    EXPECT_EQ(pos(client), (std::vector<LONG>{3, 3, d.frame[2] - 6, d.frame[3] - 25})) << d.what;
  }
  EXPECT_GE(log().count(client, WM_SIZE), 5);
  // Frames without a sizing border keep their size.
  HWND fixedClient;
  HWND fixed = frame(FCF_TITLEBAR | FCF_DLGBORDER, 100, 100, 150, 100, &fixedClient);
  run();
  script("press 1 249 150\nmove 300 150\nrelease 1");
  run();
  EXPECT_EQ(pos(fixed), (std::vector<LONG>{100, 100, 150, 100}));
}

// A status line keeps to the frame's bottom, under the client, however the frame is sized
// (by a program, by its border, by the desktop it covers), goes with the client when the frame
// is minimised, and shows its text inside a margin.
TEST_F(FrameControls, StatusLineKeepsToTheBottomUnderTheClient) {
  HWND client;
  HWND f = frame(kAll | FCF_STATUSLINE, 50, 50, 300, 200, &client);
  HWND status = WinWindowFromID(f, FID_STATUSLINE);
  ASSERT_NE(status, 0u);
  WinSetFocus(HWND_DESKTOP, client);
  run();
  // Border 3, status line 20: the client from y 23 up to the title bar.
  RECTL r{0, 0, 300, 200};
  ASSERT_TRUE(WinCalcFrameRect(f, &r, TRUE));
  EXPECT_EQ((std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}), (std::vector<LONG>{3, 23, 297, 178}));
  ASSERT_TRUE(WinCalcFrameRect(f, &r, FALSE));
  EXPECT_EQ((std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}), (std::vector<LONG>{0, 0, 300, 200}));
  auto expectLaidOut = [&](const std::string& what) {
    const std::vector<LONG> fr = pos(f);
    EXPECT_EQ(pos(status), (std::vector<LONG>{8, 5, fr[2] - 16, 16})) << what;
    EXPECT_EQ(pos(client), (std::vector<LONG>{3, 23, fr[2] - 6, fr[3] - 45})) << what;
    EXPECT_TRUE(WinIsWindowVisible(status)) << what;
  };
  expectLaidOut("made");
  ASSERT_TRUE(WinSetWindowPos(f, 0, 20, 40, 360, 150, SWP_MOVE | SWP_SIZE));
  expectLaidOut("sized by the program");
  script("press 1 200 40\nmove 200 10\nrelease 1");  // the bottom edge dragged down
  run();
  EXPECT_EQ(pos(f), (std::vector<LONG>{20, 10, 360, 180}));
  expectLaidOut("sized by its border");

  // Its text, in the control's colours, starts a margin in from the strip's left edge.
  ASSERT_TRUE(WinSetWindowText(status, "To fix moved vertex click left mouse button"));
  run();
  auto darkIn = [&](LONG x0, LONG x1) {
    int n = 0;
    for (LONG x = x0; x < x1; ++x)
      for (LONG y = 10 + 3; y < 10 + 23; ++y) {
        const uint32_t c = px(x, y);
        n += ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
      }
    return n;
  };
  EXPECT_GE(darkIn(20 + 8, 20 + 60), 20);
  EXPECT_EQ(darkIn(20 + 3, 20 + 8), 0);
  // The client above it is untouched by the strip.
  EXPECT_EQ(px(20 + 100, 10 + 23), 0x0000FFu);

  // Held at the smallest size, the frame keeps its status line and a little client.
  script("press 1 200 189\nmove 200 0\nrelease 1");
  run();
  EXPECT_EQ(pos(f), (std::vector<LONG>{20, 10, 360, 55}));
  expectLaidOut("at the smallest size");

  ASSERT_TRUE(WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MINIMIZE));
  EXPECT_FALSE(WinIsWindowVisible(status));
  ASSERT_TRUE(WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_RESTORE));
  expectLaidOut("restored");

  // A main window covering the desktop keeps it along the desktop's bottom edge.
  ASSERT_TRUE(WinSetWindowPos(f, 0, -3, -3, 406, 306, SWP_MOVE | SWP_SIZE));
  ASSERT_TRUE(pmResizeDesktop(500, 360));
  run();
  EXPECT_EQ(pos(f), (std::vector<LONG>{-3, -3, 506, 366}));
  expectLaidOut("the desktop resized");
  POINTL corner{0, 0};
  WinMapWindowPoints(status, HWND_DESKTOP, &corner, 1);
  EXPECT_EQ(corner.y, 2);
}

// ---------------------------------------------------------------------------------------
// The wheel

class Wheel : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    parent_ = make(HWND_DESKTOP, 100, 100, 200, 150, 0xFF0000);
    child_ = make(parent_, 10, 10, 50, 50, 0x00FF00);
    other_ = make(HWND_DESKTOP, 320, 100, 50, 50, 0x0000FF);
    watch({WM_MOUSEWHEEL});
  }
  // "window x,y delta kc" for every wheel message, in order.
  std::vector<std::string> wheels() {
    std::vector<std::string> out;
    for (const Rec& r : log().recs) {
      std::string who = r.hwnd == parent_ ? "parent" : r.hwnd == child_ ? "child" : "other";
      out.push_back(who + " " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                    std::to_string(WHEELDELTAFROMMP(r.mp2)) + " " + std::to_string(r.kc()));
    }
    return out;
  }
  HWND parent_ = 0, child_ = 0, other_ = 0;
};

TEST_F(Wheel, DeliveredUnderThePointerWithModifiers) {
  struct Case {
    const char* script;
    std::vector<std::string> expect;
  };
  const std::string ctrl = std::to_string(KC_CTRL), both = std::to_string(KC_SHIFT | KC_CTRL);
  const std::vector<Case> cases = {
      // Not taken by the child: it goes on to the parent, in the parent's coordinates.
      {"wheel 1 120 125", {"child 10,15 120 0", "parent 20,25 120 0"}},
      {"wheel -2 250 200 ctrl", {"parent 150,100 -240 " + ctrl}},
      {"wheel 3 330 110 shift+ctrl", {"other 10,10 360 " + both}},
      // Where the pointer is already.
      {"move 121 126\nwheel -1", {"child 11,16 -120 0", "parent 21,26 -120 0"}},
      // Over the desktop alone: nobody.
      {"wheel 1 20 20", {}},
      // Modifiers held by separate key lines count as well.
      {"keydown ctrl\nwheel 1 330 110\nkeyup ctrl", {"other 10,10 120 " + ctrl}},
  };
  for (const Case& c : cases) {
    log().recs.clear();
    script(c.script);
    run();
    EXPECT_EQ(wheels(), c.expect) << c.script;
  }
  // A child that takes the wheel keeps it from its parent.
  log().hook = [this](HWND h, ULONG msg, MPARAM, MPARAM, bool* handled) -> MRESULT {
    *handled = h == child_ && msg == WM_MOUSEWHEEL;
    return MRFROMLONG(TRUE);
  };
  log().recs.clear();
  script("wheel 1 120 125");
  run();
  EXPECT_EQ(wheels(), (std::vector<std::string>{"child 10,15 120 0"}));
  // Disabled windows get nothing (a window whose modal dialog runs).
  log().recs.clear();
  WinEnableWindow(other_, FALSE);
  script("wheel 1 330 110");
  run();
  EXPECT_TRUE(wheels().empty());
  // Raw input as a display delivers it.
  PMINPUT in{PMIN_WHEEL, 130, 150, 0, 0, 0, 0};
  in.delta = -60;
  log().recs.clear();
  ASSERT_TRUE(pmInjectInput(&in));
  run();
  EXPECT_EQ(wheels(), (std::vector<std::string>{"child 20,40 -60 0"}));
  in.delta = 0;
  EXPECT_FALSE(pmInjectInput(&in));
}

TEST_F(Wheel, ScriptLinesChecked) {
  for (const char* bad : {"wheel", "wheel 0", "wheel up", "wheel 1 10", "wheel 1 10 10 hyper", "wheel 999"}) {
    std::string errors;
    EXPECT_FALSE(pmRunInputScript(bad, "s", 0, &errors)) << bad;
    EXPECT_NE(errors.find("s:1: "), std::string::npos) << bad << ": " << errors;
  }
}

}  // namespace
