#pragma once
// Diagnostic lines on standard error. Three framed kinds, written only when the
// build has the __DEBUG__ switch (CMake option QW_DEBUG_LOG), and a plain kind
// for the few lines that are written whatever the switch says.
//
//   entry:   "#### QW7100Access - InitCard ####\n"
//   info:    "**** QW7100Access - SearchDevice - Iterations: 1 ****\n"
//   failure: "!!!! QW7100Access - SearchDevice - Can't create a Service iterator. !!!!\n"
//
// Nothing may ever pass key material to any of these.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#ifndef QW_DEBUG_LOG
#define QW_DEBUG_LOG 0
#endif

namespace qwlog {

inline constexpr bool kDebugSwitch = QW_DEBUG_LOG != 0;

enum class Kind { Entry, Info, Failure };

// The framed line for `parts` joined by " - ", with its trailing newline.
std::string framed(Kind kind, std::initializer_list<std::string_view> parts);

// printf-style formatting into a string, for the detail part of a line.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Writes a finished line to standard error (and to the test sink, if any).
void writeLine(std::string_view line);

// Writes a framed line when the debug switch is on.
inline void debug(Kind kind, std::initializer_list<std::string_view> parts) {
    if constexpr (kDebugSwitch) {
        writeLine(framed(kind, parts));
    }
}

// A debug line whose parts are built only when the switch is on, so formatting
// a detail costs nothing in a normal build:
//   QW_DEBUG_LINE(qwlog::Kind::Info, "QW7100Access", qwlog::format("Oid = %d", oid));
#define QW_DEBUG_LINE(kind, ...)                      \
    do {                                              \
        if constexpr (::qwlog::kDebugSwitch) {        \
            ::qwlog::debug((kind), {__VA_ARGS__});    \
        }                                             \
    } while (false)

inline void entry(std::string_view logName, std::string_view method) { debug(Kind::Entry, {logName, method}); }

// A line written whatever the switch says; `text` carries its own newline.
void always(std::string_view text);
void alwaysf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Tests capture every written line here; an empty function restores stderr only.
void setSinkForTests(std::function<void(std::string_view)> sink);

// Lines written on this thread while a Batch lives are gathered and handed to
// the writer in one call when the outermost Batch ends, text unchanged. A
// timer tick opens one, so a probe that writes a thousand lines costs one write
// and nothing is left unwritten between ticks.
class Batch final {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

// Where finished text goes: standard error unless a test puts its own writer
// here to count the calls; an empty function restores standard error.
void setWriterForTests(std::function<void(std::string_view)> writer);

}  // namespace qwlog
