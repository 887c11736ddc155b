#pragma once
// A driver record as the bytes a driver stand-in answers with.
#include "records/RecordIo.h"

#include <cstddef>
#include <vector>

namespace testsupport {

template <DriverRecord T> std::vector<std::byte> bytesOf(const T& record) {
    const auto bytes = recordBytes(record);
    return {bytes.begin(), bytes.end()};
}

} // namespace testsupport
