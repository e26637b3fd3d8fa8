// The scenario engine: the base of every shape editor (contours, elements, objects, the root).
//
// An editing action is a scenario: one handler member function of the editor, one static row of
// the editor's scenario table (SCENARIO_DEF), and, while it runs, one pooled record
// (EDIT_SCENARIO). At most one scenario runs per editor class. MakeYourBusiness feeds a running
// scenario every pointer event (after its correctors), acts on the handler's result, and, for
// what the scenario leaves unhandled, opens the context menu (right click) or starts the frozen
// scenario that matches the hit (left click). While a scenario runs, an undo copy of the edited
// datum is kept on the data stack; feedback is drawn in exclusive-or and strictly alternates
// between shown and hidden.
//
// Handler protocol: handler(code, point, hit) with the input codes below; answers one of the
// results below. To code VK_SC_START a handler answers VK_SR_ACCEPTED or the scenario is not
// started.
#pragma once

#include <cstddef>

#include "VK_EDGE.h"
#include "VK_FRCL.h"
#include "VK_GEOM.h"
#include "VK_SLIST.h"
#include "vk_graph_export.h"

class VK_PSPACE;
class VK_CORRECTOR;
class VK_GEDITOR_INTERFACE;
class VK_GRAPHICAL_EDITOR;
struct EDIT_SCENARIO;
struct SCENARIO_DEF;

// Input codes of a handler.
enum : unsigned long {
  VK_SC_START = 0,
  VK_SC_FINISH = 1,      // a finish request from an outside caller; treated like a right click
  VK_SC_STOP = 2,        // the record is about to be destroyed
  VK_SC_DECORATION = 4,  // which hint and pointer to show
  VK_SC_ERASE = 5,       // erase the exclusive-or feedback
  VK_SC_DRAW = 6,        // draw the exclusive-or feedback
  VK_SC_MOVE = 112,      // WM_MOUSEMOVE
  VK_SC_LEFT = 1043,     // WM_BUTTON1CLICK
  VK_SC_RIGHT = 1046,    // WM_BUTTON2CLICK
  VK_SC_MIDDLE = 1049    // WM_BUTTON3CLICK
};

// Results of a handler (and, after translation, of MakeYourBusiness).
enum : unsigned long {
  VK_SR_NOT_HANDLED = 0,
  VK_SR_HANDLED = 1,      // to code 4: the record's pointer and hint are valid
  VK_SR_COMMIT = 2,       // finished: the top undo copy is discarded
  VK_SR_ACCEPTED = 3,     // the answer to code 0
  VK_SR_CHANGED = 4,      // (MakeYourBusiness) the datum changed
  VK_SR_MENU = 5,         // (MakeYourBusiness) a context menu was shown
  VK_SR_STARTED = 6,      // (MakeYourBusiness) a scenario was started
  VK_SR_CHAIN = 7,        // finished; start the chained scenario at the event point
  VK_SR_ABANDON = 8,      // finished; the undo copy stays
  VK_SR_DONE = 9,         // finished without commit work; the undo copy stays
  VK_SR_CHECKPOINT = 10,  // push a new undo copy and restart at this point
  VK_SR_CHAIN_NO_POINT = 11,
  VK_SR_PASS_UP = 12
};

// A handler: a member function of an editor. Tables name virtual members, so the concrete
// editor's override runs; two handler values compare equal when they name the same member.
typedef unsigned long (VK_GRAPHICAL_EDITOR::*VK_SCENARIO_HANDLER)(unsigned long code, const VK_POINT& point,
                                                                  const HIT_RESULT& hit);

// The handler value of a derived editor's member function, for scenario tables.
template <class C>
VK_SCENARIO_HANDLER VkScenarioHandler(unsigned long (C::*h)(unsigned long, const VK_POINT&, const HIT_RESULT&)) {
  return static_cast<VK_SCENARIO_HANDLER>(h);
}

typedef EDIT_SCENARIO* (*VK_SCENARIO_CREATOR)(VK_PSPACE& space, SCENARIO_DEF* row, const VK_POINT& point,
                                              unsigned long code);
typedef void (*VK_SCENARIO_DESTROYER)(EDIT_SCENARIO* record);

// One row of a scenario table. A table ends with a row whose hitCode is 0 and whose name is
// null.
struct SCENARIO_DEF {
  // Number of the scenario within its editor; not read by the engine.
  unsigned long id;
  // VK_HIT_LEVEL_ bits the scenario needs.
  unsigned long mask;
  // Hit code the scenario applies to (see CheckHitCode).
  unsigned long hitCode;
  // Display name: the text of its menu item.
  const char* name;
  // Builds the running record; null: StandardScenarioCreator.
  VK_SCENARIO_CREATOR creator;
  VK_SCENARIO_HANDLER handler;
  // Zero-terminated class ids of the visualizers that may be attached, or null.
  const unsigned long* visualClasses;
  // Pointer resource id shown while the scenario is frozen and its hit is under the pointer.
  unsigned long pointer;
  // Hint text shown in the same situation.
  const char* hint;
  // Zero-terminated class ids of the correctors that may be attached, or null.
  const unsigned long* correctorClasses;
  // Visualizers attached to the scenario (the setup pages fill it), or null.
  VK_SLIST* visualizers;
  // The place of a corrector for free moves; always null, never called.
  VK_CORRECTOR* reserved;
  // The correctors bound to Alt, Ctrl and Shift, in that order; the row owns them.
  VK_CORRECTOR* correctors[3];
};

// The running scenario.
struct VK_GRAPH_API EDIT_SCENARIO {
  // Null: StandardScenarioDestroer.
  VK_SCENARIO_DESTROYER destroyer;
  VK_SCENARIO_HANDLER handler;
  // Where the scenario began (moved by a checkpoint).
  VK_POINT startPoint;
  // Point of the latest event.
  VK_POINT lastPoint;
  unsigned long startCode;
  unsigned long lastCode;
  // What the handler wants shown (its answer to code 4).
  unsigned long pointer;
  const char* hint;
  // The scenario's own list holding the row's visualizers (references), or null.
  VK_SLIST* visualizers;
  // The hit of the start event, kept by handlers.
  HIT_RESULT startHit;
  VK_CORRECTOR* reserved;
  // Copied from the row: shared, not owned.
  VK_CORRECTOR* correctors[3];

  // Records come and go on every start; freed blocks are kept on a class-wide stack of at
  // most PoolLimit for reuse.
  static constexpr unsigned PoolLimit = 101;
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  static unsigned PooledBlocks();
};

// Allocates a cleared record (pooled), copies the row's handler, correctors and (into a list
// of its own) visualizers, and sets both points to point and both codes to code.
VK_GRAPH_API EDIT_SCENARIO* StandardScenarioCreator(VK_PSPACE& space, SCENARIO_DEF* row, const VK_POINT& point,
                                                    unsigned long code);
// Destroys the record's own visualizer list (not the visualizers) and gives the record back.
VK_GRAPH_API void StandardScenarioDestroer(EDIT_SCENARIO* record);

class VK_GRAPH_API VK_GRAPHICAL_EDITOR : public VK_FROZEN_CALL {
 public:
  static constexpr unsigned long Id = 4626;
  // The event ids of scenario items (context-menu entries) that freeze their scenario.
  static constexpr unsigned short FirstFreezEvent = 111;
  static constexpr unsigned short LastFreezEvent = 125;

  VK_GRAPHICAL_EDITOR();
  // Copies the frozen-call part only; the copy has a fresh empty stack and no window or space.
  VK_GRAPHICAL_EDITOR(const VK_GRAPHICAL_EDITOR& other);
  VK_GRAPHICAL_EDITOR& operator=(const VK_GRAPHICAL_EDITOR&) = delete;
  // Destroys the undo copies (SmartDestroy) and the stack.
  ~VK_GRAPHICAL_EDITOR() override;

  // The base answers the frozen call's identity; concrete editors answer their own.
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  unsigned Hash() const override;
  USER_PROPERTY* StandardPropertyArray() const override;
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override;

  // ---- The engine's operations, in this order.

  // Draws (show) or erases the running scenario's feedback through its handler (codes 6, 5).
  virtual void PaintXOR(VK_PSPACE& space, const VK_POINT* points, vk_boolean show) const;
  // Hit-tests the edited datum at a paper point.
  virtual vk_boolean DecodeHit(const VK_POINT& point, HIT_RESULT& hit) const = 0;
  // The hint and pointer to show for the pointer at point; false: the window's own.
  virtual vk_boolean LoadDecoration(const VK_POINT& point, const char*& hint, unsigned short& pointer) const;
  // The event entry; point is the paper point, corrected in place.
  virtual unsigned long MakeYourBusiness(unsigned long code, VK_POINT& point);
  // The edited datum.
  virtual VK_OBJECT* GetCurrentData() const = 0;
  virtual void EmptyHook();
  // Runs the corrector of the modifier key state.
  virtual void CorrectEditData(VK_POINT& point, HIT_RESULT& hit);
  virtual void EraseOldDataInfornation() const;
  virtual void DisplayNewDataInformation(const VK_POINT& point, const HIT_RESULT& hit) const;
  virtual void EndInformationShow() const;
  virtual void StartInformationShow(const VK_POINT& point, const HIT_RESULT& hit) const;
  // The row to create new data with.
  virtual SCENARIO_DEF* GetCreationScenario(unsigned long code, const VK_POINT& point) = 0;
  // Starts the frozen scenario that matches the hit.
  virtual vk_boolean ChooseAndSetScenario(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit);
  // Ends the running scenario (code 2 to its handler) and destroys its record.
  virtual void RemoveScenario();
  // The rows that apply to the hit, in table order (all mask bits present); the caller deletes
  // the array ([]). Null with count 0 when there are none.
  virtual SCENARIO_DEF** AvailScenarios(const HIT_RESULT& hit, unsigned short& count) const;
  // The frozen row that applies to the hit (any mask bit present), or null.
  virtual SCENARIO_DEF* FindCompatible(const HIT_RESULT& hit) const;
  // Shows the context menu for the hit; the base has none.
  virtual vk_boolean DisplayScenarioList(const VK_POINT& windowPoint, const HIT_RESULT& hit) const;
  // Pins the row in the freeze array (replacing a row of the same hit code and mask).
  virtual vk_boolean FreezScenario(SCENARIO_DEF* row);
  virtual EDIT_SCENARIO* GetScenario() const = 0;
  virtual void SetScenario(EDIT_SCENARIO* record) = 0;
  virtual SCENARIO_DEF* FullScenariosArray() const;
  virtual SCENARIO_DEF** GetFreezArray() const;
  virtual unsigned long GetFreezArrayLength() const;
  // Property handler of the scenario items' events: freezes the sending item's row.
  virtual vk_boolean Freez(VK_OBJECT* sender, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);

  // ---- Non-virtual members.

  void SetInterface(VK_GEDITOR_INTERFACE* w) { window = w; }
  VK_GEDITOR_INTERFACE* GetInterface() const { return window; }
  void SetSpace(VK_PSPACE& s) { space = &s; }
  VK_PSPACE* GetSpace() const { return space; }
  void ChainScenario(SCENARIO_DEF* row) { chained = row; }
  SCENARIO_DEF* GetChained() const { return chained; }
  vk_boolean SetCreationScenario(unsigned long code, const VK_POINT& point);
  vk_boolean DirectUse(SCENARIO_DEF* row, const VK_POINT& point);
  vk_boolean DirectUse(VK_SCENARIO_HANDLER handler, const VK_POINT& point);
  // Which part of the codes is compared depends on the editor's kind: contour editors bits
  // 0-7 equal, element editors bits 8-15 equal, others any common bit in 16-23.
  vk_boolean CheckHitCode(unsigned long hitCode, unsigned long rowCode) const;
  // Undo copies: the stack's top is its first element.
  vk_boolean PushData(VK_OBJECT* data);
  VK_OBJECT* PopData();
  VK_OBJECT* TopOfStack() const;
  unsigned long StackDepth() const;
  // Feedback on and off, strictly alternating; answer whether the state changed. Null points:
  // the running record's last point.
  vk_boolean ShowXOR(VK_PSPACE& space, const VK_POINT* points);
  vk_boolean HideXOR(VK_PSPACE& space, const VK_POINT* points);
  vk_boolean IsXORShown() const { return xorShown ? 1 : 0; }

 protected:
  // The freeze array of an editor class: length slots, zero-filled on first use, kept for the
  // run. Concrete editors hand their own static pointer.
  static SCENARIO_DEF** freezArray(SCENARIO_DEF**& array, unsigned long length);
  // The window's last hit, or an empty one.
  HIT_RESULT lastHit() const;
  // Calls the running record's handler; 0 without one.
  unsigned long callHandler(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit) const;
  // Creates and installs the record for row; false when the creator yields null.
  vk_boolean installRecord(SCENARIO_DEF* row, const VK_POINT& point, unsigned long code);
  void refreshMouse() const;

  VK_GEDITOR_INTERFACE* window;
  VK_PSPACE* space;
  VK_SLIST* dataStack;
  SCENARIO_DEF* chained;
  unsigned long xorShown;
};
