// Benchmark main that prints, after the usual table, the ratio of each of our figures to the
// peer measured in the same run. Pair them by name: "<case>/ours" and "<case>/peer"
// (arguments may follow: "Insert/ours/1000" pairs with "Insert/peer/1000").
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace vkbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nratios (ours / peer, same run; below 1 is faster):\n");
    for (const auto& [name, t] : times_) {
      std::string key = name;
      size_t at = key.find("/ours");
      if (at == std::string::npos) continue;
      std::string peer = key.replace(at, 5, "/peer");
      auto it = times_.find(peer);
      if (it == times_.end() || it->second <= 0) continue;
      std::printf("  %-60s %8.3f\n", name.c_str(), t / it->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace vkbench

#define VK_BENCH_MAIN()                                         \
  int main(int argc, char** argv) {                             \
    benchmark::Initialize(&argc, argv);                         \
    vkbench::RatioReporter reporter;                            \
    benchmark::RunSpecifiedBenchmarks(&reporter);               \
    benchmark::Shutdown();                                      \
    return 0;                                                   \
  }
