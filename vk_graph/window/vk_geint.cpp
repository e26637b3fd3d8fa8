#include "vk_geint.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "VK_APP.h"
#include "VK_CDLG.h"
#include "VK_FACT.h"
#include "VK_FRAME.h"
#include "VK_GEDIT.h"
#include "VK_GELMN.h"
#include "VK_VCOORD.h"
#include "VK_EDEDT.h"
#include "vk_geedt.h"
#include "vk_ghist.h"
#include "vk_goedt.h"
#include "vk_mmenu.h"
#include "vk_oview.h"
#include "vk_redt.h"
#include "vk_vview.h"
#include "vk_elib.h"
#include "vk_olib.h"
#include "vk_txtur.h"
#include "vk_zord.h"

namespace {

const unsigned long ids[] = {VK_GEDITOR_INTERFACE::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};

VK_OBJECT* createEditorWindow() { return new VK_GEDITOR_INTERFACE; }
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_GEDITOR_INTERFACE::Id, "VK_GEDITOR_INTERFACE::", createEditorWindow);

const char* const kIdleDescription = "Press right mouse button to display object editor property";
const unsigned short kIdlePointer = 114;
// Colour of the window area outside the paper.
const LONG kOutsidePaper = 0x008080;
// Child windows the editors hide while they drag (palettes, browser, tool windows), by set:
// all, contour editing, element editing; zero ends a set.
const unsigned long kControlSets[3][6] = {{301, 303, 309, 311, 313, 315}, {313, 315}, {311, 313, 315}};

double fixedValue(LONG v) { return v / 65536.0; }

LONG roundClamped(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<LONG>(std::lround(v));
}

// What the presentation space's world-to-device conversion does with the view matrix as its
// default view (rounded to the nearest pixel).
VK_POINT worldToDevice(const VK_TRANSFORM_MATRIX& m, const VK_POINT& p) {
  const double a = fixedValue(m.fxM11), b = fixedValue(m.fxM12), c = fixedValue(m.fxM21), d = fixedValue(m.fxM22);
  return VK_POINT(roundClamped(p.x * a + p.y * c + m.lM31), roundClamped(p.x * b + p.y * d + m.lM32));
}

VK_POINT deviceToWorld(const VK_TRANSFORM_MATRIX& m, const VK_POINT& p) {
  const double a = fixedValue(m.fxM11), b = fixedValue(m.fxM12), c = fixedValue(m.fxM21), d = fixedValue(m.fxM22);
  const double det = a * d - b * c;
  if (std::fabs(det) < 1e-12) return p;
  const double x = double(p.x) - m.lM31, y = double(p.y) - m.lM32;
  return VK_POINT(roundClamped((x * d - y * c) / det), roundClamped((y * a - x * b) / det));
}


}  // namespace

VK_DESCRIPTION_SINK::~VK_DESCRIPTION_SINK() {}

const VK_RECTANGLE VK_GEDITOR_INTERFACE::PaperRectangle(0, 0, 2599, 2199);

VK_GEDITOR_INTERFACE* VK_GEDITOR_INTERFACE::current = nullptr;

// What the object browser tells the window: a selected or new object becomes the one edited,
// a library object is placed with the pointer, a reordered tree is painted again. The browser
// files objects into the index itself.
class VK_GEDITOR_INTERFACE::BrowserHook : public VK_BROWSER_HOOK {
 public:
  explicit BrowserHook(VK_GEDITOR_INTERFACE* w) : window(w) {}
  void BuildNewObject(VK_GOBJECT*, VK_GOBJECT*) override {}
  void AddNewObject(VK_GOBJECT* o, VK_GOBJECT*, unsigned short) override { edit(o); }
  // The object stays in the tree where the browser put it, but leaves the index while it
  // follows the pointer (it is moved, and is not painted in its saved place); the root editor
  // files it again where the user fixes it, or takes it out of the tree when the user gives up.
  void AddObjectFromLib(VK_GOBJECT* o, VK_GOBJECT* selected, unsigned short command) override {
    if (!o) return;
    window->zorder->Remove(o);
    window->AddObjectFromLib(o, selected, command == VK_OBJECT_VIEW::ChildFromLib ? 1 : 0);
    // The keys go where the placement is (Esc gives it up), not to the browser it hides.
    if (window->GetHandle()) WinSetFocus(HWND_DESKTOP, window->GetHandle());
  }
  void SelectObject(VK_GOBJECT* o) override {
    if (o && o != window->ownRoot->GetCurrentObject()) window->SelectObject(o);
    window->NoteChanges();
  }
  void Repaint() override {
    window->Invalidate();
    window->NoteChanges();
  }

 private:
  void edit(VK_GOBJECT* o) {
    if (!o) return;
    window->hideFeedback();
    window->ownRoot->AddNewObject(o);
    window->paper->SetCurrent(o);
    window->showFeedback();
    window->NoteChanges();
  }
  VK_GEDITOR_INTERFACE* window;
};

VK_GEDITOR_INTERFACE::VK_GEDITOR_INTERFACE() : VK_VWINDOW() {
  init();
  initPicture();
}

VK_GEDITOR_INTERFACE::VK_GEDITOR_INTERFACE(BareTag) : VK_VWINDOW() { init(); }

VK_GEDITOR_INTERFACE::VK_GEDITOR_INTERFACE(const VK_GEDITOR_INTERFACE& other) : VK_VWINDOW(other) {
  init();
  initPicture();
}

VK_GEDITOR_INTERFACE::VK_GEDITOR_INTERFACE(HWND hwnd) : VK_VWINDOW(hwnd) {
  init();
  initPicture();
  if (!hwnd) return;
  WinSubclassWindow(hwnd, VK_Gobject_Editor_Proc);
  if (BindPresentationSpace(space)) {
    space.SetRGBMode();
    applyView();
  }
  WinSetFocus(HWND_DESKTOP, hwnd);
  SetFlag(StandAlone);
  AddChild(ScenarioListMenuId, new VK_VMENU);
  showFeedback();
}

VK_GEDITOR_INTERFACE::VK_GEDITOR_INTERFACE(const VK_VCOORD& position) : VK_VWINDOW(position, "") {
  init();
  initPicture();
}

VK_GEDITOR_INTERFACE::~VK_GEDITOR_INTERFACE() {
  // The editors end before the picture they edit, the browser before the paper it shows.
  if (ownRoot) {
    ownRoot->RemoveScenario();
    if (rootEditor == ownRoot) rootEditor = nullptr;
    delete ownRoot;
  }
  if (browserFrame) delete RemoveChild(BrowserId);
  delete browserHook;
  delete history;
  if (paper) {
    paper->ClearAndDestroy();
    delete paper;
  }
  if (current == this) current = nullptr;
  delete zorder;
  delete defaultTexture;
  delete lastHit;
  space.Destroy();
}

void VK_GEDITOR_INTERFACE::init() {
  rootEditor = nullptr;
  lastHit = new HIT_RESULT;
  shift = VK_POINT(0, 0);
  scaleFactor = 1.0;
  scrollFraction = 0.1;
  zoomStep = 0.1;
  workplaceColor = 0x202020;
  descriptionSink = nullptr;
  visView = nullptr;
  visFrame = nullptr;
  previousKeys = currentKeys = 0;
  navigationMode = 0;
  defaultTexture = new VK_TEXTURE;
  lastEditResult = 0;
  SetFlag(16);
  RegisterClass();
  SetDescription(VK_STRING(kIdleDescription));
  SetMousePointer(kIdlePointer);
  zorder = new VK_QTREE(PaperRectangle, 4);
}

void VK_GEDITOR_INTERFACE::initPicture() {
  current = this;
  paper = new VK_OBJECT_PAPER(VK_STRING("Paper"), 0, 2600, 2200, VK_RGB(121, 200, 203), this);
  objectView = new VK_OBJECT_VIEW(paper);
  browserFrame = new VK_FRAME(VK_VCOORD(VK_RECTANGLE(15, 200, 174, 399)), "Object Browser", objectView,
                              FCF_TITLEBAR | FCF_SIZEBORDER | FCF_TOOLWINDOW);
  AddChild(BrowserId, browserFrame);
  objectView->ChangeResiver(this);
  browserHook = new BrowserHook(this);
  objectView->SetBrowserHook(browserHook);
  ownRoot = new VK_ROOT_EDITOR(objectView);
  ownRoot->ChangeResiver(this);
  SetRootEditor(ownRoot);
  AddNewObject(nullptr, "First Object");
  navigationMode = Editing;
  history = new VK_EDIT_HISTORY(*this);
}

// The editors' feedback is taken away before the picture or its editors change, and shown
// again afterwards, so that no half of it stays on the screen.
void VK_GEDITOR_INTERFACE::hideFeedback() {
  if (!rootEditor || !space.IsValid()) return;
  space.XORDrawingOn();
  rootEditor->HideXOR(space, nullptr);
}

void VK_GEDITOR_INTERFACE::showFeedback() {
  if (!rootEditor || !space.IsValid()) return;
  space.XORDrawingOn();
  rootEditor->ShowXOR(space, nullptr);
}

void VK_GEDITOR_INTERFACE::AddNewObject(VK_GOBJECT* parent, const char* name) {
  if (!paper) return;
  VK_GOBJECT* o = new VK_GOBJECT;
  o->SetName(VK_STRING(name ? name : ""));
  // The index holds the tree in preorder: a new last sub-object goes right above its owner's
  // subtree as it was (the owner itself when it had none), a new top-level object on top.
  VK_GOBJECT* after = nullptr;
  if (parent && !parent->GetSubObjects().IsEmpty())
    after = static_cast<VK_GOBJECT*>(const_cast<VK_SLIST&>(parent->GetSubObjects()).Last());
  paper->AddNewObject(parent, o);
  if (after)
    zorder->InsertAfter(after, o, 0);
  else
    zorder->InsertAfter(parent, o, 1);
  hideFeedback();
  if (ownRoot) ownRoot->AddNewObject(o);
  showFeedback();
  if (objectView) objectView->SelectObject(o);
  NoteChanges();
}

void VK_GEDITOR_INTERFACE::AddNewObject(VK_GOBJECT* o, VK_GOBJECT* after, vk_boolean flag) {
  if (!o) return;
  zorder->InsertAfter(after, o, flag);
  hideFeedback();
  if (ownRoot) ownRoot->AddNewObject(o);
  showFeedback();
  NoteChanges();
}

void VK_GEDITOR_INTERFACE::BuildNewObject(VK_GOBJECT* o, VK_GOBJECT* after) {
  if (o) zorder->InsertAfter(after, o, 0);
}

void VK_GEDITOR_INTERFACE::AddObjectFromLib(VK_GOBJECT* object, VK_GOBJECT* parent, vk_boolean flag) {
  if (ownRoot) ownRoot->AddObjectFromLib(parent, object, flag);
}

void VK_GEDITOR_INTERFACE::SelectObject(const VK_GOBJECT* o) {
  hideFeedback();
  if (ownRoot) ownRoot->SetCurrentObject(o);
  showFeedback();
  if (paper) paper->SetCurrent(const_cast<VK_GOBJECT*>(o));
  NoteChanges();
}

namespace {
struct HitSearch {
  VK_POINT point;
};
vk_boolean hitAt(VK_GOBJECT* o, void* data) {
  HIT_RESULT hit;
  return o->HitTest(static_cast<HitSearch*>(data)->point, hit);
}
}  // namespace

VK_GOBJECT* VK_GEDITOR_INTERFACE::SelectObject(const VK_POINT& p) {
  if (!paper) return nullptr;
  HitSearch search{p};
  VK_GOBJECT* o = VK_OBJECT_PAPER::FindInBranch(hitAt, *paper, &search);
  if (!o) return nullptr;
  SelectObject(static_cast<const VK_GOBJECT*>(o));
  if (objectView) objectView->SelectObject(o);
  return o;
}

VK_GOBJECT_EDITOR* VK_GEDITOR_INTERFACE::GetObjectEditor(const VK_GOBJECT* o) const {
  return ownRoot ? ownRoot->GetEditorFor(o) : nullptr;
}

VK_GOBJECT_EDITOR* VK_GEDITOR_INTERFACE::CurrentObjectEditor() {
  return current && current->ownRoot ? current->ownRoot->GetObjectEditor() : nullptr;
}

VK_GELEMENT_EDITOR* VK_GEDITOR_INTERFACE::CurrentElementEditor() {
  VK_GOBJECT_EDITOR* o = CurrentObjectEditor();
  return o ? o->GetElementEditor() : nullptr;
}

VK_EDGE_EDITOR* VK_GEDITOR_INTERFACE::CurrentEdgeEditor() {
  VK_GELEMENT_EDITOR* e = CurrentElementEditor();
  return e ? e->GetEdgeEditor() : nullptr;
}

void VK_GEDITOR_INTERFACE::TakePicture(VK_SLIST& objects) {
  if (!paper || !ownRoot) return;
  hideFeedback();
  ownRoot->RemoveScenario();
  ownRoot->SetCurrentObject(nullptr);
  *lastHit = HIT_RESULT();
  paper->ClearAndDestroy();
  paper->SetCurrent(nullptr);
  while (VK_OBJECT* o = objects.GetFirst()) paper->Append(o);
  if (paper->IsEmpty()) {
    VK_GOBJECT* o = new VK_GOBJECT;
    o->SetName(VK_STRING("First Object"));
    paper->Append(o);
  }
  rebuildIndex();
  VK_GOBJECT* first = static_cast<VK_GOBJECT*>(paper->First());
  paper->SetCurrent(first);
  ownRoot->AddNewObject(first);
  showFeedback();
  if (objectView) objectView->TreeReplaced(first);
  Invalidate();
  if (history) history->Clear();
}

void VK_GEDITOR_INTERFACE::rebuildIndex() {
  delete zorder;
  zorder = new VK_QTREE(PaperRectangle, 4);
  if (!paper) return;
  // The records of every object and element first, so that the index never grows on the way.
  size_t records = 0;
  std::vector<const VK_GOBJECT*> pending;
  VK_SLIST_ITERATOR top(*paper);
  while (VK_OBJECT* o = top()) pending.push_back(static_cast<const VK_GOBJECT*>(o));
  while (!pending.empty()) {
    const VK_GOBJECT* o = pending.back();
    pending.pop_back();
    records += 1 + o->Entries();
    VK_SLIST_ITERATOR subs = o->GetSubListIterator();
    while (VK_OBJECT* s = subs()) pending.push_back(static_cast<const VK_GOBJECT*>(s));
  }
  zorder->Reserve(records);
  VK_SLIST_ITERATOR it(*paper);
  while (VK_OBJECT* o = it()) zorder->InsertAfter(nullptr, static_cast<VK_GOBJECT*>(o), 0);
}

// ---------------------------------------------------------------------------------------------
// Edit history

void VK_GEDITOR_INTERFACE::NoteChanges() {
  if (history && !replaying) look();
}

void VK_GEDITOR_INTERFACE::look() {
  if (creationUnderWay()) return;
  history->Look();
  inputSinceLook = false;
}

bool VK_GEDITOR_INTERFACE::creationUnderWay() const {
  // A library object being placed is in the tree already when the browser added it.
  const EDIT_SCENARIO* r = ownRoot ? ownRoot->GetScenario() : nullptr;
  if (r && r->handler == VkScenarioHandler(&VK_ROOT_EDITOR::CreateObjectFromLib)) return true;
  VK_GOBJECT_EDITOR* objects = ownRoot ? ownRoot->GetObjectEditor() : nullptr;
  const EDIT_SCENARIO* o = objects ? objects->GetScenario() : nullptr;
  if (!o) return false;
  if (o->handler == VkScenarioHandler(&VK_GOBJECT_EDITOR::ProcessTextCreation) ||
      o->handler == VkScenarioHandler(&VK_GOBJECT_EDITOR::ProcessLibCreation))
    return true;
  // A rectangle is dragged out by its element's editor; other contours are drawn by their own
  // editor's creation scenario under "Build Element".
  VK_GELEMENT_EDITOR* elements = objects->GetElementEditor();
  const EDIT_SCENARIO* e = elements ? elements->GetScenario() : nullptr;
  if (!e) return false;
  if (e->handler == VkScenarioHandler(&VK_GELEMENT_EDITOR::BuildRectangle)) return true;
  if (e->handler != VkScenarioHandler(&VK_GELEMENT_EDITOR::BuildElement)) return false;
  VK_EDGE_EDITOR* contour = elements->GetEdgeEditor();
  const EDIT_SCENARIO* c = contour ? contour->GetScenario() : nullptr;
  const SCENARIO_DEF* creation = contour ? contour->GetCreationScenario(VK_SC_LEFT, VK_POINT(0, 0)) : nullptr;
  return c && creation && c->handler == creation->handler;
}

void VK_GEDITOR_INTERFACE::ScenarioFinished(VK_GRAPHICAL_EDITOR*, unsigned long) {
  finishedInEvent = true;
  if (history) history->MarkDirty();
}

vk_boolean VK_GEDITOR_INTERFACE::replay(bool back) {
  if (!history || !ownRoot || !paper || replaying) return 0;
  // What changed since the history last looked, then what ending the scenarios changes: a
  // scenario that changed its data in place since then has had input since then.
  const bool input = inputSinceLook;
  look();
  hideFeedback();
  ownRoot->RemoveScenario();
  if (input) history->MarkDirty();
  look();
  replaying = true;
  const bool done = back ? history->Undo() : history->Redo();
  // The last hit may name elements and objects that are gone.
  *lastHit = HIT_RESULT();
  VK_GOBJECT* o = history->WatchedRoot();
  paper->SetCurrent(o);
  ownRoot->AddNewObject(o);
  // The feedback goes where the pointer is, as a repaint puts it.
  if (space.IsValid()) {
    const VK_POINT at = PointerPaperPosition();
    space.XORDrawingOn();
    rootEditor->ShowXOR(space, &at);
  }
  if (objectView) objectView->TreeReplaced(o);
  replaying = false;
  return done ? 1 : 0;
}

vk_boolean VK_GEDITOR_INTERFACE::Undo() { return replay(true); }
vk_boolean VK_GEDITOR_INTERFACE::Redo() { return replay(false); }

vk_boolean VK_GEDITOR_INTERFACE::CanUndo() const {
  return history && (history->CanUndo() || history->Pending()) ? 1 : 0;
}

vk_boolean VK_GEDITOR_INTERFACE::CanRedo() const {
  return history && history->CanRedo() && !history->Pending() ? 1 : 0;
}

void VK_GEDITOR_INTERFACE::ClearHistory() {
  if (history) history->Clear();
}

void VK_GEDITOR_INTERFACE::SetHistoryLimit(size_t bytes) {
  if (history) history->SetLimit(bytes);
}

const char* VK_GEDITOR_INTERFACE::ClassName() const { return "VK_GEDITOR_INTERFACE::"; }
unsigned long VK_GEDITOR_INTERFACE::ClassId() const { return Id; }
const unsigned long* VK_GEDITOR_INTERFACE::IdArray() const { return ids; }
VK_OBJECT* VK_GEDITOR_INTERFACE::NewSpecies() const { return new VK_GEDITOR_INTERFACE; }
VK_OBJECT* VK_GEDITOR_INTERFACE::Duplicate() const { return new VK_GEDITOR_INTERFACE(*this); }

namespace {
bool classRegistered = false;
}  // namespace

// Registering again is harmless, and a window system started anew (after WinTerminate) has
// forgotten the class: it is registered whenever asked, and a window is made with it only
// when that worked.
void VK_GEDITOR_INTERFACE::RegisterClass() {
  classRegistered =
      WinRegisterClass(VK_APPLICATION::AnchorBlock(), "VK_GEDITOR_INTERFACE::", VK_Gobject_Editor_Proc, 0, 0) != 0;
}

vk_boolean VK_GEDITOR_INTERFACE::SystemCreate() {
  // A window made before the window system started registers its class now.
  RegisterClass();
  if (!PrepareCreate(GetParentWindow() ? VK_CF_CHILD : 0)) return 0;
  AddStyle(WS_CLIPSIBLINGS);
  if (!Create(classRegistered ? "VK_GEDITOR_INTERFACE::" : nullptr, "", WinDefWindowProc)) return 0;
  if (!FinishCreate()) return 0;
  if (BindPresentationSpace(space)) {
    space.SetRGBMode();
    applyView();
    showFeedback();
  }
  WinSetFocus(HWND_DESKTOP, GetHandle());
  return 1;
}

void VK_GEDITOR_INTERFACE::ShowDescription(const VK_STRING& text) {
  if (!IsFlag(StandAlone)) {
    VK_VWINDOW::ShowDescription(text);
    return;
  }
  if (descriptionSink) descriptionSink->ShowText(text.Data());
}

void VK_GEDITOR_INTERFACE::applyView() {
  if (space.IsValid()) GpiSetDefaultViewMatrix(space, 9, view.Matrix(), TRANSFORM_REPLACE);
}

void VK_GEDITOR_INTERFACE::SetRootEditor(VK_GRAPHICAL_EDITOR* editor) {
  rootEditor = editor;
  if (editor) {
    editor->SetInterface(this);
    editor->SetSpace(space);
  }
}

// ---------------------------------------------------------------------------------------------
// Input

vk_boolean VK_GEDITOR_INTERFACE::MouseMove(const VK_POINT& point, unsigned short hitTest, unsigned short keyFlags) {
  currentKeys = keyFlags;
  MouseEditHandle(WM_MOUSEMOVE, point);
  return VK_VWINDOW::MouseMove(point, hitTest, keyFlags);
}

vk_boolean VK_GEDITOR_INTERFACE::MouseButtonClick(unsigned short button, const VK_POINT& point,
                                                  unsigned short hitTest, unsigned short keyFlags) {
  currentKeys = keyFlags;
  const unsigned long message = button == 1 ? WM_BUTTON1CLICK : button == 2 ? WM_BUTTON2CLICK : WM_BUTTON3CLICK;
  if (!MouseEditHandle(message, point) && button == 2) {
    VK_MAGIC_MENU* menu = GetWorkplaceMenu();
    menu->ChangeResiver(this);
    menu->PopUp(point);
  }
  return VK_VWINDOW::MouseButtonClick(button, point, hitTest, keyFlags);
}

vk_boolean VK_GEDITOR_INTERFACE::KeyboardEvent(unsigned short keyFlags, unsigned char repeat, unsigned char scanCode,
                                               unsigned short character, unsigned short virtualKey) {
  currentKeys = keyFlags;
  // A key coming up may carry its character again; a press acts once, going down.
  const unsigned short ch = (keyFlags & KC_KEYUP) ? 0 : character;
  if (ch == 'b') DesktopToBitmap();
  if (ch == 'c' && GetHandle()) {
    VK_COLOR_DIALOG dialog;
    delete dialog.RunModal(this);
  }
  if (ch == '-') ScaleScreen(1.0 - zoomStep);
  if (ch == '+') ScaleScreen(1.0 + zoomStep);
  if ((keyFlags & KC_VIRTUALKEY) && !(keyFlags & KC_KEYUP)) {
    const VK_RECTANGLE r = GetRectangle();
    const int32_t w = static_cast<int32_t>(r.Width() * scrollFraction);
    const int32_t h = static_cast<int32_t>(r.Height() * scrollFraction);
    switch (virtualKey) {
      case VK_RIGHT: TransposeScreen(VK_POINT(-w, 0)); break;
      case VK_LEFT: TransposeScreen(VK_POINT(w, 0)); break;
      case VK_UP: TransposeScreen(VK_POINT(0, -h)); break;
      case VK_DOWN: TransposeScreen(VK_POINT(0, h)); break;
      case VK_ESC: cancelByKey(); break;
      default: break;
    }
  }
  return VK_VWINDOW::KeyboardEvent(keyFlags, repeat, scanCode, character, virtualKey);
}

// Esc cancels what a right click cancels, where the right click would not open a menu instead:
// a navigation mode, or a scenario under way (one that hid the control bars: a move, a copy,
// a transformation, a placement, a creation). It acts at the pointer, as the click would.
void VK_GEDITOR_INTERFACE::cancelByKey() {
  if (navigationMode == Editing && !controlSets[AllControls].hidden) return;
  POINTL pl{0, 0};
  if (GetHandle() && WinQueryPointerPos(HWND_DESKTOP, &pl)) WinMapWindowPoints(HWND_DESKTOP, GetHandle(), &pl, 1);
  MouseEditHandle(WM_BUTTON2CLICK, VK_POINT(pl));
}

vk_boolean VK_GEDITOR_INTERFACE::MouseWheel(const VK_POINT& point, short delta, unsigned short keyFlags) {
  // Fine wheels send parts of a notch; they add up to whole steps.
  wheelRest += delta;
  while (wheelRest >= WHEEL_DELTA || wheelRest <= -WHEEL_DELTA) {
    const bool up = wheelRest > 0;
    wheelRest += up ? -WHEEL_DELTA : WHEEL_DELTA;
    if (keyFlags & KC_CTRL)
      ScaleScreenAbout(up ? 1.0 + zoomStep : 1.0 - zoomStep, point);  // what is under the pointer stays
    else if (keyFlags & KC_SHIFT)
      up ? ScrollLeft() : ScrollRight();
    else
      up ? ScrollUp() : ScrollDown();
  }
  return 1;
}

vk_boolean VK_GEDITOR_INTERFACE::MouseEditHandle(unsigned long message, const VK_POINT& point) {
  switch (navigationMode) {
    case Editing: break;
    case NavCenter: navigationMode = MoveToCenter(message, point); return 1;
    case NavMark:
    case NavMove: navigationMode = MoveOnVector(message, point); return 1;
    case NavScaleStart:
    case NavScaleEnd: navigationMode = MouseScale(message, point); return 1;
    default: return 1;
  }
  if (!rootEditor) return 0;
  VK_POINT paper = deviceToWorld(view, point);
  EstablishHitTolerance();
  HIT_RESULT hit;
  rootEditor->DecodeHit(paper, hit);
  *lastHit = hit;
  // A click may change the picture without finishing a scenario.
  if (history && message != WM_MOUSEMOVE) history->MarkDirty();
  finishedInEvent = false;
  lastEditResult = rootEditor->MakeYourBusiness(message, paper);
  // A click or a scenario that finished may have deleted what the hit names ("Delete Element"
  // deletes as it starts); the last hit is what is under the point now, since scenarios started
  // later (the creation commands) read it.
  if (finishedInEvent || message != WM_MOUSEMOVE) {
    HIT_RESULT now;
    rootEditor->DecodeHit(paper, now);
    *lastHit = now;
  }
  // Pointer moves cost the history a comparison only when a scenario finished or the current
  // object changed under them. A click that finished nothing waits for the next event: the
  // scenarios that change the picture as they start ("Delete Veretx", "Insert Vertex", "Delete
  // Element", "Put On Top") end with that event, once the covers are corrected, and so make one
  // change, not a half one and then the rest.
  inputSinceLook = true;
  if (history && !replaying && ownRoot && (message == WM_MOUSEMOVE || finishedInEvent) &&
      (history->IsDirty() || history->WatchedRoot() != ownRoot->GetCurrentObject()))
    look();
  CalcShiftState();
  const char* text = nullptr;
  unsigned short pointerId = kIdlePointer;
  if (rootEditor->LoadDecoration(paper, text, pointerId)) {
    SetDescription(VK_STRING(text ? text : ""));
    SetMousePointer(pointerId);
    if (IsFlag(StandAlone) && descriptionSink && text) descriptionSink->ShowText(text);
  } else {
    SetDescription(VK_STRING(kIdleDescription));
    SetMousePointer(kIdlePointer);
  }
  return lastEditResult != 0 ? 1 : 0;
}

void VK_GEDITOR_INTERFACE::CalcShiftState() {
  const unsigned long mask = AltKey | CtrlKey | ShiftKey;
  previousKeys = (previousKeys & ~mask) | (currentKeys & mask);
}

unsigned long VK_GEDITOR_INTERFACE::GetShiftState() const {
  const unsigned long keys[3] = {AltKey, CtrlKey, ShiftKey};
  for (unsigned long i = 0; i < 3; ++i) {
    const bool now = (currentKeys & keys[i]) != 0, before = (previousKeys & keys[i]) != 0;
    if (now && !before) return i;
    if (now && before) return 3 + i;
    if (!now && before) return 6 + i;
  }
  return 9;
}

// ---------------------------------------------------------------------------------------------
// Coordinates

void VK_GEDITOR_INTERFACE::TransformScreenPointToPaper(VK_POINT* points, unsigned long count) const {
  if (!points || view.fxM11 == 0 || view.fxM22 == 0) return;
  for (unsigned long i = 0; i < count; ++i) {
    points[i].x = static_cast<int32_t>((int64_t(points[i].x) - view.lM31) * 65536 / view.fxM11);
    points[i].y = static_cast<int32_t>((int64_t(points[i].y) - view.lM32) * 65536 / view.fxM22);
  }
}

unsigned long VK_GEDITOR_INTERFACE::TransformScreenWidthToPaper(unsigned long w) const {
  if (view.fxM11 == 0) return w;
  return static_cast<uint32_t>(uint64_t(w) * 65536 / static_cast<uint32_t>(view.fxM11));
}

unsigned long VK_GEDITOR_INTERFACE::TransformScreenHeightToPaper(unsigned long h) const {
  if (view.fxM22 == 0) return h;
  return static_cast<uint32_t>(uint64_t(h) * 65536 / static_cast<uint32_t>(view.fxM22));
}

VK_POINT VK_GEDITOR_INTERFACE::PaperToWindow(const VK_POINT& p) const { return worldToDevice(view, p); }

vk_boolean VK_GEDITOR_INTERFACE::DecodeRectangle(VK_RECTANGLE& r) const {
  const VK_POINT t = VK_EDGE::GetVertexHitCover();
  VK_POINT a(r.x1 - t.x, r.y1 - t.y), b(r.x2 + t.x, r.y2 + t.y);
  a = worldToDevice(view, a);
  b = worldToDevice(view, b);
  r = VK_RECTANGLE(a.x, a.y, b.x + 1, b.y + 1);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// View

void VK_GEDITOR_INTERFACE::TransposeScreen(const VK_POINT& d) {
  shift += d;
  VK_TRANSFORM_MATRIX s;
  s.Transpose(d);
  view = view * s;
  applyView();
  Invalidate();
}

vk_boolean VK_GEDITOR_INTERFACE::ScaleScreen(double f) {
  const VK_RECTANGLE r = GetRectangle();
  return ScaleScreenAbout(f, VK_POINT(r.Width() / 2, r.Height() / 2));
}

vk_boolean VK_GEDITOR_INTERFACE::ScaleScreenAbout(double f, const VK_POINT& c) {
  const double next = scaleFactor * f;
  if (!(next <= 10.0)) return 0;
  scaleFactor = next;
  VK_TRANSFORM_MATRIX toOrigin, scale, back;
  toOrigin.Transpose(VK_POINT(-c.x, -c.y));
  scale.HorizontalScaling(f);
  scale.VerticalScaling(f);
  back.Transpose(c);
  view = view * toOrigin * scale * back;
  applyView();
  EstablishHitTolerance();
  Invalidate();
  return 1;
}

void VK_GEDITOR_INTERFACE::EstablishHitTolerance() const {
  const long t = static_cast<long>(TransformScreenWidthToPaper(4));
  VK_EDGE::SetVertexHitCover(VK_POINT(t, t));
  VK_EDGE::SetLineHitDelta(t * t);
}

// ---------------------------------------------------------------------------------------------
// Painting

vk_boolean VK_GEDITOR_INTERFACE::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  // The window and the update area in paper units. Paper units and pixels round differently
  // at most zooms, so both are taken a pixel and a unit wider all round: otherwise an edge
  // column or row of the update area could stay unpainted. Drawing is clipped to the update
  // area all the same.
  const auto toPaper = [this](VK_RECTANGLE r) {
    r.Normalize();
    VK_POINT c[2] = {deviceToWorld(view, VK_POINT(r.x1 - 1, r.y1 - 1)), deviceToWorld(view, VK_POINT(r.x2 + 1, r.y2 + 1))};
    VK_RECTANGLE p(c[0], c[1]);
    p.Normalize();
    return VK_RECTANGLE(p.x1 - 1, p.y1 - 1, p.x2 + 1, p.y2 + 1);
  };
  const VK_RECTANGLE v = toPaper(GetRectangle()), u = toPaper(update);

  // The feedback goes first, so that painting over it leaves no half of it behind.
  RECTL limits = v.ToRECTL();
  GpiSetViewingLimits(ps, &limits);
  if (rootEditor) {
    ps.XORDrawingOn();
    rootEditor->HideXOR(ps, nullptr);
  }
  // The navigation rubber band likewise, and it comes back last.
  const bool rubberBand = navFeedbackShown && (navigationMode == NavMove || navigationMode == NavScaleEnd);
  if (rubberBand) drawNavigationFeedback(ps, navigationMode == NavScaleEnd, workPoint, secondPoint);
  limits = u.ToRECTL();
  GpiSetViewingLimits(ps, &limits);
  ps.XORDrawingOff();
  ps.SetColor(static_cast<LONG>(workplaceColor));
  GpiSetPattern(ps, PATSYM_DEFAULT);
  ps.Box(u, DRO_OUTLINEFILL);

  const VK_RECTANGLE& paper = PaperRectangle;
  ps.SetColor(kOutsidePaper);
  if (v.x1 < paper.x1) ps.Box(VK_RECTANGLE(v.x1, v.y1, paper.x1 - 1, v.y2), DRO_OUTLINEFILL);
  if (v.y1 < paper.y1) ps.Box(VK_RECTANGLE(v.x1, v.y1, v.x2, paper.y1 - 1), DRO_OUTLINEFILL);
  if (v.x2 > paper.x2) ps.Box(VK_RECTANGLE(paper.x2 + 1, v.y1, v.x2, v.y2), DRO_OUTLINEFILL);
  if (v.y2 > paper.y2) ps.Box(VK_RECTANGLE(v.x1, paper.y2 + 1, v.x2, v.y2), DRO_OUTLINEFILL);

  VK_ZSELECT_TREE selected;
  zorder->Select(u, selected);
  selected.PaintContains(ps);

  limits = v.ToRECTL();
  GpiSetViewingLimits(ps, &limits);
  if (rootEditor) {
    POINTL pl{0, 0};
    VK_POINT at(0, 0);
    if (GetHandle() && WinQueryPointerPos(HWND_DESKTOP, &pl)) {
      WinMapWindowPoints(HWND_DESKTOP, GetHandle(), &pl, 1);
      at = deviceToWorld(view, VK_POINT(pl));
    }
    ps.XORDrawingOn();
    rootEditor->ShowXOR(ps, &at);
    ps.XORDrawingOff();
  }
  if (rubberBand) drawNavigationFeedback(ps, navigationMode == NavScaleEnd, workPoint, secondPoint);
  GpiSetPattern(ps, PATSYM_DEFAULT);
  ps.XORDrawingOn();
  RefreshMouse();
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Pointer, controls, views

void VK_GEDITOR_INTERFACE::RefreshMouse() {
  if (!GetHandle()) return;
  POINTL pl;
  if (WinQueryPointerPos(HWND_DESKTOP, &pl)) WinSetPointerPos(HWND_DESKTOP, pl.x, pl.y);
}

void VK_GEDITOR_INTERFACE::hideSet(ControlSet set) {
  Controls& c = controlSets[set];
  if (c.hidden) return;
  c.hidden = true;
  for (int i = 0; i < 6; ++i) {
    const unsigned long id = kControlSets[set][i];
    VK_WINDOW* child = id ? GetChild(id) : nullptr;
    HWND h = child ? child->GetHandle() : NULLHANDLE;
    c.windows[i] = h;
    c.wasShowing[i] = h && WinIsWindowVisible(h);
    if (c.wasShowing[i]) WinShowWindow(h, FALSE);
  }
}

void VK_GEDITOR_INTERFACE::showSet(ControlSet set) {
  Controls& c = controlSets[set];
  if (!c.hidden) return;
  c.hidden = false;
  for (int i = 0; i < 6; ++i) {
    if (c.wasShowing[i] && c.windows[i]) WinShowWindow(c.windows[i], TRUE);
    c.windows[i] = NULLHANDLE;
    c.wasShowing[i] = false;
  }
}

// The library save windows run as modal dialogs owned by this window, so that the name is typed
// before editing goes on; a window without a platform window only records the request.
void VK_GEDITOR_INTERFACE::ShowElementSaver(VK_GELEMENT* element, const VK_RECTANGLE& where) {
  saverElement = element;
  if (!GetHandle() || !element) return;
  VK_FRAME dialog(VK_VCOORD(where), "Add to lib", new VK_ELEMENT_SAVER(element), FCF_TITLEBAR | FCF_DLGBORDER);
  delete dialog.RunModal(this);
}

void VK_GEDITOR_INTERFACE::ShowObjectSaver(VK_GOBJECT* object, const VK_RECTANGLE& where) {
  saverObject = object;
  if (!GetHandle() || !object) return;
  VK_FRAME dialog(VK_VCOORD(where), "Add to lib", new VK_OBJECT_SAVER(object), FCF_TITLEBAR | FCF_DLGBORDER);
  delete dialog.RunModal(this);
}

uint32_t VK_GEDITOR_INTERFACE::GetDefaultForeColor() const { return defaultTexture->GetForeColor(); }
uint32_t VK_GEDITOR_INTERFACE::GetDefaultBackColor() const { return defaultTexture->GetBackColor(); }

void VK_GEDITOR_INTERFACE::SetDefaultForeColor(uint32_t rgb) {
  defaultTexture->SetForeColor(rgb);
  VK_GELEMENT::SetDefaultForeColor(VK_RGB(rgb));
}

void VK_GEDITOR_INTERFACE::SetDefaultBackColor(uint32_t rgb) {
  defaultTexture->SetBackColor(rgb);
  VK_GELEMENT::SetDefaultBackColor(VK_RGB(rgb));
}

void VK_GEDITOR_INTERFACE::MoveMouseToWorkPoint() {
  if (!GetHandle()) return;
  POINTL pl{workPoint.x, workPoint.y};
  WinMapWindowPoints(GetHandle(), HWND_DESKTOP, &pl, 1);
  WinSetPointerPos(HWND_DESKTOP, pl.x, pl.y);
}

VK_POINT VK_GEDITOR_INTERFACE::PointerPaperPosition() const {
  POINTL pl{0, 0};
  if (!GetHandle() || !WinQueryPointerPos(HWND_DESKTOP, &pl)) return VK_POINT(0, 0);
  WinMapWindowPoints(HWND_DESKTOP, GetHandle(), &pl, 1);
  return deviceToWorld(view, VK_POINT(pl));
}

VK_VISUAL_VIEW* VK_GEDITOR_INTERFACE::GetVisView() {
  if (visView) return visView;
  visView = new VK_VISUAL_VIEW;
  visFrame = new VK_FRAME(VK_VCOORD(VK_RECTANGLE(300, 20, 399, 119)), "Activ Visualizaer", visView,
                          VK_FRAME::DefaultFlags | FCF_TOOLWINDOW);
  visFrame->RemoveStyle(WS_VISIBLE);
  AddChild(VisualViewId, visFrame);
  return visView;
}

void VK_GEDITOR_INTERFACE::SetWorkplaceColor(uint32_t rgb) {
  workplaceColor = rgb;
  Invalidate();
}

MRESULT VK_Gobject_Editor_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return VK_WINDOW::DispatchMessage(hwnd, msg, mp1, mp2, WinDefWindowProc);
}

unsigned long VK_GEDITOR_INTERFACE::Revision() const { return history ? history->StateId() : 0; }
