// The container of hosted editor windows: a frame client that makes an editor window as its
// child (id 10) filling it, keeps a work menu (child 1) through which the editor windows it
// holds offer scenario lists, and remembers where it was last right-clicked, which is where
// CreateNewObject (event 100) puts a new 580 by 380 editor window.
#pragma once

#include "VK_FRAME.h"
#include "VK_VCOORD.h"
#include "vk_graph_export.h"

class VK_EVENT;
class VK_GEDITOR_INTERFACE;
class VK_VMENU;
struct USER_PROPERTY;

// A position that keeps a window filling its parent: the origin (x, y) and the margin (dx, dy)
// the window leaves at the right and the top. Its size is the parent's less the margin; told
// where the window was put, it takes that corner as the origin and what is left of the parent
// as the margin.
class VK_GRAPH_API VK_FILLING_POSITION : public VK_VCOORD {
 public:
  VK_FILLING_POSITION() : dx(0), dy(0) {}
  VK_FILLING_POSITION(int32_t x, int32_t y, int32_t dx, int32_t dy);
  VK_FILLING_POSITION(const VK_FILLING_POSITION& other) : VK_VCOORD(other), dx(other.dx), dy(other.dy) {}

  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  void Calculate(const VK_RECTANGLE& parent, VK_POINT& origin, VK_POINT& size) const override;
  void Adjust(const VK_RECTANGLE& child, const VK_RECTANGLE& parent) override;

  int32_t dx;
  int32_t dy;
};

class VK_GRAPH_API GO_EDITOR : public VK_FRAME_CLIENT {
 public:
  static constexpr unsigned long Id = 8192;
  static constexpr unsigned long WorkMenuId = 1;
  static constexpr unsigned long EditorId = 10;
  // Size of the editor window CreateNewObject makes.
  static constexpr int32_t NewEditorWidth = 580, NewEditorHeight = 380;

  // Its work menu and an editor window filling it.
  GO_EDITOR();
  // The base only: no children, and no right click remembered.
  GO_EDITOR(const GO_EDITOR& other);
  GO_EDITOR& operator=(const GO_EDITOR&) = delete;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  USER_PROPERTY* StandardPropertyArray() const override;
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override;

  // Button 2: the point is remembered.
  vk_boolean MouseButtonClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                              unsigned short keyFlags) override;
  // The editor windows cover it; nothing is drawn.
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;

  // Event 100, data a menu item: a new editor window at the last right-click point, 580 by 380
  // pixels, as child 10 (in place of the one there).
  virtual vk_boolean CreateNewObject(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);

  // The menu the editor windows pop their scenario lists up in (null in a copy).
  VK_VMENU* GetWorkMenu() const { return workMenu; }
  // The editor window under child id 10, or null.
  VK_GEDITOR_INTERFACE* GetEditor() const;
  // A point of the child window mapped into this window (unchanged while either has no
  // platform window).
  void RecalcPosition(const VK_WINDOW& child, VK_POINT& point) const;
  const VK_POINT& GetClickPoint() const { return clickPoint; }

 private:
  VK_VMENU* workMenu;
  VK_POINT clickPoint;
};
