// One- and two-way analysis of variance of highlighted variables: the ANOVA
// window's Go button and the script's anova command. Each analysis is computed
// into a result first and printed afterwards; only anova_go shows boxes.
#pragma once

#include <vector>

#include "core/data_view.h"
#include "core/host.h"
#include "stats/significance.h"

struct Workbench;

enum AnovaMode { ANOVA_ONE_WAY = 1, ANOVA_TWO_WAY = 2 };

// The most categories the Block Categories counter offers.
#define MAX_CATEGORIES 100

struct AnovaRequest {
    AnovaMode mode = ANOVA_ONE_WAY;
    std::vector<int> variables;  // highlighted, in dataset order
    int block = -1;              // two-way; -1 when no line is selected
    int categories = 5;
    int from = 1, to = 0;
    int group = -1;  // one-way of the one variable split by this one's codes
    bool operator==(const AnovaRequest&) const = default;
};

enum AnovaStatus {
    ANOVA_OK,
    ANOVA_FROM_AFTER_TO,
    ANOVA_NO_VARIABLES,
    ANOVA_ONE_VARIABLE,
    ANOVA_EMPTY_GROUP,  // one-way: `group` has no observation in the range
    ANOVA_NO_BLOCK,
    ANOVA_BLOCK_BEFORE_RANGE,
    ANOVA_NO_BLOCK_VALUES,
    ANOVA_CONSTANT_BLOCK,
    // Two-way, found once the block boundaries are known (and printed):
    ANOVA_GROUP_WITHOUT_BLOCK,  // `group` has no observation beside a block value
    ANOVA_EMPTY_CATEGORY,       // `category` received no observation
    ANOVA_UNBALANCED,           // replicated, and cell (`group`, `category`) differs
};

// One line of the table. Sums are carried in double; Prob(F) is the cumulative
// probability of F, as the regression prints it.
struct AnovaSource {
    double ss = 0, ms = 0, f = 0;
    int df = 0;
    float prob = 0;
};

struct OneWayAnova {
    AnovaStatus status = ANOVA_OK;
    std::vector<int> groups;
    int group = -1;
    int observations = 0;
    AnovaSource between, within;
    double total_ss = 0;
    Convergence convergence;
};

struct TwoWayAnova {
    AnovaStatus status = ANOVA_OK;
    std::vector<int> groups;  // the highlighted variables other than the block
    int block = -1;
    int categories = 0;
    float lo = 0, hi = 0;  // the block's smallest and largest value in the range
    double width = 0;
    int group = -1;      // a variable slot, for the refusals
    int category = 0;    // 1-based, for the refusals
    int replicates = 1;  // observations per cell
    int observations = 0;
    AnovaSource groups_source, blocks, interaction, error;
    double total_ss = 0;
    int total_df = 0;
    Convergence convergence;
};

// One-way analysis of variance of a variable split by a group variable's codes:
// the groups' values as they are, the p-value the upper tail of F. F and p are nan
// when nothing is left within the groups to test against.
struct GroupAnova {
    int observations = 0;
    AnovaSource between, within;
    double total_ss = 0, p = 0;
    std::vector<int> n;  // each group's
    std::vector<double> mean;
};
GroupAnova group_anova(const std::vector<std::vector<double>>& groups);

// From and To are taken as given (the counters hold them within 1 .. the largest
// count).
OneWayAnova one_way_anova(const DataView& data, const AnovaRequest& request);
TwoWayAnova two_way_anova(const DataView& data, const AnovaRequest& request);
// The 0-based category of block value b: the last one for hi, else the c with
// lo + c w <= b < lo + (c + 1) w, decided without rounding the boundaries.
int block_category(float b, float lo, float hi, int categories);

void print_one_way(Workbench& wb, const OneWayAnova& r);
// The title line and the Block Boundaries table.
void print_block_boundaries(Workbench& wb, const TwoWayAnova& r);
void print_two_way(Workbench& wb, const TwoWayAnova& r);

// The Go button: runs the analysis of the request's mode, printing or refusing.
void anova_go(Workbench& wb, Host& host, const AnovaRequest& request);
