#pragma once
// A driver whose answers are queued per selector, for the card start-up and the
// chunked scan list; it records the selector of every call in order.
#include "RecordBytes.h"
#include "records/DriverRecords.h"
#include "platform/iokit/DriverService.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace scanlist {

struct Answer {
    std::vector<std::byte> bytes;
    iokit::kern_return_t result = iokit::kIOReturnSuccess;
};

// What one call brought: its input bytes and the capacity the count word gave.
struct ScriptedCall {
    std::uint32_t selector = 0;
    std::vector<std::byte> input;
    std::size_t capacity = 0;
};

struct ScriptedDriverState {
    std::map<std::uint32_t, std::deque<Answer>> queued; // used up one per call
    std::map<std::uint32_t, Answer> otherwise;          // when nothing is queued
    std::vector<std::uint32_t> selectors;
    std::vector<ScriptedCall> calls;                    // the same calls, in full
    std::function<void(std::uint32_t)> onCall;
    // A retrieval that never ends fails the test instead of hanging it.
    std::size_t callLimit = 2000;

    std::size_t callsOf(std::uint32_t selector) const;
};

class ScriptedDriver final : public iokit::DriverService {
public:
    iokit::kern_return_t open(std::uint32_t connectionType,
                              std::unique_ptr<iokit::UserClient>& client) override;
    ScriptedDriverState& state() { return *state_; }

private:
    std::shared_ptr<ScriptedDriverState> state_ = std::make_shared<ScriptedDriverState>();
};

// One scan entry of `length` bytes whose IEs claim `ieLength` bytes; `tag` goes
// into the last BSSID byte and the SSID so entries can be told apart.
std::vector<std::byte> entry(ULONG length, ULONG ieLength, UCHAR tag);
// An answer: `claimed` as NumberOfItems, then the entries back to back.
std::vector<std::byte> chunk(const std::vector<std::vector<std::byte>>& entries, ULONG claimed);
std::vector<std::byte> chunk(const std::vector<std::vector<std::byte>>& entries);

using testsupport::bytesOf;

} // namespace scanlist
