/*
 * Pins the geometry, labels, tips and label colours of the drop, rename, list, input, edit and
 * generate windows to fixed numbers, and checks how the input window behaves when resized. The
 * first test compares form sizes and then passes a table of expected places to check_place, one
 * object at a time. The second enlarges the input window, reads the new object geometry and puts
 * the old size back. Both work on the same input window, so a size left behind by one would upset
 * the measurements of the other.
 */
#include "gui_harness.h"

#include <string>

#include "data/commands_window.h"
#include "data/generate_window.h"
#include "data/input_window.h"
#include "help/tips_window.h"
#include "layout_check.h"

namespace {

// The references are taken once, and the forms are measured without being shown. A change to a
// window's layout has to be matched in the tables below.
TEST(DataLayout, WindowsStandAsLaidOut) {
    DropWindow& d = command_windows().drop;
    RenameWindow& r = command_windows().rename;
    ListWindow& l = command_windows().list;
    InputWindow& i = input_window();
    EditChooser& e = edit_chooser();
    GenerateWindow& g = generate_window();
    const int sizes[][3] = {{d.form->w, d.form->h, 0}, {r.form->w, r.form->h, 0},
                            {l.form->w, l.form->h, 0}, {i.form->w, i.form->h, 0},
                            {e.form->w, e.form->h, 0}, {g.form->w, g.form->h, 0}};
    // Rows follow the order of the sizes table: drop, rename, list, input, edit chooser, generate.
    // A form added to one table needs a row at the same position in the other, and a higher loop
    // limit.
    const int want[][2] = {{220, 300}, {160, 200}, {240, 370}, {280, 480}, {160, 200}, {290, 480}};
    for (int k = 0; k < 6; k++) {
        // Streaming k names the failing row, since the numbers alone could belong to several
        // forms: two of them are 160 by 200.
        EXPECT_EQ(want[k][0], sizes[k][0]) << k;
        EXPECT_EQ(want[k][1], sizes[k][1]) << k;
    }
    // A row holds the object, its x, y, width and height within the form, its label and its tip.
    // The numbers can be checked against each other: three drop buttons 60 wide with gaps of 10
    // span 200, the width of the list above them. The generate window's keypad is sampled, not
    // listed in full: its cells are 20 by 20, with columns at 60, 80 and 100 and rows from 250
    // down, so digit 6 stands at 100, 270 and digit 8 at 80, 290.
    const Place widgets[] = {
        {d.list, 10, 10, 200, 150, "", nullptr},
        {d.drop, 10, 165, 60, 25, "Drop", "Drop selected variables"},
        {d.all, 80, 165, 60, 25, "All!", "Drop all variables (Careful!)"},
        {d.done, 150, 165, 60, 25, "Done", "OK, I'm done dropping variables"},
        {d.all_obs, 10, 200, 95, 30, "All OBS", "Set Drop Range to include ALL observations"},
        {d.in_range, 115, 200, 95, 30, "In Range",
         "Limit Drop Range to observations between From: and To:"},
        {d.from, 70, 240, 140, 20, "", nullptr},
        {d.to, 70, 270, 140, 20, "", nullptr},
        {r.list, 10, 10, 140, 150, "", nullptr},
        {r.ok, 10, 165, 140, 25, "OK", "OK, I'm happy with this name"},
        {l.list, 10, 10, 220, 240, "", nullptr},
        {l.from, 90, 260, 140, 20, "", "Limit the number of observations listed."},
        {l.to, 90, 290, 140, 20, "", "Limit the number of observations listed."},
        {l.ok, 10, 330, 220, 30, "OK", "I'm ready, go ahead and list the highlighted variables."},
        {i.list, 106, 108, 154, 316, "", nullptr},
        {i.name, 58, 22, 202, 26, "Name:", "What do you want to call the variable?"},
        {i.desc, 58, 64, 202, 26, "Desc:", "What words best describe this variable?"},
        {i.values, 106, 442, 154, 28, "Values:", "Enter observations here."},
        {i.clear, 20, 108, 70, 28, "Clear", "Erase all observations"},
        {i.done, 20, 150, 70, 28, "Done", "Finished inputing/editing"},
        {i.del, 20, 250, 70, 28, "Delete", "Delete current value"},
        {i.replace, 20, 300, 70, 28, "Replace", "Replace current value"},
        {i.insert, 20, 350, 70, 28, "Insert", "Insert a new value"},
        {i.add, 20, 396, 70, 28, "Add", "Add value to list"},
        {e.list, 10, 10, 140, 150, "", nullptr},
        {e.ok, 10, 165, 140, 25, "OK", nullptr},
        {g.done, 10, 10, 80, 30, "Done", "I'm done generating/modifying data"},
        {g.cancel, 10, 50, 80, 30, "Cancel", "Exit without saving data"},
        {g.write, 10, 90, 80, 30, "Write", "Save current values as Name:"},
        {g.name, 137, 10, 143, 30, "Name:", nullptr},
        {g.desc, 137, 40, 143, 30, "Desc:", nullptr},
        {g.from, 137, 80, 143, 20, "From:", nullptr},
        {g.to, 137, 100, 143, 20, "To:", nullptr},
        {g.operator_display, 10, 150, 40, 30, "", nullptr},
        {g.operand_display, 60, 150, 170, 30, "", nullptr},
        {g.go, 240, 150, 40, 30, "Go", "Perform the specified operation"},
        {g.operand_choice, 10, 190, 110, 30, "", "Select a variable to perform operation on"},
        {g.lag, 10, 220, 60, 20, "lag 1", "Lag the specified variable by one observation"},
        {g.forw, 70, 220, 50, 20, "forw 1",
         "Shift observations in specified variable down one step"},
        {g.list, 130, 190, 150, 280, "", nullptr},
        {g.op[0], 10, 250, 40, 20, "+", "Add to current values"},
        {g.op[3], 10, 310, 40, 20, "/", "Divide current values"},
        {g.digit[1], 60, 250, 20, 20, "1", nullptr},
        {g.digit[6], 100, 270, 20, 20, "6", nullptr},
        {g.digit[8], 80, 290, 20, 20, "8", nullptr},
        {g.digit[0], 60, 310, 20, 20, "0", nullptr},
        {g.point, 80, 310, 20, 20, ".", nullptr},
        {g.erase, 100, 310, 20, 20, "<", "Erase last entry"},
        {g.transform[TRANSFORM_PERCENT], 65, 360, 55, 20, "% total",
         "Replace values with percent of total"},
        {g.transform[TRANSFORM_OBS], 65, 380, 55, 20, " = obs",
         "Set observations equal to observation number"},
        {g.transform[TRANSFORM_SQRT], 10, 420, 55, 20, "sqrt",
         "Replace values with square root of values"},
        {g.transform[TRANSFORM_ZERO], 65, 450, 55, 20, "zero", "Set all observations to zero"},
    };
    for (const Place& s : widgets) check_place(s);
    // Label colours are not part of the table, so a few are checked here; Clear and All!, which
    // discard data, are both red.
    EXPECT_EQ(FL_YELLOW, (int)i.done->lcol);
    EXPECT_EQ(FL_RED, (int)i.clear->lcol);
    EXPECT_EQ(FL_GREEN, (int)g.go->lcol);
    EXPECT_EQ(FL_RED, (int)d.all->lcol);
}

// The Input window grows its list and fields; the buttons keep their corners.
TEST(DataLayout, InputWindowResizes) {
    InputWindow& i = input_window();
    // The window is put on screen first, so the resize goes through the toolkit's handling of a
    // visible form.
    fl_show_form(i.form, FL_PLACE_FREE, FL_FULLBORDER, "Input A New Variable");
    // Both sides grow by 100, from 280 by 480, so an object that follows an edge moves or
    // stretches by exactly 100.
    fl_set_form_size(i.form, 380, 580);
    fl_check_forms();
    FL_Coord x, y, w, h;
    // Each geometry call overwrites all four variables, so the checks for one object must come
    // before the next call.
    fl_get_object_geometry(i.list, &x, &y, &w, &h);
    EXPECT_EQ(106, x);
    EXPECT_EQ(108, y);
    // The list stretches both ways, 154 to 254 and 316 to 416, while its top left corner stays at
    // 106, 108.
    EXPECT_EQ(254, w);
    EXPECT_EQ(416, h);
    fl_get_object_geometry(i.values, &x, &y, &w, &h);
    // The Values field keeps its distance from the bottom, 442 to 542, and widens with the list.
    EXPECT_EQ(542, y);
    EXPECT_EQ(254, w);
    fl_get_object_geometry(i.add, &x, &y, &w, &h);
    EXPECT_EQ(20, x);
    // Add follows the bottom edge, 396 to 496, and so stays level with the Values field; its x
    // does not change.
    EXPECT_EQ(496, y);
    fl_get_object_geometry(i.done, &x, &y, &w, &h);
    // Done hangs from the top edge, so its y stays at 150 though the form is taller.
    EXPECT_EQ(150, y);
    fl_get_object_geometry(i.name, &x, &y, &w, &h);
    EXPECT_EQ(302, w);
    // The original size goes back before hiding, because the placement test measures this same
    // form and expects 280 by 480.
    fl_set_form_size(i.form, 280, 480);
    fl_hide_form(i.form);
}

}  // namespace
