// The most recent table saved for other programs: as comma-separated text, every
// cell as it was printed (table_csv), however wide the table was.
#pragma once

#include <string>

#include "core/host.h"

struct Workbench;

// A script's table csv line: the file to write.
struct TableCsvRequest {
    std::string path;
    bool operator==(const TableCsvRequest&) const = default;
};

// Log -> Save Last Table as CSV...: the file chosen in a selector.
void save_table_csv_command(Workbench& wb, Host& host);

// table csv: the file replaced by the last table's text, whole or not at all; an
// alert when no table has been printed yet or the file cannot be written.
bool save_table_csv(Workbench& wb, Host& host, const TableCsvRequest& request);
