// The program's whole mutable state: what the commands work on, gathered from the
// domain folders (the dataset, the preferences, the output, gnuplot). It sits above
// them and below the commands that take it, so it has a folder of its own; src/core
// stays free of every domain header. main owns exactly one; tests build a fresh one
// per case.
#pragma once

#include "config/preferences.h"
#include "core/recorder.h"
#include "data/dataset.h"
#include "graph/gnuplot.h"
#include "output/output.h"
#include "zorvat.h"

// Remembered window positions, in memory only; a slot whose x is -1 is empty.
enum GeometrySlot {
    SLOT_REGRESSION,
    SLOT_GA_FIT,
    SLOT_NN_FIT,
    SLOT_ANOVA,
    SLOT_GRAPH,
    SLOT_PREFERENCES,
    SLOT_INPUT,
    SLOT_GENERATE,
    SLOT_ABOUT,
    SLOT_HELP,
    SLOT_SIGN_TEST,
    SLOT_MEANS_TEST,
    SLOT_FILTER,
    SLOT_DURBIN_WATSON,
    GEOMETRY_SLOTS
};

struct WindowGeometry {
    int x = -1, y = -1, w = -1, h = -1;
};

struct Workbench {
    Dataset data;
    Preferences prefs;
    Output out;
    ObservationRange range;
    WindowGeometry geometry[GEOMETRY_SLOTS];
    GnuplotSession gnuplot;
    // Per-variable plot attributes, reset whenever the graph lists are rebuilt.
    int line_style[MAX_VARS] = {};
    int point_style[MAX_VARS] = {};
    bool abort_requested = false;
    // The Drop window's "All OBS" mode and the ASCII import's remembered layout.
    bool drop_all_obs = true;
    bool import_by_columns = true;
    // Writes what the windows do as a script; null when nothing is recorded.
    Recorder* recorder = nullptr;

    // What the numerics read: the columns as they stand and the missing code.
    DataView view() const { return view_of(data, prefs.missing_value); }
};
