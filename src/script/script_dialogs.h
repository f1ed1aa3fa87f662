// The seams of core/host.h for a script: boxes become lines on the error stream,
// a refusal stops the script, and a question takes the answer the script gave.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "core/host.h"

class BatchDialogs : public Dialogs {
public:
    FILE* err = stderr;
    const char* script = "";
    int line = 0;
    bool failed = false;
    std::optional<std::string> answer;  // for the next question

    // "SCRIPT:LINE: " and the box's lines joined by " / ", control bytes escaped.
    void report(const char* l1, const char* l2, const char* l3);
    void alert(const char* l1, const char* l2, const char* l3) override;
    void warn(const char* l1, const char* l2, const char* l3) override;
    void message(const char* l1, const char* l2, const char* l3) override;
    int choice(const char* l1, const char* l2, const char* l3, const char* b1, const char* b2,
               const char* b3) override;
    std::optional<std::string> input(const char* msg, const char* def) override;
    std::optional<std::string> select_file(int instance, const char* title, const char* prompt,
                                           const char* pattern) override;
};

// No status line, no busy state, no Abort window.
class BatchState : public CommandState {
public:
    void show_status(const char*) override {}
    void enter_busy() override {}
    void leave_busy() override {}
    void show_abort(const char*) override {}
    void poll() override {}
    void hide_abort() override {}
};
