// Compile-time limits and the version. Users who need a bigger dataset are told
// to edit this file, so the limits stay here as plain #defines; a build tree may
// override them (the ZORVAT_MAX_VARS and ZORVAT_MAX_OBS options of CMake).
#pragma once

#ifndef MAX_VARS
#define MAX_VARS 100
#endif
#ifndef MAX_OBS
#define MAX_OBS 10000
#endif

#define VERSION_MAJOR 0
#define VERSION_MINOR 80

// Every text the program composes fits a buffer of this size (1023 characters).
#define TEXT_SIZE 1024
#define NAME_SIZE 20
#define LABEL_SIZE 256
// The help topic files the Help menu offers, one item each.
#define HELP_TOPICS 10
