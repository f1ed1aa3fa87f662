// The command line: the information options, answered before any display is
// opened, and the program's own options, run once the main window is up.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "core/host.h"

class ScriptRecorder;
struct Workbench;

// Prints the help or version text to out and returns 1 when an argument asks for
// it; 0 otherwise.
int check_info_options(int argc, char** argv, FILE* out);
// A dataset named on the command line that could not be opened, and why.
struct UnreadableFile {
    std::string path;
    int error = 0;
};
// argv[0] is the program; the toolkit has already taken its own options. Returns
// the first dataset file that could not be opened (start-up says so in the output
// area and goes on).
std::optional<UnreadableFile> run_command_line(Workbench& wb, Host& host, int argc, char** argv);
// -record FILE: the windows' commands (and the other options) go to FILE as a
// script from here on. A file that cannot be written is an alert, and the program
// runs without recording. True when recording.
bool start_recording(Workbench& wb, Host& host, ScriptRecorder& recorder, int argc, char** argv);
