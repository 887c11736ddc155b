// The scan list as the utility fetches it: a first chunk, next chunks, and a
// 0-byte answer at the end; whole entries only, never more than 4096 bytes.
#include <gtest/gtest.h>

#include <map>

#include "CardRequests.h"
#include "records/ByteCursor.h"
#include "emulator/EmulatedCard.h"

namespace {

using namespace emutest;

// Plugs in an emulated card loaded from a shipped environment, has it scan through the query path
// and checks the list it hands back. fetchList does the walking: one first-chunk query, then
// next-chunk queries until the 0-byte answer, after which a BssidListCursor takes the chunks apart
// into one Fetched. The helpers take no card argument, so a test must plug its card in before
// calling them. The ListFaults cases parse the first chunk themselves, since a corrupted chunk
// could fail the checks in fetchList, and call fetchList only for the list that follows.
struct Fetched {
    std::vector<Answer> chunks;
    std::vector<NDIS_WLAN_BSSID_EX> entries;
    std::vector<std::vector<std::byte>> entryBytes;
};

// Fetches the whole list and checks that every chunk is well formed.
Fetched fetchList() {
    Fetched fetched;
    fetched.chunks.push_back(query(OID_802_11_BSSID_LIST, BSSID_LIST_CHUNK_BYTES));
    // At most 100 next chunks are asked for, so a card that never reports the end cannot hang the
    // test. The 0-byte answer that ends the list is not stored.
    for (int guard = 0; guard < 100; ++guard) {
        auto next = query(OID_PRIV_BSSID_LIST_NEXT, BSSID_LIST_CHUNK_BYTES);
        if (!next.ok || next.written == 0) {
            break;
        }
        fetched.chunks.push_back(std::move(next));
    }
    for (const auto& chunk : fetched.chunks) {
        EXPECT_TRUE(chunk.ok);
        EXPECT_LE(chunk.written, BSSID_LIST_CHUNK_BYTES);
        // Only the bytes written are parsed, so whatever else the answer buffer holds cannot pass
        // for an entry.
        BssidListCursor cursor(std::span(chunk.bytes).first(chunk.written));
        while (auto entry = cursor.next()) {
            fetched.entries.push_back(entry->fixed);
            // The whole entry is copied under the same index as its fixed part, so that a test can
            // rebuild a BssidEntry later and walk its elements.
            fetched.entryBytes.emplace_back(entry->bytes.begin(), entry->bytes.end());
        }
        // The loop above does not tell a clean end from a bad entry, so the cursor is asked for
        // its fault, for its count against the one in the chunk, and for where it stopped.
        EXPECT_EQ(cursor.fault(), EntryFault::None);
        EXPECT_EQ(cursor.taken(), cursor.numberOfItems());
        EXPECT_EQ(cursor.offset(), chunk.written) << "whole entries, nothing after them";
    }
    return fetched;
}

std::string ssidText(const NDIS_WLAN_BSSID_EX& entry) {
    // The SSID is counted, not zero-terminated, and the length is capped at the 32 bytes of the
    // field. A length of 0 gives the empty string, the key under which the hidden network is
    // looked up.
    return {reinterpret_cast<const char*>(entry.Ssid.Ssid), std::min<std::size_t>(entry.Ssid.SsidLength, 32)};
}

emu::Environment shipped(const char* name) { return emu::loadEnvironment(emu::environmentsDir() / name); }

// Sent through the query path, as the utility does.
void scan() { query(OID_802_11_BSSID_LIST_SCAN_AS_SET, 4); }

TEST(ScanList, DemoListsEveryNetworkWithItsElements) {
    emu::EmulatedCard card(shipped("demo.json"));
    card.plugIn();
    scan();
    const auto list = fetchList();
    ASSERT_EQ(list.entries.size(), 17U);

    // Maps a name to its index in both entries and entryBytes. Of two networks with one name, the
    // later index would replace the earlier.
    std::map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        byName[ssidText(list.entries[i])] = i;
    }
    EXPECT_EQ(byName.count(""), 1U) << "the hidden network announces SsidLength 0";
    EXPECT_EQ(list.entries[byName.at("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")].Ssid.SsidLength, 32U);
    // DSConfig is a frequency in kHz: channel 165 lies at 5000 + 5 * 165 = 5825 MHz, so 5825000.
    EXPECT_EQ(list.entries[byName.at("Ch165Net")].Configuration.DSConfig, 5825000U);
    EXPECT_EQ(list.entries[byName.at("PlayroomAdhoc")].InfrastructureMode, Ndis802_11IBSS);
    EXPECT_EQ(list.entries[byName.at("CafeOpen")].Privacy, 0U);

    // The WPA element of the TKIP network, read the way the survey page reads it.
    const auto& bytes = list.entryBytes[byName.at("LabWPA-TKIP")];
    BssidEntry entry{list.entries[byName.at("LabWPA-TKIP")], bytes};
    // The information elements start behind a fixed block that has no id and length of its own;
    // walking from the block's start would read its bytes as elements.
    ElementCursor elements(entry.ies().subspan(sizeof(NDIS_802_11_FIXED_IEs)));
    std::vector<std::uint8_t> ids;
    std::vector<std::byte> wpa;
    while (auto element = elements.next()) {
        ids.push_back(element->id);
        if (element->id == 221) {
            wpa.assign(element->data.begin(), element->data.end());
        }
    }
    EXPECT_EQ(ids, (std::vector<std::uint8_t>{0, 1, 3, 50, 221}));

    // The network offering WPA and WPA2 carries both elements, RSN first; the
    // WPA2-only ones carry an RSN element alone.
    const auto elementIds = [&](const char* name) {
        const BssidEntry e{list.entries[byName.at(name)], list.entryBytes[byName.at(name)]};
        ElementCursor walk(e.ies().subspan(sizeof(NDIS_802_11_FIXED_IEs)));
        std::vector<std::uint8_t> found;
        while (auto element = walk.next()) {
            found.push_back(element->id);
        }
        return found;
    };
    EXPECT_EQ(elementIds("MixedWPA"), (std::vector<std::uint8_t>{0, 1, 3, 50, 48, 221}));
    EXPECT_EQ(elementIds("CorpWPA2"), (std::vector<std::uint8_t>{0, 1, 3, 50, 48}));
    EXPECT_EQ(wpa, asBytes({0x00, 0x50, 0xF2, 0x01, 0x01, 0x00, 0x00, 0x50, 0xF2, 0x02, 0x01, 0x00, 0x00, 0x50, 0xF2,
                            0x02, 0x01, 0x00, 0x00, 0x50, 0xF2, 0x02}));
}

TEST(ScanList, CrowdedListSpansManyChunksAndPassesTheListLimit) {
    emu::EmulatedCard card(shipped("crowded.json"));
    card.plugIn();
    scan();
    const auto list = fetchList();
    EXPECT_EQ(list.entries.size(), 420U);
    std::size_t total = 0;
    for (const auto& chunk : list.chunks) {
        // Each chunk opens with its own 4-byte entry count. Taking it off every chunk and adding
        // it once below gives the size of the list as a single answer: two chunks of 4000 bytes
        // would make 3996 + 3996 + 4 = 7996.
        total += chunk.written - 4;
    }
    EXPECT_GT(total + 4, BSSID_LIST_BYTES);
    EXPECT_GT(list.chunks.size(), 16U);
}

TEST(ScanList, NextChunkHasNothingBeforeTheFirstAndAfterTheEnd) {
    emu::EmulatedCard card(shipped("demo.json"));
    card.plugIn();
    scan();
    // No first chunk has been asked for yet. The answer is a success with 0 bytes, not an error,
    // the same as after the end.
    auto next = query(OID_PRIV_BSSID_LIST_NEXT, BSSID_LIST_CHUNK_BYTES);
    EXPECT_TRUE(next.ok);
    EXPECT_EQ(next.written, 0U);
    fetchList();
    next = query(OID_PRIV_BSSID_LIST_NEXT, BSSID_LIST_CHUNK_BYTES);
    EXPECT_EQ(next.written, 0U);
}

TEST(ScanList, EmptyWithTheRadioOffOrNothingInRange) {
    emu::EmulatedCard card(shipped("demo.json"));
    card.plugIn();
    set(OID_PRIV_RADIO, std::vector<std::byte>(4));
    scan();
    auto first = query(OID_802_11_BSSID_LIST, BSSID_LIST_CHUNK_BYTES);
    EXPECT_TRUE(first.ok);
    // An empty list is still a 4-byte count of 0, which keeps it apart from the 0-byte answer that
    // means no more chunks.
    EXPECT_EQ(first.written, 4U);
    EXPECT_EQ(readRecord<ULONG>(first.bytes), 0U);

    // The radio is switched on again before the next scan, so that this time only the environment
    // can be the reason for an empty list.
    card.loadEnvironment(shipped("empty.json"));
    set(OID_PRIV_RADIO, asBytes({1, 0, 0, 0}));
    scan();
    EXPECT_TRUE(fetchList().entries.empty());
}

TEST(ScanList, SignalJittersPerScanAndRepeatsWithTheSeed) {
    const auto rssis = [] {
        std::vector<LONG> all;
        for (int round = 0; round < 3; ++round) {
            scan();
            for (const auto& entry : fetchList().entries) {
                all.push_back(entry.Rssi);
            }
        }
        return all;
    };
    std::vector<LONG> first;
    {
        // This card is gone before the second one is made, because rssis() names no card. Both
        // cards then go through the same three scans from the same seed.
        emu::EmulatedCard card(shipped("demo.json"), 7);
        card.plugIn();
        first = rssis();
    }
    emu::EmulatedCard again(shipped("demo.json"), 7);
    again.plugIn();
    EXPECT_EQ(rssis(), first);
    // Equal shares assume that every scan lists the same networks: with 17 per scan, indices 0 to
    // 16 are compared with 17 to 33.
    const std::size_t perScan = first.size() / 3;
    EXPECT_NE(std::vector<LONG>(first.begin(), first.begin() + static_cast<long>(perScan)),
              std::vector<LONG>(first.begin() + static_cast<long>(perScan),
                                first.begin() + static_cast<long>(2 * perScan)));
    // Jitter may move the level by 3 either way, so the first entry must lie between -51 and -45.
    EXPECT_LE(first[0], -48 + 3);
    EXPECT_GE(first[0], -48 - 3);
}

struct FaultCase {
    const char* name;
    emu::ListFault fault;
};
std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.name; }
std::string faultName(const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; }

class ListFaults : public ::testing::TestWithParam<FaultCase> {};

// The broken entry is the second of the first chunk; the next list is whole again.
TEST_P(ListFaults, BreakOneEntryOfTheNextListOnly) {
    emu::EmulatedCard card(shipped("demo.json"));
    card.plugIn();
    // The index counts from 0, so 1 leaves a good entry in front. The fault has to be set before
    // the first chunk is queried.
    card.corruptNextList(GetParam().fault, 1);
    auto first = query(OID_802_11_BSSID_LIST, BSSID_LIST_CHUNK_BYTES);
    ASSERT_TRUE(first.ok);
    BssidListCursor cursor(std::span(first.bytes).first(first.written));
    auto good = cursor.next();
    ASSERT_TRUE(good);
    auto broken = cursor.next();
    switch (GetParam().fault) {
    case emu::ListFault::LengthBelowFixed:
        EXPECT_EQ(cursor.fault(), EntryFault::TooShort);
        break;
    case emu::ListFault::LengthPastChunk:
        EXPECT_EQ(cursor.fault(), EntryFault::PastEnd);
        break;
    case emu::ListFault::IeLengthPastLength:
        // Its Length is sound, so it is walked over and read only within it.
        ASSERT_TRUE(broken);
        // The entry claims more element bytes than it has, and ies() must cut the claim down: with
        // 80 bytes behind the fixed part and an IELength of 500, it gives 80.
        EXPECT_GT(broken->fixed.IELength, broken->bytes.size() - NDIS_WLAN_BSSID_EX_FIXED_BYTES);
        EXPECT_EQ(broken->ies().size(), broken->bytes.size() - NDIS_WLAN_BSSID_EX_FIXED_BYTES);
        EXPECT_TRUE(cursor.next()) << "the entry after it is reached";
        break;
    case emu::ListFault::TruncatedElement: {
        ASSERT_TRUE(broken);
        const auto elements = broken->ies().subspan(sizeof(NDIS_802_11_FIXED_IEs));
        ElementCursor walk(elements);
        // The walk stops in front of an element that does not fit, so its offset stays short of
        // the end; whole elements would bring it to elements.size().
        while (walk.next()) {
        }
        EXPECT_LT(walk.offset(), elements.size()) << "the last element must not fit";
        break;
    }
    }
    fetchList();  // checks every chunk is whole again
}

INSTANTIATE_TEST_SUITE_P(Card, ListFaults,
                         ::testing::Values(FaultCase{"LengthBelowFixed", emu::ListFault::LengthBelowFixed},
                                           FaultCase{"LengthPastChunk", emu::ListFault::LengthPastChunk},
                                           FaultCase{"IeLengthPastLength", emu::ListFault::IeLengthPastLength},
                                           FaultCase{"TruncatedElement", emu::ListFault::TruncatedElement}),
                         faultName);

}  // namespace
