// The help browser: one of the ten help topics, from the help directory. Like the
// About box it stays outside the busy state, so it can be open beside any window.
#pragma once

#include <forms.h>

#include "config/preferences.h"

struct AppContext;

struct HelpWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* browser = nullptr;
    FL_OBJECT* topic[HELP_TOPICS] = {};  // by topic, General first
    FL_OBJECT* dismiss = nullptr;
};

HelpWindow& help_window();

void create_help_window();
// The Help menu's item k (1 to 10): the window on topic k, its button pressed.
void show_help(AppContext& a, int topic);
// Empties the browser and loads topic k's file into it; a file that cannot be read
// leaves it empty.
void load_help_topic(AppContext& a, int topic);
// A topic's button is available only while its file is readable.
void set_help_topic_buttons(const bool available[HELP_TOPICS]);

// The window manager's close of the help browser and of the About box; data is the
// window's geometry slot.
int close_info_window(FL_FORM* form, void* slot);
