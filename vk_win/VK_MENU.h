// Menus of the window layer: VK_MENU_ITEM (class id 5131), a string (its text) with an item
// id, a link to a submenu and a target frozen call, and VK_VMENU (ours: 5142), a popup menu
// window holding such items the way a collection does (refCount up on append, SmartDestroy
// when they go).
//
// Choosing an item (pointer, keys) sends a VK_EVENT whose id is the item's id and whose data
// is the item itself: to the item's target when it has one, else to the receiver of the menu
// that holds the item, else to the window that menu is in; a submenu without either passes
// the choice to the menu it was opened from. Owner-drawn items (style MIS_OWNERDRAW) are
// measured and drawn through WM_MEASUREITEM and WM_DRAWITEM, which arrive at the menu that was
// popped up (also for the items of its submenus): a derived menu answers them in
// SystemEventHandle, finding the item of the message's id with FindItem. Every item goes to the
// platform menu with its text, owner-drawn ones too, so that the platform knows it by its text
// (input scripts choose items by text).
#pragma once

#include <vector>

#include "VK_BITMAP.h"
#include "VK_CTL.h"
#include "VK_STR.h"

class VK_VMENU;

class VK_WIN_API VK_MENU_ITEM : public VK_STRING {
 public:
  static constexpr unsigned long Id = 5131;

  VK_MENU_ITEM();
  VK_MENU_ITEM(const char* text, unsigned short id, VK_VMENU* submenu = nullptr, VK_FROZEN_CALL* target = nullptr);
  VK_MENU_ITEM(const VK_STRING& text, unsigned short id, VK_VMENU* submenu = nullptr,
               VK_FROZEN_CALL* target = nullptr);
  VK_MENU_ITEM(const VK_MENU_ITEM& other);
  VK_MENU_ITEM& operator=(const VK_MENU_ITEM& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  unsigned short GetId() const { return itemId; }
  void SetId(unsigned short id) { itemId = id; }
  // The submenu the item opens (not owned), or null.
  VK_VMENU* GetSubmenu() const { return submenu; }
  void SetSubmenu(VK_VMENU* menu) { submenu = menu; }
  // Where its choice goes instead of the menu's receiver (not owned), or null.
  VK_FROZEN_CALL* GetTarget() const { return target; }
  void SetTarget(VK_FROZEN_CALL* call) { target = call; }

 private:
  unsigned short itemId;
  VK_VMENU* submenu;
  VK_FROZEN_CALL* target;
};

class VK_WIN_API VK_VMENU : public VK_CONTROL {
 public:
  static constexpr unsigned long Id = 5142;
  static constexpr unsigned long NotFound = 0xFFFFFFFFul;

  // An empty popup menu (window flag VK_WF_POPUP); it is made when first needed.
  VK_VMENU();
  // Items are not copied.
  VK_VMENU(const VK_VMENU& other);
  // Lets every item go (SmartDestroy); the submenus stay their owners'.
  ~VK_VMENU() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // Makes the menu window on the desktop and puts the items into it.
  vk_boolean SystemCreate() override;
  // Turns the platform menu's choice (WM_COMMAND) into the choice event.
  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc) override;

  // ---- Items
  // Appends an item with a platform item style (MIS_TEXT, MIS_OWNERDRAW, ...); an item with a
  // submenu opens it. False for a null item.
  vk_boolean Append(VK_MENU_ITEM* item, unsigned short style = MIS_TEXT);
  vk_boolean AppendSubmenu(VK_MENU_ITEM* item, VK_VMENU* submenu, unsigned short style = MIS_TEXT);
  vk_boolean AppendSeparator();
  // Takes the item with the id out of this menu and hands it back (not destroyed), or null.
  VK_MENU_ITEM* Remove(unsigned short id);
  // Lets every item go (SmartDestroy).
  void Clear();
  unsigned long Entries() const;
  VK_MENU_ITEM* At(unsigned long index) const;
  // The item with the id in this menu or its submenus, and the menu that holds it.
  VK_MENU_ITEM* FindItem(unsigned short id, VK_VMENU** holder = nullptr) const;

  // ---- Item state
  // The item shows the bitmap (not owned: it must outlive its use here) in place of its text.
  vk_boolean SetItemBitmap(unsigned short id, VK_BITMAP* bitmap);
  vk_boolean CheckItem(unsigned short id, vk_boolean on);
  vk_boolean IsItemChecked(unsigned short id) const;
  vk_boolean EnableItem(unsigned short id, vk_boolean on);
  // Whether the item with the id (here or in a submenu) is there and can be chosen.
  vk_boolean IsItemEnabled(unsigned short id) const;
  // The item's rectangle in the window of the menu that holds it (pixels, corners inside).
  vk_boolean GetItemRect(unsigned short id, VK_RECTANGLE& rect) const;
  // Pixels left empty above the first item (for what a derived menu draws there).
  void SetTopSpace(long pixels);
  long GetTopSpace() const { return topSpace; }

  // ---- Showing
  // Pops the menu up with its upper-left corner at p, in the coordinates of the window it is
  // in (the desktop's when none). The choice comes later, as an event.
  vk_boolean PopUp(const VK_POINT& p);
  // Closes the menu if it is up.
  vk_boolean Close();
  // The choice handling: sends the item's choice event (see above); false when there is no
  // such item or nobody takes the event.
  vk_boolean ChooseItem(unsigned short id);

 protected:
  struct Entry {
    VK_MENU_ITEM* item;  // null for a separator
    unsigned short style;
    unsigned short attributes;
    VK_BITMAP* bitmap;
  };
  Entry* entryOf(unsigned short id);
  const Entry* entryOf(unsigned short id) const;
  vk_boolean insertItem(const Entry& e);
  VK_MENU_ITEM* findIn(unsigned short id, VK_VMENU** holder, int depth) const;
  vk_boolean deliver(VK_MENU_ITEM* item);
  // Puts the items into the platform menu once it is made.
  void insertAll();
  VK_VMENU* parentMenu;  // the menu this one was last opened from
  std::vector<Entry> items;
  long topSpace;
  unsigned short nextSeparatorId;
};

// A frame's menu bar (ours: class id 5144): a VK_VMENU whose items lie side by side in the
// frame between title bar and client (VK_FRAME::SetMenuBar), each opening its submenu (a
// VK_VMENU) below it, or chosen at once when it has none. Pointer, F10, Alt with a mnemonic
// letter and the arrow keys work it; input scripts choose its items by text (choose "File",
// then choose "Save"). A choice goes through the frame's Command (source CMDSRC_MENU), whose
// default sends the item's event as a popup menu's choice goes: to the item's target, else
// the receiver of the submenu holding it, else the bar's receiver, else the frame. Unlike a
// popup menu, the bar owns the submenus of its items: they go with it.
class VK_WIN_API VK_MENU_BAR : public VK_VMENU {
 public:
  static constexpr unsigned long Id = 5144;

  VK_MENU_BAR();
  // Items and submenus are not copied.
  VK_MENU_BAR(const VK_MENU_BAR& other);
  // Destroys the submenus of its items (each once), then lets the items go.
  ~VK_MENU_BAR() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // Made inside its frame under FID_MENU (the frame places it); refused without one.
  vk_boolean SystemCreate() override;
  // The platform's choice goes to the frame's Command.
  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc) override;
  // A bar is never popped up.
  vk_boolean PopUp(const VK_POINT&) { return 0; }
};
