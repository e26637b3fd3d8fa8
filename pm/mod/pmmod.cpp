/*
 * Keeps a table of objects opened with dlopen and hands out its slot numbers as module handles.
 * Opening goes through openModule, which tries a path as given, or a bare name's candidate file
 * names first along the loader's search path and then in each folder of folders(). DosLoadModule
 * and DosQueryModuleHandle both record the result with remember, DosQueryProcAddr resolves names
 * through the slot, and DosFreeModule closes one reference.
 */
#include "pmmod.h"

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Loaded {
  void* dl;
  // Counts the handles given out for this object; each matching open also raised the loader's own
  // count, so each DosFreeModule calls dlclose once.
  unsigned refs;
};

// Handle n refers to table[n - 1]; freed slots are reused.
std::vector<Loaded>& table() {
  static std::vector<Loaded> t;
  return t;
}

std::vector<std::string>& folders() {
  static std::vector<std::string> f = {
#ifdef PM_MODULE_DIR
      PM_MODULE_DIR
#endif
  };
  return f;
}

// An object already in the table gets its old handle back with one more reference; otherwise the
// first freed slot is reused, else one is appended (empty table: handle 1).
HMODULE remember(void* dl) {
  std::vector<Loaded>& t = table();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].dl == dl) {
      ++t[i].refs;
      return static_cast<HMODULE>(i + 1);
    }
  for (size_t i = 0; i < t.size(); ++i)
    if (!t[i].dl) {
      t[i] = Loaded{dl, 1};
      return static_cast<HMODULE>(i + 1);
    }
  t.push_back(Loaded{dl, 1});
  return static_cast<HMODULE>(t.size());
}

Loaded* entry(HMODULE h) {
  std::vector<Loaded>& t = table();
  // Handle 0, one past the table, or a freed slot all answer null.
  if (h == 0 || h > t.size() || !t[h - 1].dl) return nullptr;
  return &t[h - 1];
}

bool endsWith(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// File names a bare module name may stand for.
std::vector<std::string> fileNames(const std::string& name) {
  std::vector<std::string> v;
  if (endsWith(name, ".so") || name.find(".so.") != std::string::npos) {
    v.push_back(name);
  } else {
    v.push_back("lib" + name + ".so");
    v.push_back(name + ".so");
    v.push_back(name);
  }
  return v;
}

void* openModule(const char* name, int flags, std::string* why) {
  std::string n = name;
  if (n.find('/') != std::string::npos) {
    void* dl = dlopen(name, flags);
    if (!dl && why && dlerror()) *why = "cannot open " + n;
    return dl;
  }
  for (const std::string& f : fileNames(n)) {
    if (void* dl = dlopen(f.c_str(), flags)) return dl;
  }
  for (const std::string& folder : folders())
    for (const std::string& f : fileNames(n)) {
      std::string path = folder + "/" + f;
      if (void* dl = dlopen(path.c_str(), flags)) return dl;
    }
  // For a bare name the failure text is just the name.
  if (why) *why = n;
  return nullptr;
}

}  // namespace

BOOL pmIsBareModuleName(const char* name) {
  if (!name || !*name) return FALSE;
  if (strchr(name, '/')) return FALSE;
  if (strstr(name, "..")) return FALSE;
  return TRUE;
}

void pmAddModuleFolder(const char* folder) {
  if (folder && *folder) folders().push_back(folder);
}

APIRET DosLoadModule(PSZ failName, ULONG cbName, PCSZ moduleName, HMODULE* phmod) {
  if (!phmod) return ERROR_INVALID_PARAMETER;
  *phmod = 0;
  if (!moduleName || !*moduleName) return ERROR_INVALID_NAME;
  std::string why;
  void* dl = openModule(moduleName, RTLD_NOW | RTLD_LOCAL, &why);
  if (!dl) {
    if (failName && cbName) {
      // Truncated to cbName - 1 bytes and always terminated.
      strncpy(failName, why.c_str(), cbName - 1);
      failName[cbName - 1] = 0;
    }
    return ERROR_MOD_NOT_FOUND;
  }
  *phmod = remember(dl);
  return NO_ERROR;
}

APIRET DosQueryModuleHandle(PCSZ moduleName, HMODULE* phmod) {
  if (!phmod) return ERROR_INVALID_PARAMETER;
  *phmod = 0;
  if (!moduleName || !*moduleName) return ERROR_INVALID_NAME;
  // RTLD_NOLOAD opens nothing new, but a hit still raises the loader's count, which DosFreeModule
  // balances.
  void* dl = openModule(moduleName, RTLD_NOW | RTLD_NOLOAD, nullptr);
  if (!dl) return ERROR_MOD_NOT_FOUND;
  *phmod = remember(dl);
  return NO_ERROR;
}

APIRET DosQueryProcAddr(HMODULE hmod, ULONG, PCSZ procName, PFN* ppfn) {
  if (!ppfn) return ERROR_INVALID_PARAMETER;
  *ppfn = nullptr;
  Loaded* e = entry(hmod);
  if (!e) return ERROR_INVALID_HANDLE;
  if (!procName) return ERROR_INVALID_ORDINAL;
  void* p = dlsym(e->dl, procName);
  if (!p) return ERROR_PROC_NOT_FOUND;
  *ppfn = reinterpret_cast<PFN>(p);
  return NO_ERROR;
}

APIRET DosFreeModule(HMODULE hmod) {
  Loaded* e = entry(hmod);
  if (!e) return ERROR_INVALID_HANDLE;
  dlclose(e->dl);
  // The slot becomes reusable only when its last handle is freed.
  if (--e->refs == 0) e->dl = nullptr;
  return NO_ERROR;
}
