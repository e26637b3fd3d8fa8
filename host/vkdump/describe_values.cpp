// Describers of strings and boxed integers.
#include <string>

#include "dump.h"

namespace vkdump {
namespace {

// The text is code page 866 bytes: shown as UTF-8, control bytes escaped, nothing dropped.
bool describeString(Context& c, uint32_t) {
  uint32_t n;
  if (!c.fieldU32("length", &n)) return false;
  if (n > c.r.remaining())
    return c.fail("string length " + std::to_string(n) + " exceeds the " + std::to_string(c.r.remaining()) +
                  " bytes left");
  size_t start = c.r.pos();
  std::string text;
  c.r.bytes(n, text);
  std::string quoted;
  for (char ch : text) {
    if (ch == '"' || ch == '\\') quoted += '\\';
    quoted += ch;
  }
  c.lineAt(start, "text = \"" + printable(quoted) + "\"");
  return true;
}

bool describeInt(Context& c, uint32_t) { return c.fieldI32("value"); }

const bool registered = registerClass(4112, "VK_STRING::", describeString) &&
                        registerClass(4119, "VK_INT::", describeInt);

}  // namespace
}  // namespace vkdump
