// Curve fitting by a genetic algorithm: y = a + sum over the regressors x_k and
// terms t of b_kt * x_k ^ p_kt, searched for by a pool of bit strings. The window's
// Go! and the script's gafit run start_ga_fit; the chart is reached through GaView.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/data_view.h"
#include "core/host.h"
#include "zorvat.h"

struct Workbench;
struct Preferences;

struct GaRequest {
    int dependent = -1;             // -1 when no line is selected
    std::vector<int> independents;  // highlighted, dataset order; may hold the dependent
    int from = 1, to = 0;
    char fitted[NAME_SIZE] = "";  // empty: store nothing
    bool overwrite = false;
    int threads = 0;  // for the strings' errors; 0: parallel_threads()
    bool operator==(const GaRequest&) const = default;
};

// Where the parts of a string lie: B bits a segment, n regressors.
struct GaShape {
    int bits = 0, n = 0;
    int length = 0;                     // 1 + B + n (8B + 12)
    float largest = 0;                  // M = 2^B - 1, in single precision as the decoding uses it
    std::vector<char> negative_inputs;  // per regressor: whole powers only

    int block(int k) const { return 1 + bits + k * (8 * bits + 12); }
    int term_field(int k, int t) const { return block(k) + 4 + t * (2 * bits + 2); }
    int coefficient_segment(int k, int t) const { return term_field(k, t) + 1; }
    int power_segment(int k, int t) const { return term_field(k, t) + bits + 2; }
};
GaShape ga_shape(int bits, int n);
// Per regressor: a value below zero among its observations from..to (the missing
// code included), which allows it whole powers only.
std::vector<char> ga_negative_inputs(const DataView& data, const std::vector<int>& independents,
                                     int from, int to);

// The decoded parameters; term t of regressor k is entry 4k + t.
struct GaModel {
    float intercept = 0;
    std::vector<float> coefficient, power;
};

// Reads the B bits at first, the first bit the least significant.
double segment_value(const unsigned char* string, int first, int bits);
void write_segment(unsigned char* string, int first, int bits, double value);
GaModel decode_ga_string(const unsigned char* string, const GaShape& shape, const Preferences& p);

// The observations a fit uses: the dependent and every regressor exist there and
// none is missing. Row r holds x at x[r * n + k].
struct GaRows {
    int n = 0, count = 0;
    std::vector<float> x, y;
};
GaRows ga_rows(const DataView& data, int dependent, const std::vector<int>& independents, int from,
               int to);
// The model's value for one row of n regressors: from the intercept, each term
// added in order and rounded to single precision after each addition.
float ga_prediction(const GaModel& model, const float* x, int n);
// The mean squared error over the rows, summed in double in row order.
double ga_error(const GaRows& rows, const GaModel& model);

// What the chart shows: every string's error as a bar, cut at 10 x the best.
enum GaBarColour { BAR_BLUE, BAR_YELLOW, BAR_RED };
struct GaBar {
    double height;
    GaBarColour colour;
    std::string label;
};
std::vector<GaBar> ga_progress_bars(int best, const double* errors, int pool, int cycle,
                                    int cycles);

// What a fit shows of itself while it runs: the window implements it, a script
// passes none.
class GaView {
public:
    virtual ~GaView() = default;
    virtual void set_controls_active(bool on) = 0;
    virtual void clear_chart() = 0;
    virtual void show_ga_progress(int best, const double* errors, int pool, int cycle,
                                  int cycles) = 0;
};

enum GaStatus { GA_DONE, GA_NO_MEMORY, GA_ABORTED };

struct GaResult {
    GaStatus status = GA_DONE;
    int cycle = 0;  // the cycle an abort came in, from 1
    GaModel model;
    double error = 0;  // the best string's
};

// The evolution itself, from the random pool to the best string; the request is
// already checked (a dependent, regressors without it, usable rows). Polls the
// command state once a cycle and stops when the workbench's abort flag is set.
GaResult run_ga_fit(Workbench& wb, CommandState& state, GaView* view, const GaRequest& request,
                    const GaRows& rows);

void print_ga_equation(Workbench& wb, const GaRequest& request);
void print_ga_settings(Workbench& wb, int from, int to);
void print_ga_estimates(Workbench& wb, const GaRequest& request, const GaModel& model);
// Observations 1 .. from-1 missing, from .. to the model's value where every
// regressor exists and is not missing and the value is finite.
std::vector<float> ga_fitted_values(const DataView& data, const std::vector<int>& independents,
                                    const GaModel& model, int from, int to);

// Go!: checks the request, fits, prints and stores; refusals are alerts.
void start_ga_fit(Workbench& wb, Host& host, GaView* view, const GaRequest& request);
