// Object library: whole graphic objects (with their sub-objects) kept by name in one block file
// ("default.aol" for the default library), with the saver and creator dialogs. The same design
// as the element library (vk_elib.h), over VK_GOBJECT records.
#pragma once

#include "VK_GOBJ.h"
#include "vk_elib.h"

class VK_GRAPH_API VK_OBJECT_LIB : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 0x2041;  // ours: a later editor class

  // Without storage: 0 entries, adds nothing, finds nothing.
  VK_OBJECT_LIB();
  VK_OBJECT_LIB(const VK_OBJECT_LIB&);
  VK_OBJECT_LIB& operator=(const VK_OBJECT_LIB&) = delete;
  explicit VK_OBJECT_LIB(const char* file);
  ~VK_OBJECT_LIB() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  unsigned long Entries();
  void GetNames(VK_SLIST& names);
  vk_boolean AddObject(const char* name, const VK_GOBJECT& o);
  // A new object (the caller's) with its subtree, or null.
  VK_GOBJECT* GetObject(const char* name);
  VK_LIBRARY_STATUS LastStatus() const { return file.LastStatus(); }
  VK_LIBRARY_FILE& File() { return file; }

 private:
  VK_LIBRARY_FILE file;
};

// The object library "default.aol" in the current directory, made on first use and kept until
// the program ends.
VK_GRAPH_API VK_OBJECT_LIB* GetDefaultObjectLib();
VK_GRAPH_API const unsigned long* VkObjectRecordClasses();

class VK_GRAPH_API VK_OBJECT_SAVER : public VK_LIBRARY_SAVER {
 public:
  // o is stored (not owned); a copy of it is the preview. lib: null takes the default library.
  explicit VK_OBJECT_SAVER(VK_GOBJECT* o, VK_OBJECT_LIB* lib = nullptr);
  ~VK_OBJECT_SAVER() override;
  const VK_GOBJECT* Preview() const { return preview; }

 protected:
  void scalePreview(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) override;
  void paintPreview(VK_PSPACE& ps) const override;
  VK_RECTANGLE previewCover() const override;
  vk_boolean store(const char* name) override;

 private:
  VK_GOBJECT* object;
  VK_GOBJECT* preview;
  VK_OBJECT_LIB* lib;
};

class VK_GRAPH_API VK_OBJECT_CREATOR : public VK_LIBRARY_CREATOR {
 public:
  explicit VK_OBJECT_CREATOR(VK_OBJECT_LIB* lib = nullptr);
  ~VK_OBJECT_CREATOR() override;
  const VK_GOBJECT* Preview() const { return preview; }

 protected:
  VK_OBJECT* load(const char* name) override;
  void setPreview(VK_OBJECT* shape, VK_PSPACE& ps) override;
  vk_boolean hasPreview() const override { return preview ? 1 : 0; }
  void paintPreview(VK_PSPACE& ps) const override;

 private:
  VK_OBJECT_LIB* lib;
  VK_GOBJECT* preview;
};
