/*
 * Two notebook pages edit one SCENARIO_DEF row. The first moves VK_VISUALIZATOR objects between an
 * available list and an active list and writes the active ones back to the row. The second offers
 * VK_CORRECTOR objects in drop-down lists and stores duplicates of the chosen ones. Each
 * constructor builds its child controls, fills them with objects made by BuildObject from the
 * row's zero-terminated class id list and selects what the row already holds. UpdateScenario
 * copies the controls' choices back to the row. Both pages paint themselves over a tiled bitmap
 * that is loaded once per process.
 */
#include "vk_scor.h"

#include "VK_FACT.h"
#include "VK_GEDIT.h"
#include "VK_VIS.h"
#include "vk_stdcr.h"

namespace {

// The background of a page: the bitmap tiled over the update rectangle (pale grey without the
// file), then a black and white bevelled frame round the page.
void paintStone(VK_PSPACE& ps, const VK_RECTANGLE& update, const VK_RECTANGLE& page, const VK_BITMAP* stone) {
  VK_PSPACE_STATE_GUARD keep(ps);
  // The update rectangle is traced as a closed area filled with the bitmap pattern. The pattern is
  // reset afterwards so that later drawing on ps uses a plain fill.
  if (stone && !stone->IsEmpty() && ps.SetAreaBitmap(stone)) {
    const HPS h = ps.GetHandle();
    GpiBeginArea(h, 0);
    ps.Move(VK_POINT(update.x1, update.y1));
    const POINTL corners[3] = {{update.x2, update.y1}, {update.x2, update.y2}, {update.x1, update.y2}};
    GpiPolyLine(h, 3, corners);
    GpiEndArea(h);
    ps.SetAreaBitmap(nullptr);
    GpiSetPatternSet(h, LCID_DEFAULT);
  } else {
    ps.SetColor(CLR_PALEGRAY);
    ps.Box(update, DRO_FILL);
  }
  ps.BevelFrame(page, CLR_BLACK, CLR_WHITE);
}

void panel(VK_PSPACE& ps, const VK_RECTANGLE& r, LONG color) {
  ps.SetColor(color);
  ps.Box(r, DRO_FILL);
  ps.BevelFrame(r, CLR_BLACK, CLR_WHITE);
}

void text(VK_PSPACE& ps, long x, long y, LONG color, const char* s) {
  ps.SetColor(color);
  ps.Move(VK_POINT(x, y));
  ps.CharString(s);
}

// One process-wide bitmap per file, read at the first paint; empty when the file is missing.
const VK_BITMAP* stoneOf(const char* file, VK_BITMAP*& kept) {
  // The bitmap object is created on the first call even if LoadFile fails, so a missing file is
  // tried only once.
  if (!kept) {
    kept = new VK_BITMAP;
    kept->LoadFile(file);
  }
  return kept;
}

VK_BITMAP* visualizerStone = nullptr;
VK_BITMAP* correctorStone = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Visualizers

VK_VISUALIZAER_PAGE::VK_VISUALIZAER_PAGE(SCENARIO_DEF* r) : VK_NOTEBOOK_PAGE("Visualizaer", "Visualizaer setup page"), row(r) {
  SetFlag(VK_WF_OWNPAINT);
  VK_LIST_BOX* available = new VK_LIST_BOX(VK_VCOORD(VK_RECTANGLE(4, 74, 175, 205)));
  VK_LIST_BOX* active = new VK_LIST_BOX(VK_VCOORD(VK_RECTANGLE(224, 74, 395, 205)));
  AddChild(AvailableId, available);
  AddChild(ActiveId, active);
  AddChild(RemoveId, new VK_PUSH_BUTTON(VK_VCOORD(VK_RECTANGLE(185, 100, 214, 124)), "<-", cm_remove));
  AddChild(AppendId, new VK_PUSH_BUTTON(VK_VCOORD(VK_RECTANGLE(185, 159, 214, 183)), "->", cm_append));
  // Without a row, the page still shows its four controls with both lists empty.
  if (!row) return;
  if (row->visualClasses)
    for (const unsigned long* id = row->visualClasses; *id; ++id) {
      VK_OBJECT* o = BuildObject(*id);
      if (!o) continue;
      // Objects that are not visualizers, or that the row's list already contains, are destroyed,
      // so that an object is not offered in both lists.
      if (!o->IsKindOf(VK_VISUALIZATOR::Id) || (row->visualizers && row->visualizers->Find(o))) {
        SmartDestroy(o);
        continue;
      }
      available->Insert(o);
    }
  if (row->visualizers) {
    VK_SLIST_ITERATOR it(*row->visualizers);
    while (VK_OBJECT* v = it()) active->Insert(v);
  }
}

USER_PROPERTY* VK_VISUALIZAER_PAGE::StandardPropertyArray() const {
  // This binds the commands sent by the two push buttons to the handlers that move the selected
  // entry.
  static USER_PROPERTY table[] = {{VkHandler(&VK_VISUALIZAER_PAGE::AppendVisualizer), cm_append, 0, 0, 0, 0, 0, nullptr},
                                  {VkHandler(&VK_VISUALIZAER_PAGE::RemoveVisualizer), cm_remove, 0, 0, 0, 0, 0, nullptr},
                                  {nullptr, 0, 0, 0, 0, 0, 0, nullptr}};
  return table;
}

USER_PROPERTY** VK_VISUALIZAER_PAGE::PropertyBranch(USER_PROPERTY** list, int index) const {
  // The method fills list[index] with this page's table and lets VK_NOTEBOOK_PAGE fill the slots
  // after it. An out-of-range index leaves the list unchanged.
  if (index < 0 || index >= BranchListSize - 1) return list;
  list[index] = VK_VISUALIZAER_PAGE::StandardPropertyArray();
  return VK_NOTEBOOK_PAGE::PropertyBranch(list, index + 1);
}

// The cast relies on the children the constructor added under these ids.
VK_LIST_BOX* VK_VISUALIZAER_PAGE::AvailableList() const { return static_cast<VK_LIST_BOX*>(GetChild(AvailableId)); }
VK_LIST_BOX* VK_VISUALIZAER_PAGE::ActiveList() const { return static_cast<VK_LIST_BOX*>(GetChild(ActiveId)); }

namespace {
void moveSelected(VK_LIST_BOX* from, VK_LIST_BOX* to) {
  if (!from || !to) return;
  VK_OBJECT* entry = from->GetSelected();
  if (!entry) return;
  // Into the other list first, so that the entry always has a holder.
  to->Insert(entry);
  from->Remove(entry);
}
}  // namespace

vk_boolean VK_VISUALIZAER_PAGE::AppendVisualizer(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  moveSelected(AvailableList(), ActiveList());
  return 1;
}

vk_boolean VK_VISUALIZAER_PAGE::RemoveVisualizer(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  moveSelected(ActiveList(), AvailableList());
  return 1;
}

void VK_VISUALIZAER_PAGE::UpdateScenario() {
  VK_LIST_BOX* active = ActiveList();
  if (!row || !active) return;
  if (!row->visualizers) row->visualizers = new VK_SLIST;
  // Those the active list holds survive; the others go.
  row->visualizers->ClearAndDestroy();
  active->AddContainsTo(row->visualizers);
  // An empty result is stored as a null list; the constructor tests for that case before
  // iterating.
  if (row->visualizers->Entries() == 0) {
    delete row->visualizers;
    row->visualizers = nullptr;
  }
}

vk_boolean VK_VISUALIZAER_PAGE::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  VK_PSPACE_STATE_GUARD keep(ps);
  paintStone(ps, update, GetRectangle(), stoneOf("STONE.BMP", visualizerStone));
  panel(ps, VK_RECTANGLE(4, 4, 399, 63), CLR_PALEGRAY);
  text(ps, 6, 212, CLR_DARKBLUE, "Available:");
  text(ps, 226, 212, CLR_DARKBLUE, "Activ:");
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Correctors

VK_CORRECTOR_PAGE::VK_CORRECTOR_PAGE(SCENARIO_DEF* r) : VK_NOTEBOOK_PAGE("Corrector", "Corrector setup page"), row(r) {
  SetFlag(VK_WF_OWNPAINT);
  // The four drop-downs share one "none" item. The same corrector objects go into lists 1–3 only,
  // so the FreeMove list holds "none" alone.
  const VK_RECTANGLE places[4] = {
      {88, 88, 232, 187}, {88, 42, 232, 141}, {88, -4, 232, 95}, {88, -50, 232, 49}};
  VK_DROPDOWN_LIST* lists[4];
  VK_LISTITEM* none = new VK_LISTITEM("none");
  for (unsigned long i = 0; i < 4; ++i) {
    lists[i] = new VK_DROPDOWN_LIST(VK_VCOORD(places[i]));
    lists[i]->Insert(none);
    AddChild(FreeMove + i, lists[i]);
  }
  if (row && row->correctorClasses)
    for (const unsigned long* id = row->correctorClasses; *id; ++id) {
      VK_OBJECT* o = BuildObject(*id);
      if (!o) continue;
      if (!o->IsKindOf(VK_CORRECTOR::Id)) {
        SmartDestroy(o);
        continue;
      }
      for (int i = 1; i < 4; ++i) lists[i]->Insert(o);
    }
  lists[0]->SelectEntry(none);
  for (int i = 1; i < 4; ++i) {
    VK_CORRECTOR* current = row ? row->correctors[i - 1] : nullptr;
    // Slot i shows the entry equal to row->correctors[i − 1]. It falls back to "none" when the row
    // has no corrector there or no entry matches.
    VK_OBJECT* same = current ? lists[i]->FindEqual(current) : nullptr;
    lists[i]->SelectEntry(same ? same : none);
  }
}

VK_DROPDOWN_LIST* VK_CORRECTOR_PAGE::List(Slot slot) const { return static_cast<VK_DROPDOWN_LIST*>(GetChild(slot)); }

void VK_CORRECTOR_PAGE::UpdateScenario() {
  if (!row) return;
  row->reserved = nullptr;
  const VK_STRING none("none");
  // Three lists are read from the Alt slot on. A chosen corrector is stored as a fresh Duplicate;
  // "none" or a non-corrector hands null to VkSetRowCorrector.
  for (int i = 0; i < 3; ++i) {
    VK_DROPDOWN_LIST* list = List(Slot(Alt + i));
    VK_OBJECT* chosen = list ? list->GetSelected() : nullptr;
    VK_CORRECTOR* copy = nullptr;
    if (chosen && chosen->IsKindOf(VK_CORRECTOR::Id) && !none.IsEqual(chosen))
      copy = static_cast<VK_CORRECTOR*>(chosen->Duplicate());
    VkSetRowCorrector(row, i, copy);
  }
}

vk_boolean VK_CORRECTOR_PAGE::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  VK_PSPACE_STATE_GUARD keep(ps);
  paintStone(ps, update, GetRectangle(), stoneOf("STONE1.BMP", correctorStone));
  panel(ps, VK_RECTANGLE(8, 20, 237, 205), CLR_DARKCYAN);
  panel(ps, VK_RECTANGLE(246, 20, 393, 204), CLR_DARKCYAN);
  text(ps, 8, 210, CLR_DARKBLUE, "Mouse move type:");
  text(ps, 246, 210, CLR_DARKBLUE, "Currector option");
  text(ps, 12, 30, CLR_BLACK, "Hold shift:");
  text(ps, 12, 76, CLR_BLACK, "Hold ctrl:");
  text(ps, 12, 122, CLR_BLACK, "Hold alt:");
  text(ps, 12, 168, CLR_BLACK, "Free move:");
  return 1;
}
