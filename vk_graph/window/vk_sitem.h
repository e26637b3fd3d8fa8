// The menu item that stands for one scenario row in the editors' context menus. Choosing it
// sends its id (111 to 125) to the menu's receiver, an editor, whose Freez pins the row.
#pragma once

#include "VK_MENU.h"
#include "vk_graph_export.h"

struct SCENARIO_DEF;
class VK_GRAPHICAL_EDITOR;

class VK_GRAPH_API VK_SCENARIO_ITEM : public VK_MENU_ITEM {
 public:
  static constexpr unsigned long Id = 4630;

  VK_SCENARIO_ITEM();
  // The text is the row's name.
  VK_SCENARIO_ITEM(SCENARIO_DEF* row, unsigned short id);
  VK_SCENARIO_ITEM(const VK_SCENARIO_ITEM& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // The row (not owned), or null.
  SCENARIO_DEF* GetScenario() const { return row; }
  // The editor whose menu holds the item (not owned), or null.
  VK_GRAPHICAL_EDITOR* GetEditor() const { return editor; }
  void SetEditor(VK_GRAPHICAL_EDITOR* e) { editor = e; }

 private:
  SCENARIO_DEF* row;
  VK_GRAPHICAL_EDITOR* editor;
};
