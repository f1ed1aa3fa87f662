// The start-up quotation: a remark about statistics, chosen at random.
#pragma once

#include "core/host.h"

#define QUOTATIONS 42

// Three lines of a message box: the remark in double quotes over one or two lines,
// then its source; an entry of fewer lines leaves the rest empty.
struct Quotation {
    const char* line[3];
};

extern const Quotation QUOTATION_TABLE[QUOTATIONS];

struct Workbench;

// Shown once at start-up, after the preferences file was read, unless the user
// switched pearls_of_wisdom off. The entry is the C library's next random number
// modulo 42.
void show_quotation(Workbench& wb, Host& host);
