// Files the user names. Every reader and writer of such a file goes through here,
// so that none of them can be handed a FIFO (which blocks), a device (which never
// ends, or is destroyed by a rename) or a directory, and every replaced file is
// whole at every moment.
#pragma once

#include <functional>
#include <string_view>

#include "core/file_ptr.h"
#include "core/text_buffer.h"

// Reasons that are no errno value.
const int FILE_NOT_REGULAR = -1;  // a FIFO, a device, a socket
const int FILE_TOO_LARGE = -2;    // larger than the reader accepts

// The reason as words: strerror's, or ours for the codes above.
const char* file_error_text(int error);
// The second line of a file error: "(data.csv: No such file or directory)".
void file_error_line(const char* path, int error, TextBuffer<TEXT_SIZE> out);

// The file opened for reading, or null with the reason in *error. Only a regular
// file of at most max_size bytes (any size when negative) qualifies; nothing is
// opened that is not one, so a FIFO or a device is never waited on.
FilePtr open_regular_file(const char* path, int* error, long long max_size = -1);

// The file opened for appending, created when missing (with the mode a new file
// gets), or null with the reason in *error: only a regular file is written to.
FilePtr open_append_file(const char* path, int* error);

enum ReplaceStatus {
    REPLACE_DONE,
    REPLACE_REFUSED,  // nothing was opened or changed
    REPLACE_FAILED,   // a write failed; the file is as it was
    REPLACE_DAMAGED,  // a write in place failed and so did putting the old contents back
    // Within the writer only: no new file could be made beside the target, so it is
    // written in place; replace_file never returns it.
    REPLACE_NO_TEMPORARY
};
struct ReplaceResult {
    ReplaceStatus status = REPLACE_DONE;
    int error = 0;  // an errno value or one of the codes above
    bool done() const { return status == REPLACE_DONE; }
};

// Writes a file's contents into the stream; false when it could not make them
// (the file is then left as it was). It may be called a second time, for a second
// way of writing, and must then write the same bytes again.
using FileContents = std::function<bool(FILE*)>;

// Replaces the file at path (created when missing) with the contents, whole or not
// at all. A symbolic link is followed and stays a link. A new file, or one whose
// owner, group and mode can be given to a new file, is written beside the target
// and renamed over it, so a crash leaves the old file or the new one and no stray
// temporary; a file with other hard links, or in a directory that takes no new
// file, is rewritten in place and put back from memory if a write fails. Refused:
// a directory, anything that is no regular file, a file the user may not write.
ReplaceResult replace_file(const char* path, const FileContents& contents);
// What replace_file would refuse at once, before any contents are made: 0 when
// path is missing or a regular file the user may write, else the reason.
int replace_refusal(const char* path);
ReplaceResult replace_file(const char* path, std::string_view contents);
// The second line of the alert for a replace that did not happen: the file's name
// and the reason.
void replace_error_line(const char* path, const ReplaceResult& r, TextBuffer<TEXT_SIZE> out);
