// One pointer-move step of a running "Move Vertex" on a 10,000-vertex polyline, as the editor
// window runs it: the window's hit decoding, the engine, the handler and the exclusive-or
// update of the marks (MouseEditHandle with WM_MOUSEMOVE). The peer draws the same marks
// straight into a cairo surface of the same size: the part of the old marks round the moved
// vertex taken off and the new put on (the same sub-polyline and the same marker squares, in
// the same clip), with cairo's nearest operator to exclusive-or. Besides the mean per step,
// each case reports the median and the 99th percentile of single steps (p50_us, p99_us).
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "VK_PLEDT.h"
#include "VK_POLYL.h"
#include "VK_PSPACE.h"
#include "bench_common.h"
#include "pmwin.h"
#include "vk_geint.h"

namespace {

const int W = 1024, H = 768;
const int kVertices = 10000;
const int kMoved = 5000;
// The pointer swings between two places next to the moved vertex.
const VK_POINT kSwing[2] = {{5, 3}, {-4, 6}};

// Two polylines of 10,000 vertices. Layout 0, an outline over the whole paper: 80 rows 27
// units apart of 125 vertices 20 units apart, joined end to end, the window showing the
// paper's lower left part (the moved vertex in it). Layout 1, a dense worst case inside the
// window: a spiral of ten turns 35 units apart, its vertices about a unit apart, so that
// every step has some twenty markers and as many segments round the moved vertex.
struct Layout {
  VK_POINT first;
  std::vector<VK_POINT> pts;
};

const Layout& layout(int which) {
  static Layout rows = [] {
    Layout l;
    l.first = VK_POINT(30, 20);
    for (int r = 0; r < 80; ++r)
      for (int c = 0; c < 125; ++c) {
        const int col = (r & 1) ? 124 - c : c;
        l.pts.push_back(VK_POINT(40 + col * 20, 20 + r * 27));
      }
    return l;
  }();
  static Layout spiral = [] {
    Layout l;
    l.first = VK_POINT(512, 384);
    for (int i = 0; i < kVertices; ++i) {
      const double a = i * 2 * M_PI / 1000.0, r = 20 + i * 0.035;
      l.pts.push_back(VK_POINT(l.first.x + (int32_t)std::lround(r * std::cos(a)),
                               l.first.y + (int32_t)std::lround(r * std::sin(a))));
    }
    return l;
  }();
  return which == 0 ? rows : spiral;
}

// In layout 0 the moved vertex is one the window shows.
int movedVertex(int which) { return which == 0 ? 20 * 125 + 30 : kMoved; }

VK_POINT plus(VK_POINT a, const VK_POINT& d) {
  a += d;
  return a;
}

void percentiles(benchmark::State& state, std::vector<double>& ns) {
  if (ns.empty()) return;
  std::sort(ns.begin(), ns.end());
  state.counters["p50_us"] = ns[ns.size() / 2] / 1000.0;
  state.counters["p99_us"] = ns[std::min(ns.size() - 1, ns.size() * 99 / 100)] / 1000.0;
}

void MoveVertexStep_ours(benchmark::State& state) {
  const Layout& l = layout((int)state.range(0));
  const int k = movedVertex((int)state.range(0));
  VK_GEDITOR_INTERFACE win{VK_GEDITOR_INTERFACE::Bare};
  VK_PSPACE& ps = win.GetPresentationSpace();
  ps.CreateMemory(W, H);
  ps.SetRGBMode();
  ps.XORDrawingOn();
  VK_POLYLINE line;
  for (const VK_POINT& p : l.pts) line.Increase(p);
  line.RecalcInsideCover();
  VK_EDGE_EDITOR* ed = line.Editor();
  ed->SetFirstPoint(l.first);
  win.SetRootEditor(ed);
  ed->ShowXOR(ps, nullptr);
  ed->FreezScenario(ed->FullScenariosArray() + 5);  // "Move Vertex"
  const VK_POINT at = l.pts[k];
  if (!win.MouseEditHandle(WM_BUTTON1CLICK, at) || !ed->GetScenario()) {
    state.SkipWithError("the move did not start");
    return;
  }
  std::vector<double> ns;
  ns.reserve(1 << 20);
  int swing = 0;
  for (auto _ : state) {
    const VK_POINT p = plus(at, kSwing[swing ^= 1]);
    const auto t0 = std::chrono::steady_clock::now();
    win.MouseEditHandle(WM_MOUSEMOVE, p);
    ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
  }
  percentiles(state, ns);
  ed->RemoveScenario();
  ed->GetFreezArray()[0] = nullptr;
  win.SetRootEditor(nullptr);
  delete ed;
}

// What the editor draws for one step, chosen by the same rules: the segment runs that can
// reach into the clip round the changed segments, and the markers that can reach into the clip
// round the moved marker's two places.
struct Marks {
  VK_RECTANGLE lineClip, markClip;
  std::vector<std::pair<int, int>> runs;
  std::vector<int> markers;
};

bool meet(const VK_RECTANGLE& a, const VK_RECTANGLE& b) {
  return !(b.x2 < a.x1 || b.x1 > a.x2 || b.y2 < a.y1 || b.y1 > a.y2);
}

VK_RECTANGLE grow(const VK_RECTANGLE& r, int by) { return VK_RECTANGLE(r.x1 - by, r.y1 - by, r.x2 + by, r.y2 + by); }

Marks marksOfStep(const Layout& l, int k, const VK_POINT& oldAt, const VK_POINT& newAt) {
  const int join = 7, mark = 4;
  VK_RECTANGLE segs(oldAt);
  segs.Include(newAt);
  segs.Include(l.pts[k - 1]);
  segs.Include(l.pts[k + 1]);
  Marks m;
  m.lineClip = grow(segs, join);
  const VK_RECTANGLE lineReach = grow(m.lineClip, join);
  VK_RECTANGLE moved(oldAt);
  moved.Include(newAt);
  m.markClip = grow(moved, mark);
  const VK_RECTANGLE markReach = grow(m.markClip, mark);
  VK_POINT prev = l.first;
  for (int i = 0; i < (int)l.pts.size(); ++i) {
    const VK_POINT q = i == k ? oldAt : l.pts[i];
    VK_RECTANGLE box(prev);
    box.Include(q);
    if (meet(lineReach, box)) {
      if (!m.runs.empty() && m.runs.back().second == i - 1)
        m.runs.back().second = i;
      else
        m.runs.push_back({i, i});
    }
    if (meet(markReach, VK_RECTANGLE(q))) m.markers.push_back(i);
    prev = q;
  }
  bool apart = true;
  std::vector<VK_RECTANGLE> boxes;
  for (auto r : m.runs) {
    VK_RECTANGLE box(r.first == 0 ? l.first : l.pts[r.first - 1]);
    for (int i = r.first; i <= r.second; ++i) box.Include(l.pts[i]);
    box.Include(oldAt);
    box.Include(newAt);
    boxes.push_back(grow(box, join));
  }
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) apart = apart && !meet(boxes[i], boxes[j]);
  if (!apart) m.runs.assign(1, {m.runs.front().first, m.runs.back().second});
  return m;
}

void MoveVertexStep_peer(benchmark::State& state) {
  const Layout& l = layout((int)state.range(0));
  const int k = movedVertex((int)state.range(0));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(cr, 1, 1, 0);
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  const VK_POINT at = l.pts[k];
  // Steps alternate between the two swings, each from the other.
  const VK_POINT places[2] = {plus(at, kSwing[0]), plus(at, kSwing[1])};
  const Marks steps[2] = {marksOfStep(l, k, places[1], places[0]), marksOfStep(l, k, places[0], places[1])};
  auto point = [&](int i, const VK_POINT& moved) { return i < 0 ? l.first : i == k ? moved : l.pts[i]; };
  auto clip = [&](const VK_RECTANGLE& r) {
    cairo_reset_clip(cr);
    cairo_rectangle(cr, r.x1, H - 1 - r.y2, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
    cairo_clip(cr);
  };
  auto draw = [&](const Marks& m, const VK_POINT& moved) {
    clip(m.lineClip);
    for (auto r : m.runs) {
      cairo_move_to(cr, point(r.first - 1, moved).x + 0.5, H - 0.5 - point(r.first - 1, moved).y);
      for (int i = r.first; i <= r.second; ++i)
        cairo_line_to(cr, point(i, moved).x + 0.5, H - 0.5 - point(i, moved).y);
    }
    cairo_stroke(cr);
    clip(m.markClip);
    for (int i : m.markers) {
      const VK_POINT q = point(i, moved);
      // The square marker: the border of a 7 by 7 pixel square.
      const double x = q.x - 3, y = H - 1 - q.y - 3;
      cairo_rectangle(cr, x, y, 7, 1);
      cairo_rectangle(cr, x, y + 6, 7, 1);
      cairo_rectangle(cr, x, y + 1, 1, 5);
      cairo_rectangle(cr, x + 6, y + 1, 1, 5);
    }
    cairo_fill(cr);
  };
  std::vector<double> ns;
  ns.reserve(1 << 20);
  int swing = 0;
  for (auto _ : state) {
    swing ^= 1;
    const Marks& m = steps[swing];
    const auto t0 = std::chrono::steady_clock::now();
    draw(m, places[swing ^ 1]);
    draw(m, places[swing]);
    cairo_reset_clip(cr);
    cairo_surface_flush(s);
    ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
  }
  percentiles(state, ns);
  int segments = 0;
  for (auto r : steps[0].runs) segments += r.second - r.first + 1;
  state.counters["segments"] = segments;
  state.counters["markers"] = (double)steps[0].markers.size();
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

BENCHMARK(MoveVertexStep_ours)->Name("MoveVertexStep/ours")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(MoveVertexStep_peer)->Name("MoveVertexStep/peer")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

VK_BENCH_MAIN()
