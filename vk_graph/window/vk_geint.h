// The editor window: the one window in which a picture is drawn and edited. It keeps the view
// transformation between paper units and window pixels (zoom and scroll), the z-order index it
// paints through, the last hit and the modifier keys, and turns pointer input into calls of the
// scenario engine through its top editor (MouseEditHandle). Painting hides the editors'
// exclusive-or feedback first and shows it again last, so a repaint never leaves a trace.
#pragma once

#include "VK_EDGE.h"
#include "VK_PSPACE.h"
#include "VK_WINDOW.h"
#include "vk_graph_export.h"
#include "vk_tmatr.h"

class VK_GELEMENT;
class VK_GOBJECT;
class VK_GRAPHICAL_EDITOR;
class VK_QTREE;
class VK_TEXTURE;
class VK_VISUAL_VIEW;
class VK_FRAME;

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
  static constexpr unsigned long VisualViewId = 310;

  // No platform window; a hosted editor gets one from SystemCreate.
  VK_GEDITOR_INTERFACE();
  // Stand-alone: adopts the platform window, subclasses it with VK_Gobject_Editor_Proc and binds
  // the presentation space to it.
  explicit VK_GEDITOR_INTERFACE(HWND hwnd);
  explicit VK_GEDITOR_INTERFACE(const VK_VCOORD& position);
  VK_GEDITOR_INTERFACE(const VK_GEDITOR_INTERFACE&) = delete;
  VK_GEDITOR_INTERFACE& operator=(const VK_GEDITOR_INTERFACE&) = delete;
  ~VK_GEDITOR_INTERFACE() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;

  // Registers the window class "VK_GEDITOR_INTERFACE::" once per process.
  static void RegisterClass();
  vk_boolean SystemCreate() override;
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  vk_boolean MouseMove(const VK_POINT& point, unsigned short hitTest, unsigned short keyFlags) override;
  vk_boolean MouseButtonClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                              unsigned short keyFlags) override;
  vk_boolean KeyboardEvent(unsigned short keyFlags, unsigned char repeat, unsigned char scanCode,
                           unsigned short character, unsigned short virtualKey) override;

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
  VK_PSPACE& GetPresentationSpace() { return space; }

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
  void ZoomIn() { ScaleScreen(1.0 - zoomStep); }
  void ZoomOut() { ScaleScreen(1.0 + zoomStep); }
  double GetScaleFactor() const { return scaleFactor; }
  // Sets the edges' hit tolerances for this window's zoom (4 pixels); the window calls it
  // before it hit-tests, so windows at different zooms each pick 4 pixels wide.
  void EstablishHitTolerance() const;

  // ---- Pointer, description, controls
  // A fresh pointer move: the pointer set where it is.
  void RefreshMouse();
  void SetDescriptionSink(VK_DESCRIPTION_SINK* sink) { descriptionSink = sink; }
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

  // ---- Palettes and tool windows the editors open. The palette windows come with their own
  // classes; until a derived window or those classes show them, the requests are recorded.
  enum PaletteKind { NoPalette = 0, ForeColorPalette = 1, BackColorPalette = 2 };
  virtual void ShowForeColorPalette() { colorPalette = ForeColorPalette; }
  virtual void ShowBackColorPalette() { colorPalette = BackColorPalette; }
  virtual void HideColorPalette() { colorPalette = NoPalette; }
  virtual void ShowTexturePalette() { texturePaletteShown = true; }
  virtual void HideTexturePalette() { texturePaletteShown = false; }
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
  void init();
  void applyView();
  enum ControlSet { AllControls = 0, EdgeControls = 1, ElementControls = 2 };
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
  unsigned long lastEditResult;
};

// The window procedure of the editor window's class.
VK_GRAPH_API MRESULT VK_Gobject_Editor_Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
