/*
 * Shows one help topic at a time in a browser, chosen from the menu or by the topic buttons beside
 * it. Both routes end in load_help_topic, which replaces the browser's text with the topic's file.
 * Topics are numbered from 1 while the button and file arrays start at 0, so the code subtracts 1
 * at each lookup. create_help_window must run first, since the other functions use its form and
 * buttons unchecked.
 */
#include "help/help_window.h"

#include <cstdint>

#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

HelpWindow window;

// The buttons in the order they stand: two columns of five.
struct TopicButton {
    // The table follows the screen, not the topic numbers: "Test" is topic 7 but stands fourth.
    // The number, not the row, decides where the button is stored.
    int topic;  // 1 to 10
    const char* label;
    int x, y;
    int size = FL_NORMAL_SIZE;
};

// Beside the light, "General", "Analysis" and "Tutorials" are wider than an 80-pixel
// button at size 12: they take the next smaller size.
const TopicButton TOPIC_BUTTONS[HELP_TOPICS] = {
    {1, "General", 540, 10, FL_SMALL_SIZE},
    {2, "File", 540, 40},
    {3, "Data", 540, 70},
    {7, "Test", 540, 100},
    {4, "Log", 540, 130},
    {5, "Graph", 630, 10},
    {6, "Analysis", 630, 40, FL_SMALL_SIZE},
    {9, "License", 630, 70},
    {8, "Filter", 630, 100},
    {10, "Tutorials", 630, 130, FL_SMALL_SIZE},
};

void topic_pressed(FL_OBJECT*, long topic) { load_help_topic(app(), (int)topic); }

void dismiss_help(FL_OBJECT*, long) {
    AppContext& a = app();
    remember_geometry(a.windows, window.form, SLOT_HELP);
    fl_hide_form(window.form);
    a.state.show_status("Ready");
}

}  // namespace

HelpWindow& help_window() { return window; }

void create_help_window() {
    HelpWindow& w = window;
    w.form = fl_bgn_form(FL_UP_BOX, 740, 210);
    w.browser = browser(FL_NORMAL_BROWSER, 10, 10, 510, 190);
    fl_set_object_dblbuffer(w.browser, 1);
    fl_set_browser_fontsize(w.browser, 12);
    fl_set_object_gravity(w.browser, FL_NorthWest, FL_SouthEast);
    // Radio buttons release one another within a group, so the ten are enclosed in one, apart from
    // "Dismiss". The group also lets gravity and resizing be set for them together.
    FL_OBJECT* group = fl_bgn_group();
    // Stored by topic number: the fourth row, topic 7, goes to index 6, where show_help and
    // set_help_topic_buttons look for it.
    for (const TopicButton& t : TOPIC_BUTTONS)
        w.topic[t.topic - 1] = light_button(FL_RADIO_BUTTON, t.x, t.y, 80, 25, t.label,
                                            topic_pressed, t.topic, nullptr, t.size);
    fl_end_group();
    fl_set_object_gravity(group, FL_NorthEast, FL_NorthEast);
    fl_set_object_resize(group, FL_RESIZE_NONE);
    w.dismiss = button(540, 170, 170, 30, "Dismiss", dismiss_help, 0, nullptr, 12);
    fl_set_object_gravity(w.dismiss, FL_SouthEast, FL_SouthEast);
    fl_set_object_resize(w.dismiss, FL_RESIZE_NONE);
    fl_end_form();
    fl_set_form_atclose(w.form, close_info_window, (void*)(intptr_t)SLOT_HELP);
}

void show_help(AppContext& a, int topic) {
    if (topic < 1 || topic > HELP_TOPICS) return;
    a.state.show_status("Displaying Help");
    // Every button is released first, so that the requested topic's button ends up as the one
    // pressed.
    for (FL_OBJECT* b : window.topic) fl_set_button(b, 0);
    fl_set_form_minsize(window.form, 400, 210);
    // Another topic chosen while the window is open keeps it where the user has it.
    if (window.form->visible == FL_VISIBLE)
        fl_raise_form(window.form);
    else
        show_dialog_form(a.windows, window.form, "Help", SLOT_HELP);
    // Setting a button from code does not run its callback, so the topic is loaded by a separate
    // call.
    fl_set_button(window.topic[topic - 1], 1);
    load_help_topic(a, topic);
}

void load_help_topic(AppContext& a, int topic) {
    if (topic < 1 || topic > HELP_TOPICS) return;
    char path[2 * TEXT_SIZE];
    // Directory and file name are joined with nothing between them, so the slash has to come from
    // one of the two strings.
    snprintf(path, sizeof path, "%s%s", a.wb.prefs.help_dir, HELP_TOPIC_FILES[topic - 1]);
    // Freezing holds back drawing until the new text is in, so the emptied browser does not flash
    // up in between.
    fl_freeze_form(window.form);
    fl_clear_browser(window.browser);
    // Checked again: what was a help file at start-up may since have become a FIFO.
    if (help_file_readable(path)) fl_load_browser(window.browser, path);
    fl_unfreeze_form(window.form);
}

void set_help_topic_buttons(const bool available[HELP_TOPICS]) {
    for (int k = 0; k < HELP_TOPICS; k++) set_available(window.topic[k], available[k]);
}

int close_info_window(FL_FORM* form, void* slot) {
    AppContext& a = app();
    remember_geometry(a.windows, form, (int)(intptr_t)slot);
    a.state.show_status("Ready");
    // FL_OK lets XForms go on to close the form, so it is not hidden here as the Dismiss callbacks
    // do.
    return FL_OK;
}
