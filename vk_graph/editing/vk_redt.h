// The root editor: the outermost editor of the editor window, editing the picture as a set of
// graphic objects. Its scenarios act on whole objects: edit an object's elements (through a
// nested object editor), move, copy, rotate, scale and shear an object, save it into the object
// library, place an object from the library. Objects are found through the window's z-order
// index; the object browser follows the current object.
#pragma once

#include "VK_GEDIT.h"
#include "vk_tmatr.h"

class VK_GOBJECT;
class VK_GOBJECT_EDITOR;
class VK_MAGIC_MENU;
class VK_OBJECT_VIEW;

class VK_GRAPH_API VK_ROOT_EDITOR : public VK_GRAPHICAL_EDITOR {
 public:
  static constexpr unsigned long Id = 4659;
  static constexpr unsigned long FreezSlots = 20;
  enum Row {
    EditObjectsRow = 0, MoveRow = 1, RoteRow = 2, CopyRow = 3, HorizScaleRow = 4, VertScaleRow = 5, ScaleRow = 6,
    HorizShiftRow = 7, VertShiftRow = 8, AddToLibRow = 9, DeleteRow = 10, FromLibRow = 11
  };

  VK_ROOT_EDITOR();
  // The first root editor made with a view is the main one.
  explicit VK_ROOT_EDITOR(VK_OBJECT_VIEW* view);
  VK_ROOT_EDITOR(const VK_ROOT_EDITOR& other);
  ~VK_ROOT_EDITOR() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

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
  virtual unsigned long MoveObject(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long RoteObject(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long CopyObject(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long HorizScale(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long VertScale(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long Scale(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long HorizShift(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long VertShift(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long AddToLib(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long DeleteObject(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  virtual unsigned long CreateObjectFromLib(unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);

  // ---- Other operations
  VK_GOBJECT_EDITOR* GetEditorFor(const VK_GOBJECT* object) const;
  VK_POINT GetCurrentSenter() const;
  void FillMenu(VK_MAGIC_MENU* menu);
  void SetCurrentObject(const VK_GOBJECT* object);
  void AddNewObject(VK_GOBJECT* object);
  void AddObjectFromLib(VK_GOBJECT* owner, VK_GOBJECT* libObject, vk_boolean flag);

  VK_GOBJECT* GetCurrentObject() const { return current; }
  VK_GOBJECT_EDITOR* GetObjectEditor() const { return objectEditor; }
  VK_GOBJECT* GetWorkObject() const { return workObject; }
  VK_OBJECT_VIEW* GetView() const { return view; }
  static VK_ROOT_EDITOR* MainRootEditor() { return mainRoot; }
  static SCENARIO_DEF* table();

 protected:
  void Mark() { marked = 1; }
  void Unmark() { marked = 0; }
  // The object a hit means: its collapse owner when it has one; it becomes current and is
  // selected in the browser.
  VK_GOBJECT* choose(const HIT_RESULT& hit);
  void dropEditor(bool remember);
  void outline(const VK_GOBJECT* o) const;
  // The working copy's outline erased and the copy destroyed.
  void dropWork();
  // The working copy's outline erased, the copy taken over by the current object (cover, index,
  // screen) and destroyed.
  void commitWork();
  // Whether the running scenario places a library object.
  bool placing() const;
  // The library object being placed taken out of the picture's tree and index (where the
  // browser filed it) and destroyed.
  void giveUpPlacement();
  // Codes 5 and 6: mark flag and outline off or on.
  unsigned long toggleWork(bool show);
  void invalidate(VK_RECTANGLE r) const;
  void setDecoration(unsigned long pointer, const char* hint);
  unsigned long moveOrCopy(bool copy, unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);
  unsigned long transformation(int which, unsigned long code, const VK_POINT& p, const HIT_RESULT& hit);

  VK_GOBJECT* current;
  VK_GOBJECT* workObject;
  VK_GOBJECT_EDITOR* objectEditor;
  VK_OBJECT_VIEW* view;
  double base1, base2;
  VK_SCENARIO_HANDLER lastHandler;
  unsigned char marked;

  static EDIT_SCENARIO* running;
  static SCENARIO_DEF** freezSlots;
  static VK_ROOT_EDITOR* mainRoot;
};
