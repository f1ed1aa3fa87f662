// Opening the logs, their headers, and what their settings windows do.
#pragma once

#include <string>

#include "core/host.h"
#include "output/output.h"

struct Preferences;
struct Workbench;

// Opens file_name for appending as the log, closing the log's previous file only
// once the new one is open; sets both flags. False on failure (the log keeps its
// previous file).
bool open_log_file(Output& out, LogKind kind, const char* file_name, int* error = nullptr);
// Closes a log's file (the HTML log's with the end of its document); errno of a
// failed write or close, else 0.
int close_log_file(LogEntry& e, LogKind kind);
void write_log_header(Output& out, const Preferences& prefs, LogKind kind);
// open_log_file followed by the header.
bool open_log(Output& out, const Preferences& prefs, LogKind kind, const char* file_name,
              int* error = nullptr);

// A named log whose file could not be reopened after viewing or printing: it is
// neither written to nor closed until a file is opened for it again.
inline bool log_file_lost(const LogEntry& e) { return e.name[0] && !e.file; }

// The warning for a log whose write failed (its error set), and the status line
// the settings window shows for it.
void report_log_failure(const Workbench& wb, Host& host, LogKind kind);

// What a log's settings window shows.
struct LogWindowState {
    const char* file_name;  // the File: input
    bool logging, logging_available;
    bool verbose, verbose_available;
    bool actions_available;  // View, View DVI, Print
};
LogWindowState log_window_state(const LogEntry& e);

// The log viewer, outside the core: shows a file, false when it cannot be read.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    virtual bool show_file(const char* file_name) = 0;
};

// The Log menu's items: busy, and the window's waiting text.
void open_log_settings(Workbench& wb, Host& host, LogKind kind);

// The objects of a log's settings window, in the order of their units in the
// window's callback codes.
enum LogControl {
    LOG_LOGGING,    // checkbutton
    LOG_VERBOSE,    // checkbutton
    LOG_FILE_NAME,  // the File: input
    LOG_VIEW,       // View Log, View Source
    LOG_VIEW_DVI,   // TeX log only
    LOG_PRINT,      // not the HTML log
    LOG_DONE,
};

// A script's log line: the log's file, and its logging or verbose flag.
struct LogFileRequest {
    LogKind kind = LOG_STANDARD;
    std::string file;
    bool operator==(const LogFileRequest&) const = default;
};
struct LogFlagRequest {
    LogKind kind = LOG_STANDARD;
    bool on = false;
    bool operator==(const LogFlagRequest&) const = default;
};

struct LogSettingsRequest {
    LogKind kind;
    LogControl control;
    bool button;            // the checkbutton's state
    const char* file_name;  // the File: input's text
};
// True when the window is done and must be hidden.
bool log_settings_action(Workbench& wb, Host& host, FileViewer& viewer,
                         const LogSettingsRequest& request);

void view_file(Host& host, FileViewer& viewer, const char* file_name);
