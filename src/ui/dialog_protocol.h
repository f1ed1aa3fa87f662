// The steps every command window follows: opening in the busy state at its
// remembered place, closing by its own button or by the window manager.
#pragma once

#include <forms.h>

#include "core/host.h"
#include "ui/window_memory.h"

#define NO_SLOT -1

// Opening a command window, before its lists and counters are refilled: the
// other commands greyed, and the text that says what the window waits for.
void begin_dialog(CommandState& state, const char* waiting_text);
// Then the window itself, where it was last left.
void show_dialog_form(WindowMemory& windows, FL_FORM* form, const char* title, int slot);
void remember_geometry(WindowMemory& windows, FL_FORM* form, int slot);
// Closing by the window's own Done button.
void close_dialog_form(WindowMemory& windows, CommandState& state, FL_FORM* form, int slot);
// A one-shot window after its action.
void finish_one_shot(CommandState& state, FL_FORM* form);
// Close handler for windows of the protocol; data is the slot, cast to a pointer.
int dialog_close_handler(FL_FORM* form, void* slot);
void set_dialog_close_handler(FL_FORM* form, int slot);
