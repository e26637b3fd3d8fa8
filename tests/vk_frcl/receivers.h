// A small hierarchy of frozen calls for the tests: BASE_RECEIVER with a class table and a
// virtual handler Ping, DERIVED_RECEIVER overriding Ping and chaining a table of its own in
// front of its base's. Every handler call is recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "VK_FACT.h"
#include "VK_FRCL.h"

namespace frcltest {

const unsigned long BASE_ID = 0x7F10;
const unsigned long DERIVED_ID = 0x7F11;
// The guard code that a locked receiver refuses.
const unsigned long LOCKED_GUARD = 77;

struct Call {
  std::string handler;
  VK_OBJECT* data;
  unsigned short param;
  VK_FROZEN_CALL* target;
  VK_EVENT* event;
};

struct Conversion {
  unsigned long code, dataClass, arg;
  bool operator==(const Conversion& o) const { return code == o.code && dataClass == o.dataClass && arg == o.arg; }
};

class BASE_RECEIVER : public VK_FROZEN_CALL {
 public:
  const char* ClassName() const override { return "BASE_RECEIVER::"; }
  unsigned long ClassId() const override { return BASE_ID; }
  const unsigned long* IdArray() const override {
    static const unsigned long ids[] = {BASE_ID, 4864, 4096, 0};
    return ids;
  }

  USER_PROPERTY* StandardPropertyArray() const override {
    static USER_PROPERTY table[] = {
        {VkHandler(&BASE_RECEIVER::Ping), 10, 1, 0, 0, 0, 0, nullptr},
        {VkHandler(&BASE_RECEIVER::Accept), 30, 0, 0, 0, 0, 0, nullptr},
        {VkHandler(&BASE_RECEIVER::Accept), 40, 4, 0, 0, 41, 0, nullptr},
        {nullptr, 0, 0, 0, 0, 0, 0, nullptr},
    };
    return table;
  }
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override {
    list[index] = BASE_RECEIVER::StandardPropertyArray();
    return VK_FROZEN_CALL::PropertyBranch(list, index + 1);
  }
  vk_boolean MakeGuard(unsigned long code, VK_EVENT*) override {
    guards.push_back(code);
    return locked && code == LOCKED_GUARD ? 0 : 1;
  }
  VK_OBJECT* ConvertEventData(VK_EVENT* event, unsigned long code, unsigned long dataClass,
                              unsigned long arg) override {
    conversions.push_back(Conversion{code, dataClass, arg});
    return convert ? convert(event, code, arg) : nullptr;
  }

  virtual vk_boolean Ping(VK_OBJECT* d, VK_EVENT* e, unsigned short p, VK_FROZEN_CALL* t) {
    return note("base Ping", d, e, p, t, 1);
  }
  vk_boolean Accept(VK_OBJECT* d, VK_EVENT* e, unsigned short p, VK_FROZEN_CALL* t) {
    return note("Accept", d, e, p, t, 1);
  }
  vk_boolean Decline(VK_OBJECT* d, VK_EVENT* e, unsigned short p, VK_FROZEN_CALL* t) {
    return note("Decline", d, e, p, t, 0);
  }
  // Takes the data into a holder of its own.
  vk_boolean Keep(VK_OBJECT* d, VK_EVENT* e, unsigned short p, VK_FROZEN_CALL* t) {
    if (d && keeper) keeper->Insert(d);
    return note("Keep", d, e, p, t, 1);
  }
  // Lets the event drop its data while the call runs.
  vk_boolean ClearEvent(VK_OBJECT* d, VK_EVENT* e, unsigned short p, VK_FROZEN_CALL* t) {
    note("ClearEvent", d, e, p, t, 1);
    e->Clear();
    return 1;
  }
  // Sends a new event with id param to its target: event handling inside event handling.
  vk_boolean Relay(VK_OBJECT* d, VK_EVENT* e, unsigned short p, VK_FROZEN_CALL* t) {
    note("Relay", d, e, p, t, 0);
    VK_EVENT inner(p);
    vk_boolean r = SendEvent(&inner, t);
    relayedSender = inner.sender;
    return r;
  }
  // Removes its own entry from the object's table while the table is walked, and declines.
  vk_boolean AnnulSelf(VK_OBJECT* d, VK_EVENT* e, unsigned short p, VK_FROZEN_CALL* t) {
    note("AnnulSelf", d, e, p, t, 0);
    USER_PROPERTY me = {VkHandler(&BASE_RECEIVER::AnnulSelf), e->id, 0, 0, 0, 0, 0, nullptr};
    AnnulProperty(&me);
    return 0;
  }

  // Puts a new entry for the same event in front of the object's table (which replaces the
  // table being walked), and declines.
  vk_boolean RedirectSelf(VK_OBJECT* d, VK_EVENT* e, unsigned short p, VK_FROZEN_CALL* t) {
    note("RedirectSelf", d, e, p, t, 0);
    USER_PROPERTY next = {VkHandler(&BASE_RECEIVER::Accept), e->id, 9, 0, 0, 0, 0, nullptr};
    RedirectProperty(&next);
    return 0;
  }

  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const Call& c : calls) v.push_back(c.handler);
    return v;
  }

  std::vector<Call> calls;
  std::vector<unsigned long> guards;
  std::vector<Conversion> conversions;
  std::function<VK_OBJECT*(VK_EVENT*, unsigned long code, unsigned long arg)> convert;
  VK_COLLECTION* keeper = nullptr;
  VK_FROZEN_CALL* relayedSender = nullptr;
  bool locked = false;

 protected:
  vk_boolean note(const char* h, VK_OBJECT* d, VK_EVENT* e, unsigned short p, VK_FROZEN_CALL* t, vk_boolean r) {
    calls.push_back(Call{h, d, p, t, e});
    return r;
  }
};

class DERIVED_RECEIVER : public BASE_RECEIVER {
 public:
  const char* ClassName() const override { return "DERIVED_RECEIVER::"; }
  unsigned long ClassId() const override { return DERIVED_ID; }
  const unsigned long* IdArray() const override {
    static const unsigned long ids[] = {DERIVED_ID, BASE_ID, 4864, 4096, 0};
    return ids;
  }
  VK_OBJECT* NewSpecies() const override { return new DERIVED_RECEIVER(); }

  USER_PROPERTY* StandardPropertyArray() const override {
    static USER_PROPERTY table[] = {
        {VkHandler(&DERIVED_RECEIVER::Decline), 30, 0, 0, 0, 0, 0, nullptr},
        {VkHandler(&DERIVED_RECEIVER::Accept), 40, 0, 4112, 0, 42, 0, nullptr},
        {VkHandler(&DERIVED_RECEIVER::Accept), 40, 99, 4119, 0, 0, 0, nullptr},
        {VkHandler(&DERIVED_RECEIVER::Accept), 60, 6, 0, 0, 61, 0, nullptr},
        {VkHandler(&DERIVED_RECEIVER::Keep), 65, 0, 0, 0, 0, 0, nullptr},
        {VkHandler(&DERIVED_RECEIVER::ClearEvent), 66, 0, 4119, 0, 0, 0, nullptr},
        {VkHandler(&DERIVED_RECEIVER::Accept), 70, 7, 4119, 5, 123, 0, nullptr},
        {VkHandler(&DERIVED_RECEIVER::Accept), 80, 8, 0, 0, 0, LOCKED_GUARD, nullptr},
        {nullptr, 0, 0, 0, 0, 0, 0, nullptr},
    };
    return table;
  }
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override {
    list[index] = DERIVED_RECEIVER::StandardPropertyArray();
    return BASE_RECEIVER::PropertyBranch(list, index + 1);
  }

  vk_boolean Ping(VK_OBJECT* d, VK_EVENT* e, unsigned short p, VK_FROZEN_CALL* t) override {
    return note("derived Ping", d, e, p, t, 1);
  }
};

// Registers the handlers of DERIVED_RECEIVER (once per process) and its creator.
inline void registerReceivers() {
  static bool done = [] {
    AddNewProperty(DERIVED_ID, PROPERTY_DEF{1, "Ping", 0, VkHandler(&BASE_RECEIVER::Ping)});
    AddNewProperty(DERIVED_ID, PROPERTY_DEF{2, "Accept", 4112, VkHandler(&BASE_RECEIVER::Accept)});
    AddNewProperty(DERIVED_ID, PROPERTY_DEF{3, "Decline", 0, VkHandler(&BASE_RECEIVER::Decline)});
    AddCreatorToFactory(DERIVED_ID, "DERIVED_RECEIVER::", [] { return static_cast<VK_OBJECT*>(new DERIVED_RECEIVER()); });
    return true;
  }();
  (void)done;
}

}  // namespace frcltest
