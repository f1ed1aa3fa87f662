// The commands a script may use, each run through the same core procedures the
// windows drive, and each written back the same way when a window's command is
// recorded: a command is one row of the table in script_commands.cpp, which both
// reads its line into a request and writes a request as its line.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <typeindex>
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

    // Stops the script with a message of the runner's own.
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// What a keyword's value is: a whole number, a real, a text, nothing (a flag), one
// variable's name, or variables' names up to the next keyword.
enum KeywordType { KEY_WHOLE, KEY_REAL, KEY_TEXT, KEY_FLAG, KEY_VARIABLE, KEY_VARIABLES };

struct Keyword {
    const char* word;
    KeywordType type;
    bool required = false;
};

struct Command;

// A line being written for the record, word by word through its command's row:
// every user word is quoted by quote_word, and a keyword the row lacks, or gives
// another type, is the table's own fault and stops the program.
class LineWriter {
public:
    explicit LineWriter(const Command& c);
    // A positional slot's word that comes from the user (a name, a file name).
    LineWriter& word(const std::string& text);
    // A word of the script's own (a choice of a|b, a calculator key), written bare.
    LineWriter& bare(const std::string& text);
    // The variables' names, in the order given.
    LineWriter& names(const Dataset& d, const std::vector<int>& slots);
    // "from N" and "to N", each only where it differs from what a window's counters
    // start with, so that a script run on other data covers all of it.
    LineWriter& range(const Dataset& d, int from, int to);
    LineWriter& whole(const char* keyword, int n);
    // Written so that it reads back as the same double.
    LineWriter& real(const char* keyword, double x);
    LineWriter& text(const char* keyword, const std::string& value);
    LineWriter& flag(const char* keyword);
    LineWriter& variable(const char* keyword, const Dataset& d, int slot);

    const std::string& line() const { return line_; }

private:
    const Command& command_;
    std::string line_;
    LineWriter& keyword(const char* keyword, KeywordType type);
    LineWriter& add(const std::string& text);
};

// How a row turns words into a request and a request into words: made by codec()
// from three functions of one request type.
struct Codec {
    std::type_index type = typeid(void);
    std::function<void(Batch&, const Args&)> run;
    // The request the words say, from the dataset as it is; empty when a name is
    // not there (the script stops).
    std::function<std::any(Batch&, const Args&)> read;
    std::function<void(LineWriter&, const Workbench&, const void*)> write;
};

// read: the line's words into the request, false (after b.fail) when they do not
// name what the dataset holds; go: the request run through the core; write: the
// request as the line's words, the inverse of read.
template <class Request>
Codec codec(bool (*read)(Batch&, const Args&, Request&), void (*go)(Batch&, const Request&),
            void (*write)(LineWriter&, const Workbench&, const Request&)) {
    Codec c;
    c.type = typeid(Request);
    c.run = [read, go](Batch& b, const Args& a) {
        Request r{};
        if (read(b, a, r)) go(b, r);
    };
    c.read = [read](Batch& b, const Args& a) -> std::any {
        Request r{};
        if (!read(b, a, r)) return {};
        return r;
    };
    c.write = [write](LineWriter& w, const Workbench& wb, const void* r) {
        write(w, wb, *static_cast<const Request*>(r));
    };
    return c;
}

struct Command {
    const char* name;
    // Positional slots after the name: NAMES takes one word or more, a|b|c one of
    // those words, anything else exactly one word.
    std::vector<const char*> slots;
    // Keywords allowed after the slots, each with the type of its value.
    std::vector<Keyword> keywords;
    const char* usage;
    Codec codec;
    // What the words alone must satisfy beyond the syntax; empty when they do.
    std::string (*check)(const Args&) = nullptr;

    const Keyword* keyword(const std::string& word) const;
};

// The table's rows, for the tests that go over every command.
const std::vector<Command>& script_commands();
const Command* find_command(const std::string& name);
// Every command's name, comma-separated, for the parser's message.
std::string command_names();
// Whether some command takes the word as a keyword.
bool is_script_keyword(const std::string& word);

// The line that runs command with request, as the record writes it; empty when the
// command has no row or reads another type of request (a fault of the caller).
template <class Request>
std::string encode_line(const Workbench& wb, const char* command, const Request& request);
std::string encode_line(const Workbench& wb, const char* command, std::type_index type,
                        const void* request);
template <class Request>
std::string encode_line(const Workbench& wb, const char* command, const Request& request) {
    return encode_line(wb, command, typeid(Request), &request);
}

// The lines a script writes that no window runs: the answer to the next question,
// the seed of the random numbers, one preference, the preferences file or defaults.
struct AnswerRequest {
    std::string word;
    bool operator==(const AnswerRequest&) const = default;
};
struct SeedRequest {
    unsigned seed = 0;
    bool operator==(const SeedRequest&) const = default;
};
struct SetRequest {
    std::string key, value;
    bool operator==(const SetRequest&) const = default;
};
struct PrefsRequest {
    bool defaults = false;  // false: ~/.zorvatrc
    bool operator==(const PrefsRequest&) const = default;
};
