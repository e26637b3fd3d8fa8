/*
 * Loads the resource module on first need through the module calls. It keeps the module only if it
 * exports VkGresInterfaceVersion and VkGresFind and reports the matching interface version. Its
 * handle and find function are cached in one shared state, and a failed load is not retried until
 * VkSetResourceModule resets that state. Data file names are resolved separately, by checking
 * files on disk.
 */
#include "VK_WRES.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "VK_GRES.h"
#include "VK_MISC.h"
#include "pmmod.h"

#ifndef VK_DATA_DIR
#define VK_DATA_DIR ""
#endif

namespace {

struct ModuleState {
  std::string name;  // set by the host; empty: the default search
  HMODULE handle = 0;
  VK_GRES_FIND_FN find = nullptr;
  bool tried = false;  // a load failed; not tried again until the name changes
};

ModuleState& state() {
  static ModuleState s;
  return s;
}

// The folder of this library's own file, or empty.
std::string ownFolder() {
  Dl_info info;
  // dladdr on a function of this file gives the path of the shared object that holds it.
  if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname) return std::string();
  std::string path(info.dli_fname);
  size_t slash = path.rfind('/');
  // A path without a slash stands for the current folder, so "a.so" gives ".".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool isFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool open(const std::string& name, std::string& why) {
  ModuleState& s = state();
  char fail[256] = "";
  HMODULE h = 0;
  APIRET rc = DosLoadModule(fail, sizeof fail, name.c_str(), &h);
  if (rc != NO_ERROR) {
    // Uses the loader's own failure text when it wrote any, else the code, for example "error 2".
    why = fail[0] ? fail : ("error " + std::to_string(rc));
    return false;
  }
  PFN version = nullptr, find = nullptr;
  if (DosQueryProcAddr(h, 0, "VkGresInterfaceVersion", &version) != NO_ERROR ||
      DosQueryProcAddr(h, 0, "VkGresFind", &find) != NO_ERROR) {
    why = "not a resource module";
    DosFreeModule(h);
    return false;
  }
  if (reinterpret_cast<VK_GRES_VERSION_FN>(version)() != VK_GRES_INTERFACE_VERSION) {
    why = "resource records of another version";
    DosFreeModule(h);
    return false;
  }
  s.handle = h;
  s.find = reinterpret_cast<VK_GRES_FIND_FN>(find);
  return true;
}

bool load() {
  ModuleState& s = state();
  if (s.find) return true;
  // A cached find function means the module is loaded; the tried flag limits a failure to one
  // warning per name.
  if (s.tried) return false;
  s.tried = true;
  std::string why;
  if (!s.name.empty()) {
    if (open(s.name, why)) return true;
  } else {
    if (open("VK_GRES", why)) return true;
    const std::string here = ownFolder();
    if (!here.empty()) {
      std::string w2;
      // Failures here go to w2, so the warning keeps the reason from the bare "VK_GRES" attempt.
      for (const std::string& p : {here + "/libVK_GRES.so", here + "/../vk_gres/libVK_GRES.so"}) {
        if (isFile(p) && open(p, w2)) return true;
      }
    }
  }
  SystemMessage(VK_MSG_WARNING, "VK_WRES", __LINE__, 0, "The resource module %s cannot be loaded: %s",
                s.name.empty() ? "VK_GRES" : s.name.c_str(), why.c_str());
  return false;
}

}  // namespace

void VkSetResourceModule(const char* name) {
  ModuleState& s = state();
  // Frees the module even when the same name is set again; it is loaded anew on next use.
  if (s.handle) DosFreeModule(s.handle);
  s.handle = 0;
  s.find = nullptr;
  s.tried = false;
  s.name = name ? name : "";
}

vk_boolean VkResourceModuleAvailable() { return load() ? 1 : 0; }

const VK_GRES_RESOURCE* VkFindResource(unsigned kind, unsigned id) {
  if (!load()) return nullptr;
  return state().find(kind, id);
}

std::string VkFindDataFile(const char* name) {
  if (!name || !*name) return std::string();
  std::string n(name);
  if (n.find('/') != std::string::npos) return isFile(n) ? n : std::string();
  if (isFile(n)) return n;
  // VK_DATA_DIR is empty unless defined at build time, and then this step is skipped.
  if (*VK_DATA_DIR) {
    std::string p = std::string(VK_DATA_DIR) + "/" + n;
    if (isFile(p)) return p;
  }
  const std::string here = ownFolder();
  if (!here.empty()) {
    std::string p = here + "/../vk_gres/files/" + n;
    if (isFile(p)) return p;
  }
  return std::string();
}
