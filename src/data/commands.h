// The Data menu's commands that change or show the dataset without computing:
// Drop, Rename, Describe, List and Label. The windows read their widgets into the
// requests below.
#pragma once

#include <string>
#include <vector>

#include "core/host.h"

struct Workbench;

struct DropRequest {
    int slot;      // the variable chosen, for a single drop
    int all_obs;   // 1: remove whole variables; 0: blank observations from..to
    int from, to;  // the counters, truncated to whole numbers
};

// Drop as a script gives it: the variables, whole or blanked from..to.
struct DropVariablesRequest {
    std::vector<int> slots;
    bool all_obs = true;
    int from = 1, to = 0;
    bool operator==(const DropVariablesRequest&) const = default;
};

// The Drop button (or double-click) on one variable.
void drop_selected(Workbench& wb, Host& host, const DropRequest& request);
// All!: every variable from the last to the first, then idle again.
void drop_all(Workbench& wb, Host& host, const DropRequest& request);

struct RenameRequest {
    int slot = -1;
    std::string name;
    bool operator==(const RenameRequest&) const = default;
};
// Rename OK on a variable: asks for the new name. Returns true when it changed.
bool rename_variable(Workbench& wb, Host& host, int slot);
// The name given: a name that is taken or empty asks for another.
bool rename_to(Workbench& wb, Host& host, const RenameRequest& request);

struct DescribeRequest {
    bool operator==(const DescribeRequest&) const = default;
};
void describe_command(Workbench& wb, Host& host);

struct ListRequest {
    std::vector<int> slots;  // in slot order
    int from, to;
    bool operator==(const ListRequest&) const = default;
};
// List OK after the window is hidden: prints the observations side by side, with
// the Abort window, and returns to idle.
void list_variables(Workbench& wb, Host& host, const ListRequest& request);

struct LabelRequest {
    std::string text;
    bool operator==(const LabelRequest&) const = default;
};
// Label: asks for the dataset's description.
void label_command(Workbench& wb, Host& host);
void set_label(Workbench& wb, Host& host, const LabelRequest& request);
