// The genetic-algorithm fit: decoding, the chart's bars, the tables, the fitted
// values, Abort, and a whole run against a second implementation written here
// straight from the description of the algorithm.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

#include "core/parallel.h"
#include "fit/ga_fit.h"
#include "unit/stats/stats_fixture.h"

namespace {

// ---- a second implementation ---------------------------------------------------
//
// Written from the description alone, without sharing code with the program:
// strings of ints, the error read from the dataset observation by observation,
// pow for every term. The random stream is the same C library stream.

struct Reference {
    // The first five members are given in braces by the tests; run() fills in the rest from the
    // preferences. Being a reference, wb shows the settings in force when run() is called.
    const Workbench& wb;
    int dependent;
    std::vector<int> xs;
    // Observation numbers count from 1, and both ends belong to the range.
    int from, to;
    int B = 0, n = 0, L = 0, P = 0;
    // The largest value a segment can hold, 2^B - 1: with B = 6 it is 63. Dividing by it maps a
    // segment onto 0 to 1.
    float M = 0;
    std::vector<int> negative{};
    std::vector<std::vector<int>> pool{};
    std::vector<double> error{};
    // Marks the strings whose entry in error no longer matches their bits. Any step that alters
    // bits must set it, or the next cycle would judge the string by its old error.
    std::vector<int> changed{};

    // Coefficients and powers lie flat, four to a regressor: term t of regressor k is at 4 * k +
    // t.
    struct Model {
        float a = 0;
        std::vector<float> b, p;
    };

    // Reads B bits as a whole number with the lowest bit first. With B = 3 the bits 1, 0, 1 give 1
    // + 4 = 5.
    double segment(const std::vector<int>& s, int first) const {
        double v = 0, weight = 1;
        for (int j = 0; j < B; j++, weight *= 2)
            if (s[first + j] == 1) v += weight;
        return v;
    }
    // A string opens with the intercept's sign and its B bits. Each regressor then takes 4 bits
    // that switch its terms on, and four fields of 2B + 2 bits, 8B + 12 in all. With B = 3 the
    // blocks start at 4, 40, 76 and so on.
    int block(int k) const { return 1 + B + k * (8 * B + 12); }
    // A field holds the coefficient's sign, B coefficient bits, one bit that decode() never reads,
    // and B power bits. With B = 3, term 2 of the first regressor starts at 4 + 4 + 2 * 8 = 24.
    int term(int k, int t) const { return block(k) + 4 + t * (2 * B + 2); }

    // An observation past the end of a variable counts as missing. The count is tested first, so
    // the array is not read beyond its end.
    bool available(int v, int i) const {
        const Variable& var = wb.data.variables[v];
        return i <= var.count && var.values[i - 1] != wb.prefs.missing_value;
    }
    float value(int v, int i) const { return wb.data.variables[v].values[i - 1]; }

    // Turns bits into numbers. The casts to float are part of the result: the tests compare for
    // exact equality, so rounding at another place could make them fail.
    Model decode(const std::vector<int>& s) const {
        const Preferences& p = wb.prefs;
        Model m;
        // With B = 6 and a largest real of 10, a segment of 21 gives 21 / 63 * 10, about 3.33.
        m.a = (float)segment(s, 1) / M * (float)p.ga_maxreal;
        if (s[0] == 1) m.a = -m.a;
        for (int k = 0; k < n; k++)
            for (int t = 0; t < 4; t++) {
                // A term that is switched off keeps coefficient 0 and power 1, so it adds nothing
                // to the prediction but still holds its place in the flat lists.
                float b = 0, power = 1;
                if (s[block(k) + t] == 1 || (t == 0 && p.ga_force == 1)) {
                    int T = term(k, t);
                    b = (float)segment(s, T + 1) / M * (float)p.ga_maxreal;
                    // The coefficient's sign bit works the other way round from the intercept's:
                    // here 0 means negative, there 1 does.
                    if (s[T] == 0) b = -b;
                    power = (float)segment(s, T + B + 2) / M * 10.0f;
                    // A negative number raised to a fractional power is not a real number, so the
                    // power is cut to a whole one and 1 is added: 4.28 becomes 5, and the range is
                    // 1 to 11.
                    if (negative[k]) power = (float)(int)power + 1;
                }
                m.b.push_back(b);
                m.p.push_back(power);
            }
        return m;
    }

    // The mean squared error over the observations where the dependent and all regressors are
    // present. At least one such observation is needed, as the sum is divided by their count.
    double mse(const Model& m) const {
        double sum = 0;
        int count = 0;
        for (int i = from; i <= to; i++) {
            bool usable = available(dependent, i);
            for (int x : xs) usable = usable && available(x, i);
            if (!usable) continue;
            // The prediction is rounded to float after every added term, though the term itself is
            // worked out in double. Adding the terms in another order could change the last
            // digits.
            float prediction = m.a;
            for (int k = 0; k < n; k++)
                for (int t = 0; t < 4; t++)
                    prediction =
                        (float)(prediction + (double)m.b[4 * k + t] * pow((double)value(xs[k], i),
                                                                          (double)m.p[4 * k + t]));
            double d = (double)prediction - (double)value(dependent, i);
            sum += d * d;
            count++;
        }
        return sum / count;
    }

    int first_smallest() const {
        int best = 0;
        // Only a strictly smaller error takes over, so among equals the lowest index wins. The
        // choice matters because that string is the one copied and returned.
        for (int i = 0; i < P; i++)
            if (error[i] < error[best]) best = i;
        return best;
    }

    // Runs the whole algorithm and returns the best string decoded, with its error in best_error.
    // It draws from the shared rand() stream, so the caller must call srand first. The order and
    // number of draws are part of what is compared: one draw too many would shift everything after
    // it.
    Model run(double* best_error) {
        const Preferences& p = wb.prefs;
        B = p.ga_bitsize;
        n = (int)xs.size();
        L = 1 + B + n * (8 * B + 12);
        P = p.ga_poolsize;
        M = 0;
        for (int j = 0; j < B; j++) M += (float)(1 << j);
        negative.assign(n, 0);
        // The raw values are tested without asking whether they are missing, so a missing-value
        // code below zero counts as a negative input too.
        for (int k = 0; k < n; k++)
            for (int i = from; i <= to && i <= wb.data.variables[xs[k]].count; i++)
                if (value(xs[k], i) < 0) negative[k] = 1;
        // The pool takes one draw per bit, string after string. Remainders 0 to 499 of 1000 give a
        // 1, so both values are equally represented among the remainders.
        pool.assign(P, std::vector<int>(L));
        for (auto& s : pool)
            for (int& bit : s) bit = rand() % 1000 <= 499 ? 1 : 0;
        error.assign(P, 0);
        // No error has been computed yet, so the first cycle has to evaluate every string.
        changed.assign(P, 1);
        for (int c = 0; c < p.ga_cycles; c++) {
            for (int i = 0; i < P; i++)
                if (changed[i]) {
                    error[i] = mse(decode(pool[i]));
                    changed[i] = 0;
                }
            int best = first_smallest();
            // Copies the best string over the worst, ga_swap times. The error is copied along, so
            // the copy needs no new evaluation and the next pass finds the next worst string.
            for (int s = 0; s < p.ga_swap; s++) {
                int worst = 0;
                for (int i = 0; i < P; i++)
                    if (error[i] > error[worst]) worst = i;
                pool[worst] = pool[best];
                error[worst] = error[best];
            }
            // Jumping to the last cycle ends the run: the next line skips the breeding steps, and
            // the loop's own increment then leaves the loop.
            if (error[best] < p.ga_tolerance) c = p.ga_cycles - 1;
            // The last cycle draws nothing and alters no bits. The errors therefore still belong
            // to their strings when the best is picked after the loop. A run of 25 cycles breeds
            // 24 times.
            if (c == p.ga_cycles - 1) continue;
            if (p.ga_cross_ok == 1)
                for (int i = 0; i < P; i++)
                    if (rand() % p.ga_cross == 0) {
                        // The partner may be the string itself. The exchange then changes nothing,
                        // but its three draws are still taken from the stream.
                        int partner = rand() % P;
                        // q1 is drawn before q2, and they are put in order afterwards. Both ends
                        // are exchanged, so equal positions swap a single bit.
                        int q1 = rand() % L, q2 = rand() % L;
                        if (q1 > q2) std::swap(q1, q2);
                        for (int q = q1; q <= q2; q++) std::swap(pool[i][q], pool[partner][q]);
                        changed[i] = changed[partner] = 1;
                    }
            if (p.ga_mutate_ok == 1)
                for (int i = 0; i < P; i++)
                    for (int q = 0; q < L; q++)
                        if (rand() % p.ga_mutate == 0) {
                            // Every bit costs one draw whether it flips or not, so a cycle with
                            // mutation takes P * L draws here.
                            pool[i][q] = 1 - pool[i][q];
                            changed[i] = 1;
                        }
            if (p.ga_perturbe_ok == 1)
                for (int i = 0; i < P; i++)
                    for (int s = 0; s <= n; s++)
                        if (rand() % p.ga_perturbe == 0) {
                            // Place s = 0 stands for the intercept's segment, which begins after
                            // its sign bit.
                            int first = 1;
                            // For a regressor, one more draw picks the coefficient or the power of
                            // its first term. The other three terms are not touched by this step.
                            if (s > 0)
                                first =
                                    rand() % 2 == 0 ? term(s - 1, 0) + 1 : term(s - 1, 0) + B + 2;
                            double v = segment(pool[i], first);
                            v = rand() % 1000 <= 499 ? v + 1 : v - 1;
                            // A step outside the range is dropped, not wrapped: with M = 63, a
                            // value of 63 that should grow stays 63. The draws have been made by
                            // then, and the string is not marked as changed.
                            if (v >= 0 && v <= M) {
                                // Writes the number back from the highest weight down, taking off
                                // each weight that fits. For v = 5 and B = 3, weight 4 fits and
                                // leaves 1, weight 2 does not, weight 1 does, so the bits read 1,
                                // 0, 1 from the lowest up.
                                for (int j = B - 1; j >= 0; j--) {
                                    double weight = std::ldexp(1.0, j);
                                    pool[i][first + j] = v >= weight;
                                    if (v >= weight) v -= weight;
                                }
                                changed[i] = 1;
                            }
                        }
        }
        int best = first_smallest();
        *best_error = error[best];
        return decode(pool[best]);
    }
};

// A poll that presses Abort at the given poll, counting them.
class AbortingState : public RecordingState {
public:
    // Must be set before a poll can press Abort; the fixture does so in SetUp.
    Workbench* wb = nullptr;
    int abort_at = 0;  // 0: never
    int polls = 0;
    void poll() override {
        // The poll only raises the flag; the fit has to notice it and stop. Since the counter goes
        // on rising, the flag is raised once until a test sets polls back to 0.
        if (++polls == abort_at) wb->abort_requested = 1;
    }
};

// Keeps the view calls in the order they arrive, so a test can compare the whole sequence. Cycle
// numbers are kept apart and count from 0, while the messages to the user count from 1.
struct RecordingView : GaView {
    std::vector<std::string> calls;
    std::vector<int> cycles_shown;
    void set_controls_active(bool on) override { calls.push_back(on ? "on" : "off"); }
    void clear_chart() override { calls.push_back("clear"); }
    void show_ga_progress(int, const double*, int pool, int cycle, int) override {
        cycles_shown.push_back(cycle);
        calls.push_back("chart " + std::to_string(pool));
    }
};

// Delays the chart when asked, so other threads have to wait between cycles. It records just what
// the plain view does, which keeps slow and fast runs comparable.
struct SlowView : RecordingView {
    bool slow = false;
    void show_ga_progress(int best, const double* errors, int pool, int cycle,
                          int cycles) override {
        if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        RecordingView::show_ga_progress(best, errors, pool, cycle, cycles);
    }
};

struct GaTest : StatsTest {
    AbortingState polls;
    // Shares the fixture's dialogs but polls through the counting state above. Tests that need an
    // abort pass this host; the others use the inherited one.
    Host aborting{dialogs, polls};

    void SetUp() override {
        StatsTest::SetUp();
        polls.wb = &wb;
    }
    // y on x1 (positive) and x2 (with negative values and one missing), n rows.
    void smooth_data(int n) {
        std::vector<float> y, x1, x2;
        for (int i = 0; i < n; i++) {
            // x1 runs from 0 to 4 in steps of 0.25 and x2 from -2 to 3 in steps of 0.5. Row i = 5
            // has 1.25 and 0.5, so y = 1 + 2.5 + 0.25 = 3.75.
            float a = (float)(i % 17) / 4, b = (float)(i % 11) / 2 - 2;
            x1.push_back(a);
            x2.push_back(b);
            y.push_back(1 + 2 * a + b * b);
        }
        // Observation 4 goes missing after y was computed, so y stays complete and just the
        // regressor has a gap. n must be at least 4.
        x2[3] = wb.prefs.missing_value;
        add("y", y);
        add("x1", x1);
        add("x2", x2);
    }
    // The numbers are places in the dataset, so y, x1 and x2 must have been added first and in
    // that order. Tests with one regressor replace the list.
    GaRequest request(int from, int to) {
        GaRequest r;
        r.dependent = 0;
        r.independents = {1, 2};
        r.from = from;
        r.to = to;
        return r;
    }
};

// ---- decoding ------------------------------------------------------------------

TEST_F(GaTest, SegmentsReadTheirFirstBitAsTheLeastSignificant) {
    unsigned char s[8] = {0, 1, 0, 1, 1, 0, 0, 0};
    EXPECT_EQ(2 + 8 + 16, segment_value(s, 0, 5));  // bits 1, 3, 4
    // Starting one place later halves the weights of the same three bits: 2, 8 and 16 become 1, 4
    // and 8.
    EXPECT_EQ(1 + 4 + 8, segment_value(s, 1, 4));
    unsigned char w[8] = {};
    write_segment(w, 2, 5, 19);  // 10011: positions 2, 3 and 6
    const unsigned char want[8] = {0, 0, 1, 1, 0, 0, 1, 0};
    // Positions 0, 1 and 7 lie outside the segment and must keep their zeros.
    for (int i = 0; i < 8; i++) EXPECT_EQ(want[i], w[i]) << i;
}

TEST_F(GaTest, TheLayoutOfAString) {
    GaShape s = ga_shape(3, 2);
    // 4 bits for the intercept and two blocks of 36 make 76.
    EXPECT_EQ(1 + 3 + 2 * (8 * 3 + 12), s.length);
    EXPECT_EQ(7.0f, s.largest);
    EXPECT_EQ(4, s.block(0));
    EXPECT_EQ(40, s.block(1));
    EXPECT_EQ(40 + 4 + 2 * 8, s.term_field(1, 2));
    EXPECT_EQ(40 + 4 + 2 * 8 + 1, s.coefficient_segment(1, 2));
    EXPECT_EQ(40 + 4 + 2 * 8 + 5, s.power_segment(1, 2));
    // 24 bits is as far as a float goes without rounding: 2^24 - 1 is still held exactly.
    EXPECT_EQ(16777215.0f, ga_shape(24, 1).largest);
}

// One regressor, B = 3 (M = 7), MaxR 14: a segment v decodes to 2v, a power
// segment to 10v/7.
TEST_F(GaTest, DecodingTable) {
    wb.prefs.ga_maxreal = 14;
    struct Case {
        // Each case lists the bits that are 1 and the numbers they must decode to. The rest of the
        // string is zero.
        const char* what;
        bool force, negative_inputs;
        std::vector<int> ones;  // positions set to 1
        float intercept;
        std::vector<float> coefficient, power;
    };
    // Positions: 0 intercept sign, 1-3 intercept, 4-7 term bits, term t's field at
    // 8 + 8t: sign, 3 coefficient bits, an unused bit, 3 power bits.
    const Case cases[] = {
        {"intercept 5, negative; nothing forced",
         false,
         false,
         {0, 1, 3},
         -10.0f,
         {0, 0, 0, 0},
         {1, 1, 1, 1}},
        {"forced first term, coefficient sign 0 is negative",
         true,
         false,
         {2, 9, 10, 13},
         4.0f,
         {-6, 0, 0, 0},
         {10.0f / 7, 1, 1, 1}},
        {"term 2 in by its bit, positive, power 7/7",
         false,
         false,
         {6, 24, 25, 26, 27, 29, 30, 31},
         0.0f,
         {0, 0, 14, 0},
         {1, 1, 10, 1}},
        {"the unused bit changes nothing",
         false,
         false,
         {6, 24, 28},
         0.0f,
         {0, 0, 0, 0},
         {1, 1, 0, 1}},
        {"negative inputs: whole power plus one",
         true,
         true,
         {8, 9, 13, 14},
         0.0f,
         {2, 0, 0, 0},
         {5, 1, 1, 1}},
        {"negative inputs, power 10 becomes 11",
         true,
         true,
         {13, 14, 15},
         0.0f,
         {-0.0f, 0, 0, 0},
         {11, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        wb.prefs.ga_force = c.force;
        GaShape shape = ga_shape(3, 1);
        shape.negative_inputs[0] = c.negative_inputs;
        std::vector<unsigned char> s(shape.length, 0);
        // In the first case bits 1 and 3 weigh 1 and 4, so the intercept is 5 * 2 = 10, and bit 0
        // makes it -10. In the second, bits 9 and 10 give 3 * 2 = 6, negative because bit 8 is 0.
        for (int q : c.ones) s[q] = 1;
        GaModel m = decode_ga_string(s.data(), shape, wb.prefs);
        EXPECT_EQ(c.intercept, m.intercept) << c.what;
        for (int t = 0; t < 4; t++) {
            // The comparison treats -0 and 0 as equal, so a term that is in the model with empty
            // coefficient bits matches a plain 0.
            EXPECT_EQ(c.coefficient[t], m.coefficient[t]) << c.what << " term " << t;
            // Sevenths have no exact float, so the powers may differ in the last places.
            EXPECT_FLOAT_EQ(c.power[t], m.power[t]) << c.what << " term " << t;
        }
    }
}

TEST_F(GaTest, AnyValueBelowZeroInTheRangeMeansWholePowers) {
    add("positive", {1, 2, 3, 4});
    add("gap", {1, wb.prefs.missing_value, 3, 4});
    add("late", {1, 2, 3, -4});
    add("short", {1, 2});
    // The -4 of the third variable is at observation 4, outside this range. The second is flagged
    // by its missing-value code, and the fourth ends at observation 2, before the range does.
    EXPECT_EQ((std::vector<char>{0, 1, 0, 0}), ga_negative_inputs(wb.view(), {0, 1, 2, 3}, 1, 3));
    EXPECT_EQ((std::vector<char>{0, 1, 1, 0}), ga_negative_inputs(wb.view(), {0, 1, 2, 3}, 1, 4));
    // Starting at 3 leaves the gap at observation 2 out, so the second variable is no longer
    // flagged.
    EXPECT_EQ((std::vector<char>{0, 0, 1}), ga_negative_inputs(wb.view(), {0, 1, 2}, 3, 4));
}

// ---- a whole run -----------------------------------------------------------------

TEST_F(GaTest, ARunDrawsAndComputesExactlyAsDescribed) {
    smooth_data(40);
    struct Settings {
        int force, cross_ok, mutate_ok, perturbe_ok, tolerance;
    };
    // All steps on, then the first term no longer forced, then mutation alone, then no mutation
    // and a tolerance of 3. A step that is switched off must make no draws either, or the streams
    // would part.
    for (Settings s : {Settings{1, 1, 1, 1, 0}, Settings{0, 1, 1, 1, 0}, Settings{1, 0, 1, 0, 0},
                       Settings{1, 1, 0, 1, 3}}) {
        Preferences& p = wb.prefs;
        p.ga_force = s.force;
        p.ga_cross_ok = s.cross_ok;
        p.ga_mutate_ok = s.mutate_ok;
        p.ga_perturbe_ok = s.perturbe_ok;
        p.ga_tolerance = s.tolerance;
        p.ga_cycles = 25;
        p.ga_poolsize = 7;
        p.ga_bitsize = 6;
        p.ga_maxreal = 10;
        p.ga_mutate = 30;
        p.ga_cross = 4;
        p.ga_perturbe = 3;
        p.ga_swap = 2;
        srand(1234);
        double want_error;
        // The range leaves out observations at both ends and contains the missing one at 4, so a
        // wrong bound or a row wrongly used would show in the error.
        Reference ref{wb, 0, {1, 2}, 2, 38};
        Reference::Model want = ref.run(&want_error);

        srand(1234);
        GaRequest r = request(2, 38);
        r.threads = 1;
        GaResult got = run_ga_fit(wb, polls, nullptr, r, ga_rows(wb.view(), 0, {1, 2}, 2, 38));
        ASSERT_EQ(GA_DONE, got.status);
        // Exact equality is meant: the two must round to float at the same places, not merely come
        // close.
        EXPECT_EQ(want_error, got.error) << s.force << s.cross_ok << s.mutate_ok;
        EXPECT_EQ(want.a, got.model.intercept);
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(want.b[i], got.model.coefficient[i]) << i;
            EXPECT_EQ(want.p[i], got.model.power[i]) << i;
        }
        // Both drew the same number of values from the stream.
        int after_got = rand();
        srand(1234);
        ref.run(&want_error);
        EXPECT_EQ(rand(), after_got);
    }
}

TEST_F(GaTest, EveryThreadCountGivesTheSameBytes) {
    smooth_data(3000);
    wb.prefs.ga_cycles = 15;
    wb.prefs.ga_maxreal = 20;
    wb.prefs.ga_mutate = 50;
    std::vector<std::vector<std::string>> outputs;
    std::vector<std::vector<float>> stored;
    std::vector<int> next_random;
    // The single thread comes first and is the measure for the other two.
    for (int threads : {1, 4, 7}) {
        area.clear();
        GaRequest r = request(1, 3000);
        r.threads = threads;
        snprintf(r.fitted, sizeof r.fitted, "fit%d", threads);
        srand(99);
        start_ga_fit(wb, host, nullptr, r);
        outputs.push_back(area.lines);
        // A fitted variable with a new name is appended, so it is the last one. Its values are
        // copied out so that the three runs can be compared at the end.
        const Variable& v = wb.data.variables[wb.data.variable_count - 1];
        stored.emplace_back(v.values.get(), v.values.get() + v.count);
        // The draws made on a worker leave the stream where one thread leaves it.
        next_random.push_back(rand());
    }
    // The last line names the variable; everything before it is the same.
    for (auto& lines : outputs) lines.pop_back();
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_EQ(outputs[0], outputs[2]);
    EXPECT_EQ(stored[0], stored[1]);
    EXPECT_EQ(stored[0], stored[2]);
    EXPECT_EQ(next_random[0], next_random[1]);
    EXPECT_EQ(next_random[0], next_random[2]);
}

// However a run ends, the threads change nothing: the same result, the same
// cycles shown, and the random stream left at the same place. 2000 rows make
// three whole chunks of a string and a short last one; a pool of 3 leaves most
// of the threads without a string to work on; a chart slow to draw sends the
// waiting threads to sleep between cycles, to be woken for the next one and for
// the end.
TEST_F(GaTest, EveryWayARunEndsIsTheSameOnAnyNumberOfThreads) {
    smooth_data(2000);
    struct Case {
        const char* what;
        int pool, tolerance, abort_at;
        bool inside_batch;  // started from a job of a batch of the pool
        bool slow_chart = false;
    };
    // The tolerance of 500 is meant to be met before the last cycle but not to be the rule for
    // other cases, where 0 can never be undercut by a mean of squares.
    const Case cases[] = {
        {"every cycle", 100, 0, 0, false},
        {"a tolerance ends it early", 100, 500, 0, false},
        {"aborted in cycle 9", 100, 0, 9, false},
        {"started inside a batch", 100, 0, 0, true},
        {"three strings", 3, 0, 0, false},
        {"a slow chart", 100, 0, 0, false, true},
    };
    struct Outcome {
        GaResult result;
        std::vector<int> cycles_shown;
        int next_random;
    };
    for (const Case& c : cases) {
        Preferences& p = wb.prefs;
        p.ga_cycles = 25;
        // With an update every cycle, cycles_shown lists each cycle that reached the chart, so a
        // skipped or repeated one would be noticed.
        p.ga_update = 1;
        p.ga_poolsize = c.pool;
        p.ga_maxreal = 20;
        p.ga_mutate = 50;
        p.ga_tolerance = c.tolerance;
        std::vector<Outcome> outcomes;
        for (int threads : {1, 3, 8}) {
            GaRequest r = request(1, 2000);
            r.threads = threads;
            GaRows rows = ga_rows(wb.view(), 0, r.independents, 1, 2000);
            SlowView view;
            view.slow = c.slow_chart;
            // The counter has to start again for every run. Left alone, it would be past 9 by the
            // second thread count and the abort would not come.
            polls.polls = 0;
            polls.abort_at = c.abort_at;
            wb.abort_requested = 0;
            srand(321);
            GaResult result;
            // The result is assigned from inside the lambda, so the same call serves both ways of
            // starting it.
            auto fit = [&] { result = run_ga_fit(wb, polls, &view, r, rows); };
            if (c.inside_batch)
                parallel_for(2, [&](int job) { if (job == 0) fit(); }, 2);
            else
                fit();
            // Items in braces are evaluated from left to right, and the fit is over by now, so
            // this draw is the first one after the run.
            outcomes.push_back({result, view.cycles_shown, rand()});
        }
        const Outcome& one = outcomes[0];
        // What makes each case the case it is named for.
        if (c.abort_at) {
            EXPECT_EQ(GA_ABORTED, one.result.status) << c.what;
            // The ninth poll presses Abort, and the cycle is reported counting from 1.
            EXPECT_EQ(9, one.result.cycle) << c.what;
        } else {
            ASSERT_EQ(GA_DONE, one.result.status) << c.what;
            // 25 cycles count from 0 to 24, so a run that reaches its end shows 24 last and one
            // ended by the tolerance shows less.
            int last_shown = one.cycles_shown.back();
            if (c.tolerance)
                EXPECT_LT(last_shown, 24) << c.what;
            else
                EXPECT_EQ(24, last_shown) << c.what;
        }
        for (size_t t = 1; t < outcomes.size(); t++) {
            const Outcome& other = outcomes[t];
            EXPECT_EQ(one.result.status, other.result.status) << c.what << " " << t;
            EXPECT_EQ(one.result.cycle, other.result.cycle) << c.what << " " << t;
            EXPECT_EQ(one.result.error, other.result.error) << c.what << " " << t;
            EXPECT_EQ(one.result.model.intercept, other.result.model.intercept) << c.what;
            EXPECT_EQ(one.result.model.coefficient, other.result.model.coefficient) << c.what;
            EXPECT_EQ(one.result.model.power, other.result.model.power) << c.what;
            EXPECT_EQ(one.cycles_shown, other.cycles_shown) << c.what << " " << t;
            EXPECT_EQ(one.next_random, other.next_random) << c.what << " " << t;
        }
    }
}

// Running out of memory in the middle of a fit reaches the caller as it does on
// one thread, where a script makes it an alert, and leaves the threads free for
// the next fit.
TEST_F(GaTest, NoMemoryInACycleIsThrownToTheCallerOnAnyNumberOfThreads) {
    smooth_data(2000);
    wb.prefs.ga_cycles = 10;
    wb.prefs.ga_update = 1;
    struct FailingView : RecordingView {
        void show_ga_progress(int, const double*, int, int cycle, int) override {
            // The fifth cycle fails, in the middle of a run of ten. The chart must be updated
            // every cycle for this one to be reached.
            if (cycle == 4) throw std::bad_alloc();
        }
    };
    // Two jobs of a batch that each wait for the other: they meet only on two
    // threads, which a pool still held by the failed fit cannot give.
    auto two_threads_meet = [] {
        std::atomic<int> started{0};
        std::atomic<bool> met{true};
        parallel_for(2, [&](int) {
            started++;
            // The time limit turns a pool that cannot give two threads into a failed expectation
            // instead of a test that hangs.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (started.load() < 2 && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            // On a single thread the first job waits alone until its time is up, and sees that the
            // second has not started.
            if (started.load() < 2) met = false;
        }, 2);
        return met.load();
    };
    GaRows rows = ga_rows(wb.view(), 0, {1, 2}, 1, 2000);
    for (int threads : {1, 4}) {
        GaRequest r = request(1, 2000);
        r.threads = threads;
        FailingView failing;
        // The exception must arrive here with its type unchanged, whichever thread was busy at the
        // time.
        EXPECT_THROW(run_ga_fit(wb, polls, &failing, r, rows), std::bad_alloc) << threads;
        EXPECT_TRUE(two_threads_meet()) << threads;
        RecordingView view;
        // A full run with a working view follows, which shows that nothing from the failed one
        // stands in its way. Cycle 9 is the last of ten.
        EXPECT_EQ(GA_DONE, run_ga_fit(wb, polls, &view, r, rows).status) << threads;
        EXPECT_EQ(9, view.cycles_shown.back()) << threads;
    }
}

TEST_F(GaTest, ChartAndPollOncePerCycleAndToleranceEndsTheRun) {
    add("y", {0, 0, 0, 0});
    add("x", {0.25f, 0.5f, 0.75f, 1});
    wb.prefs.ga_cycles = 25;
    wb.prefs.ga_update = 10;
    wb.prefs.ga_poolsize = 5;
    RecordingView view;
    GaRequest r = request(1, 4);
    r.independents = {1};
    GaRows rows = ga_rows(wb.view(), 0, r.independents, 1, 4);
    run_ga_fit(wb, polls, &view, r, rows);
    // The default tolerance of 0 cannot end the run, as no squared error is below it, so all 25
    // cycles are polled.
    EXPECT_EQ(25, polls.polls);
    // The chart is drawn for the first cycle, for every tenth and for the last. Counted from 0,
    // these are 0, 9, 19 and 24.
    EXPECT_EQ((std::vector<int>{0, 9, 19, 24}), view.cycles_shown);
    EXPECT_EQ("chart 5", view.calls[0]);

    // With x at most 1, coefficients of at most 1 keep every prediction within 5, so
    // the first cycle's best error is below 1000.
    wb.prefs.ga_maxreal = 1;
    // y is 0 throughout, so a prediction within 5 has a squared error of at most 25, and any first
    // pool meets this tolerance.
    wb.prefs.ga_tolerance = 1000;
    polls.polls = 0;
    view.cycles_shown.clear();
    run_ga_fit(wb, polls, &view, r, rows);
    EXPECT_EQ(1, polls.polls);
    EXPECT_EQ((std::vector<int>{0}), view.cycles_shown);
}

// Values only a hand-edited file can bring: no division by zero, at most 256
// strings.
TEST_F(GaTest, SettingsOutsideTheCountersAreHeldToThem) {
    add("y", {1, 2, 3, 4});
    add("x", {1, 2, 3, 4});
    Preferences& p = wb.prefs;
    p.ga_cycles = 3;
    // These settings serve as divisors, for the chart's interval and for the chances of each step,
    // so 0 has to be raised before it is used.
    p.ga_update = 0;
    p.ga_mutate = 0;
    p.ga_cross = 0;
    p.ga_perturbe = -5;
    p.ga_poolsize = 1000;
    // With no bits the largest segment value would be 0, and decoding would divide 0 by 0. The
    // last check below would see that as an error that is not a number.
    p.ga_bitsize = 0;
    RecordingView view;
    GaRequest r = request(1, 4);
    r.independents = {1};
    GaResult result = run_ga_fit(wb, polls, &view, r, ga_rows(wb.view(), 0, {1}, 1, 4));
    EXPECT_EQ(GA_DONE, result.status);
    EXPECT_EQ("chart 256", view.calls[0]);
    EXPECT_FALSE(std::isnan(result.error));
}

// ---- the chart -------------------------------------------------------------------

TEST_F(GaTest, BarsAreCutAtTenTimesTheBestAndLabelledAtThirds) {
    const double errors[] = {5, 1, 30, 10, 11, 2};
    // The best error is 1, so bars end at 10: 30 and 11 are cut and turn red, while exactly 10 is
    // left as it is and stays blue. The labels stand at 6 / 3 = 2 and at twice that, and cycle 2,
    // counted from 0, reads as 3 of 7.
    std::vector<GaBar> bars = ga_progress_bars(1, errors, 6, 2, 7);
    ASSERT_EQ(6u, bars.size());
    const double heights[] = {5, 1, 10, 10, 10, 2};
    const GaBarColour colours[] = {BAR_BLUE, BAR_YELLOW, BAR_RED, BAR_BLUE, BAR_RED, BAR_BLUE};
    const char* labels[] = {"", "", "1.000000", "", "3/7", ""};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(heights[i], bars[i].height) << i;
        EXPECT_EQ(colours[i], bars[i].colour) << i;
        EXPECT_EQ(labels[i], bars[i].label) << i;
    }
    EXPECT_EQ(30, errors[2]);  // only the bar is cut

    // Pools of one and two strings: both labels at the first bar, one bar each.
    const double one[] = {0.5};
    // 1 / 3 is 0 in whole numbers, so both labels fall on the first string. It gets a second bar
    // to carry the second label, which makes two bars for one string.
    bars = ga_progress_bars(0, one, 1, 0, 1);
    ASSERT_EQ(2u, bars.size());
    EXPECT_EQ("0.500000", bars[0].label);
    EXPECT_EQ("1/1", bars[1].label);
    EXPECT_EQ(BAR_YELLOW, bars[1].colour);
    const double two[] = {3, 0.25};
    bars = ga_progress_bars(1, two, 2, 4, 9);
    ASSERT_EQ(3u, bars.size());
    EXPECT_EQ("0.250000", bars[0].label);
    EXPECT_EQ("5/9", bars[1].label);
    // The limit is ten times 0.25, so the 3 is cut to 2.5.
    EXPECT_EQ(2.5, bars[1].height);
    EXPECT_EQ(BAR_RED, bars[0].colour);
    EXPECT_EQ(BAR_YELLOW, bars[2].colour);
}

// ---- printing and storing ----------------------------------------------------------

TEST_F(GaTest, EquationSettingsAndEstimates) {
    // One value each is enough, as these functions print names and settings and read no
    // observations.
    add("weight", {1});
    add("height", {1});
    add("age", {1});
    GaRequest r;
    r.dependent = 0;
    r.independents = {1, 2};
    GaModel m;
    m.intercept = -1.5f;
    // The first four belong to height and the last four to age. Terms with coefficient 0 or -0 get
    // no row, and -4 is printed as a minus sign and 4, so three rows remain.
    m.coefficient = {2.25f, 0, -0.0f, -4, 0, 0, 0, 123.5f};
    m.power = {1, 1, 1, 0.5f, 1, 1, 1, 10};
    Preferences& p = wb.prefs;
    // With crossover off, the settings table has no row for it.
    p.ga_cross_ok = 0;
    print_ga_equation(wb, r);
    print_ga_settings(wb, 3, 17);
    print_ga_estimates(wb, r, m);
    Expected want;
    want.line("gafit", "GA Fitted Equation: weight = a +/- b0 * (height)^p0 +/- b1 * (age)^p1 ");
    want.title("GA Fit: Settings Used")
        .row("Cycles         500")
        .row("Pool Size      100")
        .row("Mutation       1/500")
        .row("Perturbation   1/200")
        .row("Segment Length 12")
        .row("Maximum Real   +/-500")
        .row("Swapping       2")
        .row("Tolerance      0")
        .row("Observations   3 - 17")
        .close();
    std::string blank15(15, ' ');
    // Pads to the 20 places of the name column. The name must not be longer, since the difference
    // is unsigned and would wrap round.
    auto left = [](std::string s) { return s + std::string(20 - s.size(), ' '); };
    want.title("GA Fit: Estimates")
        .row(left("Name") + " Opr " + "    Coefficient" + "          Power")
        .rule(4)
        .row(left("weight") + "  =  " + blank15 + blank15)
        .rule(4)
        .row(left("(intrcpt)") + "     " + pad("-1.500000", 15) + blank15)
        .rule(4)
        .row(left("height") + "  +  " + pad("2.250000", 15) + pad("1.000000", 15))
        .row(left("height") + "  -  " + pad("4.000000", 15) + pad("0.500000", 15))
        .row(left("age") + "  +  " + pad("123.500000", 15) + pad("10.000000", 15))
        .close();
    EXPECT_EQ(want.area, area.lines);
    EXPECT_EQ(want.log, log());
}

TEST_F(GaTest, FittedValuesFromFiveToTwentyIntoANewVariable) {
    std::vector<float> y, x;
    for (int i = 1; i <= 24; i++) {
        x.push_back((float)i);
        y.push_back((float)(2 * i));
    }
    x[9] = wb.prefs.missing_value;  // observation 10
    add("y", y);
    add("x", x);
    // Two cycles will do: the test looks at where values are stored, not at how well they fit.
    wb.prefs.ga_cycles = 2;
    GaRequest r = request(5, 20);
    r.independents = {1};
    snprintf(r.fitted, sizeof r.fitted, "yfit");
    start_ga_fit(wb, host, nullptr, r);
    ASSERT_EQ(3, wb.data.variable_count);
    const Variable& fit = wb.data.variables[2];
    EXPECT_STREQ("yfit", fit.name);
    EXPECT_STREQ("Fitted Values from GA Fit", fit.label);
    // The new variable ends at the To of the request, not at the 24 observations of y.
    EXPECT_EQ(20, fit.count);
    // Observations before From are filled with the missing value, so the fitted values stay in
    // line with their rows.
    for (int i = 0; i < 4; i++) EXPECT_EQ(wb.prefs.missing_value, fit.values[i]);
    EXPECT_EQ(wb.prefs.missing_value, fit.values[9]);
    EXPECT_NE(wb.prefs.missing_value, fit.values[4]);
    // The message counts the range, 20 - 5 + 1 = 16, including observation 10, which has no fitted
    // value.
    EXPECT_EQ("gafit>\t16 observations fitted to yfit", area.lines.back());
    // Storing the variable marks the dataset as changed since it was last saved.
    EXPECT_EQ(0, wb.data.saved);

    // The values are the model's: a + b x^p, written over an existing variable.
    GaModel m;
    m.intercept = 1;
    m.coefficient = {0.5f, 0, 0, 0};
    m.power = {2, 1, 1, 1};
    // A model set by hand has known values: at observation 4 it gives 1 + 0.5 * 16 = 9. All of
    // them are halves or whole numbers, which a float holds exactly.
    std::vector<float> values = ga_fitted_values(wb.view(), {1}, m, 2, 6);
    ASSERT_EQ(6u, values.size());
    EXPECT_EQ(wb.prefs.missing_value, values[0]);
    for (int i = 2; i <= 6; i++) EXPECT_EQ(1 + 0.5f * i * i, values[i - 1]) << i;
}

TEST_F(GaTest, AnExistingNameAsksBeforeItIsOverwritten) {
    add("y", {1, 2, 3, 4, 5});
    add("x", {1, 2, 3, 4, 5});
    // Seven values, more than either later fit stores, so the count alone tells whether the
    // variable was replaced.
    add("old", {7, 7, 7, 7, 7, 7, 7});
    wb.prefs.ga_cycles = 1;
    GaRequest r = request(1, 5);
    r.independents = {1};
    snprintf(r.fitted, sizeof r.fitted, "old");
    // Both buttons other than the first must leave the old variable as it was.
    for (int button : {2, 3}) {
        dialogs.expect_choice("Name for Fitted Variable Exists",
                              "Should I overwrite it's current values?", "", button);
        start_ga_fit(wb, host, nullptr, r);
        EXPECT_EQ(7, wb.data.variables[2].count);
    }
    dialogs.expect_choice("Name for Fitted Variable Exists",
                          "Should I overwrite it's current values?", "", 1);
    start_ga_fit(wb, host, nullptr, r);
    EXPECT_EQ(5, wb.data.variables[2].count);
    // The flag answers the question in advance. The dialogs expect no choice here, and the shorter
    // range shows in the new count of 3.
    r.overwrite = true;
    r.to = 3;
    start_ga_fit(wb, host, nullptr, r);  // no question
    EXPECT_EQ(3, wb.data.variables[2].count);
    EXPECT_EQ(3, wb.data.variable_count);

    wb.data.variable_limit = 10;
    // Fills the dataset to its limit. A new name then has nowhere to go, even with overwrite still
    // set, because no variable is there to be replaced.
    while (wb.data.variable_count < 10)
        add(("v" + std::to_string(wb.data.variable_count)).c_str(), {1});
    snprintf(r.fitted, sizeof r.fitted, "new");
    dialogs.expect_alert("No Room to Add Fitted Variables");
    start_ga_fit(wb, host, nullptr, r);
    EXPECT_EQ(10, wb.data.variable_count);
}

TEST_F(GaTest, AbortInTheFirstCyclePrintsOneLineAndStoresNothing) {
    smooth_data(30);
    RecordingView view;
    GaRequest r = request(1, 30);
    snprintf(r.fitted, sizeof r.fitted, "fit");
    polls.abort_at = 1;
    start_ga_fit(wb, aborting, &view, r);
    EXPECT_EQ((std::vector<std::string>{"abort>\tGA Fit was aborted at cycle 1"}), area.lines);
    EXPECT_EQ(3, wb.data.variable_count);
    // The fit takes the flag back, so the abort does not carry over to the next one.
    EXPECT_EQ(0, wb.abort_requested);
    // No chart call appears, because the poll comes before the first chart. The controls are
    // switched on again after an abort too.
    EXPECT_EQ((std::vector<std::string>{"off", "clear", "on"}), view.calls);
    EXPECT_EQ((std::vector<std::string>{"status:GA Fitting (this may take awhile ...)",
                                        "abort:Abort GAFit", "hide_abort"}),
              polls.calls);

    // Later in the run: the cycle reached.
    area.clear();
    // The poll counter has to start afresh, or the seventh poll would not be the seventh cycle.
    polls.polls = 0;
    polls.abort_at = 7;
    start_ga_fit(wb, aborting, nullptr, r);
    EXPECT_EQ((std::vector<std::string>{"abort>\tGA Fit was aborted at cycle 7"}), area.lines);
}

// x near 1e30 with a value below zero, so whole powers only: any power above 1
// overflows a float. A seed whose every string overflows (found with the second
// implementation) must give an alert, not an arbitrary string and infinite values.
TEST_F(GaTest, NoStringWithAFiniteErrorIsNoFit) {
    add("y", {1, 2, 3, 4});
    // The negative value forces whole powers. At power 2 the smallest of these gives 1e60, far
    // above the float limit of about 3.4e38, while 10 * 3e30 at power 1 still fits.
    add("x", {1e30f, -1e30f, 2e30f, 3e30f});
    Preferences& p = wb.prefs;
    p.ga_cycles = 1;
    p.ga_poolsize = 8;
    p.ga_bitsize = 6;
    p.ga_maxreal = 10;
    // Runs the reference with the given seed and looks at the error of every string in its pool.
    // With a single cycle nothing is bred, so these are the strings first drawn.
    auto every_error_infinite = [&](unsigned seed) {
        srand(seed);
        double best;
        Reference ref{wb, 0, {1}, 1, 4};
        ref.run(&best);
        return std::none_of(ref.error.begin(), ref.error.end(),
                            [](double e) { return std::isfinite(e); });
    };
    unsigned seed = 1;
    while (seed < 200 && !every_error_infinite(seed)) seed++;
    // Stops here if no seed below 200 qualifies; the rest would otherwise run with a seed that
    // does not show the case.
    ASSERT_LT(seed, 200u);

    GaRequest r;
    r.dependent = 0;
    r.independents = {1};
    r.from = 1;
    r.to = 4;
    snprintf(r.fitted, sizeof r.fitted, "fit");
    RecordingView view;
    // Seeding again gives the program the pool the reference drew. The search has used the stream,
    // so this must come right before the fit.
    srand(seed);
    dialogs.expect_alert("GA Fit failed: no string has a finite error!",
                         "(its predictions are beyond single precision;",
                         "nothing was printed or stored)");
    start_ga_fit(wb, host, &view, r);
    EXPECT_TRUE(area.lines.empty());
    EXPECT_EQ(2, wb.data.variable_count);
    // A failed fit must also hand the controls back, or the window would stay locked.
    EXPECT_EQ("on", view.calls.back());

    // A seed with a finite string among them fits and stores finite values only.
    unsigned finite = 1;
    while (finite < 200 && every_error_infinite(finite)) finite++;
    ASSERT_LT(finite, 200u);
    srand(finite);
    start_ga_fit(wb, host, nullptr, r);
    ASSERT_EQ(3, wb.data.variable_count);
    // A single finite string is enough, since the fit chooses the smallest error and that string's
    // predictions are finite.
    for (int i = 0; i < 4; i++) EXPECT_TRUE(std::isfinite(wb.data.variables[2].values[i])) << i;
}

TEST_F(GaTest, RefusalsBeforeAnythingRuns) {
    add("y", {1, 2, 3});
    add("x", {1, 2, 3, 4, 5});
    add("gaps", {wb.prefs.missing_value, 2, wb.prefs.missing_value});
    // Every alert has three lines, and those not used are empty.
    struct Case {
        int dependent;
        std::vector<int> independents;
        int from, to;
        std::vector<std::string> alert;
    };
    const Case cases[] = {
        {-1, {1}, 1, 3, {"No Dependent Variable Selected!", "", ""}},
        // To 5 becomes y's 3, below From 4.
        {0,
         {1},
         4,
         5,
         {"From Value Greater than to Value!",
          "(or at least it is after to was adjusted to the dependent",
          "variables number of observations)"}},
        {0, {0}, 1, 3, {"No Independent Variable(s) Selected!", "", ""}},
        {0, {}, 1, 3, {"No Independent Variable(s) Selected!", "", ""}},
        {0,
         {0, 2},
         1,
         1,
         {"No Observation in Range without Missing Values!",
          "(the dependent and every independent variable", "must be there)"}},
    };
    // In the last case y is dropped from its own inputs and leaves the variable with gaps, whose
    // observation 1 is missing, so no row is left in the range 1 to 1.
    for (const Case& c : cases) {
        GaRequest r;
        r.dependent = c.dependent;
        r.independents = c.independents;
        r.from = c.from;
        r.to = c.to;
        dialogs.expect_alert(c.alert[0], c.alert[1], c.alert[2]);
        RecordingView view;
        start_ga_fit(wb, host, &view, r);
        // A refusal comes before the view is touched, so the controls are not even switched off.
        EXPECT_TRUE(view.calls.empty());
    }
    EXPECT_TRUE(area.lines.empty());
    // To beyond the dependent's count is cut for the run only.
    GaRequest r = request(1, 5);
    r.independents = {1};
    wb.prefs.ga_cycles = 1;
    start_ga_fit(wb, host, nullptr, r);
    // The settings table must print the 3 observations of y as the upper end, though 5 was asked
    // for and x does have 5.
    EXPECT_NE(area.lines.end(),
              std::find(area.lines.begin(), area.lines.end(), "@f@Stbl>  Observations   1 - 3"));
}

}  // namespace
