/*
 * Plays the driver's side of a connection and builds the byte records it answers with. Every
 * opened client shares one state with the ScriptedDriver, so a test can script answers and read
 * the recorded calls whichever connection carried them.
 */
#include "ScriptedDriver.h"

#include "records/RecordIo.h"

#include <algorithm>
#include <cstring>

namespace scanlist {
namespace {

class Client final : public iokit::UserClient {
public:
    explicit Client(std::shared_ptr<ScriptedDriverState> state) : state_(std::move(state)) {}

    iokit::kern_return_t callStructureMethod(std::uint32_t selector, std::span<const std::byte> input,
                                             std::span<std::byte> output, std::uint32_t& written) override {
        written = 0;
        state_->selectors.push_back(selector);
        state_->calls.push_back({selector, {input.begin(), input.end()}, output.size()});
        // The call is recorded before the limit is checked, so callsOf also counts refused ones.
        // With a limit of 2000, the 2001st call is the first to fail.
        if (state_->selectors.size() > state_->callLimit) {
            return iokit::kIOReturnError;
        }
        // Runs before the answer is looked up, so a hook can still change what this very call
        // returns.
        if (state_->onCall) {
            state_->onCall(selector);
        }
        // Left as it is when nothing is scripted: success with 0 bytes.
        Answer answer;
        if (auto it = state_->queued.find(selector); it != state_->queued.end() && !it->second.empty()) {
            answer = std::move(it->second.front());
            it->second.pop_front();
        } else if (auto other = state_->otherwise.find(selector); other != state_->otherwise.end()) {
            answer = other->second;
        }
        // The bytes are delivered even with a failing result, so a test can check that the caller
        // ignores them.
        written = static_cast<std::uint32_t>(copyBytes(output, 0, answer.bytes));
        return answer.result;
    }

    // Scalar calls are not recorded; `selectors` lists structure calls only.
    iokit::kern_return_t callScalarMethod(std::uint32_t) override { return iokit::kIOReturnSuccess; }

private:
    std::shared_ptr<ScriptedDriverState> state_;
};

} // namespace

std::size_t ScriptedDriverState::callsOf(std::uint32_t selector) const {
    return static_cast<std::size_t>(std::count(selectors.begin(), selectors.end(), selector));
}

iokit::kern_return_t ScriptedDriver::open(std::uint32_t, std::unique_ptr<iokit::UserClient>& client) {
    client = std::make_unique<Client>(state_);
    return iokit::kIOReturnSuccess;
}

std::vector<std::byte> entry(ULONG length, ULONG ieLength, UCHAR tag) {
    // The non-zero filler makes leftover entry bytes visible to a check that expects zeros after
    // the last entry.
    std::vector<std::byte> bytes(length, std::byte{0x5A});
    NDIS_WLAN_BSSID_EX fixed{};
    fixed.Length = length;
    fixed.MacAddress[5] = tag;
    fixed.Ssid.SsidLength = 1;
    fixed.Ssid.Ssid[0] = tag;
    fixed.IELength = ieLength;
    // A length below the fixed part copies only that much: entry(100, 0, 3) takes 100 of the 116
    // bytes and stays inside its buffer.
    std::memcpy(bytes.data(), &fixed, std::min<std::size_t>(length, NDIS_WLAN_BSSID_EX_FIXED_BYTES));
    return bytes;
}

std::vector<std::byte> chunk(const std::vector<std::vector<std::byte>>& entries, ULONG claimed) {
    std::vector<std::byte> bytes(4);
    std::memcpy(bytes.data(), &claimed, 4);
    for (const auto& e : entries) {
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    return bytes;
}

std::vector<std::byte> chunk(const std::vector<std::vector<std::byte>>& entries) {
    return chunk(entries, static_cast<ULONG>(entries.size()));
}

} // namespace scanlist
