// The Summarize dialog: a one-shot window of the Analysis menu.
#pragma once

#include <forms.h>

struct AppContext;

struct SummarizeWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* variables = nullptr;
    FL_OBJECT* ok = nullptr;
    FL_OBJECT* from = nullptr;
    FL_OBJECT* to = nullptr;
    FL_OBJECT* group = nullptr;      // "By group": (none) or the variable whose codes split
    FL_OBJECT* normality = nullptr;  // the normality tests after the summary
};

SummarizeWindow& summarize_window();
void create_summarize_window();
void open_summarize_window(AppContext& a);
