// The program's own command-line options (logs, imports, a dataset file), run by
// start-up once the main window is up and by a script's startup line.
#pragma once

#include <string>
#include <vector>

#include "core/host.h"

struct Workbench;

// One option with its file, as a script's startup line gives it.
struct StartupRequest {
    std::vector<std::string> words;
    bool operator==(const StartupRequest&) const = default;
};

// argv[0] is the program; the toolkit has already taken its own options.
void run_command_line(Workbench& wb, Host& host, int argc, char** argv);
