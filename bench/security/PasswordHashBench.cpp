// Times one WPA-PSK derivation (passphrase and SSID to the 40 bytes of blocks T1
// and T2, 2 x 4096 PRF calls) three ways in one run: PasswordHash on the SHA
// extensions, PasswordHash pinned to the portable engine, and OpenSSL's
// PKCS5_PBKDF2_HMAC_SHA1 as the yardstick. After the table it prints each
// engine's time as a ratio of OpenSSL's, beside its goal.
//
// Other work on the machine (a busy sibling hardware thread above all) moves the
// scalar timings a lot, so by default the three are repeated ten times in random
// interleaving and compared by their medians; any --benchmark_* flag given on the
// command line overrides these defaults.
//
// Configured, built and run in one command, from an optimised build tree (flags
// go to build-rel/bench/security/security_bench when it is run by hand):
//
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel --target run_security_bench
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "security/MathFunc.h"
#include "security/Sha1Engine.h"

namespace {

constexpr char kPassphrase[] = "ThisIsAPassword";
constexpr char kSsid[] = "ThisIsASSID";
constexpr const char* kOpenSsl = "OpenSSL_PBKDF2_HMAC_SHA1";
constexpr const char* kShaExtensions = "PasswordHash/ShaExtensions";
constexpr const char* kPortable = "PasswordHash/Portable";

using Output = std::array<UCHAR, kPasswordHashOutputLength>;

std::span<const UCHAR> ssidBytes() { return {reinterpret_cast<const UCHAR*>(kSsid), sizeof kSsid - 1}; }

Output openSsl() {
    Output out{};
    PKCS5_PBKDF2_HMAC_SHA1(kPassphrase, sizeof kPassphrase - 1, ssidBytes().data(),
                           static_cast<int>(ssidBytes().size()), kPskIterations, static_cast<int>(out.size()),
                           out.data());
    return out;
}

Output ours() {
    Output out{};
    PasswordHash(std::span<const char>(kPassphrase, sizeof kPassphrase - 1), ssidBytes(), out);
    return out;
}

void BM_OpenSsl(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(openSsl());
    }
}

void BM_PasswordHash(benchmark::State& state, sha1::Engine engine) {
    if (sha1::UseEngine(engine) != engine) {
        state.SkipWithError("this CPU has no SHA extensions");
        return;
    }
    if (ours() != openSsl()) {
        state.SkipWithError("PasswordHash disagrees with OpenSSL");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ours());
    }
    sha1::UseEngine(sha1::Engine::ShaExtensions);
}

// Keeps the console table and remembers each benchmark's per-derivation times.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // A median over repetitions stands for them all; otherwise each run counts.
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration) {
                times_[name].push_back(run.GetAdjustedRealTime());
            }
        }
    }

    void printRatio(const char* name, const char* label, double goal) const {
        const auto base = median(kOpenSsl);
        const auto time = median(name);
        if (base <= 0 || time <= 0) {
            std::printf("%-34s not measured\n", label);
            return;
        }
        const double ratio = time / base;
        std::printf("%-34s %.3fx OpenSSL (goal <= %.2fx): %s\n", label, ratio, goal,
                    ratio <= goal ? "met" : "NOT met");
    }

private:
    double median(const std::string& name) const {
        if (const auto reported = medians_.find(name); reported != medians_.end()) {
            return reported->second;
        }
        const auto found = times_.find(name);
        if (found == times_.end() || found->second.empty()) {
            return 0;
        }
        auto values = found->second;
        std::ranges::sort(values);
        return values[values.size() / 2];
    }

    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark(kOpenSsl, BM_OpenSsl)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kShaExtensions, BM_PasswordHash, sha1::Engine::ShaExtensions)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kPortable, BM_PasswordHash, sha1::Engine::Portable)->Unit(benchmark::kMicrosecond);

    std::vector<char*> args{argv[0]};
    static char repetitions[] = "--benchmark_repetitions=10";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=0.2";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.end(), {repetitions, interleaving, minTime, aggregatesOnly});
    const std::span<char*> given(argv, static_cast<std::size_t>(argc));
    args.insert(args.end(), given.begin() + 1, given.end());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.printRatio(kShaExtensions, "PasswordHash, SHA extensions:", 0.30);
    reporter.printRatio(kPortable, "PasswordHash, portable engine:", 0.70);
    benchmark::Shutdown();
    return 0;
}
