// The Drop, Rename and List windows of the Data menu.
#pragma once

#include <forms.h>

// A declaration is enough here, because the commands take it only by reference.
struct AppContext;

struct DropWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT *list = nullptr, *drop = nullptr, *all = nullptr, *done = nullptr;
    FL_OBJECT *all_obs = nullptr, *in_range = nullptr, *from = nullptr, *to = nullptr;
};

struct RenameWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT *list = nullptr, *ok = nullptr;
};

struct ListWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT *list = nullptr, *from = nullptr, *to = nullptr, *ok = nullptr;
};

// The form and object pointers in the three windows start as null, so a window must be created
// before its objects are used.
struct CommandWindows {
    DropWindow drop;
    RenameWindow rename;
    ListWindow list;
};

CommandWindows& command_windows();
void create_command_windows();

void drop_command(AppContext& a);
void rename_command(AppContext& a);
void list_command(AppContext& a);
