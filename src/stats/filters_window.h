// The filter window ("Do Some Filtering"), opened by both Filter menu items with
// that item's filter preselected; open for repeated runs until Done.
#pragma once

#include <forms.h>

#include "stats/filters.h"

struct AppContext;

struct FilterWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* variables = nullptr;
    FL_OBJECT* outliers = nullptr;
    FL_OBJECT* detrend = nullptr;
    FL_OBJECT* from = nullptr;
    FL_OBJECT* to = nullptr;
    FL_OBJECT* go = nullptr;
    FL_OBJECT* done = nullptr;
};

FilterWindow& filter_window();
void create_filter_window();
void open_filter_window(AppContext& a, FilterKind preselected);
