// Describers of the late-binding classes: events, frozen calls with their own property tables,
// and dynamic modules (whose stored name is shown, never loaded).
#include <string>

#include "dump.h"

namespace vkdump {
namespace {

// The next 32-bit value, left unread.
bool peekU32(Context& c, uint32_t& v) {
  size_t at = c.r.pos();
  bool ok = c.r.u32(v);
  c.r.seek(at);
  return ok;
}

// An event: its id, then its data object whole, or a 0 in place of the data's class id.
bool describeEvent(Context& c, uint32_t) {
  if (!c.fieldU16("event id")) return false;
  uint32_t dataClass;
  if (!peekU32(c, dataClass)) return c.fail("truncated event data");
  if (dataClass == 0) {
    c.line("data = none");
    c.r.seek(c.r.pos() + 4);
    return true;
  }
  return c.object("data");
}

// A frozen call: its own property table (22 bytes an entry), its event id and user data.
// Derived classes describe these fields first through fieldsOf(4864).
bool describeFrozenCall(Context& c, uint32_t) {
  uint16_t n;
  if (!c.fieldU16("own table entries", &n)) return false;
  if (static_cast<size_t>(n) * 22 > c.r.remaining())
    return c.fail("own table of " + std::to_string(n) + " entries exceeds the " + std::to_string(c.r.remaining()) +
                  " bytes left");
  for (uint16_t i = 0; i < n; ++i) {
    c.line("entry " + std::to_string(i));
    ++c.depth;
    bool ok = c.fieldU16("event id") && c.fieldU16("param") && c.fieldU32("convert code") &&
              c.fieldU32("convert arg") && c.fieldU32("guard code") && c.fieldU16("property id") &&
              c.fieldU32("target class");
    --c.depth;
    if (!ok) return false;
  }
  return c.fieldU16("event id") && c.fieldU32("user data");
}

// A module: a flag, and with flag 1 the module name as a whole string object.
bool describeModule(Context& c, uint32_t) {
  uint8_t flag;
  if (!c.fieldU8("holds a module", &flag)) return false;
  if (flag == 0) return true;
  if (flag != 1) return c.fail("module flag " + std::to_string(flag) + " is neither 0 nor 1");
  uint32_t nameClass;
  if (!peekU32(c, nameClass)) return c.fail("truncated module name");
  if (nameClass != 4112) return c.fail("module name is an object of class " + std::to_string(nameClass) + ", not a string");
  return c.object("name");
}

const bool registered = registerClass(4864, "VK_FROZEN_CALL::", describeFrozenCall) &&
                        registerClass(4865, "VK_EVENT::", describeEvent) &&
                        registerClass(4868, "VK_MODULE::", describeModule);

}  // namespace
}  // namespace vkdump
