// A workbench with default preferences, the output area as a vector of lines and
// the standard log open (logging and verbose) in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "workbench/workbench.h"
#include "core_fixture.h"
#include "testutil.h"

// The standard log is open, logging and verbose, so tests read the tables as it
// receives them.
struct StatsTest : CoreTest {
    void SetUp() override {
        CoreTest::SetUp();
        LogEntry& e = wb.out.logs.log[LOG_STANDARD];
        e.file = fopen((dir + "/std.log").c_str(), "w");
        e.logging = 1;
        e.verbose = 1;
    }
    std::string log() {
        fflush(wb.out.logs.log[LOG_STANDARD].file);
        return read_file(dir + "/std.log");
    }
};

// The output area's lines and the standard log's text of a printout, built from
// what the channel does with a line, a table title, a row, a rule and a close.
struct Expected {
    std::vector<std::string> area;
    std::string log;
    Expected& line(const std::string& tag, const std::string& text) {
        area.push_back(tag + ">\t" + text);
        log += tag + ">\t" + text + "\n";
        return *this;
    }
    Expected& title(const std::string& text) {
        area.push_back(" ");
        area.push_back("@f@Stbl>  " + text);
        log += "\n\n";
        return *this;
    }
    Expected& row(const std::string& text) {
        area.push_back("@f@Stbl>  " + text);
        log += "tbl>  " + text + "\n";
        return *this;
    }
    Expected& rule(int columns) { return row(std::string(20 * (columns + 1), '-')); }
    Expected& close() {
        area.push_back(" ");
        log += "\n\n";
        return *this;
    }
};

inline std::string pad(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
