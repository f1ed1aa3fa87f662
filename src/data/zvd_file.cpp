#include "data/zvd_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "core/busy_scope.h"
#include "core/file_ptr.h"
#include "core/files.h"
#include "core/large_block.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "core/recorder.h"
#include "data/data_file.h"
#include "data/dataset.h"
#include "workbench/workbench.h"

TokenReader::TokenReader(FILE* f, size_t chunk)
    : file_(f, chunk),
      at_(file_.begin()),
      count_blocks_([this](size_t from, size_t to) { count_blocks(from, to); }) {
    // isspace once per byte value, so that the scan is a table lookup.
    c_space_ = true;
    for (int c = 0; c < 256; c++) {
        space_[c] = isspace(c) != 0;
        c_space_ = c_space_ && space_[c] == (c == ' ' || (c >= 9 && c <= 13));
    }
}

// Over white space to the next item, reading on as needed; false at the end.
bool TokenReader::skip_space() {
    for (;;) {
        const char* end = file_.end();
        while (at_ < end && space_[(unsigned char)*at_]) at_++;
        if (at_ < end) return true;
        if (!refill()) return false;
    }
}

bool TokenReader::next(char* out, size_t size) {
    if (!skip_space()) return false;
    size_t length = 0;
    for (;;) {
        const char* start = at_;
        const char* end = file_.end();
        while (at_ < end && !space_[(unsigned char)*at_]) at_++;
        size_t take = std::min((size_t)(at_ - start), size - 1 - length);
        memcpy(out + length, start, take);
        length += take;
        // What was copied is kept; the window may move on past the item's start.
        if (at_ < end || !refill()) break;
    }
    out[length] = '\0';
    return true;
}

bool TokenReader::at_end() { return !skip_space(); }

// The queued values point into the window: they are read before it moves.
bool TokenReader::refill() {
    finish();
    const size_t kept = (size_t)(file_.end() - at_);
    try {
        // Room for the blocks of a window that doubles to take a long item.
        block_starts_.resize(2 * file_.capacity() / BLOCK + 2);
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
        return false;
    }
    bool more = file_.refill(at_, &count_blocks_);
    // The blocks of the bytes kept moved with them.
    if (kept > 0)
        count_blocks(
            0, std::min((kept + BLOCK - 1) / BLOCK * BLOCK, (size_t)(file_.end() - file_.begin())));
    return more;
}

namespace {

// The number of items that start in [p, end): bytes that are not space after one
// that is; before_space tells whether the byte before p is space.
long count_starts(const char* p, const char* end, bool before_space, const bool* space,
                  bool c_space) {
    if (c_space) return count_item_starts(p, end, before_space);
    long count = 0;
    for (; p < end; p++) {
        bool is_space = space[(unsigned char)*p];
        count += !is_space && before_space;
        before_space = is_space;
    }
    return count;
}

// Where the item after the first k that start in [p, end) starts (end when there
// are no more than k).
const char* after_starts(const char* p, const char* end, bool before_space, long k,
                         const bool* space, bool c_space) {
    if (c_space) return item_start_after(p, end, before_space, k);
    for (; p < end; p++) {
        bool is_space = space[(unsigned char)*p];
        if (!is_space && before_space && k-- == 0) return p;
        before_space = is_space;
    }
    return end;
}

}  // namespace

// The items of every block that holds bytes of [from, to), counted from the
// block's start to its end or to, whichever comes first; on the thread that read
// them, while they are in its cache.
void TokenReader::count_blocks(size_t from, size_t to) {
    const char* base = file_.begin();
    for (size_t b = from / BLOCK; b * BLOCK < to; b++)
        block_starts_[b] = count_starts(base + b * BLOCK, base + std::min((b + 1) * BLOCK, to),
                                        true, space_, c_space_);
}

// The values that lie whole in the window, up to n: counted by the window's
// blocks, and queued to be read block by block into var's storage. Returns how
// many items were passed over; 0 when the first runs on past the window.
long TokenReader::values_in_window(long n, const Dataset& d, Variable& var, long& store,
                                   float missing, bool* no_memory) {
    // Only items that end in the window: up to its last space, unless the file
    // ends there too. An item that runs on past the window is the caller's.
    const char* end = file_.end();
    if (!file_.at_eof()) {
        const char* last = end;
        while (last > at_ && !space_[(unsigned char)last[-1]]) last--;
        if (last == at_) return 0;
        end = last;
    }
    if (end <= at_) return 0;
    // The items block by block from at_, up to n: a block whole in [at_, end) by
    // its count, the first and the last in part by counting them here.
    const char* base = file_.begin();
    bounds_.assign(1, at_);
    first_.assign(1, 0);
    std::vector<char>& after_space = after_space_;
    after_space.assign(1, 1);
    long taken = 0;
    for (const char* from = at_; taken < n && from < end;) {
        const size_t b = (size_t)(from - base) / BLOCK;
        const char* block = base + b * BLOCK;
        const char* block_end = std::min(block + BLOCK, file_.end());
        const char* to = std::min(block_end, end);
        const bool before_space = after_space.back() != 0;
        if (from == block && to == block_end)
            taken += block_starts_[b] - (!before_space && !space_[(unsigned char)*block]);
        else
            taken += count_starts(from, to, before_space, space_, c_space_);
        bounds_.push_back(to);
        after_space.push_back(space_[(unsigned char)to[-1]]);
        first_.push_back(taken);
        from = to;
    }
    int used = (int)bounds_.size() - 1;

    // More items than wanted: the values end where item n + 1 starts.
    if (taken > n) {
        used = (int)(std::upper_bound(first_.begin(), first_.end(), n) - first_.begin()) - 1;
        const char* cut = after_starts(bounds_[used], bounds_[used + 1], after_space[used],
                                       n - first_[used], space_, c_space_);
        bounds_[used + 1] = cut;
        used++;
        taken = n;
    }
    end = bounds_[used];

    long keep = std::min(taken, store);
    if (keep > 0) {
        // Storage as the values arrive: what this window holds when the block ends
        // in it, else at most the count the block claimed.
        long want = var.count + keep, claimed = var.count + store;
        long have = (long)var.values.capacity();
        if (want > have) {
            long grown = taken == n ? want : std::min(claimed, std::max(want, have + have / 2));
            // Storage that moves must hold every value queued for it.
            if (have > 0) finish();
            if (!make_room(d, var, grown) && !make_room(d, var, want)) {
                *no_memory = true;
                store = keep = 0;
            }
        }
    }
    if (keep > 0) {
        float* dest = var.values.get() + var.count;
        auto job = [&](int i) {
            return ReadJob{bounds_[i],
                           bounds_[i + 1],
                           end,
                           dest + first_[i],
                           std::min(first_[i + 1], keep) - first_[i],
                           missing,
                           after_space[i] != 0};
        };
        try {
            for (int i = 0; i < used && first_[i] < keep; i++) jobs_.push_back(job(i));
        } catch (const std::bad_alloc&) {
            // No room to queue them: the values read now, while their bytes are here.
            for (int i = 0; i < used && first_[i] < keep; i++) run(job(i));
        }
        var.count += (int)keep;
        store -= keep;
    }
    at_ = end;
    return taken;
}

void TokenReader::run(const ReadJob& job) const {
    const char* end = job.end;
    const char* file_end = file_.end();  // readable past an item that ends the values
    const float missing = job.missing;
    // An item that is no short plain decimal: a longer one is still read as it is
    // scanned (those are finite), anything else as a field holds it.
    auto other = [&](const char* item) __attribute__((noinline)) {
        PlainDecimal decimal;
        float v;
        const char* stop = scan_short_decimal(item, file_end, decimal);
        if (stop && plain_to_float(decimal, v)) return v;
        stop = scan_plain_decimal(item, end, decimal);
        if (stop && (stop == end || space_[(unsigned char)*stop]) && plain_to_float(decimal, v))
            return v;
        stop = item;
        while (stop < end && !space_[(unsigned char)*stop]) stop++;
        return known_or_missing(read_f_item(item, stop - item, missing), missing);
    };
    if (c_space_) {
        read_float_items(job.from, job.to, job.before_space, file_end, job.dest, job.count, other);
        return;
    }
    // A piece that starts inside an item leaves it to the piece before.
    const char* p = job.from;
    const char* stop_at = job.to;
    if (!job.before_space)
        while (p < stop_at && !space_[(unsigned char)*p]) p++;
    for (long k = 0; k < job.count; k++) {
        while (p < stop_at && space_[(unsigned char)*p]) p++;
        if (p >= stop_at) break;
        job.dest[k] = other(p);
        while (p < end && !space_[(unsigned char)*p]) p++;
    }
}

void TokenReader::finish() {
    if (jobs_.empty()) return;
    if (jobs_.size() == 1) {
        run(jobs_[0]);
        jobs_.clear();
        return;
    }
    // The jobs in turn from each 2 MiB of their destinations (one page table's
    // worth of memory), so that the threads fault in pages under different locks.
    // Jobs into one variable follow each other, so a region's jobs are a run.
    order_.clear();
    try {
        std::vector<size_t> runs;  // where each region's run of jobs begins
        uintptr_t region = UINTPTR_MAX;
        for (size_t j = 0; j < jobs_.size(); j++) {
            uintptr_t here = (uintptr_t)jobs_[j].dest / HUGE_PAGE_SIZE;
            if (here != region) runs.push_back(j), region = here;
        }
        runs.push_back(jobs_.size());
        for (size_t k = 0; order_.size() < jobs_.size(); k++)
            for (size_t r = 0; r + 1 < runs.size(); r++)
                if (runs[r] + k < runs[r + 1]) order_.push_back((int)(runs[r] + k));
    } catch (const std::bad_alloc&) {
        order_.clear();  // no memory for the order: the jobs as they came
    }
    const bool ordered = order_.size() == jobs_.size();
    parallel_for((int)jobs_.size(), [&](int j) { run(jobs_[ordered ? order_[j] : j]); });
    jobs_.clear();
}

long TokenReader::values(long n, const Dataset& d, Variable& var, long store, float missing,
                         bool* no_memory) {
    store = std::min(store, n);
    long passed = 0, stored = var.count;
    while (passed < n && skip_space()) {
        long got;
        try {
            got = values_in_window(n - passed, d, var, store, missing, no_memory);
        } catch (const std::bad_alloc&) {
            // No memory even for the count's pieces: the reading fails here.
            *no_memory = true;
            break;
        }
        if (got == 0) {
            // An item across the window's end: read as a field holds it.
            char item[TEXT_SIZE];
            next(item, sizeof item);
            finish();  // storage that may move holds no queued values
            if (store > 0 && make_room(d, var, var.count + 1L, true)) {
                var.values[var.count++] =
                    known_or_missing(read_f_item(item, strlen(item), missing), missing);
                store--;
            } else if (store > 0) {
                *no_memory = true;
                store = 0;
            }
            got = 1;
        }
        passed += got;
    }
    if (var.values.capacity() > (size_t)var.count) {
        finish();
        fit_storage(var);
    }
    return var.count - stored;
}

namespace {

bool looks_like_dataset(const char* first_item, Dialogs& dialogs, bool appending) {
    if (strchr(first_item, '_')) return true;
    int answer = dialogs.choice(appending ? "Hmmm. The File being Appended Seems Strange"
                                          : "Hmmm. The File being loaded Seems Strange",
                                "I doubt it's in .zvd format", "Should I try to Continue?", "Yes",
                                "No", "Cancel");
    return answer == 1;
}

void too_many_variables(const Dataset& d, Dialogs& dialogs) {
    char limit[TEXT_SIZE];
    dialogs.warn("Dataset Contains Too Many Variables", variables_limit_line(d, limit),
                 "(the rest of the file is not read)");
}

const char* const DATA_KEPT = "(the data in memory is as it was)";

void no_memory_for_file(Dialogs& dialogs) {
    dialogs.alert("Cannot Load all data in Dataset", "Running low on Memory", DATA_KEPT);
}

// Memory ran out, another program cut the file short, or a read failed, while the
// file was read: the reading failed, and the command keeps the data in memory as
// it was. True (after the alert) when so.
bool refuse_failed_reading(const TokenReader& in, Dialogs& dialogs) {
    if (in.out_of_memory)
        no_memory_for_file(dialogs);
    else if (in.cut_short())
        dialogs.alert("Cannot Load all data in Dataset",
                      "The file was cut short or could not be read to its end", DATA_KEPT);
    return in.out_of_memory || in.cut_short();
}

// Where the dataset stood before a reading that adds to it (Append, a load on the
// command line), so that a failed one can be taken back whole: its variables, the
// observations of each, its label. Taking back only shrinks, so it cannot fail.
struct DatasetMark {
    int variables = 0;
    std::vector<int> counts;
    char label[LABEL_SIZE] = "";
};

// False when there was no memory even for the mark.
bool mark_dataset(const Dataset& d, DatasetMark& mark) {
    try {
        mark.counts.resize(d.variable_count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    mark.variables = d.variable_count;
    for (int v = 0; v < d.variable_count; v++) mark.counts[v] = d.variables[v].count;
    memcpy(mark.label, d.label, sizeof mark.label);
    return true;
}

void take_back(Dataset& d, const DatasetMark& mark) {
    while (d.variable_count > mark.variables) release_last_variable(d);
    for (int v = 0; v < mark.variables; v++) {
        d.variables[v].count = mark.counts[v];
        fit_storage(d.variables[v]);
    }
    memcpy(d.label, mark.label, sizeof d.label);
}

void too_many_observations(Dialogs& dialogs, const char* name) {
    dialogs.warn("The Following Variable Contains Too Many Observations", name,
                 "(I'm truncating it)");
}

// Reads n values into var after its present observations, never past the limit.
// A value that is not a number, or not a finite one, is unknown: it reads as
// missing. False when memory ran out (in.out_of_memory): the rest of the file is
// not read.
bool read_values(TokenReader& in, const Dataset& d, float missing, Dialogs& dialogs, Variable& var,
                 int n) {
    long room = (long)d.observation_limit - var.count;
    if (n > room) too_many_observations(dialogs, var.name);
    bool no_memory = false;
    in.values(n, d, var, room, missing, &no_memory);
    in.out_of_memory = in.out_of_memory || no_memory;
    return !no_memory;
}

// Reads the label, count and values of a block whose name is already read into a
// new slot. A block cut short before its count is not a variable.
bool read_new_block(TokenReader& in, Dataset& d, float missing, Dialogs& dialogs,
                    const char* name) {
    int v = add_variable(d, name, "");
    if (v < 0) {
        in.out_of_memory = true;
        return false;
    }
    Variable& var = d.variables[v];
    char count[TEXT_SIZE];
    if (!in.next(var.label, sizeof var.label) || !in.next(count, sizeof count)) {
        release_last_variable(d);
        return false;
    }
    bool read = read_values(in, d, missing, dialogs, var, parse_i_count(count));
    in.blocks_read++;
    return read;
}

// A full dataset ends the reading: nothing after it could be stored.
bool read_block(TokenReader& in, Dataset& d, float missing, Dialogs& dialogs) {
    if (dataset_full(d)) {
        too_many_variables(d, dialogs);
        return false;
    }
    char name[NAME_SIZE];
    if (!in.next(name, sizeof name)) return false;
    name_if_empty(d, d.variable_count, name);
    return read_new_block(in, d, missing, dialogs, name);
}

bool merge_block(TokenReader& in, Dataset& d, float missing, Dialogs& dialogs) {
    if (dataset_full(d)) {
        too_many_variables(d, dialogs);
        return false;
    }
    char name[NAME_SIZE];
    if (!in.next(name, sizeof name)) return false;
    from_file_form(name);
    // An empty name matches nothing: it is a new variable.
    name_if_empty(d, d.variable_count, name);
    int found = -1;
    for (int v = 0; v < d.variable_count; v++)
        if (strcmp(d.variables[v].name, name) == 0) found = v;
    if (found < 0) return read_new_block(in, d, missing, dialogs, name);

    char item[TEXT_SIZE];
    if (!in.next(item, sizeof item) || !in.next(item, sizeof item)) return false;
    bool read = read_values(in, d, missing, dialogs, d.variables[found], parse_i_count(item));
    in.blocks_read++;
    return read;
}

// The blocks to the end of the file, or to the first that ends the reading; every
// value in place on return.
void read_blocks(TokenReader& in, Dataset& d, float missing, Dialogs& dialogs) {
    while (!in.at_end())
        if (!read_block(in, d, missing, dialogs)) break;
    in.finish();
}

void all_to_memory_form(Dataset& d) {
    for (int v = 0; v < d.variable_count; v++) {
        from_file_form(d.variables[v].name);
        from_file_form(d.variables[v].label);
    }
}

// Items 2 to the end of the file, then the names back to memory form. The file's
// missing code into *missing, the code its values are read with; one that is no
// finite number could never equal a value: ours stays.
void read_dataset_body(TokenReader& in, Dataset& d, float* missing, Dialogs& dialogs) {
    char item[TEXT_SIZE];
    if (in.next(item, sizeof item))
        *missing = known_or_missing(parse_f_item(item, *missing), *missing);
    read_blocks(in, d, *missing, dialogs);
    from_file_form(d.label);
    all_to_memory_form(d);
}

enum FileReading { FILE_READ, FILE_DECLINED, FILE_FAILED };

// The size of an open file, for the threads its reading repays (0 when unknown:
// one thread).
double file_bytes(FILE* f) {
    struct stat st;
    return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? (double)st.st_size : 0;
}

// The whole file into d, after the variables already there, and the file's
// missing code into *missing. Unless it is read, d may hold part of the file and
// the command is over: the user declined the underscore question, or the reading
// failed (after the alert).
FileReading read_dataset_file(FILE* f, Dataset& d, float* missing, Host& host) {
    ParallelShare share(file_bytes(f));
    TokenReader in(f);
    if (!in.whole()) {
        no_memory_for_file(host.dialogs);
        return FILE_FAILED;
    }
    char first[TEXT_SIZE] = "";
    in.next(first, sizeof first);
    if (!looks_like_dataset(first, host.dialogs, false)) return FILE_DECLINED;
    snprintf(d.label, sizeof d.label, "%s", first);
    read_dataset_body(in, d, missing, host.dialogs);
    return refuse_failed_reading(in, host.dialogs) ? FILE_FAILED : FILE_READ;
}

// Opens the file chosen for reading; null (after the alert) when it cannot be.
FilePtr open_chosen(Host& host, const std::string& path) {
    int error = 0;
    FilePtr f = open_data_file(path.c_str(), &error);
    if (!f) alert_cannot_read(host.dialogs, path.c_str(), error);
    return f;
}

// A name or label as one line of the file, in file form; an empty label is
// written as an underscore.
void add_text_item(std::string& text, const char* item, bool empty_as_underscore) {
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "%s\n", item[0] || !empty_as_underscore ? item : "_");
    to_file_form(line);
    text += line;
}

void add_value(std::string& text, float value) {
    char line[F_VALUE_SIZE + 1];
    char* end = format_f_value(value, line);
    *end++ = '\n';
    text.append(line, end - line);
}

// Each value as add_value writes it, into text made large enough once.
void add_values(std::string& text, const float* values, int count) {
    size_t at = text.size();
    text.resize(at + (size_t)count * 16);  // most values need no more
    for (int k = 0; k < count; k++) {
        if (text.size() - at < F_VALUE_SIZE + 1)
            text.resize(at + F_VALUE_SIZE + 1 + (size_t)(count - k) * 16);
        char* end = format_f_value(values[k], text.data() + at);
        *end++ = '\n';
        at = end - text.data();
    }
    text.resize(at);
}

// A piece of the file: the values from..to of variable v, after the variable's
// name, label and count when from is 0.
struct FilePiece {
    int v, from, to;
};

// Writes the file's text to f: the dataset's label and missing code, then each
// variable's block. The values are formatted a batch of pieces at a time, each
// piece on a thread of its own, the next batch while this one is written, so that
// two batches' text is in memory, never the whole file's. False (errno set) when
// memory ran out or a write failed; the same bytes every time it is called.
bool write_dataset_text(FILE* f, const Workbench& wb) {
    const Dataset& d = wb.data;
    const int PIECE = 1 << 15, BATCH = 64;
    std::vector<FilePiece> pieces;
    std::vector<std::string> texts[2];
    std::string head;
    try {
        for (int v = 0; v < d.variable_count; v++) {
            int count = d.variables[v].count, from = 0;
            do {
                pieces.push_back({v, from, std::min(count, from + PIECE)});
                from += PIECE;
            } while (from < count);
        }
        texts[0].resize(BATCH);
        texts[1].resize(BATCH);
        add_text_item(head, d.label, true);
        add_value(head, wb.prefs.missing_value);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
    if (fwrite(head.data(), 1, head.size(), f) != head.size()) return false;

    // The batch from first into texts; its number of pieces. A job may not throw:
    // memory running out is passed on once all have ended.
    std::atomic<bool> no_memory{false};
    auto format_batch = [&](size_t first, std::vector<std::string>& texts) {
        int jobs = (int)std::min<size_t>(BATCH, pieces.size() - first);
        parallel_for(jobs, [&](int j) {
            try {
                const FilePiece& piece = pieces[first + j];
                const Variable& var = d.variables[piece.v];
                std::string& text = texts[j];
                text.clear();
                if (piece.from == 0) {
                    char count[32];
                    add_text_item(text, var.name, false);
                    add_text_item(text, var.label, true);
                    snprintf(count, sizeof count, "%i\n", var.count);
                    text += count;
                }
                add_values(text, var.values.get() + piece.from, piece.to - piece.from);
            } catch (const std::bad_alloc&) {
                no_memory = true;
            }
        });
        return jobs;
    };
    size_t first = 0;
    int jobs = format_batch(0, texts[0]), which = 0;
    while (jobs > 0) {
        if (no_memory) {
            errno = ENOMEM;
            return false;
        }
        size_t next = first + jobs;
        int next_jobs = 0;
        std::thread helper;
        if (next < pieces.size()) {
            try {
                helper = std::thread([&] { next_jobs = format_batch(next, texts[1 - which]); });
            } catch (const std::system_error&) {
                // no thread to spare: the next batch is formatted after this one is written
            }
        }
        bool written = true;
        for (int j = 0; j < jobs && written; j++)
            written = fwrite(texts[which][j].data(), 1, texts[which][j].size(), f) ==
                      texts[which][j].size();
        if (helper.joinable())
            helper.join();
        else if (written && next < pieces.size())
            next_jobs = format_batch(next, texts[1 - which]);
        if (!written) return false;
        first = next;
        jobs = next_jobs;
        which = 1 - which;
    }
    return true;
}

}  // namespace

bool read_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs) {
    bool read = read_block(in, wb.data, wb.prefs.missing_value, dialogs);
    in.finish();
    return read;
}

void read_variable_blocks(TokenReader& in, Workbench& wb, Dialogs& dialogs) {
    read_blocks(in, wb.data, wb.prefs.missing_value, dialogs);
}

bool merge_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs) {
    bool read = merge_block(in, wb.data, wb.prefs.missing_value, dialogs);
    in.finish();
    return read;
}

void load_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Loading Dataset");
    auto chosen = host.dialogs.select_file(0, "Load a Dataset", "Dataset to Load", "*.zvd");
    if (chosen && !chosen->empty()) load_dataset(wb, host, DatasetFileRequest{*chosen});
}

void load_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request) {
    Recording record(wb, "load", request);
    FilePtr f = open_chosen(host, request.path);
    if (!f) return;
    // The file into a dataset of its own, which takes the place of the one in
    // memory only once it is read whole: a load that fails loses nothing.
    Dataset& d = wb.data;
    Dataset read;
    read.variable_limit = d.variable_limit;
    read.observation_limit = d.observation_limit;
    float missing = wb.prefs.missing_value;
    if (read_dataset_file(f.get(), read, &missing, host) != FILE_READ) return;
    replace_dataset(wb, read);
    release_variables(read);
    wb.prefs.missing_value = missing;
    d.present = 1;
    d.saved = 1;
    wb.out.print_linef("load", "Loaded %d variable(s) into memory from %s", d.variable_count,
                       request.path.c_str());
    notify_dataset_changed(wb, REFRESH_ALL);
}

int write_dataset_file(const Workbench& wb, const char* path, TextBuffer<TEXT_SIZE> line1,
                       TextBuffer<TEXT_SIZE> line2) {
    snprintf(line1.data(), line1.size(), "Could not open requested file for writing");
    ReplaceResult r = replace_file(path, [&wb](FILE* f) { return write_dataset_text(f, wb); });
    replace_error_line(path, r, line2);
    return r.done() ? 0 : -1;
}

void save_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Saving Dataset");
    auto chosen = host.dialogs.select_file(1, "Save a Dataset", "Dataset to Save", "*.zvd");
    if (chosen && !chosen->empty()) save_dataset(wb, host, DatasetFileRequest{*chosen});
}

void save_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request) {
    Recording record(wb, "save", request);
    const std::string* chosen = &request.path;
    char line1[TEXT_SIZE], line2[TEXT_SIZE];
    if (write_dataset_file(wb, chosen->c_str(), line1, line2) != 0) {
        host.dialogs.alert(line1, line2, "");
        return;
    }
    // What the file now says is what memory holds: underscores read back as
    // spaces and an empty label as one blank.
    Dataset& d = wb.data;
    if (!d.label[0]) snprintf(d.label, sizeof d.label, " ");
    from_file_form(d.label);
    for (int v = 0; v < d.variable_count; v++) {
        Variable& var = d.variables[v];
        if (!var.label[0]) snprintf(var.label, sizeof var.label, " ");
        from_file_form(var.name);
        from_file_form(var.label);
    }
    d.saved = 1;
    wb.out.print_linef("save", "Saved %d variable(s) in %s", d.variable_count, chosen->c_str());
}

void append_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Loading Dataset");
    auto chosen = host.dialogs.select_file(2, "Append a Dataset", "Dataset to Append", "*.zvd");
    if (chosen && !chosen->empty()) append_dataset(wb, host, DatasetFileRequest{*chosen});
}

void append_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request) {
    Recording record(wb, "append", request);
    const std::string& path = request.path;
    FilePtr f = open_chosen(host, path);
    if (!f) return;
    ParallelShare share(file_bytes(f.get()));
    TokenReader in(f.get());
    Dataset& d = wb.data;
    DatasetMark before;
    if (!in.whole() || !mark_dataset(d, before)) {
        no_memory_for_file(host.dialogs);
        return;
    }
    char first[TEXT_SIZE] = "";
    in.next(first, sizeof first);
    if (!looks_like_dataset(first, host.dialogs, true)) return;
    char item[TEXT_SIZE];
    in.next(item, sizeof item);  // the file's missing code; ours stays in force
    int blocks = 0;
    while (!in.at_end()) {
        blocks++;
        if (!merge_block(in, d, wb.prefs.missing_value, host.dialogs)) break;
    }
    in.finish();
    // Half an append is taken back whole.
    if (refuse_failed_reading(in, host.dialogs)) {
        take_back(d, before);
        return;
    }
    all_to_memory_form(d);
    d.present = 1;
    d.saved = 0;
    wb.out.print_linef("apnd", "Read/Appended %d variable(s) into memory from %s", blocks,
                       path.c_str());
    notify_dataset_changed(wb, REFRESH_ALL);
}

bool load_from_argument(Workbench& wb, Host& host, const char* path, int* error) {
    FilePtr f = open_data_file(path, error);
    if (!f) {
        wb.out.print_linef("start", "ERROR: Could not open requested file (%s) for reading", path);
        return true;
    }
    BusyScope busy(host.state);
    Dataset& d = wb.data;
    DatasetMark before;
    if (!mark_dataset(d, before)) {
        no_memory_for_file(host.dialogs);
        return true;
    }
    float missing = wb.prefs.missing_value;
    FileReading reading = read_dataset_file(f.get(), d, &missing, host);
    if (reading != FILE_READ) {
        take_back(d, before);
        // Only a declined question stops the command line; a failed reading is
        // over with its alert, as a failed import is.
        return reading == FILE_FAILED;
    }
    wb.prefs.missing_value = missing;
    // Data imported earlier on the command line is in no file yet: it stays unsaved.
    d.present = 1;
    wb.out.print_linef("start", "Loaded %d variable(s) into memory from %s", d.variable_count,
                       path);
    notify_dataset_changed(wb, REFRESH_ALL);
    return true;
}
