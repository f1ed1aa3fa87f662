// Not a check: with ZORVAT_SHOTS naming a directory, every window is opened as a
// user opens it (through its menu entry, on a small dataset) and saved there as a
// PNG, for reviewing a change by eye; windows no menu entry opens are shown as
// created. `make screenshots SHOTS=DIR` runs this under Xvfb.
#include "gui_harness.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <unistd.h>

#include "data/commands.h"
#include "form_registry.h"
#include "graph/graph_window.h"
#include "output/log_window.h"
#include "testutil.h"

namespace {

// Every question is answered "no" and every file box cancelled.
class DecliningDialogs : public Dialogs {
public:
    void alert(const char*, const char*, const char*) override {}
    void warn(const char*, const char*, const char*) override {}
    int choice(const char*, const char*, const char*, const char*, const char*,
               const char*) override {
        return 2;
    }
    void message(const char*, const char*, const char*) override {}
    std::optional<std::string> input(const char*, const char*) override { return std::nullopt; }
    std::optional<std::string> select_file(int, const char*, const char*, const char*) override {
        return std::nullopt;
    }
};

std::string slug(const char* title) {
    std::string s;
    for (const char* p = title; p && *p; p++)
        if (isalnum((unsigned char)*p))
            s += (char)tolower((unsigned char)*p);
        else if (!s.empty() && s.back() != '-')
            s += '-';
    while (!s.empty() && s.back() == '-') s.pop_back();
    return s.empty() ? "window" : s;
}

class Shooter {
public:
    explicit Shooter(std::string dir) : dir_(std::move(dir)) {}

    // Named by the window's title unless told.
    void shoot(FL_FORM* form, const char* name = nullptr) {
        fl_raise_form(form);
        for (int i = 0; i < 5; i++) fl_check_forms();
        shoot(form->window, name ? name : form->label);
        taken_.insert(form);
    }
    void shoot(Window window, const char* title) {
        XSync(fl_get_display(), False);
        char name[64];
        snprintf(name, sizeof name, "%02d-", ++count_);
        std::string file = dir_ + "/" + name + slug(title) + ".png";
        char command[1024];
        snprintf(command, sizeof command, "import -window 0x%lx '%s'", (unsigned long)window,
                 file.c_str());
        EXPECT_EQ(0, system(command)) << command;
    }
    bool taken(FL_FORM* form) const { return taken_.count(form) > 0; }

private:
    std::string dir_;
    int count_ = 0;
    std::set<FL_FORM*> taken_;
};

// gnuplot's own window, once it has been mapped and has drawn the start-up picture.
Window gnuplot_window() {
    Display* d = fl_get_display();
    for (int tries = 0; tries < 40; tries++) {
        usleep(100 * 1000);
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(d, fl_root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; i++) {
                char* name = nullptr;
                if (XFetchName(d, children[i], &name) && name) {
                    if (strstr(name, "Gnuplot via zorvat")) found = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        if (found) {
            usleep(500 * 1000);
            return found;
        }
    }
    return 0;
}

std::set<FL_FORM*> visible_forms() {
    std::set<FL_FORM*> shown;
    for (FL_FORM* f : program_forms())
        if (f->visible) shown.insert(f);
    return shown;
}

using Screenshots = GuiTest;

TEST_F(Screenshots, EveryWindow) {
    const char* dir = getenv("ZORVAT_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "set ZORVAT_SHOTS to a directory to take them";
    DecliningDialogs declining;
    auto fresh = [&] {
        a.dialogs = &declining;
        add("income", {1200, 1350, 990, 1610, 1420, 1180});
        add("rent", {400, 420, 380, 510, 450, 395});
        add("food", {310, 290, 335, 360, 300, 315});
        add("household_size", {2, 3, 1, 4, 3, 2});
        refresh_commands(a);
    };
    fresh();
    Shooter shooter(dir);
    run_button(a, BUTTON_DESCRIBE);
    shooter.shoot(a.main.form);

    bool gnuplot_taken = false;
    // File's items but About ask for files or quit; everything else opens as a user
    // opens it.
    for (const MenuRow& row : menu_rows()) {
        if (row.menu == MENU_FILE && row.id != MenuItem::FILE_ABOUT) continue;
        std::set<FL_FORM*> before = visible_forms();
        run_menu_item(a, row.id);
        for (int i = 0; i < 3; i++) fl_check_forms();
        for (FL_FORM* f : visible_forms())
            if (!before.count(f) && !shooter.taken(f)) shooter.shoot(f);
        if (a.wb.gnuplot.window_open) {
            Window w = gnuplot_taken ? 0 : gnuplot_window();
            if (w) shooter.shoot(w, "gnuplot");
            gnuplot_taken = gnuplot_taken || w;
            close_graph_window(a);
        }
        reset_gui();
        fresh();
    }

    // The log viewer, on a log holding a table.
    std::string log_dir = make_temp_dir();
    LogWindow& lw = log_windows().log[LOG_STANDARD];
    run_menu_item(a, MenuItem::LOG_STANDARD);
    fl_set_input(lw.file, (log_dir + "/zorvat.log").c_str());
    fl_call_object_callback(lw.file);
    Host host = a.host();
    describe_command(a.wb, host);
    fl_trigger_object(lw.view);
    for (int i = 0; i < 3; i++) fl_check_forms();
    if (log_windows().viewer.form->visible) shooter.shoot(log_windows().viewer.form, "log viewer");
    reset_gui();
    fresh();
    remove_tree(log_dir);

    int n = 0;
    for (FL_FORM* f : program_forms()) {
        n++;
        if (shooter.taken(f)) continue;
        char title[32];
        snprintf(title, sizeof title, "form %d", n);
        fl_show_form(f, FL_PLACE_CENTER, FL_FULLBORDER, title);
        shooter.shoot(f);
        fl_hide_form(f);
    }
    a.dialogs = nullptr;
    reset_gui();
}

}  // namespace
