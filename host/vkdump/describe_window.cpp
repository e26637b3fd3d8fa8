// Describers of the window layer's stored objects: fonts, bitmaps, pointer objects, window
// positions, list items and the window classes.
#include <string>

#include "dump.h"

namespace vkdump {
namespace {

// Weight class, then the family name in 32 bytes that must hold its zero.
bool describeFont(Context& c, uint32_t) {
  uint16_t weight;
  if (!c.fieldU16("weight class", &weight)) return false;
  if (weight < 1 || weight > 9) return c.fail("weight class " + std::to_string(weight) + " is not 1..9");
  const size_t at = c.r.pos();
  std::string name;
  if (!c.r.bytes(32, name)) return c.fail("truncated family name");
  size_t zero = name.find('\0');
  if (zero == std::string::npos) return c.failAt(at, "family name without its zero");
  c.lineAt(at, "family = \"" + printable(name.substr(0, zero)) + "\"");
  return true;
}

// Width and height, then three bytes a pixel; the pixels are summarised, not listed.
bool describeBitmap(Context& c, uint32_t) {
  uint32_t w, h;
  if (!c.fieldU32("width", &w) || !c.fieldU32("height", &h)) return false;
  if ((w == 0) != (h == 0) || w > 8192 || h > 8192)
    return c.fail("size " + std::to_string(w) + " x " + std::to_string(h) + " out of range");
  const size_t bytes = static_cast<size_t>(w) * h * 3;
  if (bytes > c.r.remaining())
    return c.fail("pixels of " + std::to_string(bytes) + " bytes exceed the " + std::to_string(c.r.remaining()) +
                  " bytes left");
  if (bytes) {
    c.line("pixels: " + std::to_string(bytes) + " bytes (blue, green, red; rows from the bottom)");
    c.r.seek(c.r.pos() + bytes);
  }
  return true;
}

bool describePointer(Context& c, uint32_t) { return c.fieldU16("pointer resource"); }

bool describePosition(Context& c, uint32_t) {
  return c.fieldI32("x") && c.fieldI32("y") && c.fieldI32("cx") && c.fieldI32("cy");
}

bool describeListItem(Context& c, uint32_t) { return c.fieldsOf(4112); }

bool describeWindow(Context& c, uint32_t) { return c.fieldsOf(4864); }

const bool registered = registerClass(5123, "VK_FONT::", describeFont) &&
                        registerClass(5124, "VK_BITMAP::", describeBitmap) &&
                        registerClass(5125, "VK_POINTER::", describePointer) &&
                        registerClass(5141, "VK_VCOORD::", describePosition) &&
                        registerClass(4645, "VK_LISTITEM::", describeListItem) &&
                        registerClass(5120, "VK_WINDOW::", describeWindow) &&
                        registerClass(5121, "VK_VWINDOW::", describeWindow);

}  // namespace
}  // namespace vkdump
