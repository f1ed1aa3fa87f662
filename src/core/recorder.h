// Recording a session in the windows as a script that redoes it. Each command a
// window runs tells the workbench's recorder, through a Recording scope, which batch
// command redoes it and the request it ran with; the recorder (script/script_recorder.h)
// writes the line through that command's row of the command table once the command
// is over, with the answers to its questions before it, or as a comment when the
// command ended in an alert or was aborted. Batch mode and most tests run without a
// recorder, and then a Recording does nothing.
//
// The core only describes what it did: how a request becomes words lives with the
// command table, so a script and the record can never spell a command differently.
#pragma once

#include <optional>
#include <string>
#include <typeindex>
#include <vector>

class Dialogs;
struct Workbench;

class Recorder {
public:
    virtual ~Recorder() = default;
    // A command begins and ends; commands run by a recorded one belong to it.
    virtual void begin(const Workbench& wb) = 0;
    virtual void end(const Workbench& wb) = 0;
    // The running command's line: the batch command named and its request (of the
    // type that command's row reads and writes), encoded at once against the
    // workbench as it is now. It replaces any given before; a command that never
    // gives one (a cancelled file box) leaves nothing in the record.
    virtual void line(const Workbench& wb, const char* command, std::type_index type,
                      const void* request) = 0;
    // The random numbers the command draws start from this seed.
    virtual void seed(unsigned n) = 0;
    // The command was stopped before its end (the Abort button): the record says so
    // in a comment instead of a line that would run it whole.
    virtual void aborted(const std::string& why) = 0;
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
    template <class Request>
    Recording(Workbench& wb, const char* command, const Request& request) : Recording(wb) {
        set(command, request);
    }
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    bool on() const { return recorder_ != nullptr; }
    // command: the batch command's name; request: what its row of the command
    // table writes as the line.
    template <class Request>
    void set(const char* command, const Request& request) {
        if (recorder_) recorder_->line(wb_, command, typeid(Request), &request);
    }
    void seed(unsigned n);
    void aborted(const std::string& why);
    void forget_answers();
    std::string values_file(const std::vector<std::string>& lines);

private:
    const Workbench& wb_;
    Recorder* recorder_;
};

// A fresh seed for the random numbers a recorded command draws (the calculator's
// rand, the fits): the generator is seeded with it, and the command's record says
// "seed N" first. Without a recorder nothing is seeded and it returns nullopt.
//
// A fit that draws random numbers calls this before its first
// draw and, when it returns a seed, passes it to its Recording's seed(), with the
// fit's request given by set().
std::optional<unsigned> record_seed(Workbench& wb);
