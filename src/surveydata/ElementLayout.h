#pragma once

#include <cstddef>
#include <cstdint>

#include "records/DriverRecords.h"
#include "records/NdisTypes.h"

// Where a scan-list entry's information elements sit, for the readers of the
// WPA and RSN elements alike.
namespace element_layout {
// An entry shorter than this carries no elements after its fixed part.
inline constexpr ULONG kShortestEntryWithElements = 104;
inline constexpr std::size_t kFixedElementBytes = sizeof(NDIS_802_11_FIXED_IEs);
inline constexpr std::uint8_t kVendorElement = 221;
}  // namespace element_layout
