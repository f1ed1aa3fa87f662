// The Correlation dialog: a one-shot window of the Analysis menu.
#pragma once

#include <forms.h>

struct AppContext;

struct CorrelationWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* variables = nullptr;
    FL_OBJECT* ok = nullptr;
    FL_OBJECT* from = nullptr;
    FL_OBJECT* to = nullptr;
};

CorrelationWindow& correlation_window();
void create_correlation_window();
void open_correlation_window(AppContext& a);
