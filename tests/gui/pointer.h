// The pointer moved by the X server, which sends the enter and leave events a
// user's mouse would cause, and the toolkit handed every event that follows without
// waiting on the clock.
#pragma once

#include <forms.h>

#include <X11/Xlib.h>

#include "help/tips_window.h"

// The toolkit has handled every event the server has sent so far.
inline void settle() {
    Display* d = fl_get_display();
    XSync(d, False);
    do fl_check_forms();
    while (XPending(d));
    fl_check_forms();
}

inline int screen_w() {
    FL_Coord w, h;
    fl_get_winsize(fl_root, &w, &h);
    return (int)w;
}
inline int screen_h() {
    FL_Coord w, h;
    fl_get_winsize(fl_root, &w, &h);
    return (int)h;
}

inline void pointer_to(int x, int y) {
    XWarpPointer(fl_get_display(), None, fl_root, 0, 0, 0, 0, x, y);
    settle();
}

// A corner of the screen no window covers.
inline void pointer_away() { pointer_to(screen_w() - 1, screen_h() - 1); }

// Into the middle of an object, from outside every window.
inline void rest_on(FL_OBJECT* obj) {
    pointer_away();
    pointer_to((int)(obj->form->x + obj->x + obj->w / 2),
               (int)(obj->form->y + obj->y + obj->h / 2));
}

// The pointer has rested as long as the tips wait: pending balloons show.
inline void let_tip_delay_pass() {
    tips().expire_pending();
    settle();
}
