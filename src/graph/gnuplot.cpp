#include "graph/gnuplot.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/file_ptr.h"
#include "core/host.h"
#include "core/workbench.h"

namespace {

// "zorvat" in strokes on the baseline y = 1, short letters to 4, the t to 7, 2.5 the
// middle line. Six letters two units wide with a unit between them make 17 units
// where x = 1 to 14 holds 13: a letter is 1.5 wide and a gap 0.8, which fills 1 to 14
// exactly in numbers of one decimal. The r is a stem with an arm, the t a stem with
// a crossbar.
const char LOGO_STROKES[] =
    "1 4\n2.5 4\n1 1\n2.5 1\n"
    "\n"
    "3.3 1\n3.3 4\n4.8 4\n4.8 1\n3.3 1\n"
    "\n"
    "5.6 1\n5.6 4\n"
    "\n"
    "5.6 2.5\n6.4 4\n7.1 4\n"
    "\n"
    "7.9 4\n8.6 1\n9.4 4\n"
    "\n"
    "10.2 4\n11.7 4\n11.7 1\n10.2 1\n10.2 2.5\n11.7 2.5\n"
    "\n"
    "13.2 1\n13.2 7\n"
    "\n"
    "12.5 4\n14 4\n";

}  // namespace

void clean_for_quotes(const char* text, char quote, bool drop_backquotes,
                      TextBuffer<TEXT_SIZE> out) {
    size_t n = 0;
    for (const char* p = text; *p && n + 1 < out.size(); p++) {
        if (*p == quote || *p == '\n' || *p == '\r') continue;
        if (drop_backquotes && *p == '`') continue;
        out[n++] = *p;
    }
    out[n] = '\0';
}

// Without a screen, graphs are drawn into nothing until a save names a file; a
// text terminal into /dev/null draws them quietly where "unknown" would warn.
const char NO_SCREEN[] = "set term dumb\nset output '/dev/null'\n";

int open_gnuplot(Workbench& wb, Host& host) {
    GnuplotSession& s = wb.gnuplot;
    // A gnuplot that has gone must not take the program with it.
    signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // Whatever stdio holds must not be written twice, once by the child.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        host.dialogs.alert("I Can't Start GNUPlot (fork() failed)", "", "");
        return -1;
    }
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (fds[0] != STDIN_FILENO) {
            close(STDIN_FILENO);
            dup(fds[0]);
            close(fds[0]);
        }
        close(fds[1]);
        // Without a screen our standard output carries the results (batch mode):
        // whatever gnuplot or this child says goes with the other complaints.
        if (!s.screen_terminal) dup2(STDERR_FILENO, STDOUT_FILENO);
        // Nothing else of ours (logs, the X connection) belongs to gnuplot.
        closefrom(STDERR_FILENO + 1);
        // gnuplot's own default would be another screen terminal than the one it is
        // sent back to after a save, and without a screen it must not try one.
        setenv("GNUTERM", s.screen_terminal ? "x11" : "unknown", 1);
        execlp("gnuplot", "gnuplot", "-geometry", wb.prefs.gnuplot_geometry, "-title",
               "'Gnuplot via zorvat'", (char*)nullptr);
        static const char message[] = "Message from an zorvat child: I can't run gnuplot!!\n";
        ssize_t ignored = write(STDOUT_FILENO, message, sizeof message - 1);
        (void)ignored;
        _exit(0);  // not exit: the parent's exit handlers are not the child's
    }
    close(fds[0]);
    // Later shell commands must not hold gnuplot's input open.
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    s.child_pid = pid;
    s.broken = false;
    s.pipe_fd = fds[1];
    if (!s.screen_terminal) send_gnuplot(s, NO_SCREEN);
    return fds[1];
}

bool send_gnuplot(GnuplotSession& s, const char* text) {
    if (s.pipe_fd < 0 || s.broken) return false;
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t n = write(s.pipe_fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            s.broken = true;
            return false;
        }
        text += n;
        left -= (size_t)n;
    }
    return true;
}

bool send_gnuplotf(GnuplotSession& s, const char* format, ...) {
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A command cut at the buffer's end still ends its line, or gnuplot would read
    // the next command as part of it.
    size_t len = strlen(format);
    if (n >= (int)sizeof text && len > 0 && format[len - 1] == '\n') text[sizeof text - 2] = '\n';
    return send_gnuplot(s, text);
}

bool open_data_file(GnuplotSession& s, Host& host) {
    if (s.data_file) {
        fclose(s.data_file);
        s.data_file = nullptr;
    }
    if (s.data_file_name[0] == '\0') {
        const char* dir = getenv("TMPDIR");
        if (!dir || !*dir) dir = "/tmp";
        char name[TEXT_SIZE];
        snprintf(name, sizeof name, "%s/zorvat-graph-XXXXXX", dir);
        int fd = mkstemp(name);
        if (fd >= 0) {
            snprintf(s.data_file_name, sizeof s.data_file_name, "%s", name);
            s.data_file = fdopen(fd, "w");
            if (!s.data_file) close(fd);
        }
    } else {
        s.data_file = fopen(s.data_file_name, "w");
    }
    if (!s.data_file) {
        host.dialogs.alert("I can't create gnuplot's data file",
                           s.data_file_name[0] ? s.data_file_name : "(no temporary file)",
                           "Nothing was drawn");
        return false;
    }
    return true;
}

bool close_data_file(GnuplotSession& s, Host& host) {
    if (!s.data_file) return false;
    bool ok = !ferror(s.data_file);
    if (fclose(s.data_file) != 0) ok = false;
    s.data_file = nullptr;
    if (!ok)
        host.dialogs.alert("I can't write gnuplot's data file", s.data_file_name,
                           "Nothing was drawn");
    return ok;
}

void show_gnuplot_logo(Workbench& wb, Host& host) {
    GnuplotSession& s = wb.gnuplot;
    if (!open_data_file(s, host)) return;
    fputs(LOGO_STROKES, s.data_file);
    if (!close_data_file(s, host)) return;
    send_gnuplot(s, "set xrange[0:15]\n");
    send_gnuplot(s, "set yrange[0:8]\n");
    send_gnuplot(s, "set nokey\n");
    send_gnuplotf(s, "plot '%s' using 1:2 w l lt 1\n", s.data_file_name);
}

void graph_file_name(const char* name, TextBuffer<TEXT_SIZE> out) {
    char clean[TEXT_SIZE];
    clean_for_quotes(name, '\'', false, clean);
    // gnuplot pipes its output into a shell command when the name starts with "|".
    const char* p = clean;
    while (*p == ' ' || *p == '\t') p++;
    size_t prefix = *p == '|' ? 2 : 0;
    memcpy(out.data(), "./", prefix);
    snprintf(out.data() + prefix, out.size() - prefix, "%.*s", (int)(out.size() - 1 - prefix),
             clean);
}

int save_graph_as(Workbench& wb, Host& host, const char* name, const char* format,
                  const char* options) {
    GnuplotSession& s = wb.gnuplot;
    Preferences& p = wb.prefs;
    char file[TEXT_SIZE];
    graph_file_name(name, file);
    if (FilePtr existing{fopen(file, "r")}) {
        if (p.graph_overwrite_on == 0) {
            host.dialogs.alert("Save File already Exists", "", "");
            return 0;
        }
    }
    // Format and options stand unquoted in the command: no second command (";") and
    // no shell substitution may ride along.
    char text[TEXT_SIZE], clean[TEXT_SIZE];
    clean_for_quotes(format, ';', true, text);
    memcpy(p.graph_output_format, text, sizeof text);
    clean_for_quotes(options, ';', true, clean);
    memcpy(p.graph_output_options, clean, sizeof clean);

    send_gnuplotf(s, "set term %s %s\n", p.graph_output_format, p.graph_output_options);
    // In pieces: a long name reaches gnuplot whole, as it was checked above.
    send_gnuplot(s, "set output '");
    send_gnuplot(s, file);
    send_gnuplot(s, "'\n");
    send_gnuplot(s, "replot\n");
    if (s.screen_terminal) {
        send_gnuplot(s, "set term x11\n");
        send_gnuplot(s, "set output\n");
        send_gnuplot(s, "replot\n");
    } else {
        send_gnuplot(s, NO_SCREEN);
    }
    return 1;
}

bool begin_graph_session(Workbench& wb, Host& host) {
    for (int v = 0; v < wb.data.variable_count; v++) {
        wb.point_style[v] = 0;
        wb.line_style[v] = v % 6 + 1;
    }
    wb.gnuplot.pipe_fd = open_gnuplot(wb, host);
    if (wb.gnuplot.pipe_fd < 0) {
        host.dialogs.alert("Hmmmm I can't seen to run gnuplot",
                           "Sorry, can't graph anything without it",
                           "You can get it from http://www.gnuplot.info/");
        return false;
    }
    return true;
}

void close_gnuplot(GnuplotSession& s) {
    if (s.data_file) {
        fclose(s.data_file);
        s.data_file = nullptr;
    }
    if (s.pipe_fd >= 0) {
        send_gnuplot(s, "exit\n");
        close(s.pipe_fd);
        s.pipe_fd = -1;
    }
    if (s.child_pid > 0) {
        // gnuplot ends on "exit" or at the end of its input, so this returns.
        while (waitpid(s.child_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        s.child_pid = -1;
    }
    if (s.data_file_name[0]) {
        unlink(s.data_file_name);
        s.data_file_name[0] = '\0';
    }
    s.broken = false;
}
