/*
 * Lays out key records as the bytes the driver takes. The WEP and WPA builders share makeBlock and
 * differ only in the index and the address: WEP keys carry the broadcast address, the WPA key
 * leaves it zero.
 */
#include "joining/KeyBlocks.h"

#include <algorithm>

#include "records/RecordIo.h"

namespace {

constexpr UCHAR kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Every builder sends KeyLength + 39 bytes with the material after the fixed part
// and zeros behind it, whatever the declared record size says.
KeyBlock makeBlock(ULONG keyIndex, std::span<const UCHAR> material, bool broadcast) {
    // A 5-byte key gives 44 bytes, a 13-byte key 52 and the 32-byte WPA key 71.
    KeyBlock block(material.size() + NDIS_802_11_KEY_LENGTH_OVERHEAD);
    NDIS_802_11_KEY header{};
    header.Length = static_cast<ULONG>(block.size());
    header.KeyIndex = keyIndex;
    header.KeyLength = static_cast<ULONG>(material.size());
    if (broadcast) {
        std::copy(std::begin(kBroadcast), std::end(kBroadcast), std::begin(header.BSSID));
    }
    std::span<std::byte> out(block);
    copyBytes(out, 0, recordBytes(header).first(NDIS_802_11_KEY_FIXED_BYTES));
    copyBytes(out, NDIS_802_11_KEY_FIXED_BYTES, std::as_bytes(material));
    return block;
}

}  // namespace

std::optional<KeyBlock> MakeWepKeyBlock(int keyNumber, bool transmit, std::span<const UCHAR> material) {
    if (keyNumber < 1 || keyNumber > 4 || material.empty() || material.size() > WEP_KEY_MATERIAL_MAX) {
        return std::nullopt;
    }
    // Key numbers count from 1 but the record counts from 0: key 2 is index 1, or 0x80000001 as
    // the transmit key.
    ULONG index = static_cast<ULONG>(keyNumber - 1);
    if (transmit) {
        index |= KEY_INDEX_TRANSMIT;
    }
    return makeBlock(index, material, true);
}

KeyBlock MakeWpaKeyBlock(std::span<const UCHAR, WPA_KEY_MATERIAL_BYTES> key) {
    return makeBlock(KEY_INDEX_TRANSMIT, key, false);
}

NDIS_802_11_REMOVE_KEY MakeRemoveKeyRecord(int keyNumber) {
    NDIS_802_11_REMOVE_KEY record{};
    record.Length = sizeof(NDIS_802_11_REMOVE_KEY);
    // A number out of range is clamped, not refused: 0 gives index 0 and 9 gives index 3.
    record.KeyIndex = static_cast<ULONG>(std::clamp(keyNumber, 1, 4) - 1);
    std::copy(std::begin(kBroadcast), std::end(kBroadcast), std::begin(record.BSSID));
    return record;
}
