#include "stats/probability.h"

#include <gtest/gtest.h>

#include <boost/math/policies/error_handling.hpp>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "beta_quadrature.h"
#include "exact_tails.h"

namespace {

// Tail probabilities worked out here without the functions under test: closed
// forms, the binomial sum for integer parameters, and Simpson's rule on the
// densities in long double (with the C library's lgammal for the constants).

long double binomial_tail(int n, int a, long double x) {
    // I_x(a, n - a + 1) = P(Binomial(n, x) >= a)
    long double sum = 0, c = 1;  // c = C(n, j)
    for (int j = 0; j <= n; j++) {
        if (j >= a) sum += c * std::pow(x, (long double)j) * std::pow(1 - x, (long double)(n - j));
        c = c * (n - j) / (j + 1);
    }
    return sum;
}

template <class F>
long double simpson(F f, long double lo, long double hi, int steps = 20000) {
    long double h = (hi - lo) / steps, sum = f(lo) + f(hi);
    for (int i = 1; i < steps; i++) sum += f(lo + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

// P(|T| > t) for Student's t with nu degrees of freedom.
long double t_two_sided(int nu, long double t) {
    long double k = std::exp(lgammal((nu + 1) / 2.0L) - lgammal(nu / 2.0L)) /
                    std::sqrt(nu * 3.14159265358979323846264L);
    auto density = [&](long double u) { return k * std::pow(1 + u * u / nu, -(nu + 1) / 2.0L); };
    return 1 - 2 * simpson(density, 0, t);
}

// I_x(a, b) for a, b >= 1 from the beta density.
long double beta_integral(long double a, long double b, long double x) {
    long double k = std::exp(lgammal(a + b) - lgammal(a) - lgammal(b));
    auto density = [&](long double u) { return k * std::pow(u, a - 1) * std::pow(1 - u, b - 1); };
    return simpson(density, 0, x);
}

TEST(LogGamma, KnownValues) {
    EXPECT_NEAR(std::log(24.0), log_gamma(5), 1e-5);
    EXPECT_NEAR(0.5 * std::log(M_PI), log_gamma(0.5f), 1e-6);
    EXPECT_NEAR(0.0, log_gamma(1), 1e-6);
    EXPECT_NEAR(std::log(362880.0), log_gamma(10), 1e-5);
    // ln 99! from the sum of logarithms
    double ln_fact = 0;
    for (int i = 2; i <= 99; i++) ln_fact += std::log((double)i);
    EXPECT_NEAR(ln_fact, log_gamma(100), 1e-4);
}

struct BetaCase {
    float a, b, x;
    long double want;
};

TEST(IncompleteBeta, AgreesWithIndependentValues) {
    const long double pi = 3.14159265358979323846264L;
    std::vector<BetaCase> cases = {
        // the ends
        {2.5f, 7, 0, 0},
        {2.5f, 7, 1, 1},
        {0.5f, 0.5f, 0, 0},
        {40, 3, 1, 1},
        // uniform: I_x(1, 1) = x on both sides of the switch at x = 1/2
        {1, 1, 0.1f, 0.1f},
        {1, 1, 0.25f, 0.25f},
        {1, 1, 0.75f, 0.75f},
        {1, 1, 0.9f, 0.9f},
        // I_x(a, 1) = x^a and I_x(1, b) = 1 - (1 - x)^b
        {2.5f, 1, 0.3f, std::pow(0.3L, 2.5L)},
        {7, 1, 0.95f, std::pow(0.95L, 7.0L)},
        {1, 3.5f, 0.2f, 1 - std::pow(0.8L, 3.5L)},
        {1, 3.5f, 0.8f, 1 - std::pow(0.2L, 3.5L)},
        // integer parameters: binomial sums; (2, 3) at 0.9 takes the symmetric branch
        {2, 3, 0.9f, binomial_tail(4, 2, 0.9L)},
        {3, 2, 0.1f, binomial_tail(4, 3, 0.1L)},
        {5, 8, 0.4f, binomial_tail(12, 5, 0.4L)},
        {20, 15, 0.6f, binomial_tail(34, 20, 0.6L)},
        // Student's t, 1 and 2 degrees of freedom: x = nu / (nu + t^2), (nu / 2, 1 / 2)
        {0.5f, 0.5f, 1 / (1 + 0.5f * 0.5f), 1 - 2 / pi * std::atan(0.5L)},
        {0.5f, 0.5f, 1 / (1 + 3.0f * 3.0f), 1 - 2 / pi * std::atan(3.0L)},
        {1, 0.5f, 2 / (2 + 1.5f * 1.5f), 1 - 1.5L / std::sqrt(2 + 1.5L * 1.5L)},
        {1, 0.5f, 2 / (2 + 4.0f * 4.0f), 1 - 4.0L / std::sqrt(2 + 4.0L * 4.0L)},
        // F with 2 numerator degrees of freedom: upper tail (1 + 2f / d2)^(-d2 / 2)
        {5, 1, 10 / (10 + 2 * 3.5f), std::pow(1 + 2 * 3.5L / 10, -5.0L)},
        // general F upper tails I_{d2/(d2 + d1 f)}(d2/2, d1/2)
        {5, 2, 10 / (10 + 4 * 2.5f), beta_integral(5, 2, 10 / (10 + 4 * 2.5L))},
        {10, 3, 20 / (20 + 6 * 1.2f), beta_integral(10, 3, 20 / (20 + 6 * 1.2L))},
        {1.5f, 5, 3 / (3 + 10 * 0.7f), beta_integral(1.5L, 5, 3 / (3 + 10 * 0.7L))},
        {50, 2.5f, 100 / (100 + 5 * 2.3f), beta_integral(50, 2.5L, 100 / (100 + 5 * 2.3L))},
    };
    // Student's t at several degrees of freedom, from the density
    for (int nu : {3, 5, 10, 30, 120}) {
        for (float t : {0.7f, 2.228f, 3.5f}) {
            float x = nu / (nu + t * t);
            cases.push_back({nu / 2.0f, 0.5f, x, t_two_sided(nu, t)});
        }
    }
    for (const BetaCase& c : cases) {
        BetaResult got = incomplete_beta(c.a, c.b, c.x);
        EXPECT_NEAR((double)c.want, got.value, 1e-6 + 2e-6 * (double)c.want)
            << "I_" << c.x << "(" << c.a << ", " << c.b << ")";
        EXPECT_TRUE(got.converged) << "I_" << c.x << "(" << c.a << ", " << c.b << ")";
    }
}

TEST(IncompleteBeta, TenDegreesOfFreedomAt2228IsTheFivePercentPoint) {
    EXPECT_NEAR(0.05, incomplete_beta(5, 0.5f, 10 / (10 + 2.228f * 2.228f)).value, 1e-4);
}

// Both tails against 50-digit values, from small parameters to those of ten million
// observations, where a continued fraction of a hundred terms ran out long before.
// The values come from mpmath at 60 digits, by the series of positive terms
// I_x(a, b) = x^a (1 - x)^b / (a B(a, b)) 2F1(a + b, 1; a + 1; x), each tail
// summed as itself on its own side of (a + 1) / (a + b + 2):
//     mp.dps = 60
//     front = exp(a*log(x) + b*log(1-x) + loggamma(a+b) - loggamma(a) - loggamma(b)) / a
//     front * hyp2f1(a+b, 1, a+1, x, maxterms=10**8)
// and agree with mpmath's betainc where that converges (a, b < 10^4) and, for whole
// a and b, with P(Bin(a + b - 1, x) >= a) summed term by term over 25 standard
// deviations each side of the mean.
TEST(IncompleteBeta, BothTailsAgreeWithFiftyDigitValues) {
    const struct {
        double a, b, x;
        const char *lower, *upper;
    } cases[] = {
        {2.5, 7, 0.3, "0.64122246297172117081105004073726774503302645015024",
         "0.35877753702827882918894995926273225496697354984976"},
        {0.5, 0.5, 0.1, "0.20483276469913345753911392433480898155666252563737",
         "0.79516723530086654246088607566519101844333747436263"},
        {1e4, 3, 0.9995, "0.12450466181846879579923226033745763302748206378243",
         "0.87549533818153120420076773966254236697251793621757"},
        {200, 0.5, 0.99, "0.045094107137079686275269628673956059824711585815619",
         "0.95490589286292031372473037132604394017528841418438"},
        {0.5, 400, 0.001, "0.62887679468052890792058922214169197546498894930162",
         "0.37112320531947109207941077785830802453501105069838"},
        {50000, 50000, 0.5, "0.5", "0.5"},
        {50000, 50001, 0.5, "0.50126156310709836994276897365706131572579243217643",
         "0.49873843689290163005723102634293868427420756782357"},
        // Student's t with 10^6 degrees of freedom at t = 2: x = nu / (nu + t^2)
        {5e5, 0.5, 0.999996, "0.045500101923155165994441005720162109187072719562231",
         "0.95449989807684483400555899427983789081292728043777"},
        {3e5, 7e5, 0.3, "0.50011607514156641097344616923804638702311119422414",
         "0.49988392485843358902655383076195361297688880577586"},
        {3e5, 7e5, 0.301, "0.98541154169162789039655522932252905824445559559988",
         "0.014588458308372109603444770677470941755544404400122"},
        {1e6, 1e6, 0.4995, "0.078649577580901631498180632607925267812689863000459",
         "0.92135042241909836850181936739207473218731013699954"},
        {5e6, 5e6, 0.5001, "0.73645536846855898708294545017256984729663138172087",
         "0.26354463153144101291705454982743015270336861827913"},
        {1e7, 1e7, 0.4999, "0.18554668535934215938412194657639905978137972214912",
         "0.81445331464065784061587805342360094021862027785088"},
    };
    for (const auto& c : cases) {
        // the x given and 1 - x, both exact as the references take them
        BetaResult lower = beta_lower(c.a, c.b, c.x, 1 - c.x);
        BetaResult upper = beta_upper(c.a, c.b, c.x, 1 - c.x);
        for (auto [got, want] : {std::pair{lower, c.lower}, std::pair{upper, c.upper}}) {
            double w = std::strtod(want, nullptr);
            EXPECT_NEAR(w, got.value, 1e-7 * w) << "I_" << c.x << "(" << c.a << ", " << c.b << ")";
            EXPECT_TRUE(got.converged) << "I_" << c.x << "(" << c.a << ", " << c.b << ")";
        }
    }
    // the float interface at the size where the old fraction gave up
    BetaResult half = incomplete_beta(50000, 50000, 0.5f);
    EXPECT_EQ(0.5f, half.value);
    EXPECT_TRUE(half.converged);
}

// Whatever the library raises, or a value that is no probability, is a result that
// did not converge, and nothing escapes to the caller.
double raises_evaluation(double, double, double) {
    throw boost::math::evaluation_error("Series evaluation exceeded max iterations");
}
double raises_overflow(double, double, double) { throw std::overflow_error("overflow"); }
double raises_anything(double, double, double) { throw 42; }
double below_zero(double, double, double) { return -117.2; }
double above_one(double, double, double) { return 1.0000001; }
double not_a_number(double, double, double) { return NAN; }
double quarter(double, double, double) { return 0.25; }

TEST(IncompleteBeta, LibraryFailuresAreResultsThatDidNotConverge) {
    for (auto f : {raises_evaluation, raises_overflow, raises_anything, below_zero, above_one,
                   not_a_number}) {
        BetaResult r = checked_beta(f, 1, 1, 0.5);
        EXPECT_FALSE(r.converged);
        EXPECT_TRUE(std::isnan(r.value));
    }
    BetaResult fine = checked_beta(quarter, 1, 1, 0.5);
    EXPECT_TRUE(fine.converged);
    EXPECT_EQ(0.25f, fine.value);
}

TEST(IncompleteBeta, NanArgumentGivesNanCountedAsConverged) {
    for (BetaResult r : {incomplete_beta(1.5f, 0.5f, NAN), incomplete_beta(NAN, 0.5f, 0.5f)}) {
        EXPECT_TRUE(std::isnan(r.value));
        EXPECT_TRUE(r.converged);
    }
}

}  // namespace

namespace {

// The tails of t and F with many degrees of freedom, where the share nu / (nu + t^2)
// held in a float becomes 1 and the complement of a result near 1 has no digit
// left: each is compared, relative to its own size, with the quadrature of the
// density and, where the parameters allow, with a closed-form sum.
TEST(Tails, StudentAndFAtManyDegreesOfFreedom) {
    struct Case {
        const char* what;
        BetaResult got;
        long double want;
    };
    std::vector<Case> cases;
    for (double nu : {10.0, 100.0, 1000.0, 9998.0, 10000.0}) {
        // weak effects: the cumulative probability the regression prints
        for (double t : {1e-3, 0.0125, 0.1257, 1.0}) {
            BetaTailsRef q = t_quadrature(t, nu);
            cases.push_back({"t within", t_within(t, nu), q.lower});
            cases.push_back({"t beyond", ::t_two_sided(t, nu), q.upper});
            cases.push_back({"F(1) below", f_cumulative(t * t, 1, nu), q.lower});
        }
    }
    // two-sided tails from 1e-2 down to about 1e-12
    const struct {
        double nu;
        double t[3];
    } far[] = {{5, {4.0, 20.0, 60.0}}, {30, {3.0, 8.0, 12.0}}, {10000, {3.0, 5.5, 7.2}}};
    for (const auto& f : far)
        for (double t : f.t) {
            BetaTailsRef q = t_quadrature(t, f.nu);
            cases.push_back({"t beyond, far", ::t_two_sided(t, f.nu), q.upper});
            cases.push_back({"t beyond as F", f_upper(t * t, 1, f.nu), q.upper});
        }
    // even d1: the upper tail is a finite sum of positive terms
    for (int d2 : {50, 2000, 10000})
        for (double f : {0.01, 1.0, 4.0, 9.0, 16.0}) {
            cases.push_back({"F upper, sum", f_upper(f, 4, d2), f_upper_tail(4, d2, f)});
            BetaTailsRef q = f_quadrature(f, 4, d2);
            cases.push_back({"F below", f_cumulative(f, 4, d2), q.lower});
        }
    for (const Case& c : cases) {
        EXPECT_NEAR((double)c.want, c.got.value, 1e-6 * (double)c.want) << c.what;
        EXPECT_TRUE(c.got.converged) << c.what;
    }
    // the reference itself reaches the far tail it is meant to
    EXPECT_LT(t_quadrature(7.2, 10000).upper, 1e-11L);
    EXPECT_GT(t_quadrature(7.2, 10000).upper, 1e-13L);
}

// The ends: an exact fit gives infinite t and F, and a zero statistic gives none.
TEST(Tails, InfiniteAndZeroStatistics) {
    EXPECT_EQ(1.0f, t_within(INFINITY, 15).value);
    EXPECT_EQ(0.0f, ::t_two_sided(INFINITY, 15).value);
    EXPECT_EQ(1.0f, f_cumulative(INFINITY, 5, 15).value);
    EXPECT_EQ(0.0f, f_upper(INFINITY, 5, 15).value);
    EXPECT_EQ(0.0f, t_within(0, 15).value);
    EXPECT_EQ(1.0f, ::t_two_sided(0, 15).value);
    EXPECT_EQ(0.0f, f_cumulative(0, 5, 15).value);
    EXPECT_EQ(1.0f, f_upper(0, 5, 15).value);
    EXPECT_TRUE(std::isnan(::t_two_sided(0, 0).value));  // no degree of freedom
    EXPECT_TRUE(std::isnan(t_within(NAN, 15).value));
}

}  // namespace
