// The output channel: every line and table the program prints goes to the output
// area and to each open log, rendered for that log's format.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/host.h"
#include "core/text_buffer.h"
#include "output/paper_logs.h"
#include "output/table.h"
#include "zorvat.h"

enum CellAlign { ALIGN_CENTRE = 1, ALIGN_LEFT = 2, ALIGN_RIGHT = 3 };

enum LogKind {
    LOG_STANDARD = 0,
    LOG_TEX = 1,
    LOG_HTML = 2,
    LOG_LATEX = 3,
    LOG_MARKDOWN = 4,
    LOG_KINDS = 5
};

struct LogEntry {
    FILE* file = nullptr;
    char name[TEXT_SIZE] = "";
    int logging = 0;
    int verbose = 0;
    // errno of the first write that failed; the log is not written again until a
    // file is opened for it.
    int error = 0;
};

struct LogSet {
    LogEntry log[LOG_KINDS];
};

// Copies text into out with a backslash before $ % & # and _, cutting at the
// buffer's end.
void tex_escape(const char* text, TextBuffer<TEXT_SIZE> out);
int is_blank(const char* text);
// Copies text into out with & < > written as entities, so that data can never
// become markup in the HTML log; cuts before an entity that would not fit.
void html_escape(const char* text, TextBuffer<TEXT_SIZE> out);

// A number for a table cell, as "%*.*f" prints it with width and decimals. A value
// that is not finite (a statistic with no observation or no spread to rest on) is
// "n.a." right-aligned in width, as List shows an observation a variable lacks. A
// fixed form longer than room characters (room 0: width) gives way to the exponent
// form, right-aligned in room with a blank before it, so a column keeps its width.
void format_number(TextBuffer<TEXT_SIZE> out, double value, int width, int decimals, int room = 0);
// The room of a cell that is the last of its row, whose length breaks no column.
const int ANY_ROOM = TEXT_SIZE - 1;

class Output {
public:
    LogSet logs;

    void set_area(LineSink* area) { area_ = area; }
    // A stream that receives everything a logging, verbose standard log receives
    // (batch mode's standard output); null for none.
    void set_echo(FILE* echo) { echo_ = echo; }
    // Told once, at the write that fails, which log has stopped (its error is set).
    void on_log_failure(std::function<void(LogKind)> handler) { failure_ = std::move(handler); }

    void print_line(const char* tag, const char* text);
    // print_line with a C format for the text.
    void print_linef(const char* tag, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // A table goes out row by row while its rows fit a line; once one outgrows it,
    // the rest is held until close_table and printed in blocks of columns that fit,
    // each with the row labels and every row (table_blocks), to the area and every
    // log. The whole table is kept as last_table either way. Called outside a
    // table, the routines write their piece at once.
    void open_table(int columns, const char* title);
    void print_rule(int columns);
    void first_cell(const char* text, int align);
    void next_cell(const char* text, int align);
    void end_row();
    void close_table(int columns);

    // The most recent table closed, as it was printed; null before the first. One
    // that outgrew table_budget was printed in pieces as it came (each wide piece
    // in its blocks, with the header rows again) and is not kept whole.
    const Table* last_table() const { return has_last_ ? &last_ : nullptr; }
    // What a table may hold in memory: a List of three variables keeps about
    // 250000 rows whole.
    size_t table_budget = size_t(32) << 20;

    // Writes raw text to one log when it is logging (used for the log headers and
    // the graph records, which are not lines of the channel).
    void write_log(LogKind kind, const char* text);

    // Lines sent to the output area so far: whether a command has printed anything.
    unsigned long lines_shown() const { return lines_shown_; }

private:
    LineSink* area_ = nullptr;
    FILE* echo_ = nullptr;
    std::function<void(LogKind)> failure_;
    char line_[TEXT_SIZE] = "";
    std::vector<int> cell_starts_;  // where each cell of line_ begins
    unsigned long lines_shown_ = 0;
    bool html_row_ = false;  // a <TR> is open in the HTML log
    Table table_;            // the table being collected
    bool table_open_ = false;
    bool row_open_ = false;   // first_cell came and end_row has not
    bool streaming_ = false;  // every row so far fitted, and went out as it came
    size_t streamed_ = 0;     // the rows printed so far
    bool opened_ = false;     // the table's opening is printed and no piece closed it
    Table last_;
    bool has_last_ = false;

    // The rows after the first streamed ones, and every row again for each further
    // block, in blocks of columns that fit a line; when the opening is not printed
    // (a later piece), the first block is opened as the others are.
    void render_blocks(const Table& table, size_t streamed, bool opened);
    // The logs that lay a table out from all its rows at once, at its close (or
    // at each piece of one that outgrew table_budget).
    void render_whole(const Table& table);
    // Prints and lets go of the rows of a table that outgrew table_budget.
    void keep_within_budget();
    // Row r with its first cell and cells first .. end - 1.
    void emit_row(const Table& table, size_t r, int first, int end);
    // What each routine writes to every target, row by row.
    void emit_line(const char* tag, const char* text);
    void emit_open(int columns, const char* title);
    void emit_rule(int columns, int dashes);
    void emit_first(const char* text, int align);
    void emit_next(const char* text, int align);
    void emit_end();
    void emit_close(int columns);

    void to_area(const char* text);
    LogEntry* logging_to(LogKind kind);
    // Every write to a log goes through here: formatted, flushed and checked.
    void log_vprintf(LogKind kind, const char* format, va_list args);
    void log_printf(LogKind kind, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The plain-text targets: the standard log when logging (and verbose, for plain
    // lines) and the echo stream.
    void plain_printf(bool line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void tex_cell(const char* text, int align);
    void html_cell(const char* row_start, const char* text, int align);
};

// One cell of the table being printed, its text from a format: the row's first
// cell or the next one.
void table_cell(Output& out, bool first, int align, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
