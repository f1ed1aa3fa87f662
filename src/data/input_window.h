// The Input window (Data → Input and Edit) and Edit's variable chooser.
#pragma once

#include <forms.h>

struct AppContext;

struct InputWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT *list = nullptr, *name = nullptr, *desc = nullptr, *values = nullptr;
    FL_OBJECT *clear = nullptr, *done = nullptr, *del = nullptr, *replace = nullptr,
              *insert = nullptr, *add = nullptr;
};

struct EditChooser {
    FL_FORM* form = nullptr;
    FL_OBJECT *list = nullptr, *ok = nullptr;
};

InputWindow& input_window();
EditChooser& edit_chooser();
void create_input_windows();

void input_command(AppContext& a);
void edit_command(AppContext& a);
// What Return in the Values field does.
void values_entered();
// A double-click on a line of the value list.
void line_double_clicked(FL_OBJECT* obj, long data);
// The window manager's close on the Input window.
int input_window_closed(FL_FORM* form, void* data);
