/*
 * Turns a graph request into a gnuplot data file and a stream of gnuplot commands, then records
 * the result. Both drawing functions take the same path: refuse bad input, write and close the
 * data file, send the settings and then the plot command, save if asked, and record. They share
 * the gnuplot session and the observation range kept in the workbench, so the order of the
 * commands matters: what an earlier graph set in the session holds until it is replaced. A failed
 * save ends the path before anything is recorded.
 */
#include "graph/plot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/host.h"
#include "graph/gnuplot.h"
#include "workbench/workbench.h"

namespace {

// Adds text to a string held in a buffer of exactly TEXT_SIZE bytes, cutting off what does not
// fit. The buffer must already hold a terminated string, since its end is found with strlen; once
// it is full, further calls change nothing.
void append(char* buffer, const char* text) {
    size_t used = strlen(buffer);
    if (used + 1 >= TEXT_SIZE) return;
    snprintf(buffer + used, TEXT_SIZE - used, "%s", text);
}

// "set title", "set xlabel" or "set ylabel": bare when the text is empty.
void send_text_setting(GnuplotSession& s, const char* command, const char* text) {
    // The bare command clears a title or label that an earlier graph left in the session; skipping
    // the command would let the old text show on this one.
    if (text[0] == '\0') {
        send_gnuplotf(s, "%s\n", command);
        return;
    }
    char clean[TEXT_SIZE];
    clean_for_quotes(text, '"', true, clean);
    send_gnuplotf(s, "%s \"", command);
    send_gnuplot(s, clean);
    send_gnuplot(s, "\"\n");
}

// The upper bound is a reference into the request, so the widening reaches the caller: 2 to 2 is
// sent as 2 to 2.1, and the request then holds 2.1. Nothing is sent for an automatic axis, which
// relies on the caller having sent "set autoscale" first.
void send_range(GnuplotSession& s, const char* axis, bool automatic, double from, double& to) {
    if (automatic) return;
    if (from == to) to = from + 0.1;
    send_gnuplotf(s, "set %srange[%f:%f]\n", axis, from, to);
}

void send_key_and_texts(Workbench& wb, const GraphRequest& r) {
    GnuplotSession& s = wb.gnuplot;
    send_gnuplot(s, wb.prefs.graph_key_on == 1 ? "set key\n" : "set nokey\n");
    send_text_setting(s, "set title", r.title);
    send_text_setting(s, "set xlabel", r.x_label);
    send_text_setting(s, "set ylabel", r.y_label);
}

// A format or options that would be refused at the save stop the graph before
// anything reaches gnuplot.
bool save_settings_allowed(Host& host, const GraphRequest& r) {
    return r.save_as[0] == '\0' || check_output_settings(host, r.format, r.options);
}

// False when the save failed: the user was told, and nothing is recorded.
bool save_and_record(Workbench& wb, Host& host, GraphRequest& r, const int* ys, int ny) {
    // The name stays empty unless the save reports GRAPH_SAVED, so an outcome that is neither
    // saved nor failed is recorded as "(not saved)".
    char file[TEXT_SIZE] = "";
    if (r.save_as[0] != '\0') {
        GraphSave saved = save_graph_as(wb, host, r.save_as, r.format, r.options);
        if (saved == GRAPH_SAVE_FAILED) return false;
        if (saved == GRAPH_SAVED) graph_file_name(r.save_as, file);
    }
    record_plot(wb, file, r.x, ys, ny);
    return true;
}

// The line for the output area alone: the logs get the graph's own record.
void print_to_area(Output& out, const char* tag, const char* text) {
    // Every log's logging flag is set aside and cleared while the line is printed, then put back
    // as it was. Without this the line could reach the logs here and again through record_graph.
    int logging[LOG_KINDS];
    for (int k = 0; k < LOG_KINDS; k++) {
        logging[k] = out.logs.log[k].logging;
        out.logs.log[k].logging = 0;
    }
    out.print_line(tag, text);
    for (int k = 0; k < LOG_KINDS; k++) out.logs.log[k].logging = logging[k];
}

// Each bar as the four corners gnuplot draws with lines.
void write_histogram(FILE* f, const HistogramBins& bins) {
    // A bar from 1 to 2 with height 0.25 gives the points (1, 0), (1, 0.25), (2, 0.25), (2, 0).
    // The next bar starts at (2, 0), so one unbroken line outlines the whole histogram.
    for (size_t b = 0; b < bins.counts.size(); b++) {
        float lower = bins.edges[b], upper = bins.edges[b + 1], height = bins.heights[b];
        fprintf(f, "%f  0.00\n", lower);
        fprintf(f, "%f   %f\n", lower, height);
        fprintf(f, "%f   %f\n", upper, height);
        fprintf(f, "%f  0.00\n", upper);
    }
}

// The fallback goes by the variable's slot, not by its place among the Y variables: slot 7 gets
// line type 7 % 6 + 1 = 2 wherever it stands in the list.
PlotStyle style_of(const GraphRequest& r, int j) {
    return j < (int)r.styles.size() ? r.styles[j] : default_plot_style(r.ys[j]);
}

}  // namespace

void reset_plot_styles(std::vector<PlotStyle>& styles, int variable_count, int mode) {
    int had = (int)styles.size();
    // Growing the list fills it with plain PlotStyle values, all of line type 1; the loop below
    // replaces those with the defaults that cycle by slot. Slots that were there before keep their
    // styles at this point.
    styles.resize(std::max(variable_count, 0));
    for (int v = had; v < variable_count; v++) styles[v] = default_plot_style(v);
    if (mode == REFRESH_ADDED) {
        // Needed even after the loop above: when the list already had this length, the loop ran
        // zero times and the last slot still holds an older style.
        if (variable_count > 0) styles.back() = default_plot_style(variable_count - 1);
    } else if (mode != REFRESH_COUNTS) {
        for (int v = 0; v < variable_count; v++) styles[v] = default_plot_style(v);
    }
}

// With lo 0, hi 10 and 5 bars the width is 2 and the edges are 0, 2, 4, 6, 8, 10. The values need
// not be sorted, but n must be above zero because the heights are divided by it; draw_histogram
// refuses an empty range before it calls.
HistogramBins histogram_bins(const float* values, int n, float lo, float hi, int bars) {
    if (bars < 1) bars = 1;
    HistogramBins bins;
    bins.width = (hi - lo) / bars;
    bins.edges.resize(bars + 1);
    bins.edges[0] = lo;
    for (int b = 0; b < bars; b++) bins.edges[b + 1] = bins.edges[b] + bins.width;
    bins.counts.assign(bars, 0);
    // A value belongs to the last bar whose lower edge it reaches; the edges never
    // decrease, though a width lost to rounding can make some coincide.
    auto interior_begin = bins.edges.begin() + 1, interior_end = bins.edges.begin() + bars;
    // The search covers the inner edges alone, 2, 4, 6, 8 in the example. For 4 the first greater
    // edge is 6, at index 2, so it counts in bar 2 (4 to 6); for 10 no edge is greater and index
    // 4, the last bar, takes it.
    for (int i = 0; i < n; i++) {
        float v = values[i];
        // Written as a negated test so that a NaN, which fails both comparisons, is skipped too.
        if (!(v >= lo && v <= hi)) continue;
        bins.counts[std::upper_bound(interior_begin, interior_end, v) - interior_begin]++;
    }
    bins.heights.resize(bars);
    for (int b = 0; b < bars; b++) bins.heights[b] = (float)bins.counts[b] / n;
    return bins;
}

int plot_variables(Workbench& wb, Host& host, GraphRequest& r) {
    Recording record(wb, "plot", r);
    Dataset& d = wb.data;
    GnuplotSession& s = wb.gnuplot;
    if (r.x < 0) {
        host.dialogs.alert("No X variable selected", "", "");
        return 0;
    }
    if (r.ny <= 0) {
        host.dialogs.alert("No Y variable(s) selected", "", "");
        return 0;
    }
    // Stored before the check below, so the workbench keeps even a range that is then refused.
    wb.range.from = r.from;
    wb.range.to = r.to;
    if (r.to < r.from) {
        host.dialogs.alert("From Value Greater than to Value!", "", "");
        return 0;
    }
    if (!save_settings_allowed(host, r)) return 0;
    if (r.to == r.from)
        host.dialogs.warn("You're trying to Graph a Single Point in Two Dimension",
                          "(I'm letting you go ahead, but gnuplot will complain)", "");

    if (!open_data_file(s, host)) return 0;
    FILE* f = s.data_file;
    // Observation numbers start at 1 and the values at index 0, hence k - 1. An observation
    // without an X value writes an empty line, which gnuplot takes as a break in the connected
    // line.
    for (int k = r.from; k <= r.to; k++) {
        if (observation_available(wb, r.x, k)) {
            fprintf(f, "%f\t", d.variables[r.x].values[k - 1]);
            // A missing Y still fills its column, so the ones after it stay in theirs: with X 3,
            // the first Y missing and the second 7, the row reads 3, ";", 7.
            for (int j = 0; j < r.ny; j++) {
                if (observation_available(wb, r.ys[j], k))
                    fprintf(f, "%f\t", d.variables[r.ys[j]].values[k - 1]);
                else
                    fputs(";\t", f);
            }
        }
        fputs("\n", f);
    }
    if (!close_data_file(s, host)) return 0;

    // Must come before the ranges: autoscale frees both axes from earlier limits, and sent
    // afterwards it would undo the ones set here.
    send_gnuplot(s, "set autoscale\n");
    send_range(s, "x", r.x_auto, r.x_from, r.x_to);
    send_range(s, "y", r.y_auto, r.y_from, r.y_to);
    send_key_and_texts(wb, r);

    // One line however many variables: it goes out in pieces.
    send_gnuplot(s, "plot ");
    // X is column 1 of the data file, so the Y variable at index j is in column j + 2, matching
    // the order in which the rows were written.
    for (int j = 0; j < r.ny; j++) {
        int v = r.ys[j];
        char name[TEXT_SIZE];
        clean_for_quotes(d.variables[v].name, '\'', false, name);
        if (j > 0) send_gnuplot(s, ", ");
        send_gnuplot_file_name(s, s.data_file_name);
        PlotStyle style = style_of(r, j);
        if (style.line == 0)
            send_gnuplotf(s, " using 1:%d title '%s' w points pt %d ", j + 2, name, style.point);
        else
            send_gnuplotf(s, " using 1:%d title '%s' w linespoints lt %d pt %d ", j + 2, name,
                          style.line, style.point);
    }
    send_gnuplot(s, "\n");

    return save_and_record(wb, host, r, r.ys.data(), r.ny) ? 1 : 0;
}

int draw_histogram(Workbench& wb, Host& host, GraphRequest& r) {
    Recording record(wb, "histogram", r);
    Dataset& d = wb.data;
    GnuplotSession& s = wb.gnuplot;
    Preferences& p = wb.prefs;
    if (r.x < 0) {
        host.dialogs.alert("No X variable selected", "", "");
        return 0;
    }
    const Variable& var = d.variables[r.x];
    wb.range.from = r.from;
    wb.range.to = r.to;
    // The clamp comes before the order check, so a range wholly past the data is refused: 50 to 60
    // with 40 observations becomes 50 to 40.
    if (wb.range.to > var.count) wb.range.to = var.count;
    if (wb.range.to < wb.range.from) {
        host.dialogs.alert("From Value Greater than to Value!", "", "");
        return 0;
    }
    if (!save_settings_allowed(host, r)) return 0;

    std::vector<float> work;
    try {
        work.resize((size_t)(wb.range.to - wb.range.from + 1));
    } catch (const std::bad_alloc&) {
        host.dialogs.alert("Not enough Memory to draw the Histogram", "", "");
        return 0;
    }
    // Available values are packed at the front of the array, which was sized for the whole range.
    // From here on the first n elements count and the rest are unused.
    int n = 0;
    for (int k = wb.range.from; k <= wb.range.to; k++)
        if (observation_available(wb, r.x, k)) work[n++] = var.values[k - 1];
    if (n == 0) {
        host.dialogs.alert("No Actual Observations in Range", "", "");
        return 0;
    }
    int bars = p.numb_bars < 1 ? 1 : p.numb_bars;
    if (bars > n)
        host.dialogs.warn("Less Observations than Categories (Bars)",
                          "This is not a good way to summarize data!",
                          "Try reducing the number of bars or increasing the number of "
                          "observations");
    // Sorting puts the extremes at both ends. Equal extremes are refused next, because the bars
    // would have no width.
    std::sort(work.begin(), work.begin() + n);
    float min = work[0], max = work[n - 1];
    if (max == min) {
        host.dialogs.alert("There's no Variation in this Data",
                           "I can't draw a two-dimensional histogram using",
                           "one dimension of data");
        return 0;
    }

    HistogramBins bins = histogram_bins(work.data(), n, min, max, bars);
    if (!open_data_file(s, host)) return 0;
    write_histogram(s.data_file, bins);
    if (!close_data_file(s, host)) return 0;

    send_gnuplot(s, "set autoscale\n");
    // A fixed Y range in the request is not applied to a histogram; the vertical axis stays
    // automatic.
    send_range(s, "x", r.x_auto, r.x_from, r.x_to);
    send_key_and_texts(wb, r);
    char name[TEXT_SIZE];
    clean_for_quotes(var.name, '\'', false, name);
    send_gnuplot(s, "plot ");
    send_gnuplot_file_name(s, s.data_file_name);
    if (p.graph_normal_on == 0) {
        send_gnuplotf(s, " title '%s' with lines\n", name);
    } else {
        // Mean and variance, dividing by n: values 1 and 3 give m = 2 and v = 10 / 2 - 4 = 1. The
        // normal density is multiplied by the bar width because the bars show shares, not
        // densities: with v = 1 and width 0.5 its peak is about 0.399 * 0.5 = 0.2.
        double sum = 0, squares = 0;
        for (int k = 0; k < n; k++) {
            sum += work[k];
            squares += (double)work[k] * work[k];
        }
        double m = sum / n;
        double v = squares / n - m * m;
        send_gnuplotf(s,
                      " title '%s' with lines, ((exp(-0.5 * (((x - %f) / sqrt(%f)) * "
                      "((x - %f) / sqrt(%f))))) / (sqrt(%f) * sqrt(6.2831853))) * %f title "
                      "'normal' \n",
                      name, m, v, m, v, v, (double)bins.width);
    }

    return save_and_record(wb, host, r, nullptr, 0) ? 1 : 0;
}

// Y variables a and b against x give "Plotted a, b vs x". A histogram passes ny = 0, which skips
// the loop and leaves "Plotted x"; ys may then be null.
void record_plot(Workbench& wb, const char* file, int x, const int* ys, int ny) {
    const Dataset& d = wb.data;
    char body[TEXT_SIZE] = "Plotted ";
    for (int j = 0; j < ny; j++) {
        append(body, d.variables[ys[j]].name);
        append(body, j < ny - 1 ? ", " : " vs ");
    }
    append(body, d.variables[x].name);
    record_graph(wb, file, body);
}

void record_graph(Workbench& wb, const char* file, const char* what) {
    Output& out = wb.out;
    char body[TEXT_SIZE] = "";
    append(body, what);
    if (file[0] == '\0') {
        append(body, " (not saved)");
    } else {
        append(body, " (saved to ");
        append(body, file);
        append(body, ")");
    }
    print_to_area(out, "plot", body);

    char line[TEXT_SIZE] = "plot>\t";
    append(line, body);
    // Written in pieces, so that a long record still ends its line.
    const LogSet& logs = out.logs;
    if (logs.log[LOG_STANDARD].verbose) {
        out.write_log(LOG_STANDARD, line);
        out.write_log(LOG_STANDARD, "\n");
    }
    const Preferences& p = wb.prefs;
    // A saved graph with a macro set goes to the TeX log whatever its verbose flag says. Otherwise
    // a verbose log gets the record behind "%", which TeX reads as a comment.
    if (file[0] != '\0' && p.tex_graphmacrol[0] != '\0') {
        out.write_log(LOG_TEX, p.tex_graphmacrol);
        out.write_log(LOG_TEX, file);
        out.write_log(LOG_TEX, p.tex_graphmacror);
        out.write_log(LOG_TEX, "\n");
    } else if (logs.log[LOG_TEX].verbose) {
        out.write_log(LOG_TEX, "%\t");
        out.write_log(LOG_TEX, line);
        out.write_log(LOG_TEX, "\n");
    }
    if (file[0] != '\0') {
        // The name is the user's: no markup of its own, and no end to the attribute.
        char escaped[TEXT_SIZE], attribute[TEXT_SIZE] = "";
        // The PNG companion is used in the page if it exists as a regular file; otherwise the link
        // names the saved file itself. The same result is handed to the Markdown record below.
        std::string png = companion_png_name(file);
        struct stat st;
        bool shown = stat(png.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        html_escape(shown ? png.c_str() : file, escaped);
        for (const char* c = escaped; *c; c++) {
            char one[2] = {*c, '\0'};
            append(attribute, *c == '"' ? "&quot;" : one);
        }
        out.write_log(LOG_HTML, " <CENTER> <IMG SRC=\"");
        out.write_log(LOG_HTML, attribute);
        out.write_log(LOG_HTML, "\"> </CENTER>\n");

        std::string pdf = companion_name(file, ".pdf");
        bool pdf_saved = stat(pdf.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        out.write_log(LOG_LATEX, latex_graph(pdf, pdf_saved, file, what).c_str());
        out.write_log(LOG_MARKDOWN, markdown_graph(png, shown, file, what).c_str());
    } else {
        // An unsaved graph is only a line of the session.
        if (logs.log[LOG_LATEX].verbose) out.write_log(LOG_LATEX, latex_line(body).c_str());
        if (logs.log[LOG_MARKDOWN].verbose)
            out.write_log(LOG_MARKDOWN, markdown_line(body).c_str());
    }
}

ValueSpan value_span(const Workbench& wb, const int* vars, int nvars, int from, int to) {
    // A reversed range falls back to observation 1: 5 to 3 looks at that one alone.
    if (to < from) from = to = 1;
    ValueSpan span;
    for (int j = 0; j < nvars; j++) {
        for (int k = from; k <= to; k++) {
            if (!observation_available(wb, vars[j], k)) continue;
            float v = wb.data.variables[vars[j]].values[k - 1];
            // The first value found sets both bounds, whatever their starting zeros. The flag is
            // raised after both tests; raised between them, a first value of -3 would leave hi at
            // 0.
            if (!span.found || v < span.lo) span.lo = v;
            if (!span.found || v > span.hi) span.hi = v;
            span.found = true;
        }
    }
    return span;
}
