// The reads the benchmarks hold their work against: every golfer record of
// the data set through the store, in the order of one key, with the store
// already open (opened once, before the timing) or opened and closed around
// each read, as a run that starts from a closed store pays.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/bench_data_set.h"
#include "league/records.h"
#include "db/store.h"

// Every golfer by `key`, the store open. Counts the golfers read.
inline void read_every_golfer(benchmark::State& state, const BenchDataSet* set, int key) {
    if (set == nullptr || !set->ok() || store_open("golf.par") != 0) {
        state.SkipWithError("data set not built");
        return;
    }
    league::GolferBytes bytes{};
    std::int64_t read = 0;
    for (auto _ : state) {
        int rc = store_first(key, bytes.data());
        while (rc == 0) {
            ++read;
            benchmark::DoNotOptimize(bytes.data());
            rc = store_next(key, bytes.data());
        }
    }
    store_close();
    state.counters["golfers"] =
        benchmark::Counter(static_cast<double>(read), benchmark::Counter::kAvgIterations);
}

// The same read in a store opened for it and closed after it.
inline void open_read_every_golfer_close(benchmark::State& state, const BenchDataSet* set, int key) {
    if (set == nullptr || !set->ok()) {
        state.SkipWithError("data set not built");
        return;
    }
    league::GolferBytes bytes{};
    for (auto _ : state) {
        if (store_open("golf.par") != 0) {
            state.SkipWithError("store_open failed");
            break;
        }
        int rc = store_first(key, bytes.data());
        while (rc == 0) {
            benchmark::DoNotOptimize(bytes.data());
            rc = store_next(key, bytes.data());
        }
        if (store_close() != 0 || rc != kStoreNoRecord) {
            state.SkipWithError("reading the golfers failed");
            break;
        }
    }
}
