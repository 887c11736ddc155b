#include <gtest/gtest.h>

#include "state/SharedState.h"

namespace {

TEST(ChannelTable, RowsFollowTheChannelNumberingRule) {
    struct Row {
        std::size_t index;
        LONG channel;
        LONG freq;
    };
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
    EXPECT_FALSE(ChannelByFrequency(5825000).has_value());
    EXPECT_FALSE(ChannelByFrequency(0).has_value());
    EXPECT_EQ(FrequencyByChannel(14), 2484000);
    EXPECT_EQ(FrequencyByChannel(1), 2412000);
    EXPECT_FALSE(FrequencyByChannel(0).has_value());
    EXPECT_FALSE(FrequencyByChannel(15).has_value());
    EXPECT_FALSE(FrequencyByChannel(36).has_value());
}

TEST(SharedState, StartsAsTheProcessDoesAndResets) {
    G_bRadio = NO;
    G_bRescan = YES;
    G_pBssidList.renew();
    ResetSharedStateForTests();
    EXPECT_EQ(G_bRadio, YES);
    EXPECT_EQ(G_bRescan, NO);
    EXPECT_EQ(G_encryCapa, Ndis802_11Encryption3Enabled);
    EXPECT_EQ(G_enumWirelessMode, PHY_11BG_MIXED);
    EXPECT_FALSE(G_pBssidList.exists());
    EXPECT_EQ(G_pBssidList.numberOfItems(), 0u);
    EXPECT_TRUE(G_pBssidList.bytes().empty());
}

TEST(SharedState, DisplayTables) {
    EXPECT_EQ(strAryNetworkType[2], "Automatic");
    EXPECT_EQ(strAryEncryption[0], "WEP");
    EXPECT_EQ(strAryEncryption[1], "Not Use");
    EXPECT_EQ(strAryEncryption[2], "");
    EXPECT_EQ(strAryEncryption[6], "AES");
}

}  // namespace
