// Console output of a benchmark run plus, at the end, a table of ns per
// sample for each row, each of our sides against the peer, with the ratios.
// Each side of a row keeps its fastest repetition: the least disturbed by the
// rest of the machine. Benchmarks are named "SIDE/ROW" and "peer/ROW".
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    ratio_reporter(std::vector<std::string> rows, std::vector<std::string> sides)
        : rows_(std::move(rows)), sides_(std::move(sides))
    {
    }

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
        std::printf("\n%-34s", "row");
        for (const std::string& s : sides_) std::printf(" %12s", (s + " ns").c_str());
        std::printf(" %12s", "peer ns");
        for (const std::string& s : sides_) std::printf(" %12s", (s + "/peer").c_str());
        std::printf("\n");
        for (const std::string& r : rows_) {
            const double peer = find("peer/" + r);
            std::vector<double> ours;
            bool any = peer > 0.0;
            for (const std::string& s : sides_) {
                ours.push_back(find(s + "/" + r));
                any = any || ours.back() > 0.0;
            }
            if (!any) continue;  // filtered out of this run
            std::printf("%-34s", r.c_str());
            for (double o : ours) print_cell(o, o > 0.0);
            print_cell(peer, peer > 0.0);
            for (double o : ours) print_cell(o / peer, o > 0.0 && peer > 0.0);
            std::printf("\n");
        }
    }

private:
    static void print_cell(double value, bool known)
    {
        if (known)
            std::printf(" %12.3f", value);
        else
            std::printf(" %12s", "-");
    }
    double find(const std::string& prefix) const
    {
        for (const auto& [name, ns] : ns_per_sample_)
            if (name.rfind(prefix, 0) == 0 && (name.size() == prefix.size() || name[prefix.size()] == '/')) return ns;
        return 0.0;
    }
    std::vector<std::string> rows_;
    std::vector<std::string> sides_;
    std::map<std::string, double> ns_per_sample_;
};

// Registers "SIDE/NAME" for each of our sides and "peer/NAME" for every row
// (each with a `name`), runs what the command line selects and prints the
// table. `ours(state, row, side)` takes the side's index in `sides`; `setup`
// may set up each registered benchmark further.
template <class Row, class Ours, class Peer, class Setup = void (*)(benchmark::internal::Benchmark*)>
int run_sides_against_peer(
    int argc, char** argv, const std::vector<Row>& rows, const std::vector<std::string>& sides, Ours ours, Peer peer,
    Setup setup = [](benchmark::internal::Benchmark*) {})
{
    std::vector<std::string> names;
    for (const Row& r : rows) {
        names.emplace_back(r.name);
        for (std::size_t s = 0; s < sides.size(); ++s)
            setup(benchmark::RegisterBenchmark((sides[s] + "/" + names.back()).c_str(),
                                               [ours, r, s](benchmark::State& state) { ours(state, r, s); }));
        setup(benchmark::RegisterBenchmark(("peer/" + names.back()).c_str(), peer, r));
    }
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter(names, sides);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_table();
    benchmark::Shutdown();
    return 0;
}

// One side of ours, "ours", against the peer.
template <class Row, class Ours, class Peer, class Setup = void (*)(benchmark::internal::Benchmark*)>
int run_side_by_side(
    int argc, char** argv, const std::vector<Row>& rows, Ours ours, Peer peer,
    Setup setup = [](benchmark::internal::Benchmark*) {})
{
    return run_sides_against_peer(
        argc, argv, rows, {"ours"}, [ours](benchmark::State& state, const Row& r, std::size_t) { ours(state, r); },
        peer, setup);
}
