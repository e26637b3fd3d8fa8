// Our platform's graphics interface: presentation spaces, coordinates, attributes, figures,
// paths, text, patterns and bitmaps, drawn over cairo. Names follow the platform API the
// components were written against; declarations and values not fixed by those components
// are our own.
//
// Coordinates: world space is y-up with the origin at the lower left. The default view
// matrix maps world to device pixels (origin at the lower-left pixel of the space, y up).
// Strings are bytes in code page 866, one character per byte.
#pragma once

#include "pm_export.h"
#include "pmdef.h"

// ---------------------------------------------------------------------------------------
// Types

// A 3x3 transformation applied to row vectors: x' = x*M11 + y*M21 + M31,
// y' = x*M12 + y*M22 + M32. The four upper-left elements are 16.16 fixed point.
struct MATRIXLF {
  FIXED fxM11;
  FIXED fxM12;
  LONG lM13;
  FIXED fxM21;
  FIXED fxM22;
  LONG lM23;
  LONG lM31;
  LONG lM32;
  LONG lM33;
};

// A direction (baseline of characters).
struct GRADIENTL {
  LONG x;
  LONG y;
};

// Shape of arcs: a unit circle mapped by x = P*cos + R*sin, y = S*cos + Q*sin.
struct ARCPARAMS {
  LONG lP;
  LONG lQ;
  LONG lR;
  LONG lS;
};

#define FACESIZE 32

// Metrics of a font as GpiQueryFonts lists them: 228 bytes, family name first.
struct FONTMETRICS {
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  LONG lMaxBaselineExt;
  SHORT sCharSlope;
  SHORT sInlineDir;
  SHORT sCharRot;
  USHORT usWeightClass;  // 1..9, 5 normal, 7 bold
  USHORT usWidthClass;   // 1..9, 5 normal
  SHORT sXDeviceRes;
  SHORT sYDeviceRes;
  SHORT sFirstChar;
  SHORT sLastChar;
  SHORT sDefaultChar;
  SHORT sBreakChar;
  SHORT sNominalPointSize;  // decipoints
  SHORT sMinimumPointSize;
  SHORT sMaximumPointSize;
  USHORT fsType;
  USHORT fsDefn;  // FM_DEFN_
  USHORT fsSelection;
  USHORT fsCapabilities;
  LONG lSubscriptXSize;
  LONG lSubscriptYSize;
  LONG lSubscriptXOffset;
  LONG lSubscriptYOffset;
  LONG lSuperscriptXSize;
  LONG lSuperscriptYSize;
  LONG lSuperscriptXOffset;
  LONG lSuperscriptYOffset;
  LONG lUnderscoreSize;
  LONG lUnderscorePosition;
  LONG lStrikeoutSize;
  LONG lStrikeoutPosition;
  SHORT sKerningPairs;
  SHORT sFamilyClass;
  LONG lMatch;
  LONG FamilyNameAtom;
  LONG FaceNameAtom;
  BYTE abPanose[12];
};
static_assert(sizeof(FONTMETRICS) == 228, "FONTMETRICS is 228 bytes");

// Attributes of a logical font: face (or family) name and weight.
struct FATTRS {
  USHORT usRecordLength;
  USHORT fsSelection;  // FATTR_SEL_
  LONG lMatch;
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lMaxBaselineExt;
  LONG lAveCharWidth;
  USHORT fsType;
  USHORT fsFontUse;  // FATTR_FONTUSE_
};

// ---------------------------------------------------------------------------------------
// Results

#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_ALTERROR (-1L)
#define GPI_HITS 2L

// ---------------------------------------------------------------------------------------
// Coordinates

#define CVTC_WORLD 1L
#define CVTC_MODEL 2L
#define CVTC_DEFAULTPAGE 3L
#define CVTC_PAGE 4L
#define CVTC_DEVICE 5L

#define TRANSFORM_REPLACE 0L
#define TRANSFORM_ADD 1L
#define TRANSFORM_PREEMPT 2L

// A matrix that would flatten the world (no inverse) is refused and the view stays.
PM_API BOOL GpiSetDefaultViewMatrix(HPS hps, LONG lCount, const MATRIXLF* pmat, LONG lOptions);
PM_API BOOL GpiQueryDefaultViewMatrix(HPS hps, LONG lCount, MATRIXLF* pmat);
// World, model and page spaces coincide; device space is reached through the default view
// matrix (results rounded to the nearest integer).
PM_API BOOL GpiConvert(HPS hps, LONG lSrc, LONG lTarg, LONG lCount, POINTL* aptl);
// Maps points through a matrix of lCountMatrix elements (the rest of the nine from the
// identity), rounding to the nearest integer.
PM_API BOOL GpiConvertWithMatrix(HPS hps, LONG lCountp, POINTL* aptl, LONG lCountMatrix,
                                 const MATRIXLF* pmat);
// Scaling by the two factors about a centre, into a matrix (replace, add after, or
// preempt before what it holds).
PM_API BOOL GpiScale(HPS hps, MATRIXLF* pmat, LONG lOptions, const FIXED* afxScale,
                     const POINTL* pptl);
PM_API BOOL GpiTranslate(HPS hps, MATRIXLF* pmat, LONG lOptions, const POINTL* pptl);
PM_API BOOL GpiRotate(HPS hps, MATRIXLF* pmat, LONG lOptions, FIXED fxAngle, const POINTL* pptl);
// Clips all drawing to the world rectangle (corners inclusive); null removes the limits.
PM_API BOOL GpiSetViewingLimits(HPS hps, const RECTL* prcl);
PM_API BOOL GpiQueryViewingLimits(HPS hps, RECTL* prcl);

// ---------------------------------------------------------------------------------------
// Saved states

// A stack of saved attribute states per space. GpiSavePS pushes the state (colours, colour
// table and mode, mixes, line type, width, end and join, pattern and pattern set, arc
// parameters, marker, character set, box, angle and shear, current position, default view
// matrix and viewing limits) and answers its stack id: 1 for the first state kept, the
// depth of the stack after the push. Definitions of logical fonts and bitmap ids and the path
// are not states: they stay as they are. Both calls are refused (GPI_ERROR, FALSE) while a
// path or area is being built.
//
// GpiRestorePS(hps, id) with id > 0 restores the state of that id; with id < 0 the state
// that many back from the latest (-1: the latest). The restored state and every later one
// leave the stack. FALSE, and nothing changes, for 0 or an id that is not on the stack. A
// character set or pattern set whose id was deleted meanwhile restores as the default set.
PM_API LONG GpiSavePS(HPS hps);
PM_API BOOL GpiRestorePS(HPS hps, LONG lPSid);

// ---------------------------------------------------------------------------------------
// Colours and mixes

#define CLR_FALSE (-5L)
#define CLR_TRUE (-4L)
#define CLR_DEFAULT (-3L)
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L

// GpiCreateLogColorTable options and formats.
#define LCOL_RESET 0x0001L
#define LCOL_REALIZABLE 0x0002L
#define LCOL_PURECOLOR 0x0004L
#define LCOLF_DEFAULT 0L
#define LCOLF_INDRGB 1L
#define LCOLF_CONSECRGB 2L
#define LCOLF_RGB 3L

// Foreground mixes.
#define FM_DEFAULT 0L
#define FM_OR 1L
#define FM_OVERPAINT 2L
#define FM_XOR 4L
#define FM_LEAVEALONE 5L
#define FM_AND 6L
#define FM_INVERT 12L

// Background mixes (background of patterns and of character cells).
#define BM_DEFAULT 0L
#define BM_OVERPAINT 2L
#define BM_LEAVEALONE 5L

// Colours are table indexes (CLR_) until the table is switched to RGB with
// GpiCreateLogColorTable(LCOLF_RGB); then they are 0x00RRGGBB values (negative CLR_
// values keep their meaning in both modes).
PM_API BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart,
                                   LONG lCount, const LONG* alTable);
PM_API LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
PM_API BOOL GpiSetColor(HPS hps, LONG lColor);
PM_API LONG GpiQueryColor(HPS hps);
PM_API BOOL GpiSetBackColor(HPS hps, LONG lColor);
PM_API LONG GpiQueryBackColor(HPS hps);
PM_API BOOL GpiSetMix(HPS hps, LONG lMixMode);
PM_API LONG GpiQueryMix(HPS hps);
PM_API BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
PM_API LONG GpiQueryBackMix(HPS hps);

// ---------------------------------------------------------------------------------------
// Lines

// Line types of cosmetic (one pixel) lines. LINETYPE_ALTERNATE lights every other pixel;
// nothing here is invisible, so feedback drawn with any type can be seen.
#define LINETYPE_DEFAULT 0L
#define LINETYPE_DOT 1L
#define LINETYPE_SHORTDASH 2L
#define LINETYPE_DASHDOT 3L
#define LINETYPE_DOUBLEDOT 4L
#define LINETYPE_LONGDASH 5L
#define LINETYPE_DASHDOUBLEDOT 6L
#define LINETYPE_SOLID 7L
#define LINETYPE_ALTERNATE 8L

#define LINEEND_DEFAULT 0L
#define LINEEND_FLAT 1L
#define LINEEND_SQUARE 2L
#define LINEEND_ROUND 3L

#define LINEJOIN_DEFAULT 0L
#define LINEJOIN_BEVEL 1L
#define LINEJOIN_ROUND 2L
#define LINEJOIN_MITRE 3L

PM_API BOOL GpiSetLineType(HPS hps, LONG lLineType);
PM_API LONG GpiQueryLineType(HPS hps);
// Width of lines stroked by GpiStrokePath, in world units.
PM_API BOOL GpiSetLineWidthGeom(HPS hps, LONG lWidth);
PM_API LONG GpiQueryLineWidthGeom(HPS hps);
PM_API BOOL GpiSetLineEnd(HPS hps, LONG lLineEnd);
PM_API LONG GpiQueryLineEnd(HPS hps);
PM_API BOOL GpiSetLineJoin(HPS hps, LONG lLineJoin);
PM_API LONG GpiQueryLineJoin(HPS hps);

// ---------------------------------------------------------------------------------------
// Areas and patterns

#define PATSYM_DEFAULT 0L
#define PATSYM_DENSE1 1L
#define PATSYM_DENSE2 2L
#define PATSYM_DENSE3 3L
#define PATSYM_DENSE4 4L
#define PATSYM_DENSE5 5L
#define PATSYM_DENSE6 6L
#define PATSYM_DENSE7 7L
#define PATSYM_DENSE8 8L
#define PATSYM_VERT 9L
#define PATSYM_HORIZ 10L
#define PATSYM_DIAG1 11L
#define PATSYM_DIAG2 12L
#define PATSYM_DIAG3 13L
#define PATSYM_DIAG4 14L
#define PATSYM_NOSHADE 15L
#define PATSYM_SOLID 16L
#define PATSYM_HALFTONE 17L
#define PATSYM_HATCH 18L
#define PATSYM_DIAGHATCH 19L
#define PATSYM_BLANK 64L

#define LCID_DEFAULT 0L

// Pattern symbols are 8x8 cells in the foreground colour over the background colour
// (background left alone under BM_LEAVEALONE), aligned to the device origin.
PM_API BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol);
PM_API LONG GpiQueryPattern(HPS hps);
// 0 selects the pattern symbols; another id names a bitmap given by GpiSetBitmapId, which
// then fills areas as a tile. A monochrome bitmap is a pattern of bits as the symbols are: set
// bits take the foreground colour, clear bits the background colour under BM_OVERPAINT and
// leave the area as it is under the other background mixes. Monochrome are the bitmaps read
// from 1-bit files (set: palette index 1) and those whose pixels are all black or white (set:
// black). Other bitmaps fill with their own colours.
PM_API BOOL GpiSetPatternSet(HPS hps, LONG lSet);
PM_API LONG GpiQueryPatternSet(HPS hps);
PM_API BOOL GpiSetBitmapId(HPS hps, HBITMAP hbm, LONG lLcid);
PM_API BOOL GpiDeleteSetId(HPS hps, LONG lLcid);

// ---------------------------------------------------------------------------------------
// Figures

#define DRO_FILL 1L
#define DRO_OUTLINE 2L
#define DRO_OUTLINEFILL 3L

#define MARKSYM_DEFAULT 0L
#define MARKSYM_CROSS 1L
#define MARKSYM_PLUS 2L
#define MARKSYM_DIAMOND 3L
#define MARKSYM_SQUARE 4L
#define MARKSYM_SIXPOINTSTAR 5L
#define MARKSYM_EIGHTPOINTSTAR 6L
#define MARKSYM_SOLIDDIAMOND 7L
#define MARKSYM_SOLIDSQUARE 8L
#define MARKSYM_DOT 9L
#define MARKSYM_SMALLCIRCLE 10L
#define MARKSYM_BLANK 64L

PM_API BOOL GpiMove(HPS hps, const POINTL* pptl);
PM_API BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptl);
PM_API BOOL GpiQueryCurrentPosition(HPS hps, POINTL* pptl);
PM_API LONG GpiLine(HPS hps, const POINTL* pptl);
PM_API LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptl);
// A curve from the current position to the last point, tangent to the polygon of the
// points in between (a quadratic B-spline through the midpoints of the inner edges).
PM_API LONG GpiPolyFillet(HPS hps, LONG lCount, const POINTL* aptl);
PM_API BOOL GpiSetArcParams(HPS hps, const ARCPARAMS* parcp);
PM_API BOOL GpiQueryArcParams(HPS hps, ARCPARAMS* parcp);
// The arc from the current position through aptl[0] to aptl[1].
PM_API LONG GpiPointArc(HPS hps, const POINTL* aptl);
// The full arc of the arc parameters scaled by fxMult, centred at the current position.
PM_API LONG GpiFullArc(HPS hps, LONG lControl, FIXED fxMult);
PM_API BOOL GpiSetMarker(HPS hps, LONG lSymbol);
PM_API LONG GpiQueryMarker(HPS hps);
PM_API LONG GpiMarker(HPS hps, const POINTL* pptl);
PM_API LONG GpiPolyMarker(HPS hps, LONG lCount, const POINTL* aptl);
// A rectangle between the current position and pptl, both corners inclusive; the corner
// rounding values are the full axes of the corner ellipses.
PM_API LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptl, LONG lHRound, LONG lVRound);

// Paths. One path (id 1) per space.
#define FPATH_ALTERNATE 0L
#define FPATH_WINDING 2L

PM_API BOOL GpiBeginPath(HPS hps, LONG lPath);
PM_API BOOL GpiEndPath(HPS hps);
PM_API BOOL GpiCloseFigure(HPS hps);
PM_API LONG GpiFillPath(HPS hps, LONG lPath, LONG lOptions);
// Strokes the path with the geometric line width, line end and line join.
PM_API LONG GpiStrokePath(HPS hps, LONG lPath, ULONG flOptions);
// Strokes the path with the cosmetic line.
PM_API LONG GpiOutlinePath(HPS hps, LONG lPath, LONG lOptions);
// One path filled and then stroked: what GpiFillPath(hps, lPath, lOptions), then the solid
// default pattern and the colour lStrokeColor set, then the same path built again and
// stroked with GpiStrokePath draw, and the attributes it leaves; the path is built once.
PM_API LONG GpiFillStrokePath(HPS hps, LONG lPath, LONG lOptions, LONG lStrokeColor);

// Areas: figures between the two calls are filled with the pattern at GpiEndArea (and
// outlined with the line when BA_BOUNDARY is given).
#define BA_NOBOUNDARY 0L
#define BA_BOUNDARY 1L
#define BA_ALTERNATE 0L
#define BA_WINDING 2L

PM_API BOOL GpiBeginArea(HPS hps, ULONG flOptions);
PM_API LONG GpiEndArea(HPS hps);

// There are no retained segments: the chain of a space is always empty.
PM_API BOOL GpiDrawChain(HPS hps);

// Fills a rectangle in device pixels of the space (right and top exclusive) with a colour
// of the space's colour mode, ignoring mix and pattern; clipped like everything else.
PM_API BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);

// ---------------------------------------------------------------------------------------
// Text

#define FATTR_SEL_ITALIC 0x0001
#define FATTR_SEL_UNDERSCORE 0x0002
#define FATTR_SEL_OUTLINE 0x0008
#define FATTR_SEL_STRIKEOUT 0x0010
#define FATTR_SEL_BOLD 0x0020

#define FATTR_FONTUSE_NOMIX 0x0002
#define FATTR_FONTUSE_OUTLINE 0x0004
#define FATTR_FONTUSE_TRANSFORMABLE 0x0008

#define FM_DEFN_OUTLINE 0x0001
#define FM_DEFN_IFI 0x0002
#define FM_DEFN_WIN 0x0004
#define FM_DEFN_GENERIC 0x8000

#define FM_SEL_ITALIC 0x0001
#define FM_SEL_BOLD 0x0020

#define FONT_DEFAULT 1L
#define FONT_MATCH 2L

#define QF_PUBLIC 0x0001L
#define QF_PRIVATE 0x0002L
#define QF_NO_GENERIC 0x0004L
#define QF_NO_DEVICE 0x0008L

// GpiQueryTextBox order.
#define TXTBOX_TOPLEFT 0L
#define TXTBOX_BOTTOMLEFT 1L
#define TXTBOX_TOPRIGHT 2L
#define TXTBOX_BOTTOMRIGHT 3L
#define TXTBOX_CONCAT 4L
#define TXTBOX_COUNT 5L

#define CHS_VECTOR 0x0080L

// Creates logical font lLcid (1..254) from a family or face name of an installed outline
// font and the weight in FATTR_SEL_BOLD. FONT_MATCH when the name was found, FONT_DEFAULT
// when another family stands in, GPI_ERROR for bad arguments.
PM_API LONG GpiCreateLogFont(HPS hps, const char* pName, LONG lLcid, const FATTRS* pfat);
PM_API BOOL GpiSetCharSet(HPS hps, LONG llcid);
PM_API LONG GpiQueryCharSet(HPS hps);
// Character cell: width and height in world units (16.16).
PM_API BOOL GpiSetCharBox(HPS hps, const SIZEF* psizfxBox);
PM_API BOOL GpiQueryCharBox(HPS hps, SIZEF* psizfxSize);
// Direction of the baseline.
PM_API BOOL GpiSetCharAngle(HPS hps, const GRADIENTL* pgradlAngle);
PM_API BOOL GpiQueryCharAngle(HPS hps, GRADIENTL* pgradlAngle);
// Direction of the characters' upright strokes: (0, 1) is upright, (1, 1) leans right by 45°.
PM_API BOOL GpiSetCharShear(HPS hps, const POINTL* pptlAngle);
PM_API BOOL GpiQueryCharShear(HPS hps, POINTL* pptlShear);
PM_API LONG GpiCharString(HPS hps, LONG lCount, const char* pchString);
PM_API LONG GpiCharStringAt(HPS hps, const POINTL* pptlStart, LONG lCount, const char* pchString);
// The text box of the string relative to the current position, in world units, in the
// TXTBOX_ order.
PM_API BOOL GpiQueryTextBox(HPS hps, LONG lCount1, const char* pchString, LONG lCount2,
                            POINTL* aptlPoints);
// The start of every character and the end of the string (lCount + 1 points), in world
// units, from the current position or from pptlStart.
PM_API BOOL GpiQueryCharStringPos(HPS hps, ULONG ulOptions, LONG lCount, const char* pchString,
                                  const LONG* alXincrements, POINTL* aptlPositions);
PM_API BOOL GpiQueryCharStringPosAt(HPS hps, const POINTL* pptlStart, ULONG ulOptions, LONG lCount,
                                    const char* pchString, const LONG* alXincrements,
                                    POINTL* aptlPositions);
// Lists installed outline fonts (with QF_PUBLIC), optionally of one family or face. On entry
// *pcFonts is how many records afMetrics holds (0 to ask); on return, how many were
// written. The result is the number of fonts not returned, GPI_ALTERROR on error.
PM_API LONG GpiQueryFonts(HPS hps, ULONG flOptions, const char* pszFacename, LONG* pcFonts,
                          LONG lMetricsLength, FONTMETRICS* afmMetrics);
// Metrics of the current font at the current character box.
PM_API BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, FONTMETRICS* pfmMetrics);

// ---------------------------------------------------------------------------------------
// Bitmaps

#define DBM_NORMAL 0x0000L
#define DBM_STRETCH 0x0004L

// Loads a Windows BMP file (1, 4, 8, 24 or 32 bits per pixel, RLE included); 0 when the
// file is missing, not a BMP or damaged. A 1-bit file keeps its palette's colours and is
// remembered as monochrome (see GpiSetPatternSet).
PM_API HBITMAP pmLoadBitmapFile(PCSZ path);
PM_API HBITMAP pmLoadBitmapMemory(const void* data, ULONG size);
// A bitmap from premultiplied 0xAARRGGBB pixels, rows from the top.
PM_API HBITMAP pmCreateBitmap(LONG cx, LONG cy, const ULONG* argb);
PM_API BOOL pmQueryBitmapSize(HBITMAP hbm, SIZEL* size);
// Pixel (x, y) of a bitmap, y from the bottom, as 0x00RRGGBB (0xFFFFFFFF outside).
PM_API ULONG pmQueryBitmapPixel(HBITMAP hbm, LONG x, LONG y);
PM_API BOOL GpiDeleteBitmap(HBITMAP hbm);
// Draws the bitmap (or its part prclSrc, bitmap pixels, right/top exclusive) with its
// lower-left corner at the world point pptlDst, one bitmap pixel per device pixel;
// with DBM_STRETCH pptlDst points to a world RECTL the bitmap is stretched over.
PM_API BOOL WinDrawBitmap(HPS hps, HBITMAP hbm, const RECTL* prclSrc, const POINTL* pptlDst,
                          LONG clrFore, LONG clrBack, ULONG fl);
