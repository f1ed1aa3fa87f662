/*
 * Ties a command window's life to the busy state: begin_dialog enters it, and each way of closing,
 * by Done, after a single action or through the window manager, ends it. The form's place is kept
 * in WindowMemory under a slot number between openings.
 */
#include "ui/dialog_protocol.h"

#include <cstdint>

#include "core/busy_scope.h"
#include "ui/app_context.h"
#include "ui/widgets.h"

void begin_dialog(CommandState& state, const char* waiting_text) {
    state.enter_busy();
    state.show_status(waiting_text);
}

void show_dialog_form(WindowMemory& windows, FL_FORM* form, const char* title, int slot) {
    // An x of -1 marks a slot with no stored place; the form then keeps its present size.
    if (slot != NO_SLOT && windows.geometry[slot].x != -1) {
        const WindowGeometry& g = windows.geometry[slot];
        fl_set_form_geometry(form, g.x, g.y, g.w, g.h);
    }
    show_on_screen(form, FL_PLACE_FREE, FL_FULLBORDER, title);
}

void remember_geometry(WindowMemory& windows, FL_FORM* form, int slot) {
    if (slot == NO_SLOT) return;
    windows.geometry[slot] = WindowGeometry{(int)form->x, (int)form->y, (int)form->w, (int)form->h};
}

void close_dialog_form(WindowMemory& windows, CommandState& state, FL_FORM* form, int slot) {
    remember_geometry(windows, form, slot);
    fl_hide_form(form);
    end_busy(state);
}

void finish_one_shot(CommandState& state, FL_FORM* form) {
    if (form->visible) fl_hide_form(form);
    end_busy(state);
}

int dialog_close_handler(FL_FORM* form, void* slot) {
    AppContext& a = app();
    remember_geometry(a.windows, form, (int)(intptr_t)slot);
    end_busy(a.state);
    // FL_OK makes the toolkit hide the form itself, so unlike close_dialog_form this handler does
    // not.
    return FL_OK;
}

void set_dialog_close_handler(FL_FORM* form, int slot) {
    fl_set_form_atclose(form, dialog_close_handler, (void*)(intptr_t)slot);
}
