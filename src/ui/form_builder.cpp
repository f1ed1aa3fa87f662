/*
 * Wraps the toolkit's add functions so that a widget gets its label settings, callback and tip in
 * one call. The new object joins the form being defined, so calls belong between fl_bgn_form and
 * fl_end_form. TOOLKIT_DEFAULT leaves a size or alignment as the toolkit set it.
 */
#include "ui/form_builder.h"

#include "help/tips_window.h"
#include "ui/widgets.h"

namespace {

// The common last step of the three button makers. It returns the object it was given, so they can
// create and finish a button in one expression.
FL_OBJECT* finish(FL_OBJECT* obj, FL_CALLBACKPTR callback, long data, const char* tip, int size) {
    if (size != TOOLKIT_DEFAULT) fl_set_object_lsize(obj, size);
    fl_set_object_callback(obj, callback, data);
    return with_tip(obj, tip);
}

}  // namespace

FL_OBJECT* caption(int x, int y, int w, int h, const char* text, int align, int size) {
    FL_OBJECT* obj = fl_add_text(FL_NORMAL_TEXT, x, y, w, h, text);
    if (size != TOOLKIT_DEFAULT) fl_set_object_lsize(obj, size);
    if (align != TOOLKIT_DEFAULT) fl_set_object_lalign(obj, align);
    return obj;
}

FL_OBJECT* button(int x, int y, int w, int h, const char* label, FL_CALLBACKPTR callback, long data,
                  const char* tip, int size) {
    return finish(fl_add_button(FL_NORMAL_BUTTON, x, y, w, h, label), callback, data, tip, size);
}

FL_OBJECT* light_button(int type, int x, int y, int w, int h, const char* label,
                        FL_CALLBACKPTR callback, long data, const char* tip, int size) {
    return finish(fl_add_lightbutton(type, x, y, w, h, label), callback, data, tip, size);
}

FL_OBJECT* check_button(int x, int y, int w, int h, const char* label, FL_CALLBACKPTR callback,
                        long data, const char* tip, int size) {
    return finish(fl_add_checkbutton(FL_PUSH_BUTTON, x, y, w, h, label), callback, data, tip, size);
}

FL_OBJECT* counter(int type, int x, int y, int w, int h, const char* label, const char* tip) {
    FL_OBJECT* obj = fl_add_counter(type, x, y, w, h, label);
    // An empty label keeps the toolkit's alignment. The label's first character is read, so it
    // must not be null.
    if (label[0]) fl_set_object_lalign(obj, FL_ALIGN_LEFT);
    // XForms returns a changed object without a callback to the caller of fl_do_forms; with
    // do_nothing set, the change stays in the widget until someone reads it.
    fl_set_object_callback(obj, do_nothing, 0);
    return with_tip(obj, tip);
}

FL_OBJECT* range_counter(int x, int y, int w, int h, const char* label, const char* tip) {
    FL_OBJECT* obj = counter(FL_NORMAL_COUNTER, x, y, w, h, label, tip);
    // No decimals, as the ranges count whole observations.
    fl_set_counter_precision(obj, 0);
    return obj;
}

FL_OBJECT* input(int x, int y, int w, int h, const char* label, int max_chars, const char* tip) {
    FL_OBJECT* obj = fl_add_input(FL_NORMAL_INPUT, x, y, w, h, label);
    // Zero or a negative max_chars leaves the toolkit's own limit in place.
    if (max_chars > 0) fl_set_input_maxchars(obj, max_chars);
    fl_set_object_callback(obj, do_nothing, 0);
    return with_tip(obj, tip);
}

FL_OBJECT* browser(int type, int x, int y, int w, int h, const char* label, int size) {
    FL_OBJECT* obj = fl_add_browser(type, x, y, w, h, label);
    if (label[0]) fl_set_object_lalign(obj, FL_ALIGN_TOP);
    if (size != TOOLKIT_DEFAULT) fl_set_object_lsize(obj, size);
    fl_set_object_callback(obj, do_nothing, 0);
    return obj;
}

// A null tip attaches nothing. Returning the object lets a call wrap the expression that creates
// it, as the group list and the percent choice do.
FL_OBJECT* with_tip(FL_OBJECT* obj, const char* tip) {
    if (tip) attach_tip(obj, tip);
    return obj;
}
