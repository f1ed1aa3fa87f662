// The program's own dataset file (.zvd): Load, Save, Append and the command-line
// load.
#pragma once

#include <cstdio>

#include "core/host.h"
#include "core/text_buffer.h"

struct Workbench;

// Reads whitespace-separated items from a file, never more than a field holds:
// the rest of a longer item is read and dropped.
class TokenReader {
public:
    explicit TokenReader(FILE* f) : f_(f) {}
    // False at the end of the file.
    bool next(char* out, size_t size);
    bool at_end();

private:
    FILE* f_;
};

void load_command(Workbench& wb, Host& host);
void save_command(Workbench& wb, Host& host);
void append_command(Workbench& wb, Host& host);
// Returns false when the rest of the command line must not be processed.
bool load_from_argument(Workbench& wb, Host& host, const char* path);

// One variable block into a new slot; false when the rest of the file is skipped.
bool read_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs);
// One variable block for Append: observations of an existing name go after its own.
bool merge_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs);

// Writes the dataset to path. A new file, or one with a single link whose owner
// and group can be kept, is written beside the target and renamed over it; one
// with other links, or in a directory that holds no new file, is rewritten in
// place and put back from memory if a write fails. Either way a failed save leaves
// the old file whole. Returns 0, or fills the alert's two lines.
int write_dataset_file(const Workbench& wb, const char* path, TextBuffer<TEXT_SIZE> line1,
                       TextBuffer<TEXT_SIZE> line2);
