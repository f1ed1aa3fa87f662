// A table as a command prints it: the title, the rows of cells and the rules in the
// order they came, and any line printed while it was open. Output collects one
// between open_table and close_table and renders it to the area and to each log at
// close, so every target sees the whole table and can lay it out as it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TableRowKind {
    TABLE_CELLS,  // a row of cells; the first is the row's label
    TABLE_RULE,   // a horizontal rule
    TABLE_LINE    // a plain line printed inside the table: cell 0 the tag, cell 1 the text
};

struct TableCell {
    // Ends in a NUL byte just past the view, so text.data() is a C string too.
    std::string_view text;
    int align;  // a CellAlign; another value reaches only the plain targets
};

class Table {
public:
    std::string title;
    int columns = 0;        // as the caller told open_table
    int close_columns = 0;  // as the caller told close_table
    // False once the table outgrew what is kept of one (a List of millions of
    // rows): its rows were printed in pieces, and only the header rows are left.
    bool whole = true;

    void clear();
    void add_row();
    void add_cell(std::string_view text, int align);
    void add_rule(int columns);
    void add_line(std::string_view tag, std::string_view text);

    size_t rows() const { return rows_.size(); }
    TableRowKind kind(size_t row) const { return rows_[row].kind; }
    int cells(size_t row) const;
    TableCell cell(size_t row, int c) const;
    // A rule's column count, as the caller gave it.
    int rule_columns(size_t row) const { return rows_[row].columns; }
    // The most cells of any row.
    int widest() const;
    // The characters a row's cells take, joined as the area shows them.
    size_t width(size_t row) const;
    // The memory the rows take, in bytes.
    size_t bytes() const;
    // Drops every row from the first n on, and the memory they took.
    void keep_rows(size_t n);

private:
    void push_cell(std::string_view text, int align);
    struct Row {
        TableRowKind kind;
        int columns;   // a rule's
        size_t first;  // its first cell in cells_
    };
    struct Cell {
        size_t start;
        uint32_t length;
        int align;
    };
    // Kept flat: a List is as long as a variable, and is kept as the last table.
    std::string text_;
    std::vector<Cell> cells_;
    std::vector<Row> rows_;
};

// The columns one block of a table shows: its first column, then first .. end - 1.
struct TableBlock {
    int first = 1;
    int end = 1;
    size_t width = 0;  // the widest row of the block, in characters
};

// Blocks of columns whose rows are at most room characters each, the first column
// (the row labels) repeated in every block: one block of every column when every
// row fits. A column that does not fit beside the labels on its own makes a block
// alone, whose rows are then cut where the target cuts them.
std::vector<TableBlock> table_blocks(const Table& table, size_t room);

// The table's rows of cells as comma-separated text (RFC 4180): one record per row
// in order, every cell as it is printed, padding included; rows with fewer cells
// than the widest filled with empty fields; rules and lines left out; CRLF ends.
std::string table_csv(const Table& table);

// Appends one field of any CSV the program writes, quoted (its quotes doubled) when
// it holds a comma, a quote or a line break, is empty, or begins or ends with a
// blank, which readers may trim.
void append_csv_field(std::string& out, std::string_view text);
