/*
 * Keeps creator registrations as slots in a hash table keyed by class id; AddCreatorToFactory
 * creates the process-wide factory on its first call. Build finds a slot by id or by name, and
 * creates an object only if every build restriction on a stack of live restrictions allows the
 * slot's id. Restrictions push themselves when constructed and unlink themselves when destroyed. A
 * global counter records how deeply nested loaders are.
 */
#include "VK_FACT.h"
#include "VK_IDS.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

const unsigned long factoryIds[] = {VK_OBJECT_ID, VK_COLLECTION_ID, VK_HASH_TABLE_ID, VK_FACTORY_ID, 0};

// Created by the first registration, whichever library's initialiser runs first; never replaced.
VK_FACTORY* globalFactory = nullptr;

// Head of the stack of live restrictions, linked through `outer`.
VK_BUILD_RESTRICTION* innermostRestriction = nullptr;
unsigned int loadDepth = 0;

char* copyText(const char* s) {
  // A null name is stored as an empty one; null is answered only when allocation fails, which
  // AddCreator checks.
  if (!s) s = "";
  size_t n = strlen(s) + 1;
  char* r = new (std::nothrow) char[n];
  if (r) memcpy(r, s, n);
  return r;
}

const FACTORY_SLOT* asSlot(const VK_OBJECT* o) { return dynamic_cast<const FACTORY_SLOT*>(o); }

vk_boolean slotNamed(const VK_OBJECT* element, const void* name) {
  const FACTORY_SLOT* slot = asSlot(element);
  // StringCompare answers nonzero when the names differ, hence the negation.
  return slot && !slot->StringCompare(static_cast<const char*>(name)) ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Slot
// ---------------------------------------------------------------------------------------------

FACTORY_SLOT::FACTORY_SLOT(unsigned long i, const char* n, VK_CREATOR c)
    : name(copyText(n)), id(i), creator(c) {}

FACTORY_SLOT::~FACTORY_SLOT() { delete[] name; }

// Truncates the id to unsigned, so distinct ids can hash alike.
unsigned FACTORY_SLOT::Hash() const { return static_cast<unsigned>(id); }

// Slots answer the root's class id, so the usual class test cannot tell them apart from other
// objects; the language's own type test keeps a foreign object from being read as a slot.
sorted_status FACTORY_SLOT::CompareTo(const VK_OBJECT* other) const {
  const FACTORY_SLOT* o = asSlot(other);
  if (!o) return sorted_unrelated;
  // An id of 0xFFFFFFFF becomes -1 and so sorts before an id of 1.
  int32_t a = static_cast<int32_t>(id), b = static_cast<int32_t>(o->id);
  if (a == b) return sorted_equal;
  return a < b ? sorted_less : sorted_greater;
}

vk_boolean FACTORY_SLOT::IsEqual(const VK_OBJECT* other) const {
  const FACTORY_SLOT* o = asSlot(other);
  if (!o || o->id != id) return 0;
  return !StringCompare(o->name) ? 1 : 0;
}

vk_boolean FACTORY_SLOT::StringCompare(const char* s) const {
  // Two null names count as equal; one null name differs from any string.
  if (!name || !s) return name != s ? 1 : 0;
  return strcmp(name, s) != 0 ? 1 : 0;
}

std::ostream& FACTORY_SLOT::PrintTo(std::ostream& os) const {
  // The flags are restored so that std::hex does not stay set on the caller's stream.
  std::ios_base::fmtflags flags = os.flags();
  os << '"' << (name ? name : "") << "\" id = " << std::hex << id << ' ';
  os.flags(flags);
  return os;
}

// ---------------------------------------------------------------------------------------------
// Factory
// ---------------------------------------------------------------------------------------------

VK_FACTORY::VK_FACTORY() : VK_HASH_TABLE() {}
VK_FACTORY::VK_FACTORY(const VK_FACTORY& other) : VK_HASH_TABLE(other) {}

const char* VK_FACTORY::ClassName() const { return "VK_FACTORY::"; }
unsigned long VK_FACTORY::ClassId() const { return VK_FACTORY_ID; }
const unsigned long* VK_FACTORY::IdArray() const { return factoryIds; }
VK_OBJECT* VK_FACTORY::NewSpecies() const { return new VK_FACTORY(); }
VK_OBJECT* VK_FACTORY::Duplicate() const { return new VK_FACTORY(*this); }

vk_boolean VK_FACTORY::AddCreator(unsigned long id, const char* name, VK_CREATOR creator) {
  FACTORY_SLOT* slot = new (std::nothrow) FACTORY_SLOT(id, name, creator);
  if (!slot) return 0;
  // The name could not be copied.
  if (!slot->name) {
    delete slot;
    return 0;
  }
  // A null answer from Insert also discards the slot and gives false.
  VK_OBJECT* held = Insert(slot);
  if (held != slot) delete slot;  // an equal registration is already there
  return held ? 1 : 0;
}

FACTORY_SLOT* VK_FACTORY::FindSlot(unsigned long id) const {
  const FACTORY_SLOT* slot = asSlot(ItemAt(FindOccupiedIndexByHash(static_cast<unsigned>(id))));
  // The hash lookup alone can land on a slot whose id only hashes alike, so the id is checked
  // again.
  return slot && slot->id == id ? const_cast<FACTORY_SLOT*>(slot) : nullptr;
}

FACTORY_SLOT* VK_FACTORY::FindSlot(const char* name) const {
  if (!name) return nullptr;
  // A linear search over every slot.
  return const_cast<FACTORY_SLOT*>(asSlot(FindBy(slotNamed, name)));
}

VK_CREATOR VK_FACTORY::GetFunction(unsigned long id) const {
  FACTORY_SLOT* slot = FindSlot(id);
  return slot ? slot->creator : nullptr;
}

VK_CREATOR VK_FACTORY::GetFunction(const char* name) const {
  FACTORY_SLOT* slot = FindSlot(name);
  return slot ? slot->creator : nullptr;
}

VK_OBJECT* VK_FACTORY::Build(unsigned long id) const {
  FACTORY_SLOT* slot = FindSlot(id);
  if (!slot || !slot->creator || !VK_BUILD_RESTRICTION::Allows(slot->id)) return nullptr;
  return slot->creator();
}

VK_OBJECT* VK_FACTORY::Build(const char* name) const {
  FACTORY_SLOT* slot = FindSlot(name);
  if (!slot || !slot->creator || !VK_BUILD_RESTRICTION::Allows(slot->id)) return nullptr;
  return slot->creator();
}

// Removed by identity, and discarded only when no copy of the factory still holds it.
vk_boolean VK_FACTORY::RemoveCreator(unsigned long id) {
  FACTORY_SLOT* slot = FindSlot(id);
  if (!slot) return 0;
  RemoveReference(slot);
  SmartDestroy(slot);
  return 1;
}

vk_boolean VK_FACTORY::RemoveCreator(const char* name) {
  FACTORY_SLOT* slot = FindSlot(name);
  if (!slot) return 0;
  RemoveReference(slot);
  SmartDestroy(slot);
  return 1;
}

vk_boolean AddCreatorToFactory(unsigned long id, const char* name, VK_CREATOR creator) {
  // An allocation failure leaves the factory unset, so a later registration tries again.
  if (!globalFactory) globalFactory = new (std::nothrow) VK_FACTORY();
  if (!globalFactory) return 0;
  return globalFactory->AddCreator(id, name, creator);
}

VK_OBJECT* BuildObject(unsigned long id) { return globalFactory ? globalFactory->Build(id) : nullptr; }
VK_OBJECT* BuildObject(const char* name) { return globalFactory ? globalFactory->Build(name) : nullptr; }
VK_FACTORY* VkGlobalFactory() { return globalFactory; }

// ---------------------------------------------------------------------------------------------
// Build restrictions and load depth
// ---------------------------------------------------------------------------------------------

VK_BUILD_RESTRICTION::VK_BUILD_RESTRICTION(const unsigned long* allowed)
    : ids(nullptr), test(nullptr), outer(innermostRestriction) {
  // Counts ids up to the zero terminator; a null list gives an empty copy, which allows no id.
  // E.g. {5, 9, 0} gives n = 2.
  size_t n = 0;
  while (allowed && allowed[n]) ++n;
  ids = new unsigned long[n + 1];
  for (size_t i = 0; i < n; ++i) ids[i] = allowed[i];
  ids[n] = 0;
  // Pushes this restriction as the innermost.
  innermostRestriction = this;
}

VK_BUILD_RESTRICTION::VK_BUILD_RESTRICTION(vk_boolean (*allow)(unsigned long id))
    : ids(nullptr), test(allow), outer(innermostRestriction) {
  innermostRestriction = this;
}

VK_BUILD_RESTRICTION::~VK_BUILD_RESTRICTION() {
  // Unlinked wherever it stands, should restrictions end out of order.
  for (VK_BUILD_RESTRICTION** p = &innermostRestriction; *p; p = &(*p)->outer) {
    if (*p == this) {
      *p = outer;
      break;
    }
  }
  delete[] ids;
}

vk_boolean VK_BUILD_RESTRICTION::allows(unsigned long id) const {
  // Only an answer of exactly 1 allows; any other value denies.
  if (test) return test(id) == 1 ? 1 : 0;
  for (const unsigned long* p = ids; p && *p; ++p)
    if (*p == id) return 1;
  return 0;
}

vk_boolean VK_BUILD_RESTRICTION::Allows(unsigned long id) {
  // With no live restriction every id is allowed. With an outer restriction of {5, 9} and an inner
  // one of {9, 12}, only 9 passes.
  for (const VK_BUILD_RESTRICTION* r = innermostRestriction; r; r = r->outer)
    if (!r->allows(id)) return 0;
  return 1;
}

// The counter rises even when the limit is already passed, and each destructor lowers it again.
VK_LOAD_DEPTH::VK_LOAD_DEPTH() { ++loadDepth; }
VK_LOAD_DEPTH::~VK_LOAD_DEPTH() { --loadDepth; }
// Reads the process-wide depth, not this level's own: the 129th nested level is the first to see
// true.
vk_boolean VK_LOAD_DEPTH::Exceeded() const { return loadDepth > Limit ? 1 : 0; }
unsigned int VK_LOAD_DEPTH::Current() { return loadDepth; }
