/*
 * Runs the tests that compare samples, and the crosstab, over a range of observations, and prints
 * their tables. A group test passes check_choice first; its values then come either from
 * split_by_group, one sample for each code of a group variable, or from one column per chosen
 * variable, and go to the test function whose result is printed. Measured values pass through
 * decimal_value on the way, while group codes are used as stored. crosstab_go makes its own checks
 * and counts pairs of codes. Refusals go through refuse, and the two-column tables through row and
 * its wrappers.
 */
#include "stats/group_commands.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "output/number_format.h"
#include "stats/group_tests.h"
#include "workbench/range_command.h"
#include "workbench/workbench.h"

namespace {

const char* name_of(const Workbench& wb, int v) { return wb.data.variables[v].name; }

// The decimal number a stored float stands for (its shortest form that reads back
// as it): 12.1 and 11.6 differ by 0.5 as they do on paper, so that differences and
// ranks tie where the data tie, as they would in double.
double decimal_value(float stored) {
    // 32 characters are ample for the shortest form of a float, which takes about 15 at most, so
    // to_chars cannot run out of room. Example: the float nearest 0.1 widens to 0.10000000149, but
    // is written as "0.1" and read back as the double 0.1.
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, stored).ptr;
    // The plainly widened float is the fallback, because from_chars leaves its output untouched
    // when it cannot read the text.
    double value = stored;
    std::from_chars(text, end, value);
    return value;
}

// A row of a two-column table: the label, then the value.
void row(Output& out, const char* label, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void row(Output& out, const char* label, const char* format, ...) {
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char padded[TEXT_SIZE];
    // Padding comes before centring so that labels of up to 22 characters have one length: "df"
    // gets twenty blanks after it and is centred like the longer ones.
    snprintf(padded, sizeof padded, "%-22s", label);
    out.first_cell(padded, ALIGN_CENTRE);
    out.next_cell(text, ALIGN_CENTRE);
    out.end_row();
}

// The tables' number rules, unpadded, since these cells are centred.
void statistic_row(Output& out, const char* label, double value) {
    char text[TEXT_SIZE];
    format_statistic(text, sizeof text, value, 0);
    row(out, label, "%s", text);
}

void p_row(Output& out, const char* label, double p) {
    char text[TEXT_SIZE];
    format_p_value(text, sizeof text, p, 0);
    row(out, label, "%s", text);
}

// The values of the variables at From .. To that are there in every one of them.
std::vector<std::vector<double>> complete_rows(const DataView& data, const std::vector<int>& v,
                                               int from, int to) {
    // The columns stay in step: entry i of each is the same observation, which the paired tests
    // rely on. Example: 1, missing, 3 beside 4, 5, 6 gives {1, 3} and {4, 6}. Every variable gets
    // its column, empty if no observation is complete, so the callers can index the columns
    // without looking at the range.
    std::vector<std::vector<double>> columns(v.size());
    for (int q = from; q <= to; q++) {
        bool complete = true;
        for (int s : v) complete = complete && data.available(s, q);
        if (!complete) continue;
        for (size_t k = 0; k < v.size(); k++) columns[k].push_back(decimal_value(data.at(v[k], q)));
    }
    return columns;
}

// Drops missing values for this variable alone, unlike complete_rows, so two variables over one
// range can give samples of different lengths. That suits the tests that do not pair observations.
std::vector<double> available(const DataView& data, int v, int from, int to) {
    std::vector<double> values;
    for (int q = from; q <= to; q++)
        if (data.available(v, q)) values.push_back(decimal_value(data.at(v, q)));
    return values;
}

// Both the two-group t test and print_welch_table print through here, which keeps their rows the
// same.
void print_welch(Output& out, const WelchTest& w) {
    out.open_table(2, "Welch Test and Interval");
    statistic_row(out, "Difference of Means", w.difference);
    statistic_row(out, "Welch t", w.t);
    statistic_row(out, "Welch df", w.df);
    p_row(out, "Welch p-value", w.p);
    p_row(out, "Pooled p-value", w.pooled_p);
    statistic_row(out, "Lower 95%", w.lower);
    statistic_row(out, "Upper 95%", w.upper);
    statistic_row(out, "Cohen's d", w.cohen_d);
    out.close_table(2);
}

void print_rank_test(Output& out, const char* title, const char* statistic, const RankTest& r) {
    out.open_table(2, title);
    row(out, "Values Ranked", "%d", r.n);
    statistic_row(out, statistic, r.statistic);
    p_row(out, "p-value", r.p);
    row(out, "p-value by", "%s", r.exact ? "exact distribution" : "normal approximation");
    out.close_table(2);
}

const char* test_title(GroupTest test) {
    switch (test) {
        case GROUP_PAIRED_T: return "Paired t Test";
        case GROUP_SIGNED_RANK: return "Wilcoxon Signed-Rank Test";
        case GROUP_RANK_SUM: return "Wilcoxon Rank-Sum Test";
        case GROUP_KRUSKAL: return "Kruskal-Wallis Test";
        case GROUP_NORMALITY: return "Normality Tests";
        case GROUP_T_TEST: return "Test for Equality of Means";
    }
    // Reached for a value the switch does not name; the empty title keeps the callers' printing
    // valid.
    return "";
}

}  // namespace

// These words name the command that group_test_go gives to RangeCommand, so a test added to the
// enum needs its word here as well as its title in test_title.
const char* command_of(GroupTest test) {
    switch (test) {
        case GROUP_PAIRED_T: return "pairedt";
        case GROUP_SIGNED_RANK: return "signedrank";
        case GROUP_RANK_SUM: return "ranksum";
        case GROUP_KRUSKAL: return "kruskal";
        case GROUP_NORMALITY: return "normality";
        case GROUP_T_TEST: return "ttest";
    }
    return "";
}

namespace {

// The header naming what was tested: the variables, or Y and the groups of G.
void print_samples(Workbench& wb, const GroupRequest& r, const GroupSplit* groups) {
    // A null `groups` means the variables are the samples. Otherwise variables[0] was split by
    // r.group, and each group gets a line with its label and its size. snprintf cuts a long list
    // of names at TEXT_SIZE.
    char text[TEXT_SIZE];
    if (groups) {
        snprintf(text, sizeof text, "%s by %s: %d groups", name_of(wb, r.variables[0]),
                 name_of(wb, r.group), (int)groups->codes.size());
        wb.out.print_line("test", text);
        for (size_t k = 0; k < groups->codes.size(); k++) {
            snprintf(text, sizeof text, "  %s: %d values", groups->labels[k].c_str(),
                     (int)groups->values[k].size());
            wb.out.print_line("test", text);
        }
        return;
    }
    std::string names;
    // `names` is empty only before the first name, so the comma goes between names and not in
    // front: "a, b".
    for (int v : r.variables) names += std::string(names.empty() ? "" : ", ") + name_of(wb, v);
    snprintf(text, sizeof text, "Variables %s, observations %d to %d", names.c_str(), r.from, r.to);
    wb.out.print_line("test", text);
}

// Returns false so that check_choice can show the alert and refuse in one statement; the other
// callers ignore the result and return by themselves.
bool refuse(Host& host, const char* first, const char* second = "") {
    host.dialogs.alert(first, second, "");
    return false;
}

// The variables and the group the test needs, as the lists hold them.
bool check_choice(Host& host, const GroupRequest& r) {
    // run_group_test indexes r.variables on the strength of these checks. A true result means one
    // variable, different from the group, when a group is given. Without a group it means at least
    // one variable for normality, at least two for Kruskal-Wallis, and exactly two different ones
    // for the other tests.
    size_t n = r.variables.size();
    bool paired = r.test == GROUP_PAIRED_T || r.test == GROUP_SIGNED_RANK;
    if (r.from > r.to) return refuse(host, "From Value greater than To Value");
    // A negative group means that none was chosen. With one, the paired tests are refused because
    // separate groups do not match up observation by observation; normality by group has its own
    // path in print_normality_of.
    if (r.group >= 0) {
        if (paired || r.test == GROUP_NORMALITY)
            return refuse(host, "This test takes no group variable");
        if (n != 1) return refuse(host, "Choose one variable to split by the group variable");
        if (r.variables[0] == r.group)
            return refuse(host, "A variable cannot be split by itself");
        return true;
    }
    if (r.test == GROUP_NORMALITY || r.test == GROUP_KRUSKAL) {
        if (n == 0) return refuse(host, "You have to choose the variables to test");
        if (r.test == GROUP_KRUSKAL && n < 2)
            return refuse(host, "Kruskal-Wallis compares two groups or more",
                          "(choose two variables or more, or a group variable)");
        return true;
    }
    // The paired tests, the rank-sum test and the t test arrive here when no group is given.
    if (n != 2) return refuse(host, "You have to choose two variables to perform the test on");
    if (r.variables[0] == r.variables[1])
        return refuse(host, "There is little point in testing a variable against itself");
    return true;
}

}  // namespace

void print_welch_table(Output& out, const std::vector<float>& x, const std::vector<float>& y) {
    std::vector<double> dx, dy;
    // The same conversion that split_by_group applies to its values, so that equal data reach
    // welch_test as equal numbers by either path.
    for (float v : x) dx.push_back(decimal_value(v));
    for (float v : y) dy.push_back(decimal_value(v));
    print_welch(out, welch_test(dx, dy));
}

std::map<double, std::string> category_labels(const char* description) {
    // A code is a number right before "=", at the start or after a blank; its label
    // runs to the blank before the next code, or to " ..." at the end.
    std::map<double, std::string> labels;
    // Finding all the codes first lets a label contain blanks, since it ends only where the next
    // real code begins. Example: "1=Very low 2=High" yields 1 with "Very low" and 2 with "High".
    std::vector<std::pair<const char*, const char*>> codes;  // the number's start, its "="
    for (const char* p = description; *p; p++) {
        // A number counts only at the start or after a blank, so digits inside a word, as in
        // "x2=5", do not open a new code.
        if (p != description && p[-1] != ' ') continue;
        const char* q = p;
        if (*q == '-') q++;
        if (!isdigit((unsigned char)*q)) continue;
        while (isdigit((unsigned char)*q) || *q == '.') q++;
        if (*q == '=') codes.push_back({p, q});
    }
    for (size_t k = 0; k < codes.size(); k++) {
        const char* start = codes[k].second + 1;
        // A following code starts right after its blank, so one character back from it is that
        // blank, which is left out of the label. The last label runs to the end of the text.
        const char* end = k + 1 < codes.size() ? codes[k + 1].first - 1 : start + strlen(start);
        std::string label(start, end > start ? end : start);
        if (k + 1 == codes.size() && label.size() >= 4 && label.ends_with(" ..."))
            label.resize(label.size() - 4);
        // strtod stops at the "=", so the rest of the description does not disturb the number. If
        // a code occurs twice, the later label replaces the earlier one.
        labels[strtod(codes[k].first, nullptr)] = label;
    }
    return labels;
}

// A code without a label is named after its variable: code 3 of a variable called sex becomes
// "sex=3".
std::string group_label(const Workbench& wb, int g, double code) {
    std::map<double, std::string> labels = category_labels(wb.data.variables[g].label);
    auto label = labels.find(code);
    char text[TEXT_SIZE];
    if (label != labels.end())
        snprintf(text, sizeof text, "%s", label->second.c_str());
    else
        snprintf(text, sizeof text, "%s=%g", name_of(wb, g), code);
    return text;
}

GroupSplit split_by_group(const Workbench& wb, const DataView& data, int y, int g, int from,
                          int to) {
    // The map sorts the groups by ascending code, so in a two-group test the first sample is the
    // one with the lower code. A group exists only once a value has been added to it, so none is
    // empty. Example: y of 5, 7, 9 with codes 2, 1, 2 gives {7} for code 1 and {5, 9} for code 2.
    std::map<double, std::vector<double>> by_code;
    for (int q = from; q <= to; q++)
        if (data.available(y, q) && data.available(g, q))
            by_code[data.at(g, q)].push_back(decimal_value(data.at(y, q)));
    GroupSplit groups;
    for (auto& [code, values] : by_code) {
        // The three vectors grow together: index k means the same group in codes, values and
        // labels, and the printing code depends on it.
        groups.codes.push_back(code);
        groups.values.push_back(std::move(values));
        groups.labels.push_back(group_label(wb, g, code));
    }
    return groups;
}

void print_group_means(Output& out, const GroupSplit& groups) {
    out.open_table(4, "Group Means");
    table_cell(out, true, ALIGN_LEFT, "%-16s", "Group");
    for (const char* h : {"  Observations", "          Mean", " Std Deviation"})
        table_cell(out, false, ALIGN_CENTRE, "%s", h);
    out.end_row();
    out.print_rule(4);
    for (size_t k = 0; k < groups.codes.size(); k++) {
        const std::vector<double>& x = groups.values[k];
        // n is a double so that the divisions below are not whole-number ones. It is at least 1
        // for groups made by split_by_group, so the mean is defined.
        double n = x.size(), sum = 0, squares = 0;
        for (double v : x) sum += v;
        double mean = sum / n;
        for (double v : x) squares += (v - mean) * (v - mean);
        char text[TEXT_SIZE];
        // The precision cuts a label at 16 characters as the width pads it to 16, so a long label
        // cannot push the numbers out of line.
        table_cell(out, true, ALIGN_LEFT, "%-16.16s", groups.labels[k].c_str());
        table_cell(out, false, ALIGN_RIGHT, "%14d", (int)x.size());
        format_statistic(text, sizeof text, mean);
        out.next_cell(text, ALIGN_RIGHT);
        // The divisor is n - 1: for 2, 4, 6 the mean is 4, the squares add up to 8 and the
        // deviation is sqrt(8 / 2) = 2. A group of one value would divide by zero, so it passes
        // NAN instead.
        format_statistic(text, sizeof text, n > 1 ? std::sqrt(squares / (n - 1)) : NAN);
        out.next_cell(text, ALIGN_RIGHT);
        out.end_row();
    }
    out.close_table(4);
}

// The values are taken by value and moved on, so print_normality_of can hand over each group's
// vector without a copy.
void print_normality(Workbench& wb, Host& host, const char* title, std::vector<double> values) {
    Output& out = wb.out;
    NormalityTest t = normality_test(std::move(values));
    out.open_table(2, title);
    row(out, "Observations", "%d", t.n);
    statistic_row(out, "Shapiro-Wilk W", t.w);
    p_row(out, "p-value", t.w_p);
    statistic_row(out, "Jarque-Bera", t.jb);
    p_row(out, "p-value", t.jb_p);
    out.close_table(2);
    if (t.n > 5000)
        host.dialogs.warn("Shapiro-Wilk needs 3 to 5000 values",
                          "(its W is n.a. here; Jarque-Bera stands)", "");
}

// Without a group this prints one table for the variable, and with one it prints a table per code
// in ascending order. The range is used as it comes; this function does not limit it.
void print_normality_of(Workbench& wb, Host& host, int v, int group, int from, int to) {
    DataView data = wb.view();
    char title[TEXT_SIZE];
    if (group < 0) {
        snprintf(title, sizeof title, "Normality Tests: %s", name_of(wb, v));
        print_normality(wb, host, title, available(data, v, from, to));
        return;
    }
    GroupSplit groups = split_by_group(wb, data, v, group, from, to);
    // The tables' titles stay out of the standard log: a line says which is which.
    std::string line =
        std::string("Normality Tests of ") + name_of(wb, v) + " by " + name_of(wb, group) + ":";
    // The first label follows the colon after a blank and the others after a comma, as in
    // "Normality Tests of y by g: a, b".
    for (size_t k = 0; k < groups.codes.size(); k++) line += (k ? ", " : " ") + groups.labels[k];
    snprintf(title, sizeof title, "%s", line.c_str());
    wb.out.print_line("summ", title);
    for (size_t k = 0; k < groups.codes.size(); k++) {
        snprintf(title, sizeof title, "Normality Tests: %s, %s", name_of(wb, v),
                 groups.labels[k].c_str());
        print_normality(wb, host, title, std::move(groups.values[k]));
    }
}

void group_test_go(Workbench& wb, Host& host, const GroupRequest& given) {
    // This object is not used by name below: it is held for its lifetime, which spans the whole
    // test, including a run that ends in a refusal.
    RangeCommand command(wb, host, command_of(given.test), given, RANGE_NOT_BUSY);
    run_group_test(wb, host, given);
}

void run_group_test(Workbench& wb, Host& host, const GroupRequest& given) {
    GroupRequest r = given;
    // The range passes through within_counters before check_choice compares its ends, so the
    // comparison and the tests see the same numbers. Doing it here rather than in group_test_go
    // covers direct callers too.
    r.from = within_counters(wb.data, given.from);
    r.to = within_counters(wb.data, given.to);
    if (!check_choice(host, r)) return;
    DataView data = wb.view();
    Output& out = wb.out;

    if (r.group >= 0) {
        GroupSplit groups = split_by_group(wb, data, r.variables[0], r.group, r.from, r.to);
        size_t k = groups.codes.size();
        // k counts codes that have at least one usable value in the range, so a code whose values
        // are all missing does not count as a group. These two checks come before any printing, so
        // a refusal by them leaves no heading behind.
        if (k < 2) {
            refuse(host, "The group variable has fewer than two codes in the range",
                   "(there is nothing to compare)");
            return;
        }
        // Only Kruskal-Wallis takes more than two groups.
        if ((r.test == GROUP_RANK_SUM || r.test == GROUP_T_TEST) && k != 2) {
            char text[TEXT_SIZE];
            snprintf(text, sizeof text, "(%s has %d codes in the range)", name_of(wb, r.group), (int)k);
            refuse(host, "This test compares exactly two groups", text);
            return;
        }
        out.print_line("test", test_title(r.test));
        print_samples(wb, r, &groups);
        if (r.test == GROUP_KRUSKAL) {
            KruskalTest t = kruskal_test(groups.values);
            out.open_table(2, "Kruskal-Wallis Test");
            row(out, "Values Ranked", "%d", t.n);
            statistic_row(out, "H Stat", t.h);
            row(out, "df", "%g", t.df);
            p_row(out, "p-value", t.p);
            out.close_table(2);
        } else if (r.test == GROUP_RANK_SUM) {
            print_rank_test(out, "Wilcoxon Rank-Sum Test", "W Stat",
                            rank_sum_test(groups.values[0], groups.values[1]));
        } else {
            // Only the t test is left here, since check_choice refuses the paired and normality
            // tests with a group. Each group needs two values because its variance has the divisor
            // n - 1, which is zero for a single value.
            if (groups.values[0].size() < 2 || groups.values[1].size() < 2) {
                refuse(host, "Not enough degrees of freedom in data", "Sadly, I can't go on");
                return;
            }
            print_group_means(out, groups);
            print_welch(out, welch_test(groups.values[0], groups.values[1]));
        }
        return;
    }

    out.print_line("test", test_title(r.test));
    print_samples(wb, r, nullptr);
    switch (r.test) {
        case GROUP_PAIRED_T: {
            // check_choice has made sure of two variables, so pairs[0] and pairs[1] exist even
            // when no observation is complete. The number of pairs is judged from the test's
            // result, so paired_t_test, like signed_rank_test below, is also called with empty
            // columns.
            auto pairs = complete_rows(data, r.variables, r.from, r.to);
            PairedTest t = paired_t_test(pairs[0], pairs[1]);
            if (t.pairs < 2) {
                refuse(host, "Not enough pairs in the range", "(a paired t test needs two or more)");
                return;
            }
            out.open_table(2, "Paired t Test");
            row(out, "Pairs Used", "%d", t.pairs);
            statistic_row(out, "Mean Difference", t.mean_difference);
            statistic_row(out, "t Stat", t.t);
            row(out, "df", "%g", t.df);
            p_row(out, "p-value", t.p);
            statistic_row(out, "Lower 95%", t.lower);
            statistic_row(out, "Upper 95%", t.upper);
            out.close_table(2);
            break;
        }
        case GROUP_SIGNED_RANK: {
            auto pairs = complete_rows(data, r.variables, r.from, r.to);
            RankTest t = signed_rank_test(pairs[0], pairs[1]);
            // With nothing ranked there is no statistic to show, so the run stops after the
            // heading lines.
            if (t.n == 0) {
                refuse(host, "Every pair in the range is tied", "(there is nothing to rank)");
                return;
            }
            print_rank_test(out, "Wilcoxon Signed-Rank Test", "V Stat", t);
            break;
        }
        case GROUP_RANK_SUM:
            // Each variable is a sample of its own here: a value missing in one does not remove
            // the other's value for that observation.
            print_rank_test(out, "Wilcoxon Rank-Sum Test", "W Stat",
                            rank_sum_test(available(data, r.variables[0], r.from, r.to),
                                          available(data, r.variables[1], r.from, r.to)));
            break;
        case GROUP_KRUSKAL: {
            // One sample per variable, in the order chosen. Unlike the groups of split_by_group, a
            // sample can be empty here, when its variable has no values in the range.
            std::vector<std::vector<double>> samples;
            for (int v : r.variables) samples.push_back(available(data, v, r.from, r.to));
            KruskalTest t = kruskal_test(samples);
            out.open_table(2, "Kruskal-Wallis Test");
            row(out, "Values Ranked", "%d", t.n);
            statistic_row(out, "H Stat", t.h);
            row(out, "df", "%g", t.df);
            p_row(out, "p-value", t.p);
            out.close_table(2);
            break;
        }
        case GROUP_NORMALITY:
            // Each variable is tested by itself, with its own missing values left out, and gets
            // its own table.
            for (int v : r.variables) {
                char title[TEXT_SIZE];
                snprintf(title, sizeof title, "Normality Tests: %s", name_of(wb, v));
                print_normality(wb, host, title, available(data, v, r.from, r.to));
            }
            break;
        case GROUP_T_TEST: break;  // two variables: the means test's own command
    }
}

void crosstab_go(Workbench& wb, Host& host, const CrosstabRequest& given) {
    RangeCommand command(wb, host, "crosstab", given, RANGE_NOT_BUSY);
    CrosstabRequest r = given;
    // The range comes from the command object here, whereas run_group_test works out its own.
    r.from = command.from;
    r.to = command.to;
    // A negative index stands for a variable that was not chosen, and must be caught before it is
    // used to look up data or a name.
    if (r.rows < 0 || r.columns < 0) {
        refuse(host, "You have to choose two variables to perform the test on");
        return;
    }
    if (r.rows == r.columns) {
        refuse(host, "There is little point in crossing a variable with itself");
        return;
    }
    if (r.from > r.to) {
        refuse(host, "From Value greater than To Value");
        return;
    }
    DataView data = wb.view();
    // Counts by row code, then column code. Both maps sort by code, and a new entry starts at
    // zero, so ++ is enough to count. Example: the pairs (1,2), (1,2), (3,1) give cells[1][2] = 2
    // and cells[3][1] = 1.
    std::map<double, std::map<double, double>> cells;
    std::map<double, double> column_codes;
    for (int q = r.from; q <= r.to; q++)
        if (data.available(r.rows, q) && data.available(r.columns, q)) {
            cells[data.at(r.rows, q)][data.at(r.columns, q)]++;
            // Only the keys matter: column_codes serves as the sorted set of column codes seen in
            // any row.
            column_codes[data.at(r.columns, q)] = 0;
        }
    if (cells.size() < 2 || column_codes.size() < 2) {
        refuse(host, "Each variable needs two codes or more in the range",
               "(a crosstab of one row or one column tests nothing)");
        return;
    }
    // The alert below spells out the 40, so the two have to change together.
    const size_t COLUMNS_SHOWN = 40;
    if (cells.size() > COLUMNS_SHOWN || column_codes.size() > COLUMNS_SHOWN) {
        refuse(host, "Too many codes for a crosstab", "(at most 40 rows and 40 columns)");
        return;
    }
    std::vector<std::vector<double>> counts;
    for (auto& [code, row_cells] : cells) {
        counts.emplace_back();
        // Walking all the column codes makes every row equally long; a combination that never
        // occurred is created as zero by the lookup. The example above becomes {0, 2} and {1, 0}
        // for columns 1 and 2.
        for (auto& [column, unused] : column_codes) counts.back().push_back(row_cells[column]);
    }
    CrosstabTest t = crosstab_test(counts, r.exact);

    auto label_of = [&](int v, double code) { return group_label(wb, v, code); };

    Output& out = wb.out;
    // Two more than the codes, for the row labels on the left and the totals on the right.
    int columns = (int)column_codes.size() + 2;
    char title[TEXT_SIZE];
    // Indexed by r.percent, so the order of these texts has to follow the enum's values.
    const char* percents[] = {"", " (row percentages)", " (column percentages)",
                              " (percentages of the total)"};
    snprintf(title, sizeof title, "Crosstab of %s by %s%s", name_of(wb, r.rows),
             name_of(wb, r.columns), percents[r.percent]);
    out.open_table(columns, title);
    table_cell(out, true, ALIGN_CENTRE, "%-20s", "");
    for (auto& [column, unused] : column_codes)
        table_cell(out, false, ALIGN_CENTRE, "%12.12s", label_of(r.columns, column).c_str());
    table_cell(out, false, ALIGN_CENTRE, "%12s", "Total");
    out.end_row();
    out.print_rule(columns);
    // For the counts {0, 2} and {1, 0} the row totals are 2 and 1, and the column totals 1 and 2.
    std::vector<double> row_total(counts.size(), 0), column_total(column_codes.size(), 0);
    for (size_t i = 0; i < counts.size(); i++)
        for (size_t j = 0; j < counts[i].size(); j++) {
            row_total[i] += counts[i][j];
            column_total[j] += counts[i][j];
        }
    // Prints a count, or its share of the row, the column or the whole table: 2 in a row of 8 is
    // 25.0%. Both forms are 12 characters wide, the second being 11 and the percent sign. A code
    // is listed only if some observation has it, so no row or column total is zero as a divisor.
    auto cell = [&](double count, double row_sum, double column_sum) {
        double base = r.percent == PERCENT_ROW      ? row_sum
                      : r.percent == PERCENT_COLUMN ? column_sum
                                                    : t.n;
        if (r.percent == PERCENT_NONE)
            table_cell(out, false, ALIGN_RIGHT, "%12.0f", count);
        else
            table_cell(out, false, ALIGN_RIGHT, "%11.1f%%", 100 * count / base);
    };
    // i follows the map's order, which is the order in which counts was filled, so each label
    // meets its own row.
    size_t i = 0;
    for (auto& [code, unused] : cells) {
        table_cell(out, true, ALIGN_LEFT, "%-20.20s", label_of(r.rows, code).c_str());
        for (size_t j = 0; j < counts[i].size(); j++) cell(counts[i][j], row_total[i], column_total[j]);
        // A row's total is its own row sum and has t.n as its column sum. A row of 30 among 120
        // thus shows 100.0% under row percentages and 25.0% under column percentages. The Total
        // row below does the same with the roles exchanged.
        cell(row_total[i], row_total[i], t.n);
        out.end_row();
        i++;
    }
    out.print_rule(columns);
    table_cell(out, true, ALIGN_LEFT, "%-20s", "Total");
    for (size_t j = 0; j < column_total.size(); j++) cell(column_total[j], t.n, column_total[j]);
    cell(t.n, t.n, t.n);
    out.end_row();
    out.close_table(columns);

    out.open_table(2, "Crosstab Tests");
    statistic_row(out, "Pearson chi-square", t.chi_square);
    row(out, "df", "%g", t.df);
    p_row(out, "p-value", t.p);
    statistic_row(out, "Likelihood ratio", t.likelihood_ratio);
    p_row(out, "LR p-value", t.lr_p);
    statistic_row(out, "Cramer's V", t.cramers_v);
    // The Fisher row appears when there is a p-value, or when the table was too large for one, so
    // that the warning below has a line to refer to. Otherwise it is left out.
    if (!std::isnan(t.fisher_p) || t.fisher_too_large) p_row(out, "Fisher exact p-value", t.fisher_p);
    out.close_table(2);
    // The warnings wait until both tables are closed, and a single run can give both of them.
    if (t.fisher_too_large)
        host.dialogs.warn("The table is too large for Fisher's exact test",
                          "(its p-value is n.a.; the chi-square tests stand)", "");
    if (t.small_expected)
        host.dialogs.warn("Warning: an expected count is below 5",
                          "The chi-square p-values may be inaccurate;",
                          "Fisher's exact test (crosstab ... exact) does not rely on them.");
}
