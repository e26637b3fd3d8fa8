/*
 * Builds the setup dialog's client: two push buttons above a two-page notebook, with both pages
 * working on the same scenario row taken from the item. The property table sends the buttons'
 * events 5 and 6 to Termine. Termine asks the pages to write their choices back only for event 5,
 * then ends the dialog in both cases.
 */
#include "vk_scst.h"

#include "vk_scor.h"
#include "vk_sitem.h"

namespace {
SCENARIO_DEF* rowOf(VK_MAGIC_ITEM* item) {
  // A null item, or a magic item that is not a scenario item, yields null, so both pages are built
  // without a row.
  return item && item->IsKindOf(VK_SCENARIO_ITEM::Id) ? static_cast<VK_SCENARIO_ITEM*>(item)->GetScenario() : nullptr;
}
}  // namespace

VK_SCENARIO_SETUP::VK_SCENARIO_SETUP(VK_MAGIC_ITEM* it) : item(it) {
  SetFlag(VK_WF_OWNPAINT);
  SCENARIO_DEF* row = rowOf(it);
  AddChild(OkId, new VK_PUSH_BUTTON(VK_VCOORD(VK_RECTANGLE(10, 2, 89, 26)), "OK !", 5));
  AddChild(CancelId, new VK_PUSH_BUTTON(VK_VCOORD(VK_RECTANGLE(100, 2, 179, 26)), "Cancel", 6));
  notebook = new VK_NOTEBOOK(VK_VCOORD(VK_RECTANGLE(0, 28, 424, 335)), 2);
  notebook->SetTabSize(VK_POINT(0, 0));
  visualizerPage = new VK_VISUALIZAER_PAGE(row);
  correctorPage = new VK_CORRECTOR_PAGE(row);
  notebook->AddPage(visualizerPage);
  notebook->AddPage(correctorPage);
  AddChild(NotebookId, notebook);
}

USER_PROPERTY* VK_SCENARIO_SETUP::StandardPropertyArray() const {
  // Events 5 and 6 are the numbers the two buttons were created with; the all-zero entry ends the
  // table.
  static USER_PROPERTY table[] = {{VkHandler(&VK_SCENARIO_SETUP::Termine), 5, 0, 0, 0, 0, 0, nullptr},
                                  {VkHandler(&VK_SCENARIO_SETUP::Termine), 6, 0, 0, 0, 0, 0, nullptr},
                                  {nullptr, 0, 0, 0, 0, 0, 0, nullptr}};
  return table;
}

USER_PROPERTY** VK_SCENARIO_SETUP::PropertyBranch(USER_PROPERTY** list, int index) const {
  // An out-of-range index leaves the list unchanged; the last slot stays free for the base class,
  // which continues at index + 1.
  if (index < 0 || index >= BranchListSize - 1) return list;
  list[index] = VK_SCENARIO_SETUP::StandardPropertyArray();
  return VK_FRAME_CLIENT::PropertyBranch(list, index + 1);
}

vk_boolean VK_SCENARIO_SETUP::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  VK_PSPACE_STATE_GUARD keep(ps);
  ps.SetColor(CLR_PALEGRAY);
  ps.Box(update, DRO_FILL);
  return 1;
}

vk_boolean VK_SCENARIO_SETUP::Termine(VK_OBJECT*, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  // The visualizer page writes first, then the corrector page.
  if (event && event->id == 5) {
    visualizerPage->UpdateScenario();
    correctorPage->UpdateScenario();
  }
  EndDialog();
  return 1;
}

VK_WINDOW* VkScenarioSetupHook(VK_MAGIC_ITEM* item) { return item ? new VK_SCENARIO_SETUP(item) : nullptr; }
