// Reading a script: a line into words, the words against a command's syntax.
// Every line is checked before anything runs.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using Words = std::vector<std::string>;

// The longest script line, newline not counted.
const size_t MAX_SCRIPT_LINE = 64 * 1024;

// What a command line says once parsed against its syntax.
struct Args {
    std::vector<Words> slots;  // one entry per positional slot
    std::optional<int> from, to, bars, categories, hidden;
    std::optional<std::string> save, fitted, vs, desc, block, p;
    // The graph window's texts and settings.
    std::optional<std::string> title, xlabel, ylabel, xrange, yrange, format, options, styles;
    // regress's inference: the standard errors, the HAC lag, the residual tests
    // and the prefix of the saved residual plots.
    std::optional<std::string> robust, plots;
    std::optional<int> lags;
    bool diagnostics = false;
    bool overwrite = false;
    bool more = false;  // generate's "continue"

    const std::string& word(int slot) const { return slots[slot][0]; }
};

struct Command;

struct ParsedLine {
    int number;
    const Command* command;
    Args args;
};

// Blanks separate words, double quotes hold blanks (and "" inside them one double
// quote), "#" outside quotes starts a comment; false with what was expected.
// quoted, when given, tells for each word whether it was quoted.
bool split_line(const std::string& text, Words& words, std::string& error,
                std::vector<bool>* quoted = nullptr);
// The word as split_line reads it back: quoted where it is empty, holds a blank, a
// quote or "#", or is a keyword.
std::string quote_word(const std::string& word);
// Fills args from the words after the command name; false with what was expected.
// A word that quoted marks is never taken for a keyword.
bool parse_args(const Command& c, const Words& words, Args& args, std::string& error,
                const std::vector<bool>* quoted = nullptr);
// Parses the whole script; false after printing the first fault to err.
bool parse_script(const char* name, FILE* script, FILE* err, std::vector<ParsedLine>& parsed);
