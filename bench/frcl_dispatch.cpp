// Event delivery through property tables against the usual modern binding, a hash map from
// event id to a std::function bound to the receiver. Two of ours: an event bound in the
// object's own table (found before any branch list is built), and one bound in the base
// class's table behind a derived table of 16 entries (a branch list built on every event).
#include "bench_common.h"

#include <functional>
#include <unordered_map>

#include "VK_FRCL.h"

namespace {

class BENCH_BASE : public VK_FROZEN_CALL {
 public:
  USER_PROPERTY* StandardPropertyArray() const override {
    static USER_PROPERTY table[] = {
        {VkHandler(&BENCH_BASE::Count), 500, 1, 0, 0, 0, 0, nullptr},
        {nullptr, 0, 0, 0, 0, 0, 0, nullptr},
    };
    return table;
  }
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override {
    list[index] = BENCH_BASE::StandardPropertyArray();
    return VK_FROZEN_CALL::PropertyBranch(list, index + 1);
  }
  virtual vk_boolean Count(VK_OBJECT*, VK_EVENT*, unsigned short p, VK_FROZEN_CALL*) {
    counter += p;
    return 1;
  }
  long counter = 0;
};

class BENCH_DERIVED : public BENCH_BASE {
 public:
  USER_PROPERTY* StandardPropertyArray() const override {
    static USER_PROPERTY* table = [] {
      static USER_PROPERTY t[17] = {};
      for (unsigned short i = 0; i < 16; ++i) t[i] = USER_PROPERTY{VkHandler(&BENCH_BASE::Count), static_cast<unsigned short>(100 + i), 1, 0, 0, 0, 0, nullptr};
      return t;
    }();
    return table;
  }
  USER_PROPERTY** PropertyBranch(USER_PROPERTY** list, int index) const override {
    list[index] = BENCH_DERIVED::StandardPropertyArray();
    return BENCH_BASE::PropertyBranch(list, index + 1);
  }
  vk_boolean Count(VK_OBJECT*, VK_EVENT*, unsigned short p, VK_FROZEN_CALL*) override {
    counter += p;
    return 1;
  }
};

void oursOwn(benchmark::State& state) {
  BENCH_DERIVED r;
  USER_PROPERTY own = {VkHandler(&BENCH_BASE::Count), 600, 1, 0, 0, 0, 0, nullptr};
  r.RedirectProperty(&own);
  VK_EVENT e(600);
  for (auto _ : state) benchmark::DoNotOptimize(r.EventHandle(&e));
  benchmark::DoNotOptimize(r.counter);
}

void oursClass(benchmark::State& state) {
  BENCH_DERIVED r;
  VK_EVENT e(500);
  for (auto _ : state) benchmark::DoNotOptimize(r.EventHandle(&e));
  benchmark::DoNotOptimize(r.counter);
}

// The peer binds the same 17 ids of the same receiver.
void peer(benchmark::State& state, unsigned short id) {
  BENCH_DERIVED r;
  std::unordered_map<unsigned short, std::function<bool(VK_OBJECT*, VK_EVENT*)>> handlers;
  for (unsigned short i = 0; i < 16; ++i)
    handlers[static_cast<unsigned short>(100 + i)] = [&r](VK_OBJECT* d, VK_EVENT* e) { return r.Count(d, e, 1, nullptr) == 1; };
  handlers[id] = [&r](VK_OBJECT* d, VK_EVENT* e) { return r.Count(d, e, 1, nullptr) == 1; };
  VK_EVENT e(id);
  for (auto _ : state) {
    auto it = handlers.find(e.id);
    benchmark::DoNotOptimize(it != handlers.end() && it->second(e.data, &e));
  }
  benchmark::DoNotOptimize(r.counter);
}

BENCHMARK(oursOwn)->Name("Dispatch/ours/own");
BENCHMARK_CAPTURE(peer, own, 600)->Name("Dispatch/peer/own");
BENCHMARK(oursClass)->Name("Dispatch/ours/class");
BENCHMARK_CAPTURE(peer, cls, 500)->Name("Dispatch/peer/class");

}  // namespace

VK_BENCH_MAIN()
