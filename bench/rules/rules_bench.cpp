// Benchmark of the entry grid rules (not a test; prints figures): one cell change on a
// grid of 100 member rows, with the row total and the footer panels' texts the window
// writes afterwards, and the heading droping box over all rows.
//
//   wivsar-rules-bench [--benchmark_filter=...]
#include <vector>

#include <benchmark/benchmark.h>

#include "core/entry_rules.h"

namespace {

using namespace core::entry;

std::vector<Row> grid(int count) {
    std::vector<Row> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Row& r = rows[static_cast<std::size_t>(i)];
        r.member.salskr = r.member.sal4pr = r.member.salmgo = r.member.sallwk = 150000 + i;
        r.member.totmgn = 60000;
        r.member.salcnt = 3 + i % 10;
        r.member.salpkk = 300000;
        r.member.salmgn = 60000;
        r.member.angpkk = 100000;
        r.member.angmgn = 20000;
        r.member.angmgo = 10000;
        r.member.bay4pr = 40000;
        r.member.baykbj = 10000;
        r.member.baydpp = 20000;
        r.member.plafon = 2000000;
        r.values.shown = i % 4 == 0;
        r.values[Cell::Creskr] = 1000.0 * i;
        r.values[Cell::Crepkk] = 5000;
        r.values.count = 1;
    }
    return rows;
}

// A change as the window applies it: the rules, the row total text and every footer
// panel's caption.
void apply(std::vector<Row>& rows, int row, Cell cell, double value) {
    Outcome out = change(rows, row, cell, value);
    benchmark::DoNotOptimize(out.total);
    auto panels = out.footer->panels();
    benchmark::DoNotOptimize(panels);
}

void CappedWithdrawal(benchmark::State& state) {
    std::vector<Row> rows = grid(100);
    for (auto _ : state)
        apply(rows, 57, Cell::Debskr, 1e9);
}
BENCHMARK(CappedWithdrawal)->Unit(benchmark::kMicrosecond);

void InstalmentCount(benchmark::State& state) {
    std::vector<Row> rows = grid(100);
    int n = 0;
    for (auto _ : state)
        apply(rows, 42, Cell::Conang, ++n % 5);
}
BENCHMARK(InstalmentCount)->Unit(benchmark::kMicrosecond);

void DropingTick(benchmark::State& state) {
    std::vector<Row> rows = grid(100);
    bool on = false;
    for (auto _ : state)
        apply(rows, 8, Cell::Droping, on = !on);
}
BENCHMARK(DropingTick)->Unit(benchmark::kMicrosecond);

void TickAll(benchmark::State& state) {
    std::vector<Row> rows = grid(100);
    bool on = false;
    for (auto _ : state) {
        TickAllOutcome all = tickAll(rows, on = !on);
        auto panels = all.footer.panels();
        benchmark::DoNotOptimize(panels);
    }
}
BENCHMARK(TickAll)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
