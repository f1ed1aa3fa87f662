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

struct Dataset;
struct Variable;

// Reads whitespace-separated items (isspace) from a file, never more than a field
// holds: the rest of a longer item is read and dropped. The file is read a window
// at a time (ChunkedFile), whose items are counted as it is read. The values of
// the variables a window holds are read into their variables together, on several
// threads, before the window moves on.
class TokenReader {
public:
    // The window: twice a CSV import's, so that the values read together fill
    // many pages of memory, and the threads reading them seldom fault in the same
    // page table at once.
    static constexpr size_t WINDOW = 32u << 20;
    explicit TokenReader(FILE* f, size_t chunk = WINDOW);
    // Reads what is still queued: the variables read into must outlive the reader.
    ~TokenReader() { finish(); }
    TokenReader(const TokenReader&) = delete;
    TokenReader& operator=(const TokenReader&) = delete;
    // False when there was no memory for the window: the file then reads as empty.
    bool whole() const { return !(file_.failed() && file_.end() == file_.begin()); }
    // False at the end of the file.
    bool next(char* out, size_t size);
    bool at_end();
    // Passes over up to n items and returns how many there were. The first `store`
    // of them (at most) are numbers added to var after its observations, read as
    // parse_f_item reads them, a number that is not finite or not a number at all
    // being missing. var's storage grows as the values arrive, never beyond what
    // has been read: a count that claims more than the file holds costs nothing.
    // When it cannot grow, *no_memory is set and the rest is passed over.
    // var.count counts the values at once; they are in place once the reader has
    // moved its window on, or after finish().
    long values(long n, const Dataset& d, Variable& var, long store, float missing,
                bool* no_memory);
    // Reads the values still queued, all together.
    void finish();
    // The file ended before the size it had when it was opened, or a read failed.
    bool cut_short() const { return file_.shrunk() || file_.failed(); }
    // Variable blocks read so far.
    int blocks_read = 0;
    // Memory ran out for a block or its values: the reading failed.
    bool out_of_memory = false;

private:
    // Items that start in [from, to) read into dest, at most count of them; the
    // bytes stay in the window until the job has run.
    struct ReadJob {
        const char* from;
        const char* to;
        const char* end;  // where the values end: no item reaches past it
        float* dest;
        long count;
        float missing;
        bool before_space;  // the byte before from is space, or from starts the text
    };
    ChunkedFile file_;
    const char* at_;
    bool space_[256];
    bool c_space_;  // isspace is the C locale's: items may be counted by words
    std::vector<ReadJob> jobs_;
    std::vector<int> order_;  // the jobs in the order they are handed out
    std::vector<const char*> bounds_;
    std::vector<long> first_;
    std::vector<char> after_space_;
    // The items that start in each BLOCK of the window, counted as it is read, as
    // if the byte before the block were space.
    static constexpr size_t BLOCK = ChunkedFile::PIECE_ALIGN;
    std::vector<long> block_starts_;
    ChunkedFile::PieceRead count_blocks_;
    bool skip_space();
    bool refill();
    void count_blocks(size_t from, size_t to);
    void run(const ReadJob& job) const;
    long values_in_window(long n, const Dataset& d, Variable& var, long& store, float missing,
                          bool* no_memory);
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
// A Load or an Append that fails (memory ran out, the file could not be read to
// its end) leaves the dataset as it was, and says so.
void load_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request);
void save_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request);
void append_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request);
// Returns false when the rest of the command line must not be processed. A file
// that cannot be opened is an ERROR line, its reason in *error. A reading that
// fails takes back what it added.
bool load_from_argument(Workbench& wb, Host& host, const char* path, int* error = nullptr);

// One variable block into a new slot; false when the rest of the file is skipped
// (in.out_of_memory tells whether memory ran out).
bool read_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs);
// The blocks to the end of the file, or to the first that ends the reading, their
// values read a window at a time.
void read_variable_blocks(TokenReader& in, Workbench& wb, Dialogs& dialogs);
// One variable block for Append: observations of an existing name go after its own.
bool merge_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs);

// Writes the dataset to path through replace_file (core/files.h): the old file
// stays whole if the save fails. Returns 0, or fills the alert's two lines.
int write_dataset_file(const Workbench& wb, const char* path, TextBuffer<TEXT_SIZE> line1,
                       TextBuffer<TEXT_SIZE> line2);
