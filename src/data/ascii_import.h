// Plain ASCII tables imported by rows (one variable per line) or by columns (one
// variable per column, one observation per line).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/text_buffer.h"
#include "data/csv_options.h"
#include "data/file_items.h"

struct Workbench;

// What an import reads (a script's import line): an ASCII table and its layout, or
// another program's file.
enum ImportFormat { IMPORT_ASCII, IMPORT_CSV, IMPORT_SAV, IMPORT_DTA, IMPORT_SAS, IMPORT_SQLITE };
struct ImportRequest {
    bool columns = false;  // false: by rows
    std::string path;
    ImportFormat format = IMPORT_ASCII;
    CsvOptions csv;     // IMPORT_CSV
    std::string query;  // IMPORT_SQLITE
    bool operator==(const ImportRequest&) const = default;
};

// The File menu's Import: asks for the file and the layout.
// by_columns is the layout chosen last time, which a box closed without a button
// keeps; the window's answer replaces it.
void ascii_import_command(Workbench& wb, Host& host, bool& by_columns);

// Both take an open file and close it; the busy state is the caller's.
void ascii_import_columns(Workbench& wb, Host& host, FILE* f, const char* name);
void ascii_import_rows(Workbench& wb, Host& host, FILE* f, const char* name);

// Reads the text of a file line by line and item by item, handing out at most
// one item at a time (cut at TEXT_SIZE - 1 characters), so no line is too long
// and no byte is unsafe. A carriage return before the line feed, or at the end of
// the file, ends the line as well.
class LineScanner {
public:
    LineScanner(const char* begin, const char* end) : p_(begin), end_(end) {}
    // Starts the next line; true when it is a data line (its first item begins
    // with + , - . / or a digit).
    bool begin_line();
    // The next item of the line into out; false at its end.
    bool next_item(TextBuffer<TEXT_SIZE> out);
    // The same item where it stands in the text, whole.
    bool next_item_view(const char** item, size_t* length);
    // Reads the rest of the line; true when it held only blanks.
    bool rest_is_blank();
    bool at_end_of_file();

private:
    const char* p_;
    const char* end_;
    bool line_ended_ = true;
    int get();
};

// A file's whole lines a window at a time, for a LineScanner: only the window is
// in memory, and a line longer than the window widens it.
class LineWindows {
public:
    explicit LineWindows(FILE* f) : file_(f), at_(file_.begin()) {}
    // True while lines remain; line moves on to the next window when it has
    // scanned its own.
    bool more(LineScanner& line);
    // The next run of whole lines, valid until the next call; false at the end.
    bool next_lines(std::string_view* lines);
    // Back to the first line.
    void rewind() {
        file_.rewind();
        at_ = file_.begin();
    }
    bool no_memory() const { return file_.failed() && !file_.at_eof(); }
    bool cut_short() const { return file_.shrunk() || file_.failed(); }

private:
    ChunkedFile file_;
    const char* at_;
};

// One line of a row file: 1 when it was a data line and became a new variable,
// 0 when it was skipped, -1 when no storage could be had for it.
int ascii_row_line(Workbench& wb, Host& host, LineScanner& line);
// One line: the number of its items if it is a data line, else 0.
int count_columns(LineScanner& line);
// Stores the items of a data line (begin_line already called) as observation row+1 of the columns
// columns starting at slot first; false unless the line had exactly that many items.
bool read_row_values(Workbench& wb, int first, int columns, int row, LineScanner& line);
