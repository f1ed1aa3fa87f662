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

CorrelationCell correlate_complete(const Complete& a, const Complete& b, int n) {
    if (n < 2 || a.flat || b.flat) {  // as for a gathered pair
        CorrelationCell cell;
        cell.pairs = n;
        cell.r = cell.significance = NAN;
        return cell;
    }
    double sxy = 0;
    for (int i = 0; i < n; i++) sxy += (a.values[i] - a.mean) * (b.values[i] - b.mean);
    return cell_of(coefficient_of(sxy, a.sxx, b.sxx), n);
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
    table.cells.resize(k * k);
    std::vector<Complete> complete;
    for (int v : variables) complete.push_back(complete_over(data, v, from, to));
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 1; i < k; i++)
        for (size_t j = 0; j < i; j++) pairs.push_back({(int)i, (int)j});
    // The cells are independent: each thread takes every n-th, with scratch of its
    // own for the pairs that must be gathered.
    int threads = std::max(1, std::min(parallel_threads(), (int)pairs.size()));
    std::vector<std::vector<float>> x(threads), y(threads);
    bool gathering = false;
    for (const Complete& c : complete) gathering = gathering || !c.values;
    for (int t = 0; t < threads && gathering; t++) {  // allocated here, not in a thread
        x[t].reserve(std::max(0, to - from + 1));
        y[t].reserve(std::max(0, to - from + 1));
    }
    parallel_for(threads, [&](int t) {
        for (size_t c = t; c < pairs.size(); c += threads) {
            auto [i, j] = pairs[c];
            table.cells[i * k + j] =
                complete[i].values && complete[j].values
                    ? correlate_complete(complete[i], complete[j], to - from + 1)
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
