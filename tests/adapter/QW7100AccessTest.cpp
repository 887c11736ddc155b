/*
 * Drives the access object against a fake driver registered as the card's service, and checks the
 * results, what reached the driver and the handles left open. A request searches, opens, calls and
 * closes in one go, so the fixture demands a live handle count of zero before and after each test.
 * The fake driver is held apart from its registration, which lets a test pull the card and plug it
 * in again, or read the recorded calls later.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>

#include "FakeDriver.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"

using namespace iokit;
using testsupport::FakeDriver;

namespace {

// Takes ints so that values above 127 and character literals can be listed without a cast each.
std::vector<std::byte> bytesOf(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int v : values) {
        out.push_back(static_cast<std::byte>(v));
    }
    return out;
}

class AccessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(liveHandleCount(), 0u); }
    void TearDown() override {
        // The card goes first; a handle still counted after that was left open by the access
        // object.
        registration.reset();
        EXPECT_EQ(liveHandleCount(), 0u) << "a request left a handle open";
    }

    // Registers the same driver object each time, so its answers and recorded calls carry over
    // when the card is plugged in again.
    void plugIn() { registration.emplace(kDriverClassName, driver); }

    std::shared_ptr<FakeDriver> driver = std::make_shared<FakeDriver>();
    std::optional<ServiceRegistration> registration;
    QW7100Access access;
};

TEST_F(AccessTest, NoServiceLeavesBufferAndCountWordUntouched) {
    std::array<std::byte, 4> buffer;
    buffer.fill(std::byte{0xAB});
    ULONG count = 77;
    EXPECT_EQ(access.OidQueryInformation(OID_GEN_MEDIA_CONNECT_STATUS, buffer.data(), 4, &count), NO);
    EXPECT_EQ(count, 77u);
    for (auto b : buffer) {
        EXPECT_EQ(b, std::byte{0xAB});
    }
    EXPECT_EQ(liveHandleCount(), 0u);
}

TEST_F(AccessTest, QueryWritesAnswerAndCountAndClosesEverything) {
    plugIn();
    driver->state().answers[OID_802_3_CURRENT_ADDRESS] = bytesOf({0x00, 0x0C, 0x41, 0x12, 0xAB, 0xCD});
    std::array<std::byte, 6> mac{};
    ULONG count = 0;
    ASSERT_EQ(access.OidQueryInformation(OID_802_3_CURRENT_ADDRESS, mac.data(), 6, &count), YES);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(mac[5], std::byte{0xCD});
    ASSERT_EQ(driver->state().calls.size(), 1u);
    EXPECT_EQ(driver->state().calls[0].selector, OID_802_3_CURRENT_ADDRESS);
    EXPECT_EQ(driver->state().calls[0].capacity, 6u);
    // Besides the structure call, a request makes exactly one scalar call.
    EXPECT_EQ(driver->state().scalarCalls, std::vector<std::uint32_t>{1});
    EXPECT_EQ(liveHandleCount(), 0u);
    auto h = access.handles();
    // The OR of all the handles is zero only if each one is, so a single forgotten handle fails
    // the check.
    EXPECT_EQ(h.masterPort | h.devicesMatch | h.iter | h.device | h.currentDevice | h.dataService | h.dataPort, 0u);
}

// The record has room for 36 bytes, but the answer is 4 bytes of length and 4 of name. The request
// still succeeds, so only the count of 8 tells the caller how much was filled in.
TEST_F(AccessTest, ShortAnswerReturnsYesWithShorterCount) {
    plugIn();
    driver->state().answers[OID_802_11_SSID] = bytesOf({4, 0, 0, 0, 'h', 'o', 'm', 'e'});
    NDIS_802_11_SSID ssid{};
    ULONG count = 0;
    EXPECT_EQ(access.QueryRecord(OID_802_11_SSID, ssid, &count), YES);
    EXPECT_EQ(count, 8u);
}

// The flag is combined by OR, so a code that already carries it stays as it is. Adding it would
// turn 0x0D810118 into 0x0E010118.
TEST_F(AccessTest, SetAddsTheFlagOnceWhateverTheCode) {
    plugIn();
    ULONG mode = Ndis802_11AuthModeWPAPSK;
    ULONG count = 0;
    access.SetRecord(0x0D810118, mode, &count);
    access.SetRecord(0x0D010118, mode, &count);
    ASSERT_EQ(driver->state().calls.size(), 2u);
    EXPECT_EQ(driver->state().calls[0].selector, 0x0D810118u);
    EXPECT_EQ(driver->state().calls[1].selector, 0x0D810118u);
}

TEST_F(AccessTest, StaleCountWordNeverLetsTheDriverWritePastTheBuffer) {
    plugIn();
    // Stored under the code with the set flag, since that is the selector the driver sees for a
    // set.
    driver->state().answers[OID_802_11_RSSI | OID_SET_FLAG] = std::vector<std::byte>(64, std::byte{0xEE});
    struct Guarded {
        std::array<std::byte, 4> buffer{};
        std::array<std::byte, 16> guard{};
    } g;
    // The capacity passed on is cut to the buffer's 4 bytes although the count word says 64. The
    // guard bytes lie right behind the buffer and would show any byte of the 64-byte answer
    // written too far.
    ULONG count = 64;  // left over from a larger earlier request
    access.OidSetInformation(OID_802_11_RSSI, g.buffer.data(), 4, &count, 3);
    EXPECT_EQ(driver->state().calls.at(0).capacity, 4u);
    EXPECT_LE(count, 4u);
    for (auto b : g.guard) {
        EXPECT_EQ(b, std::byte{0});
    }
}

// A count word smaller than the buffer is passed on unchanged: 0 gives a capacity of 0, while all
// 4 input bytes still go to the driver.
TEST_F(AccessTest, SetPassesCountWordAsCapacity) {
    plugIn();
    std::array<std::byte, 4> buffer{};
    ULONG count = 0;
    access.OidSetInformation(OID_802_11_DISASSOCIATE, buffer.data(), 4, &count, 3);
    EXPECT_EQ(driver->state().calls.at(0).capacity, 0u);
    EXPECT_EQ(driver->state().calls.at(0).input.size(), 4u);
}

// A failed structure call does not end the request early: the scalar call and the close still
// follow, and only the result turns to NO.
TEST_F(AccessTest, DriverErrorStillSendsScalarMethodAndCloses) {
    plugIn();
    driver->state().results[OID_802_11_RSSI] = kIOReturnError;
    LONG rssi = 0;
    ULONG count = 0;
    EXPECT_EQ(access.QueryRecord(OID_802_11_RSSI, rssi, &count), NO);
    EXPECT_EQ(driver->state().scalarCalls.size(), 1u);
    EXPECT_EQ(liveHandleCount(), 0u);
}

TEST_F(AccessTest, RegistryFaultsFailOrShortenAnswers) {
    plugIn();
    driver->state().answers[OID_802_11_RSSI] = bytesOf({0xC4, 0xFF, 0xFF, 0xFF});
    LONG rssi = 0;
    ULONG count = 0;
    // Cuts the 4-byte answer to 2. That is still a success, so a caller that needs the whole value
    // must look at the count.
    registration->answerShort(OID_802_11_RSSI, 2);
    EXPECT_EQ(access.QueryRecord(OID_802_11_RSSI, rssi, &count), YES);
    EXPECT_EQ(count, 2u);
    registration->failSelector(kAnySelector);
    EXPECT_EQ(access.QueryRecord(OID_802_11_RSSI, rssi, &count), NO);
    // Cleared first, so that the refused open alone accounts for the last NO.
    registration->clearFaults();
    registration->refuseOpen(true);
    EXPECT_EQ(access.QueryRecord(OID_802_11_RSSI, rssi, &count), NO);
    EXPECT_EQ(liveHandleCount(), 0u);
}

TEST_F(AccessTest, TwoServicesTheLastWinsAndTheFirstIsReleased) {
    auto first = std::make_shared<FakeDriver>();
    // Registered before the fixture's own driver, so the search meets this one first and then
    // replaces it with the later one. It is never opened, and its handle must be released as well
    // for the count to end at zero.
    ServiceRegistration firstRegistration(kDriverClassName, first);
    plugIn();
    LONG rssi = 0;
    ULONG count = 0;
    access.QueryRecord(OID_802_11_RSSI, rssi, &count);
    EXPECT_EQ(first->state().opens, 0);
    EXPECT_EQ(driver->state().opens, 1);
    EXPECT_EQ(liveHandleCount(), 0u);
}

// No connection is kept between requests. Each one searches anew, so the same object notices both
// the removal and the return of the card.
TEST_F(AccessTest, CardPulledBetweenRequestsIsSeenByTheNext) {
    plugIn();
    LONG rssi = 0;
    ULONG count = 0;
    EXPECT_EQ(access.QueryRecord(OID_802_11_RSSI, rssi, &count), YES);
    registration.reset();
    EXPECT_EQ(access.QueryRecord(OID_802_11_RSSI, rssi, &count), NO);
    plugIn();
    EXPECT_EQ(access.QueryRecord(OID_802_11_RSSI, rssi, &count), YES);
}

TEST_F(AccessTest, CloseTwiceDoesNothingTheSecondTime) {
    // Opened, and refused at the open: either way each handle is given back
    // once, and the second close finds nothing left to give back.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "open refused" : "opened");
        plugIn();
        // Set on the registration, so it has to come after plugIn(), which makes a new one in each
        // round.
        registration->refuseOpen(refused);
        const std::size_t staleBefore = staleReleaseCount();
        ASSERT_EQ(access.SearchDevice(), YES);
        ASSERT_EQ(access.OpenConnectToDevice(), refused ? NO : YES);
        // Holds in the refused round too: the search has already obtained handles before the open
        // fails.
        EXPECT_GT(liveHandleCount(), 0u);
        access.CloseConnectToDevice();
        EXPECT_EQ(liveHandleCount(), 0u);
        access.CloseConnectToDevice();
        EXPECT_EQ(liveHandleCount(), 0u);
        EXPECT_EQ(staleReleaseCount(), staleBefore) << "a handle was given back twice";
        auto h = access.handles();
        EXPECT_EQ(h.masterPort | h.devicesMatch | h.iter | h.device | h.currentDevice | h.dataService | h.dataPort, 0u);
        // Removes the card so that the next round starts with no service registered.
        registration.reset();
    }
}

TEST_F(AccessTest, ConnectionToAPulledCardFails) {
    plugIn();
    ASSERT_EQ(access.SearchDevice(), YES);
    ASSERT_EQ(access.OpenConnectToDevice(), YES);
    registration.reset();
    // Uses the open port directly, because a request method would search first and fail there,
    // without touching the old connection.
    auto h = access.handles();
    ULONG count = 4;
    std::array<std::byte, 4> buffer{};
    EXPECT_EQ(IOConnectMethodStructureIStructureO(h.dataPort, OID_802_11_RSSI, 4, &count, buffer.data(), buffer.data()),
              kIOReturnNoDevice);
    // The handles remain the object's to give back even though the card is gone; without this
    // TearDown would count them as left open.
    access.CloseConnectToDevice();
}

}  // namespace
