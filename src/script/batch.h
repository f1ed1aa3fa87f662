// Batch mode: a script of commands run without a display through the same core
// procedures the windows drive.
#pragma once

#include <cstdio>

// The file named after -batch, "-" for standard input; null when -batch is
// absent. *missing is set when -batch has no file after it.
const char* batch_script_argument(int argc, char** argv, bool* missing);
// Runs the script: 0 done, 1 stopped by an error or an unanswered question,
// 2 a line that does not parse or a script that cannot be read (nothing is
// run then).
int run_batch(const char* name, FILE* script, FILE* out, FILE* err);
