#pragma once
// The connection request that applies a stored profile.
#include <optional>
#include <string>
#include <variant>

#include "pages/profiles/ProfileRecord.h"
#include "joining/ConnectionRequest.h"

// Why a stored profile cannot be applied as it stands. Nothing is sent for it
// and nothing recorded: the last profile that could be applied stays active.
enum class ProfileFault {
    SsidTooLong,           // a name over 32 bytes
    PreSharedKeyNotValid,  // a pre-shared key the key rule refuses
};

// What follows the profile's name when the user is told: "its pre-shared key is not valid".
std::string ProfileFaultText(ProfileFault fault);
// The whole sentence: Profile "Home" was not applied: its pre-shared key is not valid
std::string NotAppliedText(const ProfileRecord& profile, ProfileFault fault);

// The request, or why there is none (a failure line says so too). A "BSSID"
// that is not twelve hexadecimal digits makes the request join by name; an ad
// hoc "Channel" outside 1 to 14 sends no frequency.
std::variant<PROFILE_DATA, ProfileFault> BuildProfileRequestOrFault(const ProfileRecord& profile);
// The request alone; none when the profile cannot be applied.
std::optional<PROFILE_DATA> BuildProfileRequest(const ProfileRecord& profile);
