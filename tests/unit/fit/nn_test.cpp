// The neural-network fit: the squashers, annealing, training against a second
// implementation written here from the description, the tables, the fitted
// values, the PiCTeX picture (byte for byte, and typeset by the real tex).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "fit/nn_fit.h"
#include "output/logs.h"
#include "unit/stats/stats_fixture.h"

namespace {

// ---- a second implementation -----------------------------------------------------

struct RefNet {
    // ref_initial and the training loops index these arrays without a bounds check, so a test may
    // use at most 4 inputs and 4 hidden nodes.
    static const int N = 4, H = 4;
    int n = 0, h = 0;
    // ih[k][j] leads from input k to hidden node j and ho[j] from there to the output. io[k] joins
    // input k straight to the output, past the hidden layer; hb and ob are the biases.
    float ih[N][H] = {}, hb[H] = {}, ho[H] = {}, io[N] = {}, ob = 0;
};

// The remainder is 0 to 1999, so the result runs from -1.0 to 0.999 in steps of 0.001; a remainder
// of 1500 gives 0.5. Each call takes exactly one number from rand().
float ref_weight() { return (float)(rand() % 2000) / 1000.0f - 1.0f; }

// The order of draws is part of what is tested: with the same seed, the n-th draw must land on the
// same weight as in initial_nn_weights. Each input takes its hidden weights and then its output
// weight, next each hidden node takes its output weight and then its bias, and the output bias
// comes last. Two inputs and three hidden nodes use 2*4 + 3*2 + 1 = 15 draws.
RefNet ref_initial(int n, int h) {
    RefNet net;
    net.n = n;
    net.h = h;
    for (int k = 0; k < n; k++) {
        for (int j = 0; j < h; j++) net.ih[k][j] = ref_weight();
        net.io[k] = ref_weight();
    }
    for (int j = 0; j < h; j++) {
        net.ho[j] = ref_weight();
        net.hb[j] = ref_weight();
    }
    net.ob = ref_weight();
    return net;
}

float ref_squash(float x, int kind) {
    if (kind == 1) return x < 0 ? 0.0f : 1.0f;
    if (kind == 2) return x < -1 ? 0.0f : x < 1 ? (x + 1) / 2 : 1.0f;
    return (float)(1.0 / (1.0 + pow(2.718281828459045, -x)));
}

// Scaling to 0..1 and back, in double and rounded once to single precision.
float ref_scaled(float v, float lo, float hi) {
    // Widening before the subtraction matters: for lo = -3e38 and hi = 3e38 the range is 6e38,
    // which a float cannot hold. lo and hi must differ, or the division is 0/0.
    return (float)(((double)v - lo) / ((double)hi - lo));
}
// The inverse of ref_scaled: with a range of 0 to 4, an output of 0.75 comes back as 3.
float ref_unscaled(float o, float lo, float hi) { return (float)(o * ((double)hi - lo) + lo); }

// Rows of scaled inputs and the scaled output.
struct RefRows {
    // Indexed by row first and then by input, in the order the inputs were given; low and high use
    // that same input order.
    std::vector<std::vector<float>> x;
    std::vector<float> y;
    std::vector<float> low, high;
    float y_low = 0, y_high = 0;
};

// Builds the matrix in three steps: collect complete rows, find each column's range, scale. from
// and to are observation numbers counted from 1, both included. At least one row must survive,
// since the range search starts from rows.x[0].
RefRows ref_rows(const Workbench& wb, int output, std::vector<int> inputs, int from, int to) {
    RefRows rows;
    auto get = [&](int v, int i) {
        const Variable& var = wb.data.variables[v];
        // An observation past the end of a shorter variable counts as missing, so variables of
        // unequal length can be fitted together.
        return i <= var.count ? var.values[i - 1] : wb.prefs.missing_value;
    };
    for (int i = from; i <= to; i++) {
        std::vector<float> x;
        bool missing = get(output, i) == wb.prefs.missing_value;
        for (int v : inputs) {
            x.push_back(get(v, i));
            missing = missing || x.back() == wb.prefs.missing_value;
        }
        // One missing value, in the output or in any input, drops the whole observation. This
        // happens before the ranges are taken, so values in dropped rows do not widen them.
        if (missing) continue;
        rows.x.push_back(x);
        rows.y.push_back(get(output, i));
    }
    for (size_t k = 0; k < inputs.size(); k++) {
        float lo = rows.x[0][k], hi = lo;
        // The range must be complete before the next loop rescales the column in place.
        for (auto& r : rows.x) lo = std::min(lo, r[k]), hi = std::max(hi, r[k]);
        for (auto& r : rows.x) r[k] = ref_scaled(r[k], lo, hi);
        rows.low.push_back(lo);
        rows.high.push_back(hi);
    }
    rows.y_low = *std::min_element(rows.y.begin(), rows.y.end());
    rows.y_high = *std::max_element(rows.y.begin(), rows.y.end());
    for (float& y : rows.y) y = ref_scaled(y, rows.y_low, rows.y_high);
    return rows;
}

// Leaves the hidden outputs in s, which needs room for net.h values, because ref_train uses them
// again to spread the error. The tests compare floats exactly, so the order of additions counts:
// bias first, then inputs, then hidden nodes.
float ref_forward(const RefNet& net, const std::vector<float>& x, int kind, float* s) {
    for (int j = 0; j < net.h; j++) {
        float a = net.hb[j];
        for (int k = 0; k < net.n; k++) a = a + net.ih[k][j] * x[k];
        s[j] = ref_squash(a, kind);
    }
    float sum = net.ob;
    for (int k = 0; k < net.n; k++) sum = sum + net.io[k] * x[k];
    for (int j = 0; j < net.h; j++) sum = sum + net.ho[j] * s[j];
    return ref_squash(sum, kind);
}

// Adjusts the weights after every row, not once per cycle, so each row sees the changes made by
// the one before. Returns the mean absolute error of the last cycle, or 0 when cycles is 0.
float ref_train(RefNet& net, const RefRows& rows, int cycles, int kind, float learn,
                bool annealing) {
    float e = 0;
    for (int c = 0; c < cycles; c++) {
        // The disturbance grows as the cycles run out, because the divisor falls to 1 in the last
        // one. With 3 cycles, c = 1, learn = 0.5 and u = 0.6 it is 0.6 / 2 * 0.5 = 0.15.
        auto anneal = [&](float w) {
            // Returning before the draw keeps the random sequence untouched when annealing is off.
            if (!annealing) return w;
            float u = (float)(rand() % 2000) / 1000.0f - 1.0f;
            return w + (u / (float)(cycles - c)) * learn;
        };
        e = 0;
        for (size_t r = 0; r < rows.y.size(); r++) {
            const std::vector<float>& x = rows.x[r];
            float y = rows.y[r], s[RefNet::H], dh[RefNet::H];
            float o = ref_forward(net, x, kind, s);
            // The error times the slope of the sigmoid, written in terms of the output: y = 1 and
            // o = 0.5 give 0.125. The same formula serves all squashers, so with the step, where o
            // is 0 or 1, d is zero and the weights move only through annealing.
            float d = (y - o) * o * (1 - o);
            // From here to the hidden biases the order decides which random number disturbs which
            // weight: input to output, output bias, hidden to output, input to hidden, hidden
            // bias.
            for (int k = 0; k < net.n; k++) net.io[k] = anneal(net.io[k] + learn * d * x[k]);
            net.ob = anneal(net.ob + learn * d);
            for (int j = 0; j < net.h; j++) {
                // The hidden node's share of the error uses ho[j] as it was in the forward pass,
                // so it has to be taken before the next line changes that weight.
                dh[j] = (1 - s[j]) * s[j] * d * net.ho[j];
                net.ho[j] = anneal(net.ho[j] + learn * d * s[j]);
            }
            for (int k = 0; k < net.n; k++)
                for (int j = 0; j < net.h; j++)
                    net.ih[k][j] = anneal(net.ih[k][j] + learn * dh[j] * x[k]);
            for (int j = 0; j < net.h; j++) net.hb[j] = anneal(net.hb[j] + learn * dh[j]);
            // o was computed before this row's update, so the error describes the network as it
            // stood when it met the row.
            e = e + std::fabs(o - y);
        }
        e = e / rows.y.size();
    }
    return e;
}

std::string f14(float v) {
    char text[64];
    // Six decimals, right-aligned in 14 columns, so 0.25 becomes six blanks and 0.250000. Even the
    // largest float needs only 47 characters, well within the buffer.
    snprintf(text, sizeof text, "%14f", (double)v);
    return text;
}

// The weights table as the description lays it out, from a reference network.
void expect_weights(Expected& want, const RefNet& net, const std::vector<std::string>& inputs,
                    const std::string& output) {
    std::string header(14, ' ');
    // The extra blank before a one-digit number keeps H9 and H10 both 14 columns wide, in line
    // with the numbers from f14.
    for (int j = 1; j <= net.h; j++)
        header += "           H" + std::string(j < 10 ? " " : "") + std::to_string(j);
    header += pad(output, 14);
    std::string bias = "          BIAS";
    for (int j = 0; j < net.h; j++) bias += f14(net.hb[j]);
    bias += f14(net.ob);
    // The rules span net.h + 2 columns: the row name, one per hidden node, and the output.
    want.title("NN Fit: Weights").row(header).rule(net.h + 2).row(bias).rule(net.h + 2);
    // Each input's row ends with its direct weight to the output, under the output's name.
    for (int k = 0; k < net.n; k++) {
        std::string row = pad(inputs[k], 14);
        for (int j = 0; j < net.h; j++) row += f14(net.ih[k][j]);
        want.row(row + f14(net.io[k]));
    }
    std::string last = pad(output, 14);
    for (int j = 0; j < net.h; j++) last += f14(net.ho[j]);
    // The hidden to output weights have no entry in the output column; the row ends in two blanks
    // instead.
    want.rule(net.h + 2).row(last + "  ").close();
}

// Requests an abort from within the first poll, as a user would in the middle of a fit. The poll
// count then shows whether training went on afterwards.
class AbortingState : public RecordingState {
public:
    // Must be set before the fit starts, since poll() writes through it.
    Workbench* wb = nullptr;
    int polls = 0;
    void poll() override {
        polls++;
        wb->abort_requested = 1;
    }
};

// Turns each callback into a string in order of arrival, so a test can compare the whole sequence
// at once.
struct RecordingView : NnView {
    std::vector<std::string> calls;
    void set_controls_active(bool on) override { calls.push_back(on ? "on" : "off"); }
    void start_progress() override { calls.push_back("start"); }
    void show_cycle(int c, float e) override {
        char text[64];
        // Fourteen decimals show far more of the error than the six printed in the tables, so
        // small differences in training become visible.
        snprintf(text, sizeof text, "%d,%16.14f", c, (double)e);
        calls.push_back(text);
    }
};

struct NnTest : StatsTest {
    // out = a smooth function of a and b; b is missing at observation 6.
    void data(int n) {
        // a repeats 1 to 6 and 0, b stays within -4 to 4, and out is 2a + b squared: observation 1
        // has a = 1, b = 1, out = 3, and observation 2 has a = 2, b = -3, out = 13.
        std::vector<float> out, a, b;
        for (int i = 1; i <= n; i++) {
            a.push_back((float)(i % 7));
            b.push_back((float)((i * 5) % 9) - 4);
            out.push_back(a.back() * 2 + b.back() * b.back());
        }
        // Needs n of at least 6. out was computed already, so it keeps a real value at observation
        // 6 and only b causes the row to be dropped.
        b[5] = wb.prefs.missing_value;
        add("out", out);
        add("a", a);
        add("b", b);
    }
    NnRequest request(int from, int to, int hidden) {
        NnRequest r;
        // Variables are indexed from 0 in the order data() adds them, so it has to run first on an
        // empty workbench; from and to count observations from 1.
        r.output = 0;
        r.inputs = {1, 2};
        r.from = from;
        r.to = to;
        r.hidden = hidden;
        return r;
    }
};

// ---- the pieces --------------------------------------------------------------------

TEST_F(NnTest, Squashers) {
    struct Case {
        NnSquasher squasher;
        float x, want;
    };
    // The cases sit on the edges: the step already gives 1 at exactly 0, and the straight line
    // reaches 0 at -1 and 1 at 1.
    const Case cases[] = {
        {SQUASH_STEP, -0.001f, 0},
        {SQUASH_STEP, 0, 1},
        {SQUASH_STEP, 7, 1},
        {SQUASH_STRAIGHT, -1.5f, 0},
        {SQUASH_STRAIGHT, -1, 0},
        {SQUASH_STRAIGHT, 0, 0.5f},
        {SQUASH_STRAIGHT, 0.5f, 0.75f},
        {SQUASH_STRAIGHT, 1, 1},
        {SQUASH_STRAIGHT, 3, 1},
        {SQUASH_SIGMOID, 0, 0.5f},
        {SQUASH_SIGMOID, 2, 0.880797f},
        {SQUASH_SIGMOID, -2, 0.119203f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.want, squash(c.x, c.squasher), 1e-6) << c.squasher << " " << c.x;
    // Only a hand-edited file brings another value: held to the nearest squasher.
    Preferences p = wb.prefs;
    for (auto [value, want] : {std::pair{0, SQUASH_STEP},
                               {1, SQUASH_STEP},
                               {2, SQUASH_STRAIGHT},
                               {3, SQUASH_SIGMOID},
                               {9, SQUASH_SIGMOID}}) {
        p.nn_squash = value;
        EXPECT_EQ(want, nn_squasher(p)) << value;
    }
}

TEST_F(NnTest, AnnealingBounds) {
    // Seeding twice with the same value shows what the next number should be, so a draw made by
    // anneal would make the later comparison fail.
    srand(3);
    int next = rand();
    srand(3);
    EXPECT_EQ(0.25f, anneal(0.25f, 5, 10, false, 0.1f));
    EXPECT_EQ(next, rand());  // off draws nothing

    struct Case {
        int c, cycles;
        float largest;  // the disturbance reaches within 1% of this, never beyond
    };
    // The largest disturbance is the learning rate over the cycles left: 0.1 / 1000 at cycle 0 and
    // 0.1 / 1 at cycle 999. At cycles 1000 and 1500 that divisor would be zero or negative, and
    // the bound expected is still 0.1.
    for (Case k : {Case{0, 1000, 0.1f / 1000}, Case{999, 1000, 0.1f}, Case{1000, 1000, 0.1f},
                   Case{1500, 1000, 0.1f}}) {
        float low = 0, high = 0;
        for (int i = 0; i < 20000; i++) {
            // Starting from a weight of 0 makes the result the disturbance itself.
            float d = anneal(0, k.c, k.cycles, true, 0.1f);
            low = std::min(low, d);
            high = std::max(high, d);
        }
        // The factor 1.0001 leaves room for float rounding. The 0.99 checks below make sure both
        // ends are nearly reached, so a disturbance that is too small or one-sided fails as well.
        EXPECT_LE(-k.largest * 1.0001f, low) << k.c;
        EXPECT_GE(k.largest * 1.0001f, high) << k.c;
        EXPECT_GT(-k.largest * 0.99f, low) << k.c;
        EXPECT_LT(k.largest * 0.99f, high) << k.c;
    }
}

TEST_F(NnTest, TwoCyclesAsTheDescriptionComputesThem) {
    data(14);
    struct Settings {
        int squash;
        bool annealing;
        float learn;
    };
    // The settings cover all three squashers, with and without annealing. In the step case without
    // annealing the error term is zero, so the weights must come through both cycles unchanged.
    for (Settings s : {Settings{3, false, 0.1f}, Settings{3, true, 0.5f}, Settings{2, true, 1.5f},
                       Settings{1, false, 0.3f}}) {
        wb.prefs.nn_squash = s.squash;
        wb.prefs.nn_annealing = s.annealing;
        wb.prefs.nn_learn = s.learn;
        wb.prefs.nn_cycles = 2;
        // The reference and the code under test each start from this seed, and the results are
        // compared with EXPECT_EQ, not a tolerance. A reordered float operation or one additional
        // rand() call in either makes them differ.
        srand(77);
        RefNet want = ref_initial(2, 3);
        RefRows rows = ref_rows(wb, 0, {1, 2}, 2, 13);
        float want_error = ref_train(want, rows, 2, s.squash, s.learn, s.annealing);

        srand(77);
        NnData data;
        // The steps depend on each other: fetch the columns, drop incomplete rows, then scale what
        // is left. The range 2 to 13 leaves out an observation at each end of the 14.
        ASSERT_TRUE(nn_columns(wb.view(), 0, {1, 2}, 2, 13, data));
        ASSERT_EQ(NN_READY, zap_nn_rows(wb.view(), data));
        int flat = -1;
        ASSERT_EQ(NN_READY, scale_nn_data(data, &flat));
        NeuralNet net = initial_nn_weights(2, 3);
        NnScratch scratch(3);
        float error = 0;
        for (int c = 0; c < 2; c++) error = nn_train_cycle(net, data, wb.prefs, c, scratch);

        ASSERT_EQ(11, data.rows);  // observation 6 has no b
        EXPECT_EQ(want_error, error) << s.squash << s.annealing;
        EXPECT_EQ(want.ob, net.output_bias);
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(want.hb[j], net.hidden_bias[j]) << j;
            EXPECT_EQ(want.ho[j], net.hidden_output[j]) << j;
            // input_hidden is flat, with one run of hidden weights per input: input 1 and hidden
            // node 2 of 3 are at 1 * 3 + 2 = 5.
            for (int k = 0; k < 2; k++) EXPECT_EQ(want.ih[k][j], net.input_hidden[k * 3 + j]);
        }
        for (int k = 0; k < 2; k++) EXPECT_EQ(want.io[k], net.input_output[k]);
        // The step squasher gives 0 or 1 at every node.
        if (s.squash == 1) {
            for (float v : scratch.s) EXPECT_TRUE(v == 0 || v == 1);
        }
    }
}

// ---- whole fits ----------------------------------------------------------------------

TEST_F(NnTest, NoCyclesPrintsTheInitialWeightsAndErrorZero) {
    data(10);
    wb.prefs.nn_cycles = 0;
    RecordingView view;
    srand(11);
    EXPECT_EQ(0, run_nn_fit(wb, host, &view, request(1, 10, 3)));
    // With no cycles to run, the view hears that the controls go off and progress starts, but gets
    // no show_cycle call.
    EXPECT_EQ((std::vector<std::string>{"off", "start"}), view.calls);

    // Going back to the seed lets the reference draw the very weights the fit printed.
    srand(11);
    RefNet net = ref_initial(2, 3);
    Expected want;
    want.line("nnfit", "Output Variable: out").line("nnfit", "Input Variable(s): a, b");
    want.title("NN Fit: Settings Used")
        .row("Squasher Function   sigmoid")
        .row("Simulated Annealing Off")
        .row("Number of Cycles    0")
        .row("Observations        9")
        .row("Input Layer Nodes   2")
        .row("Hidden Layer Nodes  3")
        .row("Final Error         0.000000")
        .close();
    expect_weights(want, net, {"a", "b"}, "out");
    EXPECT_EQ(want.area, area.lines);
    EXPECT_EQ(want.log, log());
    // The status messages also fix the order of the stages, from building the matrix to fitting.
    EXPECT_EQ((std::vector<std::string>{
                  "status:Building Neural Net Matrix..", "status:Zapping Missing Elements",
                  "status:Converting to 0-1", "status:Fitting Neural Network..."}),
              state.calls);
}

TEST_F(NnTest, ATrainedFitPrintsItsWeightsAndShowsEveryCycle) {
    data(12);
    wb.prefs.nn_cycles = 3;
    wb.prefs.nn_annealing = 1;
    RecordingView view;
    srand(5);
    run_nn_fit(wb, host, &view, request(1, 12, 2));
    srand(5);
    RefNet net = ref_initial(2, 2);
    RefRows rows = ref_rows(wb, 0, {1, 2}, 1, 12);
    // The test leaves the squasher and learning rate alone, so the sigmoid and 0.1 passed here
    // have to agree with the fixture's preferences.
    float error = ref_train(net, rows, 3, 3, 0.1f, true);
    // Off, start and three cycles. Cycles are numbered from 0, so the last one reports 2.
    ASSERT_EQ(5u, view.calls.size());
    char last[64];
    snprintf(last, sizeof last, "2,%16.14f", (double)error);
    EXPECT_EQ(last, view.calls.back());
    Expected want;
    char final_error[64];
    snprintf(final_error, sizeof final_error, "Final Error         %f", (double)error);
    want.title("NN Fit: Settings Used")
        .row("Squasher Function   sigmoid")
        .row("Simulated Annealing On")
        .row("Number of Cycles    3")
        .row("Observations        11")
        .row("Input Layer Nodes   2")
        .row("Hidden Layer Nodes  2")
        .row(final_error)
        .close();
    expect_weights(want, net, {"a", "b"}, "out");
    // The first two lines name the output and input variables; only the tables after them are
    // compared.
    std::vector<std::string> tables(area.lines.begin() + 2, area.lines.end());
    EXPECT_EQ(want.area, tables);
}

TEST_F(NnTest, FittedValuesFromThreeToTen) {
    data(12);
    wb.data.variables[1].values[7] = wb.prefs.missing_value;  // a at 8
    wb.prefs.nn_cycles = 0;
    NnRequest r = request(3, 10, 2);
    snprintf(r.fitted, sizeof r.fitted, "fit");
    srand(8);
    run_nn_fit(wb, host, nullptr, r);
    ASSERT_EQ(4, wb.data.variable_count);
    const Variable& fit = wb.data.variables[3];
    EXPECT_STREQ("fit", fit.name);
    EXPECT_STREQ("Fitted Values from NN Fit", fit.label);
    // The new variable reaches to the end of the fitted range, with missing values before its
    // start.
    EXPECT_EQ(10, fit.count);
    // The count is the span from 3 to 10, including the two observations that have missing values.
    EXPECT_EQ("nnfit>\t8 observations fitted to fit", area.lines.back());
    EXPECT_EQ(0, wb.data.saved);

    srand(8);
    RefNet net = ref_initial(2, 2);
    RefRows rows = ref_rows(wb, 0, {1, 2}, 3, 10);
    for (int i = 1; i <= 10; i++) {
        float a = wb.data.variables[1].values[i - 1], b = wb.data.variables[2].values[i - 1];
        // Observations 1 and 2 lie before the range, 6 has no b and 8 has no a.
        if (i < 3 || i == 6 || i == 8) {
            EXPECT_EQ(wb.prefs.missing_value, fit.values[i - 1]) << i;
            continue;
        }
        std::vector<float> x = {ref_scaled(a, rows.low[0], rows.high[0]),
                                ref_scaled(b, rows.low[1], rows.high[1])};
        float s[RefNet::H];
        float o = ref_forward(net, x, 3, s);
        EXPECT_EQ(ref_unscaled(o, rows.y_low, rows.y_high), fit.values[i - 1]) << i;
    }

    // Overwrite replaces an input's values and label.
    wb.data.variables[1].values[7] = 1;
    r.inputs = {1};
    snprintf(r.fitted, sizeof r.fitted, "a");
    r.overwrite = true;
    run_nn_fit(wb, host, nullptr, r);
    EXPECT_STREQ("Fitted Values from NN Fit", wb.data.variables[1].label);
    EXPECT_EQ(10, wb.data.variables[1].count);
    EXPECT_EQ(4, wb.data.variable_count);
}

TEST_F(NnTest, RefusalsBeforeTraining) {
    // The order of these calls sets the indexes used in the cases: y is 0, x 1, flat 2, gaps 3,
    // flat_y 4, inf_x 5 and inf_y 6.
    add("y", {1, 2, 3, 4});
    add("x", {5, 6, 7, 8});
    add("flat", {2, 2, 2, 2});
    // Only three values, so observation 4 is missing as well. Over 1 to 4 just observation 3 is
    // complete, and over 1 to 2 none is.
    add("gaps", {wb.prefs.missing_value, wb.prefs.missing_value, 1});
    add("flat_y", {3, 3, 3, 3});
    const float inf = INFINITY;
    add("inf_x", {1, inf, 2, 3});
    add("inf_y", {-inf, 1, 2, 3});
    struct Case {
        int output;
        std::vector<int> inputs;
        int from, to;
        const char* l1;
        const char* l2;
    };
    // In the second case the only input is the output itself, which counts as no input at all.
    const Case cases[] = {
        {-1, {1}, 1, 4, "No Output Variable Selected", ""},
        {0, {0}, 1, 4, "No Input Variable(s) Selected", ""},
        {0, {1}, 3, 2, "From Value greater than To Value", ""},
        {0, {3}, 1, 2, "No set of observations without missing values!", ""},
        {0, {1, 2}, 1, 4, "Warning: No variation in the following variable", "flat"},
        {4, {1}, 1, 4, "No Variation in Output Variable", ""},
        // One row left: nothing varies.
        {0, {1, 3}, 1, 4, "Warning: No variation in the following variable", "x"},
        // An infinite value scales the others to 0 and itself to no number.
        {0, {1, 5}, 1, 4, "Infinite values in the following variable", "inf_x"},
        {6, {1}, 1, 4, "Infinite values in Output Variable", ""},
    };
    for (const Case& c : cases) {
        NnRequest r;
        r.output = c.output;
        r.inputs = c.inputs;
        r.from = c.from;
        r.to = c.to;
        dialogs.expect_alert(c.l1, c.l2, "");
        RecordingView view;
        EXPECT_EQ(-1, run_nn_fit(wb, host, &view, r)) << c.l1;
        // Controls went off but progress never started, so each refusal came before training.
        EXPECT_EQ((std::vector<std::string>{"off"}), view.calls);
    }
    EXPECT_TRUE(area.lines.empty());
}

// Values near the float limit span a range beyond a float; scaled in double they
// become the same 0, 1, 0.5, 0.75 as 0, 4, 2, 3 do, so the fit is that of the small
// values, and its fitted values are the small fit's mapped onto the huge range.
TEST_F(NnTest, ValuesNearTheFloatLimitFitAsTheirScaledValues) {
    const float big = 3e38f, half = big / 2;
    const std::vector<float> huge_y = {-big, big, 0, half}, huge_x = {half, -big, big, 0};
    const std::vector<float> small_y = {0, 4, 2, 3}, small_x = {3, 0, 4, 2};
    add("y", huge_y);
    add("x", huge_x);
    wb.prefs.nn_cycles = 40;
    NnRequest r;
    r.output = 0;
    r.inputs = {1};
    r.from = 1;
    r.to = 4;
    r.hidden = 2;
    snprintf(r.fitted, sizeof r.fitted, "f");
    srand(21);
    EXPECT_EQ(0, run_nn_fit(wb, host, nullptr, r));
    std::vector<std::string> huge_lines = area.lines;
    ASSERT_EQ(3, wb.data.variable_count);
    // Copied out now, because the second fit overwrites this variable.
    std::vector<float> huge_fit(wb.data.variables[2].values.get(),
                                wb.data.variables[2].values.get() + 4);

    for (int i = 0; i < 4; i++) {
        // Changing the values in place keeps the variable names, so the printed lines of both fits
        // can be compared whole.
        wb.data.variables[0].values[i] = small_y[i];
        wb.data.variables[1].values[i] = small_x[i];
    }
    area.clear();
    // The first fit already created f, so storing under that name again needs overwrite.
    r.overwrite = true;
    srand(21);
    EXPECT_EQ(0, run_nn_fit(wb, host, nullptr, r));
    EXPECT_EQ(area.lines, huge_lines);
    EXPECT_EQ(area.lines.end(), std::find_if(area.lines.begin(), area.lines.end(), [](auto& l) {
                  return l.find("nan") != std::string::npos;
              }));
    for (int i = 0; i < 4; i++) {
        float o = wb.data.variables[2].values[i] / 4;  // exact: the small range is 0..4
        EXPECT_EQ(ref_unscaled(o, -big, big), huge_fit[i]) << i;
        EXPECT_TRUE(std::isfinite(huge_fit[i])) << i;
    }
}

TEST_F(NnTest, AbortAfterTheFirstCycleStoresAndPrintsNothing) {
    data(10);
    AbortingState aborting;
    aborting.wb = &wb;
    Host h{dialogs, aborting};
    RecordingView view;
    NnRequest r = request(1, 10, 2);
    snprintf(r.fitted, sizeof r.fitted, "fit");
    // An abort still returns 0, unlike the refusals, which return -1. Only the empty output area
    // and the unchanged variable count show that nothing was kept.
    EXPECT_EQ(0, run_nn_fit(wb, h, &view, r));
    EXPECT_EQ(1, aborting.polls);
    EXPECT_EQ(3u, view.calls.size());  // off, start, one cycle
    EXPECT_TRUE(area.lines.empty());
    EXPECT_EQ(3, wb.data.variable_count);
}

// ---- storing and the picture ----------------------------------------------------------

struct NnTexTest : NnTest {
    void SetUp() override {
        NnTest::SetUp();
        ASSERT_EQ(1, open_log(wb.out, wb.prefs, LOG_TEX, (dir + "/t.tex").c_str()));
    }
    std::string tex_log() {
        // The log is written through a buffered stream that stays open, so it must be flushed
        // before the file is read back.
        fflush(wb.out.logs.log[LOG_TEX].file);
        return read_file(dir + "/t.tex");
    }
};

TEST_F(NnTexTest, PictureForTwoInputsAndOneHiddenNode) {
    NeuralNet net;
    net.n = 2;
    net.hidden = 1;
    net.input_hidden = {0.1f, 0.2f};
    net.hidden_bias = {0.25f};
    net.hidden_output = {0.3f};
    net.input_output = {0.4f, 0.5f};
    net.output_bias = -0.5f;
    // Opening the log and the setup may already have written text, so the picture is checked as an
    // addition to it.
    std::string before = tex_log();
    write_nn_pictex(wb.out, net, "out", {"x_1", "in2"});
    // The string opens with a line break, so the picture starts with an empty line. Input boxes
    // sit 4 units apart, and the single hidden node and the output are centred over them at 2.5.
    // The numbers beside those two boxes are their biases; the other weights appear only as lines.
    // The underscore in x_1 has to come out escaped.
    const char* want = R"(
%
%   PiCTeX Macros for Fitted Neural Network
%

\midinsert
\line \bgroup \hss
\beginpicture
\setcoordinatesystem units <0.25in,0.25in>
\setsolid
%
% Change the above two coordinate numbers to scale the image
%
\putrectangle corners at 0 1 and 1 0
\put {$I_1$} at 0.500000 0.500000
\put {\sevenrm x\_1} at 0.500000 -0.500000
\putrule from 0.500000 0.000000 to 0.500000 -0.200000
\putrectangle corners at 4 1 and 5 0
\put {$I_2$} at 4.500000 0.500000
\put {\sevenrm in2} at 4.500000 -0.500000
\putrule from 4.500000 0.000000 to 4.500000 -0.200000
\putrectangle corners at 2.000000 5 and 3.000000 4
\put {$H_1$} at 2.500000 4.500000
\put {\sevenrm 0.250000} [l] at 3.500000 4.500000
\putrule from 3.000000 4.500000 to 3.200000 4.500000
\putrectangle corners at 2.000000 9 and 3.000000 8
\put {$O_1$} at 2.500000 8.500000
\put {\sevenrm -0.500000} [l] at 3.500000 8.500000
\putrule from 3.000000 8.500000 to 3.200000 8.500000
\put {\sevenrm out} at 2.500000 9.500000
\putrule from 2.500000 9.000000 to 2.500000 9.200000
%
%   The next code segment draws the input to hidden weights
%   (It can safely be deleted for clarity)
%
\setlinear
\plot 0.500000 1.000000 2.500000 4.000000 /
\plot 4.500000 1.000000 2.500000 4.000000 /
%
%   This segment draws the hidden to output weights
%   (It can safely be deleted for clarity)
%
\plot 2.500000 5.000000 2.500000 8.000000 /
%
%   Finally, we draw the input to output weights
%   (This will often need to be deleted for clarity)
%
\setdots
\plot 0.500000 1.000000 2.500000 8.000000 /
\plot 4.500000 1.000000 2.500000 8.000000 /
\endpicture
\hss\egroup
\bigskip
\endinsert
)";
    EXPECT_EQ(before + want, tex_log());
}

// The whole TeX log of a fit with the picture, run through tex with the log's
// own preamble (PiCTeX among it).
TEST_F(NnTexTest, TheLogWithThePictureTypesets) {
    data(12);
    wb.prefs.nn_cycles = 20;
    wb.prefs.nn_pictex = 1;
    NnRequest r = request(1, 12, 3);
    // The underscore is special to TeX, so a name written without escaping would show up as an
    // error in the run.
    snprintf(r.fitted, sizeof r.fitted, "fit_1");
    run_nn_fit(wb, host, nullptr, r);
    std::string text = tex_log();
    ASSERT_NE(std::string::npos, text.find("\\beginpicture"));
    ASSERT_NE(std::string::npos, text.find("\\input epsf \\input pictex"));
    // The log has no closing command of its own while it is open; \bye ends the document so that
    // tex finishes.
    write_file(dir + "/run.tex", text + "\\bye\n");
    // Batch mode keeps tex from stopping to ask for input. The machine running the test needs tex
    // with the epsf and pictex macros installed.
    std::string command =
        "cd '" + dir + "' && tex -interaction=batchmode run.tex </dev/null >/dev/null 2>&1";
    EXPECT_EQ(0, system(command.c_str()));
    EXPECT_TRUE(file_exists(dir + "/run.dvi"));
    // TeX starts an error message with an exclamation mark at the beginning of a line, so this
    // search finds errors even if a dvi file was made.
    std::string tex_output = read_file(dir + "/run.log");
    EXPECT_EQ(std::string::npos, tex_output.find("\n! ")) << tex_output;
}

TEST_F(NnTexTest, StoringRefusalsLeaveThePictureOut) {
    data(8);
    add("taken", {1});
    wb.prefs.nn_cycles = 1;
    wb.prefs.nn_pictex = 1;
    NnRequest r = request(1, 8, 1);
    snprintf(r.fitted, sizeof r.fitted, "taken");
    dialogs.expect_alert("Variable Already Exists");
    // A refusal to store is not a failed fit: the result is still 0 and the tables stay in the
    // log, but the picture is skipped.
    EXPECT_EQ(0, run_nn_fit(wb, host, nullptr, r));
    EXPECT_EQ(std::string::npos, tex_log().find("\\beginpicture"));
    EXPECT_NE(std::string::npos, tex_log().find("NN Fit: Weights"));  // the tables came first
    // Still one value, so the existing variable was not touched.
    EXPECT_EQ(1, wb.data.variables[3].count);

    // Lowering the limit and filling up to it makes the next new name fail for lack of space
    // instead of a clash.
    wb.data.variable_limit = 10;
    while (wb.data.variable_count < 10)
        add(("v" + std::to_string(wb.data.variable_count)).c_str(), {1});
    snprintf(r.fitted, sizeof r.fitted, "new");
    dialogs.expect_alert("No more Space left to Add Variables");
    run_nn_fit(wb, host, nullptr, r);
    // The log keeps growing over all three fits, so this covers the first two together, and a
    // picture found later must come from the third.
    EXPECT_EQ(std::string::npos, tex_log().find("\\beginpicture"));

    // No name: nothing to store, and the picture is written.
    r.fitted[0] = '\0';
    run_nn_fit(wb, host, nullptr, r);
    EXPECT_NE(std::string::npos, tex_log().find("\\beginpicture"));
    EXPECT_EQ("status:Writing PiCTeX Macros to TeXLog", state.calls.back());
}

}  // namespace
