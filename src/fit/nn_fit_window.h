// The neural-network fit's window and its progress window (the error of every
// cycle as a line chart, the last cycle in a status line, Abort).
#pragma once

#include <forms.h>

struct AppContext;

struct NnWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT *output = nullptr, *inputs = nullptr;
    FL_OBJECT* squasher[3] = {};  // step, straight, sigmoid
    FL_OBJECT *pictex = nullptr, *annealing = nullptr, *overwrite = nullptr;
    FL_OBJECT *cycles = nullptr, *from = nullptr, *to = nullptr, *learn = nullptr,
              *hidden = nullptr, *fit = nullptr, *go = nullptr, *done = nullptr;

    FL_FORM* progress = nullptr;
    FL_OBJECT *abort = nullptr, *chart = nullptr, *status = nullptr;

    // A fit is running; the window manager closed the window during it.
    bool running = false, closed_while_running = false;
};

NnWindow& nn_window();
void create_nn_window();
void open_nn_window(AppContext& a);
