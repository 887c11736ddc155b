#pragma once
// Where a key or passphrase comes from: never the command line, where `ps` and
// the shell's history would show it, but standard input or a key file that is
// the user's own and that nobody else may read.
#include <optional>
#include <string>
#include <string_view>

#include "cli/CliIo.h"

// A secret string that is wiped when it goes.
class SecretLine final {
public:
    SecretLine() = default;
    explicit SecretLine(std::string text) : text_(std::move(text)) {}
    SecretLine(SecretLine&& other) noexcept;
    SecretLine& operator=(SecretLine&& other) noexcept;
    SecretLine(const SecretLine&) = delete;
    SecretLine& operator=(const SecretLine&) = delete;
    ~SecretLine();

    std::string_view view() const { return text_; }

private:
    void wipe();
    std::string text_;
};

inline constexpr std::size_t kMaxKeyFileBytes = 4096;

struct KeyReading {
    std::optional<SecretLine> key;
    std::string refusal;  // why there is none
};

// The first line of `keyFile` when one is named, else one line of standard
// input (asked for with `prompt` when a person types it). The line's end is
// not part of the key.
KeyReading ReadKey(CliIo& io, const std::optional<std::string>& keyFile, std::string_view prompt);

// The first line of a key file: a regular file (not a link), owned by the
// user, with no rights for group or others, of at most kMaxKeyFileBytes.
KeyReading ReadKeyFile(const std::string& path);
