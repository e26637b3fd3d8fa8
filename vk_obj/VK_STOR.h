// Binary storage stream over one named file: fixed-width little-endian values.
#pragma once

#include <cstdio>

#include "VK_OBJ.h"

class VK_OBJ_API VK_STORAGE : public VK_OBJECT {
 public:
  VK_STORAGE();
  explicit VK_STORAGE(const char* name);
  VK_STORAGE(const VK_STORAGE&) = delete;
  VK_STORAGE& operator=(const VK_STORAGE&) = delete;
  ~VK_STORAGE() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;
  std::ostream& PrintTo(std::ostream& os) const override;
  const unsigned long* IdArray() const override;

  vk_boolean Write(char v);
  vk_boolean Write(unsigned char v);
  vk_boolean Write(short v);
  vk_boolean Write(unsigned short v);
  vk_boolean Write(int v);
  vk_boolean Write(unsigned int v);
  vk_boolean Write(long v);
  vk_boolean Write(unsigned long v);
  vk_boolean Write(float v);
  vk_boolean Write(double v);
  vk_boolean Write(const char* p, int n);
  vk_boolean Write(const short* p, int n);
  vk_boolean Write(const int* p, int n);
  vk_boolean Write(const long* p, int n);
  vk_boolean Write(const float* p, int n);
  vk_boolean Write(const double* p, int n);
  vk_boolean Write(const char* text);

  vk_boolean Read(char& v);
  vk_boolean Read(unsigned char& v);
  vk_boolean Read(short& v);
  vk_boolean Read(unsigned short& v);
  vk_boolean Read(int& v);
  vk_boolean Read(unsigned int& v);
  vk_boolean Read(long& v);
  vk_boolean Read(unsigned long& v);
  vk_boolean Read(float& v);
  vk_boolean Read(double& v);
  vk_boolean Read(char* p, int n);
  vk_boolean Read(short* p, int n);
  vk_boolean Read(int* p, int n);
  vk_boolean Read(long* p, int n);
  vk_boolean Read(float* p, int n);
  vk_boolean Read(double* p, int n);
  // Reads up to and including the first zero byte; the caller's buffer must hold the text.
  vk_boolean Read(char* buffer);
  // The same, bounded: fails, without writing past the buffer, when the text and its zero
  // do not fit into capacity bytes.
  vk_boolean ReadText(char* buffer, unsigned long capacity);

  unsigned long CurrentAddr() const;
  vk_boolean SeekTo(unsigned long offset);
  vk_boolean SeekToEnd();
  vk_boolean IsEmpty() const;
  vk_boolean Exists() const;
  static vk_boolean Exists(const char* name);
  vk_boolean Erase();
  vk_boolean Load(const char* name);
  const char* GetName() const;

  // Bytes left between the current position and the end of the file; loaders use it to
  // refuse counts and lengths that the file cannot hold.
  unsigned long Remaining() const;

  char* name;
  FILE* file;

  // Changes whenever this object opens another file (or the same name anew), so that views of
  // the file kept elsewhere can tell that they belong to an earlier one.
  unsigned long Generation() const { return generation; }

 private:
  unsigned long generation = 0;
  vk_boolean putBytes(const void* p, size_t n);
  vk_boolean getBytes(void* p, size_t n);
  template <typename T>
  vk_boolean putLE(T v, size_t width);
  template <typename T>
  vk_boolean getLE(T& v, size_t width);
};
