/*
 * Implements two modal dialogs as factory-registered objects. VK_MESSAGE_BOX holds text, title and
 * style, runs WinMessageBox and remembers the answer; Ask does the same with a temporary box.
 * VK_FILE_DIALOG gathers a mode, title, a list of file kinds and a preset file, fills a FILEDLG
 * record for pmFileDlg, and reads back the chosen kind and, when confirmed, the file. RunModal
 * wraps a confirmed choice into an event.
 */
#include "VK_SDLG.h"

#include <cstring>

#include "VK_FACT.h"
#include "VK_STR.h"

namespace {

const unsigned long boxIds[] = {VK_MESSAGE_BOX::Id, 4096, 0};
const unsigned long fileIds[] = {VK_FILE_DIALOG::Id, 4096, 0};

VK_OBJECT* createBox() { return new VK_MESSAGE_BOX(); }
VK_OBJECT* createFile() { return new VK_FILE_DIALOG(); }

[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_MESSAGE_BOX::Id, "VK_MESSAGE_BOX::", createBox) &&
    AddCreatorToFactory(VK_FILE_DIALOG::Id, "VK_FILE_DIALOG::", createFile);

}  // namespace

// ---- VK_MESSAGE_BOX

VK_MESSAGE_BOX::VK_MESSAGE_BOX() : style(MB_OK), answer(0) {}
// Null text or title is kept as an empty string.
VK_MESSAGE_BOX::VK_MESSAGE_BOX(const char* t, const char* ti, unsigned long st)
    : text(t ? t : ""), title(ti ? ti : ""), style(st), answer(0) {}
// The answer is not copied: a copy starts unanswered.
VK_MESSAGE_BOX::VK_MESSAGE_BOX(const VK_MESSAGE_BOX& other)
    : VK_OBJECT(other), text(other.text.Copy()), title(other.title.Copy()), style(other.style), answer(0) {}

const char* VK_MESSAGE_BOX::ClassName() const { return "VK_MESSAGE_BOX::"; }
unsigned long VK_MESSAGE_BOX::ClassId() const { return Id; }
const unsigned long* VK_MESSAGE_BOX::IdArray() const { return boxIds; }
VK_OBJECT* VK_MESSAGE_BOX::NewSpecies() const { return new VK_MESSAGE_BOX(); }
VK_OBJECT* VK_MESSAGE_BOX::Duplicate() const { return new VK_MESSAGE_BOX(*this); }

unsigned long VK_MESSAGE_BOX::Run(VK_WINDOW* owner) {
  HWND ownerH = owner ? owner->GetHandle() : NULLHANDLE;
  answer = WinMessageBox(HWND_DESKTOP, ownerH, text.Data(), title.Data(), 0, style);
  return answer;
}

// A box made only for this call; its answer is returned and the box is discarded.
unsigned long VK_MESSAGE_BOX::Ask(VK_WINDOW* owner, const char* text, const char* title, unsigned long style) {
  VK_MESSAGE_BOX box(text, title, style);
  return box.Run(owner);
}

// ---- VK_FILE_DIALOG

VK_FILE_DIALOG::VK_FILE_DIALOG() : mode(Open), kind(0) {}
VK_FILE_DIALOG::VK_FILE_DIALOG(Mode m, const char* t) : mode(m), title(t ? t : ""), kind(0) {}
VK_FILE_DIALOG::VK_FILE_DIALOG(const VK_FILE_DIALOG& other)
    : VK_OBJECT(other), mode(other.mode), title(other.title), kinds(other.kinds), kind(other.kind), file(other.file) {}

const char* VK_FILE_DIALOG::ClassName() const { return "VK_FILE_DIALOG::"; }
unsigned long VK_FILE_DIALOG::ClassId() const { return Id; }
const unsigned long* VK_FILE_DIALOG::IdArray() const { return fileIds; }
VK_OBJECT* VK_FILE_DIALOG::NewSpecies() const { return new VK_FILE_DIALOG(); }
VK_OBJECT* VK_FILE_DIALOG::Duplicate() const { return new VK_FILE_DIALOG(*this); }

void VK_FILE_DIALOG::AddKind(const char* name, const char* patterns, const char* extension) {
  // Null arguments are stored as empty strings.
  kinds.push_back(Kind{name ? name : "", patterns ? patterns : "", extension ? extension : ""});
}

vk_boolean VK_FILE_DIALOG::Run(VK_WINDOW* owner) {
  // The preset file is copied with its terminating NUL into rec.szFullFile, so names of CCHMAXPATH
  // characters or more are refused.
  if (file.size() >= CCHMAXPATH) return 0;
  std::vector<FILEDLGKIND> k;
  for (const Kind& x : kinds) {
    // The record points into the strings of kinds, so kinds must not change while the dialog runs;
    // empty patterns or extension are passed as null.
    k.push_back(FILEDLGKIND{x.name.c_str(), x.patterns.empty() ? nullptr : x.patterns.c_str(),
                            x.extension.empty() ? nullptr : x.extension.c_str()});
  }
  FILEDLG rec;
  // Zeroing leaves every field not set below at 0.
  memset(&rec, 0, sizeof rec);
  rec.cbSize = sizeof rec;
  rec.fl = mode == Save ? FDS_SAVEAS_DIALOG : FDS_OPEN_DIALOG;
  rec.pszTitle = title.empty() ? nullptr : title.c_str();
  rec.paKinds = k.empty() ? nullptr : k.data();
  rec.cKinds = static_cast<ULONG>(k.size());
  // An out-of-range kind starts on the first: with two kinds, kind 5 becomes 0.
  rec.iKind = kind < k.size() ? static_cast<ULONG>(kind) : 0;
  memcpy(rec.szFullFile, file.c_str(), file.size() + 1);
  ULONG r = pmFileDlg(owner ? owner->GetHandle() : NULLHANDLE, &rec);
  // The kind is read back even when the dialog is cancelled; the file only on DID_OK.
  kind = rec.iKind;
  if (r != DID_OK) return 0;
  file = rec.szFullFile;
  return 1;
}

VK_EVENT* VK_FILE_DIALOG::RunModal(VK_WINDOW* owner) {
  // A confirmed choice gives a new event carrying a new VK_STRING of the path; otherwise null is
  // returned.
  return Run(owner) ? new VK_EVENT(ChosenEvent, new VK_STRING(file.c_str())) : nullptr;
}
