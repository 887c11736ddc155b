/*
 * Runs the card start-up and its PHY check against a scripted driver and compares what was sent,
 * awaited, shown and left in the shared state. A test first scripts the answers, then calls
 * `access`, then reads the driver's recorded calls, the recorder's lists and the G_ globals. Those
 * globals outlive a test, so the fixture resets them on both sides of each one.
 */
#include "ScriptedDriver.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "platform/seams/Alert.h"
#include "platform/seams/Sleeper.h"
#include "state/SharedState.h"

#include <gtest/gtest.h>
#include <optional>

using namespace scanlist;

namespace {

// One object fills both seams, so a test neither sleeps for real nor opens a dialog. Waits and
// alerts go to separate lists, so their order relative to each other is not recorded.
struct Recorder final : seams::Sleeper, seams::AlertPresenter {
    void sleepFor(std::chrono::milliseconds duration) override { waits.push_back(duration); }
    void runModal(const seams::AlertText& alert) override { alerts.push_back(alert); }
    std::vector<std::chrono::milliseconds> waits;
    std::vector<seams::AlertText> alerts;
};

class CardInitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedStateForTests();
        seams::setSleeper(&recorder);
        seams::setAlertPresenter(&recorder);
        registration.emplace(kDriverClassName, driver);
    }
    // The seams hold plain pointers to `recorder`, a fixture member, so they are cleared before it
    // is destroyed. `access` is still alive when the handles are counted, so it must not keep one
    // open between calls.
    void TearDown() override {
        seams::setSleeper(nullptr);
        seams::setAlertPresenter(nullptr);
        registration.reset();
        EXPECT_EQ(iokit::liveHandleCount(), 0u);
        ResetSharedStateForTests();
    }

    // Stored under `otherwise`, so every query for the configuration gets the same answer, however
    // often it is asked.
    void staConfig(ULONG systemErrorBitmap) {
        QW_802_11_STA_CONFIG config{};
        config.HwRadioStatus = 1;
        config.SystemErrorBitmap = systemErrorBitmap;
        driver->state().otherwise[OID_PRIV_STA_CONFIG] = {bytesOf(config)};
    }
    // `claimed` becomes the leading count word and is not checked against `listed`, so an answer
    // can announce more types than it carries.
    void types(ULONG claimed, std::vector<ULONG> listed) {
        std::vector<std::byte> bytes = bytesOf(claimed);
        for (ULONG type : listed) {
            auto b = bytesOf(type);
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        driver->state().otherwise[OID_802_11_NETWORK_TYPES_SUPPORTED] = {bytes};
    }

    std::shared_ptr<ScriptedDriver> driver = std::make_shared<ScriptedDriver>();
    std::optional<iokit::ServiceRegistration> registration;
    Recorder recorder;
    QW7100Access access;
};

TEST_F(CardInitTest, OnlyBitZeroRefusesTheCardAndNothingElseIsAsked) {
    // 0x3 sets bits 0 and 1. The next test sets bit 1 alone and the card is accepted, so the two
    // together show that bit 0 decides.
    staConfig(0x00000003);
    EXPECT_EQ(access.InitCard(), NO);
    ASSERT_EQ(recorder.alerts.size(), 1u);
    EXPECT_EQ(recorder.alerts[0].message, "EEPRON error!!");
    EXPECT_EQ(recorder.alerts[0].informative, "EEPROM Version error. Please update EEPROM contents.");
    EXPECT_EQ(driver->state().selectors, std::vector<std::uint32_t>{OID_PRIV_STA_CONFIG});
    EXPECT_TRUE(recorder.waits.empty());
}

TEST_F(CardInitTest, BringsTheCardUpInOrderWithTheWatchHeldOffDuringThePhyCheck) {
    staConfig(0x00000002);
    types(3, {Ndis802_11DS, Ndis802_11OFDM24, Ndis802_11OFDM5});
    driver->state().otherwise[OID_PRIV_RADIO] = {{std::byte{0}}};
    // Optional, so that a PHY query that never came can be told from one that came while the flag
    // was NO.
    std::optional<BOOL> dialogRunningDuringPhyCheck;
    // The hook runs inside the driver call, the one moment at which the flag can be seen raised;
    // by the time InitCard returns it is NO again.
    driver->state().onCall = [&](std::uint32_t selector) {
        if (selector == OID_802_11_NETWORK_TYPES_SUPPORTED) {
            dialogRunningDuringPhyCheck = G_bDialogRunning;
        }
    };

    EXPECT_EQ(access.InitCard(), YES);
    EXPECT_TRUE(recorder.alerts.empty());
    // No list answer is scripted, so the first list request succeeds with 0 bytes. One
    // continuation is still asked for, and its empty answer ends the retrieval.
    EXPECT_EQ(
        driver->state().selectors,
        (std::vector<std::uint32_t>{OID_PRIV_STA_CONFIG, OID_802_11_NETWORK_TYPES_SUPPORTED, OID_PRIV_RADIO,
                                    0x0D81011A, OID_802_11_BSSID_LIST, OID_PRIV_BSSID_LIST_NEXT}));
    EXPECT_EQ(dialogRunningDuringPhyCheck, std::optional<BOOL>(YES));
    EXPECT_EQ(G_bDialogRunning, NO);
    EXPECT_EQ(G_bSupportAMode, YES);
    EXPECT_EQ(G_bRadio, NO);
    EXPECT_EQ(recorder.waits, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(3000)});
    EXPECT_TRUE(G_pBssidList.exists());

    // What each request carried: the buffer and the room the count word gave.
    const auto& calls = driver->state().calls;
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].input.size(), 32u) << "the whole station configuration";
    EXPECT_EQ(calls[0].capacity, 32u);
    EXPECT_EQ(calls[1].input.size(), 20u) << "room for four types";
    EXPECT_EQ(calls[1].capacity, 20u);
    EXPECT_EQ(calls[2].input.size(), 1u) << "the radio flag itself";
    EXPECT_EQ(calls[2].capacity, 1u);
    // The scan is sent through the query path: four zero bytes, count 4.
    EXPECT_EQ(calls[3].input, std::vector<std::byte>(4));
    EXPECT_EQ(calls[3].capacity, 4u);
    EXPECT_EQ(calls[4].capacity, std::size_t{BSSID_LIST_CHUNK_BYTES});
}

TEST_F(CardInitTest, OnlyTheFourTypesThatFitAreLookedAt) {
    // Nine claimed, the 5 GHz type would be the fifth: it cannot be in 20 bytes.
    types(9, {Ndis802_11DS, Ndis802_11DS, Ndis802_11OFDM24, Ndis802_11FH, Ndis802_11OFDM5});
    access.CheckPhyMode();
    EXPECT_EQ(G_bSupportAMode, NO);
    // The claim of nine does not lead to a second query with a larger buffer. After the 4-byte
    // count, four types of 4 bytes fill the 20 bytes, and the fifth would start at byte 20.
    EXPECT_EQ(driver->state().selectors.size(), 1u);
}

TEST_F(CardInitTest, UnansweredQueriesChangeNothing) {
    // Both flags start as YES so that a failed query that wrote NO would show.
    G_bSupportAMode = YES;
    G_bRadio = YES;
    registration->failSelector(iokit::kAnySelector);
    EXPECT_EQ(access.InitCard(), YES); // a silent configuration reads as free of errors
    EXPECT_EQ(G_bSupportAMode, YES);   // set once, never cleared
    EXPECT_EQ(G_bRadio, YES);
    EXPECT_EQ(G_pBssidList.numberOfItems(), 0u);
}

} // namespace
