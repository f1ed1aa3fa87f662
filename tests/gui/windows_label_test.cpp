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
    std::erase(first, fl_ul_magic_char[0]);
    return "window " + std::to_string(index) + " (" + std::to_string(form->w) + "x" +
           std::to_string(form->h) + ", \"" + first + "\")";
}

TEST(EveryWindow, EveryLabelIsReadable) {
    restore_created_sizes();
    const std::vector<FL_FORM*>& forms = program_forms();
    ASSERT_GE(forms.size(), 10u);
    std::vector<std::string> problems;
    for (size_t i = 0; i < forms.size(); i++)
        for (const std::string& p : label_problems(forms[i], form_name(i, forms[i])))
            problems.push_back(p);
    EXPECT_TRUE(problems.empty()) << problems.size() << " labels:\n" << join(problems);
}

// The check itself, on a form of its own: each fault it must see, and a clean row.
TEST(EveryWindow, TheCheckSeesEachKindOfFault) {
    FL_FORM* form = fl_bgn_form(FL_UP_BOX, 300, 100);
    fl_add_button(FL_NORMAL_BUTTON, 10, 10, 40, 30, "Preferences");
    fl_add_input(FL_NORMAL_INPUT, 20, 50, 100, 30, "A long name:");
    FL_OBJECT* text = fl_add_text(FL_NORMAL_TEXT, 150, 10, 50, 30, "Status:");
    fl_set_object_lsize(text, FL_NORMAL_SIZE);
    fl_add_browser(FL_NORMAL_BROWSER, 195, 10, 100, 30, "");
    fl_add_button(FL_NORMAL_BUTTON, 150, 55, 140, 30, "Fits");
    fl_end_form();
    std::vector<std::string> problems = label_problems(form, "test");
    fl_free_form(form);
    std::string all = join(problems);
    EXPECT_NE(std::string::npos, all.find("\"Preferences\" (size 10, text x -") ||
                                     all.find("\"Preferences\"") != std::string::npos)
        << all;
    EXPECT_NE(std::string::npos, all.find("\"Preferences\"")) << all;
    EXPECT_NE(std::string::npos, all.find("\"A long name:\"")) << all;
    EXPECT_NE(std::string::npos, all.find("\"Status:\"")) << all;
    EXPECT_EQ(std::string::npos, all.find("\"Fits\"")) << all;
}

}  // namespace
