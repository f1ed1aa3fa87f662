#include "output/logs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "config/preferences.h"
#include "core/busy_scope.h"
#include "core/files.h"
#include "workbench/workbench.h"
#include "output/typeset.h"

namespace {

// The HTML log is one document however many sessions append to it: the frame's end
// is written when the log is closed and taken off again when it is reopened, so the
// next session's tables land inside the same body.
const char HTML_HEAD[] =
    "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>zorvat log</title>\n"
    "</head>\n<body>\n";
const char HTML_TAIL[] = "</body>\n</html>\n";

// The end of a log's document, written when it is closed (the HTML and LaTeX
// logs'); null for a log that is no framed document.
const char* frame_tail(LogKind kind) {
    return kind == LOG_HTML ? HTML_TAIL : kind == LOG_LATEX ? LATEX_TAIL : nullptr;
}

// Takes the frame's end off a log opened for appending, when it is there.
void reopen_frame(FILE* f, const char* file_name, LogKind kind) {
    const char* frame_end = frame_tail(kind);
    if (!frame_end) return;
    int fd = fileno(f);
    struct stat st;
    const off_t tail = (off_t)strlen(frame_end);
    if (fstat(fd, &st) != 0 || st.st_size < tail) return;
    // Read by name, but only the very file that was opened.
    int in = open(file_name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return;
    struct stat same;
    char end[64] = "";
    bool found = tail < (off_t)sizeof end && fstat(in, &same) == 0 && same.st_dev == st.st_dev &&
                 same.st_ino == st.st_ino && pread(in, end, tail, st.st_size - tail) == tail &&
                 memcmp(end, frame_end, tail) == 0;
    close(in);
    // Should the cut fail, the old end stays where it was: browsers read on past it.
    if (found && ftruncate(fd, st.st_size - tail) != 0) errno = 0;
}

bool log_file_empty(const LogEntry& e) {
    struct stat st;
    return e.file && fstat(fileno(e.file), &st) == 0 && st.st_size == 0;
}

}  // namespace

int close_log_file(LogEntry& e, LogKind kind) {
    if (!e.file) return 0;
    int error = 0;
    const char* tail = frame_tail(kind);
    if (tail && !e.error && (fputs(tail, e.file) < 0 || fflush(e.file) != 0))
        error = errno ? errno : EIO;
    if (fclose(e.file) != 0 && !error) error = errno ? errno : EIO;
    e.file = nullptr;
    return error;
}

bool open_log_file(Output& out, LogKind kind, const char* file_name, int* error) {
    int ignored = 0;
    if (!error) error = &ignored;
    // A name that does not fit would be remembered cut, and reopened as another file.
    if (strlen(file_name) >= TEXT_SIZE) {
        *error = ENAMETOOLONG;
        return false;
    }
    // Only a regular file: a FIFO would block every write, a device take them all.
    FILE* f = open_append_file(file_name, error).release();
    if (!f) return false;
    reopen_frame(f, file_name, kind);
    LogEntry& e = out.logs.log[kind];
    close_log_file(e, kind);
    e.file = f;
    snprintf(e.name, sizeof e.name, "%s", file_name);
    e.logging = 1;
    e.verbose = 1;
    e.error = 0;
    // A new document's start comes first, before any line a caller writes next (the
    // command line's "Opened" line comes before the header).
    const char* head = kind == LOG_HTML ? HTML_HEAD : kind == LOG_LATEX ? LATEX_HEAD : nullptr;
    if (head && log_file_empty(e)) out.write_log(kind, head);
    return true;
}

void write_log_header(Output& out, const Preferences& prefs, LogKind kind) {
    time_t now = time(nullptr);
    const char* when = ctime(&now);
    char text[TEXT_SIZE];
    switch (kind) {
        case LOG_STANDARD:
            snprintf(text, sizeof text,
                     "#\n#This file was created/appended by zorvat v%d.%d on %s#\n", VERSION_MAJOR,
                     VERSION_MINOR, when);
            break;
        case LOG_TEX:
            snprintf(text, sizeof text,
                     "%%\n%%This file was created/appended by zorvat v%d.%d on %s%%\n",
                     VERSION_MAJOR, VERSION_MINOR, when);
            out.write_log(kind, text);
            out.write_log(kind, prefs.tex_preamble);
            snprintf(text, sizeof text, "\n");
            break;
        case LOG_HTML: {
            snprintf(text, sizeof text,
                     "<P> This file was created/appended by zorvat v%d.%d on %s </P>\n",
                     VERSION_MAJOR, VERSION_MINOR, when);
            break;
        }
        case LOG_LATEX:
        case LOG_MARKDOWN: {
            // A comment, which a reader of the paper does not see.
            if (kind == LOG_LATEX)
                snprintf(text, sizeof text,
                         "%% This file was created/appended by zorvat v%d.%d on %.24s\n",
                         VERSION_MAJOR, VERSION_MINOR, when);
            else
                snprintf(text, sizeof text,
                         "<!-- This file was created/appended by zorvat v%d.%d on %.24s -->\n\n",
                         VERSION_MAJOR, VERSION_MINOR, when);
            break;
        }
        default: return;
    }
    out.write_log(kind, text);
}

bool open_log(Output& out, const Preferences& prefs, LogKind kind, const char* file_name,
              int* error) {
    if (!open_log_file(out, kind, file_name, error)) return false;
    write_log_header(out, prefs, kind);
    return true;
}

LogWindowState log_window_state(const LogEntry& e) {
    LogWindowState s;
    s.file_name = e.name;
    bool named = e.name[0] != '\0';
    bool writable = named && e.file && !e.error;
    s.logging = writable && e.logging;
    s.logging_available = writable;
    s.verbose = e.verbose;
    s.verbose_available = named;
    s.actions_available = named;
    return s;
}

namespace {

const char* const ADJUSTING[LOG_KINDS] = {
    "Adjusting Log File Status", "Adjusting TeXLog File Status", "Adjusting HTML Log File Status",
    "Adjusting LaTeX Log File Status", "Adjusting Markdown Log File Status"};
const char* const LOST[LOG_KINDS] = {"Could not reopen the log file: logging is off",
                                     "Could not reopen the TeXLog file: logging is off",
                                     "Could not reopen the HTML log file: logging is off",
                                     "Could not reopen the LaTeX log file: logging is off",
                                     "Could not reopen the Markdown log file: logging is off"};
const char* const FAILED[LOG_KINDS] = {"Could not write the log file: logging is off",
                                       "Could not write the TeXLog file: logging is off",
                                       "Could not write the HTML log file: logging is off",
                                       "Could not write the LaTeX log file: logging is off",
                                       "Could not write the Markdown log file: logging is off"};
const char* const LOG_NAMES[LOG_KINDS] = {"log file", "TeXLog file", "HTML log file",
                                          "LaTeX log file", "Markdown log file"};

// What the settings window's status line says of a log it cannot write.
const char* trouble(const LogEntry& e, LogKind kind) {
    return e.error ? FAILED[kind] : log_file_lost(e) ? LOST[kind] : nullptr;
}

bool open_from_window(Workbench& wb, Host& host, LogKind kind, const char* file_name) {
    int error = 0;
    if (open_log(wb.out, wb.prefs, kind, file_name, &error)) return true;
    char why[TEXT_SIZE];
    file_error_line(file_name, error, why);
    host.dialogs.alert("Sorry, could not open the requested file for writing", why, "");
    return false;
}

// Viewing and printing read the file by name, so it is closed around them; every
// write is flushed anyway, but a reader must see a closed file.
void suspend(LogEntry& e, LogKind kind) { close_log_file(e, kind); }

void resume(Host& host, LogEntry& e, LogKind kind) {
    int error = 0;
    e.file = open_append_file(e.name, &error).release();
    if (e.file) reopen_frame(e.file, e.name, kind);
    if (!e.file) {
        e.logging = 0;
        host.state.show_status(LOST[kind]);
    }
}

}  // namespace

void open_log_settings(Workbench& wb, Host& host, LogKind kind) {
    host.state.enter_busy();
    const char* why = trouble(wb.out.logs.log[kind], kind);
    host.state.show_status(why ? why : ADJUSTING[kind]);
}

void report_log_failure(const Workbench& wb, Host& host, LogKind kind) {
    const LogEntry& e = wb.out.logs.log[kind];
    char what[TEXT_SIZE];
    snprintf(what, sizeof what, "Could not write the %s %s", LOG_NAMES[kind], e.name);
    host.dialogs.warn(what, strerror(e.error), "Logging to it is off");
    host.state.show_status(FAILED[kind]);
}

void view_file(Host& host, FileViewer& viewer, const char* file_name) {
    host.state.show_status("Viewing File");
    // The viewer reads by name: only a regular file, or a FIFO would hang it.
    int error = 0;
    if (!open_regular_file(file_name, &error) || !viewer.show_file(file_name))
        host.dialogs.alert("Sorry, could not read the requested file", file_name, "");
}

bool log_settings_action(Workbench& wb, Host& host, FileViewer& viewer,
                         const LogSettingsRequest& request) {
    LogKind kind = request.kind;
    LogEntry& e = wb.out.logs.log[kind];
    const char* typed = request.file_name ? request.file_name : "";
    bool named = e.name[0] != '\0';
    // Viewing and printing change nothing a script computes: only the settings and
    // a new file are recorded.
    Recording record(wb);
    auto setting = [&](const char* command, bool on) {
        if (e.file) record.set(command, LogFlagRequest{kind, on});
    };
    switch (request.control) {
        case LOG_LOGGING:
            setting("logging", request.button);
            if (e.file && !e.error) e.logging = request.button ? 1 : 0;
            return false;
        case LOG_VERBOSE:
            setting("verbose", request.button);
            e.verbose = request.button ? 1 : 0;
            return false;
        case LOG_FILE_NAME:
            // Retyping the open file's name is no new file: no second header; but a
            // log that stopped at a failed write is opened again.
            if (e.file && !e.error && strcmp(typed, e.name) == 0) return false;
            record.set("log", LogFileRequest{kind, typed});
            open_from_window(wb, host, kind, typed);
            return false;
        case LOG_VIEW:
            if (!named) return false;
            suspend(e, kind);
            view_file(host, viewer, e.name);
            resume(host, e, kind);
            return false;
        case LOG_VIEW_DVI:
        case LOG_PRINT: {
            bool dvi = request.control == LOG_VIEW_DVI;
            // Only the plain and TeX logs print; only the TeX log has a DVI.
            bool offered = dvi ? kind == LOG_TEX : kind == LOG_STANDARD || kind == LOG_TEX;
            if (!named || !offered) return false;
            suspend(e, kind);
            if (kind == LOG_STANDARD)
                print_text_file(wb, host, e.name);
            else
                typeset_tex_log(wb, host, e.name,
                                dvi ? wb.prefs.dviview_command : wb.prefs.dviprint_command);
            resume(host, e, kind);
            return false;
        }
        case LOG_DONE:
            if (typed[0] && strcmp(typed, e.name) != 0) {
                record.set("log", LogFileRequest{kind, typed});
                if (!open_from_window(wb, host, kind, typed)) return false;
            }
            end_busy(host.state);
            return true;
    }
    return false;
}
