// The client of the "Text setup" dialog of the editor window's "As Text" command: the text of
// a new text element (entry field, at most 100 characters kept), its font (the platform's
// public outline fonts, the first selected) and its weight (Bold / Normal). "Create" (event 5)
// names the element and gives it the font, and ends the dialog with a result event; "Cancel"
// (event 6) ends it without one and leaves the element alone. The dialog comes up with the
// keyboard in the entry field, and Enter presses "Create".
//
// Children: 1 "Cancel" (156, 5)-(248, 34), 2 "Create" (9, 5)-(101, 34), 3 "Normal"
// (6, 86)-(121, 105), 4 "Bold" (6, 46)-(121, 65), 5 the font list (126, 40)-(246, 186),
// 6 the entry field (5, 112)-(120, 135).
#pragma once

#include "VK_WIN.h"
#include "pmgpi.h"
#include "vk_graph_export.h"

class VK_GTEXT;

// A font list entry: the face name, and the font's metrics as the platform listed them.
class VK_GRAPH_API VK_FONT_ITEM : public VK_LISTITEM {
 public:
  explicit VK_FONT_ITEM(const FONTMETRICS& m);
  VK_FONT_ITEM(const VK_FONT_ITEM& other);

  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  const FONTMETRICS& GetMetrics() const { return metrics; }

 private:
  FONTMETRICS metrics;
};

class VK_GRAPH_API VK_GTEXT_SETUP : public VK_FRAME_CLIENT {
 public:
  static constexpr unsigned long CancelId = 1, CreateId = 2, NormalId = 3, BoldId = 4, FontListId = 5, TextId = 6;
  // Characters of the entry field; the name keeps at most TextLimit − 1 of them.
  static constexpr unsigned short TextLimit = 101;

  // The element is not owned.
  explicit VK_GTEXT_SETUP(VK_GTEXT* text);

  USER_PROPERTY* StandardPropertyArray() const override;
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override;
  // Checks "Normal" and lists the public outline fonts; false when the window cannot be made.
  vk_boolean SystemCreate() override;
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  // Coming up, the dialog gives the keyboard to the entry field.
  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc) override;
  vk_boolean Termine(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);

  VK_GTEXT* GetText() const { return text; }
  VK_ENTRY_FIELD* TextField() const { return field; }
  VK_LIST_BOX* FontList() const { return fonts; }
  VK_RADIO_BUTTON* BoldButton() const { return bold; }
  VK_RADIO_BUTTON* NormalButton() const { return normal; }

 private:
  VK_GTEXT* text;
  VK_ENTRY_FIELD* field;
  VK_LIST_BOX* fonts;
  VK_RADIO_BUTTON* bold;
  VK_RADIO_BUTTON* normal;
};
