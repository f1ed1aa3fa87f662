// A fresh workbench with the default preferences, its output area as a vector of
// lines, scripted boxes, a recorded command state and a scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "workbench/workbench.h"
#include "fakes.h"
#include "testutil.h"

struct CoreTest : ::testing::Test {
    Workbench wb;
    VectorSink area;
    ScriptedDialogs dialogs;
    RecordingState state;
    Host host{dialogs, state};
    std::string dir = make_temp_dir();

    void SetUp() override {
        set_default_preferences(wb.prefs);
        wb.out.set_area(&area);
    }
    void TearDown() override {
        for (LogEntry& e : wb.out.logs.log) {
            if (e.file) fclose(e.file);
            e.file = nullptr;
        }
        remove_tree(dir);
    }
    int add(const char* name, std::vector<float> values) {
        int v = add_variable(wb.data, name, "");
        for (float x : values) append_value(wb.data.variables[v], x);
        wb.data.present = 1;
        return v;
    }
};
