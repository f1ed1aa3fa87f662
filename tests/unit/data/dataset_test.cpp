/*
 * Exercises the dataset underneath the commands: dropping variables and ranges, ripping missing
 * tails, names, availability, the view, range counters and change notices. The tests call the
 * functions directly on a Workbench with default preferences, then look at the slots in wb.data
 * and the lines in area; dialogs are scripted only where a name is asked for. Slots are indexed
 * from 0 but observations from 1, and the missing code in wb.prefs decides which values count as
 * missing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "workbench/workbench.h"
#include "fakes.h"

namespace {

struct DatasetTest : ::testing::Test {
    Workbench wb;
    VectorSink area;
    void SetUp() override {
        set_default_preferences(wb.prefs);
        wb.out.set_area(&area);
    }
    int add(const char* name, std::initializer_list<float> values) {
        int v = add_variable(wb.data, name, "");
        for (float x : values) append_value(wb.data.variables[v], x);
        wb.data.present = 1;
        return v;
    }
    std::string names() {
        std::string s;
        for (int v = 0; v < wb.data.variable_count; v++) s += wb.data.variables[v].name;
        return s;
    }
    // The ripping and range tests use this number without setting wb.prefs.missing_value, so they
    // hold only while the default missing code is the same.
    const float M = -999999.0f;
};

TEST_F(DatasetTest, DroppingASlotMovesTheOthersByTheQuickDroppingMode) {
    struct Case {
        int quick;
        const char* after;
    } cases[] = {{0, "BC"}, {1, "CB"}};
    for (const Case& c : cases) {
        Workbench fresh;
        // Moving in the data of a new Workbench empties the dataset between cases, while the
        // preferences and area stay attached to wb.
        wb.data = std::move(fresh.data);
        wb.prefs.quick_dropping = c.quick;
        add("A", {1});
        add("B", {2, 2});
        add("C", {3, 3, 3});
        drop_variable(wb, 0);
        EXPECT_EQ(c.after, names()) << c.quick;
        EXPECT_EQ(2, wb.data.variable_count);
        // Each variable keeps its own values and count wherever it now stands.
        for (int v = 0; v < 2; v++) {
            const Variable& var = wb.data.variables[v];
            // A holds one 1, B two 2s and C three 3s, so the letter gives both the count and the
            // first value. A slot moved only in part, say the name without its values, would show
            // up here.
            EXPECT_EQ(var.name[0] - 'A' + 1, var.count);
            EXPECT_EQ(var.name[0] - 'A' + 1, var.values[0]);
        }
        // The slot freed at the end must hold neither values nor a name, whichever way the others
        // moved.
        EXPECT_EQ(nullptr, wb.data.variables[2].values.get());
        EXPECT_STREQ("", wb.data.variables[2].name);
    }
}

TEST_F(DatasetTest, DroppingTheLastVariableEmptiesTheDataset) {
    add("income", {1, 2, 3});
    wb.data.saved = 0;
    drop_variable(wb, 0);
    EXPECT_EQ(std::vector<std::string>{"drop>\t3 observation(s) (all) dropped from income"},
              area.lines);
    EXPECT_EQ(0, wb.data.present);
    // The emptied dataset has nothing left to save, so saved returns to 1 although it was 0 before
    // the drop.
    EXPECT_EQ(1, wb.data.saved);
}

TEST_F(DatasetTest, RippingMissingTails) {
    struct Case {
        // A rip stops at one observation: four missing ones give 3 ripped, then the variable goes
        // with its last, reported as 1 dropped. In {M, 1, M} the tail alone is ripped, and the
        // missing value at the front stays.
        std::vector<float> values;
        int count_after;  // -1: the variable is gone
        std::vector<std::string> lines;
    } cases[] = {
        {{1, 2, M, M, M}, 2, {"rip>\t3 missing observation(s) ripped from the end of x"}},
        {{M},
         -1,
         {"rip>\t0 missing observation(s) ripped from the end of x",
          "drop>\t1 observation(s) (all) dropped from x"}},
        {{M, M, M, M},
         -1,
         {"rip>\t3 missing observation(s) ripped from the end of x",
          "drop>\t1 observation(s) (all) dropped from x"}},
        {{M, 1, M}, 2, {"rip>\t1 missing observation(s) ripped from the end of x"}},
        {{1, 2}, 2, {}},
        // One bit away from the code is a value, not a missing observation.
        {{1, std::nextafter(M, 0.0f)}, 2, {}},
    };
    for (const Case& c : cases) {
        Workbench fresh;
        wb.data = std::move(fresh.data);
        area.clear();
        int v = add_variable(wb.data, "x", "");
        for (float x : c.values) append_value(wb.data.variables[v], x);
        // y keeps the dataset from being emptied when x is dropped, and add() sets present, which
        // the direct calls above do not do themselves.
        add("y", {5});
        rip_missing_tails(wb);
        EXPECT_EQ(c.lines, area.lines);
        if (c.count_after < 0) {
            EXPECT_EQ("y", names());
        } else {
            EXPECT_EQ("xy", names());
            EXPECT_EQ(c.count_after, wb.data.variables[0].count);
        }
    }
}

TEST_F(DatasetTest, RipLooksAgainAtAVariableMovedIntoTheDroppedSlot) {
    add("a", {M});
    // If dropping a shifts the others down, b lands in slot 0, which was just dealt with. Going
    // straight on to slot 1 would leave b in the dataset.
    add("b", {M, M});
    add("c", {7});
    rip_missing_tails(wb);
    EXPECT_EQ("c", names());
}

TEST_F(DatasetTest, DropRangeBlanksAndRipsTheTail) {
    add("x", {1, 2, 3, 4, 5});
    drop_range(wb, 0, 2, 3);
    EXPECT_EQ(5, wb.data.variables[0].count);
    EXPECT_EQ(M, wb.data.variables[0].values[1]);
    EXPECT_EQ(M, wb.data.variables[0].values[2]);
    EXPECT_TRUE(area.lines.empty());

    drop_range(wb, 0, 4, 9);
    EXPECT_EQ(1, wb.data.variables[0].count);  // 2 and 3 were already missing
    EXPECT_EQ(std::vector<std::string>{"rip>\t4 missing observation(s) ripped from the end of x"},
              area.lines);

    Workbench other;
    set_default_preferences(other.prefs);
    other.out.set_area(&area);
    area.clear();
    int v = add_variable(other.data, "y", "");
    for (int k = 1; k <= 5; k++)
        append_value(other.data.variables[v], k);
    // The same range on data without an earlier gap: 4 and 5 are blanked and ripped, and 3
    // remains. The end at 9 is past the fifth observation and does no more than reach the end.
    drop_range(other, 0, 4, 9);
    EXPECT_EQ(3, other.data.variables[0].count);
    EXPECT_EQ(std::vector<std::string>{"rip>\t2 missing observation(s) ripped from the end of y"},
              area.lines);
}

TEST_F(DatasetTest, FileFormSwapsSpacesAndUnderscoresOnly) {
    char text[] = "a b_c\td";
    to_file_form(text);
    EXPECT_STREQ("a_b_c\td", text);
    // An underscore turns into a space even if it was there from the start, so "a b_c" comes back
    // as "a b c" and the tab stays a tab.
    from_file_form(text);
    EXPECT_STREQ("a b c\td", text);
}

TEST_F(DatasetTest, NamesAreComparedExactly) {
    add("X", {1});
    add("a b", {1});
    EXPECT_FALSE(variable_name_free(wb.data, "X"));
    EXPECT_TRUE(variable_name_free(wb.data, "x"));
    EXPECT_TRUE(variable_name_free(wb.data, "a_b"));
    EXPECT_FALSE(variable_name_free(wb.data, "a b"));
}

TEST_F(DatasetTest, AskFreeNameLoopsUntilTheNameIsUsableOrCancelled) {
    add("x", {1});
    ScriptedDialogs dialogs;
    const char* ask = "Supplied Variable Name is Invalid or Already in Use. Please Enter Another:";
    dialogs.expect_input(ask, "x").expect_input(ask, "").expect_input(
        ask, "a_name_longer_than_nineteen");
    char name[NAME_SIZE] = "x";
    // name carries the refused name in and the accepted one out, cut to 19 characters. On cancel
    // the buffer keeps what it held, as the second call shows with x.
    EXPECT_TRUE(ask_free_name(wb.data, dialogs, name));
    EXPECT_STREQ("a_name_longer_than_", name);

    dialogs.expect_input(ask, std::nullopt);
    char taken[NAME_SIZE] = "x";
    EXPECT_FALSE(ask_free_name(wb.data, dialogs, taken));
    EXPECT_STREQ("x", taken);
}

TEST_F(DatasetTest, AvailabilityOfObservations) {
    add("x", {1, M, 3});
    EXPECT_TRUE(observation_available(wb, 0, 1));
    EXPECT_FALSE(observation_available(wb, 0, 2));
    EXPECT_TRUE(observation_available(wb, 0, 3));
    // x has three observations, so 4 lies past its end and 0 before its first; both count as not
    // available.
    EXPECT_FALSE(observation_available(wb, 0, 4));
    EXPECT_FALSE(observation_available(wb, 0, 0));
}

TEST_F(DatasetTest, TheViewShowsTheColumnsAsTheyStandAndTheMissingCode) {
    add("x", {1, M, 3});
    add("y", {7});
    wb.prefs.missing_value = M;
    DataView view = wb.view();
    ASSERT_EQ(2, view.variable_count());
    EXPECT_STREQ("y", view.name(1));
    EXPECT_EQ(3, view.count(0));
    EXPECT_EQ(1, view.count(1));
    EXPECT_EQ(3, view.largest_count());
    EXPECT_EQ(3.0f, view.at(0, 3));
    EXPECT_EQ(&wb.data.variables[0].values[0], view.values(0).data());  // no copy
    // 0 to 4 takes in the places just outside x as well as the missing second observation, so the
    // view and the dataset must agree at the edges too.
    for (int i = 0; i <= 4; i++) EXPECT_EQ(observation_available(wb, 0, i), view.available(0, i));
    // A new code changes what is missing; the view read it when it was taken.
    wb.prefs.missing_value = 3;
    EXPECT_FALSE(view.is_missing(3));
    EXPECT_TRUE(wb.view().is_missing(3));
}

TEST_F(DatasetTest, RangeCountersSpanTheLongestVariable) {
    RangeCounters none = range_counters_for(wb.data);
    EXPECT_EQ(0, largest_count(wb.data));
    // Lower 1 with upper 0 is an empty range, as there is no observation to choose.
    EXPECT_EQ(1, none.lower);
    EXPECT_EQ(0, none.upper);
    add("a", {1, 2});
    add("b", {1, 2, 3, 4});
    RangeCounters r = range_counters_for(wb.data);
    EXPECT_EQ(1, r.from_value);
    EXPECT_EQ(4, r.to_value);
    EXPECT_EQ(4, r.upper);
}

TEST_F(DatasetTest, ChangesReachTheListenerAndNoOneElse) {
    add("x", {1, M});
    notify_dataset_changed(wb, REFRESH_ALL);  // nobody listens: nothing happens
    RecordingState state;
    wb.listener = &state;
    wb.prefs.missing_value = M;
    rip_missing_tails(wb);
    drop_variable(wb, 0);
    // The rip removes the missing second value and the drop then empties the dataset, yet one call
    // is recorded for the two together. The notice sent before the listener was set leaves no
    // trace.
    EXPECT_EQ((std::vector<std::string>{"dataset_changed:2"}), state.calls);
}

}  // namespace
