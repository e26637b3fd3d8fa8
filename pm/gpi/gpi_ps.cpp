// Presentation spaces: creation over cairo surfaces, window areas, the default view matrix,
// coordinate conversion, viewing limits and the colour and line attributes.
#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "gpi_impl.h"

namespace pmgpi {

namespace {

// Written into each record by makeSpace and zeroed just before the record is deleted; findSpace
// tests membership in liveSpaces, not this field.
constexpr uint32_t kMagic = 0x50535047;  // "GPSP"

// Handles are the records' addresses; only live ones are accepted.
std::unordered_set<PS*>& liveSpaces() {
  // Being a function-local static, the set is built on its first call, whatever order the
  // program's static objects are initialised in.
  static std::unordered_set<PS*> live;
  return live;
}

// Every change of a colour table gives it a version of its own.
uint64_t lastTableVersion = 0;
// The counter is shared by every space, so two tables carry the same version only when one was
// copied from the other. GpiSavePS and GpiRestorePS compare versions to skip copying the vector
// when nothing changed.
void tableChanged(PS* ps) { ps->tableVersion = ++lastTableVersion; }

// The index colours: the values the components rely on (blue 1, dark gray 8, dark blue 9,
// dark cyan 13, pale gray 15) and a classic 16-colour set around them.
const ULONG kDefaultTable[16] = {
    0xFFFFFF,  // 0 background
    0x0000FF,  // 1 blue
    0xFF0000,  // 2 red
    0xFF00FF,  // 3 pink
    0x00FF00,  // 4 green
    0x00FFFF,  // 5 cyan
    0xFFFF00,  // 6 yellow
    0x000000,  // 7 neutral
    0x808080,  // 8 dark gray
    0x000080,  // 9 dark blue
    0x800000,  // 10 dark red
    0x800080,  // 11 dark pink
    0x008000,  // 12 dark green
    0x008080,  // 13 dark cyan
    0x808000,  // 14 brown
    0xCCCCCC,  // 15 pale gray
};

// The four FIXED elements hold 1.0 as 65536; lM33 is a plain integer.
MATRIXLF identity() {
  MATRIXLF m{};
  m.fxM11 = 65536;
  m.fxM22 = 65536;
  m.lM33 = 1;
  return m;
}

// Matrices as doubles, [row][col], with the fixed elements scaled to reals.
struct Mat {
  // Row 2 holds the translation (lM31, lM32), so a point is a row vector (x, y, 1) multiplied on
  // the left.
  double m[3][3];
};

// Only the four fx-named elements go through fx; the translation and third-column elements are
// already plain integers and are copied as they are.
Mat toMat(const MATRIXLF& f) {
  Mat r{};
  r.m[0][0] = fx(f.fxM11);
  r.m[0][1] = fx(f.fxM12);
  r.m[0][2] = f.lM13;
  r.m[1][0] = fx(f.fxM21);
  r.m[1][1] = fx(f.fxM22);
  r.m[1][2] = f.lM23;
  r.m[2][0] = f.lM31;
  r.m[2][1] = f.lM32;
  r.m[2][2] = f.lM33;
  return r;
}

// NaN fails the range test too, because every comparison with it is false. The flag is only ever
// set to false, so one flag gathers failures over many calls. Examples: 2147483647.4 gives
// 2147483647; 2147483647.5 rounds to 2147483648 and fails; -2.5 gives -3.
LONG clampRound(double v, bool* ok) {
  double r = std::round(v);  // halves away from zero
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
    *ok = false;
    return 0;
  }
  return (LONG)r;
}

// The linear elements are scaled back to 16.16, e.g. 0.5 becomes 32768. All nine are converted
// even after a failure, so on false *out holds zeros mixed with good values; combine and
// aboutCentre discard it in that case.
bool fromMat(const Mat& a, MATRIXLF* out) {
  bool ok = true;
  out->fxM11 = clampRound(a.m[0][0] * 65536.0, &ok);
  out->fxM12 = clampRound(a.m[0][1] * 65536.0, &ok);
  out->lM13 = clampRound(a.m[0][2], &ok);
  out->fxM21 = clampRound(a.m[1][0] * 65536.0, &ok);
  out->fxM22 = clampRound(a.m[1][1] * 65536.0, &ok);
  out->lM23 = clampRound(a.m[1][2], &ok);
  out->lM31 = clampRound(a.m[2][0], &ok);
  out->lM32 = clampRound(a.m[2][1], &ok);
  out->lM33 = clampRound(a.m[2][2], &ok);
  return ok;
}

// a x b: first a, then b (row vectors).
Mat mul(const Mat& a, const Mat& b) {
  // Plain matrix product. With row vectors, p x a x b applies a first, then b.
  Mat r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  return r;
}

// A matrix given as its first n elements, the rest from the identity.
bool partialMatrix(LONG n, const MATRIXLF* given, MATRIXLF* out) {
  // n runs from 0 to 9, and given may be null only when n is 0. The first n LONG-sized elements
  // are copied in the structure's own element order over an identity, so n = 0 yields the
  // identity.
  if (n < 0 || n > 9 || (n > 0 && !given)) return false;
  *out = identity();
  std::memcpy(out, given, sizeof(LONG) * (size_t)n);
  return true;
}

// REPLACE stores m exactly, with no rounding. ADD applies the existing matrix first and m after
// it; PREEMPT applies m first. An unknown option or a result outside the LONG range leaves *target
// untouched and returns false.
bool combine(MATRIXLF* target, const MATRIXLF& m, LONG options) {
  Mat r;
  switch (options) {
    case TRANSFORM_REPLACE:
      *target = m;
      return true;
    case TRANSFORM_ADD:
      r = mul(toMat(*target), toMat(m));
      break;
    case TRANSFORM_PREEMPT:
      r = mul(toMat(m), toMat(*target));
      break;
    default:
      return false;
  }
  MATRIXLF out;
  if (!fromMat(r, &out)) return false;
  *target = out;
  return true;
}

// A context that fails to create returns null before any record exists. The surface gets its own
// reference, so callers may drop theirs. Width and height are read only from image surfaces; a
// vector export sets them afterwards. The record joins liveSpaces last, so findSpace never sees a
// half-built one.
PS* makeSpace(cairo_surface_t* surface, PSKind kind, bool raster) {
  cairo_t* cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return nullptr;
  }
  PS* ps = new PS();
  ps->magic = kMagic;
  ps->kind = kind;
  ps->surface = cairo_surface_reference(surface);
  ps->cr = cr;
  ps->raster = raster;
  if (raster) {
    ps->width = cairo_image_surface_get_width(surface);
    ps->height = cairo_image_surface_get_height(surface);
  }
  ps->view = identity();
  ps->table.assign(kDefaultTable, kDefaultTable + 16);
  tableChanged(ps);
  // 12 in the same 16.16 form the identity uses for 1.0, i.e. 786432.
  ps->charBox.cx = ps->charBox.cy = 12 * 65536;
  // This sets the context; ps->antialias is a separate flag that stays at its default here.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  updateMatrix(ps);
  applyClip(ps, cr, 0, 0);
  liveSpaces().insert(ps);
  return ps;
}

// Only 32-bit image formats pass. Null surfaces, surfaces in an error state, non-image surfaces
// such as PDF or SVG, and other image formats such as A8 are all refused.
bool rasterFormat(cairo_surface_t* s) {
  if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return false;
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_format_t f = cairo_image_surface_get_format(s);
  return f == CAIRO_FORMAT_ARGB32 || f == CAIRO_FORMAT_RGB24;
}

// Each side must be 1 to 32767. A new cairo image starts zeroed, which is black in RGB24, so it is
// painted white, the value of index 0. The caller owns the returned reference.
cairo_surface_t* whiteImage(LONG cx, LONG cy) {
  if (cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

// Negative special colours from CLR_FALSE up to -1 pass in either mode. In RGB mode any 24-bit
// value passes; otherwise c must index the current table, 16 entries by default and up to 256
// after GpiCreateLogColorTable. Example: 16 fails on the default table but passes after a
// CONSECRGB call with start 16 and count 1.
bool validIndex(const PS* ps, LONG c) {
  if (c >= CLR_FALSE && c < 0) return true;
  if (ps->rgbMode) return c >= 0 && c <= 0xFFFFFF;
  return c >= 0 && (size_t)c < ps->table.size();
}

}  // namespace

// Set by every successful findSpace and reset to null when that space is destroyed.
PS* lastLive = nullptr;

// A handle is the record's address, but nothing is read through it until the set confirms the
// record is live. A destroyed or made-up handle returns null.
PS* findSpace(HPS hps) {
  PS* ps = reinterpret_cast<PS*>(hps);
  if (!ps) return nullptr;
  auto& live = liveSpaces();
  if (live.find(ps) == live.end()) return nullptr;
  lastLive = ps;
  return ps;
}

// If a path still sits in the cairo context, it is copied out while useDeviceMatrix is in effect
// and the context path is cleared. A failed copy leaves ps->path null. The world matrix is then
// restored for the caller. Setters of plain attributes use lookupKeepingPath instead, so they
// leave such a path alone.
PS* lookup(HPS hps) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps) return nullptr;
  if (ps->pathInContext) {
    ps->pathInContext = false;
    useDeviceMatrix(ps);
    ps->path = cairo_copy_path(ps->cr);
    cairo_new_path(ps->cr);
    if (ps->path->status != CAIRO_STATUS_SUCCESS) {
      cairo_path_destroy(ps->path);
      ps->path = nullptr;
    }
  }
  useWorldMatrix(ps);
  return ps;
}

// A world point maps to device x = x*m11 + y*m21 + lM31 and device y = x*m12 + y*m22 + lM32. The y
// terms are negated because cairo rows run downward. Example: height 100, origin (0,0) and the
// identity view send world (0,0) to cairo (0.5, 99.5), the centre of the bottom-left pixel.
void updateMatrix(PS* ps) {
  const MATRIXLF& v = ps->view;
  double m11 = fx(v.fxM11), m12 = fx(v.fxM12), m21 = fx(v.fxM21), m22 = fx(v.fxM22);
  // Device pixel (x, y) from the lower left is the centre of cairo pixel
  // (origin.x + x, height - 1 - origin.y - y).
  cairo_matrix_init(&ps->worldToCairo, m11, -m12, m21, -m22, v.lM31 + ps->origin.x + 0.5,
                    ps->height - ps->origin.y - 0.5 - v.lM32);
  // worldToCairo is stored even when it is singular; only the context keeps its previous matrix
  // then.
  ps->viewInvertible = std::fabs(m11 * m22 - m12 * m21) > 1e-12;
  // A singular matrix would put the context into a permanent error state.
  if (ps->viewInvertible) cairo_set_matrix(ps->cr, &ps->worldToCairo);
  // Cleared on every call, whether or not the context matrix was replaced.
  ps->deviceMatrix = false;
}

// The mapping of updateMatrix without the view. Example: height 100 and origin (10,20) send device
// (0,0) to cairo (10.5, 79.5).
void deviceToCairo(const PS* ps, double dx, double dy, double* cx, double* cy) {
  *cx = ps->origin.x + dx + 0.5;
  *cy = ps->height - ps->origin.y - dy - 0.5;
}

// Works in surface pixels under an identity matrix, then puts the caller's matrix back. dx and dy
// move every box left and up, for a context whose pixel (0,0) lies at surface (dx,dy). grow widens
// each box by that many pixels on the left and the right only. Clip boxes are surface pixels with
// y counted up from the bottom.
void applyClip(PS* ps, cairo_t* cr, double dx, double dy, int grow) {
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  // The limits in surface pixels, right exclusive.
  double limitLeft = 0, limitRight = 0, limitBottom = 0, limitTop = 0;
  // Example: height 100, origin (0,0), identity view, limits (10,20)-(30,40). Columns 10 to 31
  // exclusive and cairo rows 59 to 80 exclusive are kept, 21 by 21 pixels covering device rows 20
  // to 40.
  if (ps->hasLimits) {
    // The limits are inclusive world corners; clip to the device pixels they cover.
    const RECTL& l = ps->limits;
    double xs[4], ys[4];
    // The four corners are mapped because a rotated or mirrored view can turn any of them into the
    // extreme.
    worldToDevice(ps, l.xLeft, l.yBottom, &xs[0], &ys[0]);
    worldToDevice(ps, l.xRight, l.yBottom, &xs[1], &ys[1]);
    worldToDevice(ps, l.xLeft, l.yTop, &xs[2], &ys[2]);
    worldToDevice(ps, l.xRight, l.yTop, &xs[3], &ys[3]);
    double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
    for (int i = 1; i < 4; ++i) {
      x0 = std::min(x0, xs[i]);
      x1 = std::max(x1, xs[i]);
      y0 = std::min(y0, ys[i]);
      y1 = std::max(y1, ys[i]);
    }
    // Limits far beyond the surface clip nothing there: keep the numbers within cairo's range.
    const double far = 1 << 22;
    // 1 << 22 is 4194304 pixels; rounding comes before the clamp, so a corner already on a pixel
    // stays there.
    const double px0 = std::clamp(std::round(x0), -far, far), px1 = std::clamp(std::round(x1), -far, far);
    const double py0 = std::clamp(std::round(y0), -far, far), py1 = std::clamp(std::round(y1), -far, far);
    limitLeft = ps->origin.x + px0;
    limitRight = ps->origin.x + px1 + 1;
    limitTop = ps->height - ps->origin.y - py1 - 1;  // cairo's rows, y down
    limitBottom = ps->height - ps->origin.y - py0;
  }
  // Whether some box of the clip is a single column (see rasterize in gpi_draw.cpp).
  bool narrow = false;
  // The width is measured before grow is added, and clip boxes are first narrowed to the limits.
  auto columns = [&](double l, double r) {
    if (ps->hasLimits) l = std::max(l, limitLeft), r = std::min(r, limitRight);
    if (r - l == 1) narrow = true;
  };
  if (!ps->clip.empty()) {
    cairo_new_path(cr);
    for (const RECTL& r : ps->clip) {
      // Boxes are cut to one pixel beyond the surface on each side; a box that ends up empty is
      // skipped, and a clip made only of skipped boxes clips everything away.
      double l = std::max<double>(r.xLeft, -1), rt = std::min<double>(r.xRight, ps->width + 1.0);
      double b = std::max<double>(r.yBottom, -1), t = std::min<double>(r.yTop, ps->height + 1.0);
      if (rt <= l || t <= b) continue;
      columns(l, rt);
      cairo_rectangle(cr, l - grow - dx, ps->height - t - dy, rt - l + 2 * grow, t - b);
    }
    // Winding makes overlapping boxes form a union instead of cancelling where they overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
  } else if (ps->hasLimits) {
    columns(limitLeft, limitRight);
  }
  // Cairo clips intersect, so the limits narrow whatever the window area allows.
  if (ps->hasLimits) {
    cairo_new_path(cr);
    cairo_rectangle(cr, limitLeft - grow - dx, limitTop - dy, limitRight - limitLeft + 2 * grow, limitBottom - limitTop);
    cairo_clip(cr);
  }
  ps->narrowClip = narrow;
  cairo_set_matrix(cr, &saved);
}

// The special values come first, and CLR_DEFAULT depends on background. In RGB mode the low 24
// bits are the colour; otherwise the table is indexed, and an index outside it yields black.
// Example: index 9 on the default table gives 0x000080.
ULONG resolveColor(const PS* ps, LONG c, bool background) {
  switch (c) {
    case CLR_FALSE:
    case CLR_BLACK:
      return 0x000000;
    case CLR_TRUE:
    case CLR_WHITE:
      return 0xFFFFFF;
    case CLR_DEFAULT:
      return background ? 0xFFFFFF : 0x000000;
    default:
      break;
  }
  if (ps->rgbMode) return (ULONG)c & 0xFFFFFF;
  if (c >= 0 && (size_t)c < ps->table.size()) return ps->table[(size_t)c];
  return 0;
}

// Each 8-bit channel becomes a fraction, e.g. 0x808080 gives 128/255, about 0.502, for all three.
void setSourceRGB(cairo_t* cr, ULONG rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

}  // namespace pmgpi

using namespace pmgpi;

// ---------------------------------------------------------------------------------------
// Spaces

HPS pmCreateSurfacePS(cairo_surface_t* target) {
  // The caller keeps its own reference to target; the space holds another. Null from makeSpace
  // comes back as handle 0.
  if (!rasterFormat(target)) return 0;
  PS* ps = makeSpace(target, PSKind::Surface, true);
  return reinterpret_cast<HPS>(ps);
}

// lookup runs first, so a path in the old context is copied out before that context goes. The new
// context is created before the old one is destroyed, so a failure leaves the space as it was.
// Only antialias is carried over; the matrix and clip are rebuilt by updateMatrix and applyClip
// for the new size.
BOOL pmRetargetSurfacePS(HPS hps, cairo_surface_t* target) {
  PS* ps = lookup(hps);
  if (!ps || ps->kind != PSKind::Surface || !rasterFormat(target)) return FALSE;
  if (ps->surface == target) return TRUE;
  cairo_t* cr = cairo_create(target);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return FALSE;
  }
  cairo_set_antialias(cr, cairo_get_antialias(ps->cr));
  cairo_destroy(ps->cr);
  cairo_surface_destroy(ps->surface);
  ps->cr = cr;
  ps->surface = cairo_surface_reference(target);
  ps->width = cairo_image_surface_get_width(target);
  ps->height = cairo_image_surface_get_height(target);
  updateMatrix(ps);
  applyClip(ps, cr, 0, 0);
  return TRUE;
}

// origin is in surface pixels from the bottom left and enters the translation, so the matrix is
// rebuilt. nclip 0 means no clip at all.
BOOL pmSetPSWindowArea(HPS hps, POINTL origin, const RECTL* clip, ULONG nclip) {
  PS* ps = lookup(hps);
  if (!ps || (nclip && !clip)) return FALSE;
  ps->origin = origin;
  ps->clip.assign(clip, clip + nclip);
  if (nclip) {
    // An all-empty clip list clips everything away rather than nothing.
    bool any = false;
    // Example: the single box {5,5,5,9} has zero width, so the list becomes one zero box.
    // applyClip skips that box and clips to an empty path, so nothing can be drawn.
    for (const RECTL& r : ps->clip) any = any || (r.xRight > r.xLeft && r.yTop > r.yBottom);
    if (!any) ps->clip.assign(1, RECTL{0, 0, 0, 0});
  }
  updateMatrix(ps);
  applyClip(ps, ps->cr, 0, 0);
  return TRUE;
}

// lookup copies any in-context path out first, and that path is freed with the rest. The handle
// stops being live before anything is released. The result reports only the export output: a PNG
// is written from the image, while PDF and SVG surfaces are finished so their files are completed
// and their errors show in the surface status.
BOOL pmDestroySurfacePS(HPS hps) {
  PS* ps = lookup(hps);
  if (!ps) return FALSE;
  liveSpaces().erase(ps);
  if (lastLive == ps) lastLive = nullptr;
  BOOL ok = TRUE;
  if (ps->path) cairo_path_destroy(ps->path);
  if (ps->patSource) cairo_pattern_destroy(ps->patSource);
  if (ps->maskCr) cairo_destroy(ps->maskCr);
  if (ps->mask) cairo_surface_destroy(ps->mask);
  releaseFonts(ps);
  cairo_destroy(ps->cr);
  if (ps->kind == PSKind::Export) {
    if (ps->exportKind == PMEXPORT_PNG) {
      ok = cairo_surface_write_to_png(ps->surface, ps->exportPath.c_str()) == CAIRO_STATUS_SUCCESS;
    } else {
      cairo_surface_finish(ps->surface);
      ok = cairo_surface_status(ps->surface) == CAIRO_STATUS_SUCCESS;
    }
  }
  cairo_surface_destroy(ps->surface);
  ps->magic = 0;
  delete ps;
  return ok;
}

// makeSpace takes its own reference, so the local one is dropped; when makeSpace fails, that same
// destroy frees the image.
HPS pmCreateMemoryPS(LONG cx, LONG cy) {
  cairo_surface_t* s = whiteImage(cx, cy);
  if (!s) return 0;
  PS* ps = makeSpace(s, PSKind::Memory, true);
  cairo_surface_destroy(s);
  return reinterpret_cast<HPS>(ps);
}

// No reference is added; the pointer is valid only while the space lives.
cairo_surface_t* pmQueryPSSurface(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->surface : nullptr;
}

// For PDF and SVG exports these are the cx and cy given at creation.
BOOL pmQueryPSSize(HPS hps, SIZEL* size) {
  PS* ps = lookup(hps);
  if (!ps || !size) return FALSE;
  size->cx = ps->width;
  size->cy = ps->height;
  return TRUE;
}

// The flush brings pending drawing into the image memory before it is read.
BOOL pmWriteSurfaceToPNG(cairo_surface_t* surface, PCSZ path) {
  if (!rasterFormat(surface) || !path) return FALSE;
  cairo_surface_flush(surface);
  return cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
}

// Memory, surface and PNG export spaces qualify; PDF and SVG exports do not.
BOOL pmWritePSToPNG(HPS hps, PCSZ path) {
  PS* ps = lookup(hps);
  if (!ps || !ps->raster) return FALSE;
  return pmWriteSurfaceToPNG(ps->surface, path);
}

// A PNG export draws into a white image that is written to path on destroy. PDF and SVG surfaces
// write to path themselves; cairo sizes PDF pages in points. Vector surfaces have no image size,
// so width and height are set after makeSpace and the matrix and clip are rebuilt with them.
HPS pmCreateExportPS(PMEXPORT kind, PCSZ path, LONG cx, LONG cy) {
  if (!path || !*path || cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767) return 0;
  cairo_surface_t* s = nullptr;
  bool raster = false;
  switch (kind) {
    case PMEXPORT_PNG:
      s = whiteImage(cx, cy);
      raster = true;
      break;
    case PMEXPORT_SVG:
      s = cairo_svg_surface_create(path, cx, cy);
      // One device unit is one SVG pixel.
      cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PX);
      break;
    case PMEXPORT_PDF:
      s = cairo_pdf_surface_create(path, cx, cy);
      break;
    default:
      return 0;
  }
  if (!s) return 0;
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return 0;
  }
  PS* ps = makeSpace(s, PSKind::Export, raster);
  cairo_surface_destroy(s);
  if (!ps) return 0;
  ps->exportKind = kind;
  ps->exportPath = path;
  if (!raster) {
    ps->width = cx;
    ps->height = cy;
    updateMatrix(ps);
    applyClip(ps, ps->cr, 0, 0);
  }
  return reinterpret_cast<HPS>(ps);
}

// Only the record's flag changes here; the cairo context keeps the antialias it had.
BOOL pmSetPSAntialias(HPS hps, BOOL on) {
  PS* ps = lookup(hps);
  if (!ps) return FALSE;
  ps->antialias = on != FALSE;
  return TRUE;
}

// An invalid handle also gives FALSE.
BOOL pmQueryPSAntialias(HPS hps) {
  PS* ps = lookup(hps);
  return ps && ps->antialias ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------
// Coordinates

BOOL GpiSetDefaultViewMatrix(HPS hps, LONG lCount, const MATRIXLF* pmat, LONG lOptions) {
  // Only the first lCount elements are supplied; the rest come from the identity. The result is
  // built on a copy, so any failure leaves the view unchanged.
  PS* ps = lookup(hps);
  MATRIXLF m;
  if (!ps || !partialMatrix(lCount, pmat, &m)) return FALSE;
  MATRIXLF v = ps->view;
  if (!combine(&v, m, lOptions)) return FALSE;
  // The products are of integers, so a nonzero result has magnitude at least 1, a real determinant
  // of at least 1/2^32, about 2.3e-10. That is above updateMatrix's 1e-12, so every view accepted
  // here reaches the context. Example: an x scale of 0 gives 0 and fails.
  if ((double)v.fxM11 * v.fxM22 - (double)v.fxM12 * v.fxM21 == 0) return FALSE;
  ps->view = v;
  updateMatrix(ps);
  // Window clip boxes are surface pixels and do not depend on the view; only the limits, world
  // corners, have to be mapped again.
  if (ps->hasLimits) applyClip(ps, ps->cr, 0, 0);
  return TRUE;
}

BOOL GpiQueryDefaultViewMatrix(HPS hps, LONG lCount, MATRIXLF* pmat) {
  PS* ps = lookup(hps);
  if (!ps || lCount < 0 || lCount > 9 || (lCount && !pmat)) return FALSE;
  // Copies the first lCount elements in structure order; lCount 0 copies nothing.
  std::memcpy(pmat, &ps->view, sizeof(LONG) * (size_t)lCount);
  return TRUE;
}

namespace {
// Every space in this range is treated alike: GpiConvert applies only the default view matrix
// between it and device space.
bool isPageSpace(LONG s) { return s >= CVTC_WORLD && s <= CVTC_PAGE; }
}  // namespace

BOOL GpiConvert(HPS hps, LONG lSrc, LONG lTarg, LONG lCount, POINTL* aptl) {
  PS* ps = lookup(hps);
  if (!ps || lCount < 0 || (lCount && !aptl)) return FALSE;
  bool srcDev = lSrc == CVTC_DEVICE, dstDev = lTarg == CVTC_DEVICE;
  if ((!srcDev && !isPageSpace(lSrc)) || (!dstDev && !isPageSpace(lTarg))) return FALSE;
  // Converting within the same side leaves the points as they are.
  if (srcDev == dstDev) return TRUE;
  const MATRIXLF& v = ps->view;
  double a = fx(v.fxM11), b = fx(v.fxM12), c = fx(v.fxM21), d = fx(v.fxM22);
  double det = a * d - b * c;
  // The inverse uses the adjugate divided by det. Example: scale 2 with translation (10,0) maps
  // world (3,4) to device (16,8); back, (6,8) with det 4 gives (12/4, 16/4) = (3,4).
  if (srcDev && std::fabs(det) < 1e-12) return FALSE;
  std::vector<POINTL> out((size_t)lCount);
  bool ok = true;
  for (LONG i = 0; i < lCount; ++i) {
    double x = aptl[i].x, y = aptl[i].y, rx, ry;
    if (dstDev) {
      rx = x * a + y * c + v.lM31;
      ry = x * b + y * d + v.lM32;
    } else {
      x -= v.lM31;
      y -= v.lM32;
      rx = (x * d - y * c) / det;
      ry = (y * a - x * b) / det;
    }
    out[(size_t)i].x = clampRound(rx, &ok);
    out[(size_t)i].y = clampRound(ry, &ok);
  }
  // Results go to a copy first, so a point out of range fails the call with aptl untouched.
  if (!ok) return FALSE;
  std::copy(out.begin(), out.end(), aptl);
  return TRUE;
}

// Only the given matrix is applied, never the view; the handle is only checked, and the third
// column is ignored. With lCountMatrix 0 the matrix is the identity and the points stay the same.
BOOL GpiConvertWithMatrix(HPS hps, LONG lCountp, POINTL* aptl, LONG lCountMatrix, const MATRIXLF* pmat) {
  PS* ps = lookup(hps);
  MATRIXLF m;
  if (!ps || lCountp < 0 || (lCountp && !aptl) || !partialMatrix(lCountMatrix, pmat, &m)) return FALSE;
  Mat r = toMat(m);
  std::vector<POINTL> out((size_t)lCountp);
  bool ok = true;
  for (LONG i = 0; i < lCountp; ++i) {
    double x = aptl[i].x, y = aptl[i].y;
    out[(size_t)i].x = clampRound(x * r.m[0][0] + y * r.m[1][0] + r.m[2][0], &ok);
    out[(size_t)i].y = clampRound(x * r.m[0][1] + y * r.m[1][1] + r.m[2][1], &ok);
  }
  if (!ok) return FALSE;
  std::copy(out.begin(), out.end(), aptl);
  return TRUE;
}

namespace {
// Builds the transform T(-c) x M x T(c) and combines it into *pmat.
BOOL aboutCentre(MATRIXLF* pmat, LONG lOptions, const Mat& lin, const POINTL* pptl) {
  if (!pmat) return FALSE;
  Mat t = lin;
  double cx = pptl ? pptl->x : 0, cy = pptl ? pptl->y : 0;
  t.m[2][0] = cx - (cx * lin.m[0][0] + cy * lin.m[1][0]);
  t.m[2][1] = cy - (cx * lin.m[0][1] + cy * lin.m[1][1]);
  t.m[0][2] = t.m[1][2] = 0;
  t.m[2][2] = 1;
  MATRIXLF m;
  if (!fromMat(t, &m)) return FALSE;
  return combine(pmat, m, lOptions) ? TRUE : FALSE;
}
}  // namespace

// afxScale[0] and afxScale[1] are the x and y factors; the zero-initialised Mat leaves the other
// linear elements 0.
BOOL GpiScale(HPS hps, MATRIXLF* pmat, LONG lOptions, const FIXED* afxScale, const POINTL* pptl) {
  if (!lookup(hps) || !afxScale) return FALSE;
  Mat s{};
  s.m[0][0] = fx(afxScale[0]);
  s.m[1][1] = fx(afxScale[1]);
  return aboutCentre(pmat, lOptions, s, pptl);
}

// With TRANSFORM_REPLACE the matrix becomes a pure translation.
BOOL GpiTranslate(HPS hps, MATRIXLF* pmat, LONG lOptions, const POINTL* pptl) {
  if (!lookup(hps) || !pptl || !pmat) return FALSE;
  MATRIXLF m = identity();
  m.lM31 = pptl->x;
  m.lM32 = pptl->y;
  return combine(pmat, m, lOptions) ? TRUE : FALSE;
}

BOOL GpiRotate(HPS hps, MATRIXLF* pmat, LONG lOptions, FIXED fxAngle, const POINTL* pptl) {
  if (!lookup(hps)) return FALSE;
  // With row vectors, (1,0) goes to (cos a, sin a), so 90 degrees sends (1,0) to (0,1),
  // counter-clockwise with y up. cos 90 degrees, about 6e-17, rounds to 0 in 16.16.
  double a = fx(fxAngle) * M_PI / 180.0;  // degrees, counter-clockwise
  Mat r{};
  r.m[0][0] = std::cos(a);
  r.m[0][1] = std::sin(a);
  r.m[1][0] = -std::sin(a);
  r.m[1][1] = std::cos(a);
  return aboutCentre(pmat, lOptions, r, pptl);
}

BOOL GpiSetViewingLimits(HPS hps, const RECTL* prcl) {
  PS* ps = lookup(hps);
  if (!ps) return FALSE;
  if (prcl) {
    RECTL r = *prcl;
    // Corners given in either order are sorted: (30,40)-(10,20) is stored as (10,20)-(30,40).
    if (r.xLeft > r.xRight) std::swap(r.xLeft, r.xRight);
    if (r.yBottom > r.yTop) std::swap(r.yBottom, r.yTop);
    ps->limits = r;
    ps->hasLimits = true;
  } else {
    ps->hasLimits = false;
  }
  applyClip(ps, ps->cr, 0, 0);
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Saved states

LONG GpiSavePS(HPS hps) {
  // lookupKeepingPath leaves a path in the context as it is. Slots past the depth are kept and
  // reused. A slot whose version matches already holds that very table, so the vector is copied
  // only on a mismatch. The first save returns 1.
  PS* ps = lookupKeepingPath(hps);
  if (!ps || ps->buildingPath || ps->buildingArea) return GPI_ERROR;
  if (ps->saved.size() <= ps->savedDepth) ps->saved.emplace_back();
  PSState& st = ps->saved[ps->savedDepth];
  st.view = ps->view;
  st.hasLimits = ps->hasLimits;
  st.limits = ps->limits;
  st.rgbMode = ps->rgbMode;
  if (st.tableVersion != ps->tableVersion) {
    st.table = ps->table;
    st.tableVersion = ps->tableVersion;
  }
  st.color = ps->color;
  st.backColor = ps->backColor;
  st.mix = ps->mix;
  st.backMix = ps->backMix;
  st.lineType = ps->lineType;
  st.lineWidthGeom = ps->lineWidthGeom;
  st.lineEnd = ps->lineEnd;
  st.lineJoin = ps->lineJoin;
  st.pattern = ps->pattern;
  st.patternSet = ps->patternSet;
  st.arc = ps->arc;
  st.marker = ps->marker;
  st.cur = ps->cur;
  st.antialias = ps->antialias;
  st.charSet = ps->charSet;
  st.charBox = ps->charBox;
  st.charAngle = ps->charAngle;
  st.charShear = ps->charShear;
  return (LONG)++ps->savedDepth;
}

BOOL GpiRestorePS(HPS hps, LONG lPSid) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps || ps->buildingPath || ps->buildingArea) return FALSE;
  // Example: at depth 3, -1 names state 3 and -3 names state 1; -4 and 0 fail.
  const LONG depth = (LONG)ps->savedDepth;
  // A positive id names a state; a negative one counts back from the latest.
  const LONG id = lPSid < 0 ? depth + 1 + lPSid : lPSid;
  if (lPSid == 0 || id < 1 || id > depth) return FALSE;
  const PSState& st = ps->saved[(size_t)id - 1];
  // The named state and all later ones are popped, so the same id cannot be restored twice. The
  // slots stay in the vector for the next saves, and the reference st stays valid.
  ps->savedDepth = (size_t)id - 1;
  // The view and the limits are put back into the context only when they changed: most
  // saved states are restored around drawings that never touch them.
  const bool viewChanged = std::memcmp(&ps->view, &st.view, sizeof st.view) != 0;
  const bool limitsChanged = ps->hasLimits != st.hasLimits ||
                             (st.hasLimits && std::memcmp(&ps->limits, &st.limits, sizeof st.limits) != 0);
  ps->view = st.view;
  ps->hasLimits = st.hasLimits;
  ps->limits = st.limits;
  ps->rgbMode = st.rgbMode;
  if (ps->tableVersion != st.tableVersion) {
    ps->table = st.table;
    ps->tableVersion = st.tableVersion;
  }
  ps->color = st.color;
  ps->backColor = st.backColor;
  ps->mix = st.mix;
  ps->backMix = st.backMix;
  ps->lineType = st.lineType;
  ps->lineWidthGeom = st.lineWidthGeom;
  ps->lineEnd = st.lineEnd;
  ps->lineJoin = st.lineJoin;
  ps->pattern = st.pattern;
  // A set deleted since the save falls back to the default one.
  ps->patternSet = st.patternSet == LCID_DEFAULT || ps->bitmapIds.count(st.patternSet) ? st.patternSet : LCID_DEFAULT;
  ps->arc = st.arc;
  ps->marker = st.marker;
  ps->cur = st.cur;
  ps->antialias = st.antialias;
  // Character sets are checked the same way against the loaded fonts.
  ps->charSet = st.charSet == LCID_DEFAULT || ps->fonts.count(st.charSet) ? st.charSet : LCID_DEFAULT;
  ps->charBox = st.charBox;
  ps->charAngle = st.charAngle;
  ps->charShear = st.charShear;
  if (viewChanged || limitsChanged) {
    lookup(hps);  // the context is used: a finished path goes out of it first
    if (viewChanged) updateMatrix(ps);
    applyClip(ps, ps->cr, 0, 0);
  }
  return TRUE;
}

BOOL GpiQueryViewingLimits(HPS hps, RECTL* prcl) {
  PS* ps = lookup(hps);
  if (!ps || !prcl) return FALSE;
  // Without limits the whole LONG range is reported.
  if (ps->hasLimits)
    *prcl = ps->limits;
  else
    *prcl = RECTL{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Colours and mixes

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                            const LONG* alTable) {
  PS* ps = lookup(hps);
  // Options outside the three known flags are refused.
  if (!ps || (flOptions & ~(ULONG)(LCOL_RESET | LCOL_REALIZABLE | LCOL_PURECOLOR)) || lCount < 0 ||
      (lCount && !alTable))
    return FALSE;
  // The version moves before the format is checked, so a call that returns FALSE later still
  // counts as a change and the next save copies the table.
  tableChanged(ps);
  switch (lFormat) {
    // The default format resets the table whatever the options say.
    case LCOLF_DEFAULT:
      ps->rgbMode = false;
      ps->table.assign(kDefaultTable, kDefaultTable + 16);
      return TRUE;
    case LCOLF_RGB:
      ps->rgbMode = true;
      // The table is kept unless reset, so it is still in place when a later call leaves RGB mode.
      if (flOptions & LCOL_RESET) ps->table.assign(kDefaultTable, kDefaultTable + 16);
      return TRUE;
    case LCOLF_CONSECRGB: {
      // start 0 to 255 and start + count at most 256. Example: start 20 and count 2 on a 16-entry
      // table grow it to 22, with entries 16 to 19 black.
      if (lStart < 0 || lStart > 255 || lCount > 256 - lStart) return FALSE;
      ps->rgbMode = false;
      if (flOptions & LCOL_RESET) ps->table.assign(kDefaultTable, kDefaultTable + 16);
      if (ps->table.size() < (size_t)(lStart + lCount)) ps->table.resize((size_t)(lStart + lCount), 0);
      for (LONG i = 0; i < lCount; ++i) ps->table[(size_t)(lStart + i)] = (ULONG)alTable[i] & 0xFFFFFF;
      return TRUE;
    }
    case LCOLF_INDRGB: {
      // Entries come in (index, RGB) pairs, so an odd count is refused; each index must be 0 to
      // 255.
      if (lCount % 2) return FALSE;
      ps->rgbMode = false;
      if (flOptions & LCOL_RESET) ps->table.assign(kDefaultTable, kDefaultTable + 16);
      for (LONG i = 0; i < lCount; i += 2) {
        LONG idx = alTable[i];
        if (idx < 0 || idx > 255) return FALSE;
        if (ps->table.size() <= (size_t)idx) ps->table.resize((size_t)idx + 1, 0);
        ps->table[(size_t)idx] = (ULONG)alTable[i + 1] & 0xFFFFFF;
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex) {
  PS* ps = lookup(hps);
  // flOptions is not read, and background is false, so CLR_DEFAULT gives black.
  if (!ps || !validIndex(ps, lColorIndex)) return GPI_ALTERROR;
  return (LONG)resolveColor(ps, lColorIndex, false);
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
  PS* ps = lookupKeepingPath(hps);
  // Checked against the current mode and table; if the table later shrinks, resolveColor turns the
  // stored index into black.
  if (!ps || !validIndex(ps, lColor)) return FALSE;
  ps->color = lColor;
  return TRUE;
}

LONG GpiQueryColor(HPS hps) {
  PS* ps = lookup(hps);
  // An invalid handle yields CLR_DEFAULT rather than an error value.
  return ps ? ps->color : CLR_DEFAULT;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps || !validIndex(ps, lColor)) return FALSE;
  ps->backColor = lColor;
  return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->backColor : CLR_DEFAULT;
}

BOOL GpiSetMix(HPS hps, LONG lMixMode) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps) return FALSE;
  // Seven modes are accepted; any other value leaves the mix as it was.
  switch (lMixMode) {
    case FM_DEFAULT:
    case FM_OR:
    case FM_OVERPAINT:
    case FM_XOR:
    case FM_LEAVEALONE:
    case FM_AND:
    case FM_INVERT:
      ps->mix = lMixMode;
      return TRUE;
    default:
      return FALSE;
  }
}

LONG GpiQueryMix(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->mix : GPI_ALTERROR;
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps) return FALSE;
  // Only these three background mixes are accepted.
  if (lMixMode != BM_DEFAULT && lMixMode != BM_OVERPAINT && lMixMode != BM_LEAVEALONE) return FALSE;
  ps->backMix = lMixMode;
  return TRUE;
}

LONG GpiQueryBackMix(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->backMix : GPI_ALTERROR;
}

// ---------------------------------------------------------------------------------------
// Line attributes

BOOL GpiSetLineType(HPS hps, LONG lLineType) {
  PS* ps = lookupKeepingPath(hps);
  // The range check depends on the constants from LINETYPE_DEFAULT to LINETYPE_ALTERNATE being
  // consecutive.
  if (!ps || lLineType < LINETYPE_DEFAULT || lLineType > LINETYPE_ALTERNATE) return FALSE;
  ps->lineType = lLineType;
  return TRUE;
}

LONG GpiQueryLineType(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->lineType : GPI_ALTERROR;
}

BOOL GpiSetLineWidthGeom(HPS hps, LONG lWidth) {
  PS* ps = lookupKeepingPath(hps);
  // Zero is accepted; only negative widths fail.
  if (!ps || lWidth < 0) return FALSE;
  ps->lineWidthGeom = lWidth;
  return TRUE;
}

LONG GpiQueryLineWidthGeom(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->lineWidthGeom : GPI_ALTERROR;
}

BOOL GpiSetLineEnd(HPS hps, LONG lLineEnd) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps || lLineEnd < LINEEND_DEFAULT || lLineEnd > LINEEND_ROUND) return FALSE;
  ps->lineEnd = lLineEnd;
  return TRUE;
}

LONG GpiQueryLineEnd(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->lineEnd : GPI_ALTERROR;
}

BOOL GpiSetLineJoin(HPS hps, LONG lLineJoin) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps || lLineJoin < LINEJOIN_DEFAULT || lLineJoin > LINEJOIN_MITRE) return FALSE;
  ps->lineJoin = lLineJoin;
  return TRUE;
}

LONG GpiQueryLineJoin(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->lineJoin : GPI_ALTERROR;
}

BOOL GpiSetArcParams(HPS hps, const ARCPARAMS* parcp) {
  // Uses lookup, so unlike the colour and line setters it moves any path in the context out first;
  // the parameters are stored without checks.
  PS* ps = lookup(hps);
  if (!ps || !parcp) return FALSE;
  ps->arc = *parcp;
  return TRUE;
}

BOOL GpiQueryArcParams(HPS hps, ARCPARAMS* parcp) {
  PS* ps = lookup(hps);
  if (!ps || !parcp) return FALSE;
  *parcp = ps->arc;
  return TRUE;
}

BOOL GpiSetMarker(HPS hps, LONG lSymbol) {
  PS* ps = lookup(hps);
  // One contiguous range of symbols plus MARKSYM_BLANK is accepted.
  if (!ps || !((lSymbol >= MARKSYM_DEFAULT && lSymbol <= MARKSYM_SMALLCIRCLE) || lSymbol == MARKSYM_BLANK))
    return FALSE;
  ps->marker = lSymbol;
  return TRUE;
}

LONG GpiQueryMarker(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->marker : GPI_ALTERROR;
}

BOOL GpiDrawChain(HPS hps) { return lookup(hps) ? TRUE : FALSE; }
