#pragma once

#include "core/host.h"

struct Dataset;

// The quit question with the unsaved-data rule: true when the user confirmed.
// With unsaved data the answer is an alert and false.
bool confirm_quit(const Dataset& d, Host& host);
