#pragma once
// Building the survey rows from the scan list, and finding the entry behind a
// row. Row N is entry N of the list, counted by stepping over each entry's
// Length; a malformed entry ends the list for both, so they never disagree.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/ByteCursor.h"
#include "records/NetworkText.h"
#include "surveydata/AccessPoint.h"

// The row of one entry. The channel and network-type texts are empty when the
// entry's frequency or mode has none.
AccessPoint BuildAccessPoint(const BssidEntry& entry);
std::vector<AccessPoint> BuildAccessPointRows(std::span<const std::byte> list);

// The entry behind row `row` of `list`; none past the list's usable entries.
std::optional<BssidEntry> BssidEntryAt(std::span<const std::byte> list, std::size_t row);

// The encryption text a row shows: the WPA element's group cipher when it has
// one, else "WEP" or "Not Use" by the entry's privacy bit.
std::string EncryptionText(const BssidEntry& entry);
