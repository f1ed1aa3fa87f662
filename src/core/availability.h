// Which menus, menu items and buttons are available: one pure function of the
// program's state, so the rules are tested as a table and the toolkit side only
// applies the answer.
#pragma once

#include "config/preferences.h"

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

#define MAX_MENU_ITEMS 10

struct CommandInputs {
    bool present = false;
    bool saved = true;
    bool graph_open = false;
    bool busy = false;
    int help_topic[HELP_TOPICS] = {};
};

struct Availability {
    bool menu[MENUS];
    // item[m][k] for item number k (1-based, as the toolkit counts them).
    bool item[MENUS][MAX_MENU_ITEMS + 1];
    bool button[BUTTONS];
    // The help browser's topic buttons follow the Help menu's items.
    bool help_button[HELP_TOPICS];
    // The dataset is gone while the graph window is open: close it.
    bool close_graph_window;
};

extern const int MENU_ITEM_COUNT[MENUS];

Availability command_availability(const CommandInputs& in);
