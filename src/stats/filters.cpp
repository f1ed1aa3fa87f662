#include "stats/filters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "core/workbench.h"

namespace {

// Observations From .. e of v, e = min(To, count), as indexes into its values.
struct Span {
    int first, last;  // 0-based, inclusive; empty when last < first
};

Span filter_span(const Workbench& wb, int from, int to, int v) {
    int e = std::min(to, wb.data.variables[v].count);
    return {std::max(from, 1) - 1, e - 1};
}

}  // namespace

OutlierResult remove_outliers(Workbench& wb, int from, int to, int v) {
    OutlierResult r;
    Variable& var = wb.data.variables[v];
    Span s = filter_span(wb, from, to, v);
    int n = 0;
    double sum = 0;
    for (int i = s.first; i <= s.last; i++)
        if (!is_missing(wb, var.values[i])) {
            n++;
            sum += var.values[i];
        }
    if (n < 2) {
        r.status = FILTER_TOO_FEW;
        return r;
    }
    // The corrected two-pass variance, divisor n, in double.
    r.mean = sum / n;
    double d = 0, d2 = 0;
    for (int i = s.first; i <= s.last; i++)
        if (!is_missing(wb, var.values[i])) {
            d += var.values[i] - r.mean;
            d2 += (var.values[i] - r.mean) * (var.values[i] - r.mean);
        }
    r.sd = std::sqrt((d2 - d * d / n) / n);
    double low = r.mean - 3 * r.sd, high = r.mean + 3 * r.sd;
    for (int i = s.first; i <= s.last; i++) {
        float x = var.values[i];
        if (!is_missing(wb, x) && (x < low || x > high)) {
            var.values[i] = wb.prefs.missing_value;
            r.changed++;
        }
    }
    if (r.changed > 0) wb.data.saved = 0;
    return r;
}

DetrendResult detrend(Workbench& wb, int from, int to, int v) {
    DetrendResult r;
    Variable& var = wb.data.variables[v];
    Span s = filter_span(wb, from, to, v);
    int size = std::max(0, s.last - s.first + 1);
    // Where each non-missing value stands; missing ones keep no time index.
    std::unique_ptr<int[]> at(new (std::nothrow) int[size > 0 ? size : 1]);
    if (!at) {
        r.status = FILTER_NO_MEMORY;
        return r;
    }
    int n = 0;
    for (int i = s.first; i <= s.last; i++)
        if (!is_missing(wb, var.values[i])) at[n++] = i;
    if (n < 2) {
        r.status = FILTER_TOO_FEW;
        return r;
    }
    // The least-squares line y = a + b t, t = 1 .. n, solved from the normal
    // equations in their centred form: raw sums of t^2 and t y would make the
    // system ill-conditioned (n^2 / 3 and worse), and long double keeps the digits
    // a series far from zero needs. Its determinant n * Stt is zero only for a
    // single time index.
    using Real = long double;
    Real y_sum = 0;
    for (int k = 0; k < n; k++) y_sum += var.values[at[k]];
    Real y_mean = y_sum / n, t_mean = (n + 1) / (Real)2;
    Real stt = 0, sty = 0;
    for (int k = 0; k < n; k++) {
        Real dt = (k + 1) - t_mean;
        stt += dt * dt;
        sty += dt * (var.values[at[k]] - y_mean);
    }
    if (stt == 0) {
        r.status = FILTER_SINGULAR;
        return r;
    }
    Real b = sty / stt;
    Real a = y_mean - b * t_mean;
    r.intercept = (double)a;
    r.slope = (double)b;
    // y + mean - (a + b t) = y - b (t - mean t): the line goes, the mean stays.
    for (int k = 0; k < n; k++)
        var.values[at[k]] = (float)(var.values[at[k]] - b * ((k + 1) - t_mean));
    wb.data.saved = 0;
    return r;
}

void filter_go(Workbench& wb, Host& host, const FilterRequest& given) {
    Recording record(wb, given.kind == FILTER_OUTLIERS ? "outliers" : "detrend", given);
    if (given.variables.empty()) {
        host.dialogs.alert("No Variable(s) Selected", "", "");
        return;
    }
    int from = within_counters(wb.data, given.from);
    int to = within_counters(wb.data, given.to);
    wb.range.from = from;
    wb.range.to = to;
    if (from > to) {
        host.dialogs.alert("From Value greater than To Value", "", "");
        return;
    }
    host.state.show_status("Filtering...");
    char text[TEXT_SIZE];
    for (int v : given.variables) {
        const char* name = wb.data.variables[v].name;
        FilterStatus status;
        if (given.kind == FILTER_OUTLIERS) {
            OutlierResult r = remove_outliers(wb, from, to, v);
            status = r.status;
            if (status == FILTER_OK)
                wb.out.print_linef("filter", "Outliers removed from %s (%d value(s) changed)", name,
                                   r.changed);
        } else {
            DetrendResult r = detrend(wb, from, to, v);
            status = r.status;
            if (status == FILTER_OK)
                wb.out.print_linef("filter", "%s detrended (intercept = %f, slope %f)", name,
                                   r.intercept, r.slope);
        }
        switch (status) {
            case FILTER_OK: break;
            case FILTER_TOO_FEW:
                snprintf(text, sizeof text, "%s does not have enough observations", name);
                host.dialogs.warn(text, "", "");
                break;
            case FILTER_SINGULAR:
                snprintf(text, sizeof text, "%s results in a singular matrix", name);
                host.dialogs.warn(text, "Sorry, there's nothing I can do", "");
                break;
            case FILTER_NO_MEMORY:
                host.dialogs.warn("Not Enough Memory to Build Detrend Matrix", "", "");
                break;
        }
    }
    host.state.show_status("Waiting for filter specs...");
}
