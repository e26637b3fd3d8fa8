/*
 * Implements the walking engine. A little-endian Reader refuses any read that would pass the
 * buffer's end, a class table and a format list are filled by static registrars, and a Context
 * prints each field with its offset and indentation and collects errors. Context::object reads the
 * 8-byte header (class id, then a marker that must be 0xAAAA), prints it, and hands the rest to
 * the class's describer through fieldsOf. Describers call object again for nested parts, and depth
 * grows up to maxDepth. dumpFile asks each registered format probe in turn and otherwise walks the
 * bytes as consecutive stored objects.
 */
#include "dump.h"

#include <cstring>
#include <iomanip>
#include <map>
#include <sstream>

#include "VK_MISC.h"

namespace vkdump {

namespace {

// A function-local static is built on first use, so the table exists when registrars in other
// files run during static initialisation, whatever order those files run in.
std::map<uint32_t, ClassInfo>& classes() {
  static std::map<uint32_t, ClassInfo> m;
  return m;
}

struct Format {
  const char* name;
  FormatProbe probe;
  FormatDumper dump;
};

std::vector<Format>& formats() {
  static std::vector<Format> v;
  return v;
}

std::string hex(uint32_t v) {
  std::ostringstream s;
  s << "0x" << std::hex << std::uppercase << v;
  return s.str();
}

}  // namespace

bool Reader::u8(uint8_t& v) {
  if (remaining() < 1) return false;
  v = data_[pos_++];
  return true;
}

bool Reader::u16(uint16_t& v) {
  if (remaining() < 2) return false;
  // Low byte first: bytes 0x34 0x12 give 0x1234.
  v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
  pos_ += 2;
  return true;
}

bool Reader::u32(uint32_t& v) {
  if (remaining() < 4) return false;
  v = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
      static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
  pos_ += 4;
  return true;
}

bool Reader::i16(int16_t& v) {
  uint16_t u;
  if (!u16(u)) return false;
  v = static_cast<int16_t>(u);
  return true;
}

bool Reader::i32(int32_t& v) {
  uint32_t u;
  if (!u32(u)) return false;
  v = static_cast<int32_t>(u);
  return true;
}

bool Reader::f32(float& v) {
  uint32_t u;
  if (!u32(u)) return false;
  memcpy(&v, &u, 4);
  return true;
}

bool Reader::f64(double& v) {
  uint32_t lo, hi;
  // All 8 bytes are checked before either word is read, so a short buffer leaves the position
  // unchanged. The low word comes first in the file.
  if (remaining() < 8) return false;
  u32(lo);
  u32(hi);
  uint64_t u = static_cast<uint64_t>(hi) << 32 | lo;
  memcpy(&v, &u, 8);
  return true;
}

bool Reader::bytes(size_t n, std::string& out) {
  if (remaining() < n) return false;
  out.assign(reinterpret_cast<const char*>(data_ + pos_), n);
  pos_ += n;
  return true;
}

// Scans for the zero without moving pos_, and fails when more than maxLen bytes come before it or
// the buffer ends first. On success pos_ moves past the zero, which is not copied into out.
bool Reader::cstr(std::string& out, size_t maxLen) {
  out.clear();
  size_t p = pos_;
  while (p < size_ && data_[p] != 0) {
    if (p - pos_ >= maxLen) return false;
    ++p;
  }
  if (p >= size_) return false;
  out.assign(reinterpret_cast<const char*>(data_ + pos_), p - pos_);
  pos_ = p + 1;
  return true;
}

bool registerClass(uint32_t id, const char* name, Describer d) {
  // Registering an id a second time replaces the earlier entry.
  classes()[id] = ClassInfo{id, name, d};
  return true;
}

const ClassInfo* findClass(uint32_t id) {
  auto it = classes().find(id);
  return it == classes().end() ? nullptr : &it->second;
}

bool registerFormat(const char* name, FormatProbe probe, FormatDumper dump) {
  formats().push_back(Format{name, probe, dump});
  return true;
}

std::string printable(const std::string& cp866) {
  std::string clean;
  for (unsigned char c : cp866) {
    // Bytes below 0x20 and 0x7F become \xNN before conversion, so a tab prints as \x09. Every
    // other byte is passed to the code page conversion.
    if (c < 0x20 || c == 0x7F) {
      char b[8];
      snprintf(b, sizeof b, "\\x%02X", c);
      clean += b;
    } else {
      clean += static_cast<char>(c);
    }
  }
  return VkCp866ToUtf8(clean.c_str());
}

void Context::line(const std::string& text) { lineAt(r.pos(), text); }

void Context::lineAt(size_t at, const std::string& text) {
  // The offset is 8 hex digits, followed by two spaces of indent per nesting depth. The stream is
  // set back to decimal and space fill, because those settings persist.
  out << std::setw(8) << std::setfill('0') << std::hex << at << std::dec << std::setfill(' ')
      << "  " << std::string(static_cast<size_t>(depth) * 2, ' ') << text << "\n";
}

bool Context::fail(const std::string& message) { return failAt(r.pos(), message); }

// The error is printed inline, marked !!, next to the fields around it, and it is kept in errors
// for the final count. It always answers false, so describers can return it directly.
bool Context::failAt(size_t at, const std::string& message) {
  std::ostringstream s;
  s << "error at offset " << at << ": " << message;
  errors.push_back(s.str());
  out << "!! " << s.str() << "\n";
  return false;
}

bool Context::fieldsOf(uint32_t classId) {
  const ClassInfo* ci = findClass(classId);
  if (!ci) return fail("unknown class id " + std::to_string(classId) + " (" + hex(classId) + ")");
  // A class registered without a describer has no fields to read and counts as understood.
  return ci->describe ? ci->describe(*this, classId) : true;
}

bool Context::object(const char* role) {
  // Bounds the recursion of describers that call object for their nested parts.
  if (depth >= maxDepth) return fail("objects nested deeper than " + std::to_string(maxDepth));
  size_t start = r.pos();
  uint32_t id, marker;
  // On a short header the reader goes back to the header's start, so the error names that offset.
  if (!r.u32(id) || !r.u32(marker)) {
    r.seek(start);
    return fail("truncated object header");
  }
  const ClassInfo* ci = findClass(id);
  std::ostringstream s;
  if (role) s << role << ": ";
  s << "object class " << id << " " << (ci ? ci->name : "(unknown class)");
  if (marker != 0xAAAA) s << "  marker " << hex(marker) << " (expected 0xAAAA)";
  lineAt(start, s.str());
  r.seek(start + 8);
  // The header line is printed before the marker is rejected, so the output shows the class and
  // then the error. The fields of an object with a bad marker are not read.
  if (marker != 0xAAAA) return failAt(start + 4, "bad header marker " + hex(marker));
  ++depth;
  bool ok = fieldsOf(id);
  --depth;
  // Only an object read whole gets its closing line. That line gives its size from header to last
  // field: a string object with length 4 is 8 + 4 + 4 = 16 bytes.
  if (ok) {
    std::ostringstream e;
    e << "end of " << (ci ? ci->name : "object") << " (" << (r.pos() - start) << " bytes)";
    line(e.str());
  }
  return ok;
}

bool Context::fieldU32(const char* name, uint32_t* o) {
  uint32_t v;
  if (!r.u32(v)) return fail(std::string("truncated field ") + name);
  // The value has already been read, so the line's offset steps back over its 4 bytes to where the
  // field began.
  lineAt(r.pos() - 4, std::string(name) + " = " + std::to_string(v));
  if (o) *o = v;
  return true;
}

bool Context::fieldI32(const char* name, int32_t* o) {
  int32_t v;
  if (!r.i32(v)) return fail(std::string("truncated field ") + name);
  lineAt(r.pos() - 4, std::string(name) + " = " + std::to_string(v));
  if (o) *o = v;
  return true;
}

bool Context::fieldU16(const char* name, uint16_t* o) {
  uint16_t v;
  if (!r.u16(v)) return fail(std::string("truncated field ") + name);
  lineAt(r.pos() - 2, std::string(name) + " = " + std::to_string(v));
  if (o) *o = v;
  return true;
}

bool Context::fieldI16(const char* name, int16_t* o) {
  int16_t v;
  if (!r.i16(v)) return fail(std::string("truncated field ") + name);
  lineAt(r.pos() - 2, std::string(name) + " = " + std::to_string(v));
  if (o) *o = v;
  return true;
}

bool Context::fieldU8(const char* name, uint8_t* o) {
  uint8_t v;
  if (!r.u8(v)) return fail(std::string("truncated field ") + name);
  lineAt(r.pos() - 1, std::string(name) + " = " + std::to_string(v));
  if (o) *o = v;
  return true;
}

bool Context::fieldF64(const char* name, double* o) {
  double v;
  if (!r.f64(v)) return fail(std::string("truncated field ") + name);
  std::ostringstream s;
  s << name << " = " << v;
  lineAt(r.pos() - 8, s.str());
  if (o) *o = v;
  return true;
}

bool Context::fieldCStr(const char* name, std::string* o, size_t maxLen) {
  size_t start = r.pos();
  std::string v;
  if (!r.cstr(v, maxLen))
    return fail(std::string("text field ") + name + " has no terminating zero within " +
                std::to_string(maxLen) + " bytes");
  lineAt(start, std::string(name) + " = \"" + printable(v) + "\"");
  if (o) *o = v;
  return true;
}

int dumpObjects(const uint8_t* data, size_t size, std::ostream& out) {
  Reader r(data, size);
  Context c(r, out);
  int n = 0;
  // Stops at the first object that fails, so nothing after the failing bytes is walked. The count
  // covers only the objects read whole.
  while (r.remaining() > 0) {
    if (!c.object()) break;
    ++n;
  }
  out << n << " object(s), " << size << " bytes";
  if (!c.errors.empty()) out << ", " << c.errors.size() << " error(s)";
  out << "\n";
  // Any recorded error, including one in a nested object, makes the answer 1.
  return c.errors.empty() ? 0 : 1;
}

int dumpFile(const uint8_t* data, size_t size, std::ostream& out) {
  // An empty file is refused here: no probe is asked, and dumpObjects would report 0 objects with
  // no error and answer 0.
  if (size == 0) {
    out << "format: none\n!! the file is empty: not a stored-object file\n";
    return 1;
  }
  // The first probe that accepts the bytes decides the format, so registration order matters where
  // probes overlap.
  for (const Format& f : formats())
    if (f.probe(data, size)) {
      out << "format: " << f.name << "\n";
      return f.dump(data, size, out);
    }
  out << "format: stored objects\n";
  return dumpObjects(data, size, out);
}

}  // namespace vkdump
