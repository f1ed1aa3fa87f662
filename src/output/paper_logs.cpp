#include "output/paper_logs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "output/output.h"

const char LATEX_HEAD[] =
    "\\documentclass{article}\n"
    "\\usepackage[utf8]{inputenc}\n"
    "\\usepackage[T1]{fontenc}\n"
    // Scalable fonts where they are installed; the same text in bitmaps where not.
    "\\IfFileExists{lmodern.sty}{\\usepackage{lmodern}}{}\n"
    "\\usepackage{booktabs}\n"
    "\\usepackage{longtable}\n"
    "\\usepackage{float}\n"
    "\\usepackage{graphicx}\n"
    "\\begin{document}\n";
const char LATEX_TAIL[] = "\\end{document}\n";

namespace {

// A table float holds no more rows than a page does; a longer one breaks across pages.
const size_t FLOAT_ROWS = 40;
// The data columns of one block beside the row labels: more would not fit the page.
const int BLOCK_COLUMNS = 8;

// The code point of the UTF-8 sequence at text[i] and its length; 0 for a byte
// that begins none (a stray continuation, an overlong or cut sequence).
size_t utf8_at(std::string_view text, size_t i, unsigned* code) {
    unsigned char c = text[i];
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > text.size()) return 0;
    unsigned value = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; k++) {
        unsigned char next = text[i + k];
        if ((next >> 6) != 2) return 0;
        value = value << 6 | (next & 0x3F);
    }
    static const unsigned LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < LEAST[len] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code = value;
    return len;
}

// Characters beyond ASCII that LaTeX's utf8 input sets in T1 and its companion
// symbols: the Latin-1 and Latin Extended-A letters bar the few T1 lacks, and the
// typographic quotes, dashes, bullet, ellipsis and euro.
bool latex_has(unsigned code) {
    static const unsigned LACKING[] = {0x126, 0x127, 0x138, 0x13F, 0x140,
                                       0x149, 0x166, 0x167, 0x17F};
    static const unsigned EXTRA[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C,
                                     0x201D, 0x2022, 0x2026, 0x20AC};
    if (code >= 0xA0 && code <= 0x17F)
        return std::find(std::begin(LACKING), std::end(LACKING), code) == std::end(LACKING);
    return std::find(std::begin(EXTRA), std::end(EXTRA), code) != std::end(EXTRA);
}

std::string octal(unsigned char c, const char* backslash) {
    char digits[8];
    snprintf(digits, sizeof digits, "%03o", c);
    return backslash + std::string(digits);
}

std::string trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

int columns_of(const Table& t) {
    int n = 0;
    for (size_t r = 0; r < t.rows(); r++)
        if (t.kind(r) == TABLE_CELLS) n = std::max(n, t.cells(r));
    return n;
}

size_t cell_rows(const Table& t) {
    size_t n = 0;
    for (size_t r = 0; r < t.rows(); r++) n += t.kind(r) == TABLE_CELLS && t.cells(r) > 0;
    return n;
}

bool is_number(const std::string& text) {
    if (text.empty()) return false;
    if (text == "n.a.") return true;
    char* end = nullptr;
    strtod(text.c_str(), &end);
    return end && *end == '\0';
}

// A number is set right, whatever the table printed it as, so its digits line up;
// a text keeps its own place.
int cell_align(const TableCell& cell) {
    return is_number(trimmed(cell.text)) ? ALIGN_RIGHT : cell.align;
}

// Each column's alignment: the one most of its filled cells from the row given on
// have; right where they tie. The first column holds the rows' labels.
std::vector<int> column_aligns(const Table& t, int columns, size_t from_row) {
    std::vector<int> aligns(columns, ALIGN_RIGHT);
    for (int c = 0; c < columns; c++) {
        int count[4] = {0, 0, 0, 0};
        for (size_t r = from_row; r < t.rows(); r++) {
            if (t.kind(r) != TABLE_CELLS || c >= t.cells(r)) continue;
            TableCell cell = t.cell(r, c);
            int align = cell_align(cell);
            if (align >= ALIGN_CENTRE && align <= ALIGN_RIGHT && !trimmed(cell.text).empty())
                count[align]++;
        }
        if (c == 0) {
            // The labels are set left, unless the column holds mostly numbers (a List).
            int texts = count[ALIGN_LEFT] + count[ALIGN_CENTRE];
            aligns[0] = count[ALIGN_RIGHT] > texts ? ALIGN_RIGHT : ALIGN_LEFT;
            continue;
        }
        if (count[ALIGN_LEFT] > count[aligns[c]]) aligns[c] = ALIGN_LEFT;
        if (count[ALIGN_CENTRE] > count[aligns[c]]) aligns[c] = ALIGN_CENTRE;
    }
    return aligns;
}

char latex_align(int align) { return align == ALIGN_LEFT ? 'l' : align == ALIGN_CENTRE ? 'c' : 'r'; }

std::string latex_cell(const Table& t, size_t r, int c, int column_align) {
    if (c >= t.cells(r)) return "";
    TableCell cell = t.cell(r, c);
    std::string text = latex_text(trimmed(cell.text));
    if (text.empty()) return text;
    // A row's first cell comes right after the previous row's \\, which reads a
    // star or a bracket after it as its own.
    if (text[0] == '*') text = "{}" + text;
    int align = cell_align(cell);
    bool own = c > 0 && align >= ALIGN_CENTRE && align <= ALIGN_RIGHT && align != column_align;
    if (own) return std::string("\\multicolumn{1}{") + latex_align(align) + "}{" + text + "}";
    return text;
}

// One block's rows: the labels and columns first .. end - 1, rules where the
// table has them between rows (one for a run, none before the first or after the
// last row, where the top and bottom rules stand).
std::string latex_rows(const Table& t, int first, int end, const std::vector<int>& aligns) {
    std::string out;
    bool any = false, rule = false;
    for (size_t r = 0; r < t.rows(); r++) {
        if (t.kind(r) == TABLE_RULE) rule = any;
        if (t.kind(r) != TABLE_CELLS || t.cells(r) == 0) continue;
        if (rule) out += "\\midrule\n";
        rule = false;
        any = true;
        out += latex_cell(t, r, 0, aligns[0]);
        for (int c = first; c < end; c++) out += " & " + latex_cell(t, r, c, aligns[c]);
        out += " \\\\\n";
    }
    return out;
}

std::string lines_after(const Table& t, std::string (*line)(std::string_view)) {
    std::string out;
    for (size_t r = 0; r < t.rows(); r++)
        if (t.kind(r) == TABLE_LINE && t.cells(r) > 1) out += line(t.cell(r, 1).text);
    return out;
}

}  // namespace

std::string latex_text(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c >= 0x80) {
            unsigned code = 0;
            size_t len = utf8_at(text, i, &code);
            if (len == 0) {
                out += octal(c, "\\textbackslash{}");
                i++;
                continue;
            }
            if (latex_has(code)) {
                out.append(text.substr(i, len));
            } else {
                char name[16];
                snprintf(name, sizeof name, "{[}U+%04X{]}", code);
                out += name;
            }
            i += len;
            continue;
        }
        i++;
        switch (c) {
            case '\\': out += "\\textbackslash{}"; continue;
            case '{': out += "\\{"; continue;
            case '}': out += "\\}"; continue;
            case '$': out += "\\$"; continue;
            case '&': out += "\\&"; continue;
            case '#': out += "\\#"; continue;
            case '_': out += "\\_"; continue;
            case '%': out += "\\%"; continue;
            case '^': out += "\\textasciicircum{}"; continue;
            case '~': out += "\\textasciitilde{}"; continue;
            case '<': out += "\\textless{}"; continue;
            case '>': out += "\\textgreater{}"; continue;
            case '|': out += "\\textbar{}"; continue;
            case '"': out += "\\textquotedbl{}"; continue;
            case '`': out += "\\textasciigrave{}"; continue;
            case '[': out += "{[}"; continue;
            case ']': out += "{]}"; continue;
            case '\t': out += ' '; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            out += octal(c, "\\textbackslash{}");
            continue;
        }
        out += (char)c;
        // The fonts join "--", "''" and ",," into other signs: data keeps its own.
        if ((c == '-' || c == '\'' || c == ',') && next == (char)c) out += "{}";
    }
    return out;
}

std::string latex_line(std::string_view text) {
    std::string body = latex_text(text);
    size_t end = body.find_last_not_of(' ');
    if (end == std::string::npos) return "";
    return body.substr(0, end + 1) + "\n\n";
}

std::string latex_table(const Table& t) {
    int columns = columns_of(t);
    std::string title = trimmed(t.title);
    std::string caption = title.empty() ? "" : "\\caption{" + latex_text(title) + "}";
    if (columns == 0) return (title.empty() ? "" : latex_line(title)) + lines_after(t, latex_line);
    std::vector<int> aligns = column_aligns(t, columns, 0);
    size_t rows = cell_rows(t);
    std::string out;
    int blocks = columns <= 1 ? 1 : (columns - 2) / BLOCK_COLUMNS + 1;
    for (int b = 0; b < blocks; b++) {
        int first = 1 + b * BLOCK_COLUMNS, end = std::min(columns, first + BLOCK_COLUMNS);
        std::string column_letters(1, latex_align(aligns[0]));
        for (int c = first; c < end; c++) column_letters += latex_align(aligns[c]);
        std::string head = caption;
        if (b > 0 && !title.empty()) head = "\\caption{" + latex_text(title) + " (continued)}";
        std::string body = latex_rows(t, first, end, aligns);
        if (rows > FLOAT_ROWS) {
            out += "\\begin{longtable}{" + column_letters + "}\n";
            if (!head.empty()) out += head + "\\\\\n";
            out += "\\toprule\n" + body + "\\bottomrule\n\\end{longtable}\n\n";
        } else {
            // Shrunk to the line's width when wider, never enlarged.
            out += "\\begin{table}[H]\n\\centering\n";
            if (!head.empty()) out += head + "\n";
            out += "\\resizebox{\\ifdim\\width>\\linewidth\\linewidth\\else\\width\\fi}{!}{%\n";
            out += "\\begin{tabular}{" + column_letters + "}\n\\toprule\n" + body +
                   "\\bottomrule\n\\end{tabular}}\n\\end{table}\n\n";
        }
    }
    return out + lines_after(t, latex_line);
}

bool latex_file_name_safe(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!(isalnum((unsigned char)c) || strchr("/._-+,:=@", c))) return false;
    return true;
}

std::string latex_graph(const std::string& pdf, bool pdf_saved, const std::string& file,
                        std::string_view what) {
    if (!pdf_saved || !latex_file_name_safe(pdf))
        return latex_line(std::string(what) + " (saved to " + file + ")");
    return "\\begin{figure}[H]\n\\centering\n\\includegraphics[width=0.8\\linewidth]{" + pdf +
           "}\n\\caption{" + latex_text(what) + "}\n\\end{figure}\n\n";
}

std::string markdown_text(std::string_view text, bool line_start) {
    std::string out;
    size_t i = 0;
    if (line_start)
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) i++;
    bool start = line_start;
    for (; i < text.size();) {
        unsigned char c = text[i];
        if (c >= 0x80) {
            unsigned code = 0;
            size_t len = utf8_at(text, i, &code);
            out += len ? std::string(text.substr(i, len)) : "\xEF\xBF\xBD";
            i += len ? len : 1;
            start = false;
            continue;
        }
        i++;
        if (c == '\t') c = ' ';
        if (c < 0x20 || c == 0x7F) {
            out += octal(c, "\\\\");
            start = false;
            continue;
        }
        if (strchr("\\`*_[]<>|~!#&$", c)) {
            out += '\\';
        } else if (start && strchr("-+=", c)) {
            out += '\\';
        } else if (start && isdigit(c)) {
            // "1." or "1)" at a block's start begins a numbered list.
            out += (char)c;
            while (i < text.size() && isdigit((unsigned char)text[i])) out += text[i++];
            if (i < text.size() && (text[i] == '.' || text[i] == ')')) out += '\\';
            start = false;
            continue;
        }
        out += (char)c;
        start = false;
    }
    // Two blanks at a line's end would break it.
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string markdown_line(std::string_view text) {
    std::string body = markdown_text(text, true);
    return body.empty() ? "" : body + "\n\n";
}

std::string markdown_table(const Table& t) {
    std::string out;
    std::string title = trimmed(t.title);
    if (!title.empty()) out += "### " + markdown_text(title, false) + "\n\n";
    int columns = columns_of(t);
    if (columns == 0) return out + lines_after(t, markdown_line);

    // The header: the rows before the first rule, joined column by column.
    size_t rule = 0;
    while (rule < t.rows() && t.kind(rule) != TABLE_RULE) rule++;
    bool header_rows = rule >= 1 && rule <= 3 && rule < t.rows();
    for (size_t r = 0; header_rows && r < rule; r++) header_rows = t.kind(r) == TABLE_CELLS;
    std::vector<std::string> header(columns);
    if (header_rows)
        for (size_t r = 0; r < rule; r++)
            for (int c = 0; c < columns && c < t.cells(r); c++) {
                std::string text = trimmed(t.cell(r, c).text);
                if (text.empty()) continue;
                header[c] += (header[c].empty() ? "" : " ") + text;
            }
    size_t body = header_rows ? rule : 0;
    std::vector<int> aligns = column_aligns(t, columns, body);

    auto row_line = [&](const std::vector<std::string>& cells) {
        std::string line = "|";
        for (const std::string& cell : cells) {
            std::string text = markdown_text(cell, false);
            line += " " + text + (text.empty() ? "|" : " |");
        }
        return line + "\n";
    };
    out += row_line(header);
    out += "|";
    for (int c = 0; c < columns; c++)
        out += aligns[c] == ALIGN_LEFT ? " :--- |" : aligns[c] == ALIGN_CENTRE ? " :---: |" : " ---: |";
    out += "\n";
    for (size_t r = body; r < t.rows(); r++) {
        if (t.kind(r) != TABLE_CELLS || t.cells(r) == 0) continue;
        std::vector<std::string> cells(columns);
        for (int c = 0; c < columns && c < t.cells(r); c++) cells[c] = trimmed(t.cell(r, c).text);
        out += row_line(cells);
    }
    return out + "\n" + lines_after(t, markdown_line);
}

std::string markdown_graph(const std::string& png, bool png_saved, const std::string& file,
                           std::string_view what) {
    // The file's name as a link's destination: in angle brackets, which allow
    // blanks, with the three signs that could end it escaped.
    auto destination = [](const std::string& name) {
        std::string out = "<";
        for (unsigned char c : name) {
            if (c < 0x20 || c == 0x7F) {
                char hex[4];
                snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
                continue;
            }
            if (c == '<' || c == '>' || c == '\\') out += '\\';
            out += (char)c;
        }
        return out + ">";
    };
    std::string text = markdown_text(what, false);
    if (png_saved) return "![" + text + "](" + destination(png) + ")\n\n";
    return "[" + text + "](" + destination(file) + ")\n\n";
}
