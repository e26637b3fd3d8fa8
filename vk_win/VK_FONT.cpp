/*
 * Keeps a font as a zero-filled family buffer of FamilySize bytes and a weight class, and
 * registers it with the object factory under its class id. SetFamily and SetWeight clamp what
 * comes in: a name is cut to FamilySize - 1 bytes, and a weight outside 1..9 becomes normal.
 * Equality, ordering and hashing all ignore letter case in the family, so they agree with one
 * another. Storage always writes the whole padded buffer, and ReadFrom checks a record before it
 * changes anything.
 */
#include "VK_FONT.h"

#include <strings.h>

#include <cstring>

#include "VK_FACT.h"
#include "VK_STOR.h"

namespace {

// Ids this class answers to, its own first, ended by a zero.
const unsigned long fontIds[] = {VK_FONT::Id, 4096, 0};

VK_OBJECT* createFont() { return new VK_FONT(); }

// Registered at static initialisation, so the factory can make an empty font for this id.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_FONT::Id, "VK_FONT::", createFont);

}  // namespace

// The whole buffer is zeroed, not only its first byte, so StoreTo never writes leftover bytes
// after the name.
VK_FONT::VK_FONT() : weight(VK_FONT_NORMAL) { std::memset(family, 0, sizeof family); }

// Delegating first zeroes the family before SetFamily runs; a weight of 0 or 10 ends up as
// VK_FONT_NORMAL.
VK_FONT::VK_FONT(const char* name, unsigned short weightClass) : VK_FONT() {
  SetFamily(name);
  SetWeight(weightClass);
}

VK_FONT::VK_FONT(const VK_FONT& other) : VK_OBJECT(other), weight(other.weight) {
  std::memcpy(family, other.family, sizeof family);
}

VK_FONT& VK_FONT::operator=(const VK_FONT& other) {
  std::memcpy(family, other.family, sizeof family);
  weight = other.weight;
  return *this;
}

const char* VK_FONT::ClassName() const { return "VK_FONT::"; }
unsigned long VK_FONT::ClassId() const { return Id; }
const unsigned long* VK_FONT::IdArray() const { return fontIds; }

vk_boolean VK_FONT::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(Id)) return 0;
  const VK_FONT* f = static_cast<const VK_FONT*>(other);
  // "Helv" and "HELV" of equal weight are equal; a null or a non-font never is.
  return (weight == f->weight && strcasecmp(family, f->family) == 0) ? 1 : 0;
}

sorted_status VK_FONT::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(Id)) return sorted_unrelated;
  const VK_FONT* f = static_cast<const VK_FONT*>(other);
  int c = strcasecmp(family, f->family);
  // Family first, then weight: "arial" 5 sorts before "Arial" 7, because the names tie and 5 - 7 <
  // 0.
  if (c == 0) c = (int)weight - (int)f->weight;
  return c == 0 ? sorted_equal : (c < 0 ? sorted_less : sorted_greater);
}

unsigned VK_FONT::Hash() const {
  unsigned h = weight;
  for (const char* p = family; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Folds ASCII capitals by hand so the hash agrees with the case-blind IsEqual; weight 5,
    // family "ab" gives (5*31+97)*31+98 = 7910.
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    h = h * 31 + c;
  }
  return h;
}

VK_OBJECT* VK_FONT::NewSpecies() const { return new VK_FONT(); }
VK_OBJECT* VK_FONT::Duplicate() const { return new VK_FONT(*this); }

unsigned long VK_FONT::BinaryStoreSize() const { return VK_OBJECT::BinaryStoreSize() + 2 + FamilySize; }

vk_boolean VK_FONT::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  if (!s->Write(weight)) return 0;
  // The full padded buffer is written, so every stored font has the same length.
  return s->Write(family, (int)FamilySize);
}

vk_boolean VK_FONT::ReadFrom(VK_STORAGE* s) {
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  unsigned short w = 0;
  char name[FamilySize];
  // Reads into locals, so a failed read leaves this font as it was.
  if (!s->Read(w) || !s->Read(name, (int)FamilySize)) return 0;
  // Same weight range as SetWeight; memchr proves the name has its zero before strcpy relies on
  // it.
  if (w < 1 || w > 9 || std::memchr(name, 0, FamilySize) == nullptr) return 0;
  weight = w;
  std::memset(family, 0, sizeof family);
  std::strcpy(family, name);
  return 1;
}

std::ostream& VK_FONT::PrintTo(std::ostream& os) const {
  // Flags are restored, so std::dec does not stay on the caller's stream.
  std::ios_base::fmtflags flags = os.flags();
  os << "Font \"" << family << "\" weight " << std::dec << weight;
  os.flags(flags);
  return os;
}

void VK_FONT::SetFamily(const char* name) {
  std::memset(family, 0, sizeof family);
  // Copying at most FamilySize - 1 bytes over the zeroed buffer keeps the last byte zero; a null
  // name leaves the family empty.
  if (name) std::strncpy(family, name, FamilySize - 1);
}

void VK_FONT::SetWeight(unsigned short weightClass) {
  weight = (weightClass >= 1 && weightClass <= 9) ? weightClass : (unsigned short)VK_FONT_NORMAL;
}

FATTRS VK_FONT::GetAttributes() const {
  FATTRS fat;
  std::memset(&fat, 0, sizeof fat);
  fat.usRecordLength = sizeof fat;
  fat.fsSelection = IsBold() ? FATTR_SEL_BOLD : 0;
  std::memcpy(fat.szFacename, family, FACESIZE);
  // Forced zero, so szFacename ends even if family filled all FACESIZE bytes.
  fat.szFacename[FACESIZE - 1] = 0;
  fat.usCodePage = 866;
  fat.fsFontUse = FATTR_FONTUSE_OUTLINE | FATTR_FONTUSE_TRANSFORMABLE;
  return fat;
}
