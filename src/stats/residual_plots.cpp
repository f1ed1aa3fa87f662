/*
 * Turns an OLS fit into two gnuplot graphs: residuals against fitted values, and a normal Q-Q plot
 * of the standardised residuals. residual_points computes the coordinates; residual_plots then
 * uses the workbench's gnuplot session, opening one if none is running. For each graph the points
 * must be written before the plot command, which reads the session's current data file name, and
 * the save and the record come last. A failure in the first graph skips the second, but the titles
 * and the session are still reset.
 */
#include "stats/residual_plots.h"

#include <algorithm>
#include <cmath>

#include "core/host.h"
#include "workbench/workbench.h"
#include "graph/gnuplot.h"
#include "graph/plot.h"
#include "stats/probability.h"

ResidualPoints residual_points(const OlsFit& fit) {
    const OlsRows& r = fit.rows;
    ResidualPoints pts;
    int n = r.n, p = r.p;
    double sse = 0;
    for (double e : r.residual) sse += e * e;
    // The residual standard error, on n - p degrees of freedom, so it needs n > p.
    double s = std::sqrt(sse / (n - p));
    for (int i = 0; i < n; i++) {
        pts.fitted.push_back(r.y_at(i) - r.residual[i]);
        pts.residual.push_back(r.residual[i]);
        double h = 0;
        // The leverage x_i' (X'X)^-1 x_i, summed term by term from the row-major inverse.
        for (int j = 0; j < p; j++)
            for (int l = 0; l < p; l++)
                h += r.at(i, j) * fit.xtx_inverse[(size_t)j * p + l] * r.at(i, l);
        double z = r.residual[i] / (s * std::sqrt(1 - h));
        // A leverage of 1, or an exact fit with s = 0, divides by zero; such points are dropped,
        // so standardised can be shorter than fitted.
        if (std::isfinite(z)) pts.standardised.push_back(z);
    }
    std::sort(pts.standardised.begin(), pts.standardised.end());
    int m = (int)pts.standardised.size();
    // Plotting positions as in R's ppoints: with m = 10 the smallest residual gets (1 - 0.375) /
    // 10.25, about 0.061. The sort above pairs the i-th smallest residual with the i-th quantile.
    double a = m <= 10 ? 0.375 : 0.5;
    for (int i = 1; i <= m; i++) pts.theoretical.push_back(normal_quantile((i - a) / (m + 1 - 2 * a)));
    return pts;
}

namespace {

bool write_points(GnuplotSession& s, Host& host, const std::vector<double>& x,
                  const std::vector<double>& y) {
    if (!open_data_file(s, host)) return false;
    // 17 significant digits carry a double through text unchanged; y must be at least as long as
    // x.
    for (size_t i = 0; i < x.size(); i++) fprintf(s.data_file, "%.17g\t%.17g\n", x[i], y[i]);
    return close_data_file(s, host);
}

// One plot, then its save and its record; false when the save failed.
bool draw(Workbench& wb, Host& host, const char* what, const char* command,
          const std::string& file) {
    GnuplotSession& s = wb.gnuplot;
    send_gnuplot(s, command);
    char saved[TEXT_SIZE] = "";
    if (!file.empty()) {
        // Copies: the save writes what it was given back into the preferences.
        std::string format = wb.prefs.graph_output_format, options = wb.prefs.graph_output_options;
        GraphSave result = save_graph_as(wb, host, file.c_str(), format.c_str(), options.c_str());
        if (result == GRAPH_SAVE_FAILED) return false;
        if (result == GRAPH_SAVED) graph_file_name(file.c_str(), saved);
    }
    // Without a saved file the graph is still recorded, with an empty file name.
    record_graph(wb, saved, what);
    return true;
}

void plot_command(GnuplotSession& s, const char* settings, const char* style) {
    send_gnuplot(s, settings);
    send_gnuplot(s, "plot ");
    send_gnuplot_file_name(s, s.data_file_name);
    send_gnuplot(s, style);
}

}  // namespace

void residual_plots(Workbench& wb, Host& host, const OlsFit& fit, const std::string& prefix) {
    GnuplotSession& s = wb.gnuplot;
    bool saving = !prefix.empty();
    if (saving && !check_output_settings(host, wb.prefs.graph_output_format,
                                         wb.prefs.graph_output_options))
        return;
    // A session already running is borrowed and never closed here.
    bool own = s.pipe_fd < 0;
    bool screen = s.screen_terminal;
    if (own) {
        // Saved plots need no screen (batch mode has none).
        s.screen_terminal = !saving && screen;
        s.pipe_fd = open_gnuplot(wb, host);
        if (s.pipe_fd < 0) {
            s.screen_terminal = screen;
            host.dialogs.alert("Hmmmm I can't seen to run gnuplot",
                               "Sorry, can't graph anything without it",
                               "You can get it from http://www.gnuplot.info/");
            return;
        }
    }
    ResidualPoints pts = residual_points(fit);
    std::string format = wb.prefs.graph_output_format;
    std::string resid = saving ? prefix + "-resid." + format : "";
    std::string qq = saving ? prefix + "-qq." + format : "";
    // The texts are the program's own: nothing of the data reaches gnuplot's
    // command line but the data file's name.
    bool ok = write_points(s, host, pts.fitted, pts.residual);
    if (ok) {
        plot_command(s,
                     "set autoscale\nset nokey\nset title \"Residuals vs Fitted\"\n"
                     "set xlabel \"Fitted values\"\nset ylabel \"Residuals\"\n",
                     " using 1:2 with points pt 7, 0 with lines lt 0\n");
        ok = draw(wb, host, "Plotted residuals vs fitted values", "", resid);
    }
    // On screen the Q-Q plot goes to a second x11 window, so that it does not replace the first.
    if (ok && !saving && s.screen_terminal) send_gnuplot(s, "set term x11 1\n");
    if (ok) ok = write_points(s, host, pts.theoretical, pts.standardised);
    if (ok) {
        plot_command(s,
                     "set autoscale\nset nokey\nset title \"Normal Q-Q\"\n"
                     "set xlabel \"Theoretical quantiles\"\n"
                     "set ylabel \"Standardised residuals\"\n",
                     " using 1:2 with points pt 7, x with lines lt 0\n");
        draw(wb, host, "Plotted normal Q-Q of standardised residuals", "", qq);
    }
    if (!saving && s.screen_terminal) send_gnuplot(s, "set term x11 0\n");
    // Bare set commands clear the title and labels, which later graphs in the same session would
    // otherwise inherit.
    send_gnuplot(s, "set title\nset xlabel\nset ylabel\n");
    // A session opened here for the screen is left running.
    if (own && saving) {
        close_gnuplot(s);
        s.screen_terminal = screen;
    }
}
