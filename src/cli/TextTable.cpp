/*
 * Lines up text by the characters shown instead of by bytes. text() measures each column over
 * titles and rows before line() pads the cells, and relies on addRow having given each row one
 * cell per title.
 */
#include "cli/TextTable.h"

#include <algorithm>
#include <cstdlib>

// A two-byte "é" is C3 A9; A9 masked with C0 gives 80 and is skipped, so the width is 1.
std::size_t ShownWidth(const std::string& text) {
    // Continuation bytes of UTF-8 start with the bits 10.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

bool StylingWanted(bool isTerminal) {
    const char* noColor = std::getenv("NO_COLOR");
    return isTerminal && (noColor == nullptr || *noColor == '\0');
}

TextTable::TextTable(std::vector<std::string> titles) : titles_(std::move(titles)) {}

void TextTable::addRow(std::vector<std::string> cells) {
    // Short rows gain empty cells and long ones lose the excess, which keeps row[column] in text()
    // within range.
    cells.resize(titles_.size());
    rows_.push_back(std::move(cells));
}

namespace {

std::string line(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
    std::string out;
    for (std::size_t column = 0; column < cells.size(); ++column) {
        out += cells[column];
        if (column + 1 < cells.size()) {
            // No cell is wider than its column, so the unsigned subtraction cannot wrap: "abc" in
            // width 5 gets 4 spaces.
            out.append(widths[column] - ShownWidth(cells[column]) + 2, ' ');
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

}  // namespace

std::string TextTable::text(bool styled) const {
    std::vector<std::size_t> widths(titles_.size(), 0);
    for (std::size_t column = 0; column < titles_.size(); ++column) {
        widths[column] = ShownWidth(titles_[column]);
        for (const auto& row : rows_) {
            widths[column] = std::max(widths[column], ShownWidth(row[column]));
        }
    }
    // Styling is added after padding, so the escape bytes never count as width.
    const std::string title = line(titles_, widths);
    std::string out = styled ? "\x1b[1m" + title + "\x1b[0m\n" : title + "\n";
    for (const auto& row : rows_) {
        out += line(row, widths) + "\n";
    }
    return out;
}

std::string LabelledLines(const std::vector<std::pair<std::string, std::string>>& lines) {
    std::size_t width = 0;
    for (const auto& [label, value] : lines) {
        width = std::max(width, ShownWidth(label));
    }
    std::string out;
    for (const auto& [label, value] : lines) {
        out += label + ":";
        if (!value.empty()) {
            out.append(width - ShownWidth(label) + 2, ' ');
            out += value;
        }
        out += "\n";
    }
    return out;
}
