// Plots of Y variables against an X variable, histograms, and the record of each
// graph in the output area and the logs.
#pragma once

#include <vector>

#include "zorvat.h"

struct Workbench;
struct Host;

enum GraphMode { GRAPH_HISTOGRAM, GRAPH_PLOT };

// A Y variable's Plot Attributes: gnuplot's line type (0: points only) and point type.
struct PlotStyle {
    int line = 1;
    int point = 0;
    bool operator==(const PlotStyle&) const = default;
};
// What opening the graph window gives variable v.
inline PlotStyle default_plot_style(int v) { return PlotStyle{v % 6 + 1, 0}; }
// Styles remembered by variable slot, after a change to the dataset (a RefreshMode):
// an added variable (the last) takes its default, and every variable does when
// the slots may have moved; a change of counts keeps them.
void reset_plot_styles(std::vector<PlotStyle>& styles, int variable_count, int mode);

// What the graph window holds when Go! is pressed.
struct GraphRequest {
    int x = -1;  // slot of the X variable, -1 when none is selected
    std::vector<int> ys;  // slots of the Y variables; the first ny count
    int ny = 0;
    // The style of ys[j]; a Y without one (j beyond the list) has its default.
    std::vector<PlotStyle> styles;
    int from = 1, to = 0;  // observation numbers
    // Axis ranges apply when the Auto button is off. An empty interval is widened
    // (to becomes from + 0.1) and the window shows the widened value.
    bool x_auto = true;
    double x_from = 0, x_to = 0;
    bool y_auto = true;
    double y_from = 0, y_to = 0;
    char title[TEXT_SIZE] = "";
    char x_label[TEXT_SIZE] = "";
    char y_label[TEXT_SIZE] = "";
    char save_as[TEXT_SIZE] = "";
    char format[TEXT_SIZE] = "";
    char options[TEXT_SIZE] = "";
    bool operator==(const GraphRequest&) const = default;
};

// Return 1 when the graph was drawn (and saved, when asked), 0 when it was refused
// or its save failed.
int plot_variables(Workbench& wb, Host& host, GraphRequest& r);
int draw_histogram(Workbench& wb, Host& host, GraphRequest& r);
void record_plot(Workbench& wb, const char* file, int x, const int* ys, int ny);
// The record of any graph: what was plotted, then "(saved to FILE)" or "(not
// saved)", in the output area and each log as a graph is recorded.
void record_graph(Workbench& wb, const char* file, const char* what);

// The smallest and largest values of the variables over observations from..to
// (1 for both when to < from), skipping absent and missing observations. found is
// false when there is no such value.
struct ValueSpan {
    bool found = false;
    float lo = 0, hi = 0;
};
ValueSpan value_span(const Workbench& wb, const int* vars, int nvars, int from, int to);

// A histogram's bars over lo..hi (lo < hi): bar b covers edges[b] up to edges[b + 1],
// the last bar its upper edge too. The edges step by width in float from lo, so the
// last one may miss hi by a rounding. Heights are the bars' shares of all n values;
// a value outside lo..hi is in no bar.
struct HistogramBins {
    float width = 0;
    std::vector<float> edges;    // bars + 1
    std::vector<int> counts;     // bars
    std::vector<float> heights;  // bars
};
HistogramBins histogram_bins(const float* values, int n, float lo, float hi, int bars);
