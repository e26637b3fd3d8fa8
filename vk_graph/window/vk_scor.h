// The two pages of a scenario's setup dialog. Both work on list entries of their own until
// UpdateScenario writes the choice into the scenario row ("OK !"); without it the row stays
// as it was.
//
// VK_VISUALIZAER_PAGE: the visualizers the row allows (its visualClasses, one of each, built
// by the factory) in the available list, those it shows (its visualizers collection, the very
// objects) in the active list; "->" (cm_append) and "<-" (cm_remove) move the selected entry
// across. UpdateScenario makes the row's collection hold exactly the active list's entries,
// or no collection at all when the list is empty.
//
// VK_CORRECTOR_PAGE: four drop-down lists (free move, Alt, Ctrl, Shift) under child ids 1 to
// 4, each with the entry "none"; the Alt, Ctrl and Shift lists also offer one corrector of
// each class the row allows (the same object in all three) and select the one equal (by
// name) to the row's corrector for that key. UpdateScenario gives the row a copy of each
// chosen corrector and none for "none"; the free-move corrector stays empty.
//
// Both pages fill their background with a bitmap file read once per run ("STONE.BMP",
// "STONE1.BMP", found as VkFindDataFile finds bitmap files); a missing file leaves a pale grey
// background.
#pragma once

#include "VK_WIN.h"
#include "vk_graph_export.h"

struct SCENARIO_DEF;

// Events of the visualizer page's buttons.
enum : unsigned short { cm_append = 10, cm_remove = 11 };

class VK_GRAPH_API VK_VISUALIZAER_PAGE : public VK_NOTEBOOK_PAGE {
 public:
  static constexpr unsigned long AvailableId = 1, ActiveId = 2, RemoveId = 3, AppendId = 4;

  explicit VK_VISUALIZAER_PAGE(SCENARIO_DEF* row);

  USER_PROPERTY* StandardPropertyArray() const override;
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override;
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;

  vk_boolean AppendVisualizer(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);
  vk_boolean RemoveVisualizer(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);
  void UpdateScenario();

  VK_LIST_BOX* AvailableList() const;
  VK_LIST_BOX* ActiveList() const;
  SCENARIO_DEF* GetScenario() const { return row; }

 private:
  SCENARIO_DEF* row;
};

class VK_GRAPH_API VK_CORRECTOR_PAGE : public VK_NOTEBOOK_PAGE {
 public:
  // The lists' child ids, and their order in the page.
  enum Slot : unsigned long { FreeMove = 1, Alt = 2, Ctrl = 3, Shift = 4 };

  explicit VK_CORRECTOR_PAGE(SCENARIO_DEF* row);

  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  void UpdateScenario();

  VK_DROPDOWN_LIST* List(Slot slot) const;
  SCENARIO_DEF* GetScenario() const { return row; }

 private:
  SCENARIO_DEF* row;
};
