#pragma once
// Where the user's preference files live.
#include <string>
#include <string_view>

namespace prefs {

// "~" alone or as the first part of a path means the home folder, taken from
// HOME (or the password database when HOME is unset or empty). Other paths
// come back unchanged; when no home folder is known the result is empty.
std::string ExpandTilde(std::string_view path);

// The expanded "~/Library/Preferences".
std::string PreferencesFolder();

// Makes "~/Library" and "~/Library/Preferences" (each 0700) when missing.
// Folders that exist keep their modes. False when the folder is not there
// afterwards.
bool EnsurePreferencesFolder();

}  // namespace prefs
