// Frames of the window layer: a frame window (title bar, border) holding a client window, the
// bases of clients (VK_FRAME_CLIENT, VK_TOOL_BOX_CLIENT) and modal dialogs.
//
// A frame is a top-level window (a child of the desktop, so that it can be found there under
// its id), owned by its parent window and placed relative to the parent's lower-left corner.
// Its client is its child under FID_CLIENT and fills it inside the border and title bar.
//
// Modal dialogs: RunModal opens the frame owned by a window, disables that window and runs a
// nested message loop until the client ends the dialog (EndDialog), with an event as its
// result or without one; RunModal answers that event (the caller's) or null. Esc in the
// dialog, and closing it, end it without a result. The frame stays (hidden) for the caller to
// destroy.
//
// Class ids: VK_FRAME 5130, VK_FRAME_CLIENT 5132, VK_TOOL_BOX_CLIENT 5151.
#pragma once

#include "VK_CTL.h"
#include "VK_EVENT.h"

class VK_WIN_API VK_FRAME : public VK_VWINDOW {
 public:
  static constexpr unsigned long Id = 5130;
  static constexpr unsigned long ClientId = FID_CLIENT;
  // Title bar and sizing border; tool windows add FCF_TOOLWINDOW, dialogs take FCF_DLGBORDER.
  static constexpr unsigned long DefaultFlags = FCF_TITLEBAR | FCF_SIZEBORDER;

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
  // The client gets the same receiver: what it sends goes where the frame's events go.
  VK_FROZEN_CALL* ChangeResiver(VK_FROZEN_CALL* newReceiver) override;

  // Takes a client (a client already there is destroyed).
  vk_boolean SetClient(VK_WINDOW* client);
  VK_WINDOW* GetClient() const { return GetChild(ClientId); }
  unsigned long GetFrameFlags() const { return frameFlags; }
  // Shows the frame again and brings it to the top.
  vk_boolean BringBack();

  // ---- Modal dialogs
  VK_EVENT* RunModal(VK_WINDOW* owner);
  // Ends a modal run with this result (the frame holds it until RunModal hands it out; a
  // result given when no run is going is dropped). False when no run is going.
  vk_boolean EndModal(VK_EVENT* result);
  vk_boolean IsRunning() const { return running ? 1 : 0; }

 private:
  unsigned long frameFlags;
  VK_EVENT* result;
  bool running;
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
