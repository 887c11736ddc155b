/*
 * Checks the code that packs and unpacks the driver's binary records, on byte buffers built by
 * hand. entry() makes one scan entry and list() joins entries behind a four-byte count, so that a
 * count, a Length or an IELength can be made to disagree with the bytes really there. The list
 * tests then step a BssidListCursor until it gives nothing more and look at fault(), which tells a
 * finished walk from a broken one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "records/ByteCursor.h"
#include "records/DriverRecords.h"
#include "records/RecordIo.h"

namespace {

// A scan entry of `length` bytes with `ieLength` bytes of elements.
std::vector<std::byte> entry(ULONG length, ULONG ieLength, UCHAR macLast) {
    // The bytes after the header stay zero. For a length below the fixed part only the header's
    // first bytes are copied, so a short entry does not overrun its vector.
    std::vector<std::byte> bytes(length);
    NDIS_WLAN_BSSID_EX fixed{};
    fixed.Length = length;
    fixed.MacAddress[5] = macLast;
    fixed.IELength = ieLength;
    std::memcpy(bytes.data(), &fixed, std::min<std::size_t>(length, NDIS_WLAN_BSSID_EX_FIXED_BYTES));
    return bytes;
}

std::vector<std::byte> list(std::initializer_list<std::vector<std::byte>> entries, ULONG claimed) {
    std::vector<std::byte> bytes(4);
    std::memcpy(bytes.data(), &claimed, 4);
    for (const auto& e : entries) {
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    return bytes;
}

TEST(Records, WepKeyOfThirteenBytesIsFiftyTwoBytesLong) {
    const ULONG keyLength = 13;
    std::vector<std::byte> block(keyLength + NDIS_802_11_KEY_LENGTH_OVERHEAD);
    NDIS_802_11_KEY header{};
    header.Length = static_cast<ULONG>(block.size());
    header.KeyLength = keyLength;
    ASSERT_TRUE(writeRecord(std::span(block).first(NDIS_802_11_KEY_FIXED_BYTES + 4), header));
    EXPECT_EQ(block.size(), 52u);
    EXPECT_EQ(readRecord<ULONG>(block).value(), 52u);
    EXPECT_EQ(WPA_KEY_RECORD_BYTES, 71u);
}

TEST(Records, ReadAndWriteRefusePastTheEnd) {
    std::vector<std::byte> bytes(8);
    EXPECT_FALSE(readRecord<NDIS_802_11_SSID>(bytes).has_value());
    // Four bytes at offset 5 would end at 9, past the 8 there are; offset 4 ends exactly at 8 and
    // is accepted. Offset 100 starts beyond the buffer, where an unsigned size minus offset would
    // wrap to a huge remainder.
    EXPECT_FALSE(readRecord<ULONG>(bytes, 5).has_value());
    EXPECT_FALSE(readRecord<ULONG>(bytes, 100).has_value());
    EXPECT_TRUE(readRecord<ULONG>(bytes, 4).has_value());
    EXPECT_FALSE(writeRecord(std::span(bytes), NDIS_802_11_REMOVE_KEY{}));
}

TEST(BssidListCursor, StepsByEachEntrysLengthNotByTheDeclaredSize) {
    // The fixed part is 116 bytes, so lengths of 150, 116 and 200 leave 34, 0 and 84 for elements.
    // The middle entry is the smallest valid one.
    auto bytes = list({entry(150, 34, 1), entry(116, 0, 2), entry(200, 84, 3)}, 3);
    BssidListCursor cursor(bytes);
    std::vector<int> seen;
    while (auto e = cursor.next()) {
        seen.push_back(e->fixed.MacAddress[5]);
        EXPECT_EQ(e->bytes.size(), e->fixed.Length);
        EXPECT_EQ(e->ies().size(), e->fixed.IELength);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(cursor.fault(), EntryFault::None);
}

struct BadEntryCase {
    const char* name;
    ULONG length;
    ULONG ieLength;
    std::size_t actualBytes;
    EntryFault fault;
};

void PrintTo(const BadEntryCase& c, std::ostream* os) { *os << c.name; }

class BadEntries : public ::testing::TestWithParam<BadEntryCase> {};

TEST_P(BadEntries, EndTheWalkAtTheFirstBadEntry) {
    const auto& c = GetParam();
    auto bad = entry(static_cast<ULONG>(c.actualBytes), c.ieLength, 9);
    if (bad.size() >= 4) {
        std::memcpy(bad.data(), &c.length, 4);
    }
    auto bytes = list({entry(120, 4, 1), bad, entry(120, 4, 3)}, 3);
    if (c.actualBytes < 120) {
        // The cut leaves 174 bytes, so the entry that declares 120 has only 50. With the third
        // entry still behind it, its length would fit.
        bytes.resize(4 + 120 + c.actualBytes);  // the bad entry is the last bytes there are
    }
    BssidListCursor cursor(bytes);
    ASSERT_TRUE(cursor.next().has_value());
    EXPECT_FALSE(cursor.next().has_value());
    EXPECT_EQ(cursor.fault(), c.fault);
    EXPECT_EQ(cursor.taken(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadEntries,
                         ::testing::Values(BadEntryCase{"ZeroLength", 0, 0, 120, EntryFault::TooShort},
                                           BadEntryCase{"BelowFixedPart", 115, 0, 120, EntryFault::TooShort},
                                           BadEntryCase{"PastTheBytes", 400, 0, 120, EntryFault::PastEnd},
                                           BadEntryCase{"TruncatedFixedPart", 120, 0, 50, EntryFault::PastEnd}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(BssidListCursor, ClipsAnOverstatedIELengthAtTheEntrysLength) {
    // Entry two has room for 130 - 116 = 14 element bytes and claims 15; entry three claims the
    // largest ULONG, which would wrap if 116 were added to it. Both are clipped and the walk goes
    // on without a fault.
    auto bytes = list({entry(120, 4, 1), entry(130, 15, 2), entry(120, 0xFFFFFFFF, 3), entry(120, 4, 4)}, 4);
    BssidListCursor cursor(bytes);
    std::vector<std::size_t> ies;
    while (auto e = cursor.next()) {
        ies.push_back(e->ies().size());
    }
    EXPECT_EQ(ies, (std::vector<std::size_t>{4, 14, 4, 4}));
    EXPECT_EQ(cursor.fault(), EntryFault::None);
}

TEST(BssidListCursor, NeverGivesMoreThanNumberOfItemsAndToleratesNoList) {
    auto bytes = list({entry(120, 4, 1), entry(120, 4, 2)}, 1);
    BssidListCursor cursor(bytes);
    EXPECT_TRUE(cursor.next());
    EXPECT_FALSE(cursor.next());

    BssidListCursor none(std::span<const std::byte>{});
    EXPECT_EQ(none.numberOfItems(), 0u);
    EXPECT_FALSE(none.next());
}

TEST(ElementCursor, StopsAtATruncatedElement) {
    const std::vector<std::byte> elements = {std::byte{0}, std::byte{2}, std::byte{'a'}, std::byte{'b'},
                                             std::byte{221}, std::byte{10}, std::byte{1}};
    ElementCursor cursor(elements);
    auto first = cursor.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, 0);
    EXPECT_EQ(first->data.size(), 2u);
    // The second element promises 10 bytes and has 1. Asking again gives nothing either: the
    // cursor does not resume inside the broken element.
    EXPECT_FALSE(cursor.next());
    EXPECT_FALSE(cursor.next());
}

TEST(ByteCursor, ReadsLittleEndianCountsAndFailsAtTheEnd) {
    const std::vector<std::byte> bytes = {std::byte{0x02}, std::byte{0x01}, std::byte{0xFF}};
    ByteCursor cursor(bytes);
    EXPECT_EQ(cursor.readLe16().value(), 0x0102);
    // One byte is left. The failed read does not consume it, so the offset stays 2 and readU8 can
    // still take 0xFF.
    EXPECT_FALSE(cursor.readLe16().has_value());
    EXPECT_EQ(cursor.offset(), 2u);
    EXPECT_EQ(cursor.readU8().value(), 0xFF);
    EXPECT_TRUE(cursor.atEnd());
}

}  // namespace
