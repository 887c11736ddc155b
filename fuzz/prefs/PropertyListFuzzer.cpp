// Feeds arbitrary documents to the property-list reader. Whatever it accepts
// must survive the trip through the writer: the written document reads back,
// and from then on reading and writing change nothing. (The byte mapping has
// a fuzzer of its own: run on every document here, it took half the time.)
#include <cstddef>
#include <cstdint>
#include <string_view>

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
    return 0;
}
