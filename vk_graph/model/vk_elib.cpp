/*
 * Keeps named shapes of one family in a block file, where a name tree maps each key of at most 15
 * bytes to the block holding the shape's stored form, and builds the saver and creator dialogs on
 * top of it. Each VK_LIBRARY_FILE operation opens a Session, which takes an exclusive flock on the
 * descriptor opened at construction and builds the storage manager and name tree afresh; on
 * destruction it flushes, deletes both and unlocks, so storage and names are non-null only inside
 * a session. Add writes the new block, then points the name at it, then frees the old block. read
 * checks the block's size prefix and class id before anything is built. VK_ELEMENT_LIB wraps one
 * file for elements; the saver stores a previewed copy, and the creator lists names and loads the
 * selection on a timer tick.
 */
#include "vk_elib.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VK_FACT.h"
#include "VK_GOBJ.h"
#include "VK_MISC.h"
#include "VK_RMGR.h"
#include "VK_SMGR.h"
#include "VK_STR.h"
#include "vk_gtext.h"
#include "vk_pictf.h"

// ---------------------------------------------------------------------------------------------
// Library files

namespace {

// Zero-terminated, as listed expects: the walk stops at the 0.
const unsigned long elementRecordClasses[] = {VK_GELEMENT::Id, VK_GTEXT::Id, 0};

// Null or empty gives an empty string, which leaves the library without a file. A relative name is
// joined to the directory current at this call, so "default.ael" in /work becomes
// "/work/default.ael". When getcwd fails, the name is kept as given.
std::string absoluteName(const char* name) {
  if (!name || !*name) return std::string();
  if (name[0] == '/') return name;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return name;
  return std::string(cwd) + "/" + name;
}

// A null list lists nothing, and the terminating 0 can never match.
bool listed(const unsigned long* ids, unsigned long id) {
  for (; ids && *ids; ++ids)
    if (*ids == id) return true;
  return false;
}

// Points an existing name at another block in place: one value in one node changes, so the
// name holds the old block or the new one whatever happens around the write.
bool repoint(VK_RESOURCE_MANAGER& tree, const char* key, unsigned long value) {
  // Each level binary-searches one node. A matching key is rewritten in place; otherwise the
  // search descends into children[i].
  unsigned long at = tree.RootOffset();
  // The 64-level cap ends a walk through a cyclic or broken tree with false instead of looping.
  for (int depth = 0; at != VK_NO_BLOCK && depth < 64; ++depth) {
    RESORCE_NODE* node = tree.GetNode(at);
    // A count above the node's capacity means the node is damaged, so the keys array cannot be
    // trusted.
    if (!node || node->count > static_cast<uint32_t>(RESORCE_KEYS)) return false;
    int i = node->BinarySearch(key);
    // A valid search index lies in 0..count; index count means "after every key", which only
    // matters for descending.
    if (i < 0 || i > static_cast<int>(node->count)) return false;
    if (i < static_cast<int>(node->count) && std::strncmp(node->keys[i], key, RESORCE_KEY_SIZE) == 0) {
      node->values[i] = static_cast<uint32_t>(value);
      tree.PutNode(node);
      // Success is reported only if a fresh lookup of the key now yields the new value.
      unsigned long check = VK_NO_BLOCK;
      tree.FindKeyAndValue(key, check);
      return check == value;
    }
    // Reaching a leaf without the key means the name is not in the tree.
    if (node->IsLeaf()) return false;
    at = node->children[i];
  }
  return false;
}

// Callback for ApplyToKeyAndValue; the block value is ignored, and each key becomes a new
// VK_STRING handed to the list.
void appendName(const char* key, unsigned long, void* data) {
  static_cast<VK_SLIST*>(data)->Append(new VK_STRING(key));
}

}  // namespace

const char* VkLibraryStatusText(VK_LIBRARY_STATUS status) {
  switch (status) {
    case VK_LIBRARY_OK:
      return "library operation done";
    case VK_LIBRARY_NO_FILE:
      return "the library has no file, or its file cannot be opened";
    case VK_LIBRARY_CANNOT_LOCK:
      return "the library file cannot be locked";
    case VK_LIBRARY_DAMAGED_FILE:
      return "damaged library file (block file or name tree)";
    case VK_LIBRARY_NOT_FOUND:
      return "no such name in the library";
    case VK_LIBRARY_DAMAGED_RECORD:
      return "damaged library record";
    case VK_LIBRARY_WRONG_FAMILY:
      return "the library record holds a shape of another kind";
    case VK_LIBRARY_CANNOT_WRITE:
      return "the library file cannot take the record";
  }
  // Reached only for values outside the enum.
  return "unknown library status";
}

const unsigned long* VkElementRecordClasses() { return elementRecordClasses; }
const unsigned long* VkLibraryReadClasses() { return VkPictureClasses(); }

// One operation on the file: the exclusive lock, and the block file and name tree read afresh
// under it. Everything written is flushed before the lock goes.
class VK_LIBRARY_FILE::Session {
 public:
  // With no descriptor, no lock is taken and ok stays false, so the destructor has nothing to
  // unlock.
  explicit Session(VK_LIBRARY_FILE& lib) : lib(lib), locked(false), ok(false) {
    if (lib.lockFd < 0) {
      lib.status = VK_LIBRARY_NO_FILE;
      return;
    }
    // flock is retried when a signal interrupts the wait; any other error ends with CANNOT_LOCK.
    int r;
    do r = flock(lib.lockFd, LOCK_EX);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
      lib.status = VK_LIBRARY_CANNOT_LOCK;
      return;
    }
    locked = true;
    // From here on, every early return leaves locked true and storage set, and the destructor
    // cleans up both.
    lib.storage = new VK_STORAGE_MANAGER(lib.fileName.c_str());
    if (!lib.storage->file) {
      lib.status = VK_LIBRARY_NO_FILE;
      return;
    }
    lib.names = new VK_RESOURCE_MANAGER(*lib.storage);
    if (!lib.storage->IsUsable() || !lib.names->IsUsable()) {
      lib.status = VK_LIBRARY_DAMAGED_FILE;
      SystemMessage(VK_MSG_LOG, "VK_ELIB", 120, 0, "%s: %s", lib.fileName.c_str(),
                    VkLibraryStatusText(lib.status));
      return;
    }
    lib.status = VK_LIBRARY_OK;
    ok = true;
  }
  // The destructor also runs after a failed constructor. It flushes first, deletes the tree before
  // the storage it was built over, and unlocks last, so no other program sees unflushed writes.
  ~Session() {
    if (lib.storage && lib.storage->file) std::fflush(lib.storage->file);
    delete lib.names;
    delete lib.storage;
    // Clearing both pointers keeps anything outside a session from reaching a deleted object.
    lib.names = nullptr;
    lib.storage = nullptr;
    if (locked) flock(lib.lockFd, LOCK_UN);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  VK_LIBRARY_FILE& lib;
  bool locked;
  bool ok;
};

VK_LIBRARY_FILE::VK_LIBRARY_FILE()
    : lockFd(-1), familyId(0), recordClasses(nullptr), storage(nullptr), names(nullptr),
      status(VK_LIBRARY_NO_FILE) {}

// O_CREAT makes a missing file. The descriptor stays open for the library's life and is only the
// lock handle, while each session opens the file again by name.
VK_LIBRARY_FILE::VK_LIBRARY_FILE(const char* name, unsigned long family, const unsigned long* classes)
    : fileName(absoluteName(name)), lockFd(-1), familyId(family), recordClasses(classes), storage(nullptr),
      names(nullptr), status(VK_LIBRARY_NO_FILE) {
  if (fileName.empty()) return;
  lockFd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lockFd < 0) {
    // status is still NO_FILE here, so the logged text matches the state.
    SystemMessage(VK_MSG_LOG, "VK_ELIB", 150, 0, "%s: %s", fileName.c_str(), VkLibraryStatusText(status));
    return;
  }
  // Formats a new file (the block file and an empty name tree) at once.
  Session s(*this);
}

VK_LIBRARY_FILE::~VK_LIBRARY_FILE() {
  // Closing the descriptor also drops any flock still held through it.
  if (lockFd >= 0) ::close(lockFd);
}

// strnlen caps the key at 15 bytes, so "Resistor_network_A" is kept as "Resistor_networ". Null
// gives an empty key.
std::string VK_LIBRARY_FILE::KeyOf(const char* name) {
  if (!name) return std::string();
  return std::string(name, strnlen(name, VK_LIBRARY_NAME_LENGTH));
}

// Always answers 0, so callers can write return fail(...). NOT_FOUND is an ordinary answer and is
// not logged.
vk_boolean VK_LIBRARY_FILE::fail(VK_LIBRARY_STATUS s) {
  status = s;
  if (s != VK_LIBRARY_NOT_FOUND)
    SystemMessage(VK_MSG_LOG, "VK_ELIB", 175, 0, "%s: %s", fileName.c_str(), VkLibraryStatusText(s));
  return 0;
}

unsigned long VK_LIBRARY_FILE::Entries() {
  Session s(*this);
  if (!s.ok) return 0;
  int n = names->Entries();
  // A negative count from the tree is reported as 0, as is a failed session.
  return n > 0 ? static_cast<unsigned long>(n) : 0;
}

void VK_LIBRARY_FILE::GetNames(VK_SLIST& out) {
  Session s(*this);
  if (!s.ok) return;
  // Appends nothing when the session failed; the list keeps what it already held.
  names->ApplyToKeyAndValue(appendName, &out);
}

vk_boolean VK_LIBRARY_FILE::Add(const char* name, const VK_OBJECT& shape) {
  if (lockFd < 0) return fail(VK_LIBRARY_NO_FILE);
  // Checked before locking, so a wrong argument never touches the file.
  if (!name || !shape.IsKindOf(familyId)) return fail(VK_LIBRARY_WRONG_FAMILY);
  const std::string key = KeyOf(name);
  const unsigned long size = shape.BinaryStoreSize();
  Session s(*this);
  if (!s.ok) return 0;
  // 1. The new record in a block of its own.
  const unsigned long block = storage->Allocate(size);
  if (block == VK_NO_BLOCK) return fail(VK_LIBRARY_CANNOT_WRITE);
  // The write counts only if it ends exactly at block + size and the flush succeeds; otherwise the
  // fresh block is freed.
  if (!storage->SeekTo(block) || !shape.StoreTo(storage) || storage->CurrentAddr() != block + size ||
      std::fflush(storage->file) != 0) {
    storage->Deallocate(block);
    return fail(VK_LIBRARY_CANNOT_WRITE);
  }
  // 2. The name to the new block.
  unsigned long old = VK_NO_BLOCK;
  // The old block is looked up before any change; VK_NO_BLOCK means the name is new.
  names->FindKeyAndValue(key.c_str(), old);
  // An existing name changes one value in place through repoint; a new name must make the tree's
  // insert answer 1.
  const bool named = old != VK_NO_BLOCK ? repoint(*names, key.c_str(), block)
                                        : names->InsertKeyAndValue(key.c_str(), block) == 1;
  if (!named || std::fflush(storage->file) != 0) {
    storage->Deallocate(block);
    return fail(VK_LIBRARY_CANNOT_WRITE);
  }
  // A tree damaged in a way its checks do not see can take a key and not find it again: the
  // record is not reported as stored unless its name leads to it. The block stays allocated,
  // since what the damaged tree now links cannot be told.
  unsigned long check = VK_NO_BLOCK;
  names->FindKeyAndValue(key.c_str(), check);
  if (check != block) return fail(VK_LIBRARY_DAMAGED_FILE);
  // 3. The old record's block goes.
  if (old != VK_NO_BLOCK && old != block) storage->Deallocate(old);
  if (std::fflush(storage->file) != 0) return fail(VK_LIBRARY_CANNOT_WRITE);
  status = VK_LIBRARY_OK;
  return 1;
}

VK_OBJECT* VK_LIBRARY_FILE::Get(const char* name) {
  if (lockFd < 0) {
    fail(VK_LIBRARY_NO_FILE);
    return nullptr;
  }
  // A null name is plain NOT_FOUND, set directly so it is not logged.
  if (!name) {
    status = VK_LIBRARY_NOT_FOUND;
    return nullptr;
  }
  Session s(*this);
  if (!s.ok) return nullptr;
  unsigned long at = VK_NO_BLOCK;
  // The key is cut as in Add, so a long name finds the record stored under its first 15 bytes.
  names->FindKeyAndValue(KeyOf(name).c_str(), at);
  if (at == VK_NO_BLOCK) {
    // A missing key in a tree that is no longer usable is reported as damage, not absence.
    if (!names->IsUsable())
      fail(VK_LIBRARY_DAMAGED_FILE);
    else
      fail(VK_LIBRARY_NOT_FOUND);
    return nullptr;
  }
  return read(at);
}

// Reads the record whose block starts at `at` (its bytes after the size prefix).
VK_OBJECT* VK_LIBRARY_FILE::read(unsigned long at) {
  // The block layout is a 4-byte size prefix at at-4, counting itself, followed by the record. The
  // prefix must hold at least 4 + 8 bytes and must not reach past the file end. For example, at
  // 1000 with prefix 40 gives a block end of 1036, so an end of 1030 (limit 34) is damaged.
  const unsigned long end = storage->EndOffset();
  unsigned long prefix = 0;
  // The lower bound keeps at-4 inside the block area, so the subtraction cannot wrap.
  if (at < FIRST_BLOCK_OFFSET + 4 || at >= end || !storage->SeekTo(at - 4) || !storage->Read(prefix) ||
      prefix < 4 + 8 || prefix > end - (at - 4)) {
    fail(VK_LIBRARY_DAMAGED_RECORD);
    return nullptr;
  }
  const unsigned long blockEnd = at - 4 + prefix;
  unsigned long id = 0;
  // The record starts with its class id, which is read before anything is built.
  if (!storage->SeekTo(at) || !storage->Read(id)) {
    fail(VK_LIBRARY_DAMAGED_RECORD);
    return nullptr;
  }
  // Only the family's classes are built, and while the record reads itself only what a
  // picture holds: nothing that opens a file or loads a module.
  if (!listed(recordClasses, id)) {
    fail(VK_LIBRARY_WRONG_FAMILY);
    return nullptr;
  }
  // Both guards live until read returns, so they cover ReadFrom too. An exceeded load depth builds
  // nothing and is reported as a damaged record.
  VK_BUILD_RESTRICTION onlyShapes(VkLibraryReadClasses());
  VK_LOAD_DEPTH depth;
  VK_OBJECT* o = depth.Exceeded() ? nullptr : BuildObject(id);
  if (!o) {
    fail(VK_LIBRARY_DAMAGED_RECORD);
    return nullptr;
  }
  if (!o->IsKindOf(familyId)) {
    SmartDestroy(o);
    fail(VK_LIBRARY_WRONG_FAMILY);
    return nullptr;
  }
  // A read that runs past its own block counts as damage even when ReadFrom succeeds. On success,
  // the caller owns the object.
  if (!o->ReadFrom(storage) || storage->CurrentAddr() > blockEnd) {
    SmartDestroy(o);
    fail(VK_LIBRARY_DAMAGED_RECORD);
    return nullptr;
  }
  status = VK_LIBRARY_OK;
  return o;
}

// ---------------------------------------------------------------------------------------------
// VK_ELEMENT_LIB

namespace {
const unsigned long elementLibIds[] = {VK_ELEMENT_LIB::Id, 4096, 0};
}

VK_ELEMENT_LIB::VK_ELEMENT_LIB() {}
// Only the VK_OBJECT part is copied; file is default-built, so a copy has no file.
VK_ELEMENT_LIB::VK_ELEMENT_LIB(const VK_ELEMENT_LIB& other) : VK_OBJECT(other) {}
VK_ELEMENT_LIB::VK_ELEMENT_LIB(const char* name) : file(name, VK_GELEMENT::Id, elementRecordClasses) {}
VK_ELEMENT_LIB::~VK_ELEMENT_LIB() {}

const char* VK_ELEMENT_LIB::ClassName() const { return "VK_ELEMENT_LIB::"; }
unsigned long VK_ELEMENT_LIB::ClassId() const { return Id; }
const unsigned long* VK_ELEMENT_LIB::IdArray() const { return elementLibIds; }
VK_OBJECT* VK_ELEMENT_LIB::NewSpecies() const { return new VK_ELEMENT_LIB(); }
// Like the copy constructor, the duplicate has no file.
VK_OBJECT* VK_ELEMENT_LIB::Duplicate() const { return new VK_ELEMENT_LIB(*this); }

unsigned long VK_ELEMENT_LIB::Entries() { return file.Entries(); }
void VK_ELEMENT_LIB::GetNames(VK_SLIST& names) { file.GetNames(names); }
vk_boolean VK_ELEMENT_LIB::AddElement(const char* name, const VK_GELEMENT& e) { return file.Add(name, e); }
// The cast rests on read having checked that the object is a kind of VK_GELEMENT.
VK_GELEMENT* VK_ELEMENT_LIB::GetElement(const char* name) { return static_cast<VK_GELEMENT*>(file.Get(name)); }

VK_ELEMENT_LIB* GetDefaultElementLib() {
  // Built on the first call, with the relative name resolved against the directory current then,
  // and never deleted.
  static VK_ELEMENT_LIB* lib = new VK_ELEMENT_LIB("default.ael");
  return lib;
}

// ---------------------------------------------------------------------------------------------
// Dialogs

namespace {

void frameAround(VK_PSPACE& ps, const VK_RECTANGLE& r) {
  // The window layer's sunken frame: dark upper-left, white lower-right.
  ps.BevelFrame(r, CLR_DARKGRAY, CLR_WHITE);
}

// Widens by units on every side: grown(PreviewArea, 1) is (88, 3)-(231, 146).
VK_RECTANGLE grown(const VK_RECTANGLE& r, long by) {
  return VK_RECTANGLE(r.x1 - by, r.y1 - by, r.x2 + by, r.y2 + by);
}

void fill(VK_PSPACE& ps, const VK_RECTANGLE& r, LONG color) {
  // RECTL's upper-right corner is exclusive, so +1 fills the inclusive rectangle.
  RECTL rc{r.x1, r.y1, r.x2 + 1, r.y2 + 1};
  WinFillRect(ps, &rc, color);
}

}  // namespace

VK_POINT VkPreviewShift(const VK_RECTANGLE& cover, const VK_POINT& corner) {
  // Cover (10,20)-(50,60) and corner (90,5) give the shift (80,-15).
  return VK_POINT(corner.x - cover.x1, corner.y - cover.y1);
}

VK_TRANSFORM_MATRIX VkPreviewMatrix(const VK_RECTANGLE& cover, const VK_POINT& corner, double size) {
  // Sides count inclusively, so a cover always has w and h of at least 1. A 40×20 cover with size
  // 140 scales by 3.5; the corner is the fixed point.
  const double w = static_cast<double>(cover.x2) - cover.x1 + 1;
  const double h = static_cast<double>(cover.y2) - cover.y1 + 1;
  const double s = size / (w > h ? w : h);
  VK_TRANSFORM_MATRIX to, scale, back;
  to.Transpose(VK_POINT(-corner.x, -corner.y));
  scale.HorizontalScaling(s);
  scale.VerticalScaling(s);
  back.Transpose(corner);
  return to * scale * back;
}

const VK_RECTANGLE VK_LIBRARY_SAVER::PreviewArea(89, 4, 230, 145);
const VK_RECTANGLE VK_LIBRARY_CREATOR::PreviewArea(109, 4, 254, 149);

VK_LIBRARY_SAVER::VK_LIBRARY_SAVER(const char* prefix, unsigned long entries, const char* label)
    : label(label), scaled(0) {
  AddChild(CancelId, new VK_PUSH_BUTTON(VK_VCOORD(4, 4, 80, 30), "Cancel", 6));
  // The default button: Enter in the name field adds.
  AddChild(AddId, new VK_PUSH_BUTTON(VK_VCOORD(4, 40, 80, 30), "Add", 5, 1));
  // Proposes prefix plus entries+1: "Elm_" with 3 entries gives "Elm_4". The field takes at most
  // 15 characters.
  const std::string proposal = std::string(prefix) + std::to_string(entries + 1);
  AddChild(NameId, new VK_ENTRY_FIELD(VK_VCOORD(4, 90, 80, 28), proposal.c_str(), VK_LIBRARY_NAME_LENGTH));
}

USER_PROPERTY* VK_LIBRARY_SAVER::StandardPropertyArray() const {
  // Static and shared by all savers: events 5 and 6 both go to Termine, and the null row ends the
  // table.
  static USER_PROPERTY table[] = {
      {VkHandler(&VK_LIBRARY_SAVER::Termine), 5, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&VK_LIBRARY_SAVER::Termine), 6, 0, 0, 0, 0, 0, nullptr},
      {nullptr, 0, 0, 0, 0, 0, 0, nullptr}};
  return table;
}

USER_PROPERTY** VK_LIBRARY_SAVER::PropertyBranch(USER_PROPERTY** list, int index) const {
  // An index out of range leaves the list unchanged; otherwise this class's table comes before the
  // base class's.
  if (index < 0 || index >= BranchListSize - 1) return list;
  list[index] = VK_LIBRARY_SAVER::StandardPropertyArray();
  return VK_FRAME_CLIENT::PropertyBranch(list, index + 1);
}

VK_ENTRY_FIELD* VK_LIBRARY_SAVER::NameField() const { return static_cast<VK_ENTRY_FIELD*>(GetChild(NameId)); }

vk_boolean VK_LIBRARY_SAVER::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  // Resets the palette so the CLR_ indices below mean the default colours.
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr);
  fill(ps, update, CLR_PALEGRAY);
  frameAround(ps, grown(PreviewArea, 1));
  frameAround(ps, VK_RECTANGLE(3, 89, 84, 118));
  frameAround(ps, VK_RECTANGLE(3, 73, 84, 76));
  GpiSetColor(ps, CLR_DARKBLUE);
  POINTL at{3, 122};
  GpiCharStringAt(ps, &at, static_cast<LONG>(std::strlen(label)), label);
  // Scaling needs a presentation space, so it happens at the first paint only; later paints draw
  // the already scaled copy.
  if (!scaled) {
    scaled = 1;
    // The preview was shifted in the derived constructor to sit one unit inside the frame, and
    // scaling keeps that corner.
    scalePreview(ps, VkPreviewMatrix(previewCover(), VK_POINT(PreviewArea.x1 + 1, PreviewArea.y1 + 1), FitSize));
  }
  ps.SetRGBMode();
  paintPreview(ps);
  return 1;
}

vk_boolean VK_LIBRARY_SAVER::Termine(VK_OBJECT*, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  if (event && event->id == 5) {
    if (VK_ENTRY_FIELD* f = NameField()) {
      // The field's text is cut to a key as the library would cut it; store's answer is ignored
      // and the dialog ends either way.
      const std::string name = VK_LIBRARY_FILE::KeyOf(f->GetText().Data());
      store(name.c_str());
    }
  }
  EndDialog();
  return 1;
}

namespace {

// The creator's list of names: Enter or a double click on a name (the list keeps Enter to
// itself) presses the dialog's "Create" button.
class VK_LIBRARY_NAMES : public VK_LIST_BOX {
 public:
  explicit VK_LIBRARY_NAMES(const VK_VCOORD& position) : VK_LIST_BOX(position) {}
  vk_boolean Report(ULONG msg, unsigned short code, MPARAM mp2) override {
    // The click is posted rather than sent, so Create runs after this report returns, and only
    // when a name is selected. Answering 1 keeps the list box from handling it.
    if (msg == WM_CONTROL && code == LN_ENTER) {
      VK_WINDOW* parent = GetParentWindow();
      VK_VWINDOW* dialog = parent && parent->IsKindOf(VK_VWINDOW::Id) ? static_cast<VK_VWINDOW*>(parent) : nullptr;
      VK_WINDOW* create = dialog ? dialog->GetChild(VK_LIBRARY_CREATOR::CreateId) : nullptr;
      if (create && create->GetHandle() && GetSelectedIndex() != NotFound)
        WinPostMsg(create->GetHandle(), BM_CLICK, MPFROMLONG(FALSE), MPVOID);
      return 1;
    }
    return VK_LIST_BOX::Report(msg, code, mp2);
  }
};

}  // namespace

// shown starts at NotFound, so the first tick with a selection always loads.
VK_LIBRARY_CREATOR::VK_LIBRARY_CREATOR() : shown(VK_LIST_BOX::NotFound), loads(0) {
  AddChild(CancelId, new VK_PUSH_BUTTON(VK_VCOORD(4, 4, 100, 30), "Cancel", 6));
  AddChild(CreateId, new VK_PUSH_BUTTON(VK_VCOORD(4, 36, 100, 30), "Create", 5, 1));
  AddChild(ListId, new VK_LIBRARY_NAMES(VK_VCOORD(4, 68, 100, 84)));
}

VK_LIBRARY_CREATOR::~VK_LIBRARY_CREATOR() {
  // The timer exists only for a created window.
  if (GetHandle()) StopTimer(TimerId);
}

void VK_LIBRARY_CREATOR::fillNames(VK_SLIST& names) {
  VK_LIST_BOX* list = NameList();
  // Each name taken from names goes into the list box or is destroyed when there is no list or the
  // list refuses it.
  while (VK_OBJECT* n = names.GetFirst()) {
    if (!list || !list->Insert(n)) SmartDestroy(n);
  }
}

USER_PROPERTY* VK_LIBRARY_CREATOR::StandardPropertyArray() const {
  static USER_PROPERTY table[] = {
      {VkHandler(&VK_LIBRARY_CREATOR::Termine), 5, 0, 0, 0, 0, 0, nullptr},
      {VkHandler(&VK_LIBRARY_CREATOR::Termine), 6, 0, 0, 0, 0, 0, nullptr},
      {nullptr, 0, 0, 0, 0, 0, 0, nullptr}};
  return table;
}

USER_PROPERTY** VK_LIBRARY_CREATOR::PropertyBranch(USER_PROPERTY** list, int index) const {
  if (index < 0 || index >= BranchListSize - 1) return list;
  list[index] = VK_LIBRARY_CREATOR::StandardPropertyArray();
  return VK_FRAME_CLIENT::PropertyBranch(list, index + 1);
}

VK_LIST_BOX* VK_LIBRARY_CREATOR::NameList() const { return static_cast<VK_LIST_BOX*>(GetChild(ListId)); }

vk_boolean VK_LIBRARY_CREATOR::FinishCreate() {
  vk_boolean ok = VK_FRAME_CLIENT::FinishCreate();
  // The first name is chosen from the start, so that Enter creates at once; the timer's first
  // tick shows its preview.
  VK_LIST_BOX* list = NameList();
  // Selects only when nothing is selected yet, so an earlier choice is kept.
  if (list && list->Entries() > 0 && list->GetSelectedIndex() == VK_LIST_BOX::NotFound) list->Select(0);
  StartTimer(TimerId, TimerPeriod);
  return ok;
}

std::string VK_LIBRARY_CREATOR::selectedName() const {
  VK_LIST_BOX* list = NameList();
  if (!list) return std::string();
  return VK_LIST_BOX::TextOf(list->GetSelected());
}

vk_boolean VK_LIBRARY_CREATOR::Timer(unsigned long id) {
  if (id != TimerId) return VK_FRAME_CLIENT::Timer(id);
  // The timer is stopped while a preview loads and started again at the end, so ticks cannot
  // overlap a load.
  StopTimer(TimerId);
  VK_LIST_BOX* list = NameList();
  const unsigned long sel = list ? list->GetSelectedIndex() : VK_LIST_BOX::NotFound;
  // An empty selection keeps the last preview; the same one is not loaded again.
  if (sel != VK_LIST_BOX::NotFound && sel != shown) {
    shown = sel;
    ++loads;
    VK_OBJECT* shape = load(selectedName().c_str());
    VK_PSPACE ps;
    // A 1×1 memory space only gives setPreview a presentation space for ApplyTransformation.
    ps.CreateMemory(1, 1);
    // setPreview takes ownership; a null shape clears the preview.
    setPreview(shape, ps);
    VK_RECTANGLE area = grown(PreviewArea, 1);
    // Repaints the preview together with its frame.
    Invalidate(&area);
  }
  StartTimer(TimerId, TimerPeriod);
  return 1;
}

vk_boolean VK_LIBRARY_CREATOR::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr);
  fill(ps, update, CLR_PALEGRAY);
  frameAround(ps, grown(PreviewArea, 1));
  if (hasPreview()) {
    // The area is cleared again before painting, so no earlier preview shows through.
    fill(ps, PreviewArea, CLR_PALEGRAY);
    frameAround(ps, grown(PreviewArea, 1));
    ps.SetRGBMode();
    paintPreview(ps);
  }
  return 1;
}

vk_boolean VK_LIBRARY_CREATOR::Termine(VK_OBJECT*, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  VK_LIST_BOX* list = NameList();
  if (event && event->id == 5 && list && list->GetSelectedIndex() != VK_LIST_BOX::NotFound) {
    // A fresh copy is loaded for the caller and travels in the event, while the preview stays with
    // the dialog. A failed load ends the dialog without a result.
    if (VK_OBJECT* shape = load(selectedName().c_str())) {
      EndDialog(new VK_EVENT(5, shape));
      return 1;
    }
  }
  EndDialog();
  return 1;
}

// ---- The element family

VK_ELEMENT_SAVER::VK_ELEMENT_SAVER(VK_GELEMENT* e, VK_ELEMENT_LIB* l)
    : VK_LIBRARY_SAVER("Elm_", (l ? l : GetDefaultElementLib())->Entries(), "Name :"), element(e),
      preview(nullptr), lib(l ? l : GetDefaultElementLib()) {
  // The preview is only shifted here; Paint scales it once a presentation space exists.
  if (e) {
    preview = static_cast<VK_GELEMENT*>(e->Duplicate());
    preview->CorrectCover();
    preview->Transpose(VkPreviewShift(preview->GetCover(), VK_POINT(PreviewArea.x1 + 1, PreviewArea.y1 + 1)));
  }
}

VK_ELEMENT_SAVER::~VK_ELEMENT_SAVER() { delete preview; }

void VK_ELEMENT_SAVER::scalePreview(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) {
  if (preview) preview->ApplyTransformation(ps, m);
}

void VK_ELEMENT_SAVER::paintPreview(VK_PSPACE& ps) const {
  if (preview) preview->Paint(ps);
}

VK_RECTANGLE VK_ELEMENT_SAVER::previewCover() const {
  return preview ? preview->GetCover() : VK_RECTANGLE(0, 0, 0, 0);
}

// Without an element nothing is stored and 0 is answered.
vk_boolean VK_ELEMENT_SAVER::store(const char* name) { return element ? lib->AddElement(name, *element) : 0; }

VK_ELEMENT_CREATOR::VK_ELEMENT_CREATOR(VK_ELEMENT_LIB* l) : lib(l ? l : GetDefaultElementLib()), preview(nullptr) {
  VK_SLIST names;
  // The names are read once, so the list shows the library as it was when the dialog was built.
  lib->GetNames(names);
  fillNames(names);
}

VK_ELEMENT_CREATOR::~VK_ELEMENT_CREATOR() { delete preview; }

VK_OBJECT* VK_ELEMENT_CREATOR::load(const char* name) { return lib->GetElement(name); }

void VK_ELEMENT_CREATOR::setPreview(VK_OBJECT* shape, VK_PSPACE& ps) {
  // A name that cannot be loaded shows no preview.
  delete preview;
  preview = nullptr;
  if (!shape) return;
  preview = static_cast<VK_GELEMENT*>(shape);
  preview->CorrectCover();
  const VK_POINT corner(PreviewArea.x1 + 1, PreviewArea.y1 + 1);
  preview->Transpose(VkPreviewShift(preview->GetCover(), corner));
  // The cover is read again after the shift, so the matrix scales about the corner that the shape
  // now touches.
  preview->ApplyTransformation(ps, VkPreviewMatrix(preview->GetCover(), corner, FitSize));
}

void VK_ELEMENT_CREATOR::paintPreview(VK_PSPACE& ps) const {
  if (preview) preview->Paint(ps);
}
