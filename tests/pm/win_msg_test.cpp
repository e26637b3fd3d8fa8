// The message queue: order of posted, paint and timer messages, sending, quitting, posting
// from other threads, modal loops and timers.
#include <chrono>
#include <thread>

#include "win_fixture.h"

using namespace wintest;

namespace {

// Adds nothing to WinTest; each test makes its windows with make and drives the queue with run or
// pmAdvanceClock.
class Messages : public WinTest {};

TEST_F(Messages, PostedThenPaintThenTimers) {
  HWND a = make(HWND_DESKTOP, 0, 0, 50, 50, 0xFF0000);
  run();
  watch({WM_USER, WM_USER + 1, WM_PAINT, WM_TIMER});
  // Cleared after the first run so that messages from creating a are not compared.
  log().recs.clear();
  // Timer 3 has a 5 ms period, so the 5 ms sleep makes it due before the paint and posts are
  // queued. The expected order still puts it last, behind both posted messages and the paint.
  WinStartTimer(hab_, a, 3, 5);
  DosSleep(5);
  WinInvalidateRect(a, nullptr, FALSE);
  WinPostMsg(a, WM_USER, 0, 0);
  WinPostMsg(a, WM_USER + 1, 0, 0);
  run();
  EXPECT_EQ(log().msgs(a), (std::vector<ULONG>{WM_USER, WM_USER + 1, WM_PAINT, WM_TIMER})) << names(log().msgs(a));
  // The last record is the WM_TIMER, and the low word of its first parameter is the timer id 3.
  EXPECT_EQ(SHORT1FROMMP(log().recs.back().mp1), 3);
}

TEST_F(Messages, SendIsImmediateAndQuitEndsTheLoop) {
  HWND a = make(HWND_DESKTOP, 0, 0, 50, 50, 0xFF0000);
  // The hook handles only WM_USER and returns twice mp1, so sending 21 gives 42. Every other
  // message returns 0 without setting handled.
  log().hook = [](HWND, ULONG msg, MPARAM mp1, MPARAM, bool* handled) -> MRESULT {
    if (msg != WM_USER) return 0;
    *handled = true;
    return MRFROMLONG(LONGFROMMP(mp1) * 2);
  };
  EXPECT_EQ(LONGFROMMR(WinSendMsg(a, WM_USER, MPFROMLONG(21), 0)), 42u);
  // An unknown handle makes a send return a null result and a post return FALSE.
  EXPECT_EQ(WinSendMsg(0xBAD, WM_USER, 0, 0), nullptr);
  EXPECT_FALSE(WinPostMsg(0xBAD, WM_USER, 0, 0));

  WinPostMsg(a, WM_USER + 5, 0, 0);
  WinPostMsg(0, WM_QUIT, 0, 0);
  QMSG q;
  // PM_NOREMOVE leaves both messages queued, so the unfiltered WinGetMsg below still returns
  // WM_USER + 5 first.
  ASSERT_TRUE(WinPeekMsg(hab_, &q, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));  // filter skips WM_USER + 5
  EXPECT_EQ(q.msg, (ULONG)WM_QUIT);
  ASSERT_TRUE(WinGetMsg(hab_, &q, 0, 0, 0));
  EXPECT_EQ(q.msg, (ULONG)WM_USER + 5);
  // WinGetMsg returns FALSE for WM_QUIT but still fills q with it.
  EXPECT_FALSE(WinGetMsg(hab_, &q, 0, 0, 0));
  EXPECT_EQ(q.msg, (ULONG)WM_QUIT);
}

TEST_F(Messages, PostFromAnotherThreadWakesTheLoop) {
  HWND a = make(HWND_DESKTOP, 0, 0, 50, 50, 0xFF0000);
  run();
  std::thread t([a] {
    // The sleep lets the main thread block in WinGetMsg before anything arrives. The quit is
    // posted last, so the loop ends only after WM_USER + 7 has been read.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    WinPostMsg(a, WM_USER + 7, MPFROMLONG(99), 0);
    WinPostMsg(0xBAD, WM_USER + 8, 0, 0);  // unknown there; dropped here
    WinPostMsg(0, WM_QUIT, 0, 0);
  });
  QMSG q;
  int got = 0;
  while (WinGetMsg(hab_, &q, 0, 0, 0)) {
    if (q.msg == WM_USER + 7) {
      EXPECT_EQ(q.hwnd, a);
      EXPECT_EQ(LONGFROMMP(q.mp1), 99u);
      ++got;
    }
    WinDispatchMsg(hab_, &q);
  }
  t.join();
  // got counts retrievals, while log().count counts dispatches through the window procedure; both
  // must be 1.
  EXPECT_EQ(got, 1);
  EXPECT_EQ(log().count(a, WM_USER + 7), 1);
}

// Nested modal loops: the owner opens dialog 1, which opens dialog 2; each call returns when
// its dialog is dismissed, innermost first.
TEST_F(Messages, NestedModalLoopsReturnInOrder) {
  HWND owner = make(HWND_DESKTOP, 0, 0, 100, 100, 0xFF0000);
  HWND d1 = make(HWND_DESKTOP, 120, 0, 50, 50, 0x00FF00, 0, 0, owner);
  HWND d2 = make(HWND_DESKTOP, 200, 0, 50, 50, 0x0000FF, 0, 0, d1);
  // The hook lambda captures nothing, so it reaches the handles and trace through statics that are
  // reset on every run.
  static std::vector<std::string> trace;
  trace.clear();
  static HWND sOwner, sD1, sD2;
  sOwner = owner;
  sD1 = d1;
  sD2 = d2;
  log().hook = [](HWND h, ULONG msg, MPARAM, MPARAM, bool* handled) -> MRESULT {
    if (h == sOwner && msg == WM_USER) {
      *handled = true;
      ULONG r = WinProcessDlg(sD1);
      trace.push_back("d1 returned " + std::to_string(r));
      trace.push_back(WinIsWindowEnabled(sOwner) ? "owner enabled" : "owner disabled");
    } else if (h == sD1 && msg == WM_USER + 1) {
      *handled = true;
      trace.push_back(WinIsWindowEnabled(sOwner) ? "owner enabled" : "owner disabled");
      ULONG r = WinProcessDlg(sD2);
      trace.push_back("d2 returned " + std::to_string(r));
      WinDismissDlg(sD1, 11);
    } else if (h == sD2 && msg == WM_USER + 2) {
      *handled = true;
      trace.push_back(WinQueryFocus(HWND_DESKTOP) == sD2 ? "d2 has focus" : "focus elsewhere");
      WinDismissDlg(sD2, 22);
    }
    return 0;
  };
  // All three posts are queued before run. The owner's WM_USER enters d1's loop, which dispatches
  // WM_USER + 1 and enters d2's loop, which dispatches WM_USER + 2. The dismissals then unwind as
  // 22 before 11.
  WinPostMsg(owner, WM_USER, 0, 0);
  WinPostMsg(d1, WM_USER + 1, 0, 0);
  WinPostMsg(d2, WM_USER + 2, 0, 0);
  run();
  EXPECT_EQ(trace, (std::vector<std::string>{"owner disabled", "d2 has focus", "d2 returned 22", "d1 returned 11",
                                             "owner enabled"}));
  EXPECT_FALSE(WinIsWindowVisible(d1));  // dismissing hides
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), owner);
}

TEST_F(Messages, ModalLoopEndsOnQuitAndOnDestruction) {
  HWND owner = make(HWND_DESKTOP, 0, 0, 100, 100, 0xFF0000);
  HWND dlg = make(HWND_DESKTOP, 120, 0, 50, 50, 0x00FF00, 0, 0, owner);
  static ULONG result;
  static HWND sDlg;
  sDlg = dlg;
  log().hook = [](HWND, ULONG msg, MPARAM, MPARAM, bool* handled) -> MRESULT {
    if (msg == WM_USER) {
      *handled = true;
      result = WinProcessDlg(sDlg);
    }
    if (msg == WM_USER + 1) {
      *handled = true;
      WinDestroyWindow(sDlg);
    }
    return 0;
  };
  // A quit ends the dialog and still reaches the outer loop.
  result = 0;
  WinPostMsg(owner, WM_USER, 0, 0);
  WinPostMsg(0, WM_QUIT, 0, 0);
  // -1 means the pending run stopped on WM_QUIT. The owner ends up enabled even though dlg was
  // never dismissed.
  EXPECT_EQ(pmProcessPending(), -1);
  EXPECT_EQ(result, (ULONG)DID_ERROR);
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  // The dialog destroyed from inside its loop.
  result = 0;
  WinPostMsg(owner, WM_USER, 0, 0);
  WinPostMsg(dlg, WM_USER + 1, 0, 0);
  run();
  EXPECT_EQ(result, (ULONG)DID_ERROR);
  EXPECT_FALSE(WinIsWindow(hab_, dlg));
  EXPECT_TRUE(WinIsWindowEnabled(owner));
}

TEST_F(Messages, TimersTickInTimeOrder) {
  HWND a = make(HWND_DESKTOP, 0, 0, 50, 50, 0xFF0000);
  run();
  watch({WM_TIMER});
  // A start with a window and a nonzero id returns that same id.
  EXPECT_EQ(WinStartTimer(hab_, a, 1, 30), 1u);
  EXPECT_EQ(WinStartTimer(hab_, a, 2, 50), 2u);
  ULONG t0 = pmQueryClock();
  // Both timers fire at 150 ms, and the expected order has id 1 before id 2.
  ASSERT_TRUE(pmAdvanceClock(150));
  EXPECT_EQ(pmQueryClock() - t0, 150u);
  std::vector<ULONG> ids;
  for (const Rec& r : log().recs) ids.push_back(SHORT1FROMMP(r.mp1));
  // 30 50 60 90 100 120 150 150
  EXPECT_EQ(ids, (std::vector<ULONG>{1, 2, 1, 1, 2, 1, 1, 2}));

  // Restarting replaces the period; stopping stops.
  log().recs.clear();
  WinStartTimer(hab_, a, 1, 100);
  ASSERT_TRUE(WinStopTimer(hab_, a, 2));
  EXPECT_FALSE(WinStopTimer(hab_, a, 2));
  pmAdvanceClock(250);
  // After the restart, timer 1 ticks every 100 ms, so 250 ms gives ticks at 100 and 200, which is
  // two records.
  EXPECT_EQ(log().recs.size(), 2u);

  // A timer that fell far behind ticks once, not once for every period it missed.
  log().recs.clear();
  // The sleep moves the clock 1000 ms, about ten periods of timer 1, yet run yields a single tick.
  DosSleep(1000);
  run();
  EXPECT_EQ(log().recs.size(), 1u);

  // A bad window, or a zero id on a real window, gives 0. Without a window, id 0 makes the call
  // choose an id above TID_USERMAX.
  EXPECT_EQ(WinStartTimer(hab_, 0xBAD, 1, 10), 0u);
  EXPECT_EQ(WinStartTimer(hab_, a, 0, 10), 0u);
  ULONG sysId = WinStartTimer(hab_, NULLHANDLE, 0, 10);
  EXPECT_GT(sysId, (ULONG)TID_USERMAX);
  // A window's timers end with it.
  WinDestroyWindow(a);
  // Stopping fails because the timer went with the window.
  EXPECT_FALSE(WinStopTimer(hab_, a, 1));
}

TEST_F(Messages, DosSleepMovesTheHeadlessClock) {
  ULONG t0 = pmQueryClock();
  // DosSleep returns 0 and moves pmQueryClock forward by exactly the requested 10 ms.
  EXPECT_EQ(DosSleep(10), 0u);
  EXPECT_EQ(pmQueryClock() - t0, 10u);
}

}  // namespace
