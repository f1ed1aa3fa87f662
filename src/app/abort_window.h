#pragma once

#include "app/main_window.h"

void create_abort_window(AbortWindow& w);
void show_abort_window(AbortWindow& w, const char* title);
void hide_abort_window(AbortWindow& w);

// Callback of every Abort button.
void request_abort(FL_OBJECT* obj, long data);
// Close handler of windows that only their own buttons may close.
int ignore_close(FL_FORM* form, void* data);
// Callback of objects that need no action of their own.
void do_nothing(FL_OBJECT* obj, long data);
