// Not a check: with ZORVAT_SHOTS naming a directory, every window is opened as a
// user opens it (through its menu entry, on a small dataset) and saved there as a
// PNG, for reviewing a change by eye; windows no menu entry opens are shown as
// created. `make screenshots SHOTS=DIR` runs this under Xvfb.
#include "gui_harness.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>

#include "form_registry.h"
#include "graph/graph_window.h"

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

    void shoot(FL_FORM* form) {
        fl_raise_form(form);
        for (int i = 0; i < 5; i++) fl_check_forms();
        XSync(fl_get_display(), False);
        char name[64];
        snprintf(name, sizeof name, "%02d-", ++count_);
        std::string file = dir_ + "/" + name + slug(form->label) + ".png";
        char command[1024];
        snprintf(command, sizeof command, "import -window 0x%lx '%s'", (unsigned long)form->window,
                 file.c_str());
        EXPECT_EQ(0, system(command)) << command;
        taken_.insert(form);
    }
    bool taken(FL_FORM* form) const { return taken_.count(form) > 0; }

private:
    std::string dir_;
    int count_ = 0;
    std::set<FL_FORM*> taken_;
};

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

    // File's items but About ask for files or quit; everything else opens as a user
    // opens it.
    for (int m = 0; m < MENUS; m++)
        for (int item = 1; item <= MENU_ITEM_COUNT[m]; item++) {
            if (m == MENU_FILE && item > 1) continue;
            std::set<FL_FORM*> before = visible_forms();
            run_menu_item(a, m, item);
            for (int i = 0; i < 3; i++) fl_check_forms();
            for (FL_FORM* f : visible_forms())
                if (!before.count(f) && !shooter.taken(f)) shooter.shoot(f);
            if (a.wb.gnuplot.window_open) close_graph_window(a);
            reset_gui();
            fresh();
        }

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
