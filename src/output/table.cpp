/*
 * Stores a table in three flat arrays and derives column blocks and CSV text from it. Rows hold
 * the index of their first cell, and cells hold an offset and length into one shared text buffer,
 * so rows and cells can only be appended at the end or cut off from it. The layout and CSV
 * functions read the table through its public accessors.
 */
#include "output/table.h"

#include <algorithm>

void Table::clear() {
    title.clear();
    columns = close_columns = 0;
    whole = true;
    text_.clear();
    cells_.clear();
    rows_.clear();
}

void Table::add_row() { rows_.push_back({TABLE_CELLS, 0, cells_.size()}); }

void Table::add_cell(std::string_view text, int align) {
    // A row's cells run up to the next row's first, so a cell added after a rule or a line needs a
    // new row or it would count as theirs.
    if (rows_.empty() || rows_.back().kind != TABLE_CELLS) add_row();
    push_cell(text, align);
}

void Table::push_cell(std::string_view text, int align) {
    // A cell longer than 4 GB cannot come from a text buffer; it is cut, not wrapped.
    uint32_t length = (uint32_t)std::min<size_t>(text.size(), UINT32_MAX - 1);
    // An offset stays valid when text_ grows and moves, where a pointer would not.
    cells_.push_back({text_.size(), length, align});
    text_.append(text.data(), length);
    text_ += '\0';
}

void Table::add_rule(int columns) { rows_.push_back({TABLE_RULE, columns, cells_.size()}); }

void Table::add_line(std::string_view tag, std::string_view text) {
    rows_.push_back({TABLE_LINE, 0, cells_.size()});
    push_cell(tag, 0);
    push_cell(text, 0);
}

int Table::cells(size_t row) const {
    // The last row has no successor and ends at the end of cells_; a rule comes out with 0 cells
    // and a line with 2.
    size_t end = row + 1 < rows_.size() ? rows_[row + 1].first : cells_.size();
    return (int)(end - rows_[row].first);
}

TableCell Table::cell(size_t row, int c) const {
    const Cell& x = cells_[rows_[row].first + c];
    // The view points into text_, so adding cells, clearing or cutting the table can invalidate
    // it.
    return {std::string_view(text_.data() + x.start, x.length), x.align};
}

int Table::widest() const {
    int most = 0;
    for (size_t r = 0; r < rows_.size(); r++)
        if (kind(r) == TABLE_CELLS) most = std::max(most, cells(r));
    return most;
}

size_t Table::width(size_t row) const {
    size_t sum = 0;
    for (int c = 0, n = cells(row); c < n; c++) sum += cells_[rows_[row].first + c].length;
    return sum;
}

size_t Table::bytes() const {
    return text_.capacity() + cells_.capacity() * sizeof(Cell) + rows_.capacity() * sizeof(Row);
}

void Table::keep_rows(size_t n) {
    if (n >= rows_.size()) return;
    size_t cells = rows_[n].first;
    // Both cut points are read before anything shrinks; when the dropped rows own no cells, all
    // the text stays.
    size_t text = cells < cells_.size() ? cells_[cells].start : text_.size();
    rows_.resize(n);
    cells_.resize(cells);
    text_.resize(text);
    rows_.shrink_to_fit();
    cells_.shrink_to_fit();
    text_.shrink_to_fit();
}

std::vector<TableBlock> table_blocks(const Table& table, size_t room) {
    int columns = table.widest();
    // Each column as wide as its widest cell, so that a block's every row fits.
    std::vector<size_t> widths(std::max(columns, 1), 0);
    bool fits = true;
    for (size_t r = 0; r < table.rows(); r++) {
        if (table.kind(r) != TABLE_CELLS) continue;
        for (int c = 0, n = table.cells(r); c < n; c++)
            widths[c] = std::max(widths[c], table.cell(r, c).text.size());
        if (table.width(r) > room) fits = false;
    }
    size_t all = 0;
    for (size_t w : widths) all += w;
    if (fits || columns <= 1) return {{1, std::max(columns, 1), all}};

    std::vector<TableBlock> blocks;
    for (int first = 1; first < columns;) {
        TableBlock b{first, first, widths[0]};
        // The first test admits a column even when it is too wide, so each pass advances. With
        // widths 10, 8, 8, 8 and room 30, the blocks are columns 1-2 (width 26) and column 3
        // (width 18).
        while (b.end < columns && (b.end == first || b.width + widths[b.end] <= room))
            b.width += widths[b.end++];
        blocks.push_back(b);
        first = b.end;
    }
    return blocks;
}

void append_csv_field(std::string& out, std::string_view text) {
    // The empty test comes first because front() and back() need at least one character.
    bool quote = text.empty() || text.find_first_of(",\"\r\n") != std::string_view::npos ||
                 text.front() == ' ' || text.back() == ' ';
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string table_csv(const Table& table) {
    int columns = table.widest();
    std::string out;
    for (size_t r = 0; r < table.rows(); r++) {
        if (table.kind(r) != TABLE_CELLS) continue;
        int n = table.cells(r);
        for (int c = 0; c < columns; c++) {
            if (c) out += ',';
            // A missing cell leaves nothing between the commas, while a cell that exists but is
            // empty is written as "".
            if (c < n) append_csv_field(out, table.cell(r, c).text);
        }
        out += "\r\n";
    }
    return out;
}
