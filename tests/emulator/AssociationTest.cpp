// The join rules, exercised with the requests the utility sends: a wrong request
// must show up as a link that does not come up. Also the pre-shared key that
// WPA joins are judged against.
#include <gtest/gtest.h>

#include "CardRequests.h"
#include "records/ByteCursor.h"
#include "emulator/EmulatedCard.h"
#include "emulator/PskKey.h"

namespace {

using namespace emutest;
using emu::JoinOutcome;

// One WEP key as a case wants it sent. The index and the transmit flag are kept apart here and are
// joined into a single key index only when the record is built.
struct KeyToSend {
    ULONG index;
    std::string hex;
    bool transmit;
};

// The settings sent before one join, and the outcome they must lead to. An empty wepKeys or
// passphrase means that no key of that kind is sent at all.
struct JoinCase {
    std::string name;
    std::string ssid;                  // target by SSID when bssid is empty
    std::string bssid;                 // e.g. "02005E100002"
    NDIS_802_11_NETWORK_INFRASTRUCTURE mode;
    NDIS_802_11_AUTHENTICATION_MODE auth;
    NDIS_802_11_WEP_STATUS encryption;
    std::vector<KeyToSend> wepKeys;
    std::string passphrase;            // WPA key derived over `keySsid`
    // Kept apart from ssid so that a case can derive the key over another network's name, and so
    // that a join by BSSID, which has no ssid, can still derive one.
    std::string keySsid;
    JoinOutcome expected;
};

// Lets a failing case be printed by its name; without it the test library would fall back to
// dumping the object's bytes.
std::ostream& operator<<(std::ostream& out, const JoinCase& c) { return out << c.name; }

// Each case gets its own newly loaded and plugged card, so keys and settings from one row cannot
// help or spoil the next.
class JoinRules : public ::testing::TestWithParam<JoinCase> {
protected:
    void SetUp() override { card.plugIn(); }
    emu::EmulatedCard card{emu::loadEnvironment(emu::environmentsDir() / "demo.json")};
};

// The order matters: old link dropped, then mode, authentication, encryption and keys, and the
// target last, because naming the target is what makes the card try to join with whatever it holds
// by then.
TEST_P(JoinRules, LinkComesUpOnlyWhenEverythingFits) {
    const auto& c = GetParam();
    set(OID_802_11_DISASSOCIATE, std::vector<std::byte>(4));
    setValue(OID_802_11_INFRASTRUCTURE_MODE, c.mode);
    setValue(OID_802_11_AUTHENTICATION_MODE, c.auth);
    setValue(OID_802_11_ENCRYPTION_STATUS, c.encryption);
    for (const auto& key : c.wepKeys) {
        // The transmit flag is a bit added to the index: key 1 to be sent with becomes 1 |
        // KEY_INDEX_TRANSMIT, while a key that is only stored keeps the plain index.
        ASSERT_TRUE(set(OID_802_11_ADD_KEY, keyRecord(key.index | (key.transmit ? KEY_INDEX_TRANSMIT : 0),
                                                      hexBytes(key.hex))));
    }
    if (!c.passphrase.empty()) {
        // The name goes in as raw bytes without a terminator. The same passphrase over another
        // name gives a different key, which is what the wrong-SSID case relies on.
        const auto psk = emu::derivePskKey(c.passphrase, std::vector<UCHAR>(c.keySsid.begin(), c.keySsid.end()));
        ASSERT_TRUE(set(OID_PRIV_ADD_WPA_KEY, keyRecord(KEY_INDEX_TRANSMIT, {psk.begin(), psk.end()}, true)));
    }
    // A BSSID, when given, decides the target. The result of this request is not asserted; the
    // verdict is read from the card afterwards, since a join that fails is an expected outcome for
    // many rows.
    if (c.bssid.empty()) {
        setRecord(OID_802_11_SSID, ssidRecord(c.ssid));
    } else {
        set(OID_802_11_BSSID, asBytes(hexBytes(c.bssid)));
    }

    EXPECT_EQ(card.lastJoin(), c.expected);
    // Refused and NoTraffic both leave the card unassociated and the media disconnected, so only
    // lastJoin tells them apart.
    const bool connected = c.expected == JoinOutcome::Joined;
    EXPECT_EQ(card.associated(), connected);
    EXPECT_EQ(queryRecord<ULONG>(OID_GEN_MEDIA_CONNECT_STATUS),
              connected ? NdisMediaStateConnected : NdisMediaStateDisconnected);
}

// The test library accepts only letters, digits and underscores in these names and needs them
// unique, so a new row's name must keep to that.
std::string joinCaseName(const ::testing::TestParamInfo<JoinCase>& param) { return param.param.name; }

const auto kInfra = Ndis802_11Infrastructure;
const auto kAdhoc = Ndis802_11IBSS;

// Many rows change one thing about a row that joins. 02005E100002 joins with 1A2B3C4D5E at
// transmit index 0; ending the key in F, transmitting with index 1 or switching encryption off
// each gives NoTraffic, as open authentication does not check the key. 02005E100003 uses shared
// authentication, so there a wrong key is Refused. WPA splits the same way: a wrong passphrase is
// Refused by an access point but gives NoTraffic in an ad-hoc cell with WPA-None.
INSTANTIATE_TEST_SUITE_P(
    Demo, JoinRules,
    ::testing::Values(
        JoinCase{"OpenByBssid", "", "02005E100001", kInfra, Ndis802_11AuthModeOpen, Ndis802_11WEPDisabled, {}, "", "",
                 JoinOutcome::Joined},
        JoinCase{"OpenWithWepOnCarriesNothing", "", "02005E100001", kInfra, Ndis802_11AuthModeOpen,
                 Ndis802_11WEPEnabled, {{0, "1A2B3C4D5E", true}}, "", "", JoinOutcome::NoTraffic},
        JoinCase{"OpenWithSharedKeyRefused", "", "02005E100001", kInfra, Ndis802_11AuthModeShared,
                 Ndis802_11WEPEnabled, {{0, "1A2B3C4D5E", true}}, "", "", JoinOutcome::Refused},
        JoinCase{"Wep64RightKey", "", "02005E100002", kInfra, Ndis802_11AuthModeOpen, Ndis802_11WEPEnabled,
                 {{0, "1A2B3C4D5E", true}}, "", "", JoinOutcome::Joined},
        JoinCase{"Wep64WrongKeyCarriesNothing", "", "02005E100002", kInfra, Ndis802_11AuthModeOpen,
                 Ndis802_11WEPEnabled, {{0, "1A2B3C4D5F", true}}, "", "", JoinOutcome::NoTraffic},
        JoinCase{"Wep64RightKeyAtWrongTransmitIndex", "", "02005E100002", kInfra, Ndis802_11AuthModeOpen,
                 Ndis802_11WEPEnabled, {{0, "1A2B3C4D5E", false}, {1, "1A2B3C4D5E", true}}, "", "",
                 JoinOutcome::NoTraffic},
        JoinCase{"Wep64EncryptionOff", "", "02005E100002", kInfra, Ndis802_11AuthModeOpen, Ndis802_11WEPDisabled,
                 {{0, "1A2B3C4D5E", true}}, "", "", JoinOutcome::NoTraffic},
        JoinCase{"Wep128SharedRightKey", "", "02005E100003", kInfra, Ndis802_11AuthModeShared, Ndis802_11WEPEnabled,
                 {{1, "0102030405060708090A0B0C0D", true}}, "", "", JoinOutcome::Joined},
        JoinCase{"Wep128SharedWrongKeyRefused", "", "02005E100003", kInfra, Ndis802_11AuthModeShared,
                 Ndis802_11WEPEnabled, {{1, "0102030405060708090A0B0C0E", true}}, "", "", JoinOutcome::Refused},
        JoinCase{"Wep128SharedWithWepDisabledRefused", "", "02005E100003", kInfra, Ndis802_11AuthModeShared,
                 Ndis802_11WEPDisabled, {{1, "0102030405060708090A0B0C0D", true}}, "", "", JoinOutcome::Refused},
        JoinCase{"Wep128OpenSystemRefused", "", "02005E100003", kInfra, Ndis802_11AuthModeOpen, Ndis802_11WEPEnabled,
                 {{1, "0102030405060708090A0B0C0D", true}}, "", "", JoinOutcome::Refused},
        JoinCase{"WpaTkipRightKey", "", "02005E100004", kInfra, Ndis802_11AuthModeWPAPSK,
                 Ndis802_11Encryption2Enabled, {}, "tkip passphrase", "LabWPA-TKIP", JoinOutcome::Joined},
        JoinCase{"WpaTkipWrongPassphrase", "", "02005E100004", kInfra, Ndis802_11AuthModeWPAPSK,
                 Ndis802_11Encryption2Enabled, {}, "tkip passphrasE", "LabWPA-TKIP", JoinOutcome::Refused},
        JoinCase{"WpaTkipKeyOverWrongSsid", "", "02005E100004", kInfra, Ndis802_11AuthModeWPAPSK,
                 Ndis802_11Encryption2Enabled, {}, "tkip passphrase", "LabWPA-AES", JoinOutcome::Refused},
        JoinCase{"WpaTkipNetworkAskedForAes", "", "02005E100004", kInfra, Ndis802_11AuthModeWPAPSK,
                 Ndis802_11Encryption3Enabled, {}, "tkip passphrase", "LabWPA-TKIP", JoinOutcome::Refused},
        JoinCase{"WpaAesRightKey", "", "02005E100005", kInfra, Ndis802_11AuthModeWPAPSK, Ndis802_11Encryption3Enabled,
                 {}, "aes passphrase", "LabWPA-AES", JoinOutcome::Joined},
        JoinCase{"Wpa8021XNeverJoins", "", "02005E100006", kInfra, Ndis802_11AuthModeWPA,
                 Ndis802_11Encryption2Enabled, {}, "", "", JoinOutcome::Refused},
        JoinCase{"HiddenBySsidWithKeyOverRealName", "HiddenLab", "", kInfra, Ndis802_11AuthModeWPAPSK,
                 Ndis802_11Encryption2Enabled, {}, "hidden secret", "HiddenLab", JoinOutcome::Joined},
        JoinCase{"AdhocOpenBySsid", "PlayroomAdhoc", "", kAdhoc, Ndis802_11AuthModeOpen, Ndis802_11WEPDisabled, {},
                 "", "", JoinOutcome::Joined},
        JoinCase{"AdhocCellNotJoinedInInfrastructureMode", "PlayroomAdhoc", "", kInfra, Ndis802_11AuthModeOpen,
                 Ndis802_11WEPDisabled, {}, "", "", JoinOutcome::Refused},
        JoinCase{"WpaNoneRightKey", "SecureAdhoc", "", kAdhoc, Ndis802_11AuthModeWPANone,
                 Ndis802_11Encryption2Enabled, {}, "adhoc passphrase", "SecureAdhoc", JoinOutcome::Joined},
        JoinCase{"WpaNoneWrongKeyCarriesNothing", "SecureAdhoc", "", kAdhoc, Ndis802_11AuthModeWPANone,
                 Ndis802_11Encryption2Enabled, {}, "other passphrase", "SecureAdhoc", JoinOutcome::NoTraffic},
        JoinCase{"WpaPskOnAdhocCellRefused", "SecureAdhoc", "", kAdhoc, Ndis802_11AuthModeWPAPSK,
                 Ndis802_11Encryption2Enabled, {}, "adhoc passphrase", "SecureAdhoc", JoinOutcome::Refused},
        JoinCase{"RsnOnlyNeverJoins", "", "02005E10000F", kInfra, Ndis802_11AuthModeWPAPSK,
                 Ndis802_11Encryption3Enabled, {}, "rsn passphrase", "ModernRSN", JoinOutcome::Refused},
        JoinCase{"FiveGHzInMixedABG", "", "02005E10000A", kInfra, Ndis802_11AuthModeWPAPSK,
                 Ndis802_11Encryption3Enabled, {}, "five gigahertz", "Studio5G", JoinOutcome::Joined},
        JoinCase{"UnknownBssid", "", "02005E1000FF", kInfra, Ndis802_11AuthModeOpen, Ndis802_11WEPDisabled, {}, "",
                 "", JoinOutcome::Refused}),
    joinCaseName);

// Fixture for the tests that need more than one table row can say: what the card reports once
// joined, and what breaks a link. Each test starts with a fresh plugged card.
class CardJoins : public ::testing::Test {
protected:
    void SetUp() override { card.plugIn(); }
    // Sends the settings for a network without security but names no target, so the caller still
    // has to set an SSID to start the join.
    void openSettings(NDIS_802_11_NETWORK_INFRASTRUCTURE mode) {
        setValue(OID_802_11_INFRASTRUCTURE_MODE, mode);
        setValue(OID_802_11_AUTHENTICATION_MODE, Ndis802_11AuthModeOpen);
        setValue(OID_802_11_ENCRYPTION_STATUS, Ndis802_11WEPDisabled);
    }
    emu::EmulatedCard card{emu::loadEnvironment(emu::environmentsDir() / "demo.json")};
};

TEST_F(CardJoins, OneSsidTwoAccessPointsJoinsTheStrongest) {
    openSettings(Ndis802_11Infrastructure);
    setRecord(OID_802_11_SSID, ssidRecord("Campus"));
    ASSERT_TRUE(card.associated());
    // Two access points carry this name, so the BSSID is what shows which of them the card picked.
    EXPECT_EQ(card.associatedBssid(), (emu::MacAddress{0x02, 0x00, 0x5E, 0x10, 0x00, 0x0D}));
    // Frequencies are in kHz: 2462000 is 2462 MHz, channel 11, from (2462 - 2407) / 5. Once
    // joined, the configuration reports the network's channel.
    EXPECT_EQ(queryRecord<NDIS_802_11_CONFIGURATION>(OID_802_11_CONFIGURATION).DSConfig, 2462000U);
}

TEST_F(CardJoins, ConnectedCardReportsTheNetwork) {
    openSettings(Ndis802_11Infrastructure);
    // 26 letters and 6 digits make 32 characters, the longest SSID allowed, so the name fills the
    // record's array completely.
    setRecord(OID_802_11_SSID, ssidRecord("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
    ASSERT_TRUE(card.associated());
    const auto ssid = queryRecord<NDIS_802_11_SSID>(OID_802_11_SSID);
    EXPECT_EQ(ssid.SsidLength, 32U);
    // The length is passed because a full array leaves no room for a terminating zero; reading it
    // as a C string would run past its end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ssid.Ssid), 32), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    const auto bssid = queryRecord<emu::MacAddress>(OID_802_11_BSSID);
    EXPECT_EQ(bssid, (emu::MacAddress{0x02, 0x00, 0x5E, 0x10, 0x00, 0x0B}));
    EXPECT_EQ(queryRecord<NDIS_802_11_CONFIGURATION>(OID_802_11_CONFIGURATION).DSConfig, 2432000U);
    // The level is checked as a range from -80 to -74, so the test does not depend on one exact
    // reading.
    const LONG rssi = queryRecord<LONG>(OID_802_11_RSSI);
    EXPECT_GE(rssi, -80);
    EXPECT_LE(rssi, -74);
    // Two queries in a row must show both byte counters strictly higher, so a joined link has to
    // report moving traffic and not a frozen snapshot.
    const auto first = queryRecord<QW_802_11_LINK_STATUS>(OID_PRIV_LINK_STATUS);
    const auto second = queryRecord<QW_802_11_LINK_STATUS>(OID_PRIV_LINK_STATUS);
    EXPECT_GT(second.TxByteCount, first.TxByteCount);
    EXPECT_GT(second.RxByteCount, first.RxByteCount);
}

TEST_F(CardJoins, AdhocSsidWithNoCellStartsOneOnTheConfiguredFrequency) {
    openSettings(Ndis802_11IBSS);
    // The record is read first and only the frequency changed, so the other fields go back to the
    // card as it reported them.
    auto configuration = queryRecord<NDIS_802_11_CONFIGURATION>(OID_802_11_CONFIGURATION);
    configuration.DSConfig = 2484000;  // channel 14
    ASSERT_TRUE(setRecord(OID_802_11_CONFIGURATION, configuration));
    setRecord(OID_802_11_SSID, ssidRecord("NewCell"));
    ASSERT_TRUE(card.associated());
    EXPECT_EQ(card.associatedSsid(), "NewCell");
    // The new cell must keep channel 14 as configured, since there is no existing network whose
    // frequency could replace it.
    EXPECT_EQ(queryRecord<NDIS_802_11_CONFIGURATION>(OID_802_11_CONFIGURATION).DSConfig, 2484000U);
}

// What the station was told decides whether it can start a cell, and the cell
// it starts shows up in the next scan with the security it was given.
struct StartCellCase {
    const char* name;
    NDIS_802_11_AUTHENTICATION_MODE auth;
    NDIS_802_11_WEP_STATUS encryption;
    bool sendWepKey;
    bool sendWpaKey;
    bool starts;
    // This and wpaElement are compared only for a cell that starts; rows with starts false leave
    // them at 0 and false.
    ULONG privacy;
    bool wpaElement;
};
std::ostream& operator<<(std::ostream& out, const StartCellCase& c) { return out << c.name; }
std::string startCellName(const ::testing::TestParamInfo<StartCellCase>& param) { return param.param.name; }

class StartCell : public ::testing::TestWithParam<StartCellCase> {
protected:
    void SetUp() override { card.plugIn(); }
    emu::EmulatedCard card{emu::loadEnvironment(emu::environmentsDir() / "demo.json")};
};

// Goes through the card twice: first the join request decides whether a cell starts, then a scan
// is read back in chunks to find that cell and compare its name, mode, frequency and security with
// what was set.
TEST_P(StartCell, StartsOnlyWithUsableSecurityAndIsListedByTheNextScan) {
    const auto& c = GetParam();
    setValue(OID_802_11_INFRASTRUCTURE_MODE, Ndis802_11IBSS);
    setValue(OID_802_11_AUTHENTICATION_MODE, c.auth);
    setValue(OID_802_11_ENCRYPTION_STATUS, c.encryption);
    if (c.sendWepKey) {
        // Five bytes make a 40-bit WEP key. The flag without a number added means index 0, used
        // for sending.
        ASSERT_TRUE(set(OID_802_11_ADD_KEY, keyRecord(KEY_INDEX_TRANSMIT, {1, 2, 3, 4, 5})));
    }
    if (c.sendWpaKey) {
        // The key is handed over ready made as 32 bytes, the size of a pre-shared key, so no
        // passphrase is involved.
        ASSERT_TRUE(set(OID_PRIV_ADD_WPA_KEY, keyRecord(KEY_INDEX_TRANSMIT, std::vector<UCHAR>(32, 7), true)));
    }
    auto configuration = queryRecord<NDIS_802_11_CONFIGURATION>(OID_802_11_CONFIGURATION);
    configuration.DSConfig = 2462000;
    ASSERT_TRUE(setRecord(OID_802_11_CONFIGURATION, configuration));
    setRecord(OID_802_11_SSID, ssidRecord("OwnCell"));
    // This must be an ASSERT: if a cell that should start did not, the code below would read a
    // BSSID that is not there.
    ASSERT_EQ(card.associated(), c.starts);
    if (!c.starts) {
        return;
    }

    // The scan is asked for after the cell is up; a list gathered earlier could not contain it.
    query(OID_802_11_BSSID_LIST_SCAN_AS_SET, 4);
    const auto ownBssid = card.associatedBssid();
    int found = 0;
    // The first request opens the list and the following ones continue it until a chunk comes back
    // empty. A failed request ends the loop too, and the count after it then shows whether the
    // cell was missed.
    for (auto chunk = query(OID_802_11_BSSID_LIST, BSSID_LIST_CHUNK_BYTES); chunk.ok && chunk.written != 0;
         chunk = query(OID_PRIV_BSSID_LIST_NEXT, BSSID_LIST_CHUNK_BYTES)) {
        // Only the bytes written are parsed, as the rest of the buffer holds no entries. The span
        // does not own them, so the cursor lives inside the loop body and is gone before chunk is
        // replaced.
        BssidListCursor cursor(std::span(chunk.bytes).first(chunk.written));
        while (auto entry = cursor.next()) {
            // The comparison runs over the card's own six address bytes, so whatever follows them
            // in the record does not matter.
            if (!std::equal(ownBssid->begin(), ownBssid->end(), entry->fixed.MacAddress)) {
                continue;
            }
            ++found;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry->fixed.Ssid.Ssid), entry->fixed.Ssid.SsidLength),
                      "OwnCell");
            EXPECT_EQ(entry->fixed.InfrastructureMode, Ndis802_11IBSS);
            EXPECT_EQ(entry->fixed.Configuration.DSConfig, 2462000U);
            EXPECT_EQ(entry->fixed.Privacy, c.privacy);
            bool wpa = false;
            // The information elements begin with a fixed block of timestamp, beacon interval and
            // capabilities. It has no id or length, so it must be skipped or the cursor would take
            // its bytes for elements.
            ElementCursor elements(entry->ies().subspan(sizeof(NDIS_802_11_FIXED_IEs)));
            while (auto element = elements.next()) {
                // 221 is the vendor-specific element id, under which WPA is announced. The id
                // alone decides here, and one match among the elements is enough.
                wpa = wpa || element->id == 221;
            }
            EXPECT_EQ(wpa, c.wpaElement);
        }
    }
    // Counting over all chunks catches a cell that is missing as well as one listed twice, for
    // example at the border of two chunks.
    EXPECT_EQ(found, 1);
}

// WEP and WPA-None each appear with and without a key, and only the rows with one start a cell.
// WPA-PSK fails even with a key, since that mode needs an access point. Privacy is 1 for both
// secured cells, but only WPA-None adds the WPA element.
INSTANTIATE_TEST_SUITE_P(
    Card, StartCell,
    ::testing::Values(
        StartCellCase{"Open", Ndis802_11AuthModeOpen, Ndis802_11WEPDisabled, false, false, true, 0, false},
        StartCellCase{"WepWithKey", Ndis802_11AuthModeOpen, Ndis802_11WEPEnabled, true, false, true, 1, false},
        StartCellCase{"WepWithoutKey", Ndis802_11AuthModeOpen, Ndis802_11WEPEnabled, false, false, false, 0, false},
        StartCellCase{"SharedWithoutWep", Ndis802_11AuthModeShared, Ndis802_11WEPDisabled, false, false, false, 0,
                      false},
        StartCellCase{"WpaNoneWithKey", Ndis802_11AuthModeWPANone, Ndis802_11Encryption2Enabled, false, true, true, 1,
                      true},
        StartCellCase{"WpaNoneWithoutKey", Ndis802_11AuthModeWPANone, Ndis802_11Encryption3Enabled, false, false,
                      false, 0, false},
        StartCellCase{"WpaPskNeedsAnAccessPoint", Ndis802_11AuthModeWPAPSK, Ndis802_11Encryption2Enabled, false, true,
                      false, 0, false}),
    startCellName);

// Each way of losing the link starts from a new join, so a drop is caused by the step under test
// and not left over from the one before.
TEST_F(CardJoins, LinkDropsOnDisassociateRadioOffAndRemoval) {
    const auto joinCafe = [&] {
        openSettings(Ndis802_11Infrastructure);
        setRecord(OID_802_11_SSID, ssidRecord("CafeOpen"));
        // An ASSERT in a lambda leaves only the lambda; the test itself goes on after a failed
        // join.
        ASSERT_TRUE(card.associated());
    };
    joinCafe();
    set(OID_802_11_DISASSOCIATE, std::vector<std::byte>(4));
    EXPECT_FALSE(card.associated());

    // The radio value is a four-byte little-endian number, 0 for off and 1 for on. It is switched
    // on again before the next join, which would otherwise fail.
    joinCafe();
    set(OID_PRIV_RADIO, std::vector<std::byte>{std::byte{0}, std::byte{0}, std::byte{0}, std::byte{0}});
    EXPECT_FALSE(card.associated());
    setRecord(OID_802_11_SSID, ssidRecord("CafeOpen"));
    EXPECT_FALSE(card.associated()) << "no join with the radio off";
    set(OID_PRIV_RADIO, std::vector<std::byte>{std::byte{1}, std::byte{0}, std::byte{0}, std::byte{0}});

    joinCafe();
    // The hardware switch is separate from the radio request above and must drop the link by
    // itself, even with that request left at on.
    card.setHardwareRadio(false);
    EXPECT_FALSE(card.associated());
    card.setHardwareRadio(true);

    joinCafe();
    card.pull();
    EXPECT_FALSE(card.associated());
    // Plugging the card back in must not bring the old link back: the media state stays
    // disconnected until a new join.
    card.plugIn();
    EXPECT_EQ(queryRecord<ULONG>(OID_GEN_MEDIA_CONNECT_STATUS), NdisMediaStateDisconnected);
}

// The same requests are repeated under two modes, so only the mode can explain why each network is
// in or out of reach.
TEST_F(CardJoins, PhyModeDecidesTheBand) {
    setValue(OID_PRIV_PHY_MODE, PHY_11BG_MIXED);
    openSettings(Ndis802_11Infrastructure);
    setRecord(OID_802_11_SSID, ssidRecord("Ch165Net"));
    EXPECT_FALSE(card.associated()) << "5 GHz in b/g mode";
    setValue(OID_PRIV_PHY_MODE, PHY_11A);
    setRecord(OID_802_11_SSID, ssidRecord("CafeOpen"));
    EXPECT_FALSE(card.associated()) << "2.4 GHz in a mode";
    setRecord(OID_802_11_SSID, ssidRecord("Ch165Net"));
    EXPECT_TRUE(card.associated());
    // 5825000 kHz is channel 165, from (5825 - 5000) / 5, so the link really is in the 5 GHz band.
    EXPECT_EQ(queryRecord<NDIS_802_11_CONFIGURATION>(OID_802_11_CONFIGURATION).DSConfig, 5825000U);
}

TEST_F(CardJoins, CardWithout5GHzNeverJoinsThere) {
    // The fixture has already plugged the card in, so it is pulled, changed and plugged in again.
    card.pull();
    card.setSupports5GHz(false);
    card.plugIn();
    // The refused request leaves the card in the mode it had, and the join below is then tried in
    // that mode.
    EXPECT_FALSE(setValue(OID_PRIV_PHY_MODE, PHY_11ABG_MIXED)) << "a mode the card does not have";
    openSettings(Ndis802_11Infrastructure);
    setRecord(OID_802_11_SSID, ssidRecord("Ch165Net"));
    EXPECT_FALSE(card.associated());
}

// The IEEE 802.11i pass-phrase vectors: the card's reference for every WPA join.
TEST(PskKey, MatchesTheStandardVectors) {
    // Two lowercase digits per byte, to match the expected text: the 32-byte key becomes 64
    // characters, and pair also holds the terminating zero.
    const auto hex = [](const emu::PskKey& key) {
        std::string text;
        char pair[3];
        for (UCHAR b : key) {
            std::snprintf(pair, sizeof pair, "%02x", b);
            text += pair;
        }
        return text;
    };
    EXPECT_EQ(hex(emu::derivePskKey("password", std::vector<UCHAR>{'I', 'E', 'E', 'E'})),
              "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e");
    // A named string, because both iterators must come from the same object; two temporaries would
    // give an invalid range.
    const std::string ssid = "ThisIsASSID";
    EXPECT_EQ(hex(emu::derivePskKey("ThisIsAPassword", std::vector<UCHAR>(ssid.begin(), ssid.end()))),
              "0dc0d6eb90555ed6419756b9a15ec3e3209b63df707dd508d14581f8982721af");
}

}  // namespace
