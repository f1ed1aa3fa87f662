/*
 * Turns a snapshot of the program's state into enabled flags and changes nothing itself.
 * command_availability sets the menus and buttons from a few shared conditions, and passes each
 * help topic through item_available, so a topic button and a menu item naming the same topic
 * agree.
 */
#include "core/availability.h"

bool item_available(ItemRule rule, const CommandInputs& in) {
    switch (rule.needs) {
        case ItemNeeds::NOTHING: return true;
        case ItemNeeds::DATA: return in.present;
        case ItemNeeds::SAVED_DATA: return in.saved;
        case ItemNeeds::HELP_FILE:
            // Topics count from 1, the array from 0. The range test must come first: topic 0, the
            // default, gives false instead of reading help_topic[-1].
            return rule.topic >= 1 && rule.topic <= HELP_TOPICS && in.help_topic[rule.topic - 1];
    }
    return false;
}

Availability command_availability(const CommandInputs& in) {
    Availability a{};
    bool idle = !in.busy;
    bool graphable = in.present && !in.graph_open;
    a.menu[MENU_FILE] = a.menu[MENU_DATA] = a.menu[MENU_LOG] = idle;
    a.menu[MENU_ANALYSIS] = a.menu[MENU_TEST] = a.menu[MENU_FILTER] = idle && in.present;
    // One graph window at a time; it stays reachable while a command runs.
    a.menu[MENU_GRAPH] = graphable;
    a.menu[MENU_HELP] = true;

    a.button[BUTTON_LOAD] = idle && in.saved;
    a.button[BUTTON_SAVE] = a.button[BUTTON_DESCRIBE] = a.button[BUTTON_REGRESS] =
        idle && in.present;
    a.button[BUTTON_PLOT] = graphable;
    a.button[BUTTON_PREFERENCES] = a.button[BUTTON_CLEAR] = idle;

    for (int k = 0; k < HELP_TOPICS; k++)
        a.help_button[k] = item_available({ItemNeeds::HELP_FILE, k + 1}, in);

    a.close_graph_window = !in.present && in.graph_open;
    return a;
}
