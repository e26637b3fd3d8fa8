#include "VK_FRCL.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "VK_FACT.h"
#include "VK_IDS.h"
#include "VK_STOR.h"

namespace {

const unsigned long frozenCallIds[] = {VK_FROZEN_CALL_ID, VK_OBJECT_ID, 0};

// Bytes of one stored entry of an own table.
const unsigned long storedEntrySize = 22;

VK_OBJECT* createFrozenCall() { return new VK_FROZEN_CALL(); }

[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_FROZEN_CALL_ID, "VK_FROZEN_CALL::", createFrozenCall);

// Created by the first registration, whichever library registers first; never destroyed.
VK_HASH_TABLE* propertyRegistry = nullptr;

// Registry records answer the root's class id, so the class test cannot tell them from other
// objects; the language's own type test keeps a foreign object from being read as one.
const PROPERTY_SLOT* asSlot(const VK_OBJECT* o) { return dynamic_cast<const PROPERTY_SLOT*>(o); }
const ENTRY_PROPERTYS* asEntry(const VK_OBJECT* o) { return dynamic_cast<const ENTRY_PROPERTYS*>(o); }

bool isClosing(const USER_PROPERTY& e) { return !e.handler && e.eventId == 0; }

unsigned short tableLength(const USER_PROPERTY* table) {
  unsigned short n = 0;
  if (!table) return 0;
  while (!isClosing(table[n]) && n < 0xFFFF) ++n;
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Registry records
// ---------------------------------------------------------------------------------------------

PROPERTY_SLOT::PROPERTY_SLOT(const PROPERTY_DEF& d) : def(d) { def.name = d.name ? strdup(d.name) : nullptr; }

PROPERTY_SLOT::PROPERTY_SLOT(unsigned short eventId) : def{eventId, nullptr, 0, nullptr} {}

PROPERTY_SLOT::~PROPERTY_SLOT() { free(const_cast<char*>(def.name)); }

unsigned PROPERTY_SLOT::Hash() const { return def.eventId; }

vk_boolean PROPERTY_SLOT::IsEqual(const VK_OBJECT* other) const {
  const PROPERTY_SLOT* o = asSlot(other);
  return o && o->def.eventId == def.eventId ? 1 : 0;
}

sorted_status PROPERTY_SLOT::CompareTo(const VK_OBJECT* other) const {
  const PROPERTY_SLOT* o = asSlot(other);
  if (!o) return sorted_unrelated;
  if (def.eventId == o->def.eventId) return sorted_equal;
  return def.eventId < o->def.eventId ? sorted_less : sorted_greater;
}

ENTRY_PROPERTYS::ENTRY_PROPERTYS(unsigned long id) : classId(id) {}

// The list destroys the slots it alone holds.
ENTRY_PROPERTYS::~ENTRY_PROPERTYS() {}

unsigned ENTRY_PROPERTYS::Hash() const { return static_cast<unsigned>(classId); }

vk_boolean ENTRY_PROPERTYS::IsEqual(const VK_OBJECT* other) const {
  const ENTRY_PROPERTYS* o = asEntry(other);
  return o && o->classId == classId ? 1 : 0;
}

sorted_status ENTRY_PROPERTYS::CompareTo(const VK_OBJECT* other) const {
  const ENTRY_PROPERTYS* o = asEntry(other);
  if (!o) return sorted_unrelated;
  if (classId == o->classId) return sorted_equal;
  return classId < o->classId ? sorted_less : sorted_greater;
}

vk_boolean ENTRY_PROPERTYS::InsertProperty(const PROPERTY_DEF& def) {
  if (FindProperty(def.eventId)) return 0;
  PROPERTY_SLOT* slot = new (std::nothrow) PROPERTY_SLOT(def);
  if (!slot) return 0;
  if (def.name && !slot->def.name) {
    delete slot;
    return 0;
  }
  if (!slots.Append(slot)) {
    delete slot;
    return 0;
  }
  return 1;
}

PROPERTY_DEF* ENTRY_PROPERTYS::FindProperty(unsigned short eventId) {
  VK_SLIST_ITERATOR it(slots);
  while (VK_OBJECT* o = it()) {
    PROPERTY_SLOT* slot = static_cast<PROPERTY_SLOT*>(o);
    if (slot->def.eventId == eventId) return &slot->def;
  }
  return nullptr;
}

unsigned short ENTRY_PROPERTYS::FindPropertyID(VK_PROPERTY_HANDLER handler) const {
  // A null handler designates no member; it must not match an entry loaded without one.
  if (!handler) return 0;
  VK_SLIST_ITERATOR it(slots);
  while (VK_OBJECT* o = it())
    if (PropertyRefTest(o, &handler) == 1) return static_cast<PROPERTY_SLOT*>(o)->def.eventId;
  return 0;
}

// Member pointers compare equal when they designate the same member: the same virtual slot for
// a virtual function, so an override in a derived class is the same handler as its base's.
vk_boolean ENTRY_PROPERTYS::PropertyRefTest(const VK_OBJECT* slot, const void* handlerValue) {
  const PROPERTY_SLOT* s = asSlot(slot);
  if (!s || !handlerValue) return 0;
  return s->def.handler == *static_cast<const VK_PROPERTY_HANDLER*>(handlerValue) ? 1 : 0;
}

unsigned int ENTRY_PROPERTYS::PropertyCount() const { return slots.Entries(); }

vk_boolean ENTRY_PROPERTYS::FillPropertyArray(PROPERTY_DEF* out, unsigned short capacity) const {
  if (!out || capacity < PropertyCount()) return 0;
  for (unsigned short i = 0; i < capacity; ++i) out[i] = PROPERTY_DEF{0, nullptr, 0, nullptr};
  VK_SLIST_ITERATOR it(slots);
  unsigned short i = 0;
  while (VK_OBJECT* o = it()) out[i++] = static_cast<PROPERTY_SLOT*>(o)->def;
  return 1;
}

vk_boolean AddNewProperty(unsigned long classId, const PROPERTY_DEF& def) {
  if (!propertyRegistry) propertyRegistry = new (std::nothrow) VK_HASH_TABLE();
  if (!propertyRegistry) return 0;
  ENTRY_PROPERTYS* entry = VkFindClassProperties(classId);
  if (!entry) {
    entry = new (std::nothrow) ENTRY_PROPERTYS(classId);
    if (!entry) return 0;
    if (propertyRegistry->Insert(entry) != entry) {
      delete entry;
      return 0;
    }
  }
  return entry->InsertProperty(def);
}

ENTRY_PROPERTYS* VkFindClassProperties(unsigned long classId) {
  if (!propertyRegistry) return nullptr;
  ENTRY_PROPERTYS key(classId);
  return const_cast<ENTRY_PROPERTYS*>(asEntry(propertyRegistry->Find(&key)));
}

VK_HASH_TABLE* VkPropertyRegistry() { return propertyRegistry; }

// ---------------------------------------------------------------------------------------------
// Frozen call
// ---------------------------------------------------------------------------------------------

VK_FROZEN_CALL::VK_FROZEN_CALL()
    : eventId(0), receiver(nullptr), userData(0), userProperties(nullptr), tableGeneration(0) {}

VK_FROZEN_CALL::VK_FROZEN_CALL(const VK_FROZEN_CALL& other)
    : VK_OBJECT(other),
      eventId(other.eventId),
      receiver(other.receiver),
      userData(other.userData),
      userProperties(copyTable(other.userProperties)),
      tableGeneration(0) {}

VK_FROZEN_CALL& VK_FROZEN_CALL::operator=(const VK_FROZEN_CALL& other) {
  if (this == &other) return *this;
  eventId = other.eventId;
  receiver = other.receiver;
  userData = other.userData;
  setTable(copyTable(other.userProperties));
  return *this;
}

VK_FROZEN_CALL::~VK_FROZEN_CALL() { delete[] userProperties; }

void VK_FROZEN_CALL::Init() {
  eventId = 0;
  receiver = nullptr;
  userData = 0;
  setTable(nullptr);
}

const char* VK_FROZEN_CALL::ClassName() const { return "VK_FROZEN_CALL::"; }
unsigned long VK_FROZEN_CALL::ClassId() const { return VK_FROZEN_CALL_ID; }
const unsigned long* VK_FROZEN_CALL::IdArray() const { return frozenCallIds; }
VK_OBJECT* VK_FROZEN_CALL::NewSpecies() const { return new VK_FROZEN_CALL(); }
VK_OBJECT* VK_FROZEN_CALL::Duplicate() const { return new VK_FROZEN_CALL(*this); }

void VK_FROZEN_CALL::setTable(USER_PROPERTY* table) {
  if (table == userProperties) return;
  delete[] userProperties;
  userProperties = table;
  ++tableGeneration;
}

USER_PROPERTY* VK_FROZEN_CALL::copyTable(const USER_PROPERTY* table) {
  if (!table) return nullptr;
  unsigned short n = tableLength(table);
  USER_PROPERTY* copy = new USER_PROPERTY[n + 1]();
  for (unsigned short i = 0; i < n; ++i) copy[i] = table[i];
  return copy;
}

USER_PROPERTY* VK_FROZEN_CALL::StandardPropertyArray() const { return nullptr; }

USER_PROPERTY** VK_FROZEN_CALL::PropertyBranch(USER_PROPERTY** list, int index) const {
  if (!list || index < 0 || index + 1 >= BranchListSize) return list;
  list[index] = VK_FROZEN_CALL::StandardPropertyArray();
  list[index + 1] = nullptr;
  return list;
}

vk_boolean VK_FROZEN_CALL::SendEvent(VK_EVENT* event, VK_FROZEN_CALL* target) const {
  if (!event) return 0;
  event->sender = const_cast<VK_FROZEN_CALL*>(this);
  if (target) return target->EventHandle(event);
  if (receiver) return receiver->EventHandle(event);
  return 0;
}

VK_FROZEN_CALL* VK_FROZEN_CALL::ChangeResiver(VK_FROZEN_CALL* r) {
  VK_FROZEN_CALL* previous = receiver;
  receiver = r;
  return previous;
}

vk_boolean VK_FROZEN_CALL::MakeGuard(unsigned long, VK_EVENT*) { return 1; }

VK_OBJECT* VK_FROZEN_CALL::ConvertEventData(VK_EVENT*, unsigned long, unsigned long, unsigned long) {
  return nullptr;
}

// Each call has its own branch list, so handlers may send further events.
vk_boolean VK_FROZEN_CALL::EventHandle(VK_EVENT* event) {
  if (!event) return 0;
  vk_boolean r = CallProperty(event, userProperties);
  if (r) return r;
  USER_PROPERTY* list[BranchListSize] = {};
  PropertyBranch(list, 0);
  for (int i = 0; i < BranchListSize && list[i]; ++i) {
    r = CallProperty(event, list[i]);
    if (r == 1) break;
  }
  return r;
}

vk_boolean VK_FROZEN_CALL::CallProperty(VK_EVENT* event, USER_PROPERTY* table) {
  if (!event || !table) return 0;
  const unsigned short id = event->id;
  // A handler may redirect or annul entries of the own table while it is being walked; the
  // walk then ends instead of reading a table that moved or was freed.
  const bool own = table == userProperties;
  const unsigned long generation = tableGeneration;
  for (const USER_PROPERTY* e = table; e->eventId != 0; ++e) {
    if (!e->handler || e->eventId != id) continue;
    const USER_PROPERTY entry = *e;
    if (!MakeGuard(entry.guardCode, event)) return 1;

    VK_OBJECT* const eventData = event->data;
    VK_OBJECT* data;
    if (entry.convertCode != 0) {
      data = ConvertEventData(event, entry.convertCode, entry.dataClass, entry.convertArg);
    } else {
      data = eventData;
      if (data && !data->IsKindOf(entry.dataClass))
        data = ConvertEventData(event, 0, entry.dataClass, entry.convertArg);
    }
    if (entry.dataClass != 0 && !data) return 0;

    vk_boolean r = (this->*entry.handler)(data, event, entry.param, entry.target);
    // Converted data goes unless the handler took it into a holder. The event's own data is
    // the event's business (the handler may even have let the event drop it).
    if (data != eventData) SmartDestroy(data);
    if (r == 1) return 1;
    if (own && (userProperties != table || tableGeneration != generation)) return 0;
  }
  return 0;
}

vk_boolean VK_FROZEN_CALL::RedirectProperty(const USER_PROPERTY* entry) {
  // An entry with id 0 would end the table for every search and hide the others.
  if (!entry || entry->eventId == 0) return 0;
  unsigned short n = tableLength(userProperties);
  if (n == 0xFFFF) return 0;
  USER_PROPERTY* table = new USER_PROPERTY[n + 2]();
  table[0] = *entry;
  for (unsigned short i = 0; i < n; ++i) table[i + 1] = userProperties[i];
  setTable(table);
  return 1;
}

vk_boolean VK_FROZEN_CALL::AnnulProperty(const USER_PROPERTY* entry) {
  if (!entry || !userProperties) return 0;
  const unsigned short id = entry->eventId;
  const VK_PROPERTY_HANDLER handler = entry->handler;  // entry may lie in the table itself
  unsigned short n = tableLength(userProperties);
  for (unsigned short i = 0; i < n; ++i) {
    if (userProperties[i].eventId != id || userProperties[i].handler != handler) continue;
    if (n == 1) {
      setTable(nullptr);
      return 1;
    }
    for (unsigned short j = i; j < n; ++j) userProperties[j] = userProperties[j + 1];
    ++tableGeneration;
    return 1;
  }
  return 0;
}

unsigned short VK_FROZEN_CALL::PropertyArrayLength() const { return tableLength(userProperties); }

unsigned long VK_FROZEN_CALL::PropertyArrayStoreSpace() const {
  return 2 + storedEntrySize * PropertyArrayLength();
}

// Handlers are stored as the property ids under which they are registered for the object's
// class; targets only as their class ids.
vk_boolean VK_FROZEN_CALL::StorePropertyArray(VK_STORAGE* s) const {
  if (!s) return 0;
  unsigned short n = PropertyArrayLength();
  if (!s->Write(n)) return 0;
  const ENTRY_PROPERTYS* registered = VkFindClassProperties(ClassId());
  for (unsigned short i = 0; i < n; ++i) {
    const USER_PROPERTY& e = userProperties[i];
    unsigned short propertyId = registered ? registered->FindPropertyID(e.handler) : 0;
    unsigned long targetClass = e.target ? e.target->ClassId() : 0;
    if (!s->Write(e.eventId) || !s->Write(e.param) || !s->Write(e.convertCode) || !s->Write(e.convertArg) ||
        !s->Write(e.guardCode) || !s->Write(propertyId) || !s->Write(targetClass))
      return 0;
  }
  return 1;
}

// The table is installed only when every entry was read: a damaged file leaves the object as
// it was.
vk_boolean VK_FROZEN_CALL::LoadPropertyArray(VK_STORAGE* s) {
  if (!s) return 0;
  unsigned short n = 0;
  if (!s->Read(n)) return 0;
  if (n == 0) {
    setTable(nullptr);
    return 1;
  }
  if (static_cast<unsigned long>(n) * storedEntrySize > s->Remaining()) return 0;
  USER_PROPERTY* table = new (std::nothrow) USER_PROPERTY[n + 1]();
  if (!table) return 0;
  ENTRY_PROPERTYS* registered = VkFindClassProperties(ClassId());
  for (unsigned short i = 0; i < n; ++i) {
    USER_PROPERTY& e = table[i];
    unsigned short propertyId = 0;
    unsigned long targetClass = 0;
    if (!s->Read(e.eventId) || !s->Read(e.param) || !s->Read(e.convertCode) || !s->Read(e.convertArg) ||
        !s->Read(e.guardCode) || !s->Read(propertyId) || !s->Read(targetClass)) {
      delete[] table;
      return 0;
    }
    // Property id 0 stands for a handler that was not registered.
    const PROPERTY_DEF* def = registered && propertyId != 0 ? registered->FindProperty(propertyId) : nullptr;
    if (def) {
      e.handler = def->handler;
      e.dataClass = def->dataClass;
    }
    e.target = nullptr;
  }
  setTable(table);
  return 1;
}

unsigned long VK_FROZEN_CALL::BinaryStoreSize() const {
  return VK_OBJECT::BinaryStoreSize() + PropertyArrayStoreSpace() + 6;
}

vk_boolean VK_FROZEN_CALL::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  if (!StorePropertyArray(s)) return 0;
  if (!s->Write(eventId)) return 0;
  return s->Write(userData);
}

vk_boolean VK_FROZEN_CALL::ReadFrom(VK_STORAGE* s) {
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  if (!LoadPropertyArray(s)) return 0;
  unsigned short e = 0;
  unsigned long d = 0;
  if (!s->Read(e) || !s->Read(d)) return 0;
  eventId = e;
  userData = d;
  return 1;
}
