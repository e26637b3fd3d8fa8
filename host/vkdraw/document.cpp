/*
 * Ties a picture file's name to the editor window's revision counter. Modified compares the
 * current revision with savedRevision, and recoveryRevision records which revision the recovery
 * copy already holds. New, Open and Save replace or store the picture, then reset both counters
 * through Saved. KeepRecovery writes a hidden copy beside the file, or under the state folder for
 * an untitled picture, and DropRecovery removes the copy for the current path. Attach must come
 * before New, Open, SaveCopy, Export or OpenRecovery, which use the window without checking it.
 */
#include "document.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VK_FRAME.h"
#include "VK_MISC.h"
#include "VK_SLIST.h"
#include "picture_export.h"
#include "vk_geint.h"
#include "vk_oview.h"
#include "vk_pictf.h"

namespace vkdraw {

namespace {

// The paper's top-level objects as the plain list a picture file holds (the objects stay the
// paper's).
struct PictureList {
  // Gathers the paper's top-level objects into a list of its own, so the picture functions get a
  // plain list while the objects stay owned by the paper.
  explicit PictureList(VK_GEDITOR_INTERFACE* w) {
    VK_SLIST_ITERATOR it(*w->GetPaper());
    while (VK_OBJECT* o = it()) list.Append(o);
  }
  ~PictureList() {
    while (list.GetFirst()) {
    }
  }
  VK_SLIST list;
};

// The part after the last slash, or the whole path when there is none: "a/b.vkp" gives "b.vkp".
std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates each prefix that ends at a slash, then the whole folder, with mode 0700; folders that
// already exist are accepted. For "/h/s" it makes "/h", then "/h/s"; starting at 1 skips the empty
// prefix before a leading slash.
bool makeFolders(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      const std::string part = dir.substr(0, i);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

}  // namespace

void Document::Attach(VK_GEDITOR_INTERFACE* w, VK_FRAME* f) {
  window = w;
  frame = f;
}

// Without an attached window nothing counts as modified.
bool Document::Modified() const { return window && window->Revision() != savedRevision; }

// Setting both counters means KeepRecovery sees nothing new to write until the next edit.
void Document::Saved() {
  savedRevision = recoveryRevision = window ? window->Revision() : 0;
  UpdateTitle();
}

// For example "*pic.vkp - vkdraw" while there are unsaved changes, or "Untitled - vkdraw".
std::string Document::Title() const {
  // The name is the file system's (UTF-8); the title is code page 866.
  return (Modified() ? "*" : "") + (Untitled() ? std::string("Untitled") : VkUtf8ToCp866(baseName(path).c_str())) +
         " - vkdraw";
}

// titleShown caches the last text, so the frame is retitled only when the text really changes.
void Document::UpdateTitle() {
  if (!frame) return;
  const std::string t = Title();
  if (t == titleShown) return;
  titleShown = t;
  frame->SetTitle(t.c_str());
}

// The copy is dropped before the path is cleared, because DropRecovery finds the copy through the
// current path.
void Document::New() {
  DropRecovery();
  VK_SLIST empty;
  window->TakePicture(empty);
  path.clear();
  Saved();
}

// Loading comes first, so a failure leaves the shown picture, the path and the recovery copy
// untouched.
bool Document::Open(const std::string& file, std::string& why) {
  VK_SLIST objects;
  const VK_PICTURE_STATUS st = VkLoadPicture(file.c_str(), objects);
  if (st != VK_PICTURE_OK) {
    why = VkPictureStatusText(st);
    return false;
  }
  DropRecovery();
  window->TakePicture(objects);
  path = file;
  Saved();
  return true;
}

bool Document::SaveCopy(const std::string& file, std::string& why) const {
  PictureList picture(window);
  const VK_PICTURE_STATUS st = VkStorePicture(file.c_str(), picture.list);
  if (st != VK_PICTURE_OK) {
    why = VkPictureStatusText(st);
    return false;
  }
  return true;
}

// When the name changes, the copy kept for the old path goes first; the one for the new path is
// dropped after the path is switched.
bool Document::Save(const std::string& file, std::string& why) {
  if (!SaveCopy(file, why)) return false;
  if (file != path) DropRecovery();
  path = file;
  DropRecovery();
  Saved();
  return true;
}

bool Document::Export(const std::string& file, long width, long height, std::string& why) const {
  PictureList picture(window);
  return hostexport::exportPicture(picture.list, file, width, height, why);
}

// "/d/p.vkp" gives "/d/.p.vkp.recovery" and "p.vkp" gives ".p.vkp.recovery". Untitled pictures go
// under XDG_STATE_HOME, else HOME/.local/state, else /tmp/.local/state, each followed by
// /vkdraw/untitled.vkp.recovery.
std::string Document::RecoveryPathOf(const std::string& file) {
  if (file.empty()) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    std::string dir = state && *state ? std::string(state) : std::string(home && *home ? home : "/tmp") + "/.local/state";
    return dir + "/vkdraw/untitled.vkp.recovery";
  }
  const size_t slash = file.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  return dir + "." + baseName(file) + ".recovery";
}

// Only a regular file counts. With no file name, or a file that cannot be stat'ed, any copy
// counts; otherwise the copy must be at least as new as the file.
bool Document::HasRecovery(const std::string& file) {
  struct stat r, f;
  if (::stat(RecoveryPathOf(file).c_str(), &r) != 0 || !S_ISREG(r.st_mode)) return false;
  if (file.empty() || ::stat(file.c_str(), &f) != 0) return true;
  return r.st_mtime >= f.st_mtime;
}

// Returns early when there are no unsaved changes or the copy already holds this revision. On a
// failed write recoveryRevision stays as it was, so the next call tries again.
void Document::KeepRecovery() {
  UpdateTitle();
  if (!window || !Modified() || window->Revision() == recoveryRevision) return;
  const std::string where = RecoveryPathOf(path);
  const size_t slash = where.rfind('/');
  if (slash != std::string::npos && !makeFolders(where.substr(0, slash))) return;
  std::string why;
  if (SaveCopy(where, why)) recoveryRevision = window->Revision();
}

// A missing copy is not an error; the counter is reset either way.
void Document::DropRecovery() {
  std::remove(RecoveryPathOf(path).c_str());
  recoveryRevision = window ? window->Revision() : 0;
}

// The copy stays on disk; savedRevision is set one below the current revision, so Modified reports
// true while the copy counts as up to date.
bool Document::OpenRecovery(std::string& why) {
  VK_SLIST objects;
  const VK_PICTURE_STATUS st = VkLoadPicture(RecoveryPathOf(path).c_str(), objects);
  if (st != VK_PICTURE_OK) {
    why = VkPictureStatusText(st);
    return false;
  }
  window->TakePicture(objects);
  savedRevision = window->Revision() - 1;
  recoveryRevision = window->Revision();
  UpdateTitle();
  return true;
}

}  // namespace vkdraw
