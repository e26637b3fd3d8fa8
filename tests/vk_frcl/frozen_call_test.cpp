// Frozen calls: delivery of events through own and class property tables, guards, data classes
// and conversions, redirection and annulment, the property registry and the stored own table.
#include <gtest/gtest.h>

#include <cstring>

#include "VK_FRCL.h"
#include "VK_HASH.h"
#include "VK_INT.h"
#include "VK_STR.h"
#include "frcl_test.h"
#include "receivers.h"

namespace {

using frcltest::BASE_RECEIVER;
using frcltest::Conversion;
using frcltest::DERIVED_RECEIVER;
using frcltest::LOCKED_GUARD;
using names = std::vector<std::string>;
using vktest::hex;
using vktest::hexOf;

// The same deletion-reporting integer as in the event tests: the flag is cleared on construction
// and set on destruction.
class TRACKED : public VK_INT {
 public:
  TRACKED(int v, bool* gone) : VK_INT(v), gone_(gone) { *gone_ = false; }
  ~TRACKED() override { *gone_ = true; }

 private:
  bool* gone_;
};

// Builds an own-table entry for a handler and event id, with an optional param and redirect
// target. The four fields between param and target are zeroed, so the entry has no conversion and
// no guard.
USER_PROPERTY entry(VK_PROPERTY_HANDLER h, unsigned short id, unsigned short param = 0,
                    VK_FROZEN_CALL* target = nullptr) {
  return USER_PROPERTY{h, id, param, 0, 0, 0, 0, target};
}

// Handler values made from member pointers; they compare equal for the same member, overrides
// included, and unequal for different members.
const VK_PROPERTY_HANDLER ping = VkHandler(&BASE_RECEIVER::Ping);
const VK_PROPERTY_HANDLER accept = VkHandler(&BASE_RECEIVER::Accept);
const VK_PROPERTY_HANDLER decline = VkHandler(&BASE_RECEIVER::Decline);

TEST(FrozenCall, VirtualHandlersReachTheReceiversOwnClass) {
  BASE_RECEIVER base;
  DERIVED_RECEIVER derived;
  VK_EVENT e(10);
  // Both receivers are served by the class table, and virtual dispatch sends the derived
  // receiver's call to its override.
  EXPECT_EQ(base.EventHandle(&e), 1);
  EXPECT_EQ(derived.EventHandle(&e), 1);
  // Event 10 is bound only in the base class's table, to &BASE_RECEIVER::Ping.
  EXPECT_EQ(base.names(), names{"base Ping"});
  EXPECT_EQ(derived.names(), names{"derived Ping"});
  // The recorded param is 1, and the handler receives the very event pointer that was delivered.
  EXPECT_EQ(derived.calls[0].param, 1);
  EXPECT_EQ(derived.calls[0].event, &e);

  // A virtual handler and its override are the same handler; different members are not.
  EXPECT_TRUE(VkHandler(&DERIVED_RECEIVER::Ping) == ping);
  EXPECT_TRUE(VkHandler(&DERIVED_RECEIVER::Accept) == accept);
  EXPECT_FALSE(accept == decline);
  EXPECT_FALSE(ping == accept);
  // Registration must come before the lookup; the derived class's registration maps its Ping back
  // to property id 1.
  frcltest::registerReceivers();
  ENTRY_PROPERTYS* reg = VkFindClassProperties(frcltest::DERIVED_ID);
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->FindPropertyID(VkHandler(&DERIVED_RECEIVER::Ping)), 1);
}

TEST(FrozenCall, OwnTableFirstThenClassTablesMostDerivedFirst) {
  DERIVED_RECEIVER r;
  VK_EVENT e10(10), e30(30), e31(31);

  // Class tables: the derived Decline for 30 answers false, so the base's Accept runs next.
  EXPECT_EQ(r.EventHandle(&e30), 1);
  EXPECT_EQ(r.names(), (names{"Decline", "Accept"}));
  r.calls.clear();
  // An unbound event returns 0 and calls nothing.
  EXPECT_EQ(r.EventHandle(&e31), 0);  // bound nowhere
  EXPECT_TRUE(r.calls.empty());

  // Own entry K that declines: then the class table's H.
  USER_PROPERTY k = entry(decline, 10);
  // Own entries are tried before any class table; K declines, so delivery falls through to the
  // derived class table's Ping.
  ASSERT_EQ(r.RedirectProperty(&k), 1);
  EXPECT_EQ(r.EventHandle(&e10), 1);
  EXPECT_EQ(r.names(), (names{"Decline", "derived Ping"}));
  r.calls.clear();

  // A newer own entry takes precedence over the older one.
  USER_PROPERTY a = entry(accept, 10, 5);
  // RedirectProperty puts new entries at the front of the own table, so a, with param 5, answers
  // before K and the class tables are never reached.
  ASSERT_EQ(r.RedirectProperty(&a), 1);
  EXPECT_EQ(r.EventHandle(&e10), 1);
  EXPECT_EQ(r.names(), names{"Accept"});
  EXPECT_EQ(r.calls[0].param, 5);
  // A null event is not delivered.
  EXPECT_EQ(r.EventHandle(nullptr), 0);
}

TEST(FrozenCall, GuardRefusalConsumesTheEvent) {
  DERIVED_RECEIVER r;
  // While locked, the guard for event 80 refuses. The refusal counts as handled, returns 1 and
  // ends delivery, and the receiver records the one guard code it was asked about.
  r.locked = true;
  VK_EVENT e80(80);
  EXPECT_EQ(r.EventHandle(&e80), 1);
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(r.guards, std::vector<unsigned long>{LOCKED_GUARD});

  // The same in the own table: nothing after the refusing entry is tried.
  USER_PROPERTY guarded = entry(accept, 10);
  // A guard on an own entry ends delivery the same way, so the class table's Ping for 10 is never
  // called.
  guarded.guardCode = LOCKED_GUARD;
  r.RedirectProperty(&guarded);
  VK_EVENT e10(10);
  EXPECT_EQ(r.EventHandle(&e10), 1);
  EXPECT_TRUE(r.calls.empty());

  r.locked = false;
  // Once unlocked, event 80 reaches its Accept handler.
  EXPECT_EQ(r.EventHandle(&e80), 1);
  EXPECT_EQ(r.names(), names{"Accept"});
}

TEST(FrozenCall, DataClassesAndConversion) {
  // Held by the test as well, so that they outlive every case's event.
  VK_STRING* text = new VK_STRING("t");
  VK_INT* number = new VK_INT(5);
  // VkHold gives each object a reference owned by the test, so releasing a case's event never
  // destroys it.
  VkHold(text);
  VkHold(number);
  struct Case {
    const char* what;
    unsigned short id;
    VK_OBJECT* data;
    std::vector<std::string> handlers;
    std::vector<unsigned short> params;
    std::vector<bool> gotEventData;  // per call: the handler got the event's own data (else null)
    std::vector<Conversion> conversions;
  } cases[] = {
      {"data of the entry's class", 40, text, {"Accept"}, {0}, {true}, {}},
      // The int is no string: conversion is asked with code 0; its null skips the rest of the
      // derived table (the entry for ints there is not reached) and the base's table is tried,
      // whose entry needs no data and so converts again.
      {"wrong class, no conversion", 40, number, {"Accept"}, {4}, {false}, {{0, 4112, 42}, {0, 0, 41}}},
      {"no data for an entry that needs some", 40, nullptr, {"Accept"}, {4}, {false}, {}},
      {"no data for an entry that needs none", 60, nullptr, {"Accept"}, {6}, {false}, {}},
      {"data for an entry that needs none", 60, number, {"Accept"}, {6}, {false}, {{0, 0, 61}}},
      {"conversion code always converts", 70, number, {}, {}, {}, {{5, 4119, 123}}},
  };
  // A new receiver for each case, so its calls and conversions start empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DERIVED_RECEIVER r;
    VK_EVENT e(c.id, c.data);
    vk_boolean handled = r.EventHandle(&e);
    EXPECT_EQ(r.names(), c.handlers);
    // An event counts as handled exactly when some handler ran.
    EXPECT_EQ(handled, c.handlers.empty() ? 0 : 1);
    // Bounded by both sizes, so a short call list fails on the names check instead of reading past
    // the vectors.
    for (size_t i = 0; i < r.calls.size() && i < c.params.size(); ++i) {
      EXPECT_EQ(r.calls[i].param, c.params[i]);
      EXPECT_EQ(r.calls[i].data, c.gotEventData[i] ? c.data : nullptr);
    }
    EXPECT_EQ(r.conversions, c.conversions);
  }
  // Every event has given its reference back and only the test's hold remains, so the deletes
  // below are the last release.
  EXPECT_EQ(text->refCount, 1);
  delete text;
  delete number;
}

TEST(FrozenCall, ConvertedDataIsDestroyedAfterTheCallUnlessTaken) {
  DERIVED_RECEIVER r;
  bool convertedGone = false;
  // Each conversion makes a new TRACKED from the conversion argument, which also clears
  // convertedGone.
  r.convert = [&](VK_EVENT*, unsigned long, unsigned long arg) -> VK_OBJECT* {
    return new TRACKED(static_cast<int>(arg), &convertedGone);
  };
  VK_EVENT e70(70, new VK_INT(1));
  EXPECT_EQ(r.EventHandle(&e70), 1);
  ASSERT_EQ(r.names(), names{"Accept"});
  // The handler received the converted object, not the event's data.
  EXPECT_NE(r.calls[0].data, e70.data);
  // Converted data that no handler kept is destroyed after the call returns.
  EXPECT_TRUE(convertedGone);
  EXPECT_EQ(static_cast<VK_INT*>(e70.data)->Value(), 1);  // the event's own data survives

  // A handler that takes the converted data into a collection keeps it alive.
  VK_HASH_TABLE kept;
  r.keeper = &kept;
  r.calls.clear();
  VK_EVENT e65(65, new VK_STRING("x"));
  EXPECT_EQ(r.EventHandle(&e65), 1);
  // The conversion for 65 made a new TRACKED and cleared the flag again; the flag staying false
  // shows the collection's reference keeps it alive.
  EXPECT_FALSE(convertedGone);
  ASSERT_EQ(kept.Entries(), 1u);
  EXPECT_EQ(kept.First()->refCount, 1);

  // A conversion that answers the event's own data hands it over untouched.
  r.convert = [](VK_EVENT* e, unsigned long, unsigned long) { return e->data; };
  r.calls.clear();
  VK_EVENT e60(60, new VK_INT(2));
  EXPECT_EQ(r.EventHandle(&e60), 1);
  EXPECT_EQ(r.calls[0].data, e60.data);
  ASSERT_NE(e60.data, nullptr);
  EXPECT_EQ(e60.data->refCount, 1);
}

TEST(FrozenCall, HandlerMayDropTheEventsData) {
  DERIVED_RECEIVER r;
  bool gone = false;
  TRACKED* data = new TRACKED(3, &gone);
  VK_EVENT e(66, data);
  EXPECT_EQ(r.EventHandle(&e), 1);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].data, data);  // the event's own data, which the handler then drops
  EXPECT_TRUE(gone);  // destroyed once, by the event, not again after the call
  EXPECT_EQ(e.data, nullptr);
}

TEST(FrozenCall, SendEventGoesToTargetOrReceiver) {
  BASE_RECEIVER a, b, c;
  VK_EVENT e(10);
  // With neither receiver nor target nothing handles the event, yet its sender is still set to a.
  EXPECT_EQ(a.SendEvent(&e, nullptr), 0);
  EXPECT_EQ(e.sender, &a);
  // ChangeResiver answers the previous receiver, which is null at first.
  EXPECT_EQ(a.ChangeResiver(&b), nullptr);
  EXPECT_EQ(a.SendEvent(&e, nullptr), 1);
  EXPECT_EQ(b.names(), names{"base Ping"});
  e.sender = nullptr;
  EXPECT_EQ(b.SendEvent(&e, &c), 1);  // a target wins over the receiver
  EXPECT_EQ(e.sender, &b);
  EXPECT_EQ(c.names(), names{"base Ping"});
  EXPECT_EQ(a.ChangeResiver(nullptr), &b);
  // A null event is refused even when a target is given.
  EXPECT_EQ(a.SendEvent(nullptr, &b), 0);
}

TEST(FrozenCall, NestedEventHandling) {
  DERIVED_RECEIVER first;
  BASE_RECEIVER second;
  // first: 50 -> sends 51 to second; second: 51 -> sends 10 back to first; first: 10 -> Ping.
  USER_PROPERTY toSecond = entry(VkHandler(&BASE_RECEIVER::Relay), 50, 51, &second);
  USER_PROPERTY toFirst = entry(VkHandler(&BASE_RECEIVER::Relay), 51, 10, &first);
  first.RedirectProperty(&toSecond);
  second.RedirectProperty(&toFirst);
  VK_EVENT e(50);
  EXPECT_EQ(first.EventHandle(&e), 1);
  // The inner event 10 sent back to first is handled by first's class table, which is why derived
  // Ping follows Relay.
  EXPECT_EQ(first.names(), (names{"Relay", "derived Ping"}));
  EXPECT_EQ(second.names(), names{"Relay"});
  EXPECT_EQ(first.calls[0].target, &second);
  // Each relaying receiver is recorded as the sender of the event it sent.
  EXPECT_EQ(first.relayedSender, &first);
  EXPECT_EQ(second.relayedSender, &second);

  // An inner event that nobody handles makes the relay decline; the class tables come next.
  BASE_RECEIVER third;
  USER_PROPERTY toThird = entry(VkHandler(&BASE_RECEIVER::Relay), 10, 99, &third);
  first.calls.clear();
  // toThird goes in front of the other own entries; third handles 99 nowhere, so the relay
  // declines and delivery moves on.
  first.RedirectProperty(&toThird);
  VK_EVENT e10(10);
  EXPECT_EQ(first.EventHandle(&e10), 1);
  EXPECT_EQ(first.names(), (names{"Relay", "derived Ping"}));
}

TEST(FrozenCall, RedirectAndAnnul) {
  VK_FROZEN_CALL f;
  USER_PROPERTY a = entry(accept, 10), d = entry(decline, 10), p = entry(ping, 20);
  EXPECT_EQ(f.AnnulProperty(&a), 0);  // no table
  ASSERT_EQ(f.RedirectProperty(&a), 1);
  EXPECT_EQ(f.PropertyArrayLength(), 1);
  // The table ends with a terminating entry that has no handler and id 0, one place past
  // PropertyArrayLength.
  EXPECT_TRUE(f.userProperties[1].handler == nullptr);
  EXPECT_EQ(f.userProperties[1].eventId, 0);
  EXPECT_EQ(f.AnnulProperty(&a), 1);
  // Annulling the last entry frees the table and leaves the pointer null.
  EXPECT_EQ(f.userProperties, nullptr);

  f.RedirectProperty(&a);
  f.RedirectProperty(&d);
  // Every new entry goes in front, which is why p, added last, comes first.
  f.RedirectProperty(&p);  // table: p, d, a
  EXPECT_EQ(f.PropertyArrayLength(), 3);
  USER_PROPERTY otherHandler = entry(ping, 10);
  // Annulment has to match both the event id and the handler.
  EXPECT_EQ(f.AnnulProperty(&otherHandler), 0);  // same id, another handler
  EXPECT_EQ(f.AnnulProperty(&d), 1);
  ASSERT_EQ(f.PropertyArrayLength(), 2);
  EXPECT_TRUE(f.userProperties[0].handler == ping);
  EXPECT_TRUE(f.userProperties[1].handler == accept);
  // An entry of the table itself may be given.
  EXPECT_EQ(f.AnnulProperty(&f.userProperties[0]), 1);
  ASSERT_EQ(f.PropertyArrayLength(), 1);
  EXPECT_TRUE(f.userProperties[0].handler == accept);

  // Entries that cannot be found by any event are refused.
  USER_PROPERTY zero = entry(accept, 0);
  // An entry with event id 0 and a null entry are both refused, and the table stays as it was.
  EXPECT_EQ(f.RedirectProperty(&zero), 0);
  EXPECT_EQ(f.RedirectProperty(nullptr), 0);
  EXPECT_EQ(f.PropertyArrayLength(), 1);
}

TEST(FrozenCall, HandlerThatAnnulsItsOwnEntry) {
  DERIVED_RECEIVER r;
  // self is added last, so it is tried first; AnnulSelf removes its own entry during the walk.
  USER_PROPERTY later = entry(accept, 10, 3), self = entry(VkHandler(&BASE_RECEIVER::AnnulSelf), 10);
  r.RedirectProperty(&later);
  r.RedirectProperty(&self);  // table: self, later
  VK_EVENT e(10);
  // The walk of the changed table ends; the class tables still run.
  EXPECT_EQ(r.EventHandle(&e), 1);
  // The walk of the changed table stops, so later is skipped this time, while the derived class
  // table still handles the event.
  EXPECT_EQ(r.names(), (names{"AnnulSelf", "derived Ping"}));
  ASSERT_EQ(r.PropertyArrayLength(), 1);
  r.calls.clear();
  EXPECT_EQ(r.EventHandle(&e), 1);
  // Next time later is the only own entry, and it accepts.
  EXPECT_EQ(r.names(), names{"Accept"});
}

TEST(FrozenCall, HandlerThatReplacesTheTableBeingWalked) {
  DERIVED_RECEIVER r;
  USER_PROPERTY self = entry(VkHandler(&BASE_RECEIVER::RedirectSelf), 10);
  // RedirectSelf adds an entry to the own table while that table is being walked.
  r.RedirectProperty(&self);
  VK_EVENT e(10);
  EXPECT_EQ(r.EventHandle(&e), 1);
  // The walk of the replaced table stops and the class table's Ping answers; the table now holds
  // two entries.
  EXPECT_EQ(r.names(), (names{"RedirectSelf", "derived Ping"}));
  ASSERT_EQ(r.PropertyArrayLength(), 2);
  r.calls.clear();
  EXPECT_EQ(r.EventHandle(&e), 1);
  // The entry the handler added sits at the front and passes param 9.
  ASSERT_EQ(r.names(), names{"Accept"});
  EXPECT_EQ(r.calls[0].param, 9);
}

TEST(FrozenCall, CopiesHaveTablesOfTheirOwn) {
  VK_FROZEN_CALL f, receiver;
  f.eventId = 12;
  f.userData = 34;
  f.ChangeResiver(&receiver);
  // A nonzero refCount on the source shows that it is not copied.
  f.refCount = 2;
  USER_PROPERTY a = entry(accept, 10, 1), p = entry(ping, 20, 2);
  f.RedirectProperty(&a);
  f.RedirectProperty(&p);
  VK_FROZEN_CALL copy(f);
  // Back to 0 before f is used further and destroyed.
  f.refCount = 0;
  EXPECT_EQ(copy.refCount, 0);
  EXPECT_EQ(copy.eventId, 12);
  EXPECT_EQ(copy.userData, 34u);
  EXPECT_EQ(copy.receiver, &receiver);
  ASSERT_EQ(copy.PropertyArrayLength(), 2);
  // The copy has its own table; index 1 holds a, because p went in later and sits first.
  EXPECT_NE(copy.userProperties, f.userProperties);
  EXPECT_EQ(copy.userProperties[1].param, 1);
  f.AnnulProperty(&a);
  // Annulling in f leaves the copy's table untouched.
  EXPECT_EQ(copy.PropertyArrayLength(), 2);

  // Duplicate copies f as it is now, with its one remaining entry.
  VK_OBJECT* dup = f.Duplicate();
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(static_cast<VK_FROZEN_CALL*>(dup)->PropertyArrayLength(), 1);
  delete dup;
  VK_OBJECT* fresh = f.NewSpecies();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(static_cast<VK_FROZEN_CALL*>(fresh)->userProperties, nullptr);
  delete fresh;

  // Assignment replaces the target's table with a separate copy of f's.
  copy = f;
  EXPECT_EQ(copy.PropertyArrayLength(), 1);
  EXPECT_NE(copy.userProperties, f.userProperties);
  // Init empties the table and clears the receiver and the event id.
  copy.Init();
  EXPECT_EQ(copy.userProperties, nullptr);
  EXPECT_EQ(copy.receiver, nullptr);
  EXPECT_EQ(copy.eventId, 0);

  EXPECT_STREQ(f.ClassName(), "VK_FROZEN_CALL::");
  EXPECT_EQ(f.IsKindOf(4864), 1);
  EXPECT_EQ(f.IsKindOf(4096), 1);
}

TEST(PropertyRegistry, RegistrationsPerClass) {
  const unsigned long cls = 0x7F20;
  char name[] = "five";
  EXPECT_EQ(AddNewProperty(cls, PROPERTY_DEF{5, name, 4119, accept}), 1);
  // A second registration of id 5 for the same class is refused, while the same id for another
  // class, cls + 1, is accepted.
  EXPECT_EQ(AddNewProperty(cls, PROPERTY_DEF{5, "again", 0, ping}), 0);
  EXPECT_EQ(AddNewProperty(cls, PROPERTY_DEF{6, "six", 0, ping}), 1);
  EXPECT_EQ(AddNewProperty(cls, PROPERTY_DEF{7, "seven", 0, accept}), 1);
  EXPECT_EQ(AddNewProperty(cls + 1, PROPERTY_DEF{5, "other class", 0, ping}), 1);
  ASSERT_NE(VkPropertyRegistry(), nullptr);

  ENTRY_PROPERTYS* reg = VkFindClassProperties(cls);
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->PropertyCount(), 3u);
  PROPERTY_DEF* five = reg->FindProperty(5);
  ASSERT_NE(five, nullptr);
  // The registry keeps its own copy of the name, so changing the caller's buffer afterwards does
  // not reach it.
  EXPECT_NE(five->name, name);  // the registry's own copy
  name[0] = 'X';
  EXPECT_STREQ(five->name, "five");
  EXPECT_EQ(five->dataClass, 4119u);
  EXPECT_EQ(reg->FindProperty(8), nullptr);
  // accept is registered for both 5 and 7; the lookup answers the one registered first.
  EXPECT_EQ(reg->FindPropertyID(accept), 5);  // first in registration order
  EXPECT_EQ(reg->FindPropertyID(ping), 6);
  EXPECT_EQ(reg->FindPropertyID(decline), 0);
  EXPECT_EQ(reg->FindPropertyID(nullptr), 0);
  EXPECT_EQ(VkFindClassProperties(0x7F2F), nullptr);

  PROPERTY_DEF out[5];
  // Filled with 0xAB so that entries left untouched can be recognised.
  memset(out, 0xAB, sizeof out);
  // With room for only 2 of the 3 properties, the call fails without writing anything.
  EXPECT_EQ(reg->FillPropertyArray(out, 2), 0);
  EXPECT_EQ(out[0].eventId, 0xABAB);  // untouched
  EXPECT_EQ(reg->FillPropertyArray(out, 5), 1);
  EXPECT_EQ(out[0].eventId, 5);
  EXPECT_EQ(out[1].eventId, 6);
  EXPECT_EQ(out[2].eventId, 7);
  EXPECT_STREQ(out[2].name, "seven");
  // Entries past the registered count are zeroed.
  for (int i = 3; i < 5; ++i) {
    EXPECT_EQ(out[i].eventId, 0);
    EXPECT_EQ(out[i].name, nullptr);
    EXPECT_TRUE(out[i].handler == nullptr);
  }

  // Registry records compare their keys; foreign objects are unrelated.
  PROPERTY_SLOT k5(static_cast<unsigned short>(5)), k6(static_cast<unsigned short>(6));
  PROPERTY_SLOT named(PROPERTY_DEF{5, nullptr, 0, ping});
  VK_INT five5(5);
  EXPECT_EQ(k5.IsEqual(&named), 1);
  EXPECT_EQ(k5.IsEqual(&five5), 0);
  EXPECT_EQ(k5.Hash(), 5u);
  EXPECT_EQ(k5.CompareTo(&k6), sorted_less);
  EXPECT_EQ(k6.CompareTo(&k5), sorted_greater);
  EXPECT_EQ(k5.CompareTo(&five5), sorted_unrelated);
  // PropertyRefTest matches a slot's handler and answers 0 for any object that is not a slot.
  EXPECT_EQ(ENTRY_PROPERTYS::PropertyRefTest(&named, &ping), 1);
  EXPECT_EQ(ENTRY_PROPERTYS::PropertyRefTest(&named, &accept), 0);
  EXPECT_EQ(ENTRY_PROPERTYS::PropertyRefTest(&five5, &ping), 0);
  // Class entries order, compare and hash by their class id.
  ENTRY_PROPERTYS e1(1), e2(2);
  EXPECT_EQ(e1.CompareTo(&e2), sorted_less);
  EXPECT_EQ(e2.CompareTo(&e1), sorted_greater);
  EXPECT_EQ(e1.CompareTo(&e1), sorted_equal);
  EXPECT_EQ(e1.IsEqual(&k5), 0);
  EXPECT_EQ(e2.Hash(), 2u);
}

class FrozenCallStorage : public ::testing::Test {
 protected:
  // Registering before each test lets the store turn handlers into property ids and the loader
  // turn them back.
  void SetUp() override { frcltest::registerReceivers(); }
  vktest::TempDir dir;
};

TEST_F(FrozenCallStorage, PlainObject) {
  VK_FROZEN_CALL f;
  f.eventId = 0x0102;
  f.userData = 0xCAFEBABE;
  // The expected string below is 16 bytes long, and stored() checks the size against the bytes
  // written as well.
  EXPECT_EQ(f.BinaryStoreSize(), 16u);
  EXPECT_EQ(hexOf(frcltest::stored(f)), hexOf(hex("00 13 00 00 AA AA 00 00  00 00  02 01  BE BA FE CA")));
  // Stored again, since stored() rewrites out.dat on each call.
  frcltest::Loaded r = frcltest::load(frcltest::stored(f));
  ASSERT_NE(r.object, nullptr);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.left, 0u);
  VK_FROZEN_CALL* back = static_cast<VK_FROZEN_CALL*>(r.object);
  EXPECT_EQ(back->eventId, 0x0102);
  EXPECT_EQ(back->userData, 0xCAFEBABEu);
  // An object stored without an own table loads with a null table.
  EXPECT_EQ(back->userProperties, nullptr);
  delete back;
}

TEST_F(FrozenCallStorage, OwnTableStoresPropertyIdsAndRestoresHandlers) {
  DERIVED_RECEIVER r, someone;
  r.eventId = 0x1234;
  r.userData = 9;
  USER_PROPERTY a = {accept, 40, 2, 0, 3, 4, 5, &someone};
  USER_PROPERTY p = entry(VkHandler(&DERIVED_RECEIVER::Ping), 10, 7);
  r.RedirectProperty(&a);
  r.RedirectProperty(&p);  // table: p, a
  // 46 for the table and 60 for the whole object; stored() below checks the 60 against the bytes
  // actually written.
  EXPECT_EQ(r.PropertyArrayStoreSpace(), 2u + 44u);
  EXPECT_EQ(r.BinaryStoreSize(), 8u + 46u + 6u);
  EXPECT_EQ(hexOf(frcltest::stored(r)),
            hexOf(hex("11 7F 00 00 AA AA 00 00  02 00"
                      "  0A 00 07 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00"
                      "  28 00 02 00 03 00 00 00 04 00 00 00 05 00 00 00 02 00 11 7F 00 00"
                      "  34 12 09 00 00 00")));

  frcltest::Loaded l = frcltest::load(frcltest::stored(r));
  ASSERT_NE(l.object, nullptr);
  EXPECT_EQ(l.result, 1);
  EXPECT_EQ(l.left, 0u);
  DERIVED_RECEIVER* back = static_cast<DERIVED_RECEIVER*>(l.object);
  ASSERT_EQ(back->PropertyArrayLength(), 2);
  const USER_PROPERTY* t = back->userProperties;
  // Handlers come back through the registry from their stored property ids, and the derived Ping
  // equals ping.
  EXPECT_TRUE(t[0].handler == ping);
  EXPECT_TRUE(t[1].handler == accept);
  EXPECT_EQ(t[1].dataClass, 4112u);  // from the registration, not stored
  EXPECT_EQ(t[1].param, 2);
  EXPECT_EQ(t[1].convertCode, 3u);
  EXPECT_EQ(t[1].convertArg, 4u);
  EXPECT_EQ(t[1].guardCode, 5u);
  // Targets are pointers and are not restored.
  EXPECT_EQ(t[1].target, nullptr);
  EXPECT_EQ(back->eventId, 0x1234);
  EXPECT_EQ(back->userData, 9u);
  // The restored entry works: its param reaches the (overriding) handler.
  VK_EVENT e(10);
  EXPECT_EQ(back->EventHandle(&e), 1);
  ASSERT_EQ(back->names(), names{"derived Ping"});
  EXPECT_EQ(back->calls[0].param, 7);
  delete back;
}

TEST_F(FrozenCallStorage, UnregisteredHandlersLoadAsSkippedEntries) {
  DERIVED_RECEIVER r;
  // Relay has no registration for the derived class, so its entry can only be stored with property
  // id 0.
  USER_PROPERTY relay = entry(VkHandler(&BASE_RECEIVER::Relay), 10, 1);
  r.RedirectProperty(&relay);
  std::vector<uint8_t> bytes = frcltest::stored(r);
  // property id 0
  EXPECT_EQ(hexOf(std::vector<uint8_t>(bytes.begin() + 10, bytes.begin() + 32)),
            hexOf(hex("0A 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")));
  frcltest::Loaded l = frcltest::load(bytes);
  ASSERT_NE(l.object, nullptr);
  EXPECT_EQ(l.result, 1);
  DERIVED_RECEIVER* back = static_cast<DERIVED_RECEIVER*>(l.object);
  ASSERT_EQ(back->PropertyArrayLength(), 1);
  // The entry loads with a null handler, which delivery skips, so the class table's Ping handles
  // event 10.
  EXPECT_TRUE(back->userProperties[0].handler == nullptr);
  VK_EVENT e(10);
  EXPECT_EQ(back->EventHandle(&e), 1);
  EXPECT_EQ(back->names(), names{"derived Ping"});
  delete back;
}

TEST_F(FrozenCallStorage, DamagedTablesFailAndLeaveTheObjectAsItWas) {
  vktest::MessageRecorder quiet;
  struct Case {
    const char* what;
    const char* bytes;
  } cases[] = {
      {"no count", "00 13 00 00 AA AA 00 00 02"},
      {"count beyond the file", "00 13 00 00 AA AA 00 00 03 00 0A 00 07 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00"},
      {"huge count", "00 13 00 00 AA AA 00 00 FF FF 00 00"},
      {"no event id", "00 13 00 00 AA AA 00 00 00 00 01"},
      {"no user data", "00 13 00 00 AA AA 00 00 00 00 01 00 02 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each damaged input still builds an object from its class id, but the read reports failure
    // with result 0.
    frcltest::Loaded l = frcltest::load(hex(c.bytes));
    ASSERT_NE(l.object, nullptr);
    EXPECT_EQ(l.result, 0);
    delete l.object;
  }

  VK_FROZEN_CALL f;
  USER_PROPERTY a = entry(accept, 10);
  f.RedirectProperty(&a);
  // Table bytes that stop short.
  vktest::writeFile("bad.dat", hex("02 00 0A 00"));
  VK_STORAGE s("bad.dat");
  // A failed table load keeps the table the object already had, with its single accept entry.
  EXPECT_EQ(f.LoadPropertyArray(&s), 0);
  ASSERT_EQ(f.PropertyArrayLength(), 1);
  EXPECT_TRUE(f.userProperties[0].handler == accept);
}

}  // namespace
