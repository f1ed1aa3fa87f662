// The program's own dataset file (.zvd): Load, Save, Append and the command-line
// load.
#pragma once

#include <string>

#include <cstdio>
#include <vector>

#include "core/host.h"
#include "core/text_buffer.h"
#include "data/file_items.h"

struct Workbench;

// Reads whitespace-separated items (isspace) from a file, never more than a field
// holds: the rest of a longer item is read and dropped. The file is read in one
// piece when the reader is made.
class TokenReader {
public:
    explicit TokenReader(FILE* f);
    ~TokenReader() { finish(); }
    // False when there was no memory for the file: it then reads as empty.
    bool whole() const { return text_.whole(); }
    // False at the end of the file.
    bool next(char* out, size_t size);
    bool at_end();
    // Passes over up to n items and returns how many there were. The first `store`
    // of them (at most) are numbers for dest, read as parse_f_item reads them, a
    // number that is not finite or not a number at all being missing, by
    // finish(): all such runs at once, on several threads. Returns the count stored.
    int values(int n, float* dest, int store, float missing);
    void finish();
    // Variable blocks read so far: none means nothing of the file was kept.
    int blocks_read = 0;

private:
    struct Run {
        const char* begin;
        float* dest;
        int count;
        float missing;
    };
    FileText text_;
    const char* at_;
    bool space_[256];
    bool c_space_;  // isspace is the C locale's: items may be skipped by words
    std::vector<Run> runs_;
    void skip_space();
    void read_run(const Run& run) const;
};

// The file a Load, Append or Save works on (a script's load, append and save).
struct DatasetFileRequest {
    std::string path;
    bool operator==(const DatasetFileRequest&) const = default;
};

// The File menu's items: ask for the file, then do what the request does.
void load_command(Workbench& wb, Host& host);
void save_command(Workbench& wb, Host& host);
void append_command(Workbench& wb, Host& host);
// With the file chosen; the caller holds the busy state.
void load_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request);
void save_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request);
void append_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request);
// Returns false when the rest of the command line must not be processed. A file
// that cannot be opened is an ERROR line, its reason in *error.
bool load_from_argument(Workbench& wb, Host& host, const char* path, int* error = nullptr);

// One variable block into a new slot; false when the rest of the file is skipped.
bool read_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs);
// One variable block for Append: observations of an existing name go after its own.
bool merge_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs);

// Writes the dataset to path through replace_file (core/files.h): the old file
// stays whole if the save fails. Returns 0, or fills the alert's two lines.
int write_dataset_file(const Workbench& wb, const char* path, TextBuffer<TEXT_SIZE> line1,
                       TextBuffer<TEXT_SIZE> line2);
