// The picture model at scale: pictures of 10k, 100k and 1M small rectangle elements in 1000
// objects, indexed as the editor window indexes its paper (the paper's area, four levels built).
//
// The 10k picture lies on the editor's 2600 × 2200 paper; larger ones on a paper grown with them,
// so that the density (one element per ~570 square units, elements 6 to 16 units a side) and
// with it what a point or a 64 × 64 rectangle finds stay the same. Each object's elements lie in
// a cell of its own (a 40 × 25 grid of the paper).
//
//  P1  topmost element under a point: point Select, then HitTest from the top down.
//  P2  a 64 × 64 rectangle Select, walked in z-order.
//  P3  one element moved by a unit and re-filed, 1000 times; an object re-filed whole; every
//      object removed from a 200k picture, bottom first.
//  P5  a 64 × 64 update rectangle and a 1280 × 800 view painted into memory through the index,
//      against bare cairo drawing the same visible polygons from a prepared list.
//  Memory per rectangle element, of the picture and of the index.
//
// P1 and P2 report the median and 99th percentile of single queries (p50_us, p99_us), timed one
// by one; their "peer-scan" is a plain scan of every cover, to show what the index saves.
// P0_timer_floor/R/M times, under the same clock, a query of R dependent reads at random lines
// of M MiB: with R = 0 the clock's own cost and the machine's interruptions; with a buffer the
// size of the index (16 MiB) or far beyond the caches (512 MiB), what a read costs that misses
// them, the floor beneath those figures.
#include <cairo.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "VK_PSPACE.h"
#include "bench_common.h"
#include "bench_polys.h"
#include "pm_surface.h"
#include "vk_zord.h"

namespace {

const int kObjects = 1000;
const int kViewW = 1280, kViewH = 800;
const uint32_t kColours[8] = {0xC04040, 0x40C040, 0x4040C0, 0xC0C040, 0x40C0C0, 0xC040C0, 0x808080, 0xE0A060};

size_t heapInUse() { return mallinfo2().uordblks; }

// A rectangle as the editor builds one: the colours chosen in the palette become the default
// texture that new elements share, then a new polyline (65 slots) is given its points one by one.
VK_GELEMENT* rectangleElement(const VK_RECTANGLE& r, uint32_t colour) {
  VK_TEXTURE look(VK_GELEMENT::GetDefaultTexture());
  look.SetMode(VK_TEXTURE::FillAndStroke);
  look.SetPattern(PATSYM_SOLID);
  look.SetBackColor(colour);
  look.SetForeColor(0x000000);
  VK_GELEMENT::SetDefaultTexture(look);
  VK_GELEMENT* e = new VK_GELEMENT(r.LowerLeft());
  VK_POLYLINE* p = new VK_POLYLINE();
  p->Increase(VK_POINT(r.x2, r.y1));
  p->Increase(VK_POINT(r.x2, r.y2));
  p->Increase(VK_POINT(r.x1, r.y2));
  p->Increase(VK_POINT(r.x1, r.y1));
  p->RecalcInsideCover();
  e->Append(p);
  return e;
}

struct Scene {
  int n = 0;
  VK_RECTANGLE paper;
  VK_SLIST picture;
  std::vector<VK_GOBJECT*> objects;
  std::vector<VK_GELEMENT*> elements;
  std::unique_ptr<VK_QTREE> index;
  double pictureBytes = 0, indexBytes = 0;

  explicit Scene(int count) : n(count) {
    const double grow = std::sqrt(count / 10000.0);
    paper = VK_RECTANGLE(0, 0, (int32_t)(2600 * grow) - 1, (int32_t)(2200 * grow) - 1);
    std::mt19937 rng(2024 + count);
    const int32_t cw = (paper.x2 + 1) / 40, ch = (paper.y2 + 1) / 25;
    const size_t before = heapInUse();
    for (int k = 0; k < kObjects; ++k) {
      VK_GOBJECT* o = new VK_GOBJECT();
      const int32_t cx = (k % 40) * cw, cy = (k / 40) * ch;
      for (int i = 0; i < count / kObjects; ++i) {
        const int32_t w = 6 + (int32_t)(rng() % 11), h = 6 + (int32_t)(rng() % 11);
        const int32_t x = cx + (int32_t)(rng() % (uint32_t)(cw - w)), y = cy + (int32_t)(rng() % (uint32_t)(ch - h));
        VK_GELEMENT* e = rectangleElement(VK_RECTANGLE(x, y, x + w - 1, y + h - 1), kColours[rng() % 8]);
        o->Append(e);
        elements.push_back(e);
      }
      o->CorrectCover();
      picture.Append(o);
      objects.push_back(o);
    }
    const size_t built = heapInUse();
    index = makeIndex();
    pictureBytes = (double)(built - before - elements.capacity() * sizeof(void*)) / count;
    indexBytes = (double)(heapInUse() - built) / count;
  }

  std::unique_ptr<VK_QTREE> makeIndex() const {
    std::unique_ptr<VK_QTREE> x(new VK_QTREE(paper, 4));
    for (VK_GOBJECT* o : objects) x->InsertAfter(nullptr, o, 0);
    return x;
  }

  VK_POINT randomPoint(std::mt19937& rng) const {
    return VK_POINT((int32_t)(rng() % (uint32_t)(paper.x2 + 1)), (int32_t)(rng() % (uint32_t)(paper.y2 + 1)));
  }
};

Scene& scene(int n) {
  static std::map<int, std::unique_ptr<Scene>> scenes;
  std::unique_ptr<Scene>& s = scenes[n];
  if (!s) s.reset(new Scene(n));
  return *s;
}

// Per-query times as counters: median and 99th percentile in microseconds.
void percentiles(benchmark::State& state, std::vector<double>& ns) {
  if (ns.empty()) return;
  std::sort(ns.begin(), ns.end());
  state.counters["p50_us"] = ns[ns.size() / 2] / 1000.0;
  state.counters["p99_us"] = ns[std::min(ns.size() - 1, ns.size() * 99 / 100)] / 1000.0;
}

template <typename Query>
void timedQueries(benchmark::State& state, Query query) {
  std::vector<double> ns;
  ns.reserve(1 << 20);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    query();
    const auto t1 = std::chrono::steady_clock::now();
    if (ns.size() < (1u << 20)) ns.push_back((double)std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
  }
  percentiles(state, ns);
}

// The floor: the clock read twice around nothing, or around a chain of reads each of which
// waits for the one before, at random lines of a buffer far larger than the caches.
void P0_timer_floor(benchmark::State& state) {
  const int reads = (int)state.range(0);
  static std::map<int64_t, std::vector<uint32_t>> chains;
  std::vector<uint32_t>& chain = chains[state.range(1)];  // line i holds the next line's number
  const size_t lines = (size_t)state.range(1) << 20 >> 6, step = 64 / sizeof(uint32_t);
  if (reads > 0 && chain.empty()) {
    std::vector<uint32_t> order(lines);
    for (size_t i = 0; i < lines; ++i) order[i] = (uint32_t)i;
    std::mt19937 rng(5);
    for (size_t i = lines - 1; i > 0; --i) std::swap(order[i], order[rng() % i]);  // one cycle
    chain.assign(lines * step, 0);
    for (size_t i = 0; i < lines; ++i) chain[order[i] * step] = order[(i + 1) % lines];
  }
  uint32_t at = 0;
  timedQueries(state, [&] {
    for (int i = 0; i < reads; ++i) at = chain[at * step];
    benchmark::DoNotOptimize(at);
  });
}

// ---------------------------------------------------------------------------------------------
// P1: topmost element under a point

struct TopHit {
  VK_POINT p;
  VK_GELEMENT* found;
};

void hitFromTop(VK_GELEMENT* e, void* data) {
  TopHit* t = static_cast<TopHit*>(data);
  if (t->found) return;
  HIT_RESULT hit;
  if (e->HitTest(t->p, hit)) t->found = e;
}

void P1_point_ours(benchmark::State& state) {
  Scene& s = scene((int)state.range(0));
  std::mt19937 rng(1);
  size_t hits = 0;
  timedQueries(state, [&] {
    TopHit top{s.randomPoint(rng), nullptr};
    VK_ZSELECT_TREE under;
    s.index->Select(top.p, under);
    under.ApplyInc(hitFromTop, &top);
    hits += top.found != nullptr;
    benchmark::DoNotOptimize(top.found);
  });
  state.counters["hit_share"] = (double)hits / (double)state.iterations();
}

// The same question answered by scanning every cover, keys sorted from the top.
struct Flat {
  VK_RECTANGLE cover;
  VK_ZINDEX key;
  VK_GELEMENT* element;
};

std::vector<Flat> flatten(const Scene& s) {
  std::vector<Flat> v;
  for (VK_GELEMENT* e : s.elements) {
    VK_ZINDEX k;
    s.index->GetOrder(e, k);
    v.push_back(Flat{e->GetCover(), k, e});
  }
  return v;
}

void P1_point_peer_scan(benchmark::State& state) {
  Scene& s = scene((int)state.range(0));
  const std::vector<Flat> flat = flatten(s);
  std::mt19937 rng(1);
  std::vector<const Flat*> found;
  timedQueries(state, [&] {
    const VK_POINT p = s.randomPoint(rng);
    found.clear();
    for (const Flat& f : flat)
      if (f.cover.Grown(VK_POINT(4, 4)).Contains(p)) found.push_back(&f);
    std::sort(found.begin(), found.end(), [](const Flat* a, const Flat* b) { return b->key < a->key; });
    VK_GELEMENT* top = nullptr;
    for (const Flat* f : found) {
      HIT_RESULT hit;
      if (f->element->HitTest(p, hit)) {
        top = f->element;
        break;
      }
    }
    benchmark::DoNotOptimize(top);
  });
}

// ---------------------------------------------------------------------------------------------
// P2: a 64 × 64 rectangle in z-order

void collect(VK_GELEMENT* e, void* data) { static_cast<std::vector<VK_GELEMENT*>*>(data)->push_back(e); }

void P2_rect64_ours(benchmark::State& state) {
  Scene& s = scene((int)state.range(0));
  std::mt19937 rng(2);
  std::vector<VK_GELEMENT*> inOrder;
  size_t total = 0;
  timedQueries(state, [&] {
    const VK_POINT p = s.randomPoint(rng);
    VK_ZSELECT_TREE t;
    s.index->Select(VK_RECTANGLE(p.x, p.y, p.x + 63, p.y + 63), t);
    inOrder.clear();
    t.ApplyDec(collect, &inOrder);
    total += inOrder.size();
  });
  state.counters["found"] = (double)total / (double)state.iterations();
}

void P2_rect64_peer_scan(benchmark::State& state) {
  Scene& s = scene((int)state.range(0));
  const std::vector<Flat> flat = flatten(s);
  std::mt19937 rng(2);
  std::vector<const Flat*> found;
  timedQueries(state, [&] {
    const VK_POINT p = s.randomPoint(rng);
    const VK_RECTANGLE r(p.x, p.y, p.x + 63, p.y + 63);
    found.clear();
    for (const Flat& f : flat)
      if (f.cover.Intersects(r)) found.push_back(&f);
    std::sort(found.begin(), found.end(), [](const Flat* a, const Flat* b) { return a->key < b->key; });
    benchmark::DoNotOptimize(found.data());
  });
}

// ---------------------------------------------------------------------------------------------
// P3: re-filing and removal

void P3_move1000_ours(benchmark::State& state) {
  Scene& s = scene((int)state.range(0));
  std::mt19937 rng(3);
  int step = 1;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      VK_GELEMENT* e = s.elements[rng() % s.elements.size()];
      e->Transpose(VK_POINT(step, 0));
      s.index->ChangeCover(e);
    }
    step = -step;  // back and forth, so the picture stays where it was
  }
}

void P3_refile_object_ours(benchmark::State& state) {
  Scene& s = scene((int)state.range(0));
  std::mt19937 rng(4);
  int step = 1;
  for (auto _ : state) {
    VK_GOBJECT* o = s.objects[rng() % s.objects.size()];
    o->Transpose(VK_POINT(step, 0));
    s.index->ChangeCover(o);
    step = -step;
  }
  state.counters["elements"] = (double)(s.n / kObjects);
}

void P3_remove_all_ours(benchmark::State& state) {
  Scene& s = scene((int)state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<VK_QTREE> index = s.makeIndex();
    state.ResumeTiming();
    for (VK_GOBJECT* o : s.objects) index->Remove(o);  // bottom first: every slot above moves
    benchmark::DoNotOptimize(index->Records());
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
}

// ---------------------------------------------------------------------------------------------
// P5: painting

// Where the view lies on the paper: its lower-left corner.
VK_POINT viewOrigin(const Scene& s) { return VK_POINT((s.paper.x2 + 1 - kViewW) / 2, (s.paper.y2 + 1 - kViewH) / 2); }

// The 64 × 64 update rectangle, in the view's middle.
VK_RECTANGLE updateRect(const Scene& s) {
  const VK_POINT o = viewOrigin(s);
  return VK_RECTANGLE(o.x + 600, o.y + 360, o.x + 663, o.y + 423);
}

void paintOurs(benchmark::State& state, bool whole) {
  Scene& s = scene((int)state.range(0));
  VK_PSPACE ps;
  ps.CreateMemory(kViewW, kViewH);
  ps.SetRGBMode();
  const VK_POINT o = viewOrigin(s);
  MATRIXLF m{};
  m.fxM11 = m.fxM22 = 65536;
  m.lM31 = -o.x;
  m.lM32 = -o.y;
  m.lM33 = 1;
  GpiSetDefaultViewMatrix(ps.GetHandle(), 9, &m, TRANSFORM_REPLACE);
  const VK_RECTANGLE area = whole ? VK_RECTANGLE(o.x, o.y, o.x + kViewW - 1, o.y + kViewH - 1) : updateRect(s);
  const RECTL limits = area.ToRECTL();
  const RECTL device{area.x1 - o.x, area.y1 - o.y, area.x2 - o.x + 1, area.y2 - o.y + 1};
  if (!whole) GpiSetViewingLimits(ps.GetHandle(), &limits);
  unsigned painted = 0;
  for (auto _ : state) {
    WinFillRect(ps.GetHandle(), &device, 0xFFFFFF);
    VK_ZSELECT_TREE t;
    s.index->Select(area, t);
    t.PaintContains(ps);
    painted = t.Entries();
  }
  state.counters["elements"] = painted;
}

// The same elements, bottom first, as device polygons with their colours.
using vkbench::Poly;

std::vector<Poly> prepared(const Scene& s, const VK_RECTANGLE& area) {
  VK_ZSELECT_TREE t;
  s.index->Select(area, t);
  std::vector<VK_GELEMENT*> v;
  t.ApplyDec(collect, &v);
  const VK_POINT o = viewOrigin(s);
  std::vector<Poly> polys;
  for (VK_GELEMENT* e : v) {
    const VK_POLYLINE* p = static_cast<VK_POLYLINE*>(e->First());
    Poly q;
    VK_POINT pts[5] = {e->GetFirstPoint(), (*p)[0], (*p)[1], (*p)[2], (*p)[3]};
    for (int i = 0; i < 5; ++i) {  // y up from the bottom, points on pixel centres
      q.x[i] = pts[i].x - o.x + 0.5;
      q.y[i] = kViewH - 0.5 - (pts[i].y - o.y);
    }
    const uint32_t c = e->GetTexture()->GetBackColor();
    q.r = (c >> 16 & 0xFF) / 255.0;
    q.g = (c >> 8 & 0xFF) / 255.0;
    q.b = (c & 0xFF) / 255.0;
    polys.push_back(q);
  }
  return polys;
}

// The peers' surface: the view in device pixels, drawn as the editor draws (no antialiasing,
// one-pixel lines, butt ends, bevel joins); each paint is clipped to the area and starts white.
struct PeerView {
  cairo_surface_t* surface;
  cairo_t* cr;
  double dx, dy, w, h;

  PeerView(const VK_RECTANGLE& area, const VK_POINT& o)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kViewW, kViewH)), cr(cairo_create(surface)) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    dx = area.x1 - o.x;
    dy = kViewH - (area.y2 - o.y + 1);
    w = area.x2 - area.x1 + 1;
    h = area.y2 - area.y1 + 1;
  }
  ~PeerView() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void begin() {
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, w, h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  void end() {
    cairo_restore(cr);
    cairo_surface_flush(surface);
  }
};

void paintPeer(benchmark::State& state, bool whole) {
  Scene& s = scene((int)state.range(0));
  const VK_POINT o = viewOrigin(s);
  const VK_RECTANGLE area = whole ? VK_RECTANGLE(o.x, o.y, o.x + kViewW - 1, o.y + kViewH - 1) : updateRect(s);
  const std::vector<Poly> polys = prepared(s, area);
  PeerView v(area, o);
  cairo_t* cr = v.cr;
  for (auto _ : state) {
    v.begin();
    vkbench::drawPolys(cr, polys);
    v.end();
  }
  state.counters["elements"] = (double)polys.size();
}

// Between the two: bare cairo again, but each paint finds its elements through the index and
// reads their points and colours from the picture's own objects, as ours does. Its distance
// from the peer is what the index query and the picture's objects cost; ours' distance from it
// is what the drawing layers cost (each element's own drawing call, its texture's phases, the
// presentation space left as found).
struct ModelPaint {
  cairo_t* cr;
  VK_POINT o;
};

void paintFromModel(VK_GELEMENT* e, void* data) {
  const ModelPaint& m = *static_cast<ModelPaint*>(data);
  const VK_POLYLINE* p = static_cast<VK_POLYLINE*>(e->First());
  const VK_POINT first = e->GetFirstPoint();
  cairo_move_to(m.cr, first.x - m.o.x + 0.5, kViewH - 0.5 - (first.y - m.o.y));
  for (uint32_t i = 0; i < p->GetCount(); ++i) {
    const VK_POINT& q = (*p)[i];
    cairo_line_to(m.cr, q.x - m.o.x + 0.5, kViewH - 0.5 - (q.y - m.o.y));
  }
  cairo_close_path(m.cr);
  const VK_TEXTURE* t = e->GetTexture();
  const uint32_t c = t->GetBackColor(), f = t->GetForeColor();
  cairo_set_source_rgb(m.cr, (c >> 16 & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  cairo_fill_preserve(m.cr);
  cairo_set_source_rgb(m.cr, (f >> 16 & 0xFF) / 255.0, (f >> 8 & 0xFF) / 255.0, (f & 0xFF) / 255.0);
  cairo_stroke(m.cr);
}

void paintPeerModel(benchmark::State& state, bool whole) {
  Scene& s = scene((int)state.range(0));
  const VK_POINT o = viewOrigin(s);
  const VK_RECTANGLE area = whole ? VK_RECTANGLE(o.x, o.y, o.x + kViewW - 1, o.y + kViewH - 1) : updateRect(s);
  PeerView v(area, o);
  cairo_t* cr = v.cr;
  ModelPaint m{cr, o};
  unsigned painted = 0;
  for (auto _ : state) {
    v.begin();
    VK_ZSELECT_TREE t;
    s.index->Select(area, t);
    t.ApplyDec(paintFromModel, &m);
    painted = t.Entries();
    v.end();
  }
  state.counters["elements"] = painted;
}

void P5_paint64_ours(benchmark::State& st) { paintOurs(st, false); }
void P5_paint64_peer(benchmark::State& st) { paintPeer(st, false); }
void P5_paint_view_ours(benchmark::State& st) { paintOurs(st, true); }
void P5_paint_view_peer(benchmark::State& st) { paintPeer(st, true); }
void P5_paint64_peer_model(benchmark::State& st) { paintPeerModel(st, false); }
void P5_paint_view_peer_model(benchmark::State& st) { paintPeerModel(st, true); }

// ---------------------------------------------------------------------------------------------
// Memory

void Memory_ours(benchmark::State& state) {
  Scene& s = scene((int)state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(s.n);
  state.counters["picture_B_per_element"] = s.pictureBytes;
  state.counters["index_B_per_element"] = s.indexBytes;
  state.counters["nodes"] = (double)s.index->GetRoot()->Nodes();
  state.counters["filings_per_element"] = (double)s.index->GetRoot()->FiledEntries() / s.n;
}

// What the polyline's start costs: the same rectangle with a polyline of exactly its points.
void Memory_exact_polylines(benchmark::State& state) {
  const int n = (int)state.range(0);
  std::vector<VK_GELEMENT*> v;
  v.reserve((size_t)n);
  const size_t before = heapInUse();
  for (int i = 0; i < n; ++i) {
    VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(i, 0));
    const VK_POINT pts[4] = {VK_POINT(i + 9, 0), VK_POINT(i + 9, 9), VK_POINT(i, 9), VK_POINT(i, 0)};
    VK_POLYLINE* p = new VK_POLYLINE(pts, 4);
    p->RecalcInsideCover();
    e->Append(p);
    v.push_back(e);
  }
  const double bytes = (double)(heapInUse() - before) / n;
  for (auto _ : state) benchmark::DoNotOptimize(bytes);
  state.counters["element_B"] = bytes;
  for (VK_GELEMENT* e : v) delete e;
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Arg(1000000); }

BENCHMARK(Memory_ours)->Apply(sizes)->Iterations(1);
BENCHMARK(Memory_exact_polylines)->Arg(10000)->Iterations(1);
BENCHMARK(P0_timer_floor)
    ->Args({0, 0})
    ->Args({1, 16})
    ->Args({1, 512})
    ->Args({4, 512})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(P1_point_ours)->Name("P1_point/ours")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(P1_point_peer_scan)->Name("P1_point/peer-scan")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(P2_rect64_ours)->Name("P2_rect64/ours")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(P2_rect64_peer_scan)->Name("P2_rect64/peer-scan")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(P3_move1000_ours)->Name("P3_move1000/ours")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(P3_refile_object_ours)->Name("P3_refile_object/ours")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(P3_remove_all_ours)->Name("P3_remove_all/ours")->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(P5_paint64_ours)->Name("P5_paint64/ours")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(P5_paint64_peer)->Name("P5_paint64/peer")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(P5_paint64_peer_model)->Name("P5_paint64/peer-model")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(P5_paint_view_ours)->Name("P5_paint_view/ours")->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(P5_paint_view_peer)->Name("P5_paint_view/peer")->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(P5_paint_view_peer_model)->Name("P5_paint_view/peer-model")->Apply(sizes)->Unit(benchmark::kMillisecond);

}  // namespace

VK_BENCH_MAIN()
