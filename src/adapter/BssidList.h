#pragma once
// Joining the driver's scan-list chunks into one list. The driver hands the list
// out in answers of at most BSSID_LIST_CHUNK_BYTES; each answer is a list of its
// own. Every answer is gathered first, so that when the networks in range need
// more than the list's bytes the list can keep the ones that matter (the
// associated access point, then the strongest) instead of the first that came.
#include "records/NdisTypes.h"
#include "records/Oids.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

class BssidListJoiner final {
public:
    // Gathering stops after this many bytes of answers (about 23,000 entries of
    // the usual size): a driver that never says it is done must not take all
    // memory, and far fewer networks are ever in range.
    static constexpr std::size_t kMostGatheredBytes = 1024 * BSSID_LIST_CHUNK_BYTES;

    // Takes the whole entries of one answer, `answer` being exactly the bytes the
    // driver wrote; gives back how many. The first entry with an unsound Length
    // ends the answer.
    std::size_t addChunk(std::span<const std::byte> answer);
    // No further answer is taken once this many bytes are gathered.
    bool gatheredEnough() const { return gathered_.size() >= kMostGatheredBytes; }

    std::size_t gatheredEntries() const { return entries_.size(); }
    // Whether every gathered entry fits in a list of `listBytes`.
    bool fitsIn(std::size_t listBytes) const;

    struct Written {
        ULONG stored = 0;   // NumberOfItems of the list
        ULONG leftOut = 0;  // gathered entries that did not fit
    };
    // Writes the list into `list`, fresh and zeroed. When not every entry fits,
    // the entry of `associated` is chosen first, then the strongest down to the
    // first that no longer fits (equal signals by driver order); the chosen keep
    // the driver's order among themselves. Nothing is written past the end.
    Written writeList(std::span<std::byte> list, const std::optional<std::array<UCHAR, 6>>& associated) const;

private:
    struct Gathered {
        std::size_t offset;  // into gathered_
        std::size_t length;
        LONG rssi;
        std::array<UCHAR, 6> mac;
    };
    std::vector<std::byte> gathered_;  // the entries, back to back, in driver order
    std::vector<Gathered> entries_;
};
