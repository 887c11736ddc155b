// The request the connect action builds from a scan entry and the settings the
// dialogs handed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SurveyEntries.h"
#include "records/ByteCursor.h"
#include "joining/ConnectRequest.h"
#include "platform/log/Log.h"

using namespace surveytest;

namespace {

// Checks the path from one scan entry to a finished connect request. A shape becomes a one-entry
// list, PlanConnect reads the entry and says whether and how it can be joined, ConnectSettings
// holds what the dialogs handed over, and BuildConnectRequest combines the three. The settings
// must be filled before the request is built, and building also writes the network's name into
// them. The last tests cover the reasons for refusing a network and the words shown when a join is
// refused or fails.
struct Built {
    Bytes bytes;
    BssidEntry entry;
};

Built built(const EntryShape& shape) {
    Built b{list({entry(shape)}), {}};
    // The cursor walks the bytes stored in the result, not a temporary, so the list lives as long
    // as the entry read from it. The list holds exactly one entry, so next() is dereferenced
    // without a check.
    BssidListCursor cursor(b.bytes);
    b.entry = *cursor.next();
    return b;
}

// Copies the fixed part of a key block into a struct, because the bytes need not be aligned for
// one. A block that is too short fails the expectation but is copied only as far as it goes,
// leaving the rest zero.
NDIS_802_11_KEY header(const KeyBlock& block) {
    NDIS_802_11_KEY h{};
    EXPECT_GE(block.size(), sizeof(h));
    std::memcpy(&h, block.data(), std::min(block.size(), sizeof(h)));
    return h;
}

// The view leaves out the terminating zero and owns nothing, so the string must outlive the call
// that uses it.
std::span<const UCHAR> text(const char* t) { return {reinterpret_cast<const UCHAR*>(t), std::strlen(t)}; }

// authen is 0 for open, 1 for shared key and 2 for a WPA key. encry depends on it: with WEP 0 is
// off and 1 on, with WPA 0 is TKIP and 1 is CCMP. sel counts from zero, so 2 means key 3.
void receive(ConnectSettings& s, int authen, int encry, int sel, std::array<const char*, 4> keys, const char* psk) {
    std::array<std::span<const UCHAR>, 4> spans;
    for (std::size_t i = 0; i < 4; ++i) {
        spans[i] = text(keys[i]);
    }
    s.ReceiveWEPsetting(authen, encry, sel, spans, text(psk));
}

// Takes the 32 bytes at offsets 28 to 59, so the block must hold at least 60.
Bytes keyMaterial(const KeyBlock& block) { return Bytes(block.begin() + 28, block.begin() + 60); }

// The last two members are compared only where asks is true; in the other cases their values have
// no effect.
struct PlanCase {
    const char* name;
    ULONG privacy;
    ULONG mode;
    Bytes elements;
    unsigned kind;
    bool asks;
    int authen;
    int encry;
};

// GoogleTest prints a parameter through this operator when a case fails, so the output shows the
// name.
std::ostream& operator<<(std::ostream& os, const PlanCase& c) { return os << c.name; }

class Plan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plan, PresetsTheSecurityDialogByTheEntry) {
    const PlanCase& c = GetParam();
    EntryShape shape;
    shape.privacy = c.privacy;
    shape.mode = c.mode;
    shape.elements = c.elements;
    const auto b = built(shape);
    const ConnectPlan plan = PlanConnect(b.entry);
    EXPECT_EQ(plan.wpaKind, c.kind);
    // Among these cases kind 1, WPA with 802.1X, is the one that cannot be joined; 0 has no WPA
    // element, 2 is a WPA key and 3 the same in an ad hoc network.
    EXPECT_EQ(plan.joinable, c.kind != 1);
    EXPECT_EQ(plan.asksSecurity, c.asks);
    if (c.asks) {
        EXPECT_EQ(plan.presetAuthenType, c.authen);
        EXPECT_EQ(plan.presetEncryType, c.encry);
    }
}

// The arguments of wpaElement are the group cipher, the pairwise ciphers and the key management,
// where cipher 2 is TKIP and 4 is CCMP, and management 1 is 802.1X and 2 a preshared key. A WPA
// element brings up the dialog even with the privacy bit clear. Case names become test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Plan,
    ::testing::Values(PlanCase{"Open", 0, 1, {}, 0, false, 0, 1}, PlanCase{"Wep", 1, 1, {}, 0, true, 0, 1},
                      PlanCase{"PskTkip", 1, 1, wpaElement(2, {2}, {2}), 2, true, 2, 0},
                      PlanCase{"PskCcmp", 1, 1, wpaElement(4, {4}, {2}), 2, true, 2, 1},
                      PlanCase{"PskWithoutPrivacyBit", 0, 1, wpaElement(2, {2}, {2}), 2, true, 2, 0},
                      PlanCase{"WpaNoneAdHoc", 1, 0, wpaElement(2, {2}, {2}), 3, true, 2, 0},
                      PlanCase{"Wpa8021X", 1, 1, wpaElement(2, {2}, {1}), 1, true, 0, 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ConnectRequest, OpenInfrastructureJoinsByBssid) {
    const auto b = built({});
    ConnectSettings s;
    const auto r = BuildConnectRequest(b.entry, PlanConnect(b.entry), false, s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bBssid, YES);
    EXPECT_EQ(r->BSSID[1], 0x0C);
    // The target is the BSSID, so the request carries no name, while the settings still record the
    // entry's four-character one, checked last.
    EXPECT_EQ(r->SSID.SsidLength, 0u);
    EXPECT_EQ(r->enumAuthenMode, Ndis802_11AuthModeOpen);
    EXPECT_EQ(r->enumEncryStatus, Ndis802_11WEPDisabled);
    EXPECT_EQ(r->enumNetworkType, Ndis802_11Infrastructure);
    EXPECT_EQ(r->enumPreamType, Qw802_11PreambleAuto);
    // 2347 is the usual upper limit of the RTS threshold, above which no frame triggers the
    // handshake.
    EXPECT_EQ(r->lRtsThre, 2347u);
    EXPECT_EQ(r->bDisassociate, YES);
    EXPECT_EQ(r->lWPAKeyLen() + r->lWEPKeyLen(1) + r->lWEPKeyLen(4), 0u);
    EXPECT_EQ(s.SsidSet.SsidLength, 4u);
}

TEST(ConnectRequest, OpenAdHocJoinsBySsidWithoutFrequency) {
    EntryShape shape;
    shape.mode = Ndis802_11IBSS;
    shape.ssid = "cell";
    const auto b = built(shape);
    ConnectSettings s;
    const auto r = BuildConnectRequest(b.entry, PlanConnect(b.entry), false, s);
    ASSERT_TRUE(r);
    // Ad hoc reverses the targeting: the name is filled in, the BSSID is not used and the
    // frequency stays 0.
    EXPECT_EQ(r->bBssid, NO);
    EXPECT_EQ(r->SSID.SsidLength, 4u);
    EXPECT_EQ(std::memcmp(r->SSID.Ssid, "cell", 4), 0);
    EXPECT_EQ(r->lFreq, 0u);
}

TEST(ConnectRequest, WepKeysOneAndThreeWithKeyThreeTransmitting) {
    EntryShape shape;
    shape.privacy = 1;
    const auto b = built(shape);
    ConnectSettings s;
    receive(s, 0, 1, 2, {"abcde", "", "0123456789abc", ""}, "");
    const auto r = BuildConnectRequest(b.entry, PlanConnect(b.entry), true, s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->enumAuthenMode, Ndis802_11AuthModeOpen);
    EXPECT_EQ(r->enumEncryStatus, Ndis802_11WEPEnabled);
    EXPECT_EQ(header(r->pWEPKey1).KeyIndex, 0u);
    // Block lengths are 39 plus the key: 39 + 5 = 44 here and 39 + 13 = 52 for key 3. An empty key
    // yields no block.
    EXPECT_EQ(r->lWEPKeyLen(1), 44u);
    // The top bit marks the key used for sending and the low bits count from zero, so key 3 as the
    // transmit key is 0x80000002.
    EXPECT_EQ(header(r->pWEPKey3).KeyIndex, 0x80000002u);
    EXPECT_EQ(r->lWEPKeyLen(3), 52u);
    EXPECT_EQ(r->lWEPKeyLen(2) + r->lWEPKeyLen(4) + r->lWPAKeyLen(), 0u);
}

TEST(ConnectRequest, SharedKeyWithNoneKeepsWepDisabled) {
    EntryShape shape;
    shape.privacy = 1;
    const auto b = built(shape);
    ConnectSettings s;
    // Encryption 0 with shared key authentication: the status stays disabled, yet the key must
    // still be in the request, because that authentication proves knowledge of it.
    receive(s, 1, 0, 0, {"abcde", "", "", ""}, "");
    const auto r = BuildConnectRequest(b.entry, PlanConnect(b.entry), true, s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->enumAuthenMode, Ndis802_11AuthModeShared);
    EXPECT_EQ(r->enumEncryStatus, Ndis802_11WEPDisabled);
    EXPECT_EQ(header(r->pWEPKey1).KeyIndex, 0x80000000u);
}

// IEEE 802.11i, annex H.4: "password" with SSID "IEEE".
const Bytes kIeeeVector = hex("f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e");

TEST(ConnectRequest, PassphraseIsDerivedWithTheEntrysName) {
    EntryShape shape;
    shape.ssid = "IEEE";
    shape.privacy = 1;
    shape.elements = wpaElement(4, {4}, {2});
    const auto b = built(shape);
    ConnectSettings s;
    receive(s, 2, 1, 0, {"", "", "", ""}, "password");
    const auto r = BuildConnectRequest(b.entry, PlanConnect(b.entry), true, s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->enumAuthenMode, Ndis802_11AuthModeWPAPSK);
    EXPECT_EQ(r->enumEncryStatus, Ndis802_11Encryption3Enabled);
    // 39 + 32 = 71. The check is fatal because keyMaterial reads up to byte 60 and a shorter block
    // would be overrun.
    ASSERT_EQ(r->lWPAKeyLen(), 71u);
    EXPECT_EQ(header(r->pWPAKey).KeyIndex, 0x80000000u);
    // The network name is the salt of the derivation, so the known result appears only if the
    // entry's own name went in.
    EXPECT_EQ(keyMaterial(r->pWPAKey), kIeeeVector);
}

TEST(ConnectRequest, SixtyFourHexDigitsAreTheKeyItself) {
    EntryShape shape;
    shape.mode = Ndis802_11AutoUnknown;
    shape.elements = wpaElement(2, {2}, {2});
    const auto b = built(shape);
    ConnectSettings s;
    // The same key as the vector, in capitals: 64 hex digits are decoded to 32 bytes in either
    // case and not hashed with the name.
    receive(s, 2, 0, 0, {"", "", "", ""}, "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E");
    const auto r = BuildConnectRequest(b.entry, PlanConnect(b.entry), true, s);
    ASSERT_TRUE(r);
    // The entry's mode is neither infrastructure nor ad hoc, and a WPA key then gives WPA-None,
    // still targeted by BSSID.
    EXPECT_EQ(r->enumAuthenMode, Ndis802_11AuthModeWPANone);
    EXPECT_EQ(r->enumEncryStatus, Ndis802_11Encryption2Enabled);
    EXPECT_EQ(r->bBssid, YES);
    EXPECT_EQ(keyMaterial(r->pWPAKey), kIeeeVector);
}

TEST(ConnectRequest, HiddenNetworkUsesTheTypedNameForKeyAndTarget) {
    EntryShape shape;
    shape.ssid = "";
    shape.privacy = 1;
    shape.elements = wpaElement(2, {2}, {2});
    const auto b = built(shape);
    const ConnectPlan plan = PlanConnect(b.entry);
    ASSERT_TRUE(plan.hidden);
    ConnectSettings s;
    ASSERT_TRUE(s.ReceiveHiddenSSID(text("IEEE")));
    // Receiving the typed name only stores it; this call puts it to use. It has to come before the
    // request is built, since both the key and the target depend on the name.
    s.UseHiddenSsid();
    receive(s, 2, 0, 0, {"", "", "", ""}, "password");
    const auto r = BuildConnectRequest(b.entry, plan, true, s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bBssid, NO);
    EXPECT_EQ(r->SSID.SsidLength, 4u);
    EXPECT_EQ(std::memcmp(r->SSID.Ssid, "IEEE", 4), 0);
    EXPECT_EQ(keyMaterial(r->pWPAKey), kIeeeVector);
}

TEST(ConnectRequest, KeyThatCannotBeDerivedBuildsNoRequest) {
    EntryShape shape;
    shape.elements = wpaElement(2, {2}, {2});
    const auto b = built(shape);
    ConnectSettings s;
    // Nine characters is a valid length, so the control character alone makes the derivation fail:
    // a passphrase may hold only printable ASCII.
    receive(s, 2, 0, 0, {"", "", "", ""}, "pass\x01word");
    std::vector<std::string> lines;
    // The sink keeps a reference to the local vector, so it is taken out again below before that
    // vector goes away. The check in between is non-fatal for the same reason: a fatal one would
    // return and leave the sink installed.
    qwlog::setSinkForTests([&lines](std::string_view line) { lines.emplace_back(line); });
    EXPECT_FALSE(BuildConnectRequest(b.entry, PlanConnect(b.entry), true, s));
    qwlog::setSinkForTests({});
    const auto failure = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("!!!! SiteSurveyPageController - OnConnect - ") && line.ends_with(" !!!!\n");
    });
    // The line is written only when the debug switch is on, so the expected count follows the
    // build.
    EXPECT_EQ(failure, qwlog::kDebugSwitch ? 1 : 0);
    for (const auto& line : lines) {
        // The passphrase must not reach the log, not even in the message about its failure.
        EXPECT_EQ(line.find("pass\x01word"), std::string::npos) << line;
    }
}

TEST(ConnectRequest, OverstatedNameLengthIsCutToThirtyTwo) {
    EntryShape shape;
    shape.ssid = std::string(32, 'x');
    // The entry claims far more name than its 32-byte field holds; copying by that length would
    // run past the field.
    shape.ssidLength = 0x7FFFFFFF;
    const auto b = built(shape);
    ConnectSettings s;
    ASSERT_TRUE(BuildConnectRequest(b.entry, PlanConnect(b.entry), false, s));
    EXPECT_EQ(s.SsidSet.SsidLength, 32u);
}

TEST(ConnectSettings, HandOversAreBoundedAndKeptUntilTheNext) {
    ConnectSettings s;
    // Each kind of overlong input is handled differently. A 34-character name is refused and the
    // length stays 0, a 14-character key is dropped to length 0 because 13 is the longest, and an
    // 80-character passphrase is cut to 64.
    EXPECT_FALSE(s.ReceiveHiddenSSID(text("0123456789012345678901234567890123")));
    EXPECT_EQ(s.HiddenSSIDlen, 0);
    ASSERT_TRUE(s.ReceiveHiddenSSID(text("01234567890123456789012345678901")));
    EXPECT_EQ(s.HiddenSSIDlen, 32);

    receive(s, 0, 1, 1, {"", "0123456789abcd", "abcde", ""}, "");
    EXPECT_EQ(s.KeyLen[1], 0);  // longer than a key can be
    EXPECT_EQ(s.KeyLen[2], 5);
    const std::string longText(80, 'p');
    s.ReceiveWEPsetting(2, 0, 0, {}, text(longText.c_str()));
    EXPECT_EQ(s.WPAPSKlen, 64);
    // Each hand-over replaces all four keys, so the one stored a moment ago is gone after a call
    // with empty spans.
    EXPECT_EQ(s.KeyLen[2], 0);
}

}  // namespace

namespace {

// Networks the card cannot join are refused for their own reason, and the
// words name the network and the cause; a join that was sent says what to check.
TEST(ConnectRefusal, EachNetworkTheCardCannotJoinHasItsReason) {
    struct Case {
        const char* name;
        Bytes elements;
        JoinRefusal refusal;
    };
    // An RSN element: id 30, 14 hex for 20 bytes, version 1, CCMP as group cipher and as the one
    // pairwise cipher, then one key management suite. The two differ only there: 02 is a preshared
    // key and 01 is 802.1X.
    const Bytes rsnPsk = hex("30 14 0100 000fac04 0100 000fac04 0100 000fac02 0000");
    const Bytes rsn8021X = hex("30 14 0100 000fac04 0100 000fac04 0100 000fac01 0000");
    Bytes mixed = rsnPsk;
    const Bytes wpa = wpaElement(2, {2}, {2});
    mixed.insert(mixed.end(), wpa.begin(), wpa.end());
    // RSN alone is refused as WPA2 whatever its key management, so the 802.1X one does not count
    // as Enterprise. A WPA element beside it makes the network joinable again.
    const Case cases[] = {
        {"Wpa2Psk", rsnPsk, JoinRefusal::Wpa2Only},
        {"Wpa2Enterprise", rsn8021X, JoinRefusal::Wpa2Only},
        {"WpaEnterprise", wpaElement(2, {2}, {1}), JoinRefusal::Enterprise},
        {"MixedWpaAndWpa2", mixed, JoinRefusal::None},
        {"WpaPsk", wpa, JoinRefusal::None},
    };
    for (const Case& c : cases) {
        EntryShape shape;
        shape.privacy = 1;
        shape.elements = c.elements;
        const auto b = built(shape);
        const ConnectPlan plan = PlanConnect(b.entry);
        EXPECT_EQ(plan.refusal, c.refusal) << c.name;
        EXPECT_EQ(plan.joinable, c.refusal == JoinRefusal::None) << c.name;
    }
}

TEST(JoinWords, SayTheCauseAndWhatToCheck) {
    EXPECT_EQ(RefusalText(JoinRefusal::Enterprise, "CorpWPA"),
              "CorpWPA needs an enterprise sign-in (802.1X), which this card cannot do");
    EXPECT_EQ(RefusalText(JoinRefusal::Wpa2Only, "ModernRSN"),
              "ModernRSN offers WPA2 only, and this card cannot join WPA2-only networks");
    // Without a name, as with a hidden network, the sentence needs another subject.
    EXPECT_EQ(RefusalText(JoinRefusal::Wpa2Only, ""),
              "This network offers WPA2 only, and this card cannot join WPA2-only networks");
    EXPECT_EQ(RefusalText(JoinRefusal::None, "Cafe"), "");
    EXPECT_EQ(JoinFailureText("LabWPA-TKIP", JoinSecurity::Wpa),
              "Could not join LabWPA-TKIP: the network did not accept the key");
    EXPECT_EQ(JoinFailureText("OfficeWEP128", JoinSecurity::Wep),
              "Could not join OfficeWEP128: check the key, the key number and Open System or Shared Key");
    EXPECT_EQ(JoinFailureText("Cafe", JoinSecurity::Open), "Could not join Cafe");
}

TEST(JoinWords, TheSecurityOfABuiltRequestFollowsItsModes) {
    const auto of = [](NDIS_802_11_AUTHENTICATION_MODE authen, NDIS_802_11_ENCRYPTION_STATUS encry) {
        PROFILE_DATA r;
        r.enumAuthenMode = authen;
        r.enumEncryStatus = encry;
        return JoinSecurityOf(r);
    };
    EXPECT_EQ(of(Ndis802_11AuthModeOpen, Ndis802_11WEPDisabled), JoinSecurity::Open);
    EXPECT_EQ(of(Ndis802_11AuthModeOpen, Ndis802_11WEPEnabled), JoinSecurity::Wep);
    // Shared key authentication relies on a WEP key, so it counts as WEP even with encryption
    // disabled.
    EXPECT_EQ(of(Ndis802_11AuthModeShared, Ndis802_11WEPDisabled), JoinSecurity::Wep);
    EXPECT_EQ(of(Ndis802_11AuthModeWPAPSK, Ndis802_11Encryption2Enabled), JoinSecurity::Wpa);
    EXPECT_EQ(of(Ndis802_11AuthModeWPANone, Ndis802_11Encryption3Enabled), JoinSecurity::Wpa);
}

TEST(JoinWords, TheSecurityOfAJoinFollowsWhatTheDialogHandedOver) {
    ConnectPlan asks;
    asks.asksSecurity = true;
    ConnectSettings s;
    receive(s, 2, 0, 0, {"", "", "", ""}, "passphrase");
    EXPECT_EQ(JoinSecurityOf(asks, true, s), JoinSecurity::Wpa);
    // The passphrase is still in the settings, but with the flag false they are not consulted, so
    // leftovers from an earlier dialog cannot change the answer.
    EXPECT_EQ(JoinSecurityOf(asks, false, s), JoinSecurity::Open);
    receive(s, 1, 0, 0, {"abcde", "", "", ""}, "");
    EXPECT_EQ(JoinSecurityOf(asks, true, s), JoinSecurity::Wep);
    receive(s, 0, 1, 0, {"abcde", "", "", ""}, "");
    EXPECT_EQ(JoinSecurityOf(asks, true, s), JoinSecurity::Wep);
    // Open authentication counts as WEP only with encryption on: the call before this one had
    // encry 1, and here it is 0.
    receive(s, 0, 0, 0, {"", "", "", ""}, "");
    EXPECT_EQ(JoinSecurityOf(asks, true, s), JoinSecurity::Open);
    EXPECT_EQ(JoinSecurityOf(ConnectPlan{}, true, s), JoinSecurity::Open);
}

}  // namespace
