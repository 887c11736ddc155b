/*
 * Sorts a command's words in one left-to-right pass into operands and options, checked against the
 * list of known options, and stops with a reason at the first word that does not fit.
 */
#include "cli/CliArguments.h"

#include <algorithm>

std::optional<std::string> Invocation::value(std::string_view name) const {
    const auto found = options.find(name);
    return found == options.end() ? std::nullopt : std::optional(found->second);
}

std::variant<Invocation, std::string> ParseInvocation(std::span<const std::string> words,
                                                      std::span<const CliOption> known) {
    Invocation invocation;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" counts as an operand, and after "--" so does everything, even a word such as
        // "--json".
        if (optionsEnded || !word.starts_with("-") || word == "-") {
            invocation.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (!word.starts_with("--")) {
            return "unknown option " + word;
        }
        std::string name = word.substr(2);
        std::optional<std::string> attached;
        // Only the first '=' splits: "--name=a=b" gives the value "a=b". "--name=" attaches an
        // empty value, which is still a value, so a flag written that way is refused.
        if (const auto equals = name.find('='); equals != std::string::npos) {
            attached = name.substr(equals + 1);
            name.resize(equals);
        }
        const auto option = std::ranges::find(known, name, &CliOption::name);
        if (option == known.end()) {
            return "unknown option --" + name;
        }
        if (invocation.options.contains(name)) {
            return "--" + name + " is given more than once";
        }
        if (!option->takesValue) {
            if (attached) {
                return "--" + name + " takes no value";
            }
            invocation.options.emplace(name, std::string());
            continue;
        }
        if (!attached) {
            if (i + 1 >= words.size()) {
                return "--" + name + " needs a value";
            }
            // The next word is taken as it stands, even if it begins with a dash, and ++i keeps
            // the loop from reading it again.
            attached = words[++i];
        }
        invocation.options.emplace(name, *attached);
    }
    return invocation;
}
