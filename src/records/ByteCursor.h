#pragma once
// The one cursor for walking bytes that came from the driver: every read checks
// the bound and fails at the end of the data instead of reading past it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "records/DriverRecords.h"
#include "records/RecordIo.h"

class ByteCursor final {
public:
    explicit ByteCursor(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return bytes_.size() - offset_; }
    bool atEnd() const { return offset_ == bytes_.size(); }
    std::span<const std::byte> rest() const { return bytes_.subspan(offset_); }

    // Takes the next `count` bytes; none (and no move) when fewer remain.
    std::optional<std::span<const std::byte>> take(std::size_t count);
    bool skip(std::size_t count);

    std::optional<std::uint8_t> readU8();
    std::optional<std::uint16_t> readLe16();
    std::optional<std::uint32_t> readHostU32();

    template <DriverRecord T>
    std::optional<T> read() {
        auto record = readRecord<T>(bytes_, offset_);
        if (record) {
            offset_ += sizeof(T);
        }
        return record;
    }

private:
    std::span<const std::byte> bytes_;
    std::size_t offset_ = 0;
};

// One scan-list entry: its fixed part as a record and its `Length` bytes.
struct BssidEntry {
    NDIS_WLAN_BSSID_EX fixed{};              // IEs[] left zero; use ies()
    std::span<const std::byte> bytes;        // exactly Length bytes
    // IELength bytes, but never past Length: an overstated IELength is clipped.
    std::span<const std::byte> ies() const;
};

// Why an entry was not taken.
enum class EntryFault { None, TooShort, PastEnd };

// Walks the entries of an NDIS_802_11_BSSID_LIST_EX by each entry's `Length`.
// Length alone says where the next entry starts: an entry is given out when its
// Length is at least the fixed part and it lies whole inside the bytes, whatever
// its IELength claims. Only an unsound Length ends the walk (fault() tells
// why), since nothing then says where the next entry would be. At most
// NumberOfItems entries.
class BssidListCursor final {
public:
    explicit BssidListCursor(std::span<const std::byte> list);

    ULONG numberOfItems() const { return numberOfItems_; }
    std::optional<BssidEntry> next();
    std::size_t offset() const { return cursor_.offset() + kHeaderBytes; }
    std::size_t taken() const { return taken_; }
    EntryFault fault() const { return fault_; }

    static constexpr std::size_t kHeaderBytes = 4;

private:
    ByteCursor cursor_;
    ULONG numberOfItems_ = 0;
    std::size_t taken_ = 0;
    EntryFault fault_ = EntryFault::None;
};

// Checks one entry at the start of `bytes` by the rules above.
EntryFault checkBssidEntry(std::span<const std::byte> bytes);

// The information elements after the 12 fixed bytes of an entry's IEs: each
// element is an id, a length and that many data bytes.
struct InformationElement {
    std::uint8_t id = 0;
    std::uint8_t length = 0;
    std::span<const std::byte> data;  // exactly `length` bytes
};

class ElementCursor final {
public:
    explicit ElementCursor(std::span<const std::byte> elements) : cursor_(elements) {}
    // The next whole element; none at the end or when an element is truncated.
    std::optional<InformationElement> next();
    std::size_t offset() const { return cursor_.offset(); }

private:
    ByteCursor cursor_;
    bool done_ = false;
};
