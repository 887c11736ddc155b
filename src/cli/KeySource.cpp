/*
 * Reads one secret line from a key file, a prompt callback or a stream, and hands it on in a
 * holder that wipes its buffer. ReadKey picks the source, and each source ends in firstLine, which
 * cuts the text at the line end and wipes the longer copy. A failure comes back as a KeyReading
 * without a key and with a reason. An empty first line is a key of length zero, not a refusal.
 */
#include "cli/KeySource.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <sys/stat.h>
#include <unistd.h>

#include "security/SecureWipe.h"

namespace {

// The text up to the first line end.
std::string firstLine(std::string text) {
    // Without a line end this is npos, and substr then takes the whole text.
    const auto end = text.find_first_of("\r\n");
    std::string line = text.substr(0, end);
    qwsec::SecureWipe(std::span<char>(text.data(), text.size()));
    return line;
}

KeyReading refused(std::string reason) { return {std::nullopt, std::move(reason)}; }

// Closes the descriptor on every return path of ReadKeyFile. Copying is deleted because two owners
// would close the same descriptor twice.
class OpenFile final {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

// A short string may be moved by copying its characters, so the source is wiped as well.
SecretLine::SecretLine(SecretLine&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }

SecretLine& SecretLine::operator=(SecretLine&& other) noexcept {
    if (this != &other) {
        wipe();
        text_ = std::move(other.text_);
        other.wipe();
    }
    return *this;
}

SecretLine::~SecretLine() { wipe(); }

void SecretLine::wipe() {
    // Growing to the capacity overwrites what a shorter or moved-from text
    // left in the buffer; the wipe then clears all of it.
    text_.resize(text_.capacity());
    qwsec::SecureWipe(std::span<char>(text_.data(), text_.size()));
    text_.clear();
}

KeyReading ReadKeyFile(const std::string& path) {
    // The checks are made on the file that was opened, so it cannot be swapped
    // between the check and the read.
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    // O_NOFOLLOW makes a symbolic link as the last path component fail here. O_NONBLOCK keeps the
    // open from waiting on a FIFO without a writer, which the S_ISREG test then refuses.
    if (file.fd() < 0) {
        return refused("cannot open the key file " + path + ": " + std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return refused("the key file " + path + " is not a regular file");
    }
    if (status.st_uid != ::geteuid()) {
        return refused("the key file " + path + " is not yours; use a file of your own");
    }
    // One bit for group or others is enough to refuse: mode 0640 leaves 040 here, while 0600
    // leaves 0.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        return refused("the key file " + path + " can be read or changed by others (mode " + mode +
                       "); make it yours alone: chmod 600 " + path);
    }
    if (status.st_size > static_cast<off_t>(kMaxKeyFileBytes)) {
        return refused("the key file " + path + " is larger than " + std::to_string(kMaxKeyFileBytes) + " bytes");
    }
    std::array<char, kMaxKeyFileBytes + 1> buffer{};
    std::size_t used = 0;
    while (used < buffer.size()) {
        const ssize_t got = ::read(file.fd(), buffer.data() + used, buffer.size() - used);
        // A signal interrupted the read before it delivered anything, so it is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            qwsec::SecureWipe(buffer);
            return refused("cannot read the key file " + path + ": " + std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    std::string text(buffer.data(), std::min(used, kMaxKeyFileBytes));
    qwsec::SecureWipe(buffer);
    return {SecretLine(firstLine(std::move(text))), {}};
}

KeyReading ReadKey(CliIo& io, const std::optional<std::string>& keyFile, std::string_view prompt) {
    if (keyFile) {
        return ReadKeyFile(*keyFile);
    }
    if (io.readSecret) {
        if (auto line = io.readSecret(prompt)) {
            return {SecretLine(firstLine(std::move(*line))), {}};
        }
        return refused("no key on standard input; give it there, or name a key file with --key-file");
    }
    std::string line;
    if (!std::getline(io.in, line)) {
        return refused("no key on standard input; give it there, or name a key file with --key-file");
    }
    // getline has removed the '\n'; firstLine also cuts the '\r' that a CRLF line leaves behind.
    return {SecretLine(firstLine(std::move(line))), {}};
}
