/*
 * Keeps the state of an emulated wireless card: the environment around it, the station settings,
 * the current link, the scan list and the request journal. Entry points such as setPresent and
 * loadEnvironment lock mutex_ and then call helpers such as scan and dropLink, which take no lock
 * themselves. buildBeacons prepares one entry per network, and scan copies those entries with a
 * fresh signal. A join goes from joinBySsid or joinByBssid through tryJoin to judgeJoin, leaving
 * its verdict in lastJoin_ and, on success, a copy of the network in link_.
 */
#include "emulator/CardCore.h"

#include <algorithm>

#include "emulator/BeaconEntry.h"
#include "emulator/Channels.h"

namespace emu {
namespace {
constexpr int kRssiJitterDbm = 3;
constexpr LONG kOwnCellRssiDbm = -45;

// An environment that describes the card changes the card; one that does not leaves it.
void takeIdentity(Hardware& hardware, const Environment& environment) {
    if (environment.card) {
        hardware.identity = *environment.card;
    }
}
}  // namespace

// The order matters: resetDriver ends in a scan, which needs the beacons, and the identity is
// taken before anything else runs.
CardCore::CardCore(Environment environment, std::uint64_t seed)
    : environment_(std::move(environment)), random_(seed) {
    takeIdentity(hardware_, environment_);
    buildBeacons();
    resetDriver();
}

// beacons_[i] belongs to environment_.networks[i]. scan relies on that pairing, so this must run
// after each change of the networks and before the next scan.
void CardCore::buildBeacons() {
    beacons_.clear();
    beacons_.reserve(environment_.networks.size());
    for (const auto& network : environment_.networks) {
        beacons_.push_back(buildBeaconEntry(network, network.signalDbm));
    }
}

// A driver starting up: nothing told yet, and the list holds what the card heard
// while coming up, as a scan would give it.
void CardCore::resetDriver() {
    // Settings and link are cleared before the scan, which reads the radio state and PHY mode and
    // would otherwise list a cell left over from the earlier link.
    station_ = StationSettings{};
    station_.phyMode = hardware_.supports5GHz ? PHY_11ABG_MIXED : PHY_11BG_MIXED;
    link_.reset();
    lastJoin_.reset();
    counters_ = {};
    scan();
}

void CardCore::setPresent(bool present) {
    std::lock_guard lock(mutex_);
    // Only the step from absent to present resets the driver; a second call with true changes
    // nothing. Removal drops the link but keeps the settings until the card is plugged in again.
    if (present && !present_) {
        resetDriver();
    }
    if (!present) {
        dropLink();
    }
    present_ = present;
}

bool CardCore::present() const {
    std::lock_guard lock(mutex_);
    return present_;
}

void CardCore::setHardwareRadio(bool on) {
    std::lock_guard lock(mutex_);
    hardware_.radioSwitchOn = on;
    // Switching off empties the list at once. Switching on neither scans nor joins again, so the
    // list stays empty until the next scan.
    if (!on) {
        dropLink();
        scan_.replace({});
    }
}

void CardCore::setEepromError(bool on) {
    std::lock_guard lock(mutex_);
    hardware_.eepromError = on;
}

void CardCore::setSupports5GHz(bool on) {
    std::lock_guard lock(mutex_);
    hardware_.supports5GHz = on;
    // PHY_11B is already limited to 2.4 GHz and stays. Other modes fall back to 11b/g, even
    // PHY_11A, which would have no band left. Turning support on does not widen the mode.
    if (!on && station_.phyMode != PHY_11B) {
        station_.phyMode = PHY_11BG_MIXED;
    }
    if (link_ && !bandAllowed(*link_, station_.phyMode, on)) {
        dropLink();
    }
}

Hardware CardCore::hardware() const {
    std::lock_guard lock(mutex_);
    return hardware_;
}

void CardCore::failOid(ULONG oid) {
    std::lock_guard lock(mutex_);
    // The set flag is masked off, so a fault applies to the query and the set form of an OID
    // alike. shortenOid does the same.
    failing_[oid & ~OID_SET_FLAG] = true;
}

void CardCore::shortenOid(ULONG oid, ULONG bytes) {
    std::lock_guard lock(mutex_);
    shortened_[oid & ~OID_SET_FLAG] = bytes;
}

void CardCore::clearFaults() {
    std::lock_guard lock(mutex_);
    failing_.clear();
    shortened_.clear();
    scan_.clearPendingFault();
}

void CardCore::corruptNextList(ListFault fault, std::size_t entryInChunk) {
    std::lock_guard lock(mutex_);
    scan_.corruptNextList(fault, entryInChunk);
}

void CardCore::loadEnvironment(Environment environment) {
    std::lock_guard lock(mutex_);
    environment_ = std::move(environment);
    takeIdentity(hardware_, environment_);
    buildBeacons();
    // link_ is a copy and would outlive the old networks, so it is dropped before the scan of the
    // new ones.
    dropLink();
    scan();
}

std::string CardCore::environmentName() const {
    std::lock_guard lock(mutex_);
    return environment_.name;
}

const std::vector<JournalEntry>& CardCore::journal() const { return journal_; }

std::vector<JournalEntry> CardCore::journalCopy() const {
    std::lock_guard lock(mutex_);
    return journal_;
}

// Builds the reduced entries under the lock, so the caller can print them while new requests are
// being recorded.
std::vector<JournalEntry> CardCore::journalForPrinting() const {
    std::lock_guard lock(mutex_);
    std::vector<JournalEntry> parts;
    parts.reserve(journal_.size());
    for (const auto& entry : journal_) {
        parts.push_back(printedPart(entry));
    }
    return parts;
}

std::size_t CardCore::journalBytes() const {
    std::lock_guard lock(mutex_);
    return journalBytes_;
}

namespace {
// An estimate for the byte limit: the entry itself plus its input, without allocator overhead.
std::size_t bytesOf(const JournalEntry& entry) { return sizeof(JournalEntry) + entry.input.size(); }
}  // namespace

// A daemon left running for days must not grow without end: when either
// bound is reached the older half goes, in one step, so each request stays cheap.
void CardCore::record(JournalEntry entry) {
    if (journal_.size() >= kJournalLimit || journalBytes_ + bytesOf(entry) > kJournalByteLimit) {
        // Entries are in order of arrival, so the front half is the older one: of 5 entries the
        // first 2 go.
        journal_.erase(journal_.begin(), journal_.begin() + static_cast<std::ptrdiff_t>(journal_.size() / 2));
        // Entries differ in size, so the total is counted again from those that remain.
        journalBytes_ = 0;
        for (const auto& kept : journal_) {
            journalBytes_ += bytesOf(kept);
        }
    }
    journalBytes_ += bytesOf(entry);
    journal_.push_back(std::move(entry));
}

void CardCore::clearJournal() {
    std::lock_guard lock(mutex_);
    journalBytes_ = 0;
    journal_.clear();
    scalarCalls_ = 0;
}

std::size_t CardCore::scalarCalls() const {
    std::lock_guard lock(mutex_);
    return scalarCalls_;
}

bool CardCore::associated() const {
    std::lock_guard lock(mutex_);
    return link_.has_value();
}

std::optional<MacAddress> CardCore::associatedBssid() const {
    std::lock_guard lock(mutex_);
    if (!link_) {
        return std::nullopt;
    }
    return link_->bssid;
}

std::string CardCore::associatedSsid() const {
    std::lock_guard lock(mutex_);
    if (!link_) {
        return {};
    }
    return {link_->ssid.begin(), link_->ssid.end()};
}

// Empty until a join has been tried since the driver last started.
std::optional<JoinOutcome> CardCore::lastJoin() const {
    std::lock_guard lock(mutex_);
    return lastJoin_;
}

StationSettings CardCore::station() const {
    std::lock_guard lock(mutex_);
    return station_;
}

// Both the driver's setting and the hardware switch must be on.
bool CardCore::radioUsable() const { return station_.radioOn && hardware_.radioSwitchOn; }

// Leaves lastJoin_ as it is, so the last verdict can still be read after the link has gone.
void CardCore::dropLink() { link_.reset(); }

// A scan hears every network on the bands the card and its PHY mode allow, each
// with a fresh jitter on its signal.
void CardCore::scan() {
    heardRssi_.clear();
    if (!radioUsable()) {
        scan_.replace({});
        return;
    }
    // With a jitter of 3, a network at -60 dBm is heard anywhere from -63 to -57.
    std::uniform_int_distribution<int> jitter(-kRssiJitterDbm, kRssiJitterDbm);
    std::vector<BeaconEntry> entries;
    entries.reserve(beacons_.size() + 1);
    for (std::size_t i = 0; i < environment_.networks.size(); ++i) {
        const Network& network = environment_.networks[i];
        // This overload looks at the frequency alone, so an 802.11b station still lists a 2.4 GHz
        // network whose rates keep it from joining.
        if (!bandAllowed(network.frequencyKHz, station_.phyMode, hardware_.supports5GHz)) {
            continue;
        }
        const LONG rssi = network.signalDbm + jitter(random_);
        heardRssi_[network.bssid] = rssi;
        entries.push_back(beacons_[i]);
        setBeaconRssi(entries.back(), rssi);
    }
    // A cell the card started itself is heard like any other: its beacons go out
    // from this card, and a list without it would say the link has no network.
    if (link_ && link_->mode == Ndis802_11IBSS && !inEnvironment(link_->bssid)) {
        heardRssi_[link_->bssid] = link_->signalDbm;
        entries.push_back(buildBeaconEntry(*link_, link_->signalDbm));
    }
    scan_.replace(std::move(entries));
}

bool CardCore::inEnvironment(const MacAddress& bssid) const {
    return std::any_of(environment_.networks.begin(), environment_.networks.end(),
                       [&](const Network& network) { return network.bssid == bssid; });
}

// A network the last scan did not hear falls back to its nominal signal.
LONG CardCore::rssiOf(const Network& network) const {
    auto heard = heardRssi_.find(network.bssid);
    return heard != heardRssi_.end() ? heard->second : network.signalDbm;
}

// The cache key holds both inputs of the derivation, so cached keys stay right when another
// environment is loaded.
PskKey CardCore::pskKeyOf(const Network& network) {
    auto key = std::make_pair(network.passphrase, network.ssid);
    auto cached = pskCache_.find(key);
    if (cached != pskCache_.end()) {
        return cached->second;
    }
    const PskKey derived = derivePskKey(network.passphrase, network.ssid);
    pskCache_.emplace(std::move(key), derived);
    return derived;
}

// A NoTraffic verdict sets no link. An earlier link is not cleared here, so callers drop it first.
bool CardCore::tryJoin(const Network& network) {
    lastJoin_ = judgeJoin(network, station_, [&] { return pskKeyOf(network); });
    if (*lastJoin_ == JoinOutcome::Joined) {
        link_ = network;
        return true;
    }
    return false;
}

// Of several access points serving the name, the strongest one that lets the
// station in is joined.
void CardCore::joinBySsid(std::span<const UCHAR> ssid) {
    dropLink();
    // This verdict stands if the method returns early, with the radio off or no network that fits.
    lastJoin_ = JoinOutcome::Refused;
    if (!radioUsable()) {
        return;
    }
    std::vector<const Network*> candidates;
    for (const auto& network : environment_.networks) {
        // The hidden flag is not consulted, so a hidden network can be joined by its name.
        if (std::equal(network.ssid.begin(), network.ssid.end(), ssid.begin(), ssid.end()) &&
            modeFits(network, station_.infrastructure) &&
            bandAllowed(network, station_.phyMode, hardware_.supports5GHz)) {
            candidates.push_back(&network);
        }
    }
    if (candidates.empty()) {
        // A cell is started only in ad hoc mode and only under a real name; an empty SSID starts
        // none.
        if (station_.infrastructure == Ndis802_11IBSS && !ssid.empty()) {
            startCell(ssid);
        }
        return;
    }
    // Equal signals keep the environment's order, so the choice between them is repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [this](const Network* a, const Network* b) { return rssiOf(*a) > rssiOf(*b); });
    std::optional<JoinOutcome> strongest;
    for (const Network* network : candidates) {
        if (tryJoin(*network)) {
            return;
        }
        // Keeps the first verdict, that of the strongest network. If -50 dBm gives Refused and -60
        // dBm gives NoTraffic, lastJoin_ ends as Refused.
        strongest = strongest.value_or(*lastJoin_);
    }
    lastJoin_ = strongest;
}

// Tries the first network with this address that fits, and no other. Unlike joinBySsid, it never
// starts a cell.
void CardCore::joinByBssid(const MacAddress& bssid) {
    dropLink();
    lastJoin_ = JoinOutcome::Refused;
    if (!radioUsable()) {
        return;
    }
    for (const auto& network : environment_.networks) {
        if (network.bssid == bssid && modeFits(network, station_.infrastructure) &&
            bandAllowed(network, station_.phyMode, hardware_.supports5GHz)) {
            tryJoin(network);
            return;
        }
    }
}

// No cell of that name: the card starts one on the configured frequency, with
// the security the station was given.
void CardCore::startCell(std::span<const UCHAR> ssid) {
    const ULONG frequency = station_.configuration.DSConfig;
    auto channel = channelOfFrequency(frequency);
    Network cell;
    // The frequency overload is used because the cell has no rates yet. secureOwnCell comes last,
    // so it fills the cell only when the channel and band are usable.
    if (!channel || !bandAllowed(frequency, station_.phyMode, hardware_.supports5GHz) ||
        !secureOwnCell(station_, cell)) {
        lastJoin_ = JoinOutcome::Refused;
        return;
    }
    cell.ssid.assign(ssid.begin(), ssid.end());
    std::uniform_int_distribution<unsigned> byte(0, 255);
    for (auto& b : cell.bssid) {
        b = static_cast<UCHAR>(byte(random_));
    }
    // Clears the two lowest bits and sets the second: 0x57 becomes 0x54, then 0x56.
    cell.bssid[0] = static_cast<UCHAR>((cell.bssid[0] & 0xFCU) | 0x02U);  // locally administered, unicast
    cell.channel = *channel;
    cell.frequencyKHz = frequency;
    cell.signalDbm = kOwnCellRssiDbm;
    cell.mode = Ndis802_11IBSS;
    // Rates are in units of 500 kb/s: 2, 4, 11 and 22 are the 1, 2, 5.5 and 11 Mb/s of 802.11b.
    cell.rates = station_.phyMode == PHY_11B ? std::vector<UCHAR>{2, 4, 11, 22} : defaultRates(cell.fiveGHz());
    // The cell lives in link_ alone and is not added to environment_, which is why scan has to
    // list it separately.
    link_ = std::move(cell);
    lastJoin_ = JoinOutcome::Joined;
}

}  // namespace emu
