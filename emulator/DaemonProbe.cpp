/*
 * Finds the process id of a daemon already serving an instance by connecting to its control
 * socket, after checking the folder and socket against the effective user.
 */
#include "emulator/DaemonProbe.h"

#include <unistd.h>

#include "emulator/Daemon.h"
#include "platform/iokit/RegistryFolder.h"
#include "platform/iokit/UnixSocket.h"

namespace emu {

std::optional<pid_t> runningDaemonPid(const std::filesystem::path& registryFolder, const std::string& instance) {
    const uid_t self = ::geteuid();
    const auto socketPath = controlSocketPath(registryFolder, instance);
    if (iokit::checkPrivateFolder(registryFolder, self) != iokit::PathCheck::Ok ||
        iokit::checkServiceSocket(socketPath, self) != iokit::PathCheck::Ok) {
        return std::nullopt;
    }
    const auto socket = iokit::connectUnix(socketPath);
    // The path checks came before connecting, so the user at the other end is compared as well.
    if (!socket.valid() || iokit::peerUid(socket.fd()) != self) {
        return std::nullopt;
    }
    return iokit::peerPid(socket.fd());
}

}  // namespace emu
