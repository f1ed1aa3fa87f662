// The gnuplot child: started when the graph window opens, fed one command line at
// a time through a pipe, stopped when the window closes. Data reach it through one
// temporary file that is rewritten for every graph.
#pragma once

#include <cstdio>

#include "core/text_buffer.h"
#include "zorvat.h"

struct Workbench;
struct Host;

struct GnuplotSession {
    // Write end of the pipe that is gnuplot's standard input; negative when none.
    int pipe_fd = -1;
    int child_pid = -1;
    char data_file_name[TEXT_SIZE] = "";
    FILE* data_file = nullptr;
    bool window_open = false;
    // Set once a write fails: gnuplot has gone, so nothing more is sent.
    bool broken = false;
    // False runs gnuplot without a screen terminal, for saving graphs only (no display).
    bool screen_terminal = true;
    // Set by the graph window so that dataset changes reach its lists while it is
    // open; the core cannot call the window directly.
    void (*refresh_window)(Workbench& wb, int mode) = nullptr;
};

// Starts gnuplot; returns the pipe's write end, or -1 when it cannot be started.
int open_gnuplot(Workbench& wb, Host& host);
// Sends one piece of a command line; a command is complete once its "\n" is sent.
// Returns false when nothing can be sent any more.
bool send_gnuplot(GnuplotSession& s, const char* text);
bool send_gnuplotf(GnuplotSession& s, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Opens the session's data file for writing, creating a fresh temporary file when
// the session has none yet. Alerts and returns false when it cannot.
bool open_data_file(GnuplotSession& s, Host& host);
// Closes the data file; false (after an alert) when its contents did not all reach
// the disk.
bool close_data_file(GnuplotSession& s, Host& host);
// The start-up picture: the program's name in stroke letters.
void show_gnuplot_logo(Workbench& wb, Host& host);
// Sends the current graph to file name in the given terminal format. Returns 1 when
// it was sent, 0 when saving was refused.
int save_graph_as(Workbench& wb, Host& host, const char* name, const char* format,
                  const char* options);
// The file a save name stands for: without single quotes and line breaks, and never
// a pipe into a shell command.
void graph_file_name(const char* name, TextBuffer<TEXT_SIZE> out);
// Stops gnuplot, waits for it and removes the data file. Safe to call when no
// gnuplot runs.
void close_gnuplot(GnuplotSession& s);

// Opening the graph window: resets every variable's plot styles and starts gnuplot
// into pipe_fd. False, after telling the user, when gnuplot cannot be started.
bool begin_graph_session(Workbench& wb, Host& host);

// Copies text into out without the quote character, line breaks and, when
// drop_backquotes, backquotes (gnuplot runs `...` as a shell command everywhere
// but inside single quotes).
void clean_for_quotes(const char* text, char quote, bool drop_backquotes,
                      TextBuffer<TEXT_SIZE> out);
