/*
 * Turns a Network into the bytes of one scan-list entry. buildBeaconEntry collects the fixed IEs
 * and the elements in an ElementWriter first, because the record's Length and IELength depend on
 * their size, then fills the fixed record and copies both parts into one buffer. The order of the
 * add calls is the order of the elements in the entry, and the last one added gives
 * lastElementOffset. setBeaconRssi later patches the signal in a finished entry without touching
 * the rest.
 */
#include "emulator/BeaconEntry.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "records/RecordIo.h"

namespace emu {
namespace {

// Element IDs as IEEE 802.11 assigns them. WPA has no ID of its own and travels in the vendor
// element, 221.
constexpr UCHAR kElementSsid = 0;
constexpr UCHAR kElementRates = 1;
constexpr UCHAR kElementDsParameters = 3;
constexpr UCHAR kElementIbssParameters = 6;
constexpr UCHAR kElementRsn = 48;
constexpr UCHAR kElementExtendedRates = 50;
constexpr UCHAR kElementVendor = 221;

constexpr USHORT kCapabilityEss = 0x0001;
constexpr USHORT kCapabilityIbss = 0x0002;
constexpr USHORT kCapabilityPrivacy = 0x0010;
constexpr USHORT kCapabilityShortPreamble = 0x0020;
// In time units of 1024 microseconds, so 100 is 102.4 ms.
constexpr USHORT kBeaconIntervalTu = 100;

// The OUI opens each suite selector. WPA and RSN share the type numbers that follow it, so
// appendSuites serves both.
constexpr std::array<UCHAR, 3> kWpaOui{0x00, 0x50, 0xF2};
constexpr std::array<UCHAR, 3> kRsnOui{0x00, 0x0F, 0xAC};

class ElementWriter final {
public:
    // Room for the elements of any network at once: a card builds these at
    // every scan, and growing byte by byte showed in every request's cost.
    ElementWriter() { bytes_.reserve(256); }

    // Writes ID, length, then data: a four-byte SSID takes six bytes. The length field is one
    // byte, so longer data is cut to 255 and the length always agrees with what follows.
    void add(UCHAR id, const std::vector<UCHAR>& data) {
        lastOffset_ = bytes_.size();
        const std::size_t length = std::min<std::size_t>(data.size(), 255);
        bytes_.push_back(std::byte{id});
        bytes_.push_back(std::byte{static_cast<UCHAR>(length)});
        const auto body = std::as_bytes(std::span(data).first(length));
        bytes_.insert(bytes_.end(), body.begin(), body.end());
    }
    // Leaves lastOffset_ alone, since the fixed IEs have no ID and length and are not an element.
    void addRaw(std::span<const std::byte> raw) { bytes_.insert(bytes_.end(), raw.begin(), raw.end()); }
    const std::vector<std::byte>& bytes() const { return bytes_; }
    std::size_t lastOffset() const { return lastOffset_; }

private:
    std::vector<std::byte> bytes_;
    std::size_t lastOffset_ = 0;
};

// Low byte first, whatever the host's byte order: 2 becomes 02 00.
void appendLe16(std::vector<UCHAR>& data, std::size_t value) {
    data.push_back(static_cast<UCHAR>(value & 0xFFU));
    data.push_back(static_cast<UCHAR>((value >> 8U) & 0xFFU));
}

void appendSuite(std::vector<UCHAR>& data, const std::array<UCHAR, 3>& oui, UCHAR type) {
    data.insert(data.end(), oui.begin(), oui.end());
    data.push_back(type);
}

// The suites after the version: group, pairwise count and list, key management count and list.
void appendSuites(std::vector<UCHAR>& data, const std::array<UCHAR, 3>& oui, const CipherSuites& suites) {
    appendSuite(data, oui, static_cast<UCHAR>(suites.group));
    appendLe16(data, suites.pairwise.size());
    for (Cipher cipher : suites.pairwise) {
        appendSuite(data, oui, static_cast<UCHAR>(cipher));
    }
    appendLe16(data, suites.keyManagement.size());
    for (KeyManagement akm : suites.keyManagement) {
        appendSuite(data, oui, static_cast<UCHAR>(akm));
    }
}

// The data opens with the OUI and type 1, then version 1 in little-endian form. With one pairwise
// suite and one key management suite it is 6 + 4 + 6 + 6 = 22 bytes long.
std::vector<UCHAR> wpaElement(const CipherSuites& suites) {
    std::vector<UCHAR> data{0x00, 0x50, 0xF2, 0x01, 0x01, 0x00};
    appendSuites(data, kWpaOui, suites);
    return data;
}

// There is no OUI ahead of the version here, as the element has its own ID. One suite of each kind
// gives 2 + 16 + 2 = 20 bytes.
std::vector<UCHAR> rsnElement(const CipherSuites& suites) {
    std::vector<UCHAR> data{0x01, 0x00};
    appendSuites(data, kRsnOui, suites);
    appendLe16(data, 0);  // RSN capabilities
    return data;
}

std::vector<std::byte> fixedIes(const Network& network) {
    NDIS_802_11_FIXED_IEs fixed{};
    fixed.BeaconInterval = kBeaconIntervalTu;
    fixed.Capabilities = static_cast<USHORT>(
        (network.mode == Ndis802_11IBSS ? kCapabilityIbss : kCapabilityEss) |
        (network.privacy() ? kCapabilityPrivacy : 0) | kCapabilityShortPreamble);
    // The bytes belong to the local record, so they are copied out before it goes away.
    auto bytes = recordBytes(fixed);
    return {bytes.begin(), bytes.end()};
}

}  // namespace

NDIS_802_11_NETWORK_TYPE networkTypeOf(const Network& network) {
    if (network.fiveGHz()) {
        return Ndis802_11OFDM5;
    }
    // One OFDM rate is enough to make the network OFDM24; a network with CCK rates alone, or with
    // no rates, counts as DS.
    const bool ofdm = std::any_of(network.rates.begin(), network.rates.end(),
                                  [](UCHAR rate) { return !isCckRate(rate); });
    return ofdm ? Ndis802_11OFDM24 : Ndis802_11DS;
}

BeaconEntry buildBeaconEntry(const Network& network, LONG rssiDbm) {
    ElementWriter elements;
    elements.addRaw(fixedIes(network));
    // A hidden network still sends the SSID element, with length 0.
    elements.add(kElementSsid, network.hidden ? std::vector<UCHAR>{} : network.ssid);
    // The Supported Rates element holds at most 8 rates and the rest go to the extended element:
    // 12 rates split into 8 and 4.
    const std::size_t basicCount = std::min<std::size_t>(network.rates.size(), 8);
    elements.add(kElementRates, {network.rates.begin(), network.rates.begin() + static_cast<long>(basicCount)});
    if (!network.fiveGHz()) {
        elements.add(kElementDsParameters, {static_cast<UCHAR>(network.channel)});
    }
    if (network.mode == Ndis802_11IBSS) {
        elements.add(kElementIbssParameters, {0x00, 0x00});
    }
    if (network.rates.size() > basicCount) {
        elements.add(kElementExtendedRates,
                     {network.rates.begin() + static_cast<long>(basicCount), network.rates.end()});
    }
    // A network offering WPA and WPA2 sends its RSN element before the vendor's WPA element.
    if (network.rsnSuites) {
        elements.add(kElementRsn, rsnElement(*network.rsnSuites));
    }
    if (network.suites) {
        // In an RSN-only network, suites itself describes the RSN element; otherwise it describes
        // WPA.
        if (network.rsnOnly()) {
            elements.add(kElementRsn, rsnElement(*network.suites));
        } else {
            elements.add(kElementVendor, wpaElement(*network.suites));
        }
    }

    NDIS_WLAN_BSSID_EX fixed{};
    const auto& ies = elements.bytes();
    // For example, an open 2.4 GHz access point with a four-byte SSID and four rates has 12 + 6 +
    // 6 + 3 = 27 bytes of IEs, so Length is 116 + 27 = 143.
    fixed.Length = static_cast<ULONG>(NDIS_WLAN_BSSID_EX_FIXED_BYTES + ies.size());
    std::copy(network.bssid.begin(), network.bssid.end(), std::begin(fixed.MacAddress));
    if (!network.hidden) {
        // Environments made in code are not validated like loaded ones: cut to the field.
        const std::size_t ssidBytes = std::min(network.ssid.size(), sizeof(fixed.Ssid.Ssid));
        fixed.Ssid.SsidLength = static_cast<ULONG>(ssidBytes);
        std::copy_n(network.ssid.begin(), ssidBytes, std::begin(fixed.Ssid.Ssid));
    }
    fixed.Privacy = network.privacy() ? 1 : 0;
    fixed.Rssi = rssiDbm;
    fixed.NetworkTypeInUse = networkTypeOf(network);
    fixed.Configuration.Length = sizeof(NDIS_802_11_CONFIGURATION);
    fixed.Configuration.BeaconPeriod = kBeaconIntervalTu;
    fixed.Configuration.DSConfig = network.frequencyKHz;
    fixed.InfrastructureMode = network.mode;
    // Unlike the elements, this field takes the rates in one run, up to its size; unused places
    // stay zero.
    std::copy_n(network.rates.begin(), std::min(network.rates.size(), sizeof(fixed.SupportedRates)),
                std::begin(fixed.SupportedRates));
    fixed.IELength = static_cast<ULONG>(ies.size());

    BeaconEntry entry;
    entry.bytes.resize(fixed.Length);
    // The declared record is 120 bytes; its last 4 are the start of the IEs,
    // written right after it.
    const auto header = recordBytes(fixed).first(NDIS_WLAN_BSSID_EX_FIXED_BYTES);
    copyBytes(entry.bytes, 0, header);
    copyBytes(entry.bytes, NDIS_WLAN_BSSID_EX_FIXED_BYTES, ies);
    // The writer counts from the start of the IEs, so the fixed part is added. In the 27-byte
    // example the DS element starts at 24, which gives 140.
    entry.lastElementOffset = NDIS_WLAN_BSSID_EX_FIXED_BYTES + elements.lastOffset();
    return entry;
}

// The entry must already hold a built record, as the value is written at the fixed offset of Rssi.
void setBeaconRssi(BeaconEntry& entry, LONG rssiDbm) {
    writeRecord(std::span(entry.bytes), rssiDbm, offsetof(NDIS_WLAN_BSSID_EX, Rssi));
}

}  // namespace emu
