#include "output/output.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "core/control_bytes.h"

namespace {

const char TABLE_CODES[] = "@f@Stbl>  ";
// The characters of a table row that a line holds after the display codes.
const int LINE_ROOM = TEXT_SIZE - 1 - (int)(sizeof TABLE_CODES - 1);

// Appends text to a buffer of TEXT_SIZE bytes, cutting at its end.
void append(char* buffer, const char* text) {
    size_t used = strlen(buffer);
    if (used + 1 >= TEXT_SIZE) return;
    snprintf(buffer + used, TEXT_SIZE - used, "%s", text);
}

// A TeX spacer row's omitted cells.
std::string omitted(int columns, const char* cell) {
    std::string cells;
    for (int i = 0; i < columns; i++) cells += cell;
    return cells;
}

}  // namespace

// What a character of data becomes in plain TeX: a backslash before the five that
// take one; the few that would stop the run (a brace, a backslash, ^ or ~ outside
// math) are written as the symbols they stand for, and so are the three the text
// font has no glyph for (it sets "<", ">" and "|" as ¡, ¿ and an em dash). Cut
// before a whole symbol.
static const char* tex_form(char c, char one[3]) {
    switch (c) {
        case '\\': return "$\\backslash$";
        case '{': return "$\\{$";
        case '}': return "$\\}$";
        case '<': return "$<$";
        case '>': return "$>$";
        case '|': return "$|$";
        case '^': return "\\^{}";
        case '~': return "\\~{}";
        default: break;
    }
    bool special = strchr("$%&#_", c) != nullptr;
    one[0] = special ? '\\' : c;
    one[1] = special ? c : '\0';
    one[2] = '\0';
    return one;
}

void tex_escape(const char* text, TextBuffer<TEXT_SIZE> out) {
    size_t n = 0;
    for (const char* p = text; *p; p++) {
        char one[3];
        const char* form = tex_form(*p, one);
        size_t len = strlen(form);
        if (n + len >= out.size()) break;
        memcpy(out.data() + n, form, len);
        n += len;
    }
    out[n] = '\0';
}

void html_escape(const char* text, TextBuffer<TEXT_SIZE> out) {
    size_t n = 0;
    for (const char* p = text; *p; p++) {
        const char* entity = *p == '&'   ? "&amp;"
                             : *p == '<' ? "&lt;"
                             : *p == '>' ? "&gt;"
                                         : nullptr;
        size_t len = entity ? strlen(entity) : 1;
        if (n + len >= out.size()) break;
        if (entity) {
            memcpy(out.data() + n, entity, len);
            n += len;
        } else {
            out[n++] = *p;
        }
    }
    out[n] = '\0';
}

void format_number(TextBuffer<TEXT_SIZE> out, double value, int width, int decimals, int room) {
    if (room <= 0) room = width;
    if (!std::isfinite(value)) {
        snprintf(out.data(), out.size(), "%*s", width, "n.a.");
        return;
    }
    int length = snprintf(out.data(), out.size(), "%*.*f", width, decimals, value);
    if (length <= room) return;
    // As many digits as fit beside the blank (a double holds no more than 17); at
    // least the leading one.
    char number[TEXT_SIZE];
    for (int digits = std::min(room, 16); digits >= 0; digits--)
        if (snprintf(number, sizeof number, "%.*e", digits, value) < room || digits == 0) break;
    snprintf(out.data(), out.size(), "%*s", room, number);
}

int is_blank(const char* text) {
    for (const char* p = text; *p; p++)
        if (*p != ' ') return 0;
    return 1;
}

void Output::to_area(const char* text) {
    lines_shown_++;
    if (area_) area_->add_line(text);
}

LogEntry* Output::logging_to(LogKind kind) {
    LogEntry& e = logs.log[kind];
    return e.logging && e.file && !e.error ? &e : nullptr;
}

void Output::log_vprintf(LogKind kind, const char* format, va_list args) {
    LogEntry* e = logging_to(kind);
    if (!e) return;
    errno = 0;
    // Flushed at once: a crash or kill must not lose what was already printed, and
    // a full disk is noticed at the write that meets it.
    if (vfprintf(e->file, format, args) >= 0 && fflush(e->file) == 0) return;
    e->error = errno ? errno : EIO;
    e->logging = 0;
    if (failure_) failure_(kind);
}

void Output::log_printf(LogKind kind, const char* format, ...) {
    va_list args;
    va_start(args, format);
    log_vprintf(kind, format, args);
    va_end(args);
}

void Output::plain_printf(bool line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogEntry* e = logging_to(LOG_STANDARD);
    if (e && (!line || e->verbose)) {
        va_list copy;
        va_copy(copy, args);
        log_vprintf(LOG_STANDARD, format, copy);
        va_end(copy);
    }
    // Batch mode's standard output is checked once, when the script ends. It goes
    // to a terminal: a name's control bytes are shown there, never obeyed.
    if (echo_) {
        va_list copy;
        va_copy(copy, args);
        int size = vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(size > 0 ? size : 0, '\0');
        if (size > 0) vsnprintf(text.data(), size + 1, format, args);
        fputs(terminal_text(text).c_str(), echo_);
        fflush(echo_);
    }
    va_end(args);
}

void Output::write_log(LogKind kind, const char* text) { log_printf(kind, "%s", text); }

void Output::print_line(const char* tag, const char* text) {
    if (table_open_) {
        // A line printed between rows (an aborted List) keeps its place.
        table_.add_line(tag, text);
        row_open_ = false;
        if (streaming_) {
            streamed_ = table_.rows();
            emit_line(tag, text);
        }
        keep_within_budget();
        return;
    }
    // A paper shows the text alone: the tag is the output area's. A line inside a
    // table follows the table there.
    LogEntry* e;
    if ((e = logging_to(LOG_LATEX)) && e->verbose) write_log(LOG_LATEX, latex_line(text).c_str());
    if ((e = logging_to(LOG_MARKDOWN)) && e->verbose)
        write_log(LOG_MARKDOWN, markdown_line(text).c_str());
    emit_line(tag, text);
}

void Output::print_linef(const char* tag, const char* format, ...) {
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    print_line(tag, text);
}

// The rule of a table that fits: 20 dashes a column and one more.
static int whole_rule(int columns) { return columns < 0 ? 0 : 20 * (columns + 1); }

void Output::open_table(int columns, const char* title) {
    if (table_open_) close_table(table_.columns);  // one left open is printed as it is
    table_.clear();
    table_.title = title;
    table_.columns = table_.close_columns = columns;
    table_open_ = true;
    row_open_ = false;
    streaming_ = true;
    streamed_ = 0;
    opened_ = true;
    emit_open(columns, title);
}

void Output::print_rule(int columns) {
    if (!table_open_) return emit_rule(columns, whole_rule(columns));
    table_.add_rule(columns);
    row_open_ = false;
    if (streaming_) {
        streamed_ = table_.rows();
        emit_rule(columns, whole_rule(columns));
    }
    keep_within_budget();
}

void Output::first_cell(const char* text, int align) {
    if (!table_open_) return emit_first(text, align);
    table_.add_row();
    table_.add_cell(text, align);
    row_open_ = true;
}

void Output::next_cell(const char* text, int align) {
    if (!table_open_) return emit_next(text, align);
    if (!row_open_) table_.add_row();
    table_.add_cell(text, align);
    row_open_ = true;
}

void Output::emit_row(const Table& t, size_t r, int first, int end) {
    int n = t.cells(r);
    if (n == 0) snprintf(line_, sizeof line_, "%s", TABLE_CODES);
    if (n > 0) emit_first(t.cell(r, 0).text.data(), t.cell(r, 0).align);
    for (int c = first; c < std::min(end, n); c++)
        emit_next(t.cell(r, c).text.data(), t.cell(r, c).align);
    emit_end();
}

void Output::end_row() {
    if (!table_open_) return emit_end();
    if (!row_open_) table_.add_row();
    row_open_ = false;
    // Rows go out as they come while every one fits a line, so a long List shows as
    // it runs; the first that does not holds the rest back for the blocks.
    size_t r = table_.rows() - 1;
    if (streaming_ && table_.width(r) > (size_t)LINE_ROOM) streaming_ = false;
    if (streaming_) {
        streamed_ = table_.rows();
        emit_row(table_, r, 1, table_.cells(r));
    }
    keep_within_budget();
}

void Output::keep_within_budget() {
    if (table_.bytes() <= table_budget) return;
    // Held rows are printed now, in blocks, as a table of their own; what was
    // printed is let go but for the header rows (through the first rule), which
    // open each later piece.
    if (!streaming_) render_blocks(table_, streamed_, opened_);
    render_whole(table_);
    size_t header = 0;
    for (size_t r = 0; r < table_.rows() && !header; r++)
        if (table_.kind(r) == TABLE_RULE) header = r + 1;
    table_.keep_rows(header);
    table_.whole = false;
    streamed_ = streaming_ ? table_.rows() : 0;
    opened_ = streaming_;
}

void Output::close_table(int columns) {
    if (!table_open_) return emit_close(columns);
    table_.close_columns = columns;
    table_open_ = row_open_ = false;
    if (streaming_)
        emit_close(columns);
    else
        render_blocks(table_, streamed_, opened_);
    render_whole(table_);
    std::swap(last_, table_);
    table_ = Table();  // the previous table's storage goes
    has_last_ = true;
}

void Output::render_whole(const Table& t) {
    // The LaTeX and Markdown logs lay the table out from all its rows at once.
    if (logging_to(LOG_LATEX)) write_log(LOG_LATEX, latex_table(t).c_str());
    if (logging_to(LOG_MARKDOWN)) write_log(LOG_MARKDOWN, markdown_table(t).c_str());
}

void Output::render_blocks(const Table& t, size_t streamed, bool opened) {
    std::vector<TableBlock> blocks = table_blocks(t, LINE_ROOM);
    for (size_t b = 0; b < blocks.size(); b++) {
        const TableBlock& block = blocks[b];
        bool last = b + 1 == blocks.size();
        // The first block goes on below what was already printed whole (in the
        // tables the program prints, the opening alone); each further block is a
        // table of its own with every row, the header rows again among them.
        bool go_on = b == 0 && opened;
        size_t from = go_on ? streamed : 0;
        if (!go_on) emit_open(t.columns, (t.title + " (continued)").c_str());
        for (size_t r = from; r < t.rows(); r++) {
            switch (t.kind(r)) {
                case TABLE_RULE:
                    emit_rule(t.rule_columns(r), (int)std::min<size_t>(block.width, LINE_ROOM));
                    break;
                case TABLE_LINE:
                    if (last && r >= streamed)
                        emit_line(t.cell(r, 0).text.data(), t.cell(r, 1).text.data());
                    break;
                case TABLE_CELLS: emit_row(t, r, block.first, block.end); break;
            }
        }
        emit_close(t.close_columns);
    }
}

void Output::emit_line(const char* tag, const char* text) {
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "%s>\t%s", tag, text);
    to_area(line);
    plain_printf(true, "%s\n", line);
    LogEntry* e;
    if ((e = logging_to(LOG_TEX)) && e->verbose) log_printf(LOG_TEX, "%%\t%s\n", line);
    if ((e = logging_to(LOG_HTML)) && e->verbose) {
        // The tag and its separator are the program's own; only the text may come
        // from data.
        size_t own = strlen(tag) + 2;
        if (own > strlen(line)) own = strlen(line);
        char escaped[TEXT_SIZE];
        html_escape(line + own, escaped);
        log_printf(LOG_HTML, "<P> %.*s%s\n</P>\n", (int)own, line, escaped);
    }
}

void Output::emit_open(int columns, const char* title) {
    char line[TEXT_SIZE];
    to_area(" ");
    snprintf(line, sizeof line, "%s%s", TABLE_CODES, title);
    to_area(line);
    plain_printf(false, "\n\n");
    if (logging_to(LOG_TEX)) {
        char escaped[TEXT_SIZE];
        tex_escape(title, escaped);
        log_printf(LOG_TEX, "\n\n\\midinsert\n\n\\centerline{%s}\n\n\\bigskip\n\n", escaped);
        log_printf(LOG_TEX,
                   "\n\n%%\n%%  This table macro is taken from _The TeX Book_ ((C) 1992) pg. "
                   "246\n%%\n\n");
        log_printf(LOG_TEX, "%s",
                   "\n\n$$\n\\vbox{\\offinterlineskip\n\\hrule\n\\halign{&\\vrule#&\n\t"
                   "\\strut\\quad\\hfil#\\quad\\cr\n");
        log_printf(LOG_TEX, "height2pt\n%s\\cr\n", omitted(columns, "&\t\\omit\t&").c_str());
    }
    if (logging_to(LOG_HTML)) {
        char escaped[TEXT_SIZE];
        html_escape(title, escaped);
        log_printf(LOG_HTML, "<CENTER> <TABLE BORDER=2 CELLPADDING=5> <CAPTION> %s </CAPTION>\n",
                   escaped);
    }
}

void Output::emit_rule(int columns, int n) {
    // Cut at the line buffer: a rule wider than a line cannot be shown anyway.
    char dashes[TEXT_SIZE] = "";
    if (n < 0) n = 0;
    if (n > LINE_ROOM) n = LINE_ROOM;
    memset(dashes, '-', n);
    dashes[n] = '\0';

    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "%s%s", TABLE_CODES, dashes);
    to_area(line);
    plain_printf(false, "tbl>  %s\n", dashes);
    if (logging_to(LOG_TEX)) {
        std::string cells = omitted(columns, "&\\omit&");
        log_printf(LOG_TEX, "height2pt\n%s\\cr\n\\noalign{\\hrule}height2pt\n%s\\cr\n",
                   cells.c_str(), cells.c_str());
    }
}

void Output::tex_cell(const char* text, int align) {
    if (!logging_to(LOG_TEX)) return;
    char escaped[TEXT_SIZE];
    tex_escape(text, escaped);
    switch (align) {
        case ALIGN_CENTRE: log_printf(LOG_TEX, "&\t\\hfill %s \\hfill\t&", escaped); break;
        case ALIGN_RIGHT: log_printf(LOG_TEX, "&\t\\hfill %s \t&", escaped); break;
        case ALIGN_LEFT: log_printf(LOG_TEX, "&\t %s \\hfill\t&", escaped); break;
        default: break;
    }
}

static const char* html_align(int align) {
    switch (align) {
        case ALIGN_CENTRE: return "CENTER";
        case ALIGN_RIGHT: return "RIGHT";
        case ALIGN_LEFT: return "LEFT";
        default: return nullptr;
    }
}

void Output::html_cell(const char* row_start, const char* text, int align) {
    const char* where = html_align(align);
    if (!logging_to(LOG_HTML) || !where) return;
    char escaped[TEXT_SIZE];
    html_escape(text, escaped);
    if (row_start[0]) html_row_ = true;
    log_printf(LOG_HTML, "%s<TD align=%s> %s </TD>\n", row_start, where,
               is_blank(text) ? "&nbsp;" : escaped);
}

void Output::emit_first(const char* text, int align) {
    cell_starts_.assign(1, (int)strlen(TABLE_CODES));
    snprintf(line_, sizeof line_, "%s%s", TABLE_CODES, text);
    tex_cell(text, align);
    html_cell("<TR> ", text, align);
}

void Output::emit_next(const char* text, int align) {
    cell_starts_.push_back((int)strlen(line_));
    append(line_, text);
    tex_cell(text, align);
    html_cell("", text, align);
}

void Output::emit_end() {
    lines_shown_++;
    if (area_) area_->add_row(line_, cell_starts_);
    cell_starts_.clear();
    plain_printf(false, "%s\n", line_ + 4);  // the row without the display codes
    log_printf(LOG_TEX, "\\cr\n");
    if (html_row_) log_printf(LOG_HTML, "</TR>\n");
    html_row_ = false;
}

void Output::emit_close(int columns) {
    to_area(" ");
    plain_printf(false, "\n\n");
    if (logging_to(LOG_TEX))
        log_printf(LOG_TEX, "height2pt\n%s\\cr}\n\\hrule}\n$$\n\\endinsert\n\n",
                   omitted(columns, "&\t\\omit\t&").c_str());
    log_printf(LOG_HTML, "</TABLE> </CENTER><BR>\n");
}

void table_cell(Output& out, bool first, int align, const char* format, ...) {
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (first)
        out.first_cell(text, align);
    else
        out.next_cell(text, align);
}
