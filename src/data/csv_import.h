// Delimited text as spreadsheets and R write it: RFC 4180 quoting, a header row of
// names, comma, semicolon or tab found from the first lines, NA and friends as
// missing, a decimal comma beside semicolons.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "data/table_import.h"

struct Workbench;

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
};

// How a cell reads: a number, a missing word, a number beyond single precision
// (or infinite), or text.
enum CellKind { CELL_NUMBER, CELL_MISSING, CELL_UNREADABLE, CELL_TEXT };
CellKind read_cell(std::string_view text, bool decimal_comma,
                   const std::vector<std::string>& missing, float* value);

// The text of a whole file into a table of columns, lines that cannot be read
// reported in it.
void read_csv_text(std::string_view text, const CsvOptions& options, ImportTable& table);

// import csv: the file read and its columns added to the dataset, with the report.
// False when nothing was imported.
bool import_csv_file(Workbench& wb, Host& host, const char* path, const CsvOptions& options);
