// The ANOVA window: one- or two-way, open for repeated runs until Done.
#pragma once

#include <forms.h>

#include "stats/anova.h"

struct AppContext;

struct AnovaWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* block = nullptr;
    FL_OBJECT* variables = nullptr;
    FL_OBJECT* go = nullptr;
    FL_OBJECT* done = nullptr;
    FL_OBJECT* one_way = nullptr;
    FL_OBJECT* two_way = nullptr;
    FL_OBJECT* from = nullptr;
    FL_OBJECT* to = nullptr;
    FL_OBJECT* categories = nullptr;
    FL_OBJECT* group = nullptr;  // "By group", one-way's: (none) or the variable whose codes split
    // Kept from one opening to the next, never in the preferences file.
    AnovaMode mode = ANOVA_ONE_WAY;
};

AnovaWindow& anova_window();
void create_anova_window();
void open_anova_window(AppContext& a);
