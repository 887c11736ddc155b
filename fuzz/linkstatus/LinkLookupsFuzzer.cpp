// The link page's lookups with what the driver reports: the network's kind
// found by its name in the scan list, and the channel of the connected
// frequency with its text. The input is a name length, the name, a frequency
// (4 bytes) and the scan list, each in a buffer of its own exact size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "pages/linkstatus/LinkStatusColumn.h"
#include "state/SharedState.h"

using fuzzcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    const std::size_t nameLength = data[0] < size - 5 ? data[0] : size - 5;
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    ULONG frequency = 0;
    std::memcpy(&frequency, data + 1 + nameLength, sizeof frequency);
    const std::size_t listStart = 1 + nameLength + sizeof frequency;
    std::vector<std::byte> list(size - listStart);
    if (!list.empty()) {
        std::memcpy(list.data(), data + listStart, list.size());
    }

    const std::string kind = NetworkKindText(name, list);
    check(kind.empty() || kind == "Access Point" || kind == "Peer-to-Peer");
    if (const auto channel = ChannelByFrequency(frequency)) {
        check(*channel > 0);
        check(!ChannelText(*channel, frequency).empty());
    }
    return 0;
}
