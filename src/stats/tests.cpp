/*
 * Computes and prints a sign test of pairs, a pooled t test of two means and the Durbin-Watson
 * ratio. Each command takes the same path: a RangeCommand settles the range, a function that needs
 * only a DataView computes a result with a status, and the command turns a refusal into an alert
 * or prints a two-column table. The computing functions show no box themselves; the two that
 * evaluate probabilities count non-convergence in their result, and the command warns of it before
 * printing. A t test given a group variable leaves this path for run_group_test.
 */
#include "stats/tests.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "stats/group_commands.h"
#include "workbench/range_command.h"
#include "workbench/workbench.h"

namespace {

const char RANGE_REFUSAL[] = "From Value greater than To Value";
const char NO_PAIR[] = "You have to choose two variables to perform the test on";

// A row of two centred cells, the value formatted.
void row(Output& out, const char* label, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void row(Output& out, const char* label, const char* format, ...) {
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out.first_cell(label, ALIGN_CENTRE);
    out.next_cell(text, ALIGN_CENTRE);
    out.end_row();
}

// A row whose value is a number after a prefix ("t = "); the cell is the last of
// its row, so only an undefined value changes its form.
void number_row(Output& out, const char* label, const char* prefix, double value, int decimals) {
    char number[TEXT_SIZE];
    format_number(number, value, 1, decimals, ANY_ROOM);
    row(out, label, "%s%s", prefix, number);
}

const char* name(const Workbench& wb, int v) { return wb.data.variables[v].name; }

// The values of v at From .. To that exist and are not missing.
std::vector<float> available_values(const DataView& data, int v, int from, int to) {
    std::vector<float> values;
    for (int q = from; q <= to; q++)
        if (data.available(v, q)) values.push_back(data.at(v, q));
    return values;
}

// The corrected two-pass variance with divisor n - 1, in double.
void mean_and_variance(const std::vector<float>& x, double& mean, double& variance) {
    // Needs at least two values, since the divisor is n - 1; means_test refuses smaller samples
    // before calling.
    double sum = 0;
    for (float v : x) sum += v;
    mean = sum / x.size();
    // In exact arithmetic d is zero; what it gathers is the rounding error of the mean, and taking
    // d * d / n from d2 removes that error's effect. For 1, 2, 6 the mean is 3, d is 0, d2 is 4 +
    // 1 + 9 = 14 and the variance 14 / 2 = 7.
    double d = 0, d2 = 0;
    for (float v : x) {
        d += v - mean;
        d2 += (v - mean) * (v - mean);
    }
    variance = (d2 - d * d / x.size()) / (x.size() - 1);
}

// The request over the command's range, held within the counters.
TestRequest within_range(const RangeCommand& command, const TestRequest& given) {
    TestRequest r = given;
    r.from = command.from;
    r.to = command.to;
    return r;
}

}  // namespace

// Tails of g successes in m trials, from P(X >= g) = I_p(g, m - g + 1). The beta's parameters must
// be positive, so the tail that covers every outcome (upper at g = 0, lower at g = m) is set to 1
// without a call. With g = 8, m = 10, p = 0.5 the upper tail is 56 / 1024 = 0.055 and the lower
// 0.989, giving 0.055 one-sided and 0.109 two-sided.
BinomialTails binomial_tails(int g, int m, float p, Convergence& convergence) {
    float upper =
        g >= 1 ? convergence.note(incomplete_beta((float)g, (float)(m - g + 1), p)) : 1.0f;
    // P(X <= g) = 1 - I_p(g + 1, m - g), taken as its complement directly.
    float lower = g < m ? convergence.note(beta_upper(g + 1, m - g, p, 1.0 - p)) : 1.0f;
    float one = std::min(upper, lower);
    // Both tails include g itself, so near the centre twice the smaller one can pass 1: g = 5 of m
    // = 10 at p = 0.5 has tails of 0.623 each, and the cap makes the result 1.
    return {one, std::min(1.0f, 2 * one)};
}

namespace {

// The refusals both two-variable tests share, in the order they are checked.
TestStatus check_pair(const TestRequest& request) {
    // The test for first >= 0 keeps two unmade choices, which may be equal negatives, from being
    // reported as the same variable; they fall to the next line.
    if (request.first >= 0 && request.first == request.second) return TEST_SAME_VARIABLE;
    if (request.first < 0 || request.second < 0) return TEST_NO_CHOICE;
    if (request.from > request.to) return TEST_FROM_AFTER_TO;
    return TEST_OK;
}

}  // namespace

SignTest sign_test(const DataView& data, const TestRequest& request) {
    SignTest r;
    r.status = check_pair(request);
    if (r.status != TEST_OK) return r;
    const float* a = data.values(request.first).data();
    const float* b = data.values(request.second).data();
    for (int q = request.from; q <= request.to; q++) {
        // Paired samples: a value missing on either side removes the whole pair, unlike in
        // means_test.
        if (!data.available(request.first, q) || !data.available(request.second, q)) continue;
        r.n++;
        // Observations are numbered from 1, the arrays from 0.
        float x = a[q - 1], y = b[q - 1];
        if (x > y) r.greater++;
        if (x < y) r.less++;
        if (x == y) r.equal++;
    }
    // This also catches a range with no complete pair, where both counts are 0, so that m below is
    // at least 1 and can divide.
    if (r.equal == r.n) {
        r.status = TEST_ALL_EQUAL;
        return r;
    }
    int m = r.n - r.equal;
    r.small_sample = m <= SMALL_SIGN_TEST;
    r.p = request.null_p;
    r.phat = (double)r.greater / m;
    // The normal approximation, with the spread taken under the null p; it is only reported, as
    // the probabilities come from the binomial tails. With 8 greater, 2 less and 3 equal, m is 10,
    // phat 0.8, and for p = 0.5 z is 0.3 / sqrt(0.025) = 1.897.
    r.z = (r.phat - r.p) / std::sqrt(r.p * (1 - r.p) / m);
    BinomialTails tails = binomial_tails(r.greater, m, (float)r.p, r.convergence);
    r.one_sided = tails.one_sided;
    r.two_sided = tails.two_sided;
    return r;
}

MeansTest means_test(const DataView& data, const TestRequest& request) {
    MeansTest r;
    r.status = check_pair(request);
    if (r.status != TEST_OK) return r;
    // Independent samples: a missing value removes only itself.
    std::vector<float> x = available_values(data, request.first, request.from, request.to);
    std::vector<float> y = available_values(data, request.second, request.from, request.to);
    r.n1 = (int)x.size();
    r.n2 = (int)y.size();
    // Two values in each sample keep both n - 1 divisors above zero and df at 2 or more.
    if (r.n1 <= 1 || r.n2 <= 1) {
        r.status = TEST_TOO_FEW;
        return r;
    }
    mean_and_variance(x, r.mean1, r.variance1);
    mean_and_variance(y, r.mean2, r.variance2);
    r.df = r.n1 + r.n2 - 2;
    // The variances are weighted by their degrees of freedom: sizes 3 and 5 with variances 7 and 4
    // pool to (14 + 16) / 6 = 5, and means 3 apart then give t = 3 / sqrt(5 * (1/3 + 1/5)) =
    // 1.837.
    double pooled = ((r.n1 - 1) * r.variance1 + (r.n2 - 1) * r.variance2) / r.df;
    r.t = (r.mean1 - r.mean2) / std::sqrt(pooled * (1.0 / r.n1 + 1.0 / r.n2));
    r.prob_t = r.convergence.note(t_two_sided(r.t, r.df));
    return r;
}

DurbinWatson durbin_watson(const DataView& data, const TestRequest& request) {
    DurbinWatson r;
    if (request.first < 0) {
        r.status = TEST_NO_CHOICE;
        return r;
    }
    std::span<const float> values = data.values(request.first);
    int count = (int)values.size();
    // Both ends are cut to the variable's length, so a range wholly past the data shrinks to its
    // last observation: 30 to 50 of 20 values becomes 20 to 20, refused below as too few and not
    // as a reversed range.
    r.from = std::min(request.from, count);
    r.to = std::min(request.to, count);
    if (r.to < r.from) {
        r.status = TEST_FROM_AFTER_TO;
        return r;
    }
    std::vector<float> e;
    // An empty variable has made both ends 0; starting at 1 keeps q - 1 from being negative, and
    // the loop then runs no times.
    for (int q = std::max(r.from, 1); q <= r.to; q++)
        if (!data.is_missing(values[q - 1])) e.push_back(values[q - 1]);
    r.n = (int)e.size();
    if (r.n <= 1) {
        r.status = TEST_TOO_FEW;
        return r;
    }
    // The loop starts at the second value, so the first one's square is entered here. The values
    // are used as they stand, with no mean taken off, and those either side of a missing one count
    // as neighbours. For 1, -1, 2 the differences give 4 + 9 = 13, the squares 6, and d is 2.167.
    double differences = 0, squares = (double)e[0] * e[0];
    for (int i = 1; i < r.n; i++) {
        double d = (double)e[i] - e[i - 1];
        differences += d * d;
        squares += (double)e[i] * e[i];
    }
    r.d = differences / squares;
    return r;
}

// Expects a result of status TEST_OK: a refused one returned before its ratio, z and tails were
// computed.
void print_sign_test(Workbench& wb, const TestRequest& request, const SignTest& r) {
    Output& out = wb.out;
    out.open_table(2, "Sign Test Results");
    row(out, "Variable 1          ", "%s", name(wb, request.first));
    row(out, "Variable 2          ", "%s", name(wb, request.second));
    row(out, "Total Observations  ", "%d", r.n);
    row(out, "Var 1 > Var 2       ", "%d", r.greater);
    row(out, "Var 1 < Var 2       ", "%d", r.less);
    row(out, "Var 1 = Var 2       ", "%d", r.equal);
    out.print_rule(2);
    number_row(out, "Null Hypothesis     ", "p = ", r.p, 3);
    number_row(out, "Sample Ratio        ", "phat = ", r.phat, 3);
    number_row(out, "Test statistic      ", "z = ", r.z, 3);
    // This is the smaller tail, whichever side it lies on; phat against p tells the direction.
    number_row(out, "One Sided Reject    ", "", r.one_sided, 3);
    number_row(out, "Two Sided Reject    ", "", r.two_sided, 3);
    out.close_table(2);
}

void print_means_test(Workbench& wb, const TestRequest& request, const MeansTest& r) {
    Output& out = wb.out;
    out.open_table(2, "Test for Equality of Means");
    row(out, "Variable 1          ", "%s", name(wb, request.first));
    row(out, "Variable 2          ", "%s", name(wb, request.second));
    number_row(out, "Mean of Var 1       ", "", r.mean1, 6);
    number_row(out, "Mean of Var 2       ", "", r.mean2, 6);
    number_row(out, "Variance of Var 1   ", "", r.variance1, 6);
    number_row(out, "Variance of Var 2   ", "", r.variance2, 6);
    out.print_rule(2);
    row(out, "Degrees of Freedom  ", "%d, %d, %d", r.n1 - 1, r.n2 - 1, r.df);
    number_row(out, "T Statistic         ", "t = ", r.t, 3);
    // Two samples without variance leave t, and so its probability, undefined.
    number_row(out, "Confidence          ", "Prob(t) = ", std::isfinite(r.t) ? r.prob_t : NAN, 3);
    out.close_table(2);
}

void print_durbin_watson(Workbench& wb, const TestRequest& request, const DurbinWatson& r) {
    Output& out = wb.out;
    out.open_table(2, "Durban-Watson Test");
    row(out, "Variable            ", "%s", name(wb, request.first));
    out.print_rule(2);
    row(out, "Degrees of Freedom  ", "%d", r.n);
    number_row(out, "Test  Statistic     ", "", r.d, 6);
    out.close_table(2);
}

void sign_test_go(Workbench& wb, Host& host, const TestRequest& given) {
    RangeCommand command(wb, host, "signtest", given, RANGE_NOT_BUSY);
    TestRequest request = within_range(command, given);
    SignTest r = sign_test(wb.view(), request);
    switch (r.status) {
        case TEST_SAME_VARIABLE:
            host.dialogs.alert("There is little point in Sign Testing a variable against itself",
                               "(I'm not going to bother)", "");
            return;
        case TEST_NO_CHOICE: host.dialogs.alert(NO_PAIR, "", ""); return;
        case TEST_FROM_AFTER_TO: host.dialogs.alert(RANGE_REFUSAL, "", ""); return;
        case TEST_ALL_EQUAL:
            host.dialogs.alert("All Observations are Equal", "(Can't perform the test)", "");
            return;
        default: break;
    }
    // The tails are exact; what a small sample costs is power, not accuracy.
    if (r.small_sample)
        host.dialogs.warn("Warning: You have selected a small number of observations!",
                          "The test is exact, but on so few untied pairs",
                          "it has little power to reject the null hypothesis.");
    warn_unconverged(host.dialogs, r.convergence);
    print_sign_test(wb, request, r);
}

void means_test_go(Workbench& wb, Host& host, const TestRequest& given) {
    RangeCommand command(wb, host, "ttest", given, RANGE_NOT_BUSY);
    // A group variable takes the place of the second sample: this branch does not read
    // given.second, and it passes the range as given, not as command holds it.
    if (given.group >= 0) {
        std::vector<int> y;  // none when Sample One has no choice: the group test's alert
        if (given.first >= 0) y.push_back(given.first);
        run_group_test(wb, host, {GROUP_T_TEST, y, given.group, given.from, given.to});
        return;
    }
    TestRequest request = within_range(command, given);
    MeansTest r = means_test(wb.view(), request);
    switch (r.status) {
        case TEST_SAME_VARIABLE:
            host.dialogs.alert("I can tell you right now that they're equal",
                               "(You selected the same variable twice)", "");
            return;
        case TEST_NO_CHOICE: host.dialogs.alert(NO_PAIR, "", ""); return;
        case TEST_FROM_AFTER_TO: host.dialogs.alert(RANGE_REFUSAL, "", ""); return;
        case TEST_TOO_FEW:
            host.dialogs.alert("Not enough degrees of freedom in data", "Sadly, I can't go on", "");
            return;
        default: break;
    }
    warn_unconverged(host.dialogs, r.convergence);
    print_means_test(wb, request, r);
    // Welch's test does not assume equal variances, so it needs the samples themselves; they are
    // gathered again because MeansTest keeps only their summaries.
    print_welch_table(wb.out, available_values(wb.view(), request.first, request.from, request.to),
                      available_values(wb.view(), request.second, request.from, request.to));
}

void durbin_watson_go(Workbench& wb, Host& host, const TestRequest& given) {
    RangeCommand command(wb, host, "durbinwatson", given, RANGE_NOT_BUSY);
    TestRequest request = within_range(command, given);
    DurbinWatson r = durbin_watson(wb.view(), request);
    // The range cut to the variable's length goes back to the workbench, even when the test is
    // then refused. Without a variable, durbin_watson returns before setting from and to, so there
    // is nothing to store.
    if (r.status != TEST_NO_CHOICE) {
        wb.range.from = r.from;
        wb.range.to = r.to;
    }
    switch (r.status) {
        case TEST_NO_CHOICE:
            host.dialogs.alert("You have to choose a variable to perform the test on", "", "");
            return;
        case TEST_FROM_AFTER_TO: host.dialogs.alert(RANGE_REFUSAL, "", ""); return;
        case TEST_TOO_FEW: host.dialogs.alert("Not enough degress of freedom", "", ""); return;
        default: break;
    }
    print_durbin_watson(wb, request, r);
}
