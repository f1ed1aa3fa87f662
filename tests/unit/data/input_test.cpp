#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workbench/workbench.h"
#include "data/input.h"
#include "fakes.h"

namespace {

using Strings = std::vector<std::string>;

const char* const AGAIN =
    "Supplied Variable Name is Invalid or Already in Use. Please Enter Another:";

struct DataInput : ::testing::Test {
    Workbench wb{};
    VectorSink area;
    ScriptedDialogs dialogs;
    RecordingState state;
    Host host{dialogs, state};
    float miss = 0;

    void SetUp() override {
        set_default_preferences(wb.prefs);
        miss = wb.prefs.missing_value;
        wb.out.set_area(&area);
        state.enter_busy();
    }
    void add(const char* name, std::vector<float> values) {
        int v = add_variable(wb.data, name, "");
        for (float x : values) append_value(wb.data.variables[v], x);
        wb.data.present = 1;
    }
    std::vector<float> values(int v) {
        const Variable& var = wb.data.variables[v];
        return std::vector<float>(var.values.get(), var.values.get() + var.count);
    }
};

TEST_F(DataInput, BlankLinesAreAskedAboutOnceAndHandledAsAnswered) {
    dialogs.expect_choice("Blank Lines Exist in Input", "Handle as:", "", 2);
    EXPECT_EQ(INPUT_CREATED, read_input_window(wb, host, {"v", "typed", {"1", "2", "", "3"}}));
    EXPECT_EQ((std::vector<float>{1, 2, miss, 3}), values(0));
    EXPECT_STREQ("typed", wb.data.variables[0].label);
    EXPECT_EQ((Strings{"input>\t4 observation(s) read into v"}), area.lines);
    EXPECT_EQ(0, wb.data.saved);
    EXPECT_EQ(1, wb.data.present);
    EXPECT_FALSE(state.busy);
    EXPECT_EQ("Ready", state.status);

    area.clear();
    state.enter_busy();
    dialogs.expect_choice("Blank Lines Exist in Input", "Handle as:", "", 3);
    read_input_window(wb, host, {"w", "", {"1", "", "2", "", "3"}});
    EXPECT_EQ((std::vector<float>{1, 2, 3}), values(1));
    EXPECT_EQ((Strings{"input>\t3 observation(s) read into w"}), area.lines);

    dialogs.expect_choice("Blank Lines Exist in Input", "Handle as:", "", 1);
    read_input_window(wb, host, {"z", "", {"", "x1", "2.5e1abc", ""}});
    EXPECT_EQ((std::vector<float>{0, 0, 25, 0}), values(2));
}

// Values that say nothing about an observation are missing, as the readers make them.
TEST_F(DataInput, NanInfAndValuesBeyondAFloatAreMissing) {
    read_input_window(wb, host, {"v", "", {"nan", "inf", "-inf", "1e39", "-1e39", "3e38", "7"}});
    EXPECT_EQ((std::vector<float>{miss, miss, miss, miss, miss, 3e38f, 7}), values(0));
}

TEST_F(DataInput, TrailingMissingValuesAreRippedAtOnce) {
    char line[64];
    snprintf(line, sizeof line, "%f", miss);
    read_input_window(wb, host, {"v", "", {"5", line, line}});
    EXPECT_EQ((Strings{"input>\t3 observation(s) read into v",
                       "rip>\t2 missing observation(s) ripped from the end of v"}),
              area.lines);
    EXPECT_EQ((std::vector<float>{5}), values(0));
}

TEST_F(DataInput, AUsedOrEmptyNameIsAskedForAgain) {
    add("x", {1});
    dialogs.expect_input(AGAIN, "x");
    dialogs.expect_input(AGAIN, "");
    dialogs.expect_input(AGAIN, "y");
    EXPECT_EQ(INPUT_CREATED, read_input_window(wb, host, {"x", "", {"1"}}));
    EXPECT_STREQ("y", wb.data.variables[1].name);

    dialogs.expect_input(AGAIN, "a name of more than nineteen characters");
    read_input_window(wb, host, {"", "", {"1"}});
    EXPECT_STREQ("a name of more than", wb.data.variables[2].name);
}

TEST_F(DataInput, CancelledNamePromptKeepsTheWindowsContents) {
    add("x", {1});
    dialogs.expect_input(AGAIN, std::nullopt);
    EXPECT_EQ(INPUT_KEPT, read_input_window(wb, host, {"x", "", {"1", "2"}}));
    EXPECT_EQ(1, wb.data.variable_count);
    EXPECT_TRUE(state.busy);
    EXPECT_TRUE(area.lines.empty());
}

TEST_F(DataInput, AnEmptyListCreatesNothing) {
    EXPECT_EQ(INPUT_EMPTY, read_input_window(wb, host, {"v", "", {}}));
    EXPECT_EQ(0, wb.data.variable_count);
    EXPECT_TRUE(area.lines.empty());
    EXPECT_FALSE(state.busy);

    state.enter_busy();
    dialogs.expect_choice("Blank Lines Exist in Input", "Handle as:", "", 3);
    EXPECT_EQ(INPUT_EMPTY, read_input_window(wb, host, {"v", "", {"", ""}}));
    EXPECT_EQ(0, wb.data.variable_count);
}

TEST_F(DataInput, NoMoreThanTheLimitIsStoredAndTheOldLimitIsNone) {
    read_input_window(wb, host, {"v", "", Strings(10003, "1")});
    EXPECT_EQ(10003, wb.data.variables[0].count);
    wb.data.observation_limit = 20;
    read_input_window(wb, host, {"w", "", Strings(23, "1")});
    EXPECT_EQ(20, wb.data.variables[1].count);
}

TEST_F(DataInput, EditDropsTheVariableAndInputBringsItBackLast) {
    add("A", {0.0000001f, -2.5f, miss});
    add("B", {1});
    add("C", {2});
    InputRequest r = take_for_edit(wb, 0);
    EXPECT_EQ("A", r.name);
    EXPECT_EQ((Strings{"0.000000", "-2.500000", "-999999.000000"}), r.lines);
    EXPECT_EQ(2, wb.data.variable_count);
    EXPECT_EQ((Strings{"drop>\t3 observation(s) (all) dropped from A"}), area.lines);

    read_input_window(wb, host, r);
    EXPECT_STREQ("B", wb.data.variables[0].name);
    EXPECT_STREQ("A", wb.data.variables[2].name);
    EXPECT_EQ((std::vector<float>{0, -2.5f}), values(2));
    EXPECT_EQ("input>\t3 observation(s) read into A", area.lines[1]);
    EXPECT_EQ("rip>\t1 missing observation(s) ripped from the end of A", area.lines[2]);
}

}  // namespace
