/*
 * Stands in for a driver by recording calls and playing back prepared answers. FakeDriver::open
 * hands out clients that share one FakeDriverState with it, so a test sets answers and reads the
 * call log there, whichever client was used. Opens and calls hold the state's mutex while they
 * touch it.
 */
#include "FakeDriver.h"

#include <algorithm>
#include <cstring>

namespace testsupport {
namespace {

class FakeClient final : public iokit::UserClient {
public:
    explicit FakeClient(std::shared_ptr<FakeDriverState> state) : state_(std::move(state)) {}

    iokit::kern_return_t callStructureMethod(std::uint32_t selector, std::span<const std::byte> input,
                                             std::span<std::byte> output, std::uint32_t& written) override {
        std::lock_guard lock(state_->calling);
        // Copies the input, since the span is only borrowed, and logs the call before any result
        // is chosen, so failing calls are recorded too.
        state_->calls.push_back({selector, {input.begin(), input.end()}, static_cast<std::uint32_t>(output.size())});
        written = 0;
        if (auto it = state_->answers.find(selector); it != state_->answers.end()) {
            // A long answer is cut to the caller's buffer: 100 bytes into 40 writes 40 and reports
            // 40.
            const std::size_t count = std::min(it->second.size(), output.size());
            std::memcpy(output.data(), it->second.data(), count);
            written = static_cast<std::uint32_t>(count);
        }
        // Looked up separately from the answer, so a call can return an error and still deliver
        // bytes.
        if (auto it = state_->results.find(selector); it != state_->results.end()) {
            return it->second;
        }
        return iokit::kIOReturnSuccess;
    }

    iokit::kern_return_t callScalarMethod(std::uint32_t selector) override {
        std::lock_guard lock(state_->calling);
        state_->scalarCalls.push_back(selector);
        return iokit::kIOReturnSuccess;
    }

private:
    std::shared_ptr<FakeDriverState> state_;
};

}  // namespace

iokit::kern_return_t FakeDriver::open(std::uint32_t connectionType, std::unique_ptr<iokit::UserClient>& client) {
    // A refused type is not counted as an open and leaves client untouched.
    if (connectionType != 0) {
        return iokit::kIOReturnBadArgument;
    }
    std::lock_guard lock(state_->calling);
    ++state_->opens;
    client = std::make_unique<FakeClient>(state_);
    return iokit::kIOReturnSuccess;
}

}  // namespace testsupport
