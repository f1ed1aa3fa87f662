// The gnuplot child: started when the graph window opens, fed one command line at
// a time through a pipe, stopped when the window closes. Data reach it through one
// temporary file that is rewritten for every graph. gnuplot answers on a second
// pipe (its descriptor 3) when asked, so the program learns whether a graph or a
// save worked and when gnuplot is done with the data file.
#pragma once

#include <cstdio>
#include <string>

#include "core/text_buffer.h"
#include "zorvat.h"

struct Workbench;
struct Host;

// How long a question to gnuplot may go unanswered before the program goes on
// without it.
const int GNUPLOT_ANSWER_MS = 30000;
// How long a gnuplot told to end may take before it is terminated, and then
// killed: its window closing, or batch mode ending, never waits longer.
const int GNUPLOT_EXIT_MS = 3000;

struct GnuplotSession {
    // Write end of the pipe that is gnuplot's standard input; negative when none.
    int pipe_fd = -1;
    // Read end of the pipe gnuplot prints its answers into; negative when none.
    int answer_fd = -1;
    int child_pid = -1;
    char data_file_name[TEXT_SIZE] = "";
    FILE* data_file = nullptr;
    bool window_open = false;
    // Set once a write fails: gnuplot has gone, so nothing more is sent.
    bool broken = false;
    // True while gnuplot may still be reading the data file for a graph it was
    // sent: the next graph waits for its answer before rewriting the file.
    bool data_in_use = false;
    // Number of the last question asked, so that a late answer to an earlier one
    // is never taken for the current one.
    int questions = 0;
    int answer_wait_ms = GNUPLOT_ANSWER_MS;
    int exit_wait_ms = GNUPLOT_EXIT_MS;
    // False runs gnuplot without a screen terminal, for saving graphs only (no display).
    bool screen_terminal = true;
};

// Starts gnuplot; returns the pipe's write end, or -1 when it cannot be started.
int open_gnuplot(Workbench& wb, Host& host);
// Sends one piece of a command line; a command is complete once its "\n" is sent.
// Returns false when nothing can be sent any more.
bool send_gnuplot(GnuplotSession& s, const char* text);
bool send_gnuplotf(GnuplotSession& s, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Sends a file name as a string of gnuplot's command language: in single quotes,
// each quote doubled, so no name can end the string.
bool send_gnuplot_file_name(GnuplotSession& s, const char* name);
std::string gnuplot_quoted(const char* name);

// What gnuplot says about the commands sent since it was last asked.
struct GnuplotAnswer {
    bool answered = false;  // false: gnuplot has gone or did not answer in time
    int error = 0;          // gnuplot's error number, 0 when every command worked
    char message[TEXT_SIZE] = "";
};
// Asks and waits (at most answer_wait_ms). Once answered gnuplot has read every
// command before the question, so the data file is free again.
GnuplotAnswer ask_gnuplot(GnuplotSession& s);

// Opens the session's data file for writing, creating a fresh temporary file when
// the session has none yet. Alerts and returns false when it cannot.
bool open_data_file(GnuplotSession& s, Host& host);
// Closes the data file; false (after an alert) when its contents did not all reach
// the disk.
bool close_data_file(GnuplotSession& s, Host& host);
// The start-up picture: the program's name in stroke letters.
void show_gnuplot_logo(Workbench& wb, Host& host);

// A terminal name is one word of letters and digits; its options are words,
// numbers, commas, blanks and quoted font names with no quote, backslash,
// backquote or "(" inside. Nothing else may reach gnuplot's command line, where
// it could call system() or run a shell command.
bool valid_terminal_name(const char* format);
bool valid_terminal_options(const char* options);
// Alerts, naming the setting, and returns false when either is refused.
bool check_output_settings(Host& host, const char* format, const char* options);

enum GraphSave {
    GRAPH_NOT_SAVED,    // refused because the file exists: the graph is recorded unsaved
    GRAPH_SAVED,        // gnuplot wrote it and it replaced name
    GRAPH_SAVE_FAILED,  // refused or gnuplot failed, after an alert; name is untouched
};
// Draws the current graph into file name in the given terminal format. gnuplot
// writes a temporary file of ours, whose bytes replace name (through
// replace_file, core/files.h) only once gnuplot reports success. A name that is
// no regular file is refused before gnuplot is asked anything. A graph saved while
// a log that shows graphs is open also gets that log's copy (save_companion).
GraphSave save_graph_as(Workbench& wb, Host& host, const char* name, const char* format,
                        const char* options);
// The copy of a graph saved to file that a log shows (the HTML and Markdown logs'
// PNG, the LaTeX log's PDF): its name with the extension for its own.
std::string companion_name(const char* file, const char* extension);
std::string companion_png_name(const char* file);
// Draws the graph again with the terminal (pngcairo, pdfcairo) into that copy.
bool save_companion(GnuplotSession& s, const char* file, const char* terminal,
                    const char* extension);
// The file a save name stands for: the name without line breaks.
void graph_file_name(const char* name, TextBuffer<TEXT_SIZE> out);
// Stops gnuplot, waits for it (at most exit_wait_ms, then terminates it) and
// removes the data file. Safe to call when no gnuplot runs.
void close_gnuplot(GnuplotSession& s);

// Opening the graph window: resets every variable's plot styles and starts gnuplot
// into pipe_fd. False, after telling the user, when gnuplot cannot be started.
bool begin_graph_session(Workbench& wb, Host& host);

// Copies text into out without the quote character, line breaks and, when
// drop_backquotes, backquotes (gnuplot runs `...` as a shell command everywhere
// but inside single quotes).
void clean_for_quotes(const char* text, char quote, bool drop_backquotes,
                      TextBuffer<TEXT_SIZE> out);
