// The graph window and its plot-attributes dialog.
#pragma once

#include <forms.h>

#include "graph/plot.h"

struct AppContext;
struct Workbench;

struct GraphWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT *x_browser = nullptr, *y_browser = nullptr, *go = nullptr, *done = nullptr;
    FL_OBJECT *save_as = nullptr, *title = nullptr, *y_label = nullptr, *x_label = nullptr;
    FL_OBJECT *from = nullptr, *to = nullptr, *format = nullptr, *options = nullptr;
    FL_OBJECT *bars = nullptr, *histogram = nullptr, *plot = nullptr;
    FL_OBJECT *key = nullptr, *overwrite = nullptr, *normal = nullptr;
    FL_OBJECT *x_auto = nullptr, *x_from = nullptr, *x_to = nullptr;
    FL_OBJECT *y_auto = nullptr, *y_from = nullptr, *y_to = nullptr;
};

struct PlotAttributesWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT *point_style = nullptr, *line_style = nullptr, *done = nullptr;
    int attribute_slot = 0;
};

GraphWindow& graph_window();
PlotAttributesWindow& plot_attributes_window();

void create_graph_window(AppContext& a);
// Opens it with Histogram or Plot chosen.
void show_graph_window(AppContext& a, GraphMode mode);
// The Done handler: stops gnuplot and closes the window. Also run when the dataset
// is gone while the window is open.
void close_graph_window(AppContext& a);
// The dataset changed (a RefreshMode): the remembered Plot Attributes follow, and
// the window's lists and counters when it is open.
void graph_dataset_changed(AppContext& a, int mode);
// The window manager's close.
int graph_close_handler(FL_FORM* form, void* data);
// Double-click callback of the Y browser.
void show_plot_attributes(FL_OBJECT* browser, long data);
void disable_graph_controls(AppContext& a);
void enable_graph_controls(AppContext& a);
