// Picture menus: popup menus whose items the editor draws itself (a small picture, the text, a
// check mark when marked, an arrow when the item opens a submenu), and whose titled form can be
// torn off into a tool window of picture buttons.
//
// VK_MAGIC_ITEM (class id 5150) is a menu item of the window layer with two pictures: one drawn
// in the menu at the item's left, one on the item's button in the tool window. It is
// owner-drawn (style 8, MIS_OWNERDRAW) and measures and paints itself when its menu asks.
//
// VK_MAGIC_MENU (5149) is the popup menu. Made with a title and the flag true it carries a
// tear-off strip of 21 pixels along its top: a click on the strip closes the menu and opens
// its tool window (a frame titled with the menu's title, a VK_MT_CLIENT inside, four 39-pixel
// buttons a row), or brings it back once made. Marking items shows in the menu and on the
// buttons alike. Two hooks:
//   item-choice hook  called with an event (item id, the item) when a tool button is chosen;
//   setup hook        builds the client of an item's setup dialog, run when the user clicks
//                     the picture column of the item (x ≤ 19) in the menu, or a tool button
//                     with button 2. In the menu such a click does not choose the item.
// The pointer is 136 over the strip, 135 over the picture column (x < 21) of a menu with a
// setup hook, 104 elsewhere.
//
// Pictures shared by every menu (loaded once from the resource module): 311 strip pattern,
// 316/317 check mark, 348/349 submenu arrow (normal, highlighted), 314/315 tool button
// (marked, not marked).
#pragma once

#include <cstdint>
#include <vector>

#include "VK_WIN.h"
#include "vk_graph_export.h"

class VK_MAGIC_MENU;
class VK_MT_CLIENT;

class VK_GRAPH_API VK_MAGIC_ITEM : public VK_MENU_ITEM {
 public:
  static constexpr unsigned long Id = 5150;
  // The item style handed to the window layer.
  static constexpr unsigned short OwnerDrawn = MIS_OWNERDRAW;

  VK_MAGIC_ITEM();
  // Takes both pictures (either may be null); they go with the item.
  VK_MAGIC_ITEM(const VK_STRING& text, unsigned short id, VK_BITMAP* picture, VK_BITMAP* second);
  VK_MAGIC_ITEM(const VK_STRING& text, unsigned short id);
  VK_MAGIC_ITEM(const char* text, unsigned short id);
  // Copies the pictures.
  VK_MAGIC_ITEM(const VK_MAGIC_ITEM& other);
  VK_MAGIC_ITEM& operator=(const VK_MAGIC_ITEM&) = delete;
  ~VK_MAGIC_ITEM() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // The item's size in the menu, (0, 0) to (width − 1, height − 1): the text's width plus,
  // with a picture, the picture's width and 4; the character box's height, or the picture's
  // when taller, plus 2. measure is the owner-draw record (POWNERITEM) of the request, whose
  // space measures the text.
  virtual vk_boolean GetSize(VK_RECTANGLE& size, void* measure);
  // Draws the item into rect (the item's rectangle in the menu, corners inside): background,
  // picture, check mark, text and submenu arrow, highlighted when the item has just become
  // so. draw is the owner-draw record (POWNERITEM); the highlight and check attributes are
  // cleared in it, since they are drawn here.
  virtual vk_boolean Paint(VK_PSPACE& ps, const VK_RECTANGLE& rect, void* draw);

  unsigned short GetStyle() const { return style; }
  VK_BITMAP* GetPicture() const { return picture; }
  VK_BITMAP* GetSecondPicture() const { return secondPicture; }

 private:
  unsigned short style;
  VK_BITMAP* picture;
  VK_BITMAP* secondPicture;
  uint32_t reserved1;
  uint32_t reserved2;
};

class VK_GRAPH_API VK_MAGIC_MENU : public VK_VMENU {
 public:
  static constexpr unsigned long Id = 5149;
  static constexpr long TitledStripHeight = 21;
  // Pointers shown over the menu, over the picture column (with a setup hook), over the strip.
  static constexpr unsigned short MenuPointer = 104;
  static constexpr unsigned short SetupPointer = 135;
  static constexpr unsigned short StripPointer = 136;

  typedef void (*ITEM_CHOICE_HOOK)(VK_EVENT* event);
  // The client window of the item's setup dialog (the dialog's frame takes it), or null.
  typedef VK_WINDOW* (*SETUP_HOOK)(VK_MAGIC_ITEM* item);

  // A menu with a strip, without a title.
  VK_MAGIC_MENU();
  // A menu titled `title` (the tool window's title); with `titled` it has the tear-off strip.
  VK_MAGIC_MENU(const char* title, vk_boolean titled);
  // The title, strip, tool window and hooks; the items are not copied (as for VK_VMENU).
  VK_MAGIC_MENU(const VK_MAGIC_MENU& other);
  // The tool window goes with the menu (its buttons stand for the menu's items).
  ~VK_MAGIC_MENU() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  using VK_VMENU::ShowMousePointer;
  vk_boolean ShowMousePointer(const VK_POINT& p) override;
  // Measures and draws the magic items (theirs and their submenus'); the choice of an item
  // goes through ChoiceItem; a button-1 release in the picture column of a menu with a setup
  // hook does not choose the item (the click opens its setup instead).
  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc) override;
  // Draws the strip pattern along the top.
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  // Button 1 on the strip tears the menu off; in the picture column, with a setup hook, runs
  // the item's setup dialog.
  vk_boolean MouseButtonClick(unsigned short button, const VK_POINT& p, unsigned short hitTest,
                              unsigned short keyFlags) override;

  // Items as the window layer's menu takes them; a magic item goes in with its own style
  // (owner-drawn) whatever style is asked.
  vk_boolean Append(VK_MENU_ITEM* item, unsigned short style = MIS_TEXT);
  vk_boolean AppendSubmenu(VK_MENU_ITEM* item, VK_VMENU* submenu, unsigned short style = MIS_TEXT);

  // Check marks (the menu's and its submenus' items), shown on the tool buttons too.
  virtual vk_boolean MarkItem(unsigned short id);
  virtual vk_boolean UnmarkItem(unsigned short id);
  virtual vk_boolean UnmarkAllItems();
  // The choice of the item of the event's id (or of the data, a menu item): the window
  // layer's choice handling; the tool buttons are refreshed when it was taken.
  virtual vk_boolean ChoiceItem(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);

  const VK_STRING& GetMenuTitle() const { return menuTitle; }
  long GetStripHeight() const { return stripHeight; }
  void SetItemChoiceHook(ITEM_CHOICE_HOOK hook) { itemChoiceHook = hook; }
  ITEM_CHOICE_HOOK GetItemChoiceHook() const { return itemChoiceHook; }
  void SetSetupHook(SETUP_HOOK hook) { setupHook = hook; }
  SETUP_HOOK GetSetupHook() const { return setupHook; }
  VK_FRAME* GetToolFrame() const { return toolFrame; }
  VK_MT_CLIENT* GetToolClient() const { return toolClient; }

  // The magic items of the menu and its submenus in display order: each item, then the items
  // of the submenu it opens.
  std::vector<VK_MAGIC_ITEM*> MagicItems() const;
  // Opens the tool window (made on first use, then brought back); false when it cannot be made.
  vk_boolean TearOff();
  // Runs the item's setup dialog (modal, owned by the menu's owner); false without a setup
  // hook or when the hook builds nothing.
  vk_boolean RunSetup(VK_MAGIC_ITEM* item);
  // The magic item of this menu whose rectangle holds p (menu pixels), or null.
  VK_MAGIC_ITEM* ItemAt(const VK_POINT& p) const;

 private:
  void init();
  void refreshTool();
  bool onStrip(const VK_POINT& p) const;
  bool inPictureColumn(const VK_POINT& p) const;

  VK_STRING menuTitle;
  long stripHeight;
  unsigned char flag;
  VK_FRAME* toolFrame;
  VK_MT_CLIENT* toolClient;
  ITEM_CHOICE_HOOK itemChoiceHook;
  SETUP_HOOK setupHook;
};

// The client of a torn-off menu: one button per magic item of the menu, four a row in 39-pixel
// cells from the upper left; a marked item's button is pressed. Buttons 1 and 2 mark the item
// (and only it) and call the menu's item-choice hook; button 2 also runs the item's setup.
class VK_GRAPH_API VK_MT_CLIENT : public VK_TOOL_BOX_CLIENT {
 public:
  static constexpr long Cell = 39;

  explicit VK_MT_CLIENT(VK_MAGIC_MENU& menu);
  VK_MT_CLIENT(const VK_MT_CLIENT& other);

  const char* ClassName() const override;
  VK_OBJECT* Duplicate() const override;

  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  vk_boolean MouseButtonClick(unsigned short button, const VK_POINT& p, unsigned short hitTest,
                              unsigned short keyFlags) override;
  using VK_TOOL_BOX_CLIENT::GetDescription;
  // The text of the item whose button holds p, else the window's description.
  const VK_STRING& GetDescription(const VK_POINT& p) const;

  // Repaints the buttons now.
  void Refresh();
  VK_MAGIC_MENU& GetMenu() const { return menu; }
  // The items shown, by id, in display order.
  const std::vector<unsigned short>& ItemIds() const { return itemIds; }
  // The lower-left corner of the index-th button (client pixels).
  VK_POINT CellOrigin(size_t index) const;
  // The item whose 38-pixel button holds p, or null.
  VK_MAGIC_ITEM* ItemAt(const VK_POINT& p) const;

 private:
  VK_MAGIC_ITEM* itemAt(size_t index) const;

  VK_MAGIC_MENU& menu;
  // Ids rather than pointers: an item the menu has let go is skipped, never touched.
  std::vector<unsigned short> itemIds;
};
