#include "stats/summarize.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "core/busy_scope.h"
#include "core/parallel.h"
#include "stats/group_commands.h"
#include "workbench/range_command.h"
#include "workbench/workbench.h"

namespace {

// A float's bits as an unsigned key in the floats' order (the two zeros as one:
// adding +0 turns -0 into +0 and leaves every other value as it is).
uint32_t order_key(float x) {
    x += 0.0f;
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u ^ ((uint32_t)((int32_t)u >> 31) | 0x80000000u);
}

// The values at the given ranks (0-based, ascending) of the n values at s as a
// full sort would order them, from a count of the values in buckets that follow
// their order (bucket_of never decreases as the value grows): the count finds
// the bucket of each rank, and selection within the few buckets gathered gives
// the value. False, with nothing found, when a wanted bucket holds more than
// `most` values.
template <class Bucket>
bool select_ranks(const float* s, size_t n, const std::vector<uint32_t>& count, Bucket bucket_of,
                  const int* rank, int ranks, float* out, size_t most) {
    int bucket[6], within[6];
    uint32_t below = 0;
    size_t b = 0;
    for (int r = 0; r < ranks; r++) {
        while (below + count[b] <= (uint32_t)rank[r]) below += count[b++];
        if (count[b] > most) return false;
        bucket[r] = (int)b;
        within[r] = rank[r] - (int)below;
    }
    // Each wanted bucket's values, gathered in one pass.
    std::vector<uint8_t> slot(count.size(), 0);
    std::vector<float> gathered[6];
    int buckets = 0;
    for (int r = 0; r < ranks; r++)
        if (!slot[bucket[r]]) {
            gathered[buckets].reserve(count[bucket[r]]);
            slot[bucket[r]] = (uint8_t)++buckets;
        }
    for (size_t k = 0; k < n; k++)
        if (int g = slot[bucket_of(s[k])]) gathered[g - 1].push_back(s[k]);
    for (int r = 0; r < ranks; r++) {
        std::vector<float>& values = gathered[slot[bucket[r]] - 1];
        std::nth_element(values.begin(), values.begin() + within[r], values.end());
        out[r] = values[within[r]];
    }
    return true;
}

// Buckets of equal width from the smallest value to the largest, about one for
// every four values: the ranks of the quartiles then fall in buckets of a few
// values each, unless a few values lie far from the rest. Monotone, since the
// difference, the product and the truncation all are.
struct LinearBuckets {
    double low = 0, scale = 0;
    uint32_t last = 0;  // the number of buckets less one
    LinearBuckets(float smallest, float largest, size_t n) {
        last = (uint32_t)std::clamp<size_t>(n / 4, 16, 1 << 17) - 1;
        low = smallest;
        double width = (double)largest - low;
        scale = width > 0 ? last / width : 0;
    }
    uint32_t operator()(float x) const {
        double d = ((double)x - low) * scale;
        return d < last ? (uint32_t)d : last;
    }
};

// The same by buckets of equal ranges of the values' keys, for values that
// linear buckets serve badly: wide apart, infinite or not numbers. The count goes
// to four tables in turn: values of one bucket in a row would otherwise wait on
// each other's increment. A value that is not a number lies beyond the smallest
// and largest but not beyond the keys: with one (numbers false) the buckets cut
// all the keys.
void ranks_by_keys(const float* s, size_t n, float smallest, float largest, bool numbers,
                   const int* rank, int ranks, float* out) {
    const uint32_t low = numbers ? order_key(smallest) : 0;
    const uint32_t span = numbers ? order_key(largest) - low : UINT32_MAX;
    int bits = std::clamp((int)std::bit_width(n) - 4, 4, 16);
    int shift = std::max(0, (int)std::bit_width(span) - bits);
    const size_t BUCKETS = (size_t)(span >> shift) + 1;
    auto bucket_of = [&](float x) { return (order_key(x) - low) >> shift; };
    std::vector<uint32_t> counts(4 * BUCKETS, 0);
    uint32_t* count[4] = {counts.data(), counts.data() + BUCKETS, counts.data() + 2 * BUCKETS,
                          counts.data() + 3 * BUCKETS};
    size_t k = 0;
    for (; k + 4 <= n; k += 4)
        for (int t = 0; t < 4; t++) count[t][bucket_of(s[k + t])]++;
    for (; k < n; k++) count[0][bucket_of(s[k])]++;
    for (size_t b = 0; b < BUCKETS; b++) count[0][b] += count[1][b] + count[2][b] + count[3][b];
    counts.resize(BUCKETS);
    select_ranks(s, n, counts, bucket_of, rank, ranks, out, SIZE_MAX);
}

// The median and the quartiles need at most six ranks of the sorted values: those
// of m, q and t, and a neighbour of each when it falls between two. `linear`
// holds the count of the values in `buckets`, or nothing when they were not
// counted so.
void order_statistics(const float* s, int n, bool numbers, const LinearBuckets& buckets,
                      const std::vector<uint32_t>& linear, VariableSummary& r) {
    if (n == 0) {
        r.median = r.first_quartile = r.third_quartile = NAN;
        return;
    }
    int m = n / 2, q = n / 4, t = (3 * n) / 4;
    bool between = (n - 1) % 4 != 0;
    std::vector<int> wanted = {q, m, t};
    if (n % 2 == 0) wanted.push_back(m - 1);
    if (between) {
        wanted.push_back(q + 1);
        wanted.push_back(t - 1);
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    float found[6];
    // Linear buckets give way to the keys' when a quartile's bucket is crowded.
    if (linear.empty() || !select_ranks(s, (size_t)n, linear, buckets, wanted.data(),
                                        (int)wanted.size(), found, 64 + (size_t)n / 64))
        ranks_by_keys(s, (size_t)n, r.smallest, r.largest, numbers, wanted.data(),
                      (int)wanted.size(), found);
    auto rank = [&](int k) {
        return found[std::lower_bound(wanted.begin(), wanted.end(), k) - wanted.begin()];
    };
    r.median = n % 2 ? rank(m) : (float)(((double)rank(m - 1) + rank(m)) / 2.0);
    if (!between) {
        r.first_quartile = rank(q);
        r.third_quartile = rank(t);
    } else {
        r.first_quartile = (float)(rank(q) + 0.25 * ((double)rank(q + 1) - rank(q)));
        r.third_quartile = (float)(rank(t - 1) + 0.75 * ((double)rank(t) - rank(t - 1)));
    }
}

// The count, sum and extremes of the values that are not `missing`, with no
// branch on a value: a missing one adds +0 (the sum, begun at +0, is never -0,
// so that changes no bit) and passes over the extremes.
struct RealValues {
    double sum = 0;
    int count = 0;
    bool numbers = true;  // none is a NaN
    float smallest = INFINITY, largest = -INFINITY;
};

// Kept apart, so that the loop's sums stay in registers.
[[gnu::noinline]] RealValues real_values(const float* values, int n, float missing) {
    double sum = 0;
    int count = 0;
    bool numbers = true;
    float smallest = INFINITY, largest = -INFINITY;
    for (int k = 0; k < n; k++) {
        float x = values[k];
        bool real = x != missing;
        count += real;
        numbers &= x == x || !real;
        sum += real ? (double)x : 0.0;
        smallest = real && x < smallest ? x : smallest;
        largest = real && x > largest ? x : largest;
    }
    return {sum, count, numbers, smallest, largest};
}

// The sums of the absolute, second, third and fourth powers of the deviations
// about the mean, in order; with `in_bucket`, the same pass counts each value in
// its bucket. Kept apart, so that the sums stay in registers.
struct Moments {
    double abs_dev = 0, squares = 0, cubes = 0, fourths = 0;
};

[[gnu::noinline]] Moments central_moments(const float* s, int n, double mean,
                                          const LinearBuckets& buckets, uint32_t* in_bucket) {
    double abs_dev = 0, squares = 0, cubes = 0, fourths = 0;
    auto sums = [&](auto count_bucket) {
        for (int k = 0; k < n; k++) {
            double e = s[k] - mean, e2 = e * e;
            abs_dev += std::fabs(e);
            squares += e2;
            cubes += e2 * e;
            fourths += e2 * e2;
            count_bucket(s[k]);
        }
    };
    if (in_bucket)
        sums([&](float x) { in_bucket[buckets(x)]++; });
    else
        sums([](float) {});
    return {abs_dev, squares, cubes, fourths};
}

void print_counts(Output& out, const char* label, const std::vector<VariableSummary>& rows,
                  int VariableSummary::*field) {
    char cell[TEXT_SIZE];
    out.first_cell(label, ALIGN_RIGHT);
    for (const VariableSummary& r : rows) {
        snprintf(cell, sizeof cell, "%14i", r.*field);
        out.next_cell(cell, ALIGN_CENTRE);
    }
    out.end_row();
}

// A statistic that rests on nothing is undefined whatever number the arithmetic
// left: all but the sum with no real value, the standardised moments with no
// spread.
double shown(const VariableSummary& r, float VariableSummary::*field) {
    bool moment = field == &VariableSummary::skewness || field == &VariableSummary::kurtosis;
    if ((r.real == 0 && field != &VariableSummary::sum) || (moment && !(r.std_dev > 0))) return NAN;
    return r.*field;
}

void print_values(Output& out, const char* label, const std::vector<VariableSummary>& rows,
                  float VariableSummary::*field) {
    char cell[TEXT_SIZE];
    out.first_cell(label, ALIGN_RIGHT);
    for (const VariableSummary& r : rows) {
        format_number(cell, shown(r, field), 14, 3);
        out.next_cell(cell, ALIGN_RIGHT);
    }
    out.end_row();
}

// The rule under the header, the counts and the statistics, and the close.
void print_summary_rows(Output& out, const std::vector<VariableSummary>& rows) {
    int columns = (int)rows.size() + 1;
    out.print_rule(columns);
    print_counts(out, "    Apparent Observations ", rows, &VariableSummary::apparent);
    print_counts(out, "        Real Observations ", rows, &VariableSummary::real);
    out.print_rule(columns);
    print_values(out, "                     Sum  ", rows, &VariableSummary::sum);
    print_values(out, "                    Mean  ", rows, &VariableSummary::mean);
    print_values(out, "                Smallest  ", rows, &VariableSummary::smallest);
    print_values(out, "                 Largest  ", rows, &VariableSummary::largest);
    print_values(out, "                Variance  ", rows, &VariableSummary::variance);
    print_values(out, "      Standard Deviation  ", rows, &VariableSummary::std_dev);
    print_values(out, " Mean Absolute Deviation  ", rows, &VariableSummary::mean_abs_dev);
    print_values(out, "                  Median  ", rows, &VariableSummary::median);
    print_values(out, "          First Quartile  ", rows, &VariableSummary::first_quartile);
    print_values(out, "          Third Quartile  ", rows, &VariableSummary::third_quartile);
    print_values(out, "                Skewness  ", rows, &VariableSummary::skewness);
    print_values(out, "                Kurtosis  ", rows, &VariableSummary::kurtosis);
    // The closing spacer row of the TeX log always has two omitted cells.
    out.close_table(2);
}

void print_normality_tables(Workbench& wb, Host& host, const SummarizeRequest& r) {
    if (r.group < 0) {
        // The tables' titles stay out of the standard log: a line names the variables.
        std::string names;
        for (int v : r.variables)
            names += (names.empty() ? "" : ", ") + std::string(wb.data.variables[v].name);
        char line[TEXT_SIZE];
        snprintf(line, sizeof line, "Normality Tests of %s", names.c_str());
        wb.out.print_line("summ", line);
    }
    for (int v : r.variables) print_normality_of(wb, host, v, r.group, r.from, r.to);
}

// One table for each variable, one column for each code the group variable has
// beside it in the range: the observations of that code, summarised as a
// variable of their own would be.
void summarize_by_group(Workbench& wb, Host& host, const SummarizeRequest& r) {
    std::vector<int> variables;
    for (int v : r.variables)
        if (v != r.group) variables.push_back(v);
    if (variables.empty()) {
        host.dialogs.alert("A variable cannot be split by itself",
                           "(choose the variables to summarize beside the group)", "");
        return;
    }
    DataView data = wb.view();
    Divisor divisor = divisor_of(wb.prefs);
    int g = r.group;
    struct Table {
        int variable;
        std::vector<double> codes;
        std::vector<VariableSummary> columns;
    };
    std::vector<Table> tables;
    for (int v : variables) {
        int last = std::min(r.to, data.count(v));
        if (last < r.from) {
            host.dialogs.alert("Some Variables have no Observations", "Try adjusting From: value",
                               "");
            return;
        }
        // The values of v (missing ones too) at each code's observations.
        std::map<float, std::vector<float>> by_code;
        for (int q = r.from; q <= last; q++)
            if (data.available(g, q)) by_code[data.at(g, q)].push_back(data.at(v, q));
        if (by_code.empty()) {
            char text[TEXT_SIZE];
            snprintf(text, sizeof text, "(%s is missing at every observation of %s in the range)",
                     data.name(g), data.name(v));
            host.dialogs.alert("The group variable has no codes in the range", text, "");
            return;
        }
        if (by_code.size() > MAX_GROUPS) {
            host.dialogs.alert("Too many codes in the group variable", "(at most 100 groups)", "");
            return;
        }
        Table table{v, {}, {}};
        for (auto& [code, values] : by_code) {
            DataView part{{DataColumn{data.name(v), values}}, data.missing};
            VariableSummary s = summarize_variable(part, 0, 1, (int)values.size(), divisor);
            s.variable = v;
            s.first = r.from;
            s.last = last;
            table.codes.push_back(code);
            table.columns.push_back(s);
        }
        tables.push_back(std::move(table));
    }
    Output& out = wb.out;
    char text[TEXT_SIZE];
    out.print_line("summ", "Variable Summary by Group");
    for (const Table& t : tables) {
        // The title stays out of the standard log: a line names the variable.
        snprintf(text, sizeof text, "%s by %s", data.name(t.variable), data.name(g));
        out.print_line("summ", text);
        snprintf(text, sizeof text, "Summary of %s by %s between observations %d and %d",
                 data.name(t.variable), data.name(g), r.from, r.to);
        int columns = (int)t.columns.size() + 1;
        out.open_table(columns, text);
        out.first_cell("                          ", ALIGN_CENTRE);
        for (double code : t.codes) {
            snprintf(text, sizeof text, "%14.14s", group_label(wb, g, code).c_str());
            out.next_cell(text, ALIGN_CENTRE);
        }
        out.end_row();
        print_summary_rows(out, t.columns);
    }
    if (r.normality)
        print_normality_tables(wb, host, SummarizeRequest{variables, r.from, r.to, g, true});
}

}  // namespace

Divisor divisor_of(const Preferences& prefs) {
    return prefs.assume_sample == 1 ? DIVIDE_BY_N_MINUS_1 : DIVIDE_BY_N;
}

VariableSummary summarize_variable(const DataView& data, int v, int first, int last,
                                   Divisor divisor) {
    std::vector<float> scratch;
    scratch.reserve(last - first + 1);
    return summarize_variable(data, v, first, last, divisor, scratch);
}

VariableSummary summarize_variable(const DataView& data, int v, int first, int last,
                                   Divisor divisor, std::vector<float>& real) {
    const float* values = data.values(v).data();
    VariableSummary r;
    r.variable = v;
    r.first = first;
    r.last = last;
    r.apparent = last - first + 1;

    // The real values, their sum and extremes; then the central moments in one
    // pass about the mean, in double: the one-pass (sum of squares - n mean^2)
    // cancels away every digit once the values are large against their spread.
    // The values are gathered apart only when some are missing.
    const float missing = data.missing;  // is_missing's exact comparison
    const RealValues pass = real_values(values + first - 1, r.apparent, missing);
    const double sum = pass.sum;
    const int count = pass.count;
    const bool numbers = pass.numbers;
    r.smallest = count > 0 ? pass.smallest : missing;
    r.largest = count > 0 ? pass.largest : missing;
    const float* s = values + first - 1;
    if (count < r.apparent) {
        real.clear();
        for (int k = first; k <= last; k++)
            if (values[k - 1] != missing) real.push_back(values[k - 1]);
        s = real.data();
    }
    r.real = count;
    double n = r.real;
    double d = divisor == DIVIDE_BY_N_MINUS_1 && r.real > 1 ? n - 1 : n;
    double mean = sum / n;
    // The same pass counts the values in linear buckets for the quartiles, where
    // those can cut them.
    LinearBuckets buckets(r.smallest, r.largest, (size_t)count);
    std::vector<uint32_t> in_bucket;
    if (count > 0 && numbers && std::isfinite(buckets.scale) && std::isfinite(buckets.low))
        in_bucket.assign(buckets.last + 1, 0);
    const Moments about = in_bucket.empty() ? central_moments(s, count, mean, buckets, nullptr)
                                            : central_moments(s, count, mean, buckets,
                                                              in_bucket.data());
    const double abs_dev = about.abs_dev, squares = about.squares, cubes = about.cubes,
                 fourths = about.fourths;
    double variance = squares / d;
    double sd = std::sqrt(variance);
    r.sum = (float)sum;
    r.mean = (float)mean;
    r.variance = (float)variance;
    r.std_dev = (float)sd;
    r.mean_abs_dev = (float)(abs_dev / n);
    r.skewness = (float)(cubes / (variance * sd) / d);
    r.kurtosis = (float)(fourths / (variance * variance) / d - 3.0);
    order_statistics(s, count, numbers, buckets, in_bucket, r);
    return r;
}

void summarize(Workbench& wb, Host& host, const SummarizeRequest& given) {
    RangeCommand command(wb, host, given.from, given.to, RANGE_ADOPTS_BUSY);
    // OK with nothing highlighted does nothing, and leaves nothing to redo.
    if (!given.variables.empty()) command.record.set("summarize", given);
    host.state.show_status("Summarizing Variable(s)");
    SummarizeRequest request = given;
    request.from = command.from;
    request.to = command.to;

    std::vector<VariableSummary> rows;
    for (int v : request.variables) {
        int last = std::min(request.to, wb.data.variables[v].count);
        if (last < request.from) {
            host.dialogs.alert("Some Variables have no Observations", "Try adjusting From: value",
                               "");
            return;
        }
        rows.push_back({});
        rows.back().variable = v;
        rows.back().last = last;
    }
    if (rows.empty()) return;
    if (request.group >= 0) {
        summarize_by_group(wb, host, request);
        return;
    }
    // The variables are independent: each thread takes every n-th, with scratch
    // allocated here for the longest of them.
    double bytes = 0;
    for (const VariableSummary& r : rows) bytes += (r.last - request.from + 1) * sizeof(float);
    int threads = std::min(parallel_threads_for(bytes), (int)rows.size());
    std::vector<std::vector<float>> scratch(threads);
    for (int t = 0; t < threads; t++) {
        int longest = 0;
        for (size_t i = t; i < rows.size(); i += threads)
            longest = std::max(longest, rows[i].last - request.from + 1);
        scratch[t].reserve(longest);
    }
    DataView data = wb.view();
    Divisor divisor = divisor_of(wb.prefs);
    parallel_for(threads, [&](int t) {
        for (size_t i = t; i < rows.size(); i += threads)
            rows[i] = summarize_variable(data, rows[i].variable, request.from, rows[i].last,
                                         divisor, scratch[t]);
    });

    Output& out = wb.out;
    int columns = (int)rows.size() + 1;
    char text[TEXT_SIZE];
    out.print_line("summ", "Variable Summary");
    snprintf(text, sizeof text, "Summary of data between observations %d and %d", request.from,
             request.to);
    out.open_table(columns, text);
    out.first_cell("                          ", ALIGN_CENTRE);
    for (const VariableSummary& r : rows) {
        snprintf(text, sizeof text, "%14s", wb.data.variables[r.variable].name);
        out.next_cell(text, ALIGN_CENTRE);
    }
    out.end_row();
    print_summary_rows(out, rows);
    if (request.normality) print_normality_tables(wb, host, request);
}
