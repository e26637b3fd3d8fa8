// vkdump's engine: walks the bytes of stored objects without building any of them, so that
// nothing a file names is ever opened or loaded. Each class that vkdump understands has a
// describer that reads the fields after the object header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace vkdump {

// Bounds-checked little-endian reader over a byte buffer.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t remaining() const { return size_ - pos_; }
  void seek(size_t p) { pos_ = p > size_ ? size_ : p; }
  const uint8_t* data() const { return data_; }

  bool u8(uint8_t& v);
  bool u16(uint16_t& v);
  bool u32(uint32_t& v);
  bool i16(int16_t& v);
  bool i32(int32_t& v);
  bool f32(float& v);
  bool f64(double& v);
  bool bytes(size_t n, std::string& out);
  // Zero-terminated text of at most maxLen bytes before the zero.
  bool cstr(std::string& out, size_t maxLen = 4096);

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class Context;

// Reads the fields of one class after its 8-byte header (the reader stands behind the header).
// Answers false after reporting what was wrong through Context::fail.
typedef bool (*Describer)(Context& c, uint32_t classId);

struct ClassInfo {
  uint32_t id;
  const char* name;
  Describer describe;
};

// Registers a describer; used by static registrars in describe_*.cpp.
bool registerClass(uint32_t id, const char* name, Describer d);
const ClassInfo* findClass(uint32_t id);

class Context {
 public:
  Context(Reader& r, std::ostream& out) : r(r), out(out) {}
  Reader& r;
  std::ostream& out;
  int depth = 0;
  static const int maxDepth = 64;

  // Prints one indented line for the field that starts at the current offset, or at `at`.
  void line(const std::string& text);
  void lineAt(size_t at, const std::string& text);
  // Records an error at the current offset, or at `at`, and prints it.
  bool fail(const std::string& message);
  bool failAt(size_t at, const std::string& message);
  // Reads and prints one whole object (header and fields), dispatching on its class id.
  bool object(const char* role = nullptr);
  // Fields after a header that was already read (base classes call this for derived ones).
  bool fieldsOf(uint32_t classId);
  // Helpers that read and print one named field.
  bool fieldU32(const char* name, uint32_t* out = nullptr);
  bool fieldI32(const char* name, int32_t* out = nullptr);
  bool fieldU16(const char* name, uint16_t* out = nullptr);
  bool fieldI16(const char* name, int16_t* out = nullptr);
  bool fieldU8(const char* name, uint8_t* out = nullptr);
  bool fieldF64(const char* name, double* out = nullptr);
  bool fieldCStr(const char* name, std::string* out = nullptr, size_t maxLen = 4096);

  std::vector<std::string> errors;
};

// Printable form of code page 866 text (UTF-8), with control bytes escaped.
std::string printable(const std::string& cp866);

// Dumps a file of stored objects: one object after another up to the end.
// Answers 0 when the whole file was understood, 1 otherwise.
int dumpObjects(const uint8_t* data, size_t size, std::ostream& out);

// Dumps any file vkdump knows, choosing the format from its contents.
int dumpFile(const uint8_t* data, size_t size, std::ostream& out);

// Formats that recognise themselves by their first bytes (block files and the like).
typedef bool (*FormatProbe)(const uint8_t* data, size_t size);
typedef int (*FormatDumper)(const uint8_t* data, size_t size, std::ostream& out);
bool registerFormat(const char* name, FormatProbe probe, FormatDumper dump);

}  // namespace vkdump

namespace vkdump {

// What the block-file walker found: the blocks in use and free, the name tree held in the
// root block, and every violation of the file's invariants (none for a sound file).
struct BlockFileSummary {
  std::vector<std::string> violations;
  uint32_t root = 0xFFFFFFFFu;
  uint32_t end = 0;
  std::vector<std::pair<uint32_t, uint32_t>> used;       // block start, whole size
  std::vector<std::pair<uint32_t, uint32_t>> freeSpace;  // entry start, size
  size_t records = 0;                                    // free-list records, the root one included
  bool tree = false;                                     // the root block holds a name tree
  int height = 0;
  size_t nodes = 0;
  std::vector<std::pair<std::string, uint32_t>> pairs;   // the tree's keys and values in order
};

// Walks a block file's bytes, printing its structure to out when out is not null.
BlockFileSummary checkBlockFile(const uint8_t* data, size_t size, std::ostream* out);

}  // namespace vkdump
