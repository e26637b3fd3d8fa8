// Painting: update regions, the order of WM_PAINT, and what the paint clip lets through
// (update area, siblings above, children, as the styles say).
#include "win_fixture.h"

using namespace wintest;

namespace {

const uint32_t kDesk = 0x3A6EA5;
const LONG kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

class Painting : public WinTest {
 protected:
  std::vector<HWND> paints() {
    std::vector<HWND> out;
    for (const Rec& r : log().recs) if (r.msg == WM_PAINT) out.push_back(r.hwnd);
    return out;
  }
  void watchPaint() { watch({WM_PAINT}); }
};

TEST_F(Painting, InvalidationsMergeIntoOnePaintOfTheirBounds) {
  HWND a = make(HWND_DESKTOP, 10, 10, 200, 100, kRed);
  run();
  watchPaint();
  RECTL r1{5, 5, 10, 10}, r2{50, 20, 60, 40};
  WinInvalidateRect(a, &r1, FALSE);
  WinInvalidateRect(a, &r2, FALSE);
  RECTL upd;
  EXPECT_TRUE(WinQueryUpdateRect(a, &upd));
  run();
  EXPECT_EQ(paints(), std::vector<HWND>{a});
  RECTL p = log().lastPaint[a];
  EXPECT_EQ((std::vector<LONG>{p.xLeft, p.yBottom, p.xRight, p.yTop}), (std::vector<LONG>{5, 5, 60, 40}));
  EXPECT_FALSE(WinQueryUpdateRect(a, &upd));
  run();
  EXPECT_EQ(paints().size(), 1u);
}

TEST_F(Painting, ParentsFirstThenSiblingsBottomUp) {
  watchPaint();
  HWND p = make(HWND_DESKTOP, 0, 0, 300, 200, kRed, WS_VISIBLE | WS_CLIPCHILDREN);
  HWND low = make(p, 10, 10, 100, 100, kGreen, WS_VISIBLE | WS_CLIPSIBLINGS);
  HWND high = make(p, 50, 50, 100, 100, kBlue, WS_VISIBLE | WS_CLIPSIBLINGS);
  HWND inner = make(low, 5, 5, 10, 10, kYellow);
  run();
  EXPECT_EQ(paints(), (std::vector<HWND>{p, low, inner, high}));
  EXPECT_EQ(px(5, 5), (uint32_t)kRed);
  EXPECT_EQ(px(20, 20), (uint32_t)kYellow);
  EXPECT_EQ(px(60, 60), (uint32_t)kBlue);  // the higher sibling wins the overlap
  EXPECT_EQ(px(30, 30), (uint32_t)kGreen);
  EXPECT_EQ(px(350, 250), kDesk);
}

TEST_F(Painting, PaintReachesOnlyTheUpdateArea) {
  HWND a = make(HWND_DESKTOP, 10, 10, 100, 100, kRed);
  run();
  log().colors[a] = kBlue;  // the procedure fills all of the window; the clip decides
  RECTL r{10, 10, 20, 30};
  WinInvalidateRect(a, &r, FALSE);
  run();
  EXPECT_EQ(px(25, 25), (uint32_t)kBlue);
  EXPECT_EQ(px(29, 39), (uint32_t)kBlue);
  EXPECT_EQ(px(30, 25), (uint32_t)kRed);  // right and top edges are exclusive
  EXPECT_EQ(px(25, 40), (uint32_t)kRed);
  EXPECT_EQ(px(15, 15), (uint32_t)kRed);
}

struct SiblingCase {
  ULONG lowStyle;
  bool highRepaints;
};

class SiblingClip : public Painting, public ::testing::WithParamInterface<SiblingCase> {};

// A lower sibling painting over a higher one makes the higher one paint again; with
// WS_CLIPSIBLINGS it cannot, and the higher one is left alone.
TEST_P(SiblingClip, OverlapStaysWithTheHigherSibling) {
  HWND p = make(HWND_DESKTOP, 0, 0, 300, 200, kYellow, WS_VISIBLE | WS_CLIPCHILDREN);
  HWND low = make(p, 10, 10, 100, 100, kRed, WS_VISIBLE | GetParam().lowStyle);
  HWND high = make(p, 60, 60, 100, 100, kGreen, WS_VISIBLE | WS_CLIPSIBLINGS);
  run();
  watchPaint();
  WinInvalidateRect(low, nullptr, FALSE);
  run();
  std::vector<HWND> expect{low};
  if (GetParam().highRepaints) expect.push_back(high);
  EXPECT_EQ(paints(), expect);
  EXPECT_EQ(px(80, 80), (uint32_t)kGreen);
  EXPECT_EQ(px(30, 30), (uint32_t)kRed);
}

INSTANTIATE_TEST_SUITE_P(Styles, SiblingClip,
                         ::testing::Values(SiblingCase{0, true}, SiblingCase{WS_CLIPSIBLINGS, false}));

struct ChildCase {
  ULONG parentStyle;
  BOOL includeChildren;
  bool childRepaints;
};

class ChildClip : public Painting, public ::testing::WithParamInterface<ChildCase> {};

TEST_P(ChildClip, ChildrenRepaintWhenAskedOrPaintedOver) {
  HWND p = make(HWND_DESKTOP, 0, 0, 300, 200, kRed, WS_VISIBLE | GetParam().parentStyle);
  HWND c = make(p, 20, 20, 50, 50, kGreen);
  run();
  watchPaint();
  WinInvalidateRect(p, nullptr, GetParam().includeChildren);
  run();
  std::vector<HWND> expect{p};
  if (GetParam().childRepaints) expect.push_back(c);
  EXPECT_EQ(paints(), expect);
  EXPECT_EQ(px(40, 40), (uint32_t)kGreen);  // either clipped out of the parent's paint, or painted again
  EXPECT_EQ(px(10, 10), (uint32_t)kRed);
}

INSTANTIATE_TEST_SUITE_P(Styles, ChildClip,
                         ::testing::Values(ChildCase{WS_CLIPCHILDREN, FALSE, false},
                                           ChildCase{WS_CLIPCHILDREN, TRUE, true},
                                           ChildCase{0, FALSE, true}));

TEST_F(Painting, AProcedureThatDoesNotPaintIsNotAskedForEver) {
  HWND a = make(HWND_DESKTOP, 10, 10, 100, 100, kRed);
  log().hook = [](HWND, ULONG msg, MPARAM, MPARAM, bool* handled) -> MRESULT {
    *handled = msg == WM_PAINT;
    return 0;
  };
  watchPaint();
  WinInvalidateRect(a, nullptr, FALSE);
  EXPECT_EQ(pmProcessPending(), 2);  // the first paint, and the one the window was created with
  EXPECT_EQ(paints().size(), 1u);
}

TEST_F(Painting, MovingAndHidingUncoverWhatIsBelow) {
  HWND under = make(HWND_DESKTOP, 0, 0, 200, 200, kYellow);
  HWND a = make(HWND_DESKTOP, 10, 10, 50, 50, kRed);
  run();
  EXPECT_EQ(px(20, 20), (uint32_t)kRed);
  WinSetWindowPos(a, 0, 100, 100, 0, 0, SWP_MOVE);
  run();
  EXPECT_EQ(px(20, 20), (uint32_t)kYellow);
  EXPECT_EQ(px(120, 120), (uint32_t)kRed);
  WinShowWindow(under, FALSE);
  run();
  EXPECT_EQ(px(20, 20), kDesk);
  EXPECT_EQ(px(120, 120), (uint32_t)kRed);
  // Hidden windows get no paint until shown.
  watchPaint();
  WinShowWindow(a, FALSE);
  WinInvalidateRect(a, nullptr, FALSE);
  run();
  EXPECT_TRUE(std::find(paints().begin(), paints().end(), a) == paints().end());
  WinShowWindow(a, TRUE);
  run();
  EXPECT_EQ(px(120, 120), (uint32_t)kRed);
}

// A larger display replaces the desktop's surface: a space kept for a window draws into the new
// one (before, it went on drawing into the old surface, and the window stayed unpainted).
TEST_F(Painting, AKeptSpaceDrawsOnAfterTheDesktopGrows) {
  HWND a = make(HWND_DESKTOP, 10, 10, 100, 100, kRed);
  run();
  HPS hps = WinGetPS(a);
  ASSERT_NE(hps, 0u);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  ASSERT_TRUE(pmResizeDesktop(1500, 1300));
  run();
  EXPECT_EQ(px(20, 20), (uint32_t)kRed);  // painted again on the new surface
  RECTL all{0, 0, 100, 100};
  WinFillRect(hps, &all, kBlue);
  EXPECT_EQ(px(20, 20), (uint32_t)kBlue);
  EXPECT_EQ(px(105, 105), (uint32_t)kBlue);
  EXPECT_EQ(px(115, 115), kDesk);
  WinReleasePS(hps);
}

TEST_F(Painting, AKeptSpaceFollowsItsWindowAndItsClip) {
  HWND a = make(HWND_DESKTOP, 10, 10, 100, 100, kRed);
  HWND cover = make(HWND_DESKTOP, 60, 10, 100, 100, kGreen);
  run();
  HPS hps = WinGetPS(a);
  ASSERT_NE(hps, 0u);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL all{0, 0, 100, 100};
  WinFillRect(hps, &all, kBlue);
  EXPECT_EQ(px(20, 20), (uint32_t)kBlue);
  EXPECT_EQ(px(70, 20), (uint32_t)kGreen);  // the window above is not drawn over
  // Moved: the same space draws at the new place.
  WinSetWindowPos(a, 0, 200, 150, 0, 0, SWP_MOVE);
  run();
  WinFillRect(hps, &all, kYellow);
  EXPECT_EQ(px(210, 160), (uint32_t)kYellow);
  EXPECT_EQ(px(20, 20), kDesk);
  // Lent to WM_PAINT it is clipped to the update area, then gets its whole window back.
  log().hook = [hps](HWND h, ULONG msg, MPARAM, MPARAM, bool* handled) -> MRESULT {
    if (msg != WM_PAINT) return 0;
    *handled = true;
    RECTL rc, full{0, 0, 100, 100};
    EXPECT_EQ(WinBeginPaint(h, hps, &rc), hps);
    WinFillRect(hps, &full, kBlue);
    WinEndPaint(hps);
    return 0;
  };
  RECTL part{0, 0, 10, 10};
  WinInvalidateRect(a, &part, FALSE);
  run();
  EXPECT_EQ(px(205, 155), (uint32_t)kBlue);
  EXPECT_EQ(px(250, 200), (uint32_t)kYellow);
  WinFillRect(hps, &all, kGreen);
  EXPECT_EQ(px(250, 200), (uint32_t)kGreen);
  log().hook = nullptr;
  EXPECT_TRUE(WinReleasePS(hps));
  EXPECT_FALSE(WinReleasePS(hps));
  // A space whose window is gone draws nothing.
  HPS orphan = WinGetPS(cover);
  WinDestroyWindow(cover);
  run();
  uint32_t before = px(100, 50);
  WinFillRect(orphan, &all, kRed);
  EXPECT_EQ(px(100, 50), before);
  WinReleasePS(orphan);
}

TEST_F(Painting, UpdateWindowPaintsAtOnce) {
  HWND a = make(HWND_DESKTOP, 10, 10, 50, 50, kRed);
  HWND c = make(a, 5, 5, 10, 10, kGreen);
  watchPaint();
  ASSERT_TRUE(WinUpdateWindow(a));
  EXPECT_EQ(paints(), (std::vector<HWND>{a, c}));
  EXPECT_EQ(px(20, 20), (uint32_t)kGreen);
}

}  // namespace
