// Reading a script: a line into words, the words against a command's row of the
// command table. Every line is checked before anything runs.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Words = std::vector<std::string>;

// The longest script line, newline not counted.
const size_t MAX_SCRIPT_LINE = 64 * 1024;
// The longest script: a script is held whole before it runs, so an endless standard
// input must end somewhere.
const size_t MAX_SCRIPT_SIZE = 16 * 1024 * 1024;

struct Command;
struct Keyword;

// What a command line says once read against its row: the positional slots' words
// and the keywords given, each with its value of the keyword's type.
struct Args {
    struct Given {
        const Keyword* keyword;
        double number = 0;  // a whole number or a real
        Words words;        // a text, or the variables' names
    };
    const Command* command = nullptr;
    std::vector<Words> slots;  // one entry per positional slot
    // Per slot, per word: whether it stood in double quotes.
    std::vector<std::vector<bool>> quoted;
    std::vector<Given> given;  // in the order written; a later one wins

    const std::string& word(int slot) const { return slots[slot][0]; }
    // The keyword's value, by the type its row gives it; a keyword the row lacks
    // (or has with another type) is the table's own fault and stops the program.
    std::optional<int> whole(const char* keyword) const;
    std::optional<double> real(const char* keyword) const;
    std::optional<std::string> text(const char* keyword) const;  // a text or one variable
    bool flag(const char* keyword) const;
    const Words* names(const char* keyword) const;  // a variable list

private:
    const Given* find(const char* keyword, int type) const;
};

// Blanks separate words, double quotes hold blanks (and "" inside them one double
// quote, \ooo the byte of that octal value), "#" outside quotes starts a comment;
// false with what was expected. quoted, when given, tells for each word whether
// it was quoted.
bool split_line(std::string_view text, Words& words, std::string& error,
                std::vector<bool>* quoted = nullptr);
// The word as split_line reads it back, on one line: quoted where it is empty, holds
// a blank, a quote, "#", a control byte (written \ooo) or is a keyword. The one
// function every user word of a written line goes through.
std::string quote_word(const std::string& word);
// The line read against the command its first word names and checked; false with
// what was expected. An empty or comment line gives true with no command.
bool parse_line(std::string_view text, Args& args, std::string& error);

// A whole script as read: its text once, and where each command line lies in it.
// A line is read again into its Args when it runs, so a long script costs little
// more than its text.
struct ParsedScript {
    struct Line {
        int number;
        size_t offset, size;
    };
    std::string text;
    std::vector<Line> lines;

    std::string_view line_text(size_t i) const {
        return std::string_view(text).substr(lines[i].offset, lines[i].size);
    }
};
// Parses the whole script; false after printing the first fault to err.
bool parse_script(const char* name, FILE* script, FILE* err, ParsedScript& parsed);
