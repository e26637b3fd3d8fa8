// Starting programs: a child process with an argument vector, never through a shell. The
// program name "VIEW.EXE" is the platform's help viewer (ours, see helpViewer).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "impl/pm_winimpl.h"

extern char** environ;

namespace pmwin {

namespace {

// Blanks separate arguments; double quotes group blanks into one; a backslash before a
// quote or a backslash takes it literally. An unclosed quote is an error.
bool splitParams(const char* p, std::vector<std::string>* out) {
  if (!p) return true;
  std::string cur;
  bool inArg = false, quoted = false;
  for (; *p; ++p) {
    char c = *p;
    if (c == '\\' && (p[1] == '"' || p[1] == '\\')) {
      cur += *++p;
      inArg = true;
    } else if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if ((c == ' ' || c == '\t' || c == '\n') && !quoted) {
      if (inArg) out->push_back(cur);
      cur.clear();
      inArg = false;
    } else {
      cur += c;
      inArg = true;
    }
  }
  if (quoted) return false;
  if (inArg) out->push_back(cur);
  return true;
}

bool isProgram(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The folder of this library's own file, or empty.
std::string ownFolder() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname) return std::string();
  std::string path(info.dli_fname);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

// The help viewer is ours, never a program of that name along PATH: PM_HELP_VIEWER (a full
// path) when set, else the viewer installed with the libraries (<libdir>/vk/vkview), else the
// one of the build tree the library was built in.
static std::string helpViewer() {
  if (const char* env = std::getenv("PM_HELP_VIEWER")) {
    std::string p(env);
    return !p.empty() && p[0] == '/' && isProgram(p) ? p : std::string();
  }
  const std::string here = ownFolder();
  if (here.empty()) return std::string();
  for (const std::string& p : {here + "/vk/vkview", here + "/../host/vkview/vkview"})
    if (isProgram(p)) return p;
  return std::string();
}

void pollChildren() {
  System& s = sys();
  if (s.apps.empty()) return;
  for (size_t i = 0; i < s.apps.size();) {
    int status = 0;
    pid_t r = waitpid(s.apps[i].pid, &status, WNOHANG);
    if (r == 0) {
      ++i;
      continue;
    }
    ChildApp app = s.apps[i];
    s.apps.erase(s.apps.begin() + static_cast<long>(i));
    if (r < 0) continue;
    ULONG code = WIFEXITED(status) ? static_cast<ULONG>(WEXITSTATUS(status))
                                   : 0x100u + static_cast<ULONG>(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (app.notifyOnEnd && app.notify && win(app.notify)) {
      WinPostMsg(app.notify, WM_APPTERMINATENOTIFY, MPFROMLONG(app.happ), MPFROMLONG(code));
    }
  }
}

}  // namespace pmwin

using namespace pmwin;

HAPP WinStartApp(HWND hwndNotify, PPROGDETAILS pDetails, PCSZ pszParams, void*, ULONG fbOptions) {
  System& s = sys();
  if (!pDetails || !pDetails->pszExecutable || !*pDetails->pszExecutable) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  std::string executable = pDetails->pszExecutable;
  // The platform's help viewer.
  if (strcasecmp(executable.c_str(), "VIEW.EXE") == 0) {
    executable = helpViewer();
    if (executable.empty()) {
      setError(PMERR_START_FAILED);
      return 0;
    }
  }
  std::vector<std::string> args{executable};
  if (!splitParams(pszParams ? pszParams : pDetails->pszParameters, &args)) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  std::vector<std::string> envStore;
  std::vector<char*> envp;
  char** env = environ;
  if (pDetails->pszEnvironment && *pDetails->pszEnvironment) {
    for (const char* e = pDetails->pszEnvironment; *e; e += strlen(e) + 1) envStore.emplace_back(e);
    for (std::string& e : envStore) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    env = envp.data();
  }

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (pDetails->pszStartupDir && *pDetails->pszStartupDir) {
    posix_spawn_file_actions_addchdir_np(&fa, pDetails->pszStartupDir);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling, whatever the host blocked or ignored.
  sigset_t none, defaults;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int err = posix_spawnp(&pid, executable.c_str(), &fa, &attr, argv.data(), env);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    setError(PMERR_START_FAILED);
    return 0;
  }
  HAPP happ = s.nextApp++;
  bool notify = (fbOptions & SAF_STARTCHILDAPP) && hwndNotify && win(hwndNotify);
  s.apps.push_back(ChildApp{happ, static_cast<int>(pid), hwndNotify, notify});
  return happ;
}

BOOL WinTerminateApp(HAPP happ) {
  for (const ChildApp& a : sys().apps) {
    if (a.happ == happ) return kill(a.pid, SIGTERM) == 0 ? TRUE : FALSE;
  }
  setError(PMERR_INVALID_PARAMETER);
  return FALSE;
}
