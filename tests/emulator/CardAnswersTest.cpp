// What the card answers to each query, and how it treats bad requests: a short
// buffer, an unknown OID, a malformed record. None of them may change the card.
#include <gtest/gtest.h>

#include "CardRequests.h"
#include "emulator/CardCore.h"
#include "emulator/EmulatedCard.h"

namespace {

using namespace emutest;

// Reads demo.json anew on each call and returns it by value, so a test that changes its card
// cannot affect the next one.
emu::Environment demo() { return emu::loadEnvironment(emu::environmentsDir() / "demo.json"); }

struct SizeCase {
    const char* name;
    ULONG oid;
    std::size_t answerBytes;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SizeCase& c) { return out << c.name; }
// GoogleTest takes this as the suffix of the test name, so the names must be unique within the
// suite and hold no spaces or punctuation.
std::string sizeCaseName(const ::testing::TestParamInfo<SizeCase>& param) { return param.param.name; }

class QuerySizes : public ::testing::TestWithParam<SizeCase> {
protected:
    emu::CardCore core{demo(), 1};
};

// Straight at the card, so the registry's own capping cannot hide a write past
// the capacity: the guard bytes after it must stay untouched.
TEST_P(QuerySizes, AnswersItsSizeAndRefusesASmallerBuffer) {
    const auto& c = GetParam();
    // Eight guard bytes follow the answer: for the 36-byte SSID record the vector has 44 bytes,
    // the card is given the first 36, and the loop checks indexes 36 to 43.
    std::vector<std::byte> buffer(c.answerBytes + 8, std::byte{0xAB});
    // No case expects 99, so a match with the expected size proves that the card set the count
    // itself.
    std::uint32_t written = 99;
    EXPECT_EQ(core.handle(c.oid, {}, std::span(buffer).first(c.answerBytes), written), iokit::kIOReturnSuccess);
    EXPECT_EQ(written, c.answerBytes);
    for (std::size_t i = c.answerBytes; i < buffer.size(); ++i) {
        ASSERT_EQ(buffer[i], std::byte{0xAB}) << "written past the capacity at " << i;
    }

    // One byte too few, again with eight guard bytes behind. For the 1-byte radio answer the
    // capacity becomes 0, so the empty buffer is covered too. The loop below checks the whole
    // vector, because a refused query must not leave part of an answer.
    std::vector<std::byte> small(c.answerBytes - 1 + 8, std::byte{0xCD});
    EXPECT_EQ(core.handle(c.oid, {}, std::span(small).first(c.answerBytes - 1), written), iokit::kIOReturnNoSpace);
    // The count still held the size from the successful query, so zero here shows that a refusal
    // resets it.
    EXPECT_EQ(written, 0U);
    for (std::byte b : small) {
        ASSERT_EQ(b, std::byte{0xCD});
    }
}

// These sizes hold for the demo environment with 5 GHz support on: the network type list takes 16
// bytes, a 4-byte count and three 4-byte entries.
INSTANTIATE_TEST_SUITE_P(
    Card, QuerySizes,
    ::testing::Values(SizeCase{"MediaState", OID_GEN_MEDIA_CONNECT_STATUS, 4},
                      SizeCase{"MacAddress", OID_802_3_CURRENT_ADDRESS, 6}, SizeCase{"Ssid", OID_802_11_SSID, 36},
                      SizeCase{"NetworkTypes", OID_802_11_NETWORK_TYPES_SUPPORTED, 16},
                      SizeCase{"Configuration", OID_802_11_CONFIGURATION, 32},
                      SizeCase{"LinkStatus", OID_PRIV_LINK_STATUS, 16}, SizeCase{"Radio", OID_PRIV_RADIO, 1},
                      SizeCase{"PhyMode", OID_PRIV_PHY_MODE, 4}, SizeCase{"StaConfig", OID_PRIV_STA_CONFIG, 32},
                      SizeCase{"EepromVersion", OID_PRIV_EEPROM_VERSION, 4}),
    sizeCaseName);

TEST(CardAnswers, FixedFactsOfTheCard) {
    // The query helpers take no card argument but find it through the access object, so the card
    // has to exist and be plugged in before the first query.
    emu::EmulatedCard card(demo());
    card.plugIn();
    EXPECT_EQ(queryRecord<emu::MacAddress>(OID_802_3_CURRENT_ADDRESS),
              (emu::MacAddress{0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE}));
    const auto eeprom = queryRecord<std::array<UCHAR, 4>>(OID_PRIV_EEPROM_VERSION);
    EXPECT_EQ(eeprom[2], 1);
    EXPECT_EQ(eeprom[3], 5);
    EXPECT_EQ(query(OID_PRIV_RADIO, 1).bytes.at(0), std::byte{1});
    const auto config = queryRecord<QW_802_11_STA_CONFIG>(OID_PRIV_STA_CONFIG);
    EXPECT_EQ(config.HwRadioStatus, 1U);
    EXPECT_EQ(config.SystemErrorBitmap, 0U);
}

// The card's address and EEPROM version come from the environment's "card"
// object; loading an environment without one leaves the card as it is.
TEST(CardAnswers, EnvironmentsCardObjectSetsAddressAndEepromVersion) {
    // The version text is read as hex, two digits to a byte in the order written: "0A0B0210"
    // becomes 0A, 0B, 02, 10.
    emu::EmulatedCard card(emu::parseEnvironment(
        R"({"networks":[],"card":{"mac":"02-00-5E-AA-BB-CC","eepromVersion":"0A0B0210"}})", "card"));
    card.plugIn();
    const emu::MacAddress mac{0x02, 0x00, 0x5E, 0xAA, 0xBB, 0xCC};
    const std::array<UCHAR, 4> version{0x0A, 0x0B, 0x02, 0x10};
    EXPECT_EQ(queryRecord<emu::MacAddress>(OID_802_3_CURRENT_ADDRESS), mac);
    // The extra parentheses keep the macro from taking the comma in the array type as an argument
    // separator.
    EXPECT_EQ((queryRecord<std::array<UCHAR, 4>>(OID_PRIV_EEPROM_VERSION)), version);

    // The pull and plug after the load show that the values outlive a re-plug as well as an
    // environment without a card object.
    card.loadEnvironment(demo());
    card.pull();
    card.plugIn();
    EXPECT_EQ(queryRecord<emu::MacAddress>(OID_802_3_CURRENT_ADDRESS), mac);
    EXPECT_EQ((queryRecord<std::array<UCHAR, 4>>(OID_PRIV_EEPROM_VERSION)), version);

    // No re-plug follows this load: a new address has to show in the very next query.
    card.loadEnvironment(emu::parseEnvironment(R"({"networks":[],"card":{"mac":"02-00-5E-00-00-01"}})", "other"));
    EXPECT_EQ(queryRecord<emu::MacAddress>(OID_802_3_CURRENT_ADDRESS),
              (emu::MacAddress{0x02, 0x00, 0x5E, 0x00, 0x00, 0x01}));
}

TEST(CardAnswers, NetworkTypesListFiveGHzOnlyWhenTheCardHasIt) {
    emu::EmulatedCard card(demo());
    card.plugIn();
    auto types = query(OID_802_11_NETWORK_TYPES_SUPPORTED, NETWORK_TYPE_LIST_QUERY_BYTES);
    ASSERT_TRUE(types.ok);
    EXPECT_EQ(readRecord<ULONG>(types.bytes, 0), 3U);
    // Offset 12 is the third entry: 4 bytes of count, then two entries of 4 bytes each.
    EXPECT_EQ(readRecord<ULONG>(types.bytes, 12), static_cast<ULONG>(Ndis802_11OFDM5));

    // Changed while the card is plugged in, so the list must be built from the current setting at
    // each query.
    card.setSupports5GHz(false);
    types = query(OID_802_11_NETWORK_TYPES_SUPPORTED, NETWORK_TYPE_LIST_QUERY_BYTES);
    EXPECT_EQ(types.written, 12U);
    EXPECT_EQ(readRecord<ULONG>(types.bytes, 0), 2U);
    // The answer now ends at byte 12 (4 + 2 * 4). The helper zero-fills its buffer and does not
    // trim it to the written size, so a zero here means that no third entry was written behind the
    // count.
    EXPECT_EQ(readRecord<ULONG>(types.bytes, 12), 0U);
}

TEST(CardAnswers, UnknownOidsAndWrongDirectionsAreErrors) {
    emu::EmulatedCard card(demo());
    card.plugIn();
    EXPECT_FALSE(query(0x0D0101FF, 64).ok);
    EXPECT_FALSE(setValue(0x0D0101FF, 0));
    EXPECT_FALSE(query(OID_802_11_ADD_KEY, 64).ok) << "set-only OID queried";
    EXPECT_FALSE(setValue(OID_GEN_MEDIA_CONNECT_STATUS, 0)) << "query-only OID set";
}

// A malformed set is refused and leaves every setting as it was.
struct BadSetCase {
    const char* name;
    ULONG oid;
    std::vector<std::byte> bytes;
};

std::ostream& operator<<(std::ostream& out, const BadSetCase& c) { return out << c.name; }
std::string badSetName(const ::testing::TestParamInfo<BadSetCase>& param) { return param.param.name; }

// Overwrites just the leading Length field. The buffer keeps the 44 bytes that a 5-byte key needs
// (5 + 39), so Length and buffer size disagree unless 44 is passed.
std::vector<std::byte> keyWithLength(ULONG length) {
    auto record = keyRecord(KEY_INDEX_TRANSMIT, {1, 2, 3, 4, 5});
    writeRecord(std::span(record), length);
    return record;
}

// Changes the stated length alone: the record keeps its full size and the eight characters of the
// name, so a refusal can only come from the length.
std::vector<std::byte> ssidOfLength(ULONG length) {
    auto ssid = ssidRecord("CafeOpen");
    ssid.SsidLength = length;
    auto bytes = recordBytes(ssid);
    return {bytes.begin(), bytes.end()};
}

// The record followed by bytes its Length does not count, as a builder that
// sends its whole buffer would.
std::vector<std::byte> padded(std::vector<std::byte> record) {
    // For a 5-byte key, Length stays 44 while the buffer grows to 52 bytes.
    record.resize(record.size() + 8, std::byte{0});
    return record;
}

class BadSets : public ::testing::TestWithParam<BadSetCase> {};

TEST_P(BadSets, AreRefusedWithTheStateUnchanged) {
    emu::CardCore core(demo(), 1);
    core.setPresent(true);
    // A copy, since auto drops any reference; it therefore keeps the old settings while the
    // request below runs.
    const auto before = core.station();
    std::uint32_t written = 0;
    const auto& c = GetParam();
    // The request goes straight to the core, so the refusal is the card's own and not the access
    // object's. Any error code will do; the cases do not fix which one.
    EXPECT_NE(core.handle(c.oid | OID_SET_FLAG, c.bytes, {}, written), iokit::kIOReturnSuccess);
    const auto after = core.station();
    EXPECT_EQ(after.wepKeys, before.wepKeys);
    EXPECT_EQ(after.transmitKeyIndex, before.transmitKeyIndex);
    EXPECT_EQ(after.wpaKey, before.wpaKey);
    EXPECT_EQ(after.authentication, before.authentication);
    EXPECT_EQ(after.phyMode, before.phyMode);
    EXPECT_EQ(after.configuration.DSConfig, before.configuration.DSConfig);
    // Not being associated would also be true after a join that failed, so the check on the last
    // join is needed to show that the SSID cases stopped before any attempt.
    EXPECT_FALSE(core.associated());
    EXPECT_FALSE(core.lastJoin().has_value()) << "no join was tried";
}

// Many cases miss by one: 35 bytes for the 36-byte SSID record, 31 for the 32-byte configuration,
// 3 for a 4-byte mode, an SSID length of 33 where the field holds 32. Keep the other fields of a
// new case valid, as the 6-byte WEP key does with its correct Length of 45, so that the refusal
// has one possible cause.
INSTANTIATE_TEST_SUITE_P(
    Card, BadSets,
    ::testing::Values(
        BadSetCase{"KeyLengthIs28PlusKeyLength", OID_802_11_ADD_KEY, keyWithLength(28 + 5)},
        BadSetCase{"KeyLengthPastTheBuffer", OID_802_11_ADD_KEY, keyWithLength(5 + 39 + 1)},
        BadSetCase{"KeyBufferLongerThanLength", OID_802_11_ADD_KEY,
                   padded(keyRecord(KEY_INDEX_TRANSMIT, {1, 2, 3, 4, 5}))},
        BadSetCase{"RemoveKeyBufferLongerThanLength", OID_802_11_REMOVE_KEY, padded(removeKeyRecord(1))},
        BadSetCase{"WepKeyOf6Bytes", OID_802_11_ADD_KEY, keyRecord(0, {1, 2, 3, 4, 5, 6})},
        BadSetCase{"WepKeyIndex4", OID_802_11_ADD_KEY, keyRecord(4, {1, 2, 3, 4, 5})},
        BadSetCase{"WpaKeyOf31Bytes", OID_PRIV_ADD_WPA_KEY, keyRecord(KEY_INDEX_TRANSMIT, std::vector<UCHAR>(31), true)},
        BadSetCase{"KeyRecordCutShort", OID_802_11_ADD_KEY, std::vector<std::byte>(20)},
        BadSetCase{"RemoveKeyWrongLength", OID_802_11_REMOVE_KEY, std::vector<std::byte>(16)},
        BadSetCase{"SsidLength33", OID_802_11_SSID, ssidOfLength(33)},
        BadSetCase{"SsidCutShort", OID_802_11_SSID, std::vector<std::byte>(35)},
        BadSetCase{"AuthenticationModeMax", OID_802_11_AUTHENTICATION_MODE, asBytes({6, 0, 0, 0})},
        BadSetCase{"PhyModeOutOfRange", OID_PRIV_PHY_MODE, asBytes({4, 0, 0, 0})},
        BadSetCase{"ConfigurationCutShort", OID_802_11_CONFIGURATION, std::vector<std::byte>(31)},
        BadSetCase{"AuthenticationCutShort", OID_802_11_AUTHENTICATION_MODE, std::vector<std::byte>(3)}),
    badSetName);

}  // namespace
