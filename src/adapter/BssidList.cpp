// Scanning, the joined scan list and the signal quality the pages show.
#include "adapter/BssidList.h"

#include "records/ByteCursor.h"
#include "records/Oids.h"
#include "adapter/AccessLogName.h"
#include "adapter/QW7100Access.h"
#include "records/RecordIo.h"
#include "platform/log/Log.h"
#include "platform/seams/Sleeper.h"
#include "state/SharedState.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <numeric>
#include <vector>

namespace {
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

std::size_t BssidListJoiner::addChunk(std::span<const std::byte> answer) {
    std::size_t taken = 0;
    BssidListCursor cursor(answer);
    while (auto entry = cursor.next()) {
        Gathered gathered{gathered_.size(), entry->bytes.size(), entry->fixed.Rssi, {}};
        std::copy(std::begin(entry->fixed.MacAddress), std::end(entry->fixed.MacAddress), gathered.mac.begin());
        gathered_.insert(gathered_.end(), entry->bytes.begin(), entry->bytes.end());
        entries_.push_back(gathered);
        ++taken;
    }
    return taken;
}

bool BssidListJoiner::fitsIn(std::size_t listBytes) const {
    return listBytes >= BssidListCursor::kHeaderBytes && gathered_.size() <= listBytes - BssidListCursor::kHeaderBytes;
}

BssidListJoiner::Written BssidListJoiner::writeList(std::span<std::byte> list,
                                                    const std::optional<std::array<UCHAR, 6>>& associated) const {
    Written written;
    if (list.size() < BssidListCursor::kHeaderBytes) {
        written.leftOut = static_cast<ULONG>(entries_.size());
        return written;
    }
    std::vector<bool> chosen(entries_.size(), fitsIn(list.size()));
    if (!fitsIn(list.size())) {
        std::size_t room = list.size() - BssidListCursor::kHeaderBytes;
        const auto choose = [&](std::size_t index) {
            if (chosen[index] || entries_[index].length > room) {
                return false;
            }
            chosen[index] = true;
            room -= entries_[index].length;
            return true;
        };
        if (associated) {
            const auto found = std::find_if(entries_.begin(), entries_.end(),
                                            [&](const Gathered& entry) { return entry.mac == *associated; });
            if (found != entries_.end()) {
                choose(static_cast<std::size_t>(found - entries_.begin()));
            }
        }
        // Strongest first, equal signals in driver order; the first that does not
        // fit ends the choice, so every network shown is at least as strong as
        // every one left out.
        std::vector<std::size_t> byStrength(entries_.size());
        std::iota(byStrength.begin(), byStrength.end(), std::size_t{0});
        std::stable_sort(byStrength.begin(), byStrength.end(),
                         [this](std::size_t a, std::size_t b) { return entries_[a].rssi > entries_[b].rssi; });
        for (std::size_t index : byStrength) {
            if (!chosen[index] && !choose(index)) {
                break;
            }
        }
    }

    std::size_t end = BssidListCursor::kHeaderBytes;
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        if (!chosen[index]) {
            ++written.leftOut;
            continue;
        }
        const Gathered& entry = entries_[index];
        end += copyBytes(list, end, std::span(gathered_).subspan(entry.offset, entry.length));
        ++written.stored;
    }
    writeRecord(list, written.stored);
    return written;
}

void QW7100Access::RescanBssidList() {
    qwlog::entry(kAccessLogName, "RescanBssidList");
    std::array<std::byte, 4> request{};
    ULONG count = 0;
    OidQueryInformation(OID_802_11_BSSID_LIST_SCAN_AS_SET, request, &count);
    seams::sleepFor(kScanWait);
}

void QW7100Access::QueryBssidList() {
    qwlog::entry(kAccessLogName, "QueryBssidList");
    BssidListJoiner joiner;
    std::vector<std::byte> chunk(BSSID_LIST_CHUNK_BYTES);

    // The first answer is taken by the same rules as the rest, so a malformed
    // first chunk cannot put a bad entry into the list either.
    ULONG count = 0;
    BOOL accepted = OidQueryInformation(OID_802_11_BSSID_LIST, chunk, &count);
    joiner.addChunk(answered(accepted, count, chunk));

    while (!joiner.gatheredEnough()) {
        std::fill(chunk.begin(), chunk.end(), std::byte{0});
        count = 0;
        accepted = OidQueryInformation(OID_PRIV_BSSID_LIST_NEXT, chunk, &count);
        if (accepted == NO || count == 0) {
            break;  // a 0-byte answer is how the driver says nothing remains
        }
        // A chunk that brings nothing would be asked for again forever.
        if (joiner.addChunk(answered(accepted, count, chunk)) == 0) {
            break;
        }
    }

    // Only a list that overflows needs to know which entry must stay.
    std::optional<std::array<UCHAR, 6>> associated;
    if (!joiner.fitsIn(BSSID_LIST_BYTES)) {
        std::array<std::byte, 6> bssid{};
        count = 0;
        if (OidQueryInformation(OID_802_11_BSSID, bssid, &count) == YES && count >= bssid.size()) {
            associated.emplace();
            std::memcpy(associated->data(), bssid.data(), bssid.size());
        }
    }
    const auto written = joiner.writeList(G_pBssidList.renew(), associated);
    G_pBssidList.setLeftOut(written.leftOut);
}

unsigned QW7100Access::ConvertRssiToSignalQuality(LONG RSSI) {
    qwlog::entry(kAccessLogName, "ConvertRssiToSignalQuality");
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
