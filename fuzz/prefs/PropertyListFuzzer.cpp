// Feeds arbitrary documents to the property-list reader. Whatever it accepts
// must survive the trip through the writer: the written document reads back,
// and from then on reading and writing change nothing. The input bytes also go
// through the byte mapping, which must give every byte back.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/prefs/ByteText.h"
#include "platform/prefs/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    if (const auto value = prefs::ParsePropertyList(document)) {
        const std::string written = prefs::FormatPropertyList(*value);
        const auto again = prefs::ParsePropertyList(written);
        if (!again) {
            __builtin_trap();
        }
        const std::string rewritten = prefs::FormatPropertyList(*again);
        const auto third = prefs::ParsePropertyList(rewritten);
        if (!third || !(*third == *again) || prefs::FormatPropertyList(*third) != rewritten) {
            __builtin_trap();
        }
    }
    const std::span<const std::uint8_t> bytes(data, size);
    const auto back = prefs::BytesFromText(prefs::TextFromBytes(bytes));
    if (back.size() != size || !std::equal(back.begin(), back.end(), bytes.begin())) {
        __builtin_trap();
    }
    return 0;
}
