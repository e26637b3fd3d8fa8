// Inside of the graphics interface: the presentation space record and the helpers the
// drawing sources share. Not installed.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pm_surface.h"
#include "pmgpi.h"

namespace pmgpi {

enum class PSKind { Surface, Memory, Export };

// What a figure asks of the renderer for the path built in the space's cairo context.
// Fill, Outline and FillOutline have the values of DRO_FILL, DRO_OUTLINE and DRO_OUTLINEFILL.
// Stroke is the geometric line of GpiStrokePath; Solid draws outlines solid whatever the
// line type (markers).
enum class Paint : unsigned { None = 0, Fill = 1, Outline = 2, FillOutline = 3, Stroke = 4, Solid = 8, OutlineSolid = 10 };

struct Bitmap;
struct LogFont;

// The attributes GpiSavePS keeps: everything a drawing call may change about how the next
// figure is drawn, and where (current position, view, viewing limits). Not the definitions
// of logical fonts and bitmap ids, nor the path: those are made, not set.
struct PSState {
  MATRIXLF view;
  bool hasLimits;
  RECTL limits;
  bool rgbMode;
  std::vector<ULONG> table;
  uint64_t tableVersion = 0;  // that of the table copied here; 0: none yet
  LONG color, backColor, mix, backMix;
  LONG lineType, lineWidthGeom, lineEnd, lineJoin;
  LONG pattern, patternSet;
  ARCPARAMS arc;
  LONG marker;
  POINTL cur;
  bool antialias;
  LONG charSet;
  SIZEF charBox;
  GRADIENTL charAngle;
  POINTL charShear;
};

struct PS {
  uint32_t magic;
  PSKind kind;
  PMEXPORT exportKind = PMEXPORT_PNG;
  std::string exportPath;
  cairo_surface_t* surface = nullptr;  // referenced
  cairo_t* cr = nullptr;
  bool raster = true;  // image surface whose pixels we may touch
  int width = 0;
  int height = 0;

  // Window area within the surface.
  POINTL origin{0, 0};
  std::vector<RECTL> clip;  // surface pixels, right/top exclusive
  bool hasLimits = false;
  RECTL limits{0, 0, 0, 0};  // world, inclusive
  bool narrowClip = false;  // the clip (with the limits) holds a box one pixel wide

  MATRIXLF view;
  cairo_matrix_t worldToCairo;  // view, origin and the flip to cairo's y-down pixels
  bool viewInvertible = true;
  // The context's matrix is the identity rather than worldToCairo. Lines and moves of a path
  // being built map their points here and leave it so, and so does a fill that follows, so
  // that painting figure after figure never switches the matrix; lookup puts worldToCairo
  // back for every other call.
  bool deviceMatrix = false;

  // Colours.
  bool rgbMode = false;
  std::vector<ULONG> table;  // index -> 0x00RRGGBB
  // A number no other table of any space had: saving and restoring copy the table only when
  // it differs.
  uint64_t tableVersion = 0;
  LONG color = CLR_DEFAULT;
  LONG backColor = CLR_DEFAULT;
  LONG mix = FM_DEFAULT;
  LONG backMix = BM_DEFAULT;

  // Lines and areas.
  LONG lineType = LINETYPE_DEFAULT;
  LONG lineWidthGeom = 1;
  LONG lineEnd = LINEEND_DEFAULT;
  LONG lineJoin = LINEJOIN_DEFAULT;
  LONG pattern = PATSYM_DEFAULT;
  LONG patternSet = LCID_DEFAULT;
  ARCPARAMS arc{1, 1, 0, 0};
  LONG marker = MARKSYM_DEFAULT;
  POINTL cur{0, 0};
  bool antialias = false;

  // Path and area state. While building, figures go into the cairo context's path.
  bool buildingPath = false;
  bool buildingArea = false;
  ULONG areaOptions = 0;
  cairo_path_t* path = nullptr;  // finished path, in cairo device coordinates
  // The finished path is still the context's current path (not yet copied into `path`): a
  // fill or stroke that follows GpiEndPath at once renders it where it is. Any other call
  // copies it out first (lookup does).
  bool pathInContext = false;
  bool subpathOpen = false;

  // Logical fonts and bitmap ids by lcid.
  std::map<LONG, LogFont*> fonts;
  std::map<LONG, HBITMAP> bitmapIds;
  LONG charSet = LCID_DEFAULT;
  SIZEF charBox;
  GRADIENTL charAngle{1, 0};
  POINTL charShear{0, 1};

  // States kept by GpiSavePS, oldest first: the first savedDepth entries; the stack id of
  // saved[i] is i + 1. Entries above the depth are kept for their buffers.
  std::vector<PSState> saved;
  size_t savedDepth = 0;

  // Scratch mask for exclusive-or drawing, grown to the largest figure seen.
  cairo_surface_t* mask = nullptr;
  cairo_t* maskCr = nullptr;
  int maskW = 0;
  int maskH = 0;

  // Cached pattern source.
  cairo_pattern_t* patSource = nullptr;
  uint64_t patKey = ~0ull;
};

// The space of a handle, null when it is none. A finished path still in the context is moved
// into the space's path first, and the context's matrix is worldToCairo, so that the caller
// may use the context freely.
PS* lookup(HPS hps);
// The same, leaving the context as it is (a finished path in it, the identity matrix): for
// the calls that render that path, and for those that only set or read the space's fields.
// The space found last is answered at once: drawing calls come in runs on one space.
extern PS* lastLive;
PS* findSpace(HPS hps);
inline PS* lookupKeepingPath(HPS hps) {
  PS* ps = reinterpret_cast<PS*>(hps);
  return ps && ps == lastLive ? ps : findSpace(hps);
}
// The context's matrix for points in world coordinates / in cairo device pixels.
inline void useWorldMatrix(PS* ps) {
  if (!ps->deviceMatrix) return;
  if (ps->viewInvertible) cairo_set_matrix(ps->cr, &ps->worldToCairo);
  ps->deviceMatrix = false;
}
inline void useDeviceMatrix(PS* ps) {
  if (ps->deviceMatrix) return;
  cairo_identity_matrix(ps->cr);
  ps->deviceMatrix = true;
}
// A world point in cairo device pixels, as cairo maps it under worldToCairo (the same
// operations in the same order, so that the path gets the same fixed-point coordinates).
inline void worldToCairoPoint(const PS* ps, double x, double y, double* cx, double* cy) {
  const cairo_matrix_t& m = ps->worldToCairo;
  double nx = m.xx * x + m.xy * y;
  double ny = m.yx * x + m.yy * y;
  *cx = nx + m.x0;
  *cy = ny + m.y0;
}
// Recomputes worldToCairo after the view or origin changed.
void updateMatrix(PS* ps);
// Applies the window clip and viewing limits to a cairo context whose device space is
// the surface shifted by (-dx, -dy); `grow` pixels wider on the left and right.
void applyClip(PS* ps, cairo_t* cr, double dx, double dy, int grow = 0);
ULONG resolveColor(const PS* ps, LONG color, bool background);
void setSourceRGB(cairo_t* cr, ULONG rgb);

inline double fx(FIXED f) { return f / 65536.0; }

// World to device (double) and back.
inline void worldToDevice(const PS* ps, double x, double y, double* dx, double* dy) {
  const MATRIXLF& v = ps->view;
  *dx = x * fx(v.fxM11) + y * fx(v.fxM21) + v.lM31;
  *dy = x * fx(v.fxM12) + y * fx(v.fxM22) + v.lM32;
}
void deviceToCairo(const PS* ps, double dx, double dy, double* cx, double* cy);

// Renders the current path of ps->cr (built under worldToCairo) as asked, honouring the
// mix; extraOutline (cairo device coordinates) is outlined as well, in the same pass.
// Clears the path. Returns GPI_OK or GPI_ERROR.
LONG renderPath(PS* ps, Paint what, bool winding, const cairo_path_t* extraOutline);
// Mixes the colour's RGB bits (exclusive-or or another bitwise mix) into the pixels of the
// surface rectangle (bx, by, bw, bh) (cairo pixels) that the mask covers; alpha stays opaque.
// Clears the mask bytes it used.
void mixPixels(PS* ps, uint8_t* mask, int mstride, int bx, int by, int bw, int bh, ULONG rgb,
               LONG mix);

// The source areas are filled with: the colour, a pattern cell or a bitmap tile. For a
// mask, opaque where the foreground goes. Null when nothing is to be drawn. Owned by ps.
cairo_pattern_t* areaSource(PS* ps, bool forMask);
// Whether areas are filled with the plain foreground colour (no pattern cell, no bitmap).
bool solidArea(const PS* ps);
Bitmap* bitmapOf(HBITMAP hbm);
cairo_surface_t* bitmapSurface(Bitmap* bm);
// The bits of a bitmap read from a 1-bit file (rows from the top), or null for other bitmaps.
const std::vector<uint8_t>* bitmapBits(Bitmap* bm);

// Fonts.
void releaseFonts(PS* ps);
void releaseLogFont(LogFont* f);

// Text of the system (code page 866 bytes) as UTF-8 for cairo; control characters become
// blanks.
std::string cp866ToUtf8(const char* s, LONG n);

}  // namespace pmgpi
