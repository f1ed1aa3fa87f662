/*
 * Builds the text in one pass over the lines, each handled in one of three ways. A line with cell
 * offsets is cut at them by append_row, a line that starts with the table prefix loses it and its
 * outer blanks, and the rest lose only their trailing blanks. The helpers pass views into each
 * line's own text, so only the result string is written to.
 */
#include "output/area_copy.h"

#include <algorithm>
#include <string_view>

namespace {

// What the output channel puts before every line of a table.
constexpr std::string_view TABLE_START = "@f@Stbl>  ";

std::string_view trimmed(std::string_view s) {
    size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    size_t last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

std::string_view without_trailing_blanks(std::string_view s) {
    size_t last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

// A tab inside a cell would end it early: it is taken as a blank.
void append_cell(std::string& out, std::string_view cell) {
    for (char c : cell) out += c == '\t' ? ' ' : c;
}

// Offsets are clamped to the text, so one past its end gives an empty cell, but the tab is still
// written and later cells keep their column. Text before the first offset is dropped.
void append_row(std::string& out, std::string_view text, const std::vector<int>& cells) {
    for (size_t c = 0; c < cells.size(); c++) {
        size_t begin = std::min<size_t>((size_t)std::max(cells[c], 0), text.size());
        size_t end = c + 1 < cells.size()
                         ? std::min<size_t>((size_t)std::max(cells[c + 1], 0), text.size())
                         : text.size();
        if (c > 0) out += '\t';
        if (end > begin) append_cell(out, trimmed(text.substr(begin, end - begin)));
    }
}

bool is_rule(std::string_view s) { return !s.empty() && s.find_first_not_of('-') == s.npos; }

}  // namespace

std::string area_lines_as_tsv(std::span<const AreaLine> lines) {
    std::string out;
    for (const AreaLine& line : lines) {
        std::string_view text = line.text;
        if (!line.cells.empty()) {
            append_row(out, text, line.cells);
        } else if (text.starts_with(TABLE_START)) {
            std::string_view rest = trimmed(text.substr(TABLE_START.size()));
            // Skipping here leaves out the newline too, so a rule adds no empty line.
            if (is_rule(rest)) continue;
            out += rest;
        } else {
            out += without_trailing_blanks(text);
        }
        out += '\n';
    }
    return out;
}
