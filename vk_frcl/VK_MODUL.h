// Dynamic modules: an object that stands for a shared library of the system, named by its
// module name. Every VK_MODULE of the process that names the same module shares one record in
// a process-wide registry, so the module is loaded once and freed with the last user.
#pragma once

#include "VK_OBJ.h"
#include "VK_STR.h"
#include "vk_frcl_export.h"

class VK_MODULE_RECORD;

// An entry point of a module.
typedef void (*VK_PROCEDURE)();

class VK_FRCL_API VK_MODULE : public VK_OBJECT {
 public:
  VK_MODULE();
  // A name the program passes itself may be a path; without a slash it is looked up along the
  // loader's search path and the module folders.
  explicit VK_MODULE(const VK_STRING& name);
  // Shares the other's module.
  VK_MODULE(const VK_MODULE& other);
  VK_MODULE& operator=(const VK_MODULE& other);
  ~VK_MODULE() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  // Same module record.
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  // Without a module first, then by module handle.
  sorted_status CompareTo(const VK_OBJECT* other) const override;
  // The module handle.
  unsigned Hash() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  // A stored name must be a bare module name: a file of stored objects must not make the
  // program load a library from a place it names. Any other name, like a module that is not
  // available, leaves the object without a module; the read itself still succeeds.
  vk_boolean ReadFrom(VK_STORAGE* s) override;

  // Lets the current module go, then takes the one named; true when it is available.
  vk_boolean Load(const VK_STRING& name);
  // This system's loader has no entry-point ordinals: always null.
  VK_PROCEDURE GetProcedure(unsigned short ordinal) const;
  // The entry point of that name, or null (also without a module).
  VK_PROCEDURE GetProcedure(const char* name) const;
  // The module handle, 0 without a module.
  operator unsigned long() const;

 private:
  void release();
  void acquire(const VK_STRING& name);

  VK_MODULE_RECORD* record;
};
