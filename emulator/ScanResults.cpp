/*
 * Hands out the stored scan entries in chunks, with a cursor marking the next entry to give.
 * Asking for the first chunk rewinds the cursor; each successful chunk moves it past the entries
 * written. A requested fault waits, even across a new scan, until a first chunk with at least one
 * entry uses it up or it is cleared. Faults alter only the bytes in the caller's buffer, so the
 * stored entries stay intact for the next reading.
 */
#include "emulator/ScanResults.h"

#include <algorithm>

#include "records/Oids.h"
#include "records/RecordIo.h"

namespace emu {
namespace {
constexpr std::size_t kListHeaderBytes = 4;
constexpr ULONG kLengthBelowFixed = 100;
constexpr ULONG kPastEndSlack = 64;
constexpr UCHAR kTruncationSlack = 16;
}  // namespace

void ScanResults::replace(std::vector<BeaconEntry> entries) {
    entries_ = std::move(entries);
    // Nothing is handed out until the list is asked for from its start.
    cursor_ = entries_.size();
}

void ScanResults::corruptNextList(ListFault fault, std::size_t entryInChunk) {
    pendingFault_ = PendingFault{fault, entryInChunk};
}

iokit::kern_return_t ScanResults::firstChunk(std::span<std::byte> output, std::uint32_t& written) {
    cursor_ = 0;
    return chunk(output, written, true);
}

iokit::kern_return_t ScanResults::nextChunk(std::span<std::byte> output, std::uint32_t& written) {
    return chunk(output, written, false);
}

iokit::kern_return_t ScanResults::chunk(std::span<std::byte> output, std::uint32_t& written, bool first) {
    written = 0;
    // An empty list still answers a first request with a 4-byte header and a count of 0; only a
    // follow-up request gets 0 bytes.
    if (!first && cursor_ >= entries_.size()) {
        return iokit::kIOReturnSuccess;  // 0 bytes: nothing remains
    }
    const std::size_t room = std::min<std::size_t>(output.size(), BSSID_LIST_CHUNK_BYTES);
    if (room < kListHeaderBytes) {
        return iokit::kIOReturnNoSpace;
    }
    std::size_t used = kListHeaderBytes;
    std::size_t end = cursor_;
    // used never exceeds room, so the subtraction cannot wrap. With 4096 bytes of room and entries
    // of 1500, used goes 4, 1504, 3004; the 1092 left are too few, so two entries go out.
    while (end < entries_.size() && entries_[end].bytes.size() <= room - used) {
        used += entries_[end].bytes.size();
        ++end;
    }
    if (end == cursor_ && cursor_ < entries_.size()) {
        return iokit::kIOReturnNoSpace;  // not even one whole entry fits
    }

    auto answer = output.first(used);
    writeRecord(answer, static_cast<ULONG>(end - cursor_));
    std::size_t offset = kListHeaderBytes;
    std::vector<std::size_t> offsets;
    for (std::size_t i = cursor_; i < end; ++i) {
        offsets.push_back(offset);
        offset += copyBytes(answer, offset, entries_[i].bytes);
    }
    if (first && pendingFault_ && !offsets.empty()) {
        const std::size_t index = std::min(pendingFault_->entryInChunk, offsets.size() - 1);
        applyFault(answer, offsets[index], entries_[cursor_ + index]);
        pendingFault_.reset();
    }
    // Moved only on success: after a no-space answer, a retry with a larger buffer starts at the
    // same entry.
    cursor_ = end;
    written = static_cast<std::uint32_t>(used);
    return iokit::kIOReturnSuccess;
}

// Needs pendingFault_ to be set, so chunk resets it only after this call.
void ScanResults::applyFault(std::span<std::byte> chunk, std::size_t entryOffset, const BeaconEntry& entry) const {
    const auto length = static_cast<ULONG>(entry.bytes.size());
    switch (pendingFault_->fault) {
    case ListFault::LengthBelowFixed:
        writeRecord(chunk, kLengthBelowFixed, entryOffset);
        break;
    case ListFault::LengthPastChunk:
        // The chunk's size is the part in use, not the caller's capacity. For an entry at 1504 in
        // a chunk of 3004 the Length becomes 1564, 64 past the end.
        writeRecord(chunk, static_cast<ULONG>(chunk.size() - entryOffset + kPastEndSlack), entryOffset);
        break;
    case ListFault::IeLengthPastLength:
        writeRecord(chunk, static_cast<ULONG>(length - NDIS_WLAN_BSSID_EX_FIXED_BYTES + kPastEndSlack),
                    entryOffset + offsetof(NDIS_WLAN_BSSID_EX, IELength));
        break;
    case ListFault::TruncatedElement: {
        // An element starts with its ID byte, so its length byte is one further on. The new length
        // stops at 255, the most a byte holds: 8 becomes 24, but 250 becomes 255.
        const std::size_t lengthByte = entryOffset + entry.lastElementOffset + 1;
        auto claimed = readRecord<UCHAR>(chunk, lengthByte);
        if (claimed) {
            const auto longer = static_cast<UCHAR>(std::min(255, *claimed + kTruncationSlack));
            writeRecord(chunk, longer, lengthByte);
        }
        break;
    }
    }
}

}  // namespace emu
