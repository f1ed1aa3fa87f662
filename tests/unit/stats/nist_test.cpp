// The NIST StRD linear regression sets through the printed tables. A certified
// value is the answer for the exact decimal data; the program holds floats, so
// every printed cell is compared with the exact least-squares answer on the stored
// floats (GMP), and each probability with the quadrature of its density.

#include <cmath>
#include <fstream>
#include <sstream>

#include "beta_quadrature.h"
#include "core/numbers.h"
#include "exact_least_squares.h"
#include "output/output.h"
#include "stats/regression.h"
#include "stats_fixture.h"

namespace {

// The data lines of a StRD file, as its header states them ("Data (lines A to B)"),
// each split into its numbers as the ASCII import reads them.
std::vector<std::vector<float>> nist_rows(const std::string& file) {
    std::string here = __FILE__;
    std::ifstream in(here.substr(0, here.rfind("/unit/")) + "/fixtures/nist/" + file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    int first = 0, last = -1;
    for (const std::string& l : lines) {
        size_t at = l.find("Data ");
        if (at != std::string::npos && l.find("(lines") != std::string::npos &&
            sscanf(l.c_str() + l.find("(lines"), "(lines %d to %d)", &first, &last) == 2)
            break;
    }
    std::vector<std::vector<float>> rows;
    for (int i = first; i <= last && i <= (int)lines.size(); i++) {
        std::istringstream words(lines[i - 1]);
        std::vector<float> row;
        for (std::string w; words >> w;) row.push_back(parse_atof(w.c_str()));
        rows.push_back(row);
    }
    return rows;
}

std::string left20(const std::string& s) { return s + std::string(20 - s.size(), ' '); }
// A cell as the tables print a number: the value in double, by the
// output's rule for a cell (n.a. for one that is not finite, the exponent form for
// one too wide); the summary rows have the room of a wide cell.
std::string cell(double v, int width, int decimals, int room) {
    char s[TEXT_SIZE];
    format_number(s, v, width, decimals, room);
    return s;
}
std::string f14(double v) { return cell(v, 14, 3, 0); }
std::string f6(double v) { return cell(v, 6, 4, 14); }
std::string d14(int v) {
    char s[32];
    snprintf(s, sizeof s, "%14i", v);
    return s;
}
double d(const mpq_class& q) { return q.get_d(); }

struct Set {
    const char* file;
    int degree;  // 0: the file's columns are the regressors; else x, x^2 .. x^degree
    int observations;
};

struct NistTest : StatsTest {
    void check(const Set& set);
};

// Every printed cell of the three tables and every stored fitted value.
void NistTest::check(const Set& set) {
    {
        std::vector<std::vector<float>> rows = nist_rows(set.file);
        ASSERT_EQ(set.observations, (int)rows.size());
        int n = (int)rows.size();
        std::vector<float> y;
        std::vector<std::vector<float>> x;
        for (const auto& r : rows) y.push_back(r[0]);
        if (set.degree == 0) {
            for (size_t j = 1; j < rows[0].size(); j++) {
                x.emplace_back();
                for (const auto& r : rows) x.back().push_back(r[j]);
            }
        } else {
            for (int k = 1; k <= set.degree; k++) {
                x.emplace_back();
                for (const auto& r : rows)
                    x.back().push_back((float)std::pow((long double)r[1], k));
            }
        }
        int k = (int)x.size(), p = k + 1;

        std::vector<int> regressors;
        for (int j = 0; j < k; j++)
            regressors.push_back(add(("x" + std::to_string(j + 1)).c_str(), x[j]));
        int dependent = add("y", y);
        FittedTarget target;
        snprintf(target.name, NAME_SIZE, "yhat");
        ols_regression(wb, host, dependent, regressors.data(), k, 1, n, target);

        ExactFit e = exact_fit(x, y);
        int d1 = k, d2 = n - p;
        mpq_class msr = e.ssr / d1, mse = e.sse / d2;
        double f = d(msr) / d(mse);  // inf for an exact fit
        double r2 = d(e.ssr / e.sst);
        auto row = [&](const std::string& label) {
            std::string start = "@f@Stbl>  " + label;
            for (const std::string& l : area.lines)
                if (l.rfind(start, 0) == 0) return l.substr(start.size());
            return std::string("absent");
        };
        char f_label[64];
        snprintf(f_label, sizeof f_label, "    F(%4d,%4d)   ", d1, d2);
        EXPECT_EQ(std::to_string(n), row("   Number of obs   "));
        EXPECT_EQ(f6(f), row(f_label));
        EXPECT_EQ(f6((double)f_quadrature(f, d1, d2).lower), row("         Prob(F)   "));
        EXPECT_EQ(f6(r2), row("        R-square   "));
        EXPECT_EQ(f6(d(1 - (1 - e.ssr / e.sst) * (n - 1) / d2)), row("    Adj R-square   "));
        EXPECT_EQ(f6(std::sqrt(d(mse))), row("        Root MSE   "));
        EXPECT_EQ(f14(d(e.ssr)) + d14(d1) + f14(d(msr)), row("Model    "));
        EXPECT_EQ(f14(d(e.sse)) + d14(d2) + f14(d(mse)), row("Residual "));
        EXPECT_EQ(f14(d(e.sst)) + d14(n - 1) + f14(d(e.sst / (n - 1))), row("Total    "));
        EXPECT_EQ(std::string(56, ' ') + f14(d(e.y_mean)), row(left20("y")));
        EXPECT_EQ(f14(d(e.b[0])) + std::string(56, ' '), row(left20("(intcpt)")));
        for (int j = 1; j < p; j++) {
            double se = std::sqrt(d(mse * e.inverse_diag[j]));
            double t = d(e.b[j]) / se;
            double prob = (double)t_quadrature(t, d2).lower;
            EXPECT_EQ(f14(d(e.b[j])) + f14(se) + f14(t) + f14(prob) + f14(d(e.x_mean[j - 1])),
                      row(left20("x" + std::to_string(j))))
                << "x" << j;
        }

        // The stored fitted values are the exact fit rounded to float.
        const Variable& fitted = wb.data.variables[dependent + 1];
        ASSERT_STREQ("yhat", fitted.name);
        double worst = 0;
        for (int i = 0; i < n; i++) {
            double want = d(e.fitted[i]);
            double error = std::fabs(fitted.values[i] - want);
            worst = std::max(worst, want == 0 ? error : error / std::fabs(want));
        }
        EXPECT_LE(worst, 6e-8);
    }
}

TEST_F(NistTest, Norris) { check({"Norris.dat", 1, 36}); }
TEST_F(NistTest, Pontius) { check({"Pontius.dat", 2, 40}); }
TEST_F(NistTest, Longley) { check({"Longley.dat", 0, 16}); }
TEST_F(NistTest, Filip) { check({"Filip.dat", 10, 82}); }
TEST_F(NistTest, Wampler1) { check({"Wampler1.dat", 5, 21}); }

}  // namespace
