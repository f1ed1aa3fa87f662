// The GUI tests run in one process on the real forms: the toolkit is initialised
// once, every form is created once, and each test starts from a fresh state with a
// scripted Dialogs in place of the toolkit's modal boxes.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/main_window.h"
#include "fakes.h"

// The tips' delay in the tests: longer than any test, so that a balloon shows only
// when the test lets the delay pass.
constexpr double TEST_TIP_DELAY = 3600;

// The application every test drives.
Application& gui_app();
// A clean slate: no dataset, default preferences, logs closed, idle, every window
// but the main window hidden, a new scripted Dialogs.
ScriptedDialogs& reset_gui();

struct GuiTest : ::testing::Test {
    Application& a = gui_app();
    ScriptedDialogs* dialogs = nullptr;
    void SetUp() override { dialogs = &reset_gui(); }
    void TearDown() override;
    // Adds a variable with the given values to the dataset.
    void add(const char* name, std::initializer_list<float> values);
    bool active(FL_OBJECT* obj) const { return fl_object_is_active(obj); }
    bool greyed_item(MenuItem id) const { return item_greyed(a.main.menu, menu_rows(), id); }
    std::string status() const;
};
