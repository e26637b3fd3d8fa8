// Windows of the window layer. A window object is a frozen call (it sends and receives events)
// that owns, or adopts, one platform window and turns that window's messages into calls of
// its virtual operations.
//
// VK_WINDOW (class id 5120) is every window: creation, flags, showing, its rectangle, a bound
// presentation space, its mouse pointer and description, and the message dispatch. VK_VWINDOW
// (5121) is the window that holds other windows under ids: frames, clients and the editor
// window derive from it.
//
// Messages reach a window object through VkWindowProc (the procedure of the layer's own window
// class, and of any class whose procedure hands its messages to VK_WINDOW::DispatchMessage).
// The dispatch, VK_WINDOW::SystemEventHandle, calls:
//   WM_PAINT                      Paint(space, update rectangle), inside WinBeginPaint/WinEndPaint
//   WM_SIZE                       SizeChanged(old size, new size), then the default procedure
//   WM_TIMER                      Timer(id)
//   WM_MOUSEMOVE                  MouseMove(point, hit test, key flags), whose default shows
//                                 the pointer through ShowMousePointer(point)
//   WM_BUTTONnDOWN/UP/DBLCLK      MouseButtonPress/Release/DClick(n, point, hit test, key flags)
//   WM_BUTTONnCLICK               MouseButtonClick(n, point, hit test, key flags)
//   WM_CHAR                       KeyboardEvent(key flags, repeat, scan code, character, virtual key)
//   WM_MOUSEWHEEL                 MouseWheel(point, delta, key flags)
// Timer, mouse and keyboard operations answer whether they handled the message; when they did
// not, the default procedure gets it. Every other message goes to the default procedure.
//
// Window flags (SetFlag):
//   VK_WF_OWNPAINT (16)     the window paints all of its update area itself; without it the layer
//                           fills the update area with the background colour before Paint
//                           (in the window's own paint space, not in a bound one).
//   VK_WF_POPUP (512)       a popup: made on the desktop, owned by the parent window, never shown
//                           by its creation (only by Show).
//   VK_WF_STANDALONE (0x4000) the platform window was handed in (adopted): the object does not
//                           destroy it.
// Creation flag (PrepareCreate):
//   VK_CF_CHILD (128)       made inside the parent's platform window and placed by its position
//                           relative to the parent; refused while the parent has no platform window.
// Without VK_CF_CHILD a window is made on the desktop; with a parent window, owned by it and
// placed by its position relative to the parent's lower-left corner.
#pragma once

#include <map>

#include "VK_FRCL.h"
#include "VK_GEOM.h"
#include "VK_PSPACE.h"
#include "VK_STR.h"
#include "VK_VCOORD.h"
#include "pmwin.h"

class VK_POINTER;

enum : unsigned long {
  VK_WF_OWNPAINT = 16,
  VK_WF_POPUP = 512,
  VK_WF_STANDALONE = 0x4000
};

enum : unsigned long {
  VK_CF_CHILD = 128
};

class VK_WIN_API VK_WINDOW : public VK_FROZEN_CALL {
 public:
  static constexpr unsigned long Id = 5120;
  // The layer's own window class (procedure VkWindowProc), registered on first creation.
  static const char* const WindowClass;

  // No platform window yet; position (0, 0), size (0, 0), empty title, style WS_VISIBLE.
  VK_WINDOW();
  // The attributes (title, flags, style, position, pointer, description, colours), not the
  // platform window, parent or id.
  VK_WINDOW(const VK_WINDOW& other);
  VK_WINDOW& operator=(const VK_WINDOW&) = delete;
  // Adopts an existing platform window: it is this object's from now on, flag VK_WF_STANDALONE.
  explicit VK_WINDOW(HWND hwnd);
  // A window to be made at a position (copied), with a title.
  explicit VK_WINDOW(const VK_VCOORD& position, const char* title = "");
  // Destroys the platform window unless it was adopted.
  ~VK_WINDOW() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // ---- Virtual operations of windows, in this order after those of VK_FROZEN_CALL.
  // Keeps the text as the window's description and passes it to the parent window.
  virtual void ShowDescription(const VK_STRING& text);
  virtual const VK_STRING& GetDescription() const;
  // Shows the window's mouse pointer; false when it has none.
  virtual vk_boolean ShowMousePointer();
  // Shows the pointer for a point of the window (pixels), on every pointer move, so that a
  // window can show other shapes over parts of it. Here: ShowMousePointer().
  virtual vk_boolean ShowMousePointer(const VK_POINT& point);
  // Makes the platform window: PrepareCreate (VK_CF_CHILD when there is a parent window and
  // the window is not a popup), Create with the layer's class, FinishCreate.
  virtual vk_boolean SystemCreate();
  // After the platform window is made: shows it when its style says so (popups excepted).
  virtual vk_boolean FinishCreate();
  // Turns a message into the virtual operations (see above); defaultProc gets the rest.
  virtual MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc);
  // Draws the update rectangle (window pixels, corners inside). Here: nothing, true.
  virtual vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update);
  // The window's size changed (pixels). Here: true.
  virtual vk_boolean SizeChanged(const VK_POINT& oldSize, const VK_POINT& newSize);
  virtual vk_boolean Timer(unsigned long id);
  // Here: shows the pointer for the point (ShowMousePointer(point)), handled when there is one.
  virtual vk_boolean MouseMove(const VK_POINT& point, unsigned short hitTest, unsigned short keyFlags);
  // Button 1 left, 2 right, 3 middle. Here: not handled.
  virtual vk_boolean MouseButtonClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                                      unsigned short keyFlags);
  virtual vk_boolean MouseButtonDClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                                       unsigned short keyFlags);
  virtual vk_boolean MouseButtonPress(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                                      unsigned short keyFlags);
  virtual vk_boolean MouseButtonRelease(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                                        unsigned short keyFlags);
  // Here: not handled.
  virtual vk_boolean KeyboardEvent(unsigned short keyFlags, unsigned char repeat, unsigned char scanCode,
                                   unsigned short character, unsigned short virtualKey);
  // The mouse wheel turned with the pointer over the window (or the window holding the
  // capture): the point in the window's pixels, delta signed, WHEEL_DELTA (120) a notch,
  // positive turned away from the user (up), smaller steps from fine wheels and touch pads;
  // keyFlags the KC_SHIFT, KC_CTRL, KC_ALT held. Here: not handled, and the platform passes
  // the wheel on to the parent window (the point mapped into it).
  virtual vk_boolean MouseWheel(const VK_POINT& point, short delta, unsigned short keyFlags);

  // ---- Creation
  // Records the creation flags; false (refused) when the platform window exists already, or
  // when VK_CF_CHILD is asked and the parent window has no platform window yet.
  vk_boolean PrepareCreate(unsigned long creationFlags);
  // Makes the platform window of a registered class (null: the layer's class) with a title
  // (null: the window's own); defaultProc (null: WinDefWindowProc) gets what the dispatch
  // leaves. The window starts hidden; FinishCreate shows it.
  // controlData goes with the creation message (the creation data of a control or a frame).
  vk_boolean Create(const char* className, const char* title, PFNWP defaultProc, void* controlData = nullptr);
  // Destroys the platform window (an adopted one too); the object stays.
  vk_boolean DestroyWindow();

  HWND GetHandle() const { return hwnd; }
  // The window object of a platform window, or null.
  static VK_WINDOW* FromHandle(HWND hwnd);
  // The dispatch of one message: to the window object of hwnd (SystemEventHandle), or to
  // defaultProc when there is none.
  static MRESULT DispatchMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc);
  MRESULT Dispatch(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc);
  PFNWP GetDefaultProc() const { return defaultProc; }

  // ---- Attributes
  void SetFlag(unsigned long flag) { flags |= flag; }
  void ClearFlag(unsigned long flag) { flags &= ~flag; }
  vk_boolean IsFlag(unsigned long flag) const { return (flags & flag) == flag ? 1 : 0; }
  unsigned long GetFlags() const { return flags; }
  unsigned long GetCreationFlags() const { return creationFlags; }
  // Window styles (WS_) the platform window is made with; on an existing window they change it.
  void AddStyle(ULONG s);
  void RemoveStyle(ULONG s);
  ULONG GetStyle() const { return style; }
  const VK_STRING& GetTitle() const { return title; }
  void SetTitle(const char* text);
  // The position (owned; replaces the old one). The window is placed by it when made.
  void SetPosition(VK_VCOORD* position);
  VK_VCOORD* GetPosition() const { return position; }
  // The parent window object (not owned); VK_VWINDOW::AddChild sets it.
  void SetParentWindow(VK_WINDOW* parent) { parentWindow = parent; }
  VK_WINDOW* GetParentWindow() const { return parentWindow; }
  unsigned long GetId() const { return windowId; }
  void SetId(unsigned long id) { windowId = id; }
  // The window's mouse pointer object (owned): made, or switched to another pointer resource.
  vk_boolean SetMousePointer(unsigned short resourceId);
  VK_POINTER* GetMousePointer() const { return pointer; }
  // Sets the description text without showing it anywhere.
  void SetDescription(const VK_STRING& text) { description = text; }
  // Fill colour (0x00RRGGBB) of the update area for windows without VK_WF_OWNPAINT.
  void SetBackgroundColor(uint32_t rgb) { background = rgb; }
  uint32_t GetBackgroundColor() const { return background; }

  // ---- The platform window
  vk_boolean Show();
  vk_boolean Hide();
  vk_boolean IsVisible() const;
  // The window's rectangle in its own pixels: (0, 0) to (width − 1, height − 1).
  VK_RECTANGLE GetRectangle() const;
  // Where the window lies in the platform window it was made in (its parent for a child, the
  // desktop otherwise), pixels, corners inside.
  VK_RECTANGLE GetPlacement() const;
  // Moves and sizes the window (coordinates as GetPlacement) and tells its position, which
  // counts from the parent window's corner.
  vk_boolean SetPlacement(const VK_RECTANGLE& r);
  // Places the window again by its position (after the parent changed size).
  vk_boolean Reposition();
  vk_boolean Invalidate(const VK_RECTANGLE* r = nullptr);
  // Binds the space to the platform window; WM_PAINT then paints through it. The space is
  // emptied when the platform window goes; a space destroyed (or bound elsewhere) first is
  // forgotten here, and paints go through fresh spaces again.
  //
  // Painting and feedback drawn between paints: a window that draws anything outside Paint
  // (the editor's exclusive-or marks and rubber bands) binds a space and draws everything,
  // in and out of Paint, through that one space. It is the same platform space every time,
  // so what was set in it stays from one paint to the next and between paints: colour mode,
  // mixes and the exclusive-or switch, marker, font, view matrix. During Paint its drawing is
  // clipped to the update area and afterwards to the visible window again. A Paint that
  // first draws the feedback once more in exclusive-or (taking it away inside the update
  // area), paints, and draws the feedback again last, leaves the screen as a whole paint with
  // the feedback over it: outside the update area nothing was touched. A window without a
  // bound space paints through a fresh space each time (default attributes, index colours)
  // and keeps nothing between paints.
  vk_boolean BindPresentationSpace(VK_PSPACE& ps);
  VK_PSPACE* GetBoundSpace() const { return boundSpace; }
  ULONG StartTimer(ULONG id, ULONG ms);
  vk_boolean StopTimer(ULONG id);

 private:
  // Where the position puts the window, in the coordinates of the platform window it is made
  // in (the parent's for a child, the desktop's otherwise).
  VK_RECTANGLE placed(bool child) const;
  void attach(HWND h);
  void detach();

  HWND hwnd;
  unsigned long flags;
  unsigned long creationFlags;
  ULONG style;
  VK_STRING title;
  VK_VCOORD* position;
  VK_WINDOW* parentWindow;
  unsigned long windowId;
  VK_POINTER* pointer;
  VK_STRING description;
  uint32_t background;
  PFNWP defaultProc;
  VK_PSPACE* boundSpace;

  friend class VK_PSPACE;  // a bound space that goes tells its window
};

class VK_WIN_API VK_VWINDOW : public VK_WINDOW {
 public:
  static constexpr unsigned long Id = 5121;

  VK_VWINDOW() {}
  // Children are not copied.
  VK_VWINDOW(const VK_VWINDOW& other) : VK_WINDOW(other) {}
  explicit VK_VWINDOW(HWND hwnd) : VK_WINDOW(hwnd) {}
  explicit VK_VWINDOW(const VK_VCOORD& position, const char* title = "") : VK_WINDOW(position, title) {}
  // Destroys the children first.
  ~VK_VWINDOW() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // Creates the children that have no platform window yet.
  vk_boolean FinishCreate() override;
  // Places the child windows again by their positions.
  vk_boolean SizeChanged(const VK_POINT& oldSize, const VK_POINT& newSize) override;

  // Takes the window under an id (a child already under it is destroyed); it becomes this
  // window's child and is made at once when this window has a platform window.
  vk_boolean AddChild(unsigned long id, VK_WINDOW* child);
  VK_WINDOW* GetChild(unsigned long id) const;
  // Gives the child back to the caller (not destroyed), or null.
  VK_WINDOW* RemoveChild(unsigned long id);
  unsigned long ChildCount() const { return (unsigned long)children.size(); }

 private:
  std::map<unsigned long, VK_WINDOW*> children;
};

// The procedure of the layer's window class: the window object of hwnd dispatches, with its
// own default procedure.
VK_WIN_API MRESULT VkWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
