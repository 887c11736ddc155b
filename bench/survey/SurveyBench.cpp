// What one survey refresh costs as the number of networks in range grows:
// "demo" (15 networks, all listed), "crowded" (420 heard, a full list of 373)
// and "city" (2,000 heard, a full list). Each case is timed apart:
//
//   Retrieval  QueryBssidList from the in-process emulated card: every chunk
//              through the in-process registry (no socket), the gathering and
//              the choice of what stays; the card's own work included.
//   Rows       BuildAccessPointRows over the list already retrieved.
//   ChannelMap BuildChannelMap over the same list.
//   Refresh    all three, as the pane does them after a scan.
//
// Times are CPU time of the benchmark's thread (the emulated card runs on it
// too); the goal is a Refresh of a full list under 5 ms in a Release build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "adapter/QW7100Access.h"
#include "emulator/EmulatedCard.h"
#include "emulator/Environment.h"
#include "state/SharedState.h"
#include "surveydata/AccessPointRows.h"
#include "surveydata/ChannelMap.h"

namespace {

constexpr std::size_t kJournalTrim = 4096;

emu::EmulatedCard& cardFor(const std::string& name) {
    static std::map<std::string, std::unique_ptr<emu::EmulatedCard>> cards;
    auto& card = cards[name];
    if (!card) {
        card = std::make_unique<emu::EmulatedCard>(emu::loadEnvironment(emu::resolveEnvironment(name)));
    }
    return *card;
}

// Plugs the environment's card in alone (one card in the registry at a time).
class Plugged final {
public:
    explicit Plugged(const std::string& name) : card_(cardFor(name)) { card_.plugIn(); }
    ~Plugged() { card_.pull(); }
    Plugged(const Plugged&) = delete;
    Plugged& operator=(const Plugged&) = delete;
    void trim(std::size_t& since) {
        if (++since == kJournalTrim) {
            card_.clearJournal();
            since = 0;
        }
    }

private:
    emu::EmulatedCard& card_;
};

void describe(benchmark::State& state) {
    state.counters["listed"] = static_cast<double>(G_pBssidList.numberOfItems());
    state.counters["left_out"] = static_cast<double>(G_pBssidList.leftOut());
}

void BM_Retrieval(benchmark::State& state, std::string name) {
    Plugged plugged(name);
    QW7100Access access;
    std::size_t since = 0;
    for (auto _ : state) {
        access.QueryBssidList();
        plugged.trim(since);
    }
    describe(state);
}

void BM_Rows(benchmark::State& state, std::string name) {
    {
        Plugged plugged(name);
        QW7100Access().QueryBssidList();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildAccessPointRows(G_pBssidList.bytes()));
    }
    describe(state);
}

void BM_ChannelMap(benchmark::State& state, std::string name) {
    {
        Plugged plugged(name);
        QW7100Access().QueryBssidList();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildChannelMap(G_pBssidList.bytes(), true));
    }
    describe(state);
}

void BM_Refresh(benchmark::State& state, std::string name) {
    Plugged plugged(name);
    QW7100Access access;
    std::size_t since = 0;
    for (auto _ : state) {
        access.QueryBssidList();
        benchmark::DoNotOptimize(BuildAccessPointRows(G_pBssidList.bytes()));
        benchmark::DoNotOptimize(BuildChannelMap(G_pBssidList.bytes(), true));
        plugged.trim(since);
    }
    describe(state);
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* name : {"demo", "crowded", "city"}) {
        using Case = void (*)(benchmark::State&, std::string);
        const std::pair<const char*, Case> cases[] = {
            {"Retrieval", BM_Retrieval}, {"Rows", BM_Rows}, {"ChannelMap", BM_ChannelMap}, {"Refresh", BM_Refresh}};
        for (auto [label, function] : cases) {
            benchmark::RegisterBenchmark((std::string(label) + "/" + name).c_str(), function, std::string(name))
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
