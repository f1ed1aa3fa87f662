/*
 * Builds the settings windows and one shared viewer, and passes what the user does in them to the
 * log code. create_log_windows has to run first, because showing, syncing and the callbacks use
 * the forms kept in the one static object. A control reports to log_settings_callback with a code;
 * that gathers a request, runs log_settings_action, then hides the window or copies the log's
 * state back into it. Opening a window enters the busy state, and an accepted Done or closing the
 * window ends it.
 */
#include "output/log_window.h"

#include "core/busy_scope.h"
#include "output/logs.h"
#include "ui/app_context.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

LogWindows windows;

const char* const TITLES[LOG_KINDS] = {"Log File Settings", "TeXLog File Settings",
                                       "HTML Log File Settings", "LaTeX Log File Settings",
                                       "Markdown Log File Settings"};

// Each object's callback code, as the toolkit hands it back: the tens are the log,
// the units the control.
int code_of(LogKind kind, LogControl control) { return 10 * (kind + 1) + control + 1; }
// The codes start at 1 in both digits, so decoding takes 1 off each: kind 1 with control 2 is 10 *
// 2 + 2 + 1 = 23, and 23 / 10 - 1 = 1, 23 % 10 - 1 = 2. A control above 8 would carry into the
// tens and be read as another log's.
LogKind kind_of(long code) { return (LogKind)(code / 10 - 1); }
LogControl control_of(long code) { return (LogControl)(code % 10 - 1); }

// Every widget of a log window reports to one callback with its code. A label
// wider than its widget at size 12 takes the next smaller size.
FL_OBJECT* check(int x, const char* label, int code, const char* tip, int size = FL_NORMAL_SIZE) {
    return check_button(x, 20, 80, 20, label, log_settings_callback, code, tip, size);
}

FL_OBJECT* action(int x, int y, int w, const char* label, int code, const char* tip,
                  int size = FL_NORMAL_SIZE) {
    return button(x, y, w, 30, label, log_settings_callback, code, tip, size);
}

struct Tips {
    const char *logging, *view, *view_dvi, *print, *done;
};

// The tips also decide the layout: without a print tip no Print button is made and w.print stays
// null, which fits log_settings_action, where only the plain and TeX logs print. The TeX window
// splits the wide View button into two.
void create_log_window(LogKind kind, const Tips& tips) {
    LogWindow& w = windows.log[kind];
    auto code = [kind](LogControl control) { return code_of(kind, control); };
    w.form = fl_bgn_form(FL_UP_BOX, 210, 180);
    w.logging = check(10, "Logging", code(LOG_LOGGING), tips.logging);
    w.verbose =
        check(100, "Verbose", code(LOG_VERBOSE), "Log everything (or just tables)", FL_SMALL_SIZE);
    w.file = input(40, 50, 160, 30, "File:");
    fl_set_object_lsize(w.file, FL_NORMAL_SIZE);
    fl_set_object_callback(w.file, log_settings_callback, code(LOG_FILE_NAME));
    if (kind == LOG_TEX) {
        w.view = action(10, 100, 90, "View Source", code(LOG_VIEW), tips.view, FL_SMALL_SIZE);
        w.view_dvi = action(110, 100, 90, "View DVI", code(LOG_VIEW_DVI), tips.view_dvi);
    } else {
        w.view = action(10, 100, 190, "View Log", code(LOG_VIEW), tips.view);
    }
    if (tips.print) w.print = action(10, 140, 90, "Print", code(LOG_PRINT), tips.print);
    w.done = action(110, 140, 90, "Done", code(LOG_DONE), tips.done);
    fl_end_form();
    fl_set_form_atclose(w.form, close_log_window, nullptr);
}

// Hiding the form from the button does not run its close handler, so the status is reset here as
// well as in close_viewer.
void dismiss_viewer(FL_OBJECT*, long) {
    fl_hide_form(windows.viewer.form);
    app().state.show_status("Ready");
}

// FL_OK lets the toolkit hide the form itself.
int close_viewer(FL_FORM*, void*) {
    app().state.show_status("Ready");
    return FL_OK;
}

void create_viewer() {
    LogViewer& v = windows.viewer;
    v.form = fl_bgn_form(FL_UP_BOX, 430, 340);
    v.browser = fl_add_browser(FL_NORMAL_BROWSER, 5, 5, 420, 290, "");
    fl_set_object_lsize(v.browser, 12);
    // The fixed-width font, so that the "tbl>" tables keep their columns.
    fl_set_browser_fontstyle(v.browser, FL_FIXED_STYLE);
    // A log is shown as it stands: no line of it is read as the browser's format codes.
    fl_set_browser_specialkey(v.browser, '\001');
    // The browser is tied to opposite corners and grows both ways, while the button is tied to the
    // bottom edge and only widens. In a window resized to 500 by 400 the browser is 490 by 350 and
    // the button 490 by 30.
    fl_set_object_gravity(v.browser, FL_NorthWest, FL_SouthEast);
    v.dismiss = button(5, 300, 420, 30, "Dismiss", dismiss_viewer, 0, nullptr, FL_NORMAL_SIZE);
    fl_set_object_gravity(v.dismiss, FL_SouthWest, FL_SouthEast);
    fl_end_form();
    fl_set_form_atclose(v.form, close_viewer, nullptr);
}

class BrowserViewer : public FileViewer {
public:
    // The one viewer is reused for each file: when it is already on screen, only its title changes
    // and it is raised. False means the file could not be loaded, and view_file then alerts the
    // user.
    bool show_file(const char* file_name) override {
        LogViewer& v = windows.viewer;
        fl_clear_browser(v.browser);
        if (!fl_load_browser(v.browser, file_name)) return false;
        if (v.form->visible) {
            fl_set_form_title(v.form, file_name);
            fl_raise_form(v.form);
        } else {
            show_on_screen(v.form, FL_PLACE_FREE, FL_FULLBORDER, file_name);
        }
        return true;
    }
};

// Printing and the TeX preview hold up the event loop until their commands end
// (the DVI viewer until it is closed), so each status text is sent to the screen
// at once rather than with the next event.
class FlushingState : public CommandState {
public:
    explicit FlushingState(CommandState& state) : state_(state) {}
    void show_status(const char* text) override {
        state_.show_status(text);
        XFlush(fl_get_display());
    }
    void enter_busy() override { state_.enter_busy(); }
    void leave_busy() override { state_.leave_busy(); }
    void show_abort(const char* title) override { state_.show_abort(title); }
    void poll() override { state_.poll(); }
    void hide_abort() override { state_.hide_abort(); }

private:
    CommandState& state_;
};

}  // namespace

LogWindows& log_windows() { return windows; }

void create_log_windows(AppContext& a) {
    // The handler keeps a reference to a, so a must outlive the output channel's use of it. A
    // hidden window needs no update, since show_log_settings syncs it before showing it.
    a.wb.out.on_log_failure([&a](LogKind kind) {
        Host host = a.host();
        report_log_failure(a.wb, host, kind);
        if (windows.log[kind].form->visible) sync_log_window(a, kind);
    });
    create_log_window(LOG_STANDARD,
                      {"Turn the current log on/off", "View the current log file", nullptr,
                       "Print the current log file to via lpr", "I'm done setting log options"});
    create_log_window(
        LOG_TEX,
        {"Turn the TeX format log on/off", "View the current TeX format log file (as source)",
         "View the current TeX format log file via xdvi", "Print the TeX log file via lpr",
         "I'm done setting TeX log options"});
    create_log_window(
        LOG_HTML, {"Turn the HTML format log on/off", "View the current HTML log file (the source)",
                   nullptr, nullptr, "I'm done setting HTML log options"});
    create_log_window(LOG_LATEX,
                      {"Turn the LaTeX log on/off", "View the current LaTeX log file (the source)",
                       nullptr, nullptr, "I'm done setting LaTeX log options"});
    create_log_window(
        LOG_MARKDOWN,
        {"Turn the Markdown log on/off", "View the current Markdown log file (the source)",
         nullptr, nullptr, "I'm done setting Markdown log options"});
    create_viewer();
}

void sync_log_window(AppContext& a, LogKind kind) {
    LogWindow& w = windows.log[kind];
    LogWindowState s = log_window_state(a.wb.out.logs.log[kind]);
    fl_set_input(w.file, s.file_name);
    fl_set_button(w.logging, s.logging);
    set_available(w.logging, s.logging_available);
    fl_set_button(w.verbose, s.verbose);
    set_available(w.verbose, s.verbose_available);
    // view_dvi is null outside the TeX window and print is null where no button was made, so
    // set_available is also called with null here.
    for (FL_OBJECT* obj : {w.view, w.view_dvi, w.print}) set_available(obj, s.actions_available);
}

void show_log_settings(AppContext& a, LogKind kind) {
    Host host = a.host();
    // This enters the busy state that Done or close_log_window must end, so each showing needs
    // exactly one of them.
    open_log_settings(a.wb, host, kind);
    sync_log_window(a, kind);
    show_on_screen(windows.log[kind].form, FL_PLACE_FREE, FL_FULLBORDER, TITLES[kind]);
}

void log_settings_callback(FL_OBJECT* obj, long code) {
    AppContext& a = app();
    LogKind kind = kind_of(code);
    LogWindow& w = windows.log[kind];
    LogSettingsRequest request;
    request.kind = kind;
    request.control = control_of(code);
    // For a control that is no check button this is the verbose button's value, which
    // log_settings_action does not read.
    request.button = fl_get_button(obj == w.logging ? w.logging : w.verbose);
    request.file_name = fl_get_input(w.file);
    FlushingState state(a.state);
    Host host{a.host().dialogs, state};
    BrowserViewer viewer;
    // True comes only from an accepted Done. After a name that could not be opened, the sync puts
    // the log's present name back in the input.
    if (log_settings_action(a.wb, host, viewer, request))
        fl_hide_form(w.form);
    else
        sync_log_window(a, kind);
}

// Closing the window skips log_settings_action, so a name typed but not yet reported is not
// opened; only the busy state is ended.
int close_log_window(FL_FORM*, void*) {
    end_busy(app().state);
    return FL_OK;
}
