// Exclusive-or drawing: any figure drawn twice restores every pixel; it covers exactly the
// pixels normal drawing covers and touches nothing else.
#include <functional>

#include "pm_test.h"

using namespace pmtest;

namespace {

// A 32-bit linear congruential generator whose state wraps modulo 2^32 through unsigned overflow,
// so a seed always gives the same sequence and every test picture can be reproduced.
struct Rng {
  uint32_t s;
  uint32_t next() {
    s = s * 1664525u + 1013904223u;
    // The low bits of such a generator repeat with short periods, so only the upper 24 bits are
    // handed out.
    return s >> 8;
  }
  // Inclusive range [lo, hi] that needs hi >= lo; for in(-40, 340) the span is 381, so next() %
  // 381 is added to -40.
  int in(int lo, int hi) { return lo + (int)(next() % (uint32_t)(hi - lo + 1)); }
};

// Fills a space with noise so that every bit of every pixel matters.
void noise(HPS ps, uint32_t seed) {
  cairo_surface_t* s = pmQueryPSSurface(ps);
  // Flushing first makes pending cairo drawing land before the buffer is overwritten; marking
  // dirty afterwards tells cairo the pixels changed behind its back.
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  // Rows are reached through the stride, which can be larger than 4 * width.
  int stride = cairo_image_surface_get_stride(s);
  Rng r{seed};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Alpha is forced to 0xFF and only the 24 colour bits are random. The word is copied in
      // native byte order, which for ARGB32 puts alpha in the top byte.
      uint32_t px = 0xFF000000u | (r.next() & 0xFFFFFF);
      std::memcpy(d + (size_t)y * stride + 4 * (size_t)x, &px, 4);
    }
  cairo_surface_mark_dirty(s);
}

// Sets the current position, which the line, box, arc and fillet calls start from.
void move(HPS ps, LONG x, LONG y) {
  POINTL p{x, y};
  GpiMove(ps, &p);
}

using Figure = std::function<void(HPS)>;

struct Named {
  const char* name;
  Figure draw;
};

std::vector<Named> figures() {
  return {
      {"line", [](HPS ps) { move(ps, 3, 4); POINTL p{90, 61}; GpiLine(ps, &p); }},
      {"polyline", [](HPS ps) { move(ps, 10, 10); POINTL p[4] = {{80, 12}, {40, 70}, {12, 11}, {70, 70}}; GpiPolyLine(ps, 4, p); }},
      {"box outline", [](HPS ps) { move(ps, 5, 5); POINTL p{94, 74}; GpiBox(ps, DRO_OUTLINE, &p, 0, 0); }},
      {"box fill", [](HPS ps) { move(ps, 20, 15); POINTL p{60, 50}; GpiBox(ps, DRO_OUTLINEFILL, &p, 0, 0); }},
      {"rounded box", [](HPS ps) { move(ps, 20, 15); POINTL p{80, 60}; GpiBox(ps, DRO_OUTLINEFILL, &p, 30, 20); }},
      {"arc", [](HPS ps) { move(ps, 10, 40); POINTL p[2] = {{50, 75}, {90, 40}}; GpiPointArc(ps, p); }},
      {"fillet", [](HPS ps) { move(ps, 5, 5); POINTL p[4] = {{30, 75}, {60, 5}, {90, 75}, {95, 10}}; GpiPolyFillet(ps, 4, p); }},
      {"markers", [](HPS ps) { POINTL p[3] = {{10, 10}, {11, 12}, {50, 40}}; GpiPolyMarker(ps, 3, p); }},
      {"dash-dot", [](HPS ps) { GpiSetLineType(ps, LINETYPE_DASHDOT); move(ps, 0, 0); POINTL p{99, 79}; GpiLine(ps, &p); GpiSetLineType(ps, 0); }},
      {"alternate box", [](HPS ps) { GpiSetLineType(ps, LINETYPE_ALTERNATE); move(ps, 7, 9); POINTL p{77, 66}; GpiBox(ps, DRO_OUTLINE, &p, 0, 0); GpiSetLineType(ps, 0); }},
      {"pattern fill", [](HPS ps) { GpiSetPattern(ps, PATSYM_DIAG2); move(ps, 3, 3); POINTL p{70, 70}; GpiBox(ps, DRO_FILL, &p, 0, 0); GpiSetPattern(ps, 0); }},
      {"text", [](HPS ps) { SIZEF b{30 * 65536, 30 * 65536}; GpiSetCharBox(ps, &b); POINTL p{5, 30}; GpiCharStringAt(ps, &p, 5, "XOR g"); }},
      {"turned text", [](HPS ps) { GRADIENTL g{1, 2}; GpiSetCharAngle(ps, &g); POINTL p{50, 5}; GpiCharStringAt(ps, &p, 4, "Turn"); g = GRADIENTL{1, 0}; GpiSetCharAngle(ps, &g); }},
      {"path fill", [](HPS ps) {
         // GpiCloseFigure joins the last point back to (10, 10) before the path ends; GpiFillPath
         // then fills path 1 with the alternate rule.
         GpiBeginPath(ps, 1); move(ps, 10, 10); POINTL p[3] = {{90, 20}, {50, 70}, {30, 5}}; GpiPolyLine(ps, 3, p);
         GpiCloseFigure(ps); GpiEndPath(ps); GpiFillPath(ps, 1, FPATH_ALTERNATE); }},
      {"path stroke", [](HPS ps) {
         // A geometric width of 7 with round joins and ends gives a wide stroke that overlaps
         // itself at the join, and the coverage test passes only if those pixels are toggled once.
         GpiSetLineWidthGeom(ps, 7); GpiSetLineJoin(ps, LINEJOIN_ROUND); GpiSetLineEnd(ps, LINEEND_ROUND);
         GpiBeginPath(ps, 1); move(ps, 10, 10); POINTL p[2] = {{90, 20}, {50, 70}}; GpiPolyLine(ps, 2, p);
         GpiEndPath(ps); GpiStrokePath(ps, 1, 0); }},
      {"full arc", [](HPS ps) { move(ps, 50, 40); ARCPARAMS a{30, 20, 0, 0}; GpiSetArcParams(ps, &a); GpiFullArc(ps, DRO_OUTLINEFILL, 65536); }},
  };
}

}  // namespace

// Each colour and figure gets a new noisy space, so no figure sees another's leftovers.
TEST(Xor, EveryFigureDrawnTwiceRestoresEveryPixel) {
  for (LONG color : {0xFFFFFF, 0xFF00FF, 0x0FF0F0}) {
    for (const Named& f : figures()) {
      Space ps(100, 80);
      // LCOLF_RGB makes GpiSetColor take the LONG as a plain RGB value, so the XOR mask is exactly
      // color.
      GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
      noise(ps, 7);
      std::vector<uint32_t> before = pixels(ps);
      GpiSetMix(ps, FM_XOR);
      GpiSetColor(ps, color);
      f.draw(ps);
      std::vector<uint32_t> once = pixels(ps);
      int changed = 0;
      // A changed pixel must differ by exactly the colour: 0xFF123456 XOR 0x0FF0F0 gives
      // 0xFF1DC4A6. A blended or partly covered pixel would differ by some other value, while
      // pixels covered an even number of times come back unchanged and are skipped.
      for (size_t i = 0; i < once.size(); ++i) {
        if (once[i] == before[i]) continue;
        ++changed;
        EXPECT_EQ(once[i] ^ before[i], (uint32_t)color) << f.name;
      }
      // A figure that drew nothing would pass the restore check trivially.
      EXPECT_GT(changed, 0) << f.name;
      // With the same state, the second draw must toggle the same pixels the same number of times,
      // restoring the noise bit for bit.
      f.draw(ps);
      EXPECT_TRUE(pixels(ps) == before) << f.name << " " << std::hex << color;
    }
  }
}

// Black normal drawing is compared with white XOR drawing, relying on the space starting white as
// the colour comment below assumes. A pixel the XOR pass covers twice flips back to white, and a
// pixel it misses stays white, so either one breaks the equality.
TEST(Xor, CoversExactlyWhatNormalDrawingCovers) {
  for (const Named& f : figures()) {
    if (std::string(f.name).find("text") != std::string::npos) continue;  // glyphs draw through their outlines
    Space normal(100, 80), masked(100, 80);
    GpiSetColor(normal, CLR_BLACK);
    f.draw(normal);
    GpiSetMix(masked, FM_XOR);
    GpiSetColor(masked, CLR_WHITE);  // white ^ white = black
    f.draw(masked);
    EXPECT_TRUE(pixels(normal) == pixels(masked)) << f.name;
  }
}

TEST(Xor, RandomLinesAndRubberBandsRestore) {
  Space ps(300, 200);
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  noise(ps, 99);
  std::vector<uint32_t> before = pixels(ps);
  GpiSetMix(ps, FM_XOR);
  GpiSetColor(ps, 0xFFFFFF);
  Rng r{5};
  struct Seg {
    POINTL a, b;
  };
  std::vector<Seg> segs;
  // Start points reach 40 pixels past every edge and end points lie within 60 of them, so many
  // segments are clipped.
  for (int i = 0; i < 3000; ++i) {
    // Some run off the surface on any side.
    POINTL a{r.in(-40, 340), r.in(-40, 240)};
    POINTL b{a.x + r.in(-60, 60), a.y + r.in(-60, 60)};
    segs.push_back({a, b});
    GpiMove(ps, &a);
    GpiLine(ps, &b);
  }
  // Erased in another order than drawn.
  for (size_t i = segs.size(); i-- > 0;) {
    // Each segment is redrawn from its stored end points after an explicit move, so the erasing
    // stroke matches the drawing stroke; XOR toggles commute, so the reversed order still
    // restores.
    GpiMove(ps, &segs[i].a);
    GpiLine(ps, &segs[i].b);
  }
  EXPECT_TRUE(pixels(ps) == before);

  // A rubber band following the pointer: draw, erase, draw the next.
  POINTL anchor{20, 20};
  for (int k = 0; k < 50; ++k) {
    // With anchor (20, 20), k = 0 gives (-10, 20), a flat box running past the left edge; for k <
    // 6 the corner lies left of the anchor, and k = 6 gives a zero-width box at x 20.
    POINTL to{anchor.x + 5 * k - 30, anchor.y + 3 * k};
    // Drawn twice in a row, the second pass erasing the first before the band moves on.
    for (int twice = 0; twice < 2; ++twice) {
      GpiMove(ps, &anchor);
      GpiBox(ps, DRO_OUTLINE, &to, 0, 0);
    }
  }
  EXPECT_TRUE(pixels(ps) == before);
}

TEST(Xor, StaysInsideTheClipAndKeepsAlphaOpaque) {
  // The surface is made with cairo and painted opaque white, and the presentation space draws onto
  // it.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 40);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  HPS ps = pmCreateSurfacePS(s);
  RECTL clip{10, 10, 30, 30};
  pmSetPSWindowArea(ps, POINTL{5, 5}, &clip, 1);
  GpiSetMix(ps, FM_XOR);
  GpiSetColor(ps, CLR_WHITE);
  POINTL a{-5, -5}, b{50, 30};
  GpiMove(ps, &a);
  // The box reaches past the clip on every side, so everything outside the clip must stay white.
  GpiBox(ps, DRO_FILL, &b, 0, 0);
  cairo_surface_flush(s);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      // The clip rectangle's upper edges are exclusive: 10 through 29 are inside.
      bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
      ASSERT_EQ(pixel(s, x, y), inside ? 0x000000u : 0xFFFFFFu) << x << "," << y;
      uint32_t raw;
      // The raw word is read with rows counted from the bottom, as 39 - y; its top byte is alpha,
      // which the XOR must leave at 0xFF.
      std::memcpy(&raw, cairo_image_surface_get_data(s) + (size_t)(39 - y) * cairo_image_surface_get_stride(s) + 4 * x, 4);
      ASSERT_EQ(raw >> 24, 0xFFu);
    }
  // Viewing limits clip too.
  pmSetPSWindowArea(ps, POINTL{0, 0}, nullptr, 0);
  RECTL lim{40, 0, 49, 9};
  GpiSetViewingLimits(ps, &lim);
  a = POINTL{0, 0};
  b = POINTL{59, 39};
  GpiMove(ps, &a);
  GpiBox(ps, DRO_FILL, &b, 0, 0);
  // In pixel() terms the limits are inclusive at both ends: 40 and 49 across, 0 and 9 up, are
  // drawn, while 39 and 50 are not, unlike the clip rectangle above.
  EXPECT_EQ(pixel(s, 40, 0), 0x000000u);
  EXPECT_EQ(pixel(s, 49, 9), 0x000000u);
  EXPECT_EQ(pixel(s, 50, 9), 0xFFFFFFu);
  EXPECT_EQ(pixel(s, 39, 0), 0xFFFFFFu);
  pmDestroySurfacePS(ps);
  cairo_surface_destroy(s);
}

// Each mix draws a two-pixel line on its own row of a 0x0F0F0F field.
TEST(Xor, OtherBitwiseMixes) {
  Space ps(10, 10);
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  RECTL r{0, 0, 10, 10};
  WinFillRect(ps, &r, 0x0F0F0F);
  POINTL a{0, 0}, b{1, 0};
  struct Case {
    LONG mix;
    LONG color;
    uint32_t expect;
  } cases[] = {{FM_OR, 0xF00000, 0xFF0F0F}, {FM_AND, 0x00FF00, 0x000F00}, {FM_INVERT, 0, 0xF0F0F0}};
  int y = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(GpiSetMix(ps, c.mix));
    GpiSetColor(ps, c.color);
    a.y = b.y = y;
    GpiMove(ps, &a);
    GpiLine(ps, &b);
    EXPECT_EQ(pixel(ps, 0, y), c.expect) << c.mix;
    // x 2 lies just past the line's end point at x 1 and must keep the background.
    EXPECT_EQ(pixel(ps, 2, y), 0x0F0F0Fu);
    ++y;
  }
  ASSERT_TRUE(GpiSetMix(ps, FM_LEAVEALONE));
  a.y = b.y = 5;
  GpiMove(ps, &a);
  GpiLine(ps, &b);
  EXPECT_EQ(pixel(ps, 0, 5), 0x0F0F0Fu);
  // The refused value leaves the previous mix in effect.
  EXPECT_FALSE(GpiSetMix(ps, 3));
  EXPECT_EQ(GpiQueryMix(ps), FM_LEAVEALONE);
}
