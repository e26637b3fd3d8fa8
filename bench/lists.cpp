// The singly linked list against the standard containers: iterating with the editor's
// stepping call VK_SLIST_ITERATOR::operator() against std::forward_list, and Append/GetFirst
// against std::forward_list and std::deque.
//
// Both sides hold the same element pointers. The elements are allocated first and the lists'
// nodes afterwards, so that both kinds of node lie in memory alike. Our Append and GetFirst
// also keep each element's holder count, which the standard containers do not: that touches
// the element and is part of what is measured.
//
// walkOurs and walkPeer are kept out of line so that callgrind can count the instructions of
// a walk on its own (see scripts/callgrind-list-step).
#include "bench_common.h"

#include <cstdint>
#include <deque>
#include <forward_list>
#include <memory>
#include <vector>

#include "VK_INT.h"
#include "VK_SLIST.h"

namespace {

constexpr int kElements = 1000000;

const std::vector<std::unique_ptr<VK_INT>>& elements() {
  static std::vector<std::unique_ptr<VK_INT>> e = [] {
    std::vector<std::unique_ptr<VK_INT>> v;
    v.reserve(kElements);
    for (int i = 0; i < kElements; ++i) v.emplace_back(new VK_INT(i));
    return v;
  }();
  return e;
}

// The lists under test are built once and kept (they hold the elements, which outlive them).
VK_SLIST& ourList() {
  static VK_SLIST* l = [] {
    const auto& e = elements();
    VK_SLIST* l = new VK_SLIST();
    for (auto& x : e) l->Append(x.get());
    return l;
  }();
  return *l;
}

std::forward_list<VK_OBJECT*>& peerList() {
  static std::forward_list<VK_OBJECT*>* l = [] {
    const auto& e = elements();
    auto* l = new std::forward_list<VK_OBJECT*>();
    auto tail = l->before_begin();
    for (auto& x : e) tail = l->insert_after(tail, x.get());
    return l;
  }();
  return *l;
}

}  // namespace

// The editor's loop.
__attribute__((noinline)) uintptr_t walkOurs(const VK_SLIST& l) {
  VK_SLIST_ITERATOR it(l);
  uintptr_t acc = 0;
  while (VK_OBJECT* x = it()) acc += reinterpret_cast<uintptr_t>(x);
  return acc;
}

__attribute__((noinline)) uintptr_t walkPeer(const std::forward_list<VK_OBJECT*>& l) {
  uintptr_t acc = 0;
  for (VK_OBJECT* x : l) acc += reinterpret_cast<uintptr_t>(x);
  return acc;
}

namespace {

void IterateOurs(benchmark::State& st) {
  const VK_SLIST& l = ourList();
  peerList();  // built in both cases, so that the heap looks alike
  for (auto _ : st) benchmark::DoNotOptimize(walkOurs(l));
  st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(IterateOurs)->Name("Iterate1M/ours")->Unit(benchmark::kMillisecond);

void IteratePeer(benchmark::State& st) {
  ourList();
  const auto& l = peerList();
  for (auto _ : st) benchmark::DoNotOptimize(walkPeer(l));
  st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(IteratePeer)->Name("Iterate1M/peer")->Unit(benchmark::kMillisecond);

// Append: the structures are emptied outside the timed part.

void AppendOurs(benchmark::State& st) {
  const auto& e = elements();
  VK_SLIST l;
  for (auto _ : st) {
    for (auto& x : e) l.Append(x.get());
    benchmark::DoNotOptimize(l.Entries());
    st.PauseTiming();
    l.Clear();
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(AppendOurs)->Name("Append1M_ForwardList/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(AppendOurs)->Name("Append1M_Deque/ours")->Unit(benchmark::kMillisecond);

void AppendForwardList(benchmark::State& st) {
  const auto& e = elements();
  for (auto _ : st) {
    std::forward_list<VK_OBJECT*> l;
    auto tail = l.before_begin();
    for (auto& x : e) tail = l.insert_after(tail, x.get());
    benchmark::DoNotOptimize(&*tail);
    st.PauseTiming();
    l.clear();
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(AppendForwardList)->Name("Append1M_ForwardList/peer")->Unit(benchmark::kMillisecond);

void AppendDeque(benchmark::State& st) {
  const auto& e = elements();
  for (auto _ : st) {
    std::deque<VK_OBJECT*> d;
    for (auto& x : e) d.push_back(x.get());
    benchmark::DoNotOptimize(d.size());
    st.PauseTiming();
    std::deque<VK_OBJECT*>().swap(d);
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(AppendDeque)->Name("Append1M_Deque/peer")->Unit(benchmark::kMillisecond);

// GetFirst: the structures are filled outside the timed part.

void GetFirstOurs(benchmark::State& st) {
  const auto& e = elements();
  VK_SLIST l;
  for (auto _ : st) {
    st.PauseTiming();
    for (auto& x : e) l.Append(x.get());
    st.ResumeTiming();
    uintptr_t acc = 0;
    while (VK_OBJECT* x = l.GetFirst()) acc += reinterpret_cast<uintptr_t>(x);
    benchmark::DoNotOptimize(acc);
  }
  st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(GetFirstOurs)->Name("GetFirst1M_ForwardList/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(GetFirstOurs)->Name("GetFirst1M_Deque/ours")->Unit(benchmark::kMillisecond);

void GetFirstForwardList(benchmark::State& st) {
  const auto& e = elements();
  std::forward_list<VK_OBJECT*> l;
  for (auto _ : st) {
    st.PauseTiming();
    auto tail = l.before_begin();
    for (auto& x : e) tail = l.insert_after(tail, x.get());
    st.ResumeTiming();
    uintptr_t acc = 0;
    while (!l.empty()) {
      acc += reinterpret_cast<uintptr_t>(l.front());
      l.pop_front();
    }
    benchmark::DoNotOptimize(acc);
  }
  st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(GetFirstForwardList)->Name("GetFirst1M_ForwardList/peer")->Unit(benchmark::kMillisecond);

void GetFirstDeque(benchmark::State& st) {
  const auto& e = elements();
  std::deque<VK_OBJECT*> d;
  for (auto _ : st) {
    st.PauseTiming();
    for (auto& x : e) d.push_back(x.get());
    st.ResumeTiming();
    uintptr_t acc = 0;
    while (!d.empty()) {
      acc += reinterpret_cast<uintptr_t>(d.front());
      d.pop_front();
    }
    benchmark::DoNotOptimize(acc);
  }
  st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(GetFirstDeque)->Name("GetFirst1M_Deque/peer")->Unit(benchmark::kMillisecond);

// The queue round trip: append everything, then take everything from the front.

void RoundTripOurs(benchmark::State& st) {
  const auto& e = elements();
  VK_SLIST l;
  for (auto _ : st) {
    for (auto& x : e) l.Append(x.get());
    uintptr_t acc = 0;
    while (VK_OBJECT* x = l.GetFirst()) acc += reinterpret_cast<uintptr_t>(x);
    benchmark::DoNotOptimize(acc);
  }
  st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(RoundTripOurs)->Name("AppendGetFirst1M_ForwardList/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTripOurs)->Name("AppendGetFirst1M_Deque/ours")->Unit(benchmark::kMillisecond);

void RoundTripForwardList(benchmark::State& st) {
  const auto& e = elements();
  std::forward_list<VK_OBJECT*> l;
  for (auto _ : st) {
    auto tail = l.before_begin();
    for (auto& x : e) tail = l.insert_after(tail, x.get());
    uintptr_t acc = 0;
    while (!l.empty()) {
      acc += reinterpret_cast<uintptr_t>(l.front());
      l.pop_front();
    }
    benchmark::DoNotOptimize(acc);
  }
  st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(RoundTripForwardList)->Name("AppendGetFirst1M_ForwardList/peer")->Unit(benchmark::kMillisecond);

void RoundTripDeque(benchmark::State& st) {
  const auto& e = elements();
  std::deque<VK_OBJECT*> d;
  for (auto _ : st) {
    for (auto& x : e) d.push_back(x.get());
    uintptr_t acc = 0;
    while (!d.empty()) {
      acc += reinterpret_cast<uintptr_t>(d.front());
      d.pop_front();
    }
    benchmark::DoNotOptimize(acc);
  }
  st.SetItemsProcessed(st.iterations() * kElements);
}
BENCHMARK(RoundTripDeque)->Name("AppendGetFirst1M_Deque/peer")->Unit(benchmark::kMillisecond);

}  // namespace

VK_BENCH_MAIN()
