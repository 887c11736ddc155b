#pragma once
// Joining the driver's scan-list chunks into one list. The driver hands the list
// out in answers of at most BSSID_LIST_CHUNK_BYTES; each answer is a list of its
// own, and its entries are appended one after another to the shared list.
#include "records/NdisTypes.h"

#include <cstddef>
#include <span>

class BssidListJoiner final {
public:
    // `list` is the fresh, zeroed list buffer; it holds 0 entries to begin with.
    explicit BssidListJoiner(std::span<std::byte> list);

    struct Appended {
        std::size_t entries = 0; // entries of the chunk stored in the list
        bool listFull = false;   // an entry did not fit: the retrieval must end
    };

    // Appends the whole entries of one answer. `answer` is exactly the bytes the
    // driver wrote. The first entry with an unsound Length ends the chunk; an
    // entry that does not fit in the list ends it too and says so.
    Appended appendChunk(std::span<const std::byte> answer);

    ULONG numberOfItems() const { return numberOfItems_; }
    std::size_t usedBytes() const { return end_; }

private:
    std::span<std::byte> list_;
    std::size_t end_; // where the next entry goes
    ULONG numberOfItems_ = 0;
};
