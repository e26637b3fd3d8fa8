#include "VK_EVENT.h"

#include "VK_FACT.h"
#include "VK_IDS.h"
#include "VK_STOR.h"

namespace {

const unsigned long eventIds[] = {VK_EVENT_ID, VK_OBJECT_ID, 0};

VK_OBJECT* createEvent() { return new VK_EVENT(); }

[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_EVENT_ID, "VK_EVENT::", createEvent);

}  // namespace

VK_EVENT::VK_EVENT() : id(0), data(nullptr), sender(nullptr) {}

VK_EVENT::VK_EVENT(unsigned short i) : id(i), data(nullptr), sender(nullptr) {}

VK_EVENT::VK_EVENT(unsigned short i, VK_OBJECT* d) : id(i), data(nullptr), sender(nullptr) { hold(d); }

VK_EVENT::VK_EVENT(unsigned short i, const VK_OBJECT& d) : id(i), data(nullptr), sender(nullptr) {
  hold(d.Duplicate());
}

VK_EVENT::VK_EVENT(const VK_EVENT& other) : VK_OBJECT(other), id(other.id), data(nullptr), sender(nullptr) {
  if (other.data) hold(other.data->Duplicate());
}

VK_EVENT& VK_EVENT::operator=(const VK_EVENT& other) {
  if (this == &other) return *this;
  VK_OBJECT* copy = other.data ? other.data->Duplicate() : nullptr;
  release();
  id = other.id;
  hold(copy);
  return *this;
}

VK_EVENT::~VK_EVENT() { release(); }

const char* VK_EVENT::ClassName() const { return "VK_EVENT::"; }
unsigned long VK_EVENT::ClassId() const { return VK_EVENT_ID; }
const unsigned long* VK_EVENT::IdArray() const { return eventIds; }
VK_OBJECT* VK_EVENT::NewSpecies() const { return new VK_EVENT(); }
VK_OBJECT* VK_EVENT::Duplicate() const { return new VK_EVENT(*this); }

void VK_EVENT::hold(VK_OBJECT* d) {
  data = d;
  VkHold(d);
}

// A data object that something else still holds survives.
void VK_EVENT::release() {
  VK_OBJECT* d = data;
  data = nullptr;
  if (!d) return;
  VkRelease(d);
  SmartDestroy(d);
}

VK_EVENT* VK_EVENT::SetData(VK_OBJECT* d) {
  // Letting go of the object about to be held again could destroy it first.
  if (d == data) return this;
  release();
  hold(d);
  return this;
}

VK_OBJECT* VK_EVENT::SetData(const VK_OBJECT& d) {
  // Copied before the old data goes: d may be that very object.
  VK_OBJECT* copy = d.Duplicate();
  release();
  hold(copy);
  return copy;
}

void VK_EVENT::Clear() {
  id = 0;
  release();
}

const char* VK_EVENT::DataClassName() const { return data ? data->ClassName() : nullptr; }
unsigned long VK_EVENT::DataID() const { return data ? data->ClassId() : 0; }

unsigned long VK_EVENT::BinaryStoreSize() const {
  return VK_OBJECT::BinaryStoreSize() + 2 + (data ? data->BinaryStoreSize() : 4);
}

vk_boolean VK_EVENT::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  if (!s->Write(id)) return 0;
  if (data) return data->StoreTo(s);
  return s->Write(0UL);
}

// The data is built by the factory from its class id. A class the factory does not know (or
// may not build) leaves the event without data; its bytes are then not consumed.
vk_boolean VK_EVENT::ReadFrom(VK_STORAGE* s) {
  release();
  id = 0;
  VK_LOAD_DEPTH depth;
  if (depth.Exceeded()) return 0;
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  unsigned short i = 0;
  if (!s->Read(i)) return 0;
  id = i;
  unsigned long classId = 0;
  if (!s->Read(classId)) return 0;
  if (classId == 0) return 1;
  VK_OBJECT* d = BuildObject(classId);
  if (!d) return 1;
  hold(d);
  return d->ReadFrom(s);
}
