#pragma once
// The emulated card and its driver, in-process: plugged in, it is found in the
// registry as "CardBusWirelessDriver" and answers every OID like a real card.
//
// Scans complete at once (the caller does the waiting) and the list handed out
// afterwards is that scan's, with a seeded jitter on each signal. Before the
// first scan the list holds what the card heard while starting up: the
// environment as a scan would give it. Every structure request is journalled in
// order; the scalar call that follows each one is only counted.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/Association.h"
#include "emulator/Environment.h"
#include "emulator/Journal.h"
#include "emulator/ScanResults.h"
#include "platform/iokit/DriverService.h"

namespace emu {

inline constexpr const char* kCardClassName = "CardBusWirelessDriver";

class CardCore;

class EmulatedCard final {
public:
    explicit EmulatedCard(Environment environment, std::uint64_t seed = 1);
    ~EmulatedCard();
    EmulatedCard(const EmulatedCard&) = delete;
    EmulatedCard& operator=(const EmulatedCard&) = delete;

    void plugIn();  // registers in the in-process registry; a card put back starts afresh
    void plugInHosted();  // plugged in, but served elsewhere (the daemon's socket), not registered here
    void pull();    // card removal: the registration is dropped, the link drops
    bool pluggedIn() const;  // present, in-process or hosted
    // Registry-level faults (failing or short answers); null when pulled.
    iokit::ServiceRegistration* registration();

    const std::vector<JournalEntry>& journal() const;  // while no other thread sends requests
    std::vector<JournalEntry> journalSnapshot() const;  // safe while a socket host serves the card
    std::string printedJournal() const;  // the printout, also safe then
    void clearJournal();
    std::size_t scalarCalls() const;

    void setHardwareRadio(bool on);  // HwRadioStatus
    void setEepromError(bool on);    // SystemErrorBitmap bit 0
    void setSupports5GHz(bool on);   // Ndis802_11OFDM5 in the supported types
    void failOid(ULONG oid);         // queries and sets of this OID fail
    void shortenOid(ULONG oid, ULONG bytes);
    void corruptNextList(ListFault fault, std::size_t entryInChunk = 0);
    void clearFaults();
    void loadEnvironment(Environment environment);

    bool associated() const;  // media state connected
    std::optional<std::array<UCHAR, 6>> associatedBssid() const;
    std::string associatedSsid() const;  // bytes as a string, empty when not associated
    std::optional<JoinOutcome> lastJoin() const;

    // The driver as a registry service, for hosting it elsewhere (the daemon).
    std::shared_ptr<iokit::DriverService> service() const;

private:
    std::shared_ptr<CardCore> core_;
    std::shared_ptr<iokit::DriverService> service_;
    std::optional<iokit::ServiceRegistration> registration_;
};

}  // namespace emu
