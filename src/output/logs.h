// Opening the three logs, their headers, and what their settings windows do.
#pragma once

#include "core/host.h"
#include "output/output.h"

struct Preferences;
struct Workbench;

// Opens file_name for appending as the log, closing the log's previous file only
// once the new one is open; sets both flags. Returns 1, or 0 on failure (the log
// keeps its previous file).
int open_log_file(Output& out, LogKind kind, const char* file_name);
void write_log_header(Output& out, const Preferences& prefs, LogKind kind);
// open_log_file followed by the header.
int open_log(Output& out, const Preferences& prefs, LogKind kind, const char* file_name);

// A named log whose file could not be reopened after viewing or printing: it is
// neither written to nor closed until a file is opened for it again.
inline int log_file_lost(const LogEntry& e) { return e.name[0] && !e.file; }

// What a log's settings window shows.
struct LogWindowState {
    const char* file_name;  // the File: input
    int logging, logging_available;
    int verbose, verbose_available;
    int actions_available;  // View, View DVI, Print
};
LogWindowState log_window_state(const LogEntry& e);

// The log viewer, outside the core: shows a file, returns 0 when it cannot be read.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    virtual int show_file(const char* file_name) = 0;
};

// The Log menu's items: busy, and the window's waiting text.
void open_log_settings(Workbench& wb, Host& host, LogKind kind);

// One object of a settings window: its code (11 to 37; the tens are the log,
// the units the object), a checkbutton's state and the File: input's text.
struct LogSettingsRequest {
    int code;
    int button;
    const char* file_name;
};
// Returns 1 when the window is done and must be hidden.
int log_settings_action(Workbench& wb, Host& host, FileViewer& viewer,
                        const LogSettingsRequest& request);

void view_file(Host& host, FileViewer& viewer, const char* file_name);
