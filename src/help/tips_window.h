// Balloon tips over widgets.
#pragma once

#include <forms.h>

void attach_tip(FL_OBJECT* obj, const char* text);
