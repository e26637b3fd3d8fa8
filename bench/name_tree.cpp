// Named records as the libraries use them: shuffled names of at most 15 bytes with 32-bit
// values, in the name tree of a block file, against SQLite (a WITHOUT ROWID table) and LMDB.
// All three keep the same durability: written to the operating system, never synced
// (SQLite: exclusive locking, no journal, synchronous off; LMDB: MDB_NOSYNC | MDB_WRITEMAP;
// ours: every change handed to the operating system at once, into a shared mapping of the
// file or written where the file grows, and fflush where a flush is asked for).
//
// Cases, for 100k and 1M names: bulk insert into an empty file; 100k random lookups; 10k
// inserts each with its own flush (SQLite: one transaction each, LMDB: one commit each);
// removal of half the names. Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians.
#include <lmdb.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "VK_MISC.h"
#include "VK_RMGR.h"
#include "bench_common.h"

namespace fs = std::filesystem;

namespace {

// Lookups per iteration, each drawn from the names already stored.
const size_t lookups = 100000;
// Inserts per iteration in the flushed cases, each followed by its own flush or commit.
const size_t flushedInserts = 10000;

// Message handler that ignores every message and returns 0, keeping the benchmark output clean.
int quiet(unsigned char, unsigned short, char*) { return 0; }

// Never destroyed, so that the exit and signal handlers still find the name.
const std::string& workDir() {
  static const std::string& dir = *[] {
    // The process id in the directory name keeps simultaneous runs apart.
    std::string* d = new std::string((fs::temp_directory_path() / ("vk_bench_names." + std::to_string(getpid()))).string());
    fs::create_directories(*d);
    // The error_code overload keeps a failed removal from throwing during exit.
    std::atexit([] { std::error_code ec; fs::remove_all(workDir(), ec); });
    // A run stopped by Ctrl+C or a time limit takes its files (gigabytes at 1M names) too.
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
      std::signal(sig, [](int n) {
        std::error_code ec;
        fs::remove_all(workDir(), ec);
        // Restores the default action and raises the signal again, so the process still ends as
        // that signal would end it.
        std::signal(n, SIG_DFL);
        std::raise(n);
      });
    return d;
  }();
  return dir;
}

std::string path(const std::string& name) { return workDir() + "/" + name; }

// Distinct names of 9 bytes in a shuffled order (a bijective mix of the index).
std::string name(uint32_t i) {
  // Each step, an odd multiply modulo 2^32 or an xor with the upper half shifted down, can be
  // undone, so distinct indexes give distinct x and distinct names.
  uint32_t x = i * 2654435761u;
  x ^= x >> 16;
  x *= 0x45D9F3Bu;
  x ^= x >> 16;
  char b[16];
  // "n" plus 8 hex digits is 9 bytes, which fits b with its terminator.
  snprintf(b, sizeof b, "n%08x", x);
  return b;
}

// Names are cached per count in a static map, whose nodes never move, so returned references stay
// valid; the cases call this before timing so that generation is not measured.
const std::vector<std::string>& names(size_t n) {
  static std::map<size_t, std::vector<std::string>> all;
  // The first request for n creates an empty vector, which the loop below fills.
  auto& v = all[n];
  if (v.empty())
    for (size_t i = 0; i < n; ++i) v.push_back(name(static_cast<uint32_t>(i)));
  return v;
}

// Indexes of present names in a random order.
std::vector<size_t> sample(size_t n, size_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<size_t> v(count);
  // The draws are independent, so an index can repeat; n must be at least 1.
  for (auto& x : v) x = std::uniform_int_distribution<size_t>(0, n - 1)(rng);
  return v;
}

// ---- ours

struct Ours {
  std::unique_ptr<VK_STORAGE_MANAGER> sm;
  // rm is built on *sm and, being declared after it, is destroyed before it.
  std::unique_ptr<VK_RESOURCE_MANAGER> rm;
  explicit Ours(const std::string& file) {
    // Installed before the storage manager opens the file, so its messages are silenced too.
    SetSystemMessageHandler(quiet);
    sm = std::make_unique<VK_STORAGE_MANAGER>(file.c_str());
    rm = std::make_unique<VK_RESOURCE_MANAGER>(*sm);
  }
};

// Removes any old file so the fill starts empty; the file is closed when o goes out of scope at
// the end.
void oursFill(const std::string& file, size_t n) {
  fs::remove(file);
  Ours o(file);
  const auto& k = names(n);
  // Each value is the name's index, which lets the lookup cases check every answer.
  for (size_t i = 0; i < n; ++i) o.rm->InsertKeyAndValue(k[i].c_str(), static_cast<unsigned long>(i));
}

// ---- SQLite

struct Sqlite {
  sqlite3* db = nullptr;
  explicit Sqlite(const std::string& file) {
    sqlite3_open(file.c_str(), &db);
    // IF NOT EXISTS lets a copied, already filled file be opened without error.
    sqlite3_exec(db,
                 "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE IF NOT EXISTS t(k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
  }
  ~Sqlite() { sqlite3_close(db); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return s;
  }
  void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  bool insert(sqlite3_stmt* s, const std::string& k, int64_t v) {
    // SQLITE_STATIC means the text is not copied, so k must stay alive until the step and reset
    // below.
    sqlite3_bind_text(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, v);
    bool ok = sqlite3_step(s) == SQLITE_DONE;
    // Reset makes the prepared statement reusable for the next insert.
    sqlite3_reset(s);
    return ok;
  }
};

void sqliteFill(const std::string& file, size_t n) {
  fs::remove(file);
  Sqlite q(file);
  sqlite3_stmt* ins = q.prepare("INSERT INTO t VALUES(?,?)");
  // One transaction around the whole bulk insert.
  q.exec("BEGIN");
  const auto& k = names(n);
  for (size_t i = 0; i < n; ++i) q.insert(ins, k[i], static_cast<int64_t>(i));
  q.exec("COMMIT");
  sqlite3_finalize(ins);
}

// ---- LMDB

struct Lmdb {
  MDB_env* env = nullptr;
  MDB_dbi dbi = 0;
  explicit Lmdb(const std::string& dir) {
    fs::create_directories(dir);
    mdb_env_create(&env);
    // Map size of 2 << 30 bytes, i.e. 2 GiB.
    mdb_env_set_mapsize(env, size_t(2) << 30);
    mdb_env_open(env, dir.c_str(), MDB_NOSYNC | MDB_WRITEMAP, 0644);
    MDB_txn* t;
    // The unnamed main database is opened in a write transaction and committed, so the handle can
    // be used in later transactions.
    mdb_txn_begin(env, nullptr, 0, &t);
    mdb_dbi_open(t, nullptr, 0, &dbi);
    mdb_txn_commit(t);
  }
  ~Lmdb() { mdb_env_close(env); }
  static bool put(MDB_txn* t, MDB_dbi dbi, const std::string& k, uint32_t v) {
    // MDB_val is {size, data}; the value is the 4 bytes of v.
    MDB_val key{k.size(), const_cast<char*>(k.data())}, val{sizeof v, &v};
    // With MDB_NOOVERWRITE an existing key is left as it is and put returns false.
    return mdb_put(t, dbi, &key, &val, MDB_NOOVERWRITE) == 0;
  }
};

void lmdbFill(const std::string& dir, size_t n) {
  fs::remove_all(dir);
  Lmdb l(dir);
  MDB_txn* t;
  mdb_txn_begin(l.env, nullptr, 0, &t);
  const auto& k = names(n);
  for (size_t i = 0; i < n; ++i) Lmdb::put(t, l.dbi, k[i], static_cast<uint32_t>(i));
  mdb_txn_commit(t);
}

// Filled files are made once per size and copied where a case changes them.
const std::string& filled(const char* kind, size_t n) {
  static std::map<std::string, std::string> made;
  // Cache key such as "ours100000"; the file is then named "filled_ours100000" in the work
  // directory.
  std::string key = std::string(kind) + std::to_string(n);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  std::string p = path(std::string("filled_") + key);
  // The kind is chosen by its first letter: 'o', 's' or 'l'.
  if (kind[0] == 'o') oursFill(p, n);
  if (kind[0] == 's') sqliteFill(p, n);
  if (kind[0] == 'l') lmdbFill(p, n);
  return made[key] = p;
}

void copyFilled(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::remove_all(to, ec);
  // Recursive so LMDB's directory is copied whole; errors are reported through ec and not thrown.
  fs::copy(from, to, fs::copy_options::recursive, ec);
}

// ---- cases

void BulkInsertOurs(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  // Builds the name cache before timing starts.
  names(n);
  std::string p = path("bulk.dat");
  for (auto _ : st) {
    // Deleting the previous file is kept out of the timing; opening, filling and closing are
    // measured.
    st.PauseTiming();
    fs::remove(p);
    st.ResumeTiming();
    oursFill(p, n);
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(n));
}

void BulkInsertSqlite(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  names(n);
  std::string p = path("bulk.db");
  for (auto _ : st) {
    st.PauseTiming();
    fs::remove(p);
    st.ResumeTiming();
    sqliteFill(p, n);
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(n));
}

void BulkInsertLmdb(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  names(n);
  std::string p = path("bulk.lmdb");
  for (auto _ : st) {
    st.PauseTiming();
    fs::remove_all(p);
    st.ResumeTiming();
    lmdbFill(p, n);
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(n));
}

void LookupOurs(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  // Lookups do not change the file, so the filled one is opened directly and outside the timed
  // loop.
  Ours o(filled("ours", n));
  const auto& k = names(n);
  // The same seed for all three stores, so each looks up the same names in the same order.
  auto idx = sample(n, lookups, 7);
  size_t misses = 0;
  for (auto _ : st)
    for (size_t i : idx) misses += o.rm->Find(k[i].c_str()) != i;
  // Any wrong answer marks the whole result invalid instead of reporting a time.
  if (misses) st.SkipWithError("lookup answered wrongly");
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(lookups));
}

void LookupSqlite(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  Sqlite q(filled("sqlite", n));
  sqlite3_stmt* sel = q.prepare("SELECT v FROM t WHERE k=?");
  const auto& k = names(n);
  auto idx = sample(n, lookups, 7);
  size_t misses = 0;
  // One read transaction around all lookups, so the steps do not each open one of their own.
  q.exec("BEGIN");
  for (auto _ : st)
    for (size_t i : idx) {
      sqlite3_bind_text(sel, 1, k[i].data(), static_cast<int>(k[i].size()), SQLITE_STATIC);
      // A lookup misses when no row comes back or the value is not the name's index.
      misses += sqlite3_step(sel) != SQLITE_ROW || static_cast<size_t>(sqlite3_column_int64(sel, 0)) != i;
      sqlite3_reset(sel);
    }
  q.exec("COMMIT");
  sqlite3_finalize(sel);
  if (misses) st.SkipWithError("lookup answered wrongly");
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(lookups));
}

void LookupLmdb(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  Lmdb l(filled("lmdb", n));
  const auto& k = names(n);
  auto idx = sample(n, lookups, 7);
  size_t misses = 0;
  MDB_txn* t;
  // A read-only transaction held for the whole run and aborted afterwards.
  mdb_txn_begin(l.env, nullptr, MDB_RDONLY, &t);
  for (auto _ : st)
    for (size_t i : idx) {
      MDB_val key{k[i].size(), const_cast<char*>(k[i].data())}, val;
      uint32_t v = 0;
      if (mdb_get(t, l.dbi, &key, &val) == 0) memcpy(&v, val.mv_data, sizeof v);
      misses += v != i;
    }
  mdb_txn_abort(t);
  if (misses) st.SkipWithError("lookup answered wrongly");
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(lookups));
}

// New names for the flushed inserts: distinct from the filled ones (those use 'n').
std::string extraName(size_t round, size_t i) { return "x" + std::to_string(round) + "_" + std::to_string(i * 7919 % 1000003); }

void FlushedInsertOurs(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  std::string p = path("flushed.dat");
  // The insert cases work on a copy, so the shared filled file stays unchanged for the other
  // cases.
  copyFilled(filled("ours", n), p);
  Ours o(p);
  size_t round = 0;
  for (auto _ : st) {
    // Each round has its own prefix, so a later iteration never repeats an earlier iteration's
    // names.
    ++round;
    for (size_t i = 0; i < flushedInserts; ++i) {
      o.rm->InsertKeyAndValue(extraName(round, i).c_str(), static_cast<unsigned long>(i));
      // The flush follows every single insert, standing for SQLite's per-insert transaction and
      // LMDB's per-insert commit.
      fflush(o.sm->file);
    }
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(flushedInserts));
}

void FlushedInsertSqlite(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  std::string p = path("flushed.db");
  copyFilled(filled("sqlite", n), p);
  Sqlite q(p);
  sqlite3_stmt* ins = q.prepare("INSERT INTO t VALUES(?,?)");
  size_t round = 0;
  for (auto _ : st) {
    ++round;
    // Without BEGIN each insert runs in its own automatic transaction.
    for (size_t i = 0; i < flushedInserts; ++i) q.insert(ins, extraName(round, i), static_cast<int64_t>(i));
  }
  sqlite3_finalize(ins);
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(flushedInserts));
}

void FlushedInsertLmdb(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  std::string p = path("flushed.lmdb");
  copyFilled(filled("lmdb", n), p);
  Lmdb l(p);
  size_t round = 0;
  for (auto _ : st) {
    ++round;
    for (size_t i = 0; i < flushedInserts; ++i) {
      MDB_txn* t;
      // One write transaction per insert, committed at once.
      mdb_txn_begin(l.env, nullptr, 0, &t);
      Lmdb::put(t, l.dbi, extraName(round, i), static_cast<uint32_t>(i));
      mdb_txn_commit(t);
    }
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(flushedInserts));
}

void RemoveHalfOurs(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  const auto& k = names(n);
  std::string p = path("remove.dat");
  for (auto _ : st) {
    st.PauseTiming();
    // Copying a fresh filled file is kept out of the timing; opening and closing the store inside
    // the loop body are measured.
    copyFilled(filled("ours", n), p);
    st.ResumeTiming();
    Ours o(p);
    // Every other name, indexes 0, 2, 4 and so on: 50000 of 100000.
    for (size_t i = 0; i < n; i += 2) o.rm->Remove(k[i].c_str());
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(n / 2));
}

void RemoveHalfSqlite(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  const auto& k = names(n);
  std::string p = path("remove.db");
  for (auto _ : st) {
    st.PauseTiming();
    copyFilled(filled("sqlite", n), p);
    st.ResumeTiming();
    Sqlite q(p);
    sqlite3_stmt* del = q.prepare("DELETE FROM t WHERE k=?");
    // All the deletions share one transaction.
    q.exec("BEGIN");
    for (size_t i = 0; i < n; i += 2) {
      sqlite3_bind_text(del, 1, k[i].data(), static_cast<int>(k[i].size()), SQLITE_STATIC);
      sqlite3_step(del);
      sqlite3_reset(del);
    }
    q.exec("COMMIT");
    sqlite3_finalize(del);
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(n / 2));
}

void RemoveHalfLmdb(benchmark::State& st) {
  size_t n = static_cast<size_t>(st.range(0));
  const auto& k = names(n);
  std::string p = path("remove.lmdb");
  for (auto _ : st) {
    st.PauseTiming();
    copyFilled(filled("lmdb", n), p);
    st.ResumeTiming();
    Lmdb l(p);
    MDB_txn* t;
    mdb_txn_begin(l.env, nullptr, 0, &t);
    for (size_t i = 0; i < n; i += 2) {
      MDB_val key{k[i].size(), const_cast<char*>(k[i].data())};
      // A null data argument deletes the key whatever its value.
      mdb_del(t, l.dbi, &key, nullptr);
    }
    mdb_txn_commit(t);
  }
  st.SetItemsProcessed(st.iterations() * static_cast<int64_t>(n / 2));
}

// Each case runs at 100000 and 1000000 names with exactly one iteration; repetitions come from the
// command line.
#define NAME_CASE(fn, label) \
  BENCHMARK(fn)->Name(label)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)

NAME_CASE(BulkInsertOurs, "BulkInsert/ours");
NAME_CASE(BulkInsertSqlite, "BulkInsert/peer-sqlite");
NAME_CASE(BulkInsertLmdb, "BulkInsert/peer-lmdb");
NAME_CASE(LookupOurs, "Lookup/ours");
NAME_CASE(LookupSqlite, "Lookup/peer-sqlite");
NAME_CASE(LookupLmdb, "Lookup/peer-lmdb");
NAME_CASE(FlushedInsertOurs, "FlushedInsert/ours");
NAME_CASE(FlushedInsertSqlite, "FlushedInsert/peer-sqlite");
NAME_CASE(FlushedInsertLmdb, "FlushedInsert/peer-lmdb");
NAME_CASE(RemoveHalfOurs, "RemoveHalf/ours");
NAME_CASE(RemoveHalfSqlite, "RemoveHalf/peer-sqlite");
NAME_CASE(RemoveHalfLmdb, "RemoveHalf/peer-lmdb");

}  // namespace

VK_BENCH_MAIN()
