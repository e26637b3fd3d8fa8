// The window tree: creation, ids, owners, z-order, positions, mapping, text, words,
// subclassing and destruction.
#include <cstring>

#include "win_fixture.h"

using namespace wintest;

namespace {

// Adds nothing to WinTest; the tests below rely on its make, run, px, log and hab_ helpers.
class WindowTree : public WinTest {};

TEST_F(WindowTree, IdsZOrderAndRelations) {
  HWND a = make(HWND_DESKTOP, 10, 10, 100, 100, 0xFF0000, WS_VISIBLE, 7);
  HWND b = make(HWND_DESKTOP, 20, 20, 100, 100, 0x00FF00, WS_VISIBLE, 8);
  // Style 0 with HWND_BOTTOM: c is hidden yet still takes the lowest place in the desktop's
  // z-order, and a is its owner, not its parent.
  HWND c = WinCreateWindow(HWND_DESKTOP, "rec", "", 0, 0, 0, 5, 5, a, HWND_BOTTOM, 9, nullptr, nullptr);
  EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, 8), b);
  // An id that no child of the desktop carries gives 0.
  EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, 99), 0u);
  // Bottom to top: c, a, b.
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), b);
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), c);
  // QW_NEXT steps down the z-order from b to the window below it; QW_PREV steps back up.
  EXPECT_EQ(WinQueryWindow(b, QW_NEXT), a);
  EXPECT_EQ(WinQueryWindow(a, QW_PREV), b);
  EXPECT_EQ(WinQueryWindow(c, QW_OWNER), a);
  EXPECT_EQ(WinQueryWindow(c, QW_PARENT), HWND_DESKTOP);

  ASSERT_TRUE(WinSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), a);
  // Naming c as the window to go behind puts b just below it, so bottom to top becomes b, c, a.
  ASSERT_TRUE(WinSetWindowPos(b, c, 0, 0, 0, 0, SWP_ZORDER));  // just below c
  EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), b);
  POINTL p{25, 25};
  // (25, 25) lies inside both a and b; a is topmost after the first reorder, so it is the one
  // found.
  EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &p, TRUE), a);
}

TEST_F(WindowTree, PositionsAndMapping) {
  HWND parent = make(HWND_DESKTOP, 50, 40, 200, 150, 0xFF0000);
  HWND child = make(parent, 10, 20, 50, 60, 0x00FF00);
  HWND grandchild = make(child, 5, 5, 10, 10, 0x0000FF);

  // The grandchild's origin is the sum of the three offsets: 50+10+5 = 65 and 40+20+5 = 65, so (1,
  // 2) maps to (66, 67).
  POINTL pts[2] = {{0, 0}, {1, 2}};
  ASSERT_TRUE(WinMapWindowPoints(grandchild, HWND_DESKTOP, pts, 2));
  EXPECT_EQ(pts[0].x, 65);
  EXPECT_EQ(pts[0].y, 65);
  EXPECT_EQ(pts[1].x, 66);
  EXPECT_EQ(pts[1].y, 67);
  POINTL q{65, 65};
  // Going the other way subtracts the child's desktop origin (60, 60): 65-60 = 5 on both axes.
  ASSERT_TRUE(WinMapWindowPoints(HWND_DESKTOP, child, &q, 1));
  EXPECT_EQ(q.x, 5);
  EXPECT_EQ(q.y, 5);

  // Positions are relative to the parent, so the child's desktop origin becomes 50+30 = 80 and
  // 40+35 = 75.
  ASSERT_TRUE(WinSetWindowPos(child, 0, 30, 35, 70, 80, SWP_MOVE | SWP_SIZE));
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(child, &swp));
  EXPECT_EQ(swp.x, 30);
  EXPECT_EQ(swp.y, 35);
  EXPECT_EQ(swp.cx, 70);
  EXPECT_EQ(swp.cy, 80);
  EXPECT_TRUE(swp.fl & SWP_SHOW);
  // WM_SIZE carries old and new size.
  auto sizes = log().of(child);
  auto it = std::find_if(sizes.rbegin(), sizes.rend(), [](const Rec& r) { return r.msg == WM_SIZE; });
  ASSERT_NE(it, sizes.rend());
  // mp1 carries the old size (cx 50), mp2 the new one (cy 80).
  EXPECT_EQ(SHORT1FROMMP(it->mp1), 50);
  EXPECT_EQ(SHORT2FROMMP(it->mp2), 80);

  POINTL inChild{100, 100};  // desktop: child now at (80, 75), grandchild at (85, 80)
  EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &inChild, TRUE), child);
  // The grandchild now covers desktop x 85..95 and y 80..90; TRUE searches down into children,
  // FALSE stops at the desktop's own child.
  POINTL g{86, 81};
  EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &g, TRUE), grandchild);
  EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &g, FALSE), parent);
}

TEST_F(WindowTree, VisibilityAndShowing) {
  HWND a = make(HWND_DESKTOP, 10, 10, 100, 100, 0xFF0000);
  HWND child = make(a, 10, 10, 20, 20, 0x00FF00);
  EXPECT_TRUE(WinIsWindowVisible(child));
  EXPECT_TRUE(WinIsWindowShowing(child));
  // Covered entirely by a window above it: visible, but not showing.
  HWND cover = make(HWND_DESKTOP, 0, 0, 200, 200, 0x0000FF);
  EXPECT_TRUE(WinIsWindowVisible(child));
  EXPECT_FALSE(WinIsWindowShowing(child));
  WinShowWindow(cover, FALSE);
  EXPECT_TRUE(WinIsWindowShowing(child));
  // Hiding the parent makes the child count as not visible as well.
  WinShowWindow(a, FALSE);
  EXPECT_FALSE(WinIsWindowVisible(child));
  EXPECT_FALSE(WinIsWindowShowing(child));
  // Object windows never show.
  HWND obj = make(HWND_OBJECT, 0, 0, 10, 10, 0);
  EXPECT_FALSE(WinIsWindowShowing(obj));
}

// The text lives in one static string, shared by every window of this class; as the test shows,
// the creation text does not replace it.
MRESULT ownTextProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // A class that keeps its text itself, as entry fields will.
  static std::string text = "kept by the class";
  if (msg == WM_QUERYWINDOWPARAMS) {
    auto* wp = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
    // With only WPM_CCHTEXT asked, the length is given and nothing is copied.
    if (wp->fsStatus & WPM_CCHTEXT) wp->cchText = (ULONG)text.size();
    if (wp->fsStatus & WPM_TEXT) {
      // At most cchText-1 bytes are copied, leaving room for the terminating zero.
      size_t n = std::min<size_t>(text.size(), wp->cchText - 1);
      memcpy(wp->pszText, text.data(), n);
      wp->pszText[n] = 0;
    }
    return MRFROMLONG(TRUE);
  }
  if (msg == WM_SETWINDOWPARAMS) {
    text = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1))->pszText;
    return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(WindowTree, TextGoesThroughTheClass) {
  HWND a = make(HWND_DESKTOP, 0, 0, 10, 10, 0);
  ASSERT_TRUE(WinSetWindowText(a, "Object Browser"));
  // "Object Browser" is 14 characters.
  EXPECT_EQ(WinQueryWindowTextLength(a), 14);
  char buf[8];
  EXPECT_EQ(WinQueryWindowText(a, sizeof buf, buf), 7);  // cut to the buffer, terminated
  EXPECT_STREQ(buf, "Object ");

  ASSERT_TRUE(WinRegisterClass(hab_, "owntext", ownTextProc, 0, 0));
  HWND e = WinCreateWindow(HWND_DESKTOP, "owntext", "ignored", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr);
  char big[64];
  // 17 is the length of "kept by the class".
  EXPECT_EQ(WinQueryWindowText(e, sizeof big, big), 17);
  EXPECT_STREQ(big, "kept by the class");
  WinSetWindowText(e, "new");
  EXPECT_EQ(WinQueryWindowTextLength(e), 3);
  // 12345 is no window: 0 characters, and the buffer is left as an empty string.
  EXPECT_EQ(WinQueryWindowText(12345, sizeof big, big), 0);
  EXPECT_STREQ(big, "");
}

TEST_F(WindowTree, WordsAndStyle) {
  // QWL_USER is there even for a class registered without window words.
  HWND a = make(HWND_DESKTOP, 0, 0, 10, 10, 0, WS_VISIBLE | WS_CLIPSIBLINGS, 77);
  int object = 0;
  // Stores a pointer in the user word and reads the same pointer back.
  ASSERT_TRUE(WinSetWindowPtr(a, QWL_USER, &object));
  EXPECT_EQ(WinQueryWindowPtr(a, QWL_USER), &object);
  // Offset 64 lies beyond the words, so the write is refused.
  EXPECT_FALSE(WinSetWindowULong(a, 64, 1));  // beyond the words
  // QWS_ID reads the id 77 given at creation.
  EXPECT_EQ(WinQueryWindowUShort(a, QWS_ID), 77);
  EXPECT_EQ(WinQueryWindowULong(a, QWL_STYLE) & (WS_VISIBLE | WS_CLIPSIBLINGS), WS_VISIBLE | WS_CLIPSIBLINGS);
  // The bits argument 0 under the mask WS_CLIPSIBLINGS clears only that bit.
  ASSERT_TRUE(WinSetWindowBits(a, QWL_STYLE, 0, WS_CLIPSIBLINGS));
  EXPECT_FALSE(WinQueryWindowULong(a, QWL_STYLE) & WS_CLIPSIBLINGS);
  // Clearing WS_VISIBLE through the style hides the window like WinShowWindow.
  ASSERT_TRUE(WinSetWindowBits(a, QWL_STYLE, 0, WS_VISIBLE));
  EXPECT_FALSE(WinIsWindowVisible(a));
  // Two WM_SHOW by now; hiding through the style is one of them.
  EXPECT_EQ(log().count(a, WM_SHOW), 2);
}

MRESULT countingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Holds the procedure that countingProc replaced, so that it can pass every message on.
PFNWP oldProc = nullptr;
int subclassed = 0;
MRESULT countingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) ++subclassed;
  // Each message still reaches the old procedure, which is why recProc logs the WM_USER too.
  return oldProc(hwnd, msg, mp1, mp2);
}

TEST_F(WindowTree, SubclassChainsToTheOldProcedure) {
  HWND a = make(HWND_DESKTOP, 0, 0, 10, 10, 0);
  subclassed = 0;
  oldProc = WinSubclassWindow(a, countingProc);
  EXPECT_EQ(oldProc, &recProc);
  WinSendMsg(a, WM_USER, MPVOID, MPVOID);
  EXPECT_EQ(subclassed, 1);
  EXPECT_EQ(log().count(a, WM_USER), 1);
  // A null procedure is refused with nullptr, as is subclassing the desktop.
  EXPECT_EQ(WinSubclassWindow(a, nullptr), nullptr);
  EXPECT_EQ(WinSubclassWindow(HWND_DESKTOP, countingProc), nullptr);
}

TEST_F(WindowTree, CreationCanBeRefusedAndBadArgumentsFail) {
  log().hook = [](HWND, ULONG msg, MPARAM, MPARAM, bool* handled) -> MRESULT {
    *handled = msg == WM_CREATE;
    // A nonzero result from WM_CREATE refuses the creation.
    return MRFROMLONG(TRUE);  // refuse
  };
  EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "rec", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
  // Only two messages are logged: WM_CREATE and then WM_DESTROY.
  ASSERT_EQ(log().msgs().size(), 2u);
  EXPECT_EQ(log().msgs()[1], (ULONG)WM_DESTROY);  // it may free what WM_CREATE made
  log().hook = nullptr;
  EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "no such class", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(WinGetLastError(hab_), (ULONG)PMERR_INVALID_CLASS);
  // 0xDEAD is not a window, so it cannot be a parent.
  EXPECT_EQ(WinCreateWindow(0xDEAD, "rec", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
  EXPECT_FALSE(WinDestroyWindow(HWND_DESKTOP));
  EXPECT_FALSE(WinSetWindowPos(0xDEAD, 0, 0, 0, 1, 1, SWP_SIZE));
  // A class without a procedure cannot be registered.
  EXPECT_FALSE(WinRegisterClass(hab_, "x", nullptr, 0, 0));
}

TEST_F(WindowTree, DestructionTakesChildrenOwnedWindowsTimersCaptureAndFocus) {
  HWND main = make(HWND_DESKTOP, 0, 0, 100, 100, 0xFF0000);
  HWND child = make(main, 0, 0, 10, 10, 0);
  HWND grandchild = make(child, 0, 0, 5, 5, 0);
  // A child of the desktop but owned by main, so it goes with main.
  HWND owned = make(HWND_DESKTOP, 200, 0, 50, 50, 0, WS_VISIBLE, 0, main);
  HWND other = make(HWND_DESKTOP, 300, 200, 50, 50, 0);
  // Owned by other; used below to see where focus goes.
  HWND dialog = make(HWND_DESKTOP, 250, 150, 50, 50, 0, WS_VISIBLE, 0, other);
  WinStartTimer(hab_, child, 1, 10);
  WinSetCapture(HWND_DESKTOP, grandchild);
  WinSetFocus(HWND_DESKTOP, grandchild);
  // Cleared so that only messages from the destruction are counted.
  log().recs.clear();

  ASSERT_TRUE(WinDestroyWindow(main));
  std::vector<HWND> destroyed;
  for (const Rec& r : log().recs) if (r.msg == WM_DESTROY) destroyed.push_back(r.hwnd);
  // The owned window goes first, then the window, then its children.
  EXPECT_EQ(destroyed, (std::vector<HWND>{owned, main, child, grandchild}));
  for (HWND h : {main, child, grandchild, owned}) EXPECT_FALSE(WinIsWindow(hab_, h));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), 0u);
  // The timer went with the child, so there is none left to stop.
  EXPECT_FALSE(WinStopTimer(hab_, child, 1));
  // Sending to a destroyed window gives a false result.
  EXPECT_FALSE(WinSendMsg(child, WM_USER, 0, 0));

  // Focus inside a destroyed dialog returns to its owner.
  WinSetFocus(HWND_DESKTOP, dialog);
  ASSERT_TRUE(WinDestroyWindow(dialog));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), other);
  // Lets anything the destruction left queued be processed.
  run();
}

TEST_F(WindowTree, DestroyingItselfDuringAMessageIsSafe) {
  HWND a = make(HWND_DESKTOP, 0, 0, 100, 100, 0xFF0000);
  log().hook = [](HWND h, ULONG msg, MPARAM, MPARAM, bool* handled) -> MRESULT {
    if (msg == WM_USER) {
      *handled = true;
      // Destroying the window while it is handling its own message.
      WinDestroyWindow(h);
      WinDestroyWindow(h);  // a second time, while going
    }
    return 0;
  };
  WinPostMsg(a, WM_USER, 0, 0);
  // Posted behind WM_USER; once the window is gone it must never be delivered.
  WinPostMsg(a, WM_USER + 1, 0, 0);  // still queued when the window is gone
  run();
  EXPECT_FALSE(WinIsWindow(hab_, a));
  EXPECT_EQ(log().count(a, WM_USER + 1), 0);
}

TEST_F(WindowTree, ReparentingMovesTheWindowAndItsPlaceOnScreen) {
  HWND p1 = make(HWND_DESKTOP, 0, 0, 100, 100, 0xFF0000);
  HWND p2 = make(HWND_DESKTOP, 200, 100, 100, 100, 0x00FF00);
  HWND c = make(p1, 10, 10, 20, 20, 0x0000FF);
  run();
  EXPECT_EQ(px(15, 15), 0x0000FFu);
  // c keeps its offset (10, 10), so under p2 at (200, 100) it shows at desktop (210..230,
  // 110..130); TRUE asks for a redraw.
  ASSERT_TRUE(WinSetParent(c, p2, TRUE));
  EXPECT_EQ(WinQueryWindow(c, QW_PARENT), p2);
  EXPECT_TRUE(WinIsChild(c, p2));
  EXPECT_FALSE(WinIsChild(c, p1));
  EXPECT_FALSE(WinSetParent(p2, c, TRUE));  // not under its own child
  run();
  // Its old place now shows p1's red again.
  EXPECT_EQ(px(15, 15), 0xFF0000u);
  EXPECT_EQ(px(215, 115), 0x0000FFu);
}

TEST_F(WindowTree, TheDesktopFollowsTheDisplaySize) {
  make(HWND_DESKTOP, 0, 0, 50, 50, 0xFF0000);
  run();
  log().recs.clear();
  ASSERT_TRUE(pmResizeDesktop(900, 700));  // larger than the surface it started with
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 900);
  RECTL rc;
  WinQueryWindowRect(HWND_DESKTOP, &rc);
  EXPECT_EQ(rc.yTop, 700);
  run();
  EXPECT_EQ(px(10, 10), 0xFF0000u);  // everything painted again
  EXPECT_EQ(px(850, 650), 0x3A6EA5u);
  // A zero width is refused.
  EXPECT_FALSE(pmResizeDesktop(0, 10));
}

TEST_F(WindowTree, CloseEndsTheApplicationByDefault) {
  HWND a = make(HWND_DESKTOP, 0, 0, 10, 10, 0);
  // With default handling the posted WM_CLOSE makes pmProcessPending report -1, the end of the
  // loop.
  WinPostMsg(a, WM_CLOSE, 0, 0);
  EXPECT_EQ(pmProcessPending(), -1);
  // The double-click time starts at 500 ms and can be changed; the screen width cannot be set this
  // way.
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME), 500);
  EXPECT_TRUE(WinSetSysValue(HWND_DESKTOP, SV_DBLCLKTIME, 250));
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME), 250);
  EXPECT_FALSE(WinSetSysValue(HWND_DESKTOP, SV_CXSCREEN, 5));
}

}  // namespace
