/*
 * Turns an environment file into a checked Environment of networks and card identity, refusing the
 * whole file at the first fault. The file is read within a size limit, its text parsed into a JSON
 * document, and the networks and the optional card are then read from that document through
 * JsonFields. Faults in the content travel as EnvironmentError with the place they occurred;
 * syntax faults travel as a returned text, which parseEnvironment throws and tryParseEnvironment
 * hands back. Resolving a name to a path is a separate step for the caller.
 */
#include "emulator/Environment.h"

#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "emulator/Channels.h"
#include "emulator/JsonFields.h"

#ifndef QW_EMULATOR_ENVIRONMENTS_DIR
#error "QW_EMULATOR_ENVIRONMENTS_DIR must name the shipped environments folder"
#endif

namespace emu {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw EnvironmentError(where + ": " + what);
}

// Builds the document and notes where a text stops being JSON, in one pass
// and without an exception: a refused file is the common case where anything
// may be loaded (and a fuzzer tries little else), and throwing, or reading
// the text a second time to find the place, costs more than the reading.
class DocumentReader final : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    explicit DocumentReader(json& document) : json_sax_dom_parser(document, /*allow_exceptions_=*/false) {}

    bool failed = false;
    std::size_t byte = 0;
    bool numberOutOfRange = false;

    // sax_parse is a template over the handler's type, so this member is reached by hiding the
    // base's, not by overriding it; the pointer passed must therefore be a DocumentReader.
    // Returning false ends the parse, and the three fields tell readDocument why.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& error) {
        failed = true;
        byte = position;
        // A number too large for any type (1e999) is refused while parsing, not as a parse error.
        numberOutOfRange = error.id == 406;
        return false;
    }
};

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
            // A separator may stand between pairs but not within one: "02-00" gives two bytes,
            // while "0-2" is refused.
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
            // For "5E" the 5 waits in high, then 14 arrives: (5 << 4) | 14 = 94, which is 0x5E.
            bytes.push_back(static_cast<UCHAR>((high << 4) | *digit));
            high = -1;
        } else {
            high = *digit;
        }
    }
    // An odd number of digits leaves a pair open. Text without digits passes and gives no bytes,
    // so callers check the size themselves.
    if (high >= 0) {
        return std::nullopt;
    }
    return bytes;
}

// The match is exact, case included. fail never returns, which is why nothing follows it in a
// function with a result; the same holds for the next two parsers.
Security parseSecurity(const std::string& text, const std::string& where) {
    if (text == "open") return Security::Open;
    if (text == "wep") return Security::Wep;
    if (text == "wpa-psk") return Security::WpaPsk;
    if (text == "wpa-eap") return Security::WpaEap;
    if (text == "wpa-none") return Security::WpaNone;
    if (text == "rsn-psk") return Security::RsnPsk;
    if (text == "rsn-eap") return Security::RsnEap;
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

// Suites for a network whose file names none. WpaPsk and WpaNone share the default branch;
// parseNetwork does not ask for Open or Wep.
CipherSuites defaultSuites(Security security) {
    switch (security) {
    case Security::WpaEap:
        return {Cipher::Tkip, {Cipher::Tkip}, {KeyManagement::Ieee8021X}};
    case Security::RsnPsk:
        return {Cipher::Ccmp, {Cipher::Ccmp}, {KeyManagement::Psk}};
    case Security::RsnEap:
        return {Cipher::Ccmp, {Cipher::Ccmp}, {KeyManagement::Ieee8021X}};
    default:
        return {Cipher::Tkip, {Cipher::Tkip}, {KeyManagement::Psk}};
    }
}

// The cipher and key management lists of a "wpa" object; keys left out keep
// the security's usual suites.
CipherSuites parseSuites(const json& node, Security security, const std::string& where) {
    const JsonFields fields(node, where, "the WPA element (\"wpa\")");
    // Starts from the defaults and replaces them key by key: {"pairwise": ["ccmp"]} on a wpa-psk
    // network gives pairwise CCMP, while the group cipher stays TKIP and key management stays PSK.
    CipherSuites suites = defaultSuites(security);
    if (auto group = fields.optionalText({"group", "group cipher"})) {
        suites.group = parseCipher(*group, where);
    }
    if (fields.has({"pairwise", ""})) {
        suites.pairwise.clear();
        for (const auto& item : fields.list({"pairwise", "list of pairwise ciphers"})) {
            suites.pairwise.push_back(parseCipher(fields.itemText(item, {"pairwise", "pairwise cipher"}), where));
        }
    }
    if (fields.has({"akm", ""})) {
        suites.keyManagement.clear();
        for (const auto& item : fields.list({"akm", "list of key management suites"})) {
            suites.keyManagement.push_back(
                parseKeyManagement(fields.itemText(item, {"akm", "key management suite"}), where));
        }
    }
    if (suites.pairwise.empty() || suites.keyManagement.empty()) {
        fail(where, "a WPA element needs at least one pairwise cipher and one key management suite");
    }
    return suites;
}

// One WEP key: its index and its material, as hexadecimal ("hex") or as the
// characters themselves ("ascii"), 5 or 13 bytes either way.
WepKey parseWepKey(const json& node, const JsonFields& network, std::size_t position) {
    const JsonFields fields(node, network.where() + ": WEP key " + std::to_string(position), "a WEP key");
    WepKey key;
    key.index = static_cast<ULONG>(fields.integer({"index", "key index"}, 0, 3));
    const bool hasHex = fields.has({"hex", ""});
    const bool hasAscii = fields.has({"ascii", ""});
    // Equal means that both keys are present or neither is; exactly one must be.
    if (hasHex == hasAscii) {
        fields.fail("give the key as either \"hex\" or \"ascii\"");
    }
    if (hasHex) {
        auto material = parseHex(fields.text({"hex", "hexadecimal key"}));
        if (!material) {
            fields.fail("the hexadecimal key (\"hex\") is not hexadecimal");
        }
        key.material = *material;
    } else {
        const auto text = fields.text({"ascii", "ASCII key"});
        key.material.assign(text.begin(), text.end());
    }
    if (key.material.size() != 5 && key.material.size() != 13) {
        fields.fail("a WEP key has 5 or 13 bytes (10 or 26 hexadecimal digits, or 5 or 13 characters)");
    }
    return key;
}

constexpr std::int64_t kLowestSignalDbm = -127;
constexpr std::int64_t kHighestSignalDbm = 0;
constexpr std::int64_t kHighestChannel = 255;

// Reads one network in an order that matters: the SSID first so that later errors can name it, the
// security before the suites that depend on it, and mode and security before the ad hoc check. A
// fault throws, so a Network is returned only once its fields have been checked against each
// other.
Network parseNetwork(const json& node, const std::string& file, std::size_t position) {
    JsonFields fields(node, networkPlace(file, position, {}), "a network");
    Network network;
    // When both keys are given, ssidHex is used and ssid is not read. It can carry bytes that
    // UTF-8 JSON text cannot, such as a lone FF.
    if (fields.has({"ssidHex", ""})) {
        auto bytes = parseHex(fields.text({"ssidHex", "SSID in hexadecimal"}));
        if (!bytes) {
            fields.fail("the SSID in hexadecimal (\"ssidHex\") is not hexadecimal");
        }
        network.ssid = *bytes;
    } else {
        const auto text = fields.text({"ssid", "SSID"});
        network.ssid.assign(text.begin(), text.end());
    }
    // The limit counts bytes, not characters: eleven three-byte UTF-8 characters make 33 and are
    // refused.
    if (network.ssid.size() > 32) {
        fields.fail("an SSID holds at most 32 bytes");
    }
    // The SSID is known only now, so the place is rebuilt with it; `where` is taken afterwards,
    // and later messages use the new place.
    fields.setWhere(networkPlace(file, position, {reinterpret_cast<const char*>(network.ssid.data()), network.ssid.size()}));
    const std::string& where = fields.where();
    network.hidden = fields.flag({"hidden", "hidden flag"}, false);

    auto bssid = parseHex(fields.text({"bssid", "BSSID"}));
    if (!bssid || bssid->size() != 6) {
        fields.fail("the BSSID (\"bssid\") must be six hexadecimal bytes");
    }
    std::copy(bssid->begin(), bssid->end(), network.bssid.begin());

    network.channel = static_cast<unsigned>(fields.integer({"channel", "channel"}, 1, kHighestChannel));
    auto frequency = frequencyOfChannel(network.channel);
    if (!frequency) {
        fields.fail("the channel (\"channel\") " + std::to_string(network.channel) + " is not a known channel");
    }
    network.frequencyKHz = *frequency;
    network.signalDbm = static_cast<LONG>(
        fields.optionalInteger({"signal", "signal in dBm"}, kLowestSignalDbm, kHighestSignalDbm).value_or(-60));

    const auto mode = fields.optionalText({"mode", "mode"}).value_or("infrastructure");
    if (mode == "infrastructure") {
        network.mode = Ndis802_11Infrastructure;
    } else if (mode == "adhoc") {
        network.mode = Ndis802_11IBSS;
    } else {
        fields.fail("the mode (\"mode\") must be \"infrastructure\" or \"adhoc\"");
    }

    // Without a "security" key the network is open and the switch adds nothing. The WPA kinds
    // leave the switch with suites set, the others without, and the ad hoc check below relies on
    // that.
    network.security = parseSecurity(fields.optionalText({"security", "security"}).value_or("open"), where);
    switch (network.security) {
    case Security::Open:
        break;
    case Security::Wep: {
        const auto auth = fields.optionalText({"wepAuth", "WEP authentication"}).value_or("open");
        if (auth != "open" && auth != "shared") {
            fields.fail("the WEP authentication (\"wepAuth\") must be \"open\" or \"shared\"");
        }
        network.wepAuthentication = auth == "shared" ? WepAuthentication::Shared : WepAuthentication::Open;
        const auto& keys = fields.list({"wepKeys", "list of WEP keys"});
        for (std::size_t i = 0; i < keys.size(); ++i) {
            network.wepKeys.push_back(parseWepKey(keys[i], fields, i));
        }
        if (network.wepKeys.empty()) {
            fields.fail("a WEP network needs at least one key");
        }
        break;
    }
    case Security::WpaPsk:
    case Security::WpaNone:
    case Security::RsnPsk:
        // The three kinds with a passphrase require it here, then fall through to read their
        // suites like the EAP kinds, which take none.
        network.passphrase = fields.text({"passphrase", "passphrase"});
        if (network.passphrase.size() < 8 || network.passphrase.size() > 63) {
            fields.fail("a passphrase has 8 to 63 characters");
        }
        [[fallthrough]];
    case Security::WpaEap:
    case Security::RsnEap:
        // A missing "wpa" key is read as an empty object, so parseSuites returns the security's
        // defaults instead of failing.
        network.suites =
            parseSuites(fields.has({"wpa", ""}) ? fields.object({"wpa", "WPA element"}) : json::object(),
                        network.security, where);
        break;
    }
    if (fields.has({"rsn", ""})) {
        if (network.security != Security::WpaPsk && network.security != Security::WpaEap) {
            fields.fail("an RSN element beside the WPA element (\"rsn\") belongs to a WPA network");
        }
        // The second element keeps the kind of authentication, passphrase or 802.1X. With "rsn":
        // {} and no "wpa" key, a wpa-psk network has TKIP in its WPA suites and CCMP in its RSN
        // suites.
        const Security wpa2 = network.security == Security::WpaPsk ? Security::RsnPsk : Security::RsnEap;
        network.rsnSuites = parseSuites(fields.object({"rsn", "RSN element"}), wpa2, where);
    }
    // Both sides must agree. wpa-none on infrastructure gives true != false and fails; rsn-psk on
    // adhoc gives false != true and fails; an open or WEP ad hoc cell has no suites, so both sides
    // are false and it passes.
    if ((network.security == Security::WpaNone) != (network.mode == Ndis802_11IBSS && network.suites)) {
        fields.fail("WPA-None belongs to ad hoc cells, and ad hoc cells use no other WPA kind");
    }

    // Rates count steps of 500 kbit/s, so 11 means 5.5 Mbit/s and 108 means 54. Leaving the key
    // out gives the band's defaults, but an empty list is not replaced and fails the count check
    // below.
    if (fields.has({"rates", ""})) {
        for (const auto& rate : fields.list({"rates", "list of rates"})) {
            network.rates.push_back(
                static_cast<UCHAR>(fields.itemInteger(rate, {"rates", "rate, in units of 500 kbit/s,"}, 1, 127)));
        }
    } else {
        network.rates = defaultRates(network.fiveGHz());
    }
    if (network.rates.empty() || network.rates.size() > 16) {
        fields.fail("a network has 1 to 16 rates");
    }
    return network;
}

// "card": { "mac": "02-00-5E-AA-BB-CC", "eepromVersion": "00000210" }; a key
// left out keeps the card's usual value.
CardIdentity parseCard(const json& node, const std::string& where) {
    const JsonFields fields(node, where, "\"card\"");
    CardIdentity card;
    if (auto text = fields.optionalText({"mac", "MAC address"})) {
        auto mac = parseHex(*text);
        if (!mac || mac->size() != card.mac.size()) {
            fields.fail("mac must be six hexadecimal bytes");
        }
        std::copy(mac->begin(), mac->end(), card.mac.begin());
    }
    if (auto text = fields.optionalText({"eepromVersion", "EEPROM version"})) {
        auto version = parseHex(*text);
        if (!version || version->size() != card.eepromVersion.size()) {
            fields.fail("eepromVersion must be four hexadecimal bytes");
        }
        std::copy(version->begin(), version->end(), card.eepromVersion.begin());
    }
    return card;
}

// Reads a file that may be anything a person names: it is opened without
// waiting (a FIFO would otherwise block until someone writes to it) and read
// only when it is a regular file of a sensible size.
std::string readEnvironmentFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        fail(file.string(), "cannot be read");
    }
    // fail throws, so a destructor closes the descriptor on each way out from here.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // The open descriptor is examined, not the path, so the file checked is the file read even if
    // the name changes in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(file.string(), "is not a regular file");
    }
    if (info.st_size > static_cast<off_t>(kMaxEnvironmentBytes)) {
        fail(file.string(), "is larger than " + std::to_string(kMaxEnvironmentBytes) + " bytes");
    }
    // One byte more than allowed: the file may grow after fstat, and only room for an extra byte
    // shows it. Filling kMaxEnvironmentBytes + 1 means too large; exactly kMaxEnvironmentBytes
    // passes.
    std::string text(kMaxEnvironmentBytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            fail(file.string(), "cannot be read");
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled > kMaxEnvironmentBytes) {
        fail(file.string(), "is larger than " + std::to_string(kMaxEnvironmentBytes) + " bytes");
    }
    text.resize(filled);
    return text;
}

void readNetworksAndCard(const json& root, const std::string& name, Environment& environment) {
    const JsonFields fields(root, name, "the file");
    const auto& networks = fields.list({"networks", "list of networks"});
    for (std::size_t i = 0; i < networks.size(); ++i) {
        Network network = parseNetwork(networks[i], name, i);
        // One radio, one address: a join by BSSID must name one network.
        for (const auto& earlier : environment.networks) {
            // Compares with the networks already accepted, so of two with the same BSSID the
            // second is the one named in the message. An SSID may repeat.
            if (earlier.bssid == network.bssid) {
                const std::string ssid(network.ssid.begin(), network.ssid.end());
                fail(networkPlace(name, i, ssid), "its BSSID is already another network's");
            }
        }
        environment.networks.push_back(std::move(network));
    }
    if (fields.has({"card", ""})) {
        environment.card = parseCard(root.at("card"), name + ": card");
    }
}

// Why `text` is not JSON, naming the file as an EnvironmentError would; none
// when it is, and `root` then holds the document.
std::optional<std::string> readDocument(const std::string& text, const std::string& name, json& root) {
    DocumentReader reader(root);
    json::sax_parse(text, &reader);
    // The verdict comes from the reader, which also knows the place, so the result of sax_parse is
    // not needed. After a failure `root` must not be used.
    if (!reader.failed) {
        return std::nullopt;
    }
    return name + ": " +
           (reader.numberOutOfRange ? std::string("is not valid JSON (a number is out of range)")
                                    : "is not valid JSON (near byte " + std::to_string(reader.byte) + ")");
}

Environment environmentFrom(const json& root, const std::string& name) {
    Environment environment;
    environment.name = name;
    try {
        readNetworksAndCard(root, name, environment);
    } catch (const json::exception&) {
        // Every field is checked before it is read; this only keeps a slip in
        // those checks from taking the daemon down.
        fail(name, "cannot be read as an environment");
    }
    return environment;
}

}  // namespace

// Both lists end in the same eight rates; the lower band puts 2, 4, 11 and 22 (1 to 11 Mbit/s) in
// front. That makes twelve at most, within the 16 that parseNetwork allows.
std::vector<UCHAR> defaultRates(bool fiveGHz) {
    if (fiveGHz) {
        return {12, 18, 24, 36, 48, 72, 96, 108};
    }
    return {2, 4, 11, 22, 12, 18, 24, 36, 48, 72, 96, 108};
}

Environment parseEnvironment(const std::string& text, const std::string& name) {
    json root;
    if (auto refusal = readDocument(text, name, root)) {
        throw EnvironmentError(*refusal);
    }
    return environmentFrom(root, name);
}

// Takes the same steps as parseEnvironment, with the fault as the second alternative. Broken JSON
// gets there without an exception; a fault in a field is still thrown within environmentFrom and
// caught here.
std::variant<Environment, std::string> tryParseEnvironment(const std::string& text, const std::string& name) {
    json root;
    if (auto refusal = readDocument(text, name, root)) {
        return *std::move(refusal);
    }
    try {
        return environmentFrom(root, name);
    } catch (const EnvironmentError& error) {
        return std::string(error.what());
    }
}

Environment loadEnvironment(const std::filesystem::path& file) {
    return parseEnvironment(readEnvironmentFile(file), file.stem().string());
}

std::filesystem::path environmentsDir() {
    // An installed daemon finds the environments installed beside it; one run
    // from a build tree has none there and uses the source tree's.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto installed = self.parent_path() / QW_INSTALLED_ENVIRONMENTS_DIR;
        if (std::filesystem::is_directory(installed, error)) {
            return installed.lexically_normal();
        }
    }
    return std::filesystem::path(QW_EMULATOR_ENVIRONMENTS_DIR);
}

std::filesystem::path resolveEnvironment(const std::string& pathOrName) {
    std::filesystem::path given(pathOrName);
    // An existing path wins over a shipped name, so a "cafe" in the working folder hides the
    // shipped cafe.json.
    if (std::filesystem::exists(given)) {
        return given;
    }
    // "cafe" becomes cafe.json in the environments folder, while a name with an extension is kept.
    // An absolute path replaces the folder when joined. Whether the result exists is not checked
    // here; loadEnvironment reports a file it cannot open.
    auto shipped = environmentsDir() / given;
    if (!shipped.has_extension()) {
        shipped += ".json";
    }
    return shipped;
}

}  // namespace emu
