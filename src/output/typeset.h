// Printing a log and typesetting the TeX log with the commands of the preferences.
#pragma once

#include "core/host.h"

struct Workbench;

// Runs print_command with the file name as one shell word.
void print_text_file(Workbench& wb, Host& host, const char* file_name);

// Typesets a copy of the TeX log, ended with \bye, in a private temporary
// directory, then runs second_command (the DVI viewer or printer) on the result.
// Returns 1 when the commands were run.
int typeset_tex_log(Workbench& wb, Host& host, const char* file_name, const char* second_command);
