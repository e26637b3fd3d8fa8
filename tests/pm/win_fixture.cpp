/*
 * Shared fixture of the window tests: a single static Log gathers what windows of class "rec"
 * receive, and recProc records each message, offers it to the hook, then paints or falls back to
 * default processing. SetUp and TearDown reset the log around a headless 400 by 300 display with a
 * message queue. make creates windows hidden, stores their colour, then shows them, so the first
 * paint finds its colour.
 */
#include "win_fixture.h"

#include <algorithm>

namespace wintest {

// A function-local static lives across tests, so SetUp and TearDown replace it with a fresh Log.
Log& log() {
  static Log l;
  return l;
}

MRESULT recProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Log& l = log();
  // An empty watch list records everything except WM_PAINT; a non-empty one records only the
  // listed messages.
  bool record = l.watched.empty() ? msg != WM_PAINT
                                  : std::find(l.watched.begin(), l.watched.end(), msg) != l.watched.end();
  if (record) l.recs.push_back(Rec{hwnd, msg, mp1, mp2});
  if (l.hook) {
    bool handled = false;
    MRESULT r = l.hook(hwnd, msg, mp1, mp2, &handled);
    // The hook sees a message after it is recorded; when it sets handled, its result is returned
    // and neither painting nor default processing happens.
    if (handled) return r;
  }
  if (msg == WM_PAINT) {
    RECTL rc;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
    l.lastPaint[hwnd] = rc;
    // RGB mode makes the stored 0x00RRGGBB values colours rather than table indexes; a window with
    // no stored colour paints grey 0x808080.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    // Fills the whole window: the clip decides what reaches the screen.
    RECTL all;
    WinQueryWindowRect(hwnd, &all);
    WinFillRect(hps, &all, l.colors.count(hwnd) ? l.colors[hwnd] : 0x808080);
    WinEndPaint(hps);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void WinTest::SetUp() {
  log() = Log();
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 400, 300, nullptr};
  ASSERT_TRUE(pmConfigureDisplay(&cfg));
  hab_ = WinInitialize(0);
  ASSERT_NE(hab_, 0u);
  ASSERT_NE(WinCreateMsgQueue(hab_, 0), 0u);
  ASSERT_TRUE(WinRegisterClass(hab_, "rec", recProc, 0, 0));
}

void WinTest::TearDown() {
  WinTerminate(hab_);
  log() = Log();
}

HWND WinTest::make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, LONG color, ULONG style, ULONG id, HWND owner) {
  // WS_VISIBLE is stripped so the colour is in the log before the window is shown and first
  // painted.
  HWND h = WinCreateWindow(parent, "rec", "", style & ~WS_VISIBLE, x, y, cx, cy, owner, HWND_TOP, id, nullptr, nullptr);
  log().colors[h] = color;
  if (style & WS_VISIBLE) WinShowWindow(h, TRUE);
  return h;
}

void WinTest::input(PMINPUTKIND kind, LONG x, LONG y, ULONG button, USHORT vk, ULONG ch) {
  PMINPUT in{kind, x, y, button, vk, 0, ch};
  ASSERT_TRUE(pmInjectInput(&in));
}

std::string names(const std::vector<ULONG>& msgs) {
  std::string s;
  for (ULONG m : msgs) {
    char buf[16];
    // Numbers in hex, separated by single spaces: {0x20, 0x21} gives "0x20 0x21".
    snprintf(buf, sizeof buf, "%s0x%lx", s.empty() ? "" : " ", (unsigned long)m);
    s += buf;
  }
  return s;
}

}  // namespace wintest
