// The program's own command-line options (logs, imports, a dataset file), run by
// start-up once the main window is up and by a script's startup line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/host.h"

struct Workbench;

// One option with its file, as a script's startup line gives it.
struct StartupRequest {
    std::vector<std::string> words;
    bool operator==(const StartupRequest&) const = default;
};

// A dataset named on the command line that could not be opened, and why.
struct UnreadableFile {
    std::string path;
    int error = 0;
};
// argv[0] is the program; the toolkit has already taken its own options. Returns
// the first dataset file that could not be opened (start-up says so in the output
// area and goes on).
std::optional<UnreadableFile> run_command_line(Workbench& wb, Host& host, int argc, char** argv);
