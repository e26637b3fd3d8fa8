// Benchmark main that prints, after the usual table, the ratio of each of our figures to the
// peer measured in the same run (and, for cases reporting a p50_us counter, the ratio of the
// medians). Pair them by name: "<case>/ours" and "<case>/peer"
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
      auto p50 = r.counters.find("p50_us");
      if (p50 != r.counters.end()) medians_[r.benchmark_name()] = p50->second.value;
    }
  }
  // Each "<case>/ours..." is paired with "<case>/peer..." and with every named peer
  // "<case>/peer-<name>..." of the same run.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nratios (ours / peer, same run; below 1 is faster):\n");
    for (const auto& [name, t] : times_) {
      size_t at = name.find("/ours");
      if (at == std::string::npos) continue;
      std::string head = name.substr(0, at) + "/peer", tail = name.substr(at + 5);
      for (const auto& [other, pt] : times_) {
        if (pt <= 0 || other.size() < head.size() + tail.size() || other.compare(0, head.size(), head) != 0 ||
            other.compare(other.size() - tail.size(), tail.size(), tail) != 0)
          continue;
        std::string label = other.substr(head.size(), other.size() - head.size() - tail.size());
        if (!label.empty() && label[0] != '-') continue;
        std::string shown = name + (label.empty() ? "" : "  vs " + label.substr(1));
        std::printf("  %-72s %8.3f", shown.c_str(), t / pt);
        // Cases timing single steps also compare their medians.
        auto m = medians_.find(name), pm = medians_.find(other);
        if (m != medians_.end() && pm != medians_.end() && pm->second > 0)
          std::printf("   median %8.3f", m->second / pm->second);
        std::printf("\n");
      }
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> medians_;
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
