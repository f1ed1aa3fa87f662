// Curve fitting by a small feed-forward network: one hidden layer, one output
// node, direct input-to-output weights, data scaled to 0..1, per-row
// back-propagation. The window's Go and the script's nnfit run run_nn_fit; the
// progress window is reached through NnView.
#pragma once

#include <vector>

#include "core/data_view.h"
#include "core/host.h"
#include "zorvat.h"

struct Workbench;
struct Preferences;
class Output;

#define MAX_HIDDEN 100

enum NnSquasher { SQUASH_STEP = 1, SQUASH_STRAIGHT = 2, SQUASH_SIGMOID = 3 };

struct NnRequest {
    int output = -1;          // -1 when no line is selected
    std::vector<int> inputs;  // highlighted, dataset order; may hold the output
    int from = 1, to = 0;
    int hidden = 4;
    char fitted[NAME_SIZE] = "";  // empty: store nothing
    bool overwrite = false;
    bool operator==(const NnRequest&) const = default;
};

struct NeuralNet {
    int n = 0, hidden = 0;
    std::vector<float> input_hidden;  // input k to hidden node h at k * hidden + h
    std::vector<float> hidden_bias, hidden_output;
    std::vector<float> input_output;  // the direct weights
    float output_bias = 0;
};

// The rows without a missing value, scaled to 0..1; the smallest and largest
// values scale the fitted values too. Row r holds input k at x[r * n + k].
struct NnData {
    int n = 0, rows = 0;
    std::vector<float> x, y;
    std::vector<float> low, high;
    float y_low = 0, y_high = 0;
};

enum NnPrepared {
    NN_READY,
    NN_NO_ROWS,
    NN_FLAT_INPUT,
    NN_FLAT_OUTPUT,
    NN_NOT_FINITE_INPUT,  // an infinite value among them: nothing scales
    NN_NOT_FINITE_OUTPUT
};

// Rows from..to of the output and the inputs, the missing code where a variable
// has no such observation; false when there is no room for them.
bool nn_columns(const DataView& view, int output, const std::vector<int>& inputs, int from, int to,
                NnData& data);
// Removes every row with a missing value, keeping the order of the rest.
NnPrepared zap_nn_rows(const DataView& view, NnData& data);
// To 0..1, each value computed in double and rounded once; *flat is the input
// (0-based) without variation or with a value that does not scale.
NnPrepared scale_nn_data(NnData& data, int* flat);
// One value to 0..1 with the training's smallest and largest, and a network's
// output back to the output's scale, in double as the scaling is.
float nn_scaled(float v, float low, float high);
float nn_unscaled(float o, float low, float high);

// The weights drawn from the random stream in their fixed order.
NeuralNet initial_nn_weights(int n, int hidden);
// The squasher of the preferences, held to the three there are.
NnSquasher nn_squasher(const Preferences& p);
float squash(float x, NnSquasher squasher);
// The weight disturbed by up to learn / (cycles - c) when annealing; the divisor
// is kept at least 1, as Cycles may be lowered below the cycle reached.
float anneal(float w, int c, int cycles, bool annealing, float learn);

// Working room for one row, so that training allocates nothing per row.
struct NnScratch {
    std::vector<float> s, delta;
    explicit NnScratch(int hidden) : s(hidden), delta(hidden) {}
};
// The network's output for one row of scaled inputs; s receives the hidden nodes.
float nn_output(const NeuralNet& net, const float* x, NnSquasher squasher, float* s);
// One cycle over every row, reading the preferences as it goes; returns the mean
// absolute error on the 0..1 scale.
float nn_train_cycle(NeuralNet& net, const NnData& data, const Preferences& p, int c,
                     NnScratch& scratch);

void print_nn_tables(Workbench& wb, const NnRequest& request, const NeuralNet& net, int rows,
                     float error);
// The PiCTeX picture of the network, into the TeX log when it is logging.
void write_nn_pictex(Output& out, const NeuralNet& net, const char* output_name,
                     const std::vector<const char*>& input_names);

// What a fit shows of itself while it trains: the window implements it, a
// script passes none.
class NnView {
public:
    virtual ~NnView() = default;
    virtual void set_controls_active(bool on) = 0;
    // Clears the chart and shows the progress window.
    virtual void start_progress() = 0;
    virtual void show_cycle(int cycle, float error) = 0;
};

// Go: -1 when it stopped before training began (after an alert), 0 otherwise.
// The request's inputs may hold the output; it is left out.
int run_nn_fit(Workbench& wb, Host& host, NnView* view, const NnRequest& request);
