// The version and the sizes of the program's texts. A dataset has no fixed size:
// it holds what memory holds (data/dataset.h).
#pragma once

#define VERSION_MAJOR 0
#define VERSION_MINOR 80

// Every text the program composes fits a buffer of this size (1023 characters).
#define TEXT_SIZE 1024
#define NAME_SIZE 20
#define LABEL_SIZE 256
// The help topic files the Help menu offers, one item each.
#define HELP_TOPICS 10
