// Faults a test can switch on, and the journal tests assert sequences with.
#include <gtest/gtest.h>

#include "CardRequests.h"
#include "emulator/CardCore.h"
#include "emulator/EmulatedCard.h"
#include "emulator/PskKey.h"

namespace {

using namespace emutest;

// Drives an emulated card through the request helpers, switches faults on, and reads back both the
// answers and the journal of requests. The fixture plugs in a card with the demo environment
// before each test, since a pulled card has no registration and answers no query. The tests named
// Journal use a bare CardCore instead, marked present by hand, to push enough requests through it
// to reach the journal's limits. The last test checks that printing the journal does not reveal
// keys.
class CardFaults : public ::testing::Test {
protected:
    void SetUp() override { card.plugIn(); }
    emu::EmulatedCard card{emu::loadEnvironment(emu::environmentsDir() / "demo.json")};
};

TEST_F(CardFaults, PulledCardIsGoneUntilPutBack) {
    card.pull();
    EXPECT_FALSE(card.pluggedIn());
    // Anyone who keeps the registration across a pull must expect null here.
    EXPECT_EQ(card.registration(), nullptr);
    auto status = query(OID_GEN_MEDIA_CONNECT_STATUS, 4);
    EXPECT_FALSE(status.ok);
    card.plugIn();
    EXPECT_TRUE(query(OID_GEN_MEDIA_CONNECT_STATUS, 4).ok);
}

TEST_F(CardFaults, HardwareRadioAndEepromBitsShowInTheStationConfiguration) {
    card.setHardwareRadio(false);
    card.setEepromError(true);
    const auto config = queryRecord<QW_802_11_STA_CONFIG>(OID_PRIV_STA_CONFIG);
    EXPECT_EQ(config.HwRadioStatus, 0U);
    // An EEPROM error is reported in bit 0 of the bitmap.
    EXPECT_EQ(config.SystemErrorBitmap & 1U, 1U);
    // A set cannot switch the hardware's bits.
    auto changed = config;
    changed.HwRadioStatus = 1;
    changed.SystemErrorBitmap = 0;
    // An ordinary setting changed in the same record shows that the set was applied, and that the
    // hardware bits were held back instead of the whole record being ignored.
    changed.EnableTxBurst = 1;
    ASSERT_TRUE(setRecord(OID_PRIV_STA_CONFIG, changed));
    const auto after = queryRecord<QW_802_11_STA_CONFIG>(OID_PRIV_STA_CONFIG);
    EXPECT_EQ(after.HwRadioStatus, 0U);
    EXPECT_EQ(after.SystemErrorBitmap, 1U);
    EXPECT_EQ(after.EnableTxBurst, 1U);
}

TEST_F(CardFaults, FailingAndShortOidsAtCardAndRegistryLevel) {
    card.failOid(OID_PRIV_PHY_MODE);
    EXPECT_FALSE(query(OID_PRIV_PHY_MODE, 4).ok);
    // One failing OID covers both directions, the query above and this set.
    EXPECT_FALSE(setValue(OID_PRIV_PHY_MODE, PHY_11B));
    card.shortenOid(OID_802_11_SSID, 4);
    auto ssid = query(OID_802_11_SSID, 36);
    // A shortened answer still reports success; only the written count, 4 instead of 36, gives it
    // away. The full 36 bytes are a 4-byte length and 32 bytes of SSID.
    EXPECT_TRUE(ssid.ok);
    EXPECT_EQ(ssid.written, 4U);
    card.clearFaults();
    EXPECT_TRUE(query(OID_PRIV_PHY_MODE, 4).ok);
    EXPECT_EQ(query(OID_802_11_SSID, 36).written, 36U);

    ASSERT_NE(card.registration(), nullptr);
    // The card's own faults were cleared above, so this failure can only come from the
    // registration.
    card.registration()->failSelector(OID_PRIV_RADIO);
    EXPECT_FALSE(query(OID_PRIV_RADIO, 1).ok);
}

TEST_F(CardFaults, CardPutBackForgetsWhatItWasTold) {
    ASSERT_TRUE(setValue(OID_PRIV_PHY_MODE, PHY_11B));
    card.pull();
    card.plugIn();
    // The mode set before the pull is gone and the mixed mode is back, so settings do not outlive
    // a pull.
    EXPECT_EQ(queryRecord<ULONG>(OID_PRIV_PHY_MODE), static_cast<ULONG>(PHY_11ABG_MIXED));
}

TEST_F(CardFaults, JournalHoldsEveryRequestInOrder) {
    // Starts from an empty journal so that the positions below match the four requests.
    card.clearJournal();
    setValue(OID_802_11_AUTHENTICATION_MODE, Ndis802_11AuthModeWPAPSK);
    query(OID_802_11_BSSID_LIST_SCAN_AS_SET, 4);  // sent through the query path, as the utility does
    query(OID_802_11_BSSID_LIST, BSSID_LIST_CHUNK_BYTES);
    // A refused request is journaled too, with its failing result.
    query(0x0D0101FF, 4);

    const auto& journal = card.journal();
    ASSERT_EQ(journal.size(), 4U);
    EXPECT_EQ(journal[0].selector, OID_802_11_AUTHENTICATION_MODE | OID_SET_FLAG);
    EXPECT_TRUE(journal[0].isSet);
    EXPECT_EQ(journal[0].oid(), OID_802_11_AUTHENTICATION_MODE);
    // WPA-PSK is 4 in the enumeration, stored as a 32-bit little-endian number.
    EXPECT_EQ(journal[0].input, asBytes({4, 0, 0, 0}));
    EXPECT_EQ(journal[0].capacity, 0U);
    EXPECT_EQ(journal[1].selector, OID_802_11_BSSID_LIST_SCAN_AS_SET);
    EXPECT_EQ(journal[1].capacity, 4U) << "the scan travels the query path";
    EXPECT_FALSE(journal[2].isSet);
    EXPECT_EQ(journal[2].capacity, BSSID_LIST_CHUNK_BYTES);
    EXPECT_GT(journal[2].written, 4U);
    EXPECT_NE(journal[3].result, iokit::kIOReturnSuccess);
    EXPECT_EQ(card.scalarCalls(), 4U);
}

TEST(Journal, KeepsTheLatestRequestsWithinItsLimit) {
    emu::CardCore core(emu::loadEnvironment(emu::environmentsDir() / "empty.json"), 1);
    core.setPresent(true);
    std::array<std::byte, 4> buffer{};
    std::uint32_t written = 0;
    // More than twice the limit, so old entries have to be dropped on the way.
    const std::size_t sent = emu::CardCore::kJournalLimit * 2 + 5;
    for (std::size_t i = 0; i < sent; ++i) {
        // Only the last request carries a different OID, which lets the check at the end recognise
        // it.
        const ULONG oid = i + 1 == sent ? OID_PRIV_PHY_MODE : OID_GEN_MEDIA_CONNECT_STATUS;
        core.handle(oid, buffer, buffer, written);
    }
    const auto journal = core.journalCopy();
    EXPECT_LE(journal.size(), emu::CardCore::kJournalLimit);
    // Old entries may be dropped in blocks, but at least half the limit must remain.
    EXPECT_GE(journal.size(), emu::CardCore::kJournalLimit / 2);
    EXPECT_EQ(journal.back().oid(), OID_PRIV_PHY_MODE) << "the newest request is kept";
}

// 16,384 list-sized sets once took a daemon past a gigabyte: an entry keeps
// only the start of its input, and the journal a bound in bytes.
TEST(Journal, StaysWithinItsByteBoundHoweverLargeTheRequests) {
    emu::CardCore core(emu::loadEnvironment(emu::environmentsDir() / "empty.json"), 1);
    core.setPresent(true);
    std::vector<std::byte> large(65536, std::byte{0x5A});
    std::uint32_t written = 0;
    // 600 sets of 65,536 bytes offer over 39 million bytes of input in total.
    for (std::size_t i = 0; i < 600; ++i) {
        core.handle(OID_802_11_SSID | OID_SET_FLAG, large, {}, written);
        // Checked after each request, so going over the bound even briefly fails.
        EXPECT_LE(core.journalBytes(), emu::CardCore::kJournalByteLimit);
    }
    const auto journal = core.journalCopy();
    ASSERT_FALSE(journal.empty());
    // The full length is recorded beside the shortened input, which is how the printout can still
    // say in=65536.
    EXPECT_EQ(journal.back().inputLength, large.size());
    EXPECT_EQ(journal.back().input.size(), emu::kJournalKeptInputBytes);
    const std::string line = emu::formatJournalEntry(journal.back());
    EXPECT_NE(line.find("in=65536"), std::string::npos) << line;
    EXPECT_NE(line.find("..."), std::string::npos) << line;

    const auto printed = core.journalForPrinting();
    ASSERT_EQ(printed.size(), journal.size());
    // The copy for printing keeps only as much input as a line shows.
    EXPECT_EQ(printed.back().input.size(), emu::kJournalShownInputBytes);
    EXPECT_EQ(emu::formatJournalEntry(printed.back()), line) << "the printout is the same from the part it keeps";
}

TEST_F(CardFaults, JournalPrintoutMasksKeyMaterial) {
    card.clearJournal();
    set(OID_802_11_ADD_KEY, keyRecord(KEY_INDEX_TRANSMIT, {0xA1, 0xB2, 0xC3, 0xD4, 0xE5}));
    const auto psk = emu::derivePskKey("tkip passphrase", std::vector<UCHAR>{'L', 'a', 'b'});
    set(OID_PRIV_ADD_WPA_KEY, keyRecord(KEY_INDEX_TRANSMIT, {psk.begin(), psk.end()}, true));
    set(OID_802_11_ADD_KEY, std::vector<std::byte>(10, std::byte{0xA1}));
    const std::string printed = emu::formatJournal(card.journal());
    EXPECT_NE(printed.find("OID_802_11_ADD_KEY"), std::string::npos);
    EXPECT_NE(printed.find("KeyLength=5"), std::string::npos);
    EXPECT_EQ(printed.find("A1B2C3"), std::string::npos) << printed;
    // The third record is 10 bytes of A1, too short for a whole key record, and must be masked all
    // the same.
    EXPECT_EQ(printed.find("A1A1"), std::string::npos) << printed;
    // Holds six hex digits and the terminator.
    char pskHex[8];
    std::snprintf(pskHex, sizeof pskHex, "%02X%02X%02X", psk[0], psk[1], psk[2]);
    EXPECT_EQ(printed.find(pskHex), std::string::npos) << printed;

    // The copy made for printing holds no key material at all.
    for (const auto& entry : card.journal()) {
        const auto part = emu::printedPart(entry);
        EXPECT_EQ(emu::formatJournalEntry(part), emu::formatJournalEntry(entry));
        if (entry.oid() == OID_802_11_ADD_KEY || entry.oid() == OID_PRIV_ADD_WPA_KEY) {
            // Only the bytes after the fixed fields must be zero, as KeyLength before them is
            // still printed.
            for (std::size_t i = NDIS_802_11_KEY_FIXED_BYTES; i < part.input.size(); ++i) {
                EXPECT_EQ(part.input[i], std::byte{0});
            }
        }
    }
}

}  // namespace
