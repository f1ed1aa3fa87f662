/*
 * Puts the calculator of generate.h behind an XForms window. create_generate_window builds the
 * form once and must run before generate_command, which resets the calculator and shows it. Each
 * key's callback passes its argument to the calculator and then redraws from the calculator's
 * state, so the widgets keep no results of their own. Name and description are read from their
 * inputs at Write or Done. Done, Cancel and the window manager's close go through the checks for
 * an unsaved list before the window goes away.
 */
#include "data/generate_window.h"

#include "core/busy_scope.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

// The single instance, shared by the callbacks; its pointers are null until create_generate_window
// has run.
GenerateWindow window;

// Freezing the form holds back drawing while both fields are emptied and refilled, so they change
// in one step without flicker.
void show_displays() {
    AppContext& a = app();
    fl_freeze_form(window.form);
    fl_clear_browser(window.operator_display);
    fl_add_browser_line(window.operator_display, operator_display(app().wb.calculator).c_str());
    fl_clear_browser(window.operand_display);
    fl_add_browser_line(window.operand_display, operand_display(a.wb, app().wb.calculator).c_str());
    fl_unfreeze_form(window.form);
}

// The list is redrawn once per step.
void show_list() {
    // The whole list is rebuilt, because a Go or a transform can change any line and a move
    // changes their number. Frozen meanwhile, the form draws once instead of once per line.
    fl_freeze_form(window.form);
    fl_clear_browser(window.list);
    for (const std::string& line : app().wb.calculator.lines)
        fl_add_browser_line(window.list, line.c_str());
    fl_unfreeze_form(window.form);
}

// Rebuilt from nothing, since a Write may add variables or remove them and so renumber the slots.
void fill_operand_choice(const Dataset& d) {
    fl_clear_choice(window.operand_choice);
    fl_addto_choice(window.operand_choice, "(current)");
    // fl_addto_choice splits its text at '|'; replacing an item takes the text as
    // it is, so every name stays one item and item k + 2 stays slot k.
    for (int v = 0; v < d.variable_count; v++) {
        int item = fl_addto_choice(window.operand_choice, " ");
        fl_replace_choice(window.operand_choice, item, d.variables[v].name);
    }
}

// fl_get_input returns a pointer to the input's own text; the strings of the request hold copies,
// which stay valid whatever happens to the widgets.
WriteRequest write_request() {
    return WriteRequest{fl_get_input(window.name), fl_get_input(window.desc)};
}

// The button's argument is the digit itself: 7 becomes the character '7'.
void digit_pressed(FL_OBJECT*, long d) {
    press_digit(app().wb.calculator, (char)('0' + d));
    show_displays();
}

void point_pressed(FL_OBJECT*, long) {
    press_point(app().wb.calculator);
    show_displays();
}

void erase_pressed(FL_OBJECT*, long) {
    press_erase(app().wb.calculator);
    show_displays();
}

// The keys' arguments count from 1 in the order of Operator.
void operator_pressed(FL_OBJECT*, long key) {
    // Argument 3 is the x key and gives 2, OPERATOR_MULTIPLY.
    press_operator(app().wb.calculator, (Operator)(key - 1));
    show_displays();
}

// Item 1 is "(current)", item k + 2 slot k (see fill_operand_choice).
void operand_chosen(FL_OBJECT* obj, long) {
    // Anything below 2, including 0 for no selection, means the list. Item 2 is the variable in
    // slot 0.
    int item = fl_get_choice(obj);
    choose_operand(app().wb.calculator, item >= 2 ? variable_operand(item - 2) : list_operand());
    show_displays();
}

// The argument is -1 for the lag key and 1 for the forward key, and repeated presses add up.
void shift_pressed(FL_OBJECT*, long delta) {
    shift_operand(app().wb.calculator, (int)delta);
    show_displays();
}

// The warning comes before the redraw and covers the whole Go in one message. The displays are
// refreshed too, because Go clears the typed number.
void go_pressed(FL_OBJECT*, long) {
    press_go(app().wb, app().wb.calculator);
    Host host = app().host();
    warn_undefined(host, app().wb.calculator);
    show_list();
    show_displays();
}

// The argument is the Transform value itself, without the offset the operator keys have. The
// displays are left alone, since a transform changes neither operator nor operand.
void transform_pressed(FL_OBJECT*, long t) {
    apply_transform(app().wb, app().wb.calculator, (Transform)t);
    Host host = app().host();
    warn_undefined(host, app().wb.calculator);
    show_list();
}

void from_changed(FL_OBJECT* obj, long) {
    if (!move_from(app().wb, app().wb.calculator, (int)fl_get_counter_value(obj)))
        app().dialogs->alert("Cannot Move the Range", "Running low on Memory", "");
    // The counter is set back to what the calculator holds, which may differ from the number asked
    // for: with a list 3 to 10, asking for 12 ends at 10, and a refused move shows the old From.
    // To's counter needs no update, as move_from leaves To alone.
    fl_set_counter_value(obj, app().wb.calculator.from);
    show_list();
}

void to_changed(FL_OBJECT* obj, long) {
    if (!move_to(app().wb, app().wb.calculator, (int)fl_get_counter_value(obj)))
        app().dialogs->alert("Cannot Move the Range", "Running low on Memory", "");
    // As for From: with a list 3 to 10, asking for 1 ends at 3.
    fl_set_counter_value(obj, app().wb.calculator.to);
    show_list();
}

void write_pressed(FL_OBJECT*, long) {
    AppContext& a = app();
    Host host = a.host();
    // The window stays open after a Write, so its operand choice must learn the new set of
    // variables. When nothing was written the set is unchanged.
    if (write_values(a.wb, host, app().wb.calculator, write_request(), false))
        fill_operand_choice(a.wb.data);
}

void done_pressed(FL_OBJECT*, long) {
    AppContext& a = app();
    Host host = a.host();
    // A declined overwrite, a cancelled name prompt or a failed store leaves the window open with
    // the list intact.
    if (generate_done(a.wb, host, app().wb.calculator, write_request()))
        close_dialog_form(a.windows, a.state, window.form, SLOT_GENERATE);
}

void cancel_pressed(FL_OBJECT*, long) {
    AppContext& a = app();
    Host host = a.host();
    // Closes at once when the list is unchanged; otherwise the user has to confirm first.
    if (generate_cancel(host, app().wb.calculator))
        close_dialog_form(a.windows, a.state, window.form, SLOT_GENERATE);
}

// The column of inputs and counters starts at x = 137, so that "Name:" clears the
// Done button and the others the buttons below; its right edge is at 280.
const int FIELD_X = 137;
// 137 + 143 = 280, the right edge.
const int FIELD_W = 143;

// From: and To: hold any observation number, not only those of the dataset.
FL_OBJECT* observation_counter(int y, const char* label, FL_CALLBACKPTR callback) {
    FL_OBJECT* obj = range_counter(FIELD_X, y, FIELD_W, 20, label);
    // These bounds do not follow the open dataset. A number above its observation_limit is cut by
    // clamp_observation, and the callback then shows the cut number.
    fl_set_counter_bounds(obj, 1, OBSERVATION_LIMIT);
    // The small step moves by 1, the large one by 10.
    fl_set_counter_step(obj, 1, 10);
    fl_set_object_callback(obj, callback, 0);
    return obj;
}

// A browser serves as a one-line text field here; both displays share the row at y = 150 with the
// Go button.
FL_OBJECT* display(int x, int w) {
    FL_OBJECT* obj = browser(FL_NORMAL_BROWSER, x, 150, w, 30);
    fl_set_browser_fontsize(obj, 12);
    return obj;
}

// One transform key: the value its callback receives, its place in the form, its label and its
// tip.
struct TransformKey {
    Transform t;
    int x, y;
    const char* label;
    const char* tip;
};

// Each row names its own Transform, so the rows can follow the layout instead of the enum. Columns
// start at 10 and 65, and keys 55 wide therefore touch: 10 + 55 = 65.
const TransformKey TRANSFORM_KEYS[] = {
    {TRANSFORM_LOG, 10, 360, "log", "Take the natural log"},
    {TRANSFORM_PERCENT, 65, 360, "% total", "Replace values with percent of total"},
    {TRANSFORM_LAG, 10, 380, "lag 1", "Shift all observations forward one step"},
    {TRANSFORM_OBS, 65, 380, " = obs", "Set observations equal to observation number"},
    {TRANSFORM_RAND, 10, 400, "rand", "Replace values with random numbers"},
    {TRANSFORM_DIFFERENCE, 65, 400, "1st dif", "Replace observations with first difference"},
    {TRANSFORM_SQRT, 10, 420, "sqrt", "Replace values with square root of values"},
    {TRANSFORM_SQUARE, 65, 420, "^2", "Square current values"},
    {TRANSFORM_MISSING, 10, 450, "missing", "Replace current values with missing observations"},
    {TRANSFORM_ZERO, 65, 450, "zero", "Set all observations to zero"},
};

}  // namespace

GenerateWindow& generate_window() { return window; }

// Objects made between fl_bgn_form and fl_end_form belong to this form, so additions must stay
// between the two calls.
void create_generate_window() {
    GenerateWindow& w = window;
    w.form = fl_bgn_form(FL_UP_BOX, 290, 480);
    w.done = button(10, 10, 80, 30, "Done", done_pressed, 0, "I'm done generating/modifying data");
    w.cancel = button(10, 50, 80, 30, "Cancel", cancel_pressed, 0, "Exit without saving data");
    fl_set_object_lcol(w.cancel, FL_RED);
    w.write = button(10, 90, 80, 30, "Write", write_pressed, 0, "Save current values as Name:");
    // The limit matches write_values, which keeps at most NAME_SIZE - 1 characters of a name.
    w.name = input(FIELD_X, 10, FIELD_W, 30, "Name:", NAME_SIZE - 1);
    w.desc = input(FIELD_X, 40, FIELD_W, 30, "Desc:", LABEL_SIZE - 1);
    w.from = observation_counter(80, "From:", from_changed);
    w.to = observation_counter(100, "To:", to_changed);
    fl_add_box(FL_UP_BOX, 0, 130, 290, 10, "");

    w.operator_display = display(10, 40);
    w.operand_display = display(60, 170);
    w.go = button(240, 150, 40, 30, "Go", go_pressed, 0, "Perform the specified operation");
    fl_set_object_lcol(w.go, FL_GREEN);
    w.operand_choice = with_tip(fl_add_choice(FL_NORMAL_CHOICE, 10, 190, 110, 30, ""),
                                "Select a variable to perform operation on");
    fl_set_object_boxtype(w.operand_choice, FL_UP_BOX);
    fl_set_object_callback(w.operand_choice, operand_chosen, 0);
    w.lag = button(10, 220, 60, 20, "lag 1", shift_pressed, -1,
                   "Lag the specified variable by one observation");
    w.forw = button(70, 220, 50, 20, "forw 1", shift_pressed, 1,
                    "Shift observations in specified variable down one step");
    w.list = browser(FL_NORMAL_BROWSER, 130, 190, 150, 280);

    const char* signs[] = {"+", "-", "x", "/"};
    const char* sign_tips[] = {"Add to current values", "Subtract from current values",
                               "Multiply by current values", "Divide current values"};
    // The signs must stand in the order of Operator. The argument is i + 1, which operator_pressed
    // turns back into the enum value.
    for (int i = 0; i < 4; i++)
        w.op[i] = button(10, 250 + 20 * i, 40, 20, signs[i], operator_pressed, i + 1, sign_tips[i]);
    static const char* const DIGITS[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    // Three digits to a row, 1 at the top left. For 5 the column is 4 % 3 = 1 and the row 4 / 3 =
    // 1, so it sits at x = 80, y = 270. The 0 goes below them, beside the point and the erase key.
    for (int d = 1; d <= 9; d++)
        w.digit[d] = button(60 + 20 * ((d - 1) % 3), 250 + 20 * ((d - 1) / 3), 20, 20, DIGITS[d],
                            digit_pressed, d);
    w.digit[0] = button(60, 310, 20, 20, DIGITS[0], digit_pressed, 0);
    w.point = button(80, 310, 20, 20, ".", point_pressed);
    w.erase = button(100, 310, 20, 20, "<", erase_pressed, 0, "Erase last entry");
    fl_set_object_lcol(w.erase, FL_YELLOW);
    fl_add_box(FL_UP_BOX, 10, 340, 110, 10, "");

    // Stored by Transform rather than by row, so that w.transform can be indexed with the enum, as
    // the two colour calls below do.
    for (const TransformKey& k : TRANSFORM_KEYS)
        w.transform[k.t] = button(k.x, k.y, 55, 20, k.label, transform_pressed, k.t, k.tip);
    fl_set_object_lcol(w.transform[TRANSFORM_MISSING], FL_YELLOW);
    fl_set_object_lcol(w.transform[TRANSFORM_ZERO], FL_YELLOW);
    fl_end_form();
    // Without this handler the window manager's close would skip the question about unsaved data
    // and the end of the busy state.
    fl_set_form_atclose(w.form, generate_window_closed, nullptr);
}

void generate_command(AppContext& a) {
    a.state.show_status("Doing Math");
    a.state.enter_busy();
    fill_operand_choice(a.wb.data);
    // Must come before the counters and the list are filled, since both are read from the
    // calculator.
    reset_calculator(a.wb, app().wb.calculator);
    fl_set_counter_value(window.from, app().wb.calculator.from);
    fl_set_counter_value(window.to, app().wb.calculator.to);
    show_list();
    show_dialog_form(a.windows, window.form, "Do Some Math", SLOT_GENERATE);
    show_displays();
}

int generate_window_closed(FL_FORM* form, void*) {
    AppContext& a = app();
    if (app().wb.calculator.changed) {
        Host host = a.host();
        // FL_IGNORE tells XForms to leave the form open, so the busy state has to stay on as well.
        if (!generate_cancel(host, app().wb.calculator)) return FL_IGNORE;
    } else {
        remember_geometry(a.windows, form, SLOT_GENERATE);
    }
    // Ends the busy state that generate_command entered; FL_OK then lets XForms close the form.
    end_busy(a.state);
    return FL_OK;
}
