// The editor window's help commands on the headless desktop: what the help viewer is started
// with, the platform's own viewer opening the guide at the product topic, the viewer's end
// reported to the window, and a viewer that cannot be started.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "VK_EVENT.h"
#include "VK_FRAME.h"
#include "desk_test.h"
#include "vk_geint.h"
#include "vk_test.h"
#include "xvfb_session.h"

namespace {

using desktest::Desk;

struct Ended {
  HWND window = 0;
  std::vector<std::pair<ULONG, ULONG>> apps;  // HAPP, exit code
  PFNWP former = nullptr;
} ended;

// Sees the application-end notifications the editor window gets, then hands every message on.
MRESULT watchEnds(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (hwnd == ended.window && msg == WM_APPTERMINATENOTIFY) ended.apps.emplace_back(LONGFROMMP(mp1), LONGFROMMP(mp2));
  return ended.former(hwnd, msg, mp1, mp2);
}

class Help : public Desk {
 protected:
  void SetUp() override {
    Desk::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    window = new VK_GEDITOR_INTERFACE(VK_VCOORD(0, 0, 0, 0));
    frame.reset(new VK_FRAME(VK_VCOORD(20, 20, 600, 440), "editor", window, FCF_TITLEBAR));
    ASSERT_TRUE(frame->SystemCreate());
    ended = Ended{};
    ended.window = window->GetHandle();
    ended.former = WinSubclassWindow(window->GetHandle(), watchEnds);
  }
  void TearDown() override {
    unsetenv("PM_HELP_VIEWER");
    unsetenv("VKVIEW_OPTIONS");
    frame.reset();
    Desk::TearDown();
  }
  // The help menu's choice of an item, as the menu sends it.
  void choose(unsigned short id) {
    VK_EVENT e(id);
    window->EventHandle(&e);
  }
  // Runs the window's messages until the viewer's end has come back (at most 20 seconds).
  bool waitForEnd(size_t count) {
    for (int i = 0; i < 4000 && ended.apps.size() < count; ++i) {
      pmProcessPending();
      usleep(5000);
    }
    return ended.apps.size() >= count;
  }
  VK_GEDITOR_INTERFACE* window = nullptr;
  std::unique_ptr<VK_FRAME> frame;
};

std::vector<std::string> lines(const std::string& file) {
  const std::vector<uint8_t> b = vktest::readFile(file);
  std::vector<std::string> out;
  std::string cur;
  for (uint8_t c : b) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(c);
    }
  }
  return out;
}

// Every help item starts the viewer on the guide; "Product information" (224) adds its topic
// as one argument, the "Help" item itself (225) and the others give the file alone.
TEST_F(Help, EachCommandStartsTheViewerWithItsArguments) {
  vktest::TempDir dir;
  const std::string recorder = dir.file("viewer.sh");
  const std::string text = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.$$\"\nmv \"$0.$$\" " +
                           dir.file("args") + "\n";
  vktest::writeFile(recorder, std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_EQ(chmod(recorder.c_str(), 0755), 0);
  setenv("PM_HELP_VIEWER", recorder.c_str(), 1);
  const struct {
    unsigned short event;
    std::vector<std::string> args;
  } cases[] = {{224, {"velkora.inf", "velkora project"}},
               {225, {"velkora.inf"}},
               {220, {"velkora.inf"}},
               {223, {"velkora.inf"}}};
  size_t runs = 0;
  for (const auto& c : cases) {
    unlink("args");
    choose(c.event);
    ASSERT_NE(window->HelpApp(), 0u) << c.event;
    ASSERT_TRUE(waitForEnd(++runs)) << c.event;
    EXPECT_EQ(ended.apps.back().first, window->HelpApp());
    EXPECT_EQ(ended.apps.back().second, 0u);
    EXPECT_EQ(lines("args"), c.args) << c.event;
  }
  EXPECT_EQ(window->LastHelpParameters(), "velkora.inf");
}

// The platform's viewer, found with the libraries: it opens the guide at the product topic,
// headless, and its end comes back to the window.
TEST_F(Help, ProductInformationOpensTheGuideAtItsTopic) {
  vktest::TempDir dir;
  const std::string options = "--headless --snapshot " + dir.file("help.png") + " --log " + dir.file("log.txt");
  setenv("VKVIEW_OPTIONS", options.c_str(), 1);
  choose(224);
  ASSERT_NE(window->HelpApp(), 0u);
  ASSERT_TRUE(waitForEnd(1));
  EXPECT_EQ(ended.apps[0].second, 0u);
  EXPECT_EQ(lines("log.txt"), (std::vector<std::string>{"topic: velkora project", "ready"}));
  EXPECT_FALSE(vktest::readPng("help.png").empty());
  choose(225);
  ASSERT_TRUE(waitForEnd(2));
  EXPECT_EQ(lines("log.txt").at(2), "topic: Help index");
}

// A viewer that is not there is said so, and nothing else happens.
TEST_F(Help, AMissingViewerIsReported) {
  setenv("PM_HELP_VIEWER", "/nonexistent/vkview", 1);
  choose(224);
  EXPECT_EQ(window->HelpApp(), 0u);
  EXPECT_EQ(std::string(window->GetDescription().Data()), "The help viewer cannot be started");
  // A name along PATH is never taken for the viewer.
  setenv("PM_HELP_VIEWER", "sh", 1);
  choose(225);
  EXPECT_EQ(window->HelpApp(), 0u);
}

}  // namespace
