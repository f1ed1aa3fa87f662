/*
 * Runs a script of one-line commands without windows. The script is first parsed completely: each
 * line is split into words, matched to an entry of the command table and stored with its
 * arguments, so a syntax fault anywhere means nothing runs. The stored commands then run in order
 * on one shared workbench, by filling the same requests the windows would fill or by preparing the
 * text or file a dialog will ask for. Dialog boxes turn into lines on the error stream, and the
 * failed flag they set is what ends the run after the current command.
 */
#include "app/batch.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/workbench.h"
#include "data/ascii_import.h"
#include "data/commands.h"
#include "data/generate.h"
#include "data/zvd_file.h"
#include "graph/gnuplot.h"
#include "graph/plot.h"
#include "output/logs.h"
#include "stats/correlation.h"
#include "stats/regression.h"
#include "stats/summarize.h"

namespace {

using Words = std::vector<std::string>;

struct Line {
    int number;
    Words words;
};

// Splits a line into words: blanks separate, double quotes hold blanks, "#"
// outside quotes starts a comment.
bool split_line(const std::string& text, Words& words, std::string& error) {
    // On failure, error holds a phrase that parse_script prints after "expected", and words keeps
    // whatever was split before the fault.
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // There is no escape for a quote inside quotes: the next one closes the word. The
            // closing quote must stand on the same line.
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos) {
                error = "a closing double quote";
                return false;
            }
            // An empty pair of quotes still gives a word, the empty one, so a script can pass an
            // empty argument.
            words.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            // A quote or "#" ends a bare word even without a blank before it: ab"c d" gives the
            // two words ab and c d, and x#y gives x alone.
            size_t end = text.find_first_of(" \t\r\"#", i);
            if (end == std::string::npos) end = text.size();
            words.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// What a command line says once parsed against its syntax.
struct Args {
    std::vector<Words> slots;  // one entry per positional slot
    // An empty optional means the option was not given, which lets the run functions fall back on
    // the counters' own values and lets check_drop see a missing half.
    std::optional<int> from, to, bars;
    std::optional<std::string> save, fitted, vs, desc;
    bool overwrite = false;

    // Index 0 exists because parse_args refuses a line that leaves a slot empty.
    const std::string& word(int slot) const { return slots[slot][0]; }
};

class Batch;

// One entry of the command table: the syntax that parse_args reads, plus the function run_batch
// calls once the whole script has been accepted.
struct Command {
    const char* name;
    // Positional slots after the name: NAMES takes one word or more, a|b|c one of
    // those words, anything else exactly one word.
    std::vector<const char*> slots;
    // Keywords allowed after the slots: from, to, bars, save, fitted, overwrite, vs,
    // desc.
    std::vector<const char*> keywords;
    const char* usage;
    // Gets no result back: a command reports failure by setting the failed flag of the batch's
    // dialogs.
    void (*run)(Batch&, const Args&);
    // What the words alone must satisfy beyond the syntax; empty when they do.
    std::string (*check)(const Args&) = nullptr;
};

bool is_keyword(const std::string& w, const std::vector<const char*>& allowed) {
    for (const char* k : allowed)
        if (w == k) return true;
    return false;
}

// Reads a whole decimal number; out stays untouched when the word is refused.
bool parse_int(const std::string& w, int* out) {
    char* end;
    long v = strtol(w.c_str(), &end, 10);
    // The empty word needs its own test because strtol stops at its end without complaint. The
    // bounds keep the value inside an int, and they also refuse an overflow, which strtol returns
    // as the largest or smallest long.
    if (w.empty() || *end || v < -1000000000 || v > 1000000000) return false;
    *out = (int)v;
    return true;
}

// Fills args from the words after the command name; false with what was expected.
bool parse_args(const Command& c, const Words& words, Args& args, std::string& error) {
    // Word 0 is the command's name.
    size_t i = 1;
    for (const char* slot : c.slots) {
        Words taken;
        // The list runs up to the first keyword of this command, so in "list a b from 3" it holds
        // a and b. Quotes are gone by now, so a variable named like such a keyword ends the list
        // too.
        if (strcmp(slot, "NAMES") == 0) {
            while (i < words.size() && !is_keyword(words[i], c.keywords)) taken.push_back(words[i++]);
        } else if (i < words.size()) {
            if (strchr(slot, '|')) {
                // Bars on both sides compare whole words: "|columns|rows|" contains "|rows|" but
                // not "|row|".
                std::string choices = std::string("|") + slot + "|";
                if (choices.find("|" + words[i] + "|") == std::string::npos) {
                    error = std::string("one of ") + slot + " after " + c.name;
                    return false;
                }
            }
            taken.push_back(words[i++]);
        }
        // Reached when the line ends too early, or when a keyword comes straight after the
        // command, as in "list from 3".
        if (taken.empty()) {
            error = std::string("usage: ") + c.usage;
            return false;
        }
        args.slots.push_back(taken);
    }
    // Keywords may come in any order, and a repeated one overwrites the earlier value.
    while (i < words.size()) {
        const std::string& k = words[i++];
        if (!is_keyword(k, c.keywords)) {
            error = "unexpected \"" + k + "\"; usage: " + c.usage;
            return false;
        }
        // The one keyword without a value; the others take the next word below.
        if (k == "overwrite") {
            args.overwrite = true;
            continue;
        }
        if (i >= words.size()) {
            error = "a value after \"" + k + "\"";
            return false;
        }
        // The value is taken as it stands, even if it is itself a keyword: "save from" saves under
        // the name from.
        const std::string& value = words[i++];
        // Whole-number options get a pointer to their field; null sends the value to one of the
        // text options, where vs is what remains after save, fitted and desc.
        std::optional<int>* number = k == "from" ? &args.from : k == "to" ? &args.to
                                   : k == "bars" ? &args.bars : nullptr;
        if (number) {
            int n;
            if (!parse_int(value, &n)) {
                error = "a whole number after \"" + k + "\"";
                return false;
            }
            *number = n;
        } else {
            (k == "save" ? args.save : k == "fitted" ? args.fitted : k == "desc" ? args.desc
                                                                                : args.vs) = value;
        }
    }
    // Keywords are optional except vs: a command that lists it cannot run without it.
    for (const char* k : c.keywords)
        if (strcmp(k, "vs") == 0 && !args.vs) {
            error = std::string("usage: ") + c.usage;
            return false;
        }
    return true;
}

// Boxes become lines on the error stream; a refusal stops the script.
class BatchDialogs : public Dialogs {
public:
    FILE* err = stderr;
    const char* script = "";
    int line = 0;
    // Set by an alert, by a question or input box without a prepared reply, and by Batch::fail.
    // Nothing clears it, and run_batch looks at it after each command.
    bool failed = false;
    std::optional<std::string> answer;  // for the next question
    std::optional<std::string> file;    // what the file selector returns
    std::optional<std::string> text;    // what the next input box returns

    // Prints "script:line: text", with the parts that are neither null nor empty joined by " / ".
    void report(const char* l1, const char* l2, const char* l3) {
        std::string text;
        for (const char* part : {l1, l2, l3}) {
            if (!part || !*part) continue;
            if (!text.empty()) text += " / ";
            text += part;
        }
        fprintf(err, "%s:%d: %s\n", script, line, text.c_str());
        // Flushed at once so that the message keeps its place among the output when both streams
        // go to the same terminal or file.
        fflush(err);
    }
    // Of the three plain boxes only this one stops the script; warn and message just print.
    void alert(const char* l1, const char* l2, const char* l3) override {
        report(l1, l2, l3);
        failed = true;
    }
    void warn(const char* l1, const char* l2, const char* l3) override { report(l1, l2, l3); }
    void message(const char* l1, const char* l2, const char* l3) override { report(l1, l2, l3); }
    // Returns the number of the chosen button, counted from 1. The prepared answer is compared
    // with the button texts without regard to case.
    int choice(const char* l1, const char* l2, const char* l3, const char* b1, const char* b2,
               const char* b3) override {
        const char* buttons[] = {b1, b2, b3};
        if (answer)
            for (int b = 0; b < 3; b++)
                if (buttons[b] && strcasecmp(buttons[b], answer->c_str()) == 0) {
                    // An answer serves one question; a second question in the same command counts
                    // as unanswered.
                    answer.reset();
                    return b + 1;
                }
        // Unlike report, this reads all three lines directly, so the caller must pass empty
        // strings rather than null.
        std::string question = std::string(l1) + (*l2 ? std::string(" / ") + l2 : "") +
                               (*l3 ? std::string(" / ") + l3 : "");
        char text[TEXT_SIZE];
        snprintf(text, sizeof text, "%s question: %s (answer %s, %s or %s)",
                 answer ? "answer does not fit the" : "unanswered", question.c_str(), b1, b2, b3);
        report(text, "", "");
        failed = true;
        // The safest button: every question's last one declines.
        return 3;
    }
    std::optional<std::string> input(const char* msg, const char*) override {
        // Hands over the text a run function left just before calling the command, once; a further
        // input box in the same command fails.
        if (text) {
            std::optional<std::string> given = text;
            text.reset();
            return given;
        }
        report(msg, "(batch mode cannot answer this)", "");
        failed = true;
        return std::nullopt;
    }
    std::optional<std::string> select_file(int, const char*, const char*, const char*) override {
        // Gives the path set by run_file_command once. Later calls return nothing, as if no file
        // had been chosen.
        std::optional<std::string> chosen = file;
        file.reset();
        return chosen;
    }
};

// There is no status line, busy cursor or Abort button to serve here, so the callbacks do nothing
// and a running command is not interrupted through poll.
class BatchState : public CommandState {
public:
    void show_status(const char*) override {}
    void enter_busy() override {}
    void leave_busy() override {}
    void show_abort(const char*) override {}
    void poll() override {}
    void hide_abort() override {}
};

// Everything the commands of one script share: data, preferences, logs and the gnuplot session
// live in the workbench and carry over from line to line.
class Batch {
public:
    Workbench wb;
    BatchDialogs dialogs;
    BatchState state;
    // Built from the two members above, which must stay declared before it because members are
    // initialised in the order of their declaration.
    Host host{dialogs, state};

    // Stops the script with a message of the runner's own.
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // A longer message is cut to fit rather than refused.
        char text[TEXT_SIZE];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        dialogs.report(text, "", "");
        dialogs.failed = true;
    }
};

LogKind log_kind(const std::string& word) {
    return word == "tex" ? LOG_TEX : word == "html" ? LOG_HTML : LOG_STANDARD;
}

// Leaves the path where select_file will find it, then runs the menu's command, so a script takes
// the same route as a user picking a file.
void run_file_command(Batch& b, const Args& a, void (*command)(Workbench&, Host&)) {
    b.dialogs.file = a.word(0);
    command(b.wb, b.host);
}

void run_load(Batch& b, const Args& a) { run_file_command(b, a, load_command); }
void run_append(Batch& b, const Args& a) { run_file_command(b, a, append_command); }
void run_save(Batch& b, const Args& a) { run_file_command(b, a, save_command); }

void run_import(Batch& b, const Args& a) {
    const std::string& path = a.word(1);
    FILE* f = fopen(path.c_str(), "r");
    if (!f) {
        // The File menu's Import says this, not the command line's option.
        b.dialogs.alert("Could not open requested file for reading", "", "");
        return;
    }
    if (a.word(0) == "columns")
        ascii_import_columns(b.wb, b.host, f, path.c_str());
    else
        ascii_import_rows(b.wb, b.host, f, path.c_str());
    refresh_graph_variables(b.wb, REFRESH_ALL);
}

// Scripts never view a file.
class NoViewer : public FileViewer {
public:
    int show_file(const char*) override { return 0; }
};

// The settings window's object of the given unit (1 Logging, 2 Verbose, 3 File:).
void log_setting(Batch& b, LogKind kind, int unit, int button, const char* file_name) {
    NoViewer viewer;
    // The object number holds the log in its tens and the unit in its ones: kind 0 with unit 3
    // gives 13, kind 2 with unit 1 gives 31.
    LogSettingsRequest request{10 * (kind + 1) + unit, button, file_name};
    log_settings_action(b.wb, b.host, viewer, request);
}

void run_log(Batch& b, const Args& a) {
    log_setting(b, log_kind(a.word(0)), 3, 0, a.word(1).c_str());
}

void set_log_flag(Batch& b, const Args& a, int unit) {
    LogKind kind = log_kind(a.word(0));
    // Checked here so that the script stops with a message naming the log and the command that
    // gives it a file.
    if (!log_window_state(b.wb.out.logs.log[kind]).logging_available) {
        b.fail("the %s log has no file yet (log %s FILE first)", a.word(0).c_str(),
               a.word(0).c_str());
        return;
    }
    log_setting(b, kind, unit, a.word(1) == "on", "");
}

void run_logging(Batch& b, const Args& a) { set_log_flag(b, a, 1); }
void run_verbose(Batch& b, const Args& a) { set_log_flag(b, a, 2); }

void run_set(Batch& b, const Args& a) {
    // Makes a one-line preferences file in memory, so that a setting is read by the same code as
    // the real file. The stream works on this string's own buffer, so the string must outlive it.
    std::string line = a.word(0) + " " + a.word(1) + "\n";
    FILE* f = fmemopen(line.data(), line.size(), "r");
    read_preferences(f, b.wb.prefs, b.wb.out);
    fclose(f);
}

void run_prefs(Batch& b, const Args& a) {
    if (a.word(0) == "defaults") {
        set_default_preferences(b.wb.prefs, b.wb.geometry);
        return;
    }
    const char* home = getenv("HOME");
    char path[TEXT_SIZE];
    // A cut path would name some other file.
    bool fits = home && snprintf(path, sizeof path, "%s/.zorvatrc", home) < (int)sizeof path;
    // A missing HOME, a path that was cut and a file that cannot be opened all end in the same
    // alert, which stops the script.
    FILE* f = fits ? fopen(path, "r") : nullptr;
    if (!f) {
        b.dialogs.alert("Very Strange: I can't load your .zorvatrc file!", "", "");
        return;
    }
    read_preferences(f, b.wb.prefs, b.wb.out);
    fclose(f);
}

// Kept for the next command that is not itself an answer; of two answers in a row the last one
// counts.
void run_answer(Batch& b, const Args& a) { b.dialogs.answer = a.word(0); }

// Variable names to slots, in the order of the dataset as a list box gives them;
// false (and the script stops) at a name the dataset does not hold.
bool variables(Batch& b, const Words& names, std::vector<int>& slots) {
    const Dataset& d = b.wb.data;
    // Marking the variables first and collecting them afterwards gives dataset order without
    // duplicates: in a dataset a, b, c the names "c a c" give slots 0 and 2.
    std::vector<bool> chosen(d.variable_count, false);
    for (const std::string& name : names) {
        int found = -1;
        // Stops at the first variable with that name; the comparison minds upper and lower case.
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

// A counter holds no value outside its bounds; the procedures rely on that.
int counter_value(int value, int lower, int upper) {
    // With bounds 1 and 50, a value of 80 becomes 50 and 0 becomes 1. Should the bounds ever
    // cross, the lower one wins.
    if (value > upper) value = upper;
    return value < lower ? lower : value;
}

// From and To as the window's counters would hold them.
void range(Batch& b, const Args& a, int* from, int* to) {
    // A missing From or To takes the value the counters would show for the present dataset. Given
    // and default values alike then pass through within_counters.
    RangeCounters r = range_counters_for(b.wb.data);
    *from = within_counters(b.wb.data, a.from.value_or(r.from_value));
    *to = within_counters(b.wb.data, a.to.value_or(r.to_value));
}

void run_summarize(Batch& b, const Args& a) {
    SummarizeRequest request;
    // The lookup has already reported the unknown name and set the failed flag, so returning is
    // enough; the other procedures do the same.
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
    // The DEP slot takes exactly one word, so a successful lookup leaves exactly one element here.
    request.dependent = dependent[0];
    range(b, a, &request.from, &request.to);
    if (a.fitted) snprintf(request.fitted.name, sizeof request.fitted.name, "%s", a.fitted->c_str());
    request.fitted.overwrite = a.overwrite;
    regression_go(b.wb, b.host, request);
}

void run_describe(Batch& b, const Args&) { describe_command(b.wb, b.host); }

void run_label(Batch& b, const Args& a) {
    // Prepared for the input box that the label command opens, which would otherwise stop the
    // script.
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
    // One bound alone is refused while the script is parsed. The returned phrase completes the
    // "expected" message, and an empty one means the line is accepted.
    return a.from.has_value() == a.to.has_value() ? "" : "both from and to after drop, or neither";
}

std::string check_set(const Args& a) {
    // Testing the key during parsing lets a misspelt one stop the script before its first command
    // runs; the value is not examined here.
    if (is_preference_key(a.word(0).c_str())) return "";
    return "a preferences key after set, not \"" + a.word(0) + "\"";
}

void run_drop(Batch& b, const Args& a) {
    std::vector<int> slots;
    // Looks up all names before the first drop, so an unknown one leaves the dataset as it was.
    if (!variables(b, a.slots[0], slots)) return;
    int from, to;
    // Worked out once, before anything is dropped, so the same range applies to each variable in
    // the list.
    range(b, a, &from, &to);
    for (const std::string& name : a.slots[0]) {
        std::vector<int> one;
        // Slots move as variables go, so each name is looked up again.
        if (!variables(b, Words{name}, one)) return;
        // Without from, and by check_drop then also without to, the request is for all
        // observations, and the range is only filled in.
        DropRequest request{one[0], !a.from.has_value(), from, to};
        drop_selected(b.wb, b.host, request);
        // A refused drop leaves the remaining names alone; those already dropped stay dropped.
        if (b.dialogs.failed) return;
    }
}

void run_rename(Batch& b, const Args& a) {
    std::vector<int> slot;
    if (!variables(b, a.slots[0], slot)) return;
    b.dialogs.text = a.word(1);
    rename_variable(b.wb, b.host, slot[0]);
}

// The calculator's keys as a script names them.
struct CalculatorKey {
    const char* word;
    void (*press)(Workbench&, Calculator&);
};

// These words win over variables of the same name in run_generate, which is why "var NAME" exists.
// The lambdas capture nothing, as they must to convert to the plain function pointer.
const CalculatorKey CALCULATOR_KEYS[] = {
    {"+", [](Workbench&, Calculator& c) { press_operator(c, 1); }},
    {"-", [](Workbench&, Calculator& c) { press_operator(c, 2); }},
    {"x", [](Workbench&, Calculator& c) { press_operator(c, 3); }},
    {"/", [](Workbench&, Calculator& c) { press_operator(c, 4); }},
    {"<", [](Workbench&, Calculator& c) { press_erase(c); }},
    {"go", [](Workbench& wb, Calculator& c) { press_go(wb, c); }},
    {"(current)", [](Workbench&, Calculator& c) { choose_operand(c, 1); }},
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
    // No sign is accepted, so "-5" is not a number here and would be looked up as a variable. A
    // variable whose name is all digits needs "var" in front.
    return !word.empty() && word.find_first_not_of("0123456789.") == std::string::npos;
}

// The Generate window: opened, From and To moved, the keys pressed in order (a
// number is typed digit by digit; any other word that is no key chooses that
// variable as the operand, and "var NAME" chooses one whose name is a key), then
// Write under the name.
void run_generate(Batch& b, const Args& a) {
    Workbench& wb = b.wb;
    Calculator c;
    // Each generate starts from a fresh calculator, so no keys or range carry over from an earlier
    // one.
    reset_calculator(wb, c);
    if (a.from) move_from(wb, c, *a.from);
    if (a.to) move_to(wb, c, *a.to);
    const Words& keys = a.slots[1];
    for (size_t i = 0; i < keys.size(); i++) {
        const std::string& word = keys[i];
        // As the last word, "var" has no name after it and is treated like any other word.
        bool named = word == "var" && i + 1 < keys.size();
        if (named) {
            std::vector<int> slot;
            if (!variables(b, Words{keys[++i]}, slot)) return;
            // Operand 1 is the "(current)" entry, so the dataset's slot 0 is operand 2.
            choose_operand(c, slot[0] + 2);
        } else if (const CalculatorKey* key = calculator_key(word)) {
            key->press(wb, c);
        } else if (is_number_word(word)) {
            // Typed key by key: 2.5 becomes the digit 2, the point and the digit 5.
            for (char digit : word) digit == '.' ? press_point(c) : press_digit(c, digit);
        } else {
            std::vector<int> slot;
            if (!variables(b, Words{word}, slot)) return;
            choose_operand(c, slot[0] + 2);
        }
    }
    write_values(wb, b.host, c, WriteRequest{a.word(0), a.desc.value_or("")}, false);
}

// Go! in the graph window. gnuplot runs for this one graph without a screen
// terminal, so a graph goes only into its saved file; closing the session waits
// until gnuplot has read everything, so the next graph cannot overwrite the data
// file under it.
void run_graph(Batch& b, const Args& a, bool histogram) {
    GraphRequest r;
    std::vector<int> ys, xs;
    // A histogram has no y variables: its single name becomes x and ys stays empty, so ny is 0.
    if (histogram) {
        if (!variables(b, a.slots[0], xs)) return;
    } else if (!variables(b, a.slots[0], ys) || !variables(b, Words{*a.vs}, xs)) {
        return;
    }
    r.x = xs[0];
    r.ny = (int)ys.size();
    for (int j = 0; j < r.ny; j++) r.ys[j] = ys[j];
    range(b, a, &r.from, &r.to);
    Preferences& p = b.wb.prefs;
    // Written to the preferences themselves, so later histograms in the script keep this number of
    // bars until it is changed again.
    if (a.bars) p.numb_bars = counter_value(*a.bars, 1, 50);  // the Bars counter's bounds
    // Without save the name is empty, and the check for a written file at the end is skipped.
    snprintf(r.save_as, sizeof r.save_as, "%s", a.save.value_or("").c_str());
    snprintf(r.format, sizeof r.format, "%s", p.graph_output_format);
    snprintf(r.options, sizeof r.options, "%s", p.graph_output_options);

    GnuplotSession& s = b.wb.gnuplot;
    // Must be set before the session begins below, since that is where gnuplot is started for this
    // graph.
    s.screen_terminal = 0;
    if (!begin_graph_session(b.wb, b.host)) return;
    if (histogram)
        draw_histogram(b.wb, b.host, r);
    else
        plot_variables(b.wb, b.host, r);
    close_gnuplot(s);
    // A gnuplot that cannot be run says so only on its own output; the program is
    // not told. A script's saved graph must be there once gnuplot has ended.
    char file[TEXT_SIZE] = "";
    if (r.save_as[0]) graph_file_name(r.save_as, file);
    struct stat st;
    // Skipped when the script has already failed, so the first message is not followed by a second
    // one about its consequence.
    if (!b.dialogs.failed && file[0] && stat(file, &st) != 0)
        b.fail("gnuplot wrote no %s (can gnuplot be run?)", file);
}

void run_plot(Batch& b, const Args& a) { run_graph(b, a, false); }
void run_histogram(Batch& b, const Args& a) { run_graph(b, a, true); }

// Every command a script may use; a new one is one entry here.
const Command COMMANDS[] = {
    {"load", {"FILE"}, {}, "load FILE", run_load},
    {"append", {"FILE"}, {}, "append FILE", run_append},
    {"save", {"FILE"}, {}, "save FILE", run_save},
    {"import", {"columns|rows", "FILE"}, {}, "import columns|rows FILE", run_import},
    {"log", {"standard|tex|html", "FILE"}, {}, "log standard|tex|html FILE", run_log},
    {"logging", {"standard|tex|html", "on|off"}, {}, "logging standard|tex|html on|off",
     run_logging},
    {"verbose", {"standard|tex|html", "on|off"}, {}, "verbose standard|tex|html on|off",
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
    {"regress", {"DEP", "NAMES"}, {"from", "to", "fitted", "overwrite"},
     "regress DEP VARS [from N] [to N] [fitted NAME [overwrite]]", run_regress},
    {"generate", {"NAME", "NAMES"}, {"from", "to", "desc"},
     "generate NAME KEY... [from N] [to N] [desc TEXT]", run_generate},
    {"plot", {"NAMES"}, {"vs", "from", "to", "save"},
     "plot YVARS vs X [from N] [to N] [save FILE]", run_plot},
    {"histogram", {"X"}, {"bars", "from", "to", "save"},
     "histogram X [bars N] [from N] [to N] [save FILE]", run_histogram},
};

// Names must match exactly, including case; null means no such command.
const Command* find_command(const std::string& name) {
    for (const Command& c : COMMANDS)
        if (name == c.name) return &c;
    return nullptr;
}

// A line ready to run. The command pointer leads into the constant table, so it stays valid
// however the vector of lines grows.
struct Parsed {
    int number;
    const Command* command;
    Args args;
};

// Checks every line before anything runs; false after printing the first fault.
bool parse_script(const char* name, FILE* script, FILE* err, std::vector<Parsed>& parsed) {
    std::string text;
    int number = 0;
    int c;
    bool more = true;
    while (more) {
        text.clear();
        while ((c = getc(script)) != EOF && c != '\n') text += (char)c;
        more = c != EOF;
        number++;
        // A script that ends in a newline has no further line after it, while a last line without
        // a newline is still read and run.
        if (!more && text.empty()) break;
        Words words;
        std::string error;
        const Command* command = nullptr;
        Args args;
        // A blank line or one holding only a comment leaves both command and error empty, so it is
        // counted but not stored.
        if (split_line(text, words, error) && !words.empty()) {
            command = find_command(words[0]);
            if (!command) {
                error = "a command (";
                for (const Command& known : COMMANDS)
                    error += std::string(&known == COMMANDS ? "" : ", ") + known.name;
                error += "), not \"" + words[0] + "\"";
            }
            else if (parse_args(*command, words, args, error) && command->check)
                error = command->check(args);
        }
        // One exit for the four kinds of fault: an open quote, an unknown command, words that do
        // not fit the syntax, and a failed check.
        if (!error.empty()) {
            fprintf(err, "%s:%d: expected %s\n", name, number, error.c_str());
            return false;
        }
        if (command) parsed.push_back({number, command, args});
    }
    // A read error ends the loop like the end of the file; half a script is no script.
    if (ferror(script)) {
        fprintf(err, "%s: could not read the script\n", name);
        return false;
    }
    return true;
}

}  // namespace

// Returns the word after the first "-batch". Null with missing unset means the option is absent;
// null with missing set means it came last, without a script.
const char* batch_script_argument(int argc, char** argv, bool* missing) {
    *missing = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-batch") != 0) continue;
        if (i + 1 < argc) return argv[i + 1];
        *missing = true;
        return nullptr;
    }
    return nullptr;
}

// Returns 2 when the script is refused before running, 1 when a command or the output fails, and 0
// otherwise.
int run_batch(const char* name, FILE* script, FILE* out, FILE* err) {
    std::vector<Parsed> lines;
    if (!parse_script(name, script, err, lines)) return 2;

    auto owned = std::make_unique<Batch>();
    Batch& b = *owned;
    set_default_preferences(b.wb.prefs, b.wb.geometry);
    b.wb.out.set_echo(out);
    b.dialogs.err = err;
    b.dialogs.script = name;
    for (const Parsed& p : lines) {
        b.dialogs.line = p.number;
        bool answering = strcmp(p.command->name, "answer") == 0;
        p.command->run(b, p.args);
        if (!answering) b.dialogs.answer.reset();
        // Text that the command did not ask for must not answer an input box of a later one.
        b.dialogs.text.reset();
        // Brings out this command's results before the next one can write messages to the error
        // stream.
        fflush(out);
        if (b.dialogs.failed) break;
    }
    // Reached after a failure as well, so the logs written up to that point are closed properly.
    for (LogEntry& e : b.wb.out.logs.log)
        if (e.file) fclose(e.file);
    // Standard output is the script's result: a full disk must not pass for success.
    if (fflush(out) != 0 || ferror(out)) {
        fprintf(err, "%s: could not write the standard output\n", name);
        return 1;
    }
    return b.dialogs.failed ? 1 : 0;
}
