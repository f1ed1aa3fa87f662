// What the windows remember between openings and nothing else needs: their
// places, the Plot Attributes chosen in the graph window, the Drop window's mode
// and the import's layout. It belongs to the GUI's context, beside the workbench;
// batch mode has none.
#pragma once

#include <vector>

#include "graph/plot.h"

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
    SLOT_LOGIT,
    SLOT_PAIRED_T,
    SLOT_SIGNED_RANK,
    SLOT_RANK_SUM,
    SLOT_KRUSKAL,
    SLOT_CROSSTAB,
    GEOMETRY_SLOTS
};

struct WindowGeometry {
    int x = -1, y = -1, w = -1, h = -1;
};

struct WindowMemory {
    WindowGeometry geometry[GEOMETRY_SLOTS];
    // By variable slot; reset when the graph window opens and as the dataset
    // changes (reset_plot_styles).
    std::vector<PlotStyle> plot_styles;
    // The Drop window's "All OBS" mode and the ASCII import's layout.
    bool drop_all_obs = true;
    bool import_by_columns = true;

    // Every window opens where the window manager puts it again.
    void forget_places() {
        for (WindowGeometry& g : geometry) g = WindowGeometry{};
    }
};
