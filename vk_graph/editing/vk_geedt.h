// The element editor: edits one element, a list of contours forming one outline. Its main
// scenario, "Edit edges", keeps the contour editor of the selected contour and forwards every
// pointer event into it; a left click on another contour of the element switches contours. It
// also builds contours: the first one of a new element, rectangles, and the contour a contour
// editor inserts when it splits its own.
#pragma once

#include "VK_EDEDT.h"
#include "VK_GEDIT.h"

class VK_EDGE;
class VK_EDGE_EDITOR;
class VK_GELEMENT;

// It is also the owner its contour editors ask for their element and for splits.
class VK_GRAPH_API VK_GELEMENT_EDITOR : public VK_GRAPHICAL_EDITOR, public VK_EDGE_OWNER {
 public:
  static constexpr unsigned long Id = 4631;
  static constexpr unsigned long FreezSlots = 5;

  VK_GELEMENT_EDITOR();
  explicit VK_GELEMENT_EDITOR(VK_GELEMENT& element);
  // Copies the element, the current contour and the contour editor pointer; not marked.
  VK_GELEMENT_EDITOR(const VK_GELEMENT_EDITOR& other);
  // Ends a running scenario of this editor and destroys the contour editor.
  ~VK_GELEMENT_EDITOR() override;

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
  EDIT_SCENARIO* GetScenario() const override;
  void SetScenario(EDIT_SCENARIO* record) override;
  SCENARIO_DEF* FullScenariosArray() const override;
  SCENARIO_DEF** GetFreezArray() const override;
  unsigned long GetFreezArrayLength() const override;

  // ---- Handlers, in this order.
  virtual unsigned long EditContains(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit);
  virtual unsigned long BuildElement(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit);
  virtual unsigned long BuildRectangle(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit);
  // Events 106 to 109 from menu items: accepted, nothing else.
  virtual vk_boolean CreateNewEdge(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);

  // ---- Other operations
  // The element's marks on (Mark) or off (Unmark), kept paired.
  void Mark(VK_PSPACE& space);
  void Unmark(VK_PSPACE& space);
  void MarkContains(VK_PSPACE& space);
  // The editor of the contour at point, set up with this editor as its owner; null if none.
  VK_EDGE_EDITOR* FindOrCreateEditor(const VK_POINT& point, VK_POINT& origin);
  vk_boolean PrepareForEdit(const VK_POINT& point);
  vk_boolean CreateAsRect(VK_POINT& point, unsigned char flag);
  vk_boolean CreateUseEdge(VK_POINT& point, unsigned long classId);
  // A new contour of the class at point, inserted after the current one (or as the only one).
  VK_EDGE* CreateAndBuildEdge(const VK_POINT& point, unsigned long classId);
  // A contour editor split its contour: first replaces the current contour, second (if any)
  // follows it, and a new contour of classId is inserted between them and drawn at once.
  vk_boolean InsertNewEdge(VK_EDGE* first, VK_EDGE* second, unsigned long classId) override;
  void CorrectEditors();

  VK_GELEMENT* GetElement() const override { return element; }
  void SetElement(VK_GELEMENT* e) { element = e; }
  VK_EDGE* GetCurrentEdge() const { return current; }
  VK_EDGE_EDITOR* GetEdgeEditor() const { return edgeEditor; }

 protected:
  unsigned long EditionInProgress(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit);
  unsigned long decoration(const VK_POINT& point, const HIT_RESULT& hit);
  // Replaces the contour editor by e (the old one is destroyed), set up for this editor.
  void adoptEditor(VK_EDGE_EDITOR* e, const VK_POINT& first);
  void dropEditor();
  void invalidate(VK_RECTANGLE r) const;
  // e's cover, its owner's and its place in w's index brought in line with its contours after a
  // scenario stopped halfway, and the area repainted.
  static void settleCover(VK_GELEMENT* e, VK_GEDITOR_INTERFACE* w);

  VK_GELEMENT* element;
  VK_EDGE* current;
  VK_EDGE_EDITOR* edgeEditor;
  unsigned char marked;

  static EDIT_SCENARIO* running;
  static SCENARIO_DEF** freezSlots;
};
