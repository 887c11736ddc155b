#pragma once
// Clients of the card's socket that try to shut the others out, each in a
// process of its own. They talk only to the given Unix socket, hold at most a
// fixed number of connections, and end themselves after a fixed time even if
// nobody stops them.
#include <chrono>
#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace fairness {

enum class Hostility {
    NeverReads,     // asks for long answers on every connection it gets and reads none
    HoldsIdle,      // holds connections that send nothing, and opens a new one for each closed
    Trickles,       // sends its requests one byte at a time
    FloodsGarbage,  // connects, sends garbage and hangs up, as fast as it can
};

const char* nameOf(Hostility hostility);

class HostileClient final {
public:
    // Starts the client and returns once it has made its first connections;
    // on `cpu` alone when given.
    HostileClient(Hostility hostility, const std::filesystem::path& socket, std::chrono::seconds lifetime,
                  std::optional<unsigned> cpu = std::nullopt);
    // Stops it.
    ~HostileClient();
    // Stops it now; the CPU time it used, user and system, in seconds.
    double stop();
    HostileClient(const HostileClient&) = delete;
    HostileClient& operator=(const HostileClient&) = delete;

private:
    pid_t pid_ = -1;
};

}  // namespace fairness
