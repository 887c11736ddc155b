#include "emulator/Environment.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "emulator/Channels.h"

#ifndef QW_EMULATOR_ENVIRONMENTS_DIR
#error "QW_EMULATOR_ENVIRONMENTS_DIR must name the shipped environments folder"
#endif

namespace emu {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw EnvironmentError(where + ": " + what);
}

std::optional<UCHAR> hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<UCHAR>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<UCHAR>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<UCHAR>(c - 'A' + 10);
    }
    return std::nullopt;
}

// Hexadecimal text to bytes; separators ':' '-' and ' ' between pairs are allowed.
std::optional<std::vector<UCHAR>> parseHex(const std::string& text) {
    std::vector<UCHAR> bytes;
    int high = -1;  // the first digit of a pair, while one is open
    for (char c : text) {
        if (c == ':' || c == '-' || c == ' ') {
            if (high >= 0) {
                return std::nullopt;
            }
            continue;
        }
        auto digit = hexDigit(c);
        if (!digit) {
            return std::nullopt;
        }
        if (high >= 0) {
            bytes.push_back(static_cast<UCHAR>((high << 4) | *digit));
            high = -1;
        } else {
            high = *digit;
        }
    }
    if (high >= 0) {
        return std::nullopt;
    }
    return bytes;
}

Security parseSecurity(const std::string& text, const std::string& where) {
    if (text == "open") return Security::Open;
    if (text == "wep") return Security::Wep;
    if (text == "wpa-psk") return Security::WpaPsk;
    if (text == "wpa-eap") return Security::WpaEap;
    if (text == "wpa-none") return Security::WpaNone;
    if (text == "rsn-psk") return Security::RsnPsk;
    fail(where, "unknown security \"" + text + "\"");
}

Cipher parseCipher(const std::string& text, const std::string& where) {
    if (text == "wep40") return Cipher::Wep40;
    if (text == "tkip") return Cipher::Tkip;
    if (text == "wrap") return Cipher::Wrap;
    if (text == "ccmp") return Cipher::Ccmp;
    if (text == "wep104") return Cipher::Wep104;
    fail(where, "unknown cipher \"" + text + "\"");
}

KeyManagement parseKeyManagement(const std::string& text, const std::string& where) {
    if (text == "psk") return KeyManagement::Psk;
    if (text == "802.1x") return KeyManagement::Ieee8021X;
    fail(where, "unknown key management \"" + text + "\"");
}

CipherSuites defaultSuites(Security security) {
    switch (security) {
    case Security::WpaEap:
        return {Cipher::Tkip, {Cipher::Tkip}, {KeyManagement::Ieee8021X}};
    case Security::RsnPsk:
        return {Cipher::Ccmp, {Cipher::Ccmp}, {KeyManagement::Psk}};
    default:
        return {Cipher::Tkip, {Cipher::Tkip}, {KeyManagement::Psk}};
    }
}

CipherSuites parseSuites(const json& node, Security security, const std::string& where) {
    CipherSuites suites = defaultSuites(security);
    if (node.contains("group")) {
        suites.group = parseCipher(node.at("group").get<std::string>(), where);
    }
    if (node.contains("pairwise")) {
        suites.pairwise.clear();
        for (const auto& item : node.at("pairwise")) {
            suites.pairwise.push_back(parseCipher(item.get<std::string>(), where));
        }
    }
    if (node.contains("akm")) {
        suites.keyManagement.clear();
        for (const auto& item : node.at("akm")) {
            suites.keyManagement.push_back(parseKeyManagement(item.get<std::string>(), where));
        }
    }
    if (suites.pairwise.empty() || suites.keyManagement.empty()) {
        fail(where, "a WPA element needs at least one pairwise cipher and one key management suite");
    }
    return suites;
}

Network parseNetwork(const json& node, const std::string& where) {
    Network network;
    if (node.contains("ssidHex")) {
        auto bytes = parseHex(node.at("ssidHex").get<std::string>());
        if (!bytes) {
            fail(where, "ssidHex is not hexadecimal");
        }
        network.ssid = *bytes;
    } else {
        const auto text = node.at("ssid").get<std::string>();
        network.ssid.assign(text.begin(), text.end());
    }
    if (network.ssid.size() > 32) {
        fail(where, "an SSID holds at most 32 bytes");
    }
    network.hidden = node.value("hidden", false);

    auto bssid = parseHex(node.at("bssid").get<std::string>());
    if (!bssid || bssid->size() != 6) {
        fail(where, "bssid must be six hexadecimal bytes");
    }
    std::copy(bssid->begin(), bssid->end(), network.bssid.begin());

    network.channel = node.at("channel").get<unsigned>();
    auto frequency = frequencyOfChannel(network.channel);
    if (!frequency) {
        fail(where, "unknown channel " + std::to_string(network.channel));
    }
    network.frequencyKHz = *frequency;
    network.signalDbm = node.value("signal", -60);

    const auto mode = node.value("mode", std::string("infrastructure"));
    if (mode == "infrastructure") {
        network.mode = Ndis802_11Infrastructure;
    } else if (mode == "adhoc") {
        network.mode = Ndis802_11IBSS;
    } else {
        fail(where, "mode must be \"infrastructure\" or \"adhoc\"");
    }

    network.security = parseSecurity(node.value("security", std::string("open")), where);
    switch (network.security) {
    case Security::Open:
        break;
    case Security::Wep: {
        const auto auth = node.value("wepAuth", std::string("open"));
        if (auth != "open" && auth != "shared") {
            fail(where, "wepAuth must be \"open\" or \"shared\"");
        }
        network.wepAuthentication = auth == "shared" ? WepAuthentication::Shared : WepAuthentication::Open;
        for (const auto& keyNode : node.at("wepKeys")) {
            WepKey key;
            key.index = keyNode.at("index").get<ULONG>();
            auto material = parseHex(keyNode.at("hex").get<std::string>());
            if (key.index > 3 || !material || (material->size() != 5 && material->size() != 13)) {
                fail(where, "a WEP key has an index 0 to 3 and 5 or 13 hexadecimal bytes");
            }
            key.material = *material;
            network.wepKeys.push_back(std::move(key));
        }
        if (network.wepKeys.empty()) {
            fail(where, "a WEP network needs at least one key");
        }
        break;
    }
    case Security::WpaPsk:
    case Security::WpaNone:
    case Security::RsnPsk:
        network.passphrase = node.at("passphrase").get<std::string>();
        if (network.passphrase.size() < 8 || network.passphrase.size() > 63) {
            fail(where, "a passphrase has 8 to 63 characters");
        }
        [[fallthrough]];
    case Security::WpaEap:
        network.suites = parseSuites(node.value("wpa", json::object()), network.security, where);
        break;
    }
    if ((network.security == Security::WpaNone) != (network.mode == Ndis802_11IBSS && network.suites)) {
        fail(where, "WPA-None belongs to ad hoc cells, and ad hoc cells use no other WPA kind");
    }

    if (node.contains("rates")) {
        // Read wide first: a narrowing read would turn 300 into 44 without a word.
        for (const int rate : node.at("rates").get<std::vector<int>>()) {
            if (rate < 1 || rate > 127) {
                fail(where, "a rate is 1 to 127, in units of 500 kbit/s");
            }
            network.rates.push_back(static_cast<UCHAR>(rate));
        }
    } else {
        network.rates = defaultRates(network.fiveGHz());
    }
    if (network.rates.empty() || network.rates.size() > 16) {
        fail(where, "a network has 1 to 16 rates");
    }
    return network;
}

// "card": { "mac": "02-00-5E-AA-BB-CC", "eepromVersion": "00000210" }; a key
// left out keeps the card's usual value.
CardIdentity parseCard(const json& node, const std::string& where) {
    if (!node.is_object()) {
        fail(where, "\"card\" must be an object");
    }
    CardIdentity card;
    if (node.contains("mac")) {
        auto mac = parseHex(node.at("mac").get<std::string>());
        if (!mac || mac->size() != card.mac.size()) {
            fail(where, "mac must be six hexadecimal bytes");
        }
        std::copy(mac->begin(), mac->end(), card.mac.begin());
    }
    if (node.contains("eepromVersion")) {
        auto version = parseHex(node.at("eepromVersion").get<std::string>());
        if (!version || version->size() != card.eepromVersion.size()) {
            fail(where, "eepromVersion must be four hexadecimal bytes");
        }
        std::copy(version->begin(), version->end(), card.eepromVersion.begin());
    }
    return card;
}

}  // namespace

std::vector<UCHAR> defaultRates(bool fiveGHz) {
    if (fiveGHz) {
        return {12, 18, 24, 36, 48, 72, 96, 108};
    }
    return {2, 4, 11, 22, 12, 18, 24, 36, 48, 72, 96, 108};
}

Environment parseEnvironment(const std::string& text, const std::string& name) {
    Environment environment;
    environment.name = name;
    try {
        const json root = json::parse(text);
        const auto& networks = root.at("networks");
        if (!networks.is_array()) {
            fail(name, "\"networks\" must be an array");
        }
        for (std::size_t i = 0; i < networks.size(); ++i) {
            const std::string where = name + ": network " + std::to_string(i);
            Network network = parseNetwork(networks[i], where);
            // One radio, one address: a join by BSSID must name one network.
            for (const auto& earlier : environment.networks) {
                if (earlier.bssid == network.bssid) {
                    fail(where, "its bssid is already another network's");
                }
            }
            environment.networks.push_back(std::move(network));
        }
        if (root.contains("card")) {
            environment.card = parseCard(root.at("card"), name + ": card");
        }
    } catch (const json::exception& error) {
        fail(name, error.what());
    }
    return environment;
}

Environment loadEnvironment(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fail(file.string(), "cannot be read");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseEnvironment(text.str(), file.stem().string());
}

std::filesystem::path environmentsDir() { return std::filesystem::path(QW_EMULATOR_ENVIRONMENTS_DIR); }

std::filesystem::path resolveEnvironment(const std::string& pathOrName) {
    std::filesystem::path given(pathOrName);
    if (std::filesystem::exists(given)) {
        return given;
    }
    auto shipped = environmentsDir() / given;
    if (!shipped.has_extension()) {
        shipped += ".json";
    }
    return shipped;
}

}  // namespace emu
