// Bitmaps: Windows BMP files decoded by gdk-pixbuf (restricted to its BMP loader), bitmaps
// from pixels, and drawing them into a presentation space.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "gpi_impl.h"

namespace pmgpi {

// An HBITMAP is the address of one of these records, and it counts as a handle only while that
// address is in liveBitmaps.
struct Bitmap {
  cairo_surface_t* surface;  // ARGB32, premultiplied
  // Read from a 1-bit file: its bits (1 where the pixel has palette index 1), rows from the top.
  std::vector<uint8_t> bits;
};

namespace {

// Holds every Bitmap handed out and not yet deleted. bitmapOf looks a handle up here, so a deleted
// or foreign handle is refused instead of being dereferenced.
std::unordered_set<Bitmap*>& liveBitmaps() {
  static std::unordered_set<Bitmap*> live;
  return live;
}

// Takes ownership of the surface. On a failed surface it destroys it and answers 0, so callers
// never destroy it themselves; the bits start empty.
HBITMAP adopt(cairo_surface_t* s) {
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return 0;
  }
  Bitmap* bm = new Bitmap{s, {}};
  liveBitmaps().insert(bm);
  return reinterpret_cast<HBITMAP>(bm);
}

// BMP header fields are little-endian on any host: bytes 0x36 0x00 read as 54.
uint16_t le16(const unsigned char* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24); }

// What we check ourselves before the decoder sees the bytes: that this is a BMP at all,
// that its size is sane (so that a damaged header cannot ask for gigabytes) and that the
// pixel data is all there (the decoder would hand back the part it got).
bool plausibleBmp(const unsigned char* d, size_t n) {
  // 26 bytes reach the last field read for a 12-byte header, the bit depth at offset 24.
  if (n < 26 || d[0] != 'B' || d[1] != 'M') return false;
  // The pixel data offset is at byte 10 and the header size at byte 14.
  uint64_t offset = le32(d + 10);
  uint32_t hdr = le32(d + 14);
  int64_t w, h;
  unsigned bpp;
  uint32_t compression = 0, imageSize = 0, coloursUsed = 0;
  // A 12-byte header has unsigned 16-bit sizes. Longer headers have signed 32-bit sizes and need
  // 54 bytes to read them.
  if (hdr == 12) {
    w = le16(d + 18);
    h = le16(d + 20);
    bpp = le16(d + 24);
  } else if (hdr >= 40 && n >= 14 + 40) {
    w = (int32_t)le32(d + 18);
    h = (int32_t)le32(d + 22);
    bpp = le16(d + 28);
    compression = le32(d + 30);
    imageSize = le32(d + 34);
    coloursUsed = le32(d + 46);
  } else {
    return false;
  }
  // A negative height marks rows stored from the top; only its size matters here.
  if (h < 0) h = -h;
  // Each side may be at most 16384 and the area at most 64 << 20 = 67,108,864 pixels. So 16384 x
  // 4096 passes exactly, and 16384 x 16384 fails.
  if (!(w > 0 && h > 0 && w <= 16384 && h <= 16384 && w * h <= (int64_t)64 << 20)) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // The pixels must start after both headers and inside the data.
  if (offset < 14 + (uint64_t)hdr || offset > n) return false;
  // The palette lies between the header and the pixels.
  uint64_t colours = coloursUsed ? coloursUsed : (bpp <= 8 ? 1u << bpp : 0);
  // Entries are 3 bytes after a 12-byte header and 4 otherwise. For a 40-byte header at 8 bpp, 14
  // + 40 + 1024 = 1078 must not exceed the offset.
  if (colours > 256 || 14 + (uint64_t)hdr + colours * (hdr == 12 ? 3 : 4) > offset) return false;
  switch (compression) {
    case 0:  // plain rows, each padded to four bytes (the last one's padding may be missing)
    case 3: {  // bit fields
      // Rows are padded to four bytes. At w = 10 and 24 bpp a row is (240 + 31) / 32 * 4 = 32
      // bytes, but only 30 are needed from the last row.
      uint64_t row = ((uint64_t)w * bpp + 31) / 32 * 4;
      return offset + row * (uint64_t)(h - 1) + ((uint64_t)w * bpp + 7) / 8 <= n;
    }
    case 1:  // run-length encoded: the size of the runs is in the header
    case 2:
      // Compressed data has no fixed row size, so the header's image size must be nonzero and lie
      // within the data.
      return imageSize > 0 && offset + imageSize <= n;
    // Any other compression is refused.
    default:
      return false;
  }
}

// Copies an 8-bit RGB or RGBA pixbuf into a new premultiplied ARGB32 surface; other sample layouts
// give 0.
HBITMAP fromPixbuf(GdkPixbuf* pb) {
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int nch = gdk_pixbuf_get_n_channels(pb), rs = gdk_pixbuf_get_rowstride(pb);
  bool alpha = gdk_pixbuf_get_has_alpha(pb);
  if (gdk_pixbuf_get_bits_per_sample(pb) != 8 || nch < 3 || w <= 0 || h <= 0) return 0;
  const guchar* src = gdk_pixbuf_read_pixels(pb);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return 0;
  }
  // Direct writes to the data must sit between a flush and mark_dirty so cairo sees them.
  cairo_surface_flush(s);
  unsigned char* dst = cairo_image_surface_get_data(s);
  int ds = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const guchar* sp = src + (size_t)y * rs;
    // Each pixel is a native-endian 32-bit word with alpha in the top byte, which is cairo's
    // ARGB32 layout.
    uint32_t* dp = reinterpret_cast<uint32_t*>(dst + (size_t)y * ds);
    for (int x = 0; x < w; ++x, sp += nch) {
      uint32_t a = alpha ? sp[3] : 255;
      // Premultiplying truncates: a = 128 and r = 255 give 255 * 128 / 255 = 128.
      uint32_t r = sp[0] * a / 255, g = sp[1] * a / 255, b = sp[2] * a / 255;
      dp[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return adopt(s);
}

// The two palette colours (0x00RRGGBB) of a 1-bit BMP, or false for any other depth.
bool monoPalette(const unsigned char* d, size_t n, uint32_t* colours) {
  // Assumes plausibleBmp already passed, so the header size and depth fields are present.
  const uint32_t hdr = le32(d + 14);
  const unsigned bpp = hdr == 12 ? le16(d + 24) : le16(d + 28);
  if (bpp != 1) return false;
  const size_t entry = hdr == 12 ? 3 : 4, at = 14 + hdr;
  // Both entries must lie within the data.
  if (at + 2 * entry > n) return false;
  for (int i = 0; i < 2; ++i) {
    const unsigned char* e = d + at + i * entry;
    // Entries are stored blue, green, red: bytes 00 80 FF give 0xFF8000.
    colours[i] = (uint32_t)e[2] << 16 | (uint32_t)e[1] << 8 | e[0];
  }
  return true;
}

// The bits of a 1-bit file as read: 1 where the pixel has the colour of palette index 1.
std::vector<uint8_t> bitsOf(cairo_surface_t* s, uint32_t setColour) {
  // Masking off the alpha byte compares only the colour of each pixel. Rows come top first, as
  // cairo stores them.
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  std::vector<uint8_t> bits((size_t)w * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(d + (size_t)y * stride);
    for (int x = 0; x < w; ++x) bits[(size_t)y * w + x] = (row[x] & 0xFFFFFF) == setColour ? 1 : 0;
  }
  return bits;
}

}  // namespace

// A null handle, or one not registered, answers nullptr.
Bitmap* bitmapOf(HBITMAP hbm) {
  Bitmap* bm = reinterpret_cast<Bitmap*>(hbm);
  if (!bm || liveBitmaps().find(bm) == liveBitmaps().end()) return nullptr;
  return bm;
}

cairo_surface_t* bitmapSurface(Bitmap* bm) { return bm->surface; }

// Null unless the bitmap was read from a 1-bit file with a non-empty picture.
const std::vector<uint8_t>* bitmapBits(Bitmap* bm) { return bm->bits.empty() ? nullptr : &bm->bits; }

}  // namespace pmgpi

using namespace pmgpi;

// Validates the bytes, feeds all of them to a loader limited to BMP, and converts the result. Any
// failure answers 0.
HBITMAP pmLoadBitmapMemory(const void* data, ULONG size) {
  if (!data || !plausibleBmp(static_cast<const unsigned char*>(data), size)) return 0;
  GError* err = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", &err);
  if (!loader) {
    if (err) g_error_free(err);
    return 0;
  }
  bool ok = gdk_pixbuf_loader_write(loader, static_cast<const guchar*>(data), size, &err);
  // Closing reports images that ended early.
  ok = gdk_pixbuf_loader_close(loader, ok ? &err : nullptr) && ok;
  if (err) g_error_free(err);
  HBITMAP hbm = 0;
  if (ok) {
    GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pb) hbm = fromPixbuf(pb);
    uint32_t palette[2];
    // Only after a successful conversion are the bits of a 1-bit file recorded.
    if (hbm && monoPalette(static_cast<const unsigned char*>(data), size, palette)) {
      // With both entries alike every pixel reads as a clear bit.
      Bitmap* bm = bitmapOf(hbm);
      // A masked pixel never exceeds 0xFFFFFF, so 0xFFFFFFFF matches none.
      bm->bits = bitsOf(bm->surface, palette[1] == palette[0] ? 0xFFFFFFFFu : palette[1]);
    }
  }
  // The pixels were already copied into the surface, so releasing the loader and the pixbuf it
  // holds leaves hbm intact.
  g_object_unref(loader);
  return hbm;
}

// Reads the whole file in 64 KiB chunks before decoding it.
HBITMAP pmLoadBitmapFile(PCSZ path) {
  if (!path) return 0;
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  std::vector<unsigned char> bytes;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    bytes.insert(bytes.end(), buf, buf + n);
    if (bytes.size() > ((size_t)1 << 30)) break;  // no BMP of ours is this large
  }
  // A file over 1 GiB, or a read error, is refused. An empty file also gives 0.
  bool bad = std::ferror(f) || bytes.size() > ((size_t)1 << 30);
  std::fclose(f);
  if (bad || bytes.empty()) return 0;
  return pmLoadBitmapMemory(bytes.data(), (ULONG)bytes.size());
}

// Takes cx * cy words, rows from the top, copied unchanged. They are therefore taken as cairo's
// premultiplied ARGB32.
HBITMAP pmCreateBitmap(LONG cx, LONG cy, const ULONG* argb) {
  if (cx <= 0 || cy <= 0 || cx > 16384 || cy > 16384 || !argb) return 0;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return 0;
  }
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  // The stride may exceed cx * 4, so rows are copied one at a time.
  for (LONG y = 0; y < cy; ++y) std::memcpy(d + (size_t)y * stride, argb + (size_t)y * cx, (size_t)cx * 4);
  cairo_surface_mark_dirty(s);
  return adopt(s);
}

BOOL pmQueryBitmapSize(HBITMAP hbm, SIZEL* size) {
  Bitmap* bm = bitmapOf(hbm);
  if (!bm || !size) return FALSE;
  size->cx = cairo_image_surface_get_width(bm->surface);
  size->cy = cairo_image_surface_get_height(bm->surface);
  return TRUE;
}

// Here y counts from the bottom, while cairo's rows count from the top, hence row h - 1 - y. A bad
// handle or a point outside answers 0xFFFFFFFF. Full transparency answers 0.
ULONG pmQueryBitmapPixel(HBITMAP hbm, LONG x, LONG y) {
  Bitmap* bm = bitmapOf(hbm);
  if (!bm) return 0xFFFFFFFF;
  int w = cairo_image_surface_get_width(bm->surface), h = cairo_image_surface_get_height(bm->surface);
  if (x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFF;
  cairo_surface_flush(bm->surface);
  const unsigned char* d = cairo_image_surface_get_data(bm->surface);
  uint32_t px;
  std::memcpy(&px, d + (size_t)(h - 1 - y) * cairo_image_surface_get_stride(bm->surface) + 4 * (size_t)x, 4);
  uint32_t a = px >> 24;
  if (a == 0) return 0;
  if (a == 255) return px & 0xFFFFFF;
  // Undoes premultiplying: a = 128 with stored red 128 gives 128 * 255 / 128 = 255.
  uint32_t r = ((px >> 16) & 0xFF) * 255 / a, g = ((px >> 8) & 0xFF) * 255 / a, b = (px & 0xFF) * 255 / a;
  return (r << 16) | (g << 8) | b;
}

// Unregistering comes first, so deleting the same handle again finds nothing and answers FALSE.
BOOL GpiDeleteBitmap(HBITMAP hbm) {
  Bitmap* bm = bitmapOf(hbm);
  if (!bm) return FALSE;
  liveBitmaps().erase(bm);
  cairo_surface_destroy(bm->surface);
  delete bm;
  return TRUE;
}

BOOL WinDrawBitmap(HPS hps, HBITMAP hbm, const RECTL* prclSrc, const POINTL* pptlDst, LONG clrFore, LONG clrBack,
                   ULONG fl) {
  PS* ps = lookup(hps);
  Bitmap* bm = bitmapOf(hbm);
  // DBM_STRETCH is the only flag accepted.
  if (!ps || !bm || !pptlDst || (fl & ~(ULONG)DBM_STRETCH)) return FALSE;
  int bw = cairo_image_surface_get_width(bm->surface), bh = cairo_image_surface_get_height(bm->surface);
  // Source part in bitmap pixels, y from the bottom, right/top exclusive.
  RECTL src{0, 0, bw, bh};
  if (prclSrc) {
    src.xLeft = std::max<LONG>(prclSrc->xLeft, 0);
    src.yBottom = std::max<LONG>(prclSrc->yBottom, 0);
    src.xRight = std::min<LONG>(prclSrc->xRight, bw);
    src.yTop = std::min<LONG>(prclSrc->yTop, bh);
  }
  // A source clamped to nothing draws nothing but still succeeds.
  if (src.xRight <= src.xLeft || src.yTop <= src.yBottom) return TRUE;
  double sw = src.xRight - src.xLeft, sh = src.yTop - src.yBottom;
  // Destination in cairo pixels: left, top, width, height.
  double l, t, w, h;
  if (fl & DBM_STRETCH) {
    // With DBM_STRETCH, pptlDst points to a RECTL whose two corners are mapped and rounded. The
    // top is flipped because cairo's y runs downward.
    const RECTL* r = reinterpret_cast<const RECTL*>(pptlDst);
    double ax, ay, bx, by;
    worldToDevice(ps, r->xLeft, r->yBottom, &ax, &ay);
    worldToDevice(ps, r->xRight, r->yTop, &bx, &by);
    ax = std::round(ax), ay = std::round(ay), bx = std::round(bx), by = std::round(by);
    l = ps->origin.x + std::min(ax, bx);
    t = ps->height - ps->origin.y - std::max(ay, by);
    w = std::fabs(bx - ax);
    h = std::fabs(by - ay);
    if (w <= 0 || h <= 0) return TRUE;
  } else {
    double dx, dy;
    worldToDevice(ps, pptlDst->x, pptlDst->y, &dx, &dy);
    dx = std::round(dx), dy = std::round(dy);
    l = ps->origin.x + dx;
    // Unstretched, the point is the lower-left corner. With height 100, origin 0, dy 10 and sh 20,
    // t = 70, covering rows 70 to 90 from the top.
    t = ps->height - ps->origin.y - dy - sh;
    w = sw;
    h = sh;
  }
  // Destinations beyond 1 << 22 = 4,194,304 pixels are refused.
  const double far = 1 << 22;
  if (!(std::fabs(l) <= far && std::fabs(t) <= far && w <= far && h <= far)) return FALSE;
  cairo_t* cr = ps->cr;
  cairo_path_t* keep = nullptr;
  // The clip rectangle below would replace a path or area being built, so that path is copied in
  // device space first and appended again afterwards.
  if (ps->buildingPath || ps->buildingArea) {
    cairo_identity_matrix(cr);
    keep = cairo_copy_path(cr);
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, l, t, w, h);
  cairo_clip(cr);
  cairo_translate(cr, l, t);
  cairo_scale(cr, w / sw, h / sh);
  // The source's top edge becomes a row from the top: with bh = 50 and src.yTop = 40, drawing
  // starts at row 10.
  cairo_set_source_surface(cr, bm->surface, -src.xLeft, -(bh - src.yTop));
  // Nearest-neighbour sampling keeps the pixels sharp when stretched.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_new_path(cr);
  if (keep) {
    cairo_identity_matrix(cr);
    cairo_append_path(cr, keep);
    cairo_path_destroy(keep);
  }
  // The identity matrix was also set outside save and restore, so the world transform is set
  // again.
  cairo_set_matrix(cr, &ps->worldToCairo);
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}
