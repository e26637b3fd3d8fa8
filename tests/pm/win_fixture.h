// Fixture of the window-system tests: a headless desktop, a recording window class whose
// windows paint themselves in a colour of their own, and input helpers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pm_display.h"
#include "pm_test.h"
#include "pmgpi.h"
#include "pmwin.h"

namespace wintest {

struct Rec {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  LONG x() const { return static_cast<SHORT>(SHORT1FROMMP(mp1)); }
  LONG y() const { return static_cast<SHORT>(SHORT2FROMMP(mp1)); }
  ULONG kc() const { return SHORT2FROMMP(mp2); }
};

// What the recording windows saw, in order; which colour each paints; hooks per message.
struct Log {
  std::vector<Rec> recs;
  std::map<HWND, LONG> colors;
  std::map<HWND, RECTL> lastPaint;
  std::vector<ULONG> watched;  // messages recorded; empty records everything but WM_PAINT
  std::function<MRESULT(HWND, ULONG, MPARAM, MPARAM, bool*)> hook;

  std::vector<Rec> of(HWND h) const {
    std::vector<Rec> out;
    for (const Rec& r : recs) if (r.hwnd == h) out.push_back(r);
    return out;
  }
  std::vector<ULONG> msgs(HWND h = 0) const {
    std::vector<ULONG> out;
    for (const Rec& r : recs) if (!h || r.hwnd == h) out.push_back(r.msg);
    return out;
  }
  int count(HWND h, ULONG msg) const {
    int n = 0;
    for (const Rec& r : recs) n += r.hwnd == h && r.msg == msg;
    return n;
  }
};

Log& log();
MRESULT recProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

class WinTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A recording window that paints itself in `color` (0x00RRGGBB).
  HWND make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, LONG color, ULONG style = WS_VISIBLE,
            ULONG id = 0, HWND owner = 0);
  // Dispatches everything pending; a running script runs to its end, the clock jumping
  // over its waits.
  void run() {
    ASSERT_GE(pmProcessPending(), 0);
    for (int i = 0; i < 10000 && pmInputScriptRunning(); ++i) ASSERT_TRUE(pmAdvanceClock(10));
  }
  // Records only these messages from now on.
  static void watch(std::vector<ULONG> msgs) {
    log().watched = std::move(msgs);
    log().recs.clear();
  }

  static void input(PMINPUTKIND kind, LONG x, LONG y, ULONG button = 0, USHORT vk = 0, ULONG ch = 0);
  static void move(LONG x, LONG y) { input(PMIN_MOVE, x, y); }
  static void press(ULONG b) { input(PMIN_BUTTONDOWN, PMIN_ATPOINTER, 0, b); }
  static void release(ULONG b) { input(PMIN_BUTTONUP, PMIN_ATPOINTER, 0, b); }
  static void keyDown(USHORT vk, ULONG ch = 0) { input(PMIN_KEYDOWN, 0, 0, 0, vk, ch); }
  static void keyUp(USHORT vk, ULONG ch = 0) { input(PMIN_KEYUP, 0, 0, 0, vk, ch); }

  // Desktop pixel, y up.
  static uint32_t px(LONG x, LONG y) { return pmtest::pixel(pmQueryDesktopSurface(), x, y); }
  void script(const std::string& text) {
    std::string errors;
    ASSERT_TRUE(pmRunInputScript(text, "test", 0, &errors)) << errors;
  }

  HAB hab_ = 0;
};

// Messages a window got, by number, as a readable list for failure output.
std::string names(const std::vector<ULONG>& msgs);

}  // namespace wintest
