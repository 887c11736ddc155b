#pragma once
// The card and its driver: every OID request is answered here, under one lock,
// so the in-process registry and the socket daemon can share it.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "emulator/Association.h"
#include "emulator/Environment.h"
#include "emulator/Journal.h"
#include "emulator/ScanResults.h"
#include "emulator/Station.h"
#include "platform/iokit/IOKit.h"

namespace emu {

// Facts of the hardware that survive the card being pulled and put back.
struct Hardware {
    bool radioSwitchOn = true;  // HwRadioStatus
    bool eepromError = false;   // SystemErrorBitmap bit 0
    bool supports5GHz = true;
    CardIdentity identity;      // MAC address and EEPROM version
};

class CardCore final {
public:
    CardCore(Environment environment, std::uint64_t seed);

    // One structure request; journalled whatever it answers.
    iokit::kern_return_t handle(std::uint32_t selector, std::span<const std::byte> input, std::span<std::byte> output,
                                std::uint32_t& written);
    iokit::kern_return_t handleScalar(std::uint32_t selector);

    // Presence: a pulled card answers nothing; putting it back resets what the
    // driver was told, as a fresh start of the driver would.
    void setPresent(bool present);
    bool present() const;

    void setHardwareRadio(bool on);
    void setEepromError(bool on);
    void setSupports5GHz(bool on);
    Hardware hardware() const;

    void failOid(ULONG oid);
    void shortenOid(ULONG oid, ULONG bytes);
    void clearFaults();
    void corruptNextList(ListFault fault, std::size_t entryInChunk);

    void loadEnvironment(Environment environment);
    std::string environmentName() const;

    // The journal keeps the latest requests: at most this many, in at most
    // this many bytes.
    static constexpr std::size_t kJournalLimit = 16384;
    static constexpr std::size_t kJournalByteLimit = 4 * 1024 * 1024;
    const std::vector<JournalEntry>& journal() const;  // for single-threaded tests
    std::vector<JournalEntry> journalCopy() const;
    // What the printout needs of every entry; the lock is held only for that.
    std::vector<JournalEntry> journalForPrinting() const;
    std::size_t journalBytes() const;
    void clearJournal();
    std::size_t scalarCalls() const;

    bool associated() const;
    std::optional<MacAddress> associatedBssid() const;
    std::string associatedSsid() const;
    std::optional<JoinOutcome> lastJoin() const;
    StationSettings station() const;

private:
    iokit::kern_return_t dispatch(ULONG oid, bool isSet, std::span<const std::byte> input, std::span<std::byte> output,
                                  std::uint32_t& written);
    iokit::kern_return_t query(ULONG oid, std::span<std::byte> output, std::uint32_t& written);
    iokit::kern_return_t set(ULONG oid, std::span<const std::byte> input);
    iokit::kern_return_t setKey(std::span<const std::byte> input);
    iokit::kern_return_t setWpaKey(std::span<const std::byte> input);
    iokit::kern_return_t removeKey(std::span<const std::byte> input);
    iokit::kern_return_t answerNetworkTypes(std::span<std::byte> output, std::uint32_t& written) const;
    NDIS_802_11_CONFIGURATION currentConfiguration() const;
    QW_802_11_STA_CONFIG staConfig() const;

    bool radioUsable() const;
    void scan();
    void dropLink();
    void joinBySsid(std::span<const UCHAR> ssid);
    void joinByBssid(const MacAddress& bssid);
    bool tryJoin(const Network& network);
    void startCell(std::span<const UCHAR> ssid);
    PskKey pskKeyOf(const Network& network);
    LONG rssiOf(const Network& network) const;
    bool inEnvironment(const MacAddress& bssid) const;
    void resetDriver();
    void buildBeacons();
    void record(JournalEntry entry);

    mutable std::mutex mutex_;
    Environment environment_;
    std::mt19937_64 random_;
    Hardware hardware_;
    StationSettings station_;
    bool present_ = true;

    std::map<ULONG, bool> failing_;
    std::map<ULONG, ULONG> shortened_;
    std::vector<JournalEntry> journal_;
    std::size_t journalBytes_ = 0;
    std::size_t scalarCalls_ = 0;

    // Every network's entry, built once per environment: a scan only sets
    // the strength each is heard at.
    std::vector<BeaconEntry> beacons_;
    ScanResults scan_;
    std::map<MacAddress, LONG> heardRssi_;
    std::optional<Network> link_;
    std::optional<JoinOutcome> lastJoin_;
    QW_802_11_LINK_STATUS counters_{};
    std::map<std::pair<std::string, std::vector<UCHAR>>, PskKey> pskCache_;
};

}  // namespace emu
