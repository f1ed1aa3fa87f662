#include <gtest/gtest.h>

#include "core/availability.h"

namespace {

// One row per state: which menus and buttons may be used.
TEST(Availability, TableOfStates) {
    struct Row {
        const char* state;
        bool present, saved, graph_open, busy;
        // File Data Log Graph Analysis Test Filter Help
        bool menus[MENUS];
        // Load Save Describe Plot Regress Preferences Clear
        bool buttons[BUTTONS];
        // Items that need nothing unsaved, items that need data; the graph window closed.
        bool saved_items, data_items, close_graph;
    } rows[] = {
        {"no data", 0, 1, 0, 0, {1, 1, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 1}, 1, 0, 0},
        {"data saved", 1, 1, 0, 0, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, 1, 1, 0},
        {"data unsaved", 1, 0, 0, 0, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1}, 0, 1, 0},
        {"busy", 1, 1, 0, 1, {0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1, 0, 0, 0}, 1, 1, 0},
        {"graph open", 1, 1, 1, 0, {1, 1, 1, 0, 1, 1, 1, 1}, {1, 1, 1, 0, 1, 1, 1}, 1, 1, 0},
        {"graph open, busy", 1, 0, 1, 1, {0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0}, 0, 1, 0},
        {"data gone under the graph",
         0,
         1,
         1,
         0,
         {1, 1, 1, 0, 0, 0, 0, 1},
         {1, 0, 0, 0, 0, 1, 1},
         1,
         0,
         1},
    };
    for (const Row& r : rows) {
        CommandInputs in;
        in.present = r.present;
        in.saved = r.saved;
        in.graph_open = r.graph_open;
        in.busy = r.busy;
        Availability a = command_availability(in);
        for (int m = 0; m < MENUS; m++)
            EXPECT_EQ(r.menus[m], a.menu[m]) << r.state << " menu " << m;
        for (int b = 0; b < BUTTONS; b++)
            EXPECT_EQ(r.buttons[b], a.button[b]) << r.state << " button " << b;
        EXPECT_EQ(r.saved_items, item_available({ItemNeeds::SAVED_DATA}, in)) << r.state;
        EXPECT_EQ(r.data_items, item_available({ItemNeeds::DATA}, in)) << r.state;
        EXPECT_TRUE(item_available({ItemNeeds::NOTHING}, in)) << r.state;
        EXPECT_EQ(r.close_graph, a.close_graph_window) << r.state;
    }
}

TEST(Availability, HelpTopicsFollowTheirFiles) {
    CommandInputs in;
    in.help_topic[2] = 1;
    in.help_topic[7] = 1;
    Availability a = command_availability(in);
    for (int k = 0; k < HELP_TOPICS; k++) {
        EXPECT_EQ(k == 2 || k == 7, item_available({ItemNeeds::HELP_FILE, k + 1}, in)) << k;
        EXPECT_EQ(k == 2 || k == 7, a.help_button[k]) << k;
    }
    // A topic outside the Help menu is never offered.
    in.help_topic[0] = 1;
    EXPECT_FALSE(item_available({ItemNeeds::HELP_FILE, 0}, in));
    EXPECT_FALSE(item_available({ItemNeeds::HELP_FILE, HELP_TOPICS + 1}, in));
}

}  // namespace
