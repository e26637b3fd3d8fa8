// Starting programs: an argument vector without a shell, the end reported to the notify
// window, programs that cannot start.
#include <sys/stat.h>
#include <unistd.h>

#include "vk_test.h"
#include "win_fixture.h"

using namespace wintest;

namespace {

class Programs : public WinTest {};

bool exists(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0;
}

TEST_F(Programs, ArgumentsReachTheProgramUnchangedAndItsEndIsReported) {
  vktest::TempDir dir;
  HWND notify = make(HWND_DESKTOP, 0, 0, 10, 10, 0);
  watch({WM_APPTERMINATENOTIFY});
  PROGDETAILS pd{};
  pd.Length = sizeof pd;
  pd.progt.progc = PROG_PM;
  pd.pszExecutable = "touch";
  pd.pszTitle = "";
  pd.pszStartupDir = "";
  // Words a shell would expand, split or act on reach the program as they are.
  HAPP app = WinStartApp(notify, &pd, "plain \"two words\" $HOME * a;b \"q\\\"uote\"", nullptr, SAF_STARTCHILDAPP);
  ASSERT_NE(app, 0u);
  QMSG q;
  while (log().recs.empty() && WinGetMsg(hab_, &q, 0, 0, 0)) WinDispatchMsg(hab_, &q);
  ASSERT_EQ(log().recs.size(), 1u);
  EXPECT_EQ(log().recs[0].hwnd, notify);
  // mp1 carries the handle WinStartApp returned, mp2 the program's exit code, 0 for touch.
  EXPECT_EQ(LONGFROMMP(log().recs[0].mp1), app);
  EXPECT_EQ(LONGFROMMP(log().recs[0].mp2), 0u);
  for (const char* f : {"plain", "two words", "$HOME", "*", "a;b", "q\"uote"}) EXPECT_TRUE(exists(f)) << f;
  // No file "two" means the quoted pair stayed a single argument.
  EXPECT_FALSE(exists("two"));
}

TEST_F(Programs, ExitCodesAndStartFailures) {
  HWND notify = make(HWND_DESKTOP, 0, 0, 10, 10, 0);
  watch({WM_APPTERMINATENOTIFY});
  PROGDETAILS pd{};
  pd.pszExecutable = "false";
  ASSERT_NE(WinStartApp(notify, &pd, nullptr, nullptr, SAF_STARTCHILDAPP), 0u);
  QMSG q;
  while (log().recs.empty() && WinGetMsg(hab_, &q, 0, 0, 0)) WinDispatchMsg(hab_, &q);
  // false exits with 1, and that code arrives in mp2.
  EXPECT_EQ(LONGFROMMP(log().recs.at(0).mp2), 1u);

  pd.pszExecutable = "VIEW.EXE-that-is-not-installed";
  // An executable that cannot be found fails at once with handle 0 and PMERR_START_FAILED, with no
  // notice.
  EXPECT_EQ(WinStartApp(notify, &pd, "velkora.inf", nullptr, SAF_STARTCHILDAPP), 0u);
  EXPECT_EQ(WinGetLastError(hab_), (ULONG)PMERR_START_FAILED);
  pd.pszExecutable = "true";
  // An unclosed quote is refused as an invalid parameter.
  EXPECT_EQ(WinStartApp(notify, &pd, "\"unclosed", nullptr, 0), 0u);
  EXPECT_EQ(WinGetLastError(hab_), (ULONG)PMERR_INVALID_PARAMETER);
  // Null details and an empty executable both return 0.
  EXPECT_EQ(WinStartApp(notify, nullptr, "", nullptr, 0), 0u);
  pd.pszExecutable = "";
  EXPECT_EQ(WinStartApp(notify, &pd, "", nullptr, 0), 0u);
}

}  // namespace
