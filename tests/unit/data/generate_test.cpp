/*
 * Drives the calculator behind the generate/replace window without a window: the tests put numbers
 * into the list, press keys or apply a transform, and read the list back. The list is text with
 * six decimals in c.lines, covering observations From to To, so the values compared have been
 * through that rounding. Keys only build up state in the Calculator (typed number, operator,
 * operand, shift); Go then applies it to the list. Writing copies the list into a variable of the
 * Workbench, and the boxes this may raise are scripted in ScriptedDialogs before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "workbench/workbench.h"
#include "data/generate.h"
#include "fakes.h"

namespace {

using Strings = std::vector<std::string>;
using Floats = std::vector<float>;

const float M = -999999.0f;  // the default missing code

struct Generate : ::testing::Test {
    Workbench wb{};
    VectorSink area;
    ScriptedDialogs dialogs;
    RecordingState state;
    Host host{dialogs, state};
    Calculator c;

    void SetUp() override {
        set_default_preferences(wb.prefs);
        wb.out.set_area(&area);
        // The workbench has no variables yet, so the calculator opens with a single line, 1 to 1.
        // A test that adds variables keeps that list until it resets again or sets its own.
        reset_calculator(wb, c);
    }
    int add(const char* name, Floats values) {
        int v = add_variable(wb.data, name, "");
        for (float x : values) append_value(wb.data.variables[v], x);
        wb.data.present = 1;
        return v;
    }
    // The list from..to holding the given values, written as the window writes them.
    void set_list(Floats values, int from = 1) {
        // Only the range and the lines are replaced: operator, operand, shift, the changed flag
        // and the undefined count stay as the last step left them. Two values from 3 give To = 3 +
        // 2 - 1 = 4.
        c.from = from;
        c.to = from + (int)values.size() - 1;
        c.lines.clear();
        for (float x : values) {
            char t[64];
            // Six decimals are all that is kept of a value. The missing code is a whole number and
            // comes back exactly, so it can be compared with ==.
            snprintf(t, sizeof t, "%f", x);
            c.lines.push_back(t);
        }
    }
    Floats list() {
        Floats v;
        for (const std::string& l : c.lines) v.push_back((float)atof(l.c_str()));
        return v;
    }
    void type(const char* keys) {
        for (const char* k = keys; *k; k++) {
            if (*k == '.')
                press_point(c);
            else
                press_digit(c, *k);
        }
    }
    Floats var(int v) {
        const Variable& x = wb.data.variables[v];
        return Floats(x.values.get(), x.values.get() + x.count);
    }
};

TEST_F(Generate, OpensWithZerosOverTheLongestVariable) {
    EXPECT_EQ(Strings{"0.000000"}, c.lines);
    EXPECT_EQ(1, c.to);
    add("a", Floats(50, 3));
    add("b", {1});
    // Adding variables leaves the open list alone; the reset is what sizes it anew, here to the 50
    // observations of a and not the 1 of b.
    reset_calculator(wb, c);
    EXPECT_EQ(Strings(50, "0.000000"), c.lines);
    EXPECT_EQ(1, c.from);
    EXPECT_EQ(50, c.to);
    EXPECT_EQ(50, wb.range.to);
    EXPECT_EQ("+", operator_display(c));
    EXPECT_EQ("", operand_display(wb, c));
    EXPECT_FALSE(c.changed);
}

TEST_F(Generate, ANumberCombinesWithEveryValueThatIsNotMissing) {
    struct Case {
        const char* keys;
        Operator op;
        Floats want;
    } cases[] = {
        {"2", OPERATOR_MULTIPLY, {2, M, 6}},    {"2.5", OPERATOR_ADD, {3.5f, M, 5.5f}},
        {"10", OPERATOR_SUBTRACT, {-9, M, -7}}, {"4", OPERATOR_DIVIDE, {0.25f, M, 0.75f}},
        {"0", OPERATOR_DIVIDE, {M, M, M}},  // dividing by 0 has no value: missing
    };
    for (const Case& k : cases) {
        c.undefined = 0;
        set_list({1, M, 3});
        type(k.keys);
        press_operator(c, k.op);
        EXPECT_EQ(k.keys, operand_display(wb, c));
        press_go(wb, c);
        EXPECT_EQ(k.want, list()) << k.keys;
        // Dividing 1, M, 3 by 0 counts 2 and not 3: the middle line was missing before, so no
        // value was lost there.
        EXPECT_EQ(k.op == OPERATOR_DIVIDE && k.keys[0] == '0' ? 2 : 0, c.undefined) << k.keys;
        EXPECT_EQ("", c.number);
        EXPECT_TRUE(c.changed);
    }
}

TEST_F(Generate, NumberKeys) {
    type("1.2.3");  // a second point is ignored
    EXPECT_EQ("1.23", c.number);
    press_erase(c);
    press_erase(c);
    EXPECT_EQ("1.", c.number);
    press_operator(c, OPERATOR_DIVIDE);
    EXPECT_EQ("/", operator_display(c));
    add("y", {1});
    choose_operand(c, variable_operand(0));
    EXPECT_EQ("y[0]", operand_display(wb, c));
    press_digit(c, '7');  // a digit after a variable starts a new number
    EXPECT_EQ("7", operand_display(wb, c));
    std::string many(2000, '9');
    type(many.c_str());
    EXPECT_EQ(TEXT_SIZE - 1u, c.number.size());
}

TEST_F(Generate, WithNothingTypedTheListIsCombinedWithItself) {
    struct Case {
        Operator op;
        Floats want;
    } cases[] = {{OPERATOR_ADD, {2, 4, 6}},
                 {OPERATOR_SUBTRACT, {0, 0, 0}},
                 {OPERATOR_MULTIPLY, {1, 4, 9}},
                 {OPERATOR_DIVIDE, {1, 1, 1}}};
    for (const Case& k : cases) {
        set_list({0, 0, 0});
        apply_transform(wb, c, TRANSFORM_OBS);
        press_operator(c, k.op);
        press_go(wb, c);
        EXPECT_EQ(k.want, list()) << k.op;
    }
    // Shifted onto itself: line k with line k+1; the last has no partner.
    set_list({1, 2, M, 4});
    choose_operand(c, list_operand());
    shift_operand(c, 1);
    EXPECT_EQ("(current)[1]", operand_display(wb, c));
    press_operator(c, OPERATOR_ADD);
    press_go(wb, c);
    // 1 + 2 gives 3, while 2 keeps its value because its partner is missing, and 4 because it has
    // none. A variable as operand behaves otherwise: there a missing or absent partner makes the
    // line missing.
    EXPECT_EQ((Floats{3, 2, M, 4}), list());
    EXPECT_TRUE(c.number_operand);
    EXPECT_EQ("", operand_display(wb, c));
}

TEST_F(Generate, AVariableOperandWithALag) {
    add("x", {5});
    add("y", {10, 20, 30, 40});
    set_list({1, 2, 3, 4, 5});
    choose_operand(c, variable_operand(1));
    shift_operand(c, -1);
    EXPECT_EQ("y[-1]", operand_display(wb, c));
    press_go(wb, c);
    // Line k plus observation k - 1 of y; y has no observation 0 or 5.
    EXPECT_EQ((Floats{M, 12, 23, 34, 45}), list());

    // Forward by one, and from 3: still counted from y's first observation.
    set_list({1, 1, 1}, 3);
    choose_operand(c, variable_operand(1));
    shift_operand(c, 1);  // choosing again reset the shift
    press_operator(c, OPERATOR_MULTIPLY);
    press_go(wb, c);
    EXPECT_EQ((Floats{20, 30, M}), list());

    // A divisor of 0 gives no value, and a missing observation: both are missing.
    wb.data.variables[1].values[0] = 0;
    wb.data.variables[1].values[1] = M;
    set_list({6, 6, 6});
    // The shift of y is still 1 after the Go above, and shifting is relative to that, so -1 brings
    // it to 0.
    shift_operand(c, -1);
    press_operator(c, OPERATOR_DIVIDE);
    press_go(wb, c);  // no number typed: the remembered y, now unshifted
    EXPECT_EQ((Floats{M, M, 0.2f}), list());
    // Only 6 / 0 is counted. The missing observation, and the lines above that had no partner in
    // y, became missing without adding to the count.
    EXPECT_EQ(1, c.undefined);
}

TEST_F(Generate, Transforms) {
    // A missing input to log, root or square stays missing and is not counted as undefined, nor is
    // the first line of a lag or difference, which has no line before it. A percentage is of the
    // total without the missing values: {1, M, 3} has total 4 and gives 25 and 75. Squaring 2e19
    // gives 4e38, above the largest float of about 3.4e38, so that one is counted.
    struct Case {
        Transform t;
        Floats in, want;
        int undefined = 0;  // results with no value, made missing
    } cases[] = {
        {TRANSFORM_LOG, {0, -1, 1, M, 2}, {M, M, 0, M, 0.693147f}, 2},
        {TRANSFORM_SQRT, {-4, 16, 0, M, 2}, {M, 4, 0, M, 1.414214f}, 1},
        {TRANSFORM_SQUARE, {-3, 0.5f, M}, {9, 0.25f, M}},
        {TRANSFORM_SQUARE, {2e19f, -3}, {M, 9}, 1},  // beyond a float
        {TRANSFORM_LAG, {1, 2, 3}, {M, 1, 2}},
        {TRANSFORM_DIFFERENCE, {1, 4, 9}, {M, 3, 5}},
        {TRANSFORM_DIFFERENCE, {1, M, 9, 10}, {M, M, M, 1}},
        {TRANSFORM_PERCENT, {1, 1, 2}, {25, 25, 50}},
        {TRANSFORM_PERCENT, {1, M, 3}, {25, M, 75}},
        {TRANSFORM_PERCENT, {2, -2}, {2, -2}},  // a total of 0 changes nothing
        {TRANSFORM_MISSING, {1, 2}, {M, M}},
        {TRANSFORM_ZERO, {1, 2}, {0, 0}},
    };
    for (const Case& k : cases) {
        c.undefined = 0;
        set_list(k.in);
        apply_transform(wb, c, k.t);
        EXPECT_EQ(k.want, list()) << k.t;
        EXPECT_EQ(k.undefined, c.undefined) << k.t;
    }
    set_list({0, 0, 0}, 3);
    apply_transform(wb, c, TRANSFORM_OBS);
    EXPECT_EQ((Floats{3, 4, 5}), list());

    set_list(Floats(200, 0));
    apply_transform(wb, c, TRANSFORM_RAND);
    for (float x : list()) {
        EXPECT_GE(x, 0.0f);
        EXPECT_LE(x, 0.999f);
        // Random values are whole thousandths. The distance of 1000 x from the nearest whole
        // number is checked with a tolerance, since a thousandth such as 0.123 has no exact float.
        EXPECT_NEAR(0.0, std::remainder(x * 1000.0, 1.0), 1e-3);
    }
}

// The keys of one command are told of their undefined results once, with the count.
TEST_F(Generate, UndefinedResultsAreOneWarningWithTheirCount) {
    set_list({0, -2, 4});
    apply_transform(wb, c, TRANSFORM_LOG);  // log 0 and log -2
    // A new list does not clear the count, so the two from the logs and the two from the divisions
    // add up to 4; the M adds nothing.
    set_list({1, 2, M});
    type("0");
    press_operator(c, OPERATOR_DIVIDE);
    press_go(wb, c);  // 1 / 0 and 2 / 0
    dialogs.expect_warn("Undefined Results", "4 observation(s) are now Missing",
                        "(log of 0 or less, root of a negative, division by 0, overflow)");
    warn_undefined(host, c);
    EXPECT_EQ(0, c.undefined);
    warn_undefined(host, c);  // nothing new: no box
}

TEST_F(Generate, OnlyGoMarksTheListChangedAndMissingOrZeroClearIt) {
    set_list({1, 2});
    for (Transform t : {TRANSFORM_LOG, TRANSFORM_PERCENT, TRANSFORM_LAG, TRANSFORM_RAND}) {
        apply_transform(wb, c, t);
        EXPECT_FALSE(c.changed);
    }
    press_go(wb, c);
    EXPECT_TRUE(c.changed);
    apply_transform(wb, c, TRANSFORM_ZERO);
    EXPECT_FALSE(c.changed);
    // Done with an unchanged list writes nothing and asks nothing.
    EXPECT_TRUE(generate_done(wb, host, c, {"new", ""}));
    EXPECT_EQ(0, wb.data.variable_count);
    EXPECT_TRUE(generate_cancel(host, c));
}

TEST_F(Generate, SixDecimalsBetweenSteps) {
    set_list({1});
    type("3");
    press_operator(c, OPERATOR_DIVIDE);
    press_go(wb, c);
    // The text line is the only place where the result lives. The next step starts from 0.333333
    // and not from a third, so three times it is 0.999999 and not 1.
    EXPECT_EQ(Strings{"0.333333"}, c.lines);
    type("3");
    press_operator(c, OPERATOR_MULTIPLY);
    press_go(wb, c);
    EXPECT_EQ(Strings{"0.999999"}, c.lines);
}

TEST_F(Generate, MovingFromAndTo) {
    set_list({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    move_from(wb, c, 4);
    EXPECT_EQ((Floats{4, 5, 6, 7, 8, 9, 10}), list());
    // What moving From forward cut off is gone: going back from 4 to 2 fills in zeros, not the
    // earlier 2 and 3.
    move_from(wb, c, 2);
    EXPECT_EQ((Floats{0, 0, 4, 5, 6, 7, 8, 9, 10}), list());
    EXPECT_EQ(2, wb.range.from);
    move_to(wb, c, 12);
    EXPECT_EQ((Floats{0, 0, 4, 5, 6, 7, 8, 9, 10, 0, 0}), list());
    move_to(wb, c, 5);
    EXPECT_EQ((Floats{0, 0, 4, 5}), list());
    EXPECT_EQ(5, wb.range.to);

    move_to(wb, c, 1);  // below From: the first line alone, To = From
    EXPECT_EQ(Floats{0}, list());
    EXPECT_EQ(2, c.from);
    EXPECT_EQ(2, c.to);

    set_list({1, 2, 3}, 2);
    move_from(wb, c, 9);  // beyond To: the last line alone, From = To
    EXPECT_EQ(Floats{3}, list());
    EXPECT_EQ(4, c.from);
    EXPECT_EQ(4, c.to);
    EXPECT_EQ(4, wb.range.from);
}

TEST_F(Generate, WriteANewVariableFromThree) {
    set_list({7, 8}, 3);
    EXPECT_TRUE(write_values(wb, host, c, {"z", "made"}, false));
    ASSERT_EQ(1, wb.data.variable_count);
    EXPECT_EQ((Floats{M, M, 7, 8}), var(0));
    EXPECT_STREQ("made", wb.data.variables[0].label);
    // The count in the message is the whole length of z, including the two missing observations
    // put before From, not just the two values of the list.
    EXPECT_EQ((Strings{"gen>\tRead 4 observation(s) into z between 3 and 4"}), area.lines);
    EXPECT_EQ(1, wb.data.present);
    EXPECT_EQ(0, wb.data.saved);
}

TEST_F(Generate, WriteOverAnExistingVariable) {
    add("y", {1, 2});
    set_list({5, M}, 4);
    dialogs.expect_choice("Variable Name already Exists", "Overwrite exisiting values?", "", 1);
    EXPECT_TRUE(write_values(wb, host, c, {"y", "new label"}, false));
    // Observation 3 was never there: missing. The missing tail is stripped at once.
    EXPECT_EQ((Floats{1, 2, M, 5}), var(0));
    EXPECT_STREQ("new label", wb.data.variables[0].label);
    // The first line tells the length before stripping, 5; the second takes off the missing
    // observation 5 and leaves 4.
    EXPECT_EQ((Strings{"gen>\tRead 5 observation(s) into y between 4 and 5",
                       "rip>\t1 missing observation(s) ripped from the end of y"}),
              area.lines);

    // A longer variable keeps its count.
    set_list({9}, 2);
    dialogs.expect_choice("Variable Name already Exists", "Overwrite exisiting values?", "", 1);
    write_values(wb, host, c, {"y", ""}, false);
    EXPECT_EQ((Floats{1, 9, M, 5}), var(0));

    // Answer 1 overwrites; 2 and 3 both leave y alone and report that nothing was written.
    for (int answer : {2, 3}) {
        dialogs.expect_choice("Variable Name already Exists", "Overwrite exisiting values?", "",
                              answer);
        EXPECT_FALSE(write_values(wb, host, c, {"y", ""}, false));
    }
    EXPECT_EQ((Floats{1, 9, M, 5}), var(0));
}

TEST_F(Generate, WriteAsksForAMissingNameAndMayBeCancelled) {
    c.changed = true;
    // An empty answer is asked again; no answer at all cancels.
    dialogs.expect_input("Please supply a Variable Name:", "");
    dialogs.expect_input("Please supply a Variable Name:", std::nullopt);
    EXPECT_FALSE(write_values(wb, host, c, {"", ""}, false));
    EXPECT_EQ(0, wb.data.variable_count);
    EXPECT_TRUE(c.changed);  // nothing was written: Cancel must still ask

    dialogs.expect_input("Please supply a Variable Name:", "a very long name indeed, too long");
    EXPECT_TRUE(write_values(wb, host, c, {"", ""}, false));
    EXPECT_STREQ("a very long name in", wb.data.variables[0].name);
    EXPECT_FALSE(c.changed);
}

TEST_F(Generate, DoneKeepsTheWindowWhenNothingCouldBeWritten) {
    add("y", {1});
    set_list({2});
    // 2 + 2 leaves 4 in the list, the value that y holds at the end of the test, after three
    // attempts that wrote nothing.
    press_go(wb, c);  // the list plus itself
    dialogs.expect_choice("Variable Name already Exists", "Overwrite exisiting values?", "", 2);
    EXPECT_FALSE(generate_done(wb, host, c, {"y", ""}));
    EXPECT_TRUE(c.changed);

    char name[NAME_SIZE];
    wb.data.variable_limit = 6;
    for (int v = 1; v < 6; v++) {
        snprintf(name, sizeof name, "v%d", v);
        add(name, {1});
    }
    dialogs.expect_alert("No Room to Add More Variables!", "A dataset holds at most 6 variables",
                         "");
    EXPECT_FALSE(generate_done(wb, host, c, {"fresh", ""}));
    EXPECT_EQ(6, wb.data.variable_count);
    dialogs.expect_alert("No Room to Add More Variables!", "A dataset holds at most 6 variables",
                         "");
    EXPECT_FALSE(write_values(wb, host, c, {"fresh", ""}, false));

    dialogs.expect_choice("Variable Name already Exists", "Overwrite exisiting values?", "", 1);
    // Done writes only when the list is marked changed, so the mark is set here whatever the steps
    // before left. Overwriting needs no free place, so it works in the full dataset.
    c.changed = true;
    EXPECT_TRUE(generate_done(wb, host, c, {"y", ""}));
    EXPECT_EQ((Floats{4}), var(0));
}

TEST_F(Generate, CancelAsksOnlyAboutUnsavedArithmetic) {
    c.changed = true;
    for (int answer : {2, 3}) {
        dialogs.expect_choice("Exit generate/replace (Data not saved!)?", "", "", answer);
        EXPECT_FALSE(generate_cancel(host, c));
    }
    dialogs.expect_choice("Exit generate/replace (Data not saved!)?", "", "", 1);
    EXPECT_TRUE(generate_cancel(host, c));
}

}  // namespace
