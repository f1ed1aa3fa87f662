#include "fit/ga_fit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>

#include "core/busy_scope.h"
#include "core/parallel.h"
#include "data/fitted_values.h"
#include "core/recorder.h"
#include "workbench/workbench.h"

namespace {

// Limits of the window's counters; only a hand-edited preferences file gets past
// them, and the fit divides by some of these and sizes the pool by others.
int at_least(int v, int lo) { return std::max(v, lo); }
int within(int Preferences::*field, const Preferences& p) {
    PreferenceLimits l = preference_limits(field);
    return std::clamp(p.*field, (int)l.lo, (int)l.hi);
}

int pool_size(const Preferences& p) { return within(&Preferences::ga_poolsize, p); }
int segment_bits(const Preferences& p) { return within(&Preferences::ga_bitsize, p); }

// An error that is not a number (infinite terms of both signs) is worse than any
// other, so such a string is never the best while another is, and is swapped out
// first. For numbers these are the first smallest and the first largest.
bool better(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }
bool worse(double a, double b) { return !std::isnan(b) && (std::isnan(a) || a > b); }

int best_string(const std::vector<double>& errors) {
    int best = 0;
    for (int i = 1; i < (int)errors.size(); i++)
        if (better(errors[i], errors[best])) best = i;
    return best;
}

int worst_string(const std::vector<double>& errors) {
    int worst = 0;
    for (int i = 1; i < (int)errors.size(); i++)
        if (worse(errors[i], errors[worst])) worst = i;
    return worst;
}

double row_square(const GaRows& rows, const GaModel& model, int r) {
    float prediction = ga_prediction(model, &rows.x[(size_t)r * rows.n], rows.n);
    double d = (double)prediction - (double)rows.y[r];
    return d * d;
}

// The strings' errors, on every thread when there is more than one. Each error is
// still one sum in row order: the threads fill a string's squared differences
// chunk by chunk, and whichever ends the string's last chunk adds them up in
// order, so the result does not depend on the number of threads.
class Evaluator {
public:
    Evaluator(const GaRows& rows, int pool, int threads) : rows_(rows) {
        if (threads > 1 && rows.count > CHUNK) {
            squares_.reset(new (std::nothrow) double[(size_t)pool * rows.count]);
            left_.reset(new (std::nothrow) std::atomic<int>[pool]);
            if (squares_ && left_) threads_ = threads;
        }
        models_.resize(pool);
    }

    // Also calls alongside(), when given, once: on the caller's thread after the
    // errors when there is one thread, otherwise as the first job beside theirs.
    void evaluate(const unsigned char* bits, int length, const GaShape& shape, const Preferences& p,
                  std::vector<double>& errors, std::vector<char>& changed,
                  const std::function<void()>& alongside) {
        std::vector<int> strings;
        for (int i = 0; i < (int)changed.size(); i++)
            if (changed[i]) {
                strings.push_back(i);
                changed[i] = 0;
                // Decoding reads the preferences: on this thread, before the others start.
                models_[i] = decode_ga_string(bits + (size_t)i * length, shape, p);
            }
        if (threads_ == 1 || strings.empty()) {
            for (int i : strings) errors[i] = ga_error(rows_, models_[i]);
            if (alongside) alongside();
            return;
        }
        int chunks = (rows_.count + CHUNK - 1) / CHUNK;
        for (int i : strings) left_[i].store(chunks, std::memory_order_relaxed);
        const int first_job = alongside ? 1 : 0;
        parallel_for(first_job + (int)strings.size() * chunks, [&](int job) {
            if (job < first_job) {
                alongside();
                return;
            }
            job -= first_job;
            int i = strings[job / chunks];
            int first = job % chunks * CHUNK;
            int end = std::min(first + CHUNK, rows_.count);
            double* square = &squares_[(size_t)i * rows_.count];
            for (int r = first; r < end; r++) square[r] = row_square(rows_, models_[i], r);
            if (left_[i].fetch_sub(1, std::memory_order_acq_rel) == 1) {
                double sum = 0;
                for (int r = 0; r < rows_.count; r++) sum += square[r];
                errors[i] = sum / rows_.count;
            }
        }, threads_);
    }

private:
    static constexpr int CHUNK = 512;
    const GaRows& rows_;
    int threads_ = 1;  // more only with the scratch the threads share
    std::unique_ptr<double[]> squares_;
    std::unique_ptr<std::atomic<int>[]> left_;
    std::vector<GaModel> models_;
};

// The random draws of one cycle's crossover, mutation and perturbation, in the
// order they are drawn. They depend on the preferences and the pool's shape, never
// on the strings, so they can be drawn while the errors are computed and applied
// once the best strings are copied: the stream of random numbers and the strings
// come out as if each draw were applied as it is made.
struct Variation {
    struct Cross {
        int string, partner, from, to;
    };
    struct Step {
        int string, first;  // the segment's first bit
        bool up;
    };
    std::vector<Cross> crosses;
    std::vector<std::pair<int, int>> flips;  // string, bit
    std::vector<Step> steps;

    void draw(const Preferences& p, const GaShape& shape, int pool) {
        crosses.clear();
        flips.clear();
        steps.clear();
        const int length = shape.length;
        if (p.ga_cross_ok) {
            for (int i = 0; i < pool; i++) {
                if (rand() % at_least(p.ga_cross, 1) != 0) continue;
                int partner = rand() % pool;
                int q1 = rand() % length, q2 = rand() % length;
                if (q1 > q2) std::swap(q1, q2);
                crosses.push_back({i, partner, q1, q2});
            }
        }
        if (p.ga_mutate_ok) {
            for (int i = 0; i < pool; i++)
                for (int q = 0; q < length; q++)
                    if (rand() % at_least(p.ga_mutate, 1) == 0) flips.emplace_back(i, q);
        }
        if (p.ga_perturbe_ok) {
            for (int i = 0; i < pool; i++)
                for (int s = 0; s <= shape.n; s++) {
                    if (rand() % at_least(p.ga_perturbe, 1) != 0) continue;
                    int first = 1;
                    if (s > 0)
                        first = rand() % 2 == 0 ? shape.coefficient_segment(s - 1, 0)
                                                : shape.power_segment(s - 1, 0);
                    steps.push_back({i, first, rand() % 1000 <= 499});
                }
        }
    }

    template <class StringAt>
    void apply(const StringAt& string, const GaShape& shape, std::vector<char>& changed) const {
        for (const Cross& x : crosses) {
            for (int q = x.from; q <= x.to; q++) std::swap(string(x.string)[q], string(x.partner)[q]);
            changed[x.string] = changed[x.partner] = 1;
        }
        for (auto [i, q] : flips) {
            string(i)[q] ^= 1;
            changed[i] = 1;
        }
        for (const Step& step : steps) {
            double v = segment_value(string(step.string), step.first, shape.bits);
            v = step.up ? v + 1 : v - 1;
            if (v >= 0 && v <= (double)shape.largest) {
                write_segment(string(step.string), step.first, shape.bits, v);
                changed[step.string] = 1;
            }
        }
    }
};

const char BLANK15[] = "               ";

}  // namespace

GaShape ga_shape(int bits, int n) {
    GaShape s;
    s.bits = bits;
    s.n = n;
    s.length = 1 + bits + n * (8 * bits + 12);
    float largest = 0;
    for (int j = 0; j < bits; j++) largest += std::ldexp(1.0f, j);
    s.largest = largest;
    s.negative_inputs.assign(n, 0);
    return s;
}

std::vector<char> ga_negative_inputs(const DataView& data, const std::vector<int>& independents,
                                     int from, int to) {
    std::vector<char> negative(independents.size(), 0);
    for (size_t k = 0; k < independents.size(); k++) {
        std::span<const float> values = data.values(independents[k]);
        for (int i = from; i <= to && i <= (int)values.size(); i++)
            if (values[i - 1] < 0) negative[k] = 1;
    }
    return negative;
}

double segment_value(const unsigned char* string, int first, int bits) {
    double v = 0;
    for (int j = 0; j < bits; j++)
        if (string[first + j]) v += std::ldexp(1.0, j);
    return v;
}

void write_segment(unsigned char* string, int first, int bits, double value) {
    for (int j = bits - 1; j >= 0; j--) {
        double weight = std::ldexp(1.0, j);
        string[first + j] = value >= weight;
        if (value >= weight) value -= weight;
    }
}

GaModel decode_ga_string(const unsigned char* string, const GaShape& shape, const Preferences& p) {
    const float m = shape.largest;
    const float maxreal = (float)p.ga_maxreal;
    const int b = shape.bits;
    GaModel model;
    model.intercept = (float)segment_value(string, 1, b) / m * maxreal;
    if (string[0] == 1) model.intercept = -model.intercept;
    model.coefficient.assign(4 * shape.n, 0.0f);
    model.power.assign(4 * shape.n, 1.0f);
    for (int k = 0; k < shape.n; k++)
        for (int t = 0; t < 4; t++) {
            if (string[shape.block(k) + t] != 1 && !(t == 0 && p.ga_force)) continue;
            float c =
                (float)segment_value(string, shape.coefficient_segment(k, t), b) / m * maxreal;
            if (string[shape.term_field(k, t)] == 0) c = -c;
            float power = (float)segment_value(string, shape.power_segment(k, t), b) / m * 10.0f;
            if (shape.negative_inputs[k]) power = std::floor(power) + 1.0f;
            model.coefficient[4 * k + t] = c;
            model.power[4 * k + t] = power;
        }
    return model;
}

GaRows ga_rows(const DataView& data, int dependent, const std::vector<int>& independents, int from,
               int to) {
    GaRows rows;
    rows.n = (int)independents.size();
    for (int i = from; i <= to; i++) {
        bool usable = data.available(dependent, i);
        for (int k = 0; k < rows.n && usable; k++) usable = data.available(independents[k], i);
        if (!usable) continue;
        for (int k = 0; k < rows.n; k++) rows.x.push_back(data.at(independents[k], i));
        rows.y.push_back(data.at(dependent, i));
        rows.count++;
    }
    return rows;
}

float ga_prediction(const GaModel& model, const float* x, int n) {
    float prediction = model.intercept;
    for (int k = 0; k < n; k++)
        for (int t = 0; t < 4; t++) {
            double c = model.coefficient[4 * k + t];
            float power = model.power[4 * k + t];
            // pow(x, 1) is x exactly; most terms of a string are out (0 times x^1).
            double term = power == 1.0f ? c * x[k] : c * std::pow((double)x[k], (double)power);
            prediction = (float)(prediction + term);
        }
    return prediction;
}

double ga_error(const GaRows& rows, const GaModel& model) {
    double sum = 0;
    for (int r = 0; r < rows.count; r++) sum += row_square(rows, model, r);
    return sum / rows.count;
}

std::vector<GaBar> ga_progress_bars(int best, const double* errors, int pool, int cycle,
                                    int cycles) {
    std::vector<GaBar> bars;
    double cap = 10 * errors[best];
    char best_label[64], cycle_label[64];
    snprintf(best_label, sizeof best_label, "%f", errors[best]);
    snprintf(cycle_label, sizeof cycle_label, "%d/%d", cycle + 1, cycles);
    int third = pool / 3;
    for (int i = 0; i < pool; i++) {
        GaBar bar{errors[i], i == best ? BAR_YELLOW : BAR_BLUE, ""};
        if (!(errors[i] <= cap)) {
            bar.height = cap;
            bar.colour = BAR_RED;
        }
        // All strings infinitely bad: nothing to draw.
        if (!std::isfinite(bar.height)) bar.height = 0;
        if (i == third && third == 2 * third) {
            bar.label = best_label;
            bars.push_back(bar);
            bar.label = cycle_label;
        } else if (i == third) {
            bar.label = best_label;
        } else if (i == 2 * third) {
            bar.label = cycle_label;
        }
        bars.push_back(bar);
    }
    return bars;
}

GaResult run_ga_fit(Workbench& wb, CommandState& state, GaView* view, const GaRequest& request,
                    const GaRows& rows) {
    Preferences& p = wb.prefs;
    GaResult result;
    const int n = (int)request.independents.size();
    const int pool = pool_size(p);
    GaShape shape = ga_shape(segment_bits(p), n);
    shape.negative_inputs = ga_negative_inputs(wb.view(), request.independents, request.from, request.to);
    const int length = shape.length;

    std::unique_ptr<unsigned char[]> bits(new (std::nothrow) unsigned char[(size_t)pool * length]);
    if (!bits) {
        result.status = GA_NO_MEMORY;
        return result;
    }
    std::vector<double> errors(pool, 0);
    std::vector<char> changed(pool, 1);
    for (size_t b = 0; b < (size_t)pool * length; b++) bits[b] = rand() % 1000 <= 499;
    auto string = [&](int i) { return &bits[(size_t)i * length]; };
    Evaluator evaluator(rows, pool, request.threads > 0 ? request.threads : parallel_threads());
    Variation variation;

    AbortScope abort(state, wb.abort_requested, "Abort GAFit");
    // The preferences are read at every use: the window's counters that stay
    // active change the running fit.
    for (int c = 0; c < p.ga_cycles; c++) {
        if (abort.aborted()) {
            result.status = GA_ABORTED;
            result.cycle = c + 1;
            return result;
        }
        // The draws wait for the errors only where those can end the run early: a
        // tolerance above zero, which no error but a smaller one meets.
        bool draw_alongside = c < p.ga_cycles - 1 && !(p.ga_tolerance > 0);
        std::function<void()> draw;
        if (draw_alongside) draw = [&] { variation.draw(p, shape, pool); };
        evaluator.evaluate(bits.get(), length, shape, p, errors, changed, draw);
        int best = best_string(errors);
        // Cycles lowered below the cycle reached also makes this the last one, so
        // that no string changes after its error was computed.
        bool last = c >= p.ga_cycles - 1;
        if (view && (c == 0 || (c + 1) % at_least(p.ga_update, 1) == 0 || last))
            view->show_ga_progress(best, errors.data(), pool, c, p.ga_cycles);
        for (int s = 0; s < p.ga_swap; s++) {
            int worst = worst_string(errors);
            if (worst != best) memcpy(string(worst), string(best), length);
            errors[worst] = errors[best];
        }
        if (errors[best] < (double)p.ga_tolerance) c = p.ga_cycles - 1;
        if (c >= p.ga_cycles - 1) continue;
        if (!draw_alongside) variation.draw(p, shape, pool);
        variation.apply(string, shape, changed);
    }
    int best = best_string(errors);
    result.model = decode_ga_string(string(best), shape, p);
    result.error = errors[best];
    return result;
}

void print_ga_equation(Workbench& wb, const GaRequest& request) {
    const Dataset& d = wb.data;
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "GA Fitted Equation: %s = a ", d.variables[request.dependent].name);
    for (size_t k = 0; k < request.independents.size(); k++) {
        size_t used = strlen(line);
        snprintf(line + used, sizeof line - used, "+/- b%d * (%s)^p%d ", (int)k,
                 d.variables[request.independents[k]].name, (int)k);
    }
    wb.out.print_line("gafit", line);
}

void print_ga_settings(Workbench& wb, int from, int to) {
    const Preferences& p = wb.prefs;
    Output& out = wb.out;
    out.open_table(2, "GA Fit: Settings Used");
    auto row = [&](const char* label, const char* format, int a, int b = 0) {
        char value[TEXT_SIZE];
        snprintf(value, sizeof value, format, a, b);
        out.first_cell(label, ALIGN_CENTRE);
        out.next_cell(value, ALIGN_CENTRE);
        out.end_row();
    };
    row("Cycles         ", "%d", p.ga_cycles);
    row("Pool Size      ", "%d", p.ga_poolsize);
    if (p.ga_mutate_ok) row("Mutation       ", "1/%d", p.ga_mutate);
    if (p.ga_cross_ok) row("Crossover      ", "1/%d", p.ga_cross);
    if (p.ga_perturbe_ok) row("Perturbation   ", "1/%d", p.ga_perturbe);
    row("Segment Length ", "%d", p.ga_bitsize);
    row("Maximum Real   ", "+/-%d", p.ga_maxreal);
    row("Swapping       ", "%d", p.ga_swap);
    row("Tolerance      ", "%d", p.ga_tolerance);
    row("Observations   ", "%d - %d", from, to);
    out.close_table(2);
}

void print_ga_estimates(Workbench& wb, const GaRequest& request, const GaModel& model) {
    const Dataset& d = wb.data;
    Output& out = wb.out;
    out.open_table(4, "GA Fit: Estimates");
    table_cell(out, true, ALIGN_CENTRE, "%-20s", "Name");
    table_cell(out, false, ALIGN_CENTRE, " Opr ");
    table_cell(out, false, ALIGN_CENTRE, "    Coefficient");
    table_cell(out, false, ALIGN_CENTRE, "          Power");
    out.end_row();
    out.print_rule(4);
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, d.variables[request.dependent].name);
    table_cell(out, false, ALIGN_CENTRE, "  =  ");
    table_cell(out, false, ALIGN_CENTRE, "%s", BLANK15);
    table_cell(out, false, ALIGN_CENTRE, "%s", BLANK15);
    out.end_row();
    out.print_rule(4);
    table_cell(out, true, ALIGN_CENTRE, "%-20s", "(intrcpt)");
    table_cell(out, false, ALIGN_CENTRE, "     ");
    table_cell(out, false, ALIGN_RIGHT, "%15f", (double)model.intercept);
    table_cell(out, false, ALIGN_CENTRE, "%s", BLANK15);
    out.end_row();
    out.print_rule(4);
    for (size_t k = 0; k < request.independents.size(); k++)
        for (int t = 0; t < 4; t++) {
            float c = model.coefficient[4 * k + t];
            if (c == 0) continue;
            table_cell(out, true, ALIGN_CENTRE, "%-*s", 20,
                       d.variables[request.independents[k]].name);
            table_cell(out, false, ALIGN_CENTRE, c > 0 ? "  +  " : "  -  ");
            table_cell(out, false, ALIGN_RIGHT, "%15f", (double)std::fabs(c));
            table_cell(out, false, ALIGN_RIGHT, "%15f", (double)model.power[4 * k + t]);
            out.end_row();
        }
    out.close_table(4);
}

std::vector<float> ga_fitted_values(const DataView& data, const std::vector<int>& independents,
                                    const GaModel& model, int from, int to) {
    const int n = (int)independents.size();
    std::vector<float> values(to, data.missing);
    std::vector<float> x(n);
    for (int i = from; i <= to; i++) {
        bool available = true;
        for (int k = 0; k < n && available; k++) {
            available = data.available(independents[k], i);
            if (available) x[k] = data.at(independents[k], i);
        }
        if (!available) continue;
        // A value beyond single precision is no value.
        float prediction = ga_prediction(model, x.data(), n);
        if (std::isfinite(prediction)) values[i - 1] = prediction;
    }
    return values;
}

namespace {

void store_ga_fitted(Workbench& wb, Host& host, const GaRequest& request, const GaModel& model) {
    FittedStore store;
    store.name = request.fitted;
    store.overwrite = request.overwrite;
    store.label = "Fitted Values from GA Fit";
    store.exists = nullptr;  // asks
    store.no_room = store.no_memory = "No Room to Add Fitted Variables";
    auto compute = [&](std::vector<float>& values) {
        values = ga_fitted_values(wb.view(), request.independents, model, request.from,
                                  request.to);
        return true;
    };
    int v;
    if (store_fitted_values(wb, host, store, compute, &v) == FITTED_STORED)
        wb.out.print_linef("gafit", "%d observations fitted to %s", request.to - request.from + 1,
                           request.fitted);
}

}  // namespace

void start_ga_fit(Workbench& wb, Host& host, GaView* view, const GaRequest& given) {
    const Dataset& d = wb.data;
    Recording record(wb);
    if (given.dependent >= 0) record.set("gafit", given);
    if (std::optional<unsigned> seed = record_seed(wb)) record.seed(*seed);
    GaRequest request = given;
    if (request.dependent < 0) {
        host.dialogs.alert("No Dependent Variable Selected!", "", "");
        return;
    }
    // For this run only: the counters keep what they show for the next one.
    request.to = std::min(request.to, d.variables[request.dependent].count);
    if (request.to < request.from) {
        host.dialogs.alert("From Value Greater than to Value!",
                           "(or at least it is after to was adjusted to the dependent",
                           "variables number of observations)");
        return;
    }
    request.independents.clear();
    for (int v : given.independents)
        if (v != request.dependent) request.independents.push_back(v);
    if (request.independents.empty()) {
        host.dialogs.alert("No Independent Variable(s) Selected!", "", "");
        return;
    }
    GaRows rows = ga_rows(wb.view(), request.dependent, request.independents, request.from, request.to);
    if (rows.count == 0) {
        host.dialogs.alert("No Observation in Range without Missing Values!",
                           "(the dependent and every independent variable", "must be there)");
        return;
    }

    if (view) view->set_controls_active(false);
    host.state.show_status("GA Fitting (this may take awhile ...)");
    GaResult result = run_ga_fit(wb, host.state, view, request, rows);
    switch (result.status) {
        case GA_NO_MEMORY:
            if (view) view->set_controls_active(true);
            host.dialogs.alert("Not enough memory to build GA Pool", "", "");
            return;
        case GA_ABORTED:
            if (view) {
                view->clear_chart();
                view->set_controls_active(true);
            }
            wb.out.print_linef("abort", "GA Fit was aborted at cycle %d", result.cycle);
            record.aborted("GA Fit was aborted at cycle " + std::to_string(result.cycle));
            return;
        case GA_DONE: break;
    }
    // Every string's predictions overflowed: the best of them is an arbitrary one.
    if (!std::isfinite(result.error)) {
        if (view) view->set_controls_active(true);
        host.dialogs.alert("GA Fit failed: no string has a finite error!",
                           "(its predictions are beyond single precision;",
                           "nothing was printed or stored)");
        host.state.show_status("Waiting for GA variables");
        return;
    }
    print_ga_equation(wb, request);
    print_ga_settings(wb, request.from, request.to);
    print_ga_estimates(wb, request, result.model);
    store_ga_fitted(wb, host, request, result.model);
    if (view) view->set_controls_active(true);
    host.state.show_status("Waiting for GA variables");
}
