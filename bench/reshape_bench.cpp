// Reshaping throughput (MB/s of the input block): column and row insertion,
// transpose, template fill. Each iteration copies the block into the host
// buffer and runs the export on it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "cellindex.h"
#include "datablock.h"
#include "zav.h"
#include "zavlib.h"

namespace reshape_bench {
namespace {

// Builds rows of tab-separated integers from 0 to 99999, each row ended by CR LF. The start value
// is fixed, so the same shape gives the same text on every run and timings stay comparable.
std::string IntegerMatrix(int rows, int cols) {
  std::string t;
  unsigned v = 12345;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c > 0) t += '\t';
      // The arithmetic must stay unsigned: the product wraps by definition, where a signed one
      // would overflow with undefined behaviour.
      v = v * 1103515245u + 12345u;
      t += std::to_string(v % 100000);
    }
    t += "\r\n";
  }
  return t;
}

// Keeps the input text untouched beside the buffer that an export rewrites in place. The buffer
// holds the text, its ending zero and room extra bytes for a result longer than the input.
struct Host {
  explicit Host(const std::string &text, size_t room)
      : text(text), buffer(text.size() + 1 + room) {}
  // Restores the input and its ending zero. Bytes beyond that zero keep whatever the previous call
  // left. The benchmarks call this inside the timed loop, so the copy counts in their times.
  char *Fresh() {
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    return buffer.data();
  }
  // The capacity including the spare room, not the length of the text.
  int32_t size() const { return static_cast<int32_t>(buffer.size()); }
  std::string text;
  std::vector<char> buffer;
};

void Done(benchmark::State &state, const std::string &text) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_Transpose(benchmark::State &state) {
  // A block of r rows and c columns has r*(c+1) separator bytes and its transpose c*(r+1), so the
  // text grows by c-r bytes. For 200 x 2000 that is 1800, within the 2064 of room.
  Host host(IntegerMatrix(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))),
            state.range(1) + 64);
  for (auto _ : state) benchmark::DoNotOptimize(ZAVMATRIXTRANSPOSE_C(host.Fresh(), host.size(), ""));
  Done(state, host.text);
}
BENCHMARK(BM_Transpose)->Args({2000, 200})->Args({200, 2000})->Unit(benchmark::kMillisecond);

// The same result read cell by cell, column by column, through FilterGetCell:
// what the export's row-by-row pass saves.
void BM_TransposeColumnByColumn(benchmark::State &state) {
  const std::string text =
      IntegerMatrix(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<char> out(text.size() + state.range(1) + 64);
  zav::FilterInit("");
  for (auto _ : state) {
    // The index is built anew in each timed pass, so its cost is part of the result.
    zav::Index index(zav::BuildFilterDataIndex(text.c_str()));
    const zav::IndexView v = index.view();
    zav::cell_info cell{};
    char *p = out.data();
    // Rows and columns count from 1. With the row in the inner loop, successive reads jump a whole
    // source row ahead.
    for (int32_t c = 1; c <= v.NbCol(); ++c)
      for (int32_t r = 1; r <= v.NbRow(); ++r) {
        zav::FilterGetCell(v, r, c, &cell);
        std::memcpy(p, text.data() + cell.offset, static_cast<size_t>(cell.size));
        p += cell.size;
        // The last source row closes an output line; every other cell is followed by a tab.
        if (r == v.NbRow()) *p++ = '\r', *p++ = '\n';
        else *p++ = '\t';
      }
    benchmark::DoNotOptimize(p);
  }
  Done(state, text);
}
BENCHMARK(BM_TransposeColumnByColumn)->Args({2000, 200})->Args({200, 2000})->Unit(benchmark::kMillisecond);

void BM_InsertCol(benchmark::State &state) {
  const std::string source = IntegerMatrix(2000, 3);
  Host host(IntegerMatrix(2000, 200), source.size() + 64);
  std::vector<char> src(source.begin(), source.end());
  // The iterators leave out the string's ending zero, so it is added here and counted in the size
  // passed on.
  src.push_back(0);
  for (auto _ : state)
    benchmark::DoNotOptimize(ZAVINSERTCOL_C(host.Fresh(), host.size(), src.data(),
                                            static_cast<int32_t>(src.size()),
                                            static_cast<int32_t>(state.range(0)), 2, ""));
  Done(state, host.text);
}
// The column argument is near the start, in the middle, and past the 200 columns of the block.
BENCHMARK(BM_InsertCol)->Arg(1)->Arg(100)->Arg(999)->Unit(benchmark::kMillisecond);

void BM_InsertConstCol(benchmark::State &state) {
  // The word and one tab take 6 bytes a row, so 8 a row leaves a margin.
  Host host(IntegerMatrix(2000, 200), 2000 * 8 + 64);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ZAVINSERTCONSTCOL_C(host.Fresh(), host.size(), "const", 6, 100, 0, ""));
  Done(state, host.text);
}
BENCHMARK(BM_InsertConstCol)->Unit(benchmark::kMillisecond);

void BM_InsertRow(benchmark::State &state) {
  std::string source = IntegerMatrix(10, 200);
  // The inserted rows can take no more than the source's own bytes.
  Host host(IntegerMatrix(2000, 200), source.size() + 64);
  std::vector<char> src(source.begin(), source.end());
  src.push_back(0);
  for (auto _ : state)
    benchmark::DoNotOptimize(ZAVINSERTROW_C(host.Fresh(), host.size(), 1000, src.data(),
                                            static_cast<int32_t>(src.size()), 5, ""));
  Done(state, host.text);
}
BENCHMARK(BM_InsertRow)->Unit(benchmark::kMillisecond);

void BM_Template(benchmark::State &state) {
  // Four spare bytes for each of the 400000 cells.
  Host host(IntegerMatrix(2000, 200), 2000 * 200 * 4 + 64);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ZAVTEMPLATE_C(host.Fresh(), "(99) 999-9", host.size(), 0, 0, 0, 0, ""));
  Done(state, host.text);
}
BENCHMARK(BM_Template)->Unit(benchmark::kMillisecond);

}  // namespace

// Transpose through the modern API with 1 to 8 threads (the block is the
// 200 x 2000 matrix, then one of 2000 x 2000).
void BM_TransposeThreads(benchmark::State &state) {
  // Argument 0 is the thread count and argument 1 the rows, the reverse of what the names in the
  // other transposes suggest.
  Host host(IntegerMatrix(static_cast<int>(state.range(1)), 2000), 2000 + 64);
  zav_options o{};
  o.threads = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    zav_result r{};
    benchmark::DoNotOptimize(zav_transpose(host.Fresh(), host.text.size(),
                                           static_cast<size_t>(host.size()), &o, &r));
  }
  Done(state, host.text);
}
// Wall-clock time is needed because the calling thread's CPU time would miss work done on other
// threads.
BENCHMARK(BM_TransposeThreads)
    ->ArgsProduct({{1, 2, 4, 8}, {200, 2000}})
    ->ArgNames({"threads", "rows"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace reshape_bench
