// A bitmap of the window layer: a picture from the resource module (by number), from a BMP
// file, from a storage stream or from pixels. It keeps its pixels, so that it stores itself
// whole, and makes the platform bitmap it is drawn through on first use.
//
// Stored form, after the object header (class id 5124, marker): width and height (4 bytes
// each, unsigned; both 0 for an empty bitmap, at most 8192 each), then the pixels, rows from
// the bottom, left to right, three bytes each: blue, green, red.
#pragma once

#include <cstdint>
#include <vector>

#include "VK_OBJ.h"
#include "pmdef.h"
#include "vk_win_export.h"

class VK_STORAGE;

class VK_WIN_API VK_BITMAP : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 5124;
  static constexpr uint32_t MaxSide = 8192;

  // Empty: no pixels; drawing it draws nothing and answers false.
  VK_BITMAP();
  // Bitmap resource `id` of the resource module; empty when the module lacks it.
  explicit VK_BITMAP(unsigned short id);
  // A BMP file (see VkFindDataFile for where a bare name is looked up); empty when missing or
  // damaged.
  explicit VK_BITMAP(const char* fileName);
  // Reads its stored form (header included); empty when that fails.
  explicit VK_BITMAP(VK_STORAGE* s);
  // width × height pixels 0x00RRGGBB, rows from the bottom; empty when the sizes are out of range.
  VK_BITMAP(uint32_t width, uint32_t height, const uint32_t* rgb);
  VK_BITMAP(const VK_BITMAP& other);
  VK_BITMAP& operator=(const VK_BITMAP& other);
  ~VK_BITMAP() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  // Same size and pixels.
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  sorted_status CompareTo(const VK_OBJECT* other) const override;
  unsigned Hash() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  // A damaged or truncated form leaves the bitmap unchanged and answers false.
  vk_boolean ReadFrom(VK_STORAGE* s) override;
  std::ostream& PrintTo(std::ostream& os) const override;

  // Replace the picture; false (and the bitmap empty) when the source has none.
  vk_boolean LoadResource(unsigned short id);
  vk_boolean LoadFile(const char* fileName);
  vk_boolean SetPixels(uint32_t width, uint32_t height, const uint32_t* rgb);
  void Clear();

  vk_boolean IsEmpty() const { return width == 0 ? 1 : 0; }
  uint32_t Width() const { return width; }
  uint32_t Height() const { return height; }
  // 0x00RRGGBB of pixel (x, y), y from the bottom; 0xFFFFFFFF outside.
  uint32_t Pixel(uint32_t x, uint32_t y) const;
  // The resource it was loaded from, 0 otherwise.
  unsigned short ResourceId() const { return resourceId; }
  // The platform bitmap (made on first use, owned here); 0 for an empty bitmap.
  HBITMAP GetHandle() const;

 private:
  void dropHandle() const;

  uint32_t width;
  uint32_t height;
  std::vector<uint32_t> pixels;  // rows from the bottom
  unsigned short resourceId;
  mutable HBITMAP handle;
};
