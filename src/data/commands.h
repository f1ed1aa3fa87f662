// The Data menu's commands that change or show the dataset without computing:
// Drop, Rename, Describe, List and Label. The windows read their widgets into the
// requests below.
#pragma once

#include <vector>

#include "core/host.h"

struct Workbench;

struct DropRequest {
    int slot;      // the variable chosen, for a single drop
    int all_obs;   // 1: remove whole variables; 0: blank observations from..to
    int from, to;  // the counters, truncated to whole numbers
};

// The Drop button (or double-click) on one variable.
void drop_selected(Workbench& wb, Host& host, const DropRequest& request);
// All!: every variable from the last to the first, then idle again.
void drop_all(Workbench& wb, Host& host, const DropRequest& request);

// Rename OK on a variable: asks for the new name. Returns true when it changed.
bool rename_variable(Workbench& wb, Host& host, int slot);

void describe_command(Workbench& wb, Host& host);

struct ListRequest {
    std::vector<int> slots;  // in slot order
    int from, to;
};
// List OK after the window is hidden: prints the observations side by side, with
// the Abort window, and returns to idle.
void list_variables(Workbench& wb, Host& host, const ListRequest& request);

void label_command(Workbench& wb, Host& host);
