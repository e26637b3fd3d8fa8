/*
 * Implements a reference-counted byte string and a view over a range of one. Each VK_STRING points
 * at a TextRecord that holds a new[] buffer and a count of sharers. Copies raise the count. Every
 * change builds a fresh zero-terminated buffer and hands it to ConnectTo, which reuses an unshared
 * record or leaves a shared one to the other strings. One static record stands for strings made
 * empty and is never counted or freed. Comparison, hashing and search read the process-wide
 * caseSensitive switch at each call, and VK_SUBSTRING edits its string either in place after
 * unshare or by rebuilding the whole text.
 */
#include "VK_STR.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "VK_FACT.h"
#include "VK_IDS.h"
#include "VK_MISC.h"
#include "VK_STOR.h"

// The switches are shared by all strings; changing caseSensitive changes compare, Hash and Index
// at once for every string, including ones already placed by an earlier hash or order.
unsigned char VK_STRING::caseSensitive = 1;
unsigned char VK_STRING::skipWhite = 1;
unsigned char VK_STRING::paranoidCheck = 0;

const char_mask vkCharMask;

namespace {

// Ancestry list returned by IdArray, ended by 0.
const unsigned long stringIds[] = {VK_OBJECT_ID, VK_STRING_ID, 0};
const char indexRangeText[] = "Index (%d) out of range [0->%u].";
const char subStringText[] = "SubString(%d, %u) cannot be constructed from String %u elements long.";

// Factory creator, registered under VK_STRING_ID by AddCreatorToFactory while this file's statics
// are initialised.
VK_OBJECT* createString() { return new VK_STRING(); }

[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_STRING_ID, "VK_STRING::", createString);

// Case tables and white space of the C library's "C" locale, fixed here so that hashing and
// ordering of stored names never depend on the locale a host has set.
inline unsigned char upperOf(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
inline unsigned char lowerOf(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
// Space plus the control bytes from tab through carriage return, the "C" locale set.
inline bool isWhite(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Folds both sides to lower case and gives the difference of the first unequal folded bytes; a
// shorter string sorts first because its zero meets a nonzero byte. Example: "abc" against "ABD"
// gives 'c' - 'd' = -1.
int caseFoldCompare(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    int d = lowerOf(*x) - lowerOf(*y);
    if (d != 0 || *x == 0) return d;
  }
}

// Copies n bytes and adds the terminator itself, so text need not be zero-terminated; n of 0 gives
// a one-byte buffer. The caller owns the result and frees it with delete[].
char* newText(const char* text, size_t n) {
  char* b = new char[n + 1];
  if (n) memcpy(b, text, n);
  b[n] = 0;
  return b;
}

// The one record of every empty string made empty from the start (constructed, or Init with an
// empty text): never counted and never freed, so that strings in different threads may share
// it; a change in place first gives the string a record of its own.
char emptyText[1] = {0};

// Passes start, length and string length in the order the format text expects.
void subStringError(unsigned int stringLength, int start, unsigned int length) {
  SystemMessage(VK_MSG_WARNING, "VK_STR", 563, 0, subStringText, start, length, stringLength);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Text records
// ---------------------------------------------------------------------------------------------

VK_STRING::VK_STRING() : rec(nullptr) { Init(""); }
VK_STRING::VK_STRING(const char* text) : rec(nullptr) { Init(text); }

// Starts on the empty record so ConnectTo sees a valid rec, then adopts count fill bytes; a fill
// of 0 gives a string whose Length is 0 although count bytes are held.
VK_STRING::VK_STRING(unsigned int count, char fill) : rec(nullptr) {
  Init("");
  char* b = new char[static_cast<size_t>(count) + 1];
  memset(b, fill, count);
  b[count] = 0;
  ConnectTo(b);
}

// snprintf truncates to the buffer rather than writing past it.
VK_STRING::VK_STRING(int value) : rec(nullptr) {
  char b[16];
  snprintf(b, sizeof b, "%d", value);
  Init(b);
}

VK_STRING::VK_STRING(long value) : rec(nullptr) {
  char b[32];
  snprintf(b, sizeof b, "%ld", value);
  Init(b);
}

// gcvt writes the value with 4 significant digits, using exponent form when the value needs it.
VK_STRING::VK_STRING(float value) : rec(nullptr) {
  char b[64];
  gcvt(value, 4, b);
  Init(b);
}

VK_STRING::VK_STRING(double value) : rec(nullptr) {
  char b[64];
  gcvt(value, 10, b);
  Init(b);
}

// Example: string length 5, start 3, length 4: from 3, to 7 clamped to 5, so two bytes are copied;
// start -2 with length 4 copies bytes 0 and 1. The sum is formed in long long so it cannot wrap,
// and the result always has a counted record of its own, even when empty.
VK_STRING::VK_STRING(const VK_SUBSTRING& sub) : rec(nullptr) {
  // Only the part of the view that lies inside its string is copied.
  long long length = sub.string ? sub.string->Length() : 0;
  long long from = sub.start < 0 ? 0 : sub.start;
  long long to = static_cast<long long>(sub.start) + sub.length;
  if (from > length) from = length;
  if (to > length) to = length;
  if (to < from) to = from;
  rec = new TextRecord{newText(sub.string ? sub.string->rec->data + from : "", static_cast<size_t>(to - from)), 1};
}

// Only records other than the shared empty one are counted.
VK_STRING::VK_STRING(const VK_STRING& other) : VK_OBJECT(other), rec(other.rec) {
  if (rec != emptyRecord()) ++rec->refs;
}

VK_STRING& VK_STRING::operator=(const VK_STRING& other) {
  // Without this check, self-assignment with a count of 1 would free the record and then adopt the
  // freed pointer.
  if (rec == other.rec) return *this;
  releaseRecord();
  rec = other.rec;
  if (rec != emptyRecord()) ++rec->refs;
  return *this;
}

VK_STRING::~VK_STRING() { releaseRecord(); }

// Created on first call, with refs at 2 and emptyText as its one-byte data.
VK_STRING::TextRecord* VK_STRING::emptyRecord() {
  static TextRecord empty{emptyText, 2};
  return &empty;
}

// Frees buffer and record on the last release. rec is left null, so every caller must set a record
// before the string is used again.
void VK_STRING::releaseRecord() {
  if (!rec) return;
  if (rec != emptyRecord() && --rec->refs == 0) {
    delete[] rec->data;
    delete rec;
  }
  rec = nullptr;
}

// The new record is built before the old is released, so Init(Data()) reads this string's own text
// while it is still alive. Null or empty text takes the shared empty record and allocates nothing.
void VK_STRING::Init(const char* text) {
  if (!text) text = "";
  TextRecord* r = *text ? new TextRecord{newText(text, strlen(text)), 1} : emptyRecord();
  releaseRecord();
  rec = r;
}

// No record or the shared empty one gets a new record; a record used by this string alone keeps
// the record and swaps its buffer; a shared record loses one count and stays with the others. From
// here on the string owns buffer; a null buffer changes nothing.
void VK_STRING::ConnectTo(char* buffer) {
  if (!buffer) return;
  if (!rec) {
    rec = new TextRecord{buffer, 1};
  } else if (rec == emptyRecord()) {
    rec = new TextRecord{buffer, 1};
  } else if (rec->refs < 2) {
    delete[] rec->data;
    rec->data = buffer;
  } else {
    --rec->refs;
    rec = new TextRecord{buffer, 1};
  }
}

// Must precede any write into data: the empty record's byte is shared by all empty strings and a
// shared record's buffer is seen by the other strings.
void VK_STRING::unshare() {
  if (rec == emptyRecord() || rec->refs > 1) ConnectTo(newText(rec->data, strlen(rec->data)));
}

// The copy starts on the empty record and then adopts a fresh buffer, so it never shares with this
// string, even when empty.
VK_STRING VK_STRING::Copy() const {
  VK_STRING r;
  r.ConnectTo(newText(rec->data, strlen(rec->data)));
  return r;
}

// Recounted with strlen on each call; a zero byte inside the buffer ends the text there.
unsigned int VK_STRING::Length() const { return static_cast<unsigned int>(strlen(rec->data)); }
const char* VK_STRING::Data() const { return rec->data; }

// ---------------------------------------------------------------------------------------------
// Identity, comparison, hashing
// ---------------------------------------------------------------------------------------------

const char* VK_STRING::ClassName() const { return "VK_STRING::"; }
unsigned long VK_STRING::ClassId() const { return VK_STRING_ID; }
const unsigned long* VK_STRING::IdArray() const { return stringIds; }

// Every comparison operator, IsEqual and CompareTo come through here, so all follow caseSensitive
// as it is at the time of the call.
int VK_STRING::compare(const VK_STRING& t) const {
  if (caseSensitive) return strcmp(rec->data, t.rec->data);  // unsigned bytes
  return caseFoldCompare(rec->data, t.rec->data);
}

vk_boolean VK_STRING::operator==(const VK_STRING& t) const { return compare(t) == 0 ? 1 : 0; }
vk_boolean VK_STRING::operator!=(const VK_STRING& t) const { return compare(t) != 0 ? 1 : 0; }
vk_boolean VK_STRING::operator<(const VK_STRING& t) const { return compare(t) < 0 ? 1 : 0; }
vk_boolean VK_STRING::operator>(const VK_STRING& t) const { return compare(t) > 0 ? 1 : 0; }
// Derived as the negation of > and <, so these follow the switch too.
vk_boolean VK_STRING::operator<=(const VK_STRING& t) const { return *this > t ? 0 : 1; }
vk_boolean VK_STRING::operator>=(const VK_STRING& t) const { return *this < t ? 0 : 1; }

// A null or non-string object is simply unequal.
vk_boolean VK_STRING::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(VK_STRING_ID)) return 0;
  return *this == *static_cast<const VK_STRING*>(other);
}

// Null or non-string objects give sorted_unrelated instead of an order.
sorted_status VK_STRING::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(VK_STRING_ID)) return sorted_unrelated;
  int c = compare(*static_cast<const VK_STRING*>(other));
  if (c == 0) return sorted_equal;
  return c < 0 ? sorted_less : sorted_greater;
}

// The length (as 16 bits) XOR every little-endian pair of bytes, XOR a last odd byte.
unsigned VK_STRING::HashLiteral() const {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(rec->data);
  unsigned short n = static_cast<unsigned short>(Length());
  unsigned h = n;
  // Example "abc": n is 3, h starts at 3, and the one pair 0x6261 makes it 0x6262.
  for (unsigned i = 0; i < n / 2u; ++i) h ^= static_cast<unsigned>(b[2 * i] | b[2 * i + 1] << 8);
  if (n & 1) {
    // The word at the last byte (its second byte is the next one, or the terminating zero).
    unsigned word = static_cast<unsigned>(b[n - 1] | b[n] << 8);
    // For odd n the mask keeps only the low byte, the last character; "abc" ends as 0x6262 ^ 0x63
    // = 0x6201.
    h ^= word & vkCharMask.Word(n & 1);
  }
  return h;
}

// Hashes an upper-cased copy when case is ignored, so strings equal under caseFoldCompare hash
// alike.
unsigned VK_STRING::Hash() const { return caseSensitive ? HashLiteral() : ToUpper().HashLiteral(); }

// The loop runs to n inclusive so the terminator is copied too; bytes other than ASCII letters
// stay as they are.
VK_STRING VK_STRING::ToUpper() const {
  size_t n = strlen(rec->data);
  char* b = new char[n + 1];
  for (size_t i = 0; i <= n; ++i) b[i] = static_cast<char>(upperOf(static_cast<unsigned char>(rec->data[i])));
  VK_STRING r;
  r.ConnectTo(b);
  return r;
}

VK_STRING VK_STRING::ToLower() const {
  size_t n = strlen(rec->data);
  char* b = new char[n + 1];
  for (size_t i = 0; i <= n; ++i) b[i] = static_cast<char>(lowerOf(static_cast<unsigned char>(rec->data[i])));
  VK_STRING r;
  r.ConnectTo(b);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Search
// ---------------------------------------------------------------------------------------------

int VK_STRING::Index(const VK_STRING& pattern, int start) const {
  // Ignoring case makes upper-cased copies of both strings before searching.
  if (caseSensitive) return FindIndex(pattern, start);
  return ToUpper().FindIndex(pattern.ToUpper(), start);
}

// Rabin-Karp with radix 32 and the prime M = 33554393; every step is exact modulo M.
int VK_STRING::FindIndex(const VK_STRING& pattern, int start) const {
  const uint64_t M = 33554393;  // 2^25 - 39
  const unsigned char* x = reinterpret_cast<const unsigned char*>(rec->data);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern.rec->data);
  const long long L = strlen(rec->data), P = strlen(pattern.rec->data);
  const long long from = start < 0 ? 0 : start;
  // Also covers a start past the end: length 5, start 7 gives -2 < P, so -1 even for an empty
  // pattern; otherwise an empty pattern matches at the start itself.
  if (L - from < P) return -1;
  if (P == 0) return static_cast<int>(from);

  // Example pattern "ab": P is 2, c is 32, and hp becomes 97·32 + 98 = 3202.
  uint64_t c = 1;  // 32^(P-1) mod M
  for (long long i = 1; i < P; ++i) c = c * 32 % M;
  // Rolling from one window to the next, (hw - c·x) · 32 + x' equals hw · 32 + x' - 32c·x;
  // the subtraction is made by adding 32M - (32c·x mod M), which keeps everything positive.
  uint64_t drop[256];
  // c·32 mod M is below 2^25, so times a byte it stays below 2^33 and fits 64 bits.
  for (unsigned b = 0; b < 256; ++b) drop[b] = 32 * M - c * 32 % M * b % M;

  uint64_t hp = 0, hw = 0;
  for (long long i = 0; i < P; ++i) {
    hp = (hp * 32 + p[i]) % M;
    hw = (hw * 32 + x[from + i]) % M;
  }
  for (long long w = from;; ++w) {
    // With paranoidCheck at 0 an equal hash alone is taken as a match; with 1 the bytes are
    // compared and a collision rolls on.
    if (hw == hp && (!paranoidCheck || memcmp(x + w, p, static_cast<size_t>(P)) == 0))
      return static_cast<int>(w);
    // The last window starts at L - P; leaving here stops the roll before it steps past it.
    if (w == L - P) return -1;
    // v < 2^31; as 2^25 = M + 39, v = a·2^25 + b reduces to a·39 + b, below 2M.
    uint64_t v = hw * 32 + x[w + P] + drop[x[w]];
    v = (v >> 25) * 39 + (v & 0x1FFFFFF);
    hw = v >= M ? v - M : v;
  }
}

vk_boolean VK_STRING::Contains(const VK_STRING& pattern) const { return Index(pattern, 0) >= 0 ? 1 : 0; }

void VK_STRING::AssertElement(int index) const {
  unsigned int n = Length();
  if (index < 0 || static_cast<unsigned int>(index) >= n)
    SystemMessage(VK_MSG_WARNING, "VK_STR", 556, 0, indexRangeText, index, n - 1);
}

// ---------------------------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------------------------

VK_STRING::operator int() const { return atoi(rec->data); }
VK_STRING::operator long() const { return atol(rec->data); }
VK_STRING::operator double() const { return atof(rec->data); }
VK_STRING::operator float() const { return static_cast<float>(atof(rec->data)); }

// ---------------------------------------------------------------------------------------------
// Changes: each builds a new buffer and adopts it
// ---------------------------------------------------------------------------------------------

VK_STRING& VK_STRING::operator+=(const VK_STRING& s) {
  // Both texts are copied into buf before ConnectTo releases the old text, so s += s reads s
  // intact.
  size_t a = strlen(rec->data), b = strlen(s.rec->data);
  char* buf = new char[a + b + 1];
  memcpy(buf, rec->data, a);
  memcpy(buf + a, s.rec->data, b + 1);
  ConnectTo(buf);
  return *this;
}

// Same order as operator+=, so Prepend of the string itself works.
VK_STRING& VK_STRING::Prepend(const VK_STRING& s) {
  size_t a = strlen(s.rec->data), b = strlen(rec->data);
  char* buf = new char[a + b + 1];
  memcpy(buf, s.rec->data, a);
  memcpy(buf + a, rec->data, b + 1);
  ConnectTo(buf);
  return *this;
}

// Growing pads with spaces, shrinking cuts; "ab" resized to 4 gives "ab  ". An equal length leaves
// the record untouched.
void VK_STRING::Resize(unsigned int n) {
  unsigned int length = Length();
  if (n == length) return;
  char* buf = new char[static_cast<size_t>(n) + 1];
  if (n > length) {
    memcpy(buf, rec->data, length);
    memset(buf + length, ' ', n - length);
  } else {
    memcpy(buf, rec->data, n);
  }
  buf[n] = 0;
  ConnectTo(buf);
}

// The view keeps a raw pointer to this string and must not outlive it; an out-of-range view is
// warned about but still made.
VK_SUBSTRING VK_STRING::operator()(int start, unsigned int length) { return VK_SUBSTRING(this, start, length); }

// A null t gives a copy with its own record; the result never shares s's record.
VK_STRING operator+(const VK_STRING& s, const char* t) {
  if (!t) return s.Copy();
  size_t a = s.Length(), b = strlen(t);
  char* buf = new char[a + b + 1];
  memcpy(buf, s.Data(), a);
  memcpy(buf + a, t, b + 1);
  VK_STRING r;
  r.ConnectTo(buf);
  return r;
}

VK_STRING operator+(const char* t, const VK_STRING& s) {
  if (!t) return s.Copy();
  size_t a = strlen(t), b = s.Length();
  char* buf = new char[a + b + 1];
  memcpy(buf, t, a);
  memcpy(buf + a, s.Data(), b + 1);
  VK_STRING r;
  r.ConnectTo(buf);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Text streams
// ---------------------------------------------------------------------------------------------

namespace {

// Skips white space; false when the stream ends (or has failed) before anything else.
bool skipWhiteSpace(std::istream& in) {
  int c;
  while ((c = in.peek()) != EOF && isWhite(c)) in.get();
  // At end of stream failbit is set, so a reading loop stops as after a failed extraction.
  if (c == EOF) {
    in.setstate(std::ios::failbit);
    return false;
  }
  return true;
}

}  // namespace

// With skipWhite set, leading white space, line feeds included, is skipped; the token runs to the
// next white-space byte, which stays in the stream.
std::istream& VK_STRING::ReadToken(std::istream& in) {
  if (skipWhite && !skipWhiteSpace(in)) {
    Init("");
    return in;
  }
  std::string token;
  int c;
  while ((c = in.peek()) != EOF && !isWhite(c)) {
    token += static_cast<char>(c);
    in.get();
  }
  // Nothing read: fail like any extraction, so that a reading loop ends.
  if (token.empty()) in.setstate(std::ios::failbit);
  ConnectTo(newText(token.data(), token.size()));
  return in;
}

// Since skipping also eats line feeds, blank lines are passed over when skipWhite is 1; with 0 an
// empty line gives an empty string.
std::istream& VK_STRING::ReadLine(std::istream& in) {
  if (skipWhite && !skipWhiteSpace(in)) {
    Init("");
    return in;
  }
  std::string line;
  std::getline(in, line);  // the line feed is consumed, not kept
  ConnectTo(newText(line.data(), line.size()));
  return in;
}

// Takes every remaining byte, line feeds included, and sets eofbit so the caller sees the stream
// as ended.
std::istream& VK_STRING::ReadFile(std::istream& in) {
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.setstate(std::ios::eofbit);
  ConnectTo(newText(all.data(), all.size()));
  return in;
}

// Reads one white-space-delimited token.
std::istream& operator>>(std::istream& in, VK_STRING& s) { return s.ReadToken(in); }

// ---------------------------------------------------------------------------------------------
// Persistence and printing
// ---------------------------------------------------------------------------------------------

VK_OBJECT* VK_STRING::NewSpecies() const { return new VK_STRING(); }
VK_OBJECT* VK_STRING::Duplicate() const { return new VK_STRING(*this); }

// Follows StoreTo's layout: the object's own part, four bytes counted for the length, then Length
// text bytes with no terminator.
unsigned long VK_STRING::BinaryStoreSize() const { return VK_OBJECT::BinaryStoreSize() + 4 + Length(); }

vk_boolean VK_STRING::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  unsigned long n = Length();
  // Write takes the byte count as an int, so longer texts are refused.
  if (n > INT_MAX) return 0;
  if (!s->Write(n)) return 0;
  return s->Write(rec->data, static_cast<int>(n));
}

// A length that the rest of the file cannot hold fails before anything is allocated (asked of
// the file only for lengths worth the seeks); a failed read leaves the text as it was.
vk_boolean VK_STRING::ReadFrom(VK_STORAGE* s) {
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  unsigned long n = 0;
  if (!s->Read(n)) return 0;
  // Both limits check the stored length before anything is allocated.
  if (n > INT_MAX || (n > 4096 && n > s->Remaining())) return 0;
  // The nothrow form gives null rather than throwing, so a length too large for memory ends as a
  // plain 0 result.
  char* buf = new (std::nothrow) char[n + 1];
  if (!buf) return 0;
  if (!s->Read(buf, static_cast<int>(n))) {
    delete[] buf;
    return 0;
  }
  // The stored bytes carry no terminator, so it is added here.
  buf[n] = 0;
  ConnectTo(buf);
  return 1;
}

// Writes up to the first zero byte.
std::ostream& VK_STRING::PrintTo(std::ostream& os) const { return os << rec->data; }

// ---------------------------------------------------------------------------------------------
// Substrings
// ---------------------------------------------------------------------------------------------

VK_SUBSTRING::VK_SUBSTRING(VK_STRING* s, int st, unsigned int len) : string(s), start(st), length(len) {
  // Example: length 5, start 3, length 4: 3 + 4 = 7 > 5, so a warning, but the view is still made.
  // A zero length never warns, and the sum in unsigned long long cannot wrap.
  unsigned int n = s ? s->Length() : 0;
  if (len != 0 && (st < 0 || static_cast<unsigned long long>(st) + len > n)) subStringError(n, st, len);
}

bool VK_SUBSTRING::Valid() const {
  return string && start >= 0 && static_cast<unsigned long long>(start) + length <= string->Length();
}

// Example: "hello" with view (1, 3) assigned "XY": total 5, tail 1, the text becomes "h" + "XY" +
// "o" = "hXYo", and the view now covers 2 bytes.
VK_SUBSTRING& VK_SUBSTRING::operator=(const VK_STRING& t) {
  if (!Valid()) return *this;
  size_t tl = t.Length();
  if (tl == length) {
    // memmove because t may be the viewed string itself, whose buffer then overlaps the target
    // after unshare.
    string->unshare();
    memmove(string->rec->data + start, t.Data(), tl);
    return *this;
  }
  size_t total = string->Length();
  size_t tail = total - start - length;
  char* buf = new char[total - length + tl + 1];
  memcpy(buf, string->Data(), static_cast<size_t>(start));
  memcpy(buf + start, t.Data(), tl);
  memcpy(buf + start + tl, string->Data() + start + length, tail);
  buf[start + tl + tail] = 0;
  string->ConnectTo(buf);
  length = static_cast<unsigned int>(tl);
  return *this;
}

// A null text gives the empty string, which removes the viewed bytes.
VK_SUBSTRING& VK_SUBSTRING::operator=(const char* t) { return *this = VK_STRING(t); }

// Compares a clamped copy of the view, so the caseSensitive switch applies.
vk_boolean VK_SUBSTRING::operator==(const VK_STRING& t) const { return VK_STRING(*this) == t; }
vk_boolean VK_SUBSTRING::operator!=(const VK_STRING& t) const { return VK_STRING(*this) != t; }

// index counts from the view's start, not from its string's.
void VK_SUBSTRING::AssertElement(int index) const {
  if (index < 0 || static_cast<unsigned int>(index) >= length)
    SystemMessage(VK_MSG_WARNING, "VK_STR", 571, 0, indexRangeText, index, length - 1);
}
