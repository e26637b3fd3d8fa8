// The object editor: edits one graphic object, an ordered list of elements. Its scenarios act
// on whole elements: edit an element's contours (through a nested element editor), create
// elements (from a contour kind, a rectangle, a text, a library element), move, copy, rotate,
// scale and shear them, set their colours and texture, put one on top, delete one, save one
// into the element library. Every change reaches the window's z-order index and invalidates
// the changed area. "Edit Element" is frozen from the start, so a left click on an element
// edits it.
#pragma once

#include "VK_GEDIT.h"
#include "vk_tmatr.h"

class VK_GELEMENT;
class VK_GELEMENT_EDITOR;
class VK_GOBJECT;
class VK_GTEXT;
class VK_MAGIC_MENU;

class VK_GRAPH_API VK_GOBJECT_EDITOR : public VK_GRAPHICAL_EDITOR {
 public:
  static constexpr unsigned long Id = 4612;
  static constexpr unsigned long FreezSlots = 20;
  // Window id of the "Element" menu.
  static constexpr unsigned long ElementMenuId = 310;
  // Rows of the table by their place.
  enum Row {
    BuildElementRow = 0, EditElementRow = 1, BeforeCreationRow = 2, ElementCreationRow = 3, MoveRow = 4,
    CopyRow = 5, ForeColorRow = 6, KillRow = 7, PopUpRow = 8, BackColorRow = 9, TextureRow = 10, RoteRow = 11,
    LibraryRow = 12, HorizScaleRow = 13, VertScaleRow = 14, ScaleRow = 15, HorizShiftRow = 16, VertShiftRow = 17,
    LibCreationRow = 18, TextCreationRow = 19
  };

  VK_GOBJECT_EDITOR();
  explicit VK_GOBJECT_EDITOR(VK_GOBJECT* object);
  // Copies the object and the selected element. The nested element editor is owned by one
  // editor only: the copy starts without one.
  VK_GOBJECT_EDITOR(const VK_GOBJECT_EDITOR& other);
  ~VK_GOBJECT_EDITOR() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  USER_PROPERTY* StandardPropertyArray() const override;
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override;

  void PaintXOR(VK_PSPACE& space, const VK_POINT* points, vk_boolean show) const override;
  vk_boolean DecodeHit(const VK_POINT& point, HIT_RESULT& hit) const override;
  VK_OBJECT* GetCurrentData() const override;
  SCENARIO_DEF* GetCreationScenario(unsigned long code, const VK_POINT& point) override;
  vk_boolean DisplayScenarioList(const VK_POINT& windowPoint, const HIT_RESULT& hit) const override;
  vk_boolean FreezScenario(SCENARIO_DEF* row) override;
  EDIT_SCENARIO* GetScenario() const override;
  void SetScenario(EDIT_SCENARIO* record) override;
  SCENARIO_DEF* FullScenariosArray() const override;
  SCENARIO_DEF** GetFreezArray() const override;
  unsigned long GetFreezArrayLength() const override;

  // ---- Handlers, in this order.
  virtual unsigned long EditContains(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long BuildElement(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long MoveElement(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long CopyElement(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long SetForeColor(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long SetBackColor(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long ApplyTexture(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long RoteElement(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long HorizScale(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long VertScale(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long ScaleElement(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long HorizShift(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long VertShift(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long AddElementToLib(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long PopUpElement(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long KillElement(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long BeforeElementCreation(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long ProcessElementCreation(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long ElementEdition(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long ProcessLibCreation(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long ProcessTextCreation(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  // Events 204, 205, 206 from menu items: creation of an element from a contour kind.
  virtual vk_boolean CreateNewElement(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);

  // ---- Other operations
  void Mark(VK_PSPACE& space);
  void Unmark(VK_PSPACE& space);
  vk_boolean ShowMenu(const VK_POINT& point, unsigned long kind) const;
  VK_MAGIC_MENU* GetElementMenu() const;
  VK_GELEMENT_EDITOR* FindOrCreateEditor(const HIT_RESULT& hit) const;
  vk_boolean PrepareForEdit(const VK_POINT& point);
  void PutOnTop(VK_GELEMENT* element);
  VK_GELEMENT* CreateAndBuildElement(const VK_POINT& point, unsigned long classId);
  void InsertAndBuildElement(VK_GELEMENT* element);
  vk_boolean CreateElementUseEdge(unsigned long contourClass);
  vk_boolean CreateElementAsRectangle(unsigned char style);
  vk_boolean CreateElementAsText(VK_GTEXT* text);
  vk_boolean CreateElementUseLib(VK_GELEMENT* element);
  void CorrectEditors();
  void MakeTransformation(const VK_TRANSFORM_MATRIX& m);
  void FixTransformation();
  void ExitTransformation();

  VK_GOBJECT* GetObject() const { return object; }
  void SetObject(VK_GOBJECT* o) { object = o; }
  VK_GELEMENT* GetSelected() const { return selected; }
  VK_GELEMENT* GetWorking() const { return working; }
  VK_GELEMENT_EDITOR* GetElementEditor() const { return elementEditor; }
  // Whether a handler is one of those that nest the element editor (the root editor keeps
  // element editing going across objects with it).
  static bool IsElementEditingHandler(VK_SCENARIO_HANDLER h);
  // The element scenario pinned for a click on an element ("Edit Element" unless the user froze
  // another one), or null.
  SCENARIO_DEF* PinnedElementRow() const;
  // Takes up the pinned element scenario again after the editors were rebuilt without a click
  // (a new current object, an undo): "Edit Element" starts at once; a palette scenario opens its
  // palette again; any other waits for its click.
  void ResumePinned(const VK_POINT& point);
  // Puts row 1 ("Edit Element") into the first slot of the freeze array, once per process.
  static void InitFreezer();
  // The scenario table, built on first use.
  static SCENARIO_DEF* table();

 protected:
  unsigned long EdgesElementEdition(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  // Whether the running scenario is one that nests the element editor.
  bool IsEdgeEditon() const;
  void setEditor(VK_GELEMENT_EDITOR* e);
  void dropEditor();
  void switchEditorTo(VK_GELEMENT* element, const VK_POINT& p, bool prepare);
  void outline(const VK_GELEMENT* e) const;
  void invalidate(VK_RECTANGLE r) const;
  void hideControls() const;
  void showControls() const;
  void setDecoration(unsigned long pointer, const char* hint);
  // Changes and transformations with a working copy.
  unsigned long transformation(int which, unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  unsigned long moveOrCopy(bool copy, unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  unsigned long colours(int which, unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  void applyColours(int which, VK_GELEMENT* e);
  // The working copy's outline erased and the copy destroyed, the object's cover and marks
  // corrected (a cancel).
  void dropWorking();
  // Codes after the start of placing a text or a library element.
  unsigned long placement(unsigned long code);
  // Codes 5 and 6 of the scenarios with a working copy: marks and outline off or on.
  unsigned long toggleWorking(bool show);
  // FreezScenario without the feedback: the row frozen, the palettes it wants shown, a colour
  // or texture pick started at once.
  vk_boolean freezAndStart(SCENARIO_DEF* row);

  VK_GOBJECT* object;
  VK_GELEMENT* selected;
  VK_GELEMENT* working;
  VK_GELEMENT_EDITOR* elementEditor;
  double base1, base2;
  unsigned long createClass;
  unsigned long createArg;
  unsigned char marked;

  static EDIT_SCENARIO* running;
  static SCENARIO_DEF** freezSlots;
};
