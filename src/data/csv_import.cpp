#include "data/csv_import.h"

#include <csv.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/busy_scope.h"
#include "data/ascii_import.h"
#include "data/data_file.h"
#include "data/file_items.h"
#include "workbench/workbench.h"

namespace {

const char* const MISSING_WORDS[] = {"", "NA", "NaN", "."};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One field of a record; null is an empty field without quotes.
struct Field {
    std::string text;
    bool null = false;
};

// Records of the text with one delimiter, each with the line it starts on. The
// text goes to the parser a line at a time, so that every record knows its line;
// a record the parser refuses (a quote out of place) is dropped and reported, and
// reading goes on at the next line.
class RecordReader {
public:
    using Visit = std::function<bool(const std::vector<Field>&, size_t, long)>;

    RecordReader(char delimiter, ImportTable* table) : delimiter_(delimiter), table_(table) {}

    // Calls visit for each record until it returns false.
    void read(std::string_view text, const Visit& visit) {
        begin(visit);
        feed(text);
        finish();
    }

    // The same for a text that comes in pieces of whole lines: begin, feed each
    // piece in order, finish.
    void begin(const Visit& visit) {
        visit_ = &visit;
        start();
        line_count_ = 0;
    }
    void feed(std::string_view text) {
        long& line = line_count_;
        size_t at = 0;
        while (at < text.size() && !stopped_) {
            size_t end = text.find('\n', at);
            end = end == std::string_view::npos ? text.size() : end + 1;
            std::string_view piece = text.substr(at, end - at);
            at = end;
            line++;
            if (fresh_ && piece.find_first_not_of(" \t\r\n") != std::string_view::npos) {
                record_line_ = line;
                fresh_ = false;
            }
            line_ = line;
            if (csv_parse(&parser_, piece.data(), piece.size(), on_field, on_record, this) !=
                    piece.size() &&
                !stopped_) {
                refused("a quote out of place: the record is skipped");
                start();
            }
        }
    }
    void finish() {
        if (!stopped_ && csv_fini(&parser_, on_field, on_record, this) != 0)
            refused("a quoted field is not closed: the rest of the file is skipped");
        csv_free(&parser_);
        initialised_ = false;
    }

private:
    char delimiter_;
    ImportTable* table_;
    const Visit* visit_ = nullptr;
    csv_parser parser_{};
    bool initialised_ = false;
    std::vector<Field> fields_;
    size_t count_ = 0;
    long line_ = 0, record_line_ = 1, line_count_ = 0;
    bool fresh_ = true, stopped_ = false;

    void start() {
        if (initialised_) csv_free(&parser_);
        csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL);
        csv_set_delim(&parser_, (unsigned char)delimiter_);
        initialised_ = true;
        count_ = 0;
        fresh_ = true;
    }

    void refused(const char* why) {
        if (table_) table_->problem(record_line_, why);
        count_ = 0;
    }

    static void on_field(void* s, size_t n, void* self) {
        RecordReader& r = *static_cast<RecordReader*>(self);
        // Blanks in a row are one delimiter between fields, not empty fields.
        if (!s && r.delimiter_ == ' ') return;
        if (r.count_ == r.fields_.size()) r.fields_.emplace_back();
        Field& f = r.fields_[r.count_++];
        f.null = s == nullptr;
        if (s)
            f.text.assign(static_cast<const char*>(s), n);
        else
            f.text.clear();
    }

    static void on_record(int, void* self) {
        RecordReader& r = *static_cast<RecordReader*>(self);
        if (r.stopped_) return;
        long line = r.record_line_;
        r.fresh_ = true;
        size_t count = r.count_;
        r.count_ = 0;
        // A line of blanks between space-delimited rows holds no field.
        if (count == 0) return;
        if (!(*r.visit_)(r.fields_, count, line)) r.stopped_ = true;
    }
};

const char* delimiter_words(char d) {
    return d == ','    ? "comma-separated"
           : d == ';'  ? "semicolon-separated"
           : d == '\t' ? "tab-separated"
                       : "blank-separated";
}

// The text of the first lines, at most about 64 KiB, cut after a line feed.
std::string_view sample_of(std::string_view text) {
    const size_t most = 65536;
    if (text.size() <= most) return text;
    size_t cut = text.rfind('\n', most);
    return text.substr(0, cut == std::string_view::npos ? most : cut + 1);
}

const size_t SAMPLE_RECORDS = 50;

std::vector<std::vector<std::string>> sample_records(std::string_view sample, char delimiter) {
    std::vector<std::vector<std::string>> records;
    RecordReader reader(delimiter, nullptr);
    reader.read(sample, [&](const std::vector<Field>& f, size_t n, long) {
        std::vector<std::string> r;
        for (size_t i = 0; i < n; i++) r.push_back(f[i].text);
        records.push_back(std::move(r));
        return records.size() < SAMPLE_RECORDS;
    });
    return records;
}

// The delimiter under which the first lines split most evenly: every record with
// the same number of fields, two or more. Tab goes first and then semicolon, as
// each is chosen where it is (a semicolon file has commas in its numbers); then
// the one with the most records that agree with the first.
char detect_delimiter(std::string_view sample) {
    const char candidates[] = {'\t', ';', ','};
    char best = ',';
    size_t best_agree = 0, best_fields = 0;
    for (char d : candidates) {
        auto records = sample_records(sample, d);
        if (records.empty()) continue;
        size_t fields = records[0].size();
        size_t agree = 0;
        for (const auto& r : records) agree += r.size() == fields;
        if (fields >= 2 && agree == records.size()) return d;
        if (fields >= 2 && (agree > best_agree || (agree == best_agree && fields > best_fields))) {
            best = d;
            best_agree = agree;
            best_fields = fields;
        }
    }
    return best;
}

bool has_decimal_comma(const std::vector<std::vector<std::string>>& records) {
    for (const auto& r : records)
        for (const std::string& f : r) {
            std::string_view t = trim(f);
            size_t comma = t.find(',');
            if (comma == std::string_view::npos || t.find('.') != std::string_view::npos) continue;
            float v;
            if (read_cell(t, true, {}, &v) == CELL_NUMBER) return true;
        }
    return false;
}

// A first row is the names when some field of it is text, unless it is a row of
// data with text columns: it holds numbers too, and its texts stand only in
// columns that hold no numbers further down.
bool detect_header(const std::vector<std::vector<std::string>>& records, bool comma,
                   const std::vector<std::string>& missing) {
    if (records.empty()) return false;
    const auto& first = records[0];
    bool text = false, number = false;
    std::vector<size_t> text_columns;
    for (size_t j = 0; j < first.size(); j++) {
        float v;
        CellKind k = read_cell(first[j], comma, missing, &v);
        if (k == CELL_TEXT) {
            text = true;
            text_columns.push_back(j);
        }
        if (k == CELL_NUMBER) number = true;
    }
    if (!text) return false;
    if (!number || records.size() < 2) return true;
    for (size_t j : text_columns)
        for (size_t r = 1; r < records.size(); r++) {
            float v;
            if (j < records[r].size() &&
                read_cell(records[r][j], comma, missing, &v) == CELL_NUMBER)
                return true;
        }
    return false;
}

}  // namespace

CellKind read_cell(std::string_view text, bool decimal_comma,
                   const std::vector<std::string>& missing, float* value) {
    std::string_view t = trim(text);
    for (const char* word : MISSING_WORDS)
        if (t == word) return CELL_MISSING;
    for (const std::string& word : missing)
        if (t == word) return CELL_MISSING;
    std::string_view number = t;
    if (!number.empty() && number[0] == '+' && number.size() > 1 && number[1] != '-')
        number.remove_prefix(1);
    if (number.empty() || number.size() > 256) return CELL_TEXT;
    char copy[257];
    memcpy(copy, number.data(), number.size());
    if (decimal_comma) {
        // With decimal commas a point is no decimal mark: 1.234 could be a thousand.
        if (number.find('.') != std::string_view::npos) return CELL_TEXT;
        std::replace(copy, copy + number.size(), ',', '.');
    }
    // from_chars takes "inf" and "nan" too, which a spreadsheet never writes as a
    // number; the hex form it only takes when asked.
    auto [end, error] = std::from_chars(copy, copy + number.size(), *value);
    if (end != copy + number.size()) return CELL_TEXT;
    if (error == std::errc::result_out_of_range) return CELL_UNREADABLE;
    if (error != std::errc()) return CELL_TEXT;
    if (std::isnan(*value)) return CELL_MISSING;
    if (std::isinf(*value)) return CELL_UNREADABLE;
    return CELL_NUMBER;
}

void read_csv_text(std::string_view text, const CsvOptions& options, ImportTable& table) {
    read_csv_pieces(
        text, [](std::string_view*) { return false; }, options, table);
}

void read_csv_pieces(std::string_view text, const CsvPieces& more, const CsvOptions& options,
                     ImportTable& table) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string_view sample = sample_of(text);
    char delimiter = options.delimiter ? options.delimiter : detect_delimiter(sample);
    auto records = sample_records(sample, delimiter);
    bool comma = options.decimal_comma || (delimiter == ';' && has_decimal_comma(records));
    bool header =
        options.header == CSV_HEADER_YES ||
        (options.header == CSV_HEADER_AUTO && detect_header(records, comma, options.missing));
    // R's write.table leaves the name of its row labels out of the header.
    bool short_header = false;
    if (header && records.size() >= 2) {
        short_header = true;
        for (size_t r = 1; r < records.size(); r++)
            short_header = short_header && records[r].size() == records[0].size() + 1;
    }

    table.where = "line";
    table.how = std::string(delimiter_words(delimiter)) + (options.delimiter ? "" : " (found)") +
                (header ? ", the first line the names" : ", no line of names") +
                (comma ? ", decimal comma" : "");
    size_t columns = 0;
    long rows = 0;
    RecordReader reader(delimiter, &table);
    RecordReader::Visit visit = [&](const std::vector<Field>& f, size_t n, long line) {
        if (columns == 0) {
            columns = n + (short_header ? 1 : 0);
            table.columns.resize(columns);
            if (header) {
                size_t skip = short_header ? 1 : 0;
                for (size_t j = 0; j < n; j++) table.columns[j + skip].name = f[j].text;
                table.columns[0].row_labels = table.columns[0].name.empty();
                return true;
            }
        }
        table.row_lines.push_back(line);
        for (size_t j = 0; j < columns; j++) {
            ImportColumn& c = table.columns[j];
            if (j >= n || f[j].null) {
                c.add_missing();
                continue;
            }
            float v;
            switch (read_cell(f[j].text, comma, options.missing, &v)) {
                case CELL_NUMBER: c.add_number(v); break;
                case CELL_MISSING: c.add_missing(); break;
                case CELL_TEXT: c.add_text(trim(f[j].text)); break;
                case CELL_UNREADABLE:
                    c.add_unreadable();
                    table.problem(line, "\"" + std::string(trim(f[j].text)) + "\" in column " +
                                            std::to_string(j + 1) +
                                            " is no number single precision holds: missing");
                    break;
            }
        }
        if (n != columns)
            table.problem(line, std::to_string(n) + " field(s) where " + std::to_string(columns) +
                                    (n < columns ? " were expected: the rest are missing"
                                                 : " were expected: the rest are dropped"));
        rows++;
        return true;
    };
    reader.begin(visit);
    reader.feed(text);
    while (more(&text)) reader.feed(text);
    reader.finish();
}

bool import_csv_file(Workbench& wb, Host& host, const char* path, const CsvOptions& options) {
    int error = 0;
    FilePtr f = open_data_file(path, &error);
    if (!f) {
        alert_cannot_read(host.dialogs, path, error);
        return false;
    }
    // A window of whole lines at a time: only the window and the table are in
    // memory, never the whole text.
    LineWindows text(f.get());
    std::string_view first;
    bool any = false;
    auto blank = [](std::string_view piece) {
        return piece.find_first_not_of(" \t\r\n") == std::string_view::npos;
    };
    // Blank lines before the first text are read as the parser would read them.
    std::string blanks;
    while (text.next_lines(&first) && blank(first)) blanks.append(first);
    any = !blank(first) && !first.empty();
    ImportTable table;
    if (any) {
        std::string joined;
        if (!blanks.empty()) {
            joined = blanks;
            joined.append(first);
            first = joined;
        }
        read_csv_pieces(
            first, [&](std::string_view* piece) { return text.next_lines(piece); }, options, table);
    }
    if (text.no_memory()) {
        host.dialogs.alert("Cannot Load Dataset", "Running low on Memory", "");
        return false;
    }
    if (text.cut_short()) {
        host.dialogs.alert("Cannot Load all data in Dataset",
                           "The file was cut short or could not be read to its end",
                           "(the data in memory is as it was)");
        return false;
    }
    if (!any) {
        nothing_to_import(host, path, "It is empty");
        return false;
    }
    if (table.columns.empty() && table.problem_count() > 0) {
        const ImportProblem& p = table.problems()[0];
        std::string why = "Line " + std::to_string(p.line) + ": " + p.text;
        nothing_to_import(host, path, why.c_str());
        return false;
    }
    return import_table(wb, host, table, path) > 0;
}
