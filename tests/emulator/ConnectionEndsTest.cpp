// How one connection of the card's socket ends, on each side. The host tells
// a request that ended as requests do (its client asked, then hung up) from
// one it must close for a fault; the client reads an answer in as few reads
// as it takes and refuses one that says less than it sends.
#include <gtest/gtest.h>

#include <array>
#include <sys/socket.h>
#include <unistd.h>

#include "FakeDriver.h"
#include "StatusRequests.h"
#include "records/Oids.h"
#include "platform/iokit/HostConnection.h"
#include "platform/iokit/SocketFrames.h"
#include "platform/iokit/SocketServices.h"
#include "platform/iokit/UnixSocket.h"

namespace {

using emutest::statusRequest;
using namespace std::chrono_literals;

struct Pair {
    iokit::UnixSocket near;  // the side under test
    iokit::UnixSocket far;   // the other side, driven by the test
};

Pair socketPair() {
    int ends[2];
    // On failure both sockets are left default-made, which the tests catch by asserting valid()
    // before they go on.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return {};
    }
    return {iokit::UnixSocket(ends[0]), iokit::UnixSocket(ends[1])};
}

void sendBytes(const iokit::UnixSocket& socket, std::span<const std::byte> bytes) {
    // A failed ASSERT in a helper leaves only the helper: the test is marked failed but carries on
    // after the call.
    ASSERT_EQ(iokit::sendAll(socket.fd(), bytes, std::chrono::steady_clock::now() + 5s), iokit::IoResult::Ok);
}

// What the client does before the host reads again, and how the host then
// sees the connection.
enum class ClientDoes { EndsItsRequest, HangsUpUnasked, HangsUpMidFrame, SendsGarbage, AsksWithAnswerUnread };

struct EndCase {
    const char* name;
    ClientDoes does;
    bool hangUpSeen;  // whether the host's wait saw the hang-up before its read
    iokit::Served expected;
};
std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.name; }
std::string endName(const ::testing::TestParamInfo<EndCase>& param) { return param.param.name; }

class HostSideEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(HostSideEnds, RequestThatEndedIsToldFromAFault) {
    auto driver = std::make_shared<testsupport::FakeDriver>();
    // The fake driver answers the status query with four bytes, so the client has a header plus
    // four bytes to read.
    driver->state().answers[OID_GEN_MEDIA_CONNECT_STATUS] = std::vector<std::byte>(4, std::byte{1});
    auto [host, client] = socketPair();
    ASSERT_TRUE(host.valid());
    iokit::HostConnection connection;
    connection.socket = std::move(host);
    const auto request = statusRequest();

    const ClientDoes does = GetParam().does;
    // Both of these cases need one request already served. The connection must stay open
    // afterwards, because the client has yet to read its answer.
    if (does == ClientDoes::EndsItsRequest || does == ClientDoes::AsksWithAnswerUnread) {
        sendBytes(client, request);
        ASSERT_EQ(iokit::serveReadable(connection, *driver), iokit::Served::Open);
    }
    switch (does) {
    case ClientDoes::EndsItsRequest: {
        // Reading the whole answer is what sets this case apart from AsksWithAnswerUnread, where
        // the same bytes are still waiting when the client sends again.
        std::array<std::byte, iokit::kAnswerHeaderBytes + 4> answer{};
        ASSERT_EQ(iokit::receiveAll(client.fd(), answer, std::chrono::steady_clock::now() + 5s), iokit::IoResult::Ok);
        // The client sends a last scalar call and closes without waiting for a reply. The host has
        // to take this as a normal end, although nobody is left to read an answer.
        sendBytes(client, iokit::encodeRequest(iokit::CallKind::Scalar, 1, {}, 0));
        client.close();
        break;
    }
    case ClientDoes::HangsUpUnasked:
        client.close();
        break;
    case ClientDoes::HangsUpMidFrame:
        // The client's first ten bytes are only the start of a request, so the host meets the end
        // of the stream inside a frame.
        sendBytes(client, std::span(request).first(10));
        client.close();
        break;
    case ClientDoes::SendsGarbage:
        // The client stays connected here, so the Broken result must come from the bytes
        // themselves and not from a hang-up.
        sendBytes(client, std::vector<std::byte>(64, std::byte{0xA5}));
        break;
    case ClientDoes::AsksWithAnswerUnread:
        sendBytes(client, request);
        break;
    }
    // The last argument stands in for what the host's wait would have reported. The two cases that
    // end properly differ in it alone and must give the same result.
    EXPECT_EQ(iokit::serveReadable(connection, *driver, GetParam().hangUpSeen), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Transport, HostSideEnds,
    ::testing::Values(
        EndCase{"EndedAndHangUpSeenByTheWait", ClientDoes::EndsItsRequest, true, iokit::Served::Finished},
        EndCase{"EndedAndHangUpFoundByTheRead", ClientDoes::EndsItsRequest, false, iokit::Served::Finished},
        EndCase{"HungUpWithoutAsking", ClientDoes::HangsUpUnasked, true, iokit::Served::Broken},
        EndCase{"HungUpMidFrame", ClientDoes::HangsUpMidFrame, true, iokit::Served::Broken},
        EndCase{"SentGarbage", ClientDoes::SendsGarbage, false, iokit::Served::Broken},
        EndCase{"AskedWithTheAnswerUnread", ClientDoes::AsksWithAnswerUnread, false, iokit::Served::Broken}),
    endName);

// What the host sends back for a 4-byte status query, and what the client makes of it.
struct AnswerCase {
    const char* name;
    std::vector<std::byte> answer;  // all the host sends
    bool hostHangsUp;               // after sending it
    iokit::kern_return_t expected;
    std::uint32_t written;
};
std::ostream& operator<<(std::ostream& out, const AnswerCase& c) { return out << c.name; }
std::string answerName(const ::testing::TestParamInfo<AnswerCase>& param) { return param.param.name; }

// The header announces only the first count; the extra bytes follow unannounced. With 2 and 2 the
// body still fits the client's 4-byte buffer, so the refusal comes from the mismatch and not from
// lack of room.
std::vector<std::byte> answerOf(std::size_t bytes, std::size_t extra = 0) {
    auto answer = iokit::encodeAnswer(iokit::kIOReturnSuccess, std::vector<std::byte>(bytes, std::byte{0x2A}));
    answer.insert(answer.end(), extra, std::byte{0x2A});
    return answer;
}

// Shortens what is sent but leaves the header as it was: cut two bytes into the body, an answer
// still announces four.
std::vector<std::byte> cut(std::vector<std::byte> bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

class ClientSideAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ClientSideAnswers, AnswerIsReadWholeOrRefused) {
    auto [client, host] = socketPair();
    ASSERT_TRUE(client.valid());
    // The answer is queued before the client has asked. The socket holds it until the call below
    // reads, so the test needs no second thread.
    sendBytes(host, GetParam().answer);
    // Only the sending direction is shut. The client can still write its request, which a full
    // close would make fail before it read anything.
    if (GetParam().hostHangsUp) {
        ::shutdown(host.fd(), SHUT_WR);
    }
    auto user = iokit::makeSocketUserClient(std::move(client));
    std::array<std::byte, 4> buffer{};
    // A fill that differs from the answer's 0x2A, so bytes the client left alone can be told from
    // bytes it received.
    buffer.fill(std::byte{0x11});
    std::uint32_t written = 99;
    // One buffer serves as input and output, so the request carries the 0x11 bytes that the answer
    // then replaces.
    EXPECT_EQ(user->callStructureMethod(OID_GEN_MEDIA_CONNECT_STATUS, buffer, buffer, written), GetParam().expected);
    EXPECT_EQ(written, GetParam().written);
    if (GetParam().expected == iokit::kIOReturnSuccess) {
        // For the 2-byte answer, bytes 0 and 1 must be 0x2A and bytes 2 and 3 must still be 0x11.
        // After a refusal only the zero count is checked, not the buffer.
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i], i < written ? std::byte{0x2A} : std::byte{0x11}) << "byte " << i;
        }
    }
}

// The two cut answers need the hang-up, since without it the client would go on waiting for the
// rest; they count as a lost device. The two oversized answers come on an open connection and
// count as an error, so the client has to judge them by their bytes.
INSTANTIATE_TEST_SUITE_P(
    Transport, ClientSideAnswers,
    ::testing::Values(AnswerCase{"Whole", answerOf(4), false, iokit::kIOReturnSuccess, 4},
                      AnswerCase{"ShorterThanAsked", answerOf(2), false, iokit::kIOReturnSuccess, 2},
                      AnswerCase{"WholeThenHangUp", answerOf(4), true, iokit::kIOReturnSuccess, 4},
                      AnswerCase{"MoreThanItAnnounced", answerOf(2, 2), false, iokit::kIOReturnError, 0},
                      AnswerCase{"BodyCutShort", cut(answerOf(4), iokit::kAnswerHeaderBytes + 2), true,
                                 iokit::kIOReturnNoDevice, 0},
                      AnswerCase{"HeaderCutShort", cut(answerOf(4), 5), true, iokit::kIOReturnNoDevice, 0},
                      AnswerCase{"MoreThanAsked", answerOf(8), false, iokit::kIOReturnError, 0}),
    answerName);

}  // namespace
