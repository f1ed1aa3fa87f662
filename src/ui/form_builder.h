// The widget helpers every window builds its form with, so that one kind of widget
// is made one way everywhere. Each returns its object for the settings only one
// window needs. A size or an alignment of TOOLKIT_DEFAULT is not set: the object
// keeps the toolkit's own. The dialogs' small labels are FL_NORMAL_SIZE (12). A tip,
// where one is given, is the object's balloon tip.
#pragma once

#include <forms.h>

constexpr int TOOLKIT_DEFAULT = -1;

FL_OBJECT* caption(int x, int y, int w, int h, const char* text, int align = TOOLKIT_DEFAULT,
                   int size = TOOLKIT_DEFAULT);

// A push button (FL_NORMAL_BUTTON); a tip only when one is given.
FL_OBJECT* button(int x, int y, int w, int h, const char* label, FL_CALLBACKPTR callback,
                  long data = 0, const char* tip = nullptr, int size = TOOLKIT_DEFAULT);
// A light button of the given type (FL_PUSH_BUTTON toggles, FL_RADIO_BUTTON in a
// group).
FL_OBJECT* light_button(int type, int x, int y, int w, int h, const char* label,
                        FL_CALLBACKPTR callback, long data, const char* tip,
                        int size = TOOLKIT_DEFAULT);
// A check button that toggles.
FL_OBJECT* check_button(int x, int y, int w, int h, const char* label, FL_CALLBACKPTR callback,
                        long data, const char* tip, int size = TOOLKIT_DEFAULT);

// A counter with no action of its own; a label, when there is one, stands to its
// left.
FL_OBJECT* counter(int type, int x, int y, int w, int h, const char* label,
                   const char* tip = nullptr);
// A From:/To: counter: a normal counter of whole numbers.
FL_OBJECT* range_counter(int x, int y, int w, int h, const char* label = "",
                         const char* tip = nullptr);

// A one-line input with no action of its own; max_chars 0 sets no limit.
FL_OBJECT* input(int x, int y, int w, int h, const char* label, int max_chars = 0,
                 const char* tip = nullptr);
// A browser with no action of its own; a label, when there is one, stands above it.
FL_OBJECT* browser(int type, int x, int y, int w, int h, const char* label = "",
                   int size = TOOLKIT_DEFAULT);

// The tip of an object that none of the helpers above makes (menus, choices,
// sliders, pixmap buttons). Windows give every tip through this file, beside the
// widget it belongs to, and never attach one themselves.
FL_OBJECT* with_tip(FL_OBJECT* obj, const char* tip);
