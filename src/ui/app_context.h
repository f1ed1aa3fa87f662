// What a window may reach of the application: the workbench, the two seams and
// the two things of the main window a window changes. The main window's
// Application is the one implementation; windows include this header, never the
// main window's, so the arrows point from the windows down to the core.
#pragma once

#include "core/host.h"
#include "ui/window_memory.h"
#include "workbench/workbench.h"

struct AppContext {
    AppContext(Dialogs* d, CommandState& s) : dialogs(d), state(s) { wb.listener = &state; }
    virtual ~AppContext() = default;
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Workbench wb;
    WindowMemory windows;
    Dialogs* dialogs;  // tests put a scripted fake here
    CommandState& state;

    // A recorded session watches the boxes of every command the windows run.
    Host host() { return Host{wb.recorder ? wb.recorder->watch(*dialogs) : *dialogs, state}; }
    // The Graph menu and the toolbar's Plot button are greyed while the graph
    // window is open.
    virtual void set_graph_commands(bool available) = 0;
    // The font size of the main window's output area, in points.
    virtual void set_output_font_size(int points) = 0;
};

// The one application, set at start-up; callbacks reach it through here.
AppContext& app();
// Null before start-up has set it (an exit handler may run that early).
AppContext* current_app();
void set_app(AppContext* a);
