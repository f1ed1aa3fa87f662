/*
 * Trains a network with one hidden layer, plus direct links from inputs to output, by
 * back-propagation after every row, then prints it, stores fitted values and draws it in PiCTeX.
 * run_nn_fit leads the way: the observations are copied into NnData, rows with missing values are
 * dropped, and the columns are scaled to 0..1 before training. The lows and highs kept by the
 * scaling are needed again to turn the network's output back into the variable's units. Inputs lie
 * row by row at r * n + k and input weights at k * hidden + h throughout. Random numbers come from
 * rand, so the order of the draws is part of the result.
 */
#include "fit/nn_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "core/recorder.h"
#include "data/fitted_values.h"
#include "workbench/workbench.h"

namespace {

// rand() % 2000 gives 0 to 1999, so the weight runs from -1 to 0.999 in steps of 0.001; a
// remainder of 1500 gives 0.5. Each call uses up one rand.
float random_weight() { return (float)(rand() % 2000) / 1000.0f - 1.0f; }

void tex(Output& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes to the TeX log only and cuts the text at TEXT_SIZE - 1 characters. A percent sign meant
// for TeX has to be doubled in the format.
void tex(Output& out, const char* format, ...) {
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out.write_log(LOG_TEX, text);
}

// Indexed by an NnSquasher in print_nn_tables, so the order must follow that enum.
const char* const SQUASHER_NAMES[] = {"", "step", "straight", "sigmoid"};

}  // namespace

// Copies observations from..to into rows counted from 0: with 5 to 14 there are 10 rows and row 0
// is observation 5. The caller must have checked that to is not below from, as the difference
// becomes a size. Returns false when memory runs out.
bool nn_columns(const DataView& view, int output, const std::vector<int>& inputs, int from, int to,
                NnData& data) {
    int n = (int)inputs.size();
    int m = to - from + 1;
    data.n = n;
    data.rows = m;
    try {
        // The cast comes before the product, so a large range with many inputs is not multiplied
        // in int.
        data.x.resize((size_t)m * n);
        data.y.resize(m);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // An observation outside the variable's own length reads as missing, so variables of unequal
    // length can be used together; zap_nn_rows then drops those rows.
    auto value = [&](int v, int i) {
        return i >= 1 && i <= view.count(v) ? view.at(v, i) : view.missing;
    };
    for (int r = 0; r < m; r++) {
        data.y[r] = value(output, from + r);
        for (int k = 0; k < n; k++) data.x[(size_t)r * n + k] = value(inputs[k], from + r);
    }
    return true;
}

// Closes the gaps in place and keeps the order. Of four rows with the second missing a value, rows
// 0, 2 and 3 end up as 0, 1 and 2. The vectors keep their size, so afterwards only data.rows tells
// how many rows count.
NnPrepared zap_nn_rows(const DataView& view, NnData& data) {
    int kept = 0;
    for (int r = 0; r < data.rows; r++) {
        bool missing = view.is_missing(data.y[r]);
        for (int k = 0; k < data.n && !missing; k++)
            missing = view.is_missing(data.x[(size_t)r * data.n + k]);
        if (missing) continue;
        // kept is never ahead of r, so a row is not overwritten before it has been read.
        data.y[kept] = data.y[r];
        for (int k = 0; k < data.n; k++)
            data.x[(size_t)kept * data.n + k] = data.x[(size_t)r * data.n + k];
        kept++;
    }
    data.rows = kept;
    return kept == 0 ? NN_NO_ROWS : NN_READY;
}

// Scales each input column and the output by its own low and high, which stay in data for later
// use. It needs at least one row. When an input is refused, flat receives its index, for either
// reason; a refused output leaves flat alone. Columns before the refused one are already scaled by
// then, so the caller must give the data up.
NnPrepared scale_nn_data(NnData& data, int* flat) {
    // In double: the range of values near the float limit (-3e38 .. 3e38) is
    // itself beyond a float, and would scale every value to 0 or NaN.
    auto scale = [&](float* first, size_t stride, float* low, float* high) {
        *low = *high = first[0];
        // The stride steps down one column of the row-by-row array: n for an input, 1 for the
        // output.
        for (int r = 1; r < data.rows; r++) {
            float v = first[(size_t)r * stride];
            if (v < *low) *low = v;
            if (v > *high) *high = v;
        }
        // Without a spread the division below would be by zero.
        if (!(*high > *low)) return NN_FLAT_INPUT;
        const double range = (double)*high - (double)*low;
        for (int r = 0; r < data.rows; r++) {
            float& v = first[(size_t)r * stride];
            v = (float)(((double)v - (double)*low) / range);
            // An infinite value makes the range infinite, and its own quotient is then not a
            // number, which is caught here.
            if (!std::isfinite(v)) return NN_NOT_FINITE_INPUT;
        }
        return NN_READY;
    };
    data.low.assign(data.n, 0);
    data.high.assign(data.n, 0);
    for (int k = 0; k < data.n; k++)
        if (NnPrepared s = scale(&data.x[k], data.n, &data.low[k], &data.high[k]); s != NN_READY) {
            *flat = k;
            return s;
        }
    // The lambda reports in terms of inputs, so its codes are translated for the output.
    switch (scale(data.y.data(), 1, &data.y_low, &data.y_high)) {
        case NN_FLAT_INPUT: return NN_FLAT_OUTPUT;
        case NN_NOT_FINITE_INPUT: return NN_NOT_FINITE_OUTPUT;
        default: return NN_READY;
    }
}

// The same formula as in scale_nn_data, for values that come later. With low 10 and high 20, 15
// gives 0.5, while 25 gives 1.5: values beyond the training's are not cut. high must be greater
// than low.
float nn_scaled(float v, float low, float high) {
    return (float)(((double)v - (double)low) / ((double)high - (double)low));
}

// The inverse of nn_scaled: with low 10 and high 20, an output of 0.5 becomes 15. As squash stays
// within 0..1, fitted values stay between the training output's low and high.
float nn_unscaled(float o, float low, float high) {
    return (float)((double)o * ((double)high - (double)low) + (double)low);
}

// Draws one random number per weight: 2 inputs and 3 hidden nodes take 6 + 2 + 6 + 1 = 15.
// Changing the order of these loops would give another network from the same seed.
NeuralNet initial_nn_weights(int n, int hidden) {
    NeuralNet net;
    net.n = n;
    net.hidden = hidden;
    net.input_hidden.resize((size_t)n * hidden);
    net.input_output.resize(n);
    net.hidden_output.resize(hidden);
    net.hidden_bias.resize(hidden);
    for (int k = 0; k < n; k++) {
        for (int h = 0; h < hidden; h++) net.input_hidden[(size_t)k * hidden + h] = random_weight();
        net.input_output[k] = random_weight();
    }
    for (int h = 0; h < hidden; h++) {
        net.hidden_output[h] = random_weight();
        net.hidden_bias[h] = random_weight();
    }
    net.output_bias = random_weight();
    return net;
}

// Settings outside 1..3 fall to the nearer end: 0 means step, 7 means sigmoid.
NnSquasher nn_squasher(const Preferences& p) {
    return p.nn_squash <= 1 ? SQUASH_STEP : p.nn_squash == 2 ? SQUASH_STRAIGHT : SQUASH_SIGMOID;
}

// Every branch stays within 0..1, the range the output was scaled to. The step counts 0 as on; the
// straight line runs from 0 at -1 through 0.5 at 0 to 1 at 1.
float squash(float x, NnSquasher squasher) {
    switch (squasher) {
        case SQUASH_STEP: return x < 0 ? 0.0f : 1.0f;
        case SQUASH_STRAIGHT:
            if (x < -1) return 0.0f;
            if (x < 1) return (x + 1) / 2;
            return 1.0f;
        case SQUASH_SIGMOID: break;
    }
    // For a very negative x the power overflows to infinity and the quotient becomes 0, so no
    // special case is needed. An x of 0 gives 0.5.
    return (float)(1 / (1 + std::pow(2.718281828459045, -(double)x)));
}

// Adds a random amount no larger than learn to a weight. With annealing off it returns before
// drawing, so rand is then used for the starting weights only.
float anneal(float w, int c, int cycles, bool annealing, float learn) {
    if (!annealing) return w;
    // Held at 1 or more, so the division is valid even for a c at or past the number of cycles.
    int divisor = cycles - c < 1 ? 1 : cycles - c;
    float u = random_weight();
    return w + (u / (float)divisor) * learn;
}

// Runs one scaled row through the network. s must have room for every hidden node and is left
// holding their outputs, which nn_train_cycle needs to pass the error back. The output node adds
// its bias, the direct links and the hidden nodes before squashing.
float nn_output(const NeuralNet& net, const float* x, NnSquasher squasher, float* s) {
    const int n = net.n, hidden = net.hidden;
    for (int h = 0; h < hidden; h++) {
        float a = net.hidden_bias[h];
        for (int k = 0; k < n; k++) a = a + net.input_hidden[(size_t)k * hidden + h] * x[k];
        s[h] = squash(a, squasher);
    }
    float sum = net.output_bias;
    for (int k = 0; k < n; k++) sum = sum + net.input_output[k] * x[k];
    for (int h = 0; h < hidden; h++) sum = sum + net.hidden_output[h] * s[h];
    return squash(sum, squasher);
}

// One pass over the rows, correcting the weights after each, so the order of the rows affects the
// result. Returns the mean absolute error on the 0..1 scale; each row's share is measured before
// that row's own correction. There must be at least one row.
float nn_train_cycle(NeuralNet& net, const NnData& data, const Preferences& p, int c,
                     NnScratch& scratch) {
    // Nothing else runs during a cycle, so reading the settings once per cycle is
    // reading them at every use.
    const NnSquasher squasher = nn_squasher(p);
    const float learn = p.nn_learn;
    const bool annealing = p.nn_annealing != 0;
    const int cycles = p.nn_cycles;
    const int n = net.n, hidden = net.hidden;
    float* s = scratch.s.data();
    float* delta_h = scratch.delta.data();
    // Every corrected weight passes through here. With annealing on each one draws a random
    // number, so the order of the updates below also fixes which weight gets which draw.
    auto step = [&](float w) { return anneal(w, c, cycles, annealing, learn); };
    float error = 0;
    for (int r = 0; r < data.rows; r++) {
        const float* x = &data.x[(size_t)r * n];
        const float y = data.y[r];
        const float o = nn_output(net, x, squasher, s);
        // The sigmoid's derivative, whatever the squasher.
        const float delta = (y - o) * o * (1 - o);
        for (int k = 0; k < n; k++)
            net.input_output[k] = step(net.input_output[k] + learn * delta * x[k]);
        net.output_bias = step(net.output_bias + learn * delta);
        for (int h = 0; h < hidden; h++) {
            // The hidden node's share of the error is taken with the weight that produced o, so it
            // must be computed before the next line changes that weight.
            delta_h[h] = (1 - s[h]) * s[h] * delta * net.hidden_output[h];
            net.hidden_output[h] = step(net.hidden_output[h] + learn * delta * s[h]);
        }
        // Runs after the loop above has filled delta_h for all hidden nodes.
        for (int k = 0; k < n; k++)
            for (int h = 0; h < hidden; h++) {
                float& w = net.input_hidden[(size_t)k * hidden + h];
                w = step(w + learn * delta_h[h] * x[k]);
            }
        for (int h = 0; h < hidden; h++)
            net.hidden_bias[h] = step(net.hidden_bias[h] + learn * delta_h[h]);
        // o still comes from the weights before this row's correction.
        error = error + std::fabs(o - y);
    }
    return error / data.rows;
}

// Prints the names, the settings and the weights. request.inputs must be the list the network was
// trained on, since its place k names the weights of input k. The weights and the error refer to
// the scaled data, not to the variables' own units; rows is the count left after dropping missing
// values.
void print_nn_tables(Workbench& wb, const NnRequest& request, const NeuralNet& net, int rows,
                     float error) {
    const Dataset& d = wb.data;
    const Preferences& p = wb.prefs;
    Output& out = wb.out;
    const char* output_name = d.variables[request.output].name;
    out.print_linef("nnfit", "Output Variable: %s", output_name);
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "Input Variable(s): ");
    for (size_t k = 0; k < request.inputs.size(); k++) {
        // Each name is appended at the current end. snprintf always terminates the text, so a long
        // list is cut at the buffer's end and the remaining size never reaches zero.
        size_t used = strlen(line);
        snprintf(line + used, sizeof line - used, "%s%s", k ? ", " : "",
                 d.variables[request.inputs[k]].name);
    }
    out.print_line("nnfit", line);

    out.open_table(2, "NN Fit: Settings Used");
    auto row = [&](const char* label, const char* value) {
        out.first_cell(label, ALIGN_CENTRE);
        out.next_cell(value, ALIGN_CENTRE);
        out.end_row();
    };
    char value[TEXT_SIZE];
    row("Squasher Function   ", SQUASHER_NAMES[nn_squasher(p)]);
    row("Simulated Annealing ", p.nn_annealing ? "On" : "Off");
    snprintf(value, sizeof value, "%d", p.nn_cycles);
    row("Number of Cycles    ", value);
    snprintf(value, sizeof value, "%d", rows);
    row("Observations        ", value);
    snprintf(value, sizeof value, "%d", net.n);
    row("Input Layer Nodes   ", value);
    snprintf(value, sizeof value, "%d", net.hidden);
    row("Hidden Layer Nodes  ", value);
    snprintf(value, sizeof value, "%f", (double)error);
    row("Final Error         ", value);
    out.close_table(2);

    // One column for the row names, one per hidden node and one for the output; 3 hidden nodes
    // make 5 columns.
    const int hidden = net.hidden, columns = hidden + 2;
    out.open_table(columns, "NN Fit: Weights");
    table_cell(out, true, ALIGN_CENTRE, "%14s", "");
    for (int h = 1; h <= hidden; h++) table_cell(out, false, ALIGN_CENTRE, "           H%2d", h);
    table_cell(out, false, ALIGN_CENTRE, "%14s", output_name);
    out.end_row();
    out.print_rule(columns);
    // A column holds the weights leading into its node, so the biases of the hidden nodes and of
    // the output share this row.
    table_cell(out, true, ALIGN_RIGHT, "          BIAS");
    for (int h = 0; h < hidden; h++)
        table_cell(out, false, ALIGN_RIGHT, "%14f", (double)net.hidden_bias[h]);
    table_cell(out, false, ALIGN_RIGHT, "%14f", (double)net.output_bias);
    out.end_row();
    out.print_rule(columns);
    // The last cell of an input's row is its direct link to the output.
    for (int k = 0; k < net.n; k++) {
        table_cell(out, true, ALIGN_RIGHT, "%14s", d.variables[request.inputs[k]].name);
        for (int h = 0; h < hidden; h++)
            table_cell(out, false, ALIGN_RIGHT, "%14f",
                       (double)net.input_hidden[(size_t)k * hidden + h]);
        table_cell(out, false, ALIGN_RIGHT, "%14f", (double)net.input_output[k]);
        out.end_row();
    }
    out.print_rule(columns);
    // This row turns the reading round: each cell is the weight from the column's hidden node to
    // the output, and the output's own column stays blank.
    table_cell(out, true, ALIGN_RIGHT, "%14s", output_name);
    for (int h = 0; h < hidden; h++)
        table_cell(out, false, ALIGN_CENTRE, "%14f", (double)net.hidden_output[h]);
    table_cell(out, false, ALIGN_CENTRE, "  ");
    out.end_row();
    out.close_table(columns);
}

// Draws the layers as rows of unit boxes four units apart: inputs at heights 0 to 1, hidden nodes
// at 4 to 5, the output at 8 to 9. input_names needs one entry per input, in the network's order.
void write_nn_pictex(Output& out, const NeuralNet& net, const char* output_name,
                     const std::vector<const char*>& input_names) {
    const int n = net.n, hidden = net.hidden;
    // Hidden node h's left edge centres the hidden row under the input row.
    auto x_h = [&](int h) { return (double)(2 * (n - hidden) + 4 * h); };
    // The output is centred the same way. With 3 inputs and 2 hidden nodes the left edges are 0,
    // 4, 8 for the inputs, 2 and 6 for the hidden nodes and 4 for the output, so every row is
    // centred on 4.5.
    const double x_o = 2 * n - 2;
    char name[TEXT_SIZE];
    tex(out, "\n%%\n%%   PiCTeX Macros for Fitted Neural Network\n%%\n\n");
    tex(out, "\\midinsert\n");
    tex(out, "\\line \\bgroup \\hss\n");
    tex(out, "\\beginpicture\n");
    tex(out, "\\setcoordinatesystem units <0.25in,0.25in>\n");
    tex(out, "\\setsolid\n");
    tex(out, "%%\n%% Change the above two coordinate numbers to scale the image\n%%\n");
    for (int k = 0; k < n; k++) {
        double x = 4 * k + 0.5;
        tex(out, "\\putrectangle corners at %d %d and %d %d\n", 4 * k, 1, 4 * k + 1, 0);
        tex(out, "\\put {$I_%d$} at %f %f\n", k + 1, x, 0.5);
        // Variable names may hold characters that mean something to TeX, so they are escaped
        // before they are written.
        tex_escape(input_names[k], name);
        tex(out, "\\put {\\sevenrm %s} at %f %f\n", name, x, -0.5);
        tex(out, "\\putrule from %f %f to %f %f\n", x, 0.0, x, -0.2);
    }
    for (int h = 0; h < hidden; h++) {
        tex(out, "\\putrectangle corners at %f %d and %f %d\n", x_h(h), 5, x_h(h) + 1, 4);
        tex(out, "\\put {$H_%d$} at %f %f\n", h + 1, x_h(h) + 0.5, 4.5);
        // The bias stands to the right of its box, left-aligned, at the end of a short rule.
        tex(out, "\\put {\\sevenrm %f} [l] at %f %f\n", (double)net.hidden_bias[h], x_h(h) + 1.5,
            4.5);
        tex(out, "\\putrule from %f %f to %f %f\n", x_h(h) + 1, 4.5, x_h(h) + 1.2, 4.5);
    }
    tex(out, "\\putrectangle corners at %f %d and %f %d\n", x_o, 9, x_o + 1, 8);
    tex(out, "\\put {$O_1$} at %f %f\n", x_o + 0.5, 8.5);
    tex(out, "\\put {\\sevenrm %f} [l] at %f %f\n", (double)net.output_bias, x_o + 1.5, 8.5);
    tex(out, "\\putrule from %f %f to %f %f\n", x_o + 1, 8.5, x_o + 1.2, 8.5);
    tex_escape(output_name, name);
    tex(out, "\\put {\\sevenrm %s} at %f %f\n", name, x_o + 0.5, 9.5);
    tex(out, "\\putrule from %f %f to %f %f\n", x_o + 0.5, 9.0, x_o + 0.5, 9.2);
    tex(out,
        "%%\n%%   The next code segment draws the input to hidden weights\n"
        "%%   (It can safely be deleted for clarity)\n%%\n");
    tex(out, "\\setlinear\n");
    // Lines run from the top of an input's box at height 1 to the bottom of a hidden node's at 4.
    for (int k = 0; k < n; k++)
        for (int h = 0; h < hidden; h++)
            tex(out, "\\plot %f %f %f %f /\n", 4 * k + 0.5, 1.0, x_h(h) + 0.5, 4.0);
    tex(out,
        "%%\n%%   This segment draws the hidden to output weights\n"
        "%%   (It can safely be deleted for clarity)\n%%\n");
    for (int h = 0; h < hidden; h++)
        tex(out, "\\plot %f %f %f %f /\n", x_h(h) + 0.5, 5.0, x_o + 0.5, 8.0);
    tex(out,
        "%%\n%%   Finally, we draw the input to output weights\n"
        "%%   (This will often need to be deleted for clarity)\n%%\n");
    // Dots set the direct links apart from the solid lines through the hidden layer, which they
    // may cross.
    tex(out, "\\setdots\n");
    for (int k = 0; k < n; k++)
        tex(out, "\\plot %f %f %f %f /\n", 4 * k + 0.5, 1.0, x_o + 0.5, 8.0);
    tex(out, "\\endpicture\n");
    tex(out, "\\hss\\egroup\n");
    tex(out, "\\bigskip\n");
    tex(out, "\\endinsert\n");
}

namespace {

// The fitted values; false when an alert stopped them (the picture is then not
// written either).
bool store_nn_fitted(Workbench& wb, Host& host, const NnRequest& request, const NeuralNet& net,
                     const NnData& data) {
    FittedStore store;
    store.name = request.fitted;
    store.overwrite = request.overwrite;
    store.label = "Fitted Values from NN Fit";
    store.relabel = true;
    store.exists = "Variable Already Exists";
    store.no_room = "No more Space left to Add Variables";
    store.no_memory = "Not enough Memory to Save Fitted Values";
    const NnSquasher squasher = nn_squasher(wb.prefs);
    // Computes the values when store_fitted_values asks for them. Only the inputs are needed, so
    // an observation dropped from the training for its missing output still gets a fitted value.
    auto compute = [&](std::vector<float>& values) {
        DataView view = wb.view();
        const int n = net.n;
        std::vector<float> x(n), s(net.hidden);
        // One entry per observation from 1 to request.to, with observation i at i - 1. Those
        // before from, and those skipped below, stay missing.
        values.assign(request.to, view.missing);
        for (int i = request.from; i <= request.to; i++) {
            bool available = true;
            for (int k = 0; k < n && available; k++) {
                available = view.available(request.inputs[k], i);
                // The training's lows and highs must be used here, not those of the current
                // values, because the weights were fitted to that scale.
                if (available)
                    x[k] = nn_scaled(view.at(request.inputs[k], i), data.low[k], data.high[k]);
            }
            if (!available) continue;
            float o = nn_output(net, x.data(), squasher, s.data());
            float fitted = nn_unscaled(o, data.y_low, data.y_high);
            // An input beyond the training's values may give no number.
            if (std::isfinite(fitted)) values[i - 1] = fitted;
        }
        return true;
    };
    int v;
    switch (store_fitted_values(wb, host, store, compute, &v)) {
        // Having nothing to store is no failure, so the caller goes on to the picture.
        case FITTED_NOT_ASKED: return true;
        case FITTED_REFUSED: return false;
        case FITTED_STORED: break;
    }
    wb.out.print_linef("nnfit", "%d observations fitted to %s", request.to - request.from + 1,
                       request.fitted);
    return true;
}

}  // namespace

// Checks the request, trains and reports. Returns -1 when an alert refuses the request or its
// data, and 0 otherwise, which includes an abort, an error that is not finite and a refused store.
// Without a view it runs the same way but shows no progress.
int run_nn_fit(Workbench& wb, Host& host, NnView* view, const NnRequest& given) {
    Dataset& d = wb.data;
    Recording record(wb);
    // The request is recorded as given, before the output is taken out of the inputs and the
    // hidden nodes are limited.
    if (given.output >= 0) record.set("nnfit", given);
    if (std::optional<unsigned> seed = record_seed(wb)) record.seed(*seed);
    Preferences& p = wb.prefs;
    if (view) view->set_controls_active(false);
    auto stop = [&](const char* l1, const char* l2) {
        host.dialogs.alert(l1, l2, "");
        return -1;
    };
    NnRequest request = given;
    if (request.output < 0) return stop("No Output Variable Selected", "");
    // The output may be highlighted among the inputs too; left in, the network could simply pass
    // it through. Output 2 with inputs 1, 2 and 3 leaves 1 and 3. From here on an input's index
    // refers to this shorter list.
    request.inputs.clear();
    for (int v : given.inputs)
        if (v != request.output) request.inputs.push_back(v);
    if (request.inputs.empty()) return stop("No Input Variable(s) Selected", "");
    wb.range.from = request.from;
    wb.range.to = request.to;
    // Must come before nn_columns, which turns the difference into an array size.
    if (request.to < request.from) return stop("From Value greater than To Value", "");
    // Keeps the number of hidden nodes within 1..MAX_HIDDEN; a request for 0 trains with 1.
    request.hidden = request.hidden < 1            ? 1
                     : request.hidden > MAX_HIDDEN ? MAX_HIDDEN
                                                   : request.hidden;

    NnData data;
    host.state.show_status("Building Neural Net Matrix..");
    if (!nn_columns(wb.view(), request.output, request.inputs, request.from, request.to, data))
        return stop("Not Enough Memory to Build Neural Net Matrix",
                    "Man, that sounds like something from Star Trek!");
    host.state.show_status("Zapping Missing Elements");
    // Has to precede the scaling, or the missing code would be taken for a column's low or high.
    if (zap_nn_rows(wb.view(), data) == NN_NO_ROWS)
        return stop("No set of observations without missing values!", "");
    host.state.show_status("Converting to 0-1");
    // Receives the refused input's place in request.inputs, from which the alerts below find its
    // name.
    int flat = 0;
    switch (scale_nn_data(data, &flat)) {
        case NN_FLAT_INPUT:
            return stop("Warning: No variation in the following variable",
                        d.variables[request.inputs[flat]].name);
        case NN_FLAT_OUTPUT: return stop("No Variation in Output Variable", "");
        case NN_NOT_FINITE_INPUT:
            return stop("Infinite values in the following variable",
                        d.variables[request.inputs[flat]].name);
        case NN_NOT_FINITE_OUTPUT: return stop("Infinite values in Output Variable", "");
        default: break;
    }

    NeuralNet net = initial_nn_weights((int)request.inputs.size(), request.hidden);
    NnScratch scratch(request.hidden);
    host.state.show_status("Fitting Neural Network...");
    if (view) view->start_progress();
    // Cleared just before the loop, so a request left from earlier work can't stop this fit.
    wb.abort_requested = 0;
    float error = 0;
    for (int c = 0; c < p.nn_cycles; c++) {
        error = nn_train_cycle(net, data, p, c, scratch);
        if (view) view->show_cycle(c, error);
        host.state.poll();
        // Looked at after each poll. An abort ends the fit with nothing printed or stored; the
        // message counts cycles from 1, so c = 0 is cycle 1.
        if (wb.abort_requested == 1) {
            record.aborted("NN Fit was aborted at cycle " + std::to_string(c + 1));
            return 0;
        }
    }

    // A network whose error is no number has no weights worth printing or using.
    if (!std::isfinite(error)) {
        host.dialogs.alert("NN Fit failed: the Final Error is not a finite number",
                           "(nothing was printed or stored)", "");
        return 0;
    }
    // Printed before the values are stored, so the tables are there even if the store is refused.
    // The error is the last cycle's.
    print_nn_tables(wb, request, net, data.rows, error);
    if (!store_nn_fitted(wb, host, request, net, data)) return 0;
    // The picture needs both the setting and a TeX log that is switched on.
    if (p.nn_pictex == 1 && wb.out.logs.log[LOG_TEX].logging) {
        host.state.show_status("Writing PiCTeX Macros to TeXLog");
        std::vector<const char*> names;
        // These are pointers, not copies, so they are gathered after the store, which can add a
        // variable to the dataset, and used at once.
        for (int v : request.inputs) names.push_back(d.variables[v].name);
        write_nn_pictex(wb.out, net, d.variables[request.output].name, names);
    }
    return 0;
}
