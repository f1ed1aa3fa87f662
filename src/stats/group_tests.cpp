/*
 * Computes the statistics and p-values of the mean, rank, crosstab and normality tests from plain
 * vectors, keeping no state between calls. The rank tests go through average_ranks, whose tie
 * sizes feed the variance corrections and, for the two Wilcoxon tests, help decide between an
 * exact null distribution and a normal approximation. The crosstab derives its chi-square figures
 * from the margins and may enumerate tables for Fisher's test. Normality sorts its own copy first,
 * because the Shapiro-Wilk step relies on that order. Undefined results travel as nan, set either
 * on an early exit or at the end, once a divisor proves not to be positive.
 */
#include "stats/group_tests.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "stats/probability.h"

namespace {

// An empty x gives 0 / 0, which is nan rather than a failure.
double mean_of(const std::vector<double>& x) {
    double sum = 0;
    for (double v : x) sum += v;
    return sum / x.size();
}

// The variance with divisor n - 1, from the mean by a second pass.
double variance_of(const std::vector<double>& x, double mean) {
    // Needs at least two values: one value gives 0 / 0, and for none the unsigned size() - 1 wraps
    // round to a huge divisor. The callers test the count first.
    double d2 = 0;
    for (double v : x) d2 += (v - mean) * (v - mean);
    return d2 / (x.size() - 1);
}

// Zero has sign 0, so a statistic exactly at its centre gets no continuity correction.
double sign_of(double z) { return z > 0 ? 1 : z < 0 ? -1 : 0; }

// Both tails of the normal approximation, continuity-corrected towards the centre.
double normal_p(double z, double sigma) {
    // z is the distance from the centre before scaling: 3 becomes 2.5 and -3 becomes -2.5, half a
    // step nearer to zero.
    double corrected = (z - 0.5 * sign_of(z)) / sigma;
    return normal_two_sided_p(corrected);
}

// An untied value has size 1 and adds nothing, while a group of three adds 27 - 3 = 24. The cast
// comes before the products so that a large group cannot overflow int.
double tie_sum(const std::vector<int>& ties) {
    double sum = 0;
    for (int t : ties) sum += (double)t * t * t - t;
    return sum;
}

// How many subsets of {1, ..., n} have each rank sum: the null distribution of the
// signed-rank statistic, counts exact in double up to n = 49.
std::vector<double> signed_rank_counts(int n) {
    // The largest sum is that of all the ranks, so index s of the result is the statistic itself,
    // from 0 to n(n + 1)/2.
    int top = n * (n + 1) / 2;
    std::vector<double> c(top + 1, 0.0);
    c[0] = 1;
    // Rank k is either left out or added to a subset of the ranks below it. s runs downwards so
    // that c[s - k] does not yet include k; upwards, a rank could be used twice. For n = 3 the
    // counts are 1 1 1 2 1 1 1, the 2 being {3} and {1, 2}.
    for (int k = 1; k <= n; k++)
        for (int s = k * (k + 1) / 2; s >= k; s--) c[s] += c[s - k];
    return c;
}

// How many ways m of the ranks 1 .. m + n sum to each value less m(m + 1)/2: the
// null distribution of the rank-sum statistic W.
std::vector<double> rank_sum_counts(int m, int n) {
    // ways[j][s]: subsets of size j of the ranks seen so far with rank sum s.
    int top = m * (m + n) + 1;
    std::vector<std::vector<double>> ways(m + 1, std::vector<double>(top + 1, 0.0));
    ways[0][0] = 1;
    // j runs downwards so that ways[j - 1] still describes the ranks before r, which keeps each
    // rank to one use per subset.
    for (int r = 1; r <= m + n; r++)
        for (int j = std::min(r, m); j >= 1; j--)
            for (int s = top; s >= r; s--) ways[j][s] += ways[j - 1][s - r];
    std::vector<double> w(m * n + 1, 0.0);
    // The smallest possible sum, ranks 1 to m, moves to index 0. With m = n = 2 the sums 3 to 7
    // become 0 to 4, with counts 1 1 2 1 1.
    int least = m * (m + 1) / 2;
    for (int s = least; s <= least + m * n; s++) w[s - least] = ways[m][s];
    return w;
}

// Two-sided exact p from a symmetric null distribution of counts: twice the
// smaller tail through the observed value, as R's wilcox.test takes it.
double exact_two_sided(const std::vector<double>& counts, double statistic) {
    double total = std::accumulate(counts.begin(), counts.end(), 0.0);
    int top = (int)counts.size() - 1;
    // The exact path is taken only without ties, where the ranks are whole numbers; rounding just
    // turns the double into an index.
    int s = (int)std::lround(statistic);
    double tail = 0;
    if (statistic > top / 2.0)
        for (int k = s; k <= top; k++) tail += counts[k];
    else
        for (int k = 0; k <= s; k++) tail += counts[k];
    // Both tails include the observed value, so twice the tail can pass 1. For three differences
    // and a statistic of 3 the tail is 5 of 8, and 1.25 is cut to 1; a statistic of 6 gives 2 * 1
    // / 8 = 0.25.
    return std::min(1.0, 2 * tail / total);
}

// Horner's scheme, with c[0] as the constant term.
double polynomial(const double* c, int terms, double x) {
    double value = 0;
    for (int k = terms - 1; k >= 0; k--) value = value * x + c[k];
    return value;
}

// Royston's (1995) approximation of the Shapiro-Wilk coefficients and of the null
// distribution of W, for sorted x of 3 to 5000 values.
void shapiro_wilk(const std::vector<double>& x, double& w, double& p) {
    // C1 and C2 start with 0 because their constant term, a normalised normal score, depends on
    // the sample and is added where they are evaluated.
    static const double C1[] = {0.0, 0.221157, -0.147981, -2.07119, 4.434685, -2.706056};
    static const double C2[] = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};
    static const double C3[] = {0.544, -0.39978, 0.025054, -6.714e-4};
    static const double C4[] = {1.3822, -0.77857, 0.062767, -0.0020322};
    static const double C5[] = {-1.5861, -0.31082, -0.083751, 0.0038915};
    static const double C6[] = {-0.4803, -0.082676, 0.0030302};
    static const double G[] = {-2.273, 0.459};
    int n = (int)x.size(), half = n / 2;
    w = p = NAN;
    // Relies on x being sorted and not empty. Equal values leave no spread to correlate with, so w
    // and p stay nan.
    double range = x[n - 1] - x[0];
    if (!(range > 0)) return;

    // The upper half of the antisymmetric coefficients, largest first.
    std::vector<double> a(half);
    if (n == 3) {
        // With three values the middle one has coefficient 0, and the outer two are plus and minus
        // the root of one half, so the squares sum to 1.
        a[0] = std::sqrt(0.5);
    } else {
        std::vector<double> m(half);
        double summ2 = 0;
        for (int i = 0; i < half; i++) {
            // Approximate expected normal order statistics. The quantile of a small probability is
            // negative, so the minus sign makes m[0] the largest score; for n = 10 its probability
            // is 0.625 / 10.25, about 0.061.
            m[i] = -normal_quantile((i + 1 - 0.375) / (n + 0.25));
            summ2 += m[i] * m[i];
        }
        // Only half the scores were summed; the other half mirrors them with the opposite sign.
        summ2 *= 2;
        double ssumm2 = std::sqrt(summ2), rsn = 1 / std::sqrt((double)n);
        double a1 = polynomial(C1, 6, rsn) + m[0] / ssumm2;
        int first = 1;
        double fac;
        // The outermost coefficients come from the polynomials: two of them above n = 5, otherwise
        // one. fac then scales the remaining scores so that the squares of all n coefficients
        // still sum to 1.
        if (n > 5) {
            double a2 = polynomial(C2, 6, rsn) + m[1] / ssumm2;
            fac = std::sqrt((summ2 - 2 * m[0] * m[0] - 2 * m[1] * m[1]) /
                            (1 - 2 * a1 * a1 - 2 * a2 * a2));
            a[1] = a2;
            first = 2;
        } else {
            fac = std::sqrt((summ2 - 2 * m[0] * m[0]) / (1 - 2 * a1 * a1));
        }
        a[0] = a1;
        for (int i = first; i < half; i++) a[i] = m[i] / fac;
    }

    // W is the squared correlation of the data with the coefficients; 1 - W is
    // formed directly so that a W near 1 keeps its digits.
    std::vector<double> coefficient(n, 0.0);
    // Mirrors the half onto both ends of the sorted data. For odd n the middle coefficient keeps
    // its initial 0.
    for (int i = 0; i < half; i++) {
        coefficient[n - 1 - i] = a[i];
        coefficient[i] = -a[i];
    }
    double sx = 0;
    // Dividing by the range keeps the squares moderate whatever the unit of the data; W does not
    // change with scale or shift.
    for (double v : x) sx += v / range;
    sx /= n;
    double ssa = 0, ssx = 0, sax = 0;
    for (int i = 0; i < n; i++) {
        double xs = x[i] / range - sx;
        ssa += coefficient[i] * coefficient[i];
        ssx += xs * xs;
        sax += coefficient[i] * xs;
    }
    double root = std::sqrt(ssa * ssx);
    // Equals 1 - sax * sax / (ssa * ssx), factored as a difference of squares to avoid subtracting
    // two nearly equal numbers.
    double w1 = (root - sax) * (root + sax) / (ssa * ssx);
    w = 1 - w1;

    if (n == 3) {
        // Three values have a closed form. W = 0.75, the least possible, gives asin(sqrt(W)) = pi
        // / 3 and p = 0; W = 1 gives p = 1. The max removes a tiny negative result of rounding.
        const double pi6 = 6 / M_PI, stqr = M_PI / 3;
        p = std::max(0.0, pi6 * (std::asin(std::sqrt(w)) - stqr));
        return;
    }
    double y = std::log(w1), mean, sd;
    if (n <= 11) {
        double gamma = polynomial(G, 2, n);
        // The logarithm below needs gamma - y to be positive; from gamma upwards the p-value is
        // set to a token tiny number instead.
        if (y >= gamma) {
            p = 1e-99;
            return;
        }
        y = -std::log(gamma - y);
        mean = polynomial(C3, 4, n);
        sd = std::exp(polynomial(C4, 4, n));
    } else {
        // Beyond 11 values the mean and deviation are polynomials in ln n, not in n, and y needs
        // no further transformation.
        double ln = std::log((double)n);
        mean = polynomial(C5, 4, ln);
        sd = std::exp(polynomial(C6, 3, ln));
    }
    // Upper tail of the normal: a poor fit means a small W, hence a large y and a small p.
    p = 0.5 * std::erfc((y - mean) / sd / std::sqrt(2.0));
}

// Fisher's exact test on a table with the given margins: the probability of every
// table with those margins is enumerated column by column. Gives nan when more
// than limit tables would have to be visited.
double fisher_exact(const std::vector<std::vector<double>>& counts, long long limit) {
    // Reads counts[0], so the table needs at least one row, and all rows need the same length.
    int rows = (int)counts.size(), columns = (int)counts[0].size();
    std::vector<int> row_total(rows, 0), column_total(columns, 0);
    int n = 0;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++) {
            int c = (int)counts[i][j];
            row_total[i] += c;
            column_total[j] += c;
            n += c;
        }
    // ln P(table) = sum ln r_i! + sum ln c_j! - ln n! - sum ln n_ij!
    double constant = -std::lgamma(n + 1.0);
    for (int r : row_total) constant += std::lgamma(r + 1.0);
    for (int c : column_total) constant += std::lgamma(c + 1.0);
    double observed = constant;
    for (const auto& row : counts)
        for (double c : row) observed -= std::lgamma(c + 1);

    // R counts a table as no more probable than the observed within 1e-7.
    double bound = observed + std::log1p(1e-7);
    double p = 0;
    long long visited = 0;
    std::vector<int> left = row_total;  // what each row still has to place
    // Fill column j from row i on, with need still to place in that column.
    auto fill = [&](auto&& self, int j, int i, int need, double log_p) -> bool {
        // Counts every call, those for partly filled tables included, so the limit bounds the work
        // done. False means only that the limit was passed, and it unwinds the whole recursion.
        if (++visited > limit) return false;
        if (j == columns - 1) {
            // The last column takes what every row has left.
            double last = log_p;
            for (int r = 0; r < rows; r++) last -= std::lgamma(left[r] + 1.0);
            if (last <= bound) p += std::exp(last);
            return true;
        }
        if (i == rows - 1) {
            // A column that cannot be completed is a dead end, not a reason to stop, hence true.
            if (need > left[i]) return true;
            left[i] -= need;
            bool ok = self(self, j + 1, 0, j + 1 < columns ? column_total[j + 1] : 0,
                           log_p - std::lgamma(need + 1.0));
            // left is shared by all levels, so each one puts back what it took before returning;
            // otherwise later branches would start from wrong row totals.
            left[i] += need;
            return ok;
        }
        // Rows after i must be able to take the rest.
        int room = 0;
        for (int r = i + 1; r < rows; r++) room += left[r];
        // The bounds skip choices that cannot be completed. With need 5, room 3 and 4 left in this
        // row, c runs from 2 to 4.
        for (int c = std::max(0, need - room); c <= std::min(need, left[i]); c++) {
            left[i] -= c;
            bool ok = self(self, j, i + 1, need - c, log_p - std::lgamma(c + 1.0));
            left[i] += c;
            if (!ok) return false;
        }
        return true;
    };
    if (!fill(fill, 0, 0, column_total[0], constant)) return NAN;
    return std::min(1.0, p);
}

}  // namespace

// Sorts indices rather than values, so the ranks come back in the order of the input: 5, 3, 5
// gives 2.5, 1, 2.5 and tie sizes 1, 2. Untied values are listed with size 1, so as many sizes as
// values means no ties, which the Wilcoxon tests check.
std::vector<double> average_ranks(const std::vector<double>& values, std::vector<int>* ties) {
    int n = (int)values.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return values[a] < values[b]; });
    std::vector<double> rank(n);
    if (ties) ties->clear();
    for (int i = 0; i < n;) {
        int j = i;
        while (j + 1 < n && values[order[j + 1]] == values[order[i]]) j++;
        // i and j count from 0, so the places are i + 1 to j + 1; for i = 1 and j = 2 the mean is
        // 2.5.
        double mean = (i + j) / 2.0 + 1;
        for (int k = i; k <= j; k++) rank[order[k]] = mean;
        if (ties) ties->push_back(j - i + 1);
        i = j + 1;
    }
    return rank;
}

WelchTest welch_test(const std::vector<double>& x, const std::vector<double>& y) {
    WelchTest r;
    double nx = (double)x.size(), ny = (double)y.size();
    double mx = mean_of(x), my = mean_of(y);
    // A single value has no variance; the nan spreads to every result that needs one, while the
    // difference survives.
    double vx = nx > 1 ? variance_of(x, mx) : NAN, vy = ny > 1 ? variance_of(y, my) : NAN;
    r.difference = mx - my;
    double sx = vx / nx, sy = vy / ny, se = std::sqrt(sx + sy);
    // Welch-Satterthwaite degrees of freedom, usually not whole. With sx = sy = 1 and ten values
    // on each side this is 4 / (2 / 9) = 18, the same as the pooled test.
    r.df = (sx + sy) * (sx + sy) / (sx * sx / (nx - 1) + sy * sy / (ny - 1));
    r.t = r.difference / se;
    r.p = t_two_sided_p(r.t, r.df);
    double q = t_quantile(0.975, r.df);
    r.lower = r.difference - q * se;
    r.upper = r.difference + q * se;
    double pooled = ((nx - 1) * vx + (ny - 1) * vy) / (nx + ny - 2);
    r.pooled_p = t_two_sided_p(r.difference / std::sqrt(pooled * (1 / nx + 1 / ny)), nx + ny - 2);
    r.cohen_d = r.difference / std::sqrt(pooled);
    // Written as a negation so that it catches nan as well as zero.
    if (!(se > 0)) r.t = r.df = r.p = r.lower = r.upper = NAN;
    if (!(pooled > 0)) r.pooled_p = r.cohen_d = NAN;
    return r;
}

PairedTest paired_t_test(const std::vector<double>& x, const std::vector<double>& y) {
    PairedTest r;
    std::vector<double> d(x.size());
    // Pairs go by position, so y must be at least as long as x.
    for (size_t i = 0; i < x.size(); i++) d[i] = x[i] - y[i];
    r.pairs = (int)d.size();
    r.mean_difference = r.pairs > 0 ? mean_of(d) : NAN;
    double se = r.pairs > 1 ? std::sqrt(variance_of(d, r.mean_difference) / r.pairs) : NAN;
    r.df = r.pairs - 1;
    r.t = r.mean_difference / se;
    r.p = t_two_sided_p(r.t, r.df);
    double q = t_quantile(0.975, r.df);
    r.lower = r.mean_difference - q * se;
    r.upper = r.mean_difference + q * se;
    // Without spread in the differences only the test and its interval are blanked; the mean
    // difference, the pairs and df remain.
    if (!(se > 0)) r.t = r.p = r.lower = r.upper = NAN;
    return r;
}

RankTest signed_rank_test(const std::vector<double>& x, const std::vector<double>& y) {
    RankTest r;
    std::vector<double> d, magnitude;
    bool zeros = false;
    for (size_t i = 0; i < x.size(); i++) {
        double v = x[i] - y[i];
        // Zeros leave before the ranking, so they take up no ranks, but remembering one rules out
        // the exact p-value.
        if (v == 0) {
            zeros = true;
            continue;
        }
        d.push_back(v);
        magnitude.push_back(std::fabs(v));
    }
    r.n = (int)d.size();
    if (r.n == 0) {
        r.statistic = r.p = NAN;
        return r;
    }
    std::vector<int> ties;
    std::vector<double> rank = average_ranks(magnitude, &ties);
    // Differences 1, -2, 3 have ranks 1, 2, 3, so the statistic is 1 + 3 = 4; the exact upper tail
    // is 3 of 8 and p = 0.75.
    for (int i = 0; i < r.n; i++)
        if (d[i] > 0) r.statistic += rank[i];
    bool tied = (int)ties.size() != r.n;
    double n = r.n;
    r.exact = r.n < 50 && !tied && !zeros;
    if (r.exact) {
        r.p = exact_two_sided(signed_rank_counts(r.n), r.statistic);
    } else {
        double z = r.statistic - n * (n + 1) / 4;
        // Ties narrow the null distribution, so their sum is taken off the variance.
        double sigma = std::sqrt(n * (n + 1) * (2 * n + 1) / 24 - tie_sum(ties) / 48);
        r.p = sigma > 0 ? normal_p(z, sigma) : NAN;
    }
    return r;
}

RankTest rank_sum_test(const std::vector<double>& x, const std::vector<double>& y) {
    RankTest r;
    int m = (int)x.size(), n = (int)y.size();
    r.n = m + n;
    if (m == 0 || n == 0) {
        r.statistic = r.p = NAN;
        return r;
    }
    std::vector<double> both = x;
    both.insert(both.end(), y.begin(), y.end());
    std::vector<int> ties;
    std::vector<double> rank = average_ranks(both, &ties);
    double sum = 0;
    // x was placed first in both, so the first m ranks are its own.
    for (int i = 0; i < m; i++) sum += rank[i];
    r.statistic = sum - m * (m + 1.0) / 2;
    bool tied = (int)ties.size() != r.n;
    r.exact = m < 50 && n < 50 && !tied;
    if (r.exact) {
        r.p = exact_two_sided(rank_sum_counts(m, n), r.statistic);
    } else {
        double N = r.n;
        double z = r.statistic - (double)m * n / 2;
        // When every value is the same the bracket is 0: for N = 4 it is 5 - 60 / 12. sigma is
        // then 0 and p becomes nan.
        double sigma = std::sqrt((double)m * n / 12 * ((N + 1) - tie_sum(ties) / (N * (N - 1))));
        r.p = sigma > 0 ? normal_p(z, sigma) : NAN;
    }
    return r;
}

KruskalTest kruskal_test(const std::vector<std::vector<double>>& groups) {
    KruskalTest r;
    std::vector<double> all;
    for (const auto& g : groups)
        if (!g.empty()) {
            r.groups++;
            all.insert(all.end(), g.begin(), g.end());
        }
    r.n = (int)all.size();
    r.df = r.groups - 1;
    std::vector<int> ties;
    std::vector<double> rank = average_ranks(all, &ties);
    double sum = 0;
    size_t at = 0;
    for (const auto& g : groups) {
        // Must skip the same groups as the loop that filled all, since at walks the ranks in that
        // order.
        if (g.empty()) continue;
        double rank_sum = 0;
        for (size_t k = 0; k < g.size(); k++) rank_sum += rank[at++];
        sum += rank_sum * rank_sum / g.size();
    }
    double n = r.n;
    // Falls to 0 when all values are equal, and is nan for a single value; both fail the test for
    // being positive below.
    double correction = 1 - tie_sum(ties) / (n * n * n - n);
    r.h = (12 * sum / (n * (n + 1)) - 3 * (n + 1)) / correction;
    r.p = r.groups >= 2 && correction > 0 ? chi_square_upper_p(r.h, r.df) : NAN;
    if (!(r.groups >= 2 && correction > 0)) r.h = NAN;
    return r;
}

CrosstabTest crosstab_test(const std::vector<std::vector<double>>& counts, bool fisher) {
    CrosstabTest r;
    r.counts = counts;
    r.fisher_p = NAN;
    int rows = (int)counts.size(), columns = rows ? (int)counts[0].size() : 0;
    std::vector<double> row_total(rows, 0.0), column_total(columns, 0.0);
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++) {
            row_total[i] += counts[i][j];
            column_total[j] += counts[i][j];
            r.n += counts[i][j];
        }
    r.df = (double)(rows - 1) * (columns - 1);
    // A row or column without counts would give an expected count of 0 and a division by it, so
    // the statistics are then undefined; counts, n and df are still returned.
    bool defined = rows >= 2 && columns >= 2 && r.n > 0;
    for (double t : row_total) defined = defined && t > 0;
    for (double t : column_total) defined = defined && t > 0;
    if (!defined) {
        r.chi_square = r.p = r.likelihood_ratio = r.lr_p = r.cramers_v = NAN;
        return r;
    }
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++) {
            // A row of 10 and a column of 20 out of 40 expect 5, which is not yet flagged as
            // small.
            double expected = row_total[i] * column_total[j] / r.n;
            double o = counts[i][j];
            if (expected < 5) r.small_expected = true;
            r.chi_square += (o - expected) * (o - expected) / expected;
            // An empty cell contributes 0, the limit of o ln o; computed directly it would be 0
            // times minus infinity, which is nan.
            if (o > 0) r.likelihood_ratio += 2 * o * std::log(o / expected);
        }
    r.p = chi_square_upper_p(r.chi_square, r.df);
    r.lr_p = chi_square_upper_p(r.likelihood_ratio, r.df);
    r.cramers_v = std::sqrt(r.chi_square / (r.n * (std::min(rows, columns) - 1)));
    // A 2 x 2 table gets Fisher's test even unasked. Since nan is what fisher_exact returns on
    // passing its limit, it doubles as the too-large flag.
    if (fisher || (rows == 2 && columns == 2)) {
        r.fisher_p = fisher_exact(counts, 50000000);
        r.fisher_too_large = std::isnan(r.fisher_p);
    }
    return r;
}

NormalityTest normality_test(std::vector<double> x) {
    NormalityTest r;
    r.n = (int)x.size();
    // x is a copy, so sorting it leaves the caller's order alone.
    std::sort(x.begin(), x.end());
    r.w = r.w_p = r.jb = r.jb_p = NAN;
    if (r.n < 3) return r;
    // Above 5000 values w and w_p stay nan and only Jarque-Bera is reported.
    if (r.n <= 5000) shapiro_wilk(x, r.w, r.w_p);
    // Skewness and kurtosis from the moments with divisor n.
    double mean = mean_of(x), m2 = 0, m3 = 0, m4 = 0;
    for (double v : x) {
        double d = v - mean;
        m2 += d * d;
        m3 += d * d * d;
        m4 += d * d * d * d;
    }
    m2 /= r.n;
    m3 /= r.n;
    m4 /= r.n;
    if (m2 > 0) {
        // The normal distribution has kurtosis 3, so excess is 0 for it. With n = 60, skew 0 and
        // excess 2, jb is 10 * (0 + 4 / 4) = 10.
        double skew = m3 / std::pow(m2, 1.5), excess = m4 / (m2 * m2) - 3;
        r.jb = r.n / 6.0 * (skew * skew + excess * excess / 4);
        r.jb_p = chi_square_upper_p(r.jb, 2);
    }
    return r;
}
