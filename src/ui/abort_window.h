/*
 * Declares the abort window's widget pointers, null until create_abort_window fills them, and the
 * functions that use them.
 */
#pragma once

#include <forms.h>

struct AbortWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* button = nullptr;
};

void create_abort_window(AbortWindow& w);
void show_abort_window(AbortWindow& w, const char* title);
void hide_abort_window(AbortWindow& w);

// Callback of every Abort button.
void request_abort(FL_OBJECT* obj, long data);
