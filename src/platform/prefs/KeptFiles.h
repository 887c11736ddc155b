#pragma once
// Files that were in the way of a write but could not be read. Writing over
// such a file would lose whatever the user had in it (a list written by a
// newer program, a hand edit with one typo), so it is renamed aside first:
// "<file>.unreadable-YYYYMMDD-HHMMSS" beside it, owner-only. Whoever saved
// takes the list of kept files afterwards and tells the user.
#include <ctime>
#include <string>
#include <vector>

#include "platform/prefs/PropertyList.h"

namespace prefs {

struct KeptFile {
    std::string original;  // the path written to
    std::string keptAs;    // where its old contents are now
};

// The files set aside since the last call, oldest first; the list is emptied.
std::vector<KeptFile> TakeKeptFiles();

namespace detail {

// The time that names a kept file; null restores the system clock.
using KeptFileClock = std::time_t (*)();
void SetKeptFileClock(KeptFileClock clock);

// Run before `root` is written to `path`: a regular, non-empty file there that
// does not read as a property list whose root is the same kind of value as
// `root` is renamed aside and noted. Anything else at `path` is left for the write.
// False when such a file is there and could not be renamed.
bool KeepUnreadableFile(const std::string& path, const Value& root);

}  // namespace detail

}  // namespace prefs
