// "As Text": a text element made through the text setup dialog.
#include "VK_EVENT.h"
#include "vk_geint.h"
#include "vk_goedt.h"
#include "vk_mmenu.h"
#include "vk_gtext.h"
#include "vk_redt.h"

vk_boolean VK_GEDITOR_INTERFACE::CreateElementAsText(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  if (ownRoot) ownRoot->SetCreationScenario(WM_BUTTON1CLICK, VK_POINT(-1, -1));
  GetObjectMenu()->UnmarkAllItems();
  GetObjectMenu()->MarkItem(111);
  return 1;
}
