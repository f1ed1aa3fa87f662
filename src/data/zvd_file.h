// The program's own dataset file (.zvd): Load, Save, Append and the command-line
// load.
#pragma once

#include <cstdio>
#include <string>

#include "core/host.h"
#include "core/text_buffer.h"

struct Workbench;

// Reads whitespace-separated items (isspace) from a file, never more than a field
// holds: the rest of a longer item is read and dropped. The file is read in one
// piece when the reader is made.
class TokenReader {
public:
    explicit TokenReader(FILE* f);
    // False when there was no memory for the file: it then reads as empty.
    bool whole() const { return whole_; }
    // False at the end of the file.
    bool next(char* out, size_t size);
    // The next item where it stands in the file, whole, without copying it.
    bool next_view(const char** item, size_t* length);
    // The next item read as parse_f_item reads it (unreadable when it is no number).
    bool next_value(float unreadable, float* value);
    bool at_end();

private:
    std::string text_;
    size_t at_ = 0;
    bool whole_ = true;
    bool space_[256];
    void skip_space();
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

// Writes the dataset to path through a temporary file renamed over it, so a failed
// save leaves the old file whole. Returns 0, or fills the alert's two lines.
int write_dataset_file(const Workbench& wb, const char* path, TextBuffer<TEXT_SIZE> line1,
                       TextBuffer<TEXT_SIZE> line2);
