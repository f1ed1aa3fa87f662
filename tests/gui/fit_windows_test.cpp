// The GA Fit and NN Fit windows on the real forms. A fit runs inside its Go
// callback and polls once per cycle, which hands queued events to the toolkit at
// once and lets its timeouts fire every few milliseconds; the tests act during a
// run through toolkit timeouts, as a user's clicks would, so several cycles may
// pass between two steps.
// The test framework first: the X11 headers define None, which it uses as a name.
#include "gui_harness.h"
#include "layout_check.h"

#include <X11/Xutil.h>

#include <functional>
#include <regex>

#include "fit/ga_fit_window.h"
#include "fit/nn_fit_window.h"
#include "help/tips_window.h"
#include "output/logs.h"
#include "testutil.h"

namespace {

// Steps run one per turn the running fit gives the toolkit's timeouts.
std::vector<std::function<void()>> steps;
// Index of the next step to run. It outlives a single timeout, because each step runs in a
// separate call of run_step.
size_t next_step = 0;

// A toolkit timeout fires once, so the chain renews itself. The next timer is added after the step
// has returned, so two steps cannot overlap, and the last step leaves no timer behind.
void run_step(int, void*) {
    // A timer left over from an earlier test arrives here after SetUp has emptied the list and
    // does nothing.
    if (next_step >= steps.size()) return;
    steps[next_step++]();
    if (next_step < steps.size()) fl_add_timeout(0, run_step, nullptr);
}

// Call this before pressing Go: the press returns only when the fit has ended, which is too late
// to act on the run. The steps may capture the test's locals by reference, since they run inside
// that press.
void during_the_run(std::vector<std::function<void()>> s) {
    steps = std::move(s);
    next_step = 0;
    fl_add_timeout(0, run_step, nullptr);
}

// The pixels of one colour inside an object, as the screen shows it.
int pixels_of(FL_OBJECT* obj, FL_COLOR colour) {
    Display* d = fl_get_display();
    // Waits until the server has carried out the drawing requests sent so far; without it the
    // image could be read before the chart is painted.
    XSync(d, False);
    FL_Coord x, y, w, h;
    fl_get_object_geometry(obj, &x, &y, &w, &h);
    // Object coordinates are relative to the form, which matches the form's window as the source.
    // The window must be on screen, and whatever covers the object is read in its place.
    XImage* image = XGetImage(d, obj->form->window, x, y, w, h, AllPlanes, ZPixmap);
    // A failed read gives -1, which fails the callers' "greater than" checks, where 0 could pass
    // for a blank chart.
    if (!image) return -1;
    // Toolkit colours are indices, so the index is translated to the display's pixel value before
    // comparing.
    unsigned long want = fl_get_pixel(colour);
    int count = 0;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            if (XGetPixel(image, i, j) == want) count++;
    // The image belongs to the caller and must be freed here.
    XDestroyImage(image);
    return count;
}

// Finds a caption by walking the form's object list and returns the first text object with exactly
// this label, or null. Labels may be null, so that is tested before strcmp.
FL_OBJECT* text_labelled(FL_FORM* form, const char* label) {
    for (FL_OBJECT* obj = form->first; obj; obj = obj->next)
        if (obj->objclass == FL_TEXT && obj->label && strcmp(obj->label, label) == 0) return obj;
    return nullptr;
}

void expect_places(const std::vector<Place>& places) {
    for (const Place& p : places) check_place(p);
}

// Compares whole lines, including formatting prefixes such as "@f@S" and the number of spaces, so
// a change in column width makes this false.
bool has_line(Application& a, const std::string& text) {
    FL_OBJECT* area = a.main.output_area;
    for (int i = 1; i <= fl_get_browser_maxline(area); i++)
        if (text == fl_get_browser_line(area, i)) return true;
    return false;
}

// Shared ground for both fit windows. The window objects are reached by reference and not built
// afresh here, so SetUp resets the fields and switches the tests depend on, and TearDown takes
// down whatever a test left on screen.
struct FitWindowTest : GuiTest {
    GaWindow& ga = ga_window();
    NnWindow& nn = nn_window();
    void SetUp() override {
        GuiTest::SetUp();
        // A name or an Overwrite switch left by an earlier test would change where the next fit
        // stores its result.
        fl_set_input(ga.fitted, "");
        fl_set_button(ga.overwrite, 0);
        fl_set_input(nn.fit, "");
        fl_set_button(nn.overwrite, 0);
        // Apart from the small windows the fits show at the top left.
        a.windows.geometry[SLOT_GA_FIT] = {400, 300, 690, 480};
        a.windows.geometry[SLOT_NN_FIT] = {400, 300, 300, 370};
        // The pointer off every window: a balloon tip's timer must not run out
        // while a test's own timer hides the window under it.
        XWarpPointer(fl_get_display(), None, fl_root, 0, 0, 0, 0, 1270, 1015);
        // Makes sure the pointer has really moved before a test opens a window.
        XSync(fl_get_display(), False);
        // Old steps hold references to locals of a test that has already returned, so they must
        // not be run again.
        steps.clear();
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT can leave a window up, so the visible ones are
        // hidden before the base class cleans up.
        for (FL_FORM* f : {ga.form, nn.form, nn.progress, a.abort_window.form})
            if (f->visible) fl_hide_form(f);
        GuiTest::TearDown();
    }
    // Fills the dataset with 24 observations that obey y = 3 + 2x exactly. x cycles through six
    // values: i = 1 gives x 1.5 and y 6, i = 5 gives x 5.5 and y 14, i = 6 gives x 0.5 and y 4.
    void smooth_data() {
        std::vector<float> y, x;
        for (int i = 1; i <= 24; i++) {
            x.push_back((float)(i % 6) + 0.5f);
            y.push_back(3 + 2 * x.back());
        }
        Dataset& d = a.wb.data;
        int vy = add_variable(d, "y", ""), vx = add_variable(d, "x", "");
        for (int i = 0; i < 24; i++) {
            append_value(d.variables[vy], y[i]);
            append_value(d.variables[vx], x[i]);
        }
        d.present = 1;
    }
    // A press is handled when the toolkit next looks at its events.
    void press(FL_OBJECT* obj) {
        fl_trigger_object(obj);
        fl_check_forms();
    }
    // Does what the toolkit does when the window manager asks to close: the callback decides, and
    // the form is hidden only on FL_OK.
    void close_by_window_manager(FL_FORM* form) {
        if (form->close_callback(form, form->close_data) == FL_OK) fl_hide_form(form);
    }
};

// ---- GA Fit ---------------------------------------------------------------------------

TEST_F(FitWindowTest, GaWindowLayout) {
    // The form size fits the objects below: the right column of counters ends at 540 + 140 = 680
    // and the lowest row at 440 + 30 = 470, which leaves a margin of 10 on both sides.
    EXPECT_EQ(690, ga.form->w);
    EXPECT_EQ(480, ga.form->h);
    expect_places({
        {ga.chart, 10, 10, 670, 190, "", nullptr},
        {ga.dependent, 10, 230, 140, 150, "", nullptr},
        {ga.independents, 160, 230, 140, 150, "", nullptr},
        // 92 wide, so that its label fits at the smallest size.
        {ga.force, 330, 210, 92, 20, "Force Inclusion",
         "Force at least one term for each selected variable"},
        {ga.mutation, 430, 210, 90, 20, "Mutation", "Turn mutation on/off"},
        {ga.crossover, 510, 210, 90, 20, "Crossover", "Turn crossover on/off"},
        {ga.perturbation, 600, 210, 90, 20, "Perturbation", "Turn perturbation on/off"},
        {ga.counter[GA_FROM], 350, 240, 140, 30, "", "Limit GA Fit to specific observations."},
        {ga.counter[GA_TO], 350, 280, 140, 30, "", "Limit GA Fit to specific observations."},
        {ga.counter[GA_CYCLES], 350, 320, 140, 30, "", "Iterations to perform of fitting process."},
        {ga.counter[GA_UPDATE], 350, 360, 140, 30, "", "Frequency of visual feedback updates."},
        {ga.counter[GA_MUTATE], 350, 400, 140, 30, "", "1/N probability of a mutation."},
        {ga.counter[GA_PERTURBE], 350, 440, 140, 30, "", "1/N probability of a perturbation."},
        {ga.counter[GA_MAXREAL], 540, 240, 140, 30, "",
         "Largest +/- value that coefficients can take."},
        {ga.counter[GA_BITSIZE], 540, 280, 140, 30, "",
         "Set fineness of the grid over real numbers."},
        {ga.counter[GA_POOL], 540, 320, 140, 30, "", "How many strings in the genetic pool?"},
        {ga.counter[GA_SWAP], 540, 360, 140, 30, "",
         "How many worst strings to replace by best in each iteration."},
        {ga.counter[GA_CROSS], 540, 400, 140, 30, "", "1/N probability of a crossover."},
        {ga.counter[GA_TOLERANCE], 540, 440, 140, 30, "",
         "If fit error falls below this number, stop fitting."},
        {ga.fitted, 50, 390, 140, 30, "Fitted:", nullptr},
        {ga.overwrite, 210, 395, 90, 20, "Overwrite", "Overwrite existing observations in Fitted:"},
        {ga.go, 10, 430, 140, 40, "Go!", "OK, go ahead and run the GA (fit data)"},
        {ga.done, 160, 430, 140, 40, "Done", "I'm finished with the GA routines"},
        {text_labelled(ga.form, "Dependent Variable"), 10, 210, 140, 20, "Dependent Variable",
         nullptr},
        {text_labelled(ga.form, "Independent Variable(s)"), 160, 210, 140, 20,
         "Independent Variable(s)", nullptr},
        {text_labelled(ga.form, "Cycles:"), 300, 320, 50, 30, "Cycles:", nullptr},
        {text_labelled(ga.form, "Tol:"), 490, 440, 50, 30, "Tol:", nullptr},
    });
    EXPECT_EQ(FL_BAR_CHART, ga.chart->type);
    // A hold browser keeps one line selected, which suits the single dependent variable; a multi
    // browser allows several independent ones.
    EXPECT_EQ(FL_HOLD_BROWSER, ga.dependent->type);
    EXPECT_EQ(FL_MULTI_BROWSER, ga.independents->type);
    EXPECT_EQ(FL_YELLOW, ga.go->lcol);
    EXPECT_EQ(12, ga.go->lsize);
    // Right-aligned inside its box, a caption ends beside its counter: "Cycles:" starts at 300, is
    // 50 wide, and its counter starts at 350.
    EXPECT_EQ(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE, text_labelled(ga.form, "Pert:")->align);
    // The counters' callback codes.
    const GaCounter by_code[] = {GA_FROM,   GA_TO,      GA_CYCLES,   GA_UPDATE,
                                 GA_MUTATE, GA_MAXREAL, GA_BITSIZE,  GA_POOL,
                                 GA_SWAP,   GA_CROSS,   GA_PERTURBE, GA_TOLERANCE};
    // The argument is the number the toolkit passes to the callback. The table lists the counters
    // by that number, and codes start at 1 while the array starts at 0, so code 11 reads entry 10,
    // GA_PERTURBE.
    for (int code = 1; code <= 12; code++) EXPECT_EQ(code, ga.counter[by_code[code - 1]]->argument);
    // A caption beside each of the twelve counters.
    int captions = 0;
    // Each caption that is found adds 1, so a missing or misspelt one leaves the sum below 12.
    for (const char* c : {"From:", "To:", "Cycles:", "Updates:", "Mutate:", "Pert:", "MaxR:",
                          "Bitsize:", "Pool:", "Swap:", "Cross:", "Tol:"})
        captions += text_labelled(ga.form, c) != nullptr;
    EXPECT_EQ(12, captions);
}

TEST_F(FitWindowTest, GaOpensWithThePreferencesAndClosesWithDone) {
    smooth_data();
    Preferences& p = a.wb.prefs;
    // Set before the window opens, because opening copies the preferences into the counters and
    // switches; 77 and the Mutation switch turned off are looked for below.
    p.ga_cycles = 77;
    p.ga_mutate_ok = 0;
    run_menu_item(a, MenuItem::ANALYSIS_GA_FIT);
    fl_check_forms();
    EXPECT_TRUE(ga.form->visible);
    EXPECT_STREQ("Fit Data Using a Genetic Algorithm", ga.form->label);
    EXPECT_EQ("@M@C3Waiting for GA Values", status());
    EXPECT_FALSE(active(a.main.menu[MENU_ANALYSIS]));
    EXPECT_EQ(2, fl_get_browser_maxline(ga.dependent));
    EXPECT_EQ(2, fl_get_browser_maxline(ga.independents));
    // Opening sets the range to the whole dataset, observations 1 to 24.
    EXPECT_EQ(1, a.wb.range.from);
    EXPECT_EQ(24, a.wb.range.to);
    struct Bounds {
        GaCounter c;
        double value, lower, upper;
    };
    // From and To are bounded by the data, 1 to 24, while the other limits do not depend on it.
    // The loop also checks that the steps are 1 and 10 throughout.
    for (Bounds b :
         {Bounds{GA_FROM, 1, 1, 24}, Bounds{GA_TO, 24, 1, 24}, Bounds{GA_CYCLES, 77, 1, 50000},
          Bounds{GA_UPDATE, 10, 1, 50000}, Bounds{GA_MUTATE, 500, 1, 50000},
          Bounds{GA_PERTURBE, 200, 1, 50000}, Bounds{GA_MAXREAL, 500, 1, 1000},
          Bounds{GA_BITSIZE, 12, 1, 100}, Bounds{GA_POOL, 100, 1, 256}, Bounds{GA_SWAP, 2, 1, 256},
          Bounds{GA_CROSS, 200, 1, 50000}, Bounds{GA_TOLERANCE, 0, 0, 1000}}) {
        double lower, upper, small, large;
        fl_get_counter_bounds(ga.counter[b.c], &lower, &upper);
        fl_get_counter_step(ga.counter[b.c], &small, &large);
        EXPECT_EQ(b.value, fl_get_counter_value(ga.counter[b.c])) << b.c;
        EXPECT_EQ(b.lower, lower) << b.c;
        EXPECT_EQ(b.upper, upper) << b.c;
        EXPECT_EQ(1, small) << b.c;
        EXPECT_EQ(10, large) << b.c;
    }
    EXPECT_EQ(1, fl_get_button(ga.force));
    EXPECT_EQ(0, fl_get_button(ga.mutation));

    // The counters and switches edit the preferences and the range at once.
    fl_set_counter_value(ga.counter[GA_SWAP], 9);
    // Setting a counter from code does not run its callback, so the callback is called by hand, as
    // a user's click would cause it to be.
    fl_call_object_callback(ga.counter[GA_SWAP]);
    fl_set_counter_value(ga.counter[GA_FROM], 3);
    fl_call_object_callback(ga.counter[GA_FROM]);
    fl_set_button(ga.crossover, 0);
    fl_call_object_callback(ga.crossover);
    EXPECT_EQ(9, p.ga_swap);
    EXPECT_EQ(3, a.wb.range.from);
    EXPECT_EQ(0, p.ga_cross_ok);
    // Force was not touched, so it must still be on after its neighbour Crossover was turned off.
    EXPECT_EQ(1, p.ga_force);

    // Moved, not resized: the layout tests that may follow measure the objects.
    fl_set_form_position(ga.form, 420, 310);
    // Lets the toolkit take in the move, so that Done saves the new position, 420 by 310, for the
    // next opening.
    fl_check_forms();
    press(ga.done);
    EXPECT_FALSE(ga.form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
    EXPECT_EQ(420, a.windows.geometry[SLOT_GA_FIT].x);
    EXPECT_EQ(310, a.windows.geometry[SLOT_GA_FIT].y);
}

TEST_F(FitWindowTest, GaRunGreysTheWindowDrawsTheChartAndTakesNewSettings) {
    smooth_data();
    Preferences& p = a.wb.prefs;
    // With 1000 cycles the fit is still running when the third step lowers the number. An update
    // interval of 1 redraws the chart in each cycle, so there are bars to count by then.
    p.ga_cycles = 1000;
    p.ga_poolsize = 6;
    p.ga_update = 1;
    run_menu_item(a, MenuItem::ANALYSIS_GA_FIT);
    fl_check_forms();
    fl_select_browser_line(ga.dependent, 1);
    fl_select_browser_line(ga.independents, 2);
    // From 5 to 20 is 16 observations, the number the report line must give later.
    fl_set_counter_value(ga.counter[GA_FROM], 5);
    fl_call_object_callback(ga.counter[GA_FROM]);
    fl_set_counter_value(ga.counter[GA_TO], 20);
    fl_call_object_callback(ga.counter[GA_TO]);
    fl_set_input(ga.fitted, "gfit");

    std::vector<bool> greyed, live;
    bool abort_shown = false;
    int yellow = 0, others = 0;
    during_the_run({
        [&] {
            // What the fit has already taken in, such as variables, range, pool and bit size, is
            // locked during the run. Both signs are required: the object refuses input and its
            // label is drawn in the inactive colour.
            for (FL_OBJECT* o :
                 {ga.go, ga.done, ga.dependent, ga.independents, ga.fitted, ga.overwrite,
                  ga.counter[GA_FROM], ga.counter[GA_TO], ga.counter[GA_MAXREAL],
                  ga.counter[GA_BITSIZE], ga.counter[GA_POOL]})
                greyed.push_back(!active(o) && o->lcol == FL_INACTIVE);
            // These settings stay open to the user while the fit runs, because the fit takes up
            // changes as it goes.
            for (FL_OBJECT* o :
                 {ga.counter[GA_CYCLES], ga.counter[GA_UPDATE], ga.counter[GA_MUTATE],
                  ga.counter[GA_PERTURBE], ga.counter[GA_SWAP], ga.counter[GA_CROSS],
                  ga.counter[GA_TOLERANCE], ga.force, ga.mutation, ga.crossover, ga.perturbation})
                live.push_back(active(o));
            abort_shown = a.abort_window.form->visible &&
                          strcmp(a.abort_window.form->label, "Abort GAFit") == 0;
            // Moves the Abort window clear of the chart, whose pixels are read from the screen.
            // The fit window spans y 300 to 780, so 900 is below it. The empty step that follows
            // gives the toolkit another turn to repaint.
            fl_set_form_position(a.abort_window.form, 10, 900);
        },
        [] {},
        [&] {
            // The bars are counted while the fit is running. Yellow is counted by itself and red
            // and blue together, so the chart must show more than one colour.
            yellow = pixels_of(ga.chart, FL_YELLOW);
            others = pixels_of(ga.chart, FL_RED) + pixels_of(ga.chart, FL_BLUE);
            // Lowering Cycles ends the running fit.
            fl_set_counter_value(ga.counter[GA_CYCLES], 5);
            // The callback writes the preference at once, and the running fit reads it there.
            fl_call_object_callback(ga.counter[GA_CYCLES]);
        },
    });
    // Returns after the fit has ended, so what the steps recorded is complete from here on.
    press(ga.go);
    // Comparing with eleven true values also fails if the step never ran, since the vector would
    // then be empty.
    EXPECT_EQ(std::vector<bool>(11, true), greyed);
    EXPECT_EQ(std::vector<bool>(11, true), live);
    EXPECT_TRUE(abort_shown);
    EXPECT_GT(yellow, 100);
    EXPECT_GT(others, 100);

    // The report shows the number set during the run, 5, not the 1000 the fit began with.
    EXPECT_TRUE(has_line(a, "@f@Stbl>  Cycles         5"));
    EXPECT_TRUE(has_line(a, "@f@Stbl>  Observations   5 - 20"));
    EXPECT_TRUE(has_line(a, "gafit>\t16 observations fitted to gfit"));
    ASSERT_EQ(3, a.wb.data.variable_count);
    // The fitted variable reaches to the end of the range, 20 values, though 16 were fitted.
    // Observations 1 to 4 lie before the range and hold the missing value; values[3] is the last
    // of them.
    EXPECT_EQ(20, a.wb.data.variables[2].count);
    EXPECT_EQ(a.wb.prefs.missing_value, a.wb.data.variables[2].values[3]);
    EXPECT_FALSE(a.abort_window.form->visible);
    EXPECT_EQ("@M@C3Waiting for GA variables", status());
    EXPECT_TRUE(active(ga.go));
    EXPECT_EQ(FL_YELLOW, ga.go->lcol);
    // The label colours must come back as they were: yellow for Go, black for the counters.
    EXPECT_EQ(FL_BLACK, ga.counter[GA_POOL]->lcol);
    // The fit is over but its window is still open, so the Analysis menu stays locked.
    EXPECT_FALSE(active(a.main.menu[MENU_ANALYSIS]));
}

TEST_F(FitWindowTest, GaAbortInTheFirstCycle) {
    smooth_data();
    run_menu_item(a, MenuItem::ANALYSIS_GA_FIT);
    fl_select_browser_line(ga.dependent, 1);
    fl_select_browser_line(ga.independents, 2);
    fl_set_input(ga.fitted, "never");
    // The press is queued from inside the first poll, so the fit sees it before a second cycle
    // begins.
    during_the_run({[&] { fl_trigger_object(a.abort_window.button); }});
    press(ga.go);
    // The abort message is the only output: no table is printed, and no variable named "never" is
    // stored.
    EXPECT_EQ(1, fl_get_browser_maxline(a.main.output_area));
    EXPECT_TRUE(has_line(a, "abort>\tGA Fit was aborted at cycle 1"));
    EXPECT_EQ(2, a.wb.data.variable_count);
    EXPECT_FALSE(a.abort_window.form->visible);
    EXPECT_TRUE(active(ga.go));
    EXPECT_EQ("@M@C3GA Fitting (this may take awhile ...)", status());
}

// The window manager's close during a fit: the fit ends and prints; nothing else
// can start until then.
TEST_F(FitWindowTest, GaClosedDuringAFitStaysBusyUntilItEnds) {
    smooth_data();
    // Four cycles let the fit end by itself soon after the window is gone; nothing in this test
    // aborts it.
    a.wb.prefs.ga_cycles = 4;
    a.wb.prefs.ga_poolsize = 5;
    run_menu_item(a, MenuItem::ANALYSIS_GA_FIT);
    fl_select_browser_line(ga.dependent, 1);
    fl_select_browser_line(ga.independents, 2);
    bool busy_after_close = false;
    // The menus are read inside the step, right after closing. Once the press returns the fit is
    // over and they are active again, so a later look could not tell.
    during_the_run({[&] {
        close_by_window_manager(ga.form);
        busy_after_close = !active(a.main.menu[MENU_ANALYSIS]) && !active(a.main.menu[MENU_FILE]);
    }});
    press(ga.go);
    EXPECT_TRUE(busy_after_close);
    EXPECT_FALSE(ga.form->visible);
    // The fit went through its four cycles and printed its table though its window had been
    // closed.
    EXPECT_TRUE(has_line(a, "@f@Stbl>  Cycles         4"));
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
    // Closing during a fit still saves the window's geometry.
    EXPECT_EQ(690, a.windows.geometry[SLOT_GA_FIT].w);

    // Closed while idle, it ends the busy state at once.
    run_menu_item(a, MenuItem::ANALYSIS_GA_FIT);
    // With no fit running there is nothing to wait for, so the close itself brings back "Ready"
    // and the menus.
    close_by_window_manager(ga.form);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
}

TEST_F(FitWindowTest, GaRefusalKeepsTheWindowWaiting) {
    smooth_data();
    run_menu_item(a, MenuItem::ANALYSIS_GA_FIT);
    fl_select_browser_line(ga.dependent, 1);
    fl_select_browser_line(ga.independents, 1);
    dialogs->expect_alert("No Independent Variable(s) Selected!");
    press(ga.go);
    EXPECT_TRUE(ga.form->visible);
    EXPECT_TRUE(active(ga.go));
    // The status is the one from opening the window, so the refusal came without leaving a
    // "fitting" message behind.
    EXPECT_EQ("@M@C3Waiting for GA Values", status());
}

// ---- NN Fit ---------------------------------------------------------------------------

TEST_F(FitWindowTest, NnWindowsLayout) {
    // Both columns are 120 wide, starting at 20 and 160, so the right one ends at 280 and leaves
    // the same margin of 20 as on the left.
    EXPECT_EQ(300, nn.form->w);
    EXPECT_EQ(370, nn.form->h);
    EXPECT_EQ(500, nn.progress->w);
    EXPECT_EQ(200, nn.progress->h);
    expect_places({
        {nn.output, 20, 20, 120, 160, "Output Variable", nullptr},
        {nn.inputs, 160, 20, 120, 160, "Input Variable(s)", nullptr},
        {nn.squasher[0], 20, 190, 80, 20, "step", "Use a discontinuous squasher function"},
        {nn.squasher[1], 20, 210, 80, 20, "straight", "Use a linear squasher function"},
        {nn.squasher[2], 20, 230, 80, 20, "sigmoid", "Use the standard squasher function"},
        {nn.pictex, 20, 260, 90, 20, "PiCTeX", "Include PiCTeX image of network in TeXLog"},
        {nn.annealing, 20, 280, 90, 20, "Annealing", "Add some noise to the training process"},
        {nn.overwrite, 20, 300, 90, 20, "Overwrite", "Overwrite exisitng values in Fit:"},
        {nn.cycles, 140, 190, 140, 20,
         "Cycles:", "How many training iterations should be performed?"},
        {nn.from, 140, 210, 140, 20, "From:", "Limit training to these observations."},
        {nn.to, 140, 230, 140, 20, "To:", "Limit training to these observations."},
        {nn.learn, 140, 250, 140, 20,
         "Learn:", "Set learning speed (smaller is slower, but more likely to reach optimum)."},
        {nn.hidden, 140, 270, 140, 20, "Hidden:", "How many hidden nodes for the network?"},
        {nn.fit, 140, 300, 140, 20,
         "Fit:", "Variable name to store fitted observations after training."},
        {nn.go, 20, 330, 120, 30, "Go", "Go ahead and train the specified network"},
        {nn.done, 160, 330, 120, 30, "Done", "OK, I'm done playing with Neural Networks"},
        {nn.abort, 10, 160, 200, 30, "Abort", "Abort the current fitting attempt"},
        {nn.chart, 10, 10, 480, 140, "", nullptr},
        {nn.status, 340, 160, 150, 30, "Status:", nullptr},
    });
    EXPECT_EQ(FL_HOLD_BROWSER, nn.output->type);
    EXPECT_EQ(FL_MULTI_BROWSER, nn.inputs->type);
    EXPECT_EQ(FL_ALIGN_TOP, nn.output->align);
    EXPECT_EQ(FL_LINE_CHART, nn.chart->type);
    EXPECT_EQ(FL_RED, nn.abort->lcol);
    // Radio buttons exclude one another, so a click on one squasher releases the one chosen
    // before.
    for (FL_OBJECT* s : nn.squasher) EXPECT_EQ(FL_RADIO_BUTTON, s->type);
    // These numbers reach the callback as its argument and tell it which control was used. They
    // have gaps, so they cannot be derived from the position in the window. The failing object's
    // label is printed with a mismatch.
    const std::pair<FL_OBJECT*, long> codes[] = {
        {nn.done, 0},         {nn.go, 1},         {nn.cycles, 3},       {nn.learn, 4},
        {nn.hidden, 5},       {nn.annealing, 10}, {nn.squasher[0], 11}, {nn.squasher[1], 12},
        {nn.squasher[2], 13}, {nn.pictex, 15}};
    for (auto [obj, code] : codes) EXPECT_EQ(code, obj->argument) << obj->label;
    double lower, upper, small, large;
    fl_get_counter_bounds(nn.hidden, &lower, &upper);
    EXPECT_EQ(1, lower);
    EXPECT_EQ(100, upper);
    fl_get_counter_step(nn.learn, &small, &large);
    // Learning rates are small fractions, so this counter moves by 0.01 and 0.1, not by 1 and 10.
    // The comparison allows for rounding in the doubles.
    EXPECT_DOUBLE_EQ(0.01, small);
    EXPECT_DOUBLE_EQ(0.1, large);
    // The window manager cannot close the progress window.
    EXPECT_EQ(FL_IGNORE, nn.progress->close_callback(nn.progress, nn.progress->close_data));
}

TEST_F(FitWindowTest, NnOpensWithItsSettingsAndPictexFollowsTheTexLog) {
    smooth_data();
    Preferences& p = a.wb.prefs;
    // The preference counts squashers from 1 and the button array from 0, so 2 must light
    // squasher[1], the linear one.
    p.nn_squash = 2;
    p.nn_pictex = 1;
    p.nn_cycles = 321;
    run_menu_item(a, MenuItem::ANALYSIS_NN_FIT);
    fl_check_forms();
    EXPECT_STREQ("Neural Network Fit", nn.form->label);
    EXPECT_EQ("@M@C3Waiting for Variables for Neural Network", status());
    EXPECT_EQ(1, fl_get_button(nn.squasher[1]));
    EXPECT_EQ(0, fl_get_button(nn.squasher[2]));
    EXPECT_EQ(321, fl_get_counter_value(nn.cycles));
    EXPECT_EQ(4, fl_get_counter_value(nn.hidden));
    // The preference is a float and the counter holds a double, so the value is brought back to
    // float before it is compared with 0.1f.
    EXPECT_FLOAT_EQ(0.1f, (float)fl_get_counter_value(nn.learn));
    EXPECT_EQ(24, fl_get_counter_value(nn.to));
    // No TeX log: off and greyed, the preference kept.
    EXPECT_EQ(0, fl_get_button(nn.pictex));
    EXPECT_FALSE(active(nn.pictex));
    EXPECT_EQ(FL_INACTIVE, nn.pictex->lcol);
    EXPECT_EQ(1, p.nn_pictex);
    // Closed so that the next opening looks at the log again; the PiCTeX button is set when the
    // window opens.
    press(nn.done);

    std::string dir = make_temp_dir();
    ASSERT_EQ(1, open_log(a.wb.out, p, LOG_TEX, (dir + "/t.tex").c_str()));
    run_menu_item(a, MenuItem::ANALYSIS_NN_FIT);
    // The preference was kept at 1 while the button was grey, so with a TeX log open the button
    // comes up pressed without anyone setting it.
    EXPECT_EQ(1, fl_get_button(nn.pictex));
    EXPECT_TRUE(active(nn.pictex));

    // Each control edits its setting.
    fl_set_button(nn.squasher[1], 0);
    fl_set_button(nn.squasher[0], 1);
    // The callback stores the choice; squasher[0] becomes preference 1, as checked below.
    fl_call_object_callback(nn.squasher[0]);
    fl_set_counter_value(nn.learn, 0.37);
    fl_call_object_callback(nn.learn);
    fl_set_counter_value(nn.hidden, 7);
    fl_call_object_callback(nn.hidden);
    fl_set_button(nn.annealing, 1);
    fl_call_object_callback(nn.annealing);
    fl_set_button(nn.pictex, 0);
    fl_call_object_callback(nn.pictex);
    EXPECT_EQ(1, p.nn_squash);
    EXPECT_FLOAT_EQ(0.37f, p.nn_learn);
    EXPECT_EQ(7, p.nn_hidden_nodes);
    EXPECT_EQ(1, p.nn_annealing);
    EXPECT_EQ(0, p.nn_pictex);
    press(nn.done);
    remove_tree(dir);
}

TEST_F(FitWindowTest, NnRunShowsProgressGreysTheWindowAndTakesNewSettings) {
    smooth_data();
    // Enough cycles that training is still under way when the fourth step cuts the number to 6.
    a.wb.prefs.nn_cycles = 5000;
    run_menu_item(a, MenuItem::ANALYSIS_NN_FIT);
    fl_check_forms();
    fl_select_browser_line(nn.output, 1);
    fl_select_browser_line(nn.inputs, 2);
    // No callback is called for From and To, yet the report counts 8 observations, 3 to 10: Go
    // reads these two counters itself.
    fl_set_counter_value(nn.from, 3);
    fl_set_counter_value(nn.to, 10);
    fl_set_input(nn.fit, "nfit");
    std::vector<bool> greyed, live;
    bool progress_shown = false;
    int red = 0;
    std::string first_status, status_line;
    during_the_run({
        [&] {
            // The status line is copied in the first step and again in the last, so the two can be
            // compared after the run.
            first_status = fl_get_browser_line(nn.status, 1);
            // The network's shape, the data choice and the buttons that would start or leave a run
            // are locked; cycles, learning rate, squasher and annealing stay open.
            for (FL_OBJECT* o : {nn.inputs, nn.hidden, nn.output, nn.from, nn.to, nn.fit,
                                 nn.overwrite, nn.go, nn.done})
                greyed.push_back(!active(o) && o->lcol == FL_INACTIVE);
            for (FL_OBJECT* o : {nn.cycles, nn.learn, nn.squasher[0], nn.annealing})
                live.push_back(active(o));
            progress_shown =
                nn.progress->visible && strcmp(nn.progress->label, "Fitting Neural Network") == 0;
        },
        [] {},
        [] {},
        [&] {
            // The line chart is read after two idle turns, when it has had time to grow some line
            // segments.
            red = pixels_of(nn.chart, FL_RED);
            status_line = fl_get_browser_line(nn.status, 1);
            fl_set_counter_value(nn.cycles, 6);
            // As in the GA window, the new limit reaches the running fit through the preference,
            // and training stops early.
            fl_call_object_callback(nn.cycles);
        },
    });
    press(nn.go);
    EXPECT_EQ(std::vector<bool>(9, true), greyed);
    EXPECT_EQ(std::vector<bool>(4, true), live);
    EXPECT_TRUE(progress_shown);
    // A thin line covers far fewer pixels than bars do, hence a lower threshold than for the GA
    // chart.
    EXPECT_GT(red, 10);
    // The cycle, a comma, the error in 16 characters; the steps run some polls apart,
    // and the line has moved on between them.
    const std::regex cycle_line("([0-9]+),[0-9]\\.[0-9]{14}");
    std::smatch first, later;
    // Both matches are asserted, because the captured numbers are converted below and would be
    // empty after a failed match.
    ASSERT_TRUE(std::regex_match(first_status, first, cycle_line)) << first_status;
    ASSERT_TRUE(std::regex_match(status_line, later, cycle_line)) << status_line;
    EXPECT_LT(std::stoi(first[1]), std::stoi(later[1]));
    // The status line is replaced in each update, not appended to, so the browser never grows past
    // one line.
    EXPECT_EQ(1, fl_get_browser_maxline(nn.status));

    EXPECT_TRUE(has_line(a, "@f@Stbl>  Number of Cycles    6"));
    EXPECT_TRUE(has_line(a, "nnfit>\t8 observations fitted to nfit"));
    // The stored variable runs up to the last trained observation, so it has 10 values although 8
    // were fitted.
    EXPECT_EQ(10, a.wb.data.variables[2].count);
    EXPECT_FALSE(nn.progress->visible);
    EXPECT_TRUE(active(nn.go));
    EXPECT_EQ(FL_BLACK, nn.hidden->lcol);
    EXPECT_EQ("@M@C3Waiting for Variables for Neural Network", status());
}

TEST_F(FitWindowTest, NnAbortAndCloseDuringTraining) {
    smooth_data();
    a.wb.prefs.nn_cycles = 5000;
    run_menu_item(a, MenuItem::ANALYSIS_NN_FIT);
    fl_select_browser_line(nn.output, 1);
    fl_select_browser_line(nn.inputs, 2);
    during_the_run({[&] { fl_trigger_object(nn.abort); }});
    press(nn.go);
    // Unlike an aborted GA fit, an aborted training prints nothing at all, not even a message.
    EXPECT_EQ(0, fl_get_browser_maxline(a.main.output_area));
    EXPECT_FALSE(nn.progress->visible);
    EXPECT_TRUE(nn.form->visible);
    EXPECT_TRUE(active(nn.go));

    // Changed in the preferences while the window stays open, without touching its counter. The
    // table below says 3, so the fit goes by the preference.
    a.wb.prefs.nn_cycles = 3;
    bool busy_after_close = false;
    during_the_run({[&] {
        close_by_window_manager(nn.form);
        // Read during the run for the same reason as in the GA test: after the press the menu is
        // active again.
        busy_after_close = !active(a.main.menu[MENU_ANALYSIS]);
    }});
    press(nn.go);
    EXPECT_TRUE(busy_after_close);
    EXPECT_TRUE(has_line(a, "@f@Stbl>  Number of Cycles    3"));
    // The window closed in mid-run does not come back when training ends, and the program goes
    // straight to idle.
    EXPECT_FALSE(nn.form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
}

TEST_F(FitWindowTest, NnRefusalNeverShowsTheProgressWindow) {
    smooth_data();
    run_menu_item(a, MenuItem::ANALYSIS_NN_FIT);
    // An output is chosen but no input, so the press must end in the alert, with the progress
    // window hidden, Go active and the status as it was on opening.
    fl_select_browser_line(nn.output, 1);
    dialogs->expect_alert("No Input Variable(s) Selected");
    press(nn.go);
    EXPECT_FALSE(nn.progress->visible);
    EXPECT_TRUE(active(nn.go));
    EXPECT_EQ("@M@C3Waiting for Variables for Neural Network", status());
}

}  // namespace
