// "As Text": a text element made through the text setup dialog.
#include <memory>

#include "VK_EVENT.h"
#include "vk_geint.h"
#include "vk_goedt.h"
#include "vk_gtext.h"
#include "vk_gtset.h"
#include "vk_mmenu.h"
#include "vk_redt.h"

vk_boolean VK_GEDITOR_INTERFACE::CreateElementAsText(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  if (ownRoot) ownRoot->SetCreationScenario(WM_BUTTON1CLICK, VK_POINT(-1, -1));
  {
    VK_GTEXT* text = new VK_GTEXT;
    VK_FRAME dialog(VK_VCOORD(VK_RECTANGLE(100, 80, 368, 301)), "Text setup", new VK_GTEXT_SETUP(text),
                    FCF_TITLEBAR | FCF_DLGBORDER);
    std::unique_ptr<VK_EVENT> result(GetHandle() ? dialog.RunModal(this) : nullptr);
    VK_GOBJECT_EDITOR* e = ownRoot ? ownRoot->GetObjectEditor() : nullptr;
    // The object editor takes the text for its placement; without one (or without "Create")
    // the text goes.
    if (result && e)
      e->CreateElementAsText(text);
    else
      delete text;
  }
  GetObjectMenu()->UnmarkAllItems();
  GetObjectMenu()->MarkItem(111);
  if (VK_GOBJECT_EDITOR* e = CurrentObjectEditor())
    if (VK_MAGIC_MENU* elements = e->GetElementMenu()) {
      elements->UnmarkAllItems();
      elements->MarkItem(120);
    }
  return 1;
}
