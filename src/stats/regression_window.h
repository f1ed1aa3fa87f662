// The Regression window: stays open for repeated runs until DONE.
#pragma once

#include <forms.h>

struct AppContext;

struct RegressionWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* dependent = nullptr;
    FL_OBJECT* independents = nullptr;
    FL_OBJECT* from = nullptr;
    FL_OBJECT* to = nullptr;
    FL_OBJECT* go = nullptr;
    FL_OBJECT* done = nullptr;
    FL_OBJECT* fitted_name = nullptr;
    FL_OBJECT* overwrite = nullptr;
    FL_OBJECT* errors = nullptr;  // Standard Errors: Classical / HC0 ... HAC
    FL_OBJECT* diagnostics = nullptr;
    FL_OBJECT* plots = nullptr;
};

RegressionWindow& regression_window();
void create_regression_window();
void open_regression_window(AppContext& a);
