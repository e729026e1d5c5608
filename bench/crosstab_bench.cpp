// Cross-tab and search over generated tables.
//
// Records: heading H00..H49, title T00..T11, a value of up to four digits
// and an item name, drawn from a fixed seed. CrossTab/N runs the export
// over N records (time should grow linearly with N); Shifting/N runs the
// straightforward method the engine replaces (its time grows with the
// square). CrossTabThreads/N/T is the modern call on T threads. Search/N
// is a case-insensitive search for a part of the cell over every cell.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../tests/crosstab_reference.h"
#include "datablock.h"
#include "zav.h"
#include "zavlib.h"

namespace crosstab_bench {
namespace {

int16_t Quiet(void *, const char *, const char *, uint32_t) { return 1; }

std::string Records(int64_t n) {
  std::mt19937 rng(42);
  std::string t;
  t.reserve(static_cast<size_t>(n) * 28);
  char line[64];
  for (int64_t i = 0; i < n; ++i) {
    const unsigned r = static_cast<unsigned>(rng());
    const int len = std::snprintf(line, sizeof line, "H%02u\tT%02u\t%u\titem%06u\r\n", r % 50,
                                  (r / 50) % 12, (r >> 8) % 10000, static_cast<unsigned>(rng() % 1000000));
    t.append(line, static_cast<size_t>(len));
  }
  return t;
}

// Pushes the host's buffer out of the caches, so that every size starts
// from memory as a large table does.
void Evict() {
  static std::vector<char> junk(64 << 20);
  for (size_t i = 0; i < junk.size(); i += 64) junk[i] = static_cast<char>(junk[i] + 1);
  benchmark::ClobberMemory();
}

void CrossTab(benchmark::State &state) {
  ZavSetMessageHook(&Quiet, nullptr);
  const std::string text = Records(state.range(0));
  std::vector<char> buffer(text.size() * 2 + 4096);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    Evict();
    state.ResumeTiming();
    const uint16_t h = ZAVCROSSTAB_C(buffer.data(), static_cast<int32_t>(buffer.size()), 1, "",
                                     2, "", 3, "");
    if (h == 0) state.SkipWithError("cross-tab failed");
    char title[256];
    ZAVFILTERGETDATA_C(title, sizeof title, h);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(CrossTab)->Arg(100000)->Arg(400000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

// The modern call on state.range(1) threads: the records are tallied in
// parts side by side and the values written into the body so.
void CrossTabThreads(benchmark::State &state) {
  const std::string text = Records(state.range(0));
  std::vector<char> buffer(text.size() * 2 + 4096);
  std::vector<char> title(4096);
  zav_options o{};
  o.threads = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    Evict();
    state.ResumeTiming();
    size_t title_length = 0;
    if (zav_crosstab(buffer.data(), text.size(), buffer.size(), 1, "", 2, "", 3, &o, title.data(),
                     title.size(), &title_length, nullptr) != ZAV_OK)
      state.SkipWithError("cross-tab failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(CrossTabThreads)
    ->ArgsProduct({{1000000, 4000000}, {1, 2, 4, 8, 13}})
    ->ArgNames({"rows", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void Shifting(benchmark::State &state) {
  const std::string text = Records(state.range(0));
  zav::FilterInit("");
  for (auto _ : state) {
    const zav::reference::Result r = zav::reference::CrossTab(text.c_str(), 1, "", 2, "", 3);
    benchmark::DoNotOptimize(r.body.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Shifting)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

void Search(benchmark::State &state) {
  ZavSetMessageHook(&Quiet, nullptr);
  const std::string text = Records(state.range(0));
  std::vector<char> buffer(text.size() + 1);
  int32_t hits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    Evict();
    state.ResumeTiming();
    hits = ZAVSEARCHSTRING_C(buffer.data(), static_cast<int32_t>(buffer.size()), "ITEM4242", 1, 1,
                             4, "");
  }
  state.counters["hits"] = hits;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(Search)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace crosstab_bench
