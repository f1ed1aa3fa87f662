/*
 * Does step-by-step arithmetic on a column of values kept as text lines and stores the result as a
 * variable. reset_calculator opens the list; the press functions note each key and set up operator
 * and operand, and press_go or apply_transform parses the lines, computes and prints them back.
 * move_from and move_to resize the list and mirror its bounds in wb.range. write_values copies the
 * list into the dataset and then drops the noted keys, which the recording holds by then. The
 * index arithmetic relies on lines having one entry for each observation From to To.
 */
#include "data/generate.h"

#include <cmath>
#include <new>
#include <cstdlib>
#include <cstring>

#include "core/numbers.h"
#include "core/recorder.h"
#include "workbench/workbench.h"
#include "data/dataset.h"

namespace {

// The text value_line gives for 0, so lines added by a reset or a move look like computed ones.
const char* const ZERO_LINE = "0.000000";

// Six decimals are all that survives a step: a third becomes "0.333333" and 0.0000004 becomes
// "0.000000".
std::string value_line(float v) {
    char text[TEXT_SIZE];
    snprintf(text, sizeof text, "%f", v);
    return text;
}

// Both ends count: From 3 and To 10 make 8 lines.
int list_length(const Calculator& c) { return c.to - c.from + 1; }

void press(Calculator& c, const char* word) { c.pressed.push_back({word}); }

// Digits and the point go on the number being typed, as a script types it.
void press_number(Calculator& c, char key) {
    // The last word grows only if it consists of digits and points and is no variable (slot below
    // 0). Keys 1 and 2 give one word "12"; in 12, <, 3 the "<" breaks the run, so 3 starts a new
    // word.
    bool typing = !c.pressed.empty() && c.pressed.back().slot < 0 &&
                  c.pressed.back().word.find_first_not_of("0123456789.") == std::string::npos;
    if (typing)
        c.pressed.back().word += key;
    else
        c.pressed.push_back({std::string(1, key)});
}

// Indexed by Transform, so the order must follow that enum.
const char* const TRANSFORM_WORDS[] = {"log",    "%total", "lag", "=obs",    "rand",
                                       "1stdif", "sqrt",   "^2",  "missing", "zero"};

// Generate's request for a Write under name: the keys since the last recorded one.
GenerateRequest generate_request(const Calculator& c, const char* name, const std::string& desc) {
    // The keys are copied, not moved, so the calculator still has them if the Write fails later
    // on.
    GenerateRequest r;
    r.name = name;
    r.keys = c.pressed;
    r.desc = desc;
    r.more = c.continued;
    // A Write before any key: moving From where it is changes nothing.
    if (c.pressed.empty()) r.keys.push_back({"from=" + std::to_string(c.from)});
    return r;
}

// What the record holds now, a script's calculator holds too: the next line goes on.
void forget_pressed(Calculator& c) {
    // Dropping the seed along with the keys makes the next rand ask record_seed for a new one.
    c.pressed.clear();
    c.seed.reset();
    c.continued = true;
}

// The working values: every step reads the list's text again, so each step
// rounds to six decimals.
std::vector<float> read_list(const Calculator& c) {
    // A range with To below From gives an empty vector, and a line absent from the list reads as
    // 0.
    int n = list_length(c);
    std::vector<float> v(n > 0 ? n : 0, 0.0f);
    for (int i = 0; i < (int)v.size() && i < (int)c.lines.size(); i++)
        v[i] = parse_atof(c.lines[i].c_str());
    return v;
}

void write_list(Calculator& c, const std::vector<float>& v) {
    c.lines.clear();
    for (float x : v) c.lines.push_back(value_line(x));
}

// One operation, in double; a division by 0 gives inf or nan, as an overflow does.
double combine(Operator op, float a, float b) {
    // Widening first keeps 1e30 x 1e30 a finite 1e60 here; it turns infinite only when defined()
    // narrows it. Division leaves the switch for the last return.
    switch (op) {
        case OPERATOR_ADD: return (double)a + b;
        case OPERATOR_SUBTRACT: return (double)a - b;
        case OPERATOR_MULTIPLY: return (double)a * b;
        case OPERATOR_DIVIDE: break;
    }
    return (double)a / b;
}

// A result as the list holds it: one a float cannot hold (inf, nan) is no value
// at all, and becomes missing, counted for the warning.
float defined(const Workbench& wb, Calculator& c, double result) {
    // Narrowing comes before the test, so that a finite double too large for a float is caught as
    // well.
    float x = (float)result;
    if (std::isfinite(x)) return x;
    c.undefined++;
    return wb.prefs.missing_value;
}

}  // namespace

void reset_calculator(Workbench& wb, Calculator& c) {
    // A dataset without observations still gets one line to work on.
    int largest = largest_count(wb.data);
    if (largest == 0) largest = 1;
    // This also clears the noted keys, the seed, the number and the operand, so nothing from an
    // earlier opening carries over.
    c = Calculator{};
    c.from = 1;
    c.to = largest;
    c.lines.assign(largest, ZERO_LINE);
    wb.range.from = 1;
    wb.range.to = largest;
}

void press_digit(Calculator& c, char digit) {
    press_number(c, digit);
    // A number left from before an operand was chosen is discarded: after 12 and then a variable,
    // the key 5 gives 5, not 125.
    if (!c.number_operand) c.number.clear();
    if (c.number.size() < TEXT_SIZE - 1) c.number += digit;
    c.number_operand = true;
}

void press_point(Calculator& c) {
    press_number(c, '.');
    // A second point is ignored in the number: 1.5 stays 1.5.
    if (c.number.find('.') != std::string::npos || c.number.size() >= TEXT_SIZE - 1) return;
    c.number_operand = true;
    c.number += '.';
}

void press_erase(Calculator& c) {
    // The key is noted even when there is no digit left to erase.
    press(c, "<");
    if (!c.number.empty()) c.number.pop_back();
}

// Nothing is computed until Go, so the last sign pressed counts. SIGNS follows the order of
// Operator.
void press_operator(Calculator& c, Operator op) {
    static const char* const SIGNS[] = {"+", "-", "x", "/"};
    press(c, SIGNS[op]);
    c.op = op;
}

void choose_operand(Calculator& c, Operand operand) {
    if (operand.source == OPERAND_LIST)
        press(c, "(current)");
    else
        c.pressed.push_back({"var", operand.slot});
    // The shift goes back to 0 on the first choice after a number or a Go. Changing from one
    // variable to another before Go keeps it, so a lag of 1 set for the first applies to the
    // second.
    if (c.number_operand) {
        c.number_operand = false;
        c.shift = 0;
    }
    c.operand = operand;
}

void shift_operand(Calculator& c, int delta) {
    // A shift of -2 is noted as two "lag1" keys, and 0 notes nothing.
    for (int i = 0; i < (delta < 0 ? -delta : delta); i++) press(c, delta < 0 ? "lag1" : "forw1");
    c.shift += delta;
}

void press_go(Workbench& wb, Calculator& c) {
    press(c, "go");
    std::vector<float> v = read_list(c);
    int n = (int)v.size();
    // A typed number takes precedence. After a Go the number is empty, so pressing Go again comes
    // to the else branch and repeats the chosen operand with the same shift.
    if (c.number_operand && !c.number.empty()) {
        float k = parse_atof(c.number.c_str());
        for (float& x : v)
            if (!is_missing(wb, x)) x = defined(wb, c, combine(c.op, x, k));
    } else {
        // A slot may have gone since it was chosen (a Write can rip variables).
        if (c.operand.source == OPERAND_VARIABLE && c.operand.slot >= wb.data.variable_count)
            c.operand = list_operand();
        if (c.operand.source == OPERAND_LIST) {
            // The copy keeps the values from before this Go for the shifted reads: adding with
            // shift -1 turns 1 2 3 into 1 3 5, where reading v itself would give 1 3 6. A line
            // without a partner keeps its value.
            std::vector<float> w = v;
            for (int i = 0; i < n; i++) {
                int j = i + c.shift;
                if (j >= 0 && j < n && !is_missing(wb, w[j]) && !is_missing(wb, v[i]))
                    v[i] = defined(wb, c, combine(c.op, v[i], w[j]));
            }
        } else {
            // Unlike the list operand, a line whose partner is missing or out of reach becomes
            // missing here. That is not counted as undefined, since no operation was carried out.
            const Variable& d = wb.data.variables[c.operand.slot];
            for (int i = 0; i < n; i++) {
                int j = i + c.shift;
                if (j >= 0 && j < n && j < d.count && !is_missing(wb, d.values[j]) &&
                    !is_missing(wb, v[i]))
                    v[i] = defined(wb, c, combine(c.op, v[i], d.values[j]));
                else
                    v[i] = wb.prefs.missing_value;
            }
        }
        c.number_operand = true;
    }
    write_list(c, v);
    c.number.clear();
    c.changed = true;
}

void warn_undefined(Host& host, Calculator& c) {
    if (c.undefined == 0) return;
    char count[TEXT_SIZE];
    snprintf(count, sizeof count, "%d observation(s) are now Missing", c.undefined);
    // Cleared so that the next warning counts later results alone.
    c.undefined = 0;
    host.dialogs.warn("Undefined Results", count,
                      "(log of 0 or less, root of a negative, division by 0, overflow)");
}

void apply_transform(Workbench& wb, Calculator& c, Transform t) {
    press(c, TRANSFORM_WORDS[t]);
    // A recorded line's first rand seeds afresh, and the record says so.
    if (t == TRANSFORM_RAND && !c.seed) c.seed = record_seed(wb);
    std::vector<float> v = read_list(c);
    int n = (int)v.size();
    float missing = wb.prefs.missing_value;
    auto present = [&](float x) { return !is_missing(wb, x); };
    switch (t) {
        // A value outside the domain is passed on as NAN, which defined() turns into missing and
        // counts. Zero has a square root but no log, hence > here and >= for the root.
        case TRANSFORM_LOG:
            for (float& x : v)
                if (present(x)) x = defined(wb, c, x > 0 ? std::log((double)x) : NAN);
            break;
        case TRANSFORM_SQRT:
            for (float& x : v)
                if (present(x)) x = defined(wb, c, x >= 0 ? std::sqrt((double)x) : NAN);
            break;
        case TRANSFORM_SQUARE:
            for (float& x : v)
                if (present(x)) x = defined(wb, c, (double)x * x);
            break;
        case TRANSFORM_LAG:
            // Working from the end down, v[i - 1] still holds its old value: 1 2 3 becomes missing
            // 1 2. Going up would spread the first value over the whole list.
            for (int i = n - 1; i >= 1; i--) v[i] = v[i - 1];
            if (n > 0) v[0] = missing;
            break;
        case TRANSFORM_DIFFERENCE:
            // From the end down for the same reason as the lag: 1 4 9 becomes missing 3 5.
            for (int i = n - 1; i >= 1; i--)
                v[i] = present(v[i]) && present(v[i - 1]) ? v[i] - v[i - 1] : missing;
            if (n > 0) v[0] = missing;
            break;
        case TRANSFORM_PERCENT: {
            double total = 0;
            for (float x : v)
                if (present(x)) total += x;
            // Shares of a zero total do not exist, so the list's text stays as it was, though the
            // key has been noted. Otherwise 1 and 3 become 25 and 75.
            if (total == 0) return;
            for (float& x : v)
                if (present(x)) x = (float)(x / total * 100);
            break;
        }
        case TRANSFORM_OBS:
            for (int i = 0; i < n; i++) v[i] = (float)(c.from + i);
            break;
        case TRANSFORM_RAND:
            // Thousandths from 0 to 0.999, replacing missing values too.
            for (float& x : v) x = (float)(rand() % 1000) / 1000.0f;
            break;
        case TRANSFORM_MISSING:
            for (float& x : v) x = missing;
            // With the flag down, Done closes without writing and Cancel closes without asking.
            c.changed = false;
            break;
        case TRANSFORM_ZERO:
            for (float& x : v) x = 0;
            c.changed = false;
            break;
    }
    write_list(c, v);
}

// The lowest observation is 1, so 0 and negative numbers give 1.
int clamp_observation(const Dataset& d, int k) {
    return k < 1 ? 1 : k > d.observation_limit ? d.observation_limit : k;
}

// Room for the list's lines before anything moves, so that memory running out
// leaves the calculator as it was.
bool room_for_lines(Calculator& c, long lines) {
    try {
        // With the capacity reserved, the later insert does not have to reallocate the vector.
        if (lines > (long)c.lines.size()) c.lines.reserve((size_t)lines);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool move_from(Workbench& wb, Calculator& c, int from) {
    from = clamp_observation(wb.data, from);
    if (from < c.from && !room_for_lines(c, (long)c.lines.size() + (c.from - from))) return false;
    // Noted after the memory check, so a refused move leaves no key, and as the clamped number
    // rather than the one asked for.
    press(c, ("from=" + std::to_string(from)).c_str());
    int f = c.from, t = c.to;
    // From a list 3 to 10, moving to 1 puts two zero lines in front, 5 drops the first two, and 12
    // keeps just the last line with From and To both 10.
    if (from < f) {
        c.lines.insert(c.lines.begin(), f - from, ZERO_LINE);
        c.from = from;
    } else if (from > f && from <= t) {
        c.lines.erase(c.lines.begin(), c.lines.begin() + (from - f));
        c.from = from;
    } else if (from > t) {
        std::string last = c.lines.empty() ? ZERO_LINE : c.lines.back();
        c.lines.assign(1, last);
        c.from = t;
    }
    wb.range.from = c.from;
    wb.range.to = c.to;
    return true;
}

bool move_to(Workbench& wb, Calculator& c, int to) {
    to = clamp_observation(wb.data, to);
    if (to > c.to && !room_for_lines(c, (long)c.lines.size() + (to - c.to))) return false;
    press(c, ("to=" + std::to_string(to)).c_str());
    int f = c.from, t = c.to;
    // The mirror of move_from: from a list 3 to 10, moving to 12 appends two zero lines, 8 drops
    // the last two, and 1 keeps just the first line with From and To both 3.
    if (to > t) {
        c.lines.insert(c.lines.end(), to - t, ZERO_LINE);
        c.to = to;
    } else if (to >= f && to < t) {
        c.lines.erase(c.lines.end() - (t - to), c.lines.end());
        c.to = to;
    } else if (to < f) {
        std::string first = c.lines.empty() ? ZERO_LINE : c.lines.front();
        c.lines.assign(1, first);
        c.to = f;
    }
    wb.range.from = c.from;
    wb.range.to = c.to;
    return true;
}

std::string operator_display(const Calculator& c) {
    static const char* const SIGNS[] = {"+", "-", "x", "/"};
    return SIGNS[c.op];
}

std::string operand_display(const Workbench& wb, const Calculator& c) {
    if (c.number_operand) return c.number;
    char text[TEXT_SIZE];
    // A slot that is gone is shown as the list, which is what press_go would use in its place.
    if (c.operand.source == OPERAND_LIST || c.operand.slot >= wb.data.variable_count)
        snprintf(text, sizeof text, "(current)[%d]", c.shift);
    else
        snprintf(text, sizeof text, "%s[%d]", wb.data.variables[c.operand.slot].name, c.shift);
    return text;
}

bool write_values(Workbench& wb, Host& host, Calculator& c, const WriteRequest& request,
                  bool for_done) {
    Dataset& d = wb.data;
    Recording record(wb);
    char name[NAME_SIZE];
    // A longer name is cut to NAME_SIZE - 1 characters, and the cut name is the one recorded and
    // looked up.
    snprintf(name, sizeof name, "%s", request.name.c_str());
    while (name[0] == '\0') {
        auto answer = host.dialogs.input("Please supply a Variable Name:", "");
        if (!answer) return false;  // given up: nothing is written
        snprintf(name, sizeof name, "%s", answer->c_str());
    }
    record.set("generate", generate_request(c, name, request.desc));
    if (c.seed) record.seed(*c.seed);
    std::vector<float> v = read_list(c);
    RefreshMode mode;
    if (!variable_name_free(d, name)) {
        if (host.dialogs.choice("Variable Name already Exists", "Overwrite exisiting values?", "",
                                "Yes", "No", "Cancel") != 1) {
            // The request is in the record already, so its keys must not be noted again with the
            // next Write.
            forget_pressed(c);
            return false;
        }
        // The search has no end check: it relies on variable_name_free having found this name
        // among the variables.
        int target = 0;
        while (strcmp(d.variables[target].name, name) != 0) target++;
        Variable& var = d.variables[target];
        if (!make_room(d, var, c.to)) {
            host.dialogs.alert("Cannot Store the Variable", "Running low on Memory", "");
            return false;
        }
        snprintf(var.label, sizeof var.label, "%s", request.desc.c_str());
        // Observations between the variable's old end and From have no value yet. With 5 stored
        // and a list 8 to 10, observations 6 and 7 become missing and the count becomes 10.
        for (int k = var.count + 1; k < c.from; k++) var.values[k - 1] = wb.prefs.missing_value;
        for (int i = 0; i < (int)v.size(); i++) var.values[c.from - 1 + i] = v[i];
        // A list ending before the variable does leaves the later values and the count alone.
        if (var.count < c.to) var.count = c.to;
        mode = REFRESH_COUNTS;
    } else {
        if (dataset_full(d)) {
            char limit[TEXT_SIZE];
            host.dialogs.alert("No Room to Add More Variables!", variables_limit_line(d, limit),
                               "");
            return false;
        }
        int slot = add_variable(d, name, request.desc.c_str());
        if (slot < 0) {
            host.dialogs.alert("Cannot Store the Variable", "Running low on Memory", "");
            return false;
        }
        Variable& var = d.variables[slot];
        // add_variable has already taken a slot, so a failure here must give it back or a variable
        // without values would remain.
        if (!make_room(d, var, c.to)) {
            release_last_variable(d);
            host.dialogs.alert("Cannot Store the Variable", "Running low on Memory", "");
            return false;
        }
        for (int k = 1; k < c.from; k++) var.values[k - 1] = wb.prefs.missing_value;
        for (int i = 0; i < (int)v.size(); i++) var.values[c.from - 1 + i] = v[i];
        var.count = c.to;
        mode = REFRESH_ADDED;
    }
    wb.out.print_linef("gen", "Read %d observation(s) into %s between %d and %d", c.to, name,
                       c.from, c.to);
    d.present = 1;
    d.saved = 0;
    // Only a list that reached the dataset is safe: a declined or failed Write keeps
    // the flag, so that Cancel still asks before the list is thrown away.
    if (!for_done) c.changed = false;
    forget_pressed(c);
    // This can remove variables, so slots and references from above must not be used afterwards.
    // The notification comes last to announce the final set.
    rip_missing_tails(wb);
    notify_dataset_changed(wb, mode);
    return true;
}

bool generate_done(Workbench& wb, Host& host, Calculator& c, const WriteRequest& request) {
    // An unchanged list is not written at all. With for_done true the changed flag stays set even
    // after a successful write.
    return !c.changed || write_values(wb, host, c, request, true);
}

bool generate_cancel(Host& host, const Calculator& c) {
    // Answer 1 is the first button, Yes; the other two keep the window open.
    return !c.changed || host.dialogs.choice("Exit generate/replace (Data not saved!)?", "", "",
                                             "Yes", "No", "Cancel") == 1;
}
