#pragma once
// The frames a user-client call travels in over a registry socket: one request
// frame, one answer frame. Both are bounded, and a frame that breaks any rule
// is refused whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "platform/iokit/IOKit.h"

namespace iokit {

// The largest request or answer body: a whole scan list fits.
inline constexpr std::uint32_t kMaxFrameBody = 65536;

enum class CallKind : std::uint32_t { Structure = 1, Scalar = 2 };

struct RequestHeader {
    std::uint32_t magic;
    std::uint32_t kind;
    std::uint32_t selector;
    std::uint32_t inputLength;
    std::uint32_t capacity;
};

struct AnswerHeader {
    std::uint32_t magic;
    kern_return_t result;
    std::uint32_t written;
};

inline constexpr std::uint32_t kRequestMagic = 0x51574631;  // "QWF1"
inline constexpr std::uint32_t kAnswerMagic = 0x51574131;   // "QWA1"
inline constexpr std::size_t kRequestHeaderBytes = sizeof(RequestHeader);
inline constexpr std::size_t kAnswerHeaderBytes = sizeof(AnswerHeader);
static_assert(kRequestHeaderBytes == 20 && kAnswerHeaderBytes == 12);

std::vector<std::byte> encodeRequest(CallKind kind, std::uint32_t selector, std::span<const std::byte> input,
                                     std::uint32_t capacity);
std::vector<std::byte> encodeAnswer(kern_return_t result, std::span<const std::byte> output);

// A request header that keeps every rule (magic, kind, both sizes within the
// bound); none otherwise. `bytes` must hold at least the header.
std::optional<RequestHeader> decodeRequestHeader(std::span<const std::byte> bytes);
// An answer header whose size fits `capacity`; none otherwise.
std::optional<AnswerHeader> decodeAnswerHeader(std::span<const std::byte> bytes, std::uint32_t capacity);

// Splits the bytes a connection receives into whole request frames. It never
// holds more than one frame and one read beyond it, whatever the peer sends.
class RequestFrameReader final {
public:
    struct Frame {
        RequestHeader header;
        std::span<const std::byte> input;  // valid until the next append()
    };
    enum class Wait { NeedMore, Malformed };

    void append(std::span<const std::byte> bytes);
    // The next whole frame; NeedMore when it has not all arrived, Malformed when
    // the stream broke a rule (it stays broken).
    std::variant<Frame, Wait> next();
    // Bytes of a frame that has not arrived whole.
    bool midFrame() const { return pending_.size() > consumed_; }

private:
    std::vector<std::byte> pending_;
    std::size_t consumed_ = 0;
    bool malformed_ = false;
};

}  // namespace iokit
