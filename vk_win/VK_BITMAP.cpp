/*
 * Keeps a picture as a vector of 0x00RRGGBB pixels, rows from the bottom, with its width, its
 * height and, when it came from the resource module, the resource number. The loaders (resource,
 * file, storage, raw pixels) each replace the whole picture. The platform bitmap used for drawing
 * is cached in handle and built from the pixels by GetHandle only when first asked for. Every
 * change of picture and the destructor free that handle through dropHandle, so a cached handle
 * always shows the current pixels. The static registration lets the factory rebuild a stored
 * bitmap from its class id.
 */
#include "VK_BITMAP.h"

#include <cstring>

#include "VK_FACT.h"
#include "VK_GRES.h"
#include "VK_MISC.h"
#include "VK_STOR.h"
#include "VK_WRES.h"
#include "pmgpi.h"

namespace {

const unsigned long bitmapIds[] = {VK_BITMAP::Id, 4096, 0};

VK_OBJECT* createBitmap() { return new VK_BITMAP(); }

[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_BITMAP::Id, "VK_BITMAP::", createBitmap);

// Accepts the empty size 0 × 0, or both sides from 1 to MaxSide. Examples: (0, 5) is rejected,
// (8192, 1) is accepted, (8193, 1) is rejected.
bool sizeOk(uint32_t w, uint32_t h) {
  if (w == 0 || h == 0) return w == 0 && h == 0;
  return w <= VK_BITMAP::MaxSide && h <= VK_BITMAP::MaxSide;
}

}  // namespace

VK_BITMAP::VK_BITMAP() : width(0), height(0), resourceId(0), handle(0) {}

VK_BITMAP::VK_BITMAP(unsigned short id) : VK_BITMAP() { LoadResource(id); }

VK_BITMAP::VK_BITMAP(const char* fileName) : VK_BITMAP() { LoadFile(fileName); }

VK_BITMAP::VK_BITMAP(VK_STORAGE* s) : VK_BITMAP() { ReadFrom(s); }

VK_BITMAP::VK_BITMAP(uint32_t w, uint32_t h, const uint32_t* rgb) : VK_BITMAP() { SetPixels(w, h, rgb); }

// The copy starts without a handle and builds its own on first use, so two objects never free the
// same platform bitmap.
VK_BITMAP::VK_BITMAP(const VK_BITMAP& other)
    : VK_OBJECT(other), width(other.width), height(other.height), pixels(other.pixels),
      resourceId(other.resourceId), handle(0) {}

VK_BITMAP& VK_BITMAP::operator=(const VK_BITMAP& other) {
  if (this == &other) return *this;
  // The old handle was built from the old pixels, so it is freed here; the next GetHandle builds
  // one from the new pixels.
  dropHandle();
  width = other.width;
  height = other.height;
  pixels = other.pixels;
  resourceId = other.resourceId;
  return *this;
}

VK_BITMAP::~VK_BITMAP() { dropHandle(); }

const char* VK_BITMAP::ClassName() const { return "VK_BITMAP::"; }
unsigned long VK_BITMAP::ClassId() const { return Id; }
const unsigned long* VK_BITMAP::IdArray() const { return bitmapIds; }

vk_boolean VK_BITMAP::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(Id)) return 0;
  const VK_BITMAP* b = static_cast<const VK_BITMAP*>(other);
  return (width == b->width && height == b->height && pixels == b->pixels) ? 1 : 0;
}

// Orders by pixel count first, then by the pixel vectors compared element by element. The 64-bit
// products cannot overflow: a 2 × 3 bitmap (6 pixels) is greater than a 4 × 1 bitmap (4 pixels),
// whatever their pixels.
sorted_status VK_BITMAP::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(Id)) return sorted_unrelated;
  const VK_BITMAP* b = static_cast<const VK_BITMAP*>(other);
  uint64_t a = (uint64_t)width * height, c = (uint64_t)b->width * b->height;
  if (a != c) return a < c ? sorted_less : sorted_greater;
  if (pixels == b->pixels) return sorted_equal;
  return pixels < b->pixels ? sorted_less : sorted_greater;
}

unsigned VK_BITMAP::Hash() const {
  // Seeded from both sides, then each pixel is mixed in by a multiply and an XOR. Unsigned
  // arithmetic wraps, so a large picture cannot overflow the hash.
  unsigned h = width * 31u + height;
  for (uint32_t p : pixels) h = h * 16777619u ^ p;
  return h;
}

VK_OBJECT* VK_BITMAP::NewSpecies() const { return new VK_BITMAP(); }
VK_OBJECT* VK_BITMAP::Duplicate() const { return new VK_BITMAP(*this); }

unsigned long VK_BITMAP::BinaryStoreSize() const {
  // 8 bytes for the two sides and 3 bytes for each pixel, which matches what StoreTo writes.
  return VK_OBJECT::BinaryStoreSize() + 8 + (unsigned long)width * height * 3;
}

// Writes the rows in the order they are held, bottom first. Each pixel is written low byte first,
// so 0x00112233 becomes 0x33, 0x22, 0x11. An empty bitmap writes only its two zero sides.
vk_boolean VK_BITMAP::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  if (!s->Write((unsigned long)width) || !s->Write((unsigned long)height)) return 0;
  if (pixels.empty()) return 1;
  // One row at a time keeps the buffer small for large pictures.
  std::vector<char> row((size_t)width * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t p = pixels[(size_t)y * width + x];
      row[(size_t)x * 3] = (char)(p & 0xFF);
      row[(size_t)x * 3 + 1] = (char)((p >> 8) & 0xFF);
      row[(size_t)x * 3 + 2] = (char)((p >> 16) & 0xFF);
    }
    if (!s->Write(row.data(), (int)row.size())) return 0;
  }
  return 1;
}

vk_boolean VK_BITMAP::ReadFrom(VK_STORAGE* s) {
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  unsigned long w = 0, h = 0;
  if (!s->Read(w) || !s->Read(h)) return 0;
  // On platforms with a 64-bit unsigned long, larger sides would be cut short by the uint32_t
  // casts, so they are refused first.
  if (w > 0xFFFFFFFFul || h > 0xFFFFFFFFul || !sizeOk((uint32_t)w, (uint32_t)h)) return 0;
  // The file must hold every pixel it announces before anything is allocated for them.
  if ((unsigned long long)w * h * 3 > s->Remaining()) return 0;
  // Decoding goes into local buffers. The object is changed only after every row has been read, so
  // any failure above leaves the old picture in place.
  std::vector<uint32_t> px((size_t)w * h);
  std::vector<char> row((size_t)w * 3);
  for (unsigned long y = 0; y < h; ++y) {
    if (!s->Read(row.data(), (int)row.size())) return 0;
    for (unsigned long x = 0; x < w; ++x) {
      const unsigned char* b = reinterpret_cast<const unsigned char*>(&row[x * 3]);
      px[y * w + x] = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16;
    }
  }
  dropHandle();
  width = (uint32_t)w;
  height = (uint32_t)h;
  pixels.swap(px);
  // The picture no longer comes from a resource, so the resource number is reset.
  resourceId = 0;
  return 1;
}

std::ostream& VK_BITMAP::PrintTo(std::ostream& os) const {
  // std::dec changes the stream's flags, so they are saved here and restored before returning.
  std::ios_base::fmtflags flags = os.flags();
  os << "Bitmap " << std::dec << width << " x " << height;
  if (resourceId) os << " (resource " << resourceId << ")";
  os.flags(flags);
  return os;
}

vk_boolean VK_BITMAP::LoadResource(unsigned short id) {
  // Clearing first makes any failure leave the bitmap empty, as the header promises.
  Clear();
  const VK_GRES_RESOURCE* r = VkFindResource(VK_GRES_BITMAP, id);
  if (!r || !r->pixels || r->width == 0 || r->height == 0) {
    SystemMessage(VK_MSG_LOG, "VK_BITMAP", __LINE__, 0, "No bitmap resource %u", (unsigned)id);
    return 0;
  }
  std::vector<uint32_t> px((size_t)r->width * r->height);
  for (unsigned y = 0; y < r->height; ++y)
    for (unsigned x = 0; x < r->width; ++x) px[(size_t)y * r->width + x] = VkGresColorAt(r, x, y) & 0xFFFFFF;
  width = r->width;
  height = r->height;
  pixels.swap(px);
  resourceId = id;
  return 1;
}

vk_boolean VK_BITMAP::LoadFile(const char* fileName) {
  Clear();
  std::string path = VkFindDataFile(fileName);
  HBITMAP hbm = path.empty() ? 0 : pmLoadBitmapFile(path.c_str());
  SIZEL sz{0, 0};
  if (!hbm || !pmQueryBitmapSize(hbm, &sz) || sz.cx <= 0 || sz.cy <= 0 ||
      !sizeOk((uint32_t)sz.cx, (uint32_t)sz.cy)) {
    // A file that loaded but has an unusable size is freed here; it is not kept as the handle.
    if (hbm) GpiDeleteBitmap(hbm);
    SystemMessage(VK_MSG_LOG, "VK_BITMAP", __LINE__, 0, "No bitmap file %s", fileName ? fileName : "");
    return 0;
  }
  std::vector<uint32_t> px((size_t)sz.cx * sz.cy);
  for (LONG y = 0; y < sz.cy; ++y)
    for (LONG x = 0; x < sz.cx; ++x) px[(size_t)y * sz.cx + x] = pmQueryBitmapPixel(hbm, x, y) & 0xFFFFFF;
  width = (uint32_t)sz.cx;
  height = (uint32_t)sz.cy;
  pixels.swap(px);
  // The platform bitmap is adopted as the cached handle rather than rebuilt from the pixels; Clear
  // or the destructor frees it.
  handle = hbm;  // the loaded bitmap is the one drawn
  return 1;
}

vk_boolean VK_BITMAP::SetPixels(uint32_t w, uint32_t h, const uint32_t* rgb) {
  Clear();
  // A pixel array is needed only when the size is not zero. Since sizeOk pairs zeros, w > 0
  // implies h > 0. For 0 × 0 no pixels are read and rgb may be null.
  if (!sizeOk(w, h) || (w && !rgb)) return 0;
  pixels.resize((size_t)w * h);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = rgb[i] & 0xFFFFFF;
  width = w;
  height = h;
  return 1;
}

void VK_BITMAP::Clear() {
  dropHandle();
  width = height = 0;
  pixels.clear();
  resourceId = 0;
}

uint32_t VK_BITMAP::Pixel(uint32_t x, uint32_t y) const {
  // Out-of-range coordinates answer 0xFFFFFFFF, which no stored pixel can equal.
  if (x >= width || y >= height) return 0xFFFFFFFFu;
  return pixels[(size_t)y * width + x];
}

HBITMAP VK_BITMAP::GetHandle() const {
  if (handle || pixels.empty()) return handle;
  // The platform takes premultiplied pixels with rows from the top; these are opaque.
  std::vector<ULONG> argb(pixels.size());
  // Rows are flipped to top-first. With a height of 3, source row y = 0 goes to row 2. Alpha is
  // 0xFF, so premultiplying changes nothing.
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      argb[(size_t)(height - 1 - y) * width + x] = 0xFF000000u | pixels[(size_t)y * width + x];
  handle = pmCreateBitmap((LONG)width, (LONG)height, argb.data());
  return handle;
}

// Declared const because handle is mutable and freeing it does not change the picture.
void VK_BITMAP::dropHandle() const {
  if (handle) GpiDeleteBitmap(handle);
  handle = 0;
}
