// A presentation space of the window layer: a platform presentation space (memory, window or
// handed in) with the drawing operations the editor uses, its exclusive-or feedback switch,
// the selected outline font and the area bitmap. Gpi calls take its handle (GetHandle(), or
// the object itself through its conversion to HPS).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VK_GEOM.h"
#include "pmgpi.h"
#include "pmwin.h"

class VK_BITMAP;
class VK_FONT;
class VK_STRING;

// One row of drawing styles (the editor's edit palette is a table of them): colour and
// background colour (0x00RRGGBB in RGB mode, or the platform's negative colour indexes) and
// a cosmetic line type (LINETYPE_).
struct VK_STYLE {
  int32_t color;
  int32_t backColor;
  int32_t lineType;
};

class VK_WIN_API VK_PSPACE {
 public:
  // Logical ids this space keeps for its own use: the selected font and the area bitmap.
  static constexpr LONG FontId = 254;
  static constexpr LONG AreaBitmapId = 253;

  // Empty: no handle until bound or created.
  VK_PSPACE();
  // Draws through a space made elsewhere, which stays its maker's (never released here).
  explicit VK_PSPACE(HPS hps);
  VK_PSPACE(const VK_PSPACE&) = delete;
  VK_PSPACE& operator=(const VK_PSPACE&) = delete;
  ~VK_PSPACE();

  HPS GetHandle() const { return hps; }
  operator HPS() const { return hps; }
  vk_boolean IsValid() const { return hps != 0 ? 1 : 0; }
  // The window it is bound to, or 0.
  HWND GetWindow() const { return hwnd; }

  // Binds to a window: a presentation space of the window (clipped to its visible area) kept
  // until Destroy. A space already held is released first.
  vk_boolean Bind(HWND window);
  // A memory bitmap of cx by cy pixels, filled white, with its own space.
  vk_boolean CreateMemory(LONG cx, LONG cy);
  // Uses a space made elsewhere (not released here).
  void Attach(HPS space);
  // Releases what the space holds (a bound window's space, a memory space) and empties it.
  void Destroy();

  // Colours are those of the space's colour mode; SetRGBMode switches to 0x00RRGGBB values.
  vk_boolean SetRGBMode();
  // Colour, background colour and line type from a style, or from three consecutive 32-bit
  // values (a row of the edit palette).
  vk_boolean SetStyle(const VK_STYLE& style);
  vk_boolean SetStyle(const int32_t* row);
  vk_boolean SetColor(LONG color);
  vk_boolean SetBackColor(LONG color);

  // Exclusive-or feedback drawing: on, every figure inverts the bits of its colour into what
  // lies below, so drawing it again removes it; off, figures overpaint.
  vk_boolean XORDrawingOn();
  vk_boolean XORDrawingOff();
  vk_boolean IsXORDrawing() const { return xorDrawing; }

  // Figures from the current position, in world coordinates. Each answers whether the
  // platform drew it.
  vk_boolean Move(const VK_POINT& p);
  VK_POINT CurrentPosition() const;
  vk_boolean Line(const VK_POINT& to);
  vk_boolean PolyLine(const VK_POINT* points, unsigned long count);
  // The curve from the current position to the last point, tangent to the control polygon.
  vk_boolean PolyFillet(const VK_POINT* points, unsigned long count);
  // The arc of the circle through the current position, middle and end, from the current
  // position through middle to end.
  vk_boolean PointArc(const VK_POINT& middle, const VK_POINT& end);
  // Markers in the marker symbol (a small square unless changed), solid whatever the line type.
  vk_boolean SetMarkerSymbol(LONG symbol);
  vk_boolean Marker(const VK_POINT& at);
  vk_boolean PolyMarker(const VK_POINT* points, unsigned long count);
  // A box from the current position to the opposite corner (both corners inside); control is
  // DRO_OUTLINE, DRO_FILL or DRO_OUTLINEFILL; the rounding values are the corner ellipses'
  // full axes.
  vk_boolean Box(const VK_POINT& corner, LONG control = DRO_OUTLINE, LONG hRound = 0, LONG vRound = 0);
  // The same for a rectangle: moves to its lower-left corner first.
  vk_boolean Box(const VK_RECTANGLE& r, LONG control = DRO_OUTLINE);
  // A one-pixel bevelled frame on the border of r: the left and top sides in `upper`, the
  // right and bottom sides in `lower` (light then dark: raised; dark then light: sunken). The
  // sides do not overlap, so the frame is also exact in exclusive-or drawing. Colour, pattern
  // and current position are kept.
  vk_boolean BevelFrame(const VK_RECTANGLE& r, LONG upper, LONG lower);
  // Text at the current position in the selected font and character attributes; the current
  // position moves to the end of the string.
  vk_boolean CharString(const char* text, long length = -1);
  vk_boolean CharString(const VK_STRING& text);
  // A bitmap with its lower-left corner at a world point, one bitmap pixel a device pixel.
  vk_boolean DrawBitmap(const VK_BITMAP& bitmap, const VK_POINT& at);
  // The bitmap fills areas as a tile from now on (null: back to the pattern symbols). An
  // empty bitmap is refused.
  vk_boolean SetAreaBitmap(const VK_BITMAP* bitmap);
  // Makes the font the one text is drawn in. False when the space has no handle or the
  // platform has no outline font at all; a family that is not installed is stood in for.
  vk_boolean SelectFont(const VK_FONT& font);

  // Saved states: SaveState keeps every attribute of the space (those GpiSavePS keeps, the
  // exclusive-or switch, the marker symbol, the selected font and the area bitmap) and answers
  // the state's id (1, 2, ... by depth; 0 when the space has no handle or is building a path
  // or area). RestoreState(id) brings that state back and drops it and every later one; -1
  // names the latest. Code that draws into a space it was handed keeps the state with a
  // VK_PSPACE_STATE_GUARD rather than calling these itself.
  LONG SaveState();
  vk_boolean RestoreState(LONG id = -1);

 private:
  void forgetSelections();
  // The selected font and its attributes changed: they get a version no other had.
  void fontChanged();
  struct Kept {
    vk_boolean xorDrawing;
    LONG markerSymbol;
    std::string selectedFont;
    FATTRS fontAttributes;
    uint64_t fontVersion;  // of the font copied here (kept states copy it only when it differs)
    HBITMAP areaBitmap;
  };

  HPS hps;
  HWND hwnd;
  enum class Owner { None, Window, Memory } owner;
  vk_boolean xorDrawing;
  LONG markerSymbol;
  std::string selectedFont;  // family and weight made into FontId, empty when none
  FATTRS fontAttributes;     // what FontId was made from
  uint64_t fontVersion;      // 0: none selected, as in a fresh kept state
  HBITMAP areaBitmap;        // the bitmap under AreaBitmapId, 0 when none
  std::vector<Kept> kept;    // this layer's part of each saved state, oldest first: the
  size_t keptDepth;          // first keptDepth entries (the rest keep their buffers)
};

// Leaves a space as it found it: keeps the state on construction and restores it (and drops
// every state saved after it) on destruction. Every drawing of the picture model draws under
// one, so that nested editors sharing a space see their own colours, mixes and fonts again.
//
//   {
//     VK_PSPACE_STATE_GUARD keep(ps);
//     ps.SetColor(...); ... draw ...
//   }  // colour, mix, line, pattern, font, position as before
class VK_WIN_API VK_PSPACE_STATE_GUARD {
 public:
  explicit VK_PSPACE_STATE_GUARD(VK_PSPACE& ps) : space(ps), id(ps.SaveState()) {}
  ~VK_PSPACE_STATE_GUARD() {
    if (id) space.RestoreState(id);
  }
  VK_PSPACE_STATE_GUARD(const VK_PSPACE_STATE_GUARD&) = delete;
  VK_PSPACE_STATE_GUARD& operator=(const VK_PSPACE_STATE_GUARD&) = delete;
  // Whether the state was kept (the space had a handle and was not building a path).
  vk_boolean IsKept() const { return id != 0 ? 1 : 0; }

 private:
  VK_PSPACE& space;
  LONG id;
};
