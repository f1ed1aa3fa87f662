// Fakes for the seams of app/host.h: a scripted Dialogs that fails the test on any
// box it was not told to expect, a vector of output lines, a recorded command state.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"

// Stands in for the user and the screen, so that a test can script a command's boxes and inspect
// what it reported. A test queues boxes with the expect_ calls; each box the command opens then
// goes through box(), which records it, takes the front of the queue, compares the two and hands
// back the scripted reply. VectorSink and RecordingState only record, for the test to compare
// afterwards.
struct ExpectedBox {
    std::string kind;  // "alert", "warn", "choice", "message", "input", "file"
    std::string l1, l2, l3;
    int button = 0;                     // choice
    // Returned as it stands: nullopt is no answer at all, which differs from an answer of empty
    // text.
    std::optional<std::string> answer;  // input and file
};

class ScriptedDialogs : public Dialogs {
public:
    std::deque<ExpectedBox> expected;
    std::vector<ExpectedBox> shown;

    // Boxes still queued are reported only here, so the object must be destroyed while its test is
    // running for the failure to count against it.
    ~ScriptedDialogs() override {
        for (const ExpectedBox& b : expected)
            ADD_FAILURE() << "expected a " << b.kind << " box that never came: " << b.l1;
    }

    // The expect_ calls return the object so they can be chained; the order of the calls is the
    // order in which the boxes must come.
    ScriptedDialogs& expect_alert(std::string l1, std::string l2 = "", std::string l3 = "") {
        expected.push_back({"alert", l1, l2, l3, 0, std::nullopt});
        return *this;
    }
    ScriptedDialogs& expect_warn(std::string l1, std::string l2 = "", std::string l3 = "") {
        expected.push_back({"warn", l1, l2, l3, 0, std::nullopt});
        return *this;
    }
    ScriptedDialogs& expect_choice(std::string l1, std::string l2, std::string l3, int button) {
        expected.push_back({"choice", l1, l2, l3, button, std::nullopt});
        return *this;
    }
    ScriptedDialogs& expect_message(std::string l1, std::string l2, std::string l3) {
        expected.push_back({"message", l1, l2, l3, 0, std::nullopt});
        return *this;
    }
    ScriptedDialogs& expect_input(std::string msg, std::optional<std::string> answer) {
        expected.push_back({"input", msg, "", "", 0, answer});
        return *this;
    }
    ScriptedDialogs& expect_file(std::string title, std::optional<std::string> answer) {
        expected.push_back({"file", title, "", "", 0, answer});
        return *this;
    }

    void alert(const char* l1, const char* l2, const char* l3) override {
        box("alert", l1, l2, l3);
    }
    void warn(const char* l1, const char* l2, const char* l3) override { box("warn", l1, l2, l3); }
    int choice(const char* l1, const char* l2, const char* l3, const char* b1, const char* b2,
               const char* b3) override {
        // The button captions are not compared, only the three lines of text.
        return box("choice", l1, l2, l3).button;
    }
    void message(const char* l1, const char* l2, const char* l3) override {
        box("message", l1, l2, l3);
    }
    std::optional<std::string> input(const char* msg, const char*) override {
        return box("input", msg, "", "").answer;
    }
    std::optional<std::string> select_file(int, const char* title, const char*,
                                           const char*) override {
        return box("file", title, "", "").answer;
    }

private:
    // The texts go into std::string, so none may be null, not even an unused line.
    ExpectedBox box(const char* kind, const char* l1, const char* l2, const char* l3) {
        ExpectedBox got{kind, l1, l2, l3, 0, std::nullopt};
        shown.push_back(got);
        if (expected.empty()) {
            ADD_FAILURE() << "unexpected " << kind << " box: " << l1 << " / " << l2 << " / " << l3;
            // With nothing scripted the reply is button 0 and no answer, and the command runs on
            // after the failure.
            return got;
        }
        // Copied before the pop, which destroys the queued element. A box that does not match
        // still uses up its expectation, so one extra box shifts all later comparisons by one.
        ExpectedBox want = expected.front();
        expected.pop_front();
        EXPECT_EQ(want.kind, got.kind) << l1;
        EXPECT_EQ(want.l1, got.l1);
        // Input and file expectations carry a single text, so there is nothing to compare in the
        // other two.
        if (want.kind != "input" && want.kind != "file") {
            EXPECT_EQ(want.l2, got.l2);
            EXPECT_EQ(want.l3, got.l3);
        }
        return want;
    }
};

class VectorSink : public LineSink {
public:
    std::vector<std::string> lines;
    void add_line(const char* text) override { lines.push_back(text); }
    void clear() override { lines.clear(); }
};

class RecordingState : public CommandState {
public:
    // The calls in order, arguments after a colon: dataset_changed(2) leaves "dataset_changed:2".
    std::vector<std::string> calls;
    bool busy = false;
    std::string status;
    void show_status(const char* text) override {
        status = text;
        calls.push_back(std::string("status:") + text);
    }
    void enter_busy() override {
        busy = true;
        calls.push_back("enter_busy");
    }
    void leave_busy() override {
        busy = false;
        calls.push_back("leave_busy");
    }
    void show_abort(const char* title) override { calls.push_back(std::string("abort:") + title); }
    // Not recorded, so that the list does not depend on how often a command polls.
    void poll() override {}
    void hide_abort() override { calls.push_back("hide_abort"); }
    void dataset_changed(int mode) override {
        calls.push_back("dataset_changed:" + std::to_string(mode));
    }
};

// The boxes of a test, and at the first warning the file at path cut to size
// bytes, as another program could cut it while a command reads it.
struct CuttingDialogs : ScriptedDialogs {
    std::string path;
    // Zero means no cut, so this cannot empty the file.
    off_t size = 0;
    void warn(const char* l1, const char* l2, const char* l3) override {
        ScriptedDialogs::warn(l1, l2, l3);
        // A successful cut resets size, so it happens once: with size 10 the first warning leaves
        // at most 10 bytes and the second does not touch the file. If truncate fails, size stays
        // and the next warning tries again.
        if (size > 0 && truncate(path.c_str(), size) == 0) size = 0;
    }
};
