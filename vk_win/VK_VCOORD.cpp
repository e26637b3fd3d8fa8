/*
 * Implements the position that stores its origin and size as they are: Calculate hands back the
 * stored values whatever the parent, Adjust takes them from a window's new rectangle, and
 * Rectangle turns Calculate's answer into a rectangle with both corners inside. Equality, printing
 * and the stored form cover the same four fields.
 */
#include "VK_VCOORD.h"

#include "VK_FACT.h"
#include "VK_STOR.h"

namespace {

const unsigned long vcoordIds[] = {VK_VCOORD::Id, 4096, 0};

VK_OBJECT* createVcoord() { return new VK_VCOORD(); }

[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_VCOORD::Id, "VK_VCOORD::", createVcoord);

}  // namespace

const char* VK_VCOORD::ClassName() const { return "VK_VCOORD::"; }
unsigned long VK_VCOORD::ClassId() const { return Id; }
const unsigned long* VK_VCOORD::IdArray() const { return vcoordIds; }

vk_boolean VK_VCOORD::IsEqual(const VK_OBJECT* other) const {
  // IsKindOf accepts derived positions too, and they are compared by the four stored fields only.
  if (!other || !other->IsKindOf(Id)) return 0;
  const VK_VCOORD* o = static_cast<const VK_VCOORD*>(other);
  return (x == o->x && y == o->y && cx == o->cx && cy == o->cy) ? 1 : 0;
}

VK_OBJECT* VK_VCOORD::NewSpecies() const { return new VK_VCOORD(); }
VK_OBJECT* VK_VCOORD::Duplicate() const { return new VK_VCOORD(*this); }
unsigned long VK_VCOORD::BinaryStoreSize() const { return VK_OBJECT::BinaryStoreSize() + 16; }

vk_boolean VK_VCOORD::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  const int v[4] = {x, y, cx, cy};
  // Four ints written after the header, the 16 bytes that BinaryStoreSize adds to the header's
  // size.
  return s->Write(v, 4);
}

vk_boolean VK_VCOORD::ReadFrom(VK_STORAGE* s) {
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  int v[4];
  if (!s->Read(v, 4)) return 0;
  x = v[0];
  y = v[1];
  cx = v[2];
  cy = v[3];
  return 1;
}

std::ostream& VK_VCOORD::PrintTo(std::ostream& os) const {
  // The caller's stream flags are saved and restored, so std::dec does not stay switched on in the
  // stream.
  std::ios_base::fmtflags flags = os.flags();
  os << std::dec << "Position (" << x << ", " << y << ") size (" << cx << ", " << cy << ")";
  os.flags(flags);
  return os;
}

void VK_VCOORD::Calculate(const VK_RECTANGLE&, VK_POINT& origin, VK_POINT& size) const {
  origin = VK_POINT(x, y);
  size = VK_POINT(cx, cy);
}

void VK_VCOORD::Adjust(const VK_RECTANGLE& child, const VK_RECTANGLE&) {
  x = child.x1;
  y = child.y1;
  cx = child.Width();
  cy = child.Height();
}

VK_RECTANGLE VK_VCOORD::Rectangle(const VK_RECTANGLE& parent) const {
  VK_POINT o, sz;
  Calculate(parent, o, sz);
  // The sums are made in 64 bits and then narrowed. Example: origin (10, 20) and size (100, 50)
  // give corners (10, 20) and (109, 69); a size of 0 gives x2 = x1 − 1, an empty rectangle.
  return VK_RECTANGLE(o.x, o.y, (int32_t)((int64_t)o.x + sz.x - 1), (int32_t)((int64_t)o.y + sz.y - 1));
}
