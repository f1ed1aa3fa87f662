#include "stats/filters.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "workbench/workbench.h"

namespace {

// Observations From .. e of v, e = min(To, count), as indexes into its values.
struct Span {
    int first, last;  // 0-based, inclusive; empty when last < first
};

Span filter_span(const DataView& data, int from, int to, int v) {
    int e = std::min(to, data.count(v));
    return {std::max(from, 1) - 1, e - 1};
}

// The span's values as they stand, for the filter to change.
bool copy_span(const DataView& data, Span s, int v, FilteredValues& f) {
    f.first = s.first;
    try {
        std::span<const float> values = data.values(v);
        if (s.last >= s.first) f.values.assign(values.begin() + s.first, values.begin() + s.last + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

OutlierResult find_outliers(const DataView& data, int from, int to, int v) {
    OutlierResult r;
    Span s = filter_span(data, from, to, v);
    if (!copy_span(data, s, v, r.filtered)) {
        r.status = FILTER_NO_MEMORY;
        return r;
    }
    std::vector<float>& y = r.filtered.values;
    int n = 0;
    double sum = 0;
    for (float x : y)
        if (!data.is_missing(x)) {
            n++;
            sum += x;
        }
    if (n < 2) {
        r.status = FILTER_TOO_FEW;
        return r;
    }
    // The corrected two-pass variance, divisor n, in double.
    r.mean = sum / n;
    double d = 0, d2 = 0;
    for (float x : y)
        if (!data.is_missing(x)) {
            d += x - r.mean;
            d2 += (x - r.mean) * (x - r.mean);
        }
    r.sd = std::sqrt((d2 - d * d / n) / n);
    double low = r.mean - 3 * r.sd, high = r.mean + 3 * r.sd;
    for (float& x : y) {
        if (!data.is_missing(x) && (x < low || x > high)) {
            x = data.missing;
            r.changed++;
        }
    }
    return r;
}

DetrendResult detrend(const DataView& data, int from, int to, int v) {
    DetrendResult r;
    Span s = filter_span(data, from, to, v);
    // Where each non-missing value stands; missing ones keep no time index.
    std::vector<int> at;
    if (!copy_span(data, s, v, r.filtered)) {
        r.status = FILTER_NO_MEMORY;
        return r;
    }
    std::vector<float>& y = r.filtered.values;
    try {
        at.reserve(y.size());
    } catch (const std::bad_alloc&) {
        r.status = FILTER_NO_MEMORY;
        return r;
    }
    for (int i = 0; i < (int)y.size(); i++)
        if (!data.is_missing(y[i])) at.push_back(i);
    int n = (int)at.size();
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
    for (int k = 0; k < n; k++) y_sum += y[at[k]];
    Real y_mean = y_sum / n, t_mean = (n + 1) / (Real)2;
    Real stt = 0, sty = 0;
    for (int k = 0; k < n; k++) {
        Real dt = (k + 1) - t_mean;
        stt += dt * dt;
        sty += dt * (y[at[k]] - y_mean);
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
    for (int k = 0; k < n; k++) y[at[k]] = (float)(y[at[k]] - b * ((k + 1) - t_mean));
    r.changed = true;
    return r;
}

void store_filtered(Workbench& wb, int v, const FilteredValues& f) {
    Variable& var = wb.data.variables[v];
    std::copy(f.values.begin(), f.values.end(), &var.values[f.first]);
    wb.data.saved = 0;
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
            OutlierResult r = find_outliers(wb.view(), from, to, v);
            status = r.status;
            if (status == FILTER_OK) {
                if (r.changed > 0) store_filtered(wb, v, r.filtered);
                wb.out.print_linef("filter", "Outliers removed from %s (%d value(s) changed)", name,
                                   r.changed);
            }
        } else {
            DetrendResult r = detrend(wb.view(), from, to, v);
            status = r.status;
            if (status == FILTER_OK) {
                store_filtered(wb, v, r.filtered);
                wb.out.print_linef("filter", "%s detrended (intercept = %f, slope %f)", name,
                                   r.intercept, r.slope);
            }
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
