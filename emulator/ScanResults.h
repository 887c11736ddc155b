#pragma once
// The result of the last scan and the chunked hand-out of it: OID_802_11_BSSID_LIST
// rewinds and answers the first chunk, OID_PRIV_BSSID_LIST_NEXT each next one.
// A chunk is an NDIS_802_11_BSSID_LIST_EX of whole entries, at most 4096 bytes
// and never more than the caller's capacity; when nothing remains the answer is
// 0 bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "emulator/BeaconEntry.h"
#include "platform/iokit/IOKit.h"

namespace emu {

// Ways to break one entry of the next first chunk, for robustness tests.
enum class ListFault {
    LengthBelowFixed,    // Length 100, below the 116 fixed bytes
    LengthPastChunk,     // Length reaching past the end of the chunk
    IeLengthPastLength,  // IELength reaching past the entry's Length
    TruncatedElement,    // the last element claims bytes past IELength
};

class ScanResults final {
public:
    void replace(std::vector<BeaconEntry> entries);  // a new scan; nothing handed out yet
    std::size_t size() const { return entries_.size(); }

    iokit::kern_return_t firstChunk(std::span<std::byte> output, std::uint32_t& written);
    iokit::kern_return_t nextChunk(std::span<std::byte> output, std::uint32_t& written);

    // The entry at `entryInChunk` of the next first chunk is broken by `fault`
    // (the last entry of the chunk when there are fewer).
    void corruptNextList(ListFault fault, std::size_t entryInChunk);
    void clearPendingFault() { pendingFault_.reset(); }

private:
    iokit::kern_return_t chunk(std::span<std::byte> output, std::uint32_t& written, bool first);
    void applyFault(std::span<std::byte> chunk, std::size_t entryOffset, const BeaconEntry& entry) const;

    struct PendingFault {
        ListFault fault;
        std::size_t entryInChunk;
    };
    std::vector<BeaconEntry> entries_;
    std::size_t cursor_ = 0;
    std::optional<PendingFault> pendingFault_;
};

}  // namespace emu
