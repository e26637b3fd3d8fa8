// A headless desktop for the tests of the editor's windows (browser, scroll bars, library
// dialogs): input scripts in window coordinates, running until the script is done, and a
// snapshot of the desktop for looking at the result.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VK_EVENT.h"
#include "VK_FRCL.h"
#include "VK_WINDOW.h"
#include "VK_WRES.h"
#include "pm_display.h"
#include "pmwin.h"
#include "vk_sbar.h"
#include "xvfb_session.h"

namespace desktest {

class Desk : public ::testing::Test {
 protected:
  void SetUp() override {
    PMDISPLAYCONFIG cfg{display_, 640, 480, "desk"};
    ASSERT_TRUE(pmConfigureDisplay(&cfg));
    VkSetResourceModule(VK_GRES_LIBRARY);
    hab_ = WinInitialize(0);
    if (!hab_ && display_ != PMDISPLAY_HEADLESS) VK_DISPLAY_UNAVAILABLE("the display does not start here");
    ASSERT_NE(hab_, 0u);
    ASSERT_NE(WinCreateMsgQueue(hab_, 0), 0u);
  }
  void TearDown() override {
    if (hab_) WinTerminate(hab_);
  }
  // The backend the desktop runs on; a fixture for the real display changes it before SetUp.
  PMDISPLAY display_ = PMDISPLAY_HEADLESS;
  // Runs what is pending and the queued script to its end.
  static void run() {
    ASSERT_GE(pmProcessPending(), 0);
    for (int i = 0; i < 100000 && pmInputScriptRunning(); ++i) ASSERT_TRUE(pmAdvanceClock(5));
    ASSERT_GE(pmProcessPending(), 0);
  }
  // Queues a script; run() or a modal loop plays it.
  static void script(const std::string& text) {
    std::string errors;
    ASSERT_TRUE(pmRunInputScript(text, "test", 0, &errors)) << errors;
  }
  // A point of a window as desktop coordinates, script text.
  static std::string at(const VK_WINDOW& w, long x, long y) {
    POINTL p{static_cast<LONG>(x), static_cast<LONG>(y)};
    WinMapWindowPoints(w.GetHandle(), HWND_DESKTOP, &p, 1);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  HAB hab_ = 0;
};

// Records the events it is sent.
class Sink : public VK_FROZEN_CALL {
 public:
  struct Got {
    unsigned short id;
    unsigned long oldPosition, newPosition;
  };
  vk_boolean Take(VK_OBJECT* data, VK_EVENT* e, unsigned short, VK_FROZEN_CALL*) {
    VK_OBJECT* d = data ? data : e->data;
    const auto* a = d && d->IsKindOf(VK_SCROLL_ACTION::Id) ? static_cast<VK_SCROLL_ACTION*>(d) : nullptr;
    got.push_back(Got{e->id, a ? a->oldPosition : 0, a ? a->newPosition : 0});
    return 1;
  }
  void listen(unsigned short id) {
    USER_PROPERTY p{VkHandler(&Sink::Take), id, 0, 0, 0, 0, 0, nullptr};
    RedirectProperty(&p);
  }
  std::vector<Got> got;
};

}  // namespace desktest
