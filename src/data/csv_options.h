// How a delimited text file is to be read: what a script's import csv line and
// the Import CSV window say.
#pragma once

#include <string>
#include <vector>

enum CsvHeader { CSV_HEADER_AUTO, CSV_HEADER_YES, CSV_HEADER_NO };

struct CsvOptions {
    // ',', ';', '\t' or ' ' (runs of blanks); 0 to find it from the first lines.
    char delimiter = 0;
    // With false, a decimal comma is still taken beside semicolons when the first
    // lines hold numbers written with one.
    bool decimal_comma = false;
    CsvHeader header = CSV_HEADER_AUTO;
    // Words that mean missing besides the empty field, NA, NaN and ".".
    std::vector<std::string> missing;
    bool operator==(const CsvOptions&) const = default;
};
