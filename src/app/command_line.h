// The command line: the information options, answered before any display is
// opened, and the program's own options, run once the main window is up.
#pragma once

#include <cstdio>

#include "core/host.h"

struct Workbench;

// Prints the help or version text to out and returns 1 when an argument asks for
// it; 0 otherwise.
int check_info_options(int argc, char** argv, FILE* out);
// argv[0] is the program; the toolkit has already taken its own options.
void run_command_line(Workbench& wb, Host& host, int argc, char** argv);
