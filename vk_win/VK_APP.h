// The application object: the anchor block and message queue of the program, its message
// loop and its timers. One is current at a time (the most recently made one still alive,
// whatever order the others end in); window classes register with its anchor block.
#pragma once

#include "VK_OBJ.h"
#include "pmwin.h"
#include "vk_win_export.h"

class VK_WIN_API VK_APPLICATION : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 5126;

  // Starts the window system and the message queue, unless a host started them already, in
  // which case it uses them and leaves them running when it goes.
  VK_APPLICATION();
  VK_APPLICATION(const VK_APPLICATION&) = delete;
  VK_APPLICATION& operator=(const VK_APPLICATION&) = delete;
  // Ends the window system when this object started it and no other application is left;
  // otherwise the newest application left ends it in its turn.
  ~VK_APPLICATION() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;

  // The current application, or null.
  static VK_APPLICATION* Current();
  // The anchor block of the running window system (whoever started it), 0 when it does not run.
  static HAB AnchorBlock();

  vk_boolean IsValid() const { return hab != 0 ? 1 : 0; }
  HAB GetAnchorBlock() const { return hab; }
  HMQ GetQueue() const { return hmq; }

  // Dispatches messages until WM_QUIT; answers the number of messages dispatched.
  unsigned long Run();
  // Posts WM_QUIT, which ends Run.
  vk_boolean Quit();
  // A timer that sends WM_TIMER with `id` to the window every `ms` milliseconds (the id to
  // stop it with, 0 on failure); restarting an id changes its period.
  ULONG StartTimer(HWND hwnd, ULONG id, ULONG ms);
  vk_boolean StopTimer(HWND hwnd, ULONG id);

 private:
  HAB hab;
  HMQ hmq;
  bool started;  // this object ends the window system when it goes
};
