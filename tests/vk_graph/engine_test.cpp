// The scenario engine, driven through MakeYourBusiness with a small editor whose handler follows
// a script of answers and records what it was called with.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VK_EVENT.h"
#include "VK_GEDIT.h"
#include "VK_GOBJ.h"
#include "VK_INT.h"
#include "VK_VIS.h"
#include "graph_test.h"
#include "vk_geint.h"
#include "vk_sitem.h"
#include "vk_stdcr.h"
#include "vk_vview.h"

namespace {

struct Call {
  std::string handler;
  unsigned long code;
  VK_POINT point;
};

// An object-level editor (hit codes compared by bits 16-23) with two handlers whose answers
// come from a table per code; code 0 answers 3 and code 4 answers 1 unless told otherwise.
class ScriptEditor : public VK_GRAPHICAL_EDITOR {
 public:
  explicit ScriptEditor(VK_GOBJECT* data) : data(data) {}
  ~ScriptEditor() override { RemoveScenario(); }

  const char* ClassName() const override { return "SCRIPT_EDITOR::"; }
  unsigned long ClassId() const override { return 0x2F00; }
  const unsigned long* IdArray() const override {
    static const unsigned long ids[] = {0x2F00, VK_GRAPHICAL_EDITOR::Id, 4864, 4096, 0};
    return ids;
  }

  vk_boolean DecodeHit(const VK_POINT&, HIT_RESULT& hit) const override {
    hit = nextHit;
    return hit.valid;
  }
  VK_OBJECT* GetCurrentData() const override { return data; }
  SCENARIO_DEF* GetCreationScenario(unsigned long, const VK_POINT&) override { return &Table()[0]; }
  EDIT_SCENARIO* GetScenario() const override { return running; }
  void SetScenario(EDIT_SCENARIO* r) override { running = r; }
  SCENARIO_DEF* FullScenariosArray() const override { return Table(); }
  SCENARIO_DEF** GetFreezArray() const override { return freezArray(slots, 3); }
  unsigned long GetFreezArrayLength() const override { return 3; }
  vk_boolean DisplayScenarioList(const VK_POINT& windowPoint, const HIT_RESULT&) const override {
    menuShown.push_back(windowPoint);
    return hasMenu;
  }

  virtual unsigned long First(unsigned long code, const VK_POINT& p, const HIT_RESULT&) { return answer("First", code, p); }
  virtual unsigned long Second(unsigned long code, const VK_POINT& p, const HIT_RESULT&) { return answer("Second", code, p); }
  virtual unsigned long Unlisted(unsigned long code, const VK_POINT& p, const HIT_RESULT&) { return answer("Unlisted", code, p); }

  unsigned long answer(const char* name, unsigned long code, const VK_POINT& p) {
    calls.push_back({name, code, p});
    if (code == VK_SC_START && running) running->hint = "hint of the record", running->pointer = 77;
    auto a = answers.find(code);
    if (a != answers.end()) return a->second;
    if (code == VK_SC_START) return VK_SR_ACCEPTED;
    if (code == VK_SC_DECORATION) return VK_SR_HANDLED;
    return 0;
  }
  // The codes the handler saw, without the window's decoration queries after each event.
  std::vector<unsigned long> codes() const {
    std::vector<unsigned long> v;
    for (const Call& c : calls)
      if (c.code != VK_SC_DECORATION) v.push_back(c.code);
    return v;
  }

  // Rows: 0 creation (First, hit code 0x10000), 1 First on 0x10000 with mask 4, 2 Second on
  // 0x20000 with mask 6, 3 Second on 0x10000 mask 4 (a second row of the pair of row 1).
  static SCENARIO_DEF* Table() {
    static SCENARIO_DEF t[5];
    static bool built = false;
    if (!built) {
      t[0] = SCENARIO_DEF{1, 4, 0x10000, "Create", nullptr, VkScenarioHandler(&ScriptEditor::First), nullptr, 120, "create hint", nullptr, nullptr, nullptr, {}};
      t[1] = SCENARIO_DEF{2, 4, 0x10000, "First", nullptr, VkScenarioHandler(&ScriptEditor::First), nullptr, 121, "first hint", nullptr, nullptr, nullptr, {}};
      t[2] = SCENARIO_DEF{3, 6, 0x20000, "Second", nullptr, VkScenarioHandler(&ScriptEditor::Second), nullptr, 122, "second hint", nullptr, nullptr, nullptr, {}};
      t[3] = SCENARIO_DEF{4, 4, 0x10000, "Second too", nullptr, VkScenarioHandler(&ScriptEditor::Second), nullptr, 123, nullptr, nullptr, nullptr, nullptr, {}};
      t[4] = SCENARIO_DEF{};
      built = true;
    }
    return t;
  }
  static void Unfreeze() {
    if (slots)
      for (int i = 0; i < 3; ++i) slots[i] = nullptr;
  }

  VK_GOBJECT* data;
  HIT_RESULT nextHit;
  std::map<unsigned long, unsigned long> answers;
  std::vector<Call> calls;
  bool hasMenu = false;
  mutable std::vector<VK_POINT> menuShown;
  static EDIT_SCENARIO* running;
  static SCENARIO_DEF** slots;
};
EDIT_SCENARIO* ScriptEditor::running = nullptr;
SCENARIO_DEF** ScriptEditor::slots = nullptr;

// A contour-level editor: only the kind differs (bits 0-7 compared).
class ContourKindEditor : public ScriptEditor {
 public:
  using ScriptEditor::ScriptEditor;
  const unsigned long* IdArray() const override {
    static const unsigned long ids[] = {0x2F01, 4616, VK_GRAPHICAL_EDITOR::Id, 4864, 4096, 0};
    return ids;
  }
};
class ElementKindEditor : public ScriptEditor {
 public:
  using ScriptEditor::ScriptEditor;
  const unsigned long* IdArray() const override {
    static const unsigned long ids[] = {0x2F02, 4631, VK_GRAPHICAL_EDITOR::Id, 4864, 4096, 0};
    return ids;
  }
};

HIT_RESULT objectHit(VK_GOBJECT* o, uint32_t code = 0x10000, uint16_t level = 4) {
  HIT_RESULT h;
  h.object = o;
  h.code = code;
  h.level = level;
  h.valid = 1;
  return h;
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptEditor::Unfreeze();
    window.GetPresentationSpace().CreateMemory(200, 150);
    window.GetPresentationSpace().SetRGBMode();
    window.SetRootEditor(&editor);
  }
  void TearDown() override {
    editor.RemoveScenario();
    ScriptEditor::Unfreeze();
  }
  // One pointer event through the window, as the editor window delivers it.
  unsigned long event(unsigned long code, VK_POINT p, const HIT_RESULT& hit) {
    editor.nextHit = hit;
    window.MouseEditHandle(code, p);
    return window.LastEditResult();
  }
  void freeze(int row) { ASSERT_EQ(editor.FreezScenario(&ScriptEditor::Table()[row]), 1); }

  VK_GOBJECT datum;
  ScriptEditor editor{&datum};
  VK_GEDITOR_INTERFACE window{VK_GEDITOR_INTERFACE::Bare};
};

TEST_F(Engine, IdleClicksGoToTheMenuOrTheFrozenScenario) {
  // Nothing frozen, no menu: both clicks fall through with 0 (the window shows its own menu).
  EXPECT_EQ(event(VK_SC_RIGHT, {10, 10}, objectHit(&datum)), 0u);
  EXPECT_EQ(event(VK_SC_LEFT, {10, 10}, objectHit(&datum)), 0u);
  EXPECT_TRUE(editor.calls.empty());
  // A context menu for the hit: result 5, shown at the window point of the click itself (not at
  // the lower left of its hit-tolerance box: a menu opening above the point would cover it).
  editor.hasMenu = true;
  EXPECT_EQ(event(VK_SC_RIGHT, {10, 12}, objectHit(&datum)), unsigned(VK_SR_MENU));
  ASSERT_FALSE(editor.menuShown.empty());
  EXPECT_EQ(editor.menuShown.back(), VK_POINT(10, 12));
  // Frozen First: a left click on a matching hit starts it (6) with code 0 and pushes an undo copy.
  freeze(1);
  EXPECT_EQ(event(VK_SC_LEFT, {20, 20}, objectHit(&datum)), unsigned(VK_SR_STARTED));
  ASSERT_NE(editor.GetScenario(), nullptr);
  EXPECT_EQ(editor.codes(), std::vector<unsigned long>{VK_SC_START});
  EXPECT_EQ(editor.GetScenario()->startPoint, VK_POINT(20, 20));
  EXPECT_EQ(editor.GetScenario()->startCode, unsigned(VK_SC_LEFT));
  EXPECT_EQ(editor.StackDepth(), 1u);
  EXPECT_NE(editor.TopOfStack(), &datum);
  EXPECT_TRUE(editor.TopOfStack()->IsKindOf(VK_GOBJECT::Id));
}

TEST_F(Engine, FrozenScenarioNeedsTheEditorsOwnDatumAndAMatchingHit) {
  freeze(1);
  VK_GOBJECT other;
  EXPECT_EQ(event(VK_SC_LEFT, {5, 5}, objectHit(&other)), 0u);             // not this editor's datum
  EXPECT_EQ(event(VK_SC_LEFT, {5, 5}, objectHit(&datum, 0x20000)), 0u);   // no common bit in 16-23
  EXPECT_EQ(event(VK_SC_LEFT, {5, 5}, objectHit(&datum, 0x10000, 2)), 0u);  // no mask bit present
  HIT_RESULT missed = objectHit(&datum);
  missed.valid = 0;
  EXPECT_EQ(event(VK_SC_LEFT, {5, 5}, missed), 0u);
  EXPECT_EQ(editor.GetScenario(), nullptr);
  // Bits 16-23 equal to 5 share bit 16 with the row's 1.
  EXPECT_EQ(event(VK_SC_LEFT, {5, 5}, objectHit(&datum, 0x50000)), unsigned(VK_SR_STARTED));
}

TEST_F(Engine, RunningScenarioSeesEventsFirst) {
  editor.hasMenu = true;
  freeze(1);
  event(VK_SC_LEFT, {20, 20}, objectHit(&datum));
  // A right click taken by the handler (2): the scenario commits, the copy goes, no menu.
  editor.answers[VK_SC_RIGHT] = VK_SR_COMMIT;
  editor.menuShown.clear();
  EXPECT_EQ(event(VK_SC_RIGHT, {21, 21}, objectHit(&datum)), 1u);
  EXPECT_TRUE(editor.menuShown.empty());
  EXPECT_EQ(editor.GetScenario(), nullptr);
  EXPECT_EQ(editor.StackDepth(), 0u);
  EXPECT_EQ(editor.codes(), (std::vector<unsigned long>{VK_SC_START, VK_SC_RIGHT, VK_SC_STOP}));
  // A right click the handler leaves (0) goes on to the menu.
  event(VK_SC_LEFT, {20, 20}, objectHit(&datum));
  editor.answers[VK_SC_RIGHT] = 0;
  EXPECT_EQ(event(VK_SC_RIGHT, {22, 22}, objectHit(&datum)), unsigned(VK_SR_MENU));
  EXPECT_NE(editor.GetScenario(), nullptr);
}

// What MakeYourBusiness makes of each result of a running scenario.
TEST_F(Engine, ResultsOfARunningScenario) {
  struct Row {
    unsigned long result, returned;
    bool stillRunning;
    unsigned long depth;  // undo copies afterwards (one was pushed at the start)
  };
  const Row rows[] = {
      {VK_SR_NOT_HANDLED, 0, true, 1}, {VK_SR_HANDLED, 1, true, 1},  {VK_SR_COMMIT, 1, false, 0},
      {VK_SR_ACCEPTED, 3, true, 1},    {VK_SR_ABANDON, 8, false, 1}, {VK_SR_DONE, 4, false, 1},
      {VK_SR_CHECKPOINT, 4, true, 2},  {VK_SR_PASS_UP, 12, true, 1}, {42, 42, true, 1},
      // Without a chained row, 7 and 11 start nothing and leave the scenario as it is.
      {VK_SR_CHAIN, 6, true, 1},       {VK_SR_CHAIN_NO_POINT, 4, true, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.result);
    editor.RemoveScenario();
    while (VK_OBJECT* o = editor.PopData()) delete o;
    ScriptEditor::Unfreeze();
    freeze(1);
    editor.answers.clear();
    ASSERT_EQ(event(VK_SC_LEFT, {30, 30}, objectHit(&datum)), unsigned(VK_SR_STARTED));
    editor.answers[VK_SC_MOVE] = r.result;
    VK_POINT p(40, 44);
    EXPECT_EQ(editor.MakeYourBusiness(VK_SC_MOVE, p), r.returned);
    EXPECT_EQ(editor.GetScenario() != nullptr, r.stillRunning);
    EXPECT_EQ(editor.StackDepth(), r.depth);
    if (r.stillRunning) {
      EXPECT_EQ(editor.GetScenario()->lastPoint, VK_POINT(40, 44));
      EXPECT_EQ(editor.GetScenario()->lastCode, unsigned(VK_SC_MOVE));
    }
  }
  while (VK_OBJECT* o = editor.PopData()) delete o;
}

TEST_F(Engine, CheckpointsKeepCopiesAndCommitDropsOnlyTheTop) {
  freeze(1);
  event(VK_SC_LEFT, {30, 30}, objectHit(&datum));
  editor.answers[VK_SC_LEFT] = VK_SR_CHECKPOINT;
  VK_POINT p(35, 36);
  EXPECT_EQ(editor.MakeYourBusiness(VK_SC_LEFT, p), 4u);
  EXPECT_EQ(editor.GetScenario()->startPoint, VK_POINT(35, 36));
  p = VK_POINT(37, 38);
  editor.MakeYourBusiness(VK_SC_LEFT, p);
  EXPECT_EQ(editor.StackDepth(), 3u);
  VK_OBJECT* top = editor.TopOfStack();
  editor.answers[VK_SC_RIGHT] = VK_SR_COMMIT;
  p = VK_POINT(1, 1);
  EXPECT_EQ(editor.MakeYourBusiness(VK_SC_RIGHT, p), 1u);
  EXPECT_EQ(editor.StackDepth(), 2u);
  EXPECT_NE(editor.TopOfStack(), top);
  while (VK_OBJECT* o = editor.PopData()) delete o;
}

TEST_F(Engine, ChainedScenariosStartWhereTheResultSays) {
  freeze(1);
  event(VK_SC_LEFT, {30, 30}, objectHit(&datum));
  editor.ChainScenario(&ScriptEditor::Table()[2]);
  editor.answers[VK_SC_LEFT] = VK_SR_CHAIN;
  editor.nextHit = objectHit(&datum, 0x20000, 6);
  VK_POINT p(50, 51);
  EXPECT_EQ(editor.MakeYourBusiness(VK_SC_LEFT, p), 6u);
  EXPECT_EQ(editor.GetChained(), nullptr);
  ASSERT_NE(editor.GetScenario(), nullptr);
  EXPECT_EQ(editor.calls.back().handler, "Second");
  EXPECT_EQ(editor.calls.back().code, unsigned(VK_SC_START));
  EXPECT_EQ(editor.calls.back().point, VK_POINT(50, 51));
  EXPECT_EQ(editor.GetScenario()->startCode, unsigned(VK_SC_LEFT));
  // 11: the chained row starts at (-1, -1).
  editor.ChainScenario(&ScriptEditor::Table()[1]);
  editor.answers[VK_SC_MOVE] = VK_SR_CHAIN_NO_POINT;
  p = VK_POINT(60, 61);
  EXPECT_EQ(editor.MakeYourBusiness(VK_SC_MOVE, p), 4u);
  EXPECT_EQ(editor.calls.back().handler, "First");
  EXPECT_EQ(editor.calls.back().point, VK_POINT(-1, -1));
  while (VK_OBJECT* o = editor.PopData()) delete o;
}

TEST_F(Engine, HandlerRefusingTheStartLeavesItsRecordInstalled) {
  editor.answers[VK_SC_START] = 0;
  freeze(1);
  EXPECT_EQ(event(VK_SC_LEFT, {30, 30}, objectHit(&datum)), 0u);
  EXPECT_NE(editor.GetScenario(), nullptr);
  EXPECT_EQ(editor.StackDepth(), 0u);
  EXPECT_EQ(editor.SetCreationScenario(VK_SC_LEFT, {1, 1}), 0);
  EXPECT_EQ(editor.DirectUse(&ScriptEditor::Table()[2], {1, 1}), 0);
  // The record that stays installed gets the following events.
  editor.answers[VK_SC_MOVE] = VK_SR_HANDLED;
  VK_POINT p(2, 2);
  EXPECT_EQ(editor.MakeYourBusiness(VK_SC_MOVE, p), 1u);
}

TEST_F(Engine, StartOperationsEndTheRunningScenarioFirst) {
  EXPECT_EQ(editor.SetCreationScenario(VK_SC_LEFT, {3, 4}), 1);
  EXPECT_EQ(editor.GetScenario()->startPoint, VK_POINT(3, 4));
  EXPECT_EQ(editor.StackDepth(), 0u);  // no undo copy for a creation
  EXPECT_EQ(editor.DirectUse(VkScenarioHandler(&ScriptEditor::Second), {5, 6}), 1);
  EXPECT_EQ(editor.codes(), (std::vector<unsigned long>{VK_SC_START, VK_SC_STOP, VK_SC_START}));
  EXPECT_EQ(editor.calls.back().handler, "Second");
  EXPECT_EQ(editor.StackDepth(), 0u);  // nor for a direct use
  // A handler that no row names: false, and the running scenario goes on.
  EXPECT_EQ(editor.DirectUse(VkScenarioHandler(&ScriptEditor::Unlisted), {1, 1}), 0);
  EXPECT_NE(editor.GetScenario(), nullptr);
  EXPECT_EQ(editor.calls.size(), 3u);
}

TEST_F(Engine, AvailableAndFrozenRowsUseDifferentMaskTests) {
  unsigned short n = 99;
  // Levels 4 only: row 2 (mask 6) lacks bit 2 and is left out; rows 0, 1, 3 match 0x10000.
  std::unique_ptr<SCENARIO_DEF*[]> rows(editor.AvailScenarios(objectHit(&datum, 0x30000, 4), n));
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(rows[0], &ScriptEditor::Table()[0]);
  EXPECT_EQ(rows[1], &ScriptEditor::Table()[1]);
  EXPECT_EQ(rows[2], &ScriptEditor::Table()[3]);
  rows.reset(editor.AvailScenarios(objectHit(&datum, 0x30000, 6), n));
  EXPECT_EQ(n, 4u);
  rows.reset(editor.AvailScenarios(objectHit(&datum, 0x400000, 7), n));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(rows.get(), nullptr);
  // A frozen row applies when any one of its mask bits is present.
  freeze(2);
  EXPECT_EQ(editor.FindCompatible(objectHit(&datum, 0x20000, 2)), &ScriptEditor::Table()[2]);
  EXPECT_EQ(editor.FindCompatible(objectHit(&datum, 0x20000, 1)), nullptr);
}

TEST_F(Engine, FreezingReplacesTheSamePairAndFailsWhenFull) {
  freeze(1);
  SCENARIO_DEF** slots = editor.GetFreezArray();
  EXPECT_EQ(slots[0], &ScriptEditor::Table()[1]);
  freeze(3);  // same hit code and mask: replaces row 1 in its slot
  EXPECT_EQ(slots[0], &ScriptEditor::Table()[3]);
  EXPECT_EQ(slots[1], nullptr);
  freeze(2);
  SCENARIO_DEF extra = ScriptEditor::Table()[2];
  extra.hitCode = 0x40000;
  ASSERT_EQ(editor.FreezScenario(&extra), 1);  // third slot
  SCENARIO_DEF more = extra;
  more.hitCode = 0x80000;
  // Full: false, nothing changes, and the running scenario is left alone.
  ASSERT_EQ(editor.SetCreationScenario(VK_SC_LEFT, {1, 1}), 1);
  EXPECT_EQ(editor.FreezScenario(&more), 0);
  EXPECT_NE(editor.GetScenario(), nullptr);
  EXPECT_EQ(slots[2], &extra);
  // Freezing into a free or matching slot ends the running scenario.
  EXPECT_EQ(editor.FreezScenario(&ScriptEditor::Table()[1]), 1);
  EXPECT_EQ(editor.GetScenario(), nullptr);
  ScriptEditor::Unfreeze();
}

TEST(EngineHitCodes, EachKindComparesItsOwnByte) {
  VK_GOBJECT o;
  ScriptEditor object(&o);
  ContourKindEditor contour(&o);
  ElementKindEditor element(&o);
  struct Case {
    unsigned long hit, row;
    bool contour, element, object;
  };
  const Case cases[] = {
      {0x00000B, 0x00000B, true, true, false},  {0x00000B, 0x00000C, false, true, false},
      {0x000300, 0x000300, true, true, false},  {0x000300, 0x000500, true, false, false},
      {0x050000, 0x010000, true, true, true},   {0x020000, 0x010000, true, true, false},
      {0x01030B, 0x01000B, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit);
    EXPECT_EQ(contour.CheckHitCode(c.hit, c.row) == 1, c.contour);
    EXPECT_EQ(element.CheckHitCode(c.hit, c.row) == 1, c.element);
    EXPECT_EQ(object.CheckHitCode(c.hit, c.row) == 1, c.object);
  }
}

// Choosing a scenario item sends its id with the item as data: the property table routes ids
// 111 to 125 to Freez, which pins the item's row.
TEST_F(Engine, ScenarioItemEventsFreezeTheirRow) {
  VK_SCENARIO_ITEM* item = new VK_SCENARIO_ITEM(&ScriptEditor::Table()[2], 117);
  EXPECT_STREQ(item->Data(), "Second");
  VK_EVENT chosen(117, item);
  EXPECT_EQ(editor.EventHandle(&chosen), 1);
  EXPECT_EQ(editor.FindCompatible(objectHit(&datum, 0x20000, 2)), &ScriptEditor::Table()[2]);
  // Other ids and other senders are not Freez's.
  ScriptEditor::Unfreeze();
  VK_EVENT outside(126, new VK_SCENARIO_ITEM(&ScriptEditor::Table()[2], 126));
  EXPECT_EQ(editor.EventHandle(&outside), 0);
  VK_EVENT notAnItem(111, new VK_INT(5));
  EXPECT_EQ(editor.EventHandle(&notAnItem), 0);
  EXPECT_EQ(editor.FindCompatible(objectHit(&datum, 0x20000, 2)), nullptr);
}

TEST_F(Engine, FeedbackShowAndHideStrictlyAlternate) {
  editor.SetCreationScenario(VK_SC_LEFT, {3, 4});
  editor.calls.clear();
  VK_PSPACE& ps = window.GetPresentationSpace();
  EXPECT_EQ(editor.ShowXOR(ps, nullptr), 1);
  EXPECT_EQ(editor.ShowXOR(ps, nullptr), 0);
  EXPECT_EQ(editor.HideXOR(ps, nullptr), 1);
  EXPECT_EQ(editor.HideXOR(ps, nullptr), 0);
  VK_POINT at(9, 9);
  EXPECT_EQ(editor.ShowXOR(ps, &at), 1);
  ASSERT_EQ(editor.calls.size(), 3u);
  EXPECT_EQ(editor.calls[0].code, unsigned(VK_SC_DRAW));
  EXPECT_EQ(editor.calls[0].point, VK_POINT(3, 4));  // the record's last point when none given
  EXPECT_EQ(editor.calls[1].code, unsigned(VK_SC_ERASE));
  EXPECT_EQ(editor.calls[2].point, VK_POINT(9, 9));
}

TEST_F(Engine, DecorationComesFromTheRecordOrTheFrozenRow) {
  const char* hint = nullptr;
  unsigned short pointer = 0;
  // Idle, nothing frozen: the window's own.
  event(VK_SC_MOVE, {5, 5}, objectHit(&datum));
  EXPECT_EQ(editor.LoadDecoration({5, 5}, hint, pointer), 0);
  EXPECT_STREQ(window.GetDescription().Data(), "Press right mouse button to display object editor property");
  // Frozen row under the pointer: its hint and pointer.
  freeze(1);
  event(VK_SC_MOVE, {5, 5}, objectHit(&datum));
  EXPECT_EQ(editor.LoadDecoration({5, 5}, hint, pointer), 1);
  EXPECT_STREQ(hint, "first hint");
  EXPECT_EQ(pointer, 121);
  EXPECT_STREQ(window.GetDescription().Data(), "first hint");
  // Running: the record's, as the handler set them.
  event(VK_SC_LEFT, {5, 5}, objectHit(&datum));
  EXPECT_EQ(editor.LoadDecoration({5, 5}, hint, pointer), 1);
  EXPECT_STREQ(hint, "hint of the record");
  EXPECT_EQ(pointer, 77);
  while (VK_OBJECT* o = editor.PopData()) delete o;
}

TEST(EngineRecords, PoolKeepsAtMost101Blocks) {
  SCENARIO_DEF row = {};
  VK_PSPACE none;
  std::vector<EDIT_SCENARIO*> records;
  for (int i = 0; i < 120; ++i) records.push_back(StandardScenarioCreator(none, &row, VK_POINT(i, i), 1043));
  const unsigned before = EDIT_SCENARIO::PooledBlocks();
  EXPECT_EQ(before, 0u);
  for (EDIT_SCENARIO* r : records) StandardScenarioDestroer(r);
  EXPECT_EQ(EDIT_SCENARIO::PooledBlocks(), 101u);
  // The most recently returned block is handed out first.
  EDIT_SCENARIO* again = StandardScenarioCreator(none, &row, VK_POINT(0, 0), 0);
  EXPECT_EQ(EDIT_SCENARIO::PooledBlocks(), 100u);
  StandardScenarioDestroer(again);
}

// Correctors by the modifier state the window reports: pressed initialises, held and released
// correct, released also puts the pointer on the corrected point.
class KeepX : public VK_CORRECTOR {
 public:
  KeepX() : VK_CORRECTOR("keep x") {}
  void InitCorrection(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT& p) override {
    x = p.x;
    ++inits;
  }
  void MakeCorrcection(VK_GRAPHICAL_EDITOR&, HIT_RESULT&, VK_POINT& p) override {
    p.x = x;
    ++corrections;
  }
  int32_t x = 0;
  int inits = 0, corrections = 0;
};

TEST_F(Engine, CorrectorFollowsTheModifierKeys) {
  KeepX keep;
  SCENARIO_DEF row = ScriptEditor::Table()[2];
  row.correctors[1] = &keep;  // Ctrl
  editor.DirectUse(&row, {10, 10});
  const unsigned short ctrl = VK_GEDITOR_INTERFACE::CtrlKey;
  struct Step {
    unsigned short keys;
    VK_POINT in, seen;
    int inits, corrections;
  };
  const Step steps[] = {
      {0, {11, 11}, {11, 11}, 0, 0},        // free move
      {ctrl, {20, 12}, {20, 12}, 1, 0},     // Ctrl pressed: reference x = 20
      {ctrl, {30, 13}, {20, 13}, 1, 1},     // held
      {ctrl, {40, 14}, {20, 14}, 1, 2},
      {0, {50, 15}, {20, 15}, 1, 3},        // released: corrected once more
      {0, {60, 16}, {60, 16}, 1, 3},        // none
      {VK_GEDITOR_INTERFACE::ShiftKey, {70, 17}, {70, 17}, 1, 3},  // Shift slot is empty
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.in.x);
    window.UpdateShiftState(s.keys);
    editor.nextHit = objectHit(&datum);
    window.MouseEditHandle(VK_SC_MOVE, s.in);
    EXPECT_EQ(editor.calls.back().point, s.seen);
    EXPECT_EQ(keep.inits, s.inits);
    EXPECT_EQ(keep.corrections, s.corrections);
  }
  editor.RemoveScenario();
}

class Counter : public VK_VISUALIZATOR {
 public:
  Counter() : VK_VISUALIZATOR("counter") {}
  VK_OBJECT* Duplicate() const override { return new Counter(*this); }
  void InitShow(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT& p) override { start = p; }
  void UpdateInformation(const VK_GRAPHICAL_EDITOR&, const HIT_RESULT&, const VK_POINT& p) override { last = p; }
  void AddLabel(VK_COLLECTION& labels) override { labels.Append(new VK_STRING("x")); }
  void AddValue(VK_COLLECTION& values) override { values.Append(new VK_STRING(std::to_string(last.x).c_str())); }
  VK_POINT start, last;
};

TEST_F(Engine, VisualizersStartUpdateAndEndWithTheScenario) {
  Counter* c = new Counter;
  VK_SLIST active;
  active.Append(c);
  SCENARIO_DEF row = ScriptEditor::Table()[2];
  row.visualizers = &active;
  ASSERT_EQ(editor.DirectUse(&row, {10, 10}), 1);
  VK_VISUAL_VIEW* view = window.GetVisView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ShowCount(), 1u);
  EXPECT_EQ(c->start, VK_POINT(10, 10));
  EXPECT_EQ(c->GetSpace(), &window.GetPresentationSpace());
  EXPECT_EQ(view->labels.Entries(), 1u);
  VK_POINT p(33, 34);
  editor.MakeYourBusiness(VK_SC_MOVE, p);
  ASSERT_EQ(view->values.Entries(), 1u);
  EXPECT_STREQ(static_cast<VK_STRING*>(view->values.At(0))->Data(), "33");
  editor.RemoveScenario();
  EXPECT_EQ(view->EndCount(), 1u);
  // The record's list held references only: the row's list still has its visualizer.
  EXPECT_EQ(active.Entries(), 1u);
  EXPECT_EQ(c->refCount, 1);
  active.ClearAndDestroy();
}

TEST(EditorWindow, ShiftStatesCompareThisAndThePreviousEvent) {
  VK_GEDITOR_INTERFACE w{VK_GEDITOR_INTERFACE::Bare};
  const unsigned long A = VK_GEDITOR_INTERFACE::AltKey, C = VK_GEDITOR_INTERFACE::CtrlKey,
                      S = VK_GEDITOR_INTERFACE::ShiftKey;
  struct Step {
    unsigned long keys, state;
  };
  const Step steps[] = {{0, 9}, {S, 2}, {S, 5}, {0, 8}, {0, 9}, {C | S, 1}, {C | S, 4},
                        {S, 7}, {A | S, 0}, {A | C, 3}, {C, 6}, {C, 4}};
  for (const Step& s : steps) {
    w.UpdateShiftState(s.keys);
    EXPECT_EQ(w.GetShiftState(), s.state) << "keys " << s.keys;
    w.CalcShiftState();
  }
}

TEST(EditorWindow, ViewCoordinatesAndZoomLimits) {
  VK_GEDITOR_INTERFACE w{VK_GEDITOR_INTERFACE::Bare};
  VK_POINT p(10, 20);
  w.TransformScreenPointToPaper(&p, 1);
  EXPECT_EQ(p, VK_POINT(10, 20));
  w.TransposeScreen(VK_POINT(5, 0));
  p = VK_POINT(10, 20);
  w.TransformScreenPointToPaper(&p, 1);
  EXPECT_EQ(p, VK_POINT(5, 20));
  EXPECT_EQ(w.PaperToWindow(VK_POINT(5, 20)), VK_POINT(10, 20));

  VK_GEDITOR_INTERFACE z{VK_GEDITOR_INTERFACE::Bare};
  z.ScaleScreen(1.1);
  z.ScaleScreen(0.9);
  EXPECT_DOUBLE_EQ(z.GetScaleFactor(), 1.1 * 0.9);
  int accepted = 0;
  while (z.ScaleScreen(1.1) && accepted < 100) ++accepted;
  EXPECT_LE(z.GetScaleFactor(), 10.0);
  EXPECT_GT(z.GetScaleFactor() * 1.1, 10.0);
  EXPECT_EQ(z.ScaleScreen(1.1), 0);
}

// Ctrl with the wheel zooms about the pointer: the paper point under it stays under it, in and
// out and after the view was moved; the keys' zoom is about the window's centre.
TEST(EditorWindow, CtrlWheelZoomsAboutThePointer) {
  VK_GEDITOR_INTERFACE w{VK_GEDITOR_INTERFACE::Bare};
  w.TransposeScreen(VK_POINT(-37, 12));
  const VK_POINT pointers[] = {{30, 40}, {700, 15}, {0, 0}, {411, 389}};
  for (const VK_POINT& at : pointers) {
    for (short delta : {short(WHEEL_DELTA), short(-WHEEL_DELTA), short(2 * WHEEL_DELTA)}) {
      VK_POINT paper = at;
      w.TransformScreenPointToPaper(&paper, 1);
      const double before = w.GetScaleFactor();
      ASSERT_TRUE(w.MouseWheel(at, delta, KC_CTRL));
      EXPECT_NE(w.GetScaleFactor(), before);
      // Paper points are whole units, so the point found under the pointer is off by up to half
      // a unit, which the zoom magnifies: two pixels at most here.
      const VK_POINT now = w.PaperToWindow(paper);
      EXPECT_LE(std::abs(now.x - at.x), 2) << at.x << "," << at.y << " delta " << delta;
      EXPECT_LE(std::abs(now.y - at.y), 2) << at.x << "," << at.y << " delta " << delta;
    }
  }
}

// Two windows at different zooms each pick 4 pixels wide: the window sets the tolerances for
// its own zoom before it hit-tests.
TEST(EditorWindow, EachWindowPicksFourPixelsWide) {
  const VK_POINT saved = VK_EDGE::GetVertexHitCover();
  const long savedDelta = VK_EDGE::GetLineHitDelta();
  VK_GEDITOR_INTERFACE near{VK_GEDITOR_INTERFACE::Bare}, far{VK_GEDITOR_INTERFACE::Bare};
  near.ScaleScreen(2.0);  // 4 pixels are 2 paper units
  far.ScaleScreen(0.5);   // 4 pixels are 8 paper units
  VK_GOBJECT o1, o2;
  ScriptEditor e1(&o1), e2(&o2);
  near.SetRootEditor(&e1);
  far.SetRootEditor(&e2);
  near.MouseEditHandle(VK_SC_MOVE, {0, 0});
  EXPECT_EQ(VK_EDGE::GetVertexHitCover(), VK_POINT(2, 2));
  EXPECT_EQ(VK_EDGE::GetLineHitDelta(), 4);
  far.MouseEditHandle(VK_SC_MOVE, {0, 0});
  EXPECT_EQ(VK_EDGE::GetVertexHitCover(), VK_POINT(8, 8));
  EXPECT_EQ(VK_EDGE::GetLineHitDelta(), 64);
  near.MouseEditHandle(VK_SC_MOVE, {0, 0});
  EXPECT_EQ(VK_EDGE::GetVertexHitCover(), VK_POINT(2, 2));
  VK_EDGE::SetVertexHitCover(saved);
  VK_EDGE::SetLineHitDelta(savedDelta);
}

}  // namespace
