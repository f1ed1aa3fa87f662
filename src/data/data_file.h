// Opening a file the user named as data (a .zvd file or an ASCII table).
#pragma once

#include "core/file_ptr.h"

// The file opened for reading, or null. Only a regular file qualifies: a FIFO
// would block in the open, a device such as /dev/zero never ends and a directory
// holds no data; each is refused as a file that cannot be opened.
FilePtr open_data_file(const char* path);
