#pragma once
// Every structure request the card receives, in order, as tests assert it and
// as the control command prints it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "records/Oids.h"
#include "platform/iokit/IOKit.h"

namespace emu {

// What an entry keeps of a request's input: every record the utility sends
// whole, but never a whole list buffer, so a journal of many large requests
// stays small.
inline constexpr std::size_t kJournalKeptInputBytes = 256;
// What the printout shows of a set's input.
inline constexpr std::size_t kJournalShownInputBytes = 64;

struct JournalEntry {
    ULONG selector = 0;
    bool isSet = false;  // the selector carries OID_SET_FLAG
    std::vector<std::byte> input;  // the first kJournalKeptInputBytes of it
    std::size_t inputLength = 0;   // all of it
    ULONG capacity = 0;
    ULONG written = 0;
    iokit::kern_return_t result = iokit::kIOReturnSuccess;

    ULONG oid() const { return selector & ~OID_SET_FLAG; }
};

// An entry as a request made it, keeping at most kJournalKeptInputBytes of the input.
JournalEntry makeJournalEntry(ULONG selector, std::span<const std::byte> input, ULONG capacity, ULONG written,
                              iokit::kern_return_t result);
// Only what the printout reads of an entry (key material cleared): cheap to copy.
JournalEntry printedPart(const JournalEntry& entry);

// The OID's name ("OID_802_11_SSID"), or its number in hexadecimal when unknown.
std::string oidName(ULONG oid);

// One line per entry. The key material of ADD_KEY and ADD_WPA_KEY requests is
// never printed: only the record's header fields and the number of key bytes.
std::string formatJournal(const std::vector<JournalEntry>& journal);
std::string formatJournalEntry(const JournalEntry& entry);

}  // namespace emu
