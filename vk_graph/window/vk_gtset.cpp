/*
 * Lays out the dialog's buttons, radio buttons, font list and entry field. Once the window exists,
 * it fills the font list from the fonts the window's presentation space reports. Each listed font
 * is a VK_FONT_ITEM whose text is the face name and which keeps the whole metrics record. The
 * property table sends events 5 and 6 to Termine. On 5, Termine copies the typed text, the
 * selected family name and the weight onto the VK_GTEXT before ending the dialog.
 */
#include "vk_gtset.h"

#include <cstring>
#include <vector>

#include "vk_gtext.h"

VK_FONT_ITEM::VK_FONT_ITEM(const FONTMETRICS& m) : metrics(m) {
  // szFacename may fill all FACESIZE bytes without a terminator; the extra zeroed byte turns the
  // copy into a string either way.
  char face[FACESIZE + 1] = {};
  std::memcpy(face, m.szFacename, FACESIZE);
  VK_STRING::operator=(VK_STRING(face));
}

VK_FONT_ITEM::VK_FONT_ITEM(const VK_FONT_ITEM& other) : VK_LISTITEM(other), metrics(other.metrics) {}
// A blank item built from value-initialised metrics.
VK_OBJECT* VK_FONT_ITEM::NewSpecies() const { return new VK_FONT_ITEM(FONTMETRICS()); }
VK_OBJECT* VK_FONT_ITEM::Duplicate() const { return new VK_FONT_ITEM(*this); }

VK_GTEXT_SETUP::VK_GTEXT_SETUP(VK_GTEXT* t) : text(t) {
  SetFlag(VK_WF_OWNPAINT);
  AddChild(CancelId, new VK_PUSH_BUTTON(VK_VCOORD(VK_RECTANGLE(156, 5, 248, 34)), "Cancel", 6));
  AddChild(CreateId, new VK_PUSH_BUTTON(VK_VCOORD(VK_RECTANGLE(9, 5, 101, 34)), "Create", 5, 1));
  normal = new VK_RADIO_BUTTON(VK_VCOORD(VK_RECTANGLE(6, 86, 121, 105)), "Normal", 1);
  bold = new VK_RADIO_BUTTON(VK_VCOORD(VK_RECTANGLE(6, 46, 121, 65)), "Bold");
  fonts = new VK_LIST_BOX(VK_VCOORD(VK_RECTANGLE(126, 40, 246, 186)));
  field = new VK_ENTRY_FIELD(VK_VCOORD(VK_RECTANGLE(5, 112, 120, 135)), "", TextLimit);
  AddChild(NormalId, normal);
  AddChild(BoldId, bold);
  AddChild(FontListId, fonts);
  AddChild(TextId, field);
}

USER_PROPERTY* VK_GTEXT_SETUP::StandardPropertyArray() const {
  // Both button events go to the one handler, which tells them apart by id; the all-null entry
  // ends the table.
  static USER_PROPERTY table[] = {{VkHandler(&VK_GTEXT_SETUP::Termine), 5, 0, 0, 0, 0, 0, nullptr},
                                  {VkHandler(&VK_GTEXT_SETUP::Termine), 6, 0, 0, 0, 0, 0, nullptr},
                                  {nullptr, 0, 0, 0, 0, 0, 0, nullptr}};
  return table;
}

USER_PROPERTY** VK_GTEXT_SETUP::PropertyBranch(USER_PROPERTY** list, int index) const {
  // An index outside the list, or at its last slot, leaves the list unchanged, so the chain never
  // writes past it.
  if (index < 0 || index >= BranchListSize - 1) return list;
  list[index] = VK_GTEXT_SETUP::StandardPropertyArray();
  // This class's table takes slot index and the base class goes on from index + 1.
  return VK_FRAME_CLIENT::PropertyBranch(list, index + 1);
}

vk_boolean VK_GTEXT_SETUP::SystemCreate() {
  if (!VK_FRAME_CLIENT::SystemCreate()) return 0;
  normal->SetBackground(VK_RGB(0xCC, 0xCC, 0xCC));
  bold->SetBackground(VK_RGB(0xCC, 0xCC, 0xCC));
  normal->SetCheck(1);
  bold->SetCheck(0);
  VK_PSPACE ps;
  if (ps.Bind(GetHandle())) {
    // Asked for none, the platform answers how many there are.
    LONG count = 0;
    count = GpiQueryFonts(ps, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), nullptr);
    if (count > 0) {
      // Second pass: room for count records. The loop is bounded both by count as the call leaves
      // it and by the vector's size.
      std::vector<FONTMETRICS> all(static_cast<size_t>(count));
      GpiQueryFonts(ps, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), all.data());
      for (LONG i = 0; i < count && i < LONG(all.size()); ++i)
        if (all[size_t(i)].fsDefn & FM_DEFN_OUTLINE) fonts->Insert(new VK_FONT_ITEM(all[size_t(i)]));
    }
  }
  // With no outline font the list stays unselected, and Termine then finds no chosen item.
  if (fonts->Entries() > 0) fonts->Select(0);
  return 1;
}

MRESULT VK_GTEXT_SETUP::SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) {
  // The dialog comes up ready for the text to be typed (Enter then presses "Create").
  if (msg == WM_SETFOCUS && LONGFROMMP(mp2) && field->GetHandle()) {
    VK_FRAME* f = GetFrame();
    // Focus is moved only once the frame runs; before that the message goes on to the base
    // handler.
    if (f && f->IsRunning()) {
      WinSetFocus(HWND_DESKTOP, field->GetHandle());
      return 0;
    }
  }
  return VK_FRAME_CLIENT::SystemEventHandle(msg, mp1, mp2, def);
}

vk_boolean VK_GTEXT_SETUP::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  VK_PSPACE_STATE_GUARD keep(ps);
  ps.SetColor(CLR_PALEGRAY);
  ps.Box(update, DRO_FILL);
  ps.BevelFrame(VK_RECTANGLE(4, 111, 121, 136), CLR_DARKGRAY, CLR_WHITE);
  ps.SetColor(CLR_BLUE);
  ps.Move(VK_POINT(4, 140));
  ps.CharString("Text:");
  return 1;
}

vk_boolean VK_GTEXT_SETUP::Termine(VK_OBJECT*, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  if (!event || event->id != 5 || !text) {
    EndDialog();
    return 1;
  }
  char buffer[TextLimit] = {};
  field->GetText(buffer, sizeof buffer);
  // Terminates the text even when GetText filled the whole buffer.
  buffer[TextLimit - 1] = 0;
  text->SetName(VK_STRING(buffer));
  // Without any outline font listed the text takes the platform's default font.
  VK_OBJECT* chosen = fonts->GetSelected();
  char family[FACESIZE + 1] = {};
  // The list holds only VK_FONT_ITEMs, so the cast is to that type; the extra zero byte ends the
  // copied family name.
  if (chosen) std::memcpy(family, static_cast<VK_FONT_ITEM*>(chosen)->GetMetrics().szFamilyname, FACESIZE);
  text->SetFont(new VK_FONT(family, bold->IsChecked() ? VK_FONT_BOLD : VK_FONT_NORMAL));
  // The non-null result event is what tells the dialog's caller that "Create" was pressed.
  EndDialog(new VK_EVENT());
  return 1;
}
