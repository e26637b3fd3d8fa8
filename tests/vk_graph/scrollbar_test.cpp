// Scroll bars: the arithmetic as a table, and the bar on a headless desktop driven by input
// scripts: widening and collapsing, arrow steps with their auto-repeat, the track, the thumb
// dragged, the double click.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desk_test.h"
#include "vk_sbar.h"

namespace {

using desktest::Desk;
using desktest::Sink;

TEST(ScrollMashin, Arithmetic) {
  struct Case {
    const char* what;
    SCROLL_MASHIN m;  // entries, visible, position, step
    std::function<long(SCROLL_MASHIN&)> op;
    long result;
    uint32_t entries, position;
  };
  const Case cases[] = {
      {"page up to the last full page", {100, 10, 85, 1}, [](SCROLL_MASHIN& m) { return (long)m.IncrementUsePage(); }, 90, 100, 90},
      {"step", {100, 10, 40, 3}, [](SCROLL_MASHIN& m) { return (long)m.IncrementUseStep(); }, 43, 100, 43},
      {"no step past the last page", {100, 10, 90, 1}, [](SCROLL_MASHIN& m) { return (long)m.IncrementUseStep(); }, 90, 100, 90},
      {"fewer entries than the page", {5, 10, 0, 1}, [](SCROLL_MASHIN& m) { return (long)m.IsCanIncrement(); }, 0, 5, 0},
      {"thumb spans the track", {5, 10, 0, 1}, [](SCROLL_MASHIN& m) { return m.CalcPointerLength(170); }, 170, 5, 0},
      {"thumb length", {100, 10, 0, 1}, [](SCROLL_MASHIN& m) { return m.CalcPointerLength(170); }, 17, 100, 0},
      {"no entries, no thumb", {0, 10, 0, 1}, [](SCROLL_MASHIN& m) { return m.CalcPointerLength(170); }, 0, 0, 0},
      {"screen position", {100, 10, 50, 1}, [](SCROLL_MASHIN& m) { return m.GetScreenPosition(170); }, 85, 100, 50},
      {"decrement at the top", {100, 10, 0, 1}, [](SCROLL_MASHIN& m) { return (long)m.DecrementUseStep(); }, 0, 100, 0},
      {"page down stops at 0", {100, 10, 5, 1}, [](SCROLL_MASHIN& m) { return (long)m.DecrementUsePage(); }, 0, 100, 0},
      {"page down", {100, 10, 25, 1}, [](SCROLL_MASHIN& m) { return (long)m.DecrementUsePage(); }, 15, 100, 15},
      {"decrement size cut", {100, 10, 3, 1}, [](SCROLL_MASHIN& m) { return (long)m.CorrectDecrementSize(5); }, 3, 100, 3},
      {"remove before the position", {40, 10, 30, 1}, [](SCROLL_MASHIN& m) { return (long)m.RemoveAfter(20, 15); }, 1, 25, 15},
      {"remove more than there is", {40, 10, 30, 1}, [](SCROLL_MASHIN& m) { return (long)m.RemoveAfter(0, 50); }, 1, 0, 0},
      {"remove cut at the end", {40, 10, 5, 1}, [](SCROLL_MASHIN& m) { return (long)m.RemoveAfter(30, 20); }, 1, 30, 5},
      {"insert before the position", {100, 10, 20, 1}, [](SCROLL_MASHIN& m) { m.InsertAfter(10, 5); return 0L; }, 0, 105, 25},
      {"insert after the position", {100, 10, 20, 1}, [](SCROLL_MASHIN& m) { m.InsertAfter(30, 5); return 0L; }, 0, 105, 20},
      {"prepend", {100, 10, 20, 1}, [](SCROLL_MASHIN& m) { m.PrependEnties(3); return 0L; }, 0, 103, 23},
      {"append", {100, 10, 20, 1}, [](SCROLL_MASHIN& m) { m.AppendEntries(3); return 0L; }, 0, 103, 20},
      {"from the screen", {100, 10, 0, 1}, [](SCROLL_MASHIN& m) { return (long)m.SetPosition(85L, 170L); }, 50, 100, 50},
      {"from the screen, clamped low", {100, 10, 30, 1}, [](SCROLL_MASHIN& m) { return (long)m.SetPosition(-5L, 170L); }, 0, 100, 0},
      {"from the screen, clamped high", {100, 10, 0, 1}, [](SCROLL_MASHIN& m) { return (long)m.SetPosition(500L, 170L); }, 90, 100, 90},
      {"from the screen, no track", {100, 10, 7, 1}, [](SCROLL_MASHIN& m) { return (long)m.SetPosition(5L, 0L); }, 0, 100, 7},
      {"to an entry", {100, 10, 0, 1}, [](SCROLL_MASHIN& m) { return m.SetPosition(95UL, 170L); }, 153, 100, 90},
      {"clear", {100, 10, 40, 1}, [](SCROLL_MASHIN& m) { m.Clear(); return (long)m.visible; }, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCROLL_MASHIN m = c.m;
    EXPECT_EQ(c.op(m), c.result) << c.what;
    EXPECT_EQ(m.entries, c.entries) << c.what;
    EXPECT_EQ(m.position, c.position) << c.what;
  }
}

class Bars : public Desk {
 protected:
  void SetUp() override {
    Desk::SetUp();
    host_ = std::make_unique<VK_VWINDOW>(VK_VCOORD(0, 0, 400, 300), "host");
    ASSERT_TRUE(host_->SystemCreate());
    run();
  }
  void TearDown() override {
    host_.reset();
    Desk::TearDown();
  }
  VK_SCROLLBAR* add(sb_style horizontal) {
    auto* bar = new VK_SCROLLBAR(horizontal, VK_POINT(100, 50), 200, 100, 0, 10, 1);
    bar->ChangeResiver(&sink_);
    for (unsigned short id : {7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) sink_.listen(id);
    EXPECT_TRUE(host_->AddChild(1, bar));
    run();
    return bar;
  }
  std::vector<unsigned long> positions() const {
    std::vector<unsigned long> v;
    for (const Sink::Got& g : sink_.got) v.push_back(g.newPosition);
    return v;
  }
  std::unique_ptr<VK_VWINDOW> host_;
  Sink sink_;
};

TEST_F(Bars, WidenUnderThePointerAndCollapseWhenItLeaves) {
  VK_SCROLLBAR* v = add(0);
  EXPECT_EQ(v->State(), VK_SCROLLBAR::Collapsed);
  EXPECT_EQ(v->GetPlacement(), VK_RECTANGLE(111, 50, 114, 249));
  script("move " + at(*host_, 112, 150) + "\n");
  run();
  EXPECT_EQ(v->State(), VK_SCROLLBAR::Idle);
  EXPECT_EQ(v->GetPlacement(), VK_RECTANGLE(100, 50, 114, 249));
  script("move " + at(*host_, 60, 150) + "\n");
  run();
  EXPECT_EQ(v->State(), VK_SCROLLBAR::Collapsed);
  EXPECT_EQ(v->GetPlacement(), VK_RECTANGLE(111, 50, 114, 249));
  EXPECT_TRUE(sink_.got.empty());
}

// One step at the press; the first timer tick only switches to repeating; then one step every
// 80 ms until the release.
TEST_F(Bars, ArrowsStepAndRepeatWhileHeld) {
  struct Case {
    sb_style horizontal;
    long x, y;  // the increment arrow, in the wide bar
    unsigned long hold;
    std::vector<unsigned long> expected;
    unsigned short code;
  };
  const Case cases[] = {
      {0, 7, 5, 10, {1}, 10},           // released before the first tick (80 ms)
      {0, 7, 5, 150, {1}, 10},          // the first tick only switches to repeating
      {0, 7, 5, 250, {1, 2, 3}, 10},    // ticks at 160 and 240 step
      {1, 194, 7, 250, {1, 2}, 8},      // horizontal: first tick at 120, a step at 200
      {1, 194, 7, 290, {1, 2, 3}, 8},   // and at 280
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hold) + (c.horizontal ? " horizontal" : " vertical"));
    sink_.got.clear();
    VK_SCROLLBAR* bar = add(c.horizontal);
    script("move " + at(*bar, 1, 1) + "\n");
    run();
    ASSERT_EQ(bar->State(), VK_SCROLLBAR::Idle);
    script("press 1 " + at(*bar, c.x, c.y) + "\nwait " + std::to_string(c.hold) + "\nrelease 1\nwait 400\n");
    run();
    EXPECT_EQ(positions(), c.expected);
    for (const Sink::Got& g : sink_.got) EXPECT_EQ(g.id, c.code);
    EXPECT_EQ(bar->GetPosition(), c.expected.back());
    EXPECT_EQ(bar->State(), VK_SCROLLBAR::Idle);
    // The other arrow steps back.
    sink_.got.clear();
    const long back = c.horizontal ? 5 : 7, backY = c.horizontal ? 7 : 195;
    script("press 1 " + at(*bar, back, backY) + "\nrelease 1\n");
    run();
    ASSERT_EQ(sink_.got.size(), 1u);
    EXPECT_EQ(sink_.got[0].id, c.horizontal ? 7 : 9);
    EXPECT_EQ(sink_.got[0].newPosition, c.expected.back() - 1);
  }
}

TEST_F(Bars, TrackDoesNotPageAndTheThumbDrags) {
  VK_SCROLLBAR* v = add(0);
  script("move " + at(*v, 1, 100) + "\n");
  run();
  VK_RECTANGLE thumb;
  ASSERT_TRUE(v->ThumbRect(thumb));
  EXPECT_EQ(thumb, VK_RECTANGLE(2, 168, 12, 184));  // position 0 at the top, 17 of 170 pixels
  // Beside the thumb: nothing.
  script("press 1 " + at(*v, 7, 100) + "\nrelease 1\n");
  run();
  EXPECT_TRUE(sink_.got.empty());
  EXPECT_EQ(v->GetPosition(), 0u);
  // Grabbed 9 pixels below its top edge and moved 34 pixels down: 34 of 170 is position 20.
  script("press 1 " + at(*v, 7, 176) + "\nmove " + at(*v, 7, 159) + "\nmove " + at(*v, 7, 142) +
         "\nrelease 1 " + at(*v, 7, 142) + "\n");
  run();
  EXPECT_EQ(positions(), (std::vector<unsigned long>{10, 20}));
  for (const Sink::Got& g : sink_.got) EXPECT_EQ(g.id, 15);
  EXPECT_EQ(v->State(), VK_SCROLLBAR::Idle);
  ASSERT_TRUE(v->ThumbRect(thumb));
  EXPECT_EQ(thumb, VK_RECTANGLE(2, 134, 12, 150));
  // Dragged past the end: the last full page.
  sink_.got.clear();
  script("press 1 " + at(*v, 7, 145) + "\nmove " + at(*v, 7, 16) + "\nrelease 1\n");
  run();
  EXPECT_EQ(v->GetPosition(), 90u);
  // A double click on the top arrow: its first press steps, and so does the double click;
  // the receiver hears of both, so that what it shows follows the thumb.
  sink_.got.clear();
  script("dblclick 1 " + at(*v, 7, 195) + "\n");
  run();
  EXPECT_EQ(positions(), (std::vector<unsigned long>{89, 88}));
  EXPECT_EQ(v->GetPosition(), 88u);
}

TEST_F(Bars, OneEventAtATime) {
  // A receiver that moves another bar while handling an event: that bar's event is dropped.
  VK_SCROLLBAR* first = add(0);
  auto* second = new VK_SCROLLBAR(1, VK_POINT(10, 10), 200, 100, 0, 10, 1);
  Sink other;
  other.listen(8);
  second->ChangeResiver(&other);
  ASSERT_TRUE(host_->AddChild(2, second));
  struct Relay : VK_FROZEN_CALL {
    VK_SCROLLBAR* bar = nullptr;
    int seen = 0;
    vk_boolean Take(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
      ++seen;
      const unsigned long old = bar->GetPosition();
      bar->SetPosition(old + 5);
      bar->GenerateEvent(8, old);
      return 1;
    }
  } relay;
  relay.bar = second;
  USER_PROPERTY p{VkHandler(&Relay::Take), 10, 0, 0, 0, 0, 0, nullptr};
  relay.RedirectProperty(&p);
  first->ChangeResiver(&relay);
  const unsigned long old = first->GetPosition();
  first->SetPosition(3);
  first->GenerateEvent(10, old);
  EXPECT_EQ(relay.seen, 1);
  EXPECT_TRUE(other.got.empty());
  // Unchanged position: nothing goes.
  first->GenerateEvent(10, first->GetPosition());
  EXPECT_EQ(relay.seen, 1);
}

}  // namespace
