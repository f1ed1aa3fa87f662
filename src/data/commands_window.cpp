/*
 * Builds the Drop, Rename and List windows and connects their buttons to the commands that work on
 * the dataset. create_command_windows must run first, as it fills the shared windows object whose
 * widgets the other functions use. A menu command then marks the program busy, fills the browser
 * and shows the form; the callbacks read the widgets into a request and pass it on. Drop and
 * Rename stay open for further variables, while List and All! hide their form before the work
 * starts.
 */
#include "data/commands_window.h"

#include "core/busy_scope.h"
#include "data/commands.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

// One set of windows serves the whole run; a form is hidden and shown again, not rebuilt.
CommandWindows windows;

// A From: or To: counter with its caption on the left.
FL_OBJECT* labelled_range_counter(int text_x, int x, int y, const char* text, const char* tip) {
    caption(text_x, y, 50, 20, text, FL_ALIGN_RIGHT | FL_ALIGN_INSIDE, FL_NORMAL_SIZE);
    return range_counter(x, y, 140, 20, "", tip);
}

// The slot of a single-selection browser's chosen line, -1 for none.
int selected_slot(FL_OBJECT* browser) {
    int line = fl_get_browser(browser);
    return line > 0 ? line - 1 : -1;
}

void set_drop_mode(AppContext& a) {
    // Both buttons are set from the remembered mode, so exactly one of them is lit.
    fl_set_button(windows.drop.all_obs, a.windows.drop_all_obs);
    fl_set_button(windows.drop.in_range, !a.windows.drop_all_obs);
}

DropRequest drop_request(AppContext& a) {
    DropWindow& w = windows.drop;
    // The counters go straight into the workbench's range, so they are remembered even if nothing
    // is then dropped.
    read_range_counters(w.from, w.to, a.wb.range);
    return DropRequest{selected_slot(w.list), a.windows.drop_all_obs, a.wb.range.from, a.wb.range.to};
}

void drop_pressed(FL_OBJECT*, long) {
    AppContext& a = app();
    DropRequest request = drop_request(a);
    // Without a selection the press does nothing and the window stays open.
    if (request.slot < 0) return;
    Host host = a.host();
    drop_selected(a.wb, host, request);
    // The dropped variable may be gone and later ones moved up, so the old lines would point to
    // the wrong slots.
    fill_name_browser(windows.drop.list, a.wb.data);
}

void drop_all_pressed(FL_OBJECT*, long) {
    AppContext& a = app();
    // Only the mode and range matter here: the slot may be -1, since drop_all sets its own for
    // each variable.
    DropRequest request = drop_request(a);
    fl_hide_form(windows.drop.form);
    Host host = a.host();
    // There is no end_busy here, because drop_all returns the program to idle itself.
    drop_all(a.wb, host, request);
}

void drop_done(FL_OBJECT*, long) {
    fl_hide_form(windows.drop.form);
    // Ends the busy state that drop_command entered.
    end_busy(app().state);
}

// all_obs is the number given to each radio button when it was created: 1 for All OBS, 0 for In
// Range.
void drop_mode_pressed(FL_OBJECT*, long all_obs) { app().windows.drop_all_obs = (int)all_obs; }

void create_drop_window() {
    DropWindow& w = windows.drop;
    w.form = fl_bgn_form(FL_UP_BOX, 220, 300);
    w.list = browser(FL_HOLD_BROWSER, 10, 10, 200, 150);
    fl_set_browser_fontsize(w.list, 12);
    fl_set_object_dblbuffer(w.list, 1);
    // A double-click runs the same callback as the Drop button, so it removes or blanks at once.
    fl_set_browser_dblclick_callback(w.list, drop_pressed, 0);
    w.drop = button(10, 165, 60, 25, "Drop", drop_pressed, 0, "Drop selected variables");
    fl_set_object_lcol(w.drop, FL_YELLOW);
    w.all = button(80, 165, 60, 25, "All!", drop_all_pressed, 0, "Drop all variables (Careful!)");
    fl_set_object_lcol(w.all, FL_RED);
    w.done = button(150, 165, 60, 25, "Done", drop_done, 0, "OK, I'm done dropping variables");
    // The group makes the two radio buttons exclude each other.
    fl_bgn_group();
    w.all_obs = light_button(FL_RADIO_BUTTON, 10, 200, 95, 30, "All OBS", drop_mode_pressed, 1,
                             "Set Drop Range to include ALL observations", FL_NORMAL_SIZE);
    w.in_range =
        light_button(FL_RADIO_BUTTON, 115, 200, 95, 30, "In Range", drop_mode_pressed, 0,
                     "Limit Drop Range to observations between From: and To:", FL_NORMAL_SIZE);
    fl_end_group();
    fl_set_button(w.all_obs, 1);
    w.from = labelled_range_counter(10, 70, 240, "From:", nullptr);
    w.to = labelled_range_counter(10, 70, 270, "To:", nullptr);
    fl_end_form();
    set_dialog_close_handler(w.form, NO_SLOT);
}

void rename_ok(FL_OBJECT*, long) {
    AppContext& a = app();
    RenameWindow& w = windows.rename;
    int slot = selected_slot(w.list);
    // OK without a selection is the way to finish: it closes the window and ends the busy state.
    if (slot < 0) {
        fl_hide_form(w.form);
        end_busy(a.state);
        return;
    }
    Host host = a.host();
    // The result is not needed, as the list is refilled and the window shown again whether or not
    // the name changed.
    rename_variable(a.wb, host, slot);
    // The window stays for the next variable.
    fill_name_browser(w.list, a.wb.data);
    show_on_screen(w.form, FL_PLACE_FREE, FL_FULLBORDER, "Choose a Variable");
}

void create_rename_window() {
    RenameWindow& w = windows.rename;
    w.form = fl_bgn_form(FL_UP_BOX, 160, 200);
    w.list = browser(FL_HOLD_BROWSER, 10, 10, 140, 150);
    fl_set_browser_fontsize(w.list, 12);
    fl_set_object_dblbuffer(w.list, 1);
    fl_set_browser_dblclick_callback(w.list, rename_ok, 0);
    w.ok = button(10, 165, 140, 25, "OK", rename_ok, 0, "OK, I'm happy with this name");
    fl_end_form();
    set_dialog_close_handler(w.form, NO_SLOT);
}

// Rows beyond which a listing takes long enough, and fills the output area far
// enough, to be asked about first.
const long LIST_CONFIRM_ROWS = 100000;

void list_ok(FL_OBJECT*, long) {
    AppContext& a = app();
    ListWindow& w = windows.list;
    // A local range is used so that wb.range stays as it was if the user goes back or cancels.
    ObservationRange range;
    read_range_counters(w.from, w.to, range);
    ListRequest request{selected_slots(w.list), range.from, range.to};
    // Widened to long before the subtraction, and both ends count: 1 to 100000 is 100000 rows and
    // passes without a question, 1 to 100001 asks. A reversed range gives zero or less, so it goes
    // on to list_variables, which shows the alert.
    long rows = (long)range.to - range.from + 1;
    if (rows > LIST_CONFIRM_ROWS && !request.slots.empty()) {
        char count[TEXT_SIZE];
        snprintf(count, sizeof count, "%ld observations of %d variable(s) will be listed", rows,
                 (int)request.slots.size());
        int answer = a.dialogs->choice("That is a Long List", count,
                                       "List them all, or change the range first?", "List All",
                                       "Change Range", "Cancel");
        if (answer == 2) return;  // the window stays open on its counters
        // Cancel, and a box closed without a button, give up the listing and close the window.
        if (answer != 1) {
            close_dialog_form(a.windows, a.state, w.form, NO_SLOT);
            return;
        }
    }
    fl_hide_form(w.form);
    a.wb.range = range;
    Host host = a.host();
    list_variables(a.wb, host, request);
}

void create_list_window() {
    ListWindow& w = windows.list;
    const char* tip = "Limit the number of observations listed.";
    w.form = fl_bgn_form(FL_UP_BOX, 240, 370);
    // Several lines can be highlighted here, unlike in the other two windows, and each becomes a
    // column of the listing.
    w.list = browser(FL_MULTI_BROWSER, 10, 10, 220, 240);
    w.from = labelled_range_counter(40, 90, 260, "From:", tip);
    w.to = labelled_range_counter(40, 90, 290, "To:", tip);
    w.ok = button(10, 330, 220, 30, "OK", list_ok, 0,
                  "I'm ready, go ahead and list the highlighted variables.");
    fl_end_form();
    set_dialog_close_handler(w.form, NO_SLOT);
}

}  // namespace

CommandWindows& command_windows() { return windows; }

void create_command_windows() {
    create_drop_window();
    create_rename_window();
    create_list_window();
}

void drop_command(AppContext& a) {
    DropWindow& w = windows.drop;
    a.state.enter_busy();
    init_range_counters(w.from, w.to, a.wb.data);
    // The mode chosen last time is shown again, whatever the buttons were set to when the window
    // was built.
    set_drop_mode(a);
    a.state.show_status("Drop Variables");
    show_on_screen(w.form, FL_PLACE_FREE, FL_FULLBORDER, "Drop Variables!!");
    fill_name_browser(w.list, a.wb.data);
}

void rename_command(AppContext& a) {
    RenameWindow& w = windows.rename;
    begin_dialog(a.state, "Waiting for Variable Selection");
    fill_name_browser(w.list, a.wb.data);
    show_on_screen(w.form, FL_PLACE_FREE, FL_FULLBORDER, "Choose a Variable");
}

void list_command(AppContext& a) {
    ListWindow& w = windows.list;
    begin_dialog(a.state, "Waiting for Variable(s) Selection");
    // Refilled at each opening, because variables may have been added, dropped or renamed since
    // the last one.
    fill_name_browser(w.list, a.wb.data);
    // The counters are set afresh from the dataset, so a range typed for an earlier listing does
    // not carry over.
    init_range_counters(w.from, w.to, a.wb.data);
    show_on_screen(w.form, FL_PLACE_FREE, FL_FULLBORDER, "Select Variables to List");
}
