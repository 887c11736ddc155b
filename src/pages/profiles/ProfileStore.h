#pragma once
// The stores of the profiles: the profile file, its copy under "Profiles" in the
// user defaults, and the active-profile file, with the sequences that load and
// save them. A save reports which stores could not be written.
#include <span>
#include <string>
#include <vector>

#include "pages/profiles/ProfileRecord.h"

namespace profilestore {

inline constexpr const char* kProfileFile = "~/Library/Preferences/Profile.plist";
inline constexpr const char* kActiveProfileFile = "~/Library/Preferences/ActiveProfileSetting.plist";
inline constexpr std::string_view kProfilesDefault = "Profiles";

enum class Store { ProfileFile, UserDefaults, ActiveProfileFile };

// The user defaults' copy when there is one, else the profile file, else empty.
// Entries that are not dictionaries of strings are skipped.
ProfileList LoadProfileList();
// Writes the profile file, sets the user defaults' copy, flushes the defaults.
// The stores that could not be written; the copy in memory is set regardless.
std::vector<Store> SaveProfileList(const ProfileList& records);

// Missing or unreadable gives an empty list.
ProfileList LoadActiveProfileList();
// Puts `active` at entry 0 of `list` (replacing or appending) and writes the
// list to the active-profile file; false when it could not be written.
bool WriteActiveProfileList(ProfileList& list, ProfileRecord active);

// Run after every save: an alert for each unreadable file the save set aside,
// then one naming the stores that could not be written, if any.
void ReportSaveFaults(std::span<const Store> faults);

}  // namespace profilestore
