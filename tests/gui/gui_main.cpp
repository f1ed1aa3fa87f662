#include "gui_harness.h"

#include <cstdlib>

#include "app/startup.h"
#include "form_registry.h"
#include "help/tips_window.h"
#include "testutil.h"

namespace {

Application* application = nullptr;
std::unique_ptr<ScriptedDialogs> scripted;
std::string home;

// A test that fails half-way may leave its window open; the next one starts
// without it. Top-level windows are the root's children (no window manager here).
void hide_other_windows(Application& a) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(fl_get_display(), fl_root, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; i++) {
        FL_FORM* form = fl_win_to_form(children[i]);
        if (form && form != a.main.form && form->visible) fl_hide_form(form);
    }
    if (children) XFree(children);
}

}  // namespace

Application& gui_app() { return *application; }

ScriptedDialogs& reset_gui() {
    Application& a = *application;
    scripted = std::make_unique<ScriptedDialogs>();
    a.dialogs = scripted.get();
    a.wb.recorder = nullptr;
    while (a.wb.data.variable_count > 0) {
        Variable& v = a.wb.data.variables[--a.wb.data.variable_count];
        v.values.reset();
        v.count = 0;
    }
    a.wb.data.variable_limit = VARIABLE_LIMIT;
    a.wb.data.observation_limit = OBSERVATION_LIMIT;
    for (LogEntry& e : a.wb.out.logs.log) {
        if (e.file) fclose(e.file);
        e.file = nullptr;
    }
    reset_state(a.wb);
    a.windows = WindowMemory{};
    // Tips on, as the default preferences have them, and no balloon left over. A
    // balloon shows only when a test lets the delay pass (let_tip_delay_pass).
    tips_off();
    tips_on();
    tips().set_delay(TEST_TIP_DELAY);
    hide_other_windows(a);
    a.area.clear();
    a.state.leave_busy();
    a.state.show_status("Ready");
    fl_check_forms();
    return *scripted;
}

void GuiTest::TearDown() {
    scripted.reset();  // reports boxes that were expected and never came
}

void GuiTest::add(const char* name, std::initializer_list<float> values) {
    Dataset& d = a.wb.data;
    int v = add_variable(d, name, "");
    for (float x : values) append_value(d.variables[v], x);
    d.present = 1;
}

std::string GuiTest::status() const {
    const char* line = fl_get_browser_line(a.main.status_line, 1);
    return line ? line : "";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A private HOME so that no user's preferences take part.
    home = make_temp_dir();
    setenv("HOME", home.c_str(), 1);
    // Screenshots show the help of the tree; the tests choose their own directory.
    if (!getenv("ZORVAT_SHOTS")) unsetenv("ZORVAT_HELPDIR");
    if (!fl_initialize(&argc, argv, "zorvat", nullptr, 0)) {
        fprintf(stderr, "no X display: run the GUI tests under xvfb-run\n");
        return 1;
    }
    fl_set_app_nomainform(1);
    tips_start();
    application = new Application;
    set_app(application);
    start_recording_forms();
    create_forms(*application);
    stop_recording_forms();
    reset_state(application->wb);
    refresh_commands(*application);
    fl_show_form(application->main.form, FL_PLACE_FREE, FL_FULLBORDER, "zorvat v0.80");
    fl_check_forms();
    int result = RUN_ALL_TESTS();
    remove_tree(home);
    return result;
}
