// Opening a file the user named as data (a .zvd file or an ASCII table).
#pragma once

#include "core/file_ptr.h"
#include "core/host.h"

// The file opened for reading, or null with the reason in *error. Only a regular
// file qualifies: a FIFO would block in the open, a device such as /dev/zero
// never ends and a directory holds no data; each is refused as a file that
// cannot be opened.
FilePtr open_data_file(const char* path, int* error = nullptr);

// "Could not open requested file for reading" / "(data.csv: No such file or
// directory)".
void alert_cannot_read(Dialogs& dialogs, const char* path, int error);
