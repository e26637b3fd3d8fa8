// Undo and redo of one element move in a picture of 1,000,000 elements (1,000 objects of 1,000
// squares each), through the editor window's Undo and Redo: the running scenarios ended, the
// element's stored form read back, the index and the screen area updated, element editing
// started again. The move itself is the object editor's "Move Element" driven through
// MouseEditHandle. The peer copies the element's stored form once each way: it is written to
// memory and read back into the element, which is the least an undo of that element can do.
// Each case reports the median of single calls (p50_us); UndoRedo/ours also the memory the
// history holds after 1,000 such moves (held_bytes: what clearing it gives back to the
// allocator; counted_bytes: the history's own count).
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "VK_STOR.h"
#include "bench_common.h"
#include "pmwin.h"
#include "vk_geint.h"
#include "vk_ghist.h"
#include "vk_goedt.h"
#include "vk_redt.h"

namespace {

const int kObjects = 1000, kElements = 1000;

VK_GELEMENT* square(int x, int y, int side) {
  VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(x, y));
  VK_POLYLINE* p = new VK_POLYLINE;
  for (const VK_POINT& q : {VK_POINT(x + side, y), VK_POINT(x + side, y + side), VK_POINT(x, y + side)}) p->Increase(q);
  p->RecalcInsideCover();
  e->Append(p);
  e->LinkChain();
  e->CorrectCover();
  return e;
}

// The picture, the window and the element moved back and forth: the middle object made current,
// an element of it in the middle of its list moved once.
struct Scene {
  std::unique_ptr<VK_GEDITOR_INTERFACE> win;
  VK_GOBJECT* object = nullptr;
  VK_GELEMENT* element = nullptr;

  Scene() {
    win = std::make_unique<VK_GEDITOR_INTERFACE>();
    VK_SLIST objects;
    for (int k = 0; k < kObjects; ++k) {
      VK_GOBJECT* o = new VK_GOBJECT;
      o->SetName(VK_STRING("Object"));
      // Objects tile the paper in a 40 by 25 grid of 60-unit cells; each holds its squares
      // on a 32 by 32 grid of 2-unit steps.
      const int ox = 20 + (k % 40) * 64, oy = 20 + (k / 40) * 84;
      for (int i = 0; i < kElements; ++i) o->Append(square(ox + (i % 32) * 2, oy + (i / 32) * 2, 3));
      o->CorrectCover();
      objects.Append(o);
      if (k == kObjects / 2) object = o;
    }
    win->TakePicture(objects);
    win->SelectObject(static_cast<const VK_GOBJECT*>(object));
    VK_SLIST_ITERATOR it(*object);
    for (int i = 0; i <= kElements / 2; ++i) element = static_cast<VK_GELEMENT*>(it());
  }
  ~Scene() {
    win->GetRoot()->RemoveScenario();
    VK_GOBJECT_EDITOR probe;
    probe.GetFreezArray()[0] = nullptr;
  }

  // One "Move Element" through the window, by d; the element ends where it began after an
  // even number of moves by alternating d.
  bool move(const VK_POINT& d) {
    VK_GOBJECT_EDITOR* oe = win->GetRoot()->GetObjectEditor();
    if (!oe) return false;
    oe->FreezScenario(&VK_GOBJECT_EDITOR::table()[VK_GOBJECT_EDITOR::MoveRow]);
    const VK_RECTANGLE c = element->GetCover();
    const VK_POINT a((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2), b(a.x + d.x, a.y + d.y);
    win->MouseEditHandle(WM_BUTTON1CLICK, a);
    win->MouseEditHandle(WM_MOUSEMOVE, b);
    win->MouseEditHandle(WM_BUTTON1CLICK, b);
    oe = win->GetRoot()->GetObjectEditor();
    if (oe) {
      oe->RemoveScenario();
      // The engine keeps an undo copy of the object for every finished move; they are the
      // engine's, not the history's, and would swamp the measurement of memory.
      while (VK_OBJECT* copy = oe->PopData()) SmartDestroy(copy);
    }
    return true;
  }
};

Scene& scene() {
  static Scene* s = new Scene;
  return *s;
}

void median(benchmark::State& state, std::vector<double>& ns, const char* name) {
  if (ns.empty()) return;
  std::sort(ns.begin(), ns.end());
  state.counters[name] = ns[ns.size() / 2] / 1000.0;
}

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

void UndoRedo_ours(benchmark::State& state) {
  Scene& s = scene();
  VK_EDIT_HISTORY* h = s.win->GetHistory();
  h->Clear();
  const VK_POINT d(37, 23);
  if (!s.move(d) || h->UndoSteps() != 1) {
    state.SkipWithError("the move was not recorded");
    return;
  }
  std::vector<double> undo, redo;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    s.win->Undo();
    undo.push_back(since(t0));
    t0 = std::chrono::steady_clock::now();
    s.win->Redo();
    redo.push_back(since(t0));
  }
  if (h->UndoSteps() != 1 || h->Losses() != 0) state.SkipWithError("undo and redo lost the step");
  median(state, undo, "undo_p50_us");
  median(state, redo, "redo_p50_us");

  // 1,000 moves, there and back, and what the history holds for them.
  h->Clear();
  h->SetLimit(size_t(1) << 40);
  for (int i = 0; i < 1000; ++i) s.move(i % 2 ? VK_POINT(-d.x, -d.y) : d);
  state.counters["steps"] = static_cast<double>(h->Steps());
  state.counters["counted_bytes"] = static_cast<double>(h->HeldBytes());
  const size_t before = mallinfo2().uordblks;
  h->Clear();
  const size_t after = mallinfo2().uordblks;
  state.counters["held_bytes"] = static_cast<double>(before > after ? before - after : 0);
  h->SetLimit(VK_EDIT_HISTORY::DefaultLimit);
}

// The peer: the element's stored form written to memory and read back into it, twice per
// iteration (as undo and redo).
void UndoRedo_peer(benchmark::State& state) {
  Scene& s = scene();
  VK_GELEMENT* e = s.element;
  std::vector<double> undo, redo;
  auto copyOnce = [&]() {
    char* buffer = nullptr;
    size_t size = 0;
    VK_STORAGE out;
    out.file = open_memstream(&buffer, &size);
    e->StoreTo(&out);
    std::fclose(out.file);
    out.file = nullptr;
    VK_STORAGE in;
    in.file = fmemopen(buffer, size, "rb");
    e->ReadFrom(&in);
    std::fclose(in.file);
    in.file = nullptr;
    std::free(buffer);
  };
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    copyOnce();
    undo.push_back(since(t0));
    t0 = std::chrono::steady_clock::now();
    copyOnce();
    redo.push_back(since(t0));
  }
  median(state, undo, "undo_p50_us");
  median(state, redo, "redo_p50_us");
}

BENCHMARK(UndoRedo_ours)->Name("UndoRedo/ours")->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(UndoRedo_peer)->Name("UndoRedo/peer")->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

VK_BENCH_MAIN()
