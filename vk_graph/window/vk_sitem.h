// The picture-menu item that stands for one scenario row in the editors' context menus. Its
// text is the row's name. Choosing it sends its id (111 to 125) with the item as data to the
// menu's receiver, an editor, whose Freez pins the row. It also records the editor whose menu
// holds it.
//
// Class id 4630, "VK_SCENARIO_ITEM::"; IdArray 4630, 5150 (VK_MAGIC_ITEM), 5131, 4096.
#pragma once

#include "vk_graph_export.h"
#include "vk_mmenu.h"

struct SCENARIO_DEF;
class VK_GRAPHICAL_EDITOR;

class VK_GRAPH_API VK_SCENARIO_ITEM : public VK_MAGIC_ITEM {
 public:
  static constexpr unsigned long Id = 4630;

  // No row.
  VK_SCENARIO_ITEM();
  // The text is the row's name (empty without a row or name); the item takes the pictures
  // (drawn in the menu and on the tool button; either may be null).
  VK_SCENARIO_ITEM(SCENARIO_DEF* row, unsigned short id, VK_BITMAP* picture = nullptr,
                   VK_BITMAP* picture2 = nullptr);
  // The row and editor; the pictures are copied.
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
