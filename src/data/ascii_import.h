// Plain ASCII tables imported by rows or by columns.
#pragma once

#include <cstdio>

#include "app/host.h"

struct Workbench;

// Both take an open file and close it. By columns leaves the busy state to the
// caller; by rows leaves it itself.
void ascii_import_columns(Workbench& wb, Host& host, FILE* f, const char* name);
void ascii_import_rows(Workbench& wb, Host& host, FILE* f, const char* name);
