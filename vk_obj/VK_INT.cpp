/*
 * Boxes one 32-bit signed value so it can sit in collections, compare, hash and be stored. It
 * registers with the factory under its id and name during static initialisation, so stored data
 * can rebuild it.
 */
#include "VK_INT.h"

#include "VK_FACT.h"
#include "VK_IDS.h"
#include "VK_STOR.h"

namespace {

const unsigned long intIds[] = {VK_OBJECT_ID, VK_INT_ID, 0};

VK_OBJECT* createInt() { return new VK_INT(); }

[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_INT_ID, "VK_INT::", createInt);

}  // namespace

const char* VK_INT::ClassName() const { return "VK_INT::"; }
unsigned long VK_INT::ClassId() const { return VK_INT_ID; }
const unsigned long* VK_INT::IdArray() const { return intIds; }

vk_boolean VK_INT::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(VK_INT_ID)) return 0;
  return static_cast<const VK_INT*>(other)->value == value ? 1 : 0;
}

sorted_status VK_INT::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(VK_INT_ID)) return sorted_unrelated;
  int32_t b = static_cast<const VK_INT*>(other)->value;
  if (value == b) return sorted_equal;
  return value < b ? sorted_less : sorted_greater;
}

// The bits taken as unsigned: −1 hashes to the largest unsigned value, and equal values always
// hash alike.
unsigned VK_INT::Hash() const { return static_cast<unsigned>(value); }
VK_OBJECT* VK_INT::NewSpecies() const { return new VK_INT(); }
VK_OBJECT* VK_INT::Duplicate() const { return new VK_INT(*this); }
// Four bytes for the value, on top of what the base class writes.
unsigned long VK_INT::BinaryStoreSize() const { return VK_OBJECT::BinaryStoreSize() + 4; }

vk_boolean VK_INT::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  return s->Write(static_cast<int>(value));
}

vk_boolean VK_INT::ReadFrom(VK_STORAGE* s) {
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  int v;
  // On a failed read the old value stays, and the caller learns of it from the 0 answer.
  if (!s->Read(v)) return 0;
  value = v;
  return 1;
}

std::ostream& VK_INT::PrintTo(std::ostream& os) const {
  // The stream's flags are restored, so forcing decimal here does not leak into later output.
  std::ios_base::fmtflags flags = os.flags();
  os << std::dec << value;
  os.flags(flags);
  return os;
}
