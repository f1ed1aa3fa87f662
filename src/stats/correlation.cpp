#include "stats/correlation.h"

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

}  // namespace

float correlation_coefficient(const float* x, const float* y, int n) {
    return (float)coefficient(x, y, n);
}

float correlation_significance(Dialogs& dialogs, const float* x, const float* y, int n) {
    double r = correlation_coefficient(x, y, n);
    double nu = n - 2;
    float t = (float)(r * std::sqrt(nu / ((1 - r + 1e-20) * (1 + r + 1e-20))));
    double t2 = (double)t * t;
    double share = nu / (nu + t2);
    if (share <= 0.5) return incomplete_beta(dialogs, (float)(nu / 2), 0.5f, (float)share);
    // Near 1, the share itself would lose the digits that matter once held in a float; its
    // complement keeps them, through I_x(a, b) = 1 - I_(1-x)(b, a).
    return (float)(1.0 - incomplete_beta(dialogs, 0.5f, (float)(nu / 2), (float)(t2 / (nu + t2))));
}

void correlate(Workbench& wb, Host& host, const CorrelationRequest& request) {
    BusyScope busy(host.state, ADOPT_BUSY);
    wb.range.from = request.from;
    wb.range.to = request.to;
    if (request.from > request.to) {
        host.dialogs.alert("From Value Greater than to Value!", "", "");
        return;
    }
    const std::vector<int>& vars = request.variables;
    int k = (int)vars.size();
    char names[TEXT_SIZE] = "Variables: ";
    for (int v : vars) {
        size_t used = strlen(names);
        snprintf(names + used, sizeof names - used, " %s", wb.data.variables[v].name);
    }
    if (k == 0) return;
    if (k == 1) {
        host.dialogs.alert("Can't Correlate a Variable with Itself!", "", "");
        return;
    }
    host.state.show_status("Correlating Variable(s)");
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

    std::vector<float> x, y;
    x.reserve(MAX_OBS);
    y.reserve(MAX_OBS);
    for (int i = 1; i < k; i++) {
        snprintf(cell, sizeof cell, "%-*s", 20, wb.data.variables[vars[i]].name);
        out.first_cell(cell, ALIGN_CENTRE);
        for (int j = 0; j < k - 1; j++) {
            if (j >= i) {
                out.next_cell("                    ", ALIGN_CENTRE);
                continue;
            }
            x.clear();
            y.clear();
            for (int p = request.from; p <= request.to; p++) {
                if (!observation_available(wb, vars[i], p) ||
                    !observation_available(wb, vars[j], p))
                    continue;
                x.push_back(wb.data.variables[vars[i]].values[p - 1]);
                y.push_back(wb.data.variables[vars[j]].values[p - 1]);
            }
            int n = (int)x.size();
            if (n > 1) {
                float r = correlation_coefficient(x.data(), y.data(), n);
                float sig = correlation_significance(host.dialogs, x.data(), y.data(), n);
                snprintf(cell, sizeof cell, "%*f (%*f)", 10, (double)r, 7, (double)sig);
            } else {
                snprintf(cell, sizeof cell, "%20s", "");
            }
            out.next_cell(cell, ALIGN_RIGHT);
        }
        out.end_row();
    }
    out.close_table(k);
}
