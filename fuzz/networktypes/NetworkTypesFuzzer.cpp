// The network-type list the card gives at start-up, read through the real
// access object and registry from a driver that answers with the input (its
// first byte chooses success or failure). The 5 GHz flag must be set exactly
// when a plain reading of the answer lists Ndis802_11OFDM5, and the request
// must leave no handle open.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "records/DriverRecords.h"
#include "records/Oids.h"
#include "adapter/QW7100Access.h"
#include "platform/iokit/DriverService.h"
#include "state/SharedState.h"

namespace {

using fuzzcheck::check;

struct Script {
    std::span<const std::byte> answer;
    iokit::kern_return_t result = iokit::kIOReturnSuccess;
};

Script script;

class ScriptedClient final : public iokit::UserClient {
public:
    iokit::kern_return_t callStructureMethod(std::uint32_t /*selector*/, std::span<const std::byte> /*input*/,
                                             std::span<std::byte> output, std::uint32_t& written) override {
        const std::size_t count = std::min(script.answer.size(), output.size());
        std::copy_n(script.answer.begin(), count, output.begin());
        written = static_cast<std::uint32_t>(count);
        return script.result;
    }
    iokit::kern_return_t callScalarMethod(std::uint32_t /*selector*/) override { return iokit::kIOReturnSuccess; }
};

class ScriptedDriver final : public iokit::DriverService {
public:
    iokit::kern_return_t open(std::uint32_t /*type*/, std::unique_ptr<iokit::UserClient>& client) override {
        client = std::make_unique<ScriptedClient>();
        return iokit::kIOReturnSuccess;
    }
};

// What a plain reading of the answer says.
bool listsFiveGHz(std::span<const std::byte> answer) {
    std::array<std::byte, NETWORK_TYPE_LIST_QUERY_BYTES> buffer{};
    std::copy_n(answer.begin(), std::min(answer.size(), buffer.size()), buffer.begin());
    ULONG listed = 0;
    std::memcpy(&listed, buffer.data(), sizeof listed);
    for (std::size_t i = 0; i < listed && 4 + 4 * i + 4 <= buffer.size(); ++i) {
        ULONG type = 0;
        std::memcpy(&type, buffer.data() + 4 + 4 * i, sizeof type);
        if (type == Ndis802_11OFDM5) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static iokit::ServiceRegistration registration("CardBusWirelessDriver", std::make_shared<ScriptedDriver>());
    if (size == 0) {
        return 0;
    }
    script.result = (data[0] & 1) != 0 ? iokit::kIOReturnError : iokit::kIOReturnSuccess;
    script.answer = std::as_bytes(std::span(data + 1, size - 1));
    const std::size_t handlesBefore = iokit::liveHandleCount();
    G_bSupportAMode = NO;
    QW7100Access access;
    access.CheckPhyMode();
    const bool expected = script.result == iokit::kIOReturnSuccess && listsFiveGHz(script.answer);
    check((G_bSupportAMode == YES) == expected);
    check(iokit::liveHandleCount() == handlesBefore);
    return 0;
}
