/*
 * Runs RefreshLinkStatus against a scripted driver and checks the column it returns for a card
 * that is absent, silent, not connected or connected. The fixture registers the driver on freshly
 * reset shared state with the card marked present; helpers load one answer per query, and a test
 * may then replace an answer or make a query fail before refreshing. Besides the driver's answers,
 * the column depends on the shared scan list and on the global card and radio flags. A result set
 * by fail stays until it is cleared, so loops that reuse the fixture clear the results between
 * rows.
 */
#include "pages/linkstatus/LinkStatusColumn.h"

#include "FakeDriver.h"
#include "RecordBytes.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "records/RecordIo.h"
#include "platform/seams/Assertion.h"
#include "state/SharedState.h"

#include <cstring>
#include <gtest/gtest.h>
#include <optional>

using testsupport::bytesOf;
using testsupport::FakeDriver;

namespace {

struct ListEntry {
    std::string ssid;
    NDIS_802_11_NETWORK_INFRASTRUCTURE mode;
};

class LinkStatusTest : public ::testing::Test {
protected:
    // The reset comes first so that the card flag is set on clean state. Every test therefore
    // starts with a card present, and one that wants none must switch the flag off itself.
    void SetUp() override {
        ResetSharedStateForTests();
        G_bDeviceExist = YES;
        registration.emplace(kDriverClassName, driver);
        seams::setAssertionObserverForTests(
            [this](const seams::AssertionFailure& f) { reports.push_back(f); });
    }
    void TearDown() override {
        // The observer captures this fixture, so it is removed before the fixture dies; a later
        // assertion would otherwise push into a destroyed vector.
        seams::setAssertionObserverForTests({});
        registration.reset();
        ResetSharedStateForTests();
    }

    void answer(ULONG oid, std::vector<std::byte> bytes) { driver->state().answers[oid] = std::move(bytes); }
    // Leaves any loaded answer in place. The error wins over it, which is why tests can call this
    // after connectedTo.
    void fail(ULONG oid) { driver->state().results[oid] = iokit::kIOReturnError; }

    // Loads the five answers of a connected refresh. The frequency is in kHz, so 2437000 is shown
    // as 2.437 GHz, and rssi is a negative dBm value. The scan list is not touched: without a call
    // to scanList there is no NetworkType to show.
    void connectedTo(const std::string& ssid, ULONG frequency, LONG rssi) {
        answer(OID_GEN_MEDIA_CONNECT_STATUS, bytesOf(ULONG{NdisMediaStateConnected}));
        NDIS_802_11_SSID s{};
        s.SsidLength = static_cast<ULONG>(ssid.size());
        std::memcpy(s.Ssid, ssid.data(), std::min<std::size_t>(ssid.size(), 32));
        answer(OID_802_11_SSID, bytesOf(s));
        const struct { UCHAR bytes[6]; } mac = {{0x00, 0x0C, 0x41, 0x1A, 0xB2, 0x0F}};
        answer(OID_802_11_BSSID, bytesOf(mac));
        NDIS_802_11_CONFIGURATION config{};
        config.DSConfig = frequency;
        answer(OID_802_11_CONFIGURATION, bytesOf(config));
        answer(OID_802_11_RSSI, bytesOf(rssi));
    }
    // hwRadio 0 makes the refresh say Radio OFF and 1 makes it say Disconnected, but only while
    // G_bRadio is YES; with the flag at NO this second answer is not asked for.
    void notConnected(ULONG hwRadio) {
        answer(OID_GEN_MEDIA_CONNECT_STATUS, bytesOf(ULONG{NdisMediaStateDisconnected}));
        QW_802_11_STA_CONFIG config{};
        config.HwRadioStatus = hwRadio;
        answer(OID_PRIV_STA_CONFIG, bytesOf(config));
    }
    // Builds the list in the shared buffer as a ULONG count followed by entries laid end to end.
    // Each entry is passed over by its own Length, so with 120 bytes apiece the first sits at byte
    // 4 and the second at byte 124.
    void scanList(const std::vector<ListEntry>& entries) {
        auto list = G_pBssidList.renew();
        std::size_t offset = 4;
        for (const auto& e : entries) {
            NDIS_WLAN_BSSID_EX entry{};
            entry.Length = 120;
            entry.Ssid.SsidLength = static_cast<ULONG>(e.ssid.size());
            std::memcpy(entry.Ssid.Ssid, e.ssid.data(), e.ssid.size());
            entry.InfrastructureMode = e.mode;
            entry.IELength = 4;
            // ASSERT_TRUE returns from this helper only. If an entry does not fit, the count below
            // stays unwritten and the calling test runs on with the failure recorded.
            ASSERT_TRUE(writeRecord(std::span<std::byte>(list), entry, offset));
            offset += entry.Length;
        }
        writeRecord(std::span<std::byte>(list), static_cast<ULONG>(entries.size()));
    }
    // Keeps the order of the calls, so a test can check which query came last as well as which
    // were sent.
    std::vector<std::uint32_t> selectors() const {
        std::vector<std::uint32_t> out;
        for (const auto& call : driver->state().calls) {
            out.push_back(call.selector);
        }
        return out;
    }

    std::shared_ptr<FakeDriver> driver = std::make_shared<FakeDriver>();
    std::optional<iokit::ServiceRegistration> registration;
    std::vector<seams::AssertionFailure> reports;
    QW7100Access adapter;
};

// Channel and BSSID are empty here, whereas a card that answers but is not connected shows None in
// both. AttachedState is filled only in this case.
void expectNoAnswerColumn(const LinkStatusColumn& column) {
    EXPECT_EQ(column.kind, LinkStatusColumn::Kind::NoAnswer);
    EXPECT_EQ(column.AttachedState, "No Wireless Driver Attached");
    EXPECT_EQ(column.NetworkName, "None");
    EXPECT_EQ(column.NetworkType, "None");
    EXPECT_EQ(column.Channel, "");
    EXPECT_EQ(column.LinkState, "Disconnected");
    EXPECT_EQ(column.BSSID, "");
    EXPECT_EQ(column.SignalStrength, 0.0);
}

// The driver has a full set of connected answers ready, so the empty call list shows that the card
// flag is looked at before any query goes out.
TEST_F(LinkStatusTest, WithoutAKnownCardNothingIsAskedAndNoLinkIsClaimed) {
    connectedTo("home", 2437000, -40);
    G_bDeviceExist = NO;
    expectNoAnswerColumn(RefreshLinkStatus(adapter));
    EXPECT_TRUE(driver->state().calls.empty());
}

TEST_F(LinkStatusTest, AnUnansweredStatusShowsTheNoAnswerColumn) {
    connectedTo("home", 2437000, -40);
    fail(OID_GEN_MEDIA_CONNECT_STATUS);
    expectNoAnswerColumn(RefreshLinkStatus(adapter));
    // The status query is the first one, and its failure ends the refresh: the name, address and
    // signal answers loaded above are never fetched.
    EXPECT_EQ(selectors(), std::vector<std::uint32_t>{OID_GEN_MEDIA_CONNECT_STATUS});
}

// The first row has the hardware radio on but the flag off, and still reads Radio OFF after the
// status query alone. Only when the flag is YES does a second query ask the driver, whose answer
// then decides the text.
TEST_F(LinkStatusTest, NotConnectedSaysWhyAndClaimsNoMissingDriver) {
    const struct {
        BOOL radioFlag;
        ULONG hwRadio;
        const char* linkState;
        bool asksConfig;
    } cases[] = {
        {NO, 1, "Radio OFF", false},
        {YES, 0, "Radio OFF", true},
        {YES, 1, "Disconnected", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linkState + std::string(c.asksConfig ? " (asked)" : " (flag)"));
        // The call count is checked per row, so the calls of the row before must not be left in
        // it.
        driver->state().calls.clear();
        G_bRadio = c.radioFlag;
        notConnected(c.hwRadio);
        const auto column = RefreshLinkStatus(adapter);
        EXPECT_EQ(column.kind, LinkStatusColumn::Kind::NotConnected);
        EXPECT_EQ(column.LinkState, c.linkState);
        EXPECT_EQ(column.AttachedState, "");
        EXPECT_EQ(column.NetworkName, "None");
        EXPECT_EQ(column.NetworkType, "None");
        EXPECT_EQ(column.Channel, "None");
        EXPECT_EQ(column.BSSID, "None");
        EXPECT_EQ(column.SignalStrength, 0.0);
        EXPECT_EQ(driver->state().calls.size(), c.asksConfig ? 2u : 1u);
    }
}

TEST_F(LinkStatusTest, ConnectedShowsNameKindBssidChannelAndSignal) {
    const struct {
        const char* name;
        ULONG frequency;
        LONG rssi;
        bool rssiFails;
        // Entries are searched in order by name, and the first match decides. An unknown mode in
        // that match gives an empty kind even if a later entry of the same name is an access
        // point.
        std::vector<ListEntry> list;
        // The numbers follow the 802.11 channel plan: (2437 - 2407) / 5 = 6 and (5170 - 5000) / 5
        // = 34, while 2484 MHz is channel 14 and lies off the 5 MHz steps.
        const char* channel;
        const char* kind;
        // Expected percentage for the row's rssi: -50 gives 100, -60 gives 76, -80 gives 24 and
        // -91 gives 0. An unanswered query also gives 0.
        double quality;
    } cases[] = {
        {"channel 6",
         2437000,
         -50,
         false,
         {{"home", Ndis802_11Infrastructure}},
         "6 (2.437 GHz)",
         "Access Point",
         100},
        {"channel 14",
         2484000,
         -80,
         false,
         {{"home", Ndis802_11Infrastructure}},
         "14 (2.484 GHz)",
         "Access Point",
         24},
        {"5 GHz",
         5170000,
         -91,
         false,
         {{"home", Ndis802_11Infrastructure}},
         "34 (5.170 GHz)",
         "Access Point",
         0},
        {"missing from the scan list",
         2437000,
         -60,
         false,
         {{"other", Ndis802_11Infrastructure}},
         "6 (2.437 GHz)",
         "",
         76},
        {"first of two equal names wins",
         2437000,
         -60,
         false,
         {{"home", Ndis802_11IBSS}, {"home", Ndis802_11Infrastructure}},
         "6 (2.437 GHz)",
         "Peer-to-Peer",
         76},
        {"unknown mode stops the walk",
         2437000,
         -60,
         false,
         {{"home", Ndis802_11AutoUnknown}, {"home", Ndis802_11Infrastructure}},
         "6 (2.437 GHz)",
         "",
         76},
        {"no scan list yet", 2437000, -60, false, {}, "6 (2.437 GHz)", "", 76},
        {"unanswered signal",
         2437000,
         -60,
         true,
         {{"home", Ndis802_11Infrastructure}},
         "6 (2.437 GHz)",
         "Access Point",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared state and survives from row to row. The row without entries needs it
        // to be absent, not merely a list with a count of zero.
        G_pBssidList.reset();
        if (!c.list.empty()) {
            scanList(c.list);
        }
        driver->state().results.clear();
        connectedTo("home", c.frequency, c.rssi);
        if (c.rssiFails) {
            fail(OID_802_11_RSSI);
        }
        const auto column = RefreshLinkStatus(adapter);
        EXPECT_EQ(column.kind, LinkStatusColumn::Kind::Connected);
        EXPECT_EQ(column.NetworkName, "home");
        EXPECT_EQ(column.NetworkType, c.kind);
        EXPECT_EQ(column.AttachedState, "");
        EXPECT_EQ(column.Channel, c.channel);
        EXPECT_EQ(column.LinkState, "Connected");
        EXPECT_EQ(column.BSSID, "00-0C-41-1A-B2-0F");
        EXPECT_EQ(column.SignalStrength, c.quality);
    }
    // Checked once after the loop: no frequency in the table, and no failed signal query, may
    // raise an assertion.
    EXPECT_TRUE(reports.empty());
}

// A connected card whose name or address query goes unanswered: the cleared
// buffer is what is shown, and nothing else of the column changes.
TEST_F(LinkStatusTest, UnansweredNameOrAddressShowsTheClearedBuffer) {
    const struct {
        ULONG failing;
        const char* name;
        // The kind is looked up by the name the driver gave. When the name query fails, the
        // cleared name matches no entry, so the kind is empty although home is in the list.
        const char* kind;
        const char* bssid;
    } cases[] = {
        {OID_802_11_SSID, "", "", "00-0C-41-1A-B2-0F"},
        {OID_802_11_BSSID, "home", "Access Point", "00-00-00-00-00-00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing == OID_802_11_SSID ? "name" : "address");
        scanList({{"home", Ndis802_11Infrastructure}});
        // Without this the failure of the name query from the first row would still be in force
        // when the second row tests the address.
        driver->state().results.clear();
        connectedTo("home", 2437000, -60);
        fail(c.failing);
        const auto column = RefreshLinkStatus(adapter);
        EXPECT_EQ(column.kind, LinkStatusColumn::Kind::Connected);
        EXPECT_EQ(column.LinkState, "Connected");
        EXPECT_EQ(column.NetworkName, c.name);
        EXPECT_EQ(column.NetworkType, c.kind);
        EXPECT_EQ(column.BSSID, c.bssid);
        EXPECT_EQ(column.Channel, "6 (2.437 GHz)");
        EXPECT_EQ(column.SignalStrength, 76.0);
    }
}

TEST_F(LinkStatusTest, ASignalAnswerCutShortShowsNoSignal) {
    scanList({{"home", Ndis802_11Infrastructure}});
    connectedTo("home", 2437000, -40);
    // A LONG takes four bytes and only two arrive. The value must be dropped as a whole: neither
    // the 24 that -80 would give nor the 100 of the replaced -40 may show.
    answer(OID_802_11_RSSI, {std::byte{0xB0}, std::byte{0xFF}}); // half of -80
    const auto column = RefreshLinkStatus(adapter);
    EXPECT_EQ(column.SignalStrength, 0.0);
    EXPECT_EQ(column.LinkState, "Connected");
}

TEST_F(LinkStatusTest, AFrequencyOutsideTheTableIsReportedAndShownAlone) {
    scanList({{"home", Ndis802_11Infrastructure}});
    connectedTo("home", 5825000, -40); // channel 165
    const auto column = RefreshLinkStatus(adapter);
    // ASSERT rather than EXPECT, because the next lines index the first report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].description, "Invalid parameter not satisfying: FALSE");
    EXPECT_EQ(reports[0].file, "CurrentWirelessNetworkController");
    // The refresh goes on: every other field is the connected network's.
    EXPECT_EQ(column.kind, LinkStatusColumn::Kind::Connected);
    EXPECT_EQ(column.Channel, "5.825 GHz");
    EXPECT_EQ(column.NetworkName, "home");
    EXPECT_EQ(column.NetworkType, "Access Point");
    EXPECT_EQ(column.LinkState, "Connected");
    EXPECT_EQ(column.SignalStrength, 100.0);
    // The signal query comes after the configuration query, so seeing it last proves the refresh
    // did not stop at the assertion.
    EXPECT_EQ(selectors().back(), OID_802_11_RSSI);
    // Every refresh reports it again.
    RefreshLinkStatus(adapter);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(LinkStatusTest, AFailedConfigurationQueryShowsNoFrequency) {
    connectedTo("home", 2437000, -40);
    fail(OID_802_11_CONFIGURATION);
    const auto column = RefreshLinkStatus(adapter);
    // The failed query is reported once, like a frequency outside the table, but here there is no
    // frequency to show alone, so Channel stays empty.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(column.Channel, ""); // never "0.000 GHz"
    EXPECT_EQ(column.LinkState, "Connected");
}

TEST_F(LinkStatusTest, AnUndecodableNameIsShownByteForByte) {
    scanList({{"Caf\xE9", Ndis802_11IBSS}});
    connectedTo("Caf\xE9", 2412000, -40);
    const auto column = RefreshLinkStatus(adapter);
    // The lone byte E9 is not valid UTF-8. It is shown as the character with that code, U+00E9,
    // which takes the two bytes C3 A9 in UTF-8.
    EXPECT_EQ(column.NetworkName, "Caf\xC3\xA9");
    EXPECT_EQ(column.NetworkType, "Peer-to-Peer"); // compared as the driver's bytes
}

} // namespace
