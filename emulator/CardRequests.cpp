// How the card answers each OID: queries in the sizes the utility expects (a
// buffer too small is an error and nothing is written), sets only with a whole,
// well-formed record (anything else is an error and changes nothing).
#include <algorithm>

#include "records/ByteCursor.h"
#include "records/RecordIo.h"
#include "emulator/CardCore.h"

namespace emu {
namespace {

using iokit::kern_return_t;
using iokit::kIOReturnBadArgument;
using iokit::kIOReturnError;
using iokit::kIOReturnNoDevice;
using iokit::kIOReturnNoSpace;
using iokit::kIOReturnSuccess;
using iokit::kIOReturnUnsupported;

constexpr std::uint32_t kDriverScalarMethod = 1;
constexpr ULONG kMaxRtsThreshold = 2347;
constexpr ULONG kMaxFragmentationThreshold = 2346;
// Keeps the low 30 bits of a KeyIndex, so flags in the top two bits are not taken for part of the
// slot number: 0x80000001 masks to 1.
constexpr ULONG kKeyIndexMask = 0x3FFFFFFF;
constexpr ULONG kTxBytesPerQuery = 1536;
constexpr ULONG kRxBytesPerQuery = 6144;

// Reports sizeof(T) in written only once the record has gone into the buffer; a failed write
// becomes kIOReturnNoSpace and leaves written as the caller set it.
template <DriverRecord T>
kern_return_t answer(std::span<std::byte> output, std::uint32_t& written, const T& value) {
    if (!writeRecord(output, value)) {
        return kIOReturnNoSpace;
    }
    written = sizeof(T);
    return kIOReturnSuccess;
}

// A single-value set: the value when the buffer holds one and `valid` accepts it.
template <class T, class Valid>
std::optional<T> valueOf(std::span<const std::byte> input, Valid valid) {
    // Read as a ULONG whatever T is, so valid judges the raw number and the cast to an enum comes
    // only after the number is accepted.
    auto raw = readRecord<ULONG>(input);
    if (!raw || !valid(*raw)) {
        return std::nullopt;
    }
    return static_cast<T>(*raw);
}

// Stores a single-value set in `field`, or refuses it and leaves `field` as it was.
template <class T, class Valid>
kern_return_t store(std::span<const std::byte> input, T& field, Valid valid) {
    auto value = valueOf<T>(input, valid);
    if (!value) {
        return kIOReturnBadArgument;
    }
    field = *value;
    return kIOReturnSuccess;
}

// Stores a whole record, or refuses a buffer that does not hold one.
template <DriverRecord T>
kern_return_t storeRecord(std::span<const std::byte> input, T& field) {
    auto record = readRecord<T>(input);
    if (!record) {
        return kIOReturnBadArgument;
    }
    field = *record;
    return kIOReturnSuccess;
}

// Maps signal strength to a percentage in a straight line: -90 and weaker give 0, -65 gives (25 *
// 2) = 50, -40 and stronger give 100. The clamp comes before the cast, as a negative value would
// turn into a huge ULONG.
ULONG channelQuality(LONG rssi) { return static_cast<ULONG>(std::clamp((rssi + 90) * 2, 0, 100)); }

}  // namespace

// Splits the selector into an OID and the set flag, lets dispatch() answer, and journals the
// outcome. The lock covers both steps, so journal entries stand in the order in which requests
// were answered. The journal gets the selector with its flag, so a set can be told from a query.
kern_return_t CardCore::handle(std::uint32_t selector, std::span<const std::byte> input, std::span<std::byte> output,
                               std::uint32_t& written) {
    std::lock_guard lock(mutex_);
    written = 0;
    const ULONG oid = selector & ~OID_SET_FLAG;
    const bool isSet = (selector & OID_SET_FLAG) != 0;
    kern_return_t result = dispatch(oid, isSet, input, output, written);
    // A failed request reports no bytes, whatever a query left in written before failing.
    if (result != kIOReturnSuccess) {
        written = 0;
    }
    record(makeJournalEntry(selector, input, static_cast<ULONG>(output.size()), written, result));
    return result;
}

// Answers calls that carry no structure. Calls to a pulled card are not counted, while calls with
// an unsupported selector are; none of them enters the journal.
kern_return_t CardCore::handleScalar(std::uint32_t selector) {
    std::lock_guard lock(mutex_);
    if (!present_) {
        return kIOReturnNoDevice;
    }
    ++scalarCalls_;
    return selector == kDriverScalarMethod ? kIOReturnSuccess : kIOReturnUnsupported;
}

// Checks absence first, then injected failures, then runs the request. A failing OID is therefore
// refused before it can change any state. The OID comes without its set flag, so one injected
// failure hits both the query and the set. Expects the lock to be held by handle().
kern_return_t CardCore::dispatch(ULONG oid, bool isSet, std::span<const std::byte> input, std::span<std::byte> output,
                                 std::uint32_t& written) {
    if (!present_) {
        return kIOReturnNoDevice;
    }
    if (failing_.count(oid) != 0) {
        return kIOReturnError;
    }
    const kern_return_t result = isSet ? set(oid, input) : query(oid, output, written);
    // Shortening lowers only the reported count: the request has already run in full and the whole
    // record is in the buffer. With a limit of 2, a ULONG answer reports 2 bytes instead of 4; a
    // limit above the real size changes nothing.
    if (auto limit = shortened_.find(oid); limit != shortened_.end()) {
        written = std::min(written, limit->second);
    }
    return result;
}

// Works on a copy: while a link is up, its frequency and beacon period cover what the utility
// stored, and the stored values show again once the link is gone.
NDIS_802_11_CONFIGURATION CardCore::currentConfiguration() const {
    NDIS_802_11_CONFIGURATION configuration = station_.configuration;
    if (link_) {
        configuration.Length = sizeof(NDIS_802_11_CONFIGURATION);
        configuration.BeaconPeriod = 100;
        configuration.DSConfig = link_->frequencyKHz;
    }
    return configuration;
}

// Lays the live hardware state over the stored record. set() zeroes these two fields before
// storing, so they have no other source.
QW_802_11_STA_CONFIG CardCore::staConfig() const {
    QW_802_11_STA_CONFIG config = station_.staConfig;
    config.HwRadioStatus = hardware_.radioSwitchOn ? 1 : 0;
    config.SystemErrorBitmap = hardware_.eepromError ? 1 : 0;
    return config;
}

// The answer is a count followed by that many ULONGs: 12 bytes for two types, 16 when the card
// supports 5 GHz.
kern_return_t CardCore::answerNetworkTypes(std::span<std::byte> output, std::uint32_t& written) const {
    std::vector<ULONG> types{Ndis802_11DS, Ndis802_11OFDM24};
    if (hardware_.supports5GHz) {
        types.push_back(Ndis802_11OFDM5);
    }
    const std::size_t bytes = sizeof(ULONG) * (1 + types.size());
    // Checked for the whole list up front, so a short buffer never receives a count without its
    // types; the writes below then fit.
    if (output.size() < bytes) {
        return kIOReturnNoSpace;
    }
    writeRecord(output, static_cast<ULONG>(types.size()));
    for (std::size_t i = 0; i < types.size(); ++i) {
        writeRecord(output, types[i], sizeof(ULONG) * (1 + i));
    }
    written = static_cast<std::uint32_t>(bytes);
    return kIOReturnSuccess;
}

// Not const, because a link status query advances the traffic counters. Each case returns through
// a helper that sets written only on success.
kern_return_t CardCore::query(ULONG oid, std::span<std::byte> output, std::uint32_t& written) {
    switch (oid) {
    case OID_GEN_MEDIA_CONNECT_STATUS:
        return answer(output, written, static_cast<ULONG>(link_ ? NdisMediaStateConnected : NdisMediaStateDisconnected));
    case OID_802_3_CURRENT_ADDRESS:
        return answer(output, written, hardware_.identity.mac);
    case OID_802_11_BSSID:
        if (!link_) {
            return kIOReturnError;  // no access point to name
        }
        return answer(output, written, link_->bssid);
    // Without a link this succeeds with a zero SsidLength, unlike the BSSID and RSSI queries,
    // which return an error.
    case OID_802_11_SSID: {
        NDIS_802_11_SSID ssid{};
        if (link_) {
            const std::size_t bytes = std::min(link_->ssid.size(), sizeof(ssid.Ssid));
            ssid.SsidLength = static_cast<ULONG>(bytes);
            std::copy_n(link_->ssid.begin(), bytes, std::begin(ssid.Ssid));
        }
        return answer(output, written, ssid);
    }
    case OID_802_11_INFRASTRUCTURE_MODE:
        return answer(output, written, static_cast<ULONG>(station_.infrastructure));
    case OID_802_11_AUTHENTICATION_MODE:
        return answer(output, written, static_cast<ULONG>(station_.authentication));
    case OID_802_11_ENCRYPTION_STATUS:
        return answer(output, written, static_cast<ULONG>(station_.encryption));
    case OID_802_11_NETWORK_TYPES_SUPPORTED:
        return answerNetworkTypes(output, written);
    case OID_802_11_RSSI:
        if (!link_) {
            return kIOReturnError;
        }
        return answer(output, written, rssiOf(*link_));
    case OID_802_11_FRAGMENTATION_THRESHOLD:
        return answer(output, written, station_.fragmentationThreshold);
    case OID_802_11_RTS_THRESHOLD:
        return answer(output, written, station_.rtsThreshold);
    case OID_802_11_DESIRED_RATES:
        return answer(output, written, station_.desiredRates);
    case OID_802_11_CONFIGURATION:
        return answer(output, written, currentConfiguration());
    case OID_802_11_POWER_MODE:
        return answer(output, written, static_cast<ULONG>(station_.powerMode));
    case OID_802_11_BSSID_LIST:
        return scan_.firstChunk(output, written);
    case OID_PRIV_BSSID_LIST_NEXT:
        return scan_.nextChunk(output, written);
    case OID_PRIV_PREAMBLE:
        return answer(output, written, static_cast<ULONG>(station_.preamble));
    case OID_PRIV_LINK_STATUS: {
        // Tested before the counters move: answer() would refuse the short buffer too, but only
        // after the traffic had been added.
        if (output.size() < sizeof(QW_802_11_LINK_STATUS)) {
            return kIOReturnNoSpace;
        }
        if (link_) {
            // Traffic flows while the link is up: each look shows a little more.
            counters_.CurrTxRate = *std::max_element(link_->rates.begin(), link_->rates.end());
            counters_.ChannelQuality = channelQuality(rssiOf(*link_));
            counters_.TxByteCount += kTxBytesPerQuery;
            counters_.RxByteCount += kRxBytesPerQuery;
        } else {
            // Only the rate and the quality fall to zero without a link; the byte counts keep
            // their last values and go on from there at the next link.
            counters_.CurrTxRate = 0;
            counters_.ChannelQuality = 0;
        }
        return answer(output, written, counters_);
    }
    case OID_PRIV_RADIO:
        // The query answers a single byte, whereas the set for the same OID takes a four-byte
        // record.
        return answer(output, written, static_cast<UCHAR>(station_.radioOn ? 1 : 0));
    case OID_PRIV_PHY_MODE:
        return answer(output, written, static_cast<ULONG>(station_.phyMode));
    case OID_PRIV_STA_CONFIG:
        return answer(output, written, staConfig());
    case OID_PRIV_TX_POWER:
        return answer(output, written, station_.txPowerPercent);
    case OID_PRIV_EEPROM_VERSION:
        return answer(output, written, hardware_.identity.eepromVersion);
    default:
        return kIOReturnUnsupported;  // unknown, or set-only
    }
}

// Each case validates its input before touching any state, so a refused set leaves the station and
// the link as they were. Scan and disassociate ignore their input altogether.
kern_return_t CardCore::set(ULONG oid, std::span<const std::byte> input) {
    switch (oid) {
    case OID_802_11_BSSID_LIST_SCAN:
        scan();
        return kIOReturnSuccess;
    case OID_802_11_DISASSOCIATE:
        dropLink();
        return kIOReturnSuccess;
    case OID_802_11_SSID: {
        auto ssid = readRecord<NDIS_802_11_SSID>(input);
        // The length must be checked before the span below is built on it; a larger SsidLength
        // would make the span run past the Ssid array.
        if (!ssid || ssid->SsidLength > sizeof(ssid->Ssid)) {
            return kIOReturnBadArgument;
        }
        // The join functions return nothing, so success here means only that the record was well
        // formed, not that a link came up.
        joinBySsid(std::span<const UCHAR>(ssid->Ssid, ssid->SsidLength));
        return kIOReturnSuccess;
    }
    case OID_802_11_BSSID: {
        auto bssid = readRecord<MacAddress>(input);
        if (!bssid) {
            return kIOReturnBadArgument;
        }
        joinByBssid(*bssid);
        return kIOReturnSuccess;
    }
    case OID_802_11_INFRASTRUCTURE_MODE: {
        auto mode = valueOf<NDIS_802_11_NETWORK_INFRASTRUCTURE>(
            input, [](ULONG v) { return v < Ndis802_11InfrastructureMax; });
        if (!mode) {
            return kIOReturnBadArgument;
        }
        // Changing the kind of network leaves the current one.
        station_.infrastructure = *mode;
        // The link goes even when the mode just written equals the one before.
        dropLink();
        return kIOReturnSuccess;
    }
    case OID_802_11_AUTHENTICATION_MODE:
        return store(input, station_.authentication, [](ULONG v) { return v < Ndis802_11AuthModeMax; });
    case OID_802_11_ENCRYPTION_STATUS:
        // The accepted values are listed one by one instead of by an upper bound, because the enum
        // also has members that only report a state.
        return store(input, station_.encryption, [](ULONG v) {
            return v == Ndis802_11WEPEnabled || v == Ndis802_11WEPDisabled || v == Ndis802_11Encryption2Enabled ||
                   v == Ndis802_11Encryption3Enabled;
        });
    case OID_802_11_ADD_KEY:
        return setKey(input);
    case OID_802_11_REMOVE_KEY:
        return removeKey(input);
    case OID_PRIV_ADD_WPA_KEY:
        return setWpaKey(input);
    case OID_802_11_FRAGMENTATION_THRESHOLD:
        // Only the upper bound is tested: 0 to 2346 are stored and 2347 is refused.
        return store(input, station_.fragmentationThreshold, [](ULONG v) { return v <= kMaxFragmentationThreshold; });
    case OID_802_11_RTS_THRESHOLD:
        return store(input, station_.rtsThreshold, [](ULONG v) { return v <= kMaxRtsThreshold; });
    case OID_802_11_DESIRED_RATES:
        return storeRecord(input, station_.desiredRates);
    case OID_802_11_CONFIGURATION:
        return storeRecord(input, station_.configuration);
    case OID_802_11_POWER_MODE:
        return store(input, station_.powerMode, [](ULONG v) { return v < Ndis802_11PowerModeMax; });
    case OID_PRIV_PREAMBLE:
        return store(input, station_.preamble, [](ULONG v) { return v <= Qw802_11PreambleAuto; });
    case OID_PRIV_RADIO: {
        auto record = readRecord<std::array<UCHAR, 4>>(input);
        if (!record) {
            return kIOReturnBadArgument;
        }
        // Only the first of the four bytes decides; the other three are ignored, but a buffer too
        // short to hold them is refused.
        station_.radioOn = (*record)[0] != 0;
        if (!station_.radioOn) {
            dropLink();
            // With the radio off the scan list is emptied as well, so networks heard earlier are
            // not listed any more. Turning the radio on again does not bring them back; that takes
            // a new scan.
            scan_.replace({});
        }
        return kIOReturnSuccess;
    }
    case OID_PRIV_PHY_MODE: {
        const bool fiveGHz = hardware_.supports5GHz;
        // The two modes that use 5 GHz pass only on hardware that supports the band. The flag is
        // copied into a local so that the lambda needs no access to the card.
        auto mode = valueOf<QW_802_11_PHY_MODE>(input, [fiveGHz](ULONG v) {
            return v == PHY_11BG_MIXED || v == PHY_11B || (fiveGHz && (v == PHY_11A || v == PHY_11ABG_MIXED));
        });
        if (!mode) {
            return kIOReturnBadArgument;
        }
        station_.phyMode = *mode;
        // The link survives a mode change if its band is still allowed; the new mode must be
        // stored first, since the test reads it.
        if (link_ && !bandAllowed(*link_, station_.phyMode, hardware_.supports5GHz)) {
            dropLink();
        }
        return kIOReturnSuccess;
    }
    case OID_PRIV_STA_CONFIG: {
        auto config = readRecord<QW_802_11_STA_CONFIG>(input);
        if (!config) {
            return kIOReturnBadArgument;
        }
        // The radio switch and the error bits are the hardware's to report.
        config->HwRadioStatus = 0;
        config->SystemErrorBitmap = 0;
        station_.staConfig = *config;
        return kIOReturnSuccess;
    }
    case OID_PRIV_TX_POWER:
        // Zero is refused: the lowest power that can be set is 1 percent.
        return store(input, station_.txPowerPercent, [](ULONG v) { return v >= 1 && v <= 100; });
    default:
        return kIOReturnUnsupported;  // unknown, or query-only
    }
}

// A key record as the utility sends it: Length is KeyLength + 39 and the
// buffer is exactly that long.
namespace {
// For a 13-byte key, Length must be 52 and the buffer exactly 52 bytes. Testing KeyLength against
// the buffer first keeps the 32-bit sum from wrapping: 0xFFFFFFFF + 39 would come out as 38.
std::optional<NDIS_802_11_KEY> wellFormedKey(std::span<const std::byte> input) {
    auto key = readRecord<NDIS_802_11_KEY>(input);
    if (!key || key->KeyLength > input.size() || key->Length != key->KeyLength + NDIS_802_11_KEY_LENGTH_OVERHEAD ||
        key->Length != input.size()) {
        return std::nullopt;
    }
    return key;
}

// Copies the key bytes that follow the fixed fields. Returns an empty vector if the buffer holds
// fewer than keyLength of them, so callers run wellFormedKey() first.
std::vector<UCHAR> keyMaterial(std::span<const std::byte> input, ULONG keyLength) {
    std::vector<UCHAR> material;
    ByteCursor cursor(input);
    cursor.skip(NDIS_802_11_KEY_FIXED_BYTES);
    if (auto bytes = cursor.take(keyLength)) {
        for (std::byte b : *bytes) {
            material.push_back(std::to_integer<UCHAR>(b));
        }
    }
    return material;
}
}  // namespace

// Stores a WEP key of 5 or 13 bytes, the 40-bit and 104-bit sizes, in one of four slots. A key
// already in the slot is replaced.
kern_return_t CardCore::setKey(std::span<const std::byte> input) {
    auto key = wellFormedKey(input);
    if (!key || (key->KeyLength != 5 && key->KeyLength != 13) || (key->KeyIndex & kKeyIndexMask) > 3) {
        return kIOReturnBadArgument;
    }
    const ULONG index = key->KeyIndex & kKeyIndexMask;
    station_.wepKeys.at(index) = keyMaterial(input, key->KeyLength);
    // Without the transmit flag the key is only stored and the current transmit slot stays. With
    // the flag and index 2, slot 2 becomes the one used for sending.
    if ((key->KeyIndex & KEY_INDEX_TRANSMIT) != 0) {
        station_.transmitKeyIndex = index;
    }
    return kIOReturnSuccess;
}

// Takes only material of exactly WPA_KEY_MATERIAL_BYTES and ignores KeyIndex, as there is a single
// WPA key and a new one replaces it.
kern_return_t CardCore::setWpaKey(std::span<const std::byte> input) {
    auto key = wellFormedKey(input);
    if (!key || key->KeyLength != WPA_KEY_MATERIAL_BYTES) {
        return kIOReturnBadArgument;
    }
    const auto material = keyMaterial(input, key->KeyLength);
    PskKey psk{};
    // The smaller of the two sizes bounds the copy, so it neither reads past the material nor
    // writes past the key; bytes not covered stay zero.
    std::copy_n(material.begin(), std::min(material.size(), psk.size()), psk.begin());
    station_.wpaKey = psk;
    return kIOReturnSuccess;
}

// Empties one WEP slot. Removing a key that is not there succeeds too, and neither the transmit
// index nor the WPA key changes.
kern_return_t CardCore::removeKey(std::span<const std::byte> input) {
    auto record = readRecord<NDIS_802_11_REMOVE_KEY>(input);
    if (!record || record->Length != sizeof(NDIS_802_11_REMOVE_KEY) || input.size() != record->Length ||
        (record->KeyIndex & kKeyIndexMask) > 3) {
        return kIOReturnBadArgument;
    }
    station_.wepKeys.at(record->KeyIndex & kKeyIndexMask).reset();
    return kIOReturnSuccess;
}

}  // namespace emu
