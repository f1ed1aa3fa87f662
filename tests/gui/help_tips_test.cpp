// Balloon tips driven by real pointer events: the pointer is warped by the X
// server, which sends the enter and leave events, and buttons are pressed through
// the XTEST extension (xdotool), so the toolkit hands the tips' pre-handler exactly
// what a user's mouse would.
#include "gui_harness.h"
#include "pointer.h"

#include <X11/Xutil.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "config/preferences_window.h"
#include "data/commands_window.h"
#include "data/generate_window.h"
#include "data/input_window.h"
#include "fit/ga_fit_window.h"
#include "fit/nn_fit_window.h"
#include "graph/graph_window.h"
#include "help/about_window.h"
#include "help/help_window.h"
#include "help/tips_window.h"
#include "output/log_window.h"
#include "stats/anova_window.h"
#include "stats/correlation_window.h"
#include "stats/filters_window.h"
#include "stats/logit_window.h"
#include "stats/regression_window.h"
#include "stats/summarize_window.h"
#include "stats/tests_window.h"

namespace {

// Checks when a balloon tip shows, where it stands and which text each widget carries. Most tests
// show one small shared form at a known place, rest the pointer on a button and call
// let_tip_delay_pass, because reset_gui sets a delay of an hour and no balloon would come by
// itself. The state is then read through tip_state and tip_balloon, and the place is compared with
// expected_place, which works it out again from the geometry. The last test compares a table of
// the tips with the live forms, in both directions.
void click() {
    ASSERT_EQ(0, system("xdotool click 1"));
    settle();
}

// The colour drawn at a point of the screen, as 0xRRGGBB.
unsigned long pixel_at(int x, int y) {
    // Reads one pixel of the root window, so it sees whatever window is on top there. The point
    // has to lie on the screen, as the X server answers a request outside it with an error. A null
    // image gives 0, which a caller cannot tell from black.
    XImage* image = XGetImage(fl_get_display(), fl_root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Keeps the low 24 bits, as the rest of a 32-bit pixel carries no colour. The result is
    // 0xRRGGBB on a display with eight bits for each colour in that order.
    return p & 0xFFFFFF;
}

// A form of the test's own, shown where each case needs it.
struct TipForm {
    FL_FORM* form = nullptr;
    FL_OBJECT *plain = nullptr, *lines = nullptr, *pressed = nullptr, *left = nullptr;
    FL_OBJECT* untipped = nullptr;
    int presses = 0;
    // Starts at the value the press test must not find, so a callback that never ran cannot pass
    // for one that saw the balloon gone.
    TipState state_when_pressed = TIP_SHOWN;
};
// One form for the whole process. Its counters and its position carry over from test to test, so a
// test sets what it depends on.
TipForm tf;

void press_callback(FL_OBJECT* obj, long) {
    tf.presses++;
    // Records the tip's state at the moment the button acts. Looking after the click would not
    // show which of the two came first.
    tf.state_when_pressed = tip_state(obj);
}

TipForm& tip_form() {
    // Built on first use and kept, because an object takes a tip just once: a second attach_tip is
    // refused. It is begun long after stop_recording_forms, so it does not count among the
    // program's forms.
    if (tf.form) return tf;
    tf.form = fl_bgn_form(FL_UP_BOX, 300, 100);
    tf.plain = fl_add_button(FL_NORMAL_BUTTON, 110, 10, 80, 30, "plain");
    tf.lines = fl_add_button(FL_NORMAL_BUTTON, 200, 10, 80, 30, "lines");
    tf.pressed = fl_add_button(FL_NORMAL_BUTTON, 110, 60, 80, 30, "press");
    fl_set_object_callback(tf.pressed, press_callback, 0);
    // Reaching past the form's left edge, so that its middle is left of the screen
    // when the form stands at x = 0.
    tf.left = fl_add_button(FL_NORMAL_BUTTON, -60, 60, 100, 30, "left");
    // Gets no tip below, which leaves it free for the tests that attach one through a module of
    // their own or expect none.
    tf.untipped = fl_add_button(FL_NORMAL_BUTTON, 200, 60, 80, 30, "none");
    fl_end_form();
    attach_tip(tf.plain, "A plain tip");
    attach_tip(tf.lines, "First line\nSecond line\nThird line");
    attach_tip(tf.pressed, "Press me");
    attach_tip(tf.left, "Left");
    return tf;
}

void show_tip_form(int x, int y) {
    TipForm& t = tip_form();
    // A form that is still up from an earlier case is taken down first, so that it is shown afresh
    // at the new position.
    if (t.form->visible) fl_hide_form(t.form);
    fl_set_form_position(t.form, x, y);
    // Without a border no frame can shift the form, so an object's screen position is exactly the
    // form's position plus its own. The expected places rely on that.
    fl_show_form(t.form, FL_PLACE_POSITION, FL_NOBORDER, "tips");
    settle();
}

// The balloon's text object.
FL_OBJECT* balloon_text(FL_FORM* balloon) {
    // Walks the form's linked list of objects and takes the first of the text class, passing over
    // others such as a background box. The balloon itself must not be null.
    for (FL_OBJECT* obj = balloon->first; obj; obj = obj->next)
        if (obj->objclass == FL_TEXT) return obj;
    return nullptr;
}

struct Placed {
    int x, y, w, h;
};

// Where the rules put the balloon of obj, computed here from the object's place,
// the text's size in the balloon's font and the screen's size.
Placed expected_place(FL_OBJECT* obj, const char* text) {
    int tw, th;
    fl_get_string_dimension(FL_NORMAL_STYLE, 12, text, (int)strlen(text), &tw, &th);
    // The box is the text's size plus 10 pixels in width and 8 in height. A text of 60 by 14, for
    // example, gives a balloon of 70 by 22.
    Placed p{0, 0, tw + 10, th + 8};
    int fx = (int)obj->form->x, fy = (int)obj->form->y;
    p.x = fx + (int)obj->x + (int)obj->w / 2;
    p.y = fy + (int)obj->y + (int)obj->h + 5;
    // Moves the balloon above the object when it would pass the bottom. For the "press" button
    // with the form 100 above the bottom edge H, the object ends at H - 10, the balloon would
    // start at H - 5 and so cannot fit; it goes to H - 40 - h - 5 instead.
    if (p.y + p.h > screen_h()) p.y = fy + (int)obj->y - p.h - 5;
    if (p.x < 0) p.x = 0;
    // Applied after the left limit, so for a balloon wider than the screen the right edge is what
    // holds, and x becomes negative.
    if (p.x + p.w > screen_w()) p.x = screen_w() - p.w;
    return p;
}

void expect_balloon_at(FL_OBJECT* obj, const Placed& want) {
    FL_FORM* b = tip_balloon(obj);
    // An ASSERT leaves just this function, not the test that called it. It is here to keep the
    // lines below from reading through a null form.
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(FL_VISIBLE, b->visible);
    EXPECT_EQ(want.x, b->x);
    EXPECT_EQ(want.y, b->y);
    EXPECT_EQ(want.w, b->w);
    EXPECT_EQ(want.h, b->h);
}

struct TipsTest : GuiTest {
    // The pointer keeps its place between tests, so it is moved off the objects before a test
    // starts; otherwise one of them could already be under it.
    void SetUp() override {
        GuiTest::SetUp();
        pointer_away();
    }
    // The pointer leaves first, while the form and its objects are still shown, so that a balloon
    // goes in the normal way. Tips are switched on again because a test may stop half-way with
    // them off; the answer does not matter if they were on.
    void TearDown() override {
        pointer_away();
        if (tf.form && tf.form->visible) fl_hide_form(tf.form);
        tips_on();
        GuiTest::TearDown();
    }
};

TEST_F(TipsTest, EachOperationAnswersItsCode) {
    TipForm& t = tip_form();
    // A module of the test's own, so that the program's module, which the other tests use, is not
    // started, stopped or filled by these calls.
    TipModule fresh;
    // Before start() the three operations refuse with the same code, and the object is left
    // without a tip.
    EXPECT_EQ(TIP_NOT_STARTED, fresh.attach(t.untipped, "x"));
    EXPECT_EQ(TIP_NOT_STARTED, fresh.off());
    EXPECT_EQ(TIP_NOT_STARTED, fresh.on());
    EXPECT_EQ(TIP_DONE, fresh.start());
    EXPECT_EQ(TIP_ALREADY_STARTED, fresh.start());
    EXPECT_EQ(TIP_MISSING, fresh.attach(nullptr, "x"));
    EXPECT_EQ(TIP_MISSING, fresh.attach(t.untipped, nullptr));
    // fl_create_button makes a button that belongs to no form, the one case that answers
    // TIP_NO_FORM. As no form owns it, the test has to free it.
    FL_OBJECT* loose = fl_create_button(FL_NORMAL_BUTTON, 0, 0, 10, 10, "loose");
    EXPECT_EQ(TIP_NO_FORM, fresh.attach(loose, "x"));
    fl_free_object(loose);
    // A started module is already on, so on() has nothing to do until off() has been called.
    // Repeating either one answers with a code of its own and changes nothing.
    EXPECT_EQ(TIP_ALREADY_ON, fresh.on());
    EXPECT_EQ(TIP_DONE, fresh.off());
    EXPECT_EQ(TIP_ALREADY_OFF, fresh.off());
    EXPECT_EQ(TIP_DONE, fresh.on());

    // An object being freed takes its tip with it.
    EXPECT_EQ(TIP_DONE, fresh.attach(t.untipped, "x"));
    ASSERT_NE(nullptr, fresh.find(t.untipped));
    // The event is handed over by hand and the button itself lives on. This tests the module's
    // bookkeeping without destroying an object of the shared form.
    fresh.event(t.untipped, FL_FREEMEM);
    EXPECT_EQ(nullptr, fresh.find(t.untipped));
    // Takes the handler off the button before fresh goes out of scope, since the button stays in
    // use in the shared form.
    fl_set_object_prehandler(t.untipped, nullptr);

    // The program's own module was started with the toolkit.
    EXPECT_EQ(TIP_ALREADY_STARTED, tips_start());
}

TEST_F(TipsTest, ASecondTipForAnObjectIsRefusedAndTheFirstStays) {
    TipForm& t = tip_form();
    // The text is not replaced: the answer says that a tip exists, and the lookup after it still
    // finds the first one.
    EXPECT_EQ(TIP_ALREADY_ATTACHED, attach_tip(t.plain, "another text"));
    EXPECT_STREQ("A plain tip", tip_text(t.plain));
    EXPECT_EQ(nullptr, tip_text(t.untipped));
}

TEST_F(TipsTest, RestingForTheDelayShowsTheBalloonBelowTheObject) {
    show_tip_form(200, 200);
    rest_on(tf.plain);
    EXPECT_EQ(TIP_PENDING, tip_state(tf.plain));
    // The balloon's form exists as soon as the tip is pending and is just not shown yet, which is
    // why it can be read here without a null check. Once the tip is idle again, tip_balloon gives
    // null.
    EXPECT_NE(FL_VISIBLE, tip_balloon(tf.plain)->visible);
    let_tip_delay_pass();
    ASSERT_EQ(TIP_SHOWN, tip_state(tf.plain));
    Placed want = expected_place(tf.plain, "A plain tip");
    // Its left edge at the object's middle, five pixels under it.
    EXPECT_EQ(200 + 110 + 40, want.x);
    EXPECT_EQ(200 + 10 + 30 + 5, want.y);
    expect_balloon_at(tf.plain, want);
    FL_OBJECT* text = balloon_text(tip_balloon(tf.plain));
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("A plain tip", text->label);
    EXPECT_EQ((FL_COLOR)TIP_COLOUR, text->col1);
    // What is on the screen: light yellow inside the black border, once the server
    // has drawn it.
    for (int i = 0; i < 1000 && pixel_at(want.x + 2, want.y + 2) != 0xFFFFCCu; i++) settle();
    // Two pixels in from the corner lies inside the border and still clear of the text. The black
    // pixel is taken on the left edge itself, half-way down.
    EXPECT_EQ(0xFFFFCCu, pixel_at(want.x + 2, want.y + 2));
    EXPECT_EQ(0x000000u, pixel_at(want.x, want.y + want.h / 2));

    pointer_away();
    // Leaving the object does not just hide the balloon: the state goes back to idle and the form
    // is given up.
    EXPECT_EQ(TIP_IDLE, tip_state(tf.plain));
    EXPECT_EQ(nullptr, tip_balloon(tf.plain));
}

// The toolkit's timer shows the balloon once the rest has lasted the delay: half a
// second in the program, a moment here.
TEST_F(TipsTest, TheTimerShowsTheBalloonOnceTheDelayHasPassed) {
    EXPECT_EQ(0.5, TipModule().delay());
    show_tip_form(200, 200);
    // Overrides the long delay of the other tests. reset_gui sets that again before the next one,
    // so nothing has to be restored here.
    tips().set_delay(0.001);
    rest_on(tf.plain);  // the balloon may show while the pointer's events are handled
    EXPECT_NE(TIP_IDLE, tip_state(tf.plain));
    // Waits for the real timer. fl_check_forms has to be called again and again because the
    // toolkit runs its timers from there. With a sleep of a millisecond in each round, the loop
    // gives up after roughly five seconds at the earliest.
    for (int i = 0; i < 5000 && tip_state(tf.plain) != TIP_SHOWN; i++) {
        fl_check_forms();
        usleep(1000);
    }
    EXPECT_EQ(TIP_SHOWN, tip_state(tf.plain));
    EXPECT_EQ(FL_VISIBLE, tip_balloon(tf.plain)->visible);
}

TEST_F(TipsTest, CrossingAnObjectQuicklyShowsNoBalloon) {
    show_tip_form(200, 200);
    rest_on(tf.plain);
    // The point (5, 95) of the form lies inside its 300 by 100 area but below the lower buttons,
    // which end at y = 90. The pointer thus leaves the button without entering another one.
    pointer_to(200 + 5, 200 + 95);  // onto the form beside the objects
    EXPECT_EQ(TIP_IDLE, tip_state(tf.plain));
    // The delay runs out after the pointer has gone: a cancelled rest must not bring up a balloon
    // late.
    let_tip_delay_pass();
    EXPECT_EQ(TIP_IDLE, tip_state(tf.plain));
    EXPECT_EQ(nullptr, tip_balloon(tf.plain));
}

TEST_F(TipsTest, PressingRemovesTheBalloonBeforeTheButtonActs) {
    show_tip_form(200, 200);
    // The counter belongs to the shared form and may hold presses from an earlier test.
    tf.presses = 0;
    rest_on(tf.pressed);
    let_tip_delay_pass();
    ASSERT_EQ(TIP_SHOWN, tip_state(tf.pressed));
    click();
    EXPECT_EQ(1, tf.presses);
    // The value seen from inside the callback, which proves the order: the balloon was gone before
    // the button acted.
    EXPECT_EQ(TIP_IDLE, tf.state_when_pressed);
    EXPECT_EQ(TIP_IDLE, tip_state(tf.pressed));
    // A press while pending cancels the balloon as well.
    pointer_away();
    rest_on(tf.pressed);
    click();
    // The pointer is still on the button here. The press has ended the rest, so the passing of the
    // delay alone must not start it again.
    let_tip_delay_pass();
    EXPECT_EQ(TIP_IDLE, tip_state(tf.pressed));
}

TEST_F(TipsTest, BalloonsStayOnTheScreenAtItsEdges) {
    struct Case {
        const char* edge;
        int form_x, form_y;
        FL_OBJECT* obj;
        const char* text;
    } cases[] = {
        {"bottom", 200, screen_h() - 100, tf.pressed, "Press me"},
        {"right", screen_w() - 300, 200, tf.lines, "First line\nSecond line\nThird line"},
        {"left", 0, 200, tf.left, "Left"},
    };
    // Creates the form if this is the first test to need it. The object pointers in the table were
    // read before this call and may be null until then, so they are filled in again below.
    tip_form();
    cases[0].obj = tf.pressed;
    cases[1].obj = tf.lines;
    cases[2].obj = tf.left;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        show_tip_form(c.form_x, c.form_y);
        // The middle of the "left" button is off the screen: with the form at x = 0 it spans -60
        // to 40, so its middle is at -10. The pointer therefore goes to x = 20, in the visible
        // part, and to y = 75, half-way down the button.
        if (c.obj == tf.left)
            pointer_to(20, c.form_y + 75);
        else
            rest_on(c.obj);
        let_tip_delay_pass();
        ASSERT_EQ(TIP_SHOWN, tip_state(c.obj));
        Placed want = expected_place(c.obj, c.text);
        expect_balloon_at(c.obj, want);
        FL_FORM* b = tip_balloon(c.obj);
        int object_top = (int)(c.obj->form->y + c.obj->y);
        // Besides the full comparison, each case states its own edge rule directly, so an error in
        // expected_place cannot hide one in the program.
        if (c.obj == tf.pressed) {
            EXPECT_EQ(object_top - b->h - 5, b->y);  // above it
        } else if (c.obj == tf.lines) {
            // The middle of "lines" is 60 pixels from the right edge (300 - 200 - 40). A balloon
            // wider than that is pushed left until it ends at the edge.
            EXPECT_EQ(screen_w(), b->x + b->w);  // ending at the edge
        } else {
            EXPECT_EQ(0, b->x);
        }
        // Ends the rest before the form is moved for the next case, so that each case starts from
        // idle.
        pointer_away();
    }
}

TEST_F(TipsTest, SeveralLinesMakeABalloonAsTallAsTheLines) {
    int w1, h1, w3, h3;
    fl_get_string_dimension(FL_NORMAL_STYLE, 12, "First line", 10, &w1, &h1);
    const char* three = "First line\nSecond line\nThird line";
    fl_get_string_dimension(FL_NORMAL_STYLE, 12, three, (int)strlen(three), &w3, &h3);
    // Makes sure first that the toolkit measures three lines as three times one line. The
    // balloon's height, text plus 8, can then be trusted to show that the lines are stacked.
    EXPECT_EQ(3 * h1, h3);
    show_tip_form(200, 200);
    rest_on(tf.lines);
    let_tip_delay_pass();
    ASSERT_NE(nullptr, tip_balloon(tf.lines));
    EXPECT_EQ(h3 + 8, tip_balloon(tf.lines)->h);
}

TEST_F(TipsTest, SwitchedOffNoBalloonShowsAndPendingOnesGo) {
    show_tip_form(200, 200);
    rest_on(tf.plain);
    ASSERT_EQ(TIP_PENDING, tip_state(tf.plain));
    // Switching off cancels a rest that has already begun, and the pointer has not moved. The
    // checks after it show that neither the old rest nor a new one brings up a balloon.
    EXPECT_EQ(TIP_DONE, tips_off());
    EXPECT_EQ(TIP_IDLE, tip_state(tf.plain));
    let_tip_delay_pass();
    EXPECT_EQ(TIP_IDLE, tip_state(tf.plain));
    rest_on(tf.plain);
    let_tip_delay_pass();
    EXPECT_EQ(TIP_IDLE, tip_state(tf.plain));

    EXPECT_EQ(TIP_DONE, tips_on());
    // Switching on does not revive the earlier rest, so the pointer is brought to rest again.
    rest_on(tf.plain);
    let_tip_delay_pass();
    ASSERT_EQ(TIP_SHOWN, tip_state(tf.plain));
    // The third case: a balloon that is already on the screen goes as well.
    tips_off();
    EXPECT_EQ(nullptr, tip_balloon(tf.plain));
}

TEST_F(TipsTest, TheMainWindowsButtonsShowTheirTips) {
    // Uses a window of the program in place of the test form, so this covers the path from the
    // creation of the forms to the text in the balloon.
    rest_on(a.main.button[BUTTON_LOAD]);
    let_tip_delay_pass();
    ASSERT_EQ(TIP_SHOWN, tip_state(a.main.button[BUTTON_LOAD]));
    EXPECT_STREQ("Load in a .zvd dataset file",
                 balloon_text(tip_balloon(a.main.button[BUTTON_LOAD]))->label);
}

// Every tip the windows are meant to carry, window by window, and no others.
struct Row {
    const char* window;
    FL_FORM* form;
    FL_OBJECT* obj;  // null: the window has no tips
    const char* tip;
};

// The texts are compared character by character, so a tip changed in a window needs the same
// change here. The rows may stand in any order, since the test adds them up by form.
std::vector<Row> every_tip(Application& a) {
    std::vector<Row> rows;
    // Stores plain pointers. That is enough because the texts are string literals and the forms
    // and objects live as long as the program.
    auto add = [&rows](const char* window, FL_FORM* form, FL_OBJECT* obj, const char* tip) {
        rows.push_back({window, form, obj, tip});
    };

    MainWindow& m = a.main;
    // Matched to the menus by index. A surplus text does not compile; a missing one leaves a null
    // tip that still counts as expected, so the test fails on the number of tips.
    const char* menu_tips[MENUS] = {"Move data in and out of zorvat",
                                    "Examine and edit current dataset",
                                    "Log zorvat output in various formats",
                                    "Use gnuplot to graph data",
                                    "Perform statistical operations",
                                    "Perform statistical tests",
                                    "Filter existing data",
                                    "Get help on zorvat"};
    for (int i = 0; i < MENUS; i++) add("main", m.form, m.menu[i], menu_tips[i]);
    // Two texts to a source line, but the order is still that of the button index: read across,
    // then down.
    const char* button_tips[BUTTONS] = {
        "Load in a .zvd dataset file",         "Save current dataset in a .zvd file",
        "List details of the current dataset", "Open the graphing window",
        "Open the OLS regression window",      "Set preferences (ie. turn off these help balloons)",
        "Clear the main display area"};
    for (int i = 0; i < BUTTONS; i++) add("main", m.form, m.button[i], button_tips[i]);
    add("main", m.form, m.about, "About zorvat");
    add("main", m.form, m.scroll_slider, "Scroll the main display area");
    add("abort", a.abort_window.form, a.abort_window.button, "Abort the current process");

    // The log windows share one type but not one set of tips. Just the TeX log has a row for
    // view_dvi, and the HTML, LaTeX and Markdown logs have none for print; a tip on such an object
    // would show up as one too many.
    LogWindows& lw = log_windows();
    LogWindow& sl = lw.log[LOG_STANDARD];
    add("standard log", sl.form, sl.logging, "Turn the current log on/off");
    add("standard log", sl.form, sl.verbose, "Log everything (or just tables)");
    add("standard log", sl.form, sl.view, "View the current log file");
    add("standard log", sl.form, sl.print, "Print the current log file to via lpr");
    add("standard log", sl.form, sl.done, "I'm done setting log options");
    LogWindow& tl = lw.log[LOG_TEX];
    add("TeX log", tl.form, tl.logging, "Turn the TeX format log on/off");
    add("TeX log", tl.form, tl.verbose, "Log everything (or just tables)");
    add("TeX log", tl.form, tl.view, "View the current TeX format log file (as source)");
    add("TeX log", tl.form, tl.view_dvi, "View the current TeX format log file via xdvi");
    add("TeX log", tl.form, tl.print, "Print the TeX log file via lpr");
    add("TeX log", tl.form, tl.done, "I'm done setting TeX log options");
    LogWindow& hl = lw.log[LOG_HTML];
    add("HTML log", hl.form, hl.logging, "Turn the HTML format log on/off");
    add("HTML log", hl.form, hl.verbose, "Log everything (or just tables)");
    add("HTML log", hl.form, hl.view, "View the current HTML log file (the source)");
    add("HTML log", hl.form, hl.done, "I'm done setting HTML log options");
    LogWindow& ll = lw.log[LOG_LATEX];
    add("LaTeX log", ll.form, ll.logging, "Turn the LaTeX log on/off");
    add("LaTeX log", ll.form, ll.verbose, "Log everything (or just tables)");
    add("LaTeX log", ll.form, ll.view, "View the current LaTeX log file (the source)");
    add("LaTeX log", ll.form, ll.done, "I'm done setting LaTeX log options");
    LogWindow& ml = lw.log[LOG_MARKDOWN];
    add("Markdown log", ml.form, ml.logging, "Turn the Markdown log on/off");
    add("Markdown log", ml.form, ml.verbose, "Log everything (or just tables)");
    add("Markdown log", ml.form, ml.view, "View the current Markdown log file (the source)");
    add("Markdown log", ml.form, ml.done, "I'm done setting Markdown log options");
    // A row without an object enters the form with a count of zero, so a tip that turns up in this
    // window is an error.
    add("log viewer", lw.viewer.form, nullptr, nullptr);

    CommandWindows& cw = command_windows();
    DropWindow& d = cw.drop;
    add("drop", d.form, d.drop, "Drop selected variables");
    add("drop", d.form, d.all, "Drop all variables (Careful!)");
    add("drop", d.form, d.done, "OK, I'm done dropping variables");
    add("drop", d.form, d.all_obs, "Set Drop Range to include ALL observations");
    add("drop", d.form, d.in_range, "Limit Drop Range to observations between From: and To:");
    add("rename", cw.rename.form, cw.rename.ok, "OK, I'm happy with this name");
    ListWindow& l = cw.list;
    add("list", l.form, l.from, "Limit the number of observations listed.");
    add("list", l.form, l.to, "Limit the number of observations listed.");
    add("list", l.form, l.ok, "I'm ready, go ahead and list the highlighted variables.");

    InputWindow& in = input_window();
    add("input", in.form, in.name, "What do you want to call the variable?");
    add("input", in.form, in.desc, "What words best describe this variable?");
    add("input", in.form, in.values, "Enter observations here.");
    add("input", in.form, in.clear, "Erase all observations");
    add("input", in.form, in.done, "Finished inputing/editing");
    add("input", in.form, in.del, "Delete current value");
    add("input", in.form, in.replace, "Replace current value");
    add("input", in.form, in.insert, "Insert a new value");
    add("input", in.form, in.add, "Add value to list");
    add("edit chooser", edit_chooser().form, nullptr, nullptr);

    GenerateWindow& g = generate_window();
    add("generate", g.form, g.done, "I'm done generating/modifying data");
    add("generate", g.form, g.cancel, "Exit without saving data");
    add("generate", g.form, g.write, "Save current values as Name:");
    add("generate", g.form, g.go, "Perform the specified operation");
    add("generate", g.form, g.operand_choice, "Select a variable to perform operation on");
    add("generate", g.form, g.lag, "Lag the specified variable by one observation");
    add("generate", g.form, g.forw, "Shift observations in specified variable down one step");
    add("generate", g.form, g.op[0], "Add to current values");
    add("generate", g.form, g.op[1], "Subtract from current values");
    add("generate", g.form, g.op[2], "Multiply by current values");
    add("generate", g.form, g.op[3], "Divide current values");
    add("generate", g.form, g.erase, "Erase last entry");
    // Each text is paired with its constant, which is also the index into g.transform, so the
    // order of this list has no meaning.
    const std::pair<Transform, const char*> transforms[] = {
        {TRANSFORM_LOG, "Take the natural log"},
        {TRANSFORM_PERCENT, "Replace values with percent of total"},
        {TRANSFORM_LAG, "Shift all observations forward one step"},
        {TRANSFORM_OBS, "Set observations equal to observation number"},
        {TRANSFORM_RAND, "Replace values with random numbers"},
        {TRANSFORM_DIFFERENCE, "Replace observations with first difference"},
        {TRANSFORM_SQRT, "Replace values with square root of values"},
        {TRANSFORM_SQUARE, "Square current values"},
        {TRANSFORM_MISSING, "Replace current values with missing observations"},
        {TRANSFORM_ZERO, "Set all observations to zero"},
    };
    for (const auto& [t, tip] : transforms) add("generate", g.form, g.transform[t], tip);

    GraphWindow& gw = graph_window();
    add("graph", gw.form, gw.go, "Go ahead and plot it");
    add("graph", gw.form, gw.done, "I'm done graphing variables");
    add("graph", gw.form, gw.histogram, "Draw histogram plots");
    add("graph", gw.form, gw.plot, "Draw line/scatter plots");
    add("graph", gw.form, gw.key, "Include a variable key in plot");
    add("graph", gw.form, gw.overwrite, "Overwrite exisiting graph files");
    add("graph", gw.form, gw.normal, "Include a normal distribution in a histogram");
    // Both range boxes have the same text and still need a row each, because the count is of
    // objects and not of different texts.
    add("graph", gw.form, gw.x_auto, "Let zorvat set the range");
    add("graph", gw.form, gw.y_auto, "Let zorvat set the range");
    add("plot attributes", plot_attributes_window().form, nullptr, nullptr);

    SummarizeWindow& s = summarize_window();
    add("summarize", s.form, s.ok, "I'm ready, go ahead and summarize the highlighted variables.");
    add("summarize", s.form, s.from, "Limit the number of observations summarized.");
    add("summarize", s.form, s.to, "Limit the number of observations summarized.");
    add("summarize", s.form, s.group,
        "Summarize each variable in the groups of this variable's codes.");
    add("summarize", s.form, s.normality,
        "Add the Shapiro-Wilk and Jarque-Bera tests of normality.");
    add("correlation", correlation_window().form, nullptr, nullptr);
    RegressionWindow& r = regression_window();
    add("regression", r.form, r.go, "Run the specified regression");
    add("regression", r.form, r.done, "I'm done doing regressions");
    add("regression", r.form, r.overwrite, "Overwrite existing values in Fit:");
    add("regression", r.form, r.errors,
        "Errors of the Coefficients and Tests table: classical, heteroskedasticity-consistent "
        "(HC0-HC3) or Newey-West (HAC)");
    add("regression", r.form, r.diagnostics,
        "Add the Residual Diagnostics table: Breusch-Pagan, White, Jarque-Bera and RESET");
    add("regression", r.form, r.plots,
        "Plot the residuals against the fitted values, and their normal Q-Q plot, in gnuplot");
    LogitWindow& lg = logit_window();
    add("logit", lg.form, lg.go, "Run the specified logistic regression");
    add("logit", lg.form, lg.done, "I'm done doing logistic regressions");
    add("logit", lg.form, lg.fitted_name, "Store the fitted probabilities under this name");
    add("logit", lg.form, lg.overwrite, "Overwrite existing values in Probabilities in:");
    AnovaWindow& an = anova_window();
    add("anova", an.form, an.done, "OK, I'm done doing ANOVA");
    add("anova", an.form, an.one_way, "Select One-Way ANOVA");
    add("anova", an.form, an.two_way, "Select Two-Way ANOVA");
    add("anova", an.form, an.group,
        "One Way: compare one variable across the groups of this one's codes.");

    // These names appear in failure messages and are looked up by test kind, so their order has to
    // follow the TestKind constants.
    const char* test_names[TEST_KINDS] = {"sign test",   "means test", "Durbin-Watson",
                                          "paired t",    "signed rank", "rank sum",
                                          "Kruskal-Wallis", "crosstab"};
    // Gives each test window its four common tips: From, To, Go and Done. The crosstab differs in
    // the text for Go, and the crosstab and the sign test each have their own for Done.
    for (int k = 0; k < TEST_KINDS; k++) {
        TestWindow& t = test_window((TestKind)k);
        add(test_names[k], t.form, t.from, "Limit test to observations beginning here.");
        add(test_names[k], t.form, t.to, "Limit test to observations ending here.");
        add(test_names[k], t.form, t.go, k == TEST_CROSSTAB ? "Make the table." : "Perform the test.");
        add(test_names[k], t.form, t.done,
            k == TEST_SIGN       ? "OK, I'm done doing sign tests."
            : k == TEST_CROSSTAB ? "OK, I'm done with crosstabs."
                                 : "OK, I'm done doing testing.");
    }
    // More rows for forms that the loop has already entered; the counts add up. The crosstab ends
    // with 4 + 2 = 6 tips, the means test and the sign test with 4 + 1 = 5 each.
    TestWindow& crosstab = test_window(TEST_CROSSTAB);
    add("crosstab", crosstab.form, crosstab.exact,
        "Add Fisher's exact test, whatever the table's size.");
    add("crosstab", crosstab.form, crosstab.percent,
        "Show the percentages of each row, column or of the total.");
    TestWindow& means = test_window(TEST_MEANS);
    add("means test", means.form, means.group,
        "Compare Sample One in the two groups of this variable's codes.");
    TestWindow& sign = test_window(TEST_SIGN);
    add("sign test", sign.form, sign.null_p, "Set probability for the null hypothesis");

    FilterWindow& f = filter_window();
    add("filter", f.form, f.outliers, "Remove observation more than 3 SD from Mean");
    add("filter", f.form, f.detrend, "Remove linear trend.");
    add("filter", f.form, f.from, "Limit filter to observations starting here.");
    add("filter", f.form, f.to, "Limit filter to observations ending here.");
    add("filter", f.form, f.go, "Perform the selected filtration.");
    add("filter", f.form, f.done, "OK, I'm done filtering.");

    GaWindow& ga = ga_window();
    add("GA fit", ga.form, ga.force, "Force at least one term for each selected variable");
    add("GA fit", ga.form, ga.mutation, "Turn mutation on/off");
    add("GA fit", ga.form, ga.crossover, "Turn crossover on/off");
    add("GA fit", ga.form, ga.perturbation, "Turn perturbation on/off");
    // Paired with the counter's constant for the same reason as the transforms. With the seven
    // buttons around this list the form should carry 19 tips.
    const std::pair<GaCounter, const char*> ga_counters[] = {
        {GA_FROM, "Limit GA Fit to specific observations."},
        {GA_TO, "Limit GA Fit to specific observations."},
        {GA_CYCLES, "Iterations to perform of fitting process."},
        {GA_UPDATE, "Frequency of visual feedback updates."},
        {GA_MUTATE, "1/N probability of a mutation."},
        {GA_PERTURBE, "1/N probability of a perturbation."},
        {GA_MAXREAL, "Largest +/- value that coefficients can take."},
        {GA_BITSIZE, "Set fineness of the grid over real numbers."},
        {GA_POOL, "How many strings in the genetic pool?"},
        {GA_SWAP, "How many worst strings to replace by best in each iteration."},
        {GA_CROSS, "1/N probability of a crossover."},
        {GA_TOLERANCE, "If fit error falls below this number, stop fitting."},
    };
    for (const auto& [c, tip] : ga_counters) add("GA fit", ga.form, ga.counter[c], tip);
    add("GA fit", ga.form, ga.overwrite, "Overwrite existing observations in Fitted:");
    add("GA fit", ga.form, ga.go, "OK, go ahead and run the GA (fit data)");
    add("GA fit", ga.form, ga.done, "I'm finished with the GA routines");

    NnWindow& nn = nn_window();
    add("NN fit", nn.form, nn.squasher[0], "Use a discontinuous squasher function");
    add("NN fit", nn.form, nn.squasher[1], "Use a linear squasher function");
    add("NN fit", nn.form, nn.squasher[2], "Use the standard squasher function");
    add("NN fit", nn.form, nn.pictex, "Include PiCTeX image of network in TeXLog");
    add("NN fit", nn.form, nn.annealing, "Add some noise to the training process");
    add("NN fit", nn.form, nn.overwrite, "Overwrite exisitng values in Fit:");
    add("NN fit", nn.form, nn.cycles, "How many training iterations should be performed?");
    add("NN fit", nn.form, nn.from, "Limit training to these observations.");
    add("NN fit", nn.form, nn.to, "Limit training to these observations.");
    add("NN fit", nn.form, nn.learn,
        "Set learning speed (smaller is slower, but more likely to reach optimum).");
    add("NN fit", nn.form, nn.hidden, "How many hidden nodes for the network?");
    add("NN fit", nn.form, nn.fit, "Variable name to store fitted observations after training.");
    add("NN fit", nn.form, nn.go, "Go ahead and train the specified network");
    add("NN fit", nn.form, nn.done, "OK, I'm done playing with Neural Networks");
    // The progress window is a form of its own although it sits in the same structure, so it gets
    // a separate count, here of one.
    add("NN progress", nn.progress, nn.abort, "Abort the current fitting attempt");

    PreferencesWindow& p = preferences_window();
    // Three lists follow for checks, counters and inputs, each matched to its widgets by index.
    // Inserting a preference in the middle means inserting its text at the same place, or the ones
    // after it are compared with the wrong widget.
    const char* check_tips[PREFERENCE_CHECKS] = {
        "You probably want this on",
        "Include a variable key in gnuplot'ed graphs",
        "Should new graphic files overwrite old ones?",
        "Superimpose a normal distribution on histograms",
        "Allow GA strings to mate (exchange information)",
        "Allow GA strings to randomly mutate",
        "Include small perturbations in GA fitting values",
        "Force at least one term for every included variable in GA Fit",
        "Include some noise in the NN training process",
        "If a TexLog is open, include a PiCTeX picture of the network",
        "Display a little message about statistics/econometrics at startup",
        "Turn these little popup help balloons on and off",
        "If set on, use N-1 for various estimations"};
    for (int i = 0; i < PREFERENCE_CHECKS; i++)
        add("preferences", p.form, p.check[i], check_tips[i]);
    const char* counter_tips[PREFERENCE_COUNTERS] = {
        "Number of vertical bars in a histogram",
        "Number of iterations to perform",
        "Fequency with which visual feedback should be updated",
        "1/Value probability of a mutation",
        "Largest possible absolute value for fitted coefficients",
        "Number of bits per coefficient",
        "Number of strings in the GA pool",
        "How many worst strings to replace with best fitting strings",
        "1/Value probability of a crossover",
        "1/Value probability of a perturbation",
        "Exit fit if errors fall to this amount",
        "Number of training iterations to perform",
        "Learning speed for NN training"};
    for (int i = 0; i < PREFERENCE_COUNTERS; i++)
        add("preferences", p.form, p.counter[i], counter_tips[i]);
    const char* input_tips[PREFERENCE_INPUTS] = {
        "Default Gnuplot graph file format",
        "Any valid Gnuplot options for the graph file format",
        "Size of Gnuplot graphing window",
        "System command to print a normal (ASCII) text file",
        "System command to process a TeX input file",
        "System command to view a dvi file",
        "System command to print a dvi file",
        "Commands to appear at the top of every TeXLog file",
        "See Help --> TeXLog",
        "See Help --> TeXLog",
        "A floating point value to represent missing data"};
    for (int i = 0; i < PREFERENCE_INPUTS; i++)
        add("preferences", p.form, p.input[i], input_tips[i]);
    add("preferences", p.form, p.font[0], "Make main window font small");
    add("preferences", p.form, p.font[1], "Make main window font normal");
    add("preferences", p.form, p.font[2], "Make main window font large");
    add("preferences", p.form, p.defaults, "Set all options to default values");
    add("preferences", p.form, p.load, "Read options from ~/.zorvatrc");
    add("preferences", p.form, p.save, "Save all values to ~/.zorvatrc");
    add("preferences", p.form, p.done, "OK, I'm done setting preferences");

    add("help", help_window().form, nullptr, nullptr);
    add("about", about_window().form, about_window().dismiss, "OK, I'm done reading about zorvat.");
    return rows;
}

TEST_F(TipsTest, EveryObjectOfEveryWindowCarriesItsTipAndNoOther) {
    std::vector<Row> rows = every_tip(a);
    std::map<FL_FORM*, int> expected;
    std::map<FL_FORM*, const char*> names;
    for (const Row& r : rows) {
        // Stops the test at once, since the form is used as a key here and is read through in the
        // second loop.
        ASSERT_NE(nullptr, r.form) << r.window;
        names[r.form] = r.window;
        // Runs for rows without an object too: adding 0 still creates the entry, and without it
        // the second loop would never look at a window that should have no tips.
        expected[r.form] += r.obj ? 1 : 0;
        if (!r.obj) continue;
        // An object listed under the wrong form could still have the right text, but it would
        // spoil the counts of two windows. This check names the row at fault.
        EXPECT_EQ(r.form, r.obj->form) << r.window << ": " << r.tip;
        EXPECT_STREQ(r.tip, tip_text(r.obj)) << r.window;
    }
    // The first loop proves that the listed tips are there; this one proves that there are no
    // more. It walks the objects of each form and counts those with a text: if 19 rows match and
    // 20 objects have tips, one is missing from the table.
    for (const auto& [form, count] : expected) {
        int tipped = 0;
        for (FL_OBJECT* obj = form->first; obj; obj = obj->next) tipped += tip_text(obj) ? 1 : 0;
        EXPECT_EQ(count, tipped) << names[form];
    }
}

}  // namespace
