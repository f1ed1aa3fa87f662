/*
 * Opens data files through open_regular_file and turns the error number of a failed open into an
 * alert.
 */
#include "data/data_file.h"

#include "core/files.h"

FilePtr open_data_file(const char* path, int* error) {
    int ignored = 0;
    return open_regular_file(path, error ? error : &ignored);
}

void alert_cannot_read(Dialogs& dialogs, const char* path, int error) {
    char why[TEXT_SIZE];
    file_error_line(path, error, why);
    dialogs.alert("Could not open requested file for reading", why, "");
}
