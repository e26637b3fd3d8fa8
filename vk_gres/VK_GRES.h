/* The graphics resource module: every mouse pointer, small picture and menu template that the
 * editor asks the window layer for by number. The module holds data only; the window layer
 * loads it through the module calls and finds VkGresFind (and the enumeration calls) by name,
 * so the interface is plain C.
 *
 * Pictures follow the platform's bitmap conventions:
 *  - rows run bottom-up: row 0 is the lowest row, like the hot spot's y and the window
 *    coordinates; each row is padded to a multiple of 4 bytes (`stride`);
 *  - 4 bits per pixel: two pixels a byte, the left one in the high nibble; 8 bits: one palette
 *    index a byte; 24 bits: blue, green, red bytes; 1 bit: eight pixels a byte, the left one in
 *    the most significant bit;
 *  - palette entries are 0x00RRGGBB.
 *
 * A pointer is 32 x 32 pixels. Its `mask` is a 32 x 64 one-bit bitmap (4 bytes a row, bottom-up):
 * rows 0..31 hold the XOR mask, rows 32..63 the AND mask above it. Per pixel:
 *     AND 0, XOR 0   colour pixel: the colour image's pixel, or black in a monochrome pointer
 *     AND 0, XOR 1   white (monochrome pointers only)
 *     AND 1, XOR 0   transparent: the screen shows through
 *     AND 1, XOR 1   the screen's colour inverted
 * A monochrome pointer has depth 1 and no colour image (`pixels` is null).
 *
 * A menu resource carries a menu template in `data`: a 32-bit total length, a 16-bit code page,
 * a 16-bit reserved word and a 16-bit item count, little-endian, followed by the items.
 */
#ifndef VK_GRES_H
#define VK_GRES_H

#include <stddef.h>
#include <stdint.h>

#define VK_GRES_API __attribute__((visibility("default")))

/* Raised whenever VK_GRES_RESOURCE changes shape; a loader compares it with
 * VkGresInterfaceVersion() before it reads any record. */
#define VK_GRES_INTERFACE_VERSION 1

/* Resource kinds, numbered as the platform numbers its resource types. */
enum {
  VK_GRES_POINTER = 1,
  VK_GRES_BITMAP = 2,
  VK_GRES_MENU = 3
};

typedef struct VK_GRES_RESOURCE {
  uint16_t kind;          /* VK_GRES_POINTER, VK_GRES_BITMAP or VK_GRES_MENU */
  uint16_t id;            /* resource number, as the editor asks for it */
  uint16_t width;         /* pixels; 0 for a menu */
  uint16_t height;        /* pixels (a pointer's mask has twice as many rows); 0 for a menu */
  uint16_t depth;         /* bits per pixel of the colour image: 1 (monochrome pointer), 4, 8, 24 */
  int16_t hotX, hotY;     /* pointers: hot spot in pixels from the lower-left corner, y up */
  uint16_t paletteSize;   /* entries in `palette`: 2, 16 or 256; 0 for 24 bits and menus */
  const uint32_t* palette;
  uint32_t stride;        /* bytes per row of `pixels` */
  const uint8_t* pixels;  /* colour image, `height` rows of `stride` bytes; null if none */
  const uint8_t* mask;    /* pointers: AND and XOR masks as described above; else null */
  uint32_t dataSize;      /* menus: bytes of the template in `data` */
  const uint8_t* data;
  const char* subject;    /* what the picture shows, in a few English words */
} VK_GRES_RESOURCE;

#ifdef __cplusplus
extern "C" {
#endif

/* The resource of that kind and number, or null when the module has none. */
VK_GRES_API const VK_GRES_RESOURCE* VkGresFind(unsigned kind, unsigned id);
/* Enumeration: VkGresAt(0) .. VkGresAt(VkGresCount() - 1), ordered by kind, then number;
 * null past the end. */
VK_GRES_API unsigned VkGresCount(void);
VK_GRES_API const VK_GRES_RESOURCE* VkGresAt(unsigned index);
VK_GRES_API unsigned VkGresInterfaceVersion(void);

/* Function types for a loader that looks the calls up by name. */
typedef const VK_GRES_RESOURCE* (*VK_GRES_FIND_FN)(unsigned kind, unsigned id);
typedef unsigned (*VK_GRES_COUNT_FN)(void);
typedef const VK_GRES_RESOURCE* (*VK_GRES_AT_FN)(unsigned index);
typedef unsigned (*VK_GRES_VERSION_FN)(void);

#ifdef __cplusplus
}
#endif

/* Reading single pixels, for loaders that convert the pictures into their own form. These
 * are inline so that they need no look-up in the module. x and y count from the lower-left
 * corner; both must lie inside the picture. */
enum {
  VK_GRES_PIXEL_COLOR = 0,       /* *rgb holds the colour */
  VK_GRES_PIXEL_TRANSPARENT = 1,
  VK_GRES_PIXEL_INVERT = 2
};

static inline unsigned VkGresBit(const uint8_t* rows, unsigned rowBytes, unsigned x, unsigned y) {
  return (rows[(size_t)y * rowBytes + x / 8] >> (7 - x % 8)) & 1u;
}

static inline uint32_t VkGresColorAt(const VK_GRES_RESOURCE* r, unsigned x, unsigned y) {
  const uint8_t* row = r->pixels + (size_t)y * r->stride;
  switch (r->depth) {
    case 24:
      return (uint32_t)row[x * 3] | ((uint32_t)row[x * 3 + 1] << 8) | ((uint32_t)row[x * 3 + 2] << 16);
    case 8:
      return r->palette[row[x]];
    case 4:
      return r->palette[(x % 2) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4)];
    default:
      return r->palette[VkGresBit(r->pixels, r->stride, x, y)];
  }
}

static inline int VkGresPixelAt(const VK_GRES_RESOURCE* r, unsigned x, unsigned y, uint32_t* rgb) {
  if (r->kind == VK_GRES_POINTER && r->mask) {
    const unsigned rowBytes = ((unsigned)r->width + 31) / 32 * 4;
    const unsigned andBit = VkGresBit(r->mask, rowBytes, x, y + r->height);
    const unsigned xorBit = VkGresBit(r->mask, rowBytes, x, y);
    if (andBit) return xorBit ? VK_GRES_PIXEL_INVERT : VK_GRES_PIXEL_TRANSPARENT;
    if (!r->pixels) {
      *rgb = xorBit ? 0xFFFFFFu : 0u;
      return VK_GRES_PIXEL_COLOR;
    }
  }
  *rgb = VkGresColorAt(r, x, y);
  return VK_GRES_PIXEL_COLOR;
}

#endif /* VK_GRES_H */
