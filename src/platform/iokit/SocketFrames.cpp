/*
 * Builds and parses the binary frames of a call: a fixed header copied as raw memory, in the
 * machine's own byte order, followed by the body. Decoders check a header before its sizes are
 * used. For a stream of requests, the caller appends what it received, then asks the reader for
 * frames until it gets a Wait instead.
 */
#include "platform/iokit/SocketFrames.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace iokit {
namespace {

template <class T>
std::optional<T> readHeader(std::span<const std::byte> bytes) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (bytes.size() < sizeof(T)) {
        return std::nullopt;
    }
    T header;
    // Copying puts no alignment demand on the source, and a frame may start at any offset in the
    // reader's buffer.
    std::memcpy(&header, bytes.data(), sizeof(T));
    return header;
}

template <class T>
std::vector<std::byte> frame(const T& header, std::span<const std::byte> body) {
    std::vector<std::byte> bytes(sizeof(T) + body.size());
    const std::span<std::byte> out(bytes);
    if (out.size() < sizeof(T)) {
        return bytes;
    }
    std::memcpy(out.data(), &header, sizeof(T));
    std::copy(body.begin(), body.end(), out.subspan(sizeof(T)).begin());
    return bytes;
}

}  // namespace

// The input must not exceed kMaxFrameBody, or decodeRequestHeader refuses the frame.
std::vector<std::byte> encodeRequest(CallKind kind, std::uint32_t selector, std::span<const std::byte> input,
                                     std::uint32_t capacity) {
    const RequestHeader header{kRequestMagic, static_cast<std::uint32_t>(kind), selector,
                               static_cast<std::uint32_t>(input.size()), capacity};
    return frame(header, input);
}

std::vector<std::byte> encodeAnswer(kern_return_t result, std::span<const std::byte> output) {
    const AnswerHeader header{kAnswerMagic, result, static_cast<std::uint32_t>(output.size())};
    return frame(header, output);
}

std::optional<RequestHeader> decodeRequestHeader(std::span<const std::byte> bytes) {
    auto header = readHeader<RequestHeader>(bytes);
    if (!header || header->magic != kRequestMagic || header->inputLength > kMaxFrameBody ||
        header->capacity > kMaxFrameBody) {
        return std::nullopt;
    }
    const auto kind = static_cast<CallKind>(header->kind);
    if (kind != CallKind::Structure && kind != CallKind::Scalar) {
        return std::nullopt;
    }
    // A scalar call has neither body nor output, so a nonzero size in either field is refused.
    if (kind == CallKind::Scalar && (header->inputLength != 0 || header->capacity != 0)) {
        return std::nullopt;
    }
    return header;
}

std::optional<AnswerHeader> decodeAnswerHeader(std::span<const std::byte> bytes, std::uint32_t capacity) {
    auto header = readHeader<AnswerHeader>(bytes);
    // The body may be shorter than the caller's buffer but not longer: with a capacity of 16, a
    // written of 17 is refused.
    if (!header || header->magic != kAnswerMagic || header->written > capacity) {
        return std::nullopt;
    }
    return header;
}

void RequestFrameReader::append(std::span<const std::byte> bytes) {
    if (malformed_) {
        return;
    }
    // Frames already handed out are dropped first, so their spans die here.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(consumed_));
    // The offset counts from the start of pending_, which the erase has just moved.
    consumed_ = 0;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

std::variant<RequestFrameReader::Frame, RequestFrameReader::Wait> RequestFrameReader::next() {
    if (malformed_) {
        return Wait::Malformed;
    }
    const auto rest = std::span<const std::byte>(pending_).subspan(consumed_);
    if (rest.size() < kRequestHeaderBytes) {
        return Wait::NeedMore;
    }
    auto header = decodeRequestHeader(rest);
    if (!header) {
        // Without a valid length the start of the next frame cannot be found, so the reader stops
        // for good.
        malformed_ = true;
        pending_.clear();
        consumed_ = 0;
        return Wait::Malformed;
    }
    // With 8 bytes of input a frame takes 28; at 27 the offset stays put and the header is decoded
    // again next time.
    const std::size_t frameBytes = kRequestHeaderBytes + header->inputLength;
    if (rest.size() < frameBytes) {
        return Wait::NeedMore;
    }
    consumed_ += frameBytes;
    return Frame{*header, rest.subspan(kRequestHeaderBytes, header->inputLength)};
}

}  // namespace iokit
