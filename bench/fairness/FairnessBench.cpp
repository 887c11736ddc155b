// What hostile clients of the card's socket cost a normal one. The optimised
// daemon of this build serves the demo environment from a private registry
// folder; a normal client (the access object, as the pane uses it) sends
// status queries, first alone and then beside hostile clients, in turns, so a
// machine that grows busier weighs on both alike. A query that fails is
// followed by the pane's own check for the card, and a failed check is what
// would make the pane say "No wireless card". Before each turn alone the host
// is given a moment to settle: one that has just seen a crowd serves with
// more threads for a while.
// Beside the share kept, it reports the cores busy meanwhile: the hostile
// clients', the daemon's and the normal client's own, and the normal client's
// processor time per query, alone and beside them. Where they add up to
// the cores the run has, the share lost is lost to the processor as much as
// to the socket. The five at once run twice: sharing every core of the run
// with the normal client and the daemon, as on a machine where they compete
// for the processor; and on a core of their own, the others on the rest, to
// tell what the socket costs from what the processor does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "HostileClients.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "platform/iokit/RegistryFolder.h"
#include "platform/iokit/SocketServices.h"

namespace {

using Clock = std::chrono::steady_clock;
using fairness::Hostility;
using namespace std::chrono_literals;

constexpr int kQueriesPerTurn = 3000;
constexpr std::chrono::seconds kHostileLifetime{60};
constexpr std::chrono::milliseconds kSettle{100};

// The daemon in a private registry folder; stopped and the folder removed when dropped.
class DaemonProcess final {
public:
    DaemonProcess() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qw-fairness-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        folder_ = pattern;
        daemon_.emplace(std::vector<std::string>{QW_EMULATORD_PATH, "--registry", folder_.string(), "--root",
                                                 (folder_ / "root").string(), "demo"});
        daemon_->waitForLine("ready ", std::chrono::seconds(20));
        // The pane runs against a folder that changed long ago; a folder changed
        // a moment ago is listed afresh by every search.
        timespec times[2]{};
        ::clock_gettime(CLOCK_REALTIME, &times[1]);
        times[1].tv_sec -= 60;
        times[0] = times[1];
        ::utimensat(AT_FDCWD, folder_.c_str(), times, 0);
    }
    ~DaemonProcess() {
        daemon_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // The CPU time the daemon has used so far, user and system, in seconds.
    double cpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(daemon_->pid()) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto nameEnd = text.rfind(')');
        if (nameEnd == std::string::npos) {
            return 0;
        }
        // From the third field on: the state, ..., utime (14th), stime (15th).
        std::istringstream fields(text.substr(nameEnd + 1));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i >= 14) {
                ticks += std::stod(field);
            }
        }
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    std::filesystem::path cardSocket() const { return iokit::serviceSocketPath(folder_, "CardBusWirelessDriver", "card"); }

private:
    std::filesystem::path folder_;
    std::optional<benchsupport::ChildProcess> daemon_;
};

struct Turn {
    double seconds = 0;
    double cpuSeconds = 0;  // the normal client's own
    int failed = 0;
    int noCard = 0;
};

// The queries of one turn, as the pane's device watch makes them.
Turn queryTurn() {
    QW7100Access access;
    Turn turn;
    std::array<std::byte, 4> buffer{};
    const auto started = Clock::now();
    const auto threadCpu = [] {
        timespec time{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
    };
    const double cpuStarted = threadCpu();
    for (int i = 0; i < kQueriesPerTurn; ++i) {
        ULONG written = 0;
        if (access.OidQueryInformation(OID_GEN_MEDIA_CONNECT_STATUS, buffer, &written) == YES) {
            continue;
        }
        ++turn.failed;
        const bool found = access.SearchDevice() == YES && access.OpenConnectToDevice() == YES;
        access.CloseConnectToDevice();
        turn.noCard += found ? 0 : 1;
    }
    turn.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    turn.cpuSeconds = threadCpu() - cpuStarted;
    return turn;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The processors this process may run on.
std::vector<unsigned> allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<unsigned> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        for (unsigned cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set)) {
                cpus.push_back(cpu);
            }
        }
    }
    return cpus;
}

void runOn(const std::vector<unsigned>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const unsigned cpu : cpus) {
        CPU_SET(cpu, &set);
    }
    ::sched_setaffinity(0, sizeof set, &set);
}

// Each iteration is a turn alone and a turn beside the hostile clients; the
// iteration's time is the latter. `kept_percent` is the median over the
// iterations of the normal client's throughput beside them against alone.
// With `ownCore`, the hostile clients run on the last processor of the run and
// the normal client and the daemon on the others, in both turns.
void NormalClient(benchmark::State& state, std::vector<Hostility> hostiles, bool ownCore = false) {
    const auto cpus = allowedCpus();
    std::optional<unsigned> hostileCore;
    if (ownCore) {
        if (cpus.size() < 2) {
            state.SkipWithError("needs two processors at least");
            return;
        }
        hostileCore = cpus.back();
        runOn(std::vector<unsigned>(cpus.begin(), cpus.end() - 1));  // the daemon, started next, too
    }
    DaemonProcess daemon;
    iokit::setRegistryFolder(daemon.folder());
    auto source = iokit::installSocketServiceSource();
    std::vector<double> kept;
    double aloneSeconds = 0;
    double besideSeconds = 0;
    int failedAlone = 0;
    int failedBeside = 0;
    int noCard = 0;
    double hostileCpu = 0;
    double hostileSeconds = 0;
    double daemonCpuBeside = 0;
    double clientCpuBeside = 0;
    double clientCpuAlone = 0;
    for (auto _ : state) {
        try {
            // Alone means on a host that has settled: one that has just seen
            // a crowd go serves it with more threads for a while.
            ::poll(nullptr, 0, static_cast<int>(kSettle.count()));
            const Turn alone = queryTurn();
            Turn beside;
            {
                const double daemonCpu = daemon.cpuSeconds();
                const auto started = Clock::now();
                std::vector<std::unique_ptr<fairness::HostileClient>> running;
                for (const auto hostility : hostiles) {
                    running.push_back(std::make_unique<fairness::HostileClient>(hostility, daemon.cardSocket(),
                                                                                kHostileLifetime, hostileCore));
                }
                beside = queryTurn();
                for (auto& hostile : running) {
                    hostileCpu += hostile->stop();
                }
                hostileSeconds += std::chrono::duration<double>(Clock::now() - started).count();
                daemonCpuBeside += daemon.cpuSeconds() - daemonCpu;
                clientCpuBeside += beside.cpuSeconds;
                clientCpuAlone += alone.cpuSeconds;
            }
            state.SetIterationTime(beside.seconds);
            kept.push_back(alone.seconds / beside.seconds);
            aloneSeconds += alone.seconds;
            besideSeconds += beside.seconds;
            failedAlone += alone.failed;
            failedBeside += beside.failed;
            noCard += alone.noCard + beside.noCard;
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    iokit::removeServiceSource(source);
    iokit::setRegistryFolder({});
    runOn(cpus);
    if (!kept.empty()) {
        const double turns = static_cast<double>(kept.size()) * kQueriesPerTurn;
        state.counters["alone_per_s"] = turns / aloneSeconds;
        state.counters["beside_per_s"] = turns / besideSeconds;
        state.counters["kept_percent"] = median(kept) * 100;
        state.counters["failed_alone"] = failedAlone;
        state.counters["failed_beside"] = failedBeside;
        state.counters["no_card"] = noCard;
        // Cores busy beside the hostile clients: theirs, the daemon's, the normal client's.
        state.counters["hostile_cores"] = hostileCpu / hostileSeconds;
        state.counters["daemon_cores"] = daemonCpuBeside / hostileSeconds;
        state.counters["client_cores"] = clientCpuBeside / besideSeconds;
        // The normal client's own processor time per query, alone and beside them.
        state.counters["client_us_alone"] = clientCpuAlone / turns * 1e6;
        state.counters["client_us_beside"] = clientCpuBeside / turns * 1e6;
    }
}

constexpr int kTurns = 15;

}  // namespace

// The goal: all five hostile clients at once.
BENCHMARK_CAPTURE(NormalClient, five_hostile_clients,
                  std::vector<Hostility>{Hostility::NeverReads, Hostility::NeverReads, Hostility::HoldsIdle,
                                         Hostility::Trickles, Hostility::FloodsGarbage})
    ->UseManualTime()->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NormalClient, five_hostile_clients_on_a_core_of_their_own,
                  std::vector<Hostility>{Hostility::NeverReads, Hostility::NeverReads, Hostility::HoldsIdle,
                                         Hostility::Trickles, Hostility::FloodsGarbage},
                  true)
    ->UseManualTime()->Iterations(kTurns)->Unit(benchmark::kMillisecond);
// Each kind alone, to see where a loss comes from.
BENCHMARK_CAPTURE(NormalClient, never_reads, std::vector<Hostility>{Hostility::NeverReads})
    ->UseManualTime()->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NormalClient, holds_idle, std::vector<Hostility>{Hostility::HoldsIdle})
    ->UseManualTime()->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NormalClient, trickles, std::vector<Hostility>{Hostility::Trickles})
    ->UseManualTime()->Iterations(kTurns)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NormalClient, floods_garbage, std::vector<Hostility>{Hostility::FloodsGarbage})
    ->UseManualTime()->Iterations(kTurns)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
