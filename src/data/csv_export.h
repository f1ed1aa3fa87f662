// The dataset as comma-separated text for other programs: a header of names, one
// row per observation, a missing or absent observation an empty field, each value
// with the fewest digits that read back as the same float.
#pragma once

#include <string>
#include <vector>

#include "core/host.h"

struct Workbench;

// A script's export csv line: the file and the variables (all when empty).
struct CsvExportRequest {
    std::string path;
    std::vector<int> slots;
    bool operator==(const CsvExportRequest&) const = default;
};

// The text of the variables in slots (all of them when empty).
std::string csv_text(const Workbench& wb, const std::vector<int>& slots);

// File -> Export CSV...: every variable, to a file the user names.
void export_csv_command(Workbench& wb, Host& host);

// export csv: the file replaced by the text, whole or not at all.
bool export_csv_file(Workbench& wb, Host& host, const char* path, const std::vector<int>& slots);
