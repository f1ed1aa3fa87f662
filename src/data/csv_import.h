// Delimited text as spreadsheets and R write it: RFC 4180 quoting, a header row of
// names, comma, semicolon or tab found from the first lines, NA and friends as
// missing, a decimal comma beside semicolons.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "data/csv_options.h"
#include "data/table_import.h"

struct Workbench;

// How a cell reads: a number, a missing word, a number beyond single precision
// (or infinite), or text.
enum CellKind { CELL_NUMBER, CELL_MISSING, CELL_UNREADABLE, CELL_TEXT };
CellKind read_cell(std::string_view text, bool decimal_comma,
                   const std::vector<std::string>& missing, float* value);

// The text of a whole file into a table of columns, lines that cannot be read
// reported in it.
void read_csv_text(std::string_view text, const CsvOptions& options, ImportTable& table);
// The same for a text in pieces of whole lines: first, then each piece more()
// gives until it returns false. The layout is found in the first piece.
using CsvPieces = std::function<bool(std::string_view*)>;
void read_csv_pieces(std::string_view first, const CsvPieces& more, const CsvOptions& options,
                     ImportTable& table);

// import csv: the file read and its columns added to the dataset, with the report.
// False when nothing was imported.
bool import_csv_file(Workbench& wb, Host& host, const char* path, const CsvOptions& options);
