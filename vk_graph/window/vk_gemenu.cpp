// The editor window's menus, its event table and the commands they send: element creation,
// navigation (move to centre, transpose, zoom to a rectangle) and the scenario list.
#include <cstdlib>
#include <memory>

#include "VK_BITMAP.h"
#include "VK_EVENT.h"
#include "VK_FRAME.h"
#include "VK_GEDIT.h"
#include "VK_VCOORD.h"
#include "go_editr.h"
#include "vk_elib.h"
#include "vk_geint.h"
#include "vk_goedt.h"
#include "vk_mmenu.h"
#include "vk_redt.h"
#include "vk_sitem.h"

namespace {

struct ItemRow {
  const char* text;
  unsigned short event;
  unsigned short picture;
  unsigned short second;  // 0: none
};

// A chosen tool button whose item has a target goes to that target.
void editorItemChoice(VK_EVENT* event) {
  // Does nothing unless the event carries data of kind VK_MAGIC_ITEM; an item without a target
  // drops the event silently.
  if (!event || !event->data || !event->data->IsKindOf(VK_MAGIC_ITEM::Id)) return;
  VK_FROZEN_CALL* target = static_cast<VK_MAGIC_ITEM*>(event->data)->GetTarget();
  if (target) target->EventHandle(event);
}

VK_MAGIC_ITEM* item(const ItemRow& r) {
  // The second bitmap is made only for a nonzero second picture, so rows written with 0 yield an
  // item with a null second bitmap.
  return new VK_MAGIC_ITEM(VK_STRING(r.text), r.event, new VK_BITMAP(r.picture),
                           r.second ? new VK_BITMAP(r.second) : nullptr);
}

// A titled menu has the tear-off strip; an untitled one is made without it.
VK_MAGIC_MENU* menuOf(const char* title, bool titled, const ItemRow* rows, size_t n) {
  // An untitled menu gets an empty title and 0 in place of 1, whatever title was passed.
  auto* m = new VK_MAGIC_MENU(titled ? title : "", titled ? 1 : 0);
  for (size_t i = 0; i < n; ++i) m->Append(item(rows[i]), MIS_OWNERDRAW);
  // Every menu built here sends its choices through editorItemChoice, so an item's own target, not
  // this window, handles the click.
  m->SetItemChoiceHook(editorItemChoice);
  return m;
}

// The event numbers in these rows are the ids that StandardPropertyArray maps to handlers, e.g.
// 227 here and in the table both lead to MakeNavigation.
const ItemRow kNavigation[] = {
    {"Bird view", 230, 431, 0}, {"Scale", 229, 432, 0}, {"Move hit to Center", 227, 433, 0}, {"Transpose", 228, 434, 0}};
const ItemRow kStartEdge[] = {{"Polyline", 106, 331, 332},
                              {"Fillet", 107, 333, 334},
                              {"Fillet sharp", 108, 335, 336},
                              {"Spline", 199, 380, 381},
                              {"Arc", 109, 329, 330}};
const ItemRow kHelp[] = {{"Help index", 220, 421, 0},
                         {"General help", 221, 422, 0},
                         {"Using help", 222, 420, 0},
                         {"How Do I", 223, 423, 0},
                         {"Product information", 224, 424, 0}};

// kNavigationText and kNavigationPointer are indexed by the mode handed to decorate, so every mode
// passed there must be below 6; slot 0 holds no text and pointer 0.
const char* const kNavigationText[6] = {
    nullptr,
    "Click left button to replace hit place on center, or right button to cancel navigation",
    "Click left button to mark point, or right button to cancel navigation",
    "Click left button to move marked point in this place, or right button to cancel navigation",
    "Click left button to start paint scale rectangle, or right button to cancel navigation",
    "Click left button to zoom scale rectangle, or right button to cancel navigation"};
const unsigned short kNavigationPointer[6] = {0, 156, 157, 158, 100, 158};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Menus

VK_MAGIC_MENU* VK_GEDITOR_INTERFACE::GetWorkplaceMenu() {
  // Each Get...Menu builds its menu once, caches it in menus[slot] and registers it as a child
  // under a fixed id; later calls return the cached menu.
  if (menus[WorkplaceSlot]) return menus[WorkplaceSlot];
  auto* m = new VK_MAGIC_MENU("", 0);
  m->Append(item({"Paper", 212, 354, 0}), MIS_OWNERDRAW);
  // Building the workplace menu also builds and caches the object, navigation, element-creation
  // and help menus through their getters, so those are shared, not copied.
  m->AppendSubmenu(item({"Object", 218, 411, 0}), GetObjectMenu(), MIS_OWNERDRAW);
  m->AppendSubmenu(item({"Navigation", 214, 355, 0}), GetNavigationMenu(), MIS_OWNERDRAW);
  m->Append(item({"Database support", 215, 356, 0}), MIS_OWNERDRAW);
  m->AppendSubmenu(item({"Create element", 216, 367, 0}), GetElCreateMenu(), MIS_OWNERDRAW);
  m->AppendSubmenu(item({"Help", 225, 420, 0}), GetHelpMenu(), MIS_OWNERDRAW);
  m->SetItemChoiceHook(editorItemChoice);
  menus[WorkplaceSlot] = m;
  AddChild(WorkplaceMenuId, m);
  return m;
}

VK_MAGIC_MENU* VK_GEDITOR_INTERFACE::GetObjectMenu() {
  if (menus[ObjectSlot]) return menus[ObjectSlot];
  auto* m = new VK_MAGIC_MENU("Object property", 1);
  // Without ownRoot the object menu stays empty, and since it is cached it is not refilled when
  // ownRoot appears later.
  if (ownRoot) ownRoot->FillMenu(m);
  menus[ObjectSlot] = m;
  AddChild(ObjectMenuId, m);
  return m;
}

VK_MAGIC_MENU* VK_GEDITOR_INTERFACE::GetNavigationMenu() {
  if (menus[NavigationSlot]) return menus[NavigationSlot];
  VK_MAGIC_MENU* m = menuOf("", false, kNavigation, sizeof kNavigation / sizeof *kNavigation);
  menus[NavigationSlot] = m;
  AddChild(NavigationMenuId, m);
  return m;
}

VK_MAGIC_MENU* VK_GEDITOR_INTERFACE::GetElCreateMenu() {
  if (menus[ElCreateSlot]) return menus[ElCreateSlot];
  const ItemRow rows[] = {{"As Rectangle", 201, 370, 371}, {"As Circle", 202, 368, 369}, {"As Text", 211, 374, 375},
                          {"Use Bitmap", 210, 376, 377},   {"Use Lib", 203, 372, 373}};
  VK_MAGIC_MENU* m = menuOf("Create Element", true, rows, sizeof rows / sizeof *rows);
  // The edge submenu is appended after the five rows, so it is the last item of the
  // element-creation menu.
  m->AppendSubmenu(item({"Use Edges", 209, 346, 0}), GetStartEdgeMenu(), MIS_OWNERDRAW);
  menus[ElCreateSlot] = m;
  AddChild(ElCreateMenuId, m);
  return m;
}

VK_MAGIC_MENU* VK_GEDITOR_INTERFACE::GetHelpMenu() {
  if (menus[HelpSlot]) return menus[HelpSlot];
  VK_MAGIC_MENU* m = menuOf("", false, kHelp, sizeof kHelp / sizeof *kHelp);
  menus[HelpSlot] = m;
  AddChild(HelpMenuId, m);
  return m;
}

VK_MAGIC_MENU* VK_GEDITOR_INTERFACE::GetStartEdgeMenu() {
  if (menus[StartEdgeSlot]) return menus[StartEdgeSlot];
  VK_MAGIC_MENU* m = menuOf("", false, kStartEdge, sizeof kStartEdge / sizeof *kStartEdge);
  menus[StartEdgeSlot] = m;
  AddChild(StartEdgeMenuId, m);
  return m;
}

// The menus stack as the window layer stacks popups; nothing is added here.
void VK_GEDITOR_INTERFACE::AddZOrder(VK_VMENU*) {}

// ---------------------------------------------------------------------------------------------
// Event table

USER_PROPERTY* VK_GEDITOR_INTERFACE::StandardPropertyArray() const {
  using W = VK_GEDITOR_INTERFACE;
  // The table is static and built on first call; the all-null entry ends it. Ids 106, 107 and 109
  // share one handler, which picks the edge kind from event->id.
  static USER_PROPERTY table[] = {
      {VkHandler(&W::ShowScenarioList), 110, 0, 4097, 0, 0, 0, nullptr},
      {VkHandler(&W::SetForeColor), 208, 0, 4119, 0, 0, 0, nullptr},
      {VkHandler(&W::SetBackColor), 226, 0, 4119, 0, 0, 0, nullptr},
      {VkHandler(&W::CreateElementUseEdge), 106, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::CreateElementUseEdge), 107, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::CreateElementUseEdge), 109, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::SetTexture), 217, 0, 4632, 0, 0, 0, nullptr},
      {VkHandler(&W::CreateElementAsRectangle), 201, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::CreateElementUseLib), 203, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::CreateElementAsText), 211, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::MakeNavigation), 230, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::MakeNavigation), 229, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::MakeNavigation), 227, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::MakeNavigation), 228, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::ShowHelp), 220, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::ShowHelp), 221, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::ShowHelp), 222, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::ShowHelp), 223, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::ShowHelp), 224, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&W::ShowHelp), 225, 0, 0, 0, 0, 0, nullptr},
      {nullptr, 0, 0, 0, 0, 0, 0, nullptr}};
  return table;
}

USER_PROPERTY** VK_GEDITOR_INTERFACE::PropertyBranch(USER_PROPERTY** list, int index) const {
  // An out-of-range index returns the list untouched; the check stops one short of BranchListSize,
  // so this class never takes the last slot.
  if (index < 0 || index >= BranchListSize - 1) return list;
  list[index] = VK_GEDITOR_INTERFACE::StandardPropertyArray();
  // This class fills slot index, then the base class continues at index + 1, so this window's
  // entries come before those of VK_VWINDOW.
  return VK_VWINDOW::PropertyBranch(list, index + 1);
}

// ---------------------------------------------------------------------------------------------
// Handlers

vk_boolean VK_GEDITOR_INTERFACE::CreateNewObject(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) { return 1; }

vk_boolean VK_GEDITOR_INTERFACE::ShowScenarioList(VK_OBJECT* data, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  // Data of any other kind, or none, is ignored and the event still counts as handled.
  if (!data || !data->IsKindOf(4097)) return 1;
  VK_COLLECTION* items = static_cast<VK_COLLECTION*>(data);
  // A hosted window shows the list in its container's work menu, at the work point mapped
  // into the container; a window handed in (or one in another kind of window) in its own.
  VK_WINDOW* parent = GetParentWindow();
  GO_EDITOR* container = !IsFlag(StandAlone) && parent && parent->IsKindOf(GO_EDITOR::Id)
                             ? static_cast<GO_EDITOR*>(parent)
                             : nullptr;
  // A container that returns no work menu falls back to this window's own menu, and then at stays
  // the unmapped workPoint.
  VK_VMENU* menu = container ? container->GetWorkMenu() : nullptr;
  VK_POINT at = workPoint;
  if (menu) {
    container->RecalcPosition(*this, at);
  } else {
    // The own menu is kept as a child and reused, so repeated calls refill one menu and do not add
    // new ones.
    VK_WINDOW* held = GetChild(ScenarioListMenuId);
    if (held && held->IsKindOf(VK_VMENU::Id)) {
      menu = static_cast<VK_VMENU*>(held);
    } else {
      menu = new VK_VMENU;
      AddChild(ScenarioListMenuId, menu);
    }
  }
  // Clearing first means the popup shows only the items in this event.
  menu->Clear();
  // The loop ends only when GetFirst yields null, so each pass must take its object out of items;
  // objects that are not menu items are destroyed.
  while (VK_OBJECT* o = items->GetFirst()) {
    if (o->IsKindOf(VK_MENU_ITEM::Id))
      menu->Append(static_cast<VK_MENU_ITEM*>(o), o->IsKindOf(VK_MAGIC_ITEM::Id) ? MIS_OWNERDRAW : MIS_TEXT);
    else
      SmartDestroy(o);
  }
  AddZOrder(menu);
  // With a sender, the menu's choices go back to that sender rather than to the menu's usual
  // receiver.
  if (event && event->sender) menu->ChangeResiver(event->sender);
  menu->PopUp(at);
  return 1;
}

namespace {
// What every creation command leaves in the menus: "Edit Objects" and "Edit Element" marked,
// so that the next click lands in the new element. The object editors' element menu is the
// one they keep in this window, whether or not an object editor runs now.
void markCreation(VK_GEDITOR_INTERFACE* w) {
  // GetObjectMenu builds the object menu if it is not yet cached, so marking works even before the
  // menus are shown.
  VK_MAGIC_MENU* objects = w->GetObjectMenu();
  objects->UnmarkAllItems();
  objects->MarkItem(111);
  VK_WINDOW* held = w->GetChild(VK_GOBJECT_EDITOR::ElementMenuId);
  if (held && held->IsKindOf(VK_MAGIC_MENU::Id)) {
    auto* elements = static_cast<VK_MAGIC_MENU*>(held);
    elements->UnmarkAllItems();
    elements->MarkItem(120);
  }
}
}  // namespace

vk_boolean VK_GEDITOR_INTERFACE::CreateElementAsRectangle(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  // Creation starts on a left click; the point (-1, -1) is passed as the scenario's starting
  // position.
  if (ownRoot) ownRoot->SetCreationScenario(WM_BUTTON1CLICK, VK_POINT(-1, -1));
  // Without an object editor only the scenario is set and the menus are still marked.
  if (VK_GOBJECT_EDITOR* e = ownRoot ? ownRoot->GetObjectEditor() : nullptr) e->CreateElementAsRectangle(0);
  markCreation(this);
  return 1;
}

vk_boolean VK_GEDITOR_INTERFACE::CreateElementUseEdge(VK_OBJECT*, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  if (ownRoot) ownRoot->SetCreationScenario(WM_BUTTON1CLICK, VK_POINT(-1, -1));
  VK_GOBJECT_EDITOR* e = ownRoot ? ownRoot->GetObjectEditor() : nullptr;
  if (!e || !event) return 1;
  // Only three ids give an element class: 106 gives 4618, 107 gives 4622, 109 gives 4620. Any
  // other id gives 0, and the handler returns before marking the menus or creating anything.
  const unsigned long cls = event->id == 106 ? 4618 : event->id == 107 ? 4622 : event->id == 109 ? 4620 : 0;
  if (!cls) return 1;
  markCreation(this);
  e->CreateElementUseEdge(cls);
  return 1;
}

vk_boolean VK_GEDITOR_INTERFACE::CreateElementUseLib(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  if (ownRoot) ownRoot->SetCreationScenario(WM_BUTTON1CLICK, VK_POINT(-1, -1));
  {
    // The dialog lives in its own block, so it is destroyed before the menus are marked.
    VK_FRAME dialog(VK_VCOORD(VK_RECTANGLE(30, 80, 298, 261)), "Get from lib", new VK_ELEMENT_CREATOR,
                    FCF_TITLEBAR | FCF_DLGBORDER);
    // Without a window handle no dialog runs and result stays null; otherwise the unique_ptr
    // deletes the returned event when the block ends.
    std::unique_ptr<VK_EVENT> result(GetHandle() ? dialog.RunModal(this) : nullptr);
    VK_GOBJECT_EDITOR* e = ownRoot ? ownRoot->GetObjectEditor() : nullptr;
    // The event holds its element and lets it go with it; the editor keeps a copy of its own.
    if (result && result->data && e && result->data->IsKindOf(VK_GELEMENT::Id))
      e->CreateElementUseLib(static_cast<VK_GELEMENT*>(result->data->Duplicate()));
  }
  markCreation(this);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Navigation

vk_boolean VK_GEDITOR_INTERFACE::MakeNavigation(VK_OBJECT*, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  // Every id passes the null check, but only 227, 228 and 229 change the mode; 230 reaches the
  // default case and leaves the mode and controls as they were.
  if (!event) return 1;
  // A command chosen while another runs starts afresh: its rubber band goes first.
  if (event->id >= 227 && event->id <= 229) eraseNavigationFeedback(navigationMode == NavScaleEnd);
  switch (event->id) {
    case 227: navigationMode = NavCenter; break;
    case 228: navigationMode = NavMark; break;
    case 229: navigationMode = NavScaleStart; break;
    default: return 1;
  }
  // Controls are hidden for the whole navigation; endNavigation shows them again.
  HideAllControl();
  return 1;
}

void VK_GEDITOR_INTERFACE::endNavigation() {
  ShowAllControl();
  RefreshMouse();
  // Resetting the mode to Editing means later mouse messages go to editing, not navigation.
  navigationMode = Editing;
  SetDescription(VK_STRING("Press right mouse button to display object editor property"));
  SetMousePointer(114);
}

// One line or rectangle outline in white, drawn exclusive-or: drawn twice, it is gone. Whether
// it is on the screen is kept, so that only what was drawn is taken away (a mark without a
// pointer move since has drawn nothing yet) and a repaint can put it back.
void VK_GEDITOR_INTERFACE::navigationFeedback(bool rectangle, const VK_POINT& a, const VK_POINT& b) {
  // The flag is flipped before drawing, so each call toggles both the outline on screen and the
  // flag that records it.
  navFeedbackShown = !navFeedbackShown;
  drawNavigationFeedback(space, rectangle, a, b);
}

void VK_GEDITOR_INTERFACE::eraseNavigationFeedback(bool rectangle) {
  // The erase redraws between workPoint and secondPoint, so secondPoint must always hold the end
  // last drawn.
  if (navFeedbackShown) navigationFeedback(rectangle, workPoint, secondPoint);
}

void VK_GEDITOR_INTERFACE::drawNavigationFeedback(VK_PSPACE& ps, bool rectangle, const VK_POINT& a, const VK_POINT& b) {
  if (!ps.IsValid()) return;
  VK_POINT p[2] = {a, b};
  // The two points are converted from screen to paper coordinates before drawing into ps.
  TransformScreenPointToPaper(p, 2);
  ps.XORDrawingOn();
  ps.SetColor(0xFFFFFF);
  if (rectangle) {
    VK_RECTANGLE r(p[0], p[1]);
    // Normalizing lets the two corners come in any order, e.g. a drag up and to the left.
    r.Normalize();
    ps.Box(r, DRO_OUTLINE);
  } else {
    ps.Move(p[0]);
    ps.Line(p[1]);
  }
}

namespace {
void decorate(VK_GEDITOR_INTERFACE* w, unsigned char mode) {
  w->SetDescription(VK_STRING(kNavigationText[mode]));
  w->SetMousePointer(kNavigationPointer[mode]);
}
}  // namespace

unsigned char VK_GEDITOR_INTERFACE::MoveToCenter(unsigned long message, const VK_POINT& m) {
  // Text and pointer are set on every message, so they stay right while this mode lasts.
  decorate(this, NavCenter);
  if (message == WM_BUTTON1CLICK) {
    const VK_RECTANGLE r = GetRectangle();
    // The shift is the offset from the click to the window's middle: for an 800 by 600 window and
    // a click at (100, 150) it is (300, 150). The mode stays NavCenter, so clicks keep centring
    // until a right click.
    TransposeScreen(VK_POINT(r.Width() / 2 - m.x, r.Height() / 2 - m.y));
    return NavCenter;
  }
  if (message == WM_BUTTON2CLICK) {
    endNavigation();
    return Editing;
  }
  return NavCenter;
}

unsigned char VK_GEDITOR_INTERFACE::MoveOnVector(unsigned long message, const VK_POINT& m) {
  // Any mode other than NavMove is handled as the marking stage.
  const unsigned char mode = navigationMode == NavMove ? NavMove : NavMark;
  decorate(this, mode);
  if (mode == NavMark) {
    if (message == WM_BUTTON1CLICK) {
      // Both points start at the click, so the first erase in the move stage finds nothing on
      // screen to remove.
      workPoint = secondPoint = m;
      RefreshMouse();
      return NavMove;
    }
    if (message == WM_BUTTON2CLICK) {
      endNavigation();
      return Editing;
    }
    return NavMark;
  }
  if (message == WM_MOUSEMOVE) {
    eraseNavigationFeedback(false);
    // secondPoint is updated before drawing so the next erase removes exactly this line.
    secondPoint = m;
    navigationFeedback(false, workPoint, m);
    return NavMove;
  }
  if (message == WM_BUTTON1CLICK) {
    eraseNavigationFeedback(false);
    // The screen shifts by the vector from the marked point to the click; returning NavMark lets
    // the user mark a new point.
    TransposeScreen(VK_POINT(m.x - workPoint.x, m.y - workPoint.y));
    return NavMark;
  }
  if (message == WM_BUTTON2CLICK) {
    eraseNavigationFeedback(false);
    endNavigation();
    return Editing;
  }
  return NavMove;
}

unsigned char VK_GEDITOR_INTERFACE::MouseScale(unsigned long message, const VK_POINT& m) {
  // Any mode other than NavScaleEnd is handled as the first-corner stage.
  const unsigned char mode = navigationMode == NavScaleEnd ? NavScaleEnd : NavScaleStart;
  decorate(this, mode);
  if (mode == NavScaleStart) {
    if (message == WM_BUTTON1CLICK) {
      workPoint = secondPoint = m;
      RefreshMouse();
      return NavScaleEnd;
    }
    if (message == WM_BUTTON2CLICK) {
      endNavigation();
      return Editing;
    }
    return NavScaleStart;
  }
  if (message == WM_MOUSEMOVE) {
    eraseNavigationFeedback(true);
    secondPoint = m;
    navigationFeedback(true, workPoint, m);
    return NavScaleEnd;
  }
  if (message == WM_BUTTON1CLICK) {
    eraseNavigationFeedback(true);
    VK_RECTANGLE r(workPoint, secondPoint);
    r.Normalize();
    const VK_RECTANGLE w = GetRectangle();
    const VK_POINT c(w.Width() / 2, w.Height() / 2);
    // The rectangle's middle uses integer division: corners 100 and 299 give 199.
    const VK_POINT k((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    // Because the rectangle is normalized the divisor is at least 1; a window 800 wide and a
    // rectangle from 100 to 299 give 800 / 200 = 4.0.
    const double factor = double(w.Width()) / double(r.x2 - r.x1 + 1);
    // The rectangle's middle is first moved to the window's middle, then the screen is scaled.
    TransposeScreen(VK_POINT(c.x - k.x, c.y - k.y));
    ScaleScreen(factor);
    return NavScaleStart;
  }
  if (message == WM_BUTTON2CLICK) {
    eraseNavigationFeedback(true);
    endNavigation();
    return Editing;
  }
  return NavScaleEnd;
}

// ---------------------------------------------------------------------------------------------
// Scrolling and sizes

namespace {
VK_POINT scrollStep(const VK_RECTANGLE& r, double fraction) {
  // Both parts are truncated toward zero: a fraction of 0.25 and a height of 600 give 150.
  return VK_POINT(static_cast<long>(r.Width() * fraction), static_cast<long>(r.Height() * fraction));
}
}  // namespace

void VK_GEDITOR_INTERFACE::ScrollUp() { TransposeScreen(VK_POINT(0, -scrollStep(GetRectangle(), scrollFraction).y)); }
void VK_GEDITOR_INTERFACE::ScrollDown() { TransposeScreen(VK_POINT(0, scrollStep(GetRectangle(), scrollFraction).y)); }
// Scrolling left shifts the picture by a positive x, and scrolling right by a negative one; up and
// down use the opposite signs for y.
void VK_GEDITOR_INTERFACE::ScrollLeft() { TransposeScreen(VK_POINT(scrollStep(GetRectangle(), scrollFraction).x, 0)); }
void VK_GEDITOR_INTERFACE::ScrollRight() {
  TransposeScreen(VK_POINT(-scrollStep(GetRectangle(), scrollFraction).x, 0));
}

long VK_GEDITOR_INTERFACE::PhisicalWidth() const {
  const VK_RECTANGLE r = GetRectangle();
  VK_POINT p(r.Width(), r.Height());
  // The window's width and height are converted as one point into paper coordinates, and only its
  // x is returned.
  TransformScreenPointToPaper(&p, 1);
  return p.x;
}

long VK_GEDITOR_INTERFACE::PhisicalHeight() const {
  const VK_RECTANGLE r = GetRectangle();
  // The height is divided by scaleFactor and truncated, e.g. 600 at a factor of 4.0 gives 150.
  return static_cast<long>(r.Height() / scaleFactor);
}

// Painting the chain goes straight to GpiDrawChain with the same space.
void VK_GEDITOR_INTERFACE::PaintChain(VK_PSPACE& ps) { GpiDrawChain(ps); }
