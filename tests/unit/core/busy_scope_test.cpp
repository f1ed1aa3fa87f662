/*
 * Tests that the busy state is left exactly once, and in a fixed order, however a command ends. A
 * BusyScope enters the state when it is built and ends it when it is destroyed, while
 * RecordingState logs the calls so that their order can be compared. The first tests drive the
 * scope directly, including adopting a state that was already entered and releasing one that
 * end_busy ends later. The last test runs real commands against scripted dialogs that make them
 * stop early.
 */
#include "core/busy_scope.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "data/ascii_import.h"
#include "data/commands.h"
#include "data/zvd_file.h"

namespace {

using Calls = std::vector<std::string>;

// A command with three ways out; inside, the state must be busy.
void command(RecordingState& state, int way, bool* busy_inside) {
    // Must be a named local: an unnamed temporary would be destroyed at the end of this statement,
    // and the state would no longer be busy on the next line.
    BusyScope busy(state, "Working");
    *busy_inside = state.busy;
    if (way == 1) return;
    state.show_status("Halfway");
    if (way == 2) return;
    state.show_status("Done");
}

TEST(BusyScope, EveryWayOutLeavesOnceThenShowsReady) {
    const Calls ways[] = {
        {"enter_busy", "status:Working", "leave_busy", "status:Ready"},
        {"enter_busy", "status:Working", "status:Halfway", "leave_busy", "status:Ready"},
        {"enter_busy", "status:Working", "status:Halfway", "status:Done", "leave_busy",
         "status:Ready"},
    };
    for (int way = 1; way <= 3; way++) {
        RecordingState state;
        bool busy_inside = false;
        command(state, way, &busy_inside);
        EXPECT_TRUE(busy_inside) << way;
        // Ways count from 1 and the table from 0. Even way 3, whose own last text is "Done", has
        // to finish on "Ready".
        EXPECT_EQ(ways[way - 1], state.calls) << way;
        EXPECT_FALSE(state.busy);
        EXPECT_EQ("Ready", state.status);
    }
}

TEST(BusyScope, WithoutATextTheStatusLineWaitsForTheEnd) {
    RecordingState state;
    // A text set beforehand shows that a scope built without one leaves the status line alone
    // until it ends.
    state.status = "before";
    {
        BusyScope busy(state);
        EXPECT_EQ(Calls{"enter_busy"}, state.calls);
        EXPECT_EQ("before", state.status);
    }
    EXPECT_EQ((Calls{"enter_busy", "leave_busy", "status:Ready"}), state.calls);
}

// A window entered the busy state when it opened; its command ends it.
TEST(BusyScope, AnAdoptedStateIsEndedButNotEnteredAgain) {
    RecordingState state;
    state.enter_busy();
    // Forgets the entry made by hand, so the log holds only what the adopting scope does itself.
    state.calls.clear();
    {
        BusyScope busy(state, ADOPT_BUSY);
        EXPECT_TRUE(state.calls.empty());
        EXPECT_TRUE(state.busy);
    }
    EXPECT_EQ((Calls{"leave_busy", "status:Ready"}), state.calls);
    EXPECT_FALSE(state.busy);
}

// The window stays open and busy; its Done or close handler ends the state later.
TEST(BusyScope, AReleasedScopeLeavesTheEndingToTheWindow) {
    RecordingState state;
    {
        BusyScope busy(state, "Waiting");
        // After this the destructor does nothing: the log below holds no leave_busy although the
        // block has ended.
        busy.release();
    }
    EXPECT_EQ((Calls{"enter_busy", "status:Waiting"}), state.calls);
    EXPECT_TRUE(state.busy);
    // Makes the same two calls, in the same order, as the destructor of a scope that was not
    // released.
    end_busy(state);
    EXPECT_EQ((Calls{"enter_busy", "status:Waiting", "leave_busy", "status:Ready"}), state.calls);
}

// Commands that leave early after a cancel, an alert or a declined question: each
// ends its busy state exactly once, in the one order.
struct EarlyReturns : CoreTest {
    bool by_columns = true;  // the import's remembered layout
};

TEST_F(EarlyReturns, EachCommandEndsItsBusyStateOnce) {
    std::string empty = dir + "/empty.txt", strange = dir + "/strange.zvd";
    // The file exists and opens, but holds only line ends, so an import gets as far as reading it
    // and finds no data.
    write_file(empty, "\n\n");
    write_file(strange, "plain\n0\n");
    struct Case {
        const char* name;
        // Queues the expected boxes with their answers, so it has to be called before run.
        std::function<void()> script;  // the boxes the command will show
        std::function<void()> run;
        Calls calls;
    };
    const Case cases[] = {
        {"save cancelled",
         [&] { dialogs.expect_file("Save a Dataset", std::nullopt); },
         [&] { save_command(wb, host); },
         {"enter_busy", "status:Saving Dataset", "leave_busy", "status:Ready"}},
        {"load of a missing file",
         [&] {
             dialogs.expect_file("Load a Dataset", dir + "/none.zvd")
                 .expect_alert("Could not open requested file for reading",
                               "(" + dir + "/none.zvd: No such file or directory)", "");
         },
         [&] { load_command(wb, host); },
         {"enter_busy", "status:Loading Dataset", "leave_busy", "status:Ready"}},
        {"load of a strange file, declined",
         [&] {
             dialogs.expect_file("Load a Dataset", strange)
                 .expect_choice("Hmmm. The File being loaded Seems Strange",
                                "I doubt it's in .zvd format", "Should I try to Continue?", 2);
         },
         [&] { load_command(wb, host); },
         {"enter_busy", "status:Loading Dataset", "leave_busy", "status:Ready"}},
        {"append of a strange file, declined",
         [&] {
             // The answer that declines differs between the two questions: 2 when loading, 3 when
             // appending.
             dialogs.expect_file("Append a Dataset", strange)
                 .expect_choice("Hmmm. The File being Appended Seems Strange",
                                "I doubt it's in .zvd format", "Should I try to Continue?", 3);
         },
         [&] { append_command(wb, host); },
         {"enter_busy", "status:Loading Dataset", "leave_busy", "status:Ready"}},
        // The column reader stops with an alert inside the command.
        {"import of an empty file by columns",
         [&] {
             // Answer 1 chooses the layout by columns, so the reader starts and ends in the alert.
             dialogs.expect_file("Import a Dataset", empty)
                 .expect_choice("ASCII data is in which format?", "", "", 1)
                 .expect_alert("I can't find anything in the specified file", "", "");
         },
         [&] { ascii_import_command(wb, host, by_columns); },
         {"enter_busy", "status:Importing Dataset", "leave_busy", "status:Ready"}},
        {"import, layout cancelled",
         [&] {
             // The same empty file as in the case before, but answer 3 leaves before it is read,
             // so no alert is expected.
             dialogs.expect_file("Import a Dataset", empty)
                 .expect_choice("ASCII data is in which format?", "", "", 3);
         },
         [&] { ascii_import_command(wb, host, by_columns); },
         {"enter_busy", "status:Importing Dataset", "leave_busy", "status:Ready"}},
        {"label cancelled",
         [&] {
             dialogs.expect_input("Please enter a description of the dataset in memory:",
                                  std::nullopt);
         },
         [&] { label_command(wb, host); },
         {"enter_busy", "status:Labeling Dataset", "leave_busy", "status:Ready"}},
        {"command-line load, declined",
         [&] {
             // The path is passed in, so no file box is expected. The scope shows no text of its
             // own here, which is why the log has no status between enter_busy and leave_busy.
             dialogs.expect_choice("Hmmm. The File being loaded Seems Strange",
                                   "I doubt it's in .zvd format", "Should I try to Continue?", 2);
         },
         [&] { EXPECT_FALSE(load_from_argument(wb, host, strange.c_str())); },
         {"enter_busy", "leave_busy", "status:Ready"}},
    };
    for (const Case& c : cases) {
        // The fixture's state and dialogs are shared by all cases, so the log is emptied before
        // each one.
        state.calls.clear();
        c.script();
        c.run();
        EXPECT_EQ(c.calls, state.calls) << c.name;
        EXPECT_FALSE(state.busy) << c.name;
        // A box left in the queue means the command ended without showing it. The queue is then
        // cleared so that one failing case does not upset the next.
        EXPECT_TRUE(dialogs.expected.empty()) << c.name;
        dialogs.expected.clear();
    }
}

}  // namespace
