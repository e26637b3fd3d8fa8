// Typed writes and reads of the storage stream against plain stdio of the same values.
#include "bench_common.h"

#include <cstdio>

#include "VK_STOR.h"

static void BM_StorageWriteInt(benchmark::State& st) {
  VK_STORAGE s("/tmp/vk_bench_storage.dat");
  for (auto _ : st) {
    s.SeekTo(0);
    for (int i = 0; i < 4096; ++i) s.Write(i);
  }
  st.SetItemsProcessed(st.iterations() * 4096);
}
BENCHMARK(BM_StorageWriteInt)->Name("WriteInt/ours");

static void BM_StdioWriteInt(benchmark::State& st) {
  FILE* f = fopen("/tmp/vk_bench_stdio.dat", "wb+");
  for (auto _ : st) {
    fseek(f, 0, SEEK_SET);
    for (int i = 0; i < 4096; ++i) fwrite(&i, 4, 1, f);
  }
  fclose(f);
  st.SetItemsProcessed(st.iterations() * 4096);
}
BENCHMARK(BM_StdioWriteInt)->Name("WriteInt/peer");

VK_BENCH_MAIN()
