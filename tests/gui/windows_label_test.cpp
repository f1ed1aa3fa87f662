/*
 * Runs the label check over the program's windows, then over a small form built to fail it.
 * label_problems returns each problem as a line of text: the first test gathers those lines from
 * the forms and expects none, while the second searches them with reported for a label and a fault
 * together.
 */
#include <gtest/gtest.h>

#include <forms.h>

#include <string>

#include "form_registry.h"
#include "label_fit.h"

namespace {

std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// A window is named by its size and its first label: titles come only when shown.
std::string form_name(size_t index, FL_FORM* form) {
    std::string first;
    for (FL_OBJECT* obj = form->first; obj && first.empty(); obj = obj->next)
        if (!obj->parent && obj->label && *obj->label) first = obj->label;
    // The magic character marks the underlined shortcut letter inside a label; it is taken out so
    // that the name prints as plain text.
    std::erase(first, fl_ul_magic_char[0]);
    return "window " + std::to_string(index) + " (" + std::to_string(form->w) + "x" +
           std::to_string(form->h) + ", \"" + first + "\")";
}

TEST(EveryWindow, EveryLabelIsReadable) {
    restore_created_sizes();
    const std::vector<FL_FORM*>& forms = program_forms();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GE(forms.size(), 10u);
    std::vector<std::string> problems;
    for (size_t i = 0; i < forms.size(); i++)
        for (const std::string& p : label_problems(forms[i], form_name(i, forms[i])))
            problems.push_back(p);
    EXPECT_TRUE(problems.empty()) << problems.size() << " labels:\n" << join(problems);
}

// Whether one of the lines names the label and the fault.
bool reported(const std::vector<std::string>& problems, const char* label, const char* fault) {
    std::string name = std::string("\"") + label + "\"";
    for (const std::string& p : problems)
        if (p.find(name) != std::string::npos && p.find(fault) != std::string::npos) return true;
    return false;
}

// The check itself, on a form of its own: each fault it must see, and a label that
// fits.
TEST(EveryWindow, TheCheckSeesEachKindOfFault) {
    FL_FORM* form = fl_bgn_form(FL_UP_BOX, 300, 100);
    fl_add_button(FL_NORMAL_BUTTON, 10, 10, 40, 30, "Preferences");
    fl_add_input(FL_NORMAL_INPUT, 20, 50, 100, 30, "A long name:");
    FL_OBJECT* text = fl_add_text(FL_NORMAL_TEXT, 150, 10, 50, 30, "Status:");
    fl_set_object_lsize(text, FL_NORMAL_SIZE);
    // The text's box ends at x = 200 and the browser starts at 195, so the two share 5 pixels.
    fl_add_browser(FL_NORMAL_BROWSER, 195, 10, 100, 30, "");
    fl_add_button(FL_NORMAL_BUTTON, 150, 55, 140, 30, "Fits");
    fl_end_form();
    std::vector<std::string> problems = label_problems(form, "test");
    fl_free_form(form);
    EXPECT_TRUE(reported(problems, "Preferences", "is cut by its own box")) << join(problems);
    EXPECT_TRUE(reported(problems, "A long name:", "is cut by the window's edge"))
        << join(problems);
    EXPECT_TRUE(reported(problems, "Status:", "runs into")) << join(problems);
    // An empty fault is found in any string, so a single line naming Fits for whatever reason
    // fails this.
    EXPECT_FALSE(reported(problems, "Fits", "")) << join(problems);
}

}  // namespace
