// The commands a script may use, each run through the same core procedures the
// windows drive; a new command is one entry in the table of script_commands.cpp.
#pragma once

#include <string>
#include <vector>

#include "workbench/workbench.h"
#include "data/generate.h"
#include "script/script_dialogs.h"
#include "script/script_parser.h"

class Batch {
public:
    Workbench wb;
    BatchDialogs dialogs;
    BatchState state;
    Host host{dialogs, state};
    // The Generate window's calculator, kept for a "generate ... continue".
    Calculator calc;

    // Stops the script with a message of the runner's own.
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

struct Command {
    const char* name;
    // Positional slots after the name: NAMES takes one word or more, a|b|c one of
    // those words, anything else exactly one word.
    std::vector<const char*> slots;
    // Keywords allowed after the slots: from, to, bars, hidden, save, fitted,
    // overwrite, vs, desc, block, categories, p, continue and the graph's title,
    // xlabel, ylabel, xrange, yrange, format, options, styles.
    std::vector<const char*> keywords;
    const char* usage;
    void (*run)(Batch&, const Args&);
    // What the words alone must satisfy beyond the syntax; empty when they do.
    std::string (*check)(const Args&) = nullptr;
};

const Command* find_command(const std::string& name);
// Every command's name, comma-separated, for the parser's message.
std::string command_names();
// Whether some command takes the word as a keyword.
bool is_script_keyword(const std::string& word);
