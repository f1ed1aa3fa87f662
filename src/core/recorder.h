// Recording a session in the windows as a script that redoes it. Each command a
// window runs tells the workbench's recorder, through a Recording scope, the
// batch line that does the same; the recorder (script/recorder.h) writes it once
// the command is over, with the answers to its questions before it, or as a
// comment when the command ended in an alert. Batch mode and most tests run
// without a recorder, and then a Recording does nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

class Dialogs;
struct Dataset;
struct Workbench;

// A batch line as words: the script's own words, and the user's texts (names,
// file names, labels), which the recorder quotes for the script parser.
class RecordLine {
public:
    struct Word {
        std::string text;
        bool users;
    };

    explicit RecordLine(const char* command) { key(command); }
    RecordLine& key(const char* word);
    RecordLine& text(const std::string& word);
    RecordLine& number(int n);
    // Written so that it reads back as the same double.
    RecordLine& real(double x);
    // The variables' names, in the order given.
    RecordLine& names(const Dataset& d, const std::vector<int>& slots);
    // "from N" and "to N", each only where it differs from what a window's counters
    // start with, so that a script run on other data covers all of it.
    RecordLine& range(const Dataset& d, int from, int to);

    const std::vector<Word>& words() const { return words_; }

private:
    std::vector<Word> words_;
};

class Recorder {
public:
    virtual ~Recorder() = default;
    // A command begins and ends; commands run by a recorded one belong to it.
    virtual void begin(const Workbench& wb) = 0;
    virtual void end(const Workbench& wb) = 0;
    // The running command's line, replacing any given before; a command that never
    // gives one (a cancelled file box) leaves nothing in the record.
    virtual void line(const RecordLine& line) = 0;
    // The random numbers the command draws start from this seed.
    virtual void seed(unsigned n) = 0;
    // The questions asked so far are answered by the line's own words.
    virtual void forget_answers() = 0;
    // Writes values typed into a window (Input) to a file of their own beside the
    // record, one per line, as the record holds no data; returns its name, empty
    // when it cannot be written.
    virtual std::string values_file(const std::vector<std::string>& lines) = 0;
    // The boxes a window's command shows: passed on to inner, the answers and
    // refusals noted.
    virtual Dialogs& watch(Dialogs& inner) = 0;
};

// One command's record, from the scope's start to its end.
class Recording {
public:
    explicit Recording(Workbench& wb);
    Recording(Workbench& wb, const RecordLine& line);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    bool on() const { return recorder_ != nullptr; }
    void set(const RecordLine& line);
    void seed(unsigned n);
    void forget_answers();
    std::string values_file(const std::vector<std::string>& lines);

private:
    const Workbench& wb_;
    Recorder* recorder_;
};

// x as the shortest decimal text that reads back as the same double.
std::string exact_number(double x);

// A fresh seed for the random numbers a recorded command draws (the calculator's
// rand, the fits): the generator is seeded with it, and the command's record says
// "seed N" first. Without a recorder nothing is seeded and it returns nullopt.
//
// A fit that draws random numbers calls this before its first
// draw and, when it returns a seed, passes it to its Recording's seed(), with the
// fit's line (gafit/nnfit and its keys) given by set().
std::optional<unsigned> record_seed(Workbench& wb);
