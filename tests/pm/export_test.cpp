// Export spaces: the same painting as PNG, SVG and PDF. The vector files are rendered back
// with the system's converters and compared coarsely with the picture drawn in memory.
#include <cstdlib>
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
