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
};

SummarizeWindow& summarize_window();
void create_summarize_window();
void open_summarize_window(AppContext& a);
