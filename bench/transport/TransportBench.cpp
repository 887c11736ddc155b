// One QW7100Access query (search, open, structure call, scalar call, close)
// through the socket transport and through the in-process registry, beside
// the floor a socket request cannot beat. What each case includes:
//
//   RawUnixSocketRoundTrip  connect, send 24 bytes, receive 16, close, against
//              a thread that accepts, answers at once and closes: one wake-up
//              of the server thread per request. Nothing is looked up.
//   QueryOverSocket  the whole request as the pane makes it: the registry
//              folder searched (its listing and the socket's owner and mode
//              checked), connect, the peer's credentials checked, the host
//              thread's accept, its check of the client's credentials and
//              open of the emulated card, one structure call there and back
//              (the card's own answer and its journal included), the scalar
//              call sent one way, close. The host thread wakes for the
//              connection and again for the scalar call and the close, and
//              closes the connection itself; the client does not wait for the
//              second wake, but on a loaded machine, where every wake-up and
//              every system call waits its turn for a core, the gap to the
//              floor grows with each of them.
//   QueryInProcess  the same request through the in-process registry: no
//              socket, no second thread; the card's work and the registry's.
//
// Times are real time (the work is split over two threads).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "emulator/EmulatedCard.h"
#include "platform/iokit/RegistryFolder.h"
#include "platform/iokit/SocketHost.h"
#include "platform/iokit/SocketServices.h"
#include "platform/iokit/UnixSocket.h"

namespace {

constexpr std::size_t kJournalTrim = 65536;

std::filesystem::path privateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qw-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

// The pane runs for hours against a folder that changes only when a card comes
// or goes; a folder changed a moment ago is listed afresh by every search.
// Measure the steady state: a folder that last changed a minute ago.
void ageFolderStamp(const std::filesystem::path& folder) {
    timespec times[2]{};
    ::clock_gettime(CLOCK_REALTIME, &times[1]);
    times[1].tv_sec -= 60;
    times[0] = times[1];
    ::utimensat(AT_FDCWD, folder.c_str(), times, 0);
}

void queryMediaState(benchmark::State& state, emu::EmulatedCard& card) {
    QW7100Access access;
    std::array<std::byte, 4> buffer{};
    ULONG written = 0;
    std::size_t sinceTrim = 0;
    for (auto _ : state) {
        const BOOL ok = access.OidQueryInformation(OID_GEN_MEDIA_CONNECT_STATUS, buffer, &written);
        benchmark::DoNotOptimize(ok);
        if (ok != YES) {
            state.SkipWithError("the query failed");
            break;
        }
        // The journal keeps every request; trimming it keeps memory flat.
        if (++sinceTrim == kJournalTrim) {
            card.clearJournal();
            sinceTrim = 0;
        }
    }
}

emu::Environment benchEnvironment() { return emu::loadEnvironment(emu::environmentsDir() / "demo.json"); }

void QueryInProcess(benchmark::State& state) {
    emu::EmulatedCard card(benchEnvironment());
    card.plugIn();
    queryMediaState(state, card);
}

void QueryOverSocket(benchmark::State& state) {
    const auto folder = privateFolder();
    iokit::setRegistryFolder(folder);
    auto source = iokit::installSocketServiceSource();
    emu::EmulatedCard card(benchEnvironment());
    card.plugInHosted();
    {
        iokit::SocketServiceHost host(iokit::serviceSocketPath(folder, emu::kCardClassName, "bench"), card.service());
        ageFolderStamp(folder);
        queryMediaState(state, card);
    }
    iokit::removeServiceSource(source);
    iokit::setRegistryFolder({});
    std::filesystem::remove_all(folder);
}

// A server that answers each connection's one request at once and closes it.
class RawServer final {
public:
    explicit RawServer(const std::filesystem::path& path) : listener_(iokit::listenUnix(path)) {
        thread_ = std::thread([this] { serve(); });
    }
    ~RawServer() {
        stop_ = true;
        thread_.join();
    }

private:
    void serve() {
        while (!stop_) {
            pollfd entry{listener_.fd(), POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0) {
                continue;
            }
            iokit::UnixSocket peer(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
            std::array<std::byte, 24> request{};
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            if (iokit::receiveAll(peer.fd(), request, deadline) == iokit::IoResult::Ok) {
                std::array<std::byte, 16> answer{};
                iokit::sendAll(peer.fd(), answer, deadline);
            }
        }
    }
    iokit::UnixSocket listener_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void RawUnixSocketRoundTrip(benchmark::State& state) {
    const auto folder = privateFolder();
    const auto path = folder / "raw.sock";
    {
        RawServer server(path);
        std::array<std::byte, 24> request{};
        std::array<std::byte, 16> answer{};
        for (auto _ : state) {
            auto socket = iokit::connectUnix(path);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            if (!socket.valid() || iokit::sendAll(socket.fd(), request, deadline) != iokit::IoResult::Ok ||
                iokit::receiveAll(socket.fd(), answer, deadline) != iokit::IoResult::Ok) {
                state.SkipWithError("the raw round trip failed");
                break;
            }
            benchmark::DoNotOptimize(answer);
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(RawUnixSocketRoundTrip)->UseRealTime();
BENCHMARK(QueryOverSocket)->UseRealTime();
BENCHMARK(QueryInProcess);

BENCHMARK_MAIN();
