#include "VK_OBJ.h"

#include <cstdint>

#include "VK_MISC.h"
#include "VK_STOR.h"

const int BIT_IN_BYTE = 8;
const int BYTE_IN_WORD = 2;

namespace {
const unsigned long objectIds[] = {4096, 0};
// " Пустой объект " in code page 866.
const char emptyObjectText[] = " \x8F\xE3\xE1\xE2\xAE\xA9 \xAE\xA1\xEA\xA5\xAA\xE2 ";
// "Чтение pесуpса из файла %s в объект типа %s невозможно"
const char foreignHeaderText[] =
    "\x97\xE2\xA5\xAD\xA8\xA5 p\xA5\xE1\xE3p\xE1\xA0 \xA8\xA7 \xE4\xA0\xA9\xAB\xA0 %s \xA2 "
    "\xAE\xA1\xEA\xA5\xAA\xE2 \xE2\xA8\xAF\xA0 %s \xAD\xA5\xA2\xAE\xA7\xAC\xAE\xA6\xAD\xAE";
}  // namespace

VK_OBJECT::~VK_OBJECT() {}

const char* VK_OBJECT::ClassName() const { return "VK_OBJECT::"; }
unsigned long VK_OBJECT::ClassId() const { return 4096; }
const unsigned long* VK_OBJECT::IdArray() const { return objectIds; }

vk_boolean VK_OBJECT::IsEqual(const VK_OBJECT* other) const {
  return other && other->IsKindOf(ClassId()) && other == this ? 1 : 0;
}

sorted_status VK_OBJECT::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(ClassId())) return sorted_unrelated;
  uintptr_t a = reinterpret_cast<uintptr_t>(this), b = reinterpret_cast<uintptr_t>(other);
  if (a == b) return sorted_equal;
  return a < b ? sorted_less : sorted_greater;
}

unsigned VK_OBJECT::Hash() const {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(this));
}

VK_OBJECT* VK_OBJECT::NewSpecies() const { return nullptr; }
VK_OBJECT* VK_OBJECT::Duplicate() const { return nullptr; }
unsigned long VK_OBJECT::BinaryStoreSize() const { return 8; }

vk_boolean VK_OBJECT::StoreTo(VK_STORAGE* s) const {
  if (!s) return 0;
  s->Write(ClassId());
  return s->Write(VK_HEADER_MARKER);
}

vk_boolean VK_OBJECT::ReadFrom(VK_STORAGE* s) {
  if (!s) return 0;
  unsigned long v = 0;
  vk_boolean ok = s->Read(v);
  if (!ok) return 0;
  if (v == VK_HEADER_MARKER) return ok;
  if (v == ClassId()) {
    unsigned long marker;
    return s->Read(marker);
  }
  SystemMessage(VK_MSG_WARNING, "VK_OBJ", 113, 0, foreignHeaderText,
                s->GetName() ? s->GetName() : "", ClassName());
  return 0;
}

std::ostream& VK_OBJECT::PrintTo(std::ostream& os) const { return os << emptyObjectText; }

vk_boolean VK_OBJECT::IsKindOf(unsigned long id) const {
  if (id == 0) return 0;
  for (const unsigned long* p = IdArray(); p && *p; ++p)
    if (*p == id) return 1;
  return 0;
}

vk_boolean VK_OBJECT::IsKindOf(const VK_OBJECT& other) const { return IsKindOf(other.ClassId()); }

vk_boolean SmartDestroy(VK_OBJECT* obj) {
  if (!obj || obj->refCount != 0) return 0;
  delete obj;
  return 1;
}
