#include "output/output.h"

#include <cstdarg>
#include <cstring>

namespace {

const char TABLE_CODES[] = "@f@Stbl>  ";

// Appends text to a buffer of TEXT_SIZE bytes, cutting at its end.
void append(char* buffer, const char* text) {
    size_t used = strlen(buffer);
    if (used + 1 >= TEXT_SIZE) return;
    snprintf(buffer + used, TEXT_SIZE - used, "%s", text);
}

void put(FILE* f, const char* text) {
    fputs(text, f);
    fflush(f);  // a crash or kill must not lose what was already printed
}

void putf(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
void putf(FILE* f, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(f, format, args);
    va_end(args);
    fflush(f);
}

void put_omitted(FILE* f, int columns, const char* cell) {
    for (int i = 0; i < columns; i++) fputs(cell, f);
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

int is_blank(const char* text) {
    for (const char* p = text; *p; p++)
        if (*p != ' ') return 0;
    return 1;
}

void Output::to_area(const char* text) {
    if (area_) area_->add_line(text);
}

LogEntry* Output::logging_to(LogKind kind) {
    LogEntry& e = logs.log[kind];
    return e.logging && e.file ? &e : nullptr;
}

int Output::standard_targets(bool line, FILE* targets[2]) {
    int n = 0;
    LogEntry* e = logging_to(LOG_STANDARD);
    if (e && (!line || e->verbose)) targets[n++] = e->file;
    if (echo_) targets[n++] = echo_;
    return n;
}

void Output::write_log(LogKind kind, const char* text) {
    if (LogEntry* e = logging_to(kind)) put(e->file, text);
}

void Output::print_line(const char* tag, const char* text) {
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "%s>\t%s", tag, text);
    to_area(line);
    FILE* plain[2];
    for (int i = 0, n = standard_targets(true, plain); i < n; i++) putf(plain[i], "%s\n", line);
    LogEntry* e;
    if ((e = logging_to(LOG_TEX)) && e->verbose) putf(e->file, "%%\t%s\n", line);
    if ((e = logging_to(LOG_HTML)) && e->verbose) {
        // The tag and its separator are the program's own; only the text may come
        // from data.
        size_t own = strlen(tag) + 2;
        if (own > strlen(line)) own = strlen(line);
        char escaped[TEXT_SIZE];
        html_escape(line + own, escaped);
        putf(e->file, "<P> %.*s%s\n</P>\n", (int)own, line, escaped);
    }
}

void Output::print_linef(const char* tag, const char* format, ...) {
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    print_line(tag, text);
}

void Output::open_table(int columns, const char* title) {
    char line[TEXT_SIZE];
    to_area(" ");
    snprintf(line, sizeof line, "%s%s", TABLE_CODES, title);
    to_area(line);
    FILE* plain[2];
    for (int i = 0, n = standard_targets(false, plain); i < n; i++) put(plain[i], "\n\n");
    LogEntry* e;
    if ((e = logging_to(LOG_TEX))) {
        char escaped[TEXT_SIZE];
        tex_escape(title, escaped);
        fprintf(e->file, "\n\n\\midinsert\n\n\\centerline{%s}\n\n\\bigskip\n\n", escaped);
        fprintf(e->file,
                "\n\n%%\n%%  This table macro is taken from _The TeX Book_ ((C) 1992) pg. "
                "246\n%%\n\n");
        fputs(
            "\n\n$$\n\\vbox{\\offinterlineskip\n\\hrule\n\\halign{&\\vrule#&\n\t"
            "\\strut\\quad\\hfil#\\quad\\cr\n",
            e->file);
        fputs("height2pt\n", e->file);
        put_omitted(e->file, columns, "&\t\\omit\t&");
        put(e->file, "\\cr\n");
    }
    if ((e = logging_to(LOG_HTML))) {
        char escaped[TEXT_SIZE];
        html_escape(title, escaped);
        putf(e->file, "<CENTER> <TABLE BORDER=2 CELLPADDING=5> <CAPTION> %s </CAPTION>\n", escaped);
    }
}

void Output::print_rule(int columns) {
    // Cut at the line buffer: a rule wider than a line cannot be shown anyway.
    char dashes[TEXT_SIZE] = "";
    int n = columns < 0 ? 0 : 20 * (columns + 1);
    int room = TEXT_SIZE - 1 - (int)strlen(TABLE_CODES);
    if (n > room) n = room;
    memset(dashes, '-', n);
    dashes[n] = '\0';

    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "%s%s", TABLE_CODES, dashes);
    to_area(line);
    FILE* plain[2];
    for (int i = 0, n = standard_targets(false, plain); i < n; i++)
        putf(plain[i], "tbl>  %s\n", dashes);
    LogEntry* e;
    if ((e = logging_to(LOG_TEX))) {
        fputs("height2pt\n", e->file);
        put_omitted(e->file, columns, "&\\omit&");
        fputs("\\cr\n\\noalign{\\hrule}height2pt\n", e->file);
        put_omitted(e->file, columns, "&\\omit&");
        put(e->file, "\\cr\n");
    }
}

void Output::tex_cell(const char* text, int align) {
    LogEntry* e = logging_to(LOG_TEX);
    if (!e) return;
    char escaped[TEXT_SIZE];
    tex_escape(text, escaped);
    switch (align) {
        case ALIGN_CENTRE: putf(e->file, "&\t\\hfill %s \\hfill\t&", escaped); break;
        case ALIGN_RIGHT: putf(e->file, "&\t\\hfill %s \t&", escaped); break;
        case ALIGN_LEFT: putf(e->file, "&\t %s \\hfill\t&", escaped); break;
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
    LogEntry* e = logging_to(LOG_HTML);
    const char* where = html_align(align);
    if (!e || !where) return;
    char escaped[TEXT_SIZE];
    html_escape(text, escaped);
    putf(e->file, "%s<TD align=%s> %s \n", row_start, where, is_blank(text) ? "&nbsp" : escaped);
}

void Output::first_cell(const char* text, int align) {
    snprintf(line_, sizeof line_, "%s%s", TABLE_CODES, text);
    tex_cell(text, align);
    html_cell("<TR> ", text, align);
}

void Output::next_cell(const char* text, int align) {
    append(line_, text);
    tex_cell(text, align);
    html_cell("", text, align);
}

void Output::end_row() {
    to_area(line_);
    FILE* plain[2];
    for (int i = 0, n = standard_targets(false, plain); i < n; i++)
        putf(plain[i], "%s\n", line_ + 4);  // the row without the display codes
    if (LogEntry* e = logging_to(LOG_TEX)) put(e->file, "\\cr\n");
}

void Output::close_table(int columns) {
    to_area(" ");
    FILE* plain[2];
    for (int i = 0, n = standard_targets(false, plain); i < n; i++) put(plain[i], "\n\n");
    LogEntry* e;
    if ((e = logging_to(LOG_TEX))) {
        fputs("height2pt\n", e->file);
        put_omitted(e->file, columns, "&\t\\omit\t&");
        put(e->file, "\\cr}\n\\hrule}\n$$\n\\endinsert\n\n");
    }
    if ((e = logging_to(LOG_HTML))) put(e->file, "</TABLE> </CENTER><BR>\n");
}
