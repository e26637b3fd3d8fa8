// The editor window over a picture of 1,000,000 rectangle elements (100,000 objects of ten
// elements on the editor's paper), headless, the window 1280 × 800 pixels.
//
//  MoveStep   one pointer-move step of a running "Move object": MouseEditHandle(WM_MOUSEMOVE)
//             whole, i.e. the conversion to paper units, the hit decoding through the index,
//             the scenario (the moved copy's outline taken off and drawn again where the pointer
//             is, exclusive-or) and the decoration query. The peer draws the same outline
//             (the object's ten rectangles) twice straight into a cairo surface of the same
//             size, at the old and the new place, with cairo's difference operator and without
//             antialiasing. Median and 99th percentile of single steps as p50_us and p99_us.
//  Repaint    the whole window repainted (WM_PAINT through the window system) after a zoom
//             ('+', about the window's centre) and after a scroll (an arrow key). The peer fills
//             the same window area and draws the same visible polygons, bottom first, filled and
//             outlined, from a list prepared beforehand with their device coordinates.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "VK_APP.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "VK_VCOORD.h"
#include "bench_common.h"
#include "bench_grid.h"
#include "pm_display.h"
#include "pmwin.h"
#include "vk_geint.h"
#include "vk_goedt.h"
#include "vk_redt.h"
#include "vk_txtur.h"
#include "vk_zord.h"

namespace {

const int W = 1280, H = 800;
const int kObjects = 100000, kPerObject = 10;
// The window with its picture: objects in a 400 × 250 grid of cells over the paper, each
// object's ten rectangles (2 to 7 units a side) in its cell and reaching into the next ones.
struct Scene {
  VK_APPLICATION* app = nullptr;
  VK_GEDITOR_INTERFACE* win = nullptr;
  std::vector<VK_GOBJECT*> objects;

  Scene() {
    PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, W, H, "bench"};
    pmConfigureDisplay(&cfg);
    app = new VK_APPLICATION;
    VK_SLIST list;
    vkbench::gridPicture(list, kObjects, kPerObject, &objects);
    win = new VK_GEDITOR_INTERFACE(VK_VCOORD(0, 0, W, H));
    win->TakePicture(list);
    win->SystemCreate();
    win->Show();
    WinUpdateWindow(win->GetHandle());
    pmProcessPending();
  }
};

Scene& scene() {
  static Scene* s = new Scene;  // kept to the end: taking a million elements down is not timed
  return *s;
}

void percentiles(benchmark::State& state, std::vector<double>& ns) {
  if (ns.empty()) return;
  std::sort(ns.begin(), ns.end());
  state.counters["p50_us"] = ns[ns.size() / 2] / 1000.0;
  state.counters["p99_us"] = ns[std::min(ns.size() - 1, ns.size() * 99 / 100)] / 1000.0;
}

// The object whose cell lies at the window's centre, and a point on its first element.
VK_GOBJECT* movedObject(VK_POINT& at) {
  Scene& s = scene();
  const int k = 45 * 400 + 196;  // cell (196, 45): about (637, 396)
  VK_GOBJECT* o = s.objects[k];
  const VK_RECTANGLE c = static_cast<VK_GELEMENT*>(o->First())->GetCover();
  at = VK_POINT((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2);
  return o;
}

const VK_POINT kSwing[2] = {{5, 3}, {-4, 6}};

void MoveStep_ours(benchmark::State& state) {
  Scene& s = scene();
  VK_GEDITOR_INTERFACE* win = s.win;
  VK_ROOT_EDITOR* root = win->GetRoot();
  VK_POINT at;
  VK_GOBJECT* o = movedObject(at);
  root->SetCurrentObject(o);
  root->FreezScenario(&VK_ROOT_EDITOR::table()[VK_ROOT_EDITOR::MoveRow]);
  win->MouseEditHandle(WM_BUTTON1CLICK, win->PaperToWindow(at));
  if (!root->GetScenario() || root->GetWorkObject() == nullptr) {
    state.SkipWithError("the move did not start");
    return;
  }
  std::vector<double> ns;
  ns.reserve(1 << 20);
  int swing = 0;
  const VK_POINT base = win->PaperToWindow(at);
  for (auto _ : state) {
    VK_POINT p = base;
    p += kSwing[swing ^= 1];
    const auto t0 = std::chrono::steady_clock::now();
    win->MouseEditHandle(WM_MOUSEMOVE, p);
    ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
  }
  percentiles(state, ns);
  // The right click cancels the move; nothing frozen stays.
  win->MouseEditHandle(WM_BUTTON2CLICK, base);
  root->RemoveScenario();
  SCENARIO_DEF** slots = root->GetFreezArray();
  for (unsigned long i = 0; i < root->GetFreezArrayLength(); ++i) slots[i] = nullptr;
  pmProcessPending();
}

// The device rectangles of the object's elements at a shift, y down from the top.
struct Box {
  double x, y, w, h;
};

std::vector<Box> outlineAt(const VK_GOBJECT* o, const VK_POINT& d) {
  std::vector<Box> v;
  VK_SLIST_ITERATOR it(*o);
  while (VK_OBJECT* e = it()) {
    const VK_RECTANGLE c = static_cast<VK_GELEMENT*>(e)->GetCover();
    v.push_back(Box{c.x1 + d.x + 0.5, H - 0.5 - (c.y2 + d.y), double(c.x2 - c.x1), double(c.y2 - c.y1)});
  }
  return v;
}

void MoveStep_peer(benchmark::State& state) {
  VK_POINT at;
  const VK_GOBJECT* o = movedObject(at);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
  cairo_paint(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(cr, 1, 1, 0);
  cairo_set_line_width(cr, 1.0);
  const std::vector<Box> places[2] = {outlineAt(o, kSwing[0]), outlineAt(o, kSwing[1])};
  auto draw = [&](const std::vector<Box>& boxes) {
    for (const Box& b : boxes) cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_stroke(cr);
  };
  std::vector<double> ns;
  ns.reserve(1 << 20);
  int swing = 0;
  for (auto _ : state) {
    swing ^= 1;
    const auto t0 = std::chrono::steady_clock::now();
    draw(places[swing ^ 1]);
    draw(places[swing]);
    cairo_surface_flush(surface);
    ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
  }
  percentiles(state, ns);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// ---- Repaint after a zoom (0) and after a scroll (1)

// The view of each case: from the identity, one '+' (about the window's centre), or one right
// arrow (the picture moves left by a tenth of the window).
void setView(int which) {
  VK_GEDITOR_INTERFACE* win = scene().win;
  if (which == 0) {
    win->ScaleScreen(1.1);
  } else {
    win->TransposeScreen(VK_POINT(-W / 10, 0));
  }
  WinUpdateWindow(win->GetHandle());
}

void undoView(int which) {
  VK_GEDITOR_INTERFACE* win = scene().win;
  if (which == 0) win->ScaleScreen(1.0 / 1.1);
  else win->TransposeScreen(VK_POINT(W / 10, 0));
  WinUpdateWindow(win->GetHandle());
}

void Repaint_ours(benchmark::State& state) {
  VK_GEDITOR_INTERFACE* win = scene().win;
  setView((int)state.range(0));
  const HWND h = win->GetHandle();
  for (auto _ : state) {
    WinInvalidateRect(h, nullptr, FALSE);
    WinUpdateWindow(h);
  }
  undoView((int)state.range(0));
}

void Repaint_peer(benchmark::State& state) {
  VK_GEDITOR_INTERFACE* win = scene().win;
  setView((int)state.range(0));
  const std::vector<vkbench::Poly> polys = vkbench::visiblePolys(win, W, H);
  undoView((int)state.range(0));
  vkbench::paintWindowPeer(state, polys, W, H);
}

BENCHMARK(MoveStep_ours)->Name("MoveStep/ours")->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(MoveStep_peer)->Name("MoveStep/peer")->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(Repaint_ours)->Name("Repaint/ours")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Repaint_peer)->Name("Repaint/peer")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

VK_BENCH_MAIN()
