/*
 * Wraps a platform presentation space and tracks, beside the handle, what the platform does not
 * report back: the exclusive-or switch, the marker symbol, the selected font's key and attributes,
 * and the bitmap under AreaBitmapId. Bind, CreateMemory and Attach each call Destroy first, which
 * releases the handle according to owner and forgets those selections. Drawing methods hand world
 * points straight to Gpi calls and turn GPI_ERROR into false. SaveState and RestoreState keep the
 * kept vector at the depth of the platform's state stack, so the tracked fields come back with the
 * platform's own state.
 */
#include "VK_PSPACE.h"

#include <climits>
#include <cstring>

#include "VK_BITMAP.h"
#include "VK_FONT.h"
#include "VK_STR.h"
#include "VK_WINDOW.h"
#include "pm_surface.h"

// This layout check lets pl reinterpret a VK_POINT array as a POINTL array for the poly calls
// without copying it.
static_assert(sizeof(VK_POINT) == sizeof(POINTL) && offsetof(VK_POINT, x) == offsetof(POINTL, x) &&
                  offsetof(VK_POINT, y) == offsetof(POINTL, y),
              "point arrays are handed to the platform as they are");

namespace {

const POINTL* pl(const VK_POINT* p) { return reinterpret_cast<const POINTL*>(p); }

// Gpi drawing calls answer GPI_ERROR on failure; any other value counts as drawn.
vk_boolean drew(LONG r) { return r != GPI_ERROR ? 1 : 0; }

}  // namespace

VK_PSPACE::VK_PSPACE()
    : hps(0), hwnd(0), owner(Owner::None), xorDrawing(0), markerSymbol(MARKSYM_SQUARE), fontAttributes(),
      fontVersion(0), areaBitmap(0), keptDepth(0) {}

// owner stays None, so Destroy forgets this handle without releasing it.
VK_PSPACE::VK_PSPACE(HPS space) : VK_PSPACE() { hps = space; }

VK_PSPACE::~VK_PSPACE() { Destroy(); }

// The counter is static, so versions are unique across every VK_PSPACE, and the pre-increment
// means 0 is never handed out.
void VK_PSPACE::fontChanged() {
  static uint64_t last = 0;
  fontVersion = ++last;
}

// Only the tracked fields are cleared; the platform is not asked to do anything. keptDepth 0 drops
// every saved entry, while the kept buffers stay allocated.
void VK_PSPACE::forgetSelections() {
  selectedFont.clear();
  fontAttributes = FATTRS();
  fontChanged();
  areaBitmap = 0;
  xorDrawing = 0;
  keptDepth = 0;
}

vk_boolean VK_PSPACE::Bind(HWND window) {
  // Any earlier space is released first; on failure the object stays empty.
  Destroy();
  HPS h = WinGetPS(window);
  if (!h) return 0;
  hps = h;
  hwnd = window;
  owner = Owner::Window;
  return 1;
}

vk_boolean VK_PSPACE::CreateMemory(LONG cx, LONG cy) {
  Destroy();
  // Destroy has already run, so a refused size still leaves the object empty.
  if (cx <= 0 || cy <= 0) return 0;
  HPS h = pmCreateMemoryPS(cx, cy);
  if (!h) return 0;
  hps = h;
  owner = Owner::Memory;
  return 1;
}

void VK_PSPACE::Attach(HPS space) {
  Destroy();
  // owner stays None as Destroy left it, so this handle is never released here.
  hps = space;
}

void VK_PSPACE::Destroy() {
  if (hps) {
    if (owner == Owner::Window) {
      // The window must not paint through a space that is gone.
      VK_WINDOW* w = hwnd ? VK_WINDOW::FromHandle(hwnd) : nullptr;
      // The link is cleared only when it still names this object; a space bound to the window
      // later keeps its own link.
      if (w && w->boundSpace == this) w->boundSpace = nullptr;
      WinReleasePS(hps);
    } else if (owner == Owner::Memory) {
      pmDestroySurfacePS(hps);
    }
  }
  hps = 0;
  hwnd = 0;
  owner = Owner::None;
  forgetSelections();
}

vk_boolean VK_PSPACE::SetRGBMode() {
  return GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr) ? 1 : 0;
}

vk_boolean VK_PSPACE::SetStyle(const VK_STYLE& style) {
  BOOL ok = GpiSetColor(hps, style.color);
  // The call comes before && ok so all three setters run even after a failure; the result is true
  // only if all succeeded.
  ok = GpiSetBackColor(hps, style.backColor) && ok;
  ok = GpiSetLineType(hps, style.lineType) && ok;
  return ok ? 1 : 0;
}

vk_boolean VK_PSPACE::SetStyle(const int32_t* row) {
  if (!row) return 0;
  // row must point at three readable values: colour, background colour, line type.
  return SetStyle(VK_STYLE{row[0], row[1], row[2]});
}

vk_boolean VK_PSPACE::SetColor(LONG color) { return GpiSetColor(hps, color) ? 1 : 0; }
vk_boolean VK_PSPACE::SetBackColor(LONG color) { return GpiSetBackColor(hps, color) ? 1 : 0; }

vk_boolean VK_PSPACE::XORDrawingOn() {
  if (!GpiSetMix(hps, FM_XOR)) return 0;
  // The flag changes only when GpiSetMix succeeded, so it always matches the mix this object set.
  xorDrawing = 1;
  return 1;
}

vk_boolean VK_PSPACE::XORDrawingOff() {
  if (!GpiSetMix(hps, FM_OVERPAINT)) return 0;
  xorDrawing = 0;
  return 1;
}

vk_boolean VK_PSPACE::Move(const VK_POINT& p) {
  POINTL q = p;
  return GpiMove(hps, &q) ? 1 : 0;
}

VK_POINT VK_PSPACE::CurrentPosition() const {
  POINTL q{0, 0};
  // If the query fails, (0, 0) is answered.
  GpiQueryCurrentPosition(hps, &q);
  return VK_POINT(q);
}

vk_boolean VK_PSPACE::Line(const VK_POINT& to) {
  POINTL q = to;
  return drew(GpiLine(hps, &q));
}

vk_boolean VK_PSPACE::PolyLine(const VK_POINT* points, unsigned long count) {
  // The platform count is a LONG; a larger count would turn negative in the cast, so it is
  // refused.
  if (!points || count == 0 || count > (unsigned long)LONG_MAX) return 0;
  return drew(GpiPolyLine(hps, (LONG)count, pl(points)));
}

vk_boolean VK_PSPACE::PolyFillet(const VK_POINT* points, unsigned long count) {
  if (!points || count == 0 || count > (unsigned long)LONG_MAX) return 0;
  return drew(GpiPolyFillet(hps, (LONG)count, pl(points)));
}

vk_boolean VK_PSPACE::PointArc(const VK_POINT& middle, const VK_POINT& end) {
  POINTL q[2] = {middle, end};
  return drew(GpiPointArc(hps, q));
}

vk_boolean VK_PSPACE::SetMarkerSymbol(LONG symbol) {
  if (!hps || !GpiSetMarker(hps, symbol)) return 0;
  markerSymbol = symbol;
  return 1;
}

vk_boolean VK_PSPACE::Marker(const VK_POINT& at) { return PolyMarker(&at, 1); }

vk_boolean VK_PSPACE::PolyMarker(const VK_POINT* points, unsigned long count) {
  if (!points || count == 0 || count > (unsigned long)LONG_MAX) return 0;
  // The remembered symbol is set again before each draw, so markers keep it even if the platform's
  // marker was changed meanwhile.
  if (!GpiSetMarker(hps, markerSymbol)) return 0;
  return drew(GpiPolyMarker(hps, (LONG)count, pl(points)));
}

vk_boolean VK_PSPACE::Box(const VK_POINT& corner, LONG control, LONG hRound, LONG vRound) {
  POINTL q = corner;
  return drew(GpiBox(hps, control, &q, hRound, vRound));
}

vk_boolean VK_PSPACE::Box(const VK_RECTANGLE& r, LONG control) {
  if (!Move(r.LowerLeft())) return 0;
  return Box(r.UpperRight(), control);
}

vk_boolean VK_PSPACE::BevelFrame(const VK_RECTANGLE& rect, LONG upper, LONG lower) {
  if (!hps) return 0;
  VK_RECTANGLE r(rect);
  r.Normalize();
  const LONG oldColor = GpiQueryColor(hps), oldPattern = GpiQueryPattern(hps), oldSet = GpiQueryPatternSet(hps);
  const VK_POINT oldPos = CurrentPosition();
  GpiSetPatternSet(hps, LCID_DEFAULT);
  GpiSetPattern(hps, PATSYM_SOLID);
  vk_boolean ok = 1;
  auto strip = [&](LONG color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 > x2 || y1 > y2) return;
    // ok stays false once any strip failed. Example: r (0,0)-(10,5) gives left x 0 y 0..5 and top
    // x 1..10 y 5 in upper, right x 10 y 0..4 and bottom x 1..9 y 0 in lower, each pixel once; for
    // r (0,0)-(1,5) the bottom range x 1..0 is skipped.
    ok = (SetColor(color) && Box(VK_RECTANGLE(x1, y1, x2, y2), DRO_FILL)) && ok;
  };
  if (r.x1 == r.x2 || r.y1 == r.y2) {
    strip(upper, r.x1, r.y1, r.x2, r.y2);
  } else {
    strip(upper, r.x1, r.y1, r.x1, r.y2);          // left, whole height
    strip(upper, r.x1 + 1, r.y2, r.x2, r.y2);      // top
    strip(lower, r.x2, r.y1, r.x2, r.y2 - 1);      // right
    strip(lower, r.x1 + 1, r.y1, r.x2 - 1, r.y1);  // bottom
  }
  GpiSetColor(hps, oldColor);
  GpiSetPatternSet(hps, oldSet);
  GpiSetPattern(hps, oldPattern);
  Move(oldPos);
  return ok;
}

vk_boolean VK_PSPACE::CharString(const char* text, long length) {
  if (!text) return 0;
  // A negative length means the text runs to its terminating NUL.
  size_t n = length < 0 ? std::strlen(text) : (size_t)length;
  if (n > (size_t)LONG_MAX) return 0;
  return drew(GpiCharString(hps, (LONG)n, text));
}

vk_boolean VK_PSPACE::CharString(const VK_STRING& text) { return CharString(text.Data(), text.Length()); }

vk_boolean VK_PSPACE::DrawBitmap(const VK_BITMAP& bitmap, const VK_POINT& at) {
  HBITMAP hbm = bitmap.GetHandle();
  if (!hps || !hbm) return 0;
  POINTL q = at;
  return WinDrawBitmap(hps, hbm, nullptr, &q, 0, 0, DBM_NORMAL) ? 1 : 0;
}

vk_boolean VK_PSPACE::SetAreaBitmap(const VK_BITMAP* bitmap) {
  if (!hps) return 0;
  if (!bitmap) {
    GpiDeleteSetId(hps, AreaBitmapId);
    areaBitmap = 0;
    return GpiSetPatternSet(hps, LCID_DEFAULT) ? 1 : 0;
  }
  HBITMAP hbm = bitmap->GetHandle();
  if (!hbm) return 0;
  // The old definition goes first and areaBitmap reads 0 until the new one is set, so a failure
  // leaves the space with no area bitmap tracked.
  GpiDeleteSetId(hps, AreaBitmapId);
  areaBitmap = 0;
  if (!GpiSetBitmapId(hps, hbm, AreaBitmapId)) return 0;
  areaBitmap = hbm;
  return GpiSetPatternSet(hps, AreaBitmapId) ? 1 : 0;
}

vk_boolean VK_PSPACE::SelectFont(const VK_FONT& font) {
  if (!hps) return 0;
  // Making a logical font resolves the family through the font configuration; a space that
  // draws the same font again only switches back to it.
  std::string key = std::string(font.GetFamily()) + '\n' + std::to_string(font.GetWeight());
  // Only family and weight make the key; if switching back fails, the font is made again below.
  if (key == selectedFont && GpiSetCharSet(hps, FontId)) return 1;
  selectedFont.clear();
  // A new version before trying means a failed creation never matches the version a saved state
  // kept.
  fontChanged();
  FATTRS fat = font.GetAttributes();
  if (GpiCreateLogFont(hps, nullptr, FontId, &fat) == GPI_ERROR) return 0;
  if (!GpiSetCharSet(hps, FontId)) return 0;
  selectedFont = key;
  fontAttributes = fat;
  fontChanged();
  return 1;
}

LONG VK_PSPACE::SaveState() {
  if (!hps) return 0;
  const LONG id = GpiSavePS(hps);
  if (id == GPI_ERROR) return 0;
  // The platform's stack and ours stay the same depth: states saved by Gpi calls behind our
  // back get entries of their own, made of what holds now.
  if (kept.size() < (size_t)id) kept.resize((size_t)id);
  for (size_t i = keptDepth; i < (size_t)id; ++i) {
    Kept& k = kept[i];
    k.xorDrawing = xorDrawing;
    k.markerSymbol = markerSymbol;
    // The font string and attributes are copied only when the entry holds another version, which
    // saves copying them again on repeated saves.
    if (k.fontVersion != fontVersion) {
      k.selectedFont = selectedFont;
      k.fontAttributes = fontAttributes;
      k.fontVersion = fontVersion;
    }
    k.areaBitmap = areaBitmap;
  }
  keptDepth = (size_t)id;
  return id;
}

vk_boolean VK_PSPACE::RestoreState(LONG id) {
  if (!hps) return 0;
  const LONG depth = (LONG)keptDepth;
  // Negative ids count from the top: with depth 3, -1 names 3 and -2 names 2; 0 and ids outside
  // 1..depth are refused.
  const LONG at = id < 0 ? depth + 1 + id : id;
  if (id == 0 || at < 1 || at > depth) return 0;
  const Kept& k = kept[(size_t)at - 1];
  // Definitions first, so that the platform finds the sets it restores.
  if (k.areaBitmap != areaBitmap) {
    GpiDeleteSetId(hps, AreaBitmapId);
    areaBitmap = 0;
    if (k.areaBitmap && GpiSetBitmapId(hps, k.areaBitmap, AreaBitmapId)) areaBitmap = k.areaBitmap;
  }
  // A font selected since is left defined (nothing selected it before); one that replaced the
  // font selected then is made again from that font's attributes.
  if (k.fontVersion != fontVersion && !k.selectedFont.empty() && k.selectedFont != selectedFont) {
    if (GpiCreateLogFont(hps, nullptr, FontId, &k.fontAttributes) != GPI_ERROR) {
      selectedFont = k.selectedFont;
      fontAttributes = k.fontAttributes;
      fontVersion = k.fontVersion;
    } else {
      selectedFont.clear();
      fontChanged();
    }
  }
  keptDepth = (size_t)at - 1;
  if (!GpiRestorePS(hps, at)) return 0;
  // These two are taken from the entry only once the platform has restored its own state.
  xorDrawing = k.xorDrawing;
  markerSymbol = k.markerSymbol;
  return 1;
}
