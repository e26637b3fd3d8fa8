// Mouse-pointer objects from pointer resources (pictures and hot spots as the window system
// shows them, headless), and the application object's loop and timers.
#include <memory>
#include <vector>

#include "VK_APP.h"
#include "VK_GRES.h"
#include "VK_PTR.h"
#include "vk_test.h"
#include "vk_win_test.h"

namespace {

using vkwintest::Headless;

// The picture a pointer resource should give: colours opaque, transparent pixels clear.
std::vector<ULONG> expectedPicture(const VK_GRES_RESOURCE* r) {
  std::vector<ULONG> out((size_t)r->width * r->height);
  for (unsigned y = 0; y < r->height; ++y)
    for (unsigned x = 0; x < r->width; ++x) {
      uint32_t rgb = 0;
      int kind = VkGresPixelAt(r, x, y, &rgb);
      out[(size_t)(r->height - 1 - y) * r->width + x] =
          kind == VK_GRES_PIXEL_COLOR ? 0xFF000000u | rgb : kind == VK_GRES_PIXEL_TRANSPARENT ? 0u : 0x80808080u;
    }
  return out;
}

class Pointer : public Headless {};

TEST_F(Pointer, PictureAndHotSpotFromTheResource) {
  struct Case { unsigned short id; LONG hx, hy; } cases[] = {
      {102, 0, 31}, {114, 1, 31}, {100, 11, 22}, {103, 15, 15}, {137, 15, 16}, {158, 11, 27},
  };
  for (const Case& c : cases) {
    VK_POINTER p(c.id);
    HPOINTER h = p.GetHandle();
    ASSERT_NE(h, 0u) << c.id;
    EXPECT_TRUE(p.FromResource()) << c.id;
    POINTERINFO info;
    ASSERT_TRUE(WinQueryPointerInfo(h, &info));
    EXPECT_EQ(info.xHotspot, c.hx) << c.id;
    EXPECT_EQ(info.yHotspot, c.hy) << c.id;
    const VK_GRES_RESOURCE* r = VkFindResource(VK_GRES_POINTER, c.id);
    ASSERT_NE(r, nullptr);
    LONG cx = 0, cy = 0;
    std::vector<ULONG> px(32 * 32);
    ASSERT_TRUE(pmQueryPointerPicture(h, &cx, &cy, px.data(), (ULONG)px.size()));
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(cy, 32);
    EXPECT_EQ(px, expectedPicture(r)) << c.id;
  }
  // A corner-marked pointer shows its black corner at the hot spot.
  VK_POINTER floppy(102);
  std::vector<ULONG> px(32 * 32);
  pmQueryPointerPicture(floppy.GetHandle(), nullptr, nullptr, px.data(), (ULONG)px.size());
  EXPECT_EQ(px[0], 0xFF000000u);  // top row, left column: (0, 31) from the lower left
}

TEST_F(Pointer, ShownAndSwitched) {
  VK_POINTER p(102);
  ASSERT_TRUE(p.Show());
  HPOINTER first = p.GetHandle();
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), first);
  // Switching the shown pointer replaces the shape on the screen at once.
  ASSERT_TRUE(p.SetPointer(114));
  EXPECT_EQ(p.GetId(), 114);
  HPOINTER second = WinQueryPointer(HWND_DESKTOP);
  EXPECT_EQ(second, p.GetHandle());
  EXPECT_NE(second, first);
  POINTERINFO info;
  ASSERT_TRUE(WinQueryPointerInfo(second, &info));
  EXPECT_EQ(info.xHotspot, 1);
  EXPECT_FALSE(WinQueryPointerInfo(first, &info));  // the old shape is gone
  // A pointer that is not shown is switched quietly.
  VK_POINTER q(100);
  q.GetHandle();
  ASSERT_TRUE(q.SetPointer(101));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), second);
}

TEST_F(Pointer, MissingResourceGivesTheArrow) {
  vktest::MessageRecorder rec;
  VK_POINTER p(113);  // no such pointer
  EXPECT_EQ(p.GetHandle(), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
  EXPECT_FALSE(p.FromResource());
  EXPECT_TRUE(p.Show());
  VK_POINTER arrow;
  EXPECT_EQ(arrow.GetHandle(), p.GetHandle());
}

TEST(PointerOutsideSession, MadeOnFirstUse) {
  VK_POINTER p(102);
  EXPECT_EQ(p.GetHandle(), 0u);  // no window system yet
  EXPECT_FALSE(p.Show());
  EXPECT_TRUE(p.SetPointer(104));
  EXPECT_EQ(p.GetId(), 104);
}

struct Ticks {
  int timers = 0;
  ULONG firstAt = 0, lastAt = 0;
};
Ticks ticks;

MRESULT tickProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_TIMER && SHORT1FROMMP(mp1) == 7) {
    if (++ticks.timers == 1) ticks.firstAt = pmQueryClock();
    ticks.lastAt = pmQueryClock();
    if (ticks.timers == 3) VK_APPLICATION::Current()->Quit();
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Application, LoopAndTimers) {
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 200, 100, nullptr};
  ASSERT_TRUE(pmConfigureDisplay(&cfg));
  EXPECT_EQ(VK_APPLICATION::AnchorBlock(), 0u);
  {
    VK_APPLICATION app;
    ASSERT_TRUE(app.IsValid());
    EXPECT_EQ(VK_APPLICATION::Current(), &app);
    EXPECT_EQ(VK_APPLICATION::AnchorBlock(), app.GetAnchorBlock());
    EXPECT_NE(app.GetQueue(), 0u);
    ASSERT_TRUE(WinRegisterClass(app.GetAnchorBlock(), "ticks", tickProc, 0, 0));
    HWND w = WinCreateWindow(HWND_DESKTOP, "ticks", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(w, 0u);
    ticks = Ticks();
    ASSERT_EQ(app.StartTimer(w, 7, 100), 7u);
    app.Run();
    EXPECT_EQ(ticks.timers, 3);
    EXPECT_EQ(ticks.lastAt - ticks.firstAt, 200u);  // the virtual clock moves timer to timer
    EXPECT_TRUE(app.StopTimer(w, 7));
    EXPECT_FALSE(app.StopTimer(w, 7));
  }
  // It started the window system, so it ended it.
  EXPECT_EQ(pmQueryDisplay(), PMDISPLAY_AUTO);
  EXPECT_EQ(VK_APPLICATION::Current(), nullptr);
}

// Applications may end in any order: the current one is always the newest still alive, and
// the window system runs until the last of them has gone.
TEST(Application, EndInAnyOrder) {
  struct Case {
    const char* name;
    std::vector<int> endOrder;  // indices into the three applications made in turn
  } cases[] = {{"first made, first gone", {0, 1, 2}},
               {"last made, first gone", {2, 1, 0}},
               {"the middle one first", {1, 2, 0}},
               {"the oldest, then the newest", {0, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 200, 100, nullptr};
    ASSERT_TRUE(pmConfigureDisplay(&cfg));
    std::vector<std::unique_ptr<VK_APPLICATION>> apps;
    for (int i = 0; i < 3; ++i) {
      apps.push_back(std::make_unique<VK_APPLICATION>());
      ASSERT_TRUE(apps.back()->IsValid());
      EXPECT_EQ(VK_APPLICATION::Current(), apps.back().get());
    }
    for (size_t k = 0; k < c.endOrder.size(); ++k) {
      apps[c.endOrder[k]].reset();
      VK_APPLICATION* newest = nullptr;
      for (const auto& a : apps)
        if (a) newest = a.get();
      EXPECT_EQ(VK_APPLICATION::Current(), newest) << "after ending " << c.endOrder[k];
      if (newest) {
        EXPECT_NE(pmQueryDisplay(), PMDISPLAY_AUTO);  // still running for those left
        EXPECT_EQ(VK_APPLICATION::AnchorBlock(), newest->GetAnchorBlock());
      }
    }
    EXPECT_EQ(VK_APPLICATION::Current(), nullptr);
    EXPECT_EQ(pmQueryDisplay(), PMDISPLAY_AUTO);
    EXPECT_EQ(VK_APPLICATION::AnchorBlock(), 0u);
  }
}

TEST(Application, UsesAWindowSystemStartedByTheHost) {
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 200, 100, nullptr};
  ASSERT_TRUE(pmConfigureDisplay(&cfg));
  HAB hab = WinInitialize(0);
  ASSERT_NE(hab, 0u);
  EXPECT_EQ(VK_APPLICATION::AnchorBlock(), hab);
  {
    VK_APPLICATION app;
    EXPECT_EQ(app.GetAnchorBlock(), hab);
  }
  EXPECT_EQ(pmQueryDisplay(), PMDISPLAY_HEADLESS);  // still running
  WinTerminate(hab);
}

}  // namespace
