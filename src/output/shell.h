// External commands: the print, TeX and DVI commands of the preferences, run
// through the shell.
#pragma once

#include <cstddef>

#include "core/host.h"

// Writes text into out (size bytes) as one shell word in single quotes, each
// embedded quote written as '\'', so a file name can never become a command.
// Returns 0 and leaves out empty when the quoted word does not fit.
int shell_quote(const char* text, char* out, size_t size);

// Runs command_line through /bin/sh and waits for it. When the shell cannot be
// started or reports that it did not find the command (exit status 127), shows
// "The following system call failed:" with the command line. Returns the exit
// status (128 + the signal for a command killed by one), or -1 when the shell
// could not be started.
int run_shell_command(Host& host, const char* command_line);

// The same with directory as the command's working directory and the entries of
// env ("NAME=value", ended by a null pointer) set in its environment.
int run_shell_command_in(Host& host, const char* command_line, const char* directory,
                         const char* const* env);
