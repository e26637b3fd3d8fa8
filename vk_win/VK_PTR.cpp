/*
 * Implements the pointer object: factory registration, turning a pointer resource into ARGB pixels
 * for the platform, and making the platform pointer lazily in GetHandle. handle and own are
 * mutable so const queries can create and cache it; own tells a handle made here, which must be
 * destroyed, from the shared system arrow. SetPointer records the new id and drops the cached
 * handle, and when the old shape was on the screen it shows the new one before destroying the old.
 */
#include "VK_PTR.h"

#include <vector>

#include "VK_FACT.h"
#include "VK_GRES.h"
#include "VK_MISC.h"
#include "VK_STOR.h"
#include "VK_WRES.h"
#include "pm_display.h"

namespace {

const unsigned long pointerIds[] = {VK_POINTER::Id, 4096, 0};

VK_OBJECT* createPointer() { return new VK_POINTER(); }

// Registers the creator for this class id during static initialisation.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_POINTER::Id, "VK_POINTER::", createPointer);

const uint32_t kInverted = 0x80808080u;  // half-transparent grey, not premultiplied

HPOINTER makeFromResource(unsigned short id) {
  const VK_GRES_RESOURCE* r = VkFindResource(VK_GRES_POINTER, id);
  // A missing or empty resource is logged and answers 0; GetHandle then falls back to the system
  // arrow.
  if (!r || !r->mask || r->width == 0 || r->height == 0) {
    SystemMessage(VK_MSG_LOG, "VK_PTR", __LINE__, 0, "No pointer resource %u", (unsigned)id);
    return 0;
  }
  std::vector<ULONG> argb((size_t)r->width * r->height);
  for (unsigned y = 0; y < r->height; ++y) {
    for (unsigned x = 0; x < r->width; ++x) {
      uint32_t rgb = 0;
      int kind = VkGresPixelAt(r, x, y, &rgb);
      // Colour pixels become opaque, inverting pixels become kInverted, and every other kind is
      // fully transparent.
      uint32_t v = kind == VK_GRES_PIXEL_COLOR ? 0xFF000000u | (rgb & 0xFFFFFF)
                   : kind == VK_GRES_PIXEL_INVERT ? kInverted
                                                  : 0u;
      // Resource rows are flipped: with height 16, resource row 0 lands in output row 15.
      argb[(size_t)(r->height - 1 - y) * r->width + x] = v;  // the platform wants rows from the top
    }
  }
  return pmCreatePointer(argb.data(), r->width, r->height, r->hotX, r->hotY);
}

}  // namespace

VK_POINTER::VK_POINTER() : id(0), handle(0), own(false) {}
VK_POINTER::VK_POINTER(unsigned short resourceId) : id(resourceId), handle(0), own(false) {}
// The copy takes only the id; its own handle is made on first use, so no handle is ever destroyed
// by two objects.
VK_POINTER::VK_POINTER(const VK_POINTER& other) : VK_OBJECT(other), id(other.id), handle(0), own(false) {}

VK_POINTER& VK_POINTER::operator=(const VK_POINTER& other) {
  // Going through SetPointer replaces a handle this object made and keeps the screen up to date
  // when its shape is shown.
  if (this != &other) SetPointer(other.id);
  return *this;
}

VK_POINTER::~VK_POINTER() { drop(); }

const char* VK_POINTER::ClassName() const { return "VK_POINTER::"; }
unsigned long VK_POINTER::ClassId() const { return Id; }
const unsigned long* VK_POINTER::IdArray() const { return pointerIds; }

vk_boolean VK_POINTER::IsEqual(const VK_OBJECT* other) const {
  // Equality compares resource ids only, never handles.
  return (other && other->IsKindOf(Id) && static_cast<const VK_POINTER*>(other)->id == id) ? 1 : 0;
}

VK_OBJECT* VK_POINTER::NewSpecies() const { return new VK_POINTER(); }
VK_OBJECT* VK_POINTER::Duplicate() const { return new VK_POINTER(*this); }
// Two bytes for the resource id.
unsigned long VK_POINTER::BinaryStoreSize() const { return VK_OBJECT::BinaryStoreSize() + 2; }

vk_boolean VK_POINTER::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  return s->Write(id);
}

vk_boolean VK_POINTER::ReadFrom(VK_STORAGE* s) {
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  unsigned short v = 0;
  if (!s->Read(v)) return 0;
  // SetPointer, not a plain assignment, so a handle already made for the old id is dropped.
  SetPointer(v);
  return 1;
}

std::ostream& VK_POINTER::PrintTo(std::ostream& os) const {
  std::ios_base::fmtflags flags = os.flags();
  os << "Pointer " << std::dec << id;
  os.flags(flags);
  return os;
}

vk_boolean VK_POINTER::SetPointer(unsigned short resourceId) {
  // Whether this shape is on the screen is checked before the handle is cleared. The early return
  // keeps a handle already made for the same id.
  const bool shown = handle && pmQueryDisplay() != PMDISPLAY_AUTO && WinQueryPointer(HWND_DESKTOP) == handle;
  if (resourceId == id && handle) return 1;
  id = resourceId;
  // The old shape goes only after the new one is on the screen.
  HPOINTER old = own ? handle : 0;
  handle = 0;
  own = false;
  vk_boolean ok = 1;
  if (shown) ok = Show();
  if (old) WinDestroyPointer(old);
  return ok;
}

HPOINTER VK_POINTER::GetHandle() const {
  if (handle) return handle;
  // Nothing is cached in this case, so a later call tries again once the display is up.
  if (pmQueryDisplay() == PMDISPLAY_AUTO) return 0;  // no window system yet
  if (id != 0) handle = makeFromResource(id);
  own = handle != 0;
  if (!handle) handle = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
  return handle;
}

vk_boolean VK_POINTER::FromResource() const { return (GetHandle() && own) ? 1 : 0; }

vk_boolean VK_POINTER::Show() const {
  HPOINTER h = GetHandle();
  return (h && WinSetPointer(HWND_DESKTOP, h)) ? 1 : 0;
}

void VK_POINTER::drop() const {
  // Only a handle made here is destroyed, and only while the display is up.
  if (own && handle && pmQueryDisplay() != PMDISPLAY_AUTO) WinDestroyPointer(handle);
  handle = 0;
  own = false;
}
