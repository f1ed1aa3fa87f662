/*
 * Turns the columns a file reader filled into variables of the dataset, and prints what was done.
 * A reader feeds cells one by one into each ImportColumn, which keeps numbers and texts apart;
 * whether the column is numeric or categories is settled by their counts, so it must be complete
 * before its values are taken. import_table then finds each column a free name, has
 * variable_values write its numbers or codes, and builds the description from label and coding.
 * Tables that are empty or too wide are refused before the dataset is touched, and running out of
 * memory midway takes the new variables off again.
 */
#include "data/table_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/numbers.h"
#include "core/recorder.h"
#include "data/dataset.h"
#include "workbench/workbench.h"

const float ImportColumn::NOT_A_VALUE = NAN;

// A cell is counted once, as number, missing or text, while values_ grows by one for each of them:
// its size is the row count. NaN counts as missing, which is what add_unreadable relies on.
void ImportColumn::add_number(float value) {
    values_.push_back(value);
    if (std::isnan(value))
        missing_++;
    else
        numbers_++;
}

void ImportColumn::add_missing() {
    values_.push_back(NAN);
    missing_++;
}

// Each distinct text is stored once and the row keeps its index. The size of texts_ before the
// push is the index a new text gets; the map holds its own copy of the key, so moving the key
// afterwards does no harm.
void ImportColumn::add_text(std::string_view text) {
    std::string key(text);
    auto [at, added] = text_index_.try_emplace(key, (uint32_t)texts_.size());
    if (added) texts_.push_back(std::move(key));
    // Taken before the NaN is pushed, so it is this cell's own row. Rows therefore ascend, which
    // lets variable_values walk them with a single counter.
    text_rows_.push_back((long)values_.size());
    text_codes_.push_back(at->second);
    values_.push_back(NAN);
}

// out must have room for rows() values. In a category column categories must come in empty,
// because a new code is its size after the push.
void ImportColumn::variable_values(float missing, float* out,
                                   std::vector<std::string>* categories) const {
    long n = rows();
    if (!is_category()) {
        // Text cells are NaN in values_ too, so they come out as missing along with the empty
        // ones.
        for (long r = 0; r < n; r++) out[r] = std::isnan(values_[r]) ? missing : values_[r];
        return;
    }
    // Codes follow the first appearance of each text, numbers' texts among them.
    std::vector<uint32_t> code_of_text(texts_.size(), 0);
    // Code 0 means not given yet, here and in code_of_text. Cells "a", 1, "1", "a" come out as 1,
    // 2, 2, 1: the number 1 opens category 2 and passes that code on to the text "1".
    std::unordered_map<std::string, uint32_t> code_of_number;
    size_t t = 0;
    for (long r = 0; r < n; r++) {
        uint32_t* code;
        std::string text;
        // Asked before the NaN test below: a text cell is NaN as well and would otherwise be taken
        // for missing.
        if (t < text_rows_.size() && text_rows_[t] == r) {
            code = &code_of_text[text_codes_[t]];
            text = texts_[text_codes_[t]];
            t++;
        } else if (std::isnan(values_[r])) {
            out[r] = missing;
            continue;
        } else {
            text = exact_number(values_[r]);
            code = &code_of_number[text];
        }
        if (*code == 0) {
            categories->push_back(text);
            *code = (uint32_t)categories->size();
            // The same text as a number and as a text cell ("1" read both ways) is
            // one category.
            auto same = text_index_.find(text);
            if (same != text_index_.end()) code_of_text[same->second] = *code;
            code_of_number[text] = *code;
        }
        out[r] = (float)*code;
    }
}

void ImportTable::problem(long line, std::string text) {
    // The earliest lines are kept, whatever order the problems come in.
    problem_count_++;
    // Problems on the same line stay in the order they came. import_table reports column after
    // column, so row numbers start over with each one and a late problem may belong near the
    // front.
    auto later = std::upper_bound(problems_.begin(), problems_.end(), line,
                                  [](long l, const ImportProblem& p) { return l < p.line; });
    if (later - problems_.begin() >= REPORTED_PROBLEMS) return;
    problems_.insert(later, {line, std::move(text)});
    if (problems_.size() > REPORTED_PROBLEMS) problems_.pop_back();
}

namespace {

// Takes an unsigned byte: as a signed char, the bytes of a UTF-8 character above 0x7f would be
// negative and count as control characters.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Control characters (tabs, line breaks) as blanks: a .zvd item ends at white space.
std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (is_control((unsigned char)c)) c = ' ';
    return out;
}

// The longest start of text within room bytes that ends on a whole UTF-8 character.
size_t utf8_cut(std::string_view text, size_t room) {
    if (text.size() <= room) return text.size();
    // text[cut] is the first byte left out; while it is a continuation byte the cut would split a
    // character. "aé" is 3 bytes: with room 2 the cut moves back to 1 and only "a" stays.
    size_t cut = room;
    while (cut > 0 && ((unsigned char)text[cut] & 0xC0) == 0x80) cut--;
    // Text that is no UTF-8 (a run of continuation bytes) is cut where it fills the
    // room: a name must not come out empty.
    return cut > 0 ? cut : room;
}

std::string trimmed(std::string_view text) {
    // Control characters become blanks first, so that a tab or line break at either end is trimmed
    // too.
    std::string out = printable(text);
    size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    size_t last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

bool name_taken(const std::string& name, const std::vector<std::string>& taken) {
    return std::find(taken.begin(), taken.end(), name) != taken.end();
}

}  // namespace

std::string valid_name(std::string_view given, int column, bool row_labels,
                       const std::vector<std::string>& taken) {
    // One byte of the name field is left for the closing zero.
    const size_t room = NAME_SIZE - 1;
    std::string base = trimmed(given);
    if (base.empty()) base = row_labels ? "row.names" : "V" + std::to_string(column);
    base.resize(utf8_cut(base, room));
    std::string name = base;
    // Each try starts from base again, shortened so that the suffix still fits: with "x" and "x.2"
    // taken the result is "x.3", not "x.2.2".
    for (int n = 2; name_taken(name, taken); n++) {
        std::string suffix = "." + std::to_string(n);
        name = base.substr(0, utf8_cut(base, room - suffix.size())) + suffix;
    }
    return name;
}

std::string coding_text(const std::vector<std::pair<std::string, std::string>>& codes,
                        size_t room) {
    std::string coding;
    for (size_t i = 0; i < codes.size(); i++) {
        std::string one = (i ? " " : "") + codes[i].first + "=" + printable(codes[i].second);
        // Room kept for the "..." that says more categories follow.
        bool last = i + 1 == codes.size();
        // With codes 1=a, 2=b, 3=c and room 11 everything fits, the last item needing no reserve.
        // With room 10 the second item would need 3 + 4 + 4 = 11, so the result is "1=a ...".
        if (coding.size() + one.size() + (last ? 0 : 4) > room) {
            std::string more = coding.empty() ? "..." : " ...";
            if (coding.size() + more.size() > room) coding.resize(utf8_cut(coding, room - 4));
            return coding + more;
        }
        coding += one;
    }
    return coding;
}

std::string category_coding(const std::vector<std::string>& categories, size_t room) {
    std::vector<std::pair<std::string, std::string>> codes;
    // Category i has code i + 1, the numbering variable_values gives out.
    for (size_t i = 0; i < categories.size(); i++)
        codes.push_back({std::to_string(i + 1), categories[i]});
    return coding_text(codes, room);
}

std::string variable_description(const std::string& label,
                                 const std::vector<std::pair<std::string, std::string>>& codes) {
    const size_t room = LABEL_SIZE - 1;
    std::string text = printable(label);
    if (codes.empty()) return text.substr(0, utf8_cut(text, room));
    // The coding is what makes the codes readable: it keeps at least half the room.
    if (!text.empty()) {
        // The 2 bytes taken off are for the ": " that follows. A label shorter than this leaves
        // what it doesn't use to the coding.
        text.resize(utf8_cut(text, room / 2 - 2));
        text += ": ";
    }
    return text + coding_text(codes, room - text.size());
}

void nothing_to_import(Host& host, const char* source, const char* why) {
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "I can't import anything from %s", source);
    host.dialogs.alert(line, why, "");
}

namespace {

void print_report_line(Workbench& wb, const std::string& text) {
    wb.out.print_line("imprt", text.c_str());
}

}  // namespace

int import_table(Workbench& wb, Host& host, ImportTable& table, const char* source) {
    Dataset& d = wb.data;
    // The first column speaks for all: every other one must hold at least as many cells, since
    // rows values are copied from each below.
    long rows = table.columns.empty() ? 0 : table.columns[0].rows();
    if (table.columns.empty()) {
        nothing_to_import(host, source, "It holds no columns of data");
        return 0;
    }
    if (rows == 0) {
        nothing_to_import(host, source, "It holds no rows of data");
        return 0;
    }
    int count = (int)table.columns.size();
    char limit[TEXT_SIZE];
    if (count > d.variable_limit - d.variable_count) {
        host.dialogs.alert("No room to add all these variables", variables_limit_line(d, limit),
                           "I'm not importing anything");
        return 0;
    }
    bool truncated = rows > d.observation_limit;
    if (truncated) rows = d.observation_limit;

    std::vector<std::string> taken;
    // Names already in the dataset and those given during this import share one list, so a new
    // name clashes with neither.
    for (int v = 0; v < d.variable_count; v++) taken.push_back(d.variables[v].name);
    std::vector<std::string> names, renamed;
    std::vector<std::vector<std::string>> categories(count);
    int first = d.variable_count;
    long missing = 0;
    for (int j = 0; j < count; j++) {
        ImportColumn& c = table.columns[j];
        std::string name = valid_name(c.name, j + 1, c.row_labels, taken);
        taken.push_back(name);
        if (c.row_labels && c.name.empty())
            renamed.push_back("Unnamed first column of row labels: " + name);
        else if (name != c.name)
            renamed.push_back("Column " + std::to_string(j + 1) + " \"" + printable(c.name) +
                              "\" named " + name);
        int v = add_variable(d, name.c_str(), "");
        // The test of v comes first, as a negative v is no index. On failure variables are
        // released from the end until the count is back at first, which leaves the earlier ones in
        // place.
        if (v < 0 || !make_room(d, d.variables[v], rows)) {
            if (v >= 0) release_last_variable(d);
            while (d.variable_count > first) release_last_variable(d);
            host.dialogs.alert("Cannot Load Dataset", "Running low on Memory", "");
            return 0;
        }
        Variable& var = d.variables[v];
        // Sized for the whole column, not the truncated rows, because variable_values writes every
        // row. Codes thus come from the full column, and a category seen only in rows cut off
        // still appears in the coding.
        std::vector<float> values(c.rows());
        c.variable_values(wb.prefs.missing_value, values.data(), &categories[j]);
        std::copy(values.begin(), values.begin() + rows, var.values.get());
        var.count = (int)rows;
        // Counted by the missing code in the stored rows, so unreadable text cells of a numeric
        // column are included, and so is a number that equals the code.
        for (long r = 0; r < rows; r++)
            if (var.values[r] == wb.prefs.missing_value) missing++;
        std::vector<std::pair<std::string, std::string>> codes = c.value_labels;
        if (c.is_category()) {
            // The file's value labels belong to its own numbers; once the cells are codes 1..k
            // they would describe the wrong values.
            codes.clear();
            for (size_t i = 0; i < categories[j].size(); i++)
                codes.push_back({std::to_string(i + 1), categories[j][i]});
        }
        std::string label = variable_description(c.label, codes);
        snprintf(var.label, sizeof var.label, "%s", label.c_str());
        // The text cells of a numeric column could not be read as numbers.
        if (!c.is_category())
            for (long i = 0; i < c.texts(); i++)
                if (c.text_rows()[i] < rows)
                    table.problem(table.line_of(c.text_rows()[i]), "\"" + printable(c.text_of(i)) +
                                                                       "\" in " + name +
                                                                       " is not a number: missing");
        names.push_back(name);
    }
    d.present = 1;
    d.saved = 0;

    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "Imported %d variable(s) of %ld observation(s) from %s", count,
             rows, source);
    print_report_line(wb, line);
    if (!table.how.empty()) print_report_line(wb, "Read as " + table.how);
    snprintf(line, sizeof line, "%ld missing cell(s)", missing);
    print_report_line(wb, line);
    for (const std::string& r : renamed) print_report_line(wb, r);
    // The full coding may be cut in the description, so it is printed here with more room. The 64
    // bytes set aside cover the 22 of the words after the name.
    for (int j = 0; j < count; j++)
        if (table.columns[j].is_category())
            print_report_line(wb,
                              names[j] + " coded as categories: " +
                                  category_coding(categories[j], TEXT_SIZE - 64 - names[j].size()));
    // Fetched only now, since the loop over the columns adds its unreadable cells to the same
    // list.
    const std::vector<ImportProblem>& problems = table.problems();
    for (const ImportProblem& p : problems) {
        // Capitalises the first letter of where, giving "Row 5: ..." for "row"; where must not be
        // empty.
        snprintf(line, sizeof line, "%c%s %ld: %s", toupper(table.where[0]), table.where + 1,
                 p.line, p.text.c_str());
        print_report_line(wb, line);
    }
    // With 13 problems, 10 are listed and this line says 3 more.
    if (table.problem_count() > (long)problems.size()) {
        snprintf(line, sizeof line, "... and %ld more %s(s) or cell(s) not read",
                 table.problem_count() - (long)problems.size(), table.where);
        print_report_line(wb, line);
    }
    if (truncated)
        host.dialogs.warn("There are More Observations than Zorvat can Hold!",
                          observations_limit_line(d, limit), "Data has been Truncated");
    // Comes last, when values, labels and flags are all in place for whatever reacts to the
    // change.
    notify_dataset_changed(wb, REFRESH_ALL);
    return count;
}
