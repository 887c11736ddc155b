#pragma once
// Builders for the key records a connection request carries and the removal
// record the applier sends for an absent WEP key.
#include <optional>
#include <span>

#include "records/DriverRecords.h"
#include "joining/ConnectionRequest.h"

inline constexpr std::size_t WEP_KEY_MATERIAL_MAX = 13;

// WEP key `keyNumber` (1 to 4) with `material` (1 to 13 bytes); bit 31 of the
// index marks the transmit key. None for a number or length out of range.
std::optional<KeyBlock> MakeWepKeyBlock(int keyNumber, bool transmit, std::span<const UCHAR> material);

// The 71-byte WPA key block around the 32-byte pairwise master key.
KeyBlock MakeWpaKeyBlock(std::span<const UCHAR, WPA_KEY_MATERIAL_BYTES> key);

// The removal record for WEP key `keyNumber` (1 to 4).
NDIS_802_11_REMOVE_KEY MakeRemoveKeyRecord(int keyNumber);
