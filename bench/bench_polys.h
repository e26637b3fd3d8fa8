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

}  // namespace vkbench
