#pragma once
// The words after a command: its options (each known to the command, given at
// most once, as "--name value", "--name=value" or a bare flag) and its
// operands. "--" ends the options.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct CliOption {
    std::string_view name;  // without the dashes
    bool takesValue = false;
};

struct Invocation {
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> options;  // a flag maps to ""

    bool has(std::string_view name) const { return options.contains(name); }
    std::optional<std::string> value(std::string_view name) const;
};

// The invocation, or the reason the words are not one.
std::variant<Invocation, std::string> ParseInvocation(std::span<const std::string> words,
                                                      std::span<const CliOption> known);
