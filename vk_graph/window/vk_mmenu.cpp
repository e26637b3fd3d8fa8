/*
 * Registers the two menu classes with the object factory, then implements the owner-drawn item,
 * the popup menu that hosts it, and the tool window a titled menu tears off into. The window
 * layer's measure and draw requests reach the menu, which finds the VK_MAGIC_ITEM by id and lets
 * it measure or paint itself with the shared pictures. A click on the strip calls TearOff, which
 * builds one VK_FRAME around a VK_MT_CLIENT and keeps both pointers. The client stores item ids
 * and reads check marks back from the menu, and every mark or choice change ends in refreshTool so
 * the buttons repaint.
 */
#include "vk_mmenu.h"

#include <algorithm>
#include <memory>
#include <string>

#include "VK_FACT.h"

namespace {

// Zero-terminated id lists that IdArray returns, this class's own id first.
const unsigned long itemIds[] = {VK_MAGIC_ITEM::Id, VK_MENU_ITEM::Id, 4096, 0};
const unsigned long menuIds[] = {VK_MAGIC_MENU::Id, VK_VMENU::Id,  VK_CONTROL::Id, VK_VWINDOW::Id,
                                 VK_WINDOW::Id,     4864,          4096,           0};

VK_OBJECT* createItem() { return new VK_MAGIC_ITEM(); }
VK_OBJECT* createMenu() { return new VK_MAGIC_MENU(); }

// Runs during static initialisation, so the factory can build both classes by name before any menu
// exists; the result is kept only to force the calls.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_MAGIC_ITEM::Id, "VK_MAGIC_ITEM::", createItem) &&
                                               AddCreatorToFactory(VK_MAGIC_MENU::Id, "VK_MAGIC_MENU::", createMenu);

// Geometry of the menus and tool windows.
constexpr long kStripTile = 9;         // the strip pattern repeats every 9 pixels
constexpr long kPictureColumn = 19;    // clicks at x ≤ 19 are in the picture column
constexpr long kPointerColumn = 21;    // the setup pointer shows at x < 21
constexpr long kArrowFromRight = 15;   // the submenu arrow's left edge, from the item's right edge
constexpr long kCheckAdvance = 11;     // what a check mark takes of the line
constexpr long kToolWidth = 163;       // the tool window: right edge from the left one
constexpr long kButtonsPerRow = 4;
constexpr long kButtonFirstTop = 41;   // the first button's lower edge, below the client's top
constexpr long kButtonHit = 38;        // the part of a cell a click counts in

// The pictures every menu shares, made on first use and kept until the process ends.
struct Shared {
  VK_BITMAP strip{311};
  VK_BITMAP check{316};
  VK_BITMAP checkHilited{317};
  VK_BITMAP arrow{348};
  VK_BITMAP arrowHilited{349};
  VK_BITMAP buttonDown{314};
  VK_BITMAP buttonUp{315};
};

const Shared& shared() {
  // Built on the first call and never deleted, so the bitmaps stay valid for any menu still
  // drawing late in the process.
  static const Shared* s = new Shared();
  return *s;
}

VK_MAGIC_ITEM* magicOf(VK_MENU_ITEM* item) {
  // Plain VK_MENU_ITEMs yield null, so callers handle only magic items and pass the rest to the
  // base menu.
  return item && item->IsKindOf(VK_MAGIC_ITEM::Id) ? static_cast<VK_MAGIC_ITEM*>(item) : nullptr;
}

// Depth first: each item, then what its submenu holds. Submenus that open each other are cut off.
void collect(const VK_VMENU& menu, std::vector<VK_MAGIC_ITEM*>& out, int depth) {
  // Depth 32 bounds the recursion when submenus open each other through more than one level; the
  // check below catches only a menu that opens itself.
  if (depth > 32) return;
  for (unsigned long i = 0; i < menu.Entries(); ++i) {
    VK_MENU_ITEM* item = menu.At(i);
    if (VK_MAGIC_ITEM* m = magicOf(item)) out.push_back(m);
    if (VK_VMENU* sub = item->GetSubmenu()) {
      if (sub != &menu) collect(*sub, out, depth + 1);
    }
  }
}

// Every item id of the menu and its submenus.
void collectIds(const VK_VMENU& menu, std::vector<unsigned short>& out, int depth) {
  if (depth > 32) return;
  for (unsigned long i = 0; i < menu.Entries(); ++i) {
    VK_MENU_ITEM* item = menu.At(i);
    // Every item is listed, magic or not, so UnmarkAllItems clears plain items too.
    out.push_back(item->GetId());
    if (VK_VMENU* sub = item->GetSubmenu()) {
      if (sub != &menu) collectIds(*sub, out, depth + 1);
    }
  }
}

// Deep copy, so each item owns and deletes its own pictures.
VK_BITMAP* copyOf(const VK_BITMAP* b) { return b ? new VK_BITMAP(*b) : nullptr; }

}  // namespace

// ---- VK_MAGIC_ITEM

VK_MAGIC_ITEM::VK_MAGIC_ITEM()
    : style(OwnerDrawn), picture(nullptr), secondPicture(nullptr), reserved1(0), reserved2(0) {}

VK_MAGIC_ITEM::VK_MAGIC_ITEM(const VK_STRING& text, unsigned short id, VK_BITMAP* pic, VK_BITMAP* second)
    : VK_MENU_ITEM(text, id), style(OwnerDrawn), picture(pic), secondPicture(second), reserved1(0), reserved2(0) {}

VK_MAGIC_ITEM::VK_MAGIC_ITEM(const VK_STRING& text, unsigned short id) : VK_MAGIC_ITEM(text, id, nullptr, nullptr) {}

VK_MAGIC_ITEM::VK_MAGIC_ITEM(const char* text, unsigned short id)
    : VK_MENU_ITEM(text, id), style(OwnerDrawn), picture(nullptr), secondPicture(nullptr), reserved1(0), reserved2(0) {}

// The pictures are duplicated, not shared, because the destructor deletes them.
VK_MAGIC_ITEM::VK_MAGIC_ITEM(const VK_MAGIC_ITEM& other)
    : VK_MENU_ITEM(other), style(other.style), picture(copyOf(other.picture)),
      secondPicture(copyOf(other.secondPicture)), reserved1(other.reserved1), reserved2(other.reserved2) {}

VK_MAGIC_ITEM::~VK_MAGIC_ITEM() {
  delete picture;
  delete secondPicture;
}

const char* VK_MAGIC_ITEM::ClassName() const { return "VK_MAGIC_ITEM::"; }
unsigned long VK_MAGIC_ITEM::ClassId() const { return Id; }
const unsigned long* VK_MAGIC_ITEM::IdArray() const { return itemIds; }
VK_OBJECT* VK_MAGIC_ITEM::NewSpecies() const { return new VK_MAGIC_ITEM(); }
VK_OBJECT* VK_MAGIC_ITEM::Duplicate() const { return new VK_MAGIC_ITEM(*this); }

vk_boolean VK_MAGIC_ITEM::GetSize(VK_RECTANGLE& size, void* measure) {
  auto* oi = static_cast<POWNERITEM>(measure);
  const HPS hps = oi ? oi->hps : NULLHANDLE;
  long width = 0, height = 0;
  if (hps) {
    const LONG n = static_cast<LONG>(Length());
    if (n > 0) {
      std::vector<POINTL> pos(static_cast<size_t>(n) + 1);
      // For n characters the call returns n + 1 positions, so pos[n] − pos[0] is the string's
      // advance width.
      if (GpiQueryCharStringPos(hps, 0, n, Data(), nullptr, pos.data())) width = pos[n].x - pos[0].x;
    }
    SIZEF box{0, 0};
    // The character box height is a 16.16 fixed-point value; the shift keeps its whole pixels.
    if (GpiQueryCharBox(hps, &box)) height = box.cy >> 16;
  }
  if (picture) {
    // Worked example: text 60 wide plus a 16×16 picture gives 80 wide; a 12-pixel box against the
    // picture gives 16, plus 2 is 18, so the size is (0, 0)–(79, 17).
    width += static_cast<long>(picture->Width()) + 4;
    height = std::max(height, static_cast<long>(picture->Height()));
  }
  height += 2;
  size = VK_RECTANGLE(0, 0, static_cast<int32_t>(width - 1), static_cast<int32_t>(height - 1));
  return 1;
}

vk_boolean VK_MAGIC_ITEM::Paint(VK_PSPACE& ps, const VK_RECTANGLE& rect, void* draw) {
  auto* oi = static_cast<POWNERITEM>(draw);
  if (!oi || !ps.IsValid()) return 0;
  // The highlight is drawn only when this request sets MIA_HILITED and the previous state lacked
  // it.
  const bool hilited = (oi->fsAttribute & MIA_HILITED) && !(oi->fsAttributeOld & MIA_HILITED);
  const bool checked = (oi->fsAttribute & MIA_CHECKED) != 0;
  // Drawn here, so the menu must not draw them again.
  oi->fsAttribute &= ~static_cast<ULONG>(MIA_HILITED | MIA_CHECKED);
  oi->fsAttributeOld &= ~static_cast<ULONG>(MIA_HILITED | MIA_CHECKED);

  // The colours are the platform's colour indexes.
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr);
  const LONG back = hilited ? CLR_DARKBLUE : CLR_PALEGRAY;
  const LONG ink = hilited ? CLR_WHITE : CLR_BLACK;
  ps.SetColor(back);
  // The fill leaves a one-pixel margin inside the item's rectangle.
  ps.Box(VK_RECTANGLE(rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1), DRO_FILL);

  const Shared& pics = shared();
  int32_t x = rect.x1;
  if (picture) {
    ps.DrawBitmap(*picture, VK_POINT(x, rect.y1 + 1));
    x += static_cast<int32_t>(picture->Width()) + 4;
  } else {
    // Without a picture the text starts 2 pixels in; with one it starts after the picture's width
    // plus 4, matching GetSize.
    x += 2;
  }
  if (checked) {
    ps.DrawBitmap(hilited ? pics.checkHilited : pics.check, VK_POINT(x, rect.y1 + 1));
    x += kCheckAdvance;
  }
  // The text's character box centred in the item's height.
  SIZEF box{0, 0};
  GpiQueryCharBox(ps, &box);
  const int32_t boxHeight = static_cast<int32_t>(box.cy >> 16);
  FONTMETRICS fm;
  const int32_t descent = GpiQueryFontMetrics(ps, sizeof fm, &fm) ? static_cast<int32_t>(fm.lMaxDescender) : 0;
  ps.SetColor(ink);
  // The descender lifts the baseline from the box's bottom: with an 18-pixel item, a 12-pixel box
  // and descent 3, the baseline sits at y1 + 3 + 3 = y1 + 6.
  ps.Move(VK_POINT(x, rect.y1 + (rect.Height() - boxHeight) / 2 + descent));
  ps.CharString(Data(), static_cast<long>(Length()));
  if (GetSubmenu()) {
    // The arrow is placed from the item's right edge, so it stays at the right whatever the text
    // width.
    ps.DrawBitmap(hilited ? pics.arrowHilited : pics.arrow, VK_POINT(rect.x2 + 1 - kArrowFromRight, rect.y1 + 1));
  }
  return 1;
}

// ---- VK_MAGIC_MENU

VK_MAGIC_MENU::VK_MAGIC_MENU()
    : stripHeight(TitledStripHeight), flag(1), toolFrame(nullptr), toolClient(nullptr), itemChoiceHook(nullptr),
      setupHook(nullptr) {
  // init depends on stripHeight being set already, which the member initialisers above ensure.
  init();
}

VK_MAGIC_MENU::VK_MAGIC_MENU(const char* title, vk_boolean titled)
    : menuTitle(title ? title : ""), stripHeight(titled ? TitledStripHeight : 0), flag(1), toolFrame(nullptr),
      toolClient(nullptr), itemChoiceHook(nullptr), setupHook(nullptr) {
  init();
}

VK_MAGIC_MENU::VK_MAGIC_MENU(const VK_MAGIC_MENU& other)
    : VK_VMENU(other), menuTitle(other.menuTitle), stripHeight(other.stripHeight), flag(other.flag),
      toolFrame(other.toolFrame), toolClient(other.toolClient), itemChoiceHook(other.itemChoiceHook),
      setupHook(other.setupHook) {
  // The copy shares toolFrame and toolClient; the destructor checks toolClient's menu so only the
  // original takes the window down.
  init();
}

void VK_MAGIC_MENU::init() {
  SetFlag(VK_WF_POPUP);
  // The strip is reserved as top space, so items start below it.
  SetTopSpace(stripHeight);
  SetMousePointer(MenuPointer);
  // Loads the shared pictures when the menu is made rather than at its first paint.
  shared();
}

VK_MAGIC_MENU::~VK_MAGIC_MENU() {
  if (!toolFrame) return;
  // A copy shares the tool window; only the menu it stands for takes it down.
  if (!toolClient || &toolClient->GetMenu() != this) return;
  VK_WINDOW* owner = toolFrame->GetParentWindow();
  if (!owner) {
    delete toolFrame;  // made on the desktop, without an owner to hold it
    return;
  }
  // Held by the menu's owner under the id it was filed with (see TearOff). When the owner is
  // going, it has let go of its children already and destroys the frame itself.
  auto* holder = static_cast<VK_VWINDOW*>(owner);
  const unsigned long id = toolFrame->GetId();
  // The frame is deleted only if the holder still files it under that id; RemoveChild hands it
  // back for deletion.
  if (holder->GetChild(id) == toolFrame) delete holder->RemoveChild(id);
}

const char* VK_MAGIC_MENU::ClassName() const { return "VK_MAGIC_MENU::"; }
unsigned long VK_MAGIC_MENU::ClassId() const { return Id; }
const unsigned long* VK_MAGIC_MENU::IdArray() const { return menuIds; }
VK_OBJECT* VK_MAGIC_MENU::NewSpecies() const { return new VK_MAGIC_MENU(); }
VK_OBJECT* VK_MAGIC_MENU::Duplicate() const { return new VK_MAGIC_MENU(*this); }

bool VK_MAGIC_MENU::onStrip(const VK_POINT& p) const {
  // y grows upward, so the strip is the top stripHeight rows: in a 100-pixel menu with a 21-pixel
  // strip, y ≥ 79. An untitled menu has no strip.
  return stripHeight > 0 && p.y >= GetRectangle().Height() - stripHeight;
}

// The strip takes precedence, so a click high in the left column tears off instead of opening a
// setup.
bool VK_MAGIC_MENU::inPictureColumn(const VK_POINT& p) const { return p.x <= kPictureColumn && !onStrip(p); }

vk_boolean VK_MAGIC_MENU::ShowMousePointer(const VK_POINT& p) {
  unsigned short id = MenuPointer;
  if (onStrip(p)) id = StripPointer;
  else if (p.x < kPointerColumn && setupHook) id = SetupPointer;
  // The pointer is reloaded only when the wanted id differs from the current one, not on every
  // move.
  if (!GetMousePointer() || GetMousePointer()->GetId() != id) SetMousePointer(id);
  return VK_VMENU::ShowMousePointer();
}

MRESULT VK_MAGIC_MENU::SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) {
  switch (msg) {
    case WM_MEASUREITEM:
    case WM_DRAWITEM: {
      auto* oi = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
      // Items that are not magic leave the switch and go to the base handler unchanged.
      VK_MAGIC_ITEM* item = oi ? magicOf(FindItem(static_cast<unsigned short>(oi->idItem))) : nullptr;
      if (!item) break;
      if (msg == WM_MEASUREITEM) {
        VK_RECTANGLE size;
        item->GetSize(size, oi);
        oi->rclItem.xRight = oi->rclItem.xLeft + size.Width();
        oi->rclItem.yTop = oi->rclItem.yBottom + size.Height();
        // The item's height is returned as the message result, along with the rectangle widened to
        // the measured size.
        return MRFROMSHORT(size.y2 - size.y1 + 1);
      }
      VK_PSPACE ps(oi->hps);
      item->Paint(ps, VK_RECTANGLE::FromRECTL(oi->rclItem), oi);
      return MRFROMLONG(TRUE);
    }
    case WM_COMMAND:
      if (SHORT1FROMMP(mp2) == CMDSRC_MENU) {
        VK_EVENT event(SHORT1FROMMP(mp1));
        // Menu commands go through ChoiceItem so the tool buttons are refreshed; commands from
        // other sources reach the base menu.
        ChoiceItem(nullptr, &event, 0, nullptr);
        return 0;
      }
      break;
    case WM_BUTTON1UP: {
      // Over a picture, with a setup: the click that follows opens the setup, no choice.
      const VK_POINT p(static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)));
      // Returning here swallows the release, so the base menu never chooses the item whose setup
      // MouseButtonClick opens.
      if (setupHook && inPictureColumn(p) && ItemAt(p)) return MRFROMLONG(TRUE);
      break;
    }
    default:
      break;
  }
  return VK_VMENU::SystemEventHandle(msg, mp1, mp2, def);
}

vk_boolean VK_MAGIC_MENU::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  if (stripHeight > 0) {
    const VK_BITMAP& tile = shared().strip;
    const VK_RECTANGLE r = GetRectangle();
    const long w = static_cast<long>(tile.Width());
    if (w > 0) {
      // The strip is the room above the first item (the menu's frame lies around both).
      int32_t bottom = r.y2 + 1 - stripHeight;
      VK_RECTANGLE first;
      // When the first item's rectangle is known, the strip starts just above it instead of at the
      // menu's edge.
      if (Entries() && GetItemRect(At(0)->GetId(), first)) bottom = first.y2 + 1;
      const int32_t y = bottom + (stripHeight - static_cast<int32_t>(tile.Height())) / 2;
      // Tiles are centred by the leftover: a width of 150 with a 9-pixel tile starts at 3 and
      // draws at 3, 12, … 138, since the next tile, at 147, would end past 150.
      for (long x = (r.Width() % w) / 2; x + w <= r.Width(); x += kStripTile) ps.DrawBitmap(tile, VK_POINT(x, y));
    }
  }
  return VK_VMENU::Paint(ps, update);
}

VK_MAGIC_ITEM* VK_MAGIC_MENU::ItemAt(const VK_POINT& p) const {
  for (unsigned long i = 0; i < Entries(); ++i) {
    VK_MAGIC_ITEM* item = magicOf(At(i));
    VK_RECTANGLE r;
    // Only this menu's own items are tested, not those of its submenus.
    if (item && GetItemRect(item->GetId(), r) && r.Contains(p)) return item;
  }
  return nullptr;
}

vk_boolean VK_MAGIC_MENU::MouseButtonClick(unsigned short button, const VK_POINT& p, unsigned short hit,
                                           unsigned short kc) {
  if (button == 1) {
    if (onStrip(p)) {
      TearOff();
    } else if (inPictureColumn(p) && setupHook) {
      if (VK_MAGIC_ITEM* item = ItemAt(p)) {
        // The dialog takes the pointer and keys: the menu goes first.
        Close();
        RunSetup(item);
      }
    }
  }
  // The base handler still sees every click, including the ones handled above.
  return VK_VMENU::MouseButtonClick(button, p, hit, kc);
}

std::vector<VK_MAGIC_ITEM*> VK_MAGIC_MENU::MagicItems() const {
  std::vector<VK_MAGIC_ITEM*> out;
  collect(*this, out, 0);
  return out;
}

vk_boolean VK_MAGIC_MENU::TearOff() {
  if (toolFrame) {
    Close();
    // A frame whose window is gone is created again before it is brought back.
    if (!toolFrame->GetHandle() && !toolFrame->SystemCreate()) return 0;
    return toolFrame->BringBack();
  }
  const long count = static_cast<long>(MagicItems().size());
  // Rows round up: 5 items give (5 + 3) / 4 = 2 rows, so the window is 39 × 2 + 21 = 99 high and
  // 163 wide.
  const long rows = (count + kButtonsPerRow - 1) / kButtonsPerRow;
  // Over the menu where it stands on the desktop.
  const VK_RECTANGLE at = GetPlacement();
  VK_RECTANGLE r(at.x1, at.y1, at.x1 + kToolWidth, at.y1 + VK_MT_CLIENT::Cell * rows + TitledStripHeight);
  VK_WINDOW* owner = GetParentWindow();
  VK_VWINDOW* holder = owner && owner->IsKindOf(VK_VWINDOW::Id) ? static_cast<VK_VWINDOW*>(owner) : nullptr;
  if (holder && holder->GetHandle()) {
    // A frame is placed relative to its owner's corner.
    POINTL o{0, 0};
    WinMapWindowPoints(holder->GetHandle(), HWND_DESKTOP, &o, 1);
    // Shifting by the owner's desktop origin turns the menu's desktop placement into
    // owner-relative coordinates.
    r.Shift(VK_POINT(-o.x, -o.y));
  }
  Close();
  // The client records the menu's magic item ids now; items added later get no button.
  toolClient = new VK_MT_CLIENT(*this);
  toolFrame = new VK_FRAME(VK_VCOORD(r), menuTitle.Data(), toolClient, FCF_TITLEBAR | FCF_BORDER | FCF_TOOLWINDOW);
  if (holder) {
    // Under the menu's id + 1, or the next id its owner has free: a window already there (the
    // owner's other tools, menus or palettes) stays.
    unsigned long id = GetId() + 1;
    while (holder->GetChild(id)) ++id;
    // The tear-off counts as done only when AddChild succeeds and the frame then has a window
    // handle.
    return holder->AddChild(id, toolFrame) && toolFrame->GetHandle() ? 1 : 0;
  }
  // Without a window-kind owner, the frame is created on its own, and the destructor later deletes
  // it directly.
  return toolFrame->SystemCreate();
}

vk_boolean VK_MAGIC_MENU::RunSetup(VK_MAGIC_ITEM* item) {
  if (!item || !setupHook) return 0;
  VK_WINDOW* client = setupHook(item);
  if (!client) return 0;
  // An item "Pen" gives the title "Pen - Setup".
  const std::string title = std::string(item->Data()) + " - Setup";
  VK_FRAME dialog(VK_VCOORD(VK_RECTANGLE(100, 100, 533, 460)), title.c_str(), client, FCF_TITLEBAR | FCF_DLGBORDER);
  // RunModal returns only once the dialog ends; its result event is deleted here and otherwise
  // unused, and the stack frame goes with this call.
  std::unique_ptr<VK_EVENT> result(dialog.RunModal(GetParentWindow()));
  refreshTool();
  return 1;
}

namespace {

unsigned short styleFor(VK_MENU_ITEM* item, unsigned short style) {
  // The text and bitmap style bits asked for are replaced by the item's own style, and the other
  // bits are kept.
  if (VK_MAGIC_ITEM* m = magicOf(item)) return static_cast<unsigned short>((style & ~(MIS_TEXT | MIS_BITMAP)) | m->GetStyle());
  return style;
}

}  // namespace

vk_boolean VK_MAGIC_MENU::Append(VK_MENU_ITEM* item, unsigned short style) {
  return VK_VMENU::Append(item, styleFor(item, style));
}

vk_boolean VK_MAGIC_MENU::AppendSubmenu(VK_MENU_ITEM* item, VK_VMENU* submenu, unsigned short style) {
  return VK_VMENU::AppendSubmenu(item, submenu, styleFor(item, style));
}

void VK_MAGIC_MENU::refreshTool() {
  if (toolClient && toolClient->GetHandle()) toolClient->Refresh();
}

vk_boolean VK_MAGIC_MENU::MarkItem(unsigned short id) {
  // The mark is set in the menu first, so the repaint reads the new state through IsItemChecked.
  const vk_boolean done = CheckItem(id, 1);
  refreshTool();
  return done;
}

vk_boolean VK_MAGIC_MENU::UnmarkItem(unsigned short id) {
  const vk_boolean done = CheckItem(id, 0);
  refreshTool();
  return done;
}

vk_boolean VK_MAGIC_MENU::UnmarkAllItems() {
  std::vector<unsigned short> ids;
  collectIds(*this, ids, 0);
  // CheckItem's results are ignored, and the method reports success in every case.
  for (unsigned short id : ids) CheckItem(id, 0);
  refreshTool();
  return 1;
}

vk_boolean VK_MAGIC_MENU::ChoiceItem(VK_OBJECT* data, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  unsigned short id = event ? event->id : 0;
  // An event id of 0 falls back to the id of a menu item passed as data.
  if (!id && data && data->IsKindOf(VK_MENU_ITEM::Id)) id = static_cast<VK_MENU_ITEM*>(data)->GetId();
  // When no id is found or ChooseItem fails, the tool is not refreshed.
  if (!id || !ChooseItem(id)) return 0;
  refreshTool();
  return 1;
}

// ---- VK_MT_CLIENT

VK_MT_CLIENT::VK_MT_CLIENT(VK_MAGIC_MENU& m) : menu(m) {
  SetFlag(VK_WF_OWNPAINT);
  // The ids are taken from the menu's item order, so button order follows display order.
  for (VK_MAGIC_ITEM* item : menu.MagicItems()) itemIds.push_back(item->GetId());
}

VK_MT_CLIENT::VK_MT_CLIENT(const VK_MT_CLIENT& other)
    : VK_TOOL_BOX_CLIENT(other), menu(other.menu), itemIds(other.itemIds) {}

const char* VK_MT_CLIENT::ClassName() const { return "VK_MT_CLIENT_ID::"; }
VK_OBJECT* VK_MT_CLIENT::Duplicate() const { return new VK_MT_CLIENT(*this); }

VK_MAGIC_ITEM* VK_MT_CLIENT::itemAt(size_t index) const {
  // Looked up by id on each use, so an item the menu no longer finds yields null.
  return index < itemIds.size() ? magicOf(menu.FindItem(itemIds[index])) : nullptr;
}

VK_POINT VK_MT_CLIENT::CellOrigin(size_t index) const {
  const long row = static_cast<long>(index) / kButtonsPerRow, col = static_cast<long>(index) % kButtonsPerRow;
  // Index 5 lands in row 1, column 1: x = 2 + 39 = 41, y = client height − 41 − 39.
  return VK_POINT(static_cast<int32_t>(2 + Cell * col),
                  static_cast<int32_t>(GetRectangle().Height() - kButtonFirstTop - Cell * row));
}

vk_boolean VK_MT_CLIENT::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr);
  ps.SetColor(CLR_PALEGRAY);
  ps.Box(update, DRO_FILL);
  const Shared& pics = shared();
  for (size_t i = 0; i < itemIds.size(); ++i) {
    VK_MAGIC_ITEM* item = itemAt(i);
    if (!item) continue;
    // The mark comes from the menu itself, so the menu and the buttons cannot disagree.
    const bool marked = menu.IsItemChecked(item->GetId());
    const VK_POINT o = CellOrigin(i);
    ps.DrawBitmap(marked ? pics.buttonDown : pics.buttonUp, o);
    if (const VK_BITMAP* second = item->GetSecondPicture()) {
      // The pressed form draws the second picture one pixel further along in both x and y.
      ps.DrawBitmap(*second, marked ? VK_POINT(o.x + 5, o.y + 4) : VK_POINT(o.x + 4, o.y + 3));
    }
  }
  return 1;
}

VK_MAGIC_ITEM* VK_MT_CLIENT::ItemAt(const VK_POINT& p) const {
  for (size_t i = 0; i < itemIds.size(); ++i) {
    const VK_POINT o = CellOrigin(i);
    // Only 38 of each 39-pixel cell counts as a hit, so the last column and row of a cell select
    // nothing.
    if (p.x >= o.x && p.x < o.x + kButtonHit && p.y >= o.y && p.y < o.y + kButtonHit) return itemAt(i);
  }
  return nullptr;
}

const VK_STRING& VK_MT_CLIENT::GetDescription(const VK_POINT& p) const {
  // The item is itself a VK_STRING, so its text is returned directly.
  if (VK_MAGIC_ITEM* item = ItemAt(p)) return *item;
  return GetDescription();
}

vk_boolean VK_MT_CLIENT::MouseButtonClick(unsigned short button, const VK_POINT& p, unsigned short hit,
                                          unsigned short kc) {
  if (button == 1 || button == 2) {
    if (VK_MAGIC_ITEM* item = ItemAt(p)) {
      // Unmarking all before marking leaves exactly one mark, on the chosen item.
      menu.UnmarkAllItems();
      menu.MarkItem(item->GetId());
      // The setup runs modally before the hook, so the hook sees any changes the dialog made.
      if (button == 2 && menu.GetSetupHook()) menu.RunSetup(item);
      if (VK_MAGIC_MENU::ITEM_CHOICE_HOOK hook = menu.GetItemChoiceHook()) {
        // The event is deleted when the hook returns, so the hook must not keep it.
        std::unique_ptr<VK_EVENT> event(new VK_EVENT(item->GetId(), item));
        hook(event.get());
      }
      Refresh();
    }
  }
  return VK_TOOL_BOX_CLIENT::MouseButtonClick(button, p, hit, kc);
}

void VK_MT_CLIENT::Refresh() {
  if (!GetHandle()) return;
  Invalidate();
  // Invalidate alone would wait for the next paint; WinUpdateWindow paints the buttons before
  // returning.
  WinUpdateWindow(GetHandle());
}
