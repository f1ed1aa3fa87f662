// The preferences dialog: every setting of the preferences record in one window,
// changed in place as the user changes a widget.
#pragma once

#include <forms.h>

struct AppContext;

#define PREFERENCE_CHECKS 13
#define PREFERENCE_COUNTERS 13
// The string settings and, last, the missing-value code.
#define PREFERENCE_INPUTS 11
#define OUTPUT_FONTS 3

// The callback codes of the four buttons.
enum PreferencesAction {
    PREFS_DEFAULTS = 12,
    PREFS_LOAD = 13,
    PREFS_DONE = 14,
    PREFS_SAVE = 15,
};

struct PreferencesWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* check[PREFERENCE_CHECKS] = {};
    FL_OBJECT* counter[PREFERENCE_COUNTERS] = {};
    FL_OBJECT* input[PREFERENCE_INPUTS] = {};
    FL_OBJECT* font[OUTPUT_FONTS] = {};  // Small, Normal, Large
    FL_OBJECT *defaults = nullptr, *load = nullptr, *save = nullptr, *done = nullptr;
};

PreferencesWindow& preferences_window();

void create_preferences_window();
// The toolbar's Preferences button.
void show_preferences(AppContext& a);
// Every widget from the settings in force, then the output font from main_font.
void fill_preferences_window(AppContext& a);
// The main_font setting on the output area and the font buttons: 1 small, 3 large,
// 0 as it is, anything else normal (and main_font becomes 2).
void apply_main_font(AppContext& a);
// Callback of the font buttons; code 1, 2 or 3.
void set_output_font(FL_OBJECT* button, long code);
