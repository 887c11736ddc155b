#pragma once
// Which process serves a card in a registry folder, so that a second start can
// name the one in the way instead of only failing.
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace emu {

// The process id of this user's daemon answering on the control socket of
// `instance` in `registryFolder`; none when nobody of this user answers there.
std::optional<pid_t> runningDaemonPid(const std::filesystem::path& registryFolder, const std::string& instance);

}  // namespace emu
