// The applier's requests, in order and byte for byte, against a scripted driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "DriverFixture.h"
#include "SurveyEntries.h"
#include "records/Oids.h"
#include "joining/ConnectionApplier.h"
#include "joining/KeyBlocks.h"
#include "joining/TaskQueue.h"
#include "state/SharedState.h"

using namespace surveytest;
using ::testing::ElementsAre;

namespace {

// A set travels under the request number with OID_SET_FLAG or'ed in, a query under the bare
// number. Expected lists wrap sets in this helper, so a query sent where a set belongs fails the
// comparison.
constexpr std::uint32_t set(ULONG oid) { return oid | OID_SET_FLAG; }

// The baseline the tests alter field by field: an open, unencrypted infrastructure join by BSSID.
// Applied as it stands it yields ten requests: eight settings, the power mode and the target. The
// positions used below (8 for the first key, the last for the target) rest on that.
PROFILE_DATA infrastructureRequest() {
    PROFILE_DATA r;
    r.bBssid = YES;
    const UCHAR bssid[6] = {0x00, 0x0C, 0x41, 0x12, 0xAB, 0xCD};
    std::copy(std::begin(bssid), std::end(bssid), r.BSSID);
    r.enumNetworkType = Ndis802_11Infrastructure;
    r.enumPreamType = Qw802_11PreambleAuto;
    r.lRtsThre = 2347;
    r.enumAuthenMode = Ndis802_11AuthModeOpen;
    r.enumEncryStatus = Ndis802_11WEPDisabled;
    r.bDisassociate = YES;
    return r;
}

class Applier : public DriverFixture {
protected:
    // Wraps the record as a task, queues it and lets DoTask work the queue off. The requests are
    // in calls() when this returns, and they add up over several apply() calls in one test. The
    // type is set before the insertion because the task is moved into the queue.
    void apply(PROFILE_DATA r, int type = TaskTypeConnect) {
        ProfileData task = ProfileData::setProfileData(std::move(r));
        task.setTaskType(type);
        TaskQueue::InsertTaskObject(std::move(task));
        applier.DoTask();
    }
    int refreshes = 0;
    // The adapter belongs to the base fixture, so it is built before the applier that uses it and
    // outlives it. The callback stands for the redraw of the list and only counts.
    ConnectionApplier applier{adapter, [this] { ++refreshes; }};
};

TEST_F(Applier, WpaPskConnectionSendsTheElevenRequestsInOrder) {
    PROFILE_DATA r = infrastructureRequest();
    r.enumAuthenMode = Ndis802_11AuthModeWPAPSK;
    r.enumEncryStatus = Ndis802_11Encryption2Enabled;
    std::array<UCHAR, 32> key{};
    key.fill(0x5A);
    r.pWPAKey = MakeWpaKeyBlock(key);
    apply(std::move(r));

    // The indexes below follow this order: 0 is the disassociation, 5 and 6 are authentication and
    // encryption, 8 is the key and 10 the target.
    EXPECT_THAT(selectors(),
                ElementsAre(set(OID_802_11_DISASSOCIATE), set(OID_802_11_INFRASTRUCTURE_MODE), set(OID_PRIV_PREAMBLE),
                            set(OID_802_11_RTS_THRESHOLD), set(OID_802_11_FRAGMENTATION_THRESHOLD),
                            set(OID_802_11_AUTHENTICATION_MODE), set(OID_802_11_ENCRYPTION_STATUS),
                            set(OID_PRIV_TX_POWER), set(OID_PRIV_ADD_WPA_KEY), set(OID_802_11_POWER_MODE),
                            set(OID_802_11_BSSID)));
    EXPECT_EQ(decode<ULONG>(calls()[0].input), 0u);
    EXPECT_EQ(decode<ULONG>(calls()[1].input), ULONG{Ndis802_11Infrastructure});
    EXPECT_EQ(decode<ULONG>(calls()[2].input), ULONG{Qw802_11PreambleAuto});
    EXPECT_EQ(decode<ULONG>(calls()[3].input), 2347u);
    EXPECT_EQ(decode<ULONG>(calls()[5].input), ULONG{Ndis802_11AuthModeWPAPSK});
    EXPECT_EQ(decode<ULONG>(calls()[6].input), ULONG{Ndis802_11Encryption2Enabled});
    EXPECT_EQ(decode<ULONG>(calls()[7].input), 100u);

    const auto& block = calls()[8].input;
    // The material starts at offset 28 and takes 32 bytes, up to offset 59; 11 more bytes bring
    // the block to 71. This is an ASSERT because the slice and the indexes below need those bytes
    // to exist.
    ASSERT_EQ(block.size(), 71u);
    // Only the first 32 bytes are handed over, since decode() expects exactly sizeof(T). The
    // record's last four bytes already overlap the key material that starts at 28.
    const auto header = decode<NDIS_802_11_KEY>(std::vector<std::byte>(block.begin(), block.begin() + 32));
    EXPECT_EQ(header.Length, 71u);
    // The top bit marks the transmit key, the low bits hold the index, here 0.
    EXPECT_EQ(header.KeyIndex, 0x80000000u);
    EXPECT_EQ(header.KeyLength, 32u);
    EXPECT_EQ(header.BSSID[0], 0);
    EXPECT_EQ(block[28], std::byte{0x5A});
    EXPECT_EQ(block[59], std::byte{0x5A});
    EXPECT_EQ(block[60], std::byte{0});

    EXPECT_EQ(calls()[10].input, hex("000c4112abcd"));
    EXPECT_TRUE(logged("#### SiteSurveyPageController - DoTask - taskType = 2 ####\n"));
}

struct WepCase {
    const char* name;
    NDIS_802_11_AUTHENTICATION_MODE authen;
    NDIS_802_11_ENCRYPTION_STATUS encry;
    // Key numbers as the dialog counts them, from 1 to 4. A number not listed leaves its slot
    // empty, which must produce a removal whenever keys are sent at all.
    std::vector<int> presentKeys;
    std::vector<std::uint32_t> keyRequests;  // between transmit power and power mode
};

// GoogleTest prints a parameter through this operator; without it a failing case would be shown as
// raw bytes instead of its name.
std::ostream& operator<<(std::ostream& os, const WepCase& c) { return os << c.name; }

class ApplierKeys : public Applier, public ::testing::WithParamInterface<WepCase> {};

TEST_P(ApplierKeys, AddsPresentKeysAndRemovesAbsentOnes) {
    const WepCase& c = GetParam();
    PROFILE_DATA r = infrastructureRequest();
    r.enumAuthenMode = c.authen;
    r.enumEncryStatus = c.encry;
    const std::array<UCHAR, 5> material = {'a', 'b', 'c', 'd', 'e'};
    for (int n : c.presentKeys) {
        // WEPKey(n) counts from 1, and only key 1 is marked as the transmit key.
        r.WEPKey(n) = *MakeWepKeyBlock(n, n == 1, material);
    }
    apply(std::move(r));

    const auto all = selectors();
    // Cuts off the eight settings in front and the power mode and target behind. Ten requests
    // leave an empty key part, fourteen leave one request for each of the four slots.
    const std::vector<std::uint32_t> keyPart(all.begin() + 8, all.end() - 2);
    EXPECT_EQ(keyPart, c.keyRequests);
    int removal = 0;
    for (const auto& call : calls()) {
        if (call.selector == set(OID_802_11_REMOVE_KEY)) {
            const auto record = decode<NDIS_802_11_REMOVE_KEY>(call.input);
            EXPECT_EQ(record.Length, 16u);
            // The removal names the broadcast address, not the access point's.
            EXPECT_EQ(record.BSSID[5], 0xFF);
            ++removal;
        }
        if (call.selector == set(OID_802_11_ADD_KEY)) {
            // Five bytes of material make a block of 44, which is 39 more than the material, just
            // as the 32-byte WPA key makes 71.
            EXPECT_EQ(call.input.size(), 44u);
        }
    }
    EXPECT_EQ(removal, std::count(c.keyRequests.begin(), c.keyRequests.end(), set(OID_802_11_REMOVE_KEY)));
}

const std::uint32_t kAdd = set(OID_802_11_ADD_KEY);
const std::uint32_t kRemove = set(OID_802_11_REMOVE_KEY);

// Either shared authentication or enabled WEP is enough to send the key part, and then all four
// slots are handled in order, by an add or a removal. With neither, even a key that is present
// (key 2 in the last case) stays unsent.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplierKeys,
    ::testing::Values(
        WepCase{"OnlyKey1", Ndis802_11AuthModeOpen, Ndis802_11WEPEnabled, {1}, {kAdd, kRemove, kRemove, kRemove}},
        WepCase{"Keys1And3", Ndis802_11AuthModeOpen, Ndis802_11WEPEnabled, {1, 3}, {kAdd, kRemove, kAdd, kRemove}},
        WepCase{"SharedWithWepDisabledStillSendsKeys", Ndis802_11AuthModeShared, Ndis802_11WEPDisabled, {},
                {kRemove, kRemove, kRemove, kRemove}},
        WepCase{"OpenWithoutEncryptionSendsNoKey", Ndis802_11AuthModeOpen, Ndis802_11WEPDisabled, {2}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

// A WPA request that also says WEP is enabled (and carries WEP keys): the WPA
// key is sent, and no WEP key is added or removed.
TEST_F(Applier, TheWpaKeyWinsOverWepEnabled) {
    for (const auto mode : {Ndis802_11AuthModeWPAPSK, Ndis802_11AuthModeWPANone}) {
        SCOPED_TRACE(mode);
        // The driver's record of calls lasts for the whole test, so the second mode would
        // otherwise find its requests behind the eleven of the first, and positions 6 and 8 would
        // be wrong.
        driver->state().calls.clear();
        PROFILE_DATA r = infrastructureRequest();
        r.enumAuthenMode = mode;
        r.enumEncryStatus = Ndis802_11WEPEnabled;
        std::array<UCHAR, 32> key{};
        key.fill(0x77);
        r.pWPAKey = MakeWpaKeyBlock(key);
        const std::array<UCHAR, 5> material = {'a', 'b', 'c', 'd', 'e'};
        r.WEPKey(1) = *MakeWepKeyBlock(1, true, material);
        apply(std::move(r));

        const auto all = selectors();
        ASSERT_EQ(all.size(), 11u);
        EXPECT_EQ(all[8], set(OID_PRIV_ADD_WPA_KEY));
        EXPECT_EQ(calls()[8].input.size(), 71u);
        EXPECT_EQ(calls()[8].input[28], std::byte{0x77});
        // The encryption status is passed on as requested, although the key that follows is a WPA
        // key.
        EXPECT_EQ(decode<ULONG>(calls()[6].input), ULONG{Ndis802_11WEPEnabled});
        EXPECT_EQ(std::count(all.begin(), all.end(), kAdd) + std::count(all.begin(), all.end(), kRemove), 0);
    }
}

TEST_F(Applier, RemovalRecordsNameEachAbsentKey) {
    PROFILE_DATA r = infrastructureRequest();
    r.enumEncryStatus = Ndis802_11WEPEnabled;
    const std::array<UCHAR, 5> material = {1, 2, 3, 4, 5};
    r.pWEPKey1 = *MakeWepKeyBlock(1, true, material);
    apply(std::move(r));
    std::vector<ULONG> removed;
    for (const auto& call : calls()) {
        if (call.selector == kRemove) {
            removed.push_back(decode<NDIS_802_11_REMOVE_KEY>(call.input).KeyIndex);
        }
    }
    // Slots count from 1 in the record but from 0 on the wire: keys 2, 3 and 4 are absent, so
    // indexes 1, 2 and 3 are removed.
    EXPECT_THAT(removed, ElementsAre(1u, 2u, 3u));
}

TEST(TxPower, StepsMapToPercentages) {
    // Steps 0 to 4 have percentages of their own; the samples above that range, 5 and 7, fall back
    // to full power.
    const std::pair<ULONG, ULONG> table[] = {{0, 100}, {1, 75}, {2, 50}, {3, 25}, {4, 12}, {5, 100}, {7, 100}};
    for (auto [step, percent] : table) {
        EXPECT_EQ(TxPowerPercent(step), percent) << "step " << step;
    }
}

TEST_F(Applier, AdHocChangesOnlyTheChannelOfTheConfigurationAndJoinsBySsid) {
    NDIS_802_11_CONFIGURATION current{};
    current.Length = 32;
    current.BeaconPeriod = 100;
    current.ATIMWindow = 7;
    current.DSConfig = 2412000;
    std::vector<std::byte> answerBytes(32);
    std::memcpy(answerBytes.data(), &current, 32);
    // Scripted under the bare number, so it answers the query. The values differ from those in the
    // request below, which shows which fields survive the round trip.
    answer(OID_802_11_CONFIGURATION, answerBytes);

    PROFILE_DATA r = infrastructureRequest();
    r.enumNetworkType = Ndis802_11IBSS;
    r.bBssid = NO;
    r.SSID.SsidLength = 5;
    std::memcpy(r.SSID.Ssid, "cellX", 5);
    r.lFreq = 2462000;
    // Step 7 lies outside the table, so 100 percent is expected in request 7.
    r.lTxPower = 7;
    apply(std::move(r));

    const auto all = selectors();
    // Eight settings, the configuration query, the configuration set and the SSID. An ad hoc join
    // sends no power mode.
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(decode<ULONG>(calls()[7].input), 100u);
    EXPECT_EQ(all[8], OID_802_11_CONFIGURATION);
    EXPECT_EQ(all[9], set(OID_802_11_CONFIGURATION));
    const auto sent = decode<NDIS_802_11_CONFIGURATION>(calls()[9].input);
    // The channel frequency changes from 2412000 to 2462000, while the beacon period and ATIM
    // window come back just as the driver reported them.
    EXPECT_EQ(sent.DSConfig, 2462000u);
    EXPECT_EQ(sent.BeaconPeriod, 100u);
    EXPECT_EQ(sent.ATIMWindow, 7u);
    EXPECT_EQ(all[10], set(OID_802_11_SSID));
    const auto ssid = decode<NDIS_802_11_SSID>(calls()[10].input);
    EXPECT_EQ(ssid.SsidLength, 5u);
}

TEST_F(Applier, AdvancedSettingsComeBeforeTheTarget) {
    // The PHY mode request takes its value from this shared setting, not from the record, so it
    // must be set before the task runs.
    G_enumWirelessMode = PHY_11B;
    PROFILE_DATA r = infrastructureRequest();
    r.bSetAdvance = YES;
    r.configSta.EnableTxBurst = 1;
    r.aryRates[0] = 0x82;
    apply(std::move(r));
    const auto all = selectors();
    // The ten baseline requests plus PHY mode, station configuration and rates, which go between
    // the power mode and the target.
    ASSERT_EQ(all.size(), 13u);
    EXPECT_THAT(std::vector<std::uint32_t>(all.begin() + 8, all.end()),
                ElementsAre(set(OID_802_11_POWER_MODE), set(OID_PRIV_PHY_MODE), set(OID_PRIV_STA_CONFIG),
                            set(OID_802_11_DESIRED_RATES), set(OID_802_11_BSSID)));
    EXPECT_EQ(decode<ULONG>(calls()[9].input), ULONG{PHY_11B});
    EXPECT_EQ(decode<QW_802_11_STA_CONFIG>(calls()[10].input).EnableTxBurst, 1u);
    // The whole eight-byte rate array is sent, although only its first entry was filled in.
    EXPECT_EQ(calls()[11].input.size(), 8u);
}

TEST_F(Applier, PartialTasksSendOnlyTheirTarget) {
    PROFILE_DATA r = infrastructureRequest();
    r.SSID.SsidLength = 4;
    std::memcpy(r.SSID.Ssid, "home", 4);
    // The same record serves all four calls; only the task type decides what is sent. The two join
    // types send one request each, while TaskTypeNone and the unknown type 9 are logged and send
    // nothing.
    apply(r, TaskTypeJoinBySsid);
    apply(r, TaskTypeJoinByBssid);
    apply(r, TaskTypeNone);
    apply(r, 9);
    EXPECT_THAT(selectors(), ElementsAre(set(OID_802_11_SSID), set(OID_802_11_BSSID)));
    // A four-byte length and the full 32-byte name field, whatever the real length of the name.
    EXPECT_EQ(calls()[0].input.size(), 36u);
    EXPECT_EQ(calls()[1].input, hex("000c4112abcd"));
    EXPECT_TRUE(logged("#### SiteSurveyPageController - DoTask - taskType = 0 ####\n"));
    EXPECT_TRUE(logged("#### SiteSurveyPageController - DoTask - taskType = 9 ####\n"));
}

TEST_F(Applier, TasksQueuedTogetherAreAppliedInInsertionOrder) {
    PROFILE_DATA first = infrastructureRequest();
    first.BSSID[5] = 0x01;
    PROFILE_DATA second = infrastructureRequest();
    second.BSSID[5] = 0x02;
    for (auto* r : {&first, &second}) {
        ProfileData task = ProfileData::setProfileData(*r);
        task.setTaskType(TaskTypeJoinByBssid);
        TaskQueue::InsertTaskObject(std::move(task));
    }
    // One call works off both tasks. Were one left behind, the fixture's TearDown would fail the
    // test as well.
    applier.DoTask();
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0].input.back(), std::byte{0x01});
    EXPECT_EQ(calls()[1].input.back(), std::byte{0x02});
}

TEST_F(Applier, RescanFetchesScansAndRedrawsWithoutReadingTheRecord) {
    answer(OID_802_11_BSSID_LIST, list({entry({})}));
    // The empty record holds no usable settings, so no setting or target request may appear in the
    // list below.
    apply(PROFILE_DATA{}, TaskTypeRescan);
    EXPECT_THAT(selectors(),
                ElementsAre(OID_802_11_BSSID_LIST, OID_PRIV_BSSID_LIST_NEXT, OID_802_11_BSSID_LIST_SCAN_AS_SET));
    EXPECT_EQ(G_pBssidList.numberOfItems(), 1u);
    EXPECT_EQ(refreshes, 1);
    // The three-second wait is recorded by the fixture's sleeper, so the test itself does not
    // pause.
    EXPECT_THAT(sleeper.waits, ElementsAre(std::chrono::milliseconds(3000)));
}

// ---- the probe ----

class Probe : public Applier {
protected:
    // Scripts a card that is connected: status word 0 means connected, and the BSSID query then
    // names the access point.
    void associatedWith(const char* bssidHex) {
        answer(OID_GEN_MEDIA_CONNECT_STATUS, hex("00000000"));
        answer(OID_802_11_BSSID, hex(bssidHex));
    }
    // Writes straight into the shared scan list, as if fetched earlier, without a driver request.
    // The probe searches this list, so call it before probing.
    void listOf(std::initializer_list<Bytes> entries) {
        auto bytes = list(entries);
        auto target = G_pBssidList.renew();
        std::memcpy(target.data(), bytes.data(), bytes.size());
    }
};

TEST_F(Probe, NotAssociatedSendsOnlyTheStatusQueryAndRedrawsWhenPending) {
    // The word is little-endian, so these bytes read as 1, not connected.
    answer(OID_GEN_MEDIA_CONNECT_STATUS, hex("01000000"));
    G_bRescan = YES;
    applier.ProbeConnectStatus();
    EXPECT_THAT(selectors(), ElementsAre(OID_GEN_MEDIA_CONNECT_STATUS));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(G_bRescan, NO);
    // The first probe cleared the pending flag, so this one must not redraw again.
    applier.ProbeConnectStatus();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(Probe, FailedStatusQueryCountsAsNotAssociated) {
    driver->state().results[OID_GEN_MEDIA_CONNECT_STATUS] = iokit::kIOReturnError;
    applier.ProbeConnectStatus();
    EXPECT_THAT(selectors(), ElementsAre(OID_GEN_MEDIA_CONNECT_STATUS));
    EXPECT_EQ(G_bRescan, NO);
    // No recorded wait means no rescan was started: a failing query is handled like a missing
    // connection.
    EXPECT_TRUE(sleeper.waits.empty());
}

TEST_F(Probe, RadioOffEndsAfterTheStatusQuery) {
    associatedWith("000c4112abcd");
    // The card still reports a connection, so it is the radio switch alone that keeps the BSSID
    // query from being sent.
    G_bRadio = NO;
    applier.ProbeConnectStatus();
    EXPECT_THAT(selectors(), ElementsAre(OID_GEN_MEDIA_CONNECT_STATUS));
}

TEST_F(Probe, FindsTheAssociatedAccessPointAndQueuesNothing) {
    EntryShape other;
    other.mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    // The wanted entry comes second, so the search has to step past one that does not match. Each
    // entry examined gives three log lines: the start, the two addresses and the outcome.
    listOf({entry(other), entry({})});
    associatedWith("000c4112abcd");
    applier.ProbeConnectStatus();

    EXPECT_THAT(selectors(), ElementsAre(OID_GEN_MEDIA_CONNECT_STATUS, OID_802_11_BSSID));
    EXPECT_EQ(G_bRescan, NO);
    // Only the search lines: with the debug switch on, framed lines come in between.
    std::vector<std::string> search;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(search), [](const std::string& line) {
        return line.find("ProbeConnectStatus - ") != std::string::npos || line.find("strBSSID") != std::string::npos;
    });
    EXPECT_THAT(search, ElementsAre("#### SiteSurveyPageController - ProbeConnectStatus - Starting Search ####\n",
                                   "#### strBSSID = 00-11-22-33-44-55 .  strBssidQuery = 00-0C-41-12-AB-CD ####\n",
                                   "#### SiteSurveyPageController - ProbeConnectStatus - Stop Search ####\n",
                                   "#### SiteSurveyPageController - ProbeConnectStatus - Starting Search ####\n",
                                   "#### strBSSID = 00-0C-41-12-AB-CD .  strBssidQuery = 00-0C-41-12-AB-CD ####\n",
                                   "#### SiteSurveyPageController - ProbeConnectStatus - Search found = 1 ####\n"));
}

TEST_F(Probe, MissingAccessPointStartsARescanAndKeepsTheRedrawPending) {
    listOf({entry({})});
    associatedWith("001122334455");
    // The rescan fetches the list again and still does not find 00-11-22-33-44-55 in it.
    answer(OID_802_11_BSSID_LIST, list({entry({})}));
    applier.ProbeConnectStatus();

    EXPECT_THAT(selectors(), ElementsAre(OID_GEN_MEDIA_CONNECT_STATUS, OID_802_11_BSSID, OID_802_11_BSSID_LIST,
                                         OID_PRIV_BSSID_LIST_NEXT, OID_802_11_BSSID_LIST_SCAN_AS_SET));
    // The flag stays set after the rescan, so the redraw is still due at a later probe.
    EXPECT_EQ(G_bRescan, YES);
    EXPECT_EQ(refreshes, 1);
    // The probe's own line comes last, after the task's lines: the rescan it queued has already
    // run by the time the probe returns.
    EXPECT_EQ(lines.back(), "#### SiteSurveyPageController - ProbeConnectStatus - G_bRescan = 1 & taskType = 1 ####\n");
    EXPECT_TRUE(logged("ProfileDat - setProfile - start\n"));
    EXPECT_TRUE(logged("#### SiteSurveyPageController - DoTask - taskType = 1 ####\n"));
}

TEST_F(Probe, NoScanListMeansARescan) {
    associatedWith("000c4112abcd");
    applier.ProbeConnectStatus();
    EXPECT_EQ(selectors().back(), OID_802_11_BSSID_LIST_SCAN_AS_SET);
    // Without a list there is nothing to search, so the probe goes directly to the rescan.
    EXPECT_FALSE(logged("#### SiteSurveyPageController - ProbeConnectStatus - Starting Search ####\n"));
}

}  // namespace
