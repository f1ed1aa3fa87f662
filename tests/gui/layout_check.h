// Checks one widget against its row of a window's layout: place, label, label
// size and tip.
#pragma once

#include <gtest/gtest.h>

#include <forms.h>

#include <string>

#include "help/tips_window.h"

// A label size a row leaves unchecked.
constexpr int ANY_SIZE = -1;

struct Laid {
    FL_OBJECT* obj;
    int x, y, w, h;
    const char* label;
    int lsize;        // 0: the toolkit's default
    const char* tip;  // null: none
};

inline void check_laid(const Laid& s) {
    FL_Coord x, y, w, h;
    ASSERT_NE(nullptr, s.obj) << s.label;
    fl_get_object_geometry(s.obj, &x, &y, &w, &h);
    std::string where = s.label;
    EXPECT_EQ(s.x, x) << where;
    EXPECT_EQ(s.y, y) << where;
    EXPECT_EQ(s.w, w) << where;
    EXPECT_EQ(s.h, h) << where;
    EXPECT_STREQ(s.label, s.obj->label ? s.obj->label : "") << where;
    if (s.lsize != ANY_SIZE) EXPECT_EQ(s.lsize ? s.lsize : FL_DEFAULT_SIZE, s.obj->lsize) << where;
    if (s.tip)
        EXPECT_STREQ(s.tip, tip_text(s.obj) ? tip_text(s.obj) : "") << where;
    else
        EXPECT_EQ(nullptr, tip_text(s.obj)) << where;
}

// A row of a layout that states place, label and tip only.
struct Place {
    FL_OBJECT* obj;
    int x, y, w, h;
    const char* label;
    const char* tip;  // null: none
};

inline void check_place(const Place& p) {
    check_laid({p.obj, p.x, p.y, p.w, p.h, p.label, ANY_SIZE, p.tip});
}

inline void check_counter(FL_OBJECT* c, int precision, double small, double large) {
    double s, l;
    fl_get_counter_step(c, &s, &l);
    EXPECT_EQ(precision, fl_get_counter_precision(c)) << c->label;
    EXPECT_DOUBLE_EQ(small, s) << c->label;
    EXPECT_DOUBLE_EQ(large, l) << c->label;
    EXPECT_EQ(FL_ALIGN_LEFT, c->align) << c->label;
}

// The label drawn above a list.
inline bool label_above(FL_OBJECT* obj) { return obj->align == FL_ALIGN_TOP; }
