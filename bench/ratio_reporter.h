// Console output of a benchmark run plus, at the end, a table of ns per
// sample for each row, ours against the peer, with their ratio. Each side of
// a row keeps its fastest repetition: the least disturbed by the rest of the
// machine. Benchmarks are named "ours/ROW" and "peer/ROW".
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    explicit ratio_reporter(std::vector<std::string> rows) : rows_(std::move(rows)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto items = run.counters.find("items_per_second");
            if (run.error_occurred || run.run_type != Run::RT_Iteration || items == run.counters.end() ||
                items->second.value <= 0.0)
                continue;
            const double ns = 1e9 / items->second.value;
            auto [at, fresh] = ns_per_sample_.try_emplace(run.run_name.str(), ns);
            if (!fresh && ns < at->second) at->second = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print_table() const
    {
        std::printf("\n%-34s %12s %12s %10s\n", "row", "ours ns/smp", "peer ns/smp", "ours/peer");
        for (const std::string& r : rows_) {
            const double ours = find("ours/" + r);
            const double peer = find("peer/" + r);
            if (ours <= 0.0 && peer <= 0.0) continue;  // filtered out of this run
            char o[32] = "-", q[32] = "-", ratio[32] = "-";
            if (ours > 0.0) std::snprintf(o, sizeof o, "%.3f", ours);
            if (peer > 0.0) std::snprintf(q, sizeof q, "%.3f", peer);
            if (ours > 0.0 && peer > 0.0) std::snprintf(ratio, sizeof ratio, "%.3f", ours / peer);
            std::printf("%-34s %12s %12s %10s\n", r.c_str(), o, q, ratio);
        }
    }

private:
    double find(const std::string& prefix) const
    {
        for (const auto& [name, ns] : ns_per_sample_)
            if (name.rfind(prefix, 0) == 0 && (name.size() == prefix.size() || name[prefix.size()] == '/'))
                return ns;
        return 0.0;
    }
    std::vector<std::string> rows_;
    std::map<std::string, double> ns_per_sample_;
};

// Registers "ours/NAME" and "peer/NAME" for every row (each with a `name`),
// runs what the command line selects and prints the table.
// `setup` may set up each registered benchmark further.
template <class Row, class Ours, class Peer, class Setup = void (*)(benchmark::internal::Benchmark*)>
int run_side_by_side(int argc, char** argv, const std::vector<Row>& rows, Ours ours, Peer peer,
                     Setup setup = [](benchmark::internal::Benchmark*) {})
{
    std::vector<std::string> names;
    for (const Row& r : rows) {
        names.emplace_back(r.name);
        setup(benchmark::RegisterBenchmark(("ours/" + names.back()).c_str(), ours, r));
        setup(benchmark::RegisterBenchmark(("peer/" + names.back()).c_str(), peer, r));
    }
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter(names);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_table();
    benchmark::Shutdown();
    return 0;
}
