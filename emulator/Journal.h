#pragma once
// Every structure request the card receives, in order, as tests assert it and
// as the control command prints it.
#include <cstdint>
#include <string>
#include <vector>

#include "adapter/Oids.h"
#include "platform/iokit/IOKit.h"

namespace emu {

struct JournalEntry {
    ULONG selector = 0;
    bool isSet = false;  // the selector carries OID_SET_FLAG
    std::vector<std::byte> input;
    ULONG capacity = 0;
    ULONG written = 0;
    iokit::kern_return_t result = iokit::kIOReturnSuccess;

    ULONG oid() const { return selector & ~OID_SET_FLAG; }
};

// The OID's name ("OID_802_11_SSID"), or its number in hexadecimal when unknown.
std::string oidName(ULONG oid);

// One line per entry. The key material of ADD_KEY and ADD_WPA_KEY requests is
// never printed: only the record's header fields and the number of key bytes.
std::string formatJournal(const std::vector<JournalEntry>& journal);
std::string formatJournalEntry(const JournalEntry& entry);

}  // namespace emu
