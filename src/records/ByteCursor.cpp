/*
 * Cuts driver bytes into entries and elements. Both list cursors step through a ByteCursor, whose
 * offset moves only when a read succeeds. The spans they give out point into the caller's buffer,
 * which must outlive them.
 */
#include "records/ByteCursor.h"

#include <cstring>

std::optional<std::span<const std::byte>> ByteCursor::take(std::size_t count) {
    // Compared with what remains, because offset_ + count could wrap for a huge count.
    if (count > remaining()) {
        return std::nullopt;
    }
    auto taken = bytes_.subspan(offset_, count);
    offset_ += count;
    return taken;
}

bool ByteCursor::skip(std::size_t count) { return take(count).has_value(); }

std::optional<std::uint8_t> ByteCursor::readU8() {
    auto b = take(1);
    if (!b) {
        return std::nullopt;
    }
    return std::to_integer<std::uint8_t>((*b)[0]);
}

std::optional<std::uint16_t> ByteCursor::readLe16() {
    auto b = take(2);
    if (!b) {
        return std::nullopt;
    }
    // Low byte first on any host: 34 12 gives 0x1234.
    return static_cast<std::uint16_t>(std::to_integer<unsigned>((*b)[0]) | (std::to_integer<unsigned>((*b)[1]) << 8U));
}

std::optional<std::uint32_t> ByteCursor::readHostU32() { return read<std::uint32_t>(); }

std::span<const std::byte> BssidEntry::ies() const {
    // A driver that overstates IELength still delimits the entry by Length, so
    // the elements end where the entry does.
    const std::size_t room = bytes.size() - NDIS_WLAN_BSSID_EX_FIXED_BYTES;
    // With 150 bytes, room is 34, so an IELength of 50 yields 34. Fewer than 116 bytes would wrap
    // the subtraction; next() never gives out such an entry.
    return bytes.subspan(NDIS_WLAN_BSSID_EX_FIXED_BYTES, fixed.IELength < room ? fixed.IELength : room);
}

EntryFault checkBssidEntry(std::span<const std::byte> bytes) {
    auto length = readRecord<ULONG>(bytes);
    if (!length || bytes.size() < NDIS_WLAN_BSSID_EX_FIXED_BYTES) {
        return EntryFault::PastEnd;
    }
    if (*length < NDIS_WLAN_BSSID_EX_FIXED_BYTES) {
        return EntryFault::TooShort;
    }
    if (*length > bytes.size()) {
        return EntryFault::PastEnd;
    }
    return EntryFault::None;
}

BssidListCursor::BssidListCursor(std::span<const std::byte> list)
    : cursor_(list.size() >= kHeaderBytes ? list.subspan(kHeaderBytes) : std::span<const std::byte>{}) {
    numberOfItems_ = readRecord<ULONG>(list).value_or(0);
}

std::optional<BssidEntry> BssidListCursor::next() {
    if (taken_ >= numberOfItems_ || fault_ != EntryFault::None) {
        return std::nullopt;
    }
    fault_ = checkBssidEntry(cursor_.rest());
    if (fault_ != EntryFault::None) {
        return std::nullopt;
    }
    // The check has proved Length readable and within the bytes, so take() can't fail here.
    const ULONG length = readRecord<ULONG>(cursor_.rest()).value_or(0);
    auto bytes = cursor_.take(length);
    BssidEntry entry;
    entry.bytes = *bytes;
    // An entry may be just 116 bytes long, so copying sizeof(entry.fixed), 120, could read past
    // it.
    std::memcpy(&entry.fixed, bytes->data(), NDIS_WLAN_BSSID_EX_FIXED_BYTES);
    ++taken_;
    return entry;
}

std::optional<InformationElement> ElementCursor::next() {
    if (done_) {
        return std::nullopt;
    }
    auto id = cursor_.readU8();
    auto length = cursor_.readU8();
    std::optional<std::span<const std::byte>> data;
    if (id && length) {
        data = cursor_.take(*length);
    }
    if (!data) {
        // Must stick: the id and length may already be consumed, so another call would start
        // mid-element.
        done_ = true;  // a truncated element ends the walk
        return std::nullopt;
    }
    return InformationElement{*id, *length, *data};
}
