// The emulated card's reading of request records, as a client of the daemon
// can send them: a series of requests, each an OID (picked from the card's
// own, as set or query), an output capacity, an input length and the input.
// A control byte may also pull or plug the card or break its next list.
// The card must never write past the capacity, and must keep answering.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <sanitizer/asan_interface.h>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "records/ByteCursor.h"
#include "records/Oids.h"
#include "emulator/CardCore.h"

namespace {

using fuzzcheck::check;

constexpr std::array<ULONG, 28> kOids{
    OID_GEN_MEDIA_CONNECT_STATUS, OID_802_3_CURRENT_ADDRESS, OID_802_11_BSSID, OID_802_11_SSID,
    OID_802_11_INFRASTRUCTURE_MODE, OID_802_11_DISASSOCIATE, OID_802_11_AUTHENTICATION_MODE,
    OID_802_11_BSSID_LIST_SCAN, OID_802_11_ENCRYPTION_STATUS, OID_802_11_ADD_KEY, OID_802_11_REMOVE_KEY,
    OID_802_11_NETWORK_TYPES_SUPPORTED, OID_802_11_RSSI, OID_802_11_FRAGMENTATION_THRESHOLD,
    OID_802_11_RTS_THRESHOLD, OID_802_11_DESIRED_RATES, OID_802_11_CONFIGURATION, OID_802_11_POWER_MODE,
    OID_802_11_BSSID_LIST, OID_PRIV_BSSID_LIST_NEXT, OID_PRIV_PREAMBLE, OID_PRIV_LINK_STATUS, OID_PRIV_RADIO,
    OID_PRIV_PHY_MODE, OID_PRIV_STA_CONFIG, OID_PRIV_ADD_WPA_KEY, OID_PRIV_TX_POWER, OID_PRIV_EEPROM_VERSION};

// One card for the whole run, read from its file once: making a card builds
// its scan list, which cost more than most inputs' requests.
emu::CardCore& card() {
    static emu::CardCore core(emu::loadEnvironment(emu::environmentsDir() / "demo.json"), 1);
    return core;
}

// No answer is longer than a list chunk: a larger capacity only costs a
// larger buffer to fill.
constexpr std::size_t kLargestCapacity = 2 * BSSID_LIST_CHUNK_BYTES;

// One output buffer for every request, its bytes past the request's capacity
// poisoned: a write past the capacity is caught as surely as in a buffer of
// exactly that size, without a fresh allocation for each of the many requests
// an input holds.
class OutputBuffer final {
public:
    OutputBuffer() : bytes_(kLargestCapacity) { ASAN_POISON_MEMORY_REGION(bytes_.data(), bytes_.size()); }
    std::span<std::byte> take(std::size_t capacity) {
        ASAN_UNPOISON_MEMORY_REGION(bytes_.data(), capacity);
        const std::span<std::byte> output(bytes_.data(), capacity);
        std::fill(output.begin(), output.end(), std::byte{0xEE});
        return output;
    }
    void giveBack(std::span<std::byte> output) { ASAN_POISON_MEMORY_REGION(output.data(), output.size()); }

private:
    std::vector<std::byte> bytes_;
};

OutputBuffer& outputBuffer() {
    static OutputBuffer buffer;
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& core = card();
    core.setPresent(true);
    core.clearFaults();
    ByteCursor requests(std::as_bytes(std::span(data, size)));
    while (requests.remaining() >= 6) {
        const auto pick = *requests.readU8();
        const auto control = *requests.readU8();
        const auto capacity = static_cast<std::size_t>(*requests.readLe16() % (kLargestCapacity + 1));
        const auto length = *requests.readLe16();
        const auto input = *requests.take(length < requests.remaining() ? length : requests.remaining());
        if ((control & 0x80) != 0) {
            core.setPresent((control & 0x40) != 0);
        }
        if ((control & 0x20) != 0) {
            core.corruptNextList(static_cast<emu::ListFault>(control & 0x03), control & 0x0C);
        }
        const ULONG selector = kOids[pick % kOids.size()] | ((pick & 0x80) != 0 ? OID_SET_FLAG : 0);
        const auto output = outputBuffer().take(capacity);
        std::uint32_t written = 0xFFFFFFFF;
        core.handle(selector, input, output, written);
        check(written <= output.size());
        outputBuffer().giveBack(output);
        core.handleScalar(control & 0x01);
    }
    check(core.journalBytes() <= emu::CardCore::kJournalByteLimit);
    // What the input added is given back before it ends: an input that leaves
    // more allocated than it found makes libFuzzer look for leaks after it,
    // which cost three times the input itself.
    core.clearJournal();
    core.clearFaults();
    return 0;
}
