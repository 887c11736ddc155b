#pragma once
// Columns for people: every column as wide as its widest cell, two spaces
// between columns, nothing after the last cell of a line. Titles are bold on a
// terminal that wants colour, plain anywhere else.
#include <string>
#include <vector>

class TextTable final {
public:
    explicit TextTable(std::vector<std::string> titles);
    void addRow(std::vector<std::string> cells);
    std::string text(bool styled) const;

private:
    std::vector<std::string> titles_;
    std::vector<std::vector<std::string>> rows_;
};

// "Label:  value" lines with the values lined up.
std::string LabelledLines(const std::vector<std::pair<std::string, std::string>>& lines);

// Whether styled output is wanted on a terminal: not when NO_COLOR is set.
bool StylingWanted(bool isTerminal);

// The characters a terminal shows for UTF-8 `text`, counted as one column each.
std::size_t ShownWidth(const std::string& text);
