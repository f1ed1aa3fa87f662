// A session in the windows written down as a script for batch mode: the
// Recorder of core/recorder.h, quoting as the script parser reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/recorder.h"

class ScriptRecorder : public Recorder {
public:
    ScriptRecorder() : watch_(*this) {}

    // Starts a record on path (a file already there is replaced) with its header
    // comment; false, with the reason in *error, when it cannot be written.
    bool open(const char* path, int* error = nullptr);
    void close();

    void begin(const Workbench& wb) override;
    void end(const Workbench& wb) override;
    void line(const Workbench& wb, const char* command, std::type_index type,
              const void* request) override;
    void aborted(const std::string& why) override;
    void seed(unsigned n) override;
    void forget_answers() override;
    std::string values_file(const std::vector<std::string>& lines) override;
    Dialogs& watch(Dialogs& inner) override;

private:
    class Watch : public Dialogs {
    public:
        explicit Watch(ScriptRecorder& r) : r_(r) {}
        Dialogs* inner = nullptr;
        void alert(const char* l1, const char* l2, const char* l3) override;
        void warn(const char* l1, const char* l2, const char* l3) override;
        int choice(const char* l1, const char* l2, const char* l3, const char* b1, const char* b2,
                   const char* b3) override;
        void message(const char* l1, const char* l2, const char* l3) override;
        std::optional<std::string> input(const char* msg, const char* def) override;
        std::optional<std::string> select_file(int instance, const char* title, const char* prompt,
                                               const char* pattern) override;

    private:
        ScriptRecorder& r_;
    };

    void write(const std::string& text);
    // The record so far replaces the file, so the file holds whole commands at every
    // moment; the first write that fails is warned of, and the file is left as it was.
    void flush();

    Watch watch_;
    bool open_ = false;
    bool failed_ = false;
    std::string text_;
    std::string path_;
    int values_files_ = 0;
    int depth_ = 0;
    // The preferences as the script has set them so far, one "key value" each.
    std::vector<std::string> preferences_;
    // What the running command has told so far.
    std::vector<std::string> settings_;  // "set" lines for preferences changed before it
    std::optional<std::string> line_;
    std::optional<unsigned> seed_;
    std::vector<std::string> answers_;
    std::optional<std::string> refusal_;
    std::optional<std::string> aborted_;
    unsigned long lines_before_ = 0;  // the output area's, when the command began
};
