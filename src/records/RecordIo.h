#pragma once
// Moving driver records in and out of byte buffers, always with a bound check.
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

template <class T>
concept DriverRecord = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;

// A record's own bytes, for sending it as a request buffer.
template <DriverRecord T>
std::span<std::byte, sizeof(T)> recordBytes(T& record) {
    return std::as_writable_bytes(std::span<T, 1>(&record, 1));
}

template <DriverRecord T>
std::span<const std::byte, sizeof(T)> recordBytes(const T& record) {
    return std::as_bytes(std::span<const T, 1>(&record, 1));
}

// A record read from `bytes` at `offset`; none when it would reach past the end.
template <DriverRecord T>
std::optional<T> readRecord(std::span<const std::byte> bytes, std::size_t offset = 0) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
        return std::nullopt;
    }
    T record;
    std::memcpy(&record, bytes.data() + offset, sizeof(T));
    return record;
}

// Reads the bytes that are there into a zeroed record: a short answer leaves the
// rest of the record zero, as a cleared query buffer would.
template <DriverRecord T>
T readRecordPrefix(std::span<const std::byte> bytes) {
    T record{};
    std::memcpy(&record, bytes.data(), bytes.size() < sizeof(T) ? bytes.size() : sizeof(T));
    return record;
}

// Writes `record` into `bytes` at `offset`; false (nothing written) when it would not fit.
template <DriverRecord T>
bool writeRecord(std::span<std::byte> bytes, const T& record, std::size_t offset = 0) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
        return false;
    }
    std::memcpy(bytes.data() + offset, &record, sizeof(T));
    return true;
}

// Copies as much of `source` as fits into `target` at `offset`; returns the bytes copied.
inline std::size_t copyBytes(std::span<std::byte> target, std::size_t offset, std::span<const std::byte> source) {
    if (offset >= target.size()) {
        return 0;
    }
    const std::size_t room = target.size() - offset;
    const std::size_t count = source.size() < room ? source.size() : room;
    if (count != 0) {
        std::memmove(target.data() + offset, source.data(), count);
    }
    return count;
}
