#include "stats/correlation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/busy_scope.h"
#include "core/parallel.h"
#include "workbench/workbench.h"
#include "stats/probability.h"

namespace {

// The small constant turns 0/0 for a variable with no spread into r = 0.
float coefficient_of(double sxy, double sxx, double syy) {
    return (float)(sxy / (std::sqrt(sxx * syy) + 1e-20));
}

double coefficient(const float* x, const float* y, int n) {
    double sx = 0, sy = 0;
    for (int i = 0; i < n; i++) {
        sx += x[i];
        sy += y[i];
    }
    double mx = sx / n, my = sy / n;
    double sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < n; i++) {
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    return coefficient_of(sxy, sxx, syy);
}

BetaResult significance_of(double r, int n) {
    double nu = n - 2;
    float t = (float)(r * std::sqrt(nu / ((1 - r + 1e-20) * (1 + r + 1e-20))));
    return t_two_sided(t, nu);
}

// A variable with a value at every observation of the range pairs with another such
// over the whole range, so its mean and sum of squares are the same in each of those
// pairs and are worked out once, in the same order as for one pair.
struct Complete {
    const float* values = nullptr;  // at observation from; null when not complete
    double mean = 0, sxx = 0;
    bool flat = true;  // every value the same
};

Complete complete_over(const DataView& data, int v, int from, int to) {
    Complete c;
    if (from < 1 || to > data.count(v)) return c;
    const float* x = data.values(v).data() + (from - 1);
    int n = to - from + 1;
    const float missing = data.missing;  // is_missing's exact comparison
    double sx = 0;
    for (int i = 0; i < n; i++) {
        if (x[i] == missing) return c;
        sx += x[i];
        c.flat = c.flat && x[i] == x[0];
    }
    c.mean = sx / n;
    for (int i = 0; i < n; i++) c.sxx += (x[i] - c.mean) * (x[i] - c.mean);
    c.values = x;
    return c;
}

CorrelationCell cell_of(float r, int pairs) {
    CorrelationCell cell;
    cell.pairs = pairs;
    cell.r = r;
    BetaResult sig = significance_of(r, pairs);
    cell.significance = sig.value;
    cell.converged = sig.converged;
    return cell;
}

// x and y are scratch, kept across the cells so that they are allocated once.
CorrelationCell correlate_pair(const DataView& data, int a, int b, int from, int to,
                               std::vector<float>& x, std::vector<float>& y) {
    x.clear();
    y.clear();
    for (int p = from; p <= to; p++) {
        if (!data.available(a, p) || !data.available(b, p)) continue;
        x.push_back(data.at(a, p));
        y.push_back(data.at(b, p));
    }
    CorrelationCell cell;
    cell.pairs = (int)x.size();
    // Without two pairs, or with a variable that does not vary, there is no
    // correlation to speak of (the formula's constant would make it 0).
    auto flat = [](const std::vector<float>& v) {
        return std::all_of(v.begin(), v.end(), [&v](float e) { return e == v[0]; });
    };
    if (cell.pairs < 2 || flat(x) || flat(y)) {
        cell.r = cell.significance = NAN;
        return cell;
    }
    return cell_of(correlation_coefficient(x.data(), y.data(), cell.pairs), cell.pairs);
}

// sxy is the sum over the range of (a - mean a) (b - mean b), in order.
CorrelationCell correlate_complete(const Complete& a, const Complete& b, int n, double sxy) {
    if (n < 2 || a.flat || b.flat) {  // as for a gathered pair
        CorrelationCell cell;
        cell.pairs = n;
        cell.r = cell.significance = NAN;
        return cell;
    }
    return cell_of(coefficient_of(sxy, a.sxx, b.sxx), n);
}

// The cross-products of the complete variables in tiles of TILE variables by
// TILE, a block of TILE_ROWS rows at a time, so that each value is read from
// memory once for a tile rather than once for each of its pairs: the block of
// the tile's second side is held centred, row by row, and each variable of its
// first side adds to TILE sums at once. Every sum still runs over the rows in
// order, as one pair alone would add them. The pair (i, j), i > j, goes to
// sxy[i * k + j].
const int TILE = 8;
const int TILE_ROWS = 512;
typedef double Pair __attribute__((vector_size(16)));

void complete_cross_products(const std::vector<Complete>& complete, int n,
                             std::vector<double>& sxy) {
    int k = (int)complete.size();
    std::vector<int> ids;  // the complete variables, in order
    for (int v = 0; v < k; v++)
        if (complete[v].values) ids.push_back(v);
    int m = (int)ids.size(), groups = (m + TILE - 1) / TILE;
    std::vector<std::pair<int, int>> tiles;
    for (int a = 0; a < groups; a++)
        for (int b = 0; b <= a; b++) tiles.push_back({a, b});
    parallel_for((int)tiles.size(), [&](int tile) {
        auto [ga, gb] = tiles[tile];
        int a0 = ga * TILE, a1 = std::min(m, a0 + TILE);
        int b0 = gb * TILE, b1 = std::min(m, b0 + TILE);
        double sums[TILE][TILE] = {};
        alignas(16) double centred[TILE_ROWS][TILE];
        for (int r0 = 0; r0 < n; r0 += TILE_ROWS) {
            int rows = std::min(TILE_ROWS, n - r0);
            for (int jj = 0; jj < TILE; jj++) {
                // past the last variable, a copy of it fills the row: never summed
                const Complete& c = complete[ids[std::min(b0 + jj, b1 - 1)]];
                const float* y = c.values + r0;
                for (int r = 0; r < rows; r++) centred[r][jj] = y[r] - c.mean;
            }
            for (int ia = a0; ia < a1; ia++) {
                if (ga == gb && ia == b0) continue;  // no j before it in the tile
                const Complete& c = complete[ids[ia]];
                const float* x = c.values + r0;
                double mean = c.mean;
                // two sums to a register: each lane is the scalar product and sum
                static_assert(TILE == 8);
                Pair s[4];
                std::memcpy(s, sums[ia - a0], sizeof s);
                Pair s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
                for (int r = 0; r < rows; r++) {
                    double d = x[r] - mean;
                    Pair dd = {d, d};
                    const Pair* row = reinterpret_cast<const Pair*>(centred[r]);
                    s0 += dd * row[0];
                    s1 += dd * row[1];
                    s2 += dd * row[2];
                    s3 += dd * row[3];
                }
                s[0] = s0, s[1] = s1, s[2] = s2, s[3] = s3;
                std::memcpy(sums[ia - a0], s, sizeof s);
            }
        }
        for (int ia = a0; ia < a1; ia++)
            for (int jb = b0; jb < b1 && (ga != gb || jb < ia); jb++)
                sxy[(size_t)ids[ia] * k + ids[jb]] = sums[ia - a0][jb - b0];
    });
}

void print_correlations(Workbench& wb, const CorrelationTable& table) {
    const std::vector<int>& vars = table.variables;
    int k = (int)vars.size();
    char names[TEXT_SIZE] = "Variables: ";
    for (int v : vars) {
        size_t used = strlen(names);
        snprintf(names + used, sizeof names - used, " %s", wb.data.variables[v].name);
    }
    Output& out = wb.out;
    out.print_line("corr", names);
    out.open_table(k, "Correlation Table");

    char cell[TEXT_SIZE];
    out.first_cell("                    ", ALIGN_CENTRE);
    for (int j = 0; j < k - 1; j++) {
        snprintf(cell, sizeof cell, "%*s", 20, wb.data.variables[vars[j]].name);
        out.next_cell(cell, ALIGN_CENTRE);
    }
    out.end_row();
    out.print_rule(k + 1);

    for (int i = 1; i < k; i++) {
        snprintf(cell, sizeof cell, "%-*s", 20, wb.data.variables[vars[i]].name);
        out.first_cell(cell, ALIGN_CENTRE);
        for (int j = 0; j < k - 1; j++) {
            if (j >= i) {
                out.next_cell("                    ", ALIGN_CENTRE);
                continue;
            }
            const CorrelationCell& c = table.at(i, j);
            // "%7f" of a probability always takes 8 characters.
            char significance[TEXT_SIZE];
            format_number(cell, c.r, 10, 6);
            format_number(significance, c.significance, 8, 6);
            size_t used = strlen(cell);
            snprintf(cell + used, sizeof cell - used, " (%.32s)", significance);
            out.next_cell(cell, ALIGN_RIGHT);
        }
        out.end_row();
    }
    out.close_table(k);
}

}  // namespace

float correlation_coefficient(const float* x, const float* y, int n) {
    return (float)coefficient(x, y, n);
}

BetaResult correlation_significance(const float* x, const float* y, int n) {
    return significance_of(correlation_coefficient(x, y, n), n);
}

CorrelationTable correlation_table(const DataView& data, const std::vector<int>& variables,
                                   int from, int to) {
    CorrelationTable table;
    table.variables = variables;
    size_t k = variables.size();
    ParallelShare share((double)k * std::max(0, to - from + 1) * sizeof(float));
    table.cells.resize(k * k);
    std::vector<Complete> complete(k);  // a variable on each thread
    parallel_for((int)k, [&](int v) { complete[v] = complete_over(data, variables[v], from, to); });
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 1; i < k; i++)
        for (size_t j = 0; j < i; j++) pairs.push_back({(int)i, (int)j});
    // The cells are independent: each thread takes every n-th, with scratch of its
    // own for the pairs that must be gathered.
    int threads = std::max(1, std::min(parallel_threads_here(), (int)pairs.size()));
    std::vector<std::vector<float>> x(threads), y(threads);
    bool gathering = false;
    for (const Complete& c : complete) gathering = gathering || !c.values;
    for (int t = 0; t < threads && gathering; t++) {  // allocated here, not in a thread
        x[t].reserve(std::max(0, to - from + 1));
        y[t].reserve(std::max(0, to - from + 1));
    }
    std::vector<double> sxy(k * k);
    complete_cross_products(complete, to - from + 1, sxy);
    parallel_for(threads, [&](int t) {
        for (size_t c = t; c < pairs.size(); c += threads) {
            auto [i, j] = pairs[c];
            table.cells[i * k + j] =
                complete[i].values && complete[j].values
                    ? correlate_complete(complete[i], complete[j], to - from + 1, sxy[i * k + j])
                    : correlate_pair(data, variables[i], variables[j], from, to, x[t], y[t]);
        }
    });
    return table;
}

void correlate(Workbench& wb, Host& host, const CorrelationRequest& request) {
    BusyScope busy(host.state, ADOPT_BUSY);
    Recording record(wb);
    // OK with nothing highlighted does nothing, and leaves nothing to redo.
    if (!request.variables.empty())
        record.set("correlate", request);
    wb.range.from = request.from;
    wb.range.to = request.to;
    if (request.from > request.to) {
        host.dialogs.alert("From Value Greater than to Value!", "", "");
        return;
    }
    int k = (int)request.variables.size();
    if (k == 0) return;
    if (k == 1) {
        host.dialogs.alert("Can't Correlate a Variable with Itself!", "", "");
        return;
    }
    host.state.show_status("Correlating Variable(s)");
    CorrelationTable table = correlation_table(wb.view(), request.variables, request.from, request.to);
    for (const CorrelationCell& c : table.cells)
        if (!c.converged) host.dialogs.warn(BETA_NOT_CONVERGED, BETA_NOT_CONVERGED_HINT, "");
    print_correlations(wb, table);
}
