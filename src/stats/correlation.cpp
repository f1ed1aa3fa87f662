#include "stats/correlation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/busy_scope.h"
#include "core/workbench.h"
#include "stats/probability.h"

namespace {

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
    // The small constant turns 0/0 for a variable with no spread into r = 0.
    return (float)(sxy / (std::sqrt(sxx * syy) + 1e-20));
}

// x and y are scratch, kept across the cells so that they are allocated once.
CorrelationCell correlate_pair(const Workbench& wb, int a, int b, int from, int to,
                               std::vector<float>& x, std::vector<float>& y) {
    x.clear();
    y.clear();
    for (int p = from; p <= to; p++) {
        if (!observation_available(wb, a, p) || !observation_available(wb, b, p)) continue;
        x.push_back(wb.data.variables[a].values[p - 1]);
        y.push_back(wb.data.variables[b].values[p - 1]);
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
    cell.r = correlation_coefficient(x.data(), y.data(), cell.pairs);
    BetaResult sig = correlation_significance(x.data(), y.data(), cell.pairs);
    cell.significance = sig.value;
    cell.converged = sig.converged;
    return cell;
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
    double r = correlation_coefficient(x, y, n);
    double nu = n - 2;
    float t = (float)(r * std::sqrt(nu / ((1 - r + 1e-20) * (1 + r + 1e-20))));
    double t2 = (double)t * t;
    double share = nu / (nu + t2);
    if (share <= 0.5) return incomplete_beta((float)(nu / 2), 0.5f, (float)share);
    // Near 1, the share itself would lose the digits that matter once held in a float; its
    // complement keeps them, through I_x(a, b) = 1 - I_(1-x)(b, a).
    BetaResult complement = incomplete_beta(0.5f, (float)(nu / 2), (float)(t2 / (nu + t2)));
    return {(float)(1.0 - complement.value), complement.converged};
}

CorrelationTable correlation_table(const Workbench& wb, const std::vector<int>& variables, int from,
                                   int to) {
    CorrelationTable table;
    table.variables = variables;
    size_t k = variables.size();
    table.cells.resize(k * k);
    std::vector<float> x, y;
    x.reserve(MAX_OBS);
    y.reserve(MAX_OBS);
    for (size_t i = 1; i < k; i++)
        for (size_t j = 0; j < i; j++)
            table.cells[i * k + j] = correlate_pair(wb, variables[i], variables[j], from, to, x, y);
    return table;
}

void correlate(Workbench& wb, Host& host, const CorrelationRequest& request) {
    BusyScope busy(host.state, ADOPT_BUSY);
    Recording record(wb);
    // OK with nothing highlighted does nothing, and leaves nothing to redo.
    if (!request.variables.empty())
        record.set(RecordLine("correlate")
                       .names(wb.data, request.variables)
                       .range(wb.data, request.from, request.to));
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
    CorrelationTable table = correlation_table(wb, request.variables, request.from, request.to);
    for (const CorrelationCell& c : table.cells)
        if (!c.converged) host.dialogs.warn(BETA_NOT_CONVERGED, BETA_NOT_CONVERGED_HINT, "");
    print_correlations(wb, table);
}
