// The commands of the group tests: they choose the values (pairs of two variables,
// or one variable split by the codes of a group variable), run the computations
// of group_tests.h and print one table each. Refusals are alerts.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/data_view.h"
#include "core/host.h"

class Output;
struct Workbench;

enum GroupTest {
    GROUP_PAIRED_T,
    GROUP_SIGNED_RANK,
    GROUP_RANK_SUM,
    GROUP_KRUSKAL,
    GROUP_NORMALITY,
    GROUP_T_TEST,  // the means test of Y by a group of two codes
};

enum CrosstabPercent { PERCENT_NONE, PERCENT_ROW, PERCENT_COLUMN, PERCENT_TOTAL };

// variables: A B for the paired and two-sample tests, the samples for Kruskal-Wallis,
// the variables for normality; with a group, the one variable Y it splits.
struct GroupRequest {
    GroupTest test = GROUP_PAIRED_T;
    std::vector<int> variables;
    int group = -1;
    int from = 1, to = 0;
    bool operator==(const GroupRequest&) const = default;
};

struct CrosstabRequest {
    int rows = -1, columns = -1;
    int from = 1, to = 0;
    bool exact = false;
    CrosstabPercent percent = PERCENT_NONE;
    bool operator==(const CrosstabRequest&) const = default;
};

// The labels a variable's description gives its codes, "1=setosa 2=versicolor",
// after any text before them; empty when it gives none.
std::map<double, std::string> category_labels(const char* description);

// A group's label: its label in the coding of G's description, else "G=code".
std::string group_label(const Workbench& wb, int g, double code);

// The most groups a command splits a variable into: a table with more columns
// than that says nothing a reader could take in.
constexpr size_t MAX_GROUPS = 100;

// One variable's values split by the codes of another, in ascending order of code,
// at the observations where both are there; each value the decimal number its
// float stands for.
struct GroupSplit {
    std::vector<double> codes;
    std::vector<std::vector<double>> values;
    std::vector<std::string> labels;
};
GroupSplit split_by_group(const Workbench& wb, const DataView& data, int y, int g, int from,
                          int to);

// The table of each group's count, mean and standard deviation (dividing by n - 1).
void print_group_means(Output& out, const GroupSplit& groups);

// The normality table of some values, under the title given; and of variable v's
// values at From .. To, or of each group of them when group is a variable.
void print_normality(Workbench& wb, Host& host, const char* title, std::vector<double> values);
void print_normality_of(Workbench& wb, Host& host, int v, int group, int from, int to);

// The table after the means test: Welch's t, the interval, Cohen's d.
void print_welch_table(Output& out, const std::vector<float>& x, const std::vector<float>& y);

// The batch command of each test.
const char* command_of(GroupTest test);
// The window's Go and the script's command: recorded, then run.
void group_test_go(Workbench& wb, Host& host, const GroupRequest& request);
// The same without a record of its own, for a command that records itself.
void run_group_test(Workbench& wb, Host& host, const GroupRequest& request);
void crosstab_go(Workbench& wb, Host& host, const CrosstabRequest& request);
