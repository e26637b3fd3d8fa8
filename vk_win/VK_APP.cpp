#include "VK_APP.h"

#include <algorithm>
#include <vector>

#include "pm_display.h"

namespace {

const unsigned long applicationIds[] = {VK_APPLICATION::Id, 4096, 0};

// The applications alive, oldest first; the current one is the last. An application may end
// in any order, so each one takes itself out wherever it stands.
std::vector<VK_APPLICATION*>& alive() {
  static std::vector<VK_APPLICATION*> apps;
  return apps;
}

VK_APPLICATION* current() { return alive().empty() ? nullptr : alive().back(); }

}  // namespace

VK_APPLICATION::VK_APPLICATION() : hab(0), hmq(0), started(false) {
  const bool running = pmQueryDisplay() != PMDISPLAY_AUTO;
  hab = WinInitialize(0);
  if (hab) {
    started = !running;
    hmq = WinCreateMsgQueue(hab, 0);
  }
  alive().push_back(this);
}

// An application that started the window system while others still use it leaves the system
// running and hands the duty of ending it to the newest of them.
VK_APPLICATION::~VK_APPLICATION() {
  std::vector<VK_APPLICATION*>& apps = alive();
  apps.erase(std::remove(apps.begin(), apps.end(), this), apps.end());
  if (!started) return;
  for (auto it = apps.rbegin(); it != apps.rend(); ++it) {
    if ((*it)->hab == hab) {
      (*it)->started = true;
      if (!(*it)->hmq) (*it)->hmq = hmq;
      return;
    }
  }
  if (hmq) WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

const char* VK_APPLICATION::ClassName() const { return "VK_APPLICATION::"; }
unsigned long VK_APPLICATION::ClassId() const { return Id; }
const unsigned long* VK_APPLICATION::IdArray() const { return applicationIds; }

VK_APPLICATION* VK_APPLICATION::Current() { return current(); }

HAB VK_APPLICATION::AnchorBlock() {
  if (current() && current()->hab) return current()->hab;
  // Asking again for the anchor block of a running system starts nothing.
  return pmQueryDisplay() != PMDISPLAY_AUTO ? WinInitialize(0) : 0;
}

unsigned long VK_APPLICATION::Run() {
  if (!hab) return 0;
  unsigned long n = 0;
  QMSG q;
  while (WinGetMsg(hab, &q, 0, 0, 0)) {
    WinDispatchMsg(hab, &q);
    ++n;
  }
  return n;
}

vk_boolean VK_APPLICATION::Quit() { return (hab && WinPostMsg(0, WM_QUIT, MPVOID, MPVOID)) ? 1 : 0; }

ULONG VK_APPLICATION::StartTimer(HWND hwnd, ULONG id, ULONG ms) { return hab ? WinStartTimer(hab, hwnd, id, ms) : 0; }

vk_boolean VK_APPLICATION::StopTimer(HWND hwnd, ULONG id) { return (hab && WinStopTimer(hab, hwnd, id)) ? 1 : 0; }
