/*
 * Opens the preferences window from the toolbar before each test and works its widgets as a user
 * would, then checks the settings in memory, the .zorvatrc file, the output font and the balloons.
 * Setting a widget's value does not run its callback, so the fixture's helpers do both, and a
 * change reaches the settings at once without waiting for Done. Save and Load are what move
 * settings between memory and the file. The settings, the file and the font outlast a test, so
 * TearDown puts them back to the defaults.
 */
#include "gui_harness.h"
#include "pointer.h"

#include <cstring>

#include <unistd.h>

#include "config/preferences_window.h"
#include "default_zorvatrc.h"
#include "help/tips_window.h"
#include "layout_check.h"
#include "testutil.h"
#include "ui/dialog_protocol.h"

namespace {

PreferencesWindow& pw() { return preferences_window(); }

// HOME must be set and must name a directory the tests may write to, because they overwrite and
// even delete this file.
std::string rc_path() { return std::string(getenv("HOME")) + "/.zorvatrc"; }

struct PreferencesWindowTest : GuiTest {
    void SetUp() override {
        // The base fixture comes first, since the button needs the context it sets up.
        GuiTest::SetUp();
        run_button(a, BUTTON_PREFERENCES);
    }
    void TearDown() override {
        // The next test starts from the defaults again, in the file as in memory.
        write_file(rc_path(), DEFAULT_ZORVATRC);
        // Fonts are numbered from 1 in the settings and from 0 in the window: 2 is Normal, which
        // is font[1]. The output area has to be switched as well, because changing the setting
        // alone does not touch it.
        a.wb.prefs.main_font = 2;
        set_output_font(pw().font[1], 2);
        GuiTest::TearDown();
    }
    void press(FL_OBJECT* obj) {
        fl_trigger_object(obj);
        fl_check_forms();
    }
    // Flips the button from whatever state it is in, so calling it twice restores the setting.
    void toggle(FL_OBJECT* check) {
        fl_set_button(check, !fl_get_button(check));
        fl_call_object_callback(check);
    }
    // The toolkit holds the value to the counter's bounds before the callback reads it, so asking
    // for 60000 on a counter that ends at 50000 stores 50000.
    void set_counter(FL_OBJECT* c, double v) {
        fl_set_counter_value(c, v);
        fl_call_object_callback(c);
    }
    void type(FL_OBJECT* input, const char* text) {
        fl_set_input(input, text);
        fl_call_object_callback(input);
    }
    // How many lines the output area shows at once: more in a smaller font.
    int output_lines() {
        while (fl_get_browser_maxline(a.main.output_area) < 100) a.area.add_line("line");
        // Gives the toolkit a round to take in new lines or a changed font before the visible
        // lines are counted.
        fl_check_forms();
        return fl_get_browser_screenlines(a.main.output_area);
    }
};

TEST_F(PreferencesWindowTest, TheToolbarButtonOpensItBusy) {
    EXPECT_EQ(FL_VISIBLE, pw().form->visible);
    EXPECT_STREQ("Preferences", pw().form->label);
    EXPECT_EQ("@M@C3Adjusting Preferences", status());
    EXPECT_FALSE(active(a.main.menu[MENU_FILE]));
    EXPECT_FALSE(active(a.main.button[BUTTON_PREFERENCES]));
    EXPECT_EQ(650, pw().form->w);
    EXPECT_EQ(330, pw().form->h);
}

TEST_F(PreferencesWindowTest, EveryWidgetStandsWhereTheLayoutPutsIt) {
    PreferencesWindow& w = pw();
    // These tables follow the order of the window's check, counter and input arrays, and the
    // tables of settings in the next test follow the same order. A widget put in between has to be
    // added at the same place in each.
    const char* checks[] = {
        "Quick drop",       "Graph key",       "Graph overwrite",    "Graph normal", "GA crossover",
        "GA mutation",      "GA perturbation", "GA Force Inclusion", "NN annealing", "NN PiCTeX",
        "Pearls of Wisdom", "Balloon Help",    "Assume Sample Data"};
    const int check_w[] = {100, 100, 120, 120, 100, 100, 100, 120, 120, 120, 110, 110, 120};
    // Rows are 20 pixels apart: the thirteenth check, index 12, stands at 20 + 20 * 12 = 260 and
    // ends at 280, above the buttons at 290.
    for (int i = 0; i < PREFERENCE_CHECKS; i++) {
        // The tip handed over is the widget's own, so this test says nothing about the wording of
        // the tips.
        check_laid({w.check[i], 20, 20 + 20 * i, check_w[i], 20, checks[i], FL_TINY_SIZE,
                    tip_text(w.check[i])});
        EXPECT_EQ(FL_PUSH_BUTTON, w.check[i]->type);
    }
    struct Counter {
        const char* label;
        double lo, hi, small, large;
        int precision;
    } counters[] = {
        {"Histogram bars:", 1, 50, 1, 10, 0},  {"GA cycles:", 1, 50000, 1, 10, 0},
        {"GA updates:", 1, 50000, 1, 10, 0},   {"GA mutation:", 1, 50000, 1, 10, 0},
        {"GA maxR:", 1, 1000, 1, 10, 0},       {"GA bit length:", 1, 100, 1, 10, 0},
        {"GA pool size:", 1, 256, 1, 10, 0},   {"GA swaps:", 1, 256, 1, 10, 0},
        {"GA crossover:", 1, 50000, 1, 10, 0}, {"GA perturbation:", 1, 50000, 1, 10, 0},
        {"GA tolerance:", 0, 1000, 1, 10, 0},  {"NN cycles:", 0, 50000, 1, 10, 0},
        {"NN learn:", 0, 20, 0.1, 0.01, 2},
    };
    for (int i = 0; i < PREFERENCE_COUNTERS; i++) {
        const Counter& c = counters[i];
        FL_OBJECT* obj = w.counter[i];
        check_laid({obj, 220, 20 + 20 * i, 150, 20, c.label, FL_TINY_SIZE, tip_text(obj)});
        check_counter(obj, c.precision, c.small, c.large);
        double lo, hi;
        fl_get_counter_bounds(obj, &lo, &hi);
        EXPECT_DOUBLE_EQ(c.lo, lo) << c.label;
        EXPECT_DOUBLE_EQ(c.hi, hi) << c.label;
    }
    const char* inputs[] = {
        "Graph Format:",     "Graph Options:",     "Gnuplot geomtery:",  "Print Command:",
        "TeX Command:",      "DVI view command:",  "DVI print command:", "TeX preamble:",
        "TeX graphic left:", "TeX graphic right:", "Missing Value:"};
    for (int i = 0; i < PREFERENCE_INPUTS; i++)
        check_laid(
            {w.input[i], 480, 20 + 20 * i, 150, 20, inputs[i], FL_TINY_SIZE, tip_text(w.input[i])});
    // The missing value is a number, so its field is of the toolkit's float type; the first field
    // takes free text.
    EXPECT_EQ(FL_FLOAT_INPUT, w.input[10]->type);
    EXPECT_EQ(FL_NORMAL_INPUT, w.input[0]->type);
    check_laid({w.font[0], 395, 250, 60, 30, "Small", 10, tip_text(w.font[0])});
    check_laid({w.font[1], 460, 250, 75, 30, "Normal", 10, tip_text(w.font[1])});
    check_laid({w.font[2], 540, 250, 90, 30, "Large", 18, tip_text(w.font[2])});
    // Radio buttons, so that pressing one font releases the one chosen before.
    for (FL_OBJECT* f : w.font) EXPECT_EQ(FL_RADIO_BUTTON, f->type);
    check_laid({w.defaults, 20, 290, 140, 30, "Defaults", 12, tip_text(w.defaults)});
    check_laid({w.load, 170, 290, 140, 30, "Load", 12, tip_text(w.load)});
    check_laid({w.save, 320, 290, 150, 30, "Save", 12, tip_text(w.save)});
    check_laid({w.done, 480, 290, 150, 30, "Done", 12, tip_text(w.done)});
    // The toolkit hands this argument to the callback, which is how one callback can tell the four
    // buttons apart.
    EXPECT_EQ(PREFS_DEFAULTS, w.defaults->argument);
    EXPECT_EQ(PREFS_LOAD, w.load->argument);
    EXPECT_EQ(PREFS_SAVE, w.save->argument);
    EXPECT_EQ(PREFS_DONE, w.done->argument);
}

TEST_F(PreferencesWindowTest, EachWidgetChangesItsSettingAtOnce) {
    Preferences& p = a.wb.prefs;
    // Pointers to the settings in the order of the check buttons, so entry i is the setting that
    // check[i] must change.
    int Preferences::*flags[] = {&Preferences::quick_dropping,     &Preferences::graph_key_on,
                                 &Preferences::graph_overwrite_on, &Preferences::graph_normal_on,
                                 &Preferences::ga_cross_ok,        &Preferences::ga_mutate_ok,
                                 &Preferences::ga_perturbe_ok,     &Preferences::ga_force,
                                 &Preferences::nn_annealing,       &Preferences::nn_pictex,
                                 &Preferences::pearls_of_wisdom,   &Preferences::balloon_help,
                                 &Preferences::assume_sample};
    // Toggled once and back, so the test works from either starting value: 1 - before turns 0 into
    // 1 and 1 into 0.
    for (int i = 0; i < PREFERENCE_CHECKS; i++) {
        int before = p.*flags[i];
        toggle(pw().check[i]);
        EXPECT_EQ(1 - before, p.*flags[i]) << pw().check[i]->label;
        toggle(pw().check[i]);
        EXPECT_EQ(before, p.*flags[i]) << pw().check[i]->label;
    }

    int Preferences::*numbers[] = {
        &Preferences::numb_bars,   &Preferences::ga_cycles,    &Preferences::ga_update,
        &Preferences::ga_mutate,   &Preferences::ga_maxreal,   &Preferences::ga_bitsize,
        &Preferences::ga_poolsize, &Preferences::ga_swap,      &Preferences::ga_cross,
        &Preferences::ga_perturbe, &Preferences::ga_tolerance, &Preferences::nn_cycles};
    // The value 7 lies within the bounds of all twelve counters. The thirteenth, the learning
    // rate, is a fraction and is checked on its own.
    for (int i = 0; i < 12; i++) {
        set_counter(pw().counter[i], 7);
        EXPECT_EQ(7, p.*numbers[i]) << pw().counter[i]->label;
    }
    set_counter(pw().counter[12], 0.35);
    EXPECT_FLOAT_EQ(0.35f, p.nn_learn);
    // The counters hold their bounds: no setting outside them comes from here.
    set_counter(pw().counter[1], 60000);
    EXPECT_EQ(50000, p.ga_cycles);
    set_counter(pw().counter[1], 0);
    EXPECT_EQ(1, p.ga_cycles);

    // Pointers to the fixed-size text fields, in the order of the first ten inputs. Input 10 is
    // left out because it sets a number.
    char(Preferences::*texts[])[TEXT_SIZE] = {
        &Preferences::graph_output_format, &Preferences::graph_output_options,
        &Preferences::gnuplot_geometry,    &Preferences::print_command,
        &Preferences::tex_command,         &Preferences::dviview_command,
        &Preferences::dviprint_command,    &Preferences::tex_preamble,
        &Preferences::tex_graphmacrol,     &Preferences::tex_graphmacror};
    for (int i = 0; i < 10; i++) {
        // A different text for each field, so that two fields wired to each other's setting would
        // show.
        std::string text = std::string("value ") + std::to_string(i);
        type(pw().input[i], text.c_str());
        EXPECT_STREQ(text.c_str(), p.*texts[i]) << pw().input[i]->label;
    }
    type(pw().input[10], "-99.5");
    EXPECT_FLOAT_EQ(-99.5f, p.missing_value);
    type(pw().input[10], "");  // nothing that reads as a number: 0
    EXPECT_FLOAT_EQ(0.0f, p.missing_value);

    // Taken while the font is still Normal, as the measure for the smaller and the larger one.
    int normal = output_lines();
    press(pw().font[0]);
    EXPECT_EQ(1, p.main_font);
    int small = output_lines();
    press(pw().font[2]);
    EXPECT_EQ(3, p.main_font);
    EXPECT_GT(small, normal);
    EXPECT_LT(output_lines(), normal);
    EXPECT_TRUE(fl_get_button(pw().font[2]));
    EXPECT_FALSE(fl_get_button(pw().font[0]));
}

TEST_F(PreferencesWindowTest, DefaultsWhileTheFontIsLargeBringBackTheNormalFont) {
    int normal = output_lines();
    press(pw().font[2]);
    ASSERT_EQ(3, a.wb.prefs.main_font);
    // Moves a number, the font and a stored window place off their defaults, so that a single
    // press of Defaults has all three to bring back.
    set_counter(pw().counter[0], 30);
    a.windows.geometry[SLOT_REGRESSION] = WindowGeometry{1, 2, 3, 4};
    press(pw().defaults);
    EXPECT_EQ(2, a.wb.prefs.main_font);
    EXPECT_EQ(normal, output_lines());
    EXPECT_TRUE(fl_get_button(pw().font[1]));
    EXPECT_FALSE(fl_get_button(pw().font[2]));
    EXPECT_EQ(9, a.wb.prefs.numb_bars);
    EXPECT_EQ(9, fl_get_counter_value(pw().counter[0]));
    // Defaults also forgets where windows stood: x goes from 1 back to -1.
    EXPECT_EQ(-1, a.windows.geometry[SLOT_REGRESSION].x);
}

TEST_F(PreferencesWindowTest, LoadAfterAnOutsideEditShowsThatFileAndPutsItInForce) {
    int normal = output_lines();
    write_file(rc_path(),
               "numb_bars 15\nmain_font 3\ngraph_output_format png\nquick_dropping 1\n"
               "missing_value -99\n");
    press(pw().load);
    // Load has to change both the setting and the widget that shows it, so each value is looked at
    // on both sides.
    EXPECT_EQ(15, a.wb.prefs.numb_bars);
    EXPECT_EQ(15, fl_get_counter_value(pw().counter[0]));
    EXPECT_STREQ("png", fl_get_input(pw().input[0]));
    // The field shows the number with six decimals, so -99 in the file reads -99.000000.
    EXPECT_STREQ("-99.000000", fl_get_input(pw().input[10]));
    EXPECT_TRUE(fl_get_button(pw().check[0]));
    EXPECT_EQ(3, a.wb.prefs.main_font);
    EXPECT_TRUE(fl_get_button(pw().font[2]));
    EXPECT_LT(output_lines(), normal);

    // With the file gone Load must fail. The alert gives the path and the system's reason, and the
    // 15 bars from the load before must stay in force.
    unlink(rc_path().c_str());
    dialogs->expect_alert("Very Strange: I can't load your .zorvatrc file!",
                          "(" + rc_path() + ": No such file or directory)", "");
    press(pw().load);
    EXPECT_EQ(15, a.wb.prefs.numb_bars);
}

TEST_F(PreferencesWindowTest, SaveWritesTheWholeRecord) {
    // Starts from an empty file, so whatever is there afterwards was written by Save and not left
    // from before.
    write_file(rc_path(), "");
    press(pw().save);
    EXPECT_EQ(DEFAULT_ZORVATRC, read_file(rc_path()));

    toggle(pw().check[11]);  // Balloon Help off
    press(pw().save);
    std::string off = DEFAULT_ZORVATRC;
    // 14 is the length of "balloon_help 1", so one setting is changed in the expected text and the
    // rest stays equal to the default file.
    off.replace(off.find("balloon_help 1"), 14, "balloon_help 0");
    EXPECT_EQ(off, read_file(rc_path()));
    toggle(pw().check[11]);
    press(pw().save);
    EXPECT_EQ(DEFAULT_ZORVATRC, read_file(rc_path()));
}

TEST_F(PreferencesWindowTest, UntickingBalloonHelpRemovesTheBalloonAndKeepsThemAway) {
    FL_OBJECT* done = pw().done;
    // The pointer comes in from outside every time, because a balloon starts with the pointer
    // entering the object; expiring the delay then shows it without a real wait.
    auto rest_on_done = [&] {
        rest_on(done);
        let_tip_delay_pass();
    };
    rest_on_done();
    // The balloon must be up first, or its absence after the toggle would prove nothing.
    ASSERT_EQ(TIP_SHOWN, tip_state(done));
    // The pointer stays on Done during the toggle, so the balloon goes because of the setting and
    // not because the pointer left.
    toggle(pw().check[11]);
    EXPECT_EQ(0, a.wb.prefs.balloon_help);
    EXPECT_EQ(TIP_IDLE, tip_state(done));
    rest_on_done();
    EXPECT_EQ(TIP_IDLE, tip_state(done));
    toggle(pw().check[11]);
    rest_on_done();
    EXPECT_EQ(TIP_SHOWN, tip_state(done));
    // Leaves the pointer off the widgets, so that it raises no balloon in what follows.
    pointer_away();
}

TEST_F(PreferencesWindowTest, DoneAndTheWindowManagerKeepTheChangesAndEndTheBusyState) {
    set_counter(pw().counter[0], 20);
    press(pw().done);
    EXPECT_NE(FL_VISIBLE, pw().form->visible);
    EXPECT_EQ(20, a.wb.prefs.numb_bars);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_FILE]));
    // Closing stores the window's place and size in its own slot, just as for the other dialogs.
    EXPECT_EQ(pw().form->x, a.windows.geometry[SLOT_PREFERENCES].x);
    EXPECT_EQ(650, a.windows.geometry[SLOT_PREFERENCES].w);

    run_button(a, BUTTON_PREFERENCES);
    set_counter(pw().counter[0], 25);
    // Calls what the toolkit would call on a close by the window manager. FL_OK asks the toolkit
    // to hide the form, and as no toolkit is waiting for the answer here, the test hides it
    // itself.
    EXPECT_EQ(FL_OK, pw().form->close_callback(pw().form, pw().form->close_data));
    fl_hide_form(pw().form);
    // Closing this way keeps the 25 just as Done kept the 20: neither way out undoes a change.
    EXPECT_EQ(25, a.wb.prefs.numb_bars);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.button[BUTTON_PREFERENCES]));
}

}  // namespace
