/*
 * Pins down the shared globals and lookup tables: their values at program start, their values
 * after ResetSharedStateForTests, and sample rows of the channel and display tables. The start
 * values are copied into kAtStart during static initialisation, because tests in the same process
 * change the globals and the order of tests must not matter.
 */
#include <gtest/gtest.h>

#include "state/SharedState.h"

namespace {

// The values the process starts with, read while the test program starts up,
// before any test has changed or reset them.
struct StartValues {
    BOOL deviceExist, dialogRunning, rescan, bssidListScan, supportAMode, radio;
    QW_802_11_PHY_MODE wirelessMode;
    NDIS_802_11_WEP_STATUS encryCapa;
    bool listExists;
    ULONG listItems;
};

// Filled by position, so the order must match the members of StartValues. Two BOOLs swapped here
// would still compile.
const StartValues kAtStart = {G_bDeviceExist, G_bDialogRunning, G_bRescan,    G_bBssidListScan,
                              G_bSupportAMode, G_bRadio,        G_enumWirelessMode, G_encryCapa,
                              G_pBssidList.exists(), G_pBssidList.numberOfItems()};

TEST(SharedState, StartsAsTheProcessDoesBeforeAnyReset) {
    EXPECT_EQ(kAtStart.deviceExist, NO);
    EXPECT_EQ(kAtStart.dialogRunning, NO);
    EXPECT_EQ(kAtStart.rescan, NO);
    EXPECT_EQ(kAtStart.bssidListScan, NO);
    EXPECT_EQ(kAtStart.supportAMode, NO);
    EXPECT_EQ(kAtStart.radio, YES);
    EXPECT_EQ(kAtStart.wirelessMode, PHY_11BG_MIXED);
    EXPECT_EQ(kAtStart.encryCapa, Ndis802_11Encryption3Enabled);
    EXPECT_FALSE(kAtStart.listExists);
    EXPECT_EQ(kAtStart.listItems, 0u);
}

TEST(ChannelTable, RowsFollowTheChannelNumberingRule) {
    struct Row {
        std::size_t index;
        LONG channel;
        LONG freq;
    };
    // Up to index 13 the channel is index + 1, then the numbering jumps to 34. Frequencies rise by
    // 5000 per channel number, from 2412000 at channel 1 and 5170000 at 34, so 161 gives 5170000 +
    // 127 * 5000 = 5805000. Channel 14 breaks the rule with 2484000.
    for (auto r : {Row{0, 1, 2412000}, Row{13, 14, 2484000}, Row{14, 34, 5170000}, Row{40, 161, 5805000}}) {
        EXPECT_EQ(ChannelFreqTable[r.index].lChannel, r.channel) << r.index;
        EXPECT_EQ(ChannelFreqTable[r.index].lFreq, r.freq) << r.index;
    }
    EXPECT_EQ(G_nChanFreqCount, 41);
}

TEST(ChannelTable, Lookups) {
    EXPECT_EQ(ChannelByFrequency(2484000), 14);
    EXPECT_EQ(ChannelByFrequency(5170000), 34);
    EXPECT_EQ(ChannelByFrequency(2437000), 6);
    // One step of 20000 beyond channel 161, the last of the 41 rows, so there is no match.
    EXPECT_FALSE(ChannelByFrequency(5825000).has_value());
    EXPECT_FALSE(ChannelByFrequency(0).has_value());
    EXPECT_EQ(FrequencyByChannel(14), 2484000);
    EXPECT_EQ(FrequencyByChannel(1), 2412000);
    EXPECT_FALSE(FrequencyByChannel(0).has_value());
    EXPECT_FALSE(FrequencyByChannel(15).has_value());
    // 36 lies between channels the table holds, yet finds nothing: a lookup needs an exact row,
    // not a number within range.
    EXPECT_FALSE(FrequencyByChannel(36).has_value());
}

TEST(SharedState, ResetsToTheStartValues) {
    // The flags are first moved off their start values, G_bRadio to NO because it starts as YES,
    // so a reset that missed one would show.
    G_bDeviceExist = YES;
    G_bDialogRunning = YES;
    G_bBssidListScan = YES;
    G_bSupportAMode = YES;
    G_enumWirelessMode = PHY_11A;
    G_bRadio = NO;
    G_bRescan = YES;
    G_pBssidList.renew();
    ResetSharedStateForTests();
    EXPECT_EQ(G_bDeviceExist, NO);
    EXPECT_EQ(G_bDialogRunning, NO);
    EXPECT_EQ(G_bBssidListScan, NO);
    EXPECT_EQ(G_bSupportAMode, NO);
    EXPECT_EQ(G_bRadio, YES);
    EXPECT_EQ(G_bRescan, NO);
    EXPECT_EQ(G_encryCapa, Ndis802_11Encryption3Enabled);
    EXPECT_EQ(G_enumWirelessMode, PHY_11BG_MIXED);
    EXPECT_FALSE(G_pBssidList.exists());
    EXPECT_EQ(G_pBssidList.numberOfItems(), 0u);
    EXPECT_TRUE(G_pBssidList.bytes().empty());
}

// Entries are checked by index, so inserting one earlier in a table would shift the later names
// and fail here.
TEST(SharedState, DisplayTables) {
    EXPECT_EQ(strAryNetworkType[2], "Automatic");
    EXPECT_EQ(strAryEncryption[0], "WEP");
    EXPECT_EQ(strAryEncryption[1], "Not Use");
    EXPECT_EQ(strAryEncryption[2], "");
    EXPECT_EQ(strAryEncryption[6], "AES");
}

}  // namespace
