// Element library: named elements kept in one block file ("default.ael" for the default
// library), a name tree mapping each name (at most 15 bytes) to the block that holds the
// element's stored form. The saver dialog previews an element and stores it under a name; the
// creator dialog lists the names, previews the selected one and hands it out.
//
// The object library (vk_olib.h) is the same design over graphic objects; both keep their file
// through VK_LIBRARY_FILE below.
//
// A library file is outside input. Reading a record lets the factory build only the classes of
// its family: the stored class id is checked against the family before anything is built, and
// while the record reads itself the factory may build only what a picture holds, so that a
// crafted file cannot open or create a file or load a module. A damaged record, block file or
// name tree gives a status and null, never a crash.
//
// Several programs may use one library file at once: every operation takes an exclusive lock
// on the file (flock) and reads the block file and name tree afresh under it, so a program
// never works from a state another one has changed meanwhile. A second program's operation
// waits until the first one's ends and then sees the file as the first one left it.
//
// Replacing a record under an existing name writes the new block first, then points the name
// at it, then releases the old block: a program that dies half-way leaves the old record or
// the new one under the name (at worst an unreachable block), never a name without a record.
// Every change is flushed before the lock is released.
#pragma once

#include <string>

#include "VK_FRAME.h"
#include "VK_GELMN.h"
#include "VK_LBOX.h"
#include "VK_OBJ.h"
#include "VK_SLIST.h"
#include "vk_graph_export.h"

class VK_STORAGE_MANAGER;
class VK_RESOURCE_MANAGER;

enum VK_LIBRARY_STATUS {
  VK_LIBRARY_OK = 0,
  VK_LIBRARY_NO_FILE = 1,         // built without a file, or the file cannot be opened
  VK_LIBRARY_CANNOT_LOCK = 2,     // the file lock could not be taken
  VK_LIBRARY_DAMAGED_FILE = 3,    // the block file or the name tree is damaged
  VK_LIBRARY_NOT_FOUND = 4,       // no record under the name
  VK_LIBRARY_DAMAGED_RECORD = 5,  // the record's block or stored form is damaged
  VK_LIBRARY_WRONG_FAMILY = 6,    // the record holds a class of the other family (or none)
  VK_LIBRARY_CANNOT_WRITE = 7     // the file could not take the record
};

// A short English description of a status.
VK_GRAPH_API const char* VkLibraryStatusText(VK_LIBRARY_STATUS status);

// The longest name a library keeps; longer names are cut to it.
const unsigned int VK_LIBRARY_NAME_LENGTH = 15;

// One library file: the block file and its name tree, the lock, and the family of records.
class VK_GRAPH_API VK_LIBRARY_FILE {
 public:
  // Without a file: every operation answers 0 / null.
  VK_LIBRARY_FILE();
  // On the file (made when missing; a relative name counts from the current directory at
  // construction). familyId: the class every record must be a kind of; recordClasses: the
  // zero-terminated class ids a record may be stored as.
  VK_LIBRARY_FILE(const char* fileName, unsigned long familyId, const unsigned long* recordClasses);
  VK_LIBRARY_FILE(const VK_LIBRARY_FILE&) = delete;
  VK_LIBRARY_FILE& operator=(const VK_LIBRARY_FILE&) = delete;
  ~VK_LIBRARY_FILE();

  vk_boolean HasFile() const { return lockFd >= 0 ? 1 : 0; }
  const std::string& FileName() const { return fileName; }
  unsigned long Entries();
  // Appends a new VK_STRING for each name, in ascending byte order.
  void GetNames(VK_SLIST& names);
  // Stores the shape under the name cut to 15 bytes, replacing a record of that name.
  vk_boolean Add(const char* name, const VK_OBJECT& shape);
  // A new object read from the record of the name (cut to 15 bytes), or null.
  VK_OBJECT* Get(const char* name);
  // What the last operation found.
  VK_LIBRARY_STATUS LastStatus() const { return status; }
  // The key a name is kept under: its first 15 bytes.
  static std::string KeyOf(const char* name);

 private:
  class Session;
  friend class Session;
  VK_OBJECT* read(unsigned long at);
  vk_boolean fail(VK_LIBRARY_STATUS s);

  std::string fileName;
  int lockFd;
  unsigned long familyId;
  const unsigned long* recordClasses;
  // The block file and its name tree, open while an operation runs (under the lock).
  VK_STORAGE_MANAGER* storage;
  VK_RESOURCE_MANAGER* names;
  VK_LIBRARY_STATUS status;
};

class VK_GRAPH_API VK_ELEMENT_LIB : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 0x2040;  // ours: a later editor class

  // Without storage: 0 entries, adds nothing, finds nothing.
  VK_ELEMENT_LIB();
  VK_ELEMENT_LIB(const VK_ELEMENT_LIB&);
  VK_ELEMENT_LIB& operator=(const VK_ELEMENT_LIB&) = delete;
  explicit VK_ELEMENT_LIB(const char* file);
  ~VK_ELEMENT_LIB() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  unsigned long Entries();
  void GetNames(VK_SLIST& names);
  vk_boolean AddElement(const char* name, const VK_GELEMENT& e);
  // A new element (the caller's), or null: unknown name, damaged record, other family.
  VK_GELEMENT* GetElement(const char* name);
  VK_LIBRARY_STATUS LastStatus() const { return file.LastStatus(); }
  VK_LIBRARY_FILE& File() { return file; }

 private:
  VK_LIBRARY_FILE file;
};

// The element library "default.ael" in the current directory, made on first use and kept
// until the program ends.
VK_GRAPH_API VK_ELEMENT_LIB* GetDefaultElementLib();
// The zero-terminated class ids an element record may be stored as, and those the factory
// may build while one is read.
VK_GRAPH_API const unsigned long* VkElementRecordClasses();
VK_GRAPH_API const unsigned long* VkLibraryReadClasses();

// ---- Dialogs. Both families share the layout; a family adds its shape's fitting, painting,
// storing and loading.

// The saver: Cancel (event 6), Add (event 5), the name field with a proposal, the preview.
class VK_GRAPH_API VK_LIBRARY_SAVER : public VK_FRAME_CLIENT {
 public:
  // Child ids of the controls.
  static constexpr unsigned long CancelId = 6, AddId = 5, NameId = 7;
  static const VK_RECTANGLE PreviewArea;  // (89, 4)-(230, 145)
  static constexpr double FitSize = 140.0;

  USER_PROPERTY* StandardPropertyArray() const override;
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override;
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;

  // Events 5 and 6: with 5, stores the shape under the field's text; then ends the dialog.
  virtual vk_boolean Termine(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);

  VK_ENTRY_FIELD* NameField() const;
  // Whether the preview copy has been scaled (it is at the first paint).
  vk_boolean PreviewScaled() const { return scaled; }

 protected:
  VK_LIBRARY_SAVER(const char* prefix, unsigned long entries, const char* label);
  virtual void scalePreview(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) = 0;
  virtual void paintPreview(VK_PSPACE& ps) const = 0;
  virtual VK_RECTANGLE previewCover() const = 0;
  virtual vk_boolean store(const char* name) = 0;

 private:
  const char* label;
  vk_boolean scaled;
};

// The creator: Cancel (6), Create (5), the list of names, the preview of the selected name,
// refreshed by a 50 ms timer when the selection changes.
class VK_GRAPH_API VK_LIBRARY_CREATOR : public VK_FRAME_CLIENT {
 public:
  static constexpr unsigned long CancelId = 6, CreateId = 5, ListId = 7;
  static constexpr unsigned long TimerId = 10, TimerPeriod = 50;
  static const VK_RECTANGLE PreviewArea;  // (109, 4)-(254, 149)
  static constexpr double FitSize = 144.0;

  ~VK_LIBRARY_CREATOR() override;
  USER_PROPERTY* StandardPropertyArray() const override;
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override;
  vk_boolean FinishCreate() override;
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  vk_boolean Timer(unsigned long id) override;

  // Event 5 with a selection: ends the dialog with an event 5 carrying the loaded shape;
  // otherwise without a result.
  virtual vk_boolean Termine(VK_OBJECT* data, VK_EVENT* event, unsigned short param, VK_FROZEN_CALL* target);

  VK_LIST_BOX* NameList() const;
  // How many times a preview was loaded (the timer loads only on a changed selection).
  unsigned long PreviewLoads() const { return loads; }
  // The list index the preview shows, or VK_LIST_BOX::NotFound.
  unsigned long PreviewIndex() const { return shown; }

 protected:
  VK_LIBRARY_CREATOR();
  // Fills the list (once the list exists).
  void fillNames(VK_SLIST& names);
  // A new shape loaded from the library, or null.
  virtual VK_OBJECT* load(const char* name) = 0;
  // Takes a loaded shape as the preview (owned), fitted into the preview area.
  virtual void setPreview(VK_OBJECT* shape, VK_PSPACE& ps) = 0;
  virtual vk_boolean hasPreview() const = 0;
  virtual void paintPreview(VK_PSPACE& ps) const = 0;

 private:
  std::string selectedName() const;
  unsigned long shown;
  unsigned long loads;
};

// Moves a cover's lower-left corner to corner and answers the shift; the fitting matrix of
// both dialogs (shift by −c, scale by size / the larger side counted inclusive, shift by c).
VK_GRAPH_API VK_POINT VkPreviewShift(const VK_RECTANGLE& cover, const VK_POINT& corner);
VK_GRAPH_API VK_TRANSFORM_MATRIX VkPreviewMatrix(const VK_RECTANGLE& cover, const VK_POINT& corner, double size);

class VK_GRAPH_API VK_ELEMENT_SAVER : public VK_LIBRARY_SAVER {
 public:
  // e is stored (not owned); a copy of it is the preview. lib: null takes the default library.
  explicit VK_ELEMENT_SAVER(VK_GELEMENT* e, VK_ELEMENT_LIB* lib = nullptr);
  ~VK_ELEMENT_SAVER() override;
  const VK_GELEMENT* Preview() const { return preview; }

 protected:
  void scalePreview(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) override;
  void paintPreview(VK_PSPACE& ps) const override;
  VK_RECTANGLE previewCover() const override;
  vk_boolean store(const char* name) override;

 private:
  VK_GELEMENT* element;
  VK_GELEMENT* preview;
  VK_ELEMENT_LIB* lib;
};

class VK_GRAPH_API VK_ELEMENT_CREATOR : public VK_LIBRARY_CREATOR {
 public:
  explicit VK_ELEMENT_CREATOR(VK_ELEMENT_LIB* lib = nullptr);
  ~VK_ELEMENT_CREATOR() override;
  const VK_GELEMENT* Preview() const { return preview; }

 protected:
  VK_OBJECT* load(const char* name) override;
  void setPreview(VK_OBJECT* shape, VK_PSPACE& ps) override;
  vk_boolean hasPreview() const override { return preview ? 1 : 0; }
  void paintPreview(VK_PSPACE& ps) const override;

 private:
  VK_ELEMENT_LIB* lib;
  VK_GELEMENT* preview;
};
