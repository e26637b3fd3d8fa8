// Opening, saving and first painting a picture file of 1,000,000 rectangle elements (100,000
// objects of ten elements), as the drawing program does them.
//
//  Load   VkLoadPicture: the file read and every object built. The peer is the floor of that
//         work: the same file read whole with plain buffered reads, and the same number of
//         allocations of the same sizes, in the same order, each written once (the sizes are
//         recorded from one load of ours by counting operator new in this program).
//  Open   Load and then the picture handed to the editor window (TakePicture: the z-order
//         index and the object browser), against the floor recorded the same way.
//  Save   VkStorePicture of the loaded picture (a new file beside the old one, flushed and
//         synced to the disk, put in its place). The peers write the same bytes with plain
//         buffered stdio writes of 4 KiB into a new file: "peer" without more, "peer-durable"
//         followed by fsync and the rename, as a save that survives a power loss needs.
//  FirstPaint  the window's first full paint of the opened picture (1280 × 800, 1:1 at the
//         paper's corner) through the window system. The peer fills the same area and draws
//         the same visible rectangles, filled and outlined, from a list prepared beforehand
//         with their device coordinates.
//
// The file goes to $TMPDIR (default /tmp) and is removed at the end.
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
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
#include "vk_oview.h"
#include "vk_pictf.h"
#include "vk_txtur.h"
#include "vk_zord.h"

// ---- Allocation sizes of one run of ours, replayed by the floor.
namespace {
bool recording = false;
std::vector<size_t>* recorded = nullptr;
}  // namespace

// (The replacement pair below is malloc and free on both sides.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  if (recording) {
    recording = false;  // the vector's own growth is not counted
    recorded->push_back(n);
    recording = true;
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

const int W = 1280, H = 800;
const int kObjects = 100000, kPerObject = 10;
std::string tempDir() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

// The picture file, the window the program shows it in, and the allocation floors.
struct Scene {
  std::string file, copy, peerFile;
  std::vector<char> bytes;
  VK_APPLICATION* app = nullptr;
  VK_GEDITOR_INTERFACE* win = nullptr;
  std::vector<size_t> loadAllocs, openAllocs;

  Scene() {
    const std::string base = tempDir() + "/bench_picture_file." + std::to_string(::getpid());
    file = base + ".vkp", copy = base + ".copy.vkp", peerFile = base + ".peer";
    PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, W, H, "bench"};
    pmConfigureDisplay(&cfg);
    app = new VK_APPLICATION;
    {
      VK_SLIST list;
      vkbench::gridPicture(list, kObjects, kPerObject);
      if (VkStorePicture(file.c_str(), list) != VK_PICTURE_OK) std::abort();
      list.ClearAndDestroy();
    }
    bytes = readAll(file);
    win = new VK_GEDITOR_INTERFACE(VK_VCOORD(0, 0, W, H));
    win->SystemCreate();
    win->Show();
    // One load and one open of ours, their allocations recorded.
    loadAllocs.reserve(4 << 20);
    openAllocs.reserve(4 << 20);
    {
      VK_SLIST list;
      recorded = &loadAllocs;
      recording = true;
      VkLoadPicture(file.c_str(), list);
      recording = false;
      list.ClearAndDestroy();
    }
    {
      VK_SLIST list;
      recorded = &openAllocs;
      recording = true;
      VkLoadPicture(file.c_str(), list);
      win->TakePicture(list);
      recording = false;
    }
    clearPicture();
  }

  static std::vector<char> readAll(const std::string& name) {
    std::vector<char> v;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) std::abort();
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
    std::fclose(f);
    return v;
  }

  void clearPicture() {
    VK_SLIST empty;
    win->TakePicture(empty);
    pmProcessPending();
  }

  void open() {
    VK_SLIST list;
    if (VkLoadPicture(file.c_str(), list) != VK_PICTURE_OK) std::abort();
    win->TakePicture(list);
  }
};

Scene& scene() {
  // Kept to the end (taking a million elements down is not timed); its files go at exit.
  static Scene* s = new Scene;
  static const int cleanUp = std::atexit([] {
    std::remove(s->file.c_str());
    std::remove(s->copy.c_str());
    std::remove(s->peerFile.c_str());
    std::remove((s->peerFile + ".new").c_str());
  });
  (void)cleanUp;
  return *s;
}

// Reading the file with buffered reads of stdio's block size, and the recorded allocations.
void floorRun(benchmark::State& state, const std::vector<size_t>& sizes) {
  Scene& s = scene();
  std::vector<void*> blocks(sizes.size());
  std::vector<char> buf(s.bytes.size());
  for (auto _ : state) {
    FILE* f = std::fopen(s.file.c_str(), "rb");
    size_t at = 0, n;
    while ((n = std::fread(buf.data() + at, 1, std::min<size_t>(BUFSIZ, buf.size() - at), f)) > 0) at += n;
    std::fclose(f);
    for (size_t i = 0; i < sizes.size(); ++i) {
      blocks[i] = ::operator new(sizes[i]);
      std::memset(blocks[i], static_cast<int>(i), sizes[i]);
    }
    benchmark::DoNotOptimize(blocks.data());
    state.PauseTiming();
    for (void* p : blocks) ::operator delete(p);
    state.ResumeTiming();
  }
  state.counters["allocations"] = static_cast<double>(sizes.size());
  state.counters["MB"] = s.bytes.size() / 1e6;
}

void Load_ours(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    VK_SLIST list;
    if (VkLoadPicture(s.file.c_str(), list) != VK_PICTURE_OK) state.SkipWithError("the picture did not load");
    state.PauseTiming();
    list.ClearAndDestroy();
    state.ResumeTiming();
  }
  state.counters["allocations"] = static_cast<double>(s.loadAllocs.size());
}
void Load_peer(benchmark::State& state) { floorRun(state, scene().loadAllocs); }

void Open_ours(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    s.open();
    state.PauseTiming();
    s.clearPicture();
    state.ResumeTiming();
  }
  state.counters["allocations"] = static_cast<double>(s.openAllocs.size());
}
void Open_peer(benchmark::State& state) { floorRun(state, scene().openAllocs); }

// ---- Save

// The picture shown is what is saved; the list is the paper's, lent.
void Save_ours(benchmark::State& state) {
  Scene& s = scene();
  s.open();
  VK_SLIST list;
  {
    VK_SLIST_ITERATOR it(*s.win->GetPaper());
    while (VK_OBJECT* o = it()) list.Append(o);
  }
  for (auto _ : state)
    if (VkStorePicture(s.copy.c_str(), list) != VK_PICTURE_OK) state.SkipWithError("the picture was not saved");
  while (list.GetFirst()) {
  }
  if (Scene::readAll(s.copy) != s.bytes) state.SkipWithError("the saved file differs from the loaded one");
  state.counters["MB"] = s.bytes.size() / 1e6;
  s.clearPicture();
}

void writeBytes(benchmark::State& state, bool durable) {
  Scene& s = scene();
  const std::string temp = s.peerFile + ".new";
  for (auto _ : state) {
    FILE* f = std::fopen(temp.c_str(), "wb");
    for (size_t at = 0; at < s.bytes.size(); at += 4096)
      std::fwrite(s.bytes.data() + at, 1, std::min<size_t>(4096, s.bytes.size() - at), f);
    if (durable) {
      std::fflush(f);
      ::fsync(fileno(f));
    }
    std::fclose(f);
    std::rename(temp.c_str(), s.peerFile.c_str());
  }
  state.counters["MB"] = s.bytes.size() / 1e6;
}
void Save_peer(benchmark::State& state) { writeBytes(state, false); }
void Save_durable(benchmark::State& state) { writeBytes(state, true); }

// ---- First paint

void FirstPaint_ours(benchmark::State& state) {
  Scene& s = scene();
  const HWND h = s.win->GetHandle();
  for (auto _ : state) {
    state.PauseTiming();
    s.open();
    state.ResumeTiming();
    WinUpdateWindow(h);
    state.PauseTiming();
    s.clearPicture();
    state.ResumeTiming();
  }
}

void FirstPaint_peer(benchmark::State& state) {
  Scene& s = scene();
  s.open();
  const std::vector<vkbench::Poly> polys = vkbench::visiblePolys(s.win, W, H);
  s.clearPicture();
  vkbench::paintWindowPeer(state, polys, W, H);
}

// Each case runs whole a few times; the median is reported.
void oneByOne(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
}
BENCHMARK(Load_ours)->Name("Load/ours")->Apply(oneByOne);
BENCHMARK(Load_peer)->Name("Load/peer")->Apply(oneByOne);
BENCHMARK(Open_ours)->Name("Open/ours")->Apply(oneByOne);
BENCHMARK(Open_peer)->Name("Open/peer")->Apply(oneByOne);
BENCHMARK(Save_ours)->Name("Save/ours")->Apply(oneByOne);
BENCHMARK(Save_peer)->Name("Save/peer")->Apply(oneByOne);
BENCHMARK(Save_durable)->Name("Save/peer-durable")->Apply(oneByOne);
BENCHMARK(FirstPaint_ours)->Name("FirstPaint/ours")->Apply(oneByOne);
BENCHMARK(FirstPaint_peer)->Name("FirstPaint/peer")->Apply(oneByOne);

}  // namespace

VK_BENCH_MAIN()
