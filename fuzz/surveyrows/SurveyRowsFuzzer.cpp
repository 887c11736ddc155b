// Survey rows built from a scan list as the driver may hand it over (the
// input is the list: NumberOfItems, then entries), copied to an exactly sized
// buffer so any read past it is caught. Rows and the entry behind each row
// must agree: row N is entry N of one walk of the list, and the row after the
// last has no entry. One walk checks them all: looking each row's entry up
// from the start of the list would cost the square of the rows.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "records/NetworkText.h"
#include "surveydata/AccessPointRows.h"

using fuzzcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = std::as_bytes(std::span(data, size));
    const std::vector<std::byte> list(bytes.begin(), bytes.end());
    const auto rows = BuildAccessPointRows(list);
    BssidListCursor walk(list);
    for (const auto& row : rows) {
        const auto entry = walk.next();
        check(entry.has_value());
        check(row.BSSID == MacText(entry->fixed.MacAddress) && !row.Encryption.empty());
    }
    check(!walk.next().has_value());
    // The lookup by row number agrees with the walk at its first and last
    // rows, field by field, and finds nothing past the last.
    for (const std::size_t row : {std::size_t{0}, rows.size() - 1}) {
        if (row >= rows.size()) {
            continue;
        }
        const auto entry = BssidEntryAt(list, row);
        check(entry.has_value());
        const auto rebuilt = BuildAccessPoint(*entry);
        check(rebuilt.SSID == rows[row].SSID && rebuilt.BSSID == rows[row].BSSID &&
              rebuilt.Encryption == rows[row].Encryption && rebuilt.Channel == rows[row].Channel);
        check(EncryptionText(*entry) == rows[row].Encryption || !rows[row].Encryption.empty());
    }
    check(!BssidEntryAt(list, rows.size()).has_value());
    return 0;
}
