// Area patterns: the pattern symbols as 8x8 cells in the foreground colour over the
// background colour, and bitmaps set as the pattern set, tiled from the device origin. A
// monochrome bitmap is a pattern of bits like a cell: its set bits take the foreground colour,
// its clear ones the background colour, or leave what is there under a background mix other
// than overpaint. Monochrome are the bitmaps read from 1-bit files (set: palette index 1) and
// those whose pixels are all black or white (set: black); other bitmaps show their own colours. PDF and SVG pages get the bits under each figure as shapes (drawVectorArea);
// only a figure too large for that gets the tile.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "gpi_impl.h"

namespace pmgpi {

namespace {

// Cells, rows from the top, the leftmost pixel in the high bit. Four-row patterns repeat.
struct Cell {
  uint8_t rows[8];
};

const Cell* cellOf(LONG symbol) {
  static const Cell dense1{{0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77}};
  static const Cell dense2{{0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}};
  static const Cell dense3{{0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55, 0xEE}};
  static const Cell dense4{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
  static const Cell dense5{{0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11}};
  static const Cell dense6{{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
  static const Cell dense7{{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}};
  static const Cell dense8{{0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}};
  static const Cell vert{{0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}};
  static const Cell horiz{{0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}};
  static const Cell diag1{{0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}};  // rising to the right
  static const Cell diag2{{0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99}};
  static const Cell diag3{{0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}};  // falling to the right
  static const Cell diag4{{0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33}};
  static const Cell empty{{0, 0, 0, 0, 0, 0, 0, 0}};
  static const Cell halftone{{0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33}};
  static const Cell hatch{{0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}};
  static const Cell diaghatch{{0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99}};
  switch (symbol) {
    case PATSYM_DENSE1: return &dense1;
    case PATSYM_DENSE2: return &dense2;
    case PATSYM_DENSE3: return &dense3;
    case PATSYM_DENSE4: return &dense4;
    case PATSYM_DENSE5: return &dense5;
    case PATSYM_DENSE6: return &dense6;
    case PATSYM_DENSE7: return &dense7;
    case PATSYM_DENSE8: return &dense8;
    case PATSYM_VERT: return &vert;
    case PATSYM_HORIZ: return &horiz;
    case PATSYM_DIAG1: return &diag1;
    case PATSYM_DIAG2: return &diag2;
    case PATSYM_DIAG3: return &diag3;
    case PATSYM_DIAG4: return &diag4;
    case PATSYM_NOSHADE:
    case PATSYM_BLANK: return &empty;
    case PATSYM_HALFTONE: return &halftone;
    case PATSYM_HATCH: return &hatch;
    case PATSYM_DIAGHATCH: return &diaghatch;
    default: return nullptr;  // solid
  }
}

// A cell as a source of bits: on(x, y) in pattern space, y down, repeating every 8 pixels.
struct CellBits {
  const Cell& c;
  bool on(long x, long y) const { return (c.rows[((y % 8) + 8) % 8] >> (7 - ((x % 8) + 8) % 8)) & 1; }
};

// A monochrome bitmap's set pixels, rows from the top, repeating over its size.
struct MonoBits {
  int w, h;
  const std::vector<uint8_t>* bits;
  bool on(long x, long y) const {
    return (*bits)[(size_t)(((y % h) + h) % h) * w + (size_t)(((x % w) + w) % w)] != 0;
  }
};

cairo_pattern_t* opaque() {
  static cairo_pattern_t* p = cairo_pattern_create_rgba(0, 0, 0, 1);
  return p;
}

// Tiles are aligned so that their bottom row lies on device row 0 and their left column on
// device column 0.
void alignTile(PS* ps, cairo_pattern_t* p) {
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, -ps->origin.x, -(ps->height - ps->origin.y));
  cairo_pattern_set_matrix(p, &m);
}

cairo_pattern_t* cellPattern(const Cell& c, bool forMask, ULONG fg, ULONG bg, bool leaveBack) {
  cairo_surface_t* s = cairo_image_surface_create(forMask ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool on = (c.rows[y] >> (7 - x)) & 1;
      if (forMask) {
        d[y * stride + x] = on ? 0xFF : 0;
      } else {
        uint32_t px = on ? (0xFF000000u | fg) : (leaveBack ? 0u : (0xFF000000u | bg));
        std::memcpy(d + y * stride + 4 * x, &px, 4);
      }
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_surface_destroy(s);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  return p;
}

// A run of foreground pixels in a row, merged with the same run in the rows below it.
struct Band {
  long x, y, width, rows;
};

// The bands of the tiled bits over [x0, x1) x [y0, y1) of pattern space (y down), or false
// when there would be more than `limit` of them.
template <class Bits>
bool bandsOf(const Bits& c, long x0, long y0, long x1, long y1, size_t limit, std::vector<Band>* out) {
  std::map<std::pair<long, long>, size_t> open, next;  // (x, width) of the row above -> band
  for (long y = y0; y < y1; ++y) {
    auto on = [&](long px) { return c.on(px, y); };
    next.clear();
    for (long x = x0; x < x1;) {
      if (!on(x)) {
        ++x;
        continue;
      }
      long end = x;
      while (end < x1 && on(end)) ++end;
      auto it = open.find({x, end - x});
      size_t b;
      if (it != open.end()) {
        b = it->second;
        ++(*out)[b].rows;
      } else {
        if (out->size() >= limit) return false;
        b = out->size();
        out->push_back(Band{x, y, end - x, 1});
      }
      next[{x, end - x}] = b;
      x = end;
    }
    open.swap(next);
  }
  return true;
}

cairo_pattern_t* clear() {
  static cairo_pattern_t* p = cairo_pattern_create_rgba(0, 0, 0, 0);
  return p;
}

// PDF and SVG: the figure (its path, with the fill rule set) filled with its cells as
// rectangles of their own over the background: exactly the pixels the cells set. A viewer draws rectangles exactly at any resolution, where it would resample an
// image pattern (blurred) and tile it (seams). The figure's path is left as it was. False,
// with nothing drawn, when the figure is off the page or needs too many rectangles.
template <class Bits>
bool drawVectorArea(PS* ps, const Bits& c, ULONG fg, ULONG bg, bool leaveBack) {
  cairo_t* cr = ps->cr;
  double ux1, uy1, ux2, uy2;
  cairo_fill_extents(cr, &ux1, &uy1, &ux2, &uy2);
  // Only what lies on the page is drawn.
  ux1 = std::max(ux1, 0.0), uy1 = std::max(uy1, 0.0);
  ux2 = std::min(ux2, double(ps->width)), uy2 = std::min(uy2, double(ps->height));
  if (!(ux2 > ux1) || !(uy2 > uy1)) return false;
  // Pattern space is what alignTile makes of user space (device space while filling).
  const double tx = -ps->origin.x, ty = -(ps->height - ps->origin.y);
  const long x0 = static_cast<long>(std::floor(ux1 + tx)) - 1, x1 = static_cast<long>(std::ceil(ux2 + tx)) + 1;
  const long y0 = static_cast<long>(std::floor(uy1 + ty)) - 1, y1 = static_cast<long>(std::ceil(uy2 + ty)) + 1;
  std::vector<Band> bands;
  if (!bandsOf(c, x0, y0, x1, y1, 200000, &bands)) return false;
  const bool pdf = ps->exportKind == PMEXPORT_PDF;
  // PDF: the shapes go into a recording that fills the figure (drawn straight onto the page
  // under a clip, poppler loses ink at the clip's slanted edges). SVG: straight onto the page
  // under the figure as a clip (cairo's SVG pages lose a copy of a recording destroyed before
  // them).
  cairo_surface_t* rec = nullptr;
  cairo_t* rc = cr;
  cairo_path_t* figure = nullptr;
  double dx = -tx, dy = -ty;
  if (pdf) {
    const cairo_rectangle_t extents{0, 0, double(x1 - x0), double(y1 - y0)};
    rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    rc = cairo_create(rec);
    dx = double(-x0), dy = double(-y0);
  } else {
    figure = cairo_copy_path(cr);
    cairo_save(cr);
    cairo_clip(cr);
  }
  if (!leaveBack) {
    setSourceRGB(rc, bg);
    cairo_paint(rc);
  }
  // In PDF, dots (the diagonal hatches, the dense patterns) are filled one by one: in a path
  // of many, some rasterizers (poppler's) smear ink into the pixel beside each. Lines go into
  // one path: there a path of a single thin shape is snapped to whole pixels, and lines would
  // come out one or two pixels wide, unevenly, at a scale between. SVG takes one path.
  setSourceRGB(rc, fg);
  auto dot = [pdf](const Band& b) { return pdf && b.width * b.rows <= 2; };
  auto rect = [&](const Band& b) { cairo_rectangle(rc, b.x + dx, b.y + dy, double(b.width), double(b.rows)); };
  for (const Band& b : bands)
    if (!dot(b)) rect(b);
  cairo_fill(rc);
  for (const Band& b : bands) {
    if (!dot(b)) continue;
    rect(b);
    cairo_fill(rc);
  }
  if (!pdf) {
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, figure);
    cairo_path_destroy(figure);
    return true;
  }
  cairo_destroy(rc);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(rec);
  cairo_surface_destroy(rec);
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, tx - x0, ty - y0);
  cairo_pattern_set_matrix(p, &m);
  cairo_save(cr);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(p);
  return true;
}

// The set pixels of a bitmap whose pixels are all black or white (opaque), rows from the top;
// false for a bitmap with any other colour.
bool monoBits(cairo_surface_t* s, std::vector<uint8_t>* bits) {
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  cairo_surface_flush(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  if (!d || w <= 0 || h <= 0) return false;
  bits->assign((size_t)w * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t px;
      std::memcpy(&px, d + (size_t)y * stride + 4 * (size_t)x, 4);
      if (px == 0xFF000000u)
        (*bits)[(size_t)y * w + x] = 1;
      else if (px != 0xFFFFFFFFu)
        return false;
    }
  return true;
}

// The tile of a monochrome bitmap in the space's colours (for a mask: opaque on set bits).
cairo_pattern_t* monoPattern(int w, int h, const std::vector<uint8_t>& bits, bool forMask, ULONG fg, ULONG bg,
                             bool leaveBack) {
  cairo_surface_t* s = cairo_image_surface_create(forMask ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool on = bits[(size_t)y * w + x] != 0;
      if (forMask) {
        d[y * stride + x] = on ? 0xFF : 0;
      } else {
        uint32_t px = on ? (0xFF000000u | fg) : (leaveBack ? 0u : (0xFF000000u | bg));
        std::memcpy(d + (size_t)y * stride + 4 * (size_t)x, &px, 4);
      }
    }
  cairo_surface_mark_dirty(s);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  cairo_surface_destroy(s);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  return p;
}

}  // namespace

bool solidArea(const PS* ps) { return ps->patternSet == LCID_DEFAULT && !cellOf(ps->pattern); }

cairo_pattern_t* areaSource(PS* ps, bool forMask) {
  if (ps->patternSet != LCID_DEFAULT) {
    auto it = ps->bitmapIds.find(ps->patternSet);
    Bitmap* bm = it == ps->bitmapIds.end() ? nullptr : bitmapOf(it->second);
    if (!bm) return forMask ? opaque() : nullptr;
    // Not cached: the bitmap may be deleted and another made at the same handle.
    cairo_surface_t* surface = bitmapSurface(bm);
    std::vector<uint8_t> own;
    const std::vector<uint8_t>* read = bitmapBits(bm);
    if (read || monoBits(surface, &own)) {
      const std::vector<uint8_t>& bits = read ? *read : own;
      const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
      const bool leave = ps->backMix != BM_OVERPAINT;
      const ULONG fg = resolveColor(ps, ps->color, false), bg = resolveColor(ps, ps->backColor, true);
      if (!ps->raster && !forMask && drawVectorArea(ps, MonoBits{w, h, &bits}, fg, bg, leave)) return clear();
      if (ps->patSource) cairo_pattern_destroy(ps->patSource);
      ps->patSource = monoPattern(w, h, bits, forMask, fg, bg, leave);
      ps->patKey = ~0ull;
      alignTile(ps, ps->patSource);
      return ps->patSource;
    }
    if (forMask) return opaque();
    if (ps->patSource) cairo_pattern_destroy(ps->patSource);
    ps->patSource = cairo_pattern_create_for_surface(surface);
    ps->patKey = ~0ull;
    cairo_pattern_set_extend(ps->patSource, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(ps->patSource, CAIRO_FILTER_NEAREST);
    alignTile(ps, ps->patSource);
    return ps->patSource;
  }
  const Cell* cell = cellOf(ps->pattern);
  bool leave = ps->backMix != BM_OVERPAINT;
  if (!cell) {
    if (forMask) return opaque();
  } else if (cell->rows[0] == 0 && cell->rows[1] == 0 && cell->rows[2] == 0 && cell->rows[3] == 0 && leave) {
    return nullptr;  // nothing in the foreground, background left alone
  }
  ULONG fg = resolveColor(ps, ps->color, false), bg = resolveColor(ps, ps->backColor, true);
  uint64_t key = ((uint64_t)(ps->pattern & 0xFF) << 56) | ((uint64_t)leave << 55) | ((uint64_t)forMask << 54) |
                 ((uint64_t)fg << 24) | bg;
  // Drawn here already: the caller's fill with a clear source leaves it as it is.
  if (cell && !ps->raster && !forMask && drawVectorArea(ps, CellBits{*cell}, fg, bg, leave))
    return clear();
  if (ps->patSource && ps->patKey == key) {
    if (cell) alignTile(ps, ps->patSource);
    return ps->patSource;
  }
  if (ps->patSource) cairo_pattern_destroy(ps->patSource);
  if (!cell)
    ps->patSource = cairo_pattern_create_rgb(((fg >> 16) & 0xFF) / 255.0, ((fg >> 8) & 0xFF) / 255.0, (fg & 0xFF) / 255.0);
  else
    ps->patSource = cellPattern(*cell, forMask, fg, bg, leave);
  ps->patKey = key;
  if (cell) alignTile(ps, ps->patSource);
  return ps->patSource;
}

}  // namespace pmgpi

using namespace pmgpi;

BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps || !((lPatternSymbol >= PATSYM_DEFAULT && lPatternSymbol <= PATSYM_DIAGHATCH) || lPatternSymbol == PATSYM_BLANK))
    return FALSE;
  ps->pattern = lPatternSymbol;
  return TRUE;
}

LONG GpiQueryPattern(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->pattern : GPI_ALTERROR;
}

BOOL GpiSetPatternSet(HPS hps, LONG lSet) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps) return FALSE;
  if (lSet != LCID_DEFAULT && ps->bitmapIds.find(lSet) == ps->bitmapIds.end()) return FALSE;
  ps->patternSet = lSet;
  return TRUE;
}

LONG GpiQueryPatternSet(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->patternSet : GPI_ALTERROR;
}

BOOL GpiSetBitmapId(HPS hps, HBITMAP hbm, LONG lLcid) {
  PS* ps = lookup(hps);
  if (!ps || lLcid < 1 || lLcid > 254 || !bitmapOf(hbm)) return FALSE;
  if (ps->bitmapIds.count(lLcid) || ps->fonts.count(lLcid)) return FALSE;  // id in use
  ps->bitmapIds[lLcid] = hbm;
  return TRUE;
}

BOOL GpiDeleteSetId(HPS hps, LONG lLcid) {
  PS* ps = lookup(hps);
  if (!ps) return FALSE;
  auto b = ps->bitmapIds.find(lLcid);
  if (b != ps->bitmapIds.end()) {
    ps->bitmapIds.erase(b);
    if (ps->patternSet == lLcid) ps->patternSet = LCID_DEFAULT;
    return TRUE;
  }
  auto f = ps->fonts.find(lLcid);
  if (f != ps->fonts.end()) {
    releaseLogFont(f->second);
    ps->fonts.erase(f);
    if (ps->charSet == lLcid) ps->charSet = LCID_DEFAULT;
    return TRUE;
  }
  return FALSE;
}
