// Every form the program creates, in creation order, so that the checks which walk
// all windows (label fit, screenshots) find a new window without being told of it.
#pragma once

#include <forms.h>

#include <vector>

// Forms begun between these two calls are recorded (the toolkit's own boxes, made
// later and lazily, are not the program's windows).
void start_recording_forms();
void stop_recording_forms();
const std::vector<FL_FORM*>& program_forms();
// Brings every form back to the size it was begun with, as other tests resize some.
void restore_created_sizes();
