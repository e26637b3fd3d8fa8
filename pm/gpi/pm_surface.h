// Presentation spaces over cairo surfaces: the bridge the window system paints through,
// memory bitmaps, and export surfaces (PNG, SVG, PDF) for the same painting code.
#pragma once

#include <cairo.h>

#include "pm_export.h"
#include "pmdef.h"

// A presentation space drawing into a cairo image surface. Device pixels, origin at the
// surface's lower-left corner, y up.
PM_API HPS pmCreateSurfacePS(cairo_surface_t* target);
// Moves the device origin to `origin` (surface pixels from the lower left, y up) and clips
// all drawing to the union of `clip` (same coordinates, right/top exclusive). nclip == 0
// removes the clip. Resets nothing else.
PM_API BOOL pmSetPSWindowArea(HPS hps, POINTL origin, const RECTL* clip, ULONG nclip);
// Moves a space made by pmCreateSurfacePS onto another surface of the same kind (the desktop's
// when it is replaced by a larger one); its state, window area and clip stay.
PM_API BOOL pmRetargetSurfacePS(HPS hps, cairo_surface_t* target);
// Destroys any presentation space (surface, memory or export). An export space finishes its
// file here; the result is FALSE when that failed.
PM_API BOOL pmDestroySurfacePS(HPS hps);

// A memory bitmap of cx by cy pixels (opaque, filled white) with its own presentation space.
PM_API HPS pmCreateMemoryPS(LONG cx, LONG cy);
// The surface a presentation space draws into (owned by the space; null for a bad handle).
PM_API cairo_surface_t* pmQueryPSSurface(HPS hps);
// Size in device pixels of the space's surface.
PM_API BOOL pmQueryPSSize(HPS hps, SIZEL* size);
// Writes the pixels of a memory or surface space as a PNG file.
PM_API BOOL pmWritePSToPNG(HPS hps, PCSZ path);
PM_API BOOL pmWriteSurfaceToPNG(cairo_surface_t* surface, PCSZ path);

// Export spaces: the picture goes to `path` when the space is destroyed (PNG) or as it is
// drawn (SVG, PDF). The page is cx by cy device units: SVG pixels, PDF points.
enum PMEXPORT : ULONG { PMEXPORT_PNG = 1, PMEXPORT_SVG = 2, PMEXPORT_PDF = 3 };
PM_API HPS pmCreateExportPS(PMEXPORT kind, PCSZ path, LONG cx, LONG cy);

// Antialiasing of painted pictures (figures, areas and text drawn in normal mix).
// Exclusive-or drawing never antialiases. The default is off.
PM_API BOOL pmSetPSAntialias(HPS hps, BOOL on);
PM_API BOOL pmQueryPSAntialias(HPS hps);
