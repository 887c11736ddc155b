#include "ScriptedDriver.h"
#include "adapter/BssidList.h"
#include "records/ByteCursor.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "records/RecordIo.h"
#include "platform/seams/Sleeper.h"
#include "state/SharedState.h"

#include <gtest/gtest.h>
#include <cstddef>
#include <optional>

using namespace scanlist;

namespace {

struct RecordingSleeper final : seams::Sleeper {
    void sleepFor(std::chrono::milliseconds duration) override { waits.push_back(duration); }
    std::vector<std::chrono::milliseconds> waits;
};

class ScanListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedStateForTests();
        seams::setSleeper(&sleeper);
        registration.emplace(kDriverClassName, driver);
    }
    void TearDown() override {
        seams::setSleeper(nullptr);
        registration.reset();
        EXPECT_EQ(iokit::liveHandleCount(), 0u);
        ResetSharedStateForTests();
    }

    void firstChunk(std::vector<std::byte> bytes) {
        driver->state().queued[OID_802_11_BSSID_LIST].push_back({bytes});
    }
    void nextChunk(std::vector<std::byte> bytes, iokit::kern_return_t result = iokit::kIOReturnSuccess) {
        driver->state().queued[OID_PRIV_BSSID_LIST_NEXT].push_back({std::move(bytes), result});
    }

    // The tags of the stored entries in list order, checking that each entry
    // follows the one before directly and that nothing but zeros follows the last.
    std::vector<int> storedTags() {
        std::vector<int> tags;
        BssidListCursor cursor(G_pBssidList.bytes());
        std::size_t end = BssidListCursor::kHeaderBytes;
        while (auto e = cursor.next()) {
            EXPECT_EQ(e->bytes.data(), G_pBssidList.bytes().data() + end)
                << "a gap before entry " << tags.size();
            end += e->bytes.size();
            tags.push_back(e->fixed.MacAddress[5]);
        }
        EXPECT_EQ(cursor.fault(), EntryFault::None);
        EXPECT_EQ(cursor.taken(), G_pBssidList.numberOfItems());
        for (std::size_t i = end; i < G_pBssidList.bytes().size(); ++i) {
            if (G_pBssidList.bytes()[i] != std::byte{0}) {
                ADD_FAILURE() << "byte " << i << " after the last entry is not zero";
                break;
            }
        }
        return tags;
    }

    std::shared_ptr<ScriptedDriver> driver = std::make_shared<ScriptedDriver>();
    std::optional<iokit::ServiceRegistration> registration;
    RecordingSleeper sleeper;
    QW7100Access access;
};

TEST_F(ScanListTest, ChunksOfThreeTwoAndOneJoinInDriverOrder) {
    // Entries of different lengths: each must be copied with exactly its own.
    firstChunk(chunk({entry(150, 34, 1), entry(116, 0, 2), entry(300, 184, 3)}));
    nextChunk(chunk({entry(121, 5, 4), entry(160, 44, 5)}));
    nextChunk(chunk({entry(116, 0, 6)}));
    access.QueryBssidList();

    EXPECT_EQ(storedTags(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(G_pBssidList.numberOfItems(), 6u);
    EXPECT_EQ(driver->state().callsOf(OID_PRIV_BSSID_LIST_NEXT), 3u); // the third answers 0 bytes
}

TEST_F(ScanListTest, ANewRetrievalReplacesTheWholeList) {
    firstChunk(chunk({entry(116, 0, 1), entry(116, 0, 2)}));
    access.QueryBssidList();
    firstChunk(chunk({entry(130, 14, 7)}));
    access.QueryBssidList();
    EXPECT_EQ(storedTags(), std::vector<int>{7});
}

TEST_F(ScanListTest, EndsWhenTheContinuationFailsOrTheCardIsGone) {
    firstChunk(chunk({entry(116, 0, 1)}));
    nextChunk(chunk({entry(116, 0, 2)}));
    // The card goes while the first continuation is being answered.
    driver->state().onCall = [this](std::uint32_t selector) {
        if (selector == OID_PRIV_BSSID_LIST_NEXT) {
            registration->failSelector(iokit::kAnySelector, iokit::kIOReturnNoDevice);
        }
    };
    driver->state().otherwise[OID_PRIV_BSSID_LIST_NEXT] = {chunk({entry(116, 0, 9)})};
    access.QueryBssidList();
    EXPECT_EQ(storedTags(), (std::vector<int>{1, 2}));
    // The next request is refused before it reaches the driver, and is the last.
    EXPECT_EQ(driver->state().callsOf(OID_PRIV_BSSID_LIST_NEXT), 1u);
}

TEST_F(ScanListTest, AFailedFirstRequestLeavesAnEmptyList) {
    driver->state().queued[OID_802_11_BSSID_LIST].push_back(
        {chunk({entry(116, 0, 1)}), iokit::kIOReturnError});
    access.QueryBssidList();
    EXPECT_TRUE(G_pBssidList.exists());
    EXPECT_TRUE(storedTags().empty());
}

// Each entry with an unsound Length ends its own chunk: the good entries before
// it are kept, nothing from it or after it in that chunk is stored, and a chunk
// that brought nothing ends the retrieval (no endless asking on a Length of 0).
struct MalformedCase {
    const char* name;
    std::vector<std::byte> continuation;
    std::vector<int> stored;
    friend void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::byte> truncated(std::vector<std::byte> bytes, std::size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

// The chunk with its first entry's Length overwritten.
std::vector<std::byte> withLength(std::vector<std::byte> bytes, ULONG length) {
    writeRecord(std::span(bytes), length, 4);
    return bytes;
}

class MalformedEntry : public ScanListTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedEntry, EndsItsChunkAndKeepsWhatCameBefore) {
    firstChunk(chunk({entry(116, 0, 1)}));
    nextChunk(GetParam().continuation);
    // Were the bad chunk not the end, this one would be asked for and stored.
    nextChunk(chunk({entry(116, 0, 9)}));
    access.QueryBssidList();
    EXPECT_EQ(storedTags(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    ScanList, MalformedEntry,
    ::testing::Values(
        MalformedCase{"GoodChunkForComparison", chunk({entry(116, 0, 2)}), {1, 2, 9}},
        MalformedCase{
            "LengthBelowFixedPart", chunk({entry(116, 0, 2), entry(100, 0, 3), entry(116, 0, 4)}), {1, 2, 9}},
        MalformedCase{"LengthZero", withLength(chunk({entry(116, 0, 2)}), 0), {1}},
        MalformedCase{
            "EntryPastTheAnswer", truncated(chunk({entry(116, 0, 2), entry(200, 84, 3)}), 1), {1, 2, 9}},
        MalformedCase{"MoreItemsClaimedThanSent", chunk({entry(116, 0, 2)}, 40), {1, 2, 9}},
        MalformedCase{"CountWordCutsTheHeader", std::vector<std::byte>{std::byte{1}, std::byte{0}}, {1}}),
    [](const ::testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.name); });

TEST_F(ScanListTest, TheFirstChunkIsTakenByTheSameRules) {
    // The first answer lands in the list: a bad entry in it must not get there.
    firstChunk(chunk({entry(116, 0, 1), entry(100, 0, 2), entry(116, 0, 3)}));
    nextChunk(chunk({entry(116, 0, 4)}));
    access.QueryBssidList();
    EXPECT_EQ(storedTags(), (std::vector<int>{1, 4}));
    EXPECT_EQ(G_pBssidList.numberOfItems(), 2u);
}

// An entry whose IELength claims more than its Length holds is still a whole
// entry: Length says where the next one starts, so nothing after it is lost.
TEST_F(ScanListTest, AnOverstatedIELengthKeepsTheEntriesAfterIt) {
    firstChunk(chunk({entry(116, 0, 1), entry(140, 25, 2), entry(130, 14, 3), entry(116, 0, 4)}));
    access.QueryBssidList();
    EXPECT_EQ(storedTags(), (std::vector<int>{1, 2, 3, 4}));

    BssidListCursor cursor(G_pBssidList.bytes());
    cursor.next();
    auto overstated = cursor.next();
    ASSERT_TRUE(overstated);
    EXPECT_EQ(overstated->fixed.IELength, 25u) << "stored as the driver sent it";
    EXPECT_EQ(overstated->ies().size(), 140u - 116u) << "read only within its Length";
}

TEST_F(ScanListTest, AContinuationStartingWithAnOverstatedIELengthGoesOn) {
    firstChunk(chunk({entry(116, 0, 1)}));
    nextChunk(chunk({entry(120, 4000, 2), entry(116, 0, 3)}));
    nextChunk(chunk({entry(150, 34, 4)}));
    access.QueryBssidList();
    EXPECT_EQ(storedTags(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(driver->state().callsOf(OID_PRIV_BSSID_LIST_NEXT), 3u);
}

TEST_F(ScanListTest, ALengthOfZeroNeverLoops) {
    firstChunk(chunk({entry(116, 0, 1)}));
    driver->state().otherwise[OID_PRIV_BSSID_LIST_NEXT] = {withLength(chunk({entry(116, 0, 2)}), 0)};
    access.QueryBssidList();
    EXPECT_EQ(storedTags(), std::vector<int>{1});
    EXPECT_EQ(driver->state().callsOf(OID_PRIV_BSSID_LIST_NEXT), 1u);
}

TEST_F(ScanListTest, TheListNeverGrowsPastItsEnd) {
    // A driver that never says it is done: 4000-byte entries without end.
    firstChunk(chunk({entry(4000, 3884, 1)}));
    driver->state().otherwise[OID_PRIV_BSSID_LIST_NEXT] = {chunk({entry(4000, 3884, 2)})};
    access.QueryBssidList();
    const std::size_t fitting = (BSSID_LIST_BYTES - 4) / 4000; // 16
    EXPECT_EQ(G_pBssidList.numberOfItems(), fitting);
    EXPECT_EQ(storedTags().size(), fitting);
    // Gathering stops at its bound, well before the driver's patience runs out.
    const std::size_t gathered = (BssidListJoiner::kMostGatheredBytes + 3999) / 4000;
    EXPECT_EQ(driver->state().callsOf(OID_PRIV_BSSID_LIST_NEXT), gathered - 1);
    EXPECT_EQ(G_pBssidList.leftOut(), gathered - fitting);
}

// An entry of `length` bytes with its own signal; `tag` as in entry().
std::vector<std::byte> heard(UCHAR tag, LONG rssi, ULONG length = 4000) {
    auto bytes = entry(length, length - 116, tag);
    writeRecord(std::span(bytes), rssi, offsetof(NDIS_WLAN_BSSID_EX, Rssi));
    return bytes;
}

// `count` entries of 4000 bytes, tags from 1, one per answer: 16 of them fit.
// Signals climb and fall so that the strongest are spread over the list.
std::vector<std::vector<std::byte>> crowd(int count) {
    std::vector<std::vector<std::byte>> answers;
    for (int tag = 1; tag <= count; ++tag) {
        answers.push_back(chunk({heard(static_cast<UCHAR>(tag), -40 - (tag * 7) % 20)}));
    }
    return answers;
}

std::vector<std::vector<std::byte>> with(std::vector<std::vector<std::byte>> answers, std::size_t at,
                                         std::vector<std::byte> answer) {
    answers.insert(answers.begin() + static_cast<std::ptrdiff_t>(at), std::move(answer));
    return answers;
}

// What stays when the networks in range need more than the list's bytes.
struct OverflowCase {
    const char* name;
    std::vector<std::vector<std::byte>> answers;  // the first, then continuations
    std::optional<UCHAR> associated;              // the tag the BSSID query names
    std::vector<int> stored;
    ULONG leftOut;
    friend void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }
};

class Overflow : public ScanListTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(Overflow, KeepsTheAssociatedThenTheStrongestInDriverOrder) {
    const auto& c = GetParam();
    firstChunk(c.answers.front());
    for (std::size_t i = 1; i < c.answers.size(); ++i) {
        nextChunk(c.answers[i]);
    }
    if (c.associated) {
        std::vector<std::byte> bssid(6);
        bssid[5] = std::byte{*c.associated};
        driver->state().queued[OID_802_11_BSSID].push_back({bssid});
    }
    access.QueryBssidList();
    EXPECT_EQ(storedTags(), c.stored);
    EXPECT_EQ(G_pBssidList.numberOfItems(), c.stored.size());
    EXPECT_EQ(G_pBssidList.leftOut(), c.leftOut);
    // Every answer was read; the associated access point is asked for only
    // when something had to be left out.
    EXPECT_EQ(driver->state().callsOf(OID_PRIV_BSSID_LIST_NEXT), c.answers.size());
    EXPECT_EQ(driver->state().callsOf(OID_802_11_BSSID), c.leftOut > 0 ? 1u : 0u);
}

// In crowd(20) the signals by tag are -47 -54 -41 -48 -55 -42 -49 -56 -43 -50
// -57 -44 -51 -58 -45 -52 -59 -46 -53 -40: the four weakest are 8, 11, 14, 17.
INSTANTIATE_TEST_SUITE_P(
    ScanList, Overflow,
    ::testing::Values(
        OverflowCase{"EverythingFitsInDriverOrder", crowd(16), std::nullopt,
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0},
        OverflowCase{"TheStrongestStay", crowd(20), std::nullopt,
                     {1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 20}, 4},
        OverflowCase{"TheAssociatedStaysThoughWeak", crowd(20), UCHAR{17},
                     {1, 2, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 17, 18, 19, 20}, 4},
        OverflowCase{"AnAssociatedNotListedChangesNothing", crowd(20), UCHAR{99},
                     {1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 20}, 4},
        OverflowCase{"EqualSignalsGoByDriverOrder",
                     {chunk({heard(1, -60)}), chunk({heard(2, -60)}), chunk({heard(3, -60)}), chunk({heard(4, -60)}),
                      chunk({heard(5, -60)}), chunk({heard(6, -60)}), chunk({heard(7, -60)}),
                      chunk({heard(8, -60)}), chunk({heard(9, -60)}), chunk({heard(10, -60)}),
                      chunk({heard(11, -60)}), chunk({heard(12, -60)}), chunk({heard(13, -60)}),
                      chunk({heard(14, -60)}), chunk({heard(15, -60)}), chunk({heard(16, -60)}),
                      chunk({heard(17, -30)})},
                     std::nullopt, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17}, 1},
        // The choice ends at the first that does not fit: a weaker, smaller
        // entry never takes the place of a stronger one.
        OverflowCase{"AWeakerSmallEntryDoesNotJumpTheQueue",
                     with(crowd(16), 16, chunk({heard(30, -35, 3000), heard(31, -70, 200)})), std::nullopt,
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 30}, 2},
        // A malformed entry ends its own answer only; later answers still count.
        OverflowCase{"AMalformedAnswerInTheMiddle",
                     with(crowd(20), 3, chunk({heard(40, -30, 300), entry(100, 0, 41), heard(42, -30, 300)})),
                     std::nullopt, {1, 2, 3, 40, 4, 5, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 20}, 4},
        OverflowCase{"AShortAnswerInTheMiddle",
                     with(crowd(20), 3, truncated(chunk({heard(40, -30, 300), heard(41, -30, 300)}), 1)),
                     std::nullopt, {1, 2, 3, 40, 4, 5, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 20}, 4}),
    [](const ::testing::TestParamInfo<OverflowCase>& param) { return std::string(param.param.name); });

TEST_F(ScanListTest, RescanAsksTheDriverThenWaitsThreeSecondsEvenWhenRefused) {
    driver->state().otherwise[OID_802_11_BSSID_LIST_SCAN_AS_SET] = {{}, iokit::kIOReturnError};
    access.RescanBssidList();
    EXPECT_EQ(driver->state().selectors, std::vector<std::uint32_t>{0x0D81011A});
    EXPECT_EQ(sleeper.waits, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(3000)});
}

TEST(SignalQuality, FollowsTheTwoSlopesAndClampsAtBothEnds) {
    const std::vector<std::pair<LONG, unsigned>> cases = {
        {10, 100}, {-50, 100}, {-51, 99}, {-60, 76}, {-70, 50}, {-79, 26}, {-80, 24},
        {-81, 23}, {-85, 13},  {-89, 2},  {-90, 0},  {-91, 0},  {-200, 0},
    };
    for (auto [rssi, quality] : cases) {
        EXPECT_EQ(QW7100Access::ConvertRssiToSignalQuality(rssi), quality) << "RSSI " << rssi;
    }
    // Whole middle range, as the pages show it.
    const unsigned middle[] = {0,  2,  5,  7,  10, 13, 15, 18, 20, 23, 24, 26, 29, 31,
                               34, 37, 39, 42, 44, 47, 50, 52, 55, 57, 60, 63, 65, 68,
                               70, 73, 76, 78, 81, 83, 86, 89, 91, 94, 96, 99};
    for (LONG rssi = -90; rssi <= -51; ++rssi) {
        EXPECT_EQ(QW7100Access::ConvertRssiToSignalQuality(rssi), middle[rssi + 90]) << "RSSI " << rssi;
    }
}

} // namespace
