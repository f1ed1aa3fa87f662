/*
 * Builds the About box once and then shows or hides that same form. create_about_window must run
 * before show_about, which uses the form without checking it. Closing by the button or by the
 * window manager remembers the geometry under SLOT_ABOUT and sets the status line back to "Ready".
 */
#include "help/about_window.h"

#include <cstdint>

#include "help/about.h"
#include "help/help_window.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"

#include "help/about_logo.xpm"

namespace {

AboutWindow window;

void dismiss_about(FL_OBJECT*, long) {
    AppContext& a = app();
    // The geometry is taken while the form is still on screen, before it is hidden.
    remember_geometry(a.windows, window.form, SLOT_ABOUT);
    fl_hide_form(window.form);
    a.state.show_status("Ready");
}

}  // namespace

AboutWindow& about_window() { return window; }

void create_about_window() {
    AboutWindow& w = window;
    w.form = fl_bgn_form(FL_UP_BOX, 400, 280);

    w.logo = fl_add_pixmap(FL_NORMAL_PIXMAP, 205, 5, 190, 60, "");
    fl_set_object_boxtype(w.logo, FL_NO_BOX);
    fl_set_pixmap_data(w.logo, const_cast<char**>(about_logo_xpm));
    // With both corners tied to the top right and resizing off, the logo keeps its size and
    // follows the right edge as the window widens.
    fl_set_object_gravity(w.logo, FL_NorthEast, FL_NorthEast);
    fl_set_object_resize(w.logo, FL_RESIZE_NONE);

    // Its three lines at size 14 are as tall as the box: two pixels higher, they stay
    // clear of the list below.
    w.acknowledgement =
        caption(5, 3, 200, 60, ABOUT_ACKNOWLEDGEMENT, FL_ALIGN_LEFT | FL_ALIGN_INSIDE, 14);
    fl_set_object_lstyle(w.acknowledgement, FL_NORMAL_STYLE);
    fl_set_object_gravity(w.acknowledgement, FL_NorthWest, FL_NorthWest);

    w.browser = browser(FL_NORMAL_BROWSER, 5, 65, 390, 165);
    // Opposite corners are tied to opposite window corners, so the list takes up the extra room in
    // both directions.
    fl_set_object_gravity(w.browser, FL_NorthWest, FL_SouthEast);
    // The lines are shown as written: none is read as a browser format code.
    fl_set_browser_specialkey(w.browser, '\001');
    for (const std::string& line : about_lines()) fl_add_browser_line(w.browser, line.c_str());

    w.dismiss =
        button(5, 240, 390, 30, "Dismiss", dismiss_about, 0, "OK, I'm done reading about zorvat.");
    fl_set_object_resize(w.dismiss, FL_RESIZE_X);
    fl_set_object_gravity(w.dismiss, FL_SouthWest, FL_SouthEast);
    fl_end_form();
    // The slot number travels inside the callback's pointer argument; close_info_window casts it
    // back and is never given a real address here.
    fl_set_form_atclose(w.form, close_info_window, (void*)(intptr_t)SLOT_ABOUT);
}

void show_about(AppContext& a) {
    a.state.show_status("Displaying information about zorvat");
    // A box already open is raised where it stands, not placed again.
    if (window.form->visible == FL_VISIBLE)
        fl_raise_form(window.form);
    else
        show_dialog_form(a.windows, window.form, "About zorvat", SLOT_ABOUT);
}
