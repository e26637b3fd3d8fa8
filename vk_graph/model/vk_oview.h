// The paper and its object browser.
//
// VK_OBJECT_PAPER is the document: the ordered list of a picture's top-level graphic objects
// with the paper's name, units, size limits and colour, and the editor window that shows it.
// Its stored form is the list's.
//
// VK_OBJECT_VIEW shows the paper's object tree as an indented outline beside the editor: rows
// of height rh from the top, each object's label 21 pixels right of its list's connector, a
// sub-branch 11 pixels further right under its unfolded owner. The user selects objects, folds
// branches with their signs, renames objects in place (double click), adds brothers and
// children (popup menu, empty or from the object library) and reorders or re-parents objects
// by dragging them. Every change goes to the z-order index and to the editor window.
//
// The paths (from a top-level object down to an object) and the names are held in growing
// buffers: a tree as deep, and names as long, as the editor makes them are shown and located
// without limit.
#pragma once

#include <vector>

#include "VK_FRAME.h"
#include "VK_GOBJ.h"
#include "VK_MENU.h"
#include "VK_SLIST.h"
#include "VK_STR.h"
#include "vk_graph_export.h"

class VK_GEDITOR_INTERFACE;
class VK_QTREE;
class VK_SCROLLBAR;
class VK_OBJECT_LIB;

typedef unsigned char paper_units;

class VK_GRAPH_API VK_OBJECT_PAPER : public VK_SLIST {
 public:
  static constexpr unsigned long Id = 4644;

  VK_OBJECT_PAPER();
  VK_OBJECT_PAPER(const VK_STRING& name, paper_units units, long maxWidth, long maxHeight, const VK_RGB& color,
                  VK_GEDITOR_INTERFACE* editor);
  // The list copied (each object duplicated), all fields copied.
  VK_OBJECT_PAPER(const VK_OBJECT_PAPER& other);
  VK_OBJECT_PAPER& operator=(const VK_OBJECT_PAPER&) = delete;
  ~VK_OBJECT_PAPER() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // With an owner, o becomes its last sub-object; otherwise the paper's last object. current := o.
  void AddNewObject(VK_GOBJECT* owner, VK_GOBJECT* o);
  // Preorder search and walk of a list and all its sub-object lists.
  static VK_GOBJECT* FindInBranch(vk_boolean (*fn)(VK_GOBJECT*, void*), const VK_SLIST& list, void* data);
  static void ApplyToBranch(void (*fn)(VK_GOBJECT*, void*), const VK_SLIST& list, void* data);
  unsigned long AllEntriesFrom(const VK_SLIST& list) const;
  unsigned long AllVisibleEntriesFrom(const VK_SLIST& list) const;
  void VisibleEntriesAndHeight(const VK_SLIST& list, unsigned long& entries, unsigned long& levels) const;

  void SetColor(const VK_RGB& c);
  void SetUnits(paper_units u) { units = u; }
  void SetMaxWidth(long w) { maxWidth = w; }
  void SetMaxHeigth(long h) { maxHeight = h; }
  void SetInterface(VK_GEDITOR_INTERFACE* e) { editor = e; }
  void SetName(const VK_STRING& n) { name = n; }
  void SetCurrent(VK_GOBJECT* o) { current = o; }

  const VK_STRING& GetName() const { return name; }
  paper_units GetUnits() const { return units; }
  long GetMaxWidth() const { return maxWidth; }
  long GetMaxHeight() const { return maxHeight; }
  const VK_RGB& GetColor() const { return color; }
  VK_GOBJECT* GetCurrent() const { return current; }
  VK_GEDITOR_INTERFACE* GetInterface() const { return editor; }

 private:
  VK_STRING name;
  paper_units units;
  long maxWidth;
  long maxHeight;
  VK_RGB color;
  VK_GOBJECT* current;
  VK_GEDITOR_INTERFACE* editor;
};

// What the browser tells the editor window. The editor window implements it (Part of its own
// work); until then a test or host can watch the browser through it.
class VK_GRAPH_API VK_BROWSER_HOOK {
 public:
  virtual ~VK_BROWSER_HOOK();
  // o is about to be placed right after the selected object (a copy placed by the root editor).
  virtual void BuildNewObject(VK_GOBJECT* o, VK_GOBJECT* selected);
  // An empty object was added (command 258 child, 259 brother of selected).
  virtual void AddNewObject(VK_GOBJECT* o, VK_GOBJECT* selected, unsigned short command);
  // An object from the library was added (command 262 child, 263 brother of selected). The
  // browser has filed it into the tree and the index; the editor window may take it out of the
  // index again while the user places it, and hand it back with WithdrawObject when the user
  // gives it up.
  virtual void AddObjectFromLib(VK_GOBJECT* o, VK_GOBJECT* selected, unsigned short command);
  // The user selected o in the browser (also after a drag).
  virtual void SelectObject(VK_GOBJECT* o);
  // The picture changed its order: the editor window repaints.
  virtual void Repaint();
};

class VK_GRAPH_API VK_OBJECT_VIEW : public VK_TOOL_BOX_CLIENT {
 public:
  // Child ids.
  static constexpr unsigned long VerticalBarId = 1, HorizontalBarId = 2, MenuId = 3, NameFieldId = 4;
  // Commands of the popup menu.
  static constexpr unsigned short NewChild = 258, NewBrother = 259, ObjectInfo = 260, Navigate = 261,
                                  ChildFromLib = 262, BrotherFromLib = 263;
  // The event a finished name entry sends (Enter in the field), with the text.
  static constexpr unsigned short NameEntered = 17;
  static constexpr unsigned short NameLimit = 101;
  enum DragState : unsigned char { NotDragging = 0, Pressed = 1, Dragging = 2 };
  // What a point of the view is on.
  enum Spot { None = 0, Label = 1, Sign = 2 };

  explicit VK_OBJECT_VIEW(VK_OBJECT_PAPER* paper);
  VK_OBJECT_VIEW(const VK_OBJECT_VIEW&) = delete;
  VK_OBJECT_VIEW& operator=(const VK_OBJECT_VIEW&) = delete;
  ~VK_OBJECT_VIEW() override;

  USER_PROPERTY* StandardPropertyArray() const override;
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override;

  vk_boolean SystemCreate() override;
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  vk_boolean SizeChanged(const VK_POINT& oldSize, const VK_POINT& newSize) override;
  vk_boolean MouseMove(const VK_POINT& point, unsigned short hitTest, unsigned short keyFlags) override;
  vk_boolean MouseButtonClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                              unsigned short keyFlags) override;
  vk_boolean MouseButtonDClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                               unsigned short keyFlags) override;
  vk_boolean MouseButtonPress(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                              unsigned short keyFlags) override;
  vk_boolean MouseButtonRelease(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                                unsigned short keyFlags) override;

  // Event handlers, in this order.
  virtual vk_boolean VertScroll(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);
  virtual vk_boolean HorScroll(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);
  virtual vk_boolean SetObjectName(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);
  virtual vk_boolean AddObject(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);
  virtual vk_boolean AddObjectFromLib(VK_OBJECT* data, VK_EVENT* event, unsigned short param,
                                      VK_FROZEN_CALL* target);

  void PaintPageBox(VK_PSPACE& ps) const;
  void SelectObject(VK_GOBJECT* o);
  // The paper's tree was replaced (a new picture, an undo): a pending name entry is dropped,
  // the bars count the new tree, and o is selected.
  void TreeReplaced(VK_GOBJECT* o);
  void AddBrotherToCurrent(VK_GOBJECT* o);
  // Takes o and its subtree out of the tree, as if they had never been added; the caller owns
  // o. The object before it in its list, else its owner, is selected again; after a library
  // object the last "from lib" command added, its owner's branch is folded as it was.
  void WithdrawObject(VK_GOBJECT* o);
  // Finishes a pending name entry: its text becomes the selected object's name.
  void CorrectName();

  // ---- Layout queries (window pixels)
  // What the point is on, and the path to that object.
  Spot GetBranch(const VK_POINT& p, std::vector<VK_GOBJECT*>& path) const;
  // The drop position at the point: true with owner (null: top level) and after.
  vk_boolean GetDragTarget(const VK_POINT& p, VK_GOBJECT*& owner, VK_GOBJECT*& after) const;
  // The top of o's row and the x of its label; false when o has no visible row.
  vk_boolean GetObjectPosition(const VK_GOBJECT* o, VK_POINT& at) const;

  // ---- State
  const std::vector<VK_GOBJECT*>& SelectionPath() const { return selection; }
  VK_GOBJECT* Selected() const { return selection.empty() ? nullptr : selection.back(); }
  VK_SCROLLBAR* VerticalBar() const;
  VK_SCROLLBAR* HorizontalBar() const;
  VK_VMENU* PopupMenu() const;
  VK_ENTRY_FIELD* NameField() const;
  DragState GetDragState() const { return dragState; }
  long RowHeight() const { return rh; }
  const VK_POINT& Origin() const { return origin; }
  VK_OBJECT_PAPER* Paper() const { return paper; }

  // Where changes go besides the paper: the editor window's hook and the z-order index (null:
  // the editor window's index, when the paper has an editor window).
  void SetBrowserHook(VK_BROWSER_HOOK* h) { hook = h; }
  void SetIndex(VK_QTREE* index) { zorder = index; }
  // The object library of "from the library" (null: the default one).
  void SetObjectLibrary(VK_OBJECT_LIB* lib) { library = lib; }
  // The frame of the "Get from lib" dialog while it runs, else null (for the input that drives it).
  VK_FRAME* LibraryDialog() const { return libraryDialog; }

  // Row of the walk that painting, locating and paths follow.
  struct Row {
    VK_GOBJECT* object;
    VK_GOBJECT* owner;  // null: top level
    long x;             // the connector x of the row's list
    long top;           // the top of the row
    unsigned long branchRows;  // rows of its sub-branch shown below it (0: folded or none)
  };
  // The visible rows from an origin, in order.
  void Rows(const VK_POINT& from, std::vector<Row>& rows) const;

 private:
  void PaintBranch(VK_PSPACE& ps, const VK_SLIST& list, const VK_POINT& at, vk_boolean highlighted) const;
  void PaintObject(VK_PSPACE& ps, const VK_POINT& at, const VK_GOBJECT* o) const;
  void CorrectBranch(const VK_GOBJECT* o);
  long nameWidth(const VK_GOBJECT* o) const;
  long nameWidth(HPS hps, const VK_GOBJECT* o) const;
  void measure();
  void recalcBars();
  void placeBars();
  void originFromBars();
  void repaint();
  void tellSelect(VK_GOBJECT* o);
  void openNameField(const VK_RECTANGLE& r, const char* text);
  VK_QTREE* index() const;
  VK_GOBJECT* ownerOnPath(const std::vector<VK_GOBJECT*>& path) const;
  void insertAfterSelected(VK_GOBJECT* s, VK_GOBJECT* o);
  void takeOut(VK_GOBJECT* d);
  static void pathOf(VK_GOBJECT* o, std::vector<VK_GOBJECT*>& path);

  VK_OBJECT_PAPER* paper;
  long h, q, rh;
  VK_POINT origin;
  std::vector<VK_GOBJECT*> selection;
  std::vector<VK_GOBJECT*> dragPath;
  DragState dragState;
  VK_POINT pressPoint;
  VK_BROWSER_HOOK* hook;
  VK_QTREE* zorder;
  VK_OBJECT_LIB* library;
  VK_FRAME* libraryDialog;
  // The object the last "from lib" command added, the object selected then and whether that
  // one was folded (a new child unfolds it), for WithdrawObject.
  VK_GOBJECT* libObject;
  VK_GOBJECT* libSelected;
  vk_boolean libSelectedFolded;
  // A finished name field: it may still be running the handler that finished it, so it goes
  // only with the next one.
  VK_WINDOW* retiredField;
  mutable VK_PSPACE* measureSpace;
};
