/*
 * Builds eight test windows once and lets each run its test repeatedly. The windows array holds
 * one entry per TestKind, and the kind travels as the callbacks' long argument, so one Go and one
 * Done callback serve them all. create_test_windows must run before open_test_window, which
 * refills the lists, sets the range and shows the form. Go then reads the widgets into a request
 * and passes it to a command, while Done hides the form and ends the busy state. Widgets a window
 * lacks stay null, and the shared code tests for that.
 */
#include "stats/tests_window.h"

#include "stats/group_commands.h"
#include "stats/tests.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

// Indexed by TestKind. The pointers are null until the create functions fill them.
TestWindow windows[TEST_KINDS];

struct TestKindText {
    const char* title;
    const char* waiting;
    GeometrySlot slot;
    void (*go)(Workbench&, Host&, const TestRequest&);  // none for the group tests
    GroupTest group = GROUP_PAIRED_T;
};

// The rows must stand in the order of TestKind, since the table is indexed by kind. A null go
// sends the Go button to group_go. The crosstab's row keeps the default group, which is not read,
// because group_go handles TEST_CROSSTAB before it looks at group.
const TestKindText TEST_TEXTS[TEST_KINDS] = {
    {"Sign Test", "Waiting for Sign Test Specifications...", SLOT_SIGN_TEST, sign_test_go},
    {"Test Equality of Means", "Waiting for Mean Equality Test Specifications...", SLOT_MEANS_TEST,
     means_test_go},
    {"Durbin-Watson Test", "Waiting for Durbin-Watson Test variable specification...",
     SLOT_DURBIN_WATSON, durbin_watson_go},
    {"Paired t Test", "Waiting for Paired t Test Specifications...", SLOT_PAIRED_T, nullptr,
     GROUP_PAIRED_T},
    {"Signed Rank Test", "Waiting for Signed Rank Test Specifications...", SLOT_SIGNED_RANK,
     nullptr, GROUP_SIGNED_RANK},
    {"Rank Sum Test", "Waiting for Rank Sum Test Specifications...", SLOT_RANK_SUM, nullptr,
     GROUP_RANK_SUM},
    {"Kruskal-Wallis Test", "Waiting for Kruskal-Wallis Test Specifications...", SLOT_KRUSKAL,
     nullptr, GROUP_KRUSKAL},
    {"Crosstab", "Waiting for Crosstab Specifications...", SLOT_CROSSTAB, nullptr},
};

// A missing list and a list with nothing chosen both give -1, so callers need not tell them apart.
// Should several slots be selected, the last counts: {2, 5} gives 5.
int selected(FL_OBJECT* list) {
    if (!list) return -1;
    std::vector<int> slots = selected_slots(list);
    return slots.empty() ? -1 : slots.back();
}

// The group tests and the crosstab go through their own commands, which record.
void group_go(AppContext& a, long kind) {
    TestWindow& w = windows[kind];
    ObservationRange range;
    read_range_counters(w.from, w.to, range);
    Host host = a.host();
    if (kind == TEST_CROSSTAB) {
        CrosstabRequest request;
        request.rows = selected(w.first);
        request.columns = selected(w.second);
        request.from = range.from;
        request.to = range.to;
        request.exact = fl_get_button(w.exact) != 0;
        // fl_get_choice counts from 1 and the enum from 0: "Row", the second item, becomes 1.
        request.percent = (CrosstabPercent)(fl_get_choice(w.percent) - 1);
        crosstab_go(a.wb, host, request);
        return;
    }
    GroupRequest request;
    request.test = TEST_TEXTS[kind].group;
    // Kruskal-Wallis takes the whole selection of its single list. The other tests take one
    // variable from each list, first before second, and a list without a choice adds nothing, so
    // the request can arrive with fewer than two variables.
    if (kind == TEST_KRUSKAL)
        request.variables = selected_slots(w.first);
    else
        for (FL_OBJECT* list : {w.first, w.second})
            if (int v = selected(list); v >= 0) request.variables.push_back(v);
    request.from = range.from;
    request.to = range.to;
    group_test_go(a.wb, host, request);
}

void go_callback(FL_OBJECT*, long kind) {
    AppContext& a = app();
    TestWindow& w = windows[kind];
    // The group tests and the crosstab have no go of this signature and leave here, before a
    // TestRequest is filled.
    if (!TEST_TEXTS[kind].go) return group_go(a, kind);
    TestRequest request;
    request.first = selected(w.first);
    request.second = selected(w.second);
    // The assignment inside the condition stores the group as well as testing it. A chosen group
    // (0 or more) overrides a line still highlighted in Sample Two: group 3 with second 5 becomes
    // group 3 with second -1. Windows without a group list keep the default of -1.
    if (w.group && (request.group = selected_group(w.group)) >= 0) request.second = -1;
    ObservationRange range;
    read_range_counters(w.from, w.to, range);
    request.from = range.from;
    request.to = range.to;
    // Only the sign test has this counter; elsewhere null_p stays at 0.5.
    if (w.null_p) request.null_p = fl_get_counter_value(w.null_p);
    Host host = a.host();
    TEST_TEXTS[kind].go(a.wb, host, request);
}

// The counterpart of open_test_window: it stores the window's place under the same slot that
// opening reads, and ends the busy state entered there.
void done_callback(FL_OBJECT*, long kind) {
    AppContext& a = app();
    close_dialog_form(a.windows, a.state, windows[kind].form, TEST_TEXTS[kind].slot);
}

// A label wider than the window allows at size 12 takes the next smaller size.
FL_OBJECT* list(int x, int w, const char* label, int size = FL_NORMAL_SIZE) {
    // A hold browser keeps one line highlighted, which is what selected() relies on. Starting at y
    // = 30 leaves room for the label, which browser() puts above the list; the list ends at 160.
    return browser(FL_HOLD_BROWSER, x, 30, w, 130, label, size);
}

FL_OBJECT* whole_counter(int y, const char* label, const char* tip) {
    FL_OBJECT* obj = range_counter(100, y, 140, 20, label, tip);
    fl_set_object_lsize(obj, FL_NORMAL_SIZE);
    // The single arrows move by 1 and the double arrows by 100.
    fl_set_counter_step(obj, 1, 100);
    return obj;
}

FL_OBJECT* action(int x, int y, const char* label, FL_CALLBACKPTR callback, long kind,
                  const char* tip) {
    return button(x, y, 130, 30, label, callback, kind, tip, FL_NORMAL_SIZE);
}

// The counters are 20 high and stacked, so the pair takes 40 from y: starting at 170 it ends at
// 210, just above the buttons at 220. Moving one means moving the rows below it.
void range_counters(TestWindow& w, int y) {
    w.from = whole_counter(y, "From:", "Limit test to observations beginning here.");
    w.to = whole_counter(y + 20, "To:", "Limit test to observations ending here.");
}

void create_sign_test_window() {
    TestWindow& w = windows[TEST_SIGN];
    // Objects added from here to fl_end_form belong to this form, so every widget must be created
    // between the two calls.
    w.form = fl_bgn_form(FL_UP_BOX, 300, 300);
    w.first = list(10, 130, "First Matched Pair");
    w.second = list(160, 130, "Second Matched Pair", FL_SMALL_SIZE);
    range_counters(w, 180);
    w.null_p = counter(FL_NORMAL_COUNTER, 100, 230, 140, 20,
                       "Null: p =", "Set probability for the null hypothesis");
    fl_set_object_lsize(w.null_p, FL_NORMAL_SIZE);
    fl_set_counter_precision(w.null_p, 2);
    // The bounds keep the null probability strictly between 0 and 1, and the precision of two
    // decimals shows each step of 0.01.
    fl_set_counter_bounds(w.null_p, 0.01, 0.99);
    fl_set_counter_step(w.null_p, 0.01, 0.1);
    fl_set_counter_value(w.null_p, 0.5);
    w.go = action(10, 260, "Go", go_callback, TEST_SIGN, "Perform the test.");
    w.done = action(160, 260, "Done", done_callback, TEST_SIGN, "OK, I'm done doing sign tests.");
    fl_end_form();
}

// A group takes the place of Sample Two: Sample One split by its two codes.
void group_callback(FL_OBJECT*, long kind) {
    TestWindow& w = windows[kind];
    // Runs at each click in the group list, so clearing the group makes Sample Two available
    // again.
    set_available(w.second, selected_group(w.group) < 0);
}

void create_means_test_window() {
    TestWindow& w = windows[TEST_MEANS];
    // The group list is a third column beside the samples.
    w.form = fl_bgn_form(FL_UP_BOX, 450, 260);
    w.first = list(10, 130, "Sample One");
    w.second = list(160, 130, "Sample Two");
    w.group = with_tip(list(310, 130, "By group"),
                       "Compare Sample One in the two groups of this variable's codes.");
    // Replaces the do_nothing callback that browser() has just set.
    fl_set_object_callback(w.group, group_callback, TEST_MEANS);
    range_counters(w, 170);
    w.go = action(10, 220, "Go", go_callback, TEST_MEANS, "Perform the test.");
    // Done at the right edge, under the group list, as Go is at the left.
    w.done = action(310, 220, "Done", done_callback, TEST_MEANS, "OK, I'm done doing testing.");
    fl_end_form();
}

void create_durbin_watson_window() {
    TestWindow& w = windows[TEST_DURBIN_WATSON];
    w.form = fl_bgn_form(FL_UP_BOX, 300, 260);
    // The single list takes the width of two. w.second stays null, which selected() turns into -1
    // and open_test_window skips.
    w.first = list(10, 280, "Residuals Variable");
    range_counters(w, 170);
    w.go = action(10, 220, "Go", go_callback, TEST_DURBIN_WATSON, "Perform the test.");
    w.done =
        action(160, 220, "Done", done_callback, TEST_DURBIN_WATSON, "OK, I'm done doing testing.");
    fl_end_form();
}

// Two lists of one choice each, as the means test's window: the paired tests and
// the rank sum.
void create_pair_window(TestKind kind, const char* first, const char* second,
                        int second_size = FL_NORMAL_SIZE) {
    // The kind picks the array entry and is also the buttons' callback argument; the two must
    // agree, or Go would read another window's widgets.
    TestWindow& w = windows[kind];
    w.form = fl_bgn_form(FL_UP_BOX, 300, 260);
    w.first = list(10, 130, first);
    w.second = list(160, 130, second, second_size);
    range_counters(w, 170);
    w.go = action(10, 220, "Go", go_callback, kind, "Perform the test.");
    w.done = action(160, 220, "Done", done_callback, kind, "OK, I'm done doing testing.");
    fl_end_form();
}

void create_kruskal_window() {
    TestWindow& w = windows[TEST_KRUSKAL];
    w.form = fl_bgn_form(FL_UP_BOX, 300, 260);
    // A multi browser lets several lines be selected at once, so Go reads it with selected_slots
    // and not with selected(), which would keep just one.
    w.first = browser(FL_MULTI_BROWSER, 10, 30, 280, 130, "Samples (two or more)", FL_NORMAL_SIZE);
    range_counters(w, 170);
    w.go = action(10, 220, "Go", go_callback, TEST_KRUSKAL, "Perform the test.");
    w.done = action(160, 220, "Done", done_callback, TEST_KRUSKAL, "OK, I'm done doing testing.");
    fl_end_form();
}

void create_crosstab_window() {
    TestWindow& w = windows[TEST_CROSSTAB];
    w.form = fl_bgn_form(FL_UP_BOX, 300, 290);
    w.first = list(10, 130, "Rows");
    w.second = list(160, 130, "Columns");
    range_counters(w, 170);
    // No callback is needed, as group_go reads the box when Go is pressed.
    w.exact = check_button(10, 215, 130, 25, "Exact", nullptr, 0,
                           "Add Fisher's exact test, whatever the table's size.", FL_NORMAL_SIZE);
    w.percent = with_tip(fl_add_choice(FL_NORMAL_CHOICE2, 200, 215, 90, 25, "Percent:"),
                         "Show the percentages of each row, column or of the total.");
    fl_set_object_lsize(w.percent, FL_NORMAL_SIZE);
    // The bar separates the items. Their order must follow CrosstabPercent, because group_go casts
    // the item's position to it.
    fl_addto_choice(w.percent, "None|Row|Column|Total");
    w.go = action(10, 250, "Go", go_callback, TEST_CROSSTAB, "Make the table.");
    w.done = action(160, 250, "Done", done_callback, TEST_CROSSTAB, "OK, I'm done with crosstabs.");
    fl_end_form();
}

}  // namespace

TestWindow& test_window(TestKind kind) { return windows[kind]; }

void create_test_windows() {
    create_sign_test_window();
    create_means_test_window();
    create_durbin_watson_window();
    create_pair_window(TEST_PAIRED_T, "First Matched Pair", "Second Matched Pair",
                       FL_SMALL_SIZE);
    create_pair_window(TEST_SIGNED_RANK, "First Matched Pair", "Second Matched Pair",
                       FL_SMALL_SIZE);
    create_pair_window(TEST_RANK_SUM, "Sample One", "Sample Two");
    create_kruskal_window();
    create_crosstab_window();
    // Comes after all the create functions, as it needs every form pointer to be set.
    for (TestWindow& w : windows) fl_set_form_atclose(w.form, ignore_close, nullptr);
}

// The lists are refilled at each opening, so they show the variables the workbench holds now. The
// form is shown last, when its lists and counters are ready.
void open_test_window(AppContext& a, TestKind kind) {
    TestWindow& w = windows[kind];
    const TestKindText& entry = TEST_TEXTS[kind];
    a.state.enter_busy();
    fill_name_browser(w.first, a.wb.data);
    if (w.second) fill_name_browser(w.second, a.wb.data);
    if (w.group) {
        fill_group_browser(w.group, a.wb.data);
        // A group chosen in an earlier opening may have left Sample Two greyed.
        set_available(w.second, true);
    }
    init_range_counters(w.from, w.to, a.wb.data);
    // Created with a large step of 100, which the dialog keeps (or a larger one).
    fit_observation_counter(w.from, 100);
    fit_observation_counter(w.to, 100);
    a.state.show_status(entry.waiting);
    show_dialog_form(a.windows, w.form, entry.title, entry.slot);
}
