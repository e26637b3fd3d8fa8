/*
 * Keeps whole graphic objects by name in a library file and drives the previews of the save and
 * load dialogs. The library forwards counting, listing, adding and fetching to its
 * VK_LIBRARY_FILE, which is set up with VK_GOBJECT records. The saver stores the caller's object
 * but shows a duplicate: the duplicate is moved so its full cover starts at the preview corner,
 * scaled by the dialog, and has its covers corrected after each change. The creator lists the
 * library's names, takes ownership of each loaded shape as its preview, and places and fits it
 * into FitSize.
 */
#include "vk_olib.h"

namespace {
const unsigned long objectLibIds[] = {VK_OBJECT_LIB::Id, 4096, 0};
// Zero-terminated record class list, handed to the library file and returned by
// VkObjectRecordClasses.
const unsigned long objectRecordClasses[] = {VK_GOBJECT::Id, 0};
}  // namespace

const unsigned long* VkObjectRecordClasses() { return objectRecordClasses; }

VK_OBJECT_LIB::VK_OBJECT_LIB() {}
VK_OBJECT_LIB::VK_OBJECT_LIB(const VK_OBJECT_LIB& other) : VK_OBJECT(other) {}
VK_OBJECT_LIB::VK_OBJECT_LIB(const char* name) : file(name, VK_GOBJECT::Id, objectRecordClasses) {}
VK_OBJECT_LIB::~VK_OBJECT_LIB() {}

const char* VK_OBJECT_LIB::ClassName() const { return "VK_OBJECT_LIB::"; }
unsigned long VK_OBJECT_LIB::ClassId() const { return Id; }
const unsigned long* VK_OBJECT_LIB::IdArray() const { return objectLibIds; }
VK_OBJECT* VK_OBJECT_LIB::NewSpecies() const { return new VK_OBJECT_LIB(); }
VK_OBJECT* VK_OBJECT_LIB::Duplicate() const { return new VK_OBJECT_LIB(*this); }

unsigned long VK_OBJECT_LIB::Entries() { return file.Entries(); }
void VK_OBJECT_LIB::GetNames(VK_SLIST& names) { file.GetNames(names); }
vk_boolean VK_OBJECT_LIB::AddObject(const char* name, const VK_GOBJECT& o) { return file.Add(name, o); }
VK_GOBJECT* VK_OBJECT_LIB::GetObject(const char* name) { return static_cast<VK_GOBJECT*>(file.Get(name)); }

VK_OBJECT_LIB* GetDefaultObjectLib() {
  // A function-local static: the library is made on the first call and is never deleted.
  static VK_OBJECT_LIB* lib = new VK_OBJECT_LIB("default.aol");
  return lib;
}

namespace {

// Corrects the covers of the object and of its whole subtree, sub-objects first.
void correctAll(VK_GOBJECT& o) {
  VK_SLIST_ITERATOR it = o.GetSubListIterator();
  while (VK_OBJECT* sub = it()) correctAll(*static_cast<VK_GOBJECT*>(sub));
  o.CorrectCover();
}

// Puts the object's full cover (sub-objects included) at the corner; covers corrected.
void placeAt(VK_GOBJECT& o, const VK_POINT& corner) {
  // The shift is computed from the full cover, so sub-objects reaching past the object's own cover
  // still land inside the preview area.
  o.Transpose(VkPreviewShift(o.FullCover(), corner));
  correctAll(o);
}

}  // namespace

VK_OBJECT_SAVER::VK_OBJECT_SAVER(VK_GOBJECT* o, VK_OBJECT_LIB* l)
    : VK_LIBRARY_SAVER("Obj_", (l ? l : GetDefaultObjectLib())->Entries(), "Save name:"), object(o),
      preview(nullptr), lib(l ? l : GetDefaultObjectLib()) {
  if (o) {
    // Only the duplicate is shifted and scaled, so the object to be stored keeps its place.
    preview = static_cast<VK_GOBJECT*>(o->Duplicate());
    correctAll(*preview);
    placeAt(*preview, VK_POINT(PreviewArea.x1 + 1, PreviewArea.y1 + 1));
  }
}

// Deletes only the preview. The stored object belongs to the caller.
VK_OBJECT_SAVER::~VK_OBJECT_SAVER() { delete preview; }

void VK_OBJECT_SAVER::scalePreview(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) {
  if (!preview) return;
  preview->ApplyTransformation(ps, m);
  correctAll(*preview);
}

void VK_OBJECT_SAVER::paintPreview(VK_PSPACE& ps) const {
  if (preview) preview->Draw(ps);
}

VK_RECTANGLE VK_OBJECT_SAVER::previewCover() const {
  return preview ? preview->FullCover() : VK_RECTANGLE(0, 0, 0, 0);
}

// Without an object there is nothing to store, so the call fails.
vk_boolean VK_OBJECT_SAVER::store(const char* name) { return object ? lib->AddObject(name, *object) : 0; }

VK_OBJECT_CREATOR::VK_OBJECT_CREATOR(VK_OBJECT_LIB* l) : lib(l ? l : GetDefaultObjectLib()), preview(nullptr) {
  VK_SLIST names;
  lib->GetNames(names);
  fillNames(names);
}

VK_OBJECT_CREATOR::~VK_OBJECT_CREATOR() { delete preview; }

VK_OBJECT* VK_OBJECT_CREATOR::load(const char* name) { return lib->GetObject(name); }

void VK_OBJECT_CREATOR::setPreview(VK_OBJECT* shape, VK_PSPACE& ps) {
  // The previous preview is deleted, and the shape passed in is owned from now on, even when it is
  // null.
  delete preview;
  preview = static_cast<VK_GOBJECT*>(shape);
  if (!preview) return;
  correctAll(*preview);
  const VK_POINT corner(PreviewArea.x1 + 1, PreviewArea.y1 + 1);
  placeAt(*preview, corner);
  // Scaled after being placed, because the matrix is built from the full cover at the corner.
  // Covers are corrected again afterwards.
  preview->ApplyTransformation(ps, VkPreviewMatrix(preview->FullCover(), corner, FitSize));
  correctAll(*preview);
}

void VK_OBJECT_CREATOR::paintPreview(VK_PSPACE& ps) const {
  if (preview) preview->Draw(ps);
}
