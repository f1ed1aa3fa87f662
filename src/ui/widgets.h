// Filling dialogs' variable lists and From:/To: counters from the dataset.
#pragma once

#include <forms.h>

#include <vector>

#include "data/dataset.h"

// Available: active with a black label; greyed: inactive with the inactive colour.
// A null object (one a window does not have) is left alone.
void set_available(FL_OBJECT* obj, bool available);

// Every window is shown through here: moved, and shrunk if it must be, so that it
// lies wholly on the screen wherever it was remembered or placed.
void show_on_screen(FL_FORM* form, int place, int border, const char* title);
// Where a window of this geometry goes on a screen of sw x sh pixels.
void fit_on_screen(int& x, int& y, int& w, int& h, int sw, int sh);

// Close handler of windows that only their own buttons may close.
int ignore_close(FL_FORM* form, void* data);
// Callback of objects that need no action of their own.
void do_nothing(FL_OBJECT* obj, long data);

void fill_name_browser(FL_OBJECT* browser, const Dataset& d);
// A "By group" list: "(none)" on its first line, chosen, then every variable.
void fill_group_browser(FL_OBJECT* browser, const Dataset& d);
// The slot of the variable chosen in a "By group" list; -1 for "(none)".
int selected_group(FL_OBJECT* browser);
// The slots of the highlighted lines of a variable browser (line n is slot n-1).
std::vector<int> selected_slots(FL_OBJECT* browser);
// Value 1 and L, bounds 1 to L, steps 1 and 10 (L the largest count), the large
// step and the font as fit_observation_counter makes them.
void init_range_counters(FL_OBJECT* from, FL_OBJECT* to, const Dataset& d);
// An observation counter made for its upper bound: the large step at least
// `large` and a power of ten that crosses the bounds in a few hundred presses at
// most (the toolkit's counters take no typing), and the value in a smaller font
// where the largest number is wider than the field between the buttons.
void fit_observation_counter(FL_OBJECT* counter, double large);
// The large step for observations 1 .. upper: `large`, or the power of ten above it
// that crosses them in at most some 300 presses.
double observation_step(double upper, double large);
void read_range_counters(FL_OBJECT* from, FL_OBJECT* to, ObservationRange& range);
