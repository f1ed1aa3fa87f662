// Compile-time limits and the version. Users who need a bigger dataset are told
// to edit this file, so the limits stay here as plain #defines.
#pragma once

#define MAX_VARS 100
#define MAX_OBS 10000

#define VERSION_MAJOR 0
#define VERSION_MINOR 80

// Every text the program composes fits a buffer of this size (1023 characters).
#define TEXT_SIZE 1024
#define NAME_SIZE 20
#define LABEL_SIZE 256
