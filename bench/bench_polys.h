// What the painting benchmarks' peer draws: polygons prepared beforehand with their device
// coordinates and fill colour, each filled and then outlined in black, bottom first.
#pragma once

#include <cairo.h>

#include <vector>

namespace vkbench {

struct Poly {
  double x[5], y[5];
  double r, g, b;
};

inline void drawPolys(cairo_t* cr, const std::vector<Poly>& polys) {
  for (const Poly& q : polys) {
    cairo_move_to(cr, q.x[0], q.y[0]);
    for (int i = 1; i < 5; ++i) cairo_line_to(cr, q.x[i], q.y[i]);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, q.r, q.g, q.b);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
  }
}

// The peer of a whole window's paint: each iteration fills a w × h surface with the editor's
// workplace colour and draws the polygons on it, without antialiasing.
template <typename State>
void paintWindowPeer(State& state, const std::vector<Poly>& polys, int w, int h) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_width(cr, 1.0);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
    cairo_paint(cr);
    drawPolys(cr, polys);
    cairo_surface_flush(surface);
  }
  state.counters["elements"] = static_cast<double>(polys.size());
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace vkbench
