// The hash table against the standard unordered set (same hash and equality, through the
// objects' own virtual operations), the string search against std::string::find, and the
// string hash against the standard library's.
#include "bench_common.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "VK_HASH.h"
#include "VK_INT.h"
#include "VK_STR.h"

namespace {

// Values drawn per set. Duplicates are removed later, so the tables may hold slightly fewer than a
// million entries.
constexpr int kElements = 1000000;

// Forwards to the object's virtual Hash, so the peer set spreads keys exactly as the hash table
// does.
struct ObjectHash {
  size_t operator()(const VK_OBJECT* o) const { return o->Hash(); }
};
// Only a result of exactly 1 from IsEqual counts as equal.
struct ObjectEqual {
  bool operator()(const VK_OBJECT* a, const VK_OBJECT* b) const { return a->IsEqual(b) == 1; }
};
using PeerSet = std::unordered_set<VK_OBJECT*, ObjectHash, ObjectEqual>;

// Distinct values in random order, boxed twice: elements to insert and probes to look up.
struct Ints {
  // Each value is boxed twice, in separate objects, so lookups succeed only through value
  // equality, never through pointer identity.
  std::vector<std::unique_ptr<VK_INT>> elements, probes;
  Ints() {
    std::vector<int> v(kElements);
    std::mt19937 rng(1);
    // Masking to 31 bits keeps every value a non-negative int.
    for (int i = 0; i < kElements; ++i) v[i] = static_cast<int>(rng() & 0x7FFFFFFF);
    // Sorting and then unique removes repeats, so no insert ever meets a key already present.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    // A shuffle makes the insert order random instead of ascending.
    std::shuffle(v.begin(), v.end(), rng);
    for (int x : v) {
      elements.emplace_back(new VK_INT(x));
      probes.emplace_back(new VK_INT(x));
    }
    // A second shuffle makes the probe order differ from the insert order.
    std::shuffle(probes.begin(), probes.end(), rng);
  }
};

// Built once, on first use outside the timed loop, and shared by all four hash benchmarks.
const Ints& ints() {
  static Ints i;
  return i;
}

void HashTableInsertOurs(benchmark::State& st) {
  const Ints& in = ints();
  for (auto _ : st) {
    // The table is built and cleared inside the loop, so both are part of each timed iteration.
    // The peer's set is likewise destroyed at the end of each pass.
    VK_HASH_TABLE t;
    for (auto& e : in.elements) t.Insert(e.get());
    benchmark::DoNotOptimize(t.Entries());
    t.Clear();
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(in.elements.size()));
}
BENCHMARK(HashTableInsertOurs)->Name("HashTableInsert1M/ours")->Unit(benchmark::kMillisecond);

void HashTableInsertPeer(benchmark::State& st) {
  const Ints& in = ints();
  for (auto _ : st) {
    PeerSet t;
    for (auto& e : in.elements) t.insert(e.get());
    benchmark::DoNotOptimize(t.size());
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(in.elements.size()));
}
BENCHMARK(HashTableInsertPeer)->Name("HashTableInsert1M/peer")->Unit(benchmark::kMillisecond);

void HashTableFindOurs(benchmark::State& st) {
  const Ints& in = ints();
  VK_HASH_TABLE t;
  for (auto& e : in.elements) t.Insert(e.get());
  for (auto _ : st) {
    size_t found = 0;
    for (auto& p : in.probes) found += t.Find(p.get()) != nullptr;
    // Every probe's value was inserted, so any shortfall in the count marks a broken lookup.
    if (found != in.probes.size()) st.SkipWithError("lookup missed");
  }
  t.Clear();
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(in.probes.size()));
}
BENCHMARK(HashTableFindOurs)->Name("HashTableFind1M/ours")->Unit(benchmark::kMillisecond);

void HashTableFindPeer(benchmark::State& st) {
  const Ints& in = ints();
  PeerSet t;
  for (auto& e : in.elements) t.insert(e.get());
  for (auto _ : st) {
    size_t found = 0;
    for (auto& p : in.probes) found += t.find(p.get()) != t.end();
    if (found != in.probes.size()) st.SkipWithError("lookup missed");
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(in.probes.size()));
}
BENCHMARK(HashTableFindPeer)->Name("HashTableFind1M/peer")->Unit(benchmark::kMillisecond);

// 1 MiB of word-like text with the pattern only at its very end.
struct Text {
  std::string hay, needle = "quartz sphinx!";
  Text() {
    std::mt19937 rng(2);
    const char letters[] = "etaoinshrdlucmfwypvbgkqjxz";
    // The text stops at 2^20 minus the needle's 14 bytes. Resize cuts off the overshoot of the
    // last word, so with the needle appended the text is exactly 1,048,576 bytes, with the needle
    // at offset 1,048,562.
    while (hay.size() < (1u << 20) - needle.size()) {
      size_t word = 2 + rng() % 8;
      // The smaller of two draws favours letters near the start of the list. The text holds only
      // lowercase letters and spaces, so the needle's '!' cannot match any earlier position.
      for (size_t i = 0; i < word; ++i) hay += letters[std::min<size_t>(rng() % 26, rng() % 26)];
      hay += ' ';
    }
    hay.resize((1u << 20) - needle.size());
    hay += needle;
  }
};

const Text& text() {
  static Text t;
  return t;
}

void IndexOurs(benchmark::State& st) {
  VK_STRING hay(text().hay.c_str()), needle(text().needle.c_str());
  for (auto _ : st) {
    int at = hay.Index(needle, 0);
    // The expected position is the only one where the needle can occur.
    if (at != static_cast<int>(text().hay.size() - text().needle.size())) st.SkipWithError("wrong position");
    benchmark::DoNotOptimize(at);
  }
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(text().hay.size()));
}
BENCHMARK(IndexOurs)->Name("Index1MiB/ours")->Unit(benchmark::kMicrosecond);

void IndexPeer(benchmark::State& st) {
  const std::string& hay = text().hay;
  const std::string& needle = text().needle;
  for (auto _ : st) {
    size_t at = hay.find(needle, 0);
    if (at != hay.size() - needle.size()) st.SkipWithError("wrong position");
    benchmark::DoNotOptimize(at);
  }
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(hay.size()));
}
BENCHMARK(IndexPeer)->Name("Index1MiB/peer")->Unit(benchmark::kMicrosecond);

// 1000 names of 3 to 16 bytes, as class names, keys and menu texts are.
struct Names {
  std::vector<VK_STRING> ours;
  std::vector<std::string> peer;
  Names() {
    std::mt19937 rng(3);
    for (int i = 0; i < 1000; ++i) {
      std::string s;
      // 3 + (0..13) gives lengths 3 to 16.
      size_t n = 3 + rng() % 14;
      // 'A' plus 0..57 spans 'A' through 'z', including the punctuation between the two letter
      // ranges.
      for (size_t k = 0; k < n; ++k) s += static_cast<char>('A' + rng() % 58);
      peer.push_back(s);
      // Both vectors hold the same bytes, so both hashes see identical input.
      ours.emplace_back(s.c_str());
    }
  }
};

const Names& names() {
  static Names n;
  return n;
}

void HashShortOurs(benchmark::State& st) {
  const Names& n = names();
  for (auto _ : st) {
    // Summing the hashes keeps each call's result in use. Unsigned overflow simply wraps.
    unsigned h = 0;
    for (const VK_STRING& s : n.ours) h += s.Hash();
    benchmark::DoNotOptimize(h);
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(n.ours.size()));
}
BENCHMARK(HashShortOurs)->Name("HashShortStrings/ours");

void HashShortPeer(benchmark::State& st) {
  const Names& n = names();
  std::hash<std::string_view> hash;
  for (auto _ : st) {
    size_t h = 0;
    for (const std::string& s : n.peer) h += hash(std::string_view(s));
    benchmark::DoNotOptimize(h);
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(n.peer.size()));
}
BENCHMARK(HashShortPeer)->Name("HashShortStrings/peer");

}  // namespace

// Runs every case with the ratio reporter, which pairs each "/ours" name with its "/peer".
VK_BENCH_MAIN()
