// Typing a variable in by hand (Input) and changing one (Edit): both end by
// reading the Input window's name, description and value lines into a new
// variable at the end of the dataset.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/host.h"

struct Workbench;

// The values of an Input as a script reads them: from a file, one line each, as a
// recorded session writes them beside its record.
struct InputFileRequest {
    std::string name, file, desc;
    bool operator==(const InputFileRequest&) const = default;
};

struct InputRequest {
    std::string name, desc;
    std::vector<std::string> lines;  // one observation each, in order
};

enum InputResult {
    INPUT_CREATED,  // a new variable was stored
    INPUT_EMPTY,    // no observations: nothing stored
    INPUT_KEPT,     // given up (name prompt cancelled, no room): the window stays open
};

// The lines of a values file (one observation each, as a recorded session writes
// them) into lines: at most OBSERVATION_LIMIT of them, as the window never holds more, each
// cut at a line buffer. False with the reason in *error when reading failed.
bool read_values_lines(FILE* f, std::vector<std::string>& lines, int* error);

// Creates the variable; on INPUT_KEPT the program stays busy and the window's
// contents are to be kept.
InputResult read_input_window(Workbench& wb, Host& host, const InputRequest& request);

// The variable in slot as the Input window shows it ("%f" lines), dropped from
// the dataset: it comes back when the window is read.
InputRequest take_for_edit(Workbench& wb, int slot);
