#include "core/availability.h"

const int MENU_ITEM_COUNT[MENUS] = {6, 8, 3, 2, 6, 3, 2, 10};

Availability command_availability(const CommandInputs& in) {
    Availability a{};
    for (int m = 0; m < MENUS; m++)
        for (int k = 1; k <= MENU_ITEM_COUNT[m]; k++) a.item[m][k] = true;

    bool idle = !in.busy;
    bool graphable = in.present && !in.graph_open;
    a.menu[MENU_FILE] = a.menu[MENU_DATA] = a.menu[MENU_LOG] = idle;
    a.menu[MENU_ANALYSIS] = a.menu[MENU_TEST] = a.menu[MENU_FILTER] = idle && in.present;
    // One graph window at a time; it stays reachable while a command runs.
    a.menu[MENU_GRAPH] = graphable;
    a.menu[MENU_HELP] = true;

    a.item[MENU_FILE][3] = in.present;
    for (int k = 2; k <= 7; k++) a.item[MENU_DATA][k] = in.present;
    a.item[MENU_FILE][2] = a.item[MENU_FILE][6] = in.saved;

    a.button[BUTTON_LOAD] = idle && in.saved;
    a.button[BUTTON_SAVE] = a.button[BUTTON_DESCRIBE] = a.button[BUTTON_REGRESS] =
        idle && in.present;
    a.button[BUTTON_PLOT] = graphable;
    a.button[BUTTON_PREFERENCES] = a.button[BUTTON_CLEAR] = idle;

    for (int k = 0; k < HELP_TOPICS; k++)
        a.item[MENU_HELP][k + 1] = a.help_button[k] = in.help_topic[k] != 0;

    a.close_graph_window = !in.present && in.graph_open;
    return a;
}
