#pragma once
// The radio environment the emulated card hears: access points and ad hoc cells
// with what a client must present to join them. Loaded from JSON files.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "records/DriverRecords.h"
#include "emulator/Channels.h"

namespace emu {

using MacAddress = std::array<UCHAR, 6>;

// Suite types of the WPA vendor element and the RSN element (same numbering).
enum class Cipher : std::uint8_t { Wep40 = 1, Tkip = 2, Wrap = 3, Ccmp = 4, Wep104 = 5 };
enum class KeyManagement : std::uint8_t { Ieee8021X = 1, Psk = 2 };

// What the network asks of a client.
enum class Security { Open, Wep, WpaPsk, WpaEap, WpaNone, RsnPsk, RsnEap };
enum class WepAuthentication { Open, Shared };

struct CipherSuites {
    Cipher group = Cipher::Tkip;
    std::vector<Cipher> pairwise;
    std::vector<KeyManagement> keyManagement;
};

struct WepKey {
    ULONG index = 0;  // 0 to 3
    std::vector<UCHAR> material;  // 5 or 13 bytes
};

struct Network {
    std::vector<UCHAR> ssid;  // the real name, also for hidden networks
    bool hidden = false;      // beacons carry SsidLength 0
    MacAddress bssid{};
    unsigned channel = 0;
    ULONG frequencyKHz = 0;
    LONG signalDbm = -60;
    NDIS_802_11_NETWORK_INFRASTRUCTURE mode = Ndis802_11Infrastructure;
    Security security = Security::Open;
    WepAuthentication wepAuthentication = WepAuthentication::Open;
    std::vector<WepKey> wepKeys;
    std::string passphrase;               // WPA-PSK, WPA-None and RSN-PSK
    std::optional<CipherSuites> suites;   // announced in a WPA (or, for RSN, an RSN) element
    // A WPA network that offers WPA2 as well announces these in an RSN element
    // beside its WPA element.
    std::optional<CipherSuites> rsnSuites;
    std::vector<UCHAR> rates;             // units of 500 kbit/s

    bool privacy() const { return security != Security::Open; }
    bool fiveGHz() const { return isFiveGHz(frequencyKHz); }
    bool rsnOnly() const { return security == Security::RsnPsk || security == Security::RsnEap; }
};

// The rates of 802.11b (1, 2, 5.5 and 11 Mbit/s, in units of 500 kbit/s).
inline bool isCckRate(UCHAR rate) { return rate == 2 || rate == 4 || rate == 11 || rate == 22; }

// The rates a network offers when nothing says otherwise: 802.11a's on 5 GHz,
// 802.11b's and 802.11g's on 2.4 GHz.
std::vector<UCHAR> defaultRates(bool fiveGHz);

// The card's own facts, as its EEPROM holds them.
struct CardIdentity {
    MacAddress mac{0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE};
    std::array<UCHAR, 4> eepromVersion{0x00, 0x00, 0x01, 0x05};  // in the order the driver hands them out
};

struct Environment {
    std::string name;
    std::vector<Network> networks;
    // The file's "card" object; without one the card stays as it is.
    std::optional<CardIdentity> card;
};

// Thrown by loadEnvironment for a file that is missing, not JSON, or describes
// an impossible network; the message names the file and the network.
class EnvironmentError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest environment file loaded; anything else (a FIFO, a device, a
// folder) is refused without being opened for long.
inline constexpr std::size_t kMaxEnvironmentBytes = 1024 * 1024;

Environment loadEnvironment(const std::filesystem::path& file);  // throws EnvironmentError
Environment parseEnvironment(const std::string& json, const std::string& name);  // throws EnvironmentError

// The same reading for callers to whom a refused text is the common case: the
// environment, or the message an EnvironmentError would carry. A text that is
// not JSON at all is refused without any exception being thrown.
std::variant<Environment, std::string> tryParseEnvironment(const std::string& json, const std::string& name);

// The shipped environments: those installed beside the running program
// (share/tevaro7100/environments), else the source folder emulator/environments.
std::filesystem::path environmentsDir();

// A file path as given, or the name of a shipped environment ("demo" or "demo.json").
std::filesystem::path resolveEnvironment(const std::string& pathOrName);

}  // namespace emu
