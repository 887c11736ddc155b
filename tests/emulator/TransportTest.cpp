// The socket transport's failure paths: a folder or socket that is not the
// user's own, a peer that dies or stalls mid-request, a malformed frame.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

#include "CardRequests.h"
#include "FakeDriver.h"
#include "TempRegistry.h"
#include "emulator/EmulatedCard.h"
#include "platform/iokit/SocketFrames.h"
#include "platform/iokit/SocketHost.h"
#include "platform/iokit/UnixSocket.h"

namespace {

using namespace emutest;
using namespace std::chrono_literals;

// Drives the socket transport from both ends: client calls against a live host, a vanished one, a
// listener that never accepts and a RoguePeer that misbehaves on purpose, then raw frames against
// a real host. The fixtures hold a TempRegistry, which outlives the hosts and clients made in a
// test body. The query and set helpers are given no socket and find the service through that
// registry, so a host must be up before they can succeed. RoguePeers and HostFrames skip the
// search and open the socket path directly.
class SocketTransport : public ::testing::Test {
protected:
    TempRegistry registry;
};

TEST_F(SocketTransport, AccessObjectReachesAHostedCardAndLeavesNothingOpen) {
    emu::EmulatedCard card(emu::loadEnvironment(emu::environmentsDir() / "demo.json"));
    card.plugInHosted();
    iokit::SocketServiceHost host(registry.socket(), card.service());
    ASSERT_TRUE(host.valid());
    // Taken once the host is up, so that only what the requests below leave open can change the
    // count.
    const std::size_t handlesBefore = iokit::liveHandleCount();

    // CafeOpen has no privacy, hence open authentication and no WEP. The SSID goes last because
    // setting it is what starts an association in NDIS, under the settings made before it.
    setValue(OID_802_11_INFRASTRUCTURE_MODE, Ndis802_11Infrastructure);
    setValue(OID_802_11_AUTHENTICATION_MODE, Ndis802_11AuthModeOpen);
    setValue(OID_802_11_ENCRYPTION_STATUS, Ndis802_11WEPDisabled);
    ASSERT_TRUE(setRecord(OID_802_11_SSID, ssidRecord("CafeOpen")));
    EXPECT_EQ(queryRecord<ULONG>(OID_GEN_MEDIA_CONNECT_STATUS), NdisMediaStateConnected);
    auto first = query(OID_802_11_BSSID_LIST, BSSID_LIST_CHUNK_BYTES);
    EXPECT_TRUE(first.ok);
    EXPECT_GT(first.written, 4U);

    // Three values, one SSID record and two queries make 6 requests.
    EXPECT_EQ(card.journal().size(), 6U);
    // The scalar call after each request travels one way; the last may still
    // be on its way. The wait ends when it is there; the bound only keeps a
    // lost call from hanging the test, and is far beyond any load's delay.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (card.scalarCalls() < 6U && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_EQ(card.scalarCalls(), 6U);
    EXPECT_EQ(iokit::liveHandleCount(), handlesBefore);
}

TEST_F(SocketTransport, HostGoneIsSeenByTheNextRequest) {
    emu::EmulatedCard card(emu::loadEnvironment(emu::environmentsDir() / "empty.json"));
    card.plugInHosted();
    // Held by pointer so that the host can be stopped and started again on the same path within
    // the test.
    auto host = std::make_unique<iokit::SocketServiceHost>(registry.socket(), card.service());
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
    // Destroying the host also takes its socket file away, so the next request finds no service to
    // open.
    host.reset();
    EXPECT_FALSE(std::filesystem::exists(registry.socket()));
    EXPECT_FALSE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
    // The client side is not reset in any way: the failure before must not keep it from finding
    // the new host.
    host = std::make_unique<iokit::SocketServiceHost>(registry.socket(), card.service());
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
}

TEST_F(SocketTransport, FolderOrSocketOpenToOthersIsRefused) {
    auto shared = std::make_shared<testsupport::FakeDriver>();
    iokit::SocketServiceHost host(registry.socket(), shared);
    // Works once with the modes untouched, so the refusals below can only come from the changed
    // modes. Each mode is put back before the next is tried.
    ASSERT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);

    ::chmod(registry.folder().c_str(), 0755);
    EXPECT_FALSE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok) << "folder readable by others";
    ::chmod(registry.folder().c_str(), 0700);

    ::chmod(registry.socket().c_str(), 0666);
    EXPECT_FALSE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok) << "socket writable by others";
    ::chmod(registry.socket().c_str(), 0600);
    // With both modes restored the service is reachable again, so a refusal is not remembered.
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);

    // Giving a file to another user takes privileges, so the checks are told to expect another uid
    // instead.
    const uid_t someoneElse = ::geteuid() + 1;
    EXPECT_EQ(iokit::checkPrivateFolder(registry.folder(), someoneElse), iokit::PathCheck::WrongOwner);
    EXPECT_EQ(iokit::checkServiceSocket(registry.socket(), someoneElse), iokit::PathCheck::WrongOwner);
    // The owner is right here; only the kind is wrong, a folder where a socket is expected.
    EXPECT_EQ(iokit::checkServiceSocket(registry.folder(), ::geteuid()), iokit::PathCheck::WrongKind);
}

TEST_F(SocketTransport, SecondHostLeavesALiveSocketAloneButReplacesAStaleOne) {
    emu::EmulatedCard card(emu::loadEnvironment(emu::environmentsDir() / "empty.json"));
    card.plugInHosted();
    auto first = std::make_unique<iokit::SocketServiceHost>(registry.socket(), card.service());
    ASSERT_TRUE(first->valid());
    // The path is taken by a host that answers, so this one must end up invalid and leave the file
    // as it is.
    iokit::SocketServiceHost second(registry.socket(), card.service());
    EXPECT_FALSE(second.valid());
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok) << "the first host still serves";

    first.reset();
    { auto stale = iokit::listenUnix(registry.socket()); }  // a socket file nobody serves
    // Closing a listener leaves its file behind. Without the file the third host would start on a
    // free path and the test would show nothing about replacing.
    ASSERT_TRUE(std::filesystem::exists(registry.socket()));
    iokit::SocketServiceHost third(registry.socket(), card.service());
    EXPECT_TRUE(third.valid());
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
}

// The folder's stamp moves once per clock tick: a socket added in the same tick
// as a listing leaves it unchanged, and must still be found.
TEST_F(SocketTransport, ServiceAddedWithoutMovingTheFolderStampIsFound) {
    // The folder's times before any socket exists, to be put back once the host has added one.
    struct stat before {};
    ASSERT_EQ(::stat(registry.folder().c_str(), &before), 0);
    // Makes the client side look at the folder while it is still empty, so that a remembered
    // listing would be an empty one.
    EXPECT_FALSE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok) << "nothing serves yet";

    auto driver = std::make_shared<testsupport::FakeDriver>();
    iokit::SocketServiceHost host(registry.socket(), driver);
    ASSERT_TRUE(host.valid());
    // Restores access and modification time, so the folder looks unchanged although it now holds a
    // socket. A search that trusted the modification time alone would go on finding nothing.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, registry.folder().c_str(), times, 0), 0);
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
}

// A daemon that is alive but stopped accepts nothing: once its queue of
// waiting connections is full, opening it must fail at once, not wait forever.
TEST_F(SocketTransport, OpeningAPeerThatNeverAcceptsFailsInsteadOfWaiting) {
    auto listener = iokit::listenUnix(registry.socket());
    ASSERT_TRUE(listener.valid());
    iokit::SocketService service(registry.socket());
    // Keeps the opened clients until the end of the test, so that their connections stay open
    // while the queue fills.
    std::vector<std::unique_ptr<iokit::UserClient>> waiting;
    const auto started = std::chrono::steady_clock::now();
    iokit::kern_return_t opened = iokit::kIOReturnSuccess;
    // The queue's length is not assumed: the loop opens until one attempt fails. Should 1000 all
    // succeed, opened still says success and the check below fails.
    for (int attempt = 0; attempt < 1000 && opened == iokit::kIOReturnSuccess; ++attempt) {
        std::unique_ptr<iokit::UserClient> client;
        opened = service.open(0, client);
        waiting.push_back(std::move(client));
    }
    EXPECT_EQ(opened, iokit::kIOReturnNoDevice) << "the full queue must show as no device";
    // The limit covers all attempts together, the refused one included.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// A peer that takes the request and then does `behaviour` with the connection.
class RoguePeer final {
public:
    // DieMidRequest has no branch of its own in run(): the peer reads the header and returns, and
    // that closes the connection.
    enum class Behaviour { Stall, DieMidRequest, GarbageAnswer };
    RoguePeer(const std::filesystem::path& path, Behaviour behaviour)
        : listener_(iokit::listenUnix(path)), thread_([this, behaviour] { run(behaviour); }) {}
    // The flag must be set before the join, since a stalling run() may be waiting for it. The join
    // itself is needed because destroying a joinable std::thread ends the process.
    ~RoguePeer() {
        done_ = true;
        thread_.join();
    }

private:
    void run(Behaviour behaviour) {
        pollfd entry{listener_.fd(), POLLIN, 0};
        // Gives up after 2 s without a client, so that the join in the destructor cannot wait
        // forever.
        if (::poll(&entry, 1, 2000) <= 0) {
            return;
        }
        iokit::UnixSocket peer(::accept(listener_.fd(), nullptr, nullptr));
        // Only the header is taken; the input bytes behind it are left unread, so the request is
        // still under way when the peer misbehaves.
        std::array<std::byte, iokit::kRequestHeaderBytes> header{};
        iokit::receiveAll(peer.fd(), header, std::chrono::steady_clock::now() + 2s);
        if (behaviour == Behaviour::GarbageAnswer) {
            // A full header in length, so the client's read completes and it has to judge the
            // content: the first byte is 0x55, the rest are zero.
            const std::array<std::byte, iokit::kAnswerHeaderBytes> garbage{std::byte{0x55}};
            iokit::sendAll(peer.fd(), garbage, std::chrono::steady_clock::now() + 2s);
        }
        if (behaviour == Behaviour::Stall) {
            // Holds the connection open without answering until the test is over.
            pollfd wait{peer.fd(), POLLRDHUP, 0};
            // Wakes every 50 ms to look at done_, and ends early when the client hangs up. Waiting
            // for POLLIN as well would end the stall at once on the unread input.
            while (!done_ && ::poll(&wait, 1, 50) == 0) {
            }
        }
    }
    iokit::UnixSocket listener_;
    std::atomic<bool> done_{false};
    // Declared last because members are built in this order: the thread uses listener_ and done_
    // as soon as it starts. The socket also listens before the constructor returns, so a client
    // can connect right away.
    std::thread thread_;
};

struct RogueCase {
    const char* name;
    RoguePeer::Behaviour behaviour;
    // What the first call returns; the call after it gets kIOReturnNoDevice in every case.
    iokit::kern_return_t expected;
};
std::ostream& operator<<(std::ostream& out, const RogueCase& c) { return out << c.name; }
std::string rogueName(const ::testing::TestParamInfo<RogueCase>& param) { return param.param.name; }

class RoguePeers : public ::testing::TestWithParam<RogueCase> {
protected:
    TempRegistry registry;
};

TEST_P(RoguePeers, CallFailsWithinTheTimeoutAndTheConnectionIsDone) {
    RoguePeer peer(registry.socket(), GetParam().behaviour);
    iokit::SocketService service(registry.socket());
    std::unique_ptr<iokit::UserClient> client;
    // Succeeds even if the peer's thread has not accepted yet, as the connection waits in the
    // listener's queue.
    ASSERT_EQ(service.open(0, client), iokit::kIOReturnSuccess);

    std::array<std::byte, 4> buffer{};
    // Starts at a value other than 0, so that the check below proves the failed call cleared it.
    std::uint32_t written = 7;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(client->callStructureMethod(OID_GEN_MEDIA_CONNECT_STATUS, buffer, buffer, written), GetParam().expected);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "bounded by the 100 ms call timeout";
    EXPECT_EQ(written, 0U);
    // After a timeout a late answer could still arrive and be taken for the next call's, so the
    // client must not use the connection again.
    EXPECT_EQ(client->callScalarMethod(1), iokit::kIOReturnNoDevice) << "no second call on a broken stream";
}

INSTANTIATE_TEST_SUITE_P(
    Transport, RoguePeers,
    ::testing::Values(RogueCase{"Stalls", RoguePeer::Behaviour::Stall, iokit::kIOReturnNotResponding},
                      RogueCase{"DiesMidRequest", RoguePeer::Behaviour::DieMidRequest, iokit::kIOReturnNoDevice},
                      RogueCase{"AnswersGarbage", RoguePeer::Behaviour::GarbageAnswer, iokit::kIOReturnError}),
    rogueName);

// Raw frames against the host: a broken one closes that connection only.
class HostFrames : public ::testing::Test {
protected:
    // Sends one frame and reads one answer, returning the body length, or 0 if the header does not
    // decode. The flag closed is set anew on every call and is true only if the host ended the
    // connection, not if the 2 s ran out.
    std::uint32_t ask(const iokit::UnixSocket& socket, std::span<const std::byte> frame, bool& closed) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        EXPECT_EQ(iokit::sendAll(socket.fd(), frame, deadline), iokit::IoResult::Ok);
        std::array<std::byte, iokit::kAnswerHeaderBytes> header{};
        const auto got = iokit::receiveAll(socket.fd(), header, deadline);
        closed = got == iokit::IoResult::Closed;
        auto decoded = iokit::decodeAnswerHeader(header, iokit::kMaxFrameBody);
        if (!decoded) {
            return 0;
        }
        // The body must be read to its end, or the next ask() on this socket would take the rest
        // of it for a header.
        std::vector<std::byte> body(decoded->written);
        EXPECT_EQ(iokit::receiveAll(socket.fd(), body, deadline), iokit::IoResult::Ok);
        return decoded->written;
    }

    TempRegistry registry;
    std::shared_ptr<testsupport::FakeDriver> driver = std::make_shared<testsupport::FakeDriver>();
};

TEST_F(HostFrames, MalformedFrameClosesThatConnectionOnly) {
    driver->state().answers[OID_GEN_MEDIA_CONNECT_STATUS] = std::vector<std::byte>(4, std::byte{1});
    iokit::SocketServiceHost host(registry.socket(), driver);
    // All three connections are open before the first broken frame is sent, so closing too many
    // would show on the good one.
    auto good = iokit::connectUnix(registry.socket());
    auto bad = iokit::connectUnix(registry.socket());
    auto oversized = iokit::connectUnix(registry.socket());
    const std::array<std::byte, 4> input{};
    const auto request = iokit::encodeRequest(iokit::CallKind::Structure, OID_GEN_MEDIA_CONNECT_STATUS, input, 4);

    bool closed = false;
    EXPECT_EQ(ask(good, request, closed), 4U);

    auto broken = request;
    broken[0] = std::byte{0x00};  // wrong magic
    ask(bad, broken, closed);
    EXPECT_TRUE(closed);

    auto huge = iokit::encodeRequest(iokit::CallKind::Structure, OID_GEN_MEDIA_CONNECT_STATUS, input, 4);
    const std::uint32_t tooLong = iokit::kMaxFrameBody + 1;
    // Changes the length field alone, to one byte over the limit, while only 4 input bytes follow.
    // The host has to refuse on the header: if it waited for the announced bytes, ask() would run
    // into its deadline and closed would stay false.
    std::memcpy(huge.data() + offsetof(iokit::RequestHeader, inputLength), &tooLong, sizeof tooLong);
    ask(oversized, huge, closed);
    EXPECT_TRUE(closed);

    // The connection that worked before both bad frames must still answer, and closed goes back to
    // false.
    EXPECT_EQ(ask(good, request, closed), 4U);
    EXPECT_FALSE(closed);
}

TEST_F(HostFrames, AnswerNeverExceedsTheAskedCapacity) {
    driver->state().answers[OID_802_11_SSID] = std::vector<std::byte>(36, std::byte{0x41});
    iokit::SocketServiceHost host(registry.socket(), driver);
    auto socket = iokit::connectUnix(registry.socket());
    const std::array<std::byte, 36> input{};
    bool closed = false;
    // The driver holds 36 bytes and the input has 36 too, but the request allows 10, so 10 is what
    // the answer header must announce and the body must bring.
    EXPECT_EQ(ask(socket, iokit::encodeRequest(iokit::CallKind::Structure, OID_802_11_SSID, input, 10), closed), 10U);
}

}  // namespace
