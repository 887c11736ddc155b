#pragma once
// Building the survey rows from the scan list, and finding the entry behind a
// row. Row N is entry N of the list, counted by stepping over each entry's
// Length; a malformed entry ends the list for both, so they never disagree.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "adapter/ByteCursor.h"
#include "pages/survey/AccessPoint.h"

// The SSID bytes up to the first zero byte, at most 32 (SsidLength is not used).
std::string SsidBytes(const NDIS_802_11_SSID& ssid);
// Those bytes as UTF-8: kept when they are valid UTF-8, otherwise one character
// per byte, so any name shows and none is mistaken for markup.
std::string SsidDisplayText(std::string_view bytes);
// "%02X-%02X-%02X-%02X-%02X-%02X"
std::string MacText(const UCHAR (&mac)[6]);

// The row of one entry. The channel and network-type texts are empty when the
// entry's frequency or mode has none.
AccessPoint BuildAccessPoint(const BssidEntry& entry);
std::vector<AccessPoint> BuildAccessPointRows(std::span<const std::byte> list);

// The entry behind row `row` of `list`; none past the list's usable entries.
std::optional<BssidEntry> BssidEntryAt(std::span<const std::byte> list, std::size_t row);

// The encryption text a row shows: the WPA element's group cipher when it has
// one, else "WEP" or "Not Use" by the entry's privacy bit.
std::string EncryptionText(const BssidEntry& entry);
