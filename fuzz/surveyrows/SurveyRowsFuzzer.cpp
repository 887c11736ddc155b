// Survey rows built from a scan list as the driver may hand it over (the
// input is the list: NumberOfItems, then entries), copied to an exactly sized
// buffer so any read past it is caught. Rows and the entry behind each row
// must agree: row N has an entry, the row after the last has none.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "surveydata/AccessPointRows.h"

using fuzzcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::byte> list(size);
    if (size != 0) {
        std::memcpy(list.data(), data, size);
    }
    const auto rows = BuildAccessPointRows(list);
    for (std::size_t row = 0; row < rows.size(); ++row) {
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
