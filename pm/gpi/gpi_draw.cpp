// Figures, paths and areas, and how they reach the pixels: cairo for normal drawing, a
// coverage mask and bitwise mixing for exclusive-or and the other bitwise mixes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gpi_impl.h"

namespace pmgpi {

namespace {

bool paintHas(Paint p, Paint bit) { return ((unsigned)p & (unsigned)bit) != 0; }

bool bitwiseMix(LONG mix) { return mix == FM_XOR || mix == FM_OR || mix == FM_AND || mix == FM_INVERT; }

bool building(const PS* ps) { return ps->buildingPath || ps->buildingArea; }

// Cosmetic lines are one device pixel wide and include both end points (square caps
// centred on pixel centres). Line types are dashed by dashedCopy below.
void setCosmetic(const PS*, cairo_t* cr, bool) {
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// Lit and dark pixel counts of the line types; null for solid lines.
const double* dashOf(LONG lineType, int* n) {
  static const double dot[] = {1, 2}, shortdash[] = {4, 4}, dashdot[] = {6, 2, 1, 2}, doubledot[] = {1, 1, 1, 4},
                      longdash[] = {10, 4}, dashdoubledot[] = {6, 2, 1, 2, 1, 2}, alternate[] = {1, 1};
  switch (lineType) {
    case LINETYPE_DOT: *n = 2; return dot;
    case LINETYPE_SHORTDASH: *n = 2; return shortdash;
    case LINETYPE_DASHDOT: *n = 4; return dashdot;
    case LINETYPE_DOUBLEDOT: *n = 4; return doubledot;
    case LINETYPE_LONGDASH: *n = 2; return longdash;
    case LINETYPE_DASHDOUBLEDOT: *n = 6; return dashdoubledot;
    case LINETYPE_ALTERNATE: *n = 2; return alternate;
    default: *n = 0; return nullptr;
  }
}

// The lit parts of a path (device coordinates) under a line type, as sub-paths to stroke
// solid with square caps. Done here rather than by cairo so that dashes off the visible
// area cost only their length: a huge dashed curve would otherwise take seconds.
cairo_path_t* dashedCopy(const PS* ps, cairo_t* cr, const cairo_path_t* src) {
  int n;
  const double* on = dashOf(ps->lineType, &n);
  cairo_new_path(cr);
  cairo_append_path(cr, src);
  if (!on) {
    cairo_path_t* same = cairo_copy_path(cr);
    cairo_new_path(cr);
    return same;
  }
  // Square caps add half a pixel at each end of a dash; a dot is a sliver.
  double d[6], period = 0;
  const double sliver = 1.0 / 64;
  for (int i = 0; i < n; i += 2) {
    d[i] = on[i] - 1 + sliver;
    d[i + 1] = on[i + 1] + 1 - sliver;
    period += d[i] + d[i + 1];
  }
  double vx1, vy1, vx2, vy2;
  cairo_clip_extents(cr, &vx1, &vy1, &vx2, &vy2);
  vx1 -= 2, vy1 -= 2, vx2 += 2, vy2 += 2;
  cairo_path_t* flat = cairo_copy_path_flat(cr);
  cairo_new_path(cr);
  int k = 0;            // dash index
  double left = d[0];   // length left in it
  bool penDown = false;
  double sx = 0, sy = 0, px = 0, py = 0;
  // A lit dash that starts exactly where a figure ends is still a dot.
  bool dotAtEnd = false;
  double ux = 1, uy = 0;
  auto finishFigure = [&]() {
    if (dotAtEnd) {
      cairo_move_to(cr, px, py);
      cairo_line_to(cr, px + ux * sliver, py + uy * sliver);
    }
    dotAtEnd = false;
  };
  // Moves along the pattern by a length without drawing.
  auto advance = [&](double rest) {
    if (rest <= 0) return;
    penDown = false;
    if (rest > left) {
      rest -= left;
      k = (k + 1) % n;
      left = d[k];
      rest = std::fmod(rest, period);
      while (rest > left) {
        rest -= left;
        k = (k + 1) % n;
        left = d[k];
      }
    }
    left -= rest;
  };
  auto segment = [&](double x0, double y0, double x1, double y1) {
    double len = std::hypot(x1 - x0, y1 - y0);
    if (len <= 0) return;
    dotAtEnd = false;
    ux = (x1 - x0) / len;
    uy = (y1 - y0) / len;
    // The part of the segment inside the visible box, as parameters ta..tb of its length.
    double ta = 0, tb = len;
    auto cut = [&](double p0, double dp, double lo, double hi) {
      if (dp == 0) {
        if (p0 < lo || p0 > hi) tb = -1;
        return;
      }
      double a = (lo - p0) / dp, b = (hi - p0) / dp;
      if (a > b) std::swap(a, b);
      ta = std::max(ta, a);
      tb = std::min(tb, b);
    };
    cut(x0, ux, vx1, vx2);
    cut(y0, uy, vy1, vy2);
    if (!(ta < tb)) {
      advance(len);
      return;
    }
    advance(ta);
    double t = ta;
    while (t < tb) {
      double step = std::min(left, tb - t);
      if (k % 2 == 0) {
        if (!penDown) cairo_move_to(cr, x0 + ux * t, y0 + uy * t);
        cairo_line_to(cr, x0 + ux * (t + step), y0 + uy * (t + step));
        penDown = true;
      }
      t += step;
      left -= step;
      if (left <= 1e-9) {
        k = (k + 1) % n;
        left = d[k];
        penDown = false;
      }
    }
    advance(len - tb);
    dotAtEnd = tb >= len && k % 2 == 0 && !penDown;
  };
  for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
    const cairo_path_data_t* e = &flat->data[i];
    switch (e->header.type) {
      case CAIRO_PATH_MOVE_TO:
        finishFigure();
        // Every figure starts its pattern afresh.
        sx = px = e[1].point.x;
        sy = py = e[1].point.y;
        k = 0;
        left = d[0];
        penDown = false;
        break;
      case CAIRO_PATH_LINE_TO:
        segment(px, py, e[1].point.x, e[1].point.y);
        px = e[1].point.x;
        py = e[1].point.y;
        break;
      case CAIRO_PATH_CLOSE_PATH:
        segment(px, py, sx, sy);
        px = sx;
        py = sy;
        break;
      default:
        break;
    }
  }
  finishFigure();
  cairo_path_destroy(flat);
  cairo_path_t* out = cairo_copy_path(cr);
  cairo_new_path(cr);
  return out;
}

double viewScale(const PS* ps) {
  double a = fx(ps->view.fxM11), b = fx(ps->view.fxM12), c = fx(ps->view.fxM21), d = fx(ps->view.fxM22);
  return std::sqrt(std::fabs(a * d - b * c));
}

void setGeometric(const PS* ps, cairo_t* cr) {
  double w = std::max(1.0, ps->lineWidthGeom * viewScale(ps));
  cairo_set_line_width(cr, w);
  switch (ps->lineEnd) {
    case LINEEND_SQUARE: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
    case LINEEND_ROUND: cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); break;
    default: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
  }
  switch (ps->lineJoin) {
    case LINEJOIN_ROUND: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
    case LINEJOIN_MITRE: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
    default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
  }
  cairo_set_dash(cr, nullptr, 0, 0);
}

void setStroke(const PS* ps, cairo_t* cr, Paint what) {
  if (paintHas(what, Paint::Stroke))
    setGeometric(ps, cr);
  else
    setCosmetic(ps, cr, paintHas(what, Paint::Solid));
}

// Makes sure the scratch mask holds at least w x h pixels.
bool ensureMask(PS* ps, int w, int h) {
  if (ps->mask && w <= ps->maskW && h <= ps->maskH) return true;
  int nw = std::max(w, ps->maskW), nh = std::max(h, ps->maskH);
  nw = std::max(nw, 64);
  nh = std::max(nh, 64);
  cairo_surface_t* m = cairo_image_surface_create(CAIRO_FORMAT_A8, nw, nh);
  if (cairo_surface_status(m) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(m);
    return false;
  }
  if (ps->maskCr) cairo_destroy(ps->maskCr);
  if (ps->mask) cairo_surface_destroy(ps->mask);
  ps->mask = m;
  ps->maskCr = cairo_create(m);
  cairo_set_antialias(ps->maskCr, CAIRO_ANTIALIAS_NONE);
  ps->maskW = nw;
  ps->maskH = nh;
  return true;
}

// A cairo path held outside any context: a copy of a context's path taken in device
// coordinates, destroyed when the holder goes.
class ScopedPath {
 public:
  ScopedPath() = default;
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;
  ~ScopedPath() { Reset(); }
  // Takes the current path of cr (whose matrix is the identity) and leaves cr without one.
  void Take(cairo_t* cr) {
    Reset();
    path = cairo_copy_path(cr);
    cairo_new_path(cr);
  }
  // The lit dashes of src under the space's line type (see dashedCopy).
  void TakeDashes(const PS* ps, cairo_t* cr, const cairo_path_t* src) {
    Reset();
    path = dashedCopy(ps, cr, src);
  }
  void Reset() {
    if (path) cairo_path_destroy(path);
    path = nullptr;
  }
  void AppendTo(cairo_t* cr) const {
    if (path) cairo_append_path(cr, path);
  }
  const cairo_path_t* Get() const { return path; }
  void Swap(ScopedPath& other) { std::swap(path, other.path); }

 private:
  cairo_path_t* path = nullptr;
};

// Makes cr's source what areas are filled with; false when nothing is to be drawn.
bool setAreaSource(PS* ps, cairo_t* cr, bool mask) {
  if (!mask && solidArea(ps)) {
    // A plain colour: no pattern object to make for it.
    setSourceRGB(cr, resolveColor(ps, ps->color, false));
    return true;
  }
  if (cairo_pattern_t* src = areaSource(ps, mask)) {
    cairo_set_source(cr, src);
    return true;
  }
  return false;
}

// The part of the mask a figure is rendered into for a bitwise mix: the surface pixels from
// (x, y), w by h, stand at the mask's (0, 0).
struct MaskBox {
  int x, y, w, h;
};

enum class Raster { Fill, FillPreserve, Stroke };

void rasterizeAsIs(cairo_t* cr, Raster op) {
  switch (op) {
    case Raster::Fill: cairo_fill(cr); break;
    case Raster::FillPreserve: cairo_fill_preserve(cr); break;
    case Raster::Stroke: cairo_stroke(cr); break;
  }
}

// Fills or strokes cr's path with its source. cairo rasterizes a figure without
// antialiasing from the edges left after clipping it to the clip's boxes, and an edge moved
// onto a box's side can close up a gap of a pixel beside it: under a clip holding a box one
// pixel wide, the inside of a stroked outline or the hole of a ring comes out painted in that
// column, so that a repaint of such a column differs from a repaint of the whole. Under such
// a clip the figure is drawn into a group clipped only to the figure itself (with room for
// its line), which the clip then cuts: the column gets what the whole figure gives it. Into
// the mask of a bitwise mix, it is drawn under the clip grown a pixel to the left and right.
void rasterize(PS* ps, cairo_t* cr, Raster op, const MaskBox* box) {
  const bool narrow = ps->raster && (ps->narrowClip || (box && box->w == 1));
  if (!narrow || cairo_get_antialias(cr) != CAIRO_ANTIALIAS_NONE) {
    rasterizeAsIs(cr, op);
    return;
  }
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_pattern_t* source = cairo_pattern_reference(cairo_get_source(cr));
  cairo_save(cr);
  if (box) {
    applyClip(ps, cr, box->x, box->y, 1);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, -1, 0, box->w + 2, box->h);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
  } else {
    // The path's extents, not the fill's or the stroke's: those tessellate it.
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    const double room = 2 + (op == Raster::Stroke ? cairo_get_line_width(cr) * std::max(1.0, cairo_get_miter_limit(cr)) : 0);
    const double far = 1 << 22;
    x1 = std::clamp(std::floor(x1 - room), -far, far), y1 = std::clamp(std::floor(y1 - room), -far, far);
    x2 = std::clamp(std::ceil(x2 + room), -far, far), y2 = std::clamp(std::ceil(y2 + room), -far, far);
    cairo_reset_clip(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    cairo_clip(cr);
  }
  cairo_push_group(cr);
  cairo_set_source(cr, source);
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  rasterizeAsIs(cr, op == Raster::Stroke ? Raster::Stroke : Raster::Fill);
  cairo_pattern_t* group = cairo_pop_group(cr);
  cairo_restore(cr);
  cairo_set_source(cr, group);
  cairo_paint(cr);
  cairo_set_source(cr, source);
  cairo_pattern_destroy(group);
  cairo_pattern_destroy(source);
  cairo_new_path(cr);
  if (op == Raster::FillPreserve) cairo_append_path(cr, path);
  cairo_path_destroy(path);
}

// The one painting of a figure: the path in cr (device coordinates) is filled with the area
// source and stroked with the line, and the separate outline, if any, is stroked cosmetic.
// Painted straight into the surface, or, for a bitwise mix, as coverage into the mask (opaque
// where the figure goes). cr's path is used up.
void paintFigure(PS* ps, cairo_t* cr, Paint what, bool winding, const cairo_path_t* extraOutline,
                 const MaskBox* box) {
  const bool mask = box != nullptr;
  const bool strokes = paintHas(what, Paint::Outline) || paintHas(what, Paint::Stroke);
  if (paintHas(what, Paint::Fill)) {
    cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    if (setAreaSource(ps, cr, mask)) {
      rasterize(ps, cr, strokes ? Raster::FillPreserve : Raster::Fill, box);
    } else if (!strokes) {
      cairo_new_path(cr);
    }
  }
  if (!strokes && !extraOutline) return;
  if (mask)
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
  else
    setSourceRGB(cr, resolveColor(ps, ps->color, false));
  if (strokes) {
    setStroke(ps, cr, what);
    rasterize(ps, cr, Raster::Stroke, box);
  }
  if (extraOutline) {
    cairo_append_path(cr, extraOutline);
    setCosmetic(ps, cr, false);
    rasterize(ps, cr, Raster::Stroke, box);
  }
}

// The device pixels a figure can touch, from the path's points and the pen rather than cairo's
// exact fill and stroke extents: those tessellate the path, which for pathological figures
// costs more than drawing. False when it touches none.
bool figureBounds(PS* ps, Paint what, const cairo_path_t* extraOutline, int* bx, int* by, int* bw, int* bh) {
  cairo_t* cr = ps->cr;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool any = false;
  auto unite = [&](double a, double b, double c, double d) {
    if (c <= a || d <= b) return;
    if (!any) {
      x1 = a, y1 = b, x2 = c, y2 = d, any = true;
    } else {
      x1 = std::min(x1, a), y1 = std::min(y1, b), x2 = std::max(x2, c), y2 = std::max(y2, d);
    }
  };
  double a, b, c, d;
  const bool strokes = paintHas(what, Paint::Outline) || paintHas(what, Paint::Stroke);
  double pen = 1.0;
  if (paintHas(what, Paint::Stroke)) {
    setGeometric(ps, cr);
    double half = cairo_get_line_width(cr) / 2;
    pen = half * (ps->lineJoin == LINEJOIN_MITRE ? cairo_get_miter_limit(cr) : 1.5) + 1;
  }
  cairo_path_extents(cr, &a, &b, &c, &d);
  if (strokes)
    unite(a - pen, b - pen, c + pen, d + pen);
  else if (paintHas(what, Paint::Fill))
    unite(a, b, c, d);
  if (extraOutline) {
    // A separate outline (a box's boundary beside its widened fill), measured in a scratch
    // copy so that the figure's path stays where it is.
    ScopedPath figure;
    figure.Take(cr);
    cairo_append_path(cr, extraOutline);
    cairo_path_extents(cr, &a, &b, &c, &d);
    unite(a - 1, b - 1, c + 1, d + 1);
    cairo_new_path(cr);
    figure.AppendTo(cr);
  }
  double cx1, cy1, cx2, cy2;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  x1 = std::max({x1, cx1, 0.0});
  y1 = std::max({y1, cy1, 0.0});
  x2 = std::min({x2, cx2, (double)ps->width});
  y2 = std::min({y2, cy2, (double)ps->height});
  *bx = (int)std::floor(x1);
  *by = (int)std::floor(y1);
  const int ex = (int)std::ceil(x2), ey = (int)std::ceil(y2);
  *bw = ex - *bx;
  *bh = ey - *by;
  return any && *bw > 0 && *bh > 0;
}

// Bitwise mixing: the figure is rendered without antialiasing into a mask over its own
// bounding box, and the colour's RGB bits are mixed into every covered pixel. Drawing the
// same figure twice in exclusive-or restores every pixel.
LONG renderMasked(PS* ps, Paint what, bool winding, const cairo_path_t* extraOutline) {
  cairo_t* cr = ps->cr;
  if (!ps->raster) return GPI_ERROR;
  int bx, by, bw, bh;
  if (!figureBounds(ps, what, extraOutline, &bx, &by, &bw, &bh)) return GPI_OK;
  if (!ensureMask(ps, bw, bh)) return GPI_ERROR;
  // The mask is all zero between figures: mixPixels clears what it consumed.
  unsigned char* mdata = cairo_image_surface_get_data(ps->mask);
  const int mstride = cairo_image_surface_get_stride(ps->mask);
  ScopedPath figure;
  figure.Take(cr);
  cairo_t* m = ps->maskCr;
  applyClip(ps, m, bx, by);
  // Nothing may land outside the part of the mask that is read (and cleared) afterwards.
  cairo_identity_matrix(m);
  cairo_new_path(m);
  cairo_rectangle(m, 0, 0, bw, bh);
  cairo_clip(m);
  cairo_translate(m, -bx, -by);
  cairo_new_path(m);
  figure.AppendTo(m);
  const MaskBox box{bx, by, bw, bh};
  paintFigure(ps, m, what, winding, extraOutline, &box);
  cairo_surface_flush(ps->mask);
  mixPixels(ps, mdata, mstride, bx, by, bw, bh, resolveColor(ps, ps->color, false), ps->mix);
  cairo_surface_mark_dirty_rectangle(ps->mask, 0, 0, bw, bh);
  return GPI_OK;
}

}  // namespace

void mixPixels(PS* ps, uint8_t* mask, int mstride, int bx, int by, int bw, int bh, ULONG rgb, LONG mix) {
  cairo_surface_flush(ps->surface);
  unsigned char* data = cairo_image_surface_get_data(ps->surface);
  int stride = cairo_image_surface_get_stride(ps->surface);
  const uint32_t bits = rgb & 0xFFFFFF;
  for (int y = 0; y < bh; ++y) {
    uint8_t* mrow = mask + (size_t)y * mstride;
    uint32_t* row = reinterpret_cast<uint32_t*>(data + (size_t)(by + y) * stride) + bx;
    int x = 0;
    while (x < bw) {
      // Skip uncovered runs; most of a box or line mask is empty.
      if (x + 32 <= bw) {
        uint64_t w[4];
        std::memcpy(w, mrow + x, 32);
        if (!(w[0] | w[1] | w[2] | w[3])) {
          x += 32;
          continue;
        }
      }
      if (mrow[x]) {
        uint32_t px = row[x];
        switch (mix) {
          case FM_XOR: px ^= bits; break;
          case FM_OR: px |= bits; break;
          case FM_AND: px &= bits | 0xFF000000u; break;
          case FM_INVERT: px ^= 0xFFFFFFu; break;
          default: break;
        }
        row[x] = px | 0xFF000000u;
        mrow[x] = 0;
      }
      ++x;
    }
  }
  cairo_surface_mark_dirty_rectangle(ps->surface, bx, by, bw, bh);
}

LONG renderPath(PS* ps, Paint what, bool winding, const cairo_path_t* extraOutline) {
  cairo_t* cr = ps->cr;
  LONG rc = GPI_OK;
  // The path is already in device space: stroke widths count in device pixels.
  useDeviceMatrix(ps);
  ScopedPath ownedExtra;
  if (ps->mix != FM_LEAVEALONE) {
    // Line types: the outlines become their lit dashes, stroked solid.
    int dashes = 0;
    dashOf(ps->lineType, &dashes);
    if (dashes && extraOutline) {
      ScopedPath figure;
      figure.Take(cr);
      ownedExtra.TakeDashes(ps, cr, extraOutline);
      extraOutline = ownedExtra.Get();
      figure.AppendTo(cr);
    }
    if (dashes && paintHas(what, Paint::Outline) && !paintHas(what, Paint::Solid)) {
      ScopedPath figure, dashed;
      figure.Take(cr);
      dashed.TakeDashes(ps, cr, figure.Get());
      if (paintHas(what, Paint::Fill)) {
        // The fill keeps the figure; its outline's dashes go with any separate outline.
        ScopedPath both;
        ownedExtra.AppendTo(cr);
        dashed.AppendTo(cr);
        both.Take(cr);
        ownedExtra.Swap(both);
        extraOutline = ownedExtra.Get();
        figure.AppendTo(cr);
        what = Paint::Fill;
      } else {
        dashed.AppendTo(cr);
        what = Paint::OutlineSolid;
      }
    }
    if (bitwiseMix(ps->mix)) {
      rc = renderMasked(ps, what, winding, extraOutline);
    } else {
      cairo_set_antialias(cr, ps->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
      paintFigure(ps, cr, what, winding, extraOutline, nullptr);
      if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) rc = GPI_ERROR;
    }
  }
  cairo_new_path(cr);
  useWorldMatrix(ps);
  return rc;
}

}  // namespace pmgpi

using namespace pmgpi;

namespace {

// Device coordinates beyond this many pixels are refused as an overflow: cairo keeps
// coordinates in 24.8 fixed point and would wrap them.
constexpr double kDeviceLimit = 1 << 22;

bool inRange(const PS* ps, const POINTL* p, LONG n) {
  for (LONG i = 0; i < n; ++i) {
    double dx, dy;
    worldToDevice(ps, p[i].x, p[i].y, &dx, &dy);
    if (!(std::fabs(dx) <= kDeviceLimit && std::fabs(dy) <= kDeviceLimit)) return false;
  }
  return true;
}

// A world point added to the context's path under whichever matrix it has.
void pathTo(PS* ps, const POINTL& p, bool move) {
  double x = p.x, y = p.y;
  if (ps->deviceMatrix) worldToCairoPoint(ps, x, y, &x, &y);
  if (move)
    cairo_move_to(ps->cr, x, y);
  else
    cairo_line_to(ps->cr, x, y);
}

// Starts a figure at the current position: a fresh path when drawing directly, a new or
// continued sub-path when a path or area is being built.
void beginFigure(PS* ps) {
  cairo_t* cr = ps->cr;
  if (building(ps)) {
    if (!ps->subpathOpen) {
      pathTo(ps, ps->cur, true);
      ps->subpathOpen = true;
    }
    return;
  }
  cairo_new_path(cr);
  cairo_move_to(cr, ps->cur.x, ps->cur.y);
}

// The space for moves and lines: while a path is built they only add to it, in device
// pixels; otherwise they are drawn at once, with the context as lookup leaves it.
PS* lookupForLines(HPS hps) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps) return nullptr;
  if (!building(ps)) return lookup(hps);
  useDeviceMatrix(ps);
  return ps;
}

LONG endFigure(PS* ps, Paint what) {
  if (building(ps)) return GPI_OK;
  return renderPath(ps, what, false, nullptr);
}

// Keeps a path under construction across a drawing call that needs the context's path.
struct PathKeeper {
  PS* ps;
  ScopedPath saved;
  explicit PathKeeper(PS* p) : ps(p) {
    if (building(ps)) {
      cairo_identity_matrix(ps->cr);
      saved.Take(ps->cr);
      cairo_set_matrix(ps->cr, &ps->worldToCairo);
    }
  }
  ~PathKeeper() {
    if (saved.Get()) {
      cairo_identity_matrix(ps->cr);
      cairo_new_path(ps->cr);
      saved.AppendTo(ps->cr);
      cairo_set_matrix(ps->cr, &ps->worldToCairo);
    }
  }
};

// Quadratic Bezier from the current point as a cubic.
void quadTo(cairo_t* cr, double x0, double y0, double cx, double cy, double x1, double y1) {
  cairo_curve_to(cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0), x1 + 2.0 / 3.0 * (cx - x1),
                 y1 + 2.0 / 3.0 * (cy - y1), x1, y1);
}

// The arc from p0 through p1 to p2 on the shape of the arc parameters: in the space where
// that shape is a circle, the circle through the three points.
void arcPath(PS* ps, const POINTL& p0, const POINTL& p1, const POINTL& p2) {
  cairo_t* cr = ps->cr;
  double P = ps->arc.lP, Q = ps->arc.lQ, R = ps->arc.lR, S = ps->arc.lS;
  // Shape space -> world: x = P*u + R*v, y = S*u + Q*v.
  double det = P * Q - R * S;
  cairo_matrix_t shape;
  if (std::fabs(det) < 1e-9)
    cairo_matrix_init_identity(&shape);
  else
    cairo_matrix_init(&shape, P, S, R, Q, 0, 0);
  cairo_matrix_t inv = shape;
  cairo_matrix_invert(&inv);
  double u[3] = {(double)p0.x, (double)p1.x, (double)p2.x}, v[3] = {(double)p0.y, (double)p1.y, (double)p2.y};
  for (int i = 0; i < 3; ++i) cairo_matrix_transform_point(&inv, &u[i], &v[i]);
  double ax = u[0], ay = v[0], bx = u[1], by = v[1], cx = u[2], cy = v[2];
  double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  double scale = std::max({std::fabs(ax - bx), std::fabs(ay - by), std::fabs(cx - bx), std::fabs(cy - by), 1.0});
  if (std::fabs(d) < 1e-9 * scale * scale) {
    // Collinear points: the platform draws the two straight lines.
    cairo_line_to(cr, p1.x, p1.y);
    cairo_line_to(cr, p2.x, p2.y);
    return;
  }
  double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  double r = std::hypot(ax - ux, ay - uy);
  double t0 = std::atan2(ay - uy, ax - ux), t1 = std::atan2(by - uy, bx - ux), t2 = std::atan2(cy - uy, cx - ux);
  auto ccw = [](double from, double to) {
    double s = to - from;
    while (s < 0) s += 2 * M_PI;
    while (s >= 2 * M_PI) s -= 2 * M_PI;
    return s;
  };
  bool counter = ccw(t0, t1) <= ccw(t0, t2);
  cairo_save(cr);
  cairo_transform(cr, &shape);
  cairo_matrix_t toDevice;
  cairo_get_matrix(cr, &toDevice);
  // The longest axis the circle gets on the device (bounded from above).
  double rdev = r * (std::fabs(toDevice.xx) + std::fabs(toDevice.xy) + std::fabs(toDevice.yx) + std::fabs(toDevice.yy));
  if (!(rdev <= 65536)) {
    // A nearly straight arc of a huge circle: cairo would cut it into a vast number of
    // curves. A fine chord polygon looks the same.
    double sweep = counter ? ccw(t0, t2) : -ccw(t2, t0);
    for (int i = 1; i <= 256; ++i) {
      double t = t0 + sweep * i / 256;
      cairo_line_to(cr, ux + r * std::cos(t), uy + r * std::sin(t));
    }
  } else if (counter)
    cairo_arc(cr, ux, uy, r, t0, t0 + ccw(t0, t2));
  else
    cairo_arc_negative(cr, ux, uy, r, t0, t0 - ccw(t2, t0));
  cairo_restore(cr);
  // End exactly on the given point.
  cairo_line_to(cr, p2.x, p2.y);
}

}  // namespace

BOOL GpiMove(HPS hps, const POINTL* pptl) {
  // Outside a path a move only sets the current position: the context is not touched.
  PS* ps = lookupKeepingPath(hps);
  if (!ps || !pptl) return FALSE;
  ps->cur = *pptl;
  if (building(ps)) {
    useDeviceMatrix(ps);
    pathTo(ps, *pptl, true);
    ps->subpathOpen = true;
  }
  return TRUE;
}

BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptl) { return GpiMove(hps, pptl); }

BOOL GpiQueryCurrentPosition(HPS hps, POINTL* pptl) {
  PS* ps = lookup(hps);
  if (!ps || !pptl) return FALSE;
  *pptl = ps->cur;
  return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* pptl) {
  PS* ps = lookupForLines(hps);
  if (!ps || !pptl || !inRange(ps, &ps->cur, 1) || !inRange(ps, pptl, 1)) return GPI_ERROR;
  beginFigure(ps);
  pathTo(ps, *pptl, false);
  ps->cur = *pptl;
  return endFigure(ps, Paint::Outline);
}

LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptl) {
  PS* ps = lookupForLines(hps);
  if (!ps || lCount < 0 || (lCount && !aptl) || !inRange(ps, &ps->cur, 1) || !inRange(ps, aptl, lCount))
    return GPI_ERROR;
  if (!lCount) return GPI_OK;
  beginFigure(ps);
  for (LONG i = 0; i < lCount; ++i) pathTo(ps, aptl[i], false);
  ps->cur = aptl[lCount - 1];
  return endFigure(ps, Paint::Outline);
}

LONG GpiPolyFillet(HPS hps, LONG lCount, const POINTL* aptl) {
  PS* ps = lookup(hps);
  if (!ps || lCount < 0 || (lCount && !aptl) || !inRange(ps, &ps->cur, 1) || !inRange(ps, aptl, lCount))
    return GPI_ERROR;
  if (!lCount) return GPI_OK;
  beginFigure(ps);
  cairo_t* cr = ps->cr;
  if (lCount == 1) {
    cairo_line_to(cr, aptl[0].x, aptl[0].y);
  } else {
    // Control polygon q0 (current position), q1 .. qn; the curve starts at q0, ends at qn
    // and passes through the midpoints of the inner edges, tangent to every edge.
    auto q = [&](LONG i) -> POINTL { return i == 0 ? ps->cur : aptl[i - 1]; };
    double sx = ps->cur.x, sy = ps->cur.y;
    for (LONG i = 1; i < lCount; ++i) {
      POINTL c = q(i), nx = q(i + 1);
      double ex, ey;
      if (i == lCount - 1) {
        ex = nx.x;
        ey = nx.y;
      } else {
        ex = (c.x + (double)nx.x) / 2;
        ey = (c.y + (double)nx.y) / 2;
      }
      quadTo(cr, sx, sy, c.x, c.y, ex, ey);
      sx = ex;
      sy = ey;
    }
  }
  ps->cur = aptl[lCount - 1];
  return endFigure(ps, Paint::Outline);
}

LONG GpiPointArc(HPS hps, const POINTL* aptl) {
  PS* ps = lookup(hps);
  if (!ps || !aptl || !inRange(ps, &ps->cur, 1) || !inRange(ps, aptl, 2)) return GPI_ERROR;
  POINTL p0 = ps->cur;
  beginFigure(ps);
  arcPath(ps, p0, aptl[0], aptl[1]);
  ps->cur = aptl[1];
  return endFigure(ps, Paint::Outline);
}

LONG GpiFullArc(HPS hps, LONG lControl, FIXED fxMult) {
  PS* ps = lookup(hps);
  if (!ps || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL || fxMult <= 0 || !inRange(ps, &ps->cur, 1))
    return GPI_ERROR;
  cairo_t* cr = ps->cr;
  double m = fx(fxMult);
  double extent = m * std::max({std::fabs((double)ps->arc.lP), std::fabs((double)ps->arc.lQ),
                                std::fabs((double)ps->arc.lR), std::fabs((double)ps->arc.lS)});
  const MATRIXLF& v = ps->view;
  double viewMax = std::max({std::fabs(fx(v.fxM11)), std::fabs(fx(v.fxM12)), std::fabs(fx(v.fxM21)), std::fabs(fx(v.fxM22))});
  if (!(extent * viewMax * 2 <= kDeviceLimit)) return GPI_ERROR;
  cairo_matrix_t shape;
  cairo_matrix_init(&shape, ps->arc.lP * m, ps->arc.lS * m, ps->arc.lR * m, ps->arc.lQ * m, ps->cur.x, ps->cur.y);
  if (!building(ps)) cairo_new_path(cr);
  cairo_save(cr);
  cairo_transform(cr, &shape);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
  ps->subpathOpen = false;
  if (building(ps)) return GPI_OK;
  return renderPath(ps, (Paint)lControl, false, nullptr);
}

LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptl, LONG lHRound, LONG lVRound) {
  PS* ps = lookup(hps);
  if (!ps || !pptl || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL || lHRound < 0 || lVRound < 0 ||
      !inRange(ps, &ps->cur, 1) || !inRange(ps, pptl, 1))
    return GPI_ERROR;
  cairo_t* cr = ps->cr;
  double x0 = std::min(ps->cur.x, pptl->x), x1 = std::max(ps->cur.x, pptl->x);
  double y0 = std::min(ps->cur.y, pptl->y), y1 = std::max(ps->cur.y, pptl->y);
  double rx = std::min(lHRound / 2.0, (x1 - x0) / 2), ry = std::min(lVRound / 2.0, (y1 - y0) / 2);
  auto boxPath = [&](double grow) {
    // grow is in device pixels: the fill covers the boundary pixels, which sit on the
    // corners' pixel centres.
    cairo_new_sub_path(cr);
    if (rx <= 0 || ry <= 0) {
      if (grow > 0) {
        double ax, ay, bx, by;
        worldToDevice(ps, x0, y0, &ax, &ay);
        worldToDevice(ps, x1, y1, &bx, &by);
        double l, t, r, b;
        deviceToCairo(ps, std::min(ax, bx) - grow, std::max(ay, by) + grow, &l, &t);
        deviceToCairo(ps, std::max(ax, bx) + grow, std::min(ay, by) - grow, &r, &b);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, l, t, r - l, b - t);
        cairo_set_matrix(cr, &ps->worldToCairo);
      } else {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y0);
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, x0, y1);
        cairo_close_path(cr);
      }
      return;
    }
    cairo_save(cr);
    auto corner = [&](double cx, double cy, double a0) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx, ry);
      cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
      cairo_restore(cr);
    };
    corner(x1 - rx, y0 + ry, -M_PI / 2);
    corner(x1 - rx, y1 - ry, 0);
    corner(x0 + rx, y1 - ry, M_PI / 2);
    corner(x0 + rx, y0 + ry, M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
  };
  if (building(ps)) {
    boxPath(0);
    ps->subpathOpen = false;
    return GPI_OK;
  }
  cairo_new_path(cr);
  const MATRIXLF& v = ps->view;
  bool axisAligned = v.fxM12 == 0 && v.fxM21 == 0;
  bool square = rx <= 0 || ry <= 0;
  if ((lControl & DRO_FILL) && axisAligned && square) {
    boxPath(0.5);
    if (lControl == DRO_FILL) return renderPath(ps, Paint::Fill, false, nullptr);
    // Fill and outline: the widened fill covers the outline's pixels; the outline is drawn
    // as well so that it keeps its own colour and line type over a pattern.
    ScopedPath fill, outline;
    fill.Take(cr);
    boxPath(0);
    cairo_identity_matrix(cr);
    outline.Take(cr);
    cairo_set_matrix(cr, &ps->worldToCairo);
    fill.AppendTo(cr);
    return renderPath(ps, Paint::Fill, false, outline.Get());
  }
  boxPath(0);
  return renderPath(ps, (Paint)lControl, false, nullptr);
}

LONG GpiMarker(HPS hps, const POINTL* pptl) { return GpiPolyMarker(hps, 1, pptl); }

LONG GpiPolyMarker(HPS hps, LONG lCount, const POINTL* aptl) {
  PS* ps = lookup(hps);
  if (!ps || lCount < 0 || (lCount && !aptl) || building(ps) || !inRange(ps, aptl, lCount)) return GPI_ERROR;
  if (!lCount) return GPI_OK;
  ps->cur = aptl[lCount - 1];
  if (ps->marker == MARKSYM_BLANK) return GPI_OK;
  // Markers are 7 by 7 pixel pictures centred on the point, the same size under any view.
  static const char* const shapes[] = {
      "#.....#.#...#...#.#.....#.....#.#...#...#.#.....#",  // cross
      "...#......#......#...#######...#......#......#...",  // plus
      "...#.....#.#...#...#.#.....#.#...#...#.#.....#...",  // diamond
      "########.....##.....##.....##.....##.....########",  // square
      "...#...#..#..#.#.#.#...###...#.#.#.#..#..#...#...",  // six-point star
      "#..#..#.#.#.#...###..#######..###...#.#.#.#..#..#",  // eight-point star
      "...#.....###...#####.#######.#####...###.....#...",  // solid diamond
      "#################################################",  // solid square
      "................###....###....###................",  // dot
      ".........###...#...#..#...#..#...#...###.........",  // small circle
  };
  LONG sym = ps->marker == MARKSYM_DEFAULT ? MARKSYM_CROSS : ps->marker;
  const char* shape = shapes[sym - 1];
  cairo_t* cr = ps->cr;
  cairo_new_path(cr);
  cairo_identity_matrix(cr);
  for (LONG i = 0; i < lCount; ++i) {
    double dx, dy, x, y;
    worldToDevice(ps, aptl[i].x, aptl[i].y, &dx, &dy);
    deviceToCairo(ps, std::round(dx), std::round(dy), &x, &y);
    double left = x - 0.5 - 3, top = y - 0.5 - 3;
    for (int k = 0; k < 49 && shape[k]; ++k)
      if (shape[k] == '#') cairo_rectangle(cr, left + k % 7, top + k / 7, 1, 1);
  }
  cairo_set_matrix(cr, &ps->worldToCairo);
  LONG savedPattern = ps->pattern, savedSet = ps->patternSet;
  ps->pattern = PATSYM_SOLID;
  ps->patternSet = LCID_DEFAULT;
  LONG rc = renderPath(ps, Paint::Fill, true, nullptr);
  ps->pattern = savedPattern;
  ps->patternSet = savedSet;
  return rc;
}

// ---------------------------------------------------------------------------------------
// Paths and areas

BOOL GpiBeginPath(HPS hps, LONG lPath) {
  // The context is cleared, not used: a finished path still in it is dropped with the rest.
  PS* ps = lookupKeepingPath(hps);
  if (!ps || lPath != 1 || ps->buildingArea) return FALSE;
  ps->pathInContext = false;
  if (ps->path) {
    cairo_path_destroy(ps->path);
    ps->path = nullptr;
  }
  cairo_new_path(ps->cr);
  ps->buildingPath = true;
  ps->subpathOpen = false;
  return TRUE;
}

BOOL GpiEndPath(HPS hps) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps || !ps->buildingPath) return FALSE;
  ps->buildingPath = false;
  ps->subpathOpen = false;
  if (cairo_status(ps->cr) != CAIRO_STATUS_SUCCESS) {
    cairo_new_path(ps->cr);
    return FALSE;
  }
  // The path stays where it was built until the next call: the fill or stroke that usually
  // follows takes it from there, anything else has lookup copy it out.
  ps->pathInContext = true;
  return TRUE;
}

BOOL GpiCloseFigure(HPS hps) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps || !building(ps)) return FALSE;
  if (ps->subpathOpen) cairo_close_path(ps->cr);
  ps->subpathOpen = false;
  return TRUE;
}

namespace {
// Takes the finished path into the context for one rendering, which follows at once: the
// context is left in device space, as renderPath wants it (and leaves it in world space).
bool takePath(PS* ps, LONG lPath) {
  if (lPath != 1 || building(ps)) return false;
  if (ps->pathInContext) {
    ps->pathInContext = false;
    useDeviceMatrix(ps);
    return true;
  }
  if (!ps->path) return false;
  useDeviceMatrix(ps);
  cairo_new_path(ps->cr);
  cairo_append_path(ps->cr, ps->path);
  cairo_path_destroy(ps->path);
  ps->path = nullptr;
  return true;
}
}  // namespace

LONG GpiFillPath(HPS hps, LONG lPath, LONG lOptions) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps || (lOptions != FPATH_ALTERNATE && lOptions != FPATH_WINDING) || !takePath(ps, lPath)) return GPI_ERROR;
  return renderPath(ps, Paint::Fill, lOptions == FPATH_WINDING, nullptr);
}

LONG GpiStrokePath(HPS hps, LONG lPath, ULONG flOptions) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps || flOptions != 0 || !takePath(ps, lPath)) return GPI_ERROR;
  return renderPath(ps, Paint::Stroke, false, nullptr);
}

LONG GpiFillStrokePath(HPS hps, LONG lPath, LONG lOptions, LONG lStrokeColor) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps || (lOptions != FPATH_ALTERNATE && lOptions != FPATH_WINDING) || !takePath(ps, lPath)) return GPI_ERROR;
  if (ps->mix != FM_LEAVEALONE && !bitwiseMix(ps->mix)) {
    // Painted straight into the surface: the fill keeps the path, and the stroke that follows
    // uses it where it is (the two passes below, without copying the path between them).
    cairo_t* cr = ps->cr;
    cairo_set_antialias(cr, ps->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, lOptions == FPATH_WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    if (setAreaSource(ps, cr, false)) rasterize(ps, cr, Raster::FillPreserve, nullptr);
    const LONG rc = cairo_status(cr) == CAIRO_STATUS_SUCCESS ? GPI_OK : GPI_ERROR;
    GpiSetPattern(hps, PATSYM_SOLID);
    GpiSetPatternSet(hps, LCID_DEFAULT);
    GpiSetColor(hps, lStrokeColor);
    setSourceRGB(cr, resolveColor(ps, ps->color, false));
    setGeometric(ps, cr);
    rasterize(ps, cr, Raster::Stroke, nullptr);
    const LONG stroked = cairo_status(cr) == CAIRO_STATUS_SUCCESS ? GPI_OK : GPI_ERROR;
    cairo_new_path(cr);
    // The matrix stays the identity: the next figure of a painting builds its path in it.
    return rc == GPI_OK ? stroked : rc;
  }
  // The path is in device space now; a copy of it is the stroke's.
  cairo_path_t* figure = cairo_copy_path(ps->cr);
  LONG rc = renderPath(ps, Paint::Fill, lOptions == FPATH_WINDING, nullptr);
  GpiSetPattern(hps, PATSYM_SOLID);
  GpiSetPatternSet(hps, LCID_DEFAULT);
  GpiSetColor(hps, lStrokeColor);
  if (figure->status != CAIRO_STATUS_SUCCESS) {
    cairo_path_destroy(figure);
    return GPI_ERROR;
  }
  useDeviceMatrix(ps);
  cairo_new_path(ps->cr);
  cairo_append_path(ps->cr, figure);
  cairo_path_destroy(figure);
  LONG stroked = renderPath(ps, Paint::Stroke, false, nullptr);
  return rc == GPI_OK ? stroked : rc;
}

LONG GpiOutlinePath(HPS hps, LONG lPath, LONG lOptions) {
  PS* ps = lookupKeepingPath(hps);
  if (!ps || lOptions != 0 || !takePath(ps, lPath)) return GPI_ERROR;
  return renderPath(ps, Paint::Outline, false, nullptr);
}

BOOL GpiBeginArea(HPS hps, ULONG flOptions) {
  PS* ps = lookup(hps);
  if (!ps || building(ps) || (flOptions & ~(ULONG)(BA_BOUNDARY | BA_WINDING))) return FALSE;
  cairo_new_path(ps->cr);
  ps->buildingArea = true;
  ps->areaOptions = flOptions;
  ps->subpathOpen = false;
  return TRUE;
}

LONG GpiEndArea(HPS hps) {
  PS* ps = lookup(hps);
  if (!ps || !ps->buildingArea) return GPI_ERROR;
  ps->buildingArea = false;
  ps->subpathOpen = false;
  Paint what = (ps->areaOptions & BA_BOUNDARY) ? Paint::FillOutline : Paint::Fill;
  return renderPath(ps, what, (ps->areaOptions & BA_WINDING) != 0, nullptr);
}

// ---------------------------------------------------------------------------------------

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
  PS* ps = lookup(hps);
  if (!ps || !prcl) return FALSE;
  if (lColor < CLR_FALSE || (!ps->rgbMode && lColor >= (LONG)ps->table.size()) || lColor > 0xFFFFFF) return FALSE;
  // In surface pixels, cut to the surface (cairo could not hold far-away coordinates).
  double l = std::max(-1.0, (double)ps->origin.x + prcl->xLeft);
  double r = std::min(ps->width + 1.0, (double)ps->origin.x + prcl->xRight);
  double t = std::max(-1.0, (double)ps->height - ps->origin.y - prcl->yTop);
  double b = std::min(ps->height + 1.0, (double)ps->height - ps->origin.y - prcl->yBottom);
  if (r <= l || b <= t) return TRUE;
  PathKeeper keep(ps);
  cairo_t* cr = ps->cr;
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, l, t, r - l, b - t);
  setSourceRGB(cr, resolveColor(ps, lColor, false));
  cairo_fill(cr);
  cairo_set_matrix(cr, &ps->worldToCairo);
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}
