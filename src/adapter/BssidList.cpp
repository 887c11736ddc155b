// Scanning, the joined scan list and the signal quality the pages show.
#include "adapter/BssidList.h"

#include "records/ByteCursor.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "records/RecordIo.h"
#include "platform/log/Log.h"
#include "platform/seams/Sleeper.h"
#include "state/SharedState.h"

#include <array>
#include <chrono>
#include <vector>

namespace {
constexpr std::string_view kLogName = "QW7100Access";
constexpr std::chrono::milliseconds kScanWait{3000};

// The bytes an answer really holds: none when the request failed, else the count
// word, never more than the buffer.
std::span<const std::byte> answered(BOOL accepted, ULONG count, std::span<const std::byte> buffer) {
    if (accepted == NO) {
        return {};
    }
    return buffer.first(count < buffer.size() ? count : buffer.size());
}
} // namespace

BssidListJoiner::BssidListJoiner(std::span<std::byte> list)
    : list_(list),
      end_(list.size() >= BssidListCursor::kHeaderBytes ? BssidListCursor::kHeaderBytes : list.size()) {
    writeRecord(list_, numberOfItems_);
}

BssidListJoiner::Appended BssidListJoiner::appendChunk(std::span<const std::byte> answer) {
    Appended result;
    BssidListCursor cursor(answer);
    while (auto entry = cursor.next()) {
        if (entry->bytes.size() > list_.size() - end_) {
            result.listFull = true;
            break;
        }
        end_ += copyBytes(list_, end_, entry->bytes);
        ++numberOfItems_;
        ++result.entries;
    }
    writeRecord(list_, numberOfItems_);
    return result;
}

void QW7100Access::RescanBssidList() {
    qwlog::entry(kLogName, "RescanBssidList");
    std::array<std::byte, 4> request{};
    ULONG count = 0;
    OidQueryInformation(OID_802_11_BSSID_LIST_SCAN_AS_SET, request, &count);
    seams::sleepFor(kScanWait);
}

void QW7100Access::QueryBssidList() {
    qwlog::entry(kLogName, "QueryBssidList");
    BssidListJoiner joiner(G_pBssidList.renew());
    std::vector<std::byte> chunk(BSSID_LIST_CHUNK_BYTES);

    // The first answer is taken by the same rules as the rest, so a malformed
    // first chunk cannot put a bad entry into the list either.
    ULONG count = 0;
    BOOL accepted = OidQueryInformation(OID_802_11_BSSID_LIST, chunk, &count);
    if (joiner.appendChunk(answered(accepted, count, chunk)).listFull) {
        return;
    }

    for (;;) {
        std::fill(chunk.begin(), chunk.end(), std::byte{0});
        count = 0;
        accepted = OidQueryInformation(OID_PRIV_BSSID_LIST_NEXT, chunk, &count);
        if (accepted == NO || count == 0) {
            break; // a 0-byte answer is how the driver says nothing remains
        }
        const auto appended = joiner.appendChunk(answered(accepted, count, chunk));
        // A chunk that brings nothing would be asked for again forever.
        if (appended.entries == 0 || appended.listFull) {
            break;
        }
    }
}

unsigned QW7100Access::ConvertRssiToSignalQuality(LONG RSSI) {
    qwlog::entry(kLogName, "ConvertRssiToSignalQuality");
    return SignalQualityOfRssi(RSSI);
}

unsigned QW7100Access::SignalQualityOfRssi(LONG RSSI) {
    if (RSSI >= -50) {
        return 100;
    }
    if (RSSI >= -80) {
        return static_cast<unsigned>((RSSI + 80) * 2.6 + 24);
    }
    if (RSSI >= -90) {
        return static_cast<unsigned>((RSSI + 90) * 2.6);
    }
    return 0;
}
