/*
 * Builds the utility's records as bytes and sends them to the card that the access object finds.
 * The typed helpers narrow down to two byte-level calls: setValue goes through setRecord to set,
 * and queryRecord goes through query. Each call makes its own access object, so nothing is kept
 * between requests. The record builders send nothing, which lets a test damage the bytes first or
 * hand them straight to the card core.
 */
#pragma once
// Requests to the emulated card as the utility sends them, through the real
// access object and the in-process registry.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "records/DriverRecords.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "records/RecordIo.h"

namespace emutest {

struct Answer {
    bool ok = false;
    ULONG written = 0;
    std::vector<std::byte> bytes;
};

inline Answer query(ULONG oid, std::size_t bufferBytes) {
    QW7100Access access;
    Answer answer;
    answer.bytes.assign(bufferBytes, std::byte{0});
    answer.ok = access.OidQueryInformation(oid, answer.bytes, &answer.written) == YES;
    return answer;
}

template <DriverRecord T>
T queryRecord(ULONG oid) {
    // The ok flag is not passed on; a test that cares about failure calls query itself.
    auto answer = query(oid, sizeof(T));
    return readRecordPrefix<T>(answer.bytes);
}

inline bool set(ULONG oid, std::vector<std::byte> bytes) {
    QW7100Access access;
    ULONG written = 0;
    return access.OidSetInformation(oid, bytes, &written, 3) == YES;
}

template <DriverRecord T>
bool setRecord(ULONG oid, const T& record) {
    auto bytes = recordBytes(record);
    return set(oid, {bytes.begin(), bytes.end()});
}

inline bool setValue(ULONG oid, ULONG value) { return setRecord(oid, value); }

inline NDIS_802_11_SSID ssidRecord(const std::string& name) {
    NDIS_802_11_SSID ssid{};
    ssid.SsidLength = static_cast<ULONG>(name.size());
    // The copy stops at the field's size, but SsidLength keeps the full length of the name.
    std::memcpy(ssid.Ssid, name.data(), std::min(name.size(), sizeof(ssid.Ssid)));
    return ssid;
}

// A key record as every builder of the utility makes it: Length = KeyLength + 39.
inline std::vector<std::byte> keyRecord(ULONG keyIndex, const std::vector<UCHAR>& material, bool wpa = false) {
    NDIS_802_11_KEY key{};
    key.KeyLength = static_cast<ULONG>(material.size());
    key.Length = key.KeyLength + NDIS_802_11_KEY_LENGTH_OVERHEAD;
    key.KeyIndex = keyIndex;
    // WEP records carry the broadcast address, WPA records an all-zero one.
    std::memset(key.BSSID, wpa ? 0x00 : 0xFF, sizeof key.BSSID);
    std::vector<std::byte> bytes(key.Length, std::byte{0});
    writeRecord(std::span(bytes), key);
    // The key goes in after the fixed part; five bytes of material make a 44-byte record.
    copyBytes(bytes, NDIS_802_11_KEY_FIXED_BYTES, std::as_bytes(std::span(material)));
    return bytes;
}

inline std::vector<std::byte> removeKeyRecord(ULONG keyIndex) {
    NDIS_802_11_REMOVE_KEY record{};
    record.Length = sizeof record;
    record.KeyIndex = keyIndex;
    std::memset(record.BSSID, 0xFF, sizeof record.BSSID);
    auto bytes = recordBytes(record);
    return {bytes.begin(), bytes.end()};
}

inline std::vector<UCHAR> hexBytes(const std::string& hex) {
    std::vector<UCHAR> bytes;
    // A trailing odd digit is dropped: "ABC" gives the single byte AB.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<UCHAR>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

inline std::vector<std::byte> asBytes(const std::vector<UCHAR>& bytes) {
    auto view = std::as_bytes(std::span(bytes));
    return {view.begin(), view.end()};
}

}  // namespace emutest
