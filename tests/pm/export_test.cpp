// Export spaces: the same painting as PNG, SVG and PDF. The vector files are rendered back
// with the system's converters and compared coarsely with the picture drawn in memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "pm_test.h"
#include "vk_test.h"

using namespace pmtest;

namespace {

const int W = 200, H = 120;

// A picture with the kinds of things the editor paints: filled paths in a pattern and
// solid, outlines, a box, text.
void paint(HPS ps) {
  GpiCreateLogColorTable(ps, LCOL_PURECOLOR, LCOLF_RGB, 0, 0, nullptr);
  GpiSetColor(ps, 0x0000C0);
  POINTL a{10, 10}, b{89, 109};
  GpiMove(ps, &a);
  GpiBox(ps, DRO_OUTLINEFILL, &b, 0, 0);
  GpiSetColor(ps, 0xC00000);
  GpiSetPattern(ps, PATSYM_DIAG1);
  GpiBeginPath(ps, 1);
  POINTL p0{110, 10};
  GpiMove(ps, &p0);
  POINTL tri[2] = {{190, 10}, {150, 110}};
  GpiPolyLine(ps, 2, tri);
  GpiCloseFigure(ps);
  GpiEndPath(ps);
  GpiFillPath(ps, 1, FPATH_ALTERNATE);
  GpiSetPattern(ps, PATSYM_SOLID);
  GpiSetColor(ps, 0x00A000);
  SIZEF box{16 * 65536, 16 * 65536};
  GpiSetCharBox(ps, &box);
  POINTL t{20, 50};
  GpiCharStringAt(ps, &t, 4, "Text");
}

// Mean colour of a region of a PNG, y from the bottom.
struct Mean {
  double r = 0, g = 0, b = 0;
};
Mean mean(cairo_surface_t* s, int x0, int y0, int x1, int y1) {
  Mean m;
  int n = 0;
  int h = cairo_image_surface_get_height(s);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      uint32_t px;
      std::memcpy(&px, cairo_image_surface_get_data(s) + (size_t)(h - 1 - y) * cairo_image_surface_get_stride(s) + 4 * (size_t)x, 4);
      // Transparent (unpainted) counts as white.
      uint32_t a = px >> 24;
      double r = ((px >> 16) & 0xFF) + (255 - a), g = ((px >> 8) & 0xFF) + (255 - a), b = (px & 0xFF) + (255 - a);
      m.r += r, m.g += g, m.b += b, ++n;
    }
  m.r /= n, m.g /= n, m.b /= n;
  return m;
}

void expectLikeMemory(cairo_surface_t* s, const std::string& what) {
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << what;
  ASSERT_EQ(cairo_image_surface_get_width(s), W) << what;
  ASSERT_EQ(cairo_image_surface_get_height(s), H) << what;
  Space mem(W, H);
  paint(mem);
  cairo_surface_t* m = pmQueryPSSurface(mem);
  // Regions: inside the blue box (off the text), the patterned triangle, empty paper.
  const int regions[][4] = {{15, 80, 80, 100}, {135, 20, 165, 50}, {95, 100, 105, 115}, {20, 48, 60, 66}};
  for (const auto& r : regions) {
    Mean a = mean(s, r[0], r[1], r[2], r[3]), b = mean(m, r[0], r[1], r[2], r[3]);
    EXPECT_NEAR(a.r, b.r, 40) << what << " region " << r[0] << "," << r[1];
    EXPECT_NEAR(a.g, b.g, 40) << what << " region " << r[0] << "," << r[1];
    EXPECT_NEAR(a.b, b.b, 40) << what << " region " << r[0] << "," << r[1];
  }
}

}  // namespace

TEST(Export, PngSvgAndPdfShowThePicture) {
  vktest::TempDir dir;
  const PMEXPORT kinds[] = {PMEXPORT_PNG, PMEXPORT_SVG, PMEXPORT_PDF};
  const char* names[] = {"out.png", "out.svg", "out.pdf"};
  for (int i = 0; i < 3; ++i) {
    HPS ps = pmCreateExportPS(kinds[i], names[i], W, H);
    ASSERT_NE(ps, 0u) << names[i];
    paint(ps);
    ASSERT_TRUE(pmDestroySurfacePS(ps)) << names[i];
  }
  cairo_surface_t* png = cairo_image_surface_create_from_png("out.png");
  expectLikeMemory(png, "png");
  cairo_surface_destroy(png);

  ASSERT_EQ(std::system("rsvg-convert -o svg.png out.svg"), 0);
  cairo_surface_t* svg = cairo_image_surface_create_from_png("svg.png");
  expectLikeMemory(svg, "svg");
  cairo_surface_destroy(svg);

  // One point of the page per device unit: 72 dots per inch.
  ASSERT_EQ(std::system("pdftoppm -png -r 72 -singlefile out.pdf pdf"), 0);
  cairo_surface_t* pdf = cairo_image_surface_create_from_png("pdf.png");
  expectLikeMemory(pdf, "pdf");
  cairo_surface_destroy(pdf);
}

TEST(Export, RefusesWhatItCannotWrite) {
  vktest::TempDir dir;
  EXPECT_EQ(pmCreateExportPS(PMEXPORT_SVG, "no/such/dir/x.svg", 10, 10), 0u);
  EXPECT_EQ(pmCreateExportPS(PMEXPORT_PDF, "", 10, 10), 0u);
  EXPECT_EQ(pmCreateExportPS(PMEXPORT_PNG, "x.png", 0, 10), 0u);
  EXPECT_EQ(pmCreateExportPS((PMEXPORT)9, "x.png", 10, 10), 0u);
  // A PNG that cannot be written is reported when the space is destroyed.
  HPS ps = pmCreateExportPS(PMEXPORT_PNG, "no/such/dir/x.png", 10, 10);
  ASSERT_NE(ps, 0u);
  EXPECT_FALSE(pmDestroySurfacePS(ps));
  // Vector pages have no pixels to mix: exclusive-or drawing is refused there.
  HPS v = pmCreateExportPS(PMEXPORT_SVG, "v.svg", 10, 10);
  ASSERT_NE(v, 0u);
  GpiSetMix(v, FM_XOR);
  POINTL a{0, 0}, b{5, 5};
  GpiMove(v, &a);
  EXPECT_EQ(GpiLine(v, &b), GPI_ERROR);
  EXPECT_FALSE(pmWritePSToPNG(v, "v.png"));
  EXPECT_TRUE(pmDestroySurfacePS(v));
}

namespace {

// Two boxes in black on white: vertical lines (one pixel in four) and a rising diagonal hatch.
void paintHatches(HPS ps) {
  GpiCreateLogColorTable(ps, LCOL_PURECOLOR, LCOLF_RGB, 0, 0, nullptr);
  GpiSetColor(ps, 0x000000);
  GpiSetBackColor(ps, 0xFFFFFF);
  GpiSetBackMix(ps, BM_OVERPAINT);
  const struct {
    LONG pattern;
    POINTL a, b;
  } boxes[] = {{PATSYM_VERT, {0, 0}, {99, 119}}, {PATSYM_DIAG1, {100, 0}, {199, 119}}};
  for (const auto& box : boxes) {
    GpiSetPattern(ps, box.pattern);
    GpiMove(ps, &box.a);
    GpiBox(ps, DRO_FILL, &box.b, 0, 0);
  }
}

// Ink (0 white .. 1 black) of each pixel of a rendered page, rows from the top.
struct Ink {
  int w = 0, h = 0;
  std::vector<double> v;
  double at(int x, int y) const { return v[(size_t)y * w + x]; }
};
Ink inkOf(const std::string& png) {
  Ink k;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    k.w = cairo_image_surface_get_width(s);
    k.h = cairo_image_surface_get_height(s);
    for (int y = 0; y < k.h; ++y)
      for (int x = 0; x < k.w; ++x) {
        uint32_t px;
        std::memcpy(&px, cairo_image_surface_get_data(s) + (size_t)y * cairo_image_surface_get_stride(s) + 4 * (size_t)x, 4);
        const uint32_t a = px >> 24;
        k.v.push_back(1.0 - ((px >> 8 & 0xFF) + (255 - a)) / 255.0);
      }
  }
  cairo_surface_destroy(s);
  return k;
}

}  // namespace

// Patterns in PDF and SVG stay sharp and even when a viewer scales the page: at one pixel per
// unit the diagonal hatch shows only full ink and paper, as in memory, and at any scale every
// vertical line carries the same ink (a line doubled or blurred where tiles meet would not).
TEST(Export, PatternsStaySharpAndSeamlessAtAnyScale) {
  vktest::TempDir dir;
  for (PMEXPORT kind : {PMEXPORT_PDF, PMEXPORT_SVG}) {
    const std::string file = kind == PMEXPORT_PDF ? "h.pdf" : "h.svg";
    HPS ps = pmCreateExportPS(kind, file.c_str(), W, H);
    ASSERT_NE(ps, 0u);
    paintHatches(ps);
    ASSERT_TRUE(pmDestroySurfacePS(ps));
    for (double zoom : {1.0, 4.0 / 3.0, 1.5}) {
      const std::string tag = file + " at " + std::to_string(zoom);
      char cmd[256];
      if (kind == PMEXPORT_PDF)
        std::snprintf(cmd, sizeof cmd, "pdftoppm -png -r %g -singlefile h.pdf r", 72 * zoom);
      else
        std::snprintf(cmd, sizeof cmd, "rsvg-convert -z %g -o r.png h.svg", zoom);
      ASSERT_EQ(std::system(cmd), 0) << cmd;
      const Ink ink = inkOf("r.png");
      ASSERT_GT(ink.w, 0) << tag;
      // Vertical lines: the ink of each column (averaged down the box), summed line by line
      // between the paper gaps, inside the box's margins.
      const int x0 = (int)(8 * zoom), x1 = (int)(92 * zoom), y0 = (int)(10 * zoom), y1 = (int)(110 * zoom);
      std::vector<double> column;
      for (int x = x0; x < x1; ++x) {
        double s = 0;
        for (int y = y0; y < y1; ++y) s += ink.at(x, y);
        column.push_back(s / (y1 - y0));
      }
      std::vector<double> lines;
      double sum = 0;
      bool inLine = false;
      for (double c : column) {
        if (c > 0.02) {
          sum += c;
          inLine = true;
        } else if (inLine) {
          lines.push_back(sum);
          sum = 0;
          inLine = false;
        }
      }
      ASSERT_GE(lines.size(), 15u) << tag;
      lines.erase(lines.begin());  // the first may be cut by the margin
      double lo = 1e9, hi = 0, total = 0;
      for (double l : lines) lo = std::min(lo, l), hi = std::max(hi, l), total += l;
      EXPECT_NEAR(total / lines.size(), zoom, 0.15 * zoom) << tag << ": a line is one unit wide";
      EXPECT_LT(hi - lo, 0.3 * zoom) << tag << ": lines of unequal ink (from " << lo << " to " << hi << ")";
      // The diagonal hatch: a quarter of the box in ink; at one pixel per unit, sharp.
      double ink4 = 0, sharp = 0;
      int n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = (int)(108 * zoom); x < (int)(192 * zoom); ++x, ++n) {
          ink4 += ink.at(x, y);
          sharp += ink.at(x, y) < 0.1 || ink.at(x, y) > 0.9;
        }
      EXPECT_NEAR(ink4 / n, 0.25, 0.04) << tag;
      // PDF viewers draw the page at screen resolutions without smoothing the dots.
      if (zoom == 1.0 || kind == PMEXPORT_PDF) {
        EXPECT_GT(sharp / n, 0.95) << tag << ": blurred";
      }
    }
  }
}
