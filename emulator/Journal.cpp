/*
 * Turns structure requests into entries that keep a bounded copy of the input, and prints them one
 * line each. makeJournalEntry takes a request in, printedPart cuts an entry down to what its line
 * needs, and formatJournal numbers the lines that formatJournalEntry builds. The input's true
 * length travels separately from the kept bytes, so a shortened entry still prints the size of the
 * request. Requests that carry keys take their own path through both printedPart and the
 * formatter.
 */
#include "emulator/Journal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "records/DriverRecords.h"
#include "records/RecordIo.h"

namespace emu {
namespace {

// The array size must match the rows. One row too many does not compile; one too few leaves a pair
// of number 0 with a null name, which oidName would try to turn into a string.
constexpr std::array<std::pair<ULONG, const char*>, 28> kOidNames{{
    {OID_GEN_MEDIA_CONNECT_STATUS, "OID_GEN_MEDIA_CONNECT_STATUS"},
    {OID_802_3_CURRENT_ADDRESS, "OID_802_3_CURRENT_ADDRESS"},
    {OID_802_11_BSSID, "OID_802_11_BSSID"},
    {OID_802_11_SSID, "OID_802_11_SSID"},
    {OID_802_11_INFRASTRUCTURE_MODE, "OID_802_11_INFRASTRUCTURE_MODE"},
    {OID_802_11_DISASSOCIATE, "OID_802_11_DISASSOCIATE"},
    {OID_802_11_AUTHENTICATION_MODE, "OID_802_11_AUTHENTICATION_MODE"},
    {OID_802_11_BSSID_LIST_SCAN, "OID_802_11_BSSID_LIST_SCAN"},
    {OID_802_11_ENCRYPTION_STATUS, "OID_802_11_ENCRYPTION_STATUS"},
    {OID_802_11_ADD_KEY, "OID_802_11_ADD_KEY"},
    {OID_802_11_REMOVE_KEY, "OID_802_11_REMOVE_KEY"},
    {OID_802_11_NETWORK_TYPES_SUPPORTED, "OID_802_11_NETWORK_TYPES_SUPPORTED"},
    {OID_802_11_RSSI, "OID_802_11_RSSI"},
    {OID_802_11_FRAGMENTATION_THRESHOLD, "OID_802_11_FRAGMENTATION_THRESHOLD"},
    {OID_802_11_RTS_THRESHOLD, "OID_802_11_RTS_THRESHOLD"},
    {OID_802_11_DESIRED_RATES, "OID_802_11_DESIRED_RATES"},
    {OID_802_11_CONFIGURATION, "OID_802_11_CONFIGURATION"},
    {OID_802_11_POWER_MODE, "OID_802_11_POWER_MODE"},
    {OID_802_11_BSSID_LIST, "OID_802_11_BSSID_LIST"},
    {OID_PRIV_BSSID_LIST_NEXT, "OID_PRIV_BSSID_LIST_NEXT"},
    {OID_PRIV_PREAMBLE, "OID_PRIV_PREAMBLE"},
    {OID_PRIV_LINK_STATUS, "OID_PRIV_LINK_STATUS"},
    {OID_PRIV_RADIO, "OID_PRIV_RADIO"},
    {OID_PRIV_PHY_MODE, "OID_PRIV_PHY_MODE"},
    {OID_PRIV_STA_CONFIG, "OID_PRIV_STA_CONFIG"},
    {OID_PRIV_ADD_WPA_KEY, "OID_PRIV_ADD_WPA_KEY"},
    {OID_PRIV_TX_POWER, "OID_PRIV_TX_POWER"},
    {OID_PRIV_EEPROM_VERSION, "OID_PRIV_EEPROM_VERSION"},
}};

std::string hex(std::span<const std::byte> bytes) {
    std::string text;
    char pair[4];
    for (std::byte b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", std::to_integer<unsigned>(b));
        text += pair;
    }
    return text;
}

bool carriesKeyMaterial(ULONG oid) { return oid == OID_802_11_ADD_KEY || oid == OID_PRIV_ADD_WPA_KEY; }

// A record counts as short when either the kept bytes or the request itself cannot fill the
// structure. The count of material bytes comes from the request's length, not from the record's
// KeyLength field, so the two printed numbers can differ.
std::string describeKeyRecord(std::span<const std::byte> input, std::size_t inputLength) {
    auto record = readRecord<NDIS_802_11_KEY>(input);
    if (!record || inputLength < sizeof(NDIS_802_11_KEY)) {
        std::string text("short key record, ");
        text.append(std::to_string(inputLength)).append(" bytes, masked");
        return text;
    }
    char fields[96];
    std::snprintf(fields, sizeof fields, "Length=%u KeyIndex=0x%08X KeyLength=%u", record->Length, record->KeyIndex,
                  record->KeyLength);
    // Both lengths are unsigned: without the comparison, a smaller input would wrap round to a
    // huge count.
    const std::size_t materialBytes =
        inputLength > NDIS_802_11_KEY_FIXED_BYTES ? inputLength - NDIS_802_11_KEY_FIXED_BYTES : 0;
    std::string text(fields);
    text.append(" material=<").append(std::to_string(materialBytes)).append(" bytes masked>");
    return text;
}

}  // namespace

JournalEntry makeJournalEntry(ULONG selector, std::span<const std::byte> input, ULONG capacity, ULONG written,
                              iokit::kern_return_t result) {
    JournalEntry entry;
    entry.selector = selector;
    entry.isSet = (selector & OID_SET_FLAG) != 0;
    // first() may not ask for more than the span holds, hence the minimum. Of a 4096-byte input
    // 256 bytes are kept, while inputLength says 4096.
    const auto kept = input.first(std::min(input.size(), kJournalKeptInputBytes));
    entry.input.assign(kept.begin(), kept.end());
    entry.inputLength = input.size();
    entry.capacity = capacity;
    entry.written = written;
    entry.result = result;
    return entry;
}

// Formatting the result gives the same line as formatting the full entry, because inputLength
// stays untouched. Keep the sizes chosen here in step with what formatJournalEntry reads.
JournalEntry printedPart(const JournalEntry& entry) {
    JournalEntry part = entry;
    std::size_t shown = 0;
    if (carriesKeyMaterial(entry.oid())) {
        shown = sizeof(NDIS_802_11_KEY);  // the header fields; the material is cleared below
    } else if (entry.isSet) {
        shown = kJournalShownInputBytes;
    }
    part.input.assign(entry.input.begin(), entry.input.begin() + static_cast<std::ptrdiff_t>(
                                                                     std::min(entry.input.size(), shown)));
    // Cleared rather than cut off: describeKeyRecord reads a whole NDIS_802_11_KEY, and a shorter
    // input would print as a short key record.
    if (carriesKeyMaterial(entry.oid()) && part.input.size() > NDIS_802_11_KEY_FIXED_BYTES) {
        std::fill(part.input.begin() + NDIS_802_11_KEY_FIXED_BYTES, part.input.end(), std::byte{0});
    }
    return part;
}

std::string oidName(ULONG oid) {
    for (const auto& [number, name] : kOidNames) {
        if (number == oid) {
            return name;
        }
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", oid);
    return text;
}

std::string formatJournalEntry(const JournalEntry& entry) {
    char head[160];
    std::snprintf(head, sizeof head, "%s 0x%08X %s in=%zu cap=%u written=%u result=%d", entry.isSet ? "S" : "Q",
                  entry.selector, oidName(entry.oid()).c_str(), entry.inputLength, entry.capacity, entry.written,
                  entry.result);
    std::string line = head;
    // Tested before isSet, so that a query with one of the key OIDs is masked as well.
    if (carriesKeyMaterial(entry.oid())) {
        line.append(" ").append(describeKeyRecord(entry.input, entry.inputLength));
    } else if (entry.isSet && entry.inputLength != 0) {
        // A query's input is the caller's cleared buffer: nothing to show.
        const std::size_t shown = std::min({entry.input.size(), entry.inputLength, kJournalShownInputBytes});
        line.append(" bytes=").append(hex(std::span(entry.input).first(shown)));
        // Compared with the full length, not the kept one: a set of 100 bytes prints 64 of them as
        // 128 digits, then the dots.
        if (entry.inputLength > shown) {
            line += "...";
        }
    }
    return line;
}

std::string formatJournal(const std::vector<JournalEntry>& journal) {
    std::string text;
    for (std::size_t i = 0; i < journal.size(); ++i) {
        text.append(std::to_string(i + 1)).append(" ").append(formatJournalEntry(journal[i])).append("\n");
    }
    return text;
}

}  // namespace emu
