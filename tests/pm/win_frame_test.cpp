// Frame windows: layout of border, title bar and client, the title drawn active or not,
// moving by dragging the title bar, tool windows above their owner.
#include "win_fixture.h"

using namespace wintest;

namespace {

const uint32_t kActive = 0x000080, kInactive = 0x808080, kDesk = 0x3A6EA5;

class Frames : public WinTest {
 protected:
  HWND frame(ULONG fl, LONG x, LONG y, LONG cx, LONG cy, LONG color, HWND* client, const char* title = "Frame") {
    HWND c = 0;
    HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "rec", title, 0, 0, 5, &c);
    log().colors[c] = color;
    WinSetWindowPos(f, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    *client = c;
    return f;
  }
};

TEST_F(Frames, LayoutAndTitle) {
  HWND client;
  HWND f = frame(FCF_TITLEBAR | FCF_SIZEBORDER, 50, 50, 200, 150, 0x0000FF, &client);
  ASSERT_NE(f, 0u);
  EXPECT_EQ(WinWindowFromID(f, FID_CLIENT), client);
  EXPECT_EQ(WinQueryWindow(client, QW_OWNER), f);
  SWP swp;
  WinQueryWindowPos(client, &swp);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{3, 3, 194, 125}));
  RECTL rc{3, 3, 197, 128};
  ASSERT_TRUE(WinCalcFrameRect(f, &rc, FALSE));
  EXPECT_EQ((std::vector<LONG>{rc.xLeft, rc.yBottom, rc.xRight, rc.yTop}), (std::vector<LONG>{0, 0, 200, 150}));
  run();
  // Title bar: between the client's top (50 + 128) and the border at the top (50 + 147).
  EXPECT_EQ(px(150, 190), kInactive);
  EXPECT_EQ(px(150, 100), 0x0000FFu);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, f));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);  // the frame hands the focus on
  run();
  EXPECT_EQ(px(150, 190), kActive);
  char title[32];
  WinQueryWindowText(f, sizeof title, title);
  EXPECT_STREQ(title, "Frame");
  // Asking a frame to close asks its client.
  log().recs.clear();
  WinSendMsg(f, WM_CLOSE, 0, 0);
  EXPECT_EQ(log().count(client, WM_CLOSE), 1);
}

TEST_F(Frames, TheTitleIsCodePage866Text) {
  // "Дом" in code page 866 (not UTF-8): drawn as its three letters, and the title bar's
  // buttons after it.
  HWND client;
  HWND f = frame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX, 50, 50, 200, 150, 0x0000FF, &client, "\x84\xAE\xAC");
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, f));
  run();
  int text = 0, buttons = 0;
  for (LONG y = 180; y < 196; ++y) {
    for (LONG x = 54; x < 100; ++x) text += px(x, y) != kActive;
    for (LONG x = 200; x < 246; ++x) buttons += px(x, y) != kActive;
  }
  EXPECT_GT(text, 20);
  EXPECT_GT(buttons, 100);
}

TEST_F(Frames, DraggingTheTitleMovesTheFrame) {
  HWND client;
  HWND f = frame(FCF_TITLEBAR | FCF_BORDER, 50, 50, 200, 150, 0x0000FF, &client);
  run();
  // Grab the title at (100, 190) and drop it 40 right and 30 lower.
  script("press 1 100 190\nmove 120 180\nmove 140 160\nrelease 1");
  run();
  SWP swp;
  WinQueryWindowPos(f, &swp);
  EXPECT_EQ(swp.x, 90);
  EXPECT_EQ(swp.y, 20);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
  EXPECT_EQ(px(60, 190), kDesk);       // where the title was
  EXPECT_EQ(px(150, 160), kActive);    // where it is now; pressing it made it active
  EXPECT_EQ(px(150, 60), 0x0000FFu);   // the client came along
  // A press in the client does not move it, and the client got no drag messages.
  EXPECT_EQ(log().count(client, WM_MOUSEMOVE), 0);
  script("press 1 150 60\nmove 170 70\nrelease 1");
  run();
  WinQueryWindowPos(f, &swp);
  EXPECT_EQ(swp.x, 90);
  EXPECT_GT(log().count(client, WM_MOUSEMOVE), 0);
}

TEST_F(Frames, ToolWindowsStayAboveTheirOwner) {
  HWND client, toolClient, otherClient;
  HWND f = frame(FCF_TITLEBAR | FCF_SIZEBORDER, 20, 20, 200, 150, 0x0000FF, &client);
  HWND tool = frame(FCF_TITLEBAR | FCF_BORDER | FCF_TOOLWINDOW, 150, 100, 100, 80, 0x00FF00, &toolClient, "Tool");
  WinSetOwner(tool, f);
  HWND other = frame(FCF_TITLEBAR | FCF_BORDER, 100, 60, 200, 150, 0xFF0000, &otherClient);
  run();
  SWP swp;
  WinQueryWindowPos(toolClient, &swp);
  EXPECT_EQ(swp.cy, 80 - 2 - 13);  // thinner title
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), other);
  // Activating the owner brings the tool window up with it, above it.
  script("click 1 30 30");
  run();
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), tool);
  EXPECT_EQ(WinQueryWindow(tool, QW_NEXT), f);
  EXPECT_EQ(px(200, 150), 0x00FF00u);
  // Destroying the owner takes the tool window with it.
  WinDestroyWindow(f);
  EXPECT_FALSE(WinIsWindow(hab_, tool));
  run();
}

// Minimising a frame takes away the windows it owns, or a window inside it owns (a program's
// tool windows owned by its client); restoring brings back those that were shown.
TEST_F(Frames, OwnedWindowsGoAwayWhileTheOwnerIsMinimised) {
  HWND client, toolClient, hiddenClient;
  HWND f = frame(FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX, 20, 20, 200, 150, 0x0000FF, &client);
  HWND tool = frame(FCF_TITLEBAR | FCF_BORDER | FCF_TOOLWINDOW, 150, 100, 100, 80, 0x00FF00, &toolClient, "Tool");
  HWND hidden = frame(FCF_TITLEBAR | FCF_BORDER | FCF_TOOLWINDOW, 60, 60, 60, 60, 0xFF0000, &hiddenClient, "Off");
  WinSetOwner(tool, client);
  WinSetOwner(hidden, f);
  WinShowWindow(hidden, FALSE);
  run();
  ASSERT_TRUE(WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MINIMIZE));
  run();
  EXPECT_FALSE(WinIsWindowVisible(tool));
  EXPECT_NE(px(200, 150), 0x00FF00u);
  ASSERT_TRUE(WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_RESTORE));
  run();
  EXPECT_TRUE(WinIsWindowVisible(tool));
  EXPECT_FALSE(WinIsWindowVisible(hidden));
  EXPECT_EQ(px(200, 150), 0x00FF00u);
}

}  // namespace
