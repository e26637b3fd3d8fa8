/*
 * Implements VK_STORAGE, a binary stream over one named file. Values of fixed width are written
 * and read least significant byte first through the stdio stream, and on glibc a whole value is
 * copied straight into or out of the stream's buffer when it fits there. Opening tries the
 * existing file for update before creating one, and each open bumps the generation so that views
 * kept elsewhere can tell they are stale. Arrays go value by value, except int and long arrays,
 * which are packed 64 at a time into 256-byte writes. The class registers its creator with the
 * object factory during static initialization and stores itself as its name alone.
 */
#include "VK_STOR.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "VK_FACT.h"
#include "VK_IDS.h"
#include "VK_MISC.h"

namespace {
// The id chain IdArray answers, ended by 0.
const unsigned long storageIds[] = {VK_OBJECT_ID, VK_STORAGE_ID, 0};
// "Hевозможно откpыть файл %s"
const char cannotOpenText[] =
    "H\xA5\xA2\xAE\xA7\xAC\xAE\xA6\xAD\xAE \xAE\xE2\xAAp\xEB\xE2\xEC \xE4\xA0\xA9\xAB %s";
// Holds a stored name of at most 199 characters plus its zero; ReadFrom fails on a longer one
// instead of overrunning the buffer.
const unsigned long nameBufferSize = 200;

VK_OBJECT* createStorage() { return new VK_STORAGE(); }

// Runs during static initialization; the value is kept only so that the call is made.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_STORAGE_ID, "VK_STORAGE::", createStorage);

// Copies the text with its terminating zero, and null stays null; the copy is released with
// delete[] in the destructor and in Load.
char* copyName(const char* s) {
  if (!s) return nullptr;
  size_t n = strlen(s) + 1;
  char* r = new char[n];
  memcpy(r, s, n);
  return r;
}

// Gives the float's raw bit pattern, so it goes through the same four-byte little-endian path as
// an integer.
uint32_t floatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}
uint64_t doubleBits(double d) {
  uint64_t u;
  memcpy(&u, &d, 8);
  return u;
}
}  // namespace

VK_STORAGE::VK_STORAGE() : name(nullptr), file(nullptr) {}

// "rb+" opens an existing file for update without truncating it; only when that fails does "wb+"
// create one. The generation is bumped even when neither call opens a file, and in that case a
// warning is issued.
VK_STORAGE::VK_STORAGE(const char* n) : name(copyName(n)), file(nullptr) {
  if (name) {
    file = fopen(name, "rb+");
    if (!file) file = fopen(name, "wb+");
  }
  ++generation;
  if (!file) SystemMessage(VK_MSG_WARNING, "VK_STOR", 45, 0, cannotOpenText, name ? name : "");
}

VK_STORAGE::~VK_STORAGE() {
  if (file) fclose(file);
  delete[] name;
}

const char* VK_STORAGE::ClassName() const { return "VK_STORAGE::"; }
unsigned long VK_STORAGE::ClassId() const { return VK_STORAGE_ID; }
const unsigned long* VK_STORAGE::IdArray() const { return storageIds; }

// A storage is used by one thread at a time, so the stream is not locked for each value; the
// few bytes of a value go straight into or out of the stream's buffer.
vk_boolean VK_STORAGE::putBytes(const void* p, size_t n) {
  if (!file) return 0;
  const unsigned char* b = static_cast<const unsigned char*>(p);
#ifdef __GLIBC__
  // Room in the buffer: the test putc_unlocked makes, for the whole value at once.
  if (file->_IO_write_ptr < file->_IO_write_end && static_cast<size_t>(file->_IO_write_end - file->_IO_write_ptr) >= n) {
    memcpy(file->_IO_write_ptr, b, n);
    file->_IO_write_ptr += n;
    return 1;
  }
#endif
  // Without the buffer path, or when the buffer lacks room, values of up to 8 bytes go out byte by
  // byte through putc_unlocked, which refills the buffer as needed. Longer runs go out in one
  // fwrite_unlocked, and a short write answers 0.
  if (n <= 8) {
    for (size_t i = 0; i < n; ++i)
      if (putc_unlocked(b[i], file) == EOF) return 0;
    return 1;
  }
  return fwrite_unlocked(p, 1, n, file) == n ? 1 : 0;
}

vk_boolean VK_STORAGE::getBytes(void* p, size_t n) {
  if (!file) return 0;
  unsigned char* b = static_cast<unsigned char*>(p);
#ifdef __GLIBC__
  // Bytes in the buffer: the test getc_unlocked makes, for the whole value at once.
  if (file->_IO_read_ptr < file->_IO_read_end && static_cast<size_t>(file->_IO_read_end - file->_IO_read_ptr) >= n) {
    memcpy(b, file->_IO_read_ptr, n);
    file->_IO_read_ptr += n;
    return 1;
  }
#endif
  // When the file ends partway through a value, the call answers 0, and the bytes read before that
  // point are already stored in p.
  if (n <= 8) {
    for (size_t i = 0; i < n; ++i) {
      const int c = getc_unlocked(file);
      if (c == EOF) return 0;
      b[i] = static_cast<unsigned char>(c);
    }
    return 1;
  }
  return fread_unlocked(p, 1, n, file) == n ? 1 : 0;
}

// Values are written byte by byte, least significant first, whatever the host's order.
template <typename T>
vk_boolean VK_STORAGE::putLE(T v, size_t width) {
  using U = typename std::make_unsigned<T>::type;
  U u = static_cast<U>(v);
  unsigned char b[8];
  // Example: v = 0x01020304 with width 4 gives the bytes 04 03 02 01. A negative value is first
  // made unsigned, so the low width bytes carry its two's complement form. Write(long) keeps only
  // 4 bytes even where long is wider.
  for (size_t i = 0; i < width; ++i) b[i] = static_cast<unsigned char>((static_cast<uint64_t>(u) >> (8 * i)) & 0xFF);
#ifdef __GLIBC__
  // The width is known where this is expanded: the copy is a single store.
  if (file && file->_IO_write_ptr < file->_IO_write_end && static_cast<size_t>(file->_IO_write_end - file->_IO_write_ptr) >= width) {
    memcpy(file->_IO_write_ptr, b, width);
    file->_IO_write_ptr += width;
    return 1;
  }
#endif
  // putBytes makes the same buffer test again, so this call only matters when there is no file
  // (answers 0) or the buffer is short.
  return putBytes(b, width);
}

template <typename T>
vk_boolean VK_STORAGE::getLE(T& v, size_t width) {
  unsigned char b[8];
#ifdef __GLIBC__
  if (file && file->_IO_read_ptr < file->_IO_read_end && static_cast<size_t>(file->_IO_read_end - file->_IO_read_ptr) >= width) {
    memcpy(b, file->_IO_read_ptr, width);
    file->_IO_read_ptr += width;
  } else
#endif
  if (!getBytes(b, width)) return 0;
  uint64_t u = 0;
  for (size_t i = 0; i < width; ++i) u |= static_cast<uint64_t>(b[i]) << (8 * i);
  // Example for a short: the bytes FE FF give u = 0xFFFE; bit 15 is set, so every higher bit
  // becomes 1 and v is -2. Unsigned types keep u exactly as read.
  if (std::is_signed<T>::value && width < 8 && (u >> (8 * width - 1)) & 1)
    u |= ~uint64_t(0) << (8 * width);  // sign-extend
  v = static_cast<T>(u);
  return 1;
}

vk_boolean VK_STORAGE::Write(char v) { return putBytes(&v, 1); }
vk_boolean VK_STORAGE::Write(unsigned char v) { return putBytes(&v, 1); }
vk_boolean VK_STORAGE::Write(short v) { return putLE(v, 2); }
vk_boolean VK_STORAGE::Write(unsigned short v) { return putLE(v, 2); }
vk_boolean VK_STORAGE::Write(int v) { return putLE(v, 4); }
vk_boolean VK_STORAGE::Write(unsigned int v) { return putLE(v, 4); }
vk_boolean VK_STORAGE::Write(long v) { return putLE(v, 4); }
vk_boolean VK_STORAGE::Write(unsigned long v) { return putLE(v, 4); }
vk_boolean VK_STORAGE::Write(float v) { return putLE(floatBits(v), 4); }
vk_boolean VK_STORAGE::Write(double v) { return putLE(doubleBits(v), 8); }

vk_boolean VK_STORAGE::Write(const char* p, int n) {
  // A negative count, or a null pointer with a positive count, is refused before any byte moves.
  // With n = 0 the call succeeds whenever a file is open.
  if (n < 0 || (!p && n > 0)) return 0;
  return putBytes(p, static_cast<size_t>(n));
}

template <typename T>
static vk_boolean writeArray(VK_STORAGE* s, const T* p, int n) {
  // Each element goes through the scalar Write; the first failure stops the loop, and the elements
  // before it stay written.
  if (n < 0 || (!p && n > 0) || !s->file) return 0;
  for (int i = 0; i < n; ++i)
    if (!s->Write(p[i])) return 0;
  return 1;
}

template <typename T>
static vk_boolean readArray(VK_STORAGE* s, T* p, int n) {
  if (n < 0 || (!p && n > 0) || !s->file) return 0;
  for (int i = 0; i < n; ++i)
    if (!s->Read(p[i])) return 0;
  return 1;
}

vk_boolean VK_STORAGE::Write(const short* p, int n) { return writeArray(this, p, n); }
// Arrays of four-byte values go to the stream a block at a time.
template <typename T>
static vk_boolean writeWords(VK_STORAGE* s, const T* p, int n) {
  if (n < 0 || (!p && n > 0) || !s->file) return 0;
  // 64 four-byte values fill the block: n = 150 is written as 64, 64 and 22 values. Each value is
  // cut to 32 bits, so a long loses its upper bytes, as in Write(long).
  unsigned char block[256];
  for (int done = 0; done < n;) {
    const int k = n - done < 64 ? n - done : 64;
    for (int i = 0; i < k; ++i) {
      const uint32_t u = static_cast<uint32_t>(p[done + i]);
      for (int b = 0; b < 4; ++b) block[4 * i + b] = static_cast<unsigned char>(u >> (8 * b));
    }
    if (!s->Write(reinterpret_cast<const char*>(block), 4 * k)) return 0;
    done += k;
  }
  return 1;
}

vk_boolean VK_STORAGE::Write(const int* p, int n) { return writeWords(this, p, n); }
vk_boolean VK_STORAGE::Write(const long* p, int n) { return writeWords(this, p, n); }
vk_boolean VK_STORAGE::Write(const float* p, int n) { return writeArray(this, p, n); }
vk_boolean VK_STORAGE::Write(const double* p, int n) { return writeArray(this, p, n); }

vk_boolean VK_STORAGE::Write(const char* text) {
  if (!text) return 0;
  // The terminating zero is written as well, which is the end marker Read(char*) and ReadText look
  // for.
  return putBytes(text, strlen(text) + 1);
}

vk_boolean VK_STORAGE::Read(char& v) { return getBytes(&v, 1); }
vk_boolean VK_STORAGE::Read(unsigned char& v) { return getBytes(&v, 1); }
vk_boolean VK_STORAGE::Read(short& v) { return getLE(v, 2); }
vk_boolean VK_STORAGE::Read(unsigned short& v) { return getLE(v, 2); }
vk_boolean VK_STORAGE::Read(int& v) { return getLE(v, 4); }
vk_boolean VK_STORAGE::Read(unsigned int& v) { return getLE(v, 4); }
vk_boolean VK_STORAGE::Read(long& v) { return getLE(v, 4); }
vk_boolean VK_STORAGE::Read(unsigned long& v) { return getLE(v, 4); }

vk_boolean VK_STORAGE::Read(float& v) {
  uint32_t u;
  if (!getLE(u, 4)) return 0;
  memcpy(&v, &u, 4);
  return 1;
}

vk_boolean VK_STORAGE::Read(double& v) {
  uint64_t u;
  if (!getLE(u, 8)) return 0;
  memcpy(&v, &u, 8);
  return 1;
}

vk_boolean VK_STORAGE::Read(char* p, int n) {
  if (n < 0 || (!p && n > 0)) return 0;
  return getBytes(p, static_cast<size_t>(n));
}
vk_boolean VK_STORAGE::Read(short* p, int n) { return readArray(this, p, n); }
vk_boolean VK_STORAGE::Read(int* p, int n) { return readArray(this, p, n); }
vk_boolean VK_STORAGE::Read(long* p, int n) { return readArray(this, p, n); }
vk_boolean VK_STORAGE::Read(float* p, int n) { return readArray(this, p, n); }
vk_boolean VK_STORAGE::Read(double* p, int n) { return readArray(this, p, n); }

vk_boolean VK_STORAGE::Read(char* buffer) {
  if (!file || !buffer) return 0;
  // When the file ends before a zero byte, the call answers 0 and the buffer holds the bytes read
  // so far, with no terminator.
  for (;;) {
    int c = getc_unlocked(file);
    if (c == EOF) return 0;
    *buffer++ = static_cast<char>(c);
    if (c == 0) return 1;
  }
}

vk_boolean VK_STORAGE::ReadText(char* buffer, unsigned long capacity) {
  if (!file || !buffer || capacity == 0) return 0;
  // Example with capacity 4: "abc" and its zero fill the buffer and the call answers 1. For
  // "abcd", four bytes arrive with no zero, so the last one is replaced by 0 to leave "abc", and
  // the call answers 0. The rest of that text stays unread in the stream.
  for (unsigned long i = 0; i < capacity; ++i) {
    int c = getc_unlocked(file);
    if (c == EOF) {
      buffer[i] = 0;
      return 0;
    }
    buffer[i] = static_cast<char>(c);
    if (c == 0) return 1;
  }
  buffer[capacity - 1] = 0;
  return 0;
}

unsigned long VK_STORAGE::CurrentAddr() const {
  if (!file) return 0;
  long p = ftell(file);
  // A failing ftell is reported as 0, the same answer as the start of the file.
  return p < 0 ? 0 : static_cast<unsigned long>(p);
}

vk_boolean VK_STORAGE::SeekTo(unsigned long offset) {
  if (!file) return 0;
  return fseek(file, static_cast<long>(offset), SEEK_SET) == 0 ? 1 : 0;
}

vk_boolean VK_STORAGE::SeekToEnd() {
  if (!file) return 0;
  return fseek(file, 0, SEEK_END) == 0 ? 1 : 0;
}

unsigned long VK_STORAGE::Remaining() const {
  if (!file) return 0;
  long here = ftell(file);
  if (here < 0) return 0;
  // Loaders ask this for every object they read: the file's size from the system costs no
  // seek (a seek would throw the read buffer away). Bytes written but still buffered are not
  // in that size; when it is not past the position, measure by seeking to the end.
  struct stat st;
  // Example: at position 100 with a system size of 180 the answer is 80, with no seek. The seek
  // below runs only when that size is not past the position; it goes to the end and then returns
  // to the original position.
  if (fstat(fileno(file), &st) == 0 && st.st_size > here) return static_cast<unsigned long>(st.st_size - here);
  if (fseek(file, 0, SEEK_END) != 0) return 0;
  long end = ftell(file);
  fseek(file, here, SEEK_SET);
  return end > here ? static_cast<unsigned long>(end - here) : 0;
}

vk_boolean VK_STORAGE::IsEmpty() const {
  if (!file) return 1;
  unsigned char b[4];
  // A file shorter than 4 bytes counts as empty. When 4 bytes are read, the stream goes back to
  // offset 0, so the call moves the position.
  if (fread(b, 1, 4, file) == 4) {
    rewind(file);
    return 0;
  }
  return 1;
}

vk_boolean VK_STORAGE::Exists() const { return Exists(name); }
vk_boolean VK_STORAGE::Exists(const char* n) { return n && access(n, F_OK) == 0 ? 1 : 0; }

vk_boolean VK_STORAGE::Erase() {
  if (!name) return 0;
  // The name is unlinked and then the stream is closed; a fresh empty file is created under the
  // same name only when both steps succeed. The generation is bumped after the close and again
  // after the reopen, so on failure file stays null and the object no longer matches its earlier
  // file.
  bool ok = unlink(name) == 0;
  if (file) {
    if (fclose(file) != 0) ok = false;
    file = nullptr;
  } else {
    ok = false;
  }
  ++generation;
  if (!ok) return 0;
  file = fopen(name, "wb+");
  ++generation;
  return file ? 1 : 0;
}

vk_boolean VK_STORAGE::Load(const char* n) {
  if (!n) return 0;
  // "r+" keeps an existing file's content and "w+" creates one. The new stream is opened before
  // the old one is closed, so when both opens fail the object keeps its previous file and name.
  FILE* f = fopen(n, "r+");
  if (!f) f = fopen(n, "w+");
  if (!f) return 0;
  if (file) fclose(file);
  delete[] name;
  name = copyName(n);
  file = f;
  ++generation;
  return 1;
}

const char* VK_STORAGE::GetName() const { return name; }

vk_boolean VK_STORAGE::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(VK_STORAGE_ID)) return 0;
  // Storages are compared by name, ignoring case; a null name counts as empty, so two unnamed
  // storages are equal.
  const VK_STORAGE* o = static_cast<const VK_STORAGE*>(other);
  const char* a = name ? name : "";
  const char* b = o->name ? o->name : "";
  return strcasecmp(a, b) == 0 ? 1 : 0;
}

sorted_status VK_STORAGE::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(VK_STORAGE_ID)) return sorted_unrelated;
  const VK_STORAGE* o = static_cast<const VK_STORAGE*>(other);
  int c = strcasecmp(name ? name : "", o->name ? o->name : "");
  return c == 0 ? sorted_equal : (c < 0 ? sorted_less : sorted_greater);
}

VK_OBJECT* VK_STORAGE::NewSpecies() const { return new VK_STORAGE(); }

VK_OBJECT* VK_STORAGE::Duplicate() const {
  if (!name) return new VK_STORAGE();
  // The copy opens the same file by name on a stream of its own and is placed at this stream's
  // offset; an unnamed storage copies to an empty one.
  VK_STORAGE* d = new VK_STORAGE(name);
  d->SeekTo(CurrentAddr());
  return d;
}

unsigned long VK_STORAGE::BinaryStoreSize() const {
  // The base size, plus the name and its zero byte, which StoreTo's Write(const char*) writes as
  // well.
  return VK_OBJECT::BinaryStoreSize() + (name ? strlen(name) : 0) + 1;
}

vk_boolean VK_STORAGE::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  return s->Write(name ? name : "");
}

vk_boolean VK_STORAGE::ReadFrom(VK_STORAGE* s) {
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  char buffer[nameBufferSize];
  // The name read is opened through Load and replaces the current file; once the name has been
  // read, the call answers 1.
  if (!s->ReadText(buffer, sizeof buffer)) return 0;
  Load(buffer);
  return 1;
}

std::ostream& VK_STORAGE::PrintTo(std::ostream& os) const {
  return os << "Current File \"" << (name ? name : "") << "\"";
}
