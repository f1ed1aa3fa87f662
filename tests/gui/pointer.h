// The pointer moved by the X server, which sends the enter and leave events a
// user's mouse would cause, and the toolkit handed every event that follows without
// waiting on the clock.
#pragma once

#include <forms.h>

#include <X11/Xlib.h>

#include <unistd.h>

#include "help/tips_window.h"

// The toolkit has handled every event the server has sent so far, and those its
// handling caused in turn: the toolkit treats pointer crossings on its next rounds,
// so a few rounds pass after the queue is empty.
inline void settle() {
    Display* d = fl_get_display();
    for (int round = 0; round < 5; round++) {
        XSync(d, False);
        do fl_check_forms();
        while (XPending(d));
        usleep(1000);
    }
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

// The toolkit notices some crossings only on its idle rounds, after the events
// themselves: a pointer move is given a twentieth of a second of them.
inline void pointer_to(int x, int y) {
    XWarpPointer(fl_get_display(), None, fl_root, 0, 0, 0, 0, x, y);
    settle();
    for (int i = 0; i < 25; i++) {
        fl_check_forms();
        usleep(2000);
    }
}

// A corner of the screen no window covers.
inline void pointer_away() { pointer_to(screen_w() - 1, screen_h() - 1); }

// Into the middle of an object, from outside every window, and a pixel further
// as a hand on a mouse moves it: the toolkit sees the pointer move over the object.
inline void rest_on(FL_OBJECT* obj) {
    pointer_away();
    int x = (int)(obj->form->x + obj->x + obj->w / 2),
        y = (int)(obj->form->y + obj->y + obj->h / 2);
    pointer_to(x, y);
    pointer_to(x + 1, y);
    // A busy machine may hand the toolkit the crossing a few rounds later: an object
    // with a tip has seen the pointer once its balloon is pending.
    if (!tip_text(obj) || tips().switched_off()) return;
    for (int i = 0; i < 1000 && tip_state(obj) == TIP_IDLE; i++) settle();
}

// The pointer has rested as long as the tips wait: pending balloons show.
inline void let_tip_delay_pass() {
    tips().expire_pending();
    settle();
}
