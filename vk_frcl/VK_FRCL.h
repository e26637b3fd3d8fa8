// Frozen calls: objects that receive events through property tables and send their own events
// to a receiver. Which member function handles which event id is data:
//  - every class may have a static standard table (StandardPropertyArray); PropertyBranch
//    chains the tables of a class and its bases, most derived first;
//  - every object may carry its own table (userProperties), consulted first, changed at run
//    time (RedirectProperty, AnnulProperty) and stored with the object;
//  - a process-wide property registry gives every registered handler of a class a stable
//    property id, so that an object's own table can be stored and read back.
#pragma once

#include <type_traits>
#include <vector>

#include "VK_EVENT.h"
#include "VK_HASH.h"
#include "vk_frcl_export.h"

class VK_FROZEN_CALL;

// A handler: a member function of a class derived from VK_FROZEN_CALL. It answers 1 when it
// has dealt with the event. Virtual handlers are reached through the receiver's own class.
typedef vk_boolean (VK_FROZEN_CALL::*VK_PROPERTY_HANDLER)(VK_OBJECT* data, VK_EVENT* event,
                                                          unsigned short param, VK_FROZEN_CALL* target);

// The handler value of a derived class's member function, for property tables.
template <class C>
constexpr VK_PROPERTY_HANDLER VkHandler(vk_boolean (C::*h)(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*)) {
  static_assert(std::is_base_of<VK_FROZEN_CALL, C>::value, "handlers belong to frozen calls");
  return static_cast<VK_PROPERTY_HANDLER>(h);
}

// One entry of a property table. A table ends with an entry whose handler is null and whose
// eventId is 0.
struct USER_PROPERTY {
  VK_PROPERTY_HANDLER handler;
  unsigned short eventId;
  // Third argument of the handler.
  unsigned short param;
  // The data must be a kind of this class; 0: the entry needs no data.
  unsigned long dataClass;
  // Not 0: the data always comes from ConvertEventData with this code.
  unsigned long convertCode;
  // Last argument of ConvertEventData.
  unsigned long convertArg;
  // Passed to MakeGuard.
  unsigned long guardCode;
  // Fourth argument of the handler; not owned.
  VK_FROZEN_CALL* target;
};

// A registered definition: the property id (unique within a class), its name and handler.
struct PROPERTY_DEF {
  unsigned short eventId;
  const char* name;
  unsigned long dataClass;
  VK_PROPERTY_HANDLER handler;
};

// One registered definition with its own copy of the name. It answers the root's identity and
// hashes to its eventId; it is also the search key for an id.
class VK_FRCL_API PROPERTY_SLOT : public VK_OBJECT {
 public:
  explicit PROPERTY_SLOT(const PROPERTY_DEF& def);
  // A zeroed definition with that eventId.
  explicit PROPERTY_SLOT(unsigned short eventId);
  PROPERTY_SLOT(const PROPERTY_SLOT&) = delete;
  PROPERTY_SLOT& operator=(const PROPERTY_SLOT&) = delete;
  ~PROPERTY_SLOT() override;

  unsigned Hash() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;

  PROPERTY_DEF def;
};

// The registered definitions of one class, in registration order. It answers the root's
// identity and hashes to its class id.
class VK_FRCL_API ENTRY_PROPERTYS : public VK_OBJECT {
 public:
  explicit ENTRY_PROPERTYS(unsigned long classId);
  ENTRY_PROPERTYS(const ENTRY_PROPERTYS&) = delete;
  ENTRY_PROPERTYS& operator=(const ENTRY_PROPERTYS&) = delete;
  ~ENTRY_PROPERTYS() override;

  unsigned Hash() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;

  // False, and nothing changes, when the class already has a definition with that eventId.
  vk_boolean InsertProperty(const PROPERTY_DEF& def);
  // The registry's own copy (valid while the registration lasts), or null.
  PROPERTY_DEF* FindProperty(unsigned short eventId);
  // The eventId of the first definition whose handler is the same member, or 0.
  unsigned short FindPropertyID(VK_PROPERTY_HANDLER handler) const;
  // Whether the slot's handler is the same member as *handlerValue (a VK_PROPERTY_HANDLER).
  static vk_boolean PropertyRefTest(const VK_OBJECT* slot, const void* handlerValue);
  unsigned int PropertyCount() const;
  // False when capacity is below PropertyCount(); otherwise zeroes all capacity entries and
  // copies the definitions into the first ones.
  vk_boolean FillPropertyArray(PROPERTY_DEF* out, unsigned short capacity) const;

  unsigned long classId;

 private:
  // Held slots (their refCount raised), in registration order.
  std::vector<PROPERTY_SLOT*> slots;
};

// Registers a definition for a class, creating the registry and the class's entry as needed.
// False when the class already has a definition with that eventId.
VK_FRCL_API vk_boolean AddNewProperty(unsigned long classId, const PROPERTY_DEF& def);
// The registered definitions of a class, or null.
VK_FRCL_API ENTRY_PROPERTYS* VkFindClassProperties(unsigned long classId);
// The process-wide registry; null before the first registration.
VK_FRCL_API VK_HASH_TABLE* VkPropertyRegistry();

class VK_FRCL_API VK_FROZEN_CALL : public VK_OBJECT {
 public:
  // Entries of the branch list that EventHandle builds.
  static constexpr int BranchListSize = 1024;

  VK_FROZEN_CALL();
  // Copies eventId, receiver and userData, and the own table (a copy of its own).
  VK_FROZEN_CALL(const VK_FROZEN_CALL& other);
  VK_FROZEN_CALL& operator=(const VK_FROZEN_CALL& other);
  ~VK_FROZEN_CALL() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;

  // The class's static table, or null.
  virtual USER_PROPERTY* StandardPropertyArray() const;
  // Puts this class's table at list[index], then lets the base class go on at index + 1;
  // the chain ends with a null. Answers list.
  virtual USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const;
  // Delivers to target, or to the receiver when target is null; false with neither.
  virtual vk_boolean SendEvent(VK_EVENT* event, VK_FROZEN_CALL* target) const;
  // Answers the previous receiver.
  virtual VK_FROZEN_CALL* ChangeResiver(VK_FROZEN_CALL* receiver);
  // False refuses (and consumes) an event in the object's present state.
  virtual vk_boolean MakeGuard(unsigned long guardCode, VK_EVENT* event);
  // Data for a handler from an event that carries other data or none; null: none.
  virtual VK_OBJECT* ConvertEventData(VK_EVENT* event, unsigned long convertCode, unsigned long dataClass,
                                      unsigned long convertArg);

  void Init();
  // The own table first, then the class tables in branch order.
  vk_boolean EventHandle(VK_EVENT* event);
  // The first entry of the table with the event's id whose guard allows it and whose data fits.
  vk_boolean CallProperty(VK_EVENT* event, USER_PROPERTY* table);
  // Puts a copy of entry in front of the own table, so that it takes precedence.
  vk_boolean RedirectProperty(const USER_PROPERTY* entry);
  // Removes the first own entry with the same eventId and handler.
  vk_boolean AnnulProperty(const USER_PROPERTY* entry);
  unsigned short PropertyArrayLength() const;
  vk_boolean StorePropertyArray(VK_STORAGE* s) const;
  vk_boolean LoadPropertyArray(VK_STORAGE* s);
  unsigned long PropertyArrayStoreSpace() const;

  // Event id this object puts on the events it sends.
  unsigned short eventId;
  // Where SendEvent delivers without a target; not owned.
  VK_FROZEN_CALL* receiver;
  // Stored with the object, not interpreted here.
  unsigned long userData;
  // The own table (owned), or null.
  USER_PROPERTY* userProperties;

 private:
  void setTable(USER_PROPERTY* table);
  static USER_PROPERTY* copyTable(const USER_PROPERTY* table);

  // Counts replacements of the own table, so that CallProperty notices a handler that changed
  // the table it is walking.
  unsigned long tableGeneration;
};
