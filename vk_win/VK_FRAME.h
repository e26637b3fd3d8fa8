// Frames of the window layer: a frame window (title bar, border) holding a client window, the
// bases of clients (VK_FRAME_CLIENT, VK_TOOL_BOX_CLIENT) and modal dialogs.
//
// A frame is a top-level window (a child of the desktop, so that it can be found there under
// its id), owned by its parent window and placed relative to the parent's lower-left corner.
// Its client is its child under FID_CLIENT and fills it inside the border and title bar (and
// above the status line of a frame made with FCF_STATUSLINE, whose text the platform's
// FID_STATUSLINE child holds).
//
// Modal dialogs: RunModal opens the frame owned by a window, disables that window and runs a
// nested message loop until the client ends the dialog (EndDialog), with an event as its
// result or without one; RunModal answers that event (the caller's) or null. Esc in the
// dialog, and closing it, end it without a result. The frame stays (hidden) for the caller to
// destroy.
//
// Menu bar, commands, closing: a frame may hold a menu bar (SetMenuBar; it adds FCF_MENU) and
// accelerators (AddAccelerator). Every command, chosen in the bar or typed as an accelerator,
// goes through Command(id, source): its default delivers a bar item's choice as the menu
// does (see VK_MENU_BAR), and a command without an item as a VK_EVENT of that id (no data) to
// the frame's receiver. The close button (FCF_CLOSEBUTTON) and the platform's WM_CLOSE call
// CloseRequested(): by default the receiver may take the event CloseEvent (and the frame stays
// open), else the client hears WM_CLOSE, which ends the program's loop, or a modal run.
// Frames with FCF_SIZEBORDER are sized by their border; FCF_MINBUTTON and FCF_MAXBUTTON
// (FCF_MINMAX) add the buttons for Minimize, Maximize and Restore.
//
// Class ids: VK_FRAME 5130, VK_FRAME_CLIENT 5132, VK_TOOL_BOX_CLIENT 5151.
#pragma once

#include <vector>

#include "VK_CTL.h"
#include "VK_EVENT.h"

class VK_MENU_BAR;

class VK_WIN_API VK_FRAME : public VK_VWINDOW {
 public:
  static constexpr unsigned long Id = 5130;
  static constexpr unsigned long ClientId = FID_CLIENT;
  // Title bar and sizing border; tool windows add FCF_TOOLWINDOW, dialogs take FCF_DLGBORDER.
  static constexpr unsigned long DefaultFlags = FCF_TITLEBAR | FCF_SIZEBORDER;
  // A main window's: sizing border, minimise, maximise and close buttons.
  static constexpr unsigned long MainFlags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX | FCF_CLOSEBUTTON;
  // The event a receiver takes to keep the frame open when it is asked to close.
  static constexpr unsigned short CloseEvent = 0xFFF0;

  VK_FRAME();
  // The attributes; neither the client nor a result is copied.
  VK_FRAME(const VK_FRAME& other);
  // The frame takes the client (destroyed with it).
  VK_FRAME(const VK_VCOORD& position, const char* title, VK_WINDOW* client = nullptr,
           unsigned long frameFlags = DefaultFlags);
  // A result nobody took goes with the frame.
  ~VK_FRAME() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // Makes the frame on the desktop (owned by the parent window), then its client.
  vk_boolean SystemCreate() override;
  // The frame is painted by the platform (border, title bar), then Paint draws over it.
  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc) override;
  // The client and the menu bar get the same receiver: what they send goes where the frame's
  // events go.
  VK_FROZEN_CALL* ChangeResiver(VK_FROZEN_CALL* newReceiver) override;

  // Takes a client (a client already there is destroyed).
  vk_boolean SetClient(VK_WINDOW* client);
  VK_WINDOW* GetClient() const { return GetChild(ClientId); }
  unsigned long GetFrameFlags() const { return frameFlags; }
  // Shows the frame again and brings it to the top.
  vk_boolean BringBack();

  // ---- Menu bar, accelerators, commands, closing
  // Takes the bar (destroyed with the frame; one already there is destroyed). Before the
  // frame is made, or on a frame made with FCF_MENU; false otherwise.
  vk_boolean SetMenuBar(VK_MENU_BAR* bar);
  VK_MENU_BAR* GetMenuBar() const;
  // The key (a character for AF_CHAR, a VK_ virtual key for AF_VIRTUALKEY; AF_SHIFT,
  // AF_CONTROL, AF_ALT held) gives the command. A later entry for the same key and flags
  // replaces the earlier one. False for a key without AF_CHAR or AF_VIRTUALKEY.
  vk_boolean AddAccelerator(unsigned short command, unsigned short key, unsigned short flags);
  // A command of the frame: source CMDSRC_MENU (chosen in the bar) or CMDSRC_ACCELERATOR.
  // Here: an item of the bar that can be chosen sends its choice; an accelerator for an item
  // that cannot is dropped; any other command goes to the receiver as an event of its id.
  // True when someone took it.
  virtual vk_boolean Command(unsigned short id, unsigned short source);
  // The user (close button) or the program (WM_CLOSE) asks the frame to close. Here: true,
  // and nothing more, when the receiver takes CloseEvent; false lets the client hear WM_CLOSE.
  virtual vk_boolean CloseRequested();
  vk_boolean Minimize();
  vk_boolean Maximize();
  vk_boolean Restore();
  vk_boolean IsMinimized() const;
  vk_boolean IsMaximized() const;

  // ---- Modal dialogs
  VK_EVENT* RunModal(VK_WINDOW* owner);
  // Ends a modal run with this result (the frame holds it until RunModal hands it out; a
  // result given when no run is going is dropped). False when no run is going.
  vk_boolean EndModal(VK_EVENT* result);
  vk_boolean IsRunning() const { return running ? 1 : 0; }

 private:
  vk_boolean applyAccelerators();
  void placeMenuBar();
  unsigned long frameFlags;
  VK_EVENT* result;
  bool running;
  std::vector<ACCEL> accelerators;
  HACCEL accelTable;
};

// The base of the windows that fill a frame: dialogs answer the dialog keys (Tab, arrows,
// Enter, Esc) in it.
class VK_WIN_API VK_FRAME_CLIENT : public VK_VWINDOW {
 public:
  static constexpr unsigned long Id = 5132;

  VK_FRAME_CLIENT() {}
  VK_FRAME_CLIENT(const VK_FRAME_CLIENT& other) : VK_VWINDOW(other) {}
  explicit VK_FRAME_CLIENT(const VK_VCOORD& position) : VK_VWINDOW(position) {}

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  // Keys the window's KeyboardEvent leaves go to the dialog keyboard; Esc and closing end a
  // modal run without a result.
  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc) override;

  // The frame the client is in, or null.
  VK_FRAME* GetFrame() const;
  // Ends the modal dialog the client is in, with a result event (given to the dialog) or
  // without one; false (and the result is deleted) when no dialog is running.
  vk_boolean EndDialog(VK_EVENT* result = nullptr);
};

// The base of the clients of tool windows (palettes, views).
class VK_WIN_API VK_TOOL_BOX_CLIENT : public VK_FRAME_CLIENT {
 public:
  static constexpr unsigned long Id = 5151;

  VK_TOOL_BOX_CLIENT() {}
  VK_TOOL_BOX_CLIENT(const VK_TOOL_BOX_CLIENT& other) : VK_FRAME_CLIENT(other) {}
  explicit VK_TOOL_BOX_CLIENT(const VK_VCOORD& position) : VK_FRAME_CLIENT(position) {}

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
};
