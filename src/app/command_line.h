// The command line: the information options, answered before any display is
// opened, and the program's own options, run once the main window is up.
#pragma once

#include <cstdio>

#include "core/host.h"
#include "script/startup_options.h"

class ScriptRecorder;
struct Workbench;

// Prints the help or version text to out and returns 1 when an argument asks for
// it; 0 otherwise.
int check_info_options(int argc, char** argv, FILE* out);
// -record FILE: the windows' commands (and the other options) go to FILE as a
// script from here on. A file that cannot be written is an alert, and the program
// runs without recording. True when recording.
bool start_recording(Workbench& wb, Host& host, ScriptRecorder& recorder, int argc, char** argv);
