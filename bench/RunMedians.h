#pragma once
// What the benchmark programs' closing ratios rest on: each benchmark's
// value as the median over its repetitions. Run with
// --benchmark_repetitions=N (and --benchmark_enable_random_interleaving=true
// on a busy machine) and a ratio is then a ratio of medians rather than of
// whichever repetition came last. Aggregate rows and failed runs are left
// out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace bench_support {

class RunMedians {
public:
    using Run = benchmark::BenchmarkReporter::Run;

    // A value of the run under its benchmark's name, unless the run is an
    // aggregate or failed.
    void Add(const Run& run, double value) {
        if (Counts(run))
            m_values[run.benchmark_name()].push_back(value);
    }

    // Every counter of the run, under "benchmark:counter".
    void AddCounters(const Run& run) {
        if (!Counts(run))
            return;
        for (const auto& [name, counter] : run.counters)
            m_values[run.benchmark_name() + ":" + name].push_back(counter.value);
    }

    // 0 when no run of that name was added.
    double Median(const std::string& name) const {
        const auto found = m_values.find(name);
        if (found == m_values.end() || found->second.empty())
            return 0.0;
        std::vector<double> values = found->second;
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    // The names added, in order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : m_values)
            names.push_back(entry.first);
        return names;
    }

private:
    static bool Counts(const Run& run) { return run.run_type == Run::RT_Iteration && !run.error_occurred; }

    std::map<std::string, std::vector<double>> m_values;
};

}  // namespace bench_support
