// The About box: the logo, an acknowledgement and the About lines.
#pragma once

#include <forms.h>

struct AppContext;

struct AboutWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* logo = nullptr;
    FL_OBJECT* acknowledgement = nullptr;
    FL_OBJECT* browser = nullptr;
    FL_OBJECT* dismiss = nullptr;
};

AboutWindow& about_window();

// Filled once, here: nothing in it changes while the program runs.
void create_about_window();
// File -> About and the About button.
void show_about(AppContext& a);
