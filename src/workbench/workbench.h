// The program's whole mutable state: what the commands work on, gathered from the
// domain folders (the dataset, the preferences, the output, gnuplot). It sits above
// them and below the commands that take it, so it has a folder of its own; src/core
// stays free of every domain header. main owns exactly one; tests build a fresh one
// per case.
#pragma once

#include "config/preferences.h"
#include "core/host.h"
#include "core/recorder.h"
#include "data/dataset.h"
#include "data/generate.h"
#include "graph/gnuplot.h"
#include "output/output.h"
#include "zorvat.h"

struct Workbench {
    Dataset data;
    Preferences prefs;
    Output out;
    ObservationRange range;
    GnuplotSession gnuplot;
    // Data → Generate's list and keys, kept between openings of its window and
    // between a script's generate lines.
    Calculator calculator;
    bool abort_requested = false;
    // Writes what the windows do as a script; null when nothing is recorded.
    Recorder* recorder = nullptr;
    // Told of every change to the dataset (dataset_changed), so that a front end
    // can follow it; null when nobody listens.
    CommandState* listener = nullptr;

    // What the numerics read: the columns as they stand and the missing code.
    DataView view() const { return view_of(data, prefs.missing_value); }
};
