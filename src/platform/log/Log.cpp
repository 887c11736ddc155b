/*
 * Builds log lines and carries them to standard error or to a writer set in its place. Finished
 * lines pass through writeLine, which either writes them at once or, while a Batch is open on the
 * thread, appends them to that thread's text. The sink gets its copy of each line immediately in
 * both cases, so it does not wait for a batch to end.
 */
#include "platform/log/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace qwlog {
namespace {

constexpr std::size_t kKeptBatchBytes = 256 * 1024;

// Built on first use, so a line written while other static objects are still being constructed
// finds a usable function.
std::function<void(std::string_view)>& sink() {
    static std::function<void(std::string_view)> instance;
    return instance;
}

std::function<void(std::string_view)>& writer() {
    static std::function<void(std::string_view)> instance;
    return instance;
}

// The open batches of this thread and what they gathered. Per thread, so a
// line from a helper thread never lands in the user-interface thread's batch.
struct Gathering {
    int depth = 0;
    std::string text;
};
thread_local Gathering gathering;

void writeOut(std::string_view text) {
    // A batch that gathered nothing makes no call to the writer.
    if (text.empty()) {
        return;
    }
    if (writer()) {
        writer()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

__attribute__((format(printf, 1, 0))) std::string vformat(const char* fmt, va_list args) {
    va_list copy;
    // Measuring uses up a va_list, so it runs on a copy and leaves `args` for the real formatting.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (needed <= 0) {
        return {};
    }
    // One extra byte for the terminating zero: a text of 7 characters needs a buffer of 8, and 7
    // are returned.
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    return std::string(buffer.data(), static_cast<std::size_t>(needed));
}

std::string_view mark(Kind kind) {
    switch (kind) {
    case Kind::Entry:
        return "####";
    case Kind::Info:
        return "****";
    case Kind::Failure:
        return "!!!!";
    }
    return "####";
}

}  // namespace

std::string framed(Kind kind, std::initializer_list<std::string_view> parts) {
    std::string line(mark(kind));
    line += ' ';
    bool first = true;
    for (std::string_view part : parts) {
        // The separator goes before each part but the first, so none trails at the end.
        if (!first) {
            line += " - ";
        }
        line += part;
        first = false;
    }
    line += ' ';
    line += mark(kind);
    line += '\n';
    return line;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    return text;
}

void writeLine(std::string_view line) {
    if (gathering.depth > 0) {
        gathering.text += line;
    } else {
        writeOut(line);
    }
    if (sink()) {
        sink()(line);
    }
}

void always(std::string_view text) { writeLine(text); }

void alwaysf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    writeLine(text);
}

void setSinkForTests(std::function<void(std::string_view)> newSink) { sink() = std::move(newSink); }

void setWriterForTests(std::function<void(std::string_view)> newWriter) { writer() = std::move(newWriter); }

Batch::Batch() { ++gathering.depth; }

Batch::~Batch() {
    // An inner batch leaves its lines for the outermost one, keeping them in order.
    if (--gathering.depth > 0) {
        return;
    }
    std::string text;
    // Swapping empties the thread's store before the writer runs.
    text.swap(gathering.text);
    writeOut(text);
    // A probe's lines can be many: keep the room for the next tick, within reason.
    if (text.capacity() <= kKeptBatchBytes) {
        // Clearing keeps the capacity, and the swap hands it back for reuse. A buffer that grew to
        // 300 KiB is over the limit and is freed here instead.
        text.clear();
        gathering.text.swap(text);
    }
}

}  // namespace qwlog
