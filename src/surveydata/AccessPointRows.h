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

// The row of one entry. The network-type text is empty when the entry's mode
// has none. A network that offers WPA2 only (an RSN element and no WPA
// element) shows "WPA2", "WPA2-PSK" or "WPA2-802.1X" and the RSN element's
// group cipher.
AccessPoint BuildAccessPoint(const BssidEntry& entry);
std::vector<AccessPoint> BuildAccessPointRows(std::span<const std::byte> list);

// The entry behind row `row` of `list`; none past the list's usable entries.
std::optional<BssidEntry> BssidEntryAt(std::span<const std::byte> list, std::size_t row);

// The channel text of a frequency in kHz: the channel number when the channel
// table or the 5 GHz channels the table lacks (165) know the frequency, else
// the frequency in GHz ("4.920 GHz"); empty for no frequency at all.
std::string ChannelText(ULONG frequencyKHz);

// The encryption text a row shows: the WPA element's group cipher when it has
// one, else "WEP" or "Not Use" by the entry's privacy bit.
std::string EncryptionText(const BssidEntry& entry);
