// The LaTeX and Markdown logs' tables and lines from any bytes (names and labels come
// from data files): the LaTeX text must leave every group it opens closed and hold no
// byte that stops pdflatex, and every row of a Markdown table must have the table's
// number of cells, or a name could end a cell or the document early.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "output/output.h"
#include "output/paper_logs.h"

namespace {

// Valid UTF-8 with no control byte but the line breaks the renderers write.
void check_bytes(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        if ((c < 0x20 && c != '\n') || c == 0x7F) abort();
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > text.size()) abort();
        for (size_t k = 1; k < len; k++)
            if (((unsigned char)text[i + k] >> 6) != 2) abort();
        i += len;
    }
}

// Every brace closed, none closed before it opened, a backslash never last.
void check_latex(const std::string& text) {
    check_bytes(text);
    int depth = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\') {
            if (++i == text.size()) abort();
            continue;
        }
        // A comment would swallow the rest of its line: only the renderers' own, at a
        // line's end, may stand.
        if (text[i] == '%' && (i + 1 == text.size() || text[i + 1] != '\n')) abort();
        if (text[i] == '{') depth++;
        if (text[i] == '}' && --depth < 0) abort();
    }
    if (depth != 0) abort();
}

// The cells of a Markdown table row: its unescaped bars less one.
int row_cells(std::string_view line) {
    int bars = 0;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] == '\\') {
            i++;
            continue;
        }
        bars += line[i] == '|';
    }
    return bars - 1;
}

void check_markdown(const std::string& text, int columns) {
    check_bytes(text);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line[0] == '|' && row_cells(line) != columns) abort();
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input((const char*)data, size);
    // Items split at NUL bytes: the first the title, each other's first byte what it is.
    Table t;
    size_t start = 0;
    bool first = true;
    while (start <= input.size()) {
        size_t end = input.find('\0', start);
        if (end == std::string_view::npos) end = input.size();
        std::string_view item = input.substr(start, end - start);
        start = end + 1;
        if (first) {
            t.title = std::string(item);
            first = false;
            continue;
        }
        int what = item.empty() ? 0 : (unsigned char)item[0] % 5;
        std::string_view text = item.empty() ? item : item.substr(1);
        switch (what) {
            case 0: t.add_row(); break;
            case 1: t.add_rule(3); break;
            case 2: t.add_line("tag", text); break;
            default: t.add_cell(text, 1 + what % 3); break;
        }
    }
    int columns = 0;
    for (size_t r = 0; r < t.rows(); r++)
        if (t.kind(r) == TABLE_CELLS && t.cells(r) > columns) columns = t.cells(r);

    check_latex(latex_text(input));
    check_latex(latex_line(input));
    check_latex(latex_table(t));
    check_markdown(markdown_table(t), columns);
    check_bytes(markdown_line(input));
    return 0;
}
