#pragma once
// The connection request that applies a stored profile.
#include <optional>

#include "pages/profiles/ProfileRecord.h"
#include "joining/ConnectionRequest.h"

// None when the profile cannot be applied as stored: a name over 32 bytes, or
// a pre-shared key the key rule refuses (a line saying so is written). A
// "BSSID" that is not twelve hexadecimal digits makes the request join by name;
// an ad hoc "Channel" outside 1 to 14 sends no frequency.
std::optional<PROFILE_DATA> BuildProfileRequest(const ProfileRecord& profile);
