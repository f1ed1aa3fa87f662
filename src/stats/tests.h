// The Test menu's three tests: the sign test of two matched variables, Student's
// t test for equal means with a pooled variance, and the Durbin-Watson statistic.
// Each is computed into a result, then printed as one small table; the *_go
// functions are the windows' Go buttons and the script's commands.
#pragma once

#include "core/data_view.h"
#include "core/host.h"
#include "stats/significance.h"

struct Workbench;

struct TestRequest {
    int first = -1, second = -1;  // -1 when a list has no selection
    int from = 1, to = 0;
    double null_p = 0.5;  // the sign test's null probability
    int group = -1;       // the means test of first split by this variable's two codes
    bool operator==(const TestRequest&) const = default;
};

enum TestStatus {
    TEST_OK,
    TEST_SAME_VARIABLE,
    TEST_NO_CHOICE,
    TEST_FROM_AFTER_TO,
    TEST_ALL_EQUAL,  // sign test: no untied pair
    TEST_TOO_FEW,    // means and Durbin-Watson: not enough values
};

// The untied pairs below which the sign test warns of its little power.
#define SMALL_SIGN_TEST 34

struct SignTest {
    TestStatus status = TEST_OK;
    int n = 0, greater = 0, less = 0, equal = 0;
    double p = 0, phat = 0, z = 0;
    // The exact binomial tails of the untied pairs under the null probability.
    float one_sided = 0, two_sided = 0;
    bool small_sample = false;
    Convergence convergence;
};

struct MeansTest {
    TestStatus status = TEST_OK;
    int n1 = 0, n2 = 0, df = 0;
    double mean1 = 0, mean2 = 0, variance1 = 0, variance2 = 0, t = 0;
    float prob_t = 0;  // two-sided significance
    Convergence convergence;
};

struct DurbinWatson {
    TestStatus status = TEST_OK;
    int from = 0, to = 0;  // the range held to the variable's count
    int n = 0;
    double d = 0;
};

// P(X >= g) and P(X <= g) for X ~ Bin(m, p), the smaller of the two, and twice it
// (at most 1): the exact tails of the sign test.
struct BinomialTails {
    float one_sided, two_sided;
};
BinomialTails binomial_tails(int g, int m, float p, Convergence& convergence);

SignTest sign_test(const DataView& data, const TestRequest& request);
MeansTest means_test(const DataView& data, const TestRequest& request);
DurbinWatson durbin_watson(const DataView& data, const TestRequest& request);

void print_sign_test(Workbench& wb, const TestRequest& request, const SignTest& r);
void print_means_test(Workbench& wb, const TestRequest& request, const MeansTest& r);
void print_durbin_watson(Workbench& wb, const TestRequest& request, const DurbinWatson& r);

// Go: refusals are alerts, after which nothing is printed. The status line and
// the busy state are left as they are.
void sign_test_go(Workbench& wb, Host& host, const TestRequest& request);
void means_test_go(Workbench& wb, Host& host, const TestRequest& request);
void durbin_watson_go(Workbench& wb, Host& host, const TestRequest& request);
