// A host under a crowd of newcomers: when it counts as one, and that the
// requests of others are answered while a flood keeps its queue full.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "FakeDriver.h"
#include "ForkedClient.h"
#include "StatusRequests.h"
#include "TempRegistry.h"
#include "platform/iokit/CrowdSignal.h"
#include "platform/iokit/HostServer.h"
#include "platform/iokit/SocketFrames.h"
#include "platform/iokit/SocketHost.h"
#include "platform/iokit/UnixSocket.h"
#include "records/Oids.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
}

TEST(CrowdSignal, LastsItsHoldAfterTheLastCrowdSeenAndWakesWaitersMeanwhile) {
    iokit::CrowdSignal crowd;
    ASSERT_TRUE(crowd.valid());
    const auto start = Clock::now();
    EXPECT_EQ(crowd.settle(start), -1);
    EXPECT_FALSE(crowd.crowded());
    EXPECT_FALSE(readable(crowd.fd()));

    crowd.seen(start);
    EXPECT_TRUE(crowd.crowded());
    EXPECT_TRUE(readable(crowd.fd()));
    EXPECT_EQ(crowd.settle(start + 10ms), 40);
    crowd.seen(start + 30ms);  // seen again: the hold counts from here
    EXPECT_EQ(crowd.settle(start + 60ms), 20);
    EXPECT_TRUE(crowd.crowded());
    EXPECT_TRUE(readable(crowd.fd()));

    EXPECT_EQ(crowd.settle(start + 80ms), -1);
    EXPECT_FALSE(crowd.crowded());
    EXPECT_FALSE(readable(crowd.fd())) << "a waiting helper must sleep again";

    crowd.seen(start + 90ms);
    EXPECT_TRUE(readable(crowd.fd())) << "and wake at the next crowd";
}

// Rounds of a serving thread: how many newcomers each found waiting (0: the
// round found none), and whether the listener counts as crowded after them.
struct RoundsCase {
    const char* name;
    std::vector<int> newcomers;
    bool crowded;
};

void PrintTo(const RoundsCase& rounds, std::ostream* out) { *out << rounds.name; }

class CrowdRounds : public ::testing::TestWithParam<RoundsCase> {
protected:
    emutest::TempRegistry registry;
    std::shared_ptr<testsupport::FakeDriver> driver = std::make_shared<testsupport::FakeDriver>();
    iokit::PeerShares shares{4};
    iokit::DeferredCloser closer;
    iokit::CrowdSignal crowd;
};

TEST_P(CrowdRounds, OnlyRoundsInARowEachWithSeveralNewcomersMakeACrowd) {
    auto listener = iokit::listenUnix(registry.socket());
    ASSERT_TRUE(listener.valid());
    iokit::HostServer server(64, 1s, *driver, shares, closer, crowd);
    std::vector<iokit::UnixSocket> clients;
    for (const int newcomers : GetParam().newcomers) {
        for (int i = 0; i < newcomers; ++i) {
            clients.push_back(iokit::connectUnix(registry.socket()));
            ASSERT_TRUE(clients.back().valid());
        }
        if (newcomers == 0) {
            server.noNewcomers();
        } else {
            server.acceptWaiting(listener.fd());
        }
    }
    EXPECT_EQ(crowd.crowded(), GetParam().crowded);
}

INSTANTIATE_TEST_SUITE_P(
    Host, CrowdRounds,
    ::testing::Values(RoundsCase{"four_rounds_of_two", {2, 2, 2, 2}, true},
                      RoundsCase{"three_rounds_of_two", {2, 2, 2}, false},
                      RoundsCase{"one_at_a_time", {1, 1, 1, 1, 1, 1}, false},
                      RoundsCase{"bursts_with_empty_rounds_between", {60, 0, 60, 0, 60, 0, 60}, false},
                      RoundsCase{"a_lone_newcomer_breaks_the_run", {2, 2, 2, 1, 2, 2, 2}, false},
                      RoundsCase{"a_run_after_a_break", {2, 2, 0, 3, 3, 3, 3}, true}),
    [](const auto& test) { return std::string(test.param.name); });

// A request of its own, under generous deadlines: whether it was answered.
bool answeredRequest(const std::filesystem::path& socket) {
    return emutest::answered(iokit::connectUnix(socket, Clock::now() + 30s));
}

TEST(HostCrowd, RequestsAreAnsweredWhileAFloodKeepsTheQueueFull) {
    emutest::TempRegistry registry;
    auto driver = std::make_shared<testsupport::FakeDriver>();
    driver->state().answers[OID_GEN_MEDIA_CONNECT_STATUS] = std::vector<std::byte>(4, std::byte{1});
    iokit::SocketServiceHost host(registry.socket(), driver, {.crowdHelpers = 2});
    ASSERT_TRUE(host.valid());

    // Another process connects, sends garbage and hangs up, as fast as it
    // can, a bounded number of times; it stops early once told to.
    const emutest::ForkedClient flooding(registry.socket());
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t flooder = ::fork();
    if (flooder == 0) {
        ::close(stop[1]);
        flooding.flood(200000, stop[0]);
        ::_exit(0);
    }
    ::close(stop[0]);
    ASSERT_GT(flooder, 0);

    int answered = 0;
    for (int i = 0; i < 300; ++i) {
        answered += answeredRequest(registry.socket()) ? 1 : 0;
    }
    ::close(stop[1]);
    int status = 0;
    ::waitpid(flooder, &status, 0);
    EXPECT_EQ(answered, 300);
    EXPECT_TRUE(answeredRequest(registry.socket())) << "and after it";
}

}  // namespace
