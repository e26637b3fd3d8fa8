// Describers of the picture model: graphic objects with their elements and sub-objects,
// elements with their edges (described with the contours), textures and names, text elements.
// A picture file is a stored list of objects, so it prints as the tree of its objects.
#include <cstdio>
#include <string>

#include "dump.h"

namespace vkdump {
namespace {

// Walks the fields that follow the header of four picture classes. A graphic object has counted
// elements, a sub-objects holder, a name, a cover rectangle and an anchor. An element has counted
// edges, a first point, a cover, a texture and a name. A text element adds a baseline, a character
// box, angle, shear, font and corner points to the element fields, and a texture holds colours, a
// mode, line settings and an optional bitmap. Nested parts go through Context::object, which
// prints their header and dispatches on class id, so each describer reads only its own fixed
// fields in stored order and answers false at the first short or bad one.
std::string point(int32_t x, int32_t y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Each field's line carries the offset where the field starts.
bool readPoint(Context& c, const char* name) {
  // The start offset is taken before reading, so both the line and a truncation error name the
  // field's first byte, even when x was read and only y was short.
  const size_t at = c.r.pos();
  int32_t x, y;
  if (!c.r.i32(x) || !c.r.i32(y)) return c.failAt(at, std::string("truncated ") + name);
  c.lineAt(at, std::string(name) + " = " + point(x, y));
  return true;
}

bool readRect(Context& c, const char* name) {
  const size_t at = c.r.pos();
  int32_t x1, y1, x2, y2;
  if (!c.r.i32(x1) || !c.r.i32(y1) || !c.r.i32(x2) || !c.r.i32(y2))
    return c.failAt(at, std::string("truncated ") + name);
  c.lineAt(at, std::string(name) + " = " + point(x1, y1) + " - " + point(x2, y2));
  return true;
}

// The count and every member whole (the list's header is the holder's own).
bool countedMembers(Context& c, const char* each) {
  // A count of 0 prints only the count. Otherwise the members are read in turn, and the first
  // member that fails stops the loop and the holder.
  uint32_t n;
  if (!c.fieldU32("count", &n)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    std::string role = std::string(each) + " " + std::to_string(i);
    if (!c.object(role.c_str())) return false;
  }
  return true;
}

std::string colour(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%06X", v);
  return b;
}

bool describeTexture(Context& c, uint32_t) {
  const size_t at = c.r.pos();
  uint32_t fore, back, mode, width, end, join;
  uint8_t outline, present;
  uint16_t pattern;
  if (!c.r.u32(fore) || !c.r.u32(back) || !c.r.u32(mode) || !c.r.u32(width) || !c.r.u32(end) || !c.r.u32(join) ||
      !c.r.u8(outline) || !c.r.u8(present) || !c.r.u16(pattern))
    return c.failAt(at, "truncated texture");
  // Any mode other than 1 or 2 is labelled fill and stroke, but the raw number is printed beside
  // the label, so an unexpected value still shows.
  const char* modes[] = {"fill and stroke", "fill", "stroke"};
  c.lineAt(at, "fore = " + colour(fore) + "  back = " + colour(back) + "  mode = " + std::to_string((int32_t)mode) + " (" +
         modes[mode == 1 ? 1 : mode == 2 ? 2 : 0] + ")");
  // Offsets within the texture: fore 0, back 4, mode 8, width 12, end 16, join 20, outline 24,
  // present 25, pattern 26.
  c.lineAt(at + 12, "line width = " + std::to_string((int32_t)width) + "  end = " + std::to_string((int32_t)end) +
         "  join = " + std::to_string((int32_t)join) + "  outline = " + std::to_string(outline) +
         "  pattern = " + std::to_string(pattern));
  // By this point all 28 bytes have been read, pattern included. A flag of 0 ends the texture, and
  // 1 reads a whole nested bitmap object.
  if (present > 1) return c.failAt(at + 25, "bitmap flag " + std::to_string(present) + " is not 0 or 1");
  return present ? c.object("bitmap") : true;
}

bool describeElement(Context& c, uint32_t) {
  return countedMembers(c, "edge") && readPoint(c, "first point") && readRect(c, "cover") && c.object("texture") &&
         c.object("name");
}

// Shows a 16.16 fixed-point value, so 98304 / 65536 prints 1.5000.
std::string fixed(int32_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", v / 65536.0);
  return b;
}

bool describeText(Context& c, uint32_t) {
  // A text element starts with exactly the fields of a plain element, so it reuses that describer
  // before reading its own.
  if (!describeElement(c, 0) || !readPoint(c, "baseline end")) return false;
  const size_t at = c.r.pos();
  int32_t w, h;
  if (!c.r.i32(w) || !c.r.i32(h)) return c.failAt(at, "truncated char box");
  c.lineAt(at, "char box = " + fixed(w) + " x " + fixed(h));
  if (!readPoint(c, "char angle") || !readPoint(c, "char shear") || !c.object("font")) return false;
  const char* corners[] = {"top left", "bottom left", "top right", "bottom right", "concatenation point"};
  for (const char* corner : corners)
    if (!readPoint(c, corner)) return false;
  return true;
}

bool describeObject(Context& c, uint32_t) {
  return countedMembers(c, "element") && c.object("sub-objects") && c.object("name") &&
         readRect(c, "cover") && readPoint(c, "anchor");
}

// registerClass always answers true. The chain only makes the four calls run during static
// initialisation, before main looks classes up.
const bool registered = registerClass(4610, "VK_GOBJECT::", describeObject) &&
                        registerClass(4615, "VK_GELEMENT::", describeElement) &&
                        registerClass(4658, "VK_GTEXT::", describeText) &&
                        registerClass(4632, "VK_TEXTURE::", describeTexture);

}  // namespace
}  // namespace vkdump
