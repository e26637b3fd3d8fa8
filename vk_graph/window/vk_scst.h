// The client of a scenario item's setup dialog ("<item text> - Setup", run by the picture menu
// through its setup hook): a notebook with the visualizer page and the corrector page of the
// item's scenario row, "OK !" (event 5: both pages write their choice into the row) and
// "Cancel" (event 6: the row stays as it was). Either ends the dialog without a result.
//
// Children: 1 "OK !" (10, 2)-(89, 26), 2 "Cancel" (100, 2)-(179, 26), 3 the notebook
// (0, 28)-(424, 335).
#pragma once

#include "VK_WIN.h"
#include "vk_graph_export.h"

class VK_MAGIC_ITEM;
class VK_VISUALIZAER_PAGE;
class VK_CORRECTOR_PAGE;

class VK_GRAPH_API VK_SCENARIO_SETUP : public VK_FRAME_CLIENT {
 public:
  static constexpr unsigned long OkId = 1, CancelId = 2, NotebookId = 3;

  // For a scenario item (another magic item has no row: both pages come up empty).
  explicit VK_SCENARIO_SETUP(VK_MAGIC_ITEM* item);

  USER_PROPERTY* StandardPropertyArray() const override;
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override;
  // Pale grey under the buttons and the notebook.
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  vk_boolean Termine(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);

  VK_NOTEBOOK* GetNotebook() const { return notebook; }
  VK_VISUALIZAER_PAGE* GetVisualizerPage() const { return visualizerPage; }
  VK_CORRECTOR_PAGE* GetCorrectorPage() const { return correctorPage; }
  VK_MAGIC_ITEM* GetItem() const { return item; }

 private:
  VK_NOTEBOOK* notebook;
  VK_VISUALIZAER_PAGE* visualizerPage;
  VK_CORRECTOR_PAGE* correctorPage;
  VK_MAGIC_ITEM* item;
};

// The setup hook of the editors' picture menus: a VK_SCENARIO_SETUP for the item.
VK_GRAPH_API VK_WINDOW* VkScenarioSetupHook(VK_MAGIC_ITEM* item);
