// The program's whole mutable state. main owns exactly one; tests build a fresh
// one per case.
#pragma once

#include <vector>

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

// One int per variable slot, 0 until set: grows to the slot written.
class SlotInts {
public:
    int& operator[](size_t slot) {
        if (slot >= values_.size()) values_.resize(slot + 1, 0);
        return values_[slot];
    }
    int operator[](size_t slot) const { return slot < values_.size() ? values_[slot] : 0; }

private:
    std::vector<int> values_;
};

struct Workbench {
    Dataset data;
    Preferences prefs;
    Output out;
    ObservationRange range;
    WindowGeometry geometry[GEOMETRY_SLOTS];
    GnuplotSession gnuplot;
    // Per-variable plot attributes, reset whenever the graph lists are rebuilt.
    SlotInts line_style;
    SlotInts point_style;
    bool abort_requested = false;
    // The Drop window's "All OBS" mode and the ASCII import's remembered layout.
    bool drop_all_obs = true;
    bool import_by_columns = true;
    // Writes what the windows do as a script; null when nothing is recorded.
    Recorder* recorder = nullptr;
};
