#include "script/script_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "app/command_line.h"
#include "core/file_ptr.h"
#include "core/numbers.h"
#include "data/ascii_import.h"
#include "data/commands.h"
#include "data/data_file.h"
#include "data/generate.h"
#include "data/input.h"
#include "data/zvd_file.h"
#include "fit/ga_fit.h"
#include "fit/nn_fit.h"
#include "graph/gnuplot.h"
#include "graph/plot.h"
#include "output/logs.h"
#include "stats/anova.h"
#include "stats/correlation.h"
#include "stats/filters.h"
#include "stats/regression.h"
#include "stats/summarize.h"
#include "stats/tests.h"

void Batch::fail(const char* format, ...) {
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    dialogs.report(text, "", "");
    dialogs.failed = true;
}

namespace {

LogKind log_kind(const std::string& word) {
    return word == "tex" ? LOG_TEX : word == "html" ? LOG_HTML : LOG_STANDARD;
}

void run_file_command(Batch& b, const Args& a, void (*command)(Workbench&, Host&)) {
    b.dialogs.file = a.word(0);
    command(b.wb, b.host);
}

void run_load(Batch& b, const Args& a) { run_file_command(b, a, load_command); }
void run_append(Batch& b, const Args& a) { run_file_command(b, a, append_command); }
void run_save(Batch& b, const Args& a) { run_file_command(b, a, save_command); }

void run_import(Batch& b, const Args& a) {
    const std::string& path = a.word(1);
    FilePtr f = open_data_file(path.c_str());
    if (!f) {
        // The File menu's Import says this, not the command line's option.
        b.dialogs.alert("Could not open requested file for reading", "", "");
        return;
    }
    if (a.word(0) == "columns")
        ascii_import_columns(b.wb, b.host, f.release(), path.c_str());
    else
        ascii_import_rows(b.wb, b.host, f.release(), path.c_str());
    notify_dataset_changed(b.wb, REFRESH_ALL);
}

// Scripts never view a file.
class NoViewer : public FileViewer {
public:
    bool show_file(const char*) override { return false; }
};

// What the log's settings window does when the control is used.
void log_setting(Batch& b, LogKind kind, LogControl control, bool button, const char* file_name) {
    NoViewer viewer;
    log_settings_action(b.wb, b.host, viewer, LogSettingsRequest{kind, control, button, file_name});
}

void run_log(Batch& b, const Args& a) {
    log_setting(b, log_kind(a.word(0)), LOG_FILE_NAME, false, a.word(1).c_str());
}

void set_log_flag(Batch& b, const Args& a, LogControl checkbutton) {
    LogKind kind = log_kind(a.word(0));
    const LogEntry& e = b.wb.out.logs.log[kind];
    if (!log_window_state(e).logging_available) {
        b.fail(e.error ? "the %s log stopped at a failed write (log %s FILE again)"
                       : "the %s log has no file yet (log %s FILE first)",
               a.word(0).c_str(), a.word(0).c_str());
        return;
    }
    log_setting(b, kind, checkbutton, a.word(1) == "on", "");
}

void run_logging(Batch& b, const Args& a) { set_log_flag(b, a, LOG_LOGGING); }
void run_verbose(Batch& b, const Args& a) { set_log_flag(b, a, LOG_VERBOSE); }

void run_set(Batch& b, const Args& a) {
    std::string line = a.word(0) + " " + a.word(1) + "\n";
    FilePtr f(fmemopen(line.data(), line.size(), "r"));
    read_preferences(f.get(), b.wb.prefs, b.wb.out);
}

void run_prefs(Batch& b, const Args& a) {
    if (a.word(0) == "defaults") {
        set_default_preferences(b.wb.prefs);
        return;
    }
    char path[TEXT_SIZE];
    FilePtr f(preferences_file_path(path) ? fopen(path, "r") : nullptr);
    if (!f) {
        b.dialogs.alert("Very Strange: I can't load your .zorvatrc file!", "", "");
        return;
    }
    read_preferences(f.get(), b.wb.prefs, b.wb.out);
}

void run_answer(Batch& b, const Args& a) { b.dialogs.answer = a.word(0); }

// Variable names to slots, in the order of the dataset as a list box gives them;
// false (and the script stops) at a name the dataset does not hold.
bool variables(Batch& b, const Words& names, std::vector<int>& slots) {
    const Dataset& d = b.wb.data;
    std::vector<bool> chosen(d.variable_count, false);
    for (const std::string& name : names) {
        int found = -1;
        for (int v = 0; v < d.variable_count && found < 0; v++)
            if (name == d.variables[v].name) found = v;
        if (found < 0) {
            b.fail("no variable named \"%s\"", name.c_str());
            return false;
        }
        chosen[found] = true;
    }
    for (int v = 0; v < d.variable_count; v++)
        if (chosen[v]) slots.push_back(v);
    return true;
}

// From and To as the window's counters would hold them.
void range(Batch& b, const Args& a, int* from, int* to) {
    RangeCounters r = range_counters_for(b.wb.data);
    *from = within_counters(b.wb.data, a.from.value_or(r.from_value));
    *to = within_counters(b.wb.data, a.to.value_or(r.to_value));
}

void run_summarize(Batch& b, const Args& a) {
    SummarizeRequest request;
    if (!variables(b, a.slots[0], request.variables)) return;
    range(b, a, &request.from, &request.to);
    summarize(b.wb, b.host, request);
}

void run_correlate(Batch& b, const Args& a) {
    CorrelationRequest request;
    if (!variables(b, a.slots[0], request.variables)) return;
    range(b, a, &request.from, &request.to);
    correlate(b.wb, b.host, request);
}

void run_regress(Batch& b, const Args& a) {
    RegressionRequest request;
    std::vector<int> dependent;
    if (!variables(b, a.slots[0], dependent) || !variables(b, a.slots[1], request.independents))
        return;
    request.dependent = dependent[0];
    range(b, a, &request.from, &request.to);
    if (a.fitted)
        snprintf(request.fitted.name, sizeof request.fitted.name, "%s", a.fitted->c_str());
    request.fitted.overwrite = a.overwrite;
    regression_go(b.wb, b.host, request);
}

// The ANOVA window: the listed groups, and with a block variable two-way.
void run_anova(Batch& b, const Args& a) {
    AnovaRequest request;
    if (!variables(b, a.slots[0], request.variables)) return;
    if (a.block) {
        std::vector<int> block;
        if (!variables(b, Words{*a.block}, block)) return;
        request.mode = ANOVA_TWO_WAY;
        request.block = block[0];
        request.categories = counter_value(a.categories.value_or(5), 1, MAX_CATEGORIES);
    }
    range(b, a, &request.from, &request.to);
    anova_go(b.wb, b.host, request);
}

std::string check_anova(const Args& a) {
    return a.categories && !a.block ? "categories only after block" : "";
}

// The two lists of a test window, or its one list when there is no second slot.
bool test_request(Batch& b, const Args& a, TestRequest& request) {
    std::vector<int> first, second;
    if (!variables(b, a.slots[0], first)) return false;
    if (a.slots.size() > 1 && !variables(b, a.slots[1], second)) return false;
    request.first = first[0];
    if (!second.empty()) request.second = second[0];
    range(b, a, &request.from, &request.to);
    return true;
}

// The null-probability counter runs from 0.01 to 0.99.
double null_probability(const Args& a) {
    double p = a.p ? strtod(a.p->c_str(), nullptr) : 0.5;
    return p < 0.01 ? 0.01 : p > 0.99 ? 0.99 : p;
}

std::string check_signtest(const Args& a) {
    if (!a.p) return "";
    char* end;
    double p = strtod(a.p->c_str(), &end);
    return a.p->empty() || *end || std::isnan(p) ? "a number after \"p\"" : "";
}

void run_signtest(Batch& b, const Args& a) {
    TestRequest request;
    if (!test_request(b, a, request)) return;
    request.null_p = null_probability(a);
    sign_test_go(b.wb, b.host, request);
}

void run_ttest(Batch& b, const Args& a) {
    TestRequest request;
    if (test_request(b, a, request)) means_test_go(b.wb, b.host, request);
}

void run_durbinwatson(Batch& b, const Args& a) {
    TestRequest request;
    if (test_request(b, a, request)) durbin_watson_go(b.wb, b.host, request);
}

void run_filter(Batch& b, const Args& a, FilterKind kind) {
    FilterRequest request;
    request.kind = kind;
    if (!variables(b, a.slots[0], request.variables)) return;
    range(b, a, &request.from, &request.to);
    filter_go(b.wb, b.host, request);
}

void run_outliers(Batch& b, const Args& a) { run_filter(b, a, FILTER_OUTLIERS); }
void run_detrend(Batch& b, const Args& a) { run_filter(b, a, FILTER_DETREND); }

void run_gafit(Batch& b, const Args& a) {
    GaRequest request;
    std::vector<int> dependent;
    if (!variables(b, a.slots[0], dependent) || !variables(b, a.slots[1], request.independents))
        return;
    request.dependent = dependent[0];
    range(b, a, &request.from, &request.to);
    if (a.fitted) snprintf(request.fitted, sizeof request.fitted, "%s", a.fitted->c_str());
    request.overwrite = a.overwrite;
    start_ga_fit(b.wb, b.host, nullptr, request);
}

void run_nnfit(Batch& b, const Args& a) {
    NnRequest request;
    std::vector<int> output;
    if (!variables(b, a.slots[0], output) || !variables(b, a.slots[1], request.inputs)) return;
    request.output = output[0];
    range(b, a, &request.from, &request.to);
    // Held like the window's Hidden counter, for the fits that follow too.
    Preferences& p = b.wb.prefs;
    if (a.hidden) p.nn_hidden_nodes = counter_value(*a.hidden, 1, MAX_HIDDEN);
    request.hidden = p.nn_hidden_nodes;
    if (a.fitted) snprintf(request.fitted, sizeof request.fitted, "%s", a.fitted->c_str());
    request.overwrite = a.overwrite;
    run_nn_fit(b.wb, b.host, nullptr, request);
}

std::string check_seed(const Args& a) {
    const std::string& w = a.word(0);
    bool digits =
        !w.empty() && w.size() <= 10 && w.find_first_not_of("0123456789") == std::string::npos;
    if (digits && strtoull(w.c_str(), nullptr, 10) <= 4294967295ULL) return "";
    return "a whole number from 0 to 4294967295 after seed";
}

// The fits and Generate's rand draw from the C library's one stream.
void run_seed(Batch&, const Args& a) { srand((unsigned)strtoul(a.word(0).c_str(), nullptr, 10)); }

void run_describe(Batch& b, const Args&) { describe_command(b.wb, b.host); }

void run_label(Batch& b, const Args& a) {
    b.dialogs.text = a.word(0);
    label_command(b.wb, b.host);
}

void run_list(Batch& b, const Args& a) {
    ListRequest request;
    if (!variables(b, a.slots[0], request.slots)) return;
    range(b, a, &request.from, &request.to);
    list_variables(b.wb, b.host, request);
}

// Drop's list, one variable after the other: All OBS, or In Range with from and to.
std::string check_drop(const Args& a) {
    return a.from.has_value() == a.to.has_value() ? "" : "both from and to after drop, or neither";
}

std::string check_set(const Args& a) {
    if (is_preference_key(a.word(0).c_str())) return "";
    return "a preferences key after set, not \"" + a.word(0) + "\"";
}

void run_drop(Batch& b, const Args& a) {
    std::vector<int> slots;
    if (!variables(b, a.slots[0], slots)) return;
    int from, to;
    range(b, a, &from, &to);
    for (const std::string& name : a.slots[0]) {
        std::vector<int> one;
        // Slots move as variables go, so each name is looked up again.
        if (!variables(b, Words{name}, one)) return;
        DropRequest request{one[0], !a.from.has_value(), from, to};
        drop_selected(b.wb, b.host, request);
        if (b.dialogs.failed) return;
    }
}

void run_rename(Batch& b, const Args& a) {
    std::vector<int> slot;
    if (!variables(b, a.slots[0], slot)) return;
    b.dialogs.text = a.word(1);
    rename_variable(b.wb, b.host, slot[0]);
}

// The Input window's Done. The values are the lines of a file, one observation
// each, as a recorded session writes them beside its record.
void run_input(Batch& b, const Args& a) {
    FilePtr f(fopen(a.word(1).c_str(), "r"));
    if (!f) {
        b.fail("cannot read the values file %s", a.word(1).c_str());
        return;
    }
    InputRequest request{a.word(0), a.desc.value_or(""), {}};
    std::string line;
    for (int c; (c = getc(f.get())) != EOF;) {
        if (c != '\n') {
            line += (char)c;
            continue;
        }
        request.lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) request.lines.push_back(line);
    read_input_window(b.wb, b.host, request);
}

// One option of the program's command line, run as start-up runs it.
void run_startup(Batch& b, const Args& a) {
    std::vector<char*> argv{const_cast<char*>("zorvat")};
    for (const std::string& word : a.slots[0]) argv.push_back(const_cast<char*>(word.c_str()));
    run_command_line(b.wb, b.host, (int)argv.size(), argv.data());
}

// The calculator's keys as a script names them.
struct CalculatorKey {
    const char* word;
    void (*press)(Workbench&, Calculator&);
};

const CalculatorKey CALCULATOR_KEYS[] = {
    {"+", [](Workbench&, Calculator& c) { press_operator(c, OPERATOR_ADD); }},
    {"-", [](Workbench&, Calculator& c) { press_operator(c, OPERATOR_SUBTRACT); }},
    {"x", [](Workbench&, Calculator& c) { press_operator(c, OPERATOR_MULTIPLY); }},
    {"/", [](Workbench&, Calculator& c) { press_operator(c, OPERATOR_DIVIDE); }},
    {"<", [](Workbench&, Calculator& c) { press_erase(c); }},
    {"go", [](Workbench& wb, Calculator& c) { press_go(wb, c); }},
    {"(current)", [](Workbench&, Calculator& c) { choose_operand(c, list_operand()); }},
    {"lag1", [](Workbench&, Calculator& c) { shift_operand(c, -1); }},
    {"forw1", [](Workbench&, Calculator& c) { shift_operand(c, 1); }},
    {"log", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_LOG); }},
    {"%total", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_PERCENT); }},
    {"lag", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_LAG); }},
    {"=obs", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_OBS); }},
    {"rand", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_RAND); }},
    {"1stdif", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_DIFFERENCE); }},
    {"sqrt", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_SQRT); }},
    {"^2", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_SQUARE); }},
    {"missing", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_MISSING); }},
    {"zero", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_ZERO); }},
};

const CalculatorKey* calculator_key(const std::string& word) {
    for (const CalculatorKey& k : CALCULATOR_KEYS)
        if (word == k.word) return &k;
    return nullptr;
}

bool is_number_word(const std::string& word) {
    return !word.empty() && word.find_first_not_of("0123456789.") == std::string::npos;
}

// "from=N" or "to=N": the counter moved to N between two keys.
bool counter_move(const std::string& word, const char* counter, int* n) {
    size_t len = strlen(counter);
    return word.compare(0, len, counter) == 0 && parse_whole_number(word.substr(len), n);
}

// The script's From and To at once. The window moves one counter at a time, and
// a From moved past the current To snaps back to it, so To goes first then; a
// From given alone past To takes To with it.
bool move_calculator_range(Workbench& wb, Calculator& c, const Args& a) {
    int from = a.from.value_or(c.from);
    int to = a.to.value_or(std::max(c.to, from));
    if (from > c.to) return move_to(wb, c, to) && move_from(wb, c, from);
    return move_from(wb, c, from) && move_to(wb, c, to);
}

// Both given, the window could not hold them the wrong way round.
std::string check_generate(const Args& a) {
    return a.from && a.to && *a.from > *a.to ? "from N no greater than to N after generate" : "";
}

// The Generate window: opened, From and To moved, the keys pressed in order (a
// number is typed digit by digit; any other word that is no key chooses that
// variable as the operand, and "var NAME" chooses one whose name is a key; from=N
// and to=N move the counters between keys), then Write under the name. With
// "continue" the window stays open from the last generate: its list goes on.
void run_generate(Batch& b, const Args& a) {
    Workbench& wb = b.wb;
    Calculator& c = b.wb.calculator;  // kept for a "generate ... continue"
    if (!a.more || c.lines.empty()) reset_calculator(wb, c);
    if (!move_calculator_range(wb, c, a)) {
        b.dialogs.alert("Cannot Move the Range", "Running low on Memory", "");
        return;
    }
    const Words& keys = a.slots[1];
    for (size_t i = 0; i < keys.size(); i++) {
        const std::string& word = keys[i];
        bool named = word == "var" && i + 1 < keys.size();
        int moved;
        bool from = counter_move(word, "from=", &moved);
        if (from || counter_move(word, "to=", &moved)) {
            if (!(from ? move_from(wb, c, moved) : move_to(wb, c, moved))) {
                b.dialogs.alert("Cannot Move the Range", "Running low on Memory", "");
                return;
            }
        } else if (named) {
            std::vector<int> slot;
            if (!variables(b, Words{keys[++i]}, slot)) return;
            choose_operand(c, variable_operand(slot[0]));
        } else if (const CalculatorKey* key = calculator_key(word)) {
            key->press(wb, c);
        } else if (is_number_word(word)) {
            for (char digit : word) digit == '.' ? press_point(c) : press_digit(c, digit);
        } else {
            std::vector<int> slot;
            if (!variables(b, Words{word}, slot)) return;
            choose_operand(c, variable_operand(slot[0]));
        }
    }
    write_values(wb, b.host, c, WriteRequest{a.word(0), a.desc.value_or("")}, false);
}

// "FROM:TO", an axis range with Auto off.
bool axis_range(const std::string& word, double* from, double* to) {
    size_t colon = word.find(':', 1);
    if (colon == std::string::npos) return false;
    char *end1, *end2;
    std::string lo = word.substr(0, colon), hi = word.substr(colon + 1);
    *from = strtod(lo.c_str(), &end1);
    *to = strtod(hi.c_str(), &end2);
    return !lo.empty() && !hi.empty() && !*end1 && !*end2 && std::isfinite(*from) &&
           std::isfinite(*to);
}

// "L:P,L:P...": the line and point style of each Y variable, 0 to 7.
bool plot_styles(const std::string& word, std::vector<std::pair<int, int>>* styles) {
    size_t start = 0;
    while (start <= word.size()) {
        size_t comma = word.find(',', start);
        std::string one = word.substr(start, comma == std::string::npos ? comma : comma - start);
        size_t colon = one.find(':');
        int line, point;
        if (colon == std::string::npos || !parse_whole_number(one.substr(0, colon), &line) ||
            !parse_whole_number(one.substr(colon + 1), &point) || line < 0 || line > 7 ||
            point < 0 || point > 7)
            return false;
        styles->push_back({line, point});
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
    return false;
}

std::string check_graph(const Args& a) {
    double lo, hi;
    std::vector<std::pair<int, int>> styles;
    if (a.xrange && !axis_range(*a.xrange, &lo, &hi)) return "FROM:TO after \"xrange\"";
    if (a.yrange && !axis_range(*a.yrange, &lo, &hi)) return "FROM:TO after \"yrange\"";
    if (a.styles && !plot_styles(*a.styles, &styles))
        return "LINE:POINT,... (each 0 to 7) after \"styles\"";
    return "";
}

// Go! in the graph window. gnuplot runs for this one graph without a screen
// terminal, so a graph goes only into its saved file, which the save reports on
// itself (a gnuplot that cannot be run never answers it).
void run_graph(Batch& b, const Args& a, GraphMode mode) {
    GraphRequest r;
    std::vector<int> ys, xs;
    if (mode == GRAPH_HISTOGRAM) {
        if (!variables(b, a.slots[0], xs)) return;
    } else if (!variables(b, a.slots[0], ys) || !variables(b, Words{*a.vs}, xs)) {
        return;
    }
    r.x = xs[0];
    r.ny = (int)ys.size();
    r.ys = ys;
    range(b, a, &r.from, &r.to);
    Preferences& p = b.wb.prefs;
    if (a.bars) {  // held as the Bars counter holds it
        PreferenceLimits l = preference_limits(&Preferences::numb_bars);
        p.numb_bars = counter_value(*a.bars, (int)l.lo, (int)l.hi);
    }
    snprintf(r.save_as, sizeof r.save_as, "%s", a.save.value_or("").c_str());
    snprintf(r.format, sizeof r.format, "%s", a.format.value_or(p.graph_output_format).c_str());
    snprintf(r.options, sizeof r.options, "%s", a.options.value_or(p.graph_output_options).c_str());
    snprintf(r.title, sizeof r.title, "%s", a.title.value_or("").c_str());
    snprintf(r.x_label, sizeof r.x_label, "%s", a.xlabel.value_or("").c_str());
    snprintf(r.y_label, sizeof r.y_label, "%s", a.ylabel.value_or("").c_str());
    r.x_auto = !a.xrange || !axis_range(*a.xrange, &r.x_from, &r.x_to);
    r.y_auto = !a.yrange || !axis_range(*a.yrange, &r.y_from, &r.y_to);

    GnuplotSession& s = b.wb.gnuplot;
    s.screen_terminal = false;
    if (!begin_graph_session(b.wb, b.host)) return;
    // The Plot Attributes of each Y variable, in the order of the list.
    std::vector<std::pair<int, int>> styles;
    if (a.styles) plot_styles(*a.styles, &styles);
    for (size_t j = 0; j < styles.size() && j < ys.size(); j++)
        r.styles.push_back(PlotStyle{styles[j].first, styles[j].second});
    if (mode == GRAPH_HISTOGRAM)
        draw_histogram(b.wb, b.host, r);
    else
        plot_variables(b.wb, b.host, r);
    close_gnuplot(s);
}

void run_plot(Batch& b, const Args& a) { run_graph(b, a, GRAPH_PLOT); }
void run_histogram(Batch& b, const Args& a) { run_graph(b, a, GRAPH_HISTOGRAM); }

// Every command a script may use; a new one is one entry here.
const Command COMMANDS[] = {
    {"load", {"FILE"}, {}, "load FILE", run_load},
    {"append", {"FILE"}, {}, "append FILE", run_append},
    {"save", {"FILE"}, {}, "save FILE", run_save},
    {"import", {"columns|rows", "FILE"}, {}, "import columns|rows FILE", run_import},
    {"log", {"standard|tex|html", "FILE"}, {}, "log standard|tex|html FILE", run_log},
    {"logging",
     {"standard|tex|html", "on|off"},
     {},
     "logging standard|tex|html on|off",
     run_logging},
    {"verbose",
     {"standard|tex|html", "on|off"},
     {},
     "verbose standard|tex|html on|off",
     run_verbose},
    {"set", {"KEY", "VALUE"}, {}, "set KEY VALUE", run_set, check_set},
    {"prefs", {"load|defaults"}, {}, "prefs load|defaults", run_prefs},
    {"answer", {"WORD"}, {}, "answer WORD", run_answer},
    {"describe", {}, {}, "describe", run_describe},
    {"label", {"TEXT"}, {}, "label TEXT", run_label},
    {"list", {"NAMES"}, {"from", "to"}, "list VARS [from N] [to N]", run_list},
    {"drop", {"NAMES"}, {"from", "to"}, "drop VARS [from N to N]", run_drop, check_drop},
    {"rename", {"OLD", "NEW"}, {}, "rename OLD NEW", run_rename},
    {"summarize", {"NAMES"}, {"from", "to"}, "summarize VARS [from N] [to N]", run_summarize},
    {"correlate", {"NAMES"}, {"from", "to"}, "correlate VARS [from N] [to N]", run_correlate},
    {"regress",
     {"DEP", "NAMES"},
     {"from", "to", "fitted", "overwrite"},
     "regress DEP VARS [from N] [to N] [fitted NAME [overwrite]]",
     run_regress},
    {"anova",
     {"NAMES"},
     {"block", "categories", "from", "to"},
     "anova VARS [block B [categories C]] [from N] [to N]",
     run_anova,
     check_anova},
    {"signtest",
     {"A", "B"},
     {"p", "from", "to"},
     "signtest A B [p P] [from N] [to N]",
     run_signtest,
     check_signtest},
    {"ttest", {"A", "B"}, {"from", "to"}, "ttest A B [from N] [to N]", run_ttest},
    {"durbinwatson", {"V"}, {"from", "to"}, "durbinwatson V [from N] [to N]", run_durbinwatson},
    {"outliers", {"NAMES"}, {"from", "to"}, "outliers VARS [from N] [to N]", run_outliers},
    {"detrend", {"NAMES"}, {"from", "to"}, "detrend VARS [from N] [to N]", run_detrend},
    {"generate",
     {"NAME", "NAMES"},
     {"from", "to", "desc", "continue"},
     "generate NAME KEY... [from N] [to N] [desc TEXT] [continue]",
     run_generate,
     check_generate},
    {"plot",
     {"NAMES"},
     {"vs", "from", "to", "save", "title", "xlabel", "ylabel", "xrange", "yrange", "format",
      "options", "styles"},
     "plot YVARS vs X [from N] [to N] [save FILE] [GRAPH SETTINGS]",
     run_plot,
     check_graph},
    {"histogram",
     {"X"},
     {"bars", "from", "to", "save", "title", "xlabel", "ylabel", "xrange", "format", "options"},
     "histogram X [bars N] [from N] [to N] [save FILE] [GRAPH SETTINGS]",
     run_histogram,
     check_graph},
    {"input", {"NAME", "FILE"}, {"desc"}, "input NAME FILE [desc TEXT]", run_input},
    {"startup", {"NAMES"}, {}, "startup OPTION [FILE]", run_startup},
    {"gafit",
     {"DEP", "NAMES"},
     {"from", "to", "fitted", "overwrite"},
     "gafit DEP VARS [from N] [to N] [fitted NAME [overwrite]]",
     run_gafit},
    {"nnfit",
     {"OUT", "NAMES"},
     {"hidden", "from", "to", "fitted", "overwrite"},
     "nnfit OUT VARS [hidden H] [from N] [to N] [fitted NAME [overwrite]]",
     run_nnfit},
    {"seed", {"N"}, {}, "seed N", run_seed, check_seed},
};

}  // namespace

const Command* find_command(const std::string& name) {
    for (const Command& c : COMMANDS)
        if (name == c.name) return &c;
    return nullptr;
}

bool is_script_keyword(const std::string& word) {
    for (const Command& c : COMMANDS)
        for (const char* k : c.keywords)
            if (word == k) return true;
    return false;
}

std::string command_names() {
    std::string names;
    for (const Command& c : COMMANDS) names += std::string(names.empty() ? "" : ", ") + c.name;
    return names;
}
