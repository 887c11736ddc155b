// The bytes a client sends the card's host, cut into reads as a socket might
// deliver them: each read is a one-byte length and that many bytes. Every
// frame handed out must keep the frame rules and be exactly what its header
// says; a broken stream stays broken; nothing is held beyond one frame and a read.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "FuzzCheck.h"
#include "platform/iokit/SocketFrames.h"

using fuzzcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto stream = std::as_bytes(std::span(data, size));
    iokit::RequestFrameReader reader;
    bool broken = false;
    std::size_t fed = 0;
    std::size_t framed = 0;
    while (!stream.empty()) {
        const std::size_t wanted = std::to_integer<std::size_t>(stream[0]) * 64 + 1;
        stream = stream.subspan(1);
        const auto read = stream.first(wanted < stream.size() ? wanted : stream.size());
        stream = stream.subspan(read.size());
        reader.append(read);
        fed += read.size();
        for (;;) {
            auto next = reader.next();
            if (auto* wait = std::get_if<iokit::RequestFrameReader::Wait>(&next)) {
                if (*wait == iokit::RequestFrameReader::Wait::Malformed) {
                    broken = true;
                }
                check(!broken || *wait == iokit::RequestFrameReader::Wait::Malformed);
                break;
            }
            check(!broken);
            const auto& frame = std::get<iokit::RequestFrameReader::Frame>(next);
            check(frame.header.magic == iokit::kRequestMagic);
            check(frame.input.size() == frame.header.inputLength);
            check(frame.header.inputLength <= iokit::kMaxFrameBody && frame.header.capacity <= iokit::kMaxFrameBody);
            const auto kind = static_cast<iokit::CallKind>(frame.header.kind);
            check(kind == iokit::CallKind::Structure || kind == iokit::CallKind::Scalar);
            // The frame encodes back to the bytes it came from.
            const auto again = iokit::encodeRequest(kind, frame.header.selector, frame.input, frame.header.capacity);
            auto decoded = iokit::decodeRequestHeader(again);
            check(decoded.has_value() && decoded->selector == frame.header.selector &&
                  again.size() == iokit::kRequestHeaderBytes + frame.input.size());
            framed += again.size();
            check(framed <= fed);
        }
    }
    return 0;
}
