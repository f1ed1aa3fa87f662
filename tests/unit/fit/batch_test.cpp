// The fits in batch mode: gafit, nnfit and seed.
#include <gtest/gtest.h>

#include "batch_run.h"
#include "script/batch.h"
#include "testutil.h"

namespace {

// Feeds the text of a whole script to the batch runner and hands back its exit status, printed
// output and error text. The tests below write a small data file in a temporary directory, run
// scripts that load it, and compare those three results, or the files a script saved. A finished
// script gives status 0, a refusal or an unanswered question gives 1, and a command that cannot be
// read gives 2.
BatchRun run(const std::string& script) { return run_batch_text(script); }

struct FitBatchTest : ::testing::Test {
    std::string dir = make_temp_dir();
    std::string data = dir + "/d.zvd";
    void SetUp() override {
        // y = 1 + x + z^2 over 30 observations.
        std::string y = "y\n_\n30\n", x = "x\n_\n30\n", z = "z\n_\n30\n";
        for (int i = 0; i < 30; i++) {
            // The periods 6 and 5 share no factor, so the 30 rows hold every pair of the two
            // inputs once. Row i = 7 has x = 1 and z = 1.0, which gives y = 1 + 1 + 1 = 3.
            double a = i % 6, b = (i % 5) * 0.5;
            x += std::to_string(a) + "\n";
            z += std::to_string(b) + "\n";
            y += std::to_string(1 + a + b * b) + "\n";
        }
        write_file(data, "fit_data\n-999999\n" + y + x + z);
    }
    void TearDown() override { remove_tree(dir); }
    std::string saved(const char* name) { return read_file(dir + "/" + name); }
};

TEST_F(FitBatchTest, TheSameSeedGivesTheSameRunAnotherSeedAnother) {
    auto script = [&](const char* seed, const char* save) {
        // The network fit starts at observation 3 while gafit takes all 30, so the two counts
        // checked below differ: 30 - 3 + 1 = 28.
        return "load " + data + "\nseed " + seed +
               "\nset ga_cycles 30\nset nn_cycles 20\n"
               "gafit y x z fitted g\nnnfit y x z hidden 2 from 3 fitted n\nsave " +
               dir + "/" + save + "\n";
    };
    BatchRun first = run(script("42", "a.zvd"));
    ASSERT_EQ(0, first.status) << first.err;
    BatchRun again = run(script("42", "b.zvd"));
    BatchRun other = run(script("43", "c.zvd"));
    EXPECT_EQ("", first.err);
    // Only the save line names its file.
    auto body = [](const std::string& out) { return out.substr(0, out.rfind("save>")); };
    EXPECT_EQ(body(first.out), body(again.out));
    EXPECT_EQ(saved("a.zvd"), saved("b.zvd"));
    // Without this a program that ignored the seed would pass the comparisons above.
    EXPECT_NE(body(first.out), body(other.out));
    EXPECT_NE(saved("a.zvd"), saved("c.zvd"));

    EXPECT_NE(
        std::string::npos,
        first.out.find("gafit>\tGA Fitted Equation: y = a +/- b0 * (x)^p0 +/- b1 * (z)^p1 \n"));
    EXPECT_NE(std::string::npos, first.out.find("tbl>  Cycles         30\n"));
    EXPECT_NE(std::string::npos, first.out.find("gafit>\t30 observations fitted to g\n"));
    EXPECT_NE(std::string::npos, first.out.find("tbl>  Hidden Layer Nodes  2\n"));
    EXPECT_NE(std::string::npos, first.out.find("tbl>  Observations        28\n"));
    EXPECT_NE(std::string::npos, first.out.find("nnfit>\t28 observations fitted to n\n"));
}

TEST_F(FitBatchTest, HiddenIsHeldToTheCounterAndKept) {
    // The second nnfit names no hidden count, so it shows what the first one left behind: 500 was
    // cut to 100, and 100 stays in force.
    BatchRun r = run("load " + data + "\nset nn_cycles 1\nnnfit y x hidden 500\nnnfit y z\n");
    ASSERT_EQ(0, r.status) << r.err;
    size_t first = r.out.find("tbl>  Hidden Layer Nodes  100\n");
    ASSERT_NE(std::string::npos, first);
    // The search starts one past the first match, so the same table cannot be counted twice.
    EXPECT_NE(std::string::npos, r.out.find("tbl>  Hidden Layer Nodes  100\n", first + 1));
}

TEST_F(FitBatchTest, QuestionsAnswersAndRefusals) {
    BatchRun r = run("load " + data + "\nset ga_cycles 1\ngafit y x fitted x\n");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(
        "s.zb:3: unanswered question: Name for Fitted Variable Exists / Should I "
        "overwrite it's current values? (answer Yes, No or Cancel)\n",
        r.err);
    r = run("load " + data + "\nset ga_cycles 1\nanswer yes\ngafit y x fitted x\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("gafit>\t30 observations fitted to x\n"));

    // The dependent is dropped from its own list of inputs, which leaves none.
    r = run("load " + data + "\ngafit y y\n");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("s.zb:2: No Independent Variable(s) Selected!\n", r.err);
    // Unlike gafit, nnfit refuses a name in use instead of asking about it.
    r = run("load " + data + "\nnnfit y x fitted z\n");
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("s.zb:2: Variable Already Exists\n"));

    for (const char* bad :
         {"seed", "seed \"\"", "seed -1", "seed 1.5", "seed 4294967296", "seed many"}) {
        r = run(std::string(bad) + "\n");
        EXPECT_EQ(2, r.status) << bad;
        EXPECT_NE(std::string::npos, r.err.find("s.zb:1: expected ")) << bad;
    }
    r = run("seed 4294967295\nnnfit y x hidden\n");
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("s.zb:2: expected a value after \"hidden\"\n", r.err);
}

// Four rows near the float limit, as a user's file may hold them.
TEST_F(FitBatchTest, ValuesBeyondTheFitsRange) {
    std::string huge = dir + "/huge.zvd";
    // y runs from -3e38 to 3e38. Its width of 6e38 is beyond the largest float, about 3.4e38,
    // although every single value fits.
    write_file(huge,
               "huge_data\n-999999\n"
               "y\n_\n4\n-3e38\n3e38\n0\n1.5e38\n"
               "x\n_\n4\n1.5e38\n-3e38\n3e38\n0\n"
               "big\n_\n4\n1e38\n-1e38\n2e38\n3e38\n");
    // The network scales in double: its error and fitted values are numbers.
    BatchRun r = run("load " + huge + "\nseed 5\nset nn_cycles 30\nnnfit y x fitted f\nlist f\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("nan")) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("inf")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("nnfit>\t4 observations fitted to f\n"));

    // Every string of the pool overflows (whole powers of 1e38, coefficients up to
    // 1000 times): an alert, and nothing printed or stored.
    r = run("load " + huge + "\nseed 1\nset ga_cycles 1\nset ga_maxreal 1000\n"
            "gafit y big fitted g\n");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("s.zb:5: GA Fit failed: no string has a finite error! / (its predictions are "
              "beyond single precision; / nothing was printed or stored)\n",
              r.err);
    EXPECT_EQ(std::string::npos, r.out.find("GA Fit: Estimates"));
    EXPECT_EQ(std::string::npos, r.out.find("fitted to g"));
}

}  // namespace
