/*
 * Computes analysis of variance for several variables, for one variable split by a group
 * variable's codes, or for several variables against a block variable cut into categories, and
 * prints the tables. anova_go picks the path from the request's mode and group. The one-way and
 * two-way calculations print nothing: they return a result with a status, alert_refusal turns a
 * refusal into a box, and the result tables are printed only when there was none. The split by
 * group makes its own checks before it calls group_anova. Within a calculation the error mean
 * square must be ready before f_ratio is called.
 */
#include "stats/anova.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "output/number_format.h"
#include "stats/group_commands.h"
#include "workbench/range_command.h"
#include "workbench/workbench.h"

namespace {

// As wide as the 14-column figures, so an empty cell keeps the columns in line.
const char BLANK14[] = "              ";
const char WAITING[] = "Waiting for Variable/Type selection to do ANOVA";

// A sum of squares, mean square, F or probability in the table's 14 columns.
void number(Output& out, int align, double value) {
    char text[TEXT_SIZE];
    format_number(text, value, 14, 3);
    out.next_cell(text, align);
}

// With no error variance F has nothing to stand on, and neither has its probability.
double probability_shown(const AnovaSource& s) { return std::isfinite(s.f) ? s.prob : NAN; }

// F against the error mean square, and its cumulative probability.
void f_ratio(AnovaSource& s, const AnovaSource& error, Convergence& convergence) {
    // error.ms and error.df must already be set. When error.ms is zero the quotient is infinite or
    // NaN, which probability_shown catches at printing.
    s.ms = s.ss / s.df;
    s.f = s.ms / error.ms;
    // This is the lower tail: a strong effect gives a value near 1, and 0.95 here corresponds to a
    // p-value of 0.05. note() passes the value through and collects in convergence what
    // warn_unconverged is given later.
    s.prob = convergence.note(f_cumulative(s.f, s.df, error.df));
}

// title must be a buffer of TEXT_SIZE holding a terminated string. snprintf stops at the space
// left, so a long list of names is cut short and not written past the end.
void append_names(char* title, const Workbench& wb, const std::vector<int>& groups) {
    for (int v : groups) {
        size_t used = strlen(title);
        snprintf(title + used, TEXT_SIZE - used, "%s  ", wb.data.variables[v].name);
    }
}

// The Source / Sums of / ... header of the tables.
void print_header(Output& out, int first_align, const char* last = "       Prob(F)") {
    // The heading takes two rows of six cells, and the last two cells of the first row are blank
    // because "F Ratio" and last need one row only. last differs between tables: the split by
    // group shows an upper-tail p-value, the others the cumulative probability.
    table_cell(out, true, first_align, "      Source of ");
    for (const char* h : {"       Sums of", "    Degrees of", "          Mean", BLANK14, BLANK14})
        table_cell(out, false, ALIGN_CENTRE, "%s", h);
    out.end_row();
    table_cell(out, true, first_align, "      Variation ");
    for (const char* h :
         {"       Squares", "       Freedom", "       Squares", "       F Ratio", last})
        table_cell(out, false, ALIGN_CENTRE, "%s", h);
    out.end_row();
}

// Fills a row up to the table's six cells where a source has no F or mean square to show.
void blanks(Output& out, int count) {
    for (int i = 0; i < count; i++) table_cell(out, false, ALIGN_CENTRE, "%s", BLANK14);
}

}  // namespace

// Each variable is a group, and its available values from request.from to request.to, both
// included, are the observations. Groups may differ in size. On a refusal only the status, the
// groups and, for an empty group, its variable are meaningful.
OneWayAnova one_way_anova(const DataView& data, const AnovaRequest& request) {
    OneWayAnova r;
    r.groups = request.variables;
    int k = (int)r.groups.size();
    if (request.from > request.to) {
        r.status = ANOVA_FROM_AFTER_TO;
        return r;
    }
    if (k < 2) {
        r.status = k == 0 ? ANOVA_NO_VARIABLES : ANOVA_ONE_VARIABLE;
        return r;
    }
    std::vector<std::vector<float>> values(k);
    std::vector<double> mean(k);
    for (int g = 0; g < k; g++) {
        int v = r.groups[g];
        double sum = 0;
        for (int q = request.from; q <= request.to; q++)
            if (data.available(v, q)) {
                float x = data.at(v, q);
                values[g].push_back(x);
                sum += x;
            }
        // Stops here because the mean below would divide by zero.
        if (values[g].empty()) {
            r.status = ANOVA_EMPTY_GROUP;
            r.group = v;
            return r;
        }
        mean[g] = sum / values[g].size();
    }
    // Two passes in double: deviations from the group means, not sums of squares
    // less squared sums, which cancel away every digit for values far from zero.
    double weighted = 0, ssw = 0;
    // For groups 1 2 3 and 3 4 5 the means are 2 and 4, ssw is 2 + 2 = 4, the grand mean 18 / 6 =
    // 3 and ssb 3 + 3 = 6. With 1 and 4 degrees of freedom F is 6 / 1 = 6.
    for (int g = 0; g < k; g++) {
        r.observations += (int)values[g].size();
        // Mean times count gives back the group's sum, so a larger group weighs more in the grand
        // mean.
        weighted += mean[g] * values[g].size();
        for (float x : values[g]) ssw += (x - mean[g]) * (x - mean[g]);
    }
    double grand = weighted / r.observations;
    double ssb = 0;
    for (int g = 0; g < k; g++) ssb += values[g].size() * (mean[g] - grand) * (mean[g] - grand);
    r.between.ss = ssb;
    r.between.df = k - 1;
    r.within.ss = ssw;
    r.within.df = r.observations - k;
    // Set before the f_ratio call below, which divides by it; between.ms is filled in there.
    r.within.ms = ssw / r.within.df;
    r.total_ss = ssb + ssw;
    f_ratio(r.between, r.within, r.convergence);
    return r;
}

// Takes values already split into groups. It needs at least two groups and no empty one, since it
// divides by k - 1 and by each group's size; it does not check this itself. Unlike one_way_anova
// it gives the upper-tail probability, and NaN for F when there is no variance within the groups.
GroupAnova group_anova(const std::vector<std::vector<double>>& groups) {
    GroupAnova r;
    int k = (int)groups.size();
    double weighted = 0;
    for (const std::vector<double>& g : groups) {
        double sum = 0;
        for (double x : g) sum += x;
        double mean = sum / g.size();
        double squares = 0;
        for (double x : g) squares += (x - mean) * (x - mean);
        r.n.push_back((int)g.size());
        r.mean.push_back(mean);
        r.within.ss += squares;
        r.observations += (int)g.size();
        weighted += sum;
    }
    double grand = weighted / r.observations;
    for (int g = 0; g < k; g++) r.between.ss += r.n[g] * (r.mean[g] - grand) * (r.mean[g] - grand);
    r.between.df = k - 1;
    r.within.df = r.observations - k;
    r.between.ms = r.between.ss / r.between.df;
    // One value in every group makes df zero. The NaN then fails the > 0 test for F, and p becomes
    // NaN without a call to f_upper_p.
    r.within.ms = r.within.df > 0 ? r.within.ss / r.within.df : NAN;
    r.total_ss = r.between.ss + r.within.ss;
    r.between.f = r.within.ms > 0 ? r.between.ms / r.within.ms : NAN;
    r.p = std::isnan(r.between.f) ? NAN : f_upper_p(r.between.f, r.between.df, r.within.df);
    return r;
}

// Returns the category counted from 0. A category includes its lower boundary and not its upper
// one, except the last, which includes hi. From 0 to 10 in 4 categories, 2.4 gives 9.6 / 10 and
// category 0, 2.5 gives 10 / 10 and category 1, and 10 gives category 3. b must lie in lo to hi,
// and lo must be below hi.
int block_category(float b, float lo, float hi, int categories) {
    if (b == hi) return categories - 1;
    // b - lo and hi - lo of two floats, and their products with at most 100, are
    // exact in long double for values within 2^30 of each other's magnitude, so b
    // meets the boundary lo + c (hi - lo) / C exactly where it lies on it.
    long double offset = (long double)categories * ((long double)b - lo);
    long double span = (long double)hi - lo;
    // The quotient is rounded and may fall on the wrong side of a boundary. The loops below settle
    // it by comparing products, moving c down or up until c * span <= offset < (c + 1) * span,
    // within the valid categories.
    int c = (int)std::clamp(offset / span, 0.0L, (long double)(categories - 1));
    while (c > 0 && c * span > offset) c--;
    while (c + 1 < categories && (c + 1) * span <= offset) c++;
    return c;
}

namespace {

// The block's smallest and largest value in the range; false when it has none.
bool block_range(const DataView& data, const AnovaRequest& request, float* lo, float* hi) {
    // Until any is true *lo and *hi are not read, so the caller need not set them. They stay
    // untouched when the block has no value in the range.
    bool any = false;
    for (int q = request.from; q <= request.to; q++) {
        if (!data.available(request.block, q)) continue;
        float b = data.at(request.block, q);
        if (!any || b < *lo) *lo = b;
        if (!any || b > *hi) *hi = b;
        any = true;
    }
    return any;
}

// Every observation of a group beside a block value, with its category, and the
// sums and counts by group, by category and by cell (group t, category c at
// t * categories + c).
struct TwoWayCells {
    struct Observation {
        int group, category;
        float x;
    };
    // The single values are kept because the total sum of squares needs a second pass, once the
    // grand mean is known.
    std::vector<Observation> obs;
    std::vector<double> group_sum, category_sum, cell_sum;
    std::vector<int> group_n, category_n, cell_n;
};

// r must already hold the groups, the block, the category count and lo and hi. One row of the data
// can give an observation to several groups, all in the same category; a missing group value drops
// the row for that group only, a missing block value for all of them.
TwoWayCells collect_cells(const DataView& data, const AnovaRequest& request, const TwoWayAnova& r) {
    int k = (int)r.groups.size(), categories = r.categories;
    TwoWayCells cells;
    cells.group_sum.assign(k, 0);
    cells.category_sum.assign(categories, 0);
    cells.cell_sum.assign(k * categories, 0);
    cells.group_n.assign(k, 0);
    cells.category_n.assign(categories, 0);
    cells.cell_n.assign(k * categories, 0);
    for (int t = 0; t < k; t++)
        for (int q = request.from; q <= request.to; q++) {
            if (!data.available(r.groups[t], q) || !data.available(r.block, q)) continue;
            float x = data.at(r.groups[t], q);
            int c = block_category(data.at(r.block, q), r.lo, r.hi, categories);
            cells.obs.push_back({t, c, x});
            cells.group_sum[t] += x;
            cells.group_n[t]++;
            cells.category_sum[c] += x;
            cells.category_n[c]++;
            cells.cell_sum[t * categories + c] += x;
            cells.cell_n[t * categories + c]++;
        }
    return cells;
}

// Every group and every category must hold an observation, and every cell the
// same number as the first (one for the design without replication): the sums
// mean nothing otherwise. Every cell is checked whatever the first holds.
AnovaStatus check_cells(const TwoWayCells& cells, TwoWayAnova& r) {
    // Looks at whole groups first, then whole categories, then cells, so a variable with no usable
    // values is named as such and not as an unequal cell. It also sets r.replicates, which
    // two_way_sums and the printing rely on.
    int k = (int)r.groups.size(), categories = r.categories;
    for (int t = 0; t < k; t++)
        if (cells.group_n[t] == 0) {
            r.group = r.groups[t];
            return ANOVA_GROUP_WITHOUT_BLOCK;
        }
    for (int c = 0; c < categories; c++)
        if (cells.category_n[c] == 0) {
            // Counted from 1, as in the printed table of boundaries.
            r.category = c + 1;
            return ANOVA_EMPTY_CATEGORY;
        }
    // With two groups, two categories and counts 3 3 2 3, the third cell differs, and the refusal
    // names the second group and category 1. If the first cell is empty, the test for zero refuses
    // at that cell.
    r.replicates = cells.cell_n[0];
    for (int t = 0; t < k; t++)
        for (int c = 0; c < categories; c++)
            if (cells.cell_n[t * categories + c] != r.replicates || r.replicates == 0) {
                r.group = r.groups[t];
                r.category = c + 1;
                return ANOVA_UNBALANCED;
            }
    return ANOVA_OK;
}

// The sums of squares and degrees of freedom of every source. The error sum is a
// difference of the others: long double keeps the digits the subtraction cancels.
void two_way_sums(const TwoWayCells& cells, TwoWayAnova& r) {
    using Real = long double;
    // Run only after check_cells has returned ANOVA_OK: the means below divide by the group,
    // category and cell counts.
    int k = (int)r.groups.size(), categories = r.categories;
    Real total_sum = 0;
    for (int c = 0; c < categories; c++) {
        // Every observation falls in exactly one category, so the category totals alone add up to
        // the grand total and the full count.
        total_sum += cells.category_sum[c];
        r.observations += cells.category_n[c];
    }
    Real grand = total_sum / r.observations;
    std::vector<Real> group_mean(k), category_mean(categories);
    for (int t = 0; t < k; t++) group_mean[t] = cells.group_sum[t] / cells.group_n[t];
    for (int c = 0; c < categories; c++)
        category_mean[c] = cells.category_sum[c] / cells.category_n[c];
    Real sst = 0, ssa = 0, ssb = 0, ssi = 0;
    for (const TwoWayCells::Observation& o : cells.obs) sst += (o.x - grand) * (o.x - grand);
    for (int t = 0; t < k; t++)
        ssa += cells.group_n[t] * (group_mean[t] - grand) * (group_mean[t] - grand);
    for (int c = 0; c < categories; c++)
        ssb += cells.category_n[c] * (category_mean[c] - grand) * (category_mean[c] - grand);
    r.groups_source.ss = (double)ssa;
    r.groups_source.df = k - 1;
    r.blocks.ss = (double)ssb;
    r.blocks.df = categories - 1;
    // One value per cell leaves no spread inside the cells, so whatever groups and blocks do not
    // explain serves as the error. With 3 groups and 4 categories the degrees of freedom are 2 + 3
    // + 6 = 11, one less than the 12 observations.
    if (r.replicates == 1) {
        r.error.ss = (double)(sst - ssa - ssb);
        r.error.df = (k - 1) * (categories - 1);
        r.total_df = r.observations - 1;
    } else {
        for (int t = 0; t < k; t++)
            for (int c = 0; c < categories; c++) {
                int i = t * categories + c;
                Real cell_mean = cells.cell_sum[i] / cells.cell_n[i];
                // What is left of the cell's mean once the effects of its group and its category
                // are taken out; zero when the two effects simply add up.
                Real d = cell_mean - group_mean[t] - category_mean[c] + grand;
                ssi += cells.cell_n[i] * d * d;
            }
        r.interaction.ss = (double)ssi;
        r.interaction.df = (k - 1) * (categories - 1);
        r.error.ss = (double)(sst - ssa - ssb - ssi);
        // With 3 groups, 4 categories and 2 values per cell this is 12, and 2 + 3 + 6 + 12 = 23 is
        // the total's 24 - 1.
        r.error.df = k * categories * (r.replicates - 1);
        r.total_df = k * r.replicates * categories - 1;
    }
    r.total_ss = (double)sst;
    // The F ratios in two_way_anova divide by this, so it must be set before them.
    r.error.ms = r.error.ss / r.error.df;
}

}  // namespace

// Checks run from the request to the block to the cells, and the first that fails decides the
// status. A refusal returns r as filled so far: those from check_cells come with lo, hi and width
// set, which anova_go uses to print the boundaries all the same.
TwoWayAnova two_way_anova(const DataView& data, const AnovaRequest& request) {
    TwoWayAnova r;
    r.block = request.block;
    // A count out of range is brought to the nearest limit without a message; the printed title
    // shows the count in use.
    r.categories = std::clamp(request.categories, 1, MAX_CATEGORIES);
    auto refuse = [&r](AnovaStatus s) {
        r.status = s;
        return r;
    };
    if (request.from > request.to) return refuse(ANOVA_FROM_AFTER_TO);
    if (r.block < 0) return refuse(ANOVA_NO_BLOCK);
    // The block variable may be among the selected ones and is left out of the groups. The count
    // below is taken afterwards, so a block and one other variable are refused as one variable.
    for (int v : request.variables)
        if (v != r.block) r.groups.push_back(v);
    int k = (int)r.groups.size();
    if (k < 2) return refuse(k == 0 ? ANOVA_NO_VARIABLES : ANOVA_ONE_VARIABLE);
    if (data.count(r.block) < request.from) return refuse(ANOVA_BLOCK_BEFORE_RANGE);
    if (!block_range(data, request, &r.lo, &r.hi)) return refuse(ANOVA_NO_BLOCK_VALUES);
    // Equal ends would make the span zero, and block_category divides by it.
    if (r.lo == r.hi) return refuse(ANOVA_CONSTANT_BLOCK);
    // Used only for the printed boundaries; block_category works from lo and hi directly, so
    // rounding here cannot move an observation.
    r.width = ((double)r.hi - r.lo) / r.categories;

    TwoWayCells cells = collect_cells(data, request, r);
    if (AnovaStatus s = check_cells(cells, r); s != ANOVA_OK) return refuse(s);
    two_way_sums(cells, r);
    f_ratio(r.groups_source, r.error, r.convergence);
    f_ratio(r.blocks, r.error, r.convergence);
    // With one observation per cell the interaction has no sum of squares of its own, as it serves
    // as the error.
    if (r.replicates != 1) f_ratio(r.interaction, r.error, r.convergence);
    return r;
}

// Expects a result with status ANOVA_OK. Every row fills six cells, those without a figure with
// blanks.
void print_one_way(Workbench& wb, const OneWayAnova& r) {
    Output& out = wb.out;
    char title[TEXT_SIZE] = "One Way ANOVA on: ";
    append_names(title, wb, r.groups);
    out.print_line("anova", "One Way Analysis of Variance");
    out.open_table(6, title);
    print_header(out, ALIGN_RIGHT);
    out.print_rule(6);
    const AnovaSource& b = r.between;
    table_cell(out, true, ALIGN_RIGHT, " Between Groups ");
    number(out, ALIGN_CENTRE, b.ss);
    table_cell(out, false, ALIGN_CENTRE, "%14d", b.df);
    number(out, ALIGN_RIGHT, b.ms);
    number(out, ALIGN_CENTRE, b.f);
    number(out, ALIGN_RIGHT, probability_shown(b));
    out.end_row();
    const AnovaSource& w = r.within;
    table_cell(out, true, ALIGN_RIGHT, "  Within Groups ");
    number(out, ALIGN_CENTRE, w.ss);
    table_cell(out, false, ALIGN_CENTRE, "%14d", w.df);
    number(out, ALIGN_RIGHT, w.ms);
    blanks(out, 2);
    out.end_row();
    out.print_rule(6);
    table_cell(out, true, ALIGN_RIGHT, "          Total ");
    number(out, ALIGN_RIGHT, r.total_ss);
    // Equals the two rows above added up: (k - 1) + (observations - k).
    table_cell(out, false, ALIGN_CENTRE, "%14d", r.observations - 1);
    blanks(out, 3);
    out.end_row();
    out.close_table(6);
}

// Needs lo, width and categories but no sums, so it also works for a result refused because of its
// cells.
void print_block_boundaries(Workbench& wb, const TwoWayAnova& r) {
    Output& out = wb.out;
    char title[TEXT_SIZE] = "Two Way ANOVA on: ";
    append_names(title, wb, r.groups);
    size_t used = strlen(title);
    snprintf(title + used, sizeof title - used, " ( Block is %s, %d categories) ",
             wb.data.variables[r.block].name, r.categories);
    out.print_line("anova", title);
    out.open_table(2, "Block Boundaries");
    table_cell(out, true, ALIGN_CENTRE, "Category");
    table_cell(out, false, ALIGN_CENTRE, "            Bounds              ");
    out.end_row();
    out.print_rule(2);
    for (int c = 1; c <= r.categories; c++) {
        table_cell(out, true, ALIGN_CENTRE, "%8d", c);
        // With lo 0 and width 2.5 the second row reads 2.500 to 5.000. A block value of exactly 5
        // counts in the third row's category, unless the second is the last.
        table_cell(out, false, ALIGN_CENTRE, "%14.3f to %-14.3f", r.lo + (c - 1) * r.width,
                   r.lo + c * r.width);
        out.end_row();
    }
    out.close_table(2);
}

// The names of the variables and the block are not repeated here; print_block_boundaries has
// already printed them.
void print_two_way(Workbench& wb, const TwoWayAnova& r) {
    Output& out = wb.out;
    out.open_table(6, r.replicates == 1 ? "Two Way ANOVA (1 observation per cell)"
                                        : "Two Way ANOVA (Multiple observations per cell)");
    print_header(out, ALIGN_CENTRE);
    out.print_rule(6);
    // The tested sources show F and its probability; the error row is what they are tested against
    // and leaves both cells blank.
    auto row = [&out](const char* label, const AnovaSource& s, bool tested) {
        table_cell(out, true, ALIGN_RIGHT, "%s", label);
        number(out, ALIGN_RIGHT, s.ss);
        table_cell(out, false, ALIGN_CENTRE, "%14d", s.df);
        number(out, ALIGN_RIGHT, s.ms);
        if (tested) {
            number(out, ALIGN_RIGHT, s.f);
            number(out, ALIGN_RIGHT, probability_shown(s));
        } else {
            blanks(out, 2);
        }
        out.end_row();
    };
    row(" Between Groups ", r.groups_source, true);
    row(" Between Blocks ", r.blocks, true);
    // Left out with one observation per cell, where two_way_anova computes no interaction.
    if (r.replicates != 1) row("    Interaction ", r.interaction, true);
    row("          Error ", r.error, false);
    out.print_rule(6);
    table_cell(out, true, ALIGN_RIGHT, "          Total ");
    number(out, ALIGN_RIGHT, r.total_ss);
    table_cell(out, false, ALIGN_CENTRE, "%14d", r.total_df);
    blanks(out, 3);
    out.end_row();
    out.close_table(6);
}

namespace {

// The counterpart of number() for the table of the split by group, with format_statistic choosing
// the form of the figure.
void statistic(Output& out, int align, double value) {
    char text[TEXT_SIZE];
    format_statistic(text, sizeof text, value);
    out.next_cell(text, align);
}

// y is the variable analysed and g the one whose codes split it. groups must be the split that r
// was computed from, since its group means are printed under the table.
void print_group_anova(Workbench& wb, int y, int g, const GroupSplit& groups, const GroupAnova& r) {
    Output& out = wb.out;
    char title[TEXT_SIZE];
    snprintf(title, sizeof title, "One Way ANOVA of %s by %s", wb.data.variables[y].name,
             wb.data.variables[g].name);
    // The title stays out of the standard log: the line names the variables too.
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "One Way Analysis of Variance of %s by %s",
             wb.data.variables[y].name, wb.data.variables[g].name);
    out.print_line("anova", line);
    out.open_table(6, title);
    print_header(out, ALIGN_RIGHT, "       p-value");
    out.print_rule(6);
    table_cell(out, true, ALIGN_RIGHT, " Between Groups ");
    statistic(out, ALIGN_RIGHT, r.between.ss);
    table_cell(out, false, ALIGN_CENTRE, "%14d", r.between.df);
    statistic(out, ALIGN_RIGHT, r.between.ms);
    statistic(out, ALIGN_RIGHT, r.between.f);
    char p[TEXT_SIZE];
    format_p_value(p, sizeof p, r.p);
    out.next_cell(p, ALIGN_RIGHT);
    out.end_row();
    table_cell(out, true, ALIGN_RIGHT, "  Within Groups ");
    statistic(out, ALIGN_RIGHT, r.within.ss);
    table_cell(out, false, ALIGN_CENTRE, "%14d", r.within.df);
    statistic(out, ALIGN_RIGHT, r.within.ms);
    blanks(out, 2);
    out.end_row();
    out.print_rule(6);
    table_cell(out, true, ALIGN_RIGHT, "          Total ");
    statistic(out, ALIGN_RIGHT, r.total_ss);
    table_cell(out, false, ALIGN_CENTRE, "%14d", r.observations - 1);
    blanks(out, 3);
    out.end_row();
    out.close_table(6);

    print_group_means(out, groups);
}

// anova Y by G: one variable, split by another's codes.
void anova_by_group(Workbench& wb, Host& host, const AnovaRequest& r) {
    // Returns nothing, so "return refuse(...)" both shows the box and leaves the function.
    auto refuse = [&host](const char* first, const char* second) {
        host.dialogs.alert(first, second, "");
    };
    if (r.from > r.to) return refuse("From Value Great than To Value", "");
    if (r.variables.size() != 1)
        return refuse("Choose one variable to split by the group variable",
                      "(ANOVA by group compares its values in each group)");
    int y = r.variables[0];
    if (y == r.group) return refuse("A variable cannot be split by itself", "");
    GroupSplit groups = split_by_group(wb, wb.view(), y, r.group, r.from, r.to);
    // One group would leave zero degrees of freedom between groups, and group_anova divides by
    // them.
    if (groups.codes.size() < 2)
        return refuse("The group variable has fewer than two codes in the range",
                      "(there is nothing to compare)");
    // The message spells the limit out, so it has to change together with MAX_GROUPS.
    if (groups.codes.size() > MAX_GROUPS)
        return refuse("Too many codes in the group variable", "(at most 100 groups)");
    GroupAnova a = group_anova(groups.values);
    host.state.show_status("Displaying ANOVA Table");
    print_group_anova(wb, y, r.group, groups, a);
    // As many observations as groups: the table above was printed with NaN for F and p, and the
    // warning tells why.
    if (a.within.df == 0)
        host.dialogs.warn("Every group holds one value", "(F needs two values or more in a group)",
                          "");
}

// The box for a refusal; false when there is none.
bool alert_refusal(const Workbench& wb, Host& host, AnovaStatus status, int group, int category) {
    // A negative group means that no variable is to be named. category counts from 1 and is read
    // only for the empty category and unequal cells.
    const char* name = group >= 0 ? wb.data.variables[group].name : "";
    char number[TEXT_SIZE];
    // There is no default case: a status added without one here would return true and stop the
    // command with no box shown.
    switch (status) {
        case ANOVA_OK: return false;
        case ANOVA_FROM_AFTER_TO:
            host.dialogs.alert("From Value Great than To Value", "", "");
            break;
        case ANOVA_NO_VARIABLES: host.dialogs.alert("No variables Selected", "", ""); break;
        case ANOVA_ONE_VARIABLE:
            host.dialogs.alert("ANOVA Requires at Least Two Variables", "", "");
            break;
        case ANOVA_EMPTY_GROUP:
            host.dialogs.alert("The following Variable has no Observations in Current Range:", name,
                               "");
            break;
        case ANOVA_NO_BLOCK:
            host.dialogs.alert("No Block Variable Selected for Two Way Anova", "", "");
            break;
        case ANOVA_BLOCK_BEFORE_RANGE:
            host.dialogs.alert("No Block Variable Observations in Range", "", "");
            break;
        case ANOVA_NO_BLOCK_VALUES:
            host.dialogs.alert("No observations for Block Variable in Boundaries", "", "");
            break;
        case ANOVA_CONSTANT_BLOCK:
            host.dialogs.alert("No variation in Block Variable", "Just do One Way Anova?", "");
            break;
        case ANOVA_GROUP_WITHOUT_BLOCK:
            host.dialogs.alert("No observations in the Following Variable", name, "");
            break;
        case ANOVA_EMPTY_CATEGORY:
            snprintf(number, sizeof number, "%d", category);
            host.dialogs.alert("No Observations in the following category of Block Variable",
                               number, "");
            break;
        case ANOVA_UNBALANCED:
            snprintf(number, sizeof number, "Variable %s, Block Category %d", name, category);
            host.dialogs.alert("Cells hold Unequal Numbers of Observations", number,
                               "(Two Way ANOVA needs the same number in every cell)");
            break;
    }
    return true;
}

}  // namespace

// Runs one request from start to end. The range comes from the RangeCommand and not from the
// request as given, so a copy takes the new bounds before anything is computed.
void anova_go(Workbench& wb, Host& host, const AnovaRequest& given) {
    RangeCommand command(wb, host, "anova", given, RANGE_NOT_BUSY);
    AnovaRequest request = given;
    request.from = command.from;
    request.to = command.to;
    // A group variable counts only in one-way mode; a negative one means that the selected
    // variables themselves are compared.
    if (request.mode == ANOVA_ONE_WAY && request.group >= 0) {
        host.state.show_status("Doing One Way ANOVA");
        anova_by_group(wb, host, request);
    } else if (request.mode == ANOVA_ONE_WAY) {
        host.state.show_status("Doing One Way ANOVA");
        OneWayAnova r = one_way_anova(wb.view(), request);
        // No one-way refusal names a category, hence the 0.
        if (!alert_refusal(wb, host, r.status, r.group, 0)) {
            warn_unconverged(host.dialogs, r.convergence);
            host.state.show_status("Displaying ANOVA Table");
            print_one_way(wb, r);
        }
    } else {
        host.state.show_status("Doing Two Way ANOVA");
        TwoWayAnova r = two_way_anova(wb.view(), request);
        // Relies on the order of the statuses: those from ANOVA_GROUP_WITHOUT_BLOCK on must be the
        // ones found after the boundaries are known. A status for an earlier check has to be
        // declared before it, or boundaries never computed would be printed.
        bool bounded = r.status == ANOVA_OK || r.status >= ANOVA_GROUP_WITHOUT_BLOCK;
        // Comes before the refusal box, so a category number named there can be looked up in the
        // table.
        if (bounded) print_block_boundaries(wb, r);
        if (!alert_refusal(wb, host, r.status, r.group, r.category)) {
            warn_unconverged(host.dialogs, r.convergence);
            host.state.show_status("Displaying ANOVA Table");
            print_two_way(wb, r);
        }
    }
    // Reached after a refusal as well as after a table, since no path above returns early.
    host.state.show_status(WAITING);
}
