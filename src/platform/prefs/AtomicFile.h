#pragma once
// Replacing a file whole: the new contents go to a fresh owner-only file in
// the same folder, reach the disk, and then take the old file's name. The
// fresh file has no name while it is written, where the file system allows
// it, so a process killed meanwhile leaves nothing; temporaries an earlier
// process left are removed before each write.
#include <string>
#include <string_view>

namespace prefs::detail {

// The points of a write at which a test may stop the process.
enum class WriteStep { Created, Chunk, Synced, Renamed };
using WriteStepHook = void (*)(WriteStep);
void SetWriteStepHook(WriteStepHook hook);
// Off: every write takes the path of file systems that cannot make a file
// without a name (a named temporary from the start).
void SetUnnamedTemporariesForTests(bool on);

// False when the file could not be replaced; the old one is then untouched and
// no temporary file is left behind.
bool WriteFileAtomically(const std::string& path, std::string_view contents);

}  // namespace prefs::detail
