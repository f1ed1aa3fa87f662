#include "data/commands_window.h"

#include "core/busy_scope.h"
#include "data/commands.h"
#include "help/tips_window.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/widgets.h"

namespace {

CommandWindows windows;

FL_OBJECT* add_button(int x, int y, int w, int h, const char* label, const char* tip,
                      FL_CALLBACKPTR callback) {
    FL_OBJECT* obj = fl_add_button(FL_NORMAL_BUTTON, x, y, w, h, label);
    fl_set_object_callback(obj, callback, 0);
    if (tip) attach_tip(obj, tip);
    return obj;
}

FL_OBJECT* add_range_counter(int text_x, int x, int y, const char* text, const char* tip) {
    FL_OBJECT* label = fl_add_text(FL_NORMAL_TEXT, text_x, y, 50, 20, text);
    fl_set_object_lalign(label, FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
    fl_set_object_lsize(label, 12);
    FL_OBJECT* obj = fl_add_counter(FL_NORMAL_COUNTER, x, y, 140, 20, "");
    fl_set_counter_precision(obj, 0);
    fl_set_object_callback(obj, do_nothing, 0);
    if (tip) attach_tip(obj, tip);
    return obj;
}

FL_OBJECT* add_name_list(int x, int y, int w, int h, int type) {
    FL_OBJECT* obj = fl_add_browser(type, x, y, w, h, "");
    fl_set_object_callback(obj, do_nothing, 0);
    return obj;
}

// The slot of a single-selection browser's chosen line, -1 for none.
int selected_slot(FL_OBJECT* browser) {
    int line = fl_get_browser(browser);
    return line > 0 ? line - 1 : -1;
}

void set_drop_mode(AppContext& a) {
    fl_set_button(windows.drop.all_obs, a.wb.drop_all_obs);
    fl_set_button(windows.drop.in_range, !a.wb.drop_all_obs);
}

DropRequest drop_request(AppContext& a) {
    DropWindow& w = windows.drop;
    read_range_counters(w.from, w.to, a.wb.range);
    return DropRequest{selected_slot(w.list), a.wb.drop_all_obs, a.wb.range.from, a.wb.range.to};
}

void drop_pressed(FL_OBJECT*, long) {
    AppContext& a = app();
    DropRequest request = drop_request(a);
    if (request.slot < 0) return;
    Host host = a.host();
    drop_selected(a.wb, host, request);
    fill_name_browser(windows.drop.list, a.wb.data);
}

void drop_all_pressed(FL_OBJECT*, long) {
    AppContext& a = app();
    DropRequest request = drop_request(a);
    fl_hide_form(windows.drop.form);
    Host host = a.host();
    drop_all(a.wb, host, request);
}

void drop_done(FL_OBJECT*, long) {
    fl_hide_form(windows.drop.form);
    end_busy(app().state);
}

void drop_mode_pressed(FL_OBJECT*, long all_obs) { app().wb.drop_all_obs = (int)all_obs; }

void create_drop_window() {
    DropWindow& w = windows.drop;
    w.form = fl_bgn_form(FL_UP_BOX, 220, 300);
    w.list = add_name_list(10, 10, 200, 150, FL_HOLD_BROWSER);
    fl_set_browser_fontsize(w.list, 12);
    fl_set_object_dblbuffer(w.list, 1);
    fl_set_browser_dblclick_callback(w.list, drop_pressed, 0);
    w.drop = add_button(10, 165, 60, 25, "Drop", "Drop selected variables", drop_pressed);
    fl_set_object_lcol(w.drop, FL_YELLOW);
    w.all = add_button(80, 165, 60, 25, "All!", "Drop all variables (Careful!)", drop_all_pressed);
    fl_set_object_lcol(w.all, FL_RED);
    w.done = add_button(150, 165, 60, 25, "Done", "OK, I'm done dropping variables", drop_done);
    fl_bgn_group();
    w.all_obs = fl_add_lightbutton(FL_RADIO_BUTTON, 10, 200, 95, 30, "All OBS");
    fl_set_object_lsize(w.all_obs, 12);
    fl_set_object_callback(w.all_obs, drop_mode_pressed, 1);
    attach_tip(w.all_obs, "Set Drop Range to include ALL observations");
    w.in_range = fl_add_lightbutton(FL_RADIO_BUTTON, 115, 200, 95, 30, "In Range");
    fl_set_object_lsize(w.in_range, 12);
    fl_set_object_callback(w.in_range, drop_mode_pressed, 0);
    attach_tip(w.in_range, "Limit Drop Range to observations between From: and To:");
    fl_end_group();
    fl_set_button(w.all_obs, 1);
    w.from = add_range_counter(10, 70, 240, "From:", nullptr);
    w.to = add_range_counter(10, 70, 270, "To:", nullptr);
    fl_end_form();
    set_dialog_close_handler(w.form, NO_SLOT);
}

void rename_ok(FL_OBJECT*, long) {
    AppContext& a = app();
    RenameWindow& w = windows.rename;
    int slot = selected_slot(w.list);
    if (slot < 0) {
        fl_hide_form(w.form);
        end_busy(a.state);
        return;
    }
    Host host = a.host();
    rename_variable(a.wb, host, slot);
    // The window stays for the next variable.
    fill_name_browser(w.list, a.wb.data);
    fl_show_form(w.form, FL_PLACE_FREE, FL_FULLBORDER, "Choose a Variable");
}

void create_rename_window() {
    RenameWindow& w = windows.rename;
    w.form = fl_bgn_form(FL_UP_BOX, 160, 200);
    w.list = add_name_list(10, 10, 140, 150, FL_HOLD_BROWSER);
    fl_set_browser_fontsize(w.list, 12);
    fl_set_object_dblbuffer(w.list, 1);
    fl_set_browser_dblclick_callback(w.list, rename_ok, 0);
    w.ok = add_button(10, 165, 140, 25, "OK", "OK, I'm happy with this name", rename_ok);
    fl_end_form();
    set_dialog_close_handler(w.form, NO_SLOT);
}

void list_ok(FL_OBJECT*, long) {
    AppContext& a = app();
    ListWindow& w = windows.list;
    fl_hide_form(w.form);
    read_range_counters(w.from, w.to, a.wb.range);
    ListRequest request{selected_slots(w.list), a.wb.range.from, a.wb.range.to};
    Host host = a.host();
    list_variables(a.wb, host, request);
}

void create_list_window() {
    ListWindow& w = windows.list;
    const char* tip = "Limit the number of observations listed.";
    w.form = fl_bgn_form(FL_UP_BOX, 240, 370);
    w.list = add_name_list(10, 10, 220, 240, FL_MULTI_BROWSER);
    w.from = add_range_counter(40, 90, 260, "From:", tip);
    w.to = add_range_counter(40, 90, 290, "To:", tip);
    w.ok = add_button(10, 330, 220, 30, "OK",
                      "I'm ready, go ahead and list the highlighted variables.", list_ok);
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
    set_drop_mode(a);
    a.state.show_status("Drop Variables");
    fl_show_form(w.form, FL_PLACE_FREE, FL_FULLBORDER, "Drop Variables!!");
    fill_name_browser(w.list, a.wb.data);
}

void rename_command(AppContext& a) {
    RenameWindow& w = windows.rename;
    begin_dialog(a.state, "Waiting for Variable Selection");
    fill_name_browser(w.list, a.wb.data);
    fl_show_form(w.form, FL_PLACE_FREE, FL_FULLBORDER, "Choose a Variable");
}

void list_command(AppContext& a) {
    ListWindow& w = windows.list;
    begin_dialog(a.state, "Waiting for Variable(s) Selection");
    fill_name_browser(w.list, a.wb.data);
    init_range_counters(w.from, w.to, a.wb.data);
    fl_show_form(w.form, FL_PLACE_FREE, FL_FULLBORDER, "Select Variables to List");
}
