// Arbitrary text as an input script: checked, then run against a frame on a headless
// desktop. Snapshot lines are left out (they would write files named by the input).
#include <sstream>
#include <string>

#include "fuzz_common.h"
#include "pm_display.h"
#include "pmwin.h"

namespace {

MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON1DOWN) WinSetCapture(HWND_DESKTOP, hwnd);
  if (msg == WM_BUTTON1UP) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (msg == WM_BUTTON2CLICK) WinSetPointerPos(HWND_DESKTOP, 10, 10);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HAB start() {
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, 320, 240, nullptr};
  pmConfigureDisplay(&cfg);
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "FuzzClient", clientProc, 0, 0);
  ULONG fl = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "FuzzClient", "fuzz", 0, 0, 1, &client);
  WinSetWindowPos(frame, HWND_TOP, 20, 20, 200, 150, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);
  WinStartTimer(hab, client, 1, 40);
  return hab;
}

}  // namespace

// Fontconfig (through cairo's text for frame titles) keeps allocations until the process
// ends without a pointer the leak checker sees; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HAB hab = start();
  (void)hab;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string text, line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first != "snapshot") text += line + "\n";
  }
  std::string errors;
  if (pmRunInputScript(text, "fuzz", 0, &errors)) {
    for (int i = 0; i < 100 && pmInputScriptRunning(); ++i) pmAdvanceClock(50);
  }
  pmProcessPending();
  return 0;
}
