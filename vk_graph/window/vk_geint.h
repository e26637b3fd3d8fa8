// The editor window: the one window in which a picture is drawn and edited. It keeps the view
// transformation between paper units and window pixels (zoom and scroll), the z-order index it
// paints through, the last hit and the modifier keys, and turns pointer input into calls of the
// scenario engine through its top editor (MouseEditHandle). Painting hides the editors'
// exclusive-or feedback first and shows it again last, so a repaint never leaves a trace.
#pragma once

#include <string>

#include "VK_EDGE.h"
#include "VK_PSPACE.h"
#include "VK_WINDOW.h"
#include "vk_graph_export.h"
#include "vk_tmatr.h"

class VK_COLOR_PALETTE;
class VK_EDIT_HISTORY;
class VK_EVENT;
class VK_FRAME;
class VK_GELEMENT;
class VK_GOBJECT;
class VK_GOBJECT_EDITOR;
class VK_GELEMENT_EDITOR;
class VK_EDGE_EDITOR;
class VK_GRAPHICAL_EDITOR;
class VK_MAGIC_MENU;
class VK_OBJECT_PAPER;
class VK_OBJECT_VIEW;
class VK_QTREE;
class VK_ROOT_EDITOR;
class VK_SLIST;
class VK_TEXTURE;
class VK_TEXTURE_CLIENT;
class VK_VISUAL_VIEW;
class VK_VMENU;
struct USER_PROPERTY;

// Optional receiver of the window's descriptions in stand-alone mode.
class VK_GRAPH_API VK_DESCRIPTION_SINK {
 public:
  virtual ~VK_DESCRIPTION_SINK();
  virtual void ShowText(const char* text) = 0;
  virtual void ShowColor(uint32_t rgb) = 0;
};

class VK_GRAPH_API VK_GEDITOR_INTERFACE : public VK_VWINDOW {
 public:
  static constexpr unsigned long Id = 4633;
  // Window flag of stand-alone mode (the window was handed in).
  static constexpr unsigned long StandAlone = 0x4000;
  // The paper at the start, in paper units.
  static const VK_RECTANGLE PaperRectangle;
  // Modifier bits of mouse and character messages.
  static constexpr unsigned long ShiftKey = 0x08, CtrlKey = 0x10, AltKey = 0x20;
  // Child ids of the control sets the editors hide while they drag.
  // The visual view's frame: not 310, which the object editors' "Element" menu holds.
  static constexpr unsigned long VisualViewId = 320;

  // Child ids of the window's menus, tool windows and palettes.
  static constexpr unsigned long ElCreateMenuId = 300, WorkplaceMenuId = 302, BrowserId = 303,
                                 StartEdgeMenuId = 305, ColorPaletteId = 306, TexturePaletteId = 307,
                                 ObjectMenuId = 308, HelpMenuId = 316, NavigationMenuId = 317,
                                 ScenarioListMenuId = 52;
  // Navigation modes: 0 editing, 1 move to centre, 2 and 3 transpose (mark, move), 4 and 5 zoom
  // to a rectangle (first corner, second corner).
  enum NavigationMode : unsigned char {
    Editing = 0, NavCenter = 1, NavMark = 2, NavMove = 3, NavScaleStart = 4, NavScaleEnd = 5
  };
  // A window without a picture or editors of its own: an embedding program (or a test) hands it
  // an editor with SetRootEditor and files objects into its index itself.
  enum BareTag { Bare };

  // No platform window; a hosted editor gets one from SystemCreate.
  VK_GEDITOR_INTERFACE();
  explicit VK_GEDITOR_INTERFACE(BareTag);
  // Stand-alone: adopts the platform window, subclasses it with VK_Gobject_Editor_Proc and binds
  // the presentation space to it.
  explicit VK_GEDITOR_INTERFACE(HWND hwnd);
  explicit VK_GEDITOR_INTERFACE(const VK_VCOORD& position);
  // The window's attributes; a picture and editors of its own, as a new window has.
  VK_GEDITOR_INTERFACE(const VK_GEDITOR_INTERFACE& other);
  VK_GEDITOR_INTERFACE& operator=(const VK_GEDITOR_INTERFACE&) = delete;
  ~VK_GEDITOR_INTERFACE() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // Registers the window class "VK_GEDITOR_INTERFACE::" once per process.
  static void RegisterClass();
  // Makes the platform window of the class "VK_GEDITOR_INTERFACE::" (clipping its siblings)
  // inside the parent window, or on the desktop without one; false while the parent has no
  // platform window.
  vk_boolean SystemCreate() override;
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  vk_boolean MouseMove(const VK_POINT& point, unsigned short hitTest, unsigned short keyFlags) override;
  vk_boolean MouseButtonClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                              unsigned short keyFlags) override;
  vk_boolean KeyboardEvent(unsigned short keyFlags, unsigned char repeat, unsigned char scanCode,
                           unsigned short character, unsigned short virtualKey) override;
  void ShowDescription(const VK_STRING& text) override;
  // The wheel scrolls the view up and down (with Shift: left and right) and with Ctrl zooms it,
  // a scroll or zoom step a notch.
  vk_boolean MouseWheel(const VK_POINT& point, short delta, unsigned short keyFlags) override;
  USER_PROPERTY* StandardPropertyArray() const override;
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override;

  // ---- Event handlers, in this order (the event table routes menu choices to them).
  virtual vk_boolean CreateNewObject(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);
  virtual vk_boolean ShowScenarioList(VK_OBJECT* data, VK_EVENT* event, unsigned short param,
                                      VK_FROZEN_CALL* target);
  virtual vk_boolean SetForeColor(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);
  virtual vk_boolean SetBackColor(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);
  virtual vk_boolean SetTexture(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);
  virtual vk_boolean CreateElementUseEdge(VK_OBJECT* data, VK_EVENT* event, unsigned short param,
                                          VK_FROZEN_CALL* target);
  virtual vk_boolean CreateElementAsRectangle(VK_OBJECT* data, VK_EVENT* event, unsigned short param,
                                              VK_FROZEN_CALL* target);
  virtual vk_boolean CreateElementUseLib(VK_OBJECT* data, VK_EVENT* event, unsigned short param,
                                         VK_FROZEN_CALL* target);
  virtual vk_boolean CreateElementAsText(VK_OBJECT* data, VK_EVENT* event, unsigned short param,
                                         VK_FROZEN_CALL* target);
  virtual vk_boolean MakeNavigation(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);
  virtual vk_boolean ShowHelp(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);

  // ---- Menus, each built on first use and kept as a child window.
  VK_MAGIC_MENU* GetWorkplaceMenu();
  VK_MAGIC_MENU* GetObjectMenu();
  VK_MAGIC_MENU* GetNavigationMenu();
  VK_MAGIC_MENU* GetElCreateMenu();
  VK_MAGIC_MENU* GetHelpMenu();
  VK_MAGIC_MENU* GetStartEdgeMenu();
  void AddZOrder(VK_VMENU* menu);
  // 'b': kept for the key's sake; does nothing.
  void DesktopToBitmap() {}

  // ---- Navigation
  unsigned char GetNavigationMode() const { return navigationMode; }
  // The steps of the navigation modes: each takes a message and a window point and answers the
  // next mode.
  unsigned char MoveToCenter(unsigned long message, const VK_POINT& point);
  unsigned char MoveOnVector(unsigned long message, const VK_POINT& point);
  unsigned char MouseScale(unsigned long message, const VK_POINT& point);
  const VK_POINT& GetSecondPoint() const { return secondPoint; }

  // ---- Input
  // The pointer entry: message (0x70, 0x413, 0x416, 0x419, or 1) and a window point. False
  // without an editor; otherwise whether the editor chain took the event.
  vk_boolean MouseEditHandle(unsigned long message, const VK_POINT& point);
  void UpdateShiftState(unsigned long flags) { currentKeys = flags; }
  void CalcShiftState();
  // 0-2 Alt, Ctrl, Shift just pressed; 3-5 held; 6-8 released; 9 none.
  unsigned long GetShiftState() const;
  const HIT_RESULT& GetLastHit() const { return *lastHit; }
  // The result of the last MouseEditHandle's editor chain (what MakeYourBusiness answered).
  unsigned long LastEditResult() const { return lastEditResult; }

  // ---- Editors and picture
  // The editor the window's input goes to (not owned).
  void SetRootEditor(VK_GRAPHICAL_EDITOR* editor);
  VK_GRAPHICAL_EDITOR* GetRootEditor() const { return rootEditor; }
  VK_QTREE* GetZOrder() const { return zorder; }
  // The window's own picture and editors (null in a bare window).
  VK_OBJECT_PAPER* GetPaper() const { return paper; }
  VK_OBJECT_VIEW* GetObjectView() const { return objectView; }
  VK_FRAME* GetBrowserFrame() const { return browserFrame; }
  VK_ROOT_EDITOR* GetRoot() const { return ownRoot; }
  // A new object named name under parent (null: top level), filed into the index in front and
  // made the current object.
  void AddNewObject(VK_GOBJECT* parent, const char* name);
  // o filed into the index after `after` (flag as the index takes it) and made current.
  void AddNewObject(VK_GOBJECT* o, VK_GOBJECT* after, vk_boolean flag);
  // o filed into the index only.
  void BuildNewObject(VK_GOBJECT* o, VK_GOBJECT* after);
  void AddObjectFromLib(VK_GOBJECT* object, VK_GOBJECT* parent, vk_boolean flag);
  void SelectObject(const VK_GOBJECT* o);
  // The first object of the paper's tree hit at p (paper units), made current; null if none.
  VK_GOBJECT* SelectObject(const VK_POINT& p);
  VK_GOBJECT_EDITOR* GetObjectEditor(const VK_GOBJECT* o) const;
  // The editors of the most recently initialised editor window.
  static VK_GEDITOR_INTERFACE* Current() { return current; }
  static VK_GOBJECT_EDITOR* CurrentObjectEditor();
  static VK_GELEMENT_EDITOR* CurrentElementEditor();
  static VK_EDGE_EDITOR* CurrentEdgeEditor();
  // The picture replaced: the paper's objects become those of the list (taken over, the list
  // is left empty), the index and the browser are rebuilt and the first object is edited. An
  // empty list gets an empty "First Object". Scenarios running end first.
  void TakePicture(VK_SLIST& objects);
  // A number for the picture as it stands: it changes with every change, goes back with an undo
  // and forward with a redo (a host compares it with the one it saw when it saved).
  unsigned long Revision() const;
  VK_PSPACE& GetPresentationSpace() { return space; }

  // ---- Edit history (a window with a picture of its own). Every change to the picture is one
  // step. Undo and Redo first end the running scenarios (a change that ending them makes is a
  // step of its own, undone first), then put the picture back, with the index, the browser and
  // the screen, and go on editing the current object (the first object when it is gone). A new
  // change drops the steps that could be redone; TakePicture starts an empty history.
  vk_boolean Undo();
  vk_boolean Redo();
  vk_boolean CanUndo() const;
  vk_boolean CanRedo() const;
  void ClearHistory();
  // The cap on the memory the steps hold (oldest steps dropped first).
  void SetHistoryLimit(size_t bytes);
  VK_EDIT_HISTORY* GetHistory() const { return history; }
  // Records what changed since the history last looked. The window's input, the browser and
  // the creation commands call it; a host that changes the picture itself calls it after.
  void NoteChanges();
  // The scenario engine: a scenario of `editor` has finished with `result` (its data may have
  // changed, whatever the result says).
  virtual void ScenarioFinished(VK_GRAPHICAL_EDITOR* editor, unsigned long result);

  // ---- Coordinates
  void TransformScreenPointToPaper(VK_POINT* points, unsigned long count) const;
  unsigned long TransformScreenWidthToPaper(unsigned long w) const;
  unsigned long TransformScreenHeightToPaper(unsigned long h) const;
  // Paper to window pixels in place, widened by the vertex hit cover and one pixel at the right
  // and top: the screen area of an edited item.
  vk_boolean DecodeRectangle(VK_RECTANGLE& r) const;
  // The view matrix applied to a paper point (what DecodeRectangle uses for one point).
  VK_POINT PaperToWindow(const VK_POINT& p) const;
  const VK_TRANSFORM_MATRIX& GetViewMatrix() const { return view; }

  // ---- View
  void TransposeScreen(const VK_POINT& d);
  // Scales about the window centre; a scale factor above 10 is refused (false).
  vk_boolean ScaleScreen(double f);
  // The same about a point of the window (pixels): the paper under it stays where it is.
  vk_boolean ScaleScreenAbout(double f, const VK_POINT& c);
  void ZoomIn() { ScaleScreen(1.0 - zoomStep); }
  void ZoomOut() { ScaleScreen(1.0 + zoomStep); }
  void ScrollUp();
  void ScrollDown();
  void ScrollLeft();
  void ScrollRight();
  long PhisicalWidth() const;
  long PhisicalHeight() const;
  void SetModelPoint(const VK_POINT&) {}
  void RefreshZorder() {}
  void PaintChain(VK_PSPACE& ps);
  double GetScaleFactor() const { return scaleFactor; }
  // Sets the edges' hit tolerances for this window's zoom (4 pixels); the window calls it
  // before it hit-tests, so windows at different zooms each pick 4 pixels wide.
  void EstablishHitTolerance() const;

  // ---- Pointer, description, controls
  // A fresh pointer move: the pointer set where it is.
  void RefreshMouse();
  void SetDescriptionSink(VK_DESCRIPTION_SINK* sink) { descriptionSink = sink; }
  VK_DESCRIPTION_SINK* GetDescriptionSink() const { return descriptionSink; }
  // The tool windows the editors hide while they drag, in three sets: all of them, those of
  // contour editing, those of element editing. Hiding remembers which were showing; showing
  // brings back only those.
  void HideAllControl() { hideSet(AllControls); }
  void ShowAllControl() { showSet(AllControls); }
  void HideEdgeControl() { hideSet(EdgeControls); }
  void ShowEdgeControl() { showSet(EdgeControls); }
  void HideElementControl() { hideSet(ElementControls); }
  void ShowElementControl() { showSet(ElementControls); }
  vk_boolean AreControlsHidden() const { return controlSets[AllControls].hidden ? 1 : 0; }
  vk_boolean AreEdgeControlsHidden() const { return controlSets[EdgeControls].hidden ? 1 : 0; }

  // ---- Palettes and tool windows the editors open, made on first use (the colour palette as
  // child 306, the texture palette's frame as child 307). Which colour palette is showing is
  // kept as well, so that a window without a platform window can be asked too.
  enum PaletteKind { NoPalette = 0, ForeColorPalette = 1, BackColorPalette = 2 };
  virtual void ShowForeColorPalette();
  virtual void ShowBackColorPalette();
  virtual void HideColorPalette();
  virtual void ShowTexturePalette();
  virtual void HideTexturePalette();
  VK_COLOR_PALETTE* GetColorPalette() const { return colorPaletteWindow; }
  VK_TEXTURE_CLIENT* GetTextureClient() const { return textureClient; }
  VK_FRAME* GetTextureFrame() const { return textureFrame; }
  // The help viewer ShowHelp started last (0: none, or it could not be started) and the
  // parameters it was given.
  HAPP HelpApp() const { return helpApp; }
  const std::string& LastHelpParameters() const { return lastHelpParameters; }
  PaletteKind ColorPaletteShown() const { return colorPalette; }
  bool TexturePaletteShown() const { return texturePaletteShown; }
  // The window that saves an element into the element library, over the rectangle (desktop
  // pixels), run as a modal dialog; without a platform window the request is only recorded.
  virtual void ShowElementSaver(VK_GELEMENT* element, const VK_RECTANGLE& where);
  VK_GELEMENT* SaverRequested() const { return saverElement; }
  // The same for an object and the object library.
  virtual void ShowObjectSaver(VK_GOBJECT* object, const VK_RECTANGLE& where);
  VK_GOBJECT* ObjectSaverRequested() const { return saverObject; }

  // ---- Colours and texture of new elements
  VK_TEXTURE* GetDefaultTexture() const { return defaultTexture; }
  uint32_t GetDefaultForeColor() const;
  uint32_t GetDefaultBackColor() const;
  void SetDefaultForeColor(uint32_t rgb);
  void SetDefaultBackColor(uint32_t rgb);

  // The point navigation starts from (window pixels), and the pointer put there.
  void SetWorkPoint(const VK_POINT& p) { workPoint = p; }
  const VK_POINT& GetWorkPoint() const { return workPoint; }
  void MoveMouseToWorkPoint();
  // The pointer's position in paper units ((0, 0) without a platform window).
  VK_POINT PointerPaperPosition() const;
  // The visual view of the running scenario's visualizers; made on first use.
  VK_VISUAL_VIEW* GetVisView();

  uint32_t GetWorkplaceColor() const { return workplaceColor; }
  void SetWorkplaceColor(uint32_t rgb);

 private:
  class BrowserHook;
  friend class VK_EDIT_HISTORY;
  // The index built afresh from the paper's objects.
  void rebuildIndex();
  vk_boolean replay(bool back);
  void look();
  // A new element or a placement is under way (its first click made it, a later one ends it):
  // the history looks when it ends, so that the whole creation is one step.
  bool creationUnderWay() const;
  VK_EDIT_HISTORY* history = nullptr;
  bool replaying = false;
  // Pointer input reached the editors since the history last looked.
  bool inputSinceLook = false;
  // A scenario finished while the current pointer event was handled.
  bool finishedInEvent = false;
  void init();
  // The paper, index, browser, root editor and first object of a full window.
  void initPicture();
  void hideFeedback();
  void showFeedback();
  // Slots of the menu cache.
  enum MenuSlot { WorkplaceSlot = 0, ElCreateSlot, StartEdgeSlot, ObjectSlot, HelpSlot, NavigationSlot };
  void endNavigation();
  // Draws the navigation feedback (a line, or a rectangle's outline, between window points)
  // and keeps whether it is shown.
  void navigationFeedback(bool rectangle, const VK_POINT& a, const VK_POINT& b);
  // Takes away the feedback between the work point and the second point when it is shown.
  void eraseNavigationFeedback(bool rectangle);
  void drawNavigationFeedback(VK_PSPACE& ps, bool rectangle, const VK_POINT& a, const VK_POINT& b);
  void applyView();
  enum ControlSet { AllControls = 0, EdgeControls = 1, ElementControls = 2 };
  // Esc: the right click's cancel of a navigation mode or of a scenario under way.
  void cancelByKey();
  void hideSet(ControlSet set);
  void showSet(ControlSet set);
  struct Controls {
    bool hidden = false;
    HWND windows[6] = {};
    bool wasShowing[6] = {};
  };
  Controls controlSets[3];
  PaletteKind colorPalette = NoPalette;
  bool texturePaletteShown = false;
  VK_GELEMENT* saverElement = nullptr;
  VK_GOBJECT* saverObject = nullptr;
  VK_TEXTURE* defaultTexture = nullptr;
  VK_COLOR_PALETTE* colorPaletteWindow = nullptr;
  VK_TEXTURE_CLIENT* textureClient = nullptr;
  VK_FRAME* textureFrame = nullptr;
  HAPP helpApp = 0;
  std::string lastHelpParameters;
  VK_MAGIC_MENU* menus[7] = {};
  VK_OBJECT_PAPER* paper = nullptr;
  VK_OBJECT_VIEW* objectView = nullptr;
  VK_FRAME* browserFrame = nullptr;
  VK_ROOT_EDITOR* ownRoot = nullptr;
  BrowserHook* browserHook = nullptr;
  static VK_GEDITOR_INTERFACE* current;
  int wheelRest = 0;

  VK_PSPACE space;
  VK_GRAPHICAL_EDITOR* rootEditor;
  VK_POINT workPoint, secondPoint;
  HIT_RESULT* lastHit;
  VK_TRANSFORM_MATRIX view;
  VK_POINT shift;
  double scaleFactor, scrollFraction, zoomStep;
  uint32_t workplaceColor;
  VK_DESCRIPTION_SINK* descriptionSink;
  VK_VISUAL_VIEW* visView;
  VK_FRAME* visFrame;
  unsigned long previousKeys, currentKeys;
  VK_QTREE* zorder;
  unsigned char navigationMode;
  // The navigation feedback between the work point and the second point is on the screen.
  bool navFeedbackShown = false;
  unsigned long lastEditResult;
};

// The window procedure of the editor window's class.
VK_GRAPH_API MRESULT VK_Gobject_Editor_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
