// Class factory: a process-wide registry from class ids and class names to creator functions,
// so that loaders can build an object from the class id found in a file.
#pragma once

#include "VK_HASH.h"

typedef VK_OBJECT* (*VK_CREATOR)();

// One registration. It answers the root's identity; it hashes to its id.
class VK_OBJ_API FACTORY_SLOT : public VK_OBJECT {
 public:
  FACTORY_SLOT(unsigned long id, const char* name, VK_CREATOR creator);
  FACTORY_SLOT(const FACTORY_SLOT&) = delete;
  FACTORY_SLOT& operator=(const FACTORY_SLOT&) = delete;
  ~FACTORY_SLOT() override;

  unsigned Hash() const override;
  // Ids compared as signed 32-bit values.
  sorted_status CompareTo(const VK_OBJECT* other) const override;
  // Same id and same name.
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  std::ostream& PrintTo(std::ostream& os) const override;

  // True when the names differ.
  vk_boolean StringCompare(const char* s) const;

  char* name;
  unsigned long id;
  VK_CREATOR creator;
};

class VK_OBJ_API VK_FACTORY : public VK_HASH_TABLE {
 public:
  VK_FACTORY();
  VK_FACTORY(const VK_FACTORY& other);  // shares the slots

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // False only when the slot cannot be allocated; a registration equal to one already held
  // (same id, same name) is discarded and still answers true.
  vk_boolean AddCreator(unsigned long id, const char* name, VK_CREATOR creator);
  FACTORY_SLOT* FindSlot(unsigned long id) const;
  FACTORY_SLOT* FindSlot(const char* name) const;
  VK_CREATOR GetFunction(unsigned long id) const;
  VK_CREATOR GetFunction(const char* name) const;
  // A new object of the class (the caller owns it), or null: unknown class, or a class that
  // the active build restrictions (VK_BUILD_RESTRICTION) do not allow.
  VK_OBJECT* Build(unsigned long id) const;
  VK_OBJECT* Build(const char* name) const;
  vk_boolean RemoveCreator(unsigned long id);
  vk_boolean RemoveCreator(const char* name);
};

// Creates the global factory on first use, then registers.
VK_OBJ_API vk_boolean AddCreatorToFactory(unsigned long id, const char* name, VK_CREATOR creator);
// A new object of the class, or null (no factory yet, unknown class, restricted class).
VK_OBJ_API VK_OBJECT* BuildObject(unsigned long id);
VK_OBJ_API VK_OBJECT* BuildObject(const char* name);
// The global factory; null before the first registration.
VK_OBJ_API VK_FACTORY* VkGlobalFactory();

// Restricts, for its lifetime, which classes BuildObject (and VK_FACTORY::Build) may create.
// A loader of untrusted files installs one for the duration of the load, so that a crafted
// file cannot make it build, say, a storage (which opens and creates files by name).
// Restrictions nest: a class must be allowed by every active one.
class VK_OBJ_API VK_BUILD_RESTRICTION {
 public:
  // Allows only the ids of a zero-terminated list (copied).
  explicit VK_BUILD_RESTRICTION(const unsigned long* allowed);
  // Allows the ids for which the test answers 1.
  explicit VK_BUILD_RESTRICTION(vk_boolean (*allow)(unsigned long id));
  ~VK_BUILD_RESTRICTION();
  VK_BUILD_RESTRICTION(const VK_BUILD_RESTRICTION&) = delete;
  VK_BUILD_RESTRICTION& operator=(const VK_BUILD_RESTRICTION&) = delete;

  // Whether every active restriction allows the id.
  static vk_boolean Allows(unsigned long id);

 private:
  vk_boolean allows(unsigned long id) const;

  unsigned long* ids;
  vk_boolean (*test)(unsigned long id);
  VK_BUILD_RESTRICTION* outer;
};

// Nesting depth of factory-driven loading. Every loader that reads nested objects enters one
// level for its lifetime and fails when Exceeded(), so that a crafted file cannot exhaust the
// stack.
class VK_OBJ_API VK_LOAD_DEPTH {
 public:
  static constexpr unsigned int Limit = 128;
  VK_LOAD_DEPTH();
  ~VK_LOAD_DEPTH();
  VK_LOAD_DEPTH(const VK_LOAD_DEPTH&) = delete;
  VK_LOAD_DEPTH& operator=(const VK_LOAD_DEPTH&) = delete;

  vk_boolean Exceeded() const;
  // Levels currently entered, process-wide.
  static unsigned int Current();
};
