#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "LobbyLoad.h"

namespace tp::server::bench {

// One lobby load per benchmark: `clients` connections send `requestsPerClient` requests each iteration; the
// counters are requests per second, the p50 / p99 latency, failures and samples over all iterations.
inline void MeasureLobbyLoad(benchmark::State& state, const LobbyLoad::Target& target, LobbyLoad::Kind kind,
                             int clients, std::int64_t requestsPerClient, const std::string& prefix) {
    if (target.port == 0) return state.SkipWithError("the server did not start");
    LobbyLoad load(target, kind, clients, prefix);
    std::string error;
    if (!load.Prepare(&error)) return state.SkipWithError(error.c_str());
    LobbyLoad::Result all;
    for (auto _ : state) {
        auto run = load.Run(requestsPerClient);
        state.SetIterationTime(run.seconds);
        all.requests += run.requests;
        all.failures += run.failures;
        all.seconds += run.seconds;
        all.latenciesMs.insert(all.latenciesMs.end(), run.latenciesMs.begin(), run.latenciesMs.end());
    }
    std::sort(all.latenciesMs.begin(), all.latenciesMs.end());
    state.counters["req_per_s"] = all.PerSecond();
    state.counters["p50_ms"] = all.Percentile(0.50);
    state.counters["p99_ms"] = all.Percentile(0.99);
    state.counters["failures"] = static_cast<double>(all.failures);
    state.counters["samples"] = static_cast<double>(all.requests);
    state.counters["connections"] = clients;
}

}  // namespace tp::server::bench
