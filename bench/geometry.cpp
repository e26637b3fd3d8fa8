// Contours against GEOS: hit testing a 10k-vertex polyline (GEOS: distance within the same
// tolerance, plain and prepared), the crossing count of a 10k-vertex closed outline (GEOS's
// prepared point-in-polygon, and the classic even-odd loop), and the drawing-order export of 1M
// points (GEOS's WKB writer of the same points, and a plain copy of their bytes as the floor).
// Hit tests and crossings run over the same 1000 probe points per iteration.
#include "bench_common.h"

#include <geos_c.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <random>
#include <vector>

#include "VK_POLYL.h"

namespace {

// Number of generated outline vertices; the closing copy added in Shape makes the outline 10001
// points long.
constexpr int kVertices = 10000;
constexpr int kProbes = 1000;
// The memcpy peer copies 8 bytes per point, so the buffer sized from FillDataArray must hold at
// least kExportPoints * 8 bytes.
constexpr int kExportPoints = 1000000;

// Swallows GEOS notices and errors so nothing is printed into the benchmark output; the variadic
// signature is the one GEOS expects for its message handlers.
void geosMessage(const char*, ...) {}

GEOSContextHandle_t geos() {
  // Created once, on the first call, and never finished; every GEOS call in this file goes through
  // this one context.
  static GEOSContextHandle_t ctx = [] {
    GEOSContextHandle_t c = GEOS_init_r();
    GEOSContext_setNoticeHandler_r(c, geosMessage);
    GEOSContext_setErrorHandler_r(c, geosMessage);
    return c;
  }();
  return ctx;
}

// Builds a 2-D coordinate sequence from the points; the geometry created from it takes ownership,
// so each geometry needs a sequence of its own.
GEOSCoordSequence* sequence(const std::vector<VK_POINT>& pts) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(geos(), (unsigned)pts.size(), 2);
  for (size_t i = 0; i < pts.size(); ++i) GEOSCoordSeq_setXY_r(geos(), s, (unsigned)i, pts[i].x, pts[i].y);
  return s;
}

// A simple star-shaped outline round (50000, 50000): vertices in angle order at random radii,
// closed back to its first vertex; and probes spread over its cover.
struct Shape {
  // The copy of the first vertex at the end makes the outline closed, as a GEOS linear ring
  // requires.
  std::vector<VK_POINT> outline;  // first vertex, then the polyline's points (back to the first)
  VK_POLYLINE polyline;
  std::vector<VK_POINT> probes;
  GEOSGeometry* line = nullptr;
  GEOSGeometry* polygon = nullptr;
  const GEOSPreparedGeometry* preparedLine = nullptr;
  const GEOSPreparedGeometry* preparedPolygon = nullptr;
  std::vector<GEOSGeometry*> probePoints;
  // Distance used by both GEOS hit tests; set in the constructor.
  double tolerance = 0;

  Shape() {
    // Fixed seed, so every run sees the same outline and the same probes.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> radius(20000, 45000);
    for (int i = 0; i < kVertices; ++i) {
      // Vertex i sits at i/kVertices of a full turn, which keeps the outline star-shaped; radii of
      // 20000 to 45000 keep every vertex within 5000..95000, e.g. r = 45000 at angle 0 gives x =
      // 95000.
      const double a = 2 * M_PI * i / kVertices, r = radius(rng);
      outline.emplace_back((int32_t)(50000 + r * std::cos(a)), (int32_t)(50000 + r * std::sin(a)));
    }
    outline.push_back(outline.front());
    // The polyline gets outline[1] through the closing copy; its start point, outline[0], is
    // passed separately to HitTest and CrossCheckSumm.
    for (size_t i = 1; i < outline.size(); ++i) polyline.Increase(outline[i]);
    std::uniform_int_distribution<int32_t> coord(5000, 95000);
    // Probes are drawn from the same 5000..95000 square that bounds the outline, so some fall
    // inside, some outside and a few near the edge.
    for (int i = 0; i < kProbes; ++i) probes.emplace_back(coord(rng), coord(rng));
    // The GEOS peers test a plain distance against the square root of VK_EDGE::GetLineHitDelta().
    tolerance = std::sqrt((double)VK_EDGE::GetLineHitDelta());
    line = GEOSGeom_createLineString_r(geos(), sequence(outline));
    // The ring gets its own sequence because the line string already owns the first one; there are
    // no holes.
    polygon = GEOSGeom_createPolygon_r(geos(), GEOSGeom_createLinearRing_r(geos(), sequence(outline)), nullptr, 0);
    // The prepared geometries refer to line and polygon, which are never freed since the Shape is
    // static.
    preparedLine = GEOSPrepare_r(geos(), line);
    preparedPolygon = GEOSPrepare_r(geos(), polygon);
    // One GEOS point per probe, in the same order, so all hit-test and crossing benchmarks see
    // identical inputs.
    for (const VK_POINT& p : probes) probePoints.push_back(GEOSGeom_createPointFromXY_r(geos(), p.x, p.y));
    // Warm the prepared indexes, which GEOS builds on first use.
    GEOSPreparedDistanceWithin_r(geos(), preparedLine, probePoints[0], tolerance);
    GEOSPreparedContains_r(geos(), preparedPolygon, probePoints[0]);
  }
};

// Built on the first call from inside a benchmark but before its timed loop, so construction and
// warm-up are not measured.
const Shape& shape() {
  static Shape s;
  return s;
}

void HitTestOurs(benchmark::State& st) {
  const Shape& s = shape();
  for (auto _ : st) {
    int hits = 0;
    for (const VK_POINT& p : s.probes) {
      HIT_RESULT hit;
      // Each probe is tested against the whole polyline, starting from the outline's first vertex.
      hits += s.polyline.HitTest(p, s.outline[0], hit);
    }
    // Keeps the count alive so the compiler cannot drop the probe loop.
    benchmark::DoNotOptimize(hits);
  }
  st.SetItemsProcessed(st.iterations() * kProbes);
}

void HitTestPeerGeos(benchmark::State& st) {
  const Shape& s = shape();
  for (auto _ : st) {
    int hits = 0;
    // GEOS predicates return 1 for true, 0 for false and 2 on an exception, so only a 1 counts as
    // a hit.
    for (GEOSGeometry* p : s.probePoints) hits += GEOSDistanceWithin_r(geos(), s.line, p, s.tolerance) == 1;
    benchmark::DoNotOptimize(hits);
  }
  st.SetItemsProcessed(st.iterations() * kProbes);
}

void HitTestPeerGeosPrepared(benchmark::State& st) {
  const Shape& s = shape();
  for (auto _ : st) {
    int hits = 0;
    for (GEOSGeometry* p : s.probePoints)
      hits += GEOSPreparedDistanceWithin_r(geos(), s.preparedLine, p, s.tolerance) == 1;
    benchmark::DoNotOptimize(hits);
  }
  st.SetItemsProcessed(st.iterations() * kProbes);
}

void CrossCountOurs(benchmark::State& st) {
  const Shape& s = shape();
  for (auto _ : st) {
    int inside = 0;
    // The low bit of the crossing count gives even-odd inside-ness: 3 crossings count as inside, 2
    // as outside.
    for (const VK_POINT& p : s.probes) inside += s.polyline.CrossCheckSumm(p, s.outline[0]) & 1;
    benchmark::DoNotOptimize(inside);
  }
  st.SetItemsProcessed(st.iterations() * kProbes);
}

// The classic even-odd loop in doubles.
void CrossCountPeerPnpoly(benchmark::State& st) {
  const Shape& s = shape();
  // The closing copy makes the first edge tested, from v[10000] to v[0], zero-length; its
  // endpoints have equal y, so the straddle test rejects it.
  const std::vector<VK_POINT>& v = s.outline;
  for (auto _ : st) {
    int inside = 0;
    for (const VK_POINT& p : s.probes) {
      bool in = false;
      for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        // Only edges with one endpoint strictly above the probe's y pass, so the divisor v[j].y -
        // v[i].y is never zero; the probe toggles when it lies left of the edge's crossing x.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (double)(v[j].x - v[i].x) * (p.y - v[i].y) / (double)(v[j].y - v[i].y) + v[i].x)
          in = !in;
      }
      inside += in;
    }
    benchmark::DoNotOptimize(inside);
  }
  st.SetItemsProcessed(st.iterations() * kProbes);
}

void CrossCountPeerGeosPrepared(benchmark::State& st) {
  const Shape& s = shape();
  for (auto _ : st) {
    int inside = 0;
    // As with the hit tests, only a return value of 1 counts as inside.
    for (GEOSGeometry* p : s.probePoints) inside += GEOSPreparedContains_r(geos(), s.preparedPolygon, p) == 1;
    benchmark::DoNotOptimize(inside);
  }
  st.SetItemsProcessed(st.iterations() * kProbes);
}

struct Export {
  VK_POLYLINE polyline;
  std::vector<unsigned char> buffer;
  GEOSGeometry* line;
  Export() {
    // Fixed seed; coordinates range over -1000000..1000000 on both axes.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> coord(-1000000, 1000000);
    std::vector<VK_POINT> pts(kExportPoints);
    for (VK_POINT& p : pts) p = VK_POINT(coord(rng), coord(rng));
    polyline.SetData(pts.data(), pts.size());
    // The call without a buffer is used only for its return value, which sizes the export buffer
    // once.
    buffer.resize(polyline.FillDataArray(nullptr, 0));
    // The same points as a GEOS line string, for the WKB peer.
    line = GEOSGeom_createLineString_r(geos(), sequence(pts));
  }
};

Export& exported() {
  static Export e;
  return e;
}

void FillDataArrayOurs(benchmark::State& st) {
  Export& e = exported();
  for (auto _ : st) {
    // Each iteration rewrites the whole buffer prepared in the constructor.
    benchmark::DoNotOptimize(e.polyline.FillDataArray(e.buffer.data(), e.buffer.size()));
    // Makes the buffer writes count as observed, so they cannot be elided.
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * (int64_t)e.buffer.size());
}

void FillDataArrayPeerMemcpy(benchmark::State& st) {
  Export& e = exported();
  for (auto _ : st) {
    // The floor: a raw copy of the polyline's point storage, 8 bytes per point.
    std::memcpy(e.buffer.data(), e.polyline.GetPoints(), (size_t)kExportPoints * 8);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * (int64_t)kExportPoints * 8);
}

void FillDataArrayPeerGeosWkb(benchmark::State& st) {
  Export& e = exported();
  // The writer is created outside the timed loop and reused.
  GEOSWKBWriter* w = GEOSWKBWriter_create_r(geos());
  for (auto _ : st) {
    size_t n = 0;
    // The writer allocates a fresh buffer and reports its size in n; freeing it each iteration
    // keeps allocation and release inside the measurement.
    unsigned char* wkb = GEOSWKBWriter_write_r(geos(), w, e.line, &n);
    benchmark::DoNotOptimize(wkb);
    GEOSFree_r(geos(), wkb);
  }
  GEOSWKBWriter_destroy_r(geos(), w);
  // This peer reports points rather than bytes, since the WKB size differs from the raw buffer.
  st.SetItemsProcessed(st.iterations() * kExportPoints);
}

}  // namespace

// Names group each case as case/side, so ours and its peers sort together in the report.
BENCHMARK(HitTestOurs)->Name("HitTest/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(HitTestPeerGeos)->Name("HitTest/peer-geos")->Unit(benchmark::kMicrosecond);
BENCHMARK(HitTestPeerGeosPrepared)->Name("HitTest/peer-geos-prepared")->Unit(benchmark::kMicrosecond);
BENCHMARK(CrossCountOurs)->Name("CrossCount/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(CrossCountPeerPnpoly)->Name("CrossCount/peer-pnpoly")->Unit(benchmark::kMicrosecond);
BENCHMARK(CrossCountPeerGeosPrepared)->Name("CrossCount/peer-geos-prepared")->Unit(benchmark::kMicrosecond);
BENCHMARK(FillDataArrayOurs)->Name("FillDataArray/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(FillDataArrayPeerMemcpy)->Name("FillDataArray/peer-memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(FillDataArrayPeerGeosWkb)->Name("FillDataArray/peer-geos-wkb")->Unit(benchmark::kMicrosecond);

VK_BENCH_MAIN()
