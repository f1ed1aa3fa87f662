/*
 * Runs the window where one variable is typed in or edited as a list of value lines, and the
 * chooser that picks the variable to edit. create_input_windows must run before the commands,
 * which fill and show the forms kept in window and chooser. A command marks the program busy and
 * the fields are filled before the form is shown; Done or the window manager's close then gathers
 * them into an InputRequest for read_input_window. On INPUT_KEPT the form stays or comes back with
 * its contents, under the texts left in title and waiting.
 */
#include "data/input_window.h"

#include <X11/keysym.h>

#include "core/busy_scope.h"
#include "data/input.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

InputWindow window;
void line_double_clicked_cb(FL_OBJECT* obj, long data) { line_double_clicked(obj, data); }
EditChooser chooser;
const char* title = "Input A New Variable";
const char* waiting = "Inputing data from User";

// The list may not hold more observations than a variable can.
bool list_has_room(AppContext& a) {
    // read_input_window stops at observation_limit values, so lines past it could be lost on Done;
    // a list already at the limit is refused one more.
    if (fl_get_browser_maxline(window.list) < a.wb.data.observation_limit) return true;
    char limit[TEXT_SIZE];
    a.dialogs->alert("The List of Values is Full!", observations_limit_line(a.wb.data, limit), "");
    return false;
}

// Browser lines count from 1; no selection, or a negative answer after a deselection, becomes 0,
// so callers test one value.
int selected_line() { return fl_get_browser(window.list) > 0 ? fl_get_browser(window.list) : 0; }

void values_callback(FL_OBJECT*, long) {
    const XEvent* ev = fl_last_event();
    // Only Return adds a line: leaving the field by Tab or a click adds nothing.
    if (!ev || (ev->type != KeyPress && ev->type != KeyRelease)) return;
    // Index 0 looks the key up without its modifiers, so Shift+Return counts as Return; the
    // keypad's Enter has a keysym of its own.
    KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&ev->xkey), 0);
    if (key == XK_Return || key == XK_KP_Enter) values_entered();
}

void add_pressed(FL_OBJECT*, long) {
    if (!list_has_room(app())) return;
    // The text stays in the field, unlike after Return, so a second press adds it again. An empty
    // field adds a blank line, which read_input_window asks about.
    fl_add_browser_line(window.list, fl_get_input(window.values));
}

void insert_pressed(FL_OBJECT*, long) {
    int line = selected_line();
    if (line == 0 || !list_has_room(app())) return;
    fl_insert_browser_line(window.list, line, fl_get_input(window.values));
}

void replace_pressed(FL_OBJECT*, long) {
    int line = selected_line();
    if (line > 0) fl_replace_browser_line(window.list, line, fl_get_input(window.values));
}

void delete_pressed(FL_OBJECT*, long) {
    int line = selected_line();
    if (line > 0) fl_delete_browser_line(window.list, line);
}

void clear_pressed(FL_OBJECT*, long) {
    if (app().dialogs->choice("About to delete all observations!", "Are you sure?", "", "Yes", "No",
                              "Cancel") == 1)
        fl_clear_browser(window.list);
}

InputRequest window_contents() {
    InputRequest request;
    request.name = fl_get_input(window.name);
    request.desc = fl_get_input(window.desc);
    int lines = fl_get_browser_maxline(window.list);
    for (int i = 1; i <= lines; i++) request.lines.push_back(fl_get_browser_line(window.list, i));
    return request;
}

InputResult read_window(AppContext& a) {
    Host host = a.host();
    return read_input_window(a.wb, host, window_contents());
}

void show_input_window(AppContext& a) { show_dialog_form(a.windows, window.form, title, SLOT_INPUT); }

void done_pressed(FL_OBJECT*, long) {
    AppContext& a = app();
    remember_geometry(a.windows, window.form, SLOT_INPUT);
    fl_hide_form(window.form);
    a.state.show_status("Ready");
    // The form was only hidden, so after INPUT_KEPT showing it again brings back all that was
    // typed; the program is still busy then, hence the waiting text.
    if (read_window(a) == INPUT_KEPT) {
        a.state.show_status(waiting);
        show_input_window(a);
    }
}

// The buttons keep to the corner named by gravity as the window grows.
FL_OBJECT* side_button(int y, const char* label, const char* tip, FL_CALLBACKPTR callback,
                       unsigned gravity) {
    FL_OBJECT* obj = button(20, y, 70, 28, label, callback, 0, tip, FL_NORMAL_SIZE);
    fl_set_object_gravity(obj, gravity, gravity);
    return obj;
}

FL_OBJECT* text_input(int y, const char* label, int max, const char* tip) {
    FL_OBJECT* obj = input(58, y, 202, 26, label, max, tip);
    fl_set_object_gravity(obj, FL_NorthWest, FL_NorthEast);
    return obj;
}

void create_input_window() {
    InputWindow& w = window;
    w.form = fl_bgn_form(FL_UP_BOX, 280, 480);
    w.list = browser(FL_HOLD_BROWSER, 106, 108, 154, 316);
    fl_set_object_dblbuffer(w.list, 1);
    fl_set_browser_dblclick_callback(w.list, line_double_clicked_cb, 0);
    fl_set_object_gravity(w.list, FL_NorthWest, FL_SouthEast);
    w.name = text_input(22, "Name:", NAME_SIZE - 1, "What do you want to call the variable?");
    w.desc = text_input(64, "Desc:", LABEL_SIZE - 1, "What words best describe this variable?");
    w.values = with_tip(fl_add_input(FL_FLOAT_INPUT, 106, 442, 154, 28, "Values:"),
                        "Enter observations here.");
    // The callback then runs when editing ends, by Return or by leaving the field, and
    // values_callback tells the two apart.
    fl_set_input_return(w.values, FL_RETURN_END);
    fl_set_object_callback(w.values, values_callback, 0);
    fl_set_object_gravity(w.values, FL_SouthWest, FL_SouthEast);
    w.clear = side_button(108, "Clear", "Erase all observations", clear_pressed, FL_NorthWest);
    fl_set_object_lcol(w.clear, FL_RED);
    w.done = side_button(150, "Done", "Finished inputing/editing", done_pressed, FL_NorthWest);
    fl_set_object_lcol(w.done, FL_YELLOW);
    w.del = side_button(250, "Delete", "Delete current value", delete_pressed, FL_SouthWest);
    w.replace = side_button(300, "Replace", "Replace current value", replace_pressed, FL_SouthWest);
    w.insert = side_button(350, "Insert", "Insert a new value", insert_pressed, FL_SouthWest);
    w.add = side_button(396, "Add", "Add value to list", add_pressed, FL_SouthWest);
    fl_end_form();
    fl_set_form_minsize(w.form, 170, 400);
    fl_set_form_atclose(w.form, input_window_closed, nullptr);
}

void edit_chosen(FL_OBJECT*, long) {
    AppContext& a = app();
    fl_hide_form(chooser.form);
    int line = fl_get_browser(chooser.list);
    if (line <= 0) {
        end_busy(a.state);
        return;
    }
    InputRequest contents = take_for_edit(a.wb, line - 1);
    fl_set_input(window.name, contents.name.c_str());
    fl_set_input(window.desc, contents.desc.c_str());
    fl_freeze_form(window.form);
    fl_clear_browser(window.list);
    for (const std::string& l : contents.lines) fl_add_browser_line(window.list, l.c_str());
    fl_unfreeze_form(window.form);
    waiting = "Editing Variable";
    a.state.show_status(waiting);
    title = "Edit Variable";
    show_input_window(a);
}

void create_edit_chooser() {
    chooser.form = fl_bgn_form(FL_UP_BOX, 160, 200);
    chooser.list = browser(FL_HOLD_BROWSER, 10, 10, 140, 150);
    fl_set_browser_fontsize(chooser.list, 12);
    fl_set_object_dblbuffer(chooser.list, 1);
    fl_set_browser_dblclick_callback(chooser.list, edit_chosen, 0);
    chooser.ok = button(10, 165, 140, 25, "OK", edit_chosen);
    fl_end_form();
    set_dialog_close_handler(chooser.form, NO_SLOT);
}

}  // namespace

InputWindow& input_window() { return window; }
EditChooser& edit_chooser() { return chooser; }

void create_input_windows() {
    create_input_window();
    create_edit_chooser();
}

void values_entered() {
    if (!list_has_room(app())) return;
    fl_freeze_form(window.form);
    fl_add_browser_line(window.list, fl_get_input(window.values));
    // Emptying the field and taking the focus back below lets the next value be typed at once; a
    // full list returns earlier and keeps the text.
    fl_set_input(window.values, "");
    fl_unfreeze_form(window.form);
    fl_set_focus_object(window.form, window.values);
}

void line_double_clicked(FL_OBJECT*, long) {
    int line = selected_line();
    if (line > 0) fl_set_input(window.values, fl_get_browser_line(window.list, line));
}

int input_window_closed(FL_FORM* form, void*) {
    AppContext& a = app();
    remember_geometry(a.windows, form, SLOT_INPUT);
    a.state.show_status("Ready");
    // FL_OK lets XForms hide the form, FL_IGNORE keeps it up. INPUT_EMPTY closes it too, so a
    // window without observations is left with nothing stored.
    if (read_window(a) != INPUT_KEPT) return FL_OK;
    a.state.show_status(waiting);
    return FL_IGNORE;
}

void input_command(AppContext& a) {
    // No scope guards this: the busy state must outlast the command while the user types, and
    // read_input_window adopts it later.
    a.state.enter_busy();
    fl_clear_browser(window.list);
    fl_set_input(window.values, "");
    fl_set_input(window.name, "");
    fl_set_input(window.desc, "");
    waiting = "Inputing data from User";
    a.state.show_status(waiting);
    title = "Input A New Variable";
    show_input_window(a);
}

void edit_command(AppContext& a) {
    begin_dialog(a.state, "Waiting for Variable Selection");
    fill_name_browser(chooser.list, a.wb.data);
    show_on_screen(chooser.form, FL_PLACE_FREE, FL_FULLBORDER, "Choose a Variable");
}
