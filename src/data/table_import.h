// The step every reader of other programs' files shares: a table of columns, as a
// reader found them, becomes variables of the dataset. Names are made valid and
// unique, text columns become category codes with their coding in the
// description, and what was done is printed, down to every cell that could not be
// read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/host.h"

struct Workbench;

// One column of a file: per row a number, a missing cell or a text.
class ImportColumn {
public:
    std::string name;   // as the file gives it; may be empty or invalid
    std::string label;  // a description the file gives, possibly empty
    // A coding the file itself gives for the numbers (value labels: 1 male, 2
    // female), put into the description after the label.
    std::vector<std::pair<std::string, std::string>> value_labels;
    // The first column of an R-style file, whose header has no name: row labels.
    bool row_labels = false;

    void add_number(float value);
    void add_missing();
    // A text that is not a number: a category, or an unreadable cell of a numeric
    // column (decided once the column is complete).
    void add_text(std::string_view text);
    // A cell that is neither a number nor text a category can take (an infinite
    // value, a blob): missing, and reported by the reader.
    void add_unreadable() { add_number(NOT_A_VALUE); }

    long rows() const { return (long)values_.size(); }
    long missing() const { return missing_; }
    long numbers() const { return numbers_; }
    long texts() const { return (long)text_rows_.size(); }
    // Whether the column becomes category codes: more of its cells are text than
    // numbers.
    bool is_category() const { return texts() > numbers_; }

    // The values a variable takes: numbers as read, missing cells as missing; in a
    // category column codes 1..k in order of first appearance (a number there is
    // the category of its text), in a numeric one the text cells missing.
    // categories gets the k texts.
    void variable_values(float missing, float* out, std::vector<std::string>* categories) const;
    // The text cells of a numeric column: rows and texts, in row order.
    const std::vector<long>& text_rows() const { return text_rows_; }
    const std::string& text_of(long i) const { return texts_[text_codes_[i]]; }

    static const float NOT_A_VALUE;

private:
    std::vector<float> values_;  // NaN where the cell is missing or text
    std::vector<long> text_rows_;
    std::vector<uint32_t> text_codes_;  // into texts_, in first appearance
    std::vector<std::string> texts_;
    std::unordered_map<std::string, uint32_t> text_index_;
    long missing_ = 0, numbers_ = 0;
};

// A line or cell the reader could not read, at a line (CSV) or row (others).
struct ImportProblem {
    long line;
    std::string text;
};

struct ImportTable {
    std::vector<ImportColumn> columns;
    // "line" for a text file, whose rows are counted in lines; "row" otherwise.
    const char* where = "row";
    // The line each row starts on; empty when row r is line r + 1.
    std::vector<long> row_lines;
    // How the file was read, printed first ("comma-separated, with a header row").
    std::string how;

    // Keeps the first few problems (the report shows no more) and counts them all.
    void problem(long line, std::string text);
    long line_of(long row) const { return row_lines.empty() ? row + 1 : row_lines[row]; }
    const std::vector<ImportProblem>& problems() const { return problems_; }
    long problem_count() const { return problem_count_; }

private:
    std::vector<ImportProblem> problems_;
    long problem_count_ = 0;
};

// How many problems the report lists one by one before it counts the rest.
const int REPORTED_PROBLEMS = 10;

// A name the dataset takes for a column: control characters and blanks at its
// ends gone, cut to the name field on a whole UTF-8 character, "V<column>" when
// nothing is left (row labels: "row.names"), and a suffix ".2", ".3" ... while it
// is in use in the dataset or taken by an earlier column.
std::string valid_name(std::string_view given, int column, bool row_labels,
                       const std::vector<std::string>& taken);

// A coding, "1=setosa 2=versicolor 3=virginica", cut with "..." so that it fits
// in room bytes.
std::string coding_text(const std::vector<std::pair<std::string, std::string>>& codes, size_t room);
// The coding of categories 1..k.
std::string category_coding(const std::vector<std::string>& categories, size_t room);
// A variable's description: the file's label, then the coding, within the label
// field.
std::string variable_description(const std::string& label,
                                 const std::vector<std::pair<std::string, std::string>>& codes);

// Adds the table's columns to the dataset after its variables and prints the
// report; source names the file in the report and the alerts. A table with no
// column or no row is an alert, and so is one with more columns than the dataset
// has room for: nothing is added then. Returns the number of variables added.
int import_table(Workbench& wb, Host& host, ImportTable& table, const char* source);

// The alert for a file that yields nothing: its name and why.
void nothing_to_import(Host& host, const char* source, const char* why);
