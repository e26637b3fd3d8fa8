// Input scripts: checking, running through the message loop, waits, snapshots, the end.
#include <cairo.h>

#include "vk_test.h"
#include "win_fixture.h"

using namespace wintest;

namespace {

class Scripts : public WinTest {};

TEST_F(Scripts, MalformedLinesAreReportedWithTheirNumbersAndNothingRuns) {
  const char* text =
      "# a comment, then a good line\n"
      "move 10 10\n"
      "jump 1 2\n"
      "move 10\n"
      "click 4\n"
      "click 1 20\n"
      "click 1 20 20 hyper\n"
      "key nosuchkey\n"
      "wait -5\n"
      "snapshot\n"
      "snapshot a.png 0 0 0 10\n"
      "char\n"
      "keydown a b\n"
      "  \n"
      "click left 5 5 shift+ctrl\n";
  std::string errors;
  EXPECT_FALSE(pmRunInputScript(text, "bad.pms", 0, &errors));
  EXPECT_FALSE(pmInputScriptRunning());
  const char* expected =
      "bad.pms:3: unknown command 'jump'\n"
      "bad.pms:4: move needs X Y\n"
      "bad.pms:5: unknown button '4'\n"
      "bad.pms:6: click needs both X and Y\n"
      "bad.pms:7: unknown modifier 'hyper' (shift, ctrl or alt)\n"
      "bad.pms:8: unknown key 'nosuchkey'\n"
      "bad.pms:9: wait needs milliseconds (0 or more)\n"
      "bad.pms:10: snapshot needs FILE and optionally X Y CX CY\n"
      "bad.pms:11: snapshot area needs a positive size\n"
      "bad.pms:12: char needs text\n"
      "bad.pms:13: keydown takes one key\n";
  EXPECT_EQ(errors, expected);
  run();
  POINTL p;
  WinQueryPointerPos(HWND_DESKTOP, &p);
  EXPECT_EQ(p.x, 200);  // where it started: the good lines did not run either

  errors.clear();
  EXPECT_FALSE(pmRunInputScriptFile("/nonexistent/x.pms", 0, &errors));
  EXPECT_EQ(errors, "/nonexistent/x.pms: cannot be read\n");
}

TEST_F(Scripts, WaitsLetTimersRun) {
  HWND a = make(HWND_DESKTOP, 0, 0, 100, 100, 0xFF0000);
  WinStartTimer(hab_, a, 1, 30);
  watch({WM_TIMER, WM_BUTTON1CLICK});
  std::string errors;
  ASSERT_TRUE(pmRunInputScript("click 1 10 10\nwait 100\nclick 1 50 50", "s", PMSCRIPT_QUITATEND, &errors));
  QMSG q;
  ULONG t0 = pmQueryClock();
  // The loop runs until the script ends it; the headless clock jumps over the waits.
  while (WinGetMsg(hab_, &q, 0, 0, 0)) WinDispatchMsg(hab_, &q);
  EXPECT_EQ(pmQueryClock() - t0, 100u);
  EXPECT_EQ(log().msgs(a), (std::vector<ULONG>{WM_BUTTON1CLICK, WM_TIMER, WM_TIMER, WM_TIMER, WM_BUTTON1CLICK}));
}

TEST_F(Scripts, SnapshotsAndQuitAtTheEnd) {
  vktest::TempDir dir;
  HWND a = make(HWND_DESKTOP, 10, 20, 30, 40, 0xFF0000);
  log().hook = [](HWND h, ULONG msg, MPARAM, MPARAM, bool*) -> MRESULT {
    if (msg == WM_BUTTON1CLICK) {
      log().colors[h] = 0x00FF00;
      WinInvalidateRect(h, nullptr, FALSE);
    }
    return 0;
  };
  std::string errors;
  ASSERT_TRUE(pmRunInputScript("snapshot before.png\nclick 1 15 25\nsnapshot after.png 10 20 30 40\n", "s", PMSCRIPT_QUITATEND,
                               &errors))
      << errors;
  QMSG q;
  int guard = 0;
  while (WinGetMsg(hab_, &q, 0, 0, 0) && ++guard < 1000) WinDispatchMsg(hab_, &q);
  EXPECT_LT(guard, 1000);
  EXPECT_FALSE(pmInputScriptRunning());
  // Each snapshot waited until everything was painted.
  cairo_surface_t* before = cairo_image_surface_create_from_png("before.png");
  cairo_surface_t* after = cairo_image_surface_create_from_png("after.png");
  ASSERT_EQ(cairo_surface_status(before), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_surface_status(after), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(before), 400);
  EXPECT_EQ(cairo_image_surface_get_width(after), 30);
  EXPECT_EQ(cairo_image_surface_get_height(after), 40);
  EXPECT_EQ(pmtest::pixel(before, 20, 30), 0xFF0000u);
  EXPECT_EQ(pmtest::pixel(before, 5, 5), 0x3A6EA5u);
  EXPECT_EQ(pmtest::pixel(after, 0, 0), 0x00FF00u);
  EXPECT_EQ(pmtest::pixel(after, 29, 39), 0x00FF00u);
  cairo_surface_destroy(before);
  cairo_surface_destroy(after);
  (void)a;
  // A snapshot outside the desktop is refused.
  RECTL outside{390, 290, 410, 300};
  EXPECT_FALSE(pmWriteSnapshot("x.png", &outside));
}

// With an origin set, every position a script names is counted from it: pointer moves and
// clicks, and the point whose window's text is printed. A point with no window there is a
// line that fails.
TEST_F(Scripts, CoordinatesCountFromTheOriginAndTextReadsTheWindowThere) {
  HWND a = make(HWND_DESKTOP, 100, 50, 80, 40, 0xFF0000);
  ASSERT_TRUE(WinSetWindowText(a, "Hint for \x8F\xE0\xA8"));  // code page 866 bytes kept as they are
  watch({WM_BUTTON1CLICK});
  ASSERT_TRUE(pmSetInputScriptOrigin(100, 50));
  ::testing::internal::CaptureStdout();
  script("click 1 10 5\ntext 10 5\ntext -50 -40");
  run();
  const std::string out = ::testing::internal::GetCapturedStdout();
  POINTL p;
  WinQueryPointerPos(HWND_DESKTOP, &p);
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.y, 55);
  ASSERT_EQ(log().count(a, WM_BUTTON1CLICK), 1);
  EXPECT_EQ(out, "text at 10 5 \"Hint for \x8F\xE0\xA8\"\n");
  EXPECT_EQ(pmInputScriptErrors(), "test:3: text: no window at -50 -40\n");

  // Back at the desktop's corner.
  ASSERT_TRUE(pmSetInputScriptOrigin(0, 0));
  script("move 10 5");
  run();
  WinQueryPointerPos(HWND_DESKTOP, &p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 5);
  std::string errors;
  EXPECT_FALSE(pmRunInputScript("text 1\ntext a b\n", "bad.pms", 0, &errors));
  EXPECT_EQ(errors, "bad.pms:1: text needs X Y\nbad.pms:2: text needs X Y\n");
}

}  // namespace
