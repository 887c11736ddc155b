// Times one WPA-PSK derivation (passphrase and SSID to the 40 bytes of blocks T1
// and T2, 2 x 4096 PRF calls): PasswordHash on the SHA extensions and pinned to
// the portable engine, beside three yardsticks measured in the same run:
//
//   OpenSSL_PBKDF2_HMAC_SHA1  OpenSSL's PKCS5_PBKDF2_HMAC_SHA1, which goes
//              through its EVP and HMAC layers for every PRF call;
//   PlainPbkdf2/OpenSslSha1   the fair yardstick: the textbook PBKDF2 loop,
//              each HMAC two calls of OpenSSL's one-shot SHA1() over the key
//              pad and the message (four compressions per PRF call);
//   PlainPbkdf2/OpenSslSha1LowLevel  the same loop over SHA1_Init/Update/
//              Final: in OpenSSL 3 the one-shot SHA1() fetches its digest on
//              every call, which costs more than the hashing here;
//   Sha1Compression/OpenSsl   one 64-byte block through SHA1_Transform, chained;
//              times the 16,386 compressions PasswordHash does (two for the
//              key pads, two per PRF call) it is the floor of a serial
//              derivation. Two independent blocks interleaved can go below it.
//
// After the table it prints each engine's CPU time as a ratio of every
// yardstick. CPU time, because wall time on a shared machine measures the
// neighbours as much as the code.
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
#include <openssl/sha.h>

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
constexpr const char* kPlain = "PlainPbkdf2/OpenSslSha1";
constexpr const char* kPlainLowLevel = "PlainPbkdf2/OpenSslSha1LowLevel";
constexpr const char* kCompression = "Sha1Compression/OpenSsl";
// Two compressions for the key pads, then two per PRF call of both blocks.
constexpr double kCompressions = 2 + 2.0 * 2 * kPskIterations;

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

using Digest = void (*)(const UCHAR* data, std::size_t length, UCHAR* digest);

void oneShotSha1(const UCHAR* data, std::size_t length, UCHAR* digest) { SHA1(data, length, digest); }

// The same through the low-level calls, which skip the digest fetch that the
// one-shot call makes every time in OpenSSL 3. Deprecated there, not gone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void lowLevelSha1(const UCHAR* data, std::size_t length, UCHAR* digest) {
    SHA_CTX ctx;
    SHA1_Init(&ctx);
    SHA1_Update(&ctx, data, length);
    SHA1_Final(digest, &ctx);
}
#pragma GCC diagnostic pop

// HMAC-SHA1 the textbook way: two hashes, over the key pads and the message.
template <Digest sha1>
void plainHmac(std::span<const UCHAR> key, std::span<const UCHAR> text, UCHAR* digest) {
    std::array<UCHAR, 64 + 64> buffer{};
    std::array<UCHAR, 64> pad{};
    std::copy(key.begin(), key.end(), pad.begin());
    for (std::size_t i = 0; i < 64; ++i) {
        buffer[i] = pad[i] ^ 0x36;
    }
    std::copy(text.begin(), text.end(), buffer.begin() + 64);
    std::array<UCHAR, 20> inner{};
    sha1(buffer.data(), 64 + text.size(), inner.data());
    for (std::size_t i = 0; i < 64; ++i) {
        buffer[i] = pad[i] ^ 0x5C;
    }
    std::copy(inner.begin(), inner.end(), buffer.begin() + 64);
    sha1(buffer.data(), 64 + inner.size(), digest);
}

template <Digest sha1>
Output plainPbkdf2() {
    Output out{};
    const std::span<const UCHAR> key(reinterpret_cast<const UCHAR*>(kPassphrase), sizeof kPassphrase - 1);
    for (std::uint32_t index = 1; index <= 2; ++index) {
        std::array<UCHAR, 36> salt{};
        const auto ssid = ssidBytes();
        std::copy(ssid.begin(), ssid.end(), salt.begin());
        salt[ssid.size()] = static_cast<UCHAR>(index >> 24);
        salt[ssid.size() + 1] = static_cast<UCHAR>(index >> 16);
        salt[ssid.size() + 2] = static_cast<UCHAR>(index >> 8);
        salt[ssid.size() + 3] = static_cast<UCHAR>(index);
        std::array<UCHAR, 20> u{};
        plainHmac<sha1>(key, std::span(salt).first(ssid.size() + 4), u.data());
        std::array<UCHAR, 20> block = u;
        for (int i = 1; i < kPskIterations; ++i) {
            plainHmac<sha1>(key, u, u.data());
            for (std::size_t b = 0; b < block.size(); ++b) {
                block[b] ^= u[b];
            }
        }
        std::copy(block.begin(), block.end(), out.begin() + 20 * (index - 1));
    }
    return out;
}

template <Digest sha1>
void BM_Plain(benchmark::State& state) {
    if (plainPbkdf2<sha1>() != openSsl()) {
        state.SkipWithError("the plain loop disagrees with OpenSSL");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(plainPbkdf2<sha1>());
    }
}

// Compressions chained through one context, so none can be skipped or overlapped.
// SHA1_Transform is the one way to time a single compression; it is deprecated,
// not gone, in OpenSSL 3.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void BM_Compression(benchmark::State& state) {
    SHA_CTX ctx;
    SHA1_Init(&ctx);
    std::array<UCHAR, 64> block{};
    for (auto _ : state) {
        SHA1_Transform(&ctx, block.data());
        block[0] = static_cast<UCHAR>(ctx.h0);
    }
    benchmark::DoNotOptimize(ctx.h0);
}
#pragma GCC diagnostic pop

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
                medians_[name] = nanoseconds(run);
            } else if (run.run_type == Run::RT_Iteration) {
                times_[name].push_back(nanoseconds(run));
            }
        }
    }

    // `name`'s CPU time against each yardstick; the goal is against OpenSSL's call.
    void printRatios(const char* name, const char* label, double goal) const {
        const double time = median(name);
        const double openSsl = median(kOpenSsl);
        const double plain = median(kPlain);
        const double lowLevel = median(kPlainLowLevel);
        const double floor = median(kCompression) * kCompressions;
        if (time <= 0 || openSsl <= 0 || plain <= 0 || lowLevel <= 0 || floor <= 0) {
            std::printf("%-32s not measured\n", label);
            return;
        }
        std::printf("%-32s %.3fx OpenSSL PBKDF2 (goal <= %.2fx: %s), %.3fx plain loop (%.3fx with low-level"
                    " SHA-1 calls), %.3fx floor\n",
                    label, time / openSsl, goal, time / openSsl <= goal ? "met" : "NOT met", time / plain,
                    time / lowLevel, time / floor);
    }

    void printYardsticks() const {
        const double compression = median(kCompression);
        std::printf("yardsticks (CPU): OpenSSL PBKDF2 %.1f us, plain loop %.1f us (low-level SHA-1 calls %.1f us),"
                    " floor %.0f x %.1f ns = %.1f us; OpenSSL PBKDF2 / plain loop = %.2f (/ low-level %.2f)\n",
                    median(kOpenSsl) / 1e3, median(kPlain) / 1e3, median(kPlainLowLevel) / 1e3, kCompressions,
                    compression, compression * kCompressions / 1e3,
                    median(kPlain) > 0 ? median(kOpenSsl) / median(kPlain) : 0.0,
                    median(kPlainLowLevel) > 0 ? median(kOpenSsl) / median(kPlainLowLevel) : 0.0);
    }

private:
    static double nanoseconds(const Run& run) {
        return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    }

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
    benchmark::RegisterBenchmark(kPlain, BM_Plain<oneShotSha1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kPlainLowLevel, BM_Plain<lowLevelSha1>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(kCompression, BM_Compression)->Unit(benchmark::kNanosecond);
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
    reporter.printYardsticks();
    reporter.printRatios(kShaExtensions, "PasswordHash, SHA extensions:", 0.30);
    reporter.printRatios(kPortable, "PasswordHash, portable engine:", 0.70);
    benchmark::Shutdown();
    return 0;
}
