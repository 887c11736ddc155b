// The driver's scan-list answers joined into the shared list. The input is a
// series of answers, each a 2-byte little-endian size and that many bytes (cut
// at 4096, as the driver's count word is). Whatever comes, the list must stay
// inside its bytes, hold exactly NumberOfItems well-formed entries back to back
// and nothing but zeros after them, and stored and left out must add up to what
// was gathered. The associated BSSID is taken from the first entry gathered.
#include "adapter/BssidList.h"
#include "records/ByteCursor.h"
#include "records/Oids.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = std::as_bytes(std::span(data, size));
    auto list = std::make_unique<std::array<std::byte, BSSID_LIST_BYTES>>();
    BssidListJoiner joiner;

    ByteCursor answers(input);
    while (auto answerSize = answers.readLe16()) {
        const std::size_t wanted =
            *answerSize < BSSID_LIST_CHUNK_BYTES ? *answerSize : BSSID_LIST_CHUNK_BYTES;
        const std::size_t taken = wanted < answers.remaining() ? wanted : answers.remaining();
        const auto answer = answers.take(taken);
        joiner.addChunk(*answer);
        if (joiner.gatheredEnough()) {
            break;
        }
    }

    std::optional<std::array<UCHAR, 6>> associated;
    if (size >= 2 && (data[0] & 1) != 0) {
        associated = std::array<UCHAR, 6>{data[1], 0, 0, 0, 0, 0};
    }
    const auto written = joiner.writeList(*list, associated);
    check(written.stored + written.leftOut == joiner.gatheredEntries());
    BssidListCursor cursor(*list);
    std::size_t end = BssidListCursor::kHeaderBytes;
    while (auto entry = cursor.next()) {
        check(entry->bytes.data() == list->data() + end);
        end += entry->bytes.size();
    }
    check(cursor.fault() == EntryFault::None);
    check(cursor.taken() == written.stored);
    static const std::array<std::byte, BSSID_LIST_BYTES> zeros{};
    check(end <= list->size() && std::memcmp(list->data() + end, zeros.data(), list->size() - end) == 0);
    return 0;
}
