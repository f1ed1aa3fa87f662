#include "graph/gnuplot.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "core/file_ptr.h"
#include "core/files.h"
#include "core/host.h"
#include "workbench/workbench.h"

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

// gnuplot prints its answers into its descriptor 3, our answer pipe.
const char ANSWERS_TO_US[] = "set print '/dev/fd/3'\n";
const int ANSWER_FD = 3;

int open_gnuplot(Workbench& wb, Host& host) {
    GnuplotSession& s = wb.gnuplot;
    // A gnuplot that has gone must not take the program with it.
    signal(SIGPIPE, SIG_IGN);
    int fds[2], answers[2];
    if (pipe(fds) != 0) return -1;
    if (pipe(answers) != 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    // Whatever stdio holds must not be written twice, once by the child.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {fds[0], fds[1], answers[0], answers[1]}) close(fd);
        host.dialogs.alert("I Can't Start GNUPlot (fork() failed)", "", "");
        return -1;
    }
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        // Above the descriptors about to be set, so that none of them overwrites it.
        int answer = fcntl(answers[1], F_DUPFD, 10);
        if (fds[0] != STDIN_FILENO) {
            close(STDIN_FILENO);
            dup(fds[0]);
            close(fds[0]);
        }
        close(fds[1]);
        // Without a screen our standard output carries the results (batch mode):
        // whatever gnuplot or this child says goes with the other complaints.
        if (!s.screen_terminal) dup2(STDERR_FILENO, STDOUT_FILENO);
        dup2(answer, ANSWER_FD);
        // Nothing else of ours (logs, the X connection) belongs to gnuplot.
        closefrom(ANSWER_FD + 1);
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
    // Our copy of the write end would keep the answer pipe open after gnuplot ends.
    close(answers[1]);
    // Later shell commands must not hold gnuplot's pipes open.
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    fcntl(answers[0], F_SETFD, FD_CLOEXEC);
    s.child_pid = pid;
    s.broken = false;
    s.data_in_use = false;
    s.questions = 0;
    s.pipe_fd = fds[1];
    s.answer_fd = answers[0];
    send_gnuplot(s, ANSWERS_TO_US);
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

std::string gnuplot_quoted(const char* name) {
    std::string quoted = "'";
    for (const char* p = name; *p; p++) {
        // A line break would end the command; the names made here have none.
        if (*p == '\n' || *p == '\r') continue;
        quoted += *p;
        if (*p == '\'') quoted += '\'';
    }
    return quoted + "'";
}

bool send_gnuplot_file_name(GnuplotSession& s, const char* name) {
    return send_gnuplot(s, gnuplot_quoted(name).c_str());
}

namespace {

long long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// One line from the answer pipe, or false when none came in time or gnuplot has
// gone. Read a byte at a time: answers are short, and nothing is read ahead.
bool read_answer_line(GnuplotSession& s, long long deadline, TextBuffer<TEXT_SIZE> line) {
    size_t used = 0;
    for (;;) {
        long long left = deadline - now_ms();
        if (left <= 0) return false;
        pollfd p{s.answer_fd, POLLIN, 0};
        int ready = poll(&p, 1, (int)left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char c;
        ssize_t n = read(s.answer_fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            s.broken = true;  // every writer has gone: gnuplot has ended
            return false;
        }
        if (c == '\n') {
            line[used] = '\0';
            return true;
        }
        if (used + 1 < line.size()) line[used++] = c;
    }
}

}  // namespace

GnuplotAnswer ask_gnuplot(GnuplotSession& s) {
    GnuplotAnswer answer;
    if (s.answer_fd < 0) return answer;
    int question = ++s.questions;
    // Errors are counted from one question to the next, so each answer speaks only
    // of the commands sent since the last one.
    if (!send_gnuplotf(s,
                       "print sprintf(\"zorvat-answer %%d %%d %%s\", %d, GPVAL_ERRNO, "
                       "GPVAL_ERRMSG)\nreset errors\n",
                       question))
        return answer;
    long long deadline = now_ms() + s.answer_wait_ms;
    char line[TEXT_SIZE];
    while (read_answer_line(s, deadline, line)) {
        int number, error, message = 0;
        if (sscanf(line, "zorvat-answer %d %d %n", &number, &error, &message) < 2 || message == 0)
            continue;
        if (number != question) continue;  // late, to a question given up on
        answer.answered = true;
        answer.error = error;
        snprintf(answer.message, sizeof answer.message, "%s", line + message);
        s.data_in_use = false;
        break;
    }
    return answer;
}

namespace {

// gnuplot reads a file name that starts with "<" as a shell command, and a line
// break would end the command that names the file: such a directory is not used.
bool usable_temporary_directory(const char* dir) {
    return dir && dir[0] == '/' && !strpbrk(dir, "\n\r") &&
           strlen(dir) + sizeof "/zorvat-graph-XXXXXX" <= TEXT_SIZE;
}

}  // namespace

bool open_data_file(GnuplotSession& s, Host& host) {
    if (s.data_file) {
        fclose(s.data_file);
        s.data_file = nullptr;
    }
    // gnuplot may not have read the previous graph's data yet. Unanswered, the
    // file is rewritten all the same: a stuck gnuplot must not stop the program.
    if (s.data_in_use) ask_gnuplot(s);
    if (s.data_file_name[0] == '\0') {
        const char* dir = getenv("TMPDIR");
        if (!usable_temporary_directory(dir)) dir = "/tmp";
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
    // From here until gnuplot answers, the file is gnuplot's to read.
    else
        s.data_in_use = true;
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
    send_gnuplot(s, "plot ");
    send_gnuplot_file_name(s, s.data_file_name);
    send_gnuplot(s, " using 1:2 w l lt 1\n");
}

void graph_file_name(const char* name, TextBuffer<TEXT_SIZE> out) {
    size_t n = 0;
    for (const char* p = name; *p && n + 1 < out.size(); p++)
        if (*p != '\n' && *p != '\r') out[n++] = *p;
    out[n] = '\0';
}

namespace {

bool terminal_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Inside a quoted font name: no end to the string, no escape, no call, and no
// backquote, which gnuplot runs as a shell command even inside double quotes.
bool allowed_in_font_name(char c) {
    return !strchr("'\"\\(`", c) && (unsigned char)c >= ' ' && c != 0x7f;
}

}  // namespace

bool valid_terminal_name(const char* format) {
    if (!*format) return false;
    for (const char* p = format; *p; p++)
        if (!terminal_word_char(*p)) return false;
    return true;
}

bool valid_terminal_options(const char* options) {
    for (const char* p = options; *p; p++) {
        if (*p == '\'' || *p == '"') {
            char quote = *p;
            for (p++; *p != quote; p++)
                if (!*p || !allowed_in_font_name(*p)) return false;
            continue;
        }
        // Words and numbers (1.5, -2, 1e-3), commas and blanks.
        if (!terminal_word_char(*p) && !strchr(" \t,.+-", *p)) return false;
    }
    return true;
}

bool check_output_settings(Host& host, const char* format, const char* options) {
    char line[TEXT_SIZE];
    if (!valid_terminal_name(format)) {
        snprintf(line, sizeof line, "Refused graph_output_format: %s", format);
        host.dialogs.alert(line, "A gnuplot terminal name is one word of letters and digits",
                           "Nothing was sent to gnuplot");
        return false;
    }
    if (!valid_terminal_options(options)) {
        snprintf(line, sizeof line, "Refused graph_output_options: %s", options);
        host.dialogs.alert(line, "Allowed are words, numbers, commas, blanks and quoted font names",
                           "with no quote, backslash, backquote or ( inside; nothing was sent "
                           "to gnuplot");
        return false;
    }
    return true;
}

namespace {

void refuse_save(Host& host, const char* l1, const char* l2, const char* file) {
    char nothing[TEXT_SIZE];
    // A name as long as a line buffer is cut, as every printed text is.
    if (snprintf(nothing, sizeof nothing, "Nothing was saved to %s", file) >= (int)sizeof nothing)
        nothing[sizeof nothing - 1] = '\0';
    host.dialogs.alert(l1, l2, nothing);
}

// gnuplot draws into a fresh file of ours beside its data file; only once it
// reports success do the bytes go to the user's file, through the writer that
// keeps links, owner and mode and replaces nothing but a regular file.
bool make_output_file(std::string* name) {
    const char* dir = getenv("TMPDIR");
    if (!usable_temporary_directory(dir)) dir = "/tmp";
    *name = std::string(dir) + "/zorvat-output-XXXXXX";
    int fd = mkstemp(name->data());
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool read_output_file(const std::string& name, std::string* bytes, int* error) {
    FilePtr f = open_regular_file(name.c_str(), error);
    if (!f) return false;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes->append(chunk, n);
    if (ferror(f.get())) {
        *error = errno ? errno : EIO;
        return false;
    }
    return true;
}

}  // namespace

GraphSave save_graph_as(Workbench& wb, Host& host, const char* name, const char* format,
                        const char* options) {
    GnuplotSession& s = wb.gnuplot;
    Preferences& p = wb.prefs;
    char file[TEXT_SIZE];
    graph_file_name(name, file);
    struct stat st;
    if (stat(file, &st) == 0 && p.graph_overwrite_on == 0) {
        host.dialogs.alert("Save File already Exists", "", "");
        return GRAPH_NOT_SAVED;
    }
    // A FIFO, a device or a directory is refused before gnuplot draws anything.
    if (int refusal = replace_refusal(file)) {
        char why[TEXT_SIZE];
        file_error_line(file, refusal, why);
        refuse_save(host, "Could not open requested file for writing", why, file);
        return GRAPH_SAVE_FAILED;
    }
    // Format and options stand unquoted in the command: only what cannot call a
    // function or start a second command goes there.
    if (!check_output_settings(host, format, options)) return GRAPH_SAVE_FAILED;
    snprintf(p.graph_output_format, sizeof p.graph_output_format, "%s", format);
    snprintf(p.graph_output_options, sizeof p.graph_output_options, "%s", options);

    // A graph gnuplot could not draw is not saved at all.
    GnuplotAnswer drawn = ask_gnuplot(s);
    if (!drawn.answered) {
        refuse_save(host, "gnuplot did not answer (can gnuplot be run?)", "", file);
        return GRAPH_SAVE_FAILED;
    }
    if (drawn.error != 0) {
        refuse_save(host, "gnuplot could not draw the graph:", drawn.message, file);
        return GRAPH_SAVE_FAILED;
    }

    std::string temp;
    if (!make_output_file(&temp)) {
        refuse_save(host, "I can't make a temporary file for the graph:", strerror(errno), file);
        return GRAPH_SAVE_FAILED;
    }
    send_gnuplotf(s, "set term %s %s\n", format, options);
    send_gnuplot(s, "set output ");
    send_gnuplot_file_name(s, temp.c_str());
    send_gnuplot(s, "\n");
    send_gnuplot(s, "replot\n");
    // Ends the file (a PostScript trailer, say) and closes it before the answer.
    send_gnuplot(s, "set output\n");
    GnuplotAnswer saved = ask_gnuplot(s);
    if (s.screen_terminal) {
        send_gnuplot(s, "set term x11\n");
        send_gnuplot(s, "replot\n");
        s.data_in_use = true;
    } else {
        send_gnuplot(s, NO_SCREEN);
    }

    std::string bytes;
    int error = 0;
    bool read = saved.answered && saved.error == 0 && read_output_file(temp, &bytes, &error);
    // Unanswered, gnuplot may still write to it later: a name no longer there.
    unlink(temp.c_str());
    if (!saved.answered) {
        refuse_save(host, "gnuplot did not answer (can gnuplot be run?)", "", file);
        return GRAPH_SAVE_FAILED;
    }
    if (saved.error != 0) {
        refuse_save(host, "gnuplot could not save the graph:", saved.message, file);
        return GRAPH_SAVE_FAILED;
    }
    if (!read) {
        refuse_save(host, "I can't read the graph gnuplot drew:", file_error_text(error), file);
        return GRAPH_SAVE_FAILED;
    }
    ReplaceResult r = replace_file(file, bytes);
    if (!r.done()) {
        char why[TEXT_SIZE];
        replace_error_line(file, r, why);
        refuse_save(host, "Could not open requested file for writing", why, file);
        return GRAPH_SAVE_FAILED;
    }
    auto writing = [&](LogKind kind) {
        const LogEntry& e = wb.out.logs.log[kind];
        return e.file && e.logging && !e.error;
    };
    if (writing(LOG_HTML) || writing(LOG_MARKDOWN)) save_companion(s, file, "pngcairo", ".png");
    if (writing(LOG_LATEX)) save_companion(s, file, "pdfcairo", ".pdf");
    return GRAPH_SAVED;
}

std::string companion_name(const char* file, const char* extension) {
    std::string name = file;
    size_t dot = name.rfind('.'), slash = name.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name + extension;
}

std::string companion_png_name(const char* file) { return companion_name(file, ".png"); }

// A browser shows no EPS, nor does pdflatex include one: the HTML and Markdown logs'
// copy of a saved graph is a PNG beside it, the LaTeX log's a PDF. Drawn only after
// the graph itself is saved; a failure leaves the log naming the EPS.
bool save_companion(GnuplotSession& s, const char* file, const char* terminal,
                    const char* extension) {
    std::string copy = companion_name(file, extension);
    if (copy == file || replace_refusal(copy.c_str())) return false;
    std::string temp;
    if (!make_output_file(&temp)) return false;
    send_gnuplot(s, "set term ");
    send_gnuplot(s, terminal);
    send_gnuplot(s, "\nset output ");
    send_gnuplot_file_name(s, temp.c_str());
    send_gnuplot(s, "\nreplot\nset output\n");
    GnuplotAnswer saved = ask_gnuplot(s);
    if (s.screen_terminal) {
        send_gnuplot(s, "set term x11\nreplot\n");
        s.data_in_use = true;
    } else {
        send_gnuplot(s, NO_SCREEN);
    }
    std::string bytes;
    int error = 0;
    bool read = saved.answered && saved.error == 0 && read_output_file(temp, &bytes, &error);
    unlink(temp.c_str());
    return read && !bytes.empty() && replace_file(copy.c_str(), bytes).done();
}

bool begin_graph_session(Workbench& wb, Host& host) {
    // The residual plots of a regression may have started one already.
    if (wb.gnuplot.pipe_fd >= 0) close_gnuplot(wb.gnuplot);
    wb.gnuplot.pipe_fd = open_gnuplot(wb, host);
    if (wb.gnuplot.pipe_fd < 0) {
        host.dialogs.alert("Hmmmm I can't seen to run gnuplot",
                           "Sorry, can't graph anything without it",
                           "You can get it from http://www.gnuplot.info/");
        return false;
    }
    return true;
}

namespace {

// True once the child has ended and been reaped, waiting at most ms for it.
bool reaped_within(pid_t pid, int ms) {
    long long deadline = now_ms() + ms;
    for (;;) {
        pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return true;
        if (now_ms() >= deadline) return false;
        struct timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// gnuplot ends on "exit" or at the end of its input; one that is stuck (drawing,
// or waiting on its X server) is asked to end, then made to.
void end_child(pid_t pid, int wait_ms) {
    if (reaped_within(pid, wait_ms)) return;
    kill(pid, SIGTERM);
    if (reaped_within(pid, wait_ms)) return;
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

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
        end_child(s.child_pid, s.exit_wait_ms);
        s.child_pid = -1;
    }
    // Only now: gnuplot must not die of a broken pipe on its way out.
    if (s.answer_fd >= 0) {
        close(s.answer_fd);
        s.answer_fd = -1;
    }
    if (s.data_file_name[0]) {
        unlink(s.data_file_name);
        s.data_file_name[0] = '\0';
    }
    s.broken = false;
    s.data_in_use = false;
}
