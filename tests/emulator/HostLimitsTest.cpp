// What one client of a registry socket may cost the others: nothing. A client
// that does not read its answers, connections that sit idle, stop half-way
// through a frame or keep asking for longer than one request may take, a
// process over its share of connections, slots all taken, a dead host's socket
// beside the live one, and a request that runs past its one deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <poll.h>
#include <fstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CardRequests.h"
#include "FakeDriver.h"
#include "ForkedClient.h"
#include "StatusRequests.h"
#include "TempRegistry.h"
#include "platform/iokit/DeferredCloser.h"
#include "platform/iokit/SocketFrames.h"
#include "platform/iokit/SocketHost.h"
#include "platform/iokit/SocketServices.h"
#include "platform/iokit/UnixSocket.h"

namespace {

using namespace emutest;
using namespace std::chrono_literals;

// Waits (up to `limit`) until the host closes `socket`, reading and dropping
// whatever it still sends.
bool closedByHost(const iokit::UnixSocket& socket, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<std::byte, 65536> sink{};
    for (;;) {
        const auto got = iokit::receiveAll(socket.fd(), std::span(sink).first(1), deadline);
        if (got == iokit::IoResult::Closed) {
            return true;
        }
        if (got != iokit::IoResult::Ok) {
            return false;
        }
        [[maybe_unused]] const auto drained = ::recv(socket.fd(), sink.data(), sink.size(), MSG_DONTWAIT);
    }
}

class HostLimits : public ::testing::Test {
protected:
    void SetUp() override {
        driver->state().answers[OID_GEN_MEDIA_CONNECT_STATUS] = std::vector<std::byte>(4, std::byte{1});
        driver->state().answers[OID_802_11_BSSID_LIST] = std::vector<std::byte>(iokit::kMaxFrameBody, std::byte{7});
    }

    TempRegistry registry;
    std::shared_ptr<testsupport::FakeDriver> driver = std::make_shared<testsupport::FakeDriver>();
};

TEST_F(HostLimits, ClientThatNeverReadsIsClosedWhileOthersAreServed) {
    iokit::SocketServiceHost host(registry.socket(), driver);
    auto greedy = iokit::connectUnix(registry.socket());
    ASSERT_TRUE(greedy.valid());
    // Far more answer bytes than any socket buffer holds, none of them read.
    const std::vector<std::byte> input(iokit::kMaxFrameBody);
    const auto bigQuery = iokit::encodeRequest(iokit::CallKind::Structure, OID_802_11_BSSID_LIST, input,
                                               iokit::kMaxFrameBody);
    for (int i = 0; i < 16; ++i) {
        if (iokit::sendAll(greedy.fd(), bigQuery, std::chrono::steady_clock::now() + 2s) != iokit::IoResult::Ok) {
            break;  // the host closed it already
        }
    }
    // The host must not be waiting on the greedy client: this request has the
    // short call timeout of the test registry.
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
    EXPECT_TRUE(closedByHost(greedy, 5000ms));
}

TEST_F(HostLimits, IdleAndHalfSentConnectionsAreClosedInTimeAndFreeTheirSlots) {
    const auto slots = iokit::SocketServiceHost::kMaxConnections;
    iokit::SocketServiceHost host(registry.socket(), driver, {.slots = slots, .slotsPerPeer = slots, .lifetime = 100ms});
    std::vector<iokit::UnixSocket> held;
    for (std::size_t i = 0; i < iokit::SocketServiceHost::kMaxConnections; ++i) {
        held.push_back(iokit::connectUnix(registry.socket()));
        ASSERT_TRUE(held.back().valid());
    }
    const auto request = statusRequest();
    ASSERT_EQ(iokit::sendAll(held.back().fd(), std::span(request).first(10), std::chrono::steady_clock::now() + 1s),
              iokit::IoResult::Ok);
    for (const auto& socket : held) {
        EXPECT_TRUE(closedByHost(socket, 5000ms)) << "every idle or half-sent connection is closed";
    }
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
}

// What is to be closed for a fault goes to the closing thread in batches; a
// batch not yet full still goes before the host waits, so a few faulty
// clients on a host with nothing else to do are closed all the same.
TEST_F(HostLimits, FaultyConnectionsAreClosedThoughNothingElseHappens) {
    const std::vector<std::byte> garbage(64, std::byte{0xA5});
    for (const std::size_t faulty : {std::size_t{1}, std::size_t{5}, std::size_t{40}}) {
        iokit::SocketServiceHost host(registry.socket(), driver, {.slots = 64, .slotsPerPeer = 64, .lifetime = 60s});
        std::vector<iokit::UnixSocket> held;
        for (std::size_t i = 0; i < faulty; ++i) {
            held.push_back(iokit::connectUnix(registry.socket()));
            ASSERT_EQ(iokit::sendAll(held.back().fd(), garbage, std::chrono::steady_clock::now() + 5s),
                      iokit::IoResult::Ok);
        }
        for (std::size_t i = 0; i < held.size(); ++i) {
            EXPECT_TRUE(closedByHost(held[i], 5000ms)) << i << " of " << faulty;
        }
        EXPECT_TRUE(answered(iokit::connectUnix(registry.socket()))) << faulty;
    }
}

TEST_F(HostLimits, ConnectionsClosedByTheirClientsAreReapedAtOnce) {
    const auto slots = iokit::SocketServiceHost::kMaxConnections;
    iokit::SocketServiceHost host(registry.socket(), driver, {.slots = slots, .slotsPerPeer = slots});
    for (int round = 0; round < 3; ++round) {
        std::vector<iokit::UnixSocket> held;
        for (std::size_t i = 0; i < iokit::SocketServiceHost::kMaxConnections; ++i) {
            held.push_back(iokit::connectUnix(registry.socket()));
        }
        held.clear();
        EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok) << "round " << round;
    }
}

// Every request refreshed the limit once, so a client asking again and again
// held its connections for ever.
TEST_F(HostLimits, ConnectionLivesNoLongerThanOneRequestMayTakeHoweverBusy) {
    iokit::SocketServiceHost host(registry.socket(), driver, {.lifetime = 100ms});
    auto busy = iokit::connectUnix(registry.socket());
    ASSERT_TRUE(busy.valid());
    // Far more round trips than fit in the lifetime on any machine.
    bool closed = false;
    for (int i = 0; i < 200000 && !closed; ++i) {
        closed = !answered(busy);
    }
    EXPECT_TRUE(closed);
}

TEST_F(HostLimits, NewcomerToFullSlotsIsServedAndTheOldestMakesRoom) {
    iokit::SocketServiceHost host(registry.socket(), driver, {.slots = 4, .slotsPerPeer = 8, .lifetime = 60s});
    std::vector<iokit::UnixSocket> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(iokit::connectUnix(registry.socket()));
        ASSERT_TRUE(answered(held.back())) << i;  // let in, in this order
    }
    auto newcomer = iokit::connectUnix(registry.socket());
    EXPECT_TRUE(answered(newcomer));
    EXPECT_TRUE(closedByHost(held[0], 5000ms)) << "the oldest";
    for (std::size_t i = 1; i < held.size(); ++i) {
        EXPECT_TRUE(answered(held[i])) << i;
    }
}

// Served in a child process, which connects after everything this one did.
bool servedInAnotherProcess(const std::filesystem::path& socket) {
    const ForkedClient client(socket);
    const pid_t other = ::fork();
    if (other == 0) {
        ::_exit(client.askOnce(30000) ? 0 : 1);
    }
    int status = -1;
    return ::waitpid(other, &status, 0) == other && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool closedYet(const iokit::UnixSocket& socket) {
    pollfd entry{socket.fd(), POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP)) != 0;
}

TEST_F(HostLimits, ProcessOverItsShareIsNotServedWhileOthersAre) {
    iokit::SocketServiceHost host(registry.socket(), driver, {.lifetime = 60s});
    const auto share = iokit::SocketServiceHost::kMaxConnectionsPerPeer;
    std::vector<iokit::UnixSocket> held;
    for (std::size_t i = 0; i < share; ++i) {
        held.push_back(iokit::connectUnix(registry.socket()));
        ASSERT_TRUE(answered(held.back())) << i;
    }
    auto over = iokit::connectUnix(registry.socket());
    ASSERT_TRUE(over.valid()) << "the system takes it";
    ASSERT_EQ(iokit::sendAll(over.fd(), statusRequest(), std::chrono::steady_clock::now() + 5s), iokit::IoResult::Ok);

    // The host takes connections in turn: by the time the other process is
    // served, this one's newest was taken and its request, already there,
    // would have been answered at once.
    EXPECT_TRUE(servedInAnotherProcess(registry.socket()));
    std::byte any{};
    EXPECT_EQ(::recv(over.fd(), &any, 1, MSG_DONTWAIT), -1) << "no answer, and not closed at once";
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_TRUE(answered(held[i])) << i << ": its share stays served";
    }

    // A connection the process hung up frees its place at once, reaped or not.
    held.front().close();
    auto next = iokit::connectUnix(registry.socket());
    EXPECT_TRUE(answered(next));
}

// Closing what is over a share at once let a client that reopens each closed
// connection at once keep the host busy accepting them. They wait to be
// closed when a connection's time would be up; beyond a bound, at once.
TEST_F(HostLimits, WhatIsOverAShareIsClosedInTimeAndNoMoreThanSoManyWait) {
    {
        iokit::SocketServiceHost host(registry.socket(), driver, {.slotsPerPeer = 1, .lifetime = 100ms});
        auto first = iokit::connectUnix(registry.socket());
        auto over = iokit::connectUnix(registry.socket());
        EXPECT_TRUE(closedByHost(over, 5000ms));
        EXPECT_TRUE(closedByHost(first, 5000ms));
    }
    iokit::SocketServiceHost host(registry.socket(), driver, {.slotsPerPeer = 1, .lifetime = 60s});
    auto first = iokit::connectUnix(registry.socket());
    ASSERT_TRUE(answered(first));
    const std::size_t waitMost = iokit::DeferredCloser::kMaxHeldBackPerPeer;
    std::vector<iokit::UnixSocket> over;
    for (std::size_t i = 0; i < waitMost + 3; ++i) {
        over.push_back(iokit::connectUnix(registry.socket(), std::chrono::steady_clock::now() + 30s));
        ASSERT_TRUE(over.back().valid()) << i;
    }
    // Which of them are beyond the bound depends on the thread that took
    // each, when newcomers crowd in; how many does not.
    const auto closedCount = [&] {
        return std::count_if(over.begin(), over.end(), [](const auto& socket) { return closedYet(socket); });
    };
    std::vector<pollfd> watched;
    for (const auto& socket : over) {
        watched.push_back({socket.fd(), POLLRDHUP, 0});
    }
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    for (std::size_t closed = 0; closed < 3 && std::chrono::steady_clock::now() < deadline;) {
        ::poll(watched.data(), watched.size(), 100);
        for (auto& entry : watched) {
            if ((entry.revents & (POLLRDHUP | POLLHUP)) != 0) {
                entry.fd = -1;  // seen closed: no longer watched
                ++closed;
            }
        }
    }
    EXPECT_EQ(closedCount(), 3) << "those beyond the bound are closed at once, the others wait";
}

// Two ends of a connection: the host's and its client's.
struct Ends {
    iokit::UnixSocket host;
    iokit::UnixSocket client;
};

Ends connectedEnds() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    return {iokit::UnixSocket(fds[0]), iokit::UnixSocket(fds[1])};
}

// Everything handed to `closer` to be closed at once before this call is
// closed by the time it returns true.
bool closedSoFar(iokit::DeferredCloser& closer) {
    auto marker = connectedEnds();
    std::vector<iokit::UnixSocket> closing;
    closing.push_back(std::move(marker.host));
    closer.close(closing);
    return closedByHost(marker.client, 5000ms);
}

// The room for what waits was full of connections whose clients had ended;
// a living newcomer was then closed at once, and invited straight back.
TEST(HeldBackRoom, ConnectionsHungUpByTheirClientsMakeRoomForTheLiving) {
    iokit::DeferredCloser closer;
    const auto later = std::chrono::steady_clock::now() + 60s;
    std::vector<std::pair<pid_t, iokit::UnixSocket>> filling;
    std::vector<iokit::UnixSocket> liveClients;
    for (std::size_t i = 0; i < iokit::DeferredCloser::kMaxHeldBack; ++i) {
        auto ends = connectedEnds();
        filling.emplace_back(static_cast<pid_t>(1000 + i / iokit::DeferredCloser::kMaxHeldBackPerPeer),
                             std::move(ends.host));
        if (i % 8 == 0) {
            liveClients.push_back(std::move(ends.client));
        }  // the others' clients have gone
    }
    closer.closeAt(filling, later);
    std::vector<std::pair<pid_t, iokit::UnixSocket>> newcomers;
    std::vector<iokit::UnixSocket> newcomerClients;
    for (int i = 0; i < 10; ++i) {
        auto ends = connectedEnds();
        newcomers.emplace_back(pid_t{2000}, std::move(ends.host));
        newcomerClients.push_back(std::move(ends.client));
    }
    closer.closeAt(newcomers, later);

    ASSERT_TRUE(closedSoFar(closer));
    for (std::size_t i = 0; i < newcomerClients.size(); ++i) {
        EXPECT_FALSE(closedYet(newcomerClients[i])) << "newcomer " << i << " waits its time";
    }
    for (std::size_t i = 0; i < liveClients.size(); ++i) {
        EXPECT_FALSE(closedYet(liveClients[i])) << "living " << i << " waits its time";
    }
}

// Several threads hand connections over, each with its own clock reading.
TEST(HeldBackRoom, AnEarlierTimeHandedOverLastWaitsItsOwnTime) {
    iokit::DeferredCloser closer;
    const auto now = std::chrono::steady_clock::now();
    const auto handOver = [&](pid_t peer, std::chrono::milliseconds after) {
        auto ends = connectedEnds();
        std::vector<std::pair<pid_t, iokit::UnixSocket>> one;
        one.emplace_back(peer, std::move(ends.host));
        closer.closeAt(one, now + after);
        return std::move(ends.client);
    };
    const auto last = handOver(1, 60s);
    const auto earlier = handOver(2, 30s);
    const auto soon = handOver(3, 50ms);

    ASSERT_TRUE(closedSoFar(closer));
    EXPECT_FALSE(closedYet(earlier)) << "not closed at once for coming out of order";
    EXPECT_TRUE(closedByHost(soon, 10000ms)) << "closed at its time, not at the others'";
    EXPECT_FALSE(closedYet(earlier));
    EXPECT_FALSE(closedYet(last));
}

TEST_F(HostLimits, StaleSocketsNamedLikeTheServiceDoNotHideTheLiveOne) {
    iokit::SocketServiceHost host(registry.socket("a-live"), driver);
    ASSERT_TRUE(host.valid());
    { auto dead = iokit::listenUnix(registry.socket("z-dead")); }  // its host died; the file stays
    std::ofstream(registry.socket("zz-plain-file")) << "not a socket";
    ASSERT_TRUE(std::filesystem::exists(registry.socket("z-dead")));

    const std::size_t handlesBefore = iokit::liveHandleCount();
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
    EXPECT_EQ(iokit::liveHandleCount(), handlesBefore);
}

TEST_F(HostLimits, OneDeadlineCoversEveryCallOfARequest) {
    // The fresh request must not lose a race with a loaded machine: give it a
    // deadline no scheduler delay reaches. The late one has spent it anyway.
    iokit::setSocketCallTimeout(10s);
    iokit::SocketServiceHost host(registry.socket(), driver);
    std::array<std::byte, 4> buffer{};
    std::uint32_t written = 0;

    auto fresh = iokit::makeSocketUserClient(iokit::connectUnix(registry.socket()));
    EXPECT_EQ(fresh->callStructureMethod(OID_GEN_MEDIA_CONNECT_STATUS, buffer, buffer, written), iokit::kIOReturnSuccess);
    EXPECT_EQ(written, 4U);

    // A request whose time ran out before this call: the call gets none of its own.
    const auto longAgo = std::chrono::steady_clock::now() - 2 * iokit::socketCallTimeout();
    auto late = iokit::makeSocketUserClient(iokit::connectUnix(registry.socket()), longAgo);
    written = 7;
    EXPECT_EQ(late->callStructureMethod(OID_GEN_MEDIA_CONNECT_STATUS, buffer, buffer, written),
              iokit::kIOReturnNotResponding);
    EXPECT_EQ(written, 0U);

    // Nor does a one-way call, though nothing would have to be waited for.
    auto lateOneWay = iokit::makeSocketUserClient(iokit::connectUnix(registry.socket()), longAgo);
    EXPECT_EQ(lateOneWay->callScalarMethod(1), iokit::kIOReturnNotResponding);
}

}  // namespace
