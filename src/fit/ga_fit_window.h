// The genetic-algorithm fit's window: a bar chart of the pool's errors above the
// variable lists, the settings' counters and switches, and Go!.
#pragma once

#include <forms.h>

struct AppContext;

// The counters in the order of their callback codes: a counter's code is its
// place here plus one (From 1, Tol 12).
enum GaCounter {
    GA_FROM,
    GA_TO,
    GA_CYCLES,
    GA_UPDATE,
    GA_MUTATE,
    GA_MAXREAL,
    GA_BITSIZE,
    GA_POOL,
    GA_SWAP,
    GA_CROSS,
    GA_PERTURBE,
    GA_TOLERANCE,
    GA_COUNTERS
};

struct GaWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT *chart = nullptr, *dependent = nullptr, *independents = nullptr;
    FL_OBJECT *force = nullptr, *mutation = nullptr, *crossover = nullptr, *perturbation = nullptr;
    FL_OBJECT* counter[GA_COUNTERS] = {};
    FL_OBJECT *fitted = nullptr, *overwrite = nullptr, *go = nullptr, *done = nullptr;
    // A fit is running; the window manager closed the window during it.
    bool running = false, closed_while_running = false;
};

GaWindow& ga_window();
void create_ga_window();
void open_ga_window(AppContext& a);
