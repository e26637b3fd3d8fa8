// Drawing through our presentation spaces against the same drawing directly in cairo, on
// the same kind of surface: filled and outlined small polygons (aliased, as our spaces draw
// by default, and antialiased), exclusive-or short lines and a rubber-band rectangle.
#include <cairo.h>

#include <vector>

#include "bench_common.h"
#include "pm_surface.h"
#include "pmgpi.h"

namespace {

// Surface size in pixels; H is also used to flip y for cairo.
const int W = 1024, H = 768;
const int kPolygons = 100000;

// Five vertices, drawn as a closed pentagon.
struct Poly {
  POINTL p[5];
};

// Small random pentagons spread over the surface.
const std::vector<Poly>& polygons() {
  // Generated once, on the first call, so every benchmark draws the same figures.
  static std::vector<Poly> polys = [] {
    std::vector<Poly> v(kPolygons);
    // Fixed seed, so the figures are the same in every run.
    uint32_t s = 12345;
    auto rnd = [&](int n) {
      // Multiply-add wrapping modulo 2^32 through unsigned overflow.
      s = s * 1664525u + 1013904223u;
      // Drops the low 8 bits and reduces modulo n, giving 0..n-1.
      return (int)((s >> 8) % (uint32_t)n);
    };
    for (Poly& p : v) {
      // Centres fall in 10..1013 across and 10..757 up, e.g. rnd(1004) yields 0..1003, plus 10.
      int cx = rnd(W - 20) + 10, cy = rnd(H - 20) + 10;
      // Each vertex lies within 8 pixels of the centre (rnd(17) - 8 gives -8..8), so every figure
      // stays on the surface.
      for (POINTL& q : p.p) q = POINTL{cx + rnd(17) - 8, cy + rnd(17) - 8};
    }
    return v;
  }();
  return polys;
}

// An RGB24 image surface painted white; the caller owns and must destroy it.
cairo_surface_t* whiteSurface() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

void polygonsOurs(benchmark::State& state, bool aa) {
  cairo_surface_t* s = whiteSurface();
  HPS ps = pmCreateSurfacePS(s);
  pmSetPSAntialias(ps, aa);
  // Resets the colour table to RGB mode, so GpiSetColor takes the 0xRRGGBB values used below.
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  const auto& polys = polygons();
  for (auto _ : state) {
    int i = 0;
    for (const Poly& p : polys) {
      // Alternates the two colours polygon by polygon, in step with the cairo peer.
      GpiSetColor(ps, (++i & 1) ? 0x2060C0 : 0xC06020);
      // The area opened here is filled and outlined when GpiEndArea closes it, which the peer
      // matches with fill plus stroke.
      GpiBeginArea(ps, BA_BOUNDARY);
      GpiMove(ps, &p.p[0]);
      GpiPolyLine(ps, 4, p.p + 1);
      GpiEndArea(ps);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPolygons);
  // The presentation space is destroyed before the surface it draws on.
  pmDestroySurfacePS(ps);
  cairo_surface_destroy(s);
}

void polygonsPeer(benchmark::State& state, bool aa) {
  cairo_surface_t* s = whiteSurface();
  cairo_t* cr = cairo_create(s);
  // CAIRO_ANTIALIAS_NONE gives the aliased case, DEFAULT the antialiased one.
  cairo_set_antialias(cr, aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // With even-odd filling, where a random pentagon crosses itself the twice-covered part stays
  // unfilled.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  const auto& polys = polygons();
  for (auto _ : state) {
    int i = 0;
    for (const Poly& p : polys) {
      bool odd = ++i & 1;
      // The same placement, computed by hand: y up from the bottom, integer points on
      // pixel centres, so that cairo works in device space as it does for us.
      cairo_move_to(cr, p.p[0].x + 0.5, H - 0.5 - p.p[0].y);
      // For example, a vertex at (10, 10) lands at cairo (10.5, 757.5).
      for (int k = 1; k < 5; ++k) cairo_line_to(cr, p.p[k].x + 0.5, H - 0.5 - p.p[k].y);
      cairo_close_path(cr);
      if (odd)
        cairo_set_source_rgb(cr, 0x20 / 255.0, 0x60 / 255.0, 0xC0 / 255.0);
      else
        cairo_set_source_rgb(cr, 0xC0 / 255.0, 0x60 / 255.0, 0x20 / 255.0);
      // The preserved path is then stroked with the same colour; the stroke clears it for the next
      // polygon.
      cairo_fill_preserve(cr);
      cairo_stroke(cr);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPolygons);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

void PolygonsAliased_ours(benchmark::State& st) { polygonsOurs(st, false); }
void PolygonsAliased_peer(benchmark::State& st) { polygonsPeer(st, false); }
void PolygonsAntialiased_ours(benchmark::State& st) { polygonsOurs(st, true); }
void PolygonsAntialiased_peer(benchmark::State& st) { polygonsPeer(st, true); }

// Exclusive-or feedback. cairo has no bitwise exclusive-or: its peer is the closest
// operator it has, DIFFERENCE, drawing the same figure without antialiasing.
void XorShortLine_ours(benchmark::State& state) {
  cairo_surface_t* s = whiteSurface();
  HPS ps = pmCreateSurfacePS(s);
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  GpiSetMix(ps, FM_XOR);
  GpiSetColor(ps, 0xFFFFFF);
  const auto& polys = polygons();
  // The counter lives outside the timed loop, so successive iterations walk through the polygons
  // and wrap after 100000.
  size_t i = 0;
  for (auto _ : state) {
    const Poly& p = polys[i++ % polys.size()];
    GpiMove(ps, &p.p[0]);
    // Only the first edge of each polygon is drawn, one short line per iteration.
    GpiLine(ps, &p.p[1]);
  }
  pmDestroySurfacePS(ps);
  cairo_surface_destroy(s);
}

void XorShortLine_peer(benchmark::State& state) {
  cairo_surface_t* s = whiteSurface();
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // With a white source, DIFFERENCE turns white pixels black and black ones white, so drawing
  // twice restores the surface.
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  const auto& polys = polygons();
  size_t i = 0;
  for (auto _ : state) {
    const Poly& p = polys[i++ % polys.size()];
    cairo_move_to(cr, p.p[0].x + 0.5, H - 0.5 - p.p[0].y);
    cairo_line_to(cr, p.p[1].x + 0.5, H - 0.5 - p.p[1].y);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

void XorRubberBand_ours(benchmark::State& state) {
  cairo_surface_t* s = whiteSurface();
  HPS ps = pmCreateSurfacePS(s);
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  GpiSetMix(ps, FM_XOR);
  GpiSetColor(ps, 0xFFFFFF);
  // The box spans pixels 100..599 across and 100..499 up.
  POINTL a{100, 100}, b{599, 499};
  for (auto _ : state) {
    GpiMove(ps, &a);
    // The outline is drawn from the current position to b, with no corner rounding.
    GpiBox(ps, DRO_OUTLINE, &b, 0, 0);
  }
  pmDestroySurfacePS(ps);
  cairo_surface_destroy(s);
}

void XorRubberBand_peer(benchmark::State& state) {
  cairo_surface_t* s = whiteSurface();
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 1.0);
  for (auto _ : state) {
    // The same box in cairo space: y = 768 - 499.5 = 268.5, and a 499 by 399 rectangle through
    // pixel centres reaches 599.5 and 667.5.
    cairo_rectangle(cr, 100.5, H - 499.5, 499, 399);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

}  // namespace

// The polygon cases draw 100000 figures per iteration, hence milliseconds; the XOR cases draw one
// figure per iteration and keep the default unit.
BENCHMARK(PolygonsAliased_ours)->Name("PolygonsAliased/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PolygonsAliased_peer)->Name("PolygonsAliased/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(PolygonsAntialiased_ours)->Name("PolygonsAntialiased/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PolygonsAntialiased_peer)->Name("PolygonsAntialiased/peer")->Unit(benchmark::kMillisecond);
BENCHMARK(XorShortLine_ours)->Name("XorShortLine/ours");
BENCHMARK(XorShortLine_peer)->Name("XorShortLine/peer");
BENCHMARK(XorRubberBand_ours)->Name("XorRubberBand/ours");
BENCHMARK(XorRubberBand_peer)->Name("XorRubberBand/peer");

VK_BENCH_MAIN()
