// The log settings windows, one for each kind of log, and the log viewer.
#pragma once

#include <forms.h>

#include "output/output.h"

struct AppContext;

struct LogWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* logging = nullptr;
    FL_OBJECT* verbose = nullptr;
    FL_OBJECT* file = nullptr;
    FL_OBJECT* view = nullptr;      // "View Log" or "View Source"
    FL_OBJECT* view_dvi = nullptr;  // TeX log only
    FL_OBJECT* print = nullptr;     // not in the HTML log's window
    FL_OBJECT* done = nullptr;
};

struct LogViewer {
    FL_FORM* form = nullptr;
    FL_OBJECT* browser = nullptr;
    FL_OBJECT* dismiss = nullptr;
};

struct LogWindows {
    LogWindow log[LOG_KINDS];
    LogViewer viewer;
};

LogWindows& log_windows();
void create_log_windows(AppContext& a);

// The Log menu's items, one for each kind of log.
void show_log_settings(AppContext& a, LogKind kind);
void sync_log_window(AppContext& a, LogKind kind);
// Callback of every object of the log windows; data is the object's code.
void log_settings_callback(FL_OBJECT* obj, long code);
int close_log_window(FL_FORM* form, void* data);
