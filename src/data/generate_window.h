// The calculator window of Data → Generate ("Do Some Math").
#pragma once

#include <forms.h>

#include "data/generate.h"

struct AppContext;

struct GenerateWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT *done = nullptr, *cancel = nullptr, *write = nullptr, *name = nullptr,
              *desc = nullptr, *from = nullptr, *to = nullptr;
    FL_OBJECT *operator_display = nullptr, *operand_display = nullptr, *go = nullptr,
              *operand_choice = nullptr, *lag = nullptr, *forw = nullptr, *list = nullptr;
    FL_OBJECT* op[4] = {};      // + - x /
    FL_OBJECT* digit[10] = {};  // 0 to 9
    FL_OBJECT *point = nullptr, *erase = nullptr;
    FL_OBJECT* transform[10] = {};  // by Transform
};

GenerateWindow& generate_window();
void create_generate_window();
void generate_command(AppContext& a);
// The window manager's close.
int generate_window_closed(FL_FORM* form, void* data);
