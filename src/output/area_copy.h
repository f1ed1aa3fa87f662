// Lines of the output area as text to paste elsewhere: a table row becomes its
// cells separated by tabs, so that a spreadsheet takes each number into a cell of
// its own.
#pragma once

#include <span>
#include <string>
#include <vector>

// One line of the output area as the browser holds it, with its display codes;
// cells are the offsets in text at which each cell of a table row begins (empty
// for any other line).
struct AreaLine {
    std::string text;
    std::vector<int> cells;
};

// The lines as tab-separated text, one line each, every line ending in a newline.
// A table row gives its cells without the blanks that align them, one tab between
// two cells; a table's title gives its text; a table's rule gives nothing. Any
// other line is as it is without its trailing blanks. No lines give "".
std::string area_lines_as_tsv(std::span<const AreaLine> lines);
