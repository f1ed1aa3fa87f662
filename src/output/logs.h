// Opening the three logs and their headers.
#pragma once

#include "output/output.h"

struct Preferences;

// Opens file_name for appending as the log, closing the log's previous file only
// once the new one is open; sets both flags. Returns 1, or 0 on failure.
int open_log_file(Output& out, LogKind kind, const char* file_name);
void write_log_header(Output& out, const Preferences& prefs, LogKind kind);
// open_log_file followed by the header.
int open_log(Output& out, const Preferences& prefs, LogKind kind, const char* file_name);
