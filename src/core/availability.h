// Which menus, menu items and buttons are available: pure functions of the
// program's state, so the rules are tested as a table and the toolkit side only
// applies the answer.
#pragma once

#include "zorvat.h"

enum Menu {
    MENU_FILE,
    MENU_DATA,
    MENU_LOG,
    MENU_GRAPH,
    MENU_ANALYSIS,
    MENU_TEST,
    MENU_FILTER,
    MENU_HELP,
    MENUS
};
enum Button {
    BUTTON_LOAD,
    BUTTON_SAVE,
    BUTTON_DESCRIBE,
    BUTTON_PLOT,
    BUTTON_REGRESS,
    BUTTON_PREFERENCES,
    BUTTON_CLEAR,
    BUTTONS
};

struct CommandInputs {
    bool present = false;
    bool saved = true;
    bool graph_open = false;
    bool busy = false;
    int help_topic[HELP_TOPICS] = {};
};

// What a menu item needs before it is offered (its menu's own rule comes first).
enum class ItemNeeds {
    NOTHING,
    DATA,        // a dataset to work on
    SAVED_DATA,  // nothing unsaved that the item would throw away
    HELP_FILE,   // its help topic's file is readable
};

struct ItemRule {
    ItemNeeds needs = ItemNeeds::NOTHING;
    int topic = 0;  // HELP_FILE: the topic, 1-based as the Help menu counts them
};

bool item_available(ItemRule rule, const CommandInputs& in);

struct Availability {
    bool menu[MENUS];
    bool button[BUTTONS];
    // The help browser's topic buttons follow the Help menu's items.
    bool help_button[HELP_TOPICS];
    // The dataset is gone while the graph window is open: close it.
    bool close_graph_window;
};

Availability command_availability(const CommandInputs& in);
