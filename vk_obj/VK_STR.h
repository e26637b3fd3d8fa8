// Strings: a byte string whose text is shared between copies until one of them changes, and a
// view of a range of one. The text is single-byte (code page 866); no conversion is ever made.
#pragma once

#include <cstdint>
#include <istream>

#include "VK_OBJ.h"

class VK_SUBSTRING;

// Two little-endian masks, 0x0000 and 0x00FF, picked by the parity of a length when hashing.
struct VK_OBJ_API char_mask {
  constexpr char_mask() : bytes{0, 0, 255, 0} {}
  unsigned short Word(unsigned int parity) const {
    const unsigned char* b = bytes + 2 * (parity & 1);
    return static_cast<unsigned short>(b[0] | b[1] << 8);
  }
  unsigned char bytes[4];
};

class VK_OBJ_API VK_STRING : public VK_OBJECT {
 public:
  VK_STRING();
  VK_STRING(const char* text);  // null gives the empty string
  VK_STRING(unsigned int count, char fill);
  explicit VK_STRING(int value);
  explicit VK_STRING(long value);
  explicit VK_STRING(float value);   // 4 significant digits
  explicit VK_STRING(double value);  // 10 significant digits
  VK_STRING(const VK_SUBSTRING& sub);
  // Copies share the text record.
  VK_STRING(const VK_STRING& other);
  VK_STRING& operator=(const VK_STRING& other);
  ~VK_STRING() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;
  unsigned Hash() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;
  std::ostream& PrintTo(std::ostream& os) const override;

  // A copy with a text record of its own.
  VK_STRING Copy() const;
  unsigned int Length() const;
  // The text, zero-terminated; valid until the string changes or is destroyed.
  const char* Data() const;

  operator int() const;
  operator long() const;
  operator double() const;
  operator float() const;

  vk_boolean operator==(const VK_STRING& t) const;
  vk_boolean operator!=(const VK_STRING& t) const;
  vk_boolean operator<(const VK_STRING& t) const;
  vk_boolean operator>(const VK_STRING& t) const;
  vk_boolean operator<=(const VK_STRING& t) const;
  vk_boolean operator>=(const VK_STRING& t) const;

  // Position of the first occurrence of pattern at or after start (a negative start counts
  // as 0), or -1; case folded when caseSensitive is 0.
  int Index(const VK_STRING& pattern, int start = 0) const;
  // The Rabin-Karp search itself, on the bytes as they are.
  int FindIndex(const VK_STRING& pattern, int start = 0) const;
  vk_boolean Contains(const VK_STRING& pattern) const;
  unsigned HashLiteral() const;
  VK_STRING ToUpper() const;
  VK_STRING ToLower() const;
  // Warns (it does not stop anything) when index is outside the string.
  void AssertElement(int index) const;

  VK_STRING& operator+=(const VK_STRING& s);
  VK_STRING& Prepend(const VK_STRING& s);
  void Resize(unsigned int n);
  // Adopts buffer (allocated with new[]) as the text; a shared record is left to the others.
  void ConnectTo(char* buffer);
  void Init(const char* text);
  VK_SUBSTRING operator()(int start, unsigned int length);

  std::istream& ReadToken(std::istream& in);
  std::istream& ReadLine(std::istream& in);
  std::istream& ReadFile(std::istream& in);

  // Process-wide switches.
  static unsigned char caseSensitive;  // 1: bytes as they are; 0: ignore case
  static unsigned char skipWhite;      // 1: ReadToken and ReadLine skip leading white space
  static unsigned char paranoidCheck;  // 1: search confirms every hash hit byte by byte

 private:
  struct TextRecord {
    char* data;
    uint32_t refs;
  };
  static TextRecord* emptyRecord();
  void releaseRecord();
  // Gives the string a record of its own before a change in place.
  void unshare();
  int compare(const VK_STRING& t) const;

  TextRecord* rec;

  friend class VK_SUBSTRING;
};

VK_OBJ_API VK_STRING operator+(const VK_STRING& s, const char* t);
VK_OBJ_API VK_STRING operator+(const char* t, const VK_STRING& s);
VK_OBJ_API std::istream& operator>>(std::istream& in, VK_STRING& s);

// A view of bytes [start, start + length) of a string, through which the range is compared or
// replaced.
class VK_OBJ_API VK_SUBSTRING {
 public:
  VK_SUBSTRING(VK_STRING* s, int start, unsigned int length);

  // Replaces the viewed bytes. A view outside its string (already warned about when it was
  // made) changes nothing.
  VK_SUBSTRING& operator=(const VK_STRING& t);
  VK_SUBSTRING& operator=(const char* t);
  vk_boolean operator==(const VK_STRING& t) const;
  vk_boolean operator!=(const VK_STRING& t) const;
  void AssertElement(int index) const;

  // Whether the view lies inside its string.
  bool Valid() const;

  VK_STRING* string;
  int start;
  unsigned int length;
};

// The only instance of char_mask.
VK_OBJ_API extern const char_mask vkCharMask;
