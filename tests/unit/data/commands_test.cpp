/*
 * Runs the dataset commands (drop, rename, describe, list, label) on an in-memory Workbench, with
 * scripted answers in place of dialogs and a recorded busy state and status. A test fills wb.data
 * through add(), scripts the dialogs it expects in the order they come, calls the command, then
 * looks at the variables left, the lines that reached area and what state recorded. Printed text
 * is compared character for character, so padding, tabs and the order of lines are part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "workbench/workbench.h"
#include "data/commands.h"
#include "fakes.h"

namespace {

using Strings = std::vector<std::string>;

const std::string TBL = "@f@Stbl>  ";

// Pads on the left and does not cut: a string longer than width comes back whole. The comparison
// has to come before the subtraction, since size_t would wrap to a huge count.
std::string right(const std::string& s, size_t width) {
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}
std::string left(const std::string& s, size_t width) {
    return s + std::string(width > s.size() ? width - s.size() : 0, ' ');
}

// Sets abort_requested when polled for the n-th time, as the Abort! button would.
struct AbortingState : RecordingState {
    Workbench* wb = nullptr;
    // polls counts up from 0, so it does not meet the default of -1 and a test that leaves
    // abort_at alone is not aborted.
    int abort_at = -1, polls = 0;
    void poll() override {
        if (++polls == abort_at) wb->abort_requested = true;
    }
};

struct DataCommands : ::testing::Test {
    Workbench wb{};
    VectorSink area;
    ScriptedDialogs dialogs;
    AbortingState state;
    // Built from dialogs and state, so it stays declared after them: members are constructed in
    // the order of declaration.
    Host host{dialogs, state};
    float miss = 0;

    void SetUp() override {
        set_default_preferences(wb.prefs);
        miss = wb.prefs.missing_value;
        wb.out.set_area(&area);
        state.wb = &wb;
    }
    // Returns the new variable's index. present is set here even for an empty variable; tests that
    // check saved set it themselves after their add() calls.
    int add(const char* name, std::vector<float> values, const char* label = "") {
        int v = add_variable(wb.data, name, label);
        for (float x : values) append_value(wb.data.variables[v], x);
        wb.data.present = 1;
        return v;
    }
    Strings names() {
        Strings out;
        for (int v = 0; v < wb.data.variable_count; v++) out.push_back(wb.data.variables[v].name);
        return out;
    }
};

TEST_F(DataCommands, DropWholeVariablesInBothDroppingModes) {
    add("A", {1});
    add("B", {1, 2});
    add("C", {1});
    // The fields are the variable's index, the whole-variable flag, and the first and last
    // observation. With the flag set, the range 1 to 1 does not limit the drop: both observations
    // of B go.
    drop_selected(wb, host, {1, 1, 1, 1});
    EXPECT_EQ((Strings{"A", "C"}), names());
    EXPECT_EQ((Strings{"drop>\t2 observation(s) (all) dropped from B"}), area.lines);

    // Quick dropping fills the hole with the last variable: A leaves A, C, D and D takes slot 0,
    // where shifting would give C, D.
    wb.prefs.quick_dropping = 1;
    add("D", {1});
    drop_selected(wb, host, {0, 1, 1, 1});
    EXPECT_EQ((Strings{"D", "C"}), names());
}

TEST_F(DataCommands, DropInRangeBlanksAndRipsTheTail) {
    add("x", {1, 2, 3, 4, 5});
    // Observations count from 1, so 2 to 3 blanks values[1] and values[2]. Values still follow the
    // gap, hence nothing is ripped and the count stays 5.
    drop_selected(wb, host, {0, 0, 2, 3});
    const Variable& x = wb.data.variables[0];
    ASSERT_EQ(5, x.count);
    EXPECT_EQ(1.0f, x.values[0]);
    EXPECT_EQ(miss, x.values[1]);
    EXPECT_EQ(miss, x.values[2]);
    EXPECT_EQ(4.0f, x.values[3]);
    EXPECT_TRUE(area.lines.empty());

    // Blanking 2 to 9 leaves only observation 1: the four blanked ones are ripped.
    drop_selected(wb, host, {0, 0, 2, 9});
    EXPECT_EQ(1, x.count);
    EXPECT_EQ((Strings{"rip>\t4 missing observation(s) ripped from the end of x"}), area.lines);
    EXPECT_EQ(2, wb.range.from);
    EXPECT_EQ(9, wb.range.to);
}

TEST_F(DataCommands, DropAllInRangeWithToBelowFromAlertsOncePerVariable) {
    add("a", {1, 2});
    add("b", {1, 2});
    // One alert for a and one for b: the range is judged per variable.
    dialogs.expect_alert("From Value Greater than to Value!", "", "");
    dialogs.expect_alert("From Value Greater than to Value!", "", "");
    state.enter_busy();
    drop_all(wb, host, {-1, 0, 2, 1});
    EXPECT_EQ(2, wb.data.variable_count);
    EXPECT_EQ(2, wb.data.variables[0].count);
    EXPECT_FALSE(state.busy);
    EXPECT_EQ("Ready", state.status);
}

TEST_F(DataCommands, DropAllEmptiesTheDatasetWithoutAQuestion) {
    add("a", {1});
    add("b", {1, 2});
    wb.data.saved = 0;
    drop_all(wb, host, {-1, 1, 1, 2});
    EXPECT_EQ(0, wb.data.variable_count);
    EXPECT_EQ(0, wb.data.present);
    EXPECT_EQ(1, wb.data.saved);
    EXPECT_EQ((Strings{"drop>\t2 observation(s) (all) dropped from b",
                       "drop>\t1 observation(s) (all) dropped from a"}),
              area.lines);

    // In range over everything: blanked, then ripped and dropped one by one.
    add("a", {1, 2});
    add("b", {3});
    area.clear();
    // A rip leaves one observation standing even if it is missing. So b, with one, has 0 ripped
    // and a, with two, has 1; the drop then takes the variable with its last observation. The
    // order is from the last variable to the first.
    drop_all(wb, host, {-1, 0, 1, 2});
    EXPECT_EQ(0, wb.data.variable_count);
    EXPECT_EQ((Strings{"rip>\t0 missing observation(s) ripped from the end of b",
                       "drop>\t1 observation(s) (all) dropped from b",
                       "rip>\t1 missing observation(s) ripped from the end of a",
                       "drop>\t1 observation(s) (all) dropped from a"}),
              area.lines);
}

TEST_F(DataCommands, RenameAcceptsItsOwnNameAndRefusesAnother) {
    add("x", {1});
    add("y", {1});
    wb.data.saved = 1;
    dialogs.expect_input("New Variable Name (May be truncated to Name Length)", "x");
    EXPECT_TRUE(rename_variable(wb, host, 0));
    EXPECT_STREQ("x", wb.data.variables[0].name);

    const char* again =
        "Supplied Variable Name is Invalid or Already in Use. Please Enter Another:";
    // Three answers are turned down: y is the other variable's name, the empty name is invalid,
    // and kitschchewing is refused although no variable here has it. The fourth is cut to 19
    // characters, which leaves its trailing space.
    dialogs.expect_input("New Variable Name (May be truncated to Name Length)", "y");
    dialogs.expect_input(again, "");
    dialogs.expect_input(again, "kitschchewing");
    dialogs.expect_input(again, "a name longer than nineteen");
    EXPECT_TRUE(rename_variable(wb, host, 0));
    EXPECT_STREQ("a name longer than ", wb.data.variables[0].name);
    EXPECT_EQ(0, wb.data.saved);
    EXPECT_EQ("Ready", state.status);
    EXPECT_TRUE(area.lines.empty());
}

TEST_F(DataCommands, CancelledRenameKeepsTheOldName) {
    add("x", {1});
    add("y", {1});
    wb.data.saved = 1;
    dialogs.expect_input("New Variable Name (May be truncated to Name Length)", std::nullopt);
    EXPECT_FALSE(rename_variable(wb, host, 0));
    dialogs.expect_input("New Variable Name (May be truncated to Name Length)", "y");
    dialogs.expect_input(
        "Supplied Variable Name is Invalid or Already in Use. Please Enter Another:", std::nullopt);
    EXPECT_FALSE(rename_variable(wb, host, 0));
    EXPECT_STREQ("x", wb.data.variables[0].name);
    EXPECT_EQ(1, wb.data.saved);
}

TEST_F(DataCommands, DescribePrintsTheLabelAndTheTable) {
    add("income", {1, 2, 3}, "monthly, net");
    add("b", {}, "");
    snprintf(wb.data.label, sizeof wb.data.label, "%s", "Households 2024");
    describe_command(wb, host);
    Strings want = {
        "desc>\tDataset label: " + left("Households 2024", 256),
        " ",
        TBL + "Data Description",
        TBL + "Name                    Obs  Description",
        TBL + std::string(80, '-'),
        TBL + left("income", 20) + "      3" + "  " + left("monthly, net", 256),
        TBL + left("b", 20) + "      0" + "  " + std::string(256, ' '),
        " ",
    };
    EXPECT_EQ(want, area.lines);
    // The count ends under "Obs", the label starts under "Description".
    EXPECT_EQ(want[3].find("Obs") + 2, want[5].find("3"));
    EXPECT_EQ(want[3].find("Description"), want[5].find("monthly"));
    EXPECT_EQ("Ready", state.status);
    EXPECT_TRUE(state.calls.end() ==
                std::find(state.calls.begin(), state.calls.end(), "enter_busy"));

    area.clear();
    wb.data.label[0] = '\0';
    describe_command(wb, host);
    // Without a dataset label the desc> line is left out, and the blank line before the table
    // comes first.
    EXPECT_EQ(" ", area.lines[0]);
}

TEST_F(DataCommands, ListShowsValuesMissingAndNotAvailable) {
    int x = add("x", {1, miss, 3.14159f});
    // Makes room for a fourth value without raising the count, which stays 3. Rows 4 and 5 of x
    // must read n.a., which tells a place past the end from a stored missing code, shown as miss.
    ASSERT_TRUE(make_room(wb.data, wb.data.variables[x], 4));
    wb.data.variables[x].values[3] = 77;  // beyond the count: not shown
    add("y", {1, 2, 3, 4, -5.5f});
    state.enter_busy();
    list_variables(wb, host, {{0, 1}, 1, 5});
    std::string na = right("n.a.", 20);
    Strings want = {
        "list>\tVariables:  x y",
        " ",
        TBL + "Data List",
        TBL + right("x", 20) + right("y", 20),
        TBL + std::string(60, '-'),
        TBL + right("1.0000", 20) + right("1.0000", 20),
        TBL + right("miss", 20) + right("2.0000", 20),
        TBL + right("3.1416", 20) + right("3.0000", 20),
        TBL + na + right("4.0000", 20),
        TBL + na + right("-5.5000", 20),
        " ",
    };
    EXPECT_EQ(want, area.lines);
    EXPECT_EQ((Strings{"enter_busy", "status:Listing Variable(s)", "abort:Abort List", "hide_abort",
                       "leave_busy", "status:Ready"}),
              state.calls);
}

TEST_F(DataCommands, AbortStopsTheListingAndClosesTheTable) {
    std::vector<float> many(10000);
    for (int k = 0; k < 10000; k++) many[k] = (float)k;
    add("x", many);
    state.abort_at = 3;
    list_variables(wb, host, {{0}, 1, 10000});
    // Five heading lines (list>, blank, title, names, rule), two rows, the abort message and the
    // closing blank make nine. The third poll ends the listing after observation 2, whose value is
    // 1 because many[k] is k.
    ASSERT_EQ(9u, area.lines.size());
    EXPECT_EQ(TBL + right("1.0000", 20), area.lines[6]);
    EXPECT_EQ("abort>\tList was aborted at observation 2", area.lines[7]);
    EXPECT_EQ(" ", area.lines[8]);
    EXPECT_EQ("hide_abort", state.calls[state.calls.size() - 3]);
}

TEST_F(DataCommands, ListRefusesABackwardRangeAndIgnoresNoSelection) {
    add("x", {1, 2});
    dialogs.expect_alert("From Value Greater than to Value!", "", "");
    state.enter_busy();
    list_variables(wb, host, {{0}, 2, 1});
    EXPECT_FALSE(state.busy);
    state.enter_busy();
    // An empty selection raises no alert and prints nothing, but must still end the busy state.
    list_variables(wb, host, {{}, 1, 2});
    EXPECT_FALSE(state.busy);
    EXPECT_TRUE(area.lines.empty());
}

TEST_F(DataCommands, ListCutsALongNameLineAtTheLineLimit) {
    char name[NAME_SIZE];
    std::vector<int> all;
    for (int v = 0; v < 100; v++) {
        // Names of 19 characters would make a line of 18 + 100 * 19 + 99 = 2017 characters, so the
        // cut is tested as long as TEXT_SIZE - 1 is below that.
        snprintf(name, sizeof name, "variable_number_%03d", v);
        all.push_back(add(name, {1}));
    }
    list_variables(wb, host, {all, 1, 1});
    EXPECT_EQ(TEXT_SIZE - 1u, area.lines[0].size());
    EXPECT_EQ(0u, area.lines[0].find("list>\tVariables:  variable_number_000 variable_number_001"));
}

TEST_F(DataCommands, LabelKeepsTheFirst255CharactersAndSurvivesCancel) {
    wb.data.saved = 1;
    dialogs.expect_input("Please enter a description of the dataset in memory:",
                         std::string(300, 'q'));
    label_command(wb, host);
    // The 300 characters are cut to 255, and the message quotes the label as kept, not as typed.
    // saved stays 1, so a new label does not mark the data as changed.
    EXPECT_EQ(std::string(255, 'q'), wb.data.label);
    EXPECT_EQ("label>\tData description changed to: " + std::string(255, 'q'), area.lines[0]);
    EXPECT_EQ(1, wb.data.saved);
    EXPECT_FALSE(state.busy);

    dialogs.expect_input("Please enter a description of the dataset in memory:", std::nullopt);
    label_command(wb, host);
    EXPECT_EQ(std::string(255, 'q'), wb.data.label);
    EXPECT_EQ(1u, area.lines.size());
    EXPECT_EQ("Ready", state.status);
}

}  // namespace
