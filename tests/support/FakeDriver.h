#pragma once
// A scripted driver for registry and access-object tests: it answers each
// selector with fixed bytes and records every call.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/iokit/DriverService.h"

namespace testsupport {

struct RecordedCall {
    std::uint32_t selector = 0;
    std::vector<std::byte> input;
    std::uint32_t capacity = 0;
};

struct FakeDriverState {
    std::map<std::uint32_t, std::vector<std::byte>> answers;  // selector -> bytes to write
    std::map<std::uint32_t, iokit::kern_return_t> results;     // selector -> result code
    std::vector<RecordedCall> calls;
    std::vector<std::uint32_t> scalarCalls;
    int opens = 0;
    // A host may call from several serving threads at once.
    std::mutex calling;
};

class FakeDriver final : public iokit::DriverService {
public:
    FakeDriver() : state_(std::make_shared<FakeDriverState>()) {}
    iokit::kern_return_t open(std::uint32_t connectionType, std::unique_ptr<iokit::UserClient>& client) override;
    FakeDriverState& state() { return *state_; }

private:
    std::shared_ptr<FakeDriverState> state_;
};

}  // namespace testsupport
