// The Logit window: a logistic regression of a 0/1 variable, open for repeated
// runs until DONE, laid out as the Regression window.
#pragma once

#include <forms.h>

struct AppContext;

struct LogitWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* dependent = nullptr;
    FL_OBJECT* independents = nullptr;
    FL_OBJECT* from = nullptr;
    FL_OBJECT* to = nullptr;
    FL_OBJECT* go = nullptr;
    FL_OBJECT* done = nullptr;
    FL_OBJECT* fitted_name = nullptr;
    FL_OBJECT* overwrite = nullptr;
};

LogitWindow& logit_window();
void create_logit_window();
void open_logit_window(AppContext& a);
